/*
 * Checks ZipArchive against zip bytes built field by field with ziptest::build, and against
 * archives made by the zip command. Each refusal case bends one field of a small archive and
 * expects the constructor to throw FennPackageError with an exact sentence, so a change in wording
 * or in the order the checks run shows up here. Opening checks the whole central directory and
 * every local header. read() then looks up a listed file, copies or inflates it under a byte limit
 * and checks its size and CRC. Path rules, CRC-32 and the size and ratio bounds are also tested
 * directly at their limits.
 */
#include "zip_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "temp_dir.h"
#include "zip_writer.h"

using namespace ziptest;
using fennql::FennPackageError;
using fennql::ZipArchive;

namespace {

// Opening alone runs every structural check, so the thrown message is the refusal, and an archive
// that opens is reported as "(accepted)".
std::string refusalOf(const Bytes& bytes) {
  try {
    ZipArchive archive(bytes);
  } catch (const FennPackageError& e) {
    return e.what();
  }
  return "(accepted)";
}

// Only errors from read() are caught. The archive must open first; if opening throws, the
// exception escapes and fails the test.
std::string readRefusal(const Bytes& bytes, const std::string& path, std::uint64_t limit) {
  ZipArchive archive(bytes);
  try {
    archive.read(path, limit);
  } catch (const FennPackageError& e) {
    return e.what();
  }
  return "(read)";
}

Archive withEntries(std::vector<Entry> entries) {
  Archive a;
  a.entries = std::move(entries);
  return a;
}

// An entry whose declared sizes are all that matters (it is never read).
Entry declared(const std::string& name, std::uint32_t size, std::uint32_t compressed) {
  // The 0x55 filler is never inflated; only the declared size, compressed length and CRC matter.
  Entry e;
  e.name = name;
  e.method = 8;
  e.data = Bytes(compressed, 0x55);
  e.size = size;
  e.crc = 0x12345678;
  return e;
}

// A label that names the case in a failure, a builder for the archive bytes, and the exact
// sentence expected.
struct RefusalCase {
  const char* label;
  std::function<Bytes()> make;
  std::string expected;
};

const std::string kNfd = "e\xCC\x81.txt";  // e + combining acute

std::vector<RefusalCase> refusalCases() {
  std::vector<RefusalCase> cases;
  // archive() applies a change to a fresh one-entry archive holding "a.txt" with "hello". entry()
  // applies its change to that single entry, and named() builds one file under a given name.
  const auto archive = [](std::function<void(Archive&)> bend) {
    return [bend] {
      Archive a = withEntries({Entry::file("a.txt", "hello")});
      bend(a);
      return build(a);
    };
  };
  const auto entry = [archive](std::function<void(Entry&)> bend) {
    return archive([bend](Archive& a) { bend(a.entries[0]); });
  };
  const auto named = [](std::string name) {
    return [name] {
      Entry e = Entry::file(name, "x");
      return build(withEntries({e}));
    };
  };

  // 21 bytes is one short of the 22-byte end record, which is the smallest archive (see
  // EmptyArchiveOfOnlyAnEndRecordOpens).
  cases.push_back({"21 bytes", [] { return Bytes(21, 0); }, "it is too short to be a zip archive"});
  cases.push_back({"no end record", [] { return Bytes(100, 0x41); },
                   "it is not a zip archive (no end of central directory record)"});
  // The comment length says 2 while 3 bytes follow, so no end record finishes exactly at the end
  // of the data, and none is accepted.
  cases.push_back({"comment one byte short", archive([](Archive& a) {
                     a.comment = "abc";
                     a.commentLength = 2;
                   }),
                   "it is not a zip archive (no end of central directory record)"});
  cases.push_back({"zip64 locator", archive([](Archive& a) { a.zip64Locator = true; }), "it uses zip64"});
  cases.push_back({"this disk", archive([](Archive& a) { a.thisDisk = 1; }), "it is a multi-disk zip"});
  cases.push_back({"directory disk", archive([](Archive& a) { a.directoryDisk = 2; }), "it is a multi-disk zip"});
  // With one entry, an on-disk count of 0 differs from the total of 1, which is taken as a split
  // archive.
  cases.push_back({"entries on this disk", archive([](Archive& a) { a.entriesHere = 0; }), "it is a multi-disk zip"});
  // 0xFFFF and 0xFFFFFFFF are the marker values that tell a zip reader the real value is in a
  // zip64 record, so each is refused as zip64 even without a locator.
  cases.push_back({"0xFFFF entries", archive([](Archive& a) { a.totalEntries = 0xFFFF; }), "it uses zip64"});
  cases.push_back(
      {"directory size 0xFFFFFFFF", archive([](Archive& a) { a.directorySize = 0xFFFFFFFF; }), "it uses zip64"});
  cases.push_back(
      {"directory offset 0xFFFFFFFF", archive([](Archive& a) { a.directoryOffset = 0xFFFFFFFF; }), "it uses zip64"});
  // The directory offset plus a size of 10 stops short of the end record.
  cases.push_back({"directory ends early", archive([](Archive& a) { a.directorySize = 10; }),
                   "the central directory does not end where the archive says"});
  cases.push_back({"record signature",
                   [] {
                     Bytes b = build(withEntries({Entry::file("a.txt", "hello")}));
                     // The central record starts right after the local header and data.
                     const std::size_t central = 30 + 5 + 5;
                     // A 30-byte fixed local header, the 5-byte name and the 5 stored bytes put
                     // the central record at 40. Clearing the first byte of its signature breaks
                     // it.
                     b[central] = 0x00;
                     return b;
                   },
                   "a central directory record is broken"});
  cases.push_back({"too few directory bytes",
                   [] {
                     // Two records announced but only one present: the second starts at the end record.
                     Archive a = withEntries({Entry::file("a.txt", "hello")});
                     a.totalEntries = 2;
                     return build(a);
                   },
                   "a central directory record is broken"});
  cases.push_back({"record past its end",
                   [] {
                     Bytes b = build(withEntries({Entry::file("a.txt", "hello")}));
                     const std::size_t central = 30 + 5 + 5;
                     // Offset 30 of a central record is the low byte of its extra-field length, so
                     // the record claims more bytes than the directory holds.
                     b[central + 30] = 0xFF;  // extra length 255
                     return b;
                   },
                   "a central directory record runs past its end"});
  // Flags of 0 leave bit 11, the UTF-8 name flag, unset, so any byte above 0x7F is refused. As the
  // next case shows, this holds even when the bytes are valid UTF-8.
  cases.push_back({"Latin-1 name without the UTF-8 flag", entry([](Entry& e) {
                     e.name = "caf\xE9.txt";
                     e.flags = 0;
                   }),
                   "an entry name is not valid UTF-8"});
  cases.push_back({"UTF-8 name without the flag", entry([](Entry& e) {
                     e.name = "caf\xC3\xA9.txt";
                     e.flags = 0;
                   }),
                   "an entry name is not valid UTF-8"});
  // With the flag set, a cut-off sequence and an overlong form are still refused.
  cases.push_back({"broken UTF-8 with the flag", entry([](Entry& e) { e.name = "caf\xC3.txt"; }),
                   "an entry name is not valid UTF-8"});
  cases.push_back(
      {"overlong UTF-8", entry([](Entry& e) { e.name = "\xC0\xAF.txt"; }), "an entry name is not valid UTF-8"});
  // Bit 0 marks traditional encryption and bit 6 strong encryption; either one is refused.
  cases.push_back({"encrypted", entry([](Entry& e) { e.flags |= 0x0001; }), "\"a.txt\" is encrypted"});
  cases.push_back({"strongly encrypted", entry([](Entry& e) { e.flags |= 0x0040; }), "\"a.txt\" is encrypted"});
  cases.push_back({"disk number start", entry([](Entry& e) { e.diskStart = 1; }), "it is a multi-disk zip"});
  cases.push_back({"size 0xFFFFFFFF", entry([](Entry& e) { e.size = 0xFFFFFFFF; }), "it uses zip64"});
  cases.push_back({"local offset 0xFFFFFFFF", entry([](Entry& e) { e.localOffset = 0xFFFFFFFF; }), "it uses zip64"});
  // The upper 16 bits of the external attributes hold the Unix file mode, and 0120000 is the
  // symbolic-link type. The next case shows that host 19 in versionMadeBy is read the same way.
  cases.push_back(
      {"Unix symbolic link", entry([](Entry& e) { e.external = 0120777u << 16; }), "\"a.txt\" is a symbolic link"});
  cases.push_back({"OS X symbolic link", entry([](Entry& e) {
                     e.versionMadeBy = 19 << 8;
                     e.external = 0120777u << 16;
                   }),
                   "\"a.txt\" is a symbolic link"});
  // 0010000 is the FIFO type; only regular files and directories pass.
  cases.push_back(
      {"named pipe", entry([](Entry& e) { e.external = 0010644u << 16; }), "\"a.txt\" is not a regular file"});
  cases.push_back({"empty name", named(""), "unsafe path \"\": the path is empty"});
  // A directory's trailing slash is set aside before the path check, so "/" is reported as empty
  // rather than absolute.
  cases.push_back({"root directory", [] { return build(withEntries({Entry::directory("/")})); },
                   "unsafe path \"/\": the path is empty"});
  // 1025 bytes is one over the 1024-byte limit; PathRule shows that 1024 passes.
  cases.push_back({"long name", named(std::string(1025, 'a')),
                   "unsafe path \"" + std::string(1025, 'a') + "\": the path is longer than 1024 bytes"});
  cases.push_back({"absolute", named("/etc/passwd"), "unsafe path \"/etc/passwd\": the path is absolute"});
  cases.push_back({"backslash", named("a\\b"), "unsafe path \"a\\b\": the path contains a backslash"});
  cases.push_back({"colon", named("c:x"), "unsafe path \"c:x\": the path contains a colon"});
  cases.push_back({"control",
                   named("a\x01"
                         "b"),
                   "unsafe path \"a\x01"
                   "b\": the path contains a control character"});
  cases.push_back({"delete", named("a\x7F"), "unsafe path \"a\x7F\": the path contains a control character"});
  cases.push_back({"decomposed", named(kNfd), "unsafe path \"" + kNfd + "\": the path is not in Unicode NFC form"});
  cases.push_back({"empty segment", named("a//b"), "unsafe path \"a//b\": the path has an empty segment"});
  cases.push_back({"dot segment", named("a/./b"), "unsafe path \"a/./b\": the path has a \".\" segment"});
  cases.push_back({"dot-dot segment", named("../x"), "unsafe path \"../x\": the path has a \"..\" segment"});
  // Once the trailing slash is set aside, "a/./" is reported for its "." segment.
  cases.push_back({"dot before empty", named("a/./"), "unsafe path \"a/./\": the path has a \".\" segment"});
  cases.push_back({"directory with content",
                   [] {
                     // A name ending in "/" marks a directory, so the three bytes of content are
                     // refused.
                     Entry e = Entry::file("d/", "abc");
                     return build(withEntries({e}));
                   },
                   "directory entry \"d/\" has content"});
  // Method 12 is refused, and the message gives the method number.
  cases.push_back({"bzip2", entry([](Entry& e) { e.method = 12; }), "\"a.txt\" uses compression method 12"});
  // For a stored entry the compressed and uncompressed sizes must be equal; here 4 is declared
  // against 5.
  cases.push_back(
      {"stored with two sizes", entry([](Entry& e) { e.compressedSize = 4; }), "stored entry \"a.txt\" has two sizes"});
  // Three zero bytes sit between the last record and the end record.
  cases.push_back({"trailing directory bytes", archive([](Archive& a) { a.directoryPadding = Bytes(3, 0); }),
                   "the central directory has trailing bytes"});
  // Names are compared after case folding, and the later of the two colliding names is the one
  // reported.
  cases.push_back({"case-only duplicate",
                   [] {
                     return build(withEntries({Entry::file("Book/a.json", "1"), Entry::file("book/A.json", "2")}));
                   },
                   "it lists \"book/A.json\" more than once"});
  // The directory "Assets/" and the file "assets" collide once the slash is set aside and case is
  // folded.
  cases.push_back({"directory and file of one name",
                   [] {
                     return build(withEntries({Entry::directory("Assets/"), Entry::file("assets", "2")}));
                   },
                   "it lists \"assets\" more than once"});
  cases.push_back({"duplicate after full case mapping",
                   [] {
                     // U+0130 lower-cases to i and a combining dot only under the full mapping.
                     return build(withEntries({Entry::file("\xC4\xB0.txt", "1"), Entry::file("i\xCC\x87.txt", "2")}));
                   },
                   "it lists \"i\xCC\x87.txt\" more than once"});
  // A name whose folder part is a listed file is refused, with case ignored. In the deeper case
  // "X/Y" is the file, and the longer name that passes through it is the one reported.
  cases.push_back({"file used as folder",
                   [] {
                     return build(withEntries({Entry::file("a", "1"), Entry::file("a/b", "2")}));
                   },
                   "\"a/b\" uses a file as a folder"});
  cases.push_back({"file used as folder, deeper and in other case",
                   [] {
                     return build(withEntries({Entry::file("x/y/z/w", "1"), Entry::file("X/Y", "2")}));
                   },
                   "\"x/y/z/w\" uses a file as a folder"});
  // 2097152 / 20000 ≈ 104.9, which is over the ratio of 100 allowed per entry.
  cases.push_back({"entry ratio", [] { return build(withEntries({declared("big.bin", 2097152, 20000)})); },
                   "\"big.bin\" expands more than 100 times"});
  // Each 1 MiB entry is within the allowance for entries of up to 1 MiB. Their 2 MiB total,
  // measured against such a small archive, still breaks the ratio for the whole archive.
  cases.push_back({"archive ratio",
                   [] {
                     return build(withEntries({declared("a.bin", 1048576, 1), declared("b.bin", 1048576, 1)}));
                   },
                   "the archive expands more than 100 times"});
  // Offset 3 lands inside the first header, where no local header signature begins.
  cases.push_back(
      {"local header missing", entry([](Entry& e) { e.localOffset = 3; }), "the local header of \"a.txt\" is missing"});
  cases.push_back({"local header past the directory",
                   [] {
                     Archive a = withEntries({Entry::file("a.txt", "hello")});
                     a.entries[0].localOffset = 20;  // 20 + 30 > directory offset 40
                     return build(a);
                   },
                   "the local header of \"a.txt\" is missing"});
  const char* disagrees = "the local header of \"a.txt\" disagrees with the central directory";
  // Each field of the local header must match its central record: CRC, sizes, method, flags and
  // name.
  cases.push_back({"local CRC", entry([](Entry& e) { e.localCrc = 1; }), disagrees});
  cases.push_back({"local sizes", entry([](Entry& e) { e.localSize = 9; }), disagrees});
  // An all-zero CRC and sizes are accepted only when flag bit 3 (data descriptor) is set, which
  // this header lacks. DataDescriptorHeadersMatchTheirCentralRecord shows the accepted form.
  cases.push_back({"local zeros without the descriptor flag", entry([](Entry& e) {
                     e.localCrc = 0;
                     e.localCompressedSize = 0;
                     e.localSize = 0;
                   }),
                   disagrees});
  cases.push_back({"local method", entry([](Entry& e) { e.localMethod = 8; }), disagrees});
  // 0x0801 keeps the UTF-8 bit and adds bit 0, so the local header claims an encryption that the
  // central record does not.
  cases.push_back({"local encryption bit", entry([](Entry& e) { e.localFlags = 0x0801; }), disagrees});
  cases.push_back({"local name", entry([](Entry& e) { e.localName = "b.txt"; }), disagrees});
  // The data starts at offset 35 and is 50 bytes long, so it ends at 85, well past the directory
  // at 40.
  cases.push_back({"runs into the directory", entry([](Entry& e) {
                     e.compressedSize = 50;
                     e.size = 50;
                     e.localCompressedSize = 50;
                     e.localSize = 50;
                   }),
                   "\"a.txt\" runs into the central directory"});
  cases.push_back({"overlapping entries",
                   [] {
                     // a.txt's data is declared to cover b.txt's local header.
                     Archive a = withEntries({Entry::file("a.txt", "hello"), Entry::file("b.txt", "world")});
                     // a.txt's data starts at 35, after the 30-byte header and the 5-byte name.
                     // Its 45 declared bytes end at 80, exactly where the directory starts, so the
                     // only fault is the overlap with b.txt's header at 40.
                     const std::uint32_t covering = 5 + 30 + 5 + 5;
                     Entry& e = a.entries[0];
                     e.compressedSize = e.size = e.localCompressedSize = e.localSize = covering;
                     return build(a);
                   },
                   "\"b.txt\" overlaps \"a.txt\""});
  return cases;
}

}  // namespace

