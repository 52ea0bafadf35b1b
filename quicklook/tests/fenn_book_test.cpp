/*
 * Tests FennBook's package reading on archives built in memory with the ziptest writer. The checks
 * cover manifest fields, tolerance of optional fields with wrong types, exact refusal messages,
 * the JSON nesting bound, cover path and signature rules, cover lookup failures, and reading from
 * disk. package() always puts a deflated manifest.json first, followed by any extra entries.
 * refusalOf turns a thrown FennPackageError into its message, or "(read)" on success.
 */
#include "fenn_book.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "zip_writer.h"

using namespace ziptest;
using fennql::FennBook;
using fennql::FennPackageError;

namespace {

// Only the signatures are real; the bytes suffice for sniffing but not for decoding.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "rest of a png";
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a jpeg";

Bytes package(const std::string& manifest, std::vector<Entry> more = {}) {
  Archive a;
  a.entries.push_back(Entry::file("manifest.json", manifest, 8));
  for (Entry& e : more) a.entries.push_back(std::move(e));
  return build(a);
}

// Only FennPackageError is caught; any other exception escapes and fails the test.
std::string refusalOf(const Bytes& bytes) {
  try {
    FennBook::read(bytes);
  } catch (const FennPackageError& e) {
    return e.what();
  }
  return "(read)";
}

}  // namespace

TEST(FennBook, ReadsTheFieldsACoverShows) {
  const FennBook book = FennBook::read(package(R"({
        "format": "fenn", "id": "org.example.waves", "title": "Waves",
        "subtitle": "An introduction", "authors": ["Ada", 7, "Grace"],
        "language": "uk", "version": "1.2.0", "description": "One.\nTwo."
    })"));
  EXPECT_EQ(book.id, "org.example.waves");
  EXPECT_EQ(book.title, "Waves");
  EXPECT_EQ(book.subtitle, "An introduction");
  // Non-string members of authors are skipped, so the 7 is dropped.
  EXPECT_EQ(book.authors, (std::vector<std::string>{"Ada", "Grace"}));
  EXPECT_EQ(book.language, "uk");
  EXPECT_EQ(book.version, "1.2.0");
  EXPECT_EQ(book.description, "One.\nTwo.");
  EXPECT_FALSE(book.cover);
}

// Empty subtitle and description read as absent, as do a string authors value, a numeric version
// and a numeric cover. A missing language defaults to "en".
TEST(FennBook, OptionalFieldsOfTheWrongTypeAreAbsent) {
  const FennBook book = FennBook::read(package(R"({
        "id": "b", "title": "T", "subtitle": "", "authors": "Ada",
        "version": 3, "description": "", "cover": 12
    })"));
  EXPECT_FALSE(book.subtitle);
  EXPECT_TRUE(book.authors.empty());
  EXPECT_EQ(book.language, "en");
  EXPECT_FALSE(book.version);
  EXPECT_FALSE(book.description);
  EXPECT_FALSE(book.cover);

  // Unlike subtitle, an empty language and an empty version are kept as empty strings; a language
  // array falls back to "en".
  EXPECT_EQ(FennBook::read(package(R"({"id":"b","title":"T","language":""})")).language, "");
  EXPECT_EQ(FennBook::read(package(R"({"id":"b","title":"T","language":["de"]})")).language, "en");
  EXPECT_EQ(FennBook::read(package(R"({"id":"b","title":"T","version":""})")).version, "");
}

