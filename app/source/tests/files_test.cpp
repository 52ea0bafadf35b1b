// The file commands over a real tree: a book with links inside, outside and nowhere, sibling
// editions beside it and a folder outside that nothing may reach.
#include "source/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "base/testing/temp_dir.h"
#include "source/book_folder.h"
#include "source/path_rules.h"

namespace fenn::source {
namespace {

using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;
using Json = nlohmann::ordered_json;

// shelf/book (the root), shelf/fr (an edition), shelf/notes (no book.yml), shelf/.cache,
// outside/ with a secret, and links from the book's chapters to all of them.
struct Tree {
  // Every path of the tree lies under tmp.
  TempDir tmp;
  fs::path shelf, root, outside;
  Tree() {
    shelf = tmp / "shelf";
    root = shelf / "book";
    outside = tmp / "outside";
    fs::create_directories(root / "chapters");
    fs::create_directories(root / "figures");
    fs::create_directories(shelf / "fr");
    fs::create_directories(shelf / "notes");
    fs::create_directories(shelf / ".cache");
    fs::create_directories(outside / "dir");
    spit(root / "book.yml", "title: \"Linear algebra\"\n");
    spit(root / "chapters/01-intro.md", "# Intro\n");
    spit(root / "figures/a.png", "png");
    spit(shelf / "fr/book.yml", "title: Algèbre\n");
    spit(shelf / ".cache/book.yml", "title: hidden\n");
    spit(outside / "secret.txt", "secret");
    // Link targets are relative to chapters/. "../../../outside" climbs out of chapters, book and
    // shelf to reach tmp/outside, while "../figures" stays inside the book.
    fs::create_symlink("01-intro.md", root / "chapters/link-in.md");
    fs::create_symlink("../../../outside/secret.txt", root / "chapters/link-out.md");
    fs::create_symlink("nowhere.md", root / "chapters/dangling.md");
    fs::create_symlink("../../../outside", root / "chapters/out");
    fs::create_symlink("../figures", root / "chapters/sub");
    // The root is made canonical last, because base_for and inside compare canonical paths with it
    // component by component. A root that still held a link would make files in the book look as
    // if they lay outside it.
    root = fs::canonical(root);
  }
  // The root is copied into each Target, and the path and edition name are moved in.
  Target at(std::string path, std::optional<std::string> folder = std::nullopt) const {
    return Target{root, std::move(folder), std::move(path)};
  }
  // Every path under the temporary folder, so a refused call can be shown to change nothing.
  std::set<std::string> snapshot() const {
    std::set<std::string> out;
    // The iterator does not follow links to folders by default. So chapters/out and chapters/sub
    // show up as single entries, and the outside tree is covered once, directly under tmp.
    for (auto& e : fs::recursive_directory_iterator(tmp.path())) out.insert(e.path().string());
    return out;
  }
};

// The JSON a call answers, or its error sentence after "error: ".
std::string outcome(const std::function<Json()>& fn) {
  // An answer and an error both become one string, so a single table can hold both kinds of
  // expectation.
  try {
    return fn().dump();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(SourceFiles, EveryPathRuleAnswersItsSentence) {
  Tree t;
  // Each helper captures t by reference and its arguments by value, so the returned call runs
  // later, when the loop below reaches it.
  auto text = [&](std::string path, std::optional<std::string> folder = std::nullopt) {
    return [&t, path, folder] {
      auto r = read_text(t.at(path, folder));
      return r ? Json(*r) : Json(nullptr);
    };
  };
  auto bytes = [&](std::string path) {
    return [&t, path] {
      auto b = read_bytes(t.at(path));
      return Json(std::string(b.begin(), b.end()));
    };
  };
  auto kind_of = [&](std::string path) { return [&t, path] { return kind(t.at(path)); }; };
  auto list_of = [&](std::string path, std::optional<std::string> folder = std::nullopt) {
    return [&t, path, folder] { return list(t.at(path, folder)); };
  };
  auto write = [&](std::string path) {
    return [&t, path] {
      write_text(t.root, path, "x");
      return Json(nullptr);
    };
  };
  // what labels a failing case, and expected is the dumped JSON or "error: " followed by the
  // sentence.
  struct Case {
    // In the case "the book itself is no edition", the name "book" resolves to the root itself.
    // Its parent is the shelf and it holds book.yml, so base_for accepts it and the root's own
    // book.yml is read.
    const char* what;
    // "chapters/out" as the last piece passes inside, which resolves only its parent chapters/, so
    // it is refused with the link sentence instead. "chapters/out/dir" resolves its parent to
    // tmp/outside and is refused as leading out.
    std::function<Json()> call;
    // "book.yml/x" answers null because missing() counts a component that is no folder as nothing
    // there. "nope" fails in canonical and gets failed()'s form: the name, then the system
    // message.
    std::string expected;
  } cases[] = {
      {"empty path is the folder", kind_of(""), R"("dir")"},
      {"dot is the folder", kind_of("."), R"("dir")"},
      {"dots only are the folder", kind_of("./."), R"("dir")"},
      {"writing the folder", write(""), "error: the book folder itself is not a file"},
      {"writing dot", write("."), "error: the book folder itself is not a file"},
      {"dot-dot that lands inside", text("chapters/../book.yml"),
       R"(error: "chapters/../book.yml" leaves the book folder)"},
      {"absolute path", text("/etc/hosts"), R"(error: "/etc/hosts" is not a path inside the book folder)"},
      {"backslash, doubled in the message", text("chapters\\a.md"),
       R"(error: "chapters\\a.md" is not a path inside the book folder)"},
      {"NUL", text(std::string("a\0b", 3)), R"(error: "a\u0000b" is not a path inside the book folder)"},
      {"control characters escape as in JSON", text("/a\x01\tb\""),
       R"(error: "/a\u0001\tb\"" is not a path inside the book folder)"},
      {"link to a file inside", text("chapters/link-in.md"), R"("# Intro\n")"},
      {"link to a file outside", text("chapters/link-out.md"),
       R"(error: "chapters/link-out.md" is a link out of the book folder)"},
      {"bytes through a link outside", bytes("chapters/link-out.md"),
       R"(error: "chapters/link-out.md" is a link out of the book folder)"},
      {"dangling link reads as missing", text("chapters/dangling.md"), "null"},
      {"dangling link's bytes", bytes("chapters/dangling.md"), "error: missing"},
      {"missing file's bytes", bytes("chapters/none.md"), "error: missing"},
      {"file under a file", text("book.yml/x"), "null"},
      {"a folder is no file", text("chapters"), "error: chapters: Is a directory"},
      {"link to a folder is a link", kind_of("chapters/sub"), R"("link")"},
      {"dangling link is a link", kind_of("chapters/dangling.md"), R"("link")"},
      {"nothing there", kind_of("chapters/none.md"), "null"},
      {"below a file", kind_of("book.yml/x"), "null"},
      {"listing through a link inside", list_of("chapters/sub"), R"([{"name":"a.png","kind":"file"}])"},
      {"listing through a link outside", list_of("chapters/out"),
       R"(error: "chapters/out" is a link out of the book folder)"},
      {"listing below a link outside", list_of("chapters/out/dir"),
       R"(error: "chapters/out/dir" leads out of the book folder)"},
      {"reading below a link outside", text("chapters/out/secret.txt"),
       R"(error: "chapters/out/secret.txt" leads out of the book folder)"},
      {"missing folder lists as null", list_of("drafts"), "null"},
      {"listing a file is listing nothing", list_of("book.yml"), "null"},
      {"an edition beside the book", text("book.yml", "fr"), R"("title: Algèbre\n")"},
      {"an edition with a trailing slash", text("book.yml", "fr/"), R"("title: Algèbre\n")"},
      {"edition by a relative path", text("book.yml", "../fr"), R"(error: "../fr" is not a folder beside the book)"},
      {"hidden edition", text("book.yml", ".cache"), R"(error: ".cache" is not a folder beside the book)"},
      {"edition with a sub-folder", text("book.yml", "fr/chapters"),
       R"(error: "fr/chapters" is not a folder beside the book)"},
      {"empty edition name", text("book.yml", ""), R"(error: "" is not a folder beside the book)"},
      {"folder without book.yml", text("book.yml", "notes"), "error: notes is not a book beside this one"},
      {"no such edition", text("book.yml", "nope"), "error: nope: No such file or directory"},
      {"the book itself is no edition", text("book.yml", "book"), R"("title: \"Linear algebra\"\n")"},
      {"edition path rules apply", text("../book/book.yml", "fr"),
       R"(error: "../book/book.yml" leaves the book folder)"},
      {"writing below a link out, into a new folder", write("chapters/out/new/x.md"),
       R"(error: "chapters/out/new/x.md" leads out of the book folder)"},
      {"writing into a folder outside", write("chapters/out/x.md"),
       R"(error: "chapters/out/x.md" leads out of the book folder)"},
      {"writing through a dot-dot", write("chapters/../x.md"), R"(error: "chapters/../x.md" leaves the book folder)"},
      {"writing an absolute path", write("/tmp/x.md"), R"(error: "/tmp/x.md" is not a path inside the book folder)"},
  };
  // The cases are closures, so nothing has run yet when the snapshot is taken.
  auto before = t.snapshot();
  // Each mismatch is reported with its what, and the remaining cases still run.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.call), c.expected) << c.what;
  // Nothing above wrote anything: no folder, no temporary file, inside or outside.
  EXPECT_EQ(t.snapshot(), before);
}

TEST(SourceFiles, ListingReportsLinksWithWhatTheyLeadTo) {
  Tree t;
  Json entries = list(t.at("chapters"));
  std::map<std::string, std::string> seen;
  for (const auto& e : entries) seen[e["name"]] = e.dump();
  // There are six entries: 01-intro.md, link-in.md, link-out.md, dangling.md, out and sub.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen["01-intro.md"], R"({"name":"01-intro.md","kind":"file"})");
  EXPECT_EQ(seen["sub"], R"({"name":"sub","kind":"link","target":"dir"})");
  EXPECT_EQ(seen["link-in.md"], R"({"name":"link-in.md","kind":"link","target":"file"})");
  EXPECT_EQ(seen["dangling.md"], R"({"name":"dangling.md","kind":"link","target":"missing"})");
  // out leads outside the book yet is listed with the target "dir": a listing reports where a link
  // leads without refusing it.
  EXPECT_EQ(seen["out"], R"({"name":"out","kind":"link","target":"dir"})");
  // The root lists like any folder, hidden names included.
  spit(t.root / ".hidden", "");
  std::set<std::string> names;
  // "." joins nothing, so this lists the root itself.
  for (const auto& e : list(t.at("."))) names.insert(e["name"]);
  EXPECT_EQ(names, (std::set<std::string>{".hidden", "book.yml", "chapters", "figures"}));
}

TEST(SourceFiles, SiblingsAreTheVisibleBooksBesideTheRoot) {
  Tree t;
  // notes lacks a book.yml, .cache is hidden and book is the root itself, so only fr remains.
  EXPECT_EQ(siblings(t.root), std::vector<std::string>{"fr"});
  // A link to a book elsewhere is listed, as the listing follows links, but cannot be read.
  fs::create_directories(t.tmp / "elsewhere/ed");
  spit(t.tmp / "elsewhere/ed/book.yml", "title: x\n");
  fs::create_symlink("../elsewhere/ed", t.shelf / "linked");
  EXPECT_EQ(siblings(t.root), (std::vector<std::string>{"fr", "linked"}));
  // linked resolves to tmp/elsewhere/ed, whose parent is not the shelf, so base_for refuses it.
  EXPECT_EQ(outcome([&] { return Json(*read_text(t.at("book.yml", "linked"))); }),
            "error: linked is not a book beside this one");
  EXPECT_EQ(siblings("/"), std::vector<std::string>{});
  // "/" has no relative path, so naming an edition there fails before any lookup.
  EXPECT_EQ(outcome([&] { return kind(Target{"/", "fr", ""}); }), "error: the book folder has no parent");
}

TEST(SourceFiles, WriteReplacesThroughATemporaryFileAndCreatesFolders) {
  Tree t;
  // chapters/new does not exist yet, and the write creates it.
  write_text(t.root, "chapters/new/01-start.md", "# Start\n");
  EXPECT_EQ(slurp(t.root / "chapters/new/01-start.md"), "# Start\n");
  // The "." and the empty piece are dropped, so this replaces chapters/01-intro.md.
  write_text(t.root, "./chapters//01-intro.md", "é\n");
  EXPECT_EQ(slurp(t.root / "chapters/01-intro.md"), "é\n");
  // A link is replaced by a file; what it pointed at stays as it was.
  write_text(t.root, "chapters/link-out.md", "mine");
  EXPECT_EQ(fs::symlink_status(t.root / "chapters/link-out.md").type(), fs::file_type::regular);
  EXPECT_EQ(slurp(t.outside / "secret.txt"), "secret");
  // Writing through a link to a folder inside lands in that folder.
  write_text(t.root, "chapters/sub/b.txt", "b");
  // The parent chapters/sub resolves to root/figures, which lies inside the root, so b.txt is
  // written there.
  EXPECT_EQ(slurp(t.root / "figures/b.txt"), "b");
  for (auto& e : fs::recursive_directory_iterator(t.root))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(SourceFiles, TemporaryNamesCarryTheProcessAndACounter) {
  fs::path dir("/book/chapters");
  auto first = temporary_for(dir, "01-intro.md");
  auto second = temporary_for(dir, "01-intro.md");
  // A temporary name has the form ".{name}.{pid}.{counter}.tmp", and the checks below take it
  // apart in that order.
  std::string stem = ".01-intro.md." + std::to_string(::getpid()) + ".";
  ASSERT_EQ(first.parent_path(), dir);
  ASSERT_EQ(first.filename().string().rfind(stem, 0), 0u) << first;
  std::string n1 = first.filename().string().substr(stem.size());
  std::string n2 = second.filename().string().substr(stem.size());
  // More than four characters means at least one digit comes before ".tmp".
  ASSERT_TRUE(n1.size() > 4 && n1.ends_with(".tmp")) << n1;
  // stoull reads the leading digits and stops at ".tmp". Nothing else in this test takes a name
  // between the two calls, so the counters are consecutive.
  EXPECT_EQ(std::stoull(n2), std::stoull(n1) + 1);
  EXPECT_TRUE(n2.ends_with(".tmp"));
}

TEST(SourceFiles, AFailedRenameLeavesNoTemporaryFile) {
  Tree t;
  // The target is a folder holding a file, so the finished temporary file cannot be renamed over
  // it.
  fs::create_directories(t.root / "chapters/taken");
  spit(t.root / "chapters/taken/x", "");
  std::string message = outcome([&] {
    write_text(t.root, "chapters/taken", "text");
    return Json(nullptr);
  });
  // The sentence starts with failed()'s form: the request path, then the system message.
  EXPECT_EQ(message.rfind("error: chapters/taken: ", 0), 0u) << message;
  for (auto& e : fs::directory_iterator(t.root / "chapters"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(SourceFiles, ReadsReplaceBadUtf8AndNeverWaitOnAFifo) {
  Tree t;
  // The literal is split so that "\xff" does not take the following "b" as a further hex digit.
  // The 3 keeps the exact length.
  spit(t.root / "bad.md", std::string("a\xff"
                                      "b",
                                      3));
  // 0xff is not valid UTF-8 and becomes U+FFFD, the three bytes EF BF BD.
  EXPECT_EQ(*read_text(t.at("bad.md")),
            "a\xEF\xBF\xBD"
            "b");
  // The bytes come back exactly as stored, with nothing replaced.
  auto raw = read_bytes(t.at("bad.md"));
  EXPECT_EQ(std::string(raw.begin(), raw.end()), std::string("a\xff"
                                                             "b",
                                                             3));
  // No one writes to this pipe: a blocking open would hang the window's thread for good.
  ASSERT_EQ(::mkfifo((t.root / "pipe").c_str(), 0600), 0);
  // An empty answer shows the read did not wait for a writer.
  EXPECT_EQ(*read_text(t.at("pipe")), "");
  // A pipe is neither a file, a folder nor a link.
  EXPECT_EQ(kind(t.at("pipe")), "other");
}

TEST(SourceFolder, TitlesAndProblems) {
  TempDir tmp;
  struct Case {
    std::string yml;
    std::string title;
  } cases[] = {
      {"title: \"Linear algebra\"\n", "Linear algebra"},
      {"id: x\r\ntitle: 'Algebra' \r\n", "Algebra"},
      {"title: Algebra # second edition\n", "Algebra # second edition"},
      {"title: \"\"\ntitle: Later\n", "calc"},
      {"  title: Indented\n", "calc"},
      {"subtitle: x\n", "calc"},
      {"title: \xff\n", "calc"},
      {"", "calc"},
  };
  // The folder is named calc, and every title that cannot be read falls back to that name.
  fs::path book = tmp / "calc";
  fs::create_directories(book);
  // Surrounding quotes are stripped, and CRLF and trailing spaces are trimmed, while a "#" stays
  // part of the title. An empty first title wins over a later one. An indented key, a different
  // key, invalid UTF-8 and an empty file all give the folder name.
  for (const auto& c : cases) {
    spit(book / "book.yml", c.yml);
    EXPECT_EQ(book_title(book), c.title) << c.yml;
  }
  spit(tmp / "file", "");
  // A folder named book.yml does not count as the book's book.yml.
  fs::create_directories(tmp / "odd/book.yml");
  EXPECT_EQ(source_problem(book), std::nullopt);
  // A plain file is refused with its own sentence, before any book.yml check.
  EXPECT_EQ(source_problem(tmp / "file"), (tmp / "file").string() + " is not a folder.");
  EXPECT_EQ(source_problem(tmp / "odd"),
            (tmp / "odd").string() +
                " has no book.yml, so it is not a book's source folder. Choose the folder that holds book.yml, "
                "graph.yml and chapters/ (such as books/playground).");
}

}  // namespace
}  // namespace fenn::source