// Every case must fail with exactly its own sentence.
TEST(ZipArchive, RefusesEachFaultWithItsSentence) {
  for (const RefusalCase& c : refusalCases()) {
    EXPECT_EQ(refusalOf(c.make()), c.expected) << c.label;
  }
}

TEST(ZipArchive, EmptyArchiveOfOnlyAnEndRecordOpens) {
  // With no entries, build writes only the 22-byte end record, and an empty file list is valid.
  const Bytes empty = build(Archive{});
  ASSERT_EQ(empty.size(), 22u);
  ZipArchive archive(empty);
  EXPECT_TRUE(archive.files().empty());
}

TEST(ZipArchive, FindsTheEndRecordBehindAComment) {
  Archive a = withEntries({Entry::file("a.txt", "hello")});
  // 65535 is the longest comment a 16-bit length allows, so the end record must be found behind
  // that many trailing bytes.
  a.comment = std::string(65535, 'c');
  const Bytes bytes = build(a);
  ZipArchive archive(bytes);
  EXPECT_EQ(archive.files().size(), 1u);
}

TEST(ZipArchive, EntryCountLimit) {
  Archive a;
  // 10000 entries is the limit itself and is allowed; the 10001st entry is refused, and the
  // message gives the count.
  for (int i = 0; i < 10000; ++i) a.entries.push_back(Entry::file("f" + std::to_string(i), ""));
  const Bytes full = build(a);
  EXPECT_EQ(ZipArchive(full).files().size(), 10000u);
  a.entries.push_back(Entry::file("one-more", ""));
  EXPECT_EQ(refusalOf(build(a)), "it has 10001 entries, more than the limit of 10000");
}

