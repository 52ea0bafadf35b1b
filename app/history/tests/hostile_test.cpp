// History requests over hostile repositories, as a folder from a stranger may hold them: each
// request ends in a refusal, in a child process whose memory and time are capped, while the same
// request over a plain repository of the same make answers.
#include <git2.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/testing/bounded.h"
#include "base/testing/temp_dir.h"
#include "history/git_request.h"
#include "history/repository.h"
#include "history/tests/git_environment.h"

namespace fenn::history {
namespace {

using fenn::testing::run_bounded;
using fenn::testing::spit;
using fenn::testing::TempDir;

// The cap on memory growth and the deadline of one hostile request: far above what a plain
// request needs, far below what an unbounded one reaches.
constexpr std::uint64_t kCap = 256ull << 20;
constexpr unsigned kDeadline = 60;

std::string sh(const fs::path& dir, const std::string& command) {
  std::string full = "cd '" + dir.string() + "' && " + command;
  FILE* p = ::popen(full.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The request's answer as text, or the sentence it failed with.
std::string outcome(const fs::path& folder, const Json& request) {
  try {
    return answer(folder, read_request(request)).dump();
  } catch (const std::exception& e) {
    return std::string("refused: ") + e.what();
  }
}

// A book repository whose first commit holds a chapter, made by git.
fs::path book(const TempDir& tmp) {
  fs::path dir = fs::canonical(tmp.path());
  sh(dir, "git init -q -b main && git config user.name Ada && git config user.email ada@example.org");
  spit(dir / "book.yml", "title: Algebra\n");
  fs::create_directories(dir / "chapters");
  spit(dir / "chapters/a.md", "one\n");
  sh(dir, "git add -A && git commit -q -m first");
  return dir;
}

// A folder chain `depth` levels deep ending in a file, written by libgit2 and committed on top
// of HEAD under the name "deep".
void commit_deep_tree(const fs::path& dir, std::size_t depth) {
  git_libgit2_init();
  git_repository* repo = nullptr;
  ASSERT_EQ(git_repository_open(&repo, dir.c_str()), 0);
  git_oid id;
  ASSERT_EQ(git_blob_create_from_buffer(&id, repo, "x\n", 2), 0);
  git_filemode_t mode = GIT_FILEMODE_BLOB;
  for (std::size_t level = 0; level < depth; ++level) {
    git_treebuilder* builder = nullptr;
    ASSERT_EQ(git_treebuilder_new(&builder, repo, nullptr), 0);
    ASSERT_EQ(git_treebuilder_insert(nullptr, builder, "d", &id, mode), 0);
    ASSERT_EQ(git_treebuilder_write(&id, builder), 0);
    git_treebuilder_free(builder);
    mode = GIT_FILEMODE_TREE;
  }
  git_repository_free(repo);
  std::string head = sh(dir, "git rev-parse HEAD");
  std::string base = sh(dir, "git rev-parse HEAD^{tree}");
  // The deep chain goes under the book's own tree, beside book.yml and chapters/.
  std::string tree = sh(dir, "(git ls-tree " + base + "; printf '040000 tree " + std::string(git_oid_tostr_s(&id)) +
                                 "\\tdeep\\n') | git mktree");
  std::string commit = sh(dir, "git commit-tree " + tree + " -p " + head + " -m deep");
  sh(dir, "git update-ref refs/heads/main " + commit);
}

// A commit whose tree lists a folder stored under the wrong name: the folder's object file holds
// the root tree's own bytes, so the folder lists itself without end for a reader that trusts
// object names.
void commit_self_listing_tree(const fs::path& dir) {
  std::string blob = sh(dir, "printf 'x\\n' | git hash-object -w --stdin");
  std::string inner = sh(dir, "printf '100644 blob " + blob + "\\tf\\n' | git mktree");
  std::string root = sh(dir, "printf '040000 tree " + inner + "\\ta\\n' | git mktree");
  std::string head = sh(dir, "git rev-parse HEAD");
  std::string commit = sh(dir, "git commit-tree " + root + " -p " + head + " -m loop");
  sh(dir, "git update-ref refs/heads/main " + commit);
  auto object = [](const std::string& id) { return ".git/objects/" + id.substr(0, 2) + "/" + id.substr(2); };
  sh(dir, "rm -f " + object(inner) + " && cp " + object(root) + " " + object(inner));
}

// Runs one request over a hostile repository under the cap and the deadline; the answer must be
// a refusal naming `expected`.
void expect_refused(const fs::path& dir, const Json& request, const std::string& expected) {
  auto run = run_bounded([&] { return outcome(dir, request); }, kCap, kDeadline);
  ASSERT_TRUE(run.finished) << request.dump() << ": killed after " << run.seconds << " s";
  EXPECT_NE(run.answer.find("refused: "), std::string::npos)
      << request.dump() << " answered " << run.answer.substr(0, 200);
  EXPECT_NE(run.answer.find(expected), std::string::npos)
      << request.dump() << " answered " << run.answer.substr(0, 200);
  EXPECT_LT(run.grown(), kCap) << request.dump();
}

TEST(GitHostile, AFolderStoredUnderItsOwnNameIsRefusedNotWalkedForever) {
  TempDir tmp;
  fs::path dir = book(tmp);
  commit_self_listing_tree(dir);
  const Json requests[] = {
      {{"op", "changes"}, {"paths", Json::array()}},
      {{"op", "commit"}, {"paths", Json::array()}, {"message", "m"}, {"allowEmpty", true}},
      {{"op", "diff"}, {"from", "HEAD~1"}, {"to", "HEAD"}, {"path", ""}},
      {{"op", "diff"}, {"from", "HEAD"}, {"path", ""}},
      {{"op", "log"}, {"path", ""}, {"except", {"book.yml"}}},
      // The log of a path reads the folder's stored bytes itself, and checks them the same way.
      {{"op", "log"}, {"path", "a/f"}},
      {{"op", "log"}, {"path", "a/f"}, {"marks", "loop"}},
  };
  for (const auto& request : requests) expect_refused(dir, request, "hash mismatch");
  // What does not read the broken folder still answers.
  EXPECT_EQ(outcome(dir, {{"op", "show"}, {"rev", "HEAD~1"}, {"path", "book.yml"}}), "\"title: Algebra\\n\"");
}

TEST(GitHostile, TreesTooDeepAreRefusedAndAPlainDeepOneAnswers) {
  struct Case {
    std::size_t depth;
    bool refused;
  };
  const Case cases[] = {{kMaxTreeDepth - 8, false}, {kMaxTreeDepth + 1, true}, {20000, true}};
  for (const auto& c : cases) {
    TempDir tmp;
    fs::path dir = book(tmp);
    commit_deep_tree(dir, c.depth);
    const Json requests[] = {
        {{"op", "diff"}, {"from", "HEAD~1"}, {"to", "HEAD"}, {"path", ""}},
        {{"op", "diff"}, {"from", "HEAD"}, {"path", ""}},
        {{"op", "log"}, {"path", ""}, {"except", {"chapters"}}},
        {{"op", "changes"}, {"paths", Json::array()}},
        {{"op", "commit"}, {"paths", Json::array()}, {"message", "again"}, {"allowEmpty", true}},
    };
    for (const auto& request : requests) {
      if (c.refused) {
        expect_refused(dir, request, "levels deep, more than the history reads");
      } else {
        auto run = run_bounded([&] { return outcome(dir, request); }, kCap, kDeadline);
        ASSERT_TRUE(run.finished) << c.depth << " " << request.dump();
        EXPECT_EQ(run.answer.find("refused"), std::string::npos) << c.depth << " " << request.dump() << run.answer;
      }
    }
  }
}

TEST(GitHostile, AHugeFileIsRefusedBySizeBeforeItIsInflated) {
  TempDir tmp;
  fs::path dir = book(tmp);
  // 256 MiB of zeros, a few hundred kilobytes once stored; a plain file of a few bytes beside it.
  sh(dir,
     "truncate -s 256M chapters/zeros.md && git add chapters/zeros.md && git commit -q -m zeros && rm "
     "chapters/zeros.md");
  auto bytes = run_bounded(
      [&]() -> std::string {
        try {
          auto got = show(dir, "HEAD", "chapters/zeros.md");
          return got ? "bytes" : "nothing";
        } catch (const std::exception& e) {
          return std::string("refused: ") + e.what();
        }
      },
      kCap, kDeadline);
  ASSERT_TRUE(bytes.finished);
  EXPECT_EQ(bytes.answer, "refused: chapters/zeros.md is larger than 64 MiB at HEAD, more than the history shows");
  EXPECT_LT(bytes.grown(), kCap);
  expect_refused(dir, {{"op", "show"}, {"rev", "HEAD"}, {"path", "chapters/zeros.md"}}, "is larger than 64 MiB");
  // A diff names the file as changed without reading it.
  auto diff = run_bounded(
      [&] {
        return outcome(dir, {{"op", "diff"}, {"from", "HEAD~1"}, {"to", "HEAD"}, {"path", ""}});
      },
      kCap, kDeadline);
  ASSERT_TRUE(diff.finished);
  EXPECT_NE(diff.answer.find("zeros.md"), std::string::npos) << diff.answer;
  EXPECT_LT(diff.grown(), kCap);
  EXPECT_EQ(outcome(dir, {{"op", "show"}, {"rev", "HEAD"}, {"path", "chapters/a.md"}}), "\"one\\n\"");
  // A working file as large is not recorded.
  sh(dir, "truncate -s 1G chapters/sparse.md");
  expect_refused(dir, {{"op", "commit"}, {"paths", {"chapters"}}, {"message", "m"}, {"allowEmpty", false}},
                 "chapters/sparse.md is larger than 64 MiB, more than a version of the book keeps");
}

TEST(GitHostile, InitNeverWritesThroughALinkOrAGitdirFileOutOfTheBook) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& book, const fs::path& outside)> make;
  };
  const Case cases[] = {
      {"link to a folder", [](const fs::path& b, const fs::path& o) { fs::create_directory_symlink(o, b / ".git"); }},
      {"gitdir file", [](const fs::path& b, const fs::path& o) { spit(b / ".git", "gitdir: " + o.string() + "\n"); }},
      {"dangling link",
       [](const fs::path& b, const fs::path& o) { fs::create_directory_symlink(o / "none", b / ".git"); }},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    fs::path book = tmp / "book", outside = tmp / "beside";
    fs::create_directories(book);
    fs::create_directories(outside);
    spit(book / "book.yml", "title: A\n");
    c.make(book, outside);
    EXPECT_NE(outcome(book, {{"op", "init"}}).find("is not a folder, so a repository is not made there"),
              std::string::npos)
        << c.name;
    EXPECT_TRUE(fs::is_empty(outside)) << c.name;
    EXPECT_FALSE(fs::exists(outside / "none")) << c.name;
  }
  // A plain book gets its repository, and a second init keeps it.
  TempDir tmp;
  spit(tmp / "book.yml", "title: A\n");
  EXPECT_EQ(outcome(tmp.path(), {{"op", "init"}}), "null");
  EXPECT_EQ(outcome(tmp.path(), {{"op", "init"}}), "null");
  EXPECT_TRUE(fs::is_directory(tmp / ".git/objects"));
}

// The loose object file of HEAD's commit, relative to the book folder.
std::string head_object(const fs::path& dir) {
  std::string id = sh(dir, "git rev-parse HEAD");
  return ".git/objects/" + id.substr(0, 2) + "/" + id.substr(2);
}

TEST(GitHostile, AFifoAmongTheRepositoryFilesIsRefusedNotWaitedOn) {
  // Each puts a FIFO where a request reads a file: the commit's own object, a link from there to
  // a FIFO beside the book, the configuration. Each returns the path it replaced.
  struct Case {
    const char* what;
    std::string (*make)(const fs::path& dir);
  };
  const Case cases[] = {
      {"the commit's object",
       [](const fs::path& dir) {
         std::string path = head_object(dir);
         sh(dir, "rm -f " + path + " && mkfifo " + path);
         return path;
       }},
      {"a link to a FIFO",
       [](const fs::path& dir) {
         std::string path = head_object(dir);
         sh(dir, "mkfifo ../fifo && rm -f " + path + " && ln -s \"$PWD/../fifo\" " + path);
         return path;
       }},
      {"the configuration",
       [](const fs::path& dir) {
         sh(dir, "rm .git/config && mkfifo .git/config");
         return std::string(".git/config");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    fs::path dir = fs::canonical(tmp.path()) / "book";
    fs::create_directories(dir);
    sh(dir, "git init -q -b main && git config user.name Ada && git config user.email ada@example.org");
    spit(dir / "book.yml", "title: Algebra\n");
    sh(dir, "git add -A && git commit -q -m first");
    std::string path = c.make(dir);
    expect_refused(dir, {{"op", "log"}}, "the history holds " + path + ", which is not a file");
  }
}

}  // namespace
}  // namespace fenn::history
