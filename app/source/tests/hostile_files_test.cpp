// The file commands over hostile book folders: huge sparse files, a book.yml that links out, and
// a chapters folder swapped with a link out while reads and writes run. Each ends in a refusal or
// a plain answer in bounded memory, and nothing is read from or left outside the book.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include "base/testing/bounded.h"
#include "base/testing/temp_dir.h"
#include "source/book_folder.h"
#include "source/checked_open.h"
#include "source/files.h"

namespace fenn::source {
namespace {

using fenn::testing::run_bounded;
using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;

constexpr std::uint64_t kCap = 256ull << 20;

// Writes only `head`, then extends the file with truncate to `size` bytes. Size checks see the
// full length while only the head holds written text.
void sparse(const fs::path& path, std::string head, std::uint64_t size) {
  spit(path, head);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// Turns a thrown exception into "refused: " plus its message, so refusals and ordinary answers
// compare as plain strings.
std::string outcome(const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return std::string("refused: ") + e.what();
  }
}

TEST(SourceHostile, HugeFilesAreRefusedBySizeAndTheTitleReadOnlyAsFarAsATitle) {
  TempDir tmp;
  fs::path root = fs::canonical(tmp.path());
  fs::create_directories(root / "chapters");
  // 1ull << 30 is 1073741824 bytes (1 GiB), far over the text limit. The title still has to be
  // found in its first line.
  sparse(root / "book.yml", "title: Big book\n", 1ull << 30);
  sparse(root / "chapters/huge.md", "# Huge\n", 1ull << 30);
  // One byte over kMaxTextBytes. read_text refuses it, but read_bytes returns all of it, because
  // the bytes limit named in the huge case is larger.
  sparse(root / "chapters/text-sized.md", "# Text\n", kMaxTextBytes + 1);
  // A real 1 MiB chapter (1 << 20 = 1048576 bytes), under both limits, which must come back whole.
  spit(root / "chapters/plain.md", std::string(1 << 20, 'a'));
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  };
  const Case cases[] = {
      {"a 1 GiB chapter as text",
       [&] {
         // An empty optional becomes "null", so a read that neither throws nor returns text still
         // gives a comparable answer.
         return read_text({root, {}, "chapters/huge.md"}).value_or("null");
       },
       "refused: \"chapters/huge.md\" is larger than 16 MiB, more than the editor reads"},
      {"a 1 GiB chapter as bytes",
       [&] {
         return std::to_string(read_bytes({root, {}, "chapters/huge.md"}).size());
       },
       "refused: \"chapters/huge.md\" is larger than 64 MiB, more than the editor reads"},
      {"a 1 GiB book.yml as text",
       [&] {
         return read_text({root, {}, "book.yml"}).value_or("null");
       },
       "refused: \"book.yml\" is larger than 16 MiB, more than the editor reads"},
      {"one byte over the text limit",
       [&] {
         return read_text({root, {}, "chapters/text-sized.md"}).value_or("");
       },
       "refused: \"chapters/text-sized.md\" is larger than 16 MiB, more than the editor reads"},
      {"the same file as bytes",
       [&] {
         return std::to_string(read_bytes({root, {}, "chapters/text-sized.md"}).size());
       },
       std::to_string(kMaxTextBytes + 1)},
      {"a plain 1 MiB chapter",
       [&] {
         // Dereferences the optional directly; an empty result here would be undefined rather than
         // a clean test failure.
         return std::to_string(read_text({root, {}, "chapters/plain.md"})->size());
       },
       std::to_string(1 << 20)},
      {"the title of a 1 GiB book.yml", [&] { return book_title(root); }, "Big book"},
  };
  for (const auto& c : cases) {
    // Each case runs under run_bounded with the kCap memory cap. A case that does not finish fails
    // before its answer is compared.
    auto run = run_bounded([&] { return outcome(c.run); }, kCap, 60);
    ASSERT_TRUE(run.finished) << c.what;
    EXPECT_EQ(run.answer, c.expected) << c.what;
    // Reading any 1 GiB file whole would pass this bound, so this check shows the refusal came
    // from the size alone.
    EXPECT_LT(run.grown(), 64ull << 20) << c.what;
  }
}

TEST(SourceHostile, ABookYmlLinkedOutNeverGivesTheTitle) {
  TempDir tmp;
  fs::path root = tmp / "book", outside = tmp / "outside";
  fs::create_directories(root);
  fs::create_directories(outside);
  spit(outside / "private.yml", "title: Someone else's diary\n");
  // An absolute link from book.yml to a file outside the book. book_title must fall back to the
  // folder's name, "book", rather than read the other file.
  fs::create_symlink(outside / "private.yml", root / "book.yml");
  EXPECT_EQ(book_title(root), "book");
  // A link inside the book is read as the file it leads to.
  fs::remove(root / "book.yml");
  spit(root / "real.yml", "title: Inside\n");
  // A relative target resolves to real.yml beside the link, inside the book, so the linked title
  // is used.
  fs::create_symlink("real.yml", root / "book.yml");
  EXPECT_EQ(book_title(root), "Inside");
  // A FIFO as book.yml is never waited on.
  fs::remove(root / "book.yml");
  ASSERT_EQ(::mkfifo((root / "book.yml").c_str(), 0600), 0);
  // Holds the FIFO open for both reading and writing without blocking. An open for reading then
  // returns at once, and only a read would wait for data that never comes.
  int writer_keeps_open = ::open((root / "book.yml").c_str(), O_RDWR | O_NONBLOCK);
  EXPECT_EQ(book_title(root), "book");
  ::close(writer_keeps_open);
}

// renameat2 with RENAME_EXCHANGE: swaps two names in one step.
bool exchange(const fs::path& a, const fs::path& b) {
  // Errors are ignored by the swapper loop; a failed exchange just leaves the names as they were.
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

TEST(SourceHostile, AChaptersFolderSwappedWithALinkOutNeverReadsOrWritesOutside) {
  TempDir tmp;
  fs::path root = fs::canonical(tmp.path()) / "book", outside = fs::canonical(tmp.path()) / "outside";
  fs::create_directories(root / "chapters");
  fs::create_directories(outside);
  spit(root / "book.yml", "title: A\n");
  spit(root / "chapters/a.md", "inside");
  spit(outside / "a.md", "OUTSIDE");
  spit(outside / "secret.md", "OUTSIDE");
  // root/swap is a link to the outside folder. Each exchange makes root/chapters alternately the
  // real folder and this link out.
  fs::create_directory_symlink(outside, root / "swap");
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) exchange(root / "chapters", root / "swap");
  });
  std::set<std::string> read_answers;
  int writes = 0;
  // 3000 rounds of read, list and write, racing the swapper so that some calls land while chapters
  // is the link out.
  for (int i = 0; i < 3000; ++i) {
    read_answers.insert(outcome([&] { return read_text({root, {}, "chapters/a.md"}).value_or("null"); }));
    read_answers.insert(outcome([&] { return list({root, {}, "chapters"}).dump(); }));
    // The target sits in a folder that does not exist yet, so each write must also create
    // chapters/new inside the book.
    std::string w = outcome([&] {
      write_text(root, "chapters/new/w.md", "written");
      return std::string("ok");
    });
    // Writes that were refused are not counted; a refusal is an allowed outcome while the link is
    // in place.
    if (w == "ok") ++writes;
  }
  stop = true;
  swapper.join();
  for (const auto& a : read_answers) {
    EXPECT_EQ(a.find("OUTSIDE"), std::string::npos) << a;
    EXPECT_EQ(a.find("secret"), std::string::npos) << a;
  }
  // The set holds each distinct answer once, so a count of 1 means at least one read got the real
  // chapter text.
  EXPECT_EQ(read_answers.count("inside"), 1u);
  // Nothing was written outside: no file, no folder, no temporary file.
  std::set<std::string> there;
  // Lists every name under outside, at any depth, to catch stray files, folders or temporary files
  // left by the writes.
  for (const auto& e : fs::recursive_directory_iterator(outside)) there.insert(e.path().filename().string());
  EXPECT_EQ(there, (std::set<std::string>{"a.md", "secret.md"}));
  EXPECT_EQ(slurp(outside / "a.md"), "OUTSIDE");
  // At least one write must have succeeded, so the test cannot pass on refusals alone.
  EXPECT_GT(writes, 0);
}

}  // namespace
}  // namespace fenn::source