TEST(ZipArchive, ExpansionRatioAtItsBounds) {
  // 2 MiB from 21504 bytes is 97.5 times: allowed.
  EXPECT_EQ(refusalOf(build(withEntries({declared("big.bin", 2097152, 21504)}))), "(accepted)");
  EXPECT_EQ(refusalOf(build(withEntries({declared("big.bin", 2097152, 20000)}))),
            "\"big.bin\" expands more than 100 times");
  // An entry of exactly 1 MiB may expand any amount, and so may the archive.
  EXPECT_EQ(refusalOf(build(withEntries({declared("one.bin", 1048576, 1)}))), "(accepted)");
  // 1048577 is the first size past 1 MiB, and 1048577 from 1 byte is far over a ratio of 100.
  EXPECT_EQ(refusalOf(build(withEntries({declared("one.bin", 1048577, 1)}))),
            "\"one.bin\" expands more than 100 times");
}

TEST(ZipArchive, TotalExpandedSizeAtItsBound) {
  // A 6 MB stored pad keeps the archive's own ratio under 100.
  const auto make = [](std::uint32_t lastSize) {
    Archive a;
    Entry pad;
    pad.name = "pad.bin";
    pad.content = Bytes(6000000, 0);
    a.entries.push_back(pad);
    // These are 506 entries of exactly 1 MiB each, and each is exempt from the entry ratio.
    for (int i = 0; i < 506; ++i) a.entries.push_back(declared("part" + std::to_string(i), 1048576, 1));
    a.entries.push_back(declared("last", lastSize, 1));
    return build(a);
  };
  // 6000000 + 506 MiB + 291456 = 512 MiB exactly.
  EXPECT_EQ(refusalOf(make(291456)), "(accepted)");
  // One byte over 536870912, which is 512 MiB, is refused, although the message says MB.
  EXPECT_EQ(refusalOf(make(291457)), "it expands to more than 512 MB");
}

