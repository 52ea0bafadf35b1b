// The history requests over repositories made with the git program, checked against what git
// itself says about them (log, status, show, cat-file, rev-parse).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "base/testing/temp_dir.h"
#include "history/git_request.h"
#include "history/repository.h"
#include "history/tests/git_environment.h"

namespace fenn::history {
namespace {

using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;

// Wraps the text in single quotes for the shell and turns each quote inside it into '\'' (close,
// escaped quote, reopen), so a'b becomes 'a'\''b'; paths such as chapters/a[1].md then reach git
// as written, not expanded by the shell.
std::string quote_arg(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command in `dir`; its standard output. A failing command fails the test.
std::string sh(const fs::path& dir, const std::string& command) {
  // The command runs after && only if the cd into the folder succeeded, so a missing folder also
  // ends in a nonzero status.
  std::string full = "cd " + quote_arg(dir.string()) + " && " + command;
  FILE* p = ::popen(full.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose gives the command's wait status, which is zero only for a normal exit with status 0;
  // the output read so far is returned either way.
  int rc = ::pclose(p);
  EXPECT_EQ(rc, 0) << command;
  return out;
}

// Splits on newlines and drops empty lines, so git's final newline adds no entry and empty output
// gives an empty list.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// A commit by git at a fixed time in India's offset, so dates show the author's own zone.
void git_commit(const fs::path& dir, const std::string& message, int minute) {
  char date[64];
  // Minute 1 gives "2024-03-05T09:01:02+05:30"; author and committer get the same date, and each
  // commit takes its own minute so the dates rise in commit order.
  std::snprintf(date, sizeof date, "2024-03-05T09:%02d:02+05:30", minute);
  sh(dir, std::string("GIT_AUTHOR_DATE=") + date + " GIT_COMMITTER_DATE=" + date + " git commit -q --allow-empty -m " +
              quote_arg(message));
}

// Both reading and answering can throw, so a test sees one exception whichever step refused.
Json ask(const fs::path& folder, const Json& request) { return answer(folder, read_request(request)); }

// Returns the exception's message, or "no failure" when the request answered, so comparing against
// an expected sentence also fails when nothing was refused.
std::string failure_of(const fs::path& folder, const Json& request) {
  try {
    ask(folder, request);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// Keeps the entries' "hash" members in the order the log gave them.
std::vector<std::string> hashes(const Json& log) {
  std::vector<std::string> out;
  for (const auto& e : log) out.push_back(e["hash"]);
  return out;
}

// Paths git lists as changed (porcelain, untracked folders opened), as a set.
std::set<std::string> git_status(const fs::path& dir) {
  // With -z each record is "XY path" ended by a NUL and the path is not quoted, so the path starts
  // after the two status letters and a space: " M chapters/a.md\0" yields chapters/a.md; -uall
  // lists chapters/new.md rather than chapters/.
  std::string raw = sh(dir, "git status --porcelain -uall -z");
  std::set<std::string> out;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    out.insert(raw.substr(start + 3, end - start - 3));
    start = end + 1;
  }
  return out;
}

// Compares path lists without regard to order.
std::set<std::string> as_set(const Json& list) {
  std::set<std::string> out;
  for (const auto& p : list) out.insert(p);
  return out;
}

// A book at the root of its repository, with a side branch merged back in and chapter names
// that are also wildcard patterns.
struct RootBook {
  TempDir tmp;
  fs::path dir;
  std::string first, second, side, merge, last;
  RootBook() {
    // Resolves links in the temporary path so it compares equal to the folder that workTree
    // answers.
    dir = fs::canonical(tmp.path());
    sh(dir, "git init -q -b main");
    fs::create_directories(dir / "chapters");
    spit(dir / "book.yml", "title: Algebra\n");
    spit(dir / "chapters/a.md", "one\n");
    spit(dir / "chapters/a1.md", "plain\n");
    spit(dir / "chapters/a[1].md", "bracket\n");
    spit(dir / "notes.md", "n\n");
    sh(dir, "git add -A");
    // Subject, a body paragraph and a trailer line; the grep and marks tests below search for the
    // trailer's words.
    git_commit(dir, "First version\n\nThe whole book.\n\nFenn-Approved: one", 1);
    first = trim(sh(dir, "git rev-parse HEAD"));
    spit(dir / "chapters/a.md", "two\n");
    sh(dir, "git add -A");
    git_commit(dir, "Second", 2);
    second = trim(sh(dir, "git rev-parse HEAD"));
    // The side branch starts at first, so the merge below cannot fast-forward.
    sh(dir, "git checkout -q -b side HEAD~1");
    spit(dir / "notes.md", "side\n");
    sh(dir, "git add -A");
    git_commit(dir, "Side notes", 3);
    side = trim(sh(dir, "git rev-parse HEAD"));
    sh(dir, "git checkout -q main");
    // Unquoted, -m takes only "Merge" as the message and side is the branch merged; the marks test
    // looks for "Merge".
    sh(dir,
       "GIT_AUTHOR_DATE=2024-03-05T09:04:02+05:30 GIT_COMMITTER_DATE=2024-03-05T09:04:02+05:30 "
       "git merge -q --no-ff -m Merge side");
    merge = trim(sh(dir, "git rev-parse HEAD"));
    spit(dir / "chapters/a[1].md", "bracket two\n");
    sh(dir, "git add -A");
    git_commit(dir, "Bracket", 5);
    last = trim(sh(dir, "git rev-parse HEAD"));
    // The commits above took their identity from the environment; the commit requests need it in
    // the repository's configuration.
    sh(dir, "git config user.name 'Ada Lovelace' && git config user.email ada@example.org");
  }
  // Strips the newline git prints after a hash, and any trailing spaces.
  static std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
};

// Covers a plain file, a file only the side branch changed, a bracketed name, a folder, a path
// under a file and a path that never existed; each must list what git log lists, empty included.
TEST(GitLog, PathHistoryIsWhatGitLogSays) {
  RootBook r;
  for (std::string path : {"chapters/a.md", "notes.md", "chapters/a[1].md", "chapters/a1.md", "chapters", "book.yml",
                           "book.yml/a.md", "nowhere/a.md"}) {
    auto ours = hashes(ask(r.dir, {{"op", "log"}, {"path", path}}));
    auto git = lines(sh(r.dir, "git log --format=%H -- " + quote_arg(path)));
    EXPECT_EQ(ours, git) << path;
  }
  // The merge took notes.md unchanged from the side branch: only the side commit is listed.
  EXPECT_EQ(hashes(ask(r.dir, {{"op", "log"}, {"path", "notes.md"}})), (std::vector<std::string>{r.side, r.first}));
  // The five commits are first, second, side, merge and last, in git's topological order.
  auto whole = hashes(ask(r.dir, {{"op", "log"}}));
  EXPECT_EQ(whole, lines(sh(r.dir, "git log --format=%H --topo-order")));
  EXPECT_EQ(whole.size(), 5u);
}

// Checks the members' names and their order exactly, not just their values.
TEST(GitLog, EntriesCarryTheAuthorsOwnDateAndTheMessageParts) {
  RootBook r;
  auto log = ask(r.dir, {{"op", "log"}, {"path", "book.yml"}});
  ASSERT_EQ(log.size(), 1u);
  const Json& e = log[0];
  std::vector<std::string> keys;
  for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
  // body is the message after the blank line that follows the subject, without a closing newline.
  EXPECT_EQ(keys, (std::vector<std::string>{"hash", "short", "author", "email", "date", "subject", "body"}));
  EXPECT_EQ(e["hash"], r.first);
  EXPECT_EQ(e["short"], RootBook::trim(sh(r.dir, "git rev-parse --short " + r.first)));
  EXPECT_EQ(e["author"], "Ada Lovelace");
  EXPECT_EQ(e["email"], "ada@example.org");
  EXPECT_EQ(e["date"], "2024-03-05T09:01:02+05:30");
  EXPECT_EQ(e["subject"], "First version");
  EXPECT_EQ(e["body"], "The whole book.\n\nFenn-Approved: one");
  // West of Greenwich the sign turns.
  sh(r.dir, "GIT_AUTHOR_DATE='2024-01-02T03:04:05-05:30' git commit -q --allow-empty -m West");
  // Only the author date is set here; the newest entry is this commit, and its date keeps the
  // minus sign.
  EXPECT_EQ(ask(r.dir, {{"op", "log"}, {"limit", 1}})[0]["date"], "2024-01-02T03:04:05-05:30");
}

// grep is case-sensitive; limit 0 still gives the newest entry; an unknown or non-commit rev gives
// an empty log, not a failure; a null grep and an unknown member are ignored, and the path is
// normalised before it is matched.
TEST(GitLog, FiltersLimitsStartsAndExceptions) {
  RootBook r;
  struct Case {
    Json request;
    std::vector<std::string> expected;
  } cases[] = {
      {{{"op", "log"}, {"grep", "Fenn-Approved"}}, {r.first}},
      {{{"op", "log"}, {"grep", "fenn-approved"}}, {}},
      {{{"op", "log"}, {"limit", 0}}, {r.last}},
      {{{"op", "log"}, {"limit", 2}, {"path", "chapters"}}, {r.last, r.second}},
      {{{"op", "log"}, {"rev", "side"}}, {r.side, r.first}},
      {{{"op", "log"}, {"rev", "nope"}}, {}},
      {{{"op", "log"}, {"rev", "HEAD:book.yml"}}, {}},
      {{{"op", "log"}, {"rev", "side"}, {"limit", 1}}, {r.side}},
      {{{"op", "log"}, {"rev", "HEAD~1"}, {"limit", 1}}, {r.merge}},
      {{{"op", "log"}, {"rev", "nope"}, {"limit", 1}}, {}},
      {{{"op", "log"}, {"rev", "HEAD:book.yml"}, {"limit", 1}}, {}},
      {{{"op", "log"}, {"path", "chapters"}, {"except", {"chapters/a.md"}}}, {r.last, r.first}},
      {{{"op", "log"}, {"path", "chapters/a.md"}, {"except", {"chapters/a.md"}}}, {}},
      {{{"op", "log"}, {"except", {"chapters"}}, {"limit", 1}}, {r.last}},
      {{{"op", "log"}, {"path", "./chapters//a.md"}, {"grep", nullptr}, {"unknown", 1}}, {r.second, r.first}},
  };
  // The dumped request names the case that differed.
  for (const auto& c : cases) EXPECT_EQ(hashes(ask(r.dir, c.request)), c.expected) << c.request.dump();
  // The newest entry alone is the walk's first, member for member.
  for (const std::string& rev : {std::string("HEAD"), std::string("side"), r.first})
    EXPECT_EQ(ask(r.dir, {{"op", "log"}, {"rev", rev}, {"limit", 1}})[0], ask(r.dir, {{"op", "log"}, {"rev", rev}})[0])
        << rev;
  // A ".." in an exception path is refused with this sentence before any walk.
  EXPECT_EQ(failure_of(r.dir, {{"op", "log"}, {"path", "x"}, {"except", {"../y"}}}),
            "../y: a path inside the book folder has no \"..\"");
}

// With marks, the log holds each commit that changed the path or whose message contains the marks,
// in the order of the whole history, each flagged as changed, marked or both.
TEST(GitLog, MarksComeFromTheWalkThatListsThePath) {
  RootBook r;
  struct Case {
    std::string path, marks;
  } cases[] = {
      {"chapters/a.md", "Fenn-Approved"},  // the marked commit changed the path too
      {"notes.md", "Second"},              // one marked commit the path's log leaves out
      {"chapters/a[1].md", "e"},           // most messages hold it
      {"nowhere/a.md", "Merge"},           // only the marked commit
      {"book.yml", "no such words"},       // only the path's log
  };
  for (const auto& c : cases) {
    auto changed = lines(sh(r.dir, "git log --format=%H -- " + quote_arg(c.path)));
    // -F makes git search for the marks as fixed text, so "e" matches most subjects and "no such
    // words" matches none.
    auto marked = lines(sh(r.dir, "git log --format=%H --topo-order -F --grep=" + quote_arg(c.marks)));
    auto holds = [](const std::vector<std::string>& list, const std::string& hash) {
      return std::find(list.begin(), list.end(), hash) != list.end();
    };
    std::vector<std::string> expected;
    // Filtering the full topo-ordered log keeps the expected entries in the walk's order, not in
    // the order of either list.
    for (const auto& hash : lines(sh(r.dir, "git log --format=%H --topo-order")))
      if (holds(changed, hash) || holds(marked, hash)) expected.push_back(hash);
    Json log = ask(r.dir, {{"op", "log"}, {"path", c.path}, {"marks", c.marks}});
    EXPECT_EQ(hashes(log), expected) << c.path;
    for (const auto& e : log) {
      EXPECT_EQ(e["changed"], holds(changed, e["hash"])) << c.path << " " << e["subject"];
      EXPECT_EQ(e["marked"], holds(marked, e["hash"])) << c.path << " " << e["subject"];
    }
  }
  // Without marks the entries are as before, member for member.
  EXPECT_FALSE(ask(r.dir, {{"op", "log"}, {"path", "notes.md"}})[0].contains("changed"));
}

// head is the newest commit's full hash, and workTree asked from a subfolder gives the repository
// root.
TEST(GitAsking, HeadResolveShowAndWorkTree) {
  RootBook r;
  EXPECT_EQ(ask(r.dir, {{"op", "head"}}), r.last);
  EXPECT_EQ(ask(r.dir / "chapters", {{"op", "workTree"}}), r.dir.string());
  struct Case {
    std::string rev;
    Json id;
  } revs[] = {{"HEAD~1", r.merge}, {"main~1^2", r.side},       {r.first.substr(0, 9), r.first},
              {"-h", nullptr},     {"HEAD:book.yml", nullptr}, {"HEAD 1", nullptr},
              {"", nullptr},       {"nope", nullptr}};
  // An abbreviated hash resolves to the full one; a leading dash, a tree:path form, a space, an
  // empty text or an unknown name all resolve to null.
  for (const auto& c : revs) EXPECT_EQ(ask(r.dir, {{"op", "resolve"}, {"rev", c.rev}}), c.id) << c.rev;
  // show answers a file's text at that version; a folder, "." and a missing path answer null.
  EXPECT_EQ(ask(r.dir, {{"op", "show"}, {"rev", r.first}, {"path", "chapters/a.md"}}), "one\n");
  EXPECT_EQ(ask(r.dir, {{"op", "show"}, {"rev", "HEAD"}, {"path", "chapters"}}), nullptr);
  EXPECT_EQ(ask(r.dir, {{"op", "show"}, {"rev", "HEAD"}, {"path", "."}}), nullptr);
  EXPECT_EQ(ask(r.dir, {{"op", "show"}, {"rev", "HEAD"}, {"path", "gone.md"}}), nullptr);
  // The bytes hold a NUL and 0xff, so show's byte vector is compared with git's raw output, not
  // read as text.
  spit(r.dir / "bin", std::string("\x00\xff\x01", 3));
  sh(r.dir, "git add bin && git commit -q -m bin");
  auto bytes = show(r.dir, "HEAD", "bin");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), sh(r.dir, "git cat-file -p HEAD:bin"));
  // A folder, a path leaving the book and a revision starting with a dash each give no bytes.
  EXPECT_FALSE(show(r.dir, "HEAD", "chapters"));
  EXPECT_FALSE(show(r.dir, "HEAD", "../x"));
  EXPECT_FALSE(show(r.dir, "-HEAD", "bin"));
}

TEST(GitDiff, PatchesAsGitPrintsThem) {
  RootBook r;
  // The patch must match git's text exactly, headers and hunks included.
  EXPECT_EQ(ask(r.dir, {{"op", "diff"}, {"from", r.first}, {"to", r.second}, {"path", "chapters/a.md"}}),
            sh(r.dir, "git diff --no-color " + r.first + " " + r.second + " -- chapters/a.md"));
  spit(r.dir / "chapters/a.md", "three\n");
  spit(r.dir / "chapters/a1.md", "plain too\n");
  // Without "to", or with "to" null, the diff runs from the version to the working files.
  std::string to_work = ask(r.dir, {{"op", "diff"}, {"from", "HEAD"}, {"path", "chapters/a.md"}});
  EXPECT_EQ(to_work, sh(r.dir, "git diff --no-color HEAD -- chapters/a.md"));
  EXPECT_EQ(ask(r.dir, {{"op", "diff"}, {"from", "HEAD"}, {"to", nullptr}, {"path", "chapters/a.md"}}), to_work);
  // Literal paths: the bracketed chapter's diff is not a1.md's.
  EXPECT_EQ(ask(r.dir, {{"op", "diff"}, {"from", "HEAD"}, {"path", "chapters/a[1].md"}}), "");
  // "." covers the whole book, so both changed chapters appear.
  std::string whole = ask(r.dir, {{"op", "diff"}, {"from", "HEAD"}, {"path", "."}});
  EXPECT_NE(whole.find("+++ b/chapters/a1.md"), std::string::npos);
  EXPECT_NE(whole.find("+++ b/chapters/a.md"), std::string::npos);
  EXPECT_EQ(ask(r.dir, {{"op", "diff"}, {"from", "HEAD"}, {"path", "book.yml"}}), "");
  // An unknown version and a tree:path text fail with the same sentence.
  EXPECT_EQ(failure_of(r.dir, {{"op", "diff"}, {"from", "nope"}, {"path", "x"}}), "there is no version nope");
  EXPECT_EQ(failure_of(r.dir, {{"op", "diff"}, {"from", "HEAD"}, {"to", "HEAD:x"}, {"path", "x"}}),
            "there is no version HEAD:x");
}

TEST(GitCommit, RecordsOnlyTheLiteralPaths) {
  RootBook r;
  spit(r.dir / "chapters/a[1].md", "bracket three\n");
  spit(r.dir / "chapters/a1.md", "plain three\n");
  spit(r.dir / "chapters/new.md", "new\n");
  // An empty path list asks about the whole book and must equal git status, untracked files
  // included.
  EXPECT_EQ(as_set(ask(r.dir, {{"op", "changes"}, {"paths", Json::array()}})), git_status(r.dir));
  EXPECT_EQ(ask(r.dir, {{"op", "changes"}, {"paths", Json::array()}}),
            ask(r.dir, {{"op", "changes"}, {"paths", {"."}}}));
  // Only the bracketed chapter is recorded: a1.md keeps its committed "plain\n" and stays changed
  // beside the untracked new.md.
  Json id =
      ask(r.dir,
          {{"op", "commit"}, {"paths", {"chapters/a[1].md"}}, {"message", "Only the bracket"}, {"allowEmpty", false}});
  EXPECT_EQ(id, RootBook::trim(sh(r.dir, "git rev-parse HEAD")));
  EXPECT_EQ(lines(sh(r.dir, "git show --name-only --format= HEAD")), std::vector<std::string>{"chapters/a[1].md"});
  EXPECT_EQ(sh(r.dir, "git cat-file -p HEAD:chapters/a1.md"), "plain\n");
  EXPECT_EQ(git_status(r.dir), (std::set<std::string>{"chapters/a1.md", "chapters/new.md"}));
  // git log %B shows the message with a closing newline added.
  EXPECT_EQ(sh(r.dir, "git log -1 --format=%B"), "Only the bracket\n");
  // A folder takes everything below it, deletions included.
  fs::remove(r.dir / "chapters/a.md");
  // The folder brings in the deletion of a.md with the two other changes, leaving nothing changed.
  ask(r.dir, {{"op", "commit"}, {"paths", {"chapters"}}, {"message", "Chapters"}, {"allowEmpty", false}});
  EXPECT_EQ(lines(sh(r.dir, "git show --name-only --format= HEAD")),
            (std::vector<std::string>{"chapters/a.md", "chapters/a1.md", "chapters/new.md"}));
  EXPECT_EQ(git_status(r.dir), std::set<std::string>{});
}

TEST(GitCommit, NothingToSaveUnlessAllowedAndIdentityRules) {
  RootBook r;
  // book.yml matches the last version, so the commit is refused without allowEmpty and HEAD stays
  // last.
  Json same = {{"op", "commit"}, {"paths", {"book.yml"}}, {"message", "Again"}, {"allowEmpty", false}};
  EXPECT_EQ(failure_of(r.dir, same), "there is nothing to save: no file of the book changed since the last version");
  EXPECT_EQ(ask(r.dir, {{"op", "head"}}), r.last);
  // Allowed, the new commit records the same tree as last.
  same["allowEmpty"] = true;
  Json id = ask(r.dir, same);
  EXPECT_EQ(sh(r.dir, "git rev-parse " + std::string(id) + "^{tree}"),
            sh(r.dir, "git rev-parse " + r.last + "^{tree}"));
  // allowEmpty has no default; leaving it out is refused while reading the request.
  EXPECT_EQ(failure_of(r.dir, {{"op", "commit"}, {"paths", {"x"}}, {"message", "m"}}), "missing field `allowEmpty`");

  // Without a name, nothing is committed but the paths stay staged.
  sh(r.dir, "git config --unset user.name && git config --unset user.email");
  // With no name in the configuration, identity answers null.
  EXPECT_EQ(ask(r.dir, {{"op", "identity"}}), nullptr);
  spit(r.dir / "notes.md", "staged\n");
  EXPECT_EQ(
      failure_of(r.dir, {{"op", "commit"}, {"paths", {"notes.md"}}, {"message", "m"}, {"allowEmpty", false}}),
      "git has no name for you, so the version could not say who saved it: give your name and email in the editor.");
  // The refused commit left notes.md staged.
  EXPECT_EQ(sh(r.dir, "git diff --cached --name-only"), "notes.md\n");

  // A name must be non-empty and free of < > and line breaks; an email needs an @ and no < > or
  // spaces.
  struct Case {
    std::string name, email, error;
  } cases[] = {
      {"", "a@example.org", "a name is needed, without < > or a line break"},
      {"A <b>", "a@example.org", "a name is needed, without < > or a line break"},
      {"Ann", "ann.example.org", "an email address is needed, such as ada@example.org, without < > or spaces"},
      {"Ann", "a n@example.org", "an email address is needed, such as ada@example.org, without < > or spaces"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of(r.dir, {{"op", "setIdentity"}, {"name", c.name}, {"email", c.email}}), c.error) << c.name;
  // Surrounding spaces and newlines are trimmed before the identity is stored in the repository's
  // own configuration, and the home folder gets no .gitconfig.
  EXPECT_EQ(ask(r.dir, {{"op", "setIdentity"}, {"name", "  Grace Hopper "}, {"email", " grace@example.org\n"}}),
            nullptr);
  EXPECT_EQ(sh(r.dir, "git config --local user.name"), "Grace Hopper\n");
  EXPECT_EQ(ask(r.dir, {{"op", "identity"}}), (Json{{"email", "grace@example.org"}, {"name", "Grace Hopper"}}));
  EXPECT_FALSE(fs::exists(testing::home().path() / ".gitconfig"));
}

TEST(GitSubFolder, ABookBesideAnotherWhoseNameIsAPattern) {
  TempDir tmp;
  // The book folder b* is a wildcard that would also match bx, so each check below shows that bx
  // is left out.
  fs::path repo = fs::canonical(tmp.path());
  sh(repo, "git init -q -b main");
  fs::create_directories(repo / "books/b*/chapters");
  fs::create_directories(repo / "books/bx/chapters");
  spit(repo / "books/b*/book.yml", "title: Star\n");
  spit(repo / "books/b*/chapters/one.md", "1\n");
  spit(repo / "books/bx/book.yml", "title: X\n");
  spit(repo / "books/bx/chapters/one.md", "1\n");
  spit(repo / "README", "r\n");
  sh(repo, "git add -A");
  git_commit(repo, "Both books", 1);
  sh(repo, "git config user.name Ada && git config user.email ada@example.org");
  fs::path book = repo / "books/b*";
  // New sizes: a change of the same size within the second of the last commit can pass for
  // unchanged until the file is hashed again.
  spit(book / "chapters/one.md", "two\n");
  // two.md is untracked, and the changes list includes it all the same.
  spit(book / "chapters/two.md", "new\n");
  spit(repo / "books/bx/chapters/one.md", "two\n");
  spit(repo / "README", "changed\n");

  EXPECT_EQ(ask(book, {{"op", "workTree"}}), repo.string());
  // Changes are limited to the book's folder but named from the repository root.
  EXPECT_EQ(as_set(ask(book, {{"op", "changes"}, {"paths", Json::array()}})),
            (std::set<std::string>{"books/b*/chapters/one.md", "books/b*/chapters/two.md"}));
  EXPECT_EQ(as_set(ask(book, {{"op", "changes"}, {"paths", {"chapters/two.md"}}})),
            std::set<std::string>{"books/b*/chapters/two.md"});
  std::string patch = ask(book, {{"op", "diff"}, {"from", "HEAD"}, {"path", "."}});
  EXPECT_NE(patch.find("--- a/books/b*/chapters/one.md"), std::string::npos);
  // Neither bx's change nor README appears in the book's patch.
  EXPECT_EQ(patch.find("bx"), std::string::npos) << patch;
  ask(book, {{"op", "commit"}, {"paths", {"."}}, {"message", "Star only"}, {"allowEmpty", false}});
  EXPECT_EQ(lines(sh(repo, "git show --name-only --format= HEAD")),
            (std::vector<std::string>{"books/b*/chapters/one.md", "books/b*/chapters/two.md"}));
  EXPECT_EQ(git_status(repo), (std::set<std::string>{"README", "books/bx/chapters/one.md"}));
  // git treats * as a wildcard, so the star is bracketed to make git's pathspec match only the
  // literal b* folder.
  EXPECT_EQ(hashes(ask(book, {{"op", "log"}, {"path", "chapters/one.md"}})),
            lines(sh(repo, "git log --format=%H -- 'books/b[*]/chapters/one.md'")));
  EXPECT_EQ(ask(book, {{"op", "show"}, {"rev", "HEAD~1"}, {"path", "chapters/one.md"}}), "1\n");
}

TEST(GitEmpty, BeforeTheFirstCommitAndOutsideAnyRepository) {
  TempDir tmp;
  fs::path dir = fs::canonical(tmp.path());
  fs::create_directories(dir / "book");
  fs::path book = dir / "book";
  // Outside any repository, each of these answers null rather than failing.
  EXPECT_EQ(ask(book, {{"op", "workTree"}}), nullptr);
  EXPECT_EQ(ask(book, {{"op", "head"}}), nullptr);
  EXPECT_EQ(ask(book, {{"op", "identity"}}), nullptr);
  EXPECT_EQ(ask(book, {{"op", "resolve"}, {"rev", "HEAD"}}), nullptr);
  EXPECT_EQ(ask(book, {{"op", "show"}, {"rev", "HEAD"}, {"path", "x"}}), nullptr);
  // log and changes instead fail, naming the folder.
  EXPECT_EQ(failure_of(book, {{"op", "log"}}), book.string() + " is not in a git repository");
  EXPECT_EQ(failure_of(book, {{"op", "changes"}, {"paths", Json::array()}}),
            book.string() + " is not in a git repository");

  // init makes the repository at the book folder itself.
  EXPECT_EQ(ask(book, {{"op", "init"}}), nullptr);
  EXPECT_EQ(ask(book, {{"op", "workTree"}}), book.string());
  // Before the first commit the log is an empty array and head is null.
  EXPECT_EQ(ask(book, {{"op", "log"}}), Json::array());
  EXPECT_EQ(ask(book, {{"op", "head"}}), nullptr);
  sh(book, "git config user.name Ada && git config user.email ada@example.org");
  Json id = ask(book, {{"op", "commit"}, {"paths", {"."}}, {"message", "Start"}, {"allowEmpty", false}});
  EXPECT_EQ(ask(book, {{"op", "head"}}), id);
  EXPECT_EQ(sh(book, "git cat-file -t " + std::string(id)), "commit\n");
  // The first commit has no parent, so the history counts one.
  EXPECT_EQ(sh(book, "git rev-list --count HEAD"), "1\n");
  // A second init keeps the history.
  EXPECT_EQ(ask(book, {{"op", "init"}}), nullptr);
  // A second init leaves HEAD at the same commit.
  EXPECT_EQ(ask(book, {{"op", "head"}}), id);
}

// Each malformed request must be refused by read_request alone, before any folder is read, with
// the exact sentence listed.
TEST(GitRequests, ReadingRefusesBeforeAnythingRuns) {
  struct Case {
    Json request;
    std::string error;
  } cases[] = {
      {{{"limit", 1}}, "missing field `op`"},
      {{{"op", "push"}},
       "unknown variant `push`, expected one of `workTree`, `init`, `identity`, `setIdentity`, `head`, `resolve`, "
       "`changes`, `log`, `show`, `diff`, `commit`"},
      {{{"op", 3}}, "invalid type: integer `3`, expected a string"},
      {{{"op", "commit"}, {"paths", {"a"}}, {"message", "m"}}, "missing field `allowEmpty`"},
      {{{"op", "commit"}, {"paths", "a"}, {"message", "m"}, {"allowEmpty", false}},
       "invalid type: string \"a\", expected a sequence"},
      {{{"op", "commit"}, {"paths", {1}}, {"message", "m"}, {"allowEmpty", false}},
       "invalid type: integer `1`, expected a string"},
      {{{"op", "commit"}, {"paths", {"a"}}, {"message", "m"}, {"allowEmpty", "yes"}},
       "invalid type: string \"yes\", expected a boolean"},
      {{{"op", "log"}, {"limit", -1}}, "invalid value: integer `-1`, expected u64"},
      {{{"op", "resolve"}, {"rev", nullptr}}, "invalid type: null, expected a string"},
      {{{"op", "show"}, {"rev", "HEAD"}}, "missing field `path`"},
  };
  // ADD_FAILURE fires only when a request was read without error.
  for (const auto& c : cases) {
    try {
      read_request(c.request);
      ADD_FAILURE() << c.request.dump();
    } catch (const RequestError& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.request.dump();
    }
  }
  // A null path reads as no path, and an unknown member is ignored.
  auto request = read_request({{"op", "log"}, {"path", nullptr}, {"extra", {1, 2}}});
  EXPECT_EQ(request.optional_text("path"), std::nullopt);
}

TEST(GitPaths, RepositoryPathsAndRevisionTexts) {
  // An empty book prefix with "." or an empty path gives the repository root, written as an empty
  // path.
  EXPECT_EQ(in_repo("", "."), "");
  EXPECT_EQ(in_repo("", ""), "");
  // "./" and repeated slashes are dropped before the path is joined to the book's prefix.
  EXPECT_EQ(in_repo("books/a", "./chapters//one.md"), "books/a/chapters/one.md");
  EXPECT_EQ(in_repo("books/a", "."), "books/a");
  // A ".." anywhere is refused rather than resolved.
  EXPECT_THROW(in_repo("", "a/../b"), GitFailure);
  EXPECT_TRUE(under("books/a/x", "books/a"));
  // under compares whole folder names, so books/ab is not under books/a, while every path is under
  // the root.
  EXPECT_FALSE(under("books/ab/x", "books/a"));
  EXPECT_TRUE(under("x", ""));
  for (std::string ok : {"HEAD", "main~2", "v1.0", "HEAD@{1}", "a^{commit}", "x-y"})
    EXPECT_TRUE(acceptable_revision(ok)) << ok;
  // Empty texts, a leading dash, a colon, spaces, backslashes and non-ASCII letters are not
  // accepted as revisions.
  for (std::string bad : {"", "-x", "HEAD:x", "a b", "a\\b", "é"}) EXPECT_FALSE(acceptable_revision(bad)) << bad;
}

}  // namespace
}  // namespace fenn::history
