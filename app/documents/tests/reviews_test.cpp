/*
 * Exercises a store of review drafts that keeps each draft as a file in one folder, named by the
 * SHA-256 of its key. The tests go through write, read and file. Reads of absent keys answer
 * nullopt and create nothing. Writes make the folder chain on demand and replace earlier text, and
 * both reads and writes bound the key and the text. Refused writes leave no folder, a non-UTF-8
 * file is reported on read and left as it was, and failures put the offending path at the head of
 * the message.
 */
#include "documents/reviews.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/testing/temp_dir.h"

namespace fenn::documents {
namespace {

namespace fs = std::filesystem;
using fenn::testing::failure;
using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;

// The SHA-256 of the key as the system's own tool prints it, so the name is checked against an
// independent implementation.
std::string sha256sum(const std::string& key) {
  // The key goes through a file rather than the command line, so any bytes in it reach the tool
  // unchanged; the tool prints 64 hex digits before the file name, and reading exactly 64 bytes
  // keeps only the digest.
  TempDir dir;
  spit(dir / "key", key);
  const std::string command = "sha256sum '" + (dir / "key").string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  char out[65] = {};
  const std::size_t n = std::fread(out, 1, 64, pipe);
  ::pclose(pipe);
  return std::string(out, n);
}

TEST(ReviewDrafts, ReadingAKeyNeverWrittenGivesNothingEvenWithoutTheFolder) {
  TempDir dir;
  Reviews reviews(dir / "data" / "reviews");
  EXPECT_EQ(reviews.read("book:chapter"), std::nullopt);
  EXPECT_FALSE(fs::exists(dir / "data")) << "reading must not create the folder";
  // Writing another key creates the folder, yet the unwritten key still reads as nothing: absence
  // is judged by the key's own file, not by the folder.
  reviews.write("other", "x");
  EXPECT_EQ(reviews.read("book:chapter"), std::nullopt);
}

TEST(ReviewDrafts, WrittenTextComesBackByteForByte) {
  TempDir dir;
  Reviews reviews(dir / "a" / "b" / "reviews");
  // The length-10 constructor keeps the embedded NUL, so text is checked as bytes and not cut at
  // the first zero.
  const std::string texts[] = {"", "{\"comments\":[]}", "Пример ∑ 𝔸 — \"quoted\"\n\t\r\n",
                               std::string("nul\0inside", 10)};
  for (const std::string& text : texts) {
    reviews.write("k", text);
    EXPECT_EQ(reviews.read("k"), text);
  }
  // A second write to the same key replaces the text rather than appending to it.
  reviews.write("k", "first");
  reviews.write("k", "second");
  EXPECT_EQ(reviews.read("k"), "second");
}

TEST(ReviewDrafts, FileNameIsTheKeysSha256AndCaseMatters) {
  TempDir dir;
  Reviews reviews(dir / "reviews");
  for (const std::string& key :
       {std::string("Algebra"), std::string("algebra"), std::string("ключ"), std::string(1024, 'k')}) {
    const fs::path file = reviews.file(key);
    EXPECT_EQ(file.parent_path(), dir / "reviews");
    EXPECT_EQ(file.filename().string(), sha256sum(key) + ".json") << key;
    // 64 hex digits plus ".json" make 69 characters, whatever the key's length.
    EXPECT_EQ(file.filename().string().size(), 69u);
  }
  reviews.write("Algebra", "upper");
  reviews.write("algebra", "lower");
  EXPECT_EQ(reviews.read("Algebra"), "upper");
  EXPECT_EQ(reviews.read("algebra"), "lower");
  EXPECT_NE(reviews.file("Algebra"), reviews.file("algebra"));
}

TEST(ReviewDrafts, LimitsAtAndPastEachBound) {
  const std::string two_byte = "\xc3\xa9";  // é: one character, two bytes
  struct Case {
    const char* what;
    std::string key;
    std::size_t text_bytes;
    std::string error;  // "" when the write is kept
  };
  const std::string key_error = "a review in progress is named by a key of 1 to 1024 bytes, not ";
  // 16777216 is 16 × 1024 × 1024; one byte more is refused.
  const std::string size_error = "the review in progress is 16777217 bytes; the most kept is 16777216";
  const Case cases[] = {
      {"key of 1 byte", "k", 0, ""},
      {"key of 1024 bytes", std::string(1024, 'k'), 10, ""},
      {"key of 1025 bytes", std::string(1025, 'k'), 10, key_error + "1025"},
      {"empty key", "", 10, key_error + "0"},
      {"key counted in bytes, not characters",
       [&] {
         std::string k;
         // 513 two-byte characters make 1026 bytes, so the bound counts bytes: counted as
         // characters this key would fit.
         for (int i = 0; i < 513; ++i) k += two_byte;
         return k;
       }(),
       10, key_error + "1026"},
      {"text of 16 MiB", "k", 16777216, ""},
      {"text one byte longer", "k", 16777217, size_error},
      {"size is checked before the key", "", 16777217, size_error},
  };
  for (const Case& c : cases) {
    // A fresh folder per case lets a refused case check that nothing, not even the reviews folder,
    // was created.
    TempDir dir;
    Reviews reviews(dir / "reviews");
    const std::string text(c.text_bytes, 'x');
    if (c.error.empty()) {
      reviews.write(c.key, text);
      EXPECT_EQ(reviews.read(c.key)->size(), c.text_bytes) << c.what;
    } else {
      EXPECT_EQ(failure([&] { reviews.write(c.key, text); }), c.error) << c.what;
      EXPECT_FALSE(fs::exists(dir / "reviews")) << c.what << ": a refused write must write nothing";
    }
  }
  TempDir dir;
  Reviews reviews(dir / "reviews");
  // Reads keep the same key bounds and the same message as writes.
  EXPECT_EQ(failure([&] { reviews.read(std::string(1025, 'k')); }), key_error + "1025");
  EXPECT_EQ(failure([&] { reviews.read(""); }), key_error + "0");
}

TEST(ReviewDrafts, ADraftThatIsNotUtf8IsReportedAndKept) {
  TempDir dir;
  Reviews reviews(dir / "reviews");
  reviews.write("k", "placeholder");
  const fs::path file = reviews.file("k");
  // The draft is overwritten behind the store's back, so only read's own check stands between the
  // bad bytes and the caller.
  spit(file, "bad \xff\xfe bytes");
  EXPECT_EQ(failure([&] { reviews.read("k"); }), file.string() + ": the file is not valid UTF-8 text");
  EXPECT_EQ(slurp(file), "bad \xff\xfe bytes");
}

TEST(ReviewDrafts, FailedWritesNameThePathAndReplaceNothing) {
  // A folder standing where the draft file goes: the move into place fails.
  TempDir dir;
  Reviews reviews(dir / "reviews");
  const fs::path file = reviews.file("k");
  fs::create_directories(file / "inside");
  const std::string error = failure([&] { reviews.write("k", "text"); });
  // rfind from position 0 can match only at the start, so this checks that the message begins with
  // the path.
  EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  // Only the blocking folder may remain in the reviews folder.
  for (const auto& entry : fs::directory_iterator(dir / "reviews")) {
    EXPECT_EQ(entry.path(), file) << "a temporary file was left behind";
  }

  // A file standing where the folder goes: the folder's path and the system's message.
  spit(dir / "blocked", "");
  Reviews blocked(dir / "blocked" / "reviews");
  const std::string folder_error = failure([&] { blocked.write("k", "x"); });
  EXPECT_EQ(folder_error.rfind((dir / "blocked" / "reviews").string() + ": ", 0), 0u) << folder_error;
}

}  // namespace
}  // namespace fenn::documents