TEST(ZipArchive, DirectoriesPassButAreNotListed) {
  Archive a = withEntries({Entry::directory("assets/"), Entry::file("assets/c.png", "png")});
  // The host is the high byte of versionMadeBy. A value of 20 gives host 0, where attribute bit
  // 0x10 marks a directory.
  Entry dosDirectory;  // no trailing slash, DOS directory attribute, host 0
  dosDirectory.name = "assets/x";
  dosDirectory.versionMadeBy = 20;
  dosDirectory.external = 0x10;
  a.entries.push_back(dosDirectory);
  Entry unixDirectory;  // no trailing slash, Unix directory mode
  unixDirectory.name = "chapters";
  // 040000 is the Unix directory type.
  unixDirectory.external = 040755u << 16;
  a.entries.push_back(unixDirectory);
  const Bytes bytes = build(a);
  ZipArchive archive(bytes);
  ASSERT_EQ(archive.files().size(), 1u);
  EXPECT_EQ(archive.files().begin()->first, "assets/c.png");
  // With host 3 the DOS bit alone does not make a directory.
  Entry unixFile;
  unixFile.name = "plain";
  // The mode says regular file, so the DOS directory bit 0x10 in the low bits is ignored and the
  // entry is listed.
  unixFile.external = (0100644u << 16) | 0x10;
  const Bytes plain = build(withEntries({unixFile}));
  EXPECT_EQ(ZipArchive(plain).files().count("plain"), 1u);
}