TEST(FennBook, Refusals) {
  const struct {
    const char* label;
    Bytes bytes;
    std::string expected;
  } cases[] = {
      {"no manifest", build(Archive{}), "the package has no manifest.json"},
      {"not JSON", package("{ id: b }"), "manifest.json is not a JSON object"},
      {"an array", package(R"(["id", "title"])"), "manifest.json is not a JSON object"},
      {"a string", package(R"("manifest")"), "manifest.json is not a JSON object"},
      {"not UTF-8", package("{\"id\":\"b\xFF\",\"title\":\"T\"}"), "manifest.json is not a JSON object"},
      {"empty id", package(R"({"id":"","title":"T"})"), "manifest.json has no id"},
      {"id a number", package(R"({"id":5,"title":"T"})"), "manifest.json has no id"},
      {"no id or title", package(R"({})"), "manifest.json has no id"},
      {"title a number", package(R"({"id":"b","title":5})"), "manifest.json has no title"},
      {"not a zip", bytesOf(std::string(200, 'x')), "it is not a zip archive (no end of central directory record)"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalOf(c.bytes), c.expected) << c.label;

  // A damaged manifest is refused with the reader's sentence.
  Archive a;
  a.entries.push_back(Entry::file("manifest.json", R"({"id":"b","title":"T"})"));
  // A wrong stored CRC makes the zip reader's own CRC message the refusal.
  a.entries[0].crc = 1;
  EXPECT_EQ(refusalOf(build(a)), "manifest.json fails its CRC check");
}

TEST(FennBook, NestingDepthIsBounded) {
  // A manifest whose "x" member opens `levels` arrays, inside the object.
  const auto nested = [](int levels, const std::string& inside = "") {
    return package(R"({"id":"b","title":"T","x":)" + std::string(levels, '[') + inside + std::string(levels, ']') +
                   "}");
  };
  // The bound is 512 levels, counting the outer object: 511 arrays pass and 512 fail.
  EXPECT_EQ(refusalOf(nested(511)), "(read)");  // 512 levels with the object
  EXPECT_EQ(refusalOf(nested(512)), "manifest.json is not a JSON object");
  // Brackets inside strings, escaped quotes included, are text.
  EXPECT_EQ(refusalOf(nested(500, R"("\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[")")), "(read)");
  // Megabytes of brackets are refused without building a tree of them.
  Archive a;
  // 8 MB of brackets, stored uncompressed; the 500 ms limit shows the parse gives up early.
  a.entries.push_back(Entry::file("manifest.json", std::string(8000000, '['), 0));
  const Bytes brackets = build(a);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(refusalOf(brackets), "manifest.json is not a JSON object");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

TEST(FennBook, CoverKind) {
  const struct {
    const char* path;
    std::optional<std::string> kind;
  } cases[] = {
      {"assets/c.png", "png"},        {"assets/c.PNG", "png"},           {"assets/deep/c.JpEg", "jpeg"},
      {"assets/c.jpg", "jpeg"},       {"assets/c.svg", "svg"},           {"assets/c.gif", std::nullopt},
      {"images/c.png", std::nullopt}, {"assets/../c.png", std::nullopt}, {"assets/c", std::nullopt},
      {"assets.png/c", std::nullopt}, {"assets//c.png", std::nullopt},   {"Assets/c.png", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FennBook::coverKind(c.path), c.kind) << c.path;
}

TEST(FennBook, SignatureSniffing) {
  const auto b = [](const std::string& s) { return bytesOf(s); };
  EXPECT_TRUE(FennBook::looksLike("png", b(kPng)));
  EXPECT_FALSE(FennBook::looksLike("png", b(kJpeg)));
  EXPECT_TRUE(FennBook::looksLike("jpeg", b(kJpeg)));
  // The two-byte marker alone is not enough for JPEG.
  EXPECT_FALSE(FennBook::looksLike("jpeg", b("\xFF\xD8")));
  EXPECT_TRUE(FennBook::looksLike("svg", b("<?xml version='1.0'?>\n<svg/>")));
  // Any bytes may precede the SVG tag.
  EXPECT_TRUE(FennBook::looksLike("svg", b("\xFF\xFE garbage <svg/>")));
  // "<svg" must end within the first 4096 bytes: 4 + 4088 + 4 = 4096 passes, one more dash fails.
  EXPECT_TRUE(FennBook::looksLike("svg", b("<!--" + std::string(4088, '-') + "<svg")));  // ends at byte 4096
  EXPECT_FALSE(FennBook::looksLike("svg", b("<!--" + std::string(4089, '-') + "<svg")));
  EXPECT_FALSE(FennBook::looksLike("gif", b("GIF89a")));
}

TEST(FennBook, CoverLookup) {
  // Builds a package whose manifest names the given cover path, along with the given entries, and
  // returns the cover read.
  const auto coverOf = [](const std::string& manifestCover, std::vector<Entry> entries) {
    return FennBook::read(package(R"({"id":"b","title":"T","cover":")" + manifestCover + "\"}", std::move(entries)))
        .cover;
  };
  const auto cover = coverOf("assets/c.PNG", {Entry::file("assets/c.PNG", kPng, 8)});
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->kind, "png");
  EXPECT_EQ(std::string(cover->bytes.begin(), cover->bytes.end()), kPng);

  EXPECT_EQ(coverOf("assets/c.jpeg", {Entry::file("assets/c.jpeg", kJpeg)})->kind, "jpeg");
  EXPECT_EQ(coverOf("assets/c.svg", {Entry::file("assets/c.svg", "<svg width='1' height='1'/>")})->kind, "svg");

  // Every way a cover can be unusable leaves the book without one.
  EXPECT_FALSE(coverOf("assets/c.jpg", {Entry::file("assets/c.jpg", kPng)}));  // PNG bytes behind .jpg
  EXPECT_FALSE(coverOf("images/c.png", {Entry::file("images/c.png", kPng)}));
  EXPECT_FALSE(coverOf("assets/../c.png", {Entry::file("c.png", kPng)}));
  EXPECT_FALSE(coverOf("assets/missing.png", {}));
  // The tag ends past byte 4096, so sniffing fails.
  EXPECT_FALSE(coverOf("assets/c.svg", {Entry::file("assets/c.svg", "<!--" + std::string(5000, '-') + "--><svg/>")}));
  Entry damaged = Entry::file("assets/c.png", kPng, 8);
  damaged.crc = 99;
  EXPECT_FALSE(coverOf("assets/c.png", {damaged}));
  // Too large: declared past 32 MiB (the sizes are checked before reading).
  Entry huge;
  huge.name = "assets/c.png";
  huge.method = 8;
  huge.data = Bytes(400000, 0);
  // 33554433 is one byte over 32 MiB, declared on an entry whose data is only 400000 bytes.
  huge.size = 33554433;
  EXPECT_FALSE(coverOf("assets/c.png", {huge}));
}

TEST(FennBook, ReadFileMapsTheFileOrReportsTheSystemError) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("fennql-book-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const Bytes bytes = package(R"({"id":"b","title":"Mapped"})");
  std::ofstream(dir / "b.fenn", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::ofstream(dir / "empty.fenn").close();
  EXPECT_EQ(FennBook::readFile((dir / "b.fenn").string()).title, "Mapped");
  try {
    FennBook::readFile((dir / "empty.fenn").string());
    ADD_FAILURE() << "an empty file was read";
  } catch (const FennPackageError& e) {
    // An empty file fails as a short archive, not as a system error.
    EXPECT_STREQ(e.what(), "it is too short to be a zip archive");
  }
  EXPECT_THROW(FennBook::readFile((dir / "absent.fenn").string()), std::system_error);
  // Both a missing path and a directory surface as std::system_error rather than a package
  // refusal.
  EXPECT_THROW(FennBook::readFile(dir.string()), std::system_error);
  fs::remove_all(dir);
}