TEST(ZipArchive, FileUsedAsFolderAmongNamesThatShareItsStart) {
  // "a!b", "a.txt" and "a-c/d" sort between "a" and "a/..." without lying in it.
  const std::vector<std::string> neighbours{"a!b", "a.txt", "a-c/d", "ab/c", "b/a"};
  // '!', '.' and '-' are bytes below '/', so these names sort between "a" and "a/..." yet are not
  // inside it, and they must pass. "A/Z" must still be caught despite its case.
  std::vector<Entry> entries{Entry::file("a", "1")};
  for (const std::string& name : neighbours) entries.push_back(Entry::file(name, "2"));
  EXPECT_EQ(refusalOf(build(withEntries(entries))), "(accepted)");
  entries.push_back(Entry::file("A/Z", "3"));
  EXPECT_EQ(refusalOf(build(withEntries(entries))), "\"A/Z\" uses a file as a folder");
}

TEST(ZipArchive, DataDescriptorHeadersMatchTheirCentralRecord) {
  Entry e = Entry::file("a.txt", "hello hello hello", 8);
  // 0x0808 sets bit 3 (data descriptor) together with the UTF-8 bit. The local CRC and sizes may
  // then be zero, and the read must still succeed using the central record.
  e.localFlags = 0x0808;
  e.localCrc = 0;
  e.localCompressedSize = 0;
  e.localSize = 0;
  const Bytes bytes = build(withEntries({e}));
  ZipArchive archive(bytes);
  const auto read = archive.read("a.txt", 100);
  EXPECT_EQ(std::string(read.begin(), read.end()), "hello hello hello");
}

TEST(ZipArchive, ReadsStoredAndDeflatedEntriesWithTheirCrc) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  const Bytes bytes = build(withEntries({Entry::file("s.txt", "stored"), Entry::file("d.txt", text, 8)}));
  ZipArchive archive(bytes);
  // 2000 short lines compress to under half their size, which shows the entry really is deflated.
  EXPECT_LT(archive.files().at("d.txt").compressedSize, text.size() / 2);
  // A limit equal to the content size is allowed; only a larger size is refused.
  const auto stored = archive.read("s.txt", 6);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "stored");
  const auto deflated = archive.read("d.txt", text.size());
  EXPECT_EQ(std::string(deflated.begin(), deflated.end()), text);
}

TEST(ZipArchive, ReadRefusals) {
  // The 23-byte text that the deflated cases compress, used to set sizes one below and one above.
  const Bytes content = bytesOf("hello hello hello hello");
  struct Case {
    const char* label;
    Entry entry;
    std::string path;
    std::uint64_t limit;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"missing", Entry::file("a.txt", "x"), "manifest.json", 8388608, "the package has no manifest.json"});
  // Five bytes against a limit of 4.
  cases.push_back({"over the limit", Entry::file("a.txt", "hello"), "a.txt", 4, "a.txt is larger than 4 bytes"});
  {
    Entry e = Entry::file("a.txt", "hello");
    e.crc = 0xDEADBEEF;
    cases.push_back({"stored, bad CRC", e, "a.txt", 100, "a.txt fails its CRC check"});
  }
  {
    Entry e = Entry::file("a.txt", "hello hello hello hello", 8);
    e.crc = 0xDEADBEEF;
    cases.push_back({"deflated, bad CRC", e, "a.txt", 100, "a.txt fails its CRC check"});
  }
  {
    // The stream holds one byte more than the record declares.
    Entry e = Entry::file("a.txt", "hello hello hello hello", 8);
    // The size is declared as 22, while the stream inflates to 23.
    e.size = static_cast<std::uint32_t>(content.size() - 1);
    cases.push_back({"one byte too many", e, "a.txt", 100, "a.txt expands beyond its declared size"});
  }
  {
    Entry e = Entry::file("a.txt", "hello hello hello hello", 8);
    // The size is declared as 24, one more than the stream yields.
    e.size = static_cast<std::uint32_t>(content.size() + 1);
    cases.push_back({"one byte too few", e, "a.txt", 100, "a.txt is not valid deflate data of its declared size"});
  }
  {
    Entry e = Entry::file("a.txt", "hello hello hello hello", 8);
    Bytes stream = rawDeflate(content);
    // Cutting the deflate stream in half ends it before its final block.
    stream.resize(stream.size() / 2);
    e.data = stream;
    cases.push_back({"truncated stream", e, "a.txt", 100, "a.txt is not valid deflate data of its declared size"});
  }
  {
    Entry e = Entry::file("a.txt", "hello hello hello hello", 8);
    e.data = bytesOf("\xFF\xFF\xFF\xFF not deflate");
    cases.push_back({"garbage stream", e, "a.txt", 100, "a.txt is not valid deflate data of its declared size"});
  }
  {
    // A declared size of 0 is never inflated; only its CRC is checked.
    Entry e;
    e.name = "empty";
    e.method = 8;
    e.data = bytesOf("garbage");
    cases.push_back({"empty deflate, CRC 0", e, "empty", 100, "(read)"});
    // The CRC of no bytes is 0 (see Crc32), so the default CRC passes and 7 does not.
    e.crc = 7;
    cases.push_back({"empty deflate, CRC 7", e, "empty", 100, "empty fails its CRC check"});
  }
  {
    // The name is stored precomposed. The lookup compares bytes exactly, so its decomposed
    // spelling is not found.
    Entry e = Entry::file("caf\xC3\xA9.txt", "x");
    cases.push_back({"decomposed lookup", e, "cafe\xCC\x81.txt", 100, "the package has no cafe\xCC\x81.txt"});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(readRefusal(build(withEntries({c.entry})), c.path, c.limit), c.expected) << c.label;
  }
}

TEST(ZipArchive, PathRule) {
  EXPECT_EQ(fennql::unsafePathReason("assets/cover.png"), std::nullopt);
  EXPECT_EQ(fennql::unsafePathReason(std::string(1024, 'a')), std::nullopt);
  EXPECT_EQ(fennql::unsafePathReason("caf\xC3\xA9"), std::nullopt);
  // Called directly, a trailing slash counts as an empty segment.
  EXPECT_EQ(fennql::unsafePathReason("a/"), "the path has an empty segment");
  EXPECT_EQ(fennql::unsafePathReason("a/.."), "the path has a \"..\" segment");
  // "/a:b" is reported as absolute before its colon is checked.
  EXPECT_EQ(fennql::unsafePathReason("/a:b"), "the path is absolute");
  EXPECT_EQ(fennql::unsafePathReason("..\\a"), "the path contains a backslash");
}

TEST(ZipArchive, Crc32) {
  EXPECT_EQ(fennql::crc32({}), 0u);
  const Bytes check = bytesOf("123456789");
  // 0xCBF43926 is the standard CRC-32 check value for "123456789".
  EXPECT_EQ(fennql::crc32(check), 0xCBF43926u);
}

// ---- Archives made by Info-ZIP ---------------------------------------------

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const std::string& content) {
  // Creates any missing parent folders first, so nested book paths can be written in one call.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

Bytes readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Returns the raw system() status, where 0 means the command succeeded.
int run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

TEST(ZipArchiveInfoZip, ReadsWhatZipWrites) {
  TempDir dir;
  std::string chapter;
  for (int i = 0; i < 500; ++i) chapter += "{\"type\":\"paragraph\",\"n\":" + std::to_string(i) + "}\n";
  writeFile(dir.path / "book/manifest.json", "{\"id\":\"b\",\"title\":\"T\"}");
  writeFile(dir.path / "book/chapters/one.json", chapter);
  writeFile(dir.path / "book/assets/cover.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  // -r recurses into the folders, and -X leaves out extra file attributes.
  ASSERT_EQ(run("cd '" + (dir.path / "book").string() + "' && zip -q -r -X ../book.zip manifest.json chapters assets"),
            0);
  const Bytes bytes = readAll(dir.path / "book.zip");
  ZipArchive archive(bytes);
  // zip lists the folders too; they pass and are left out of the files.
  EXPECT_EQ(archive.files().size(), 3u);
  EXPECT_EQ(archive.files().at("chapters/one.json").method, 8);
  const auto read = archive.read("chapters/one.json", chapter.size());
  EXPECT_EQ(std::string(read.begin(), read.end()), chapter);

  // -0 stores every entry without compression.
  ASSERT_EQ(run("cd '" + (dir.path / "book").string() + "' && zip -q -0 -r -X ../stored.zip ."), 0);
  const Bytes stored = readAll(dir.path / "stored.zip");
  ZipArchive storedArchive(stored);
  EXPECT_EQ(storedArchive.files().at("chapters/one.json").method, 0);
  // The manifest written above is 22 bytes long.
  EXPECT_EQ(storedArchive.read("manifest.json", 100).size(), 22u);
}

TEST(ZipArchiveInfoZip, StreamedEntriesUseDataDescriptors) {
  TempDir dir;
  // Writing to a pipe makes zip put the sizes after the data.
  writeFile(dir.path / "a.txt", "streamed text");
  // -fz- turns off zip64, which the reader refuses, and piping through cat makes zip's output a
  // pipe rather than a file.
  ASSERT_EQ(run("cd '" + dir.path.string() + "' && zip -q -X -fz- - a.txt | cat > streamed.zip"), 0);
  const Bytes bytes = readAll(dir.path / "streamed.zip");
  ASSERT_GT(bytes.size(), 8u);
  // Byte 6 is the low byte of the first local header's flag field, and 0x08 is the data descriptor
  // bit.
  ASSERT_TRUE(bytes[6] & 0x08) << "zip did not use a data descriptor";
  ZipArchive archive(bytes);
  const auto read = archive.read("a.txt", 100);
  EXPECT_EQ(std::string(read.begin(), read.end()), "streamed text");
}

TEST(ZipArchiveInfoZip, RefusesLinksPipesAndEncryption) {
  TempDir dir;
  writeFile(dir.path / "in/manifest.json", "{}");
  fs::create_symlink("manifest.json", dir.path / "in/link.json");
  // -y stores the link itself rather than the file it points to.
  ASSERT_EQ(run("cd '" + (dir.path / "in").string() + "' && zip -q -y -X ../links.zip manifest.json link.json"), 0);
  EXPECT_EQ(refusalOf(readAll(dir.path / "links.zip")), "\"link.json\" is a symbolic link");
  // -P sets a password, which encrypts the entry.
  ASSERT_EQ(run("cd '" + (dir.path / "in").string() + "' && zip -q -X -P secret ../locked.zip manifest.json"), 0);
  EXPECT_EQ(refusalOf(readAll(dir.path / "locked.zip")), "\"manifest.json\" is encrypted");
  // Standard input is recorded as a named pipe.
  ASSERT_EQ(run("cd '" + dir.path.string() + "' && printf 'x' | zip -q -X -fz- piped.zip -"), 0);
  // zip records standard input under the name "-".
  EXPECT_EQ(refusalOf(readAll(dir.path / "piped.zip")), "\"-\" is not a regular file");
}

TEST(ZipArchiveInfoZip, ZipCommentIsAllowed) {
  TempDir dir;
  writeFile(dir.path / "in/a.txt", "a");
  // -z reads the archive comment from standard input and stores it after the end record.
  ASSERT_EQ(run("cd '" + (dir.path / "in").string() + "' && echo 'a comment' | zip -q -X -z ../c.zip a.txt"), 0);
  const Bytes bytes = readAll(dir.path / "c.zip");
  ZipArchive archive(bytes);
  EXPECT_EQ(archive.files().size(), 1u);
}
