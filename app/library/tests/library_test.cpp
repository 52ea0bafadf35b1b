/*
 * Tests Library directly against a temporary folder, often after placing or damaging files by hand
 * to mimic what a crash or a user could leave behind. place writes a package under its own key
 * with a chosen modification time, which becomes the added time when a package with no index entry
 * is adopted. The cases cover the lock, the order and default names of adopted packages, and which
 * folder entries count as packages. They also cover damaged index and keys files, repairs made on
 * load, hash checks on read and add_file, ranged reads, replacement on add, removal, and
 * remembered signing keys.
 */
#include "library/library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <nlohmann/json.hpp>

#include "base/json_read.h"
#include "base/testing/temp_dir.h"

namespace fenn::library {
namespace {

using fenn::testing::failure;
using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;

// A view over the string's bytes that stays valid only while the string lives.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
// The key a package with this content is stored under.
std::string key_for(const std::string& s) { return key_of(bytes_of(s)); }

// Places a package file by hand with the given modification time (seconds).
std::string place(const TempDir& dir, const std::string& content, time_t mtime) {
  // The file name is the 64-character key plus ".fenn", the form the shelf counts as a package.
  std::string key = key_for(content);
  std::filesystem::create_directories(dir.path());
  spit(dir / (key + ".fenn"), content);
  // Sets both the access and the modification time to mtime seconds; adoption turns 1000 seconds
  // into added_at 1000000 milliseconds.
  struct utimbuf t {
    mtime, mtime
  };
  ::utime((dir / (key + ".fenn")).c_str(), &t);
  return key;
}

TEST(Library, MakingItTouchesNothingAndTheLockCreatesTheFolder) {
  TempDir dir;
  // Two levels that do not exist yet; only taking the lock creates them.
  Library lib(dir / "shelf" / "library");
  EXPECT_FALSE(std::filesystem::exists(dir / "shelf"));
  {
    // Taking the lock creates both folders and the .lock file inside the inner one.
    auto locked = lib.lock();
    EXPECT_TRUE(std::filesystem::exists(dir / "shelf/library/.lock"));
    // Another process cannot take the file lock meanwhile.
    pid_t pid = ::fork();
    if (pid == 0) {
      int fd = ::open((dir / "shelf/library/.lock").c_str(), O_WRONLY);
      ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // The lock was released at the end of the block above; list takes it again and finds an empty
  // shelf.
  EXPECT_TRUE(lib.list().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "shelf/library/index.json"));  // nothing changed
}

TEST(Library, FolderOfPackagesIsAdoptedInTimeThenKeyOrder) {
  TempDir dir;
  // The late book is placed first, so the listing's order cannot come from the order the files
  // were created.
  std::string late = place(dir, "late book", 2000);
  std::string a = place(dir, "book A", 1000);
  std::string b = place(dir, "book B", 1000);
  Library lib(dir.path());
  auto items = lib.list();
  ASSERT_EQ(items.size(), 3u);
  // A and B share the time 1000, so the key decides between them; minmax puts the smaller key
  // first.
  auto [first, second] = std::minmax(a, b);
  EXPECT_EQ(items[0].key, first);
  EXPECT_EQ(items[1].key, second);
  EXPECT_EQ(items[2].key, late);
  // An adopted package gets the default name "book-", then the first 12 characters of its key,
  // then ".fenn".
  EXPECT_EQ(items[2].name, "book-" + late.substr(0, 12) + ".fenn");
  EXPECT_EQ(items[0].added_at, 1000000u);
  EXPECT_EQ(items[2].added_at, 2000000u);
  auto index = parse_strict(slurp(dir / "index.json"));
  EXPECT_EQ(index["version"], 1);
  EXPECT_EQ(index["items"].size(), 3u);
  // Index items are written compactly here with members in the order key, name, addedAt.
  EXPECT_EQ(index["items"][2].dump(),
            "{\"key\":\"" + late + "\",\"name\":\"book-" + late.substr(0, 12) + ".fenn\",\"addedAt\":2000000}");
}

TEST(Library, OnlyExactLowerHexPackagesCountAndTemporariesAreSwept) {
  TempDir dir;
  std::string good = place(dir, "good", 1000);
  std::string upper = key_for("upper");
  for (auto& c : upper) c = static_cast<char>(std::toupper(c));
  // Near-misses that do not count: uppercase hex, ".FENN", an extra ".bak", 63 characters, a
  // directory, and a link to a real package.
  spit(dir / (upper + ".fenn"), "upper");
  spit(dir / (key_for("x") + ".FENN"), "x");
  spit(dir / (key_for("y") + ".fenn.bak"), "y");
  spit(dir / (key_for("z").substr(0, 63) + ".fenn"), "z");
  std::filesystem::create_directory(dir / (key_for("dir") + ".fenn"));
  std::filesystem::create_symlink(dir / (good + ".fenn"), dir / (key_for("link") + ".fenn"));
  // Leftover temporaries of the form ".<name>.<number>.tmp" are swept away, while other files,
  // hidden or not, are kept.
  spit(dir / ".index.json.4242.tmp", "half");
  spit(dir / (".k.fenn.77.tmp"), "half");
  spit(dir / "notes.txt", "mine");
  spit(dir / ".hidden", "mine");

  Library lib(dir.path());
  auto items = lib.list();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].key, good);
  EXPECT_FALSE(std::filesystem::exists(dir / ".index.json.4242.tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir / ".k.fenn.77.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".hidden"));
  // The uppercase near-miss is neither listed nor deleted.
  EXPECT_TRUE(std::filesystem::exists(dir / (upper + ".fenn")));
}

TEST(Library, DamagedIndexIsKeptAsideAndRebuilt) {
  struct Case {
    std::string label, text;
  } cases[] = {
      {"version 2", R"({"version":2,"items":[]})"},
      {"truncated", R"({"version":1,"ite)"},
      {"repeated member", R"({"version":1,"version":1,"items":[]})"},
      {"repeated item member", R"({"version":1,"items":[{"key":"k","key":"k","name":"n","addedAt":1}]})"},
      {"missing name", R"({"version":1,"items":[{"key":"k","addedAt":1}]})"},
      {"negative time", R"({"version":1,"items":[{"key":"k","name":"n","addedAt":-1}]})"},
      {"fractional version", R"({"version":1.0,"items":[]})"},
      {"not an object", R"([1,2])"},
  };
  // Each case starts from a fresh folder holding one package and the damaged index text.
  for (const auto& c : cases) {
    TempDir dir;
    std::string key = place(dir, "only book", 5000);
    spit(dir / "index.json", c.text);
    Library lib(dir.path());
    ::testing::internal::CaptureStderr();
    auto items = lib.list();
    std::string err = ::testing::internal::GetCapturedStderr();
    // One exact line on stderr names the index and says it was rebuilt.
    EXPECT_EQ(err, "fennwold: " + (dir / "index.json").string() + ": damaged; rebuilt from the books on the shelf\n")
        << c.label;
    // The damaged text is kept byte for byte in index.damaged.json.
    EXPECT_EQ(slurp(dir / "index.damaged.json"), c.text) << c.label;
    ASSERT_EQ(items.size(), 1u) << c.label;
    // The names in the damaged index are lost, so the book gets its default name.
    EXPECT_EQ(items[0].name, "book-" + key.substr(0, 12) + ".fenn");
    EXPECT_NO_THROW(parse_strict(slurp(dir / "index.json")));
    // The rebuilt index is not damaged again.
    ::testing::internal::CaptureStderr();
    // The rebuilt index loads without another repair, so nothing is printed.
    lib.list();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.label;
  }
}

TEST(Library, LoadRepairsItemsAndKeepsUnknownMembersOut) {
  TempDir dir;
  std::string a = place(dir, "A", 1);
  std::string b = place(dir, "B", 1);
  std::string gone = key_for("gone");
  std::string name300(300, 'n');
  // The index holds an unknown top-level member, an unknown item member, an item whose package is
  // absent, a second entry for b, a 300-character name and a key that is not a key.
  nlohmann::ordered_json index = {{"version", 1},
                                  {"extra", "ignored"},
                                  {"items",
                                   {{{"key", b}, {"name", "/some/path/Bee.fenn"}, {"addedAt", 20}, {"colour", "red"}},
                                    {{"key", gone}, {"name", "Gone.fenn"}, {"addedAt", 5}},
                                    {{"key", a}, {"name", name300}, {"addedAt", 10}},
                                    {{"key", b}, {"name", "Second B"}, {"addedAt", 1}},
                                    {{"key", "not-a-key"}, {"name", "x"}, {"addedAt", 1}}}}};
  spit(dir / "index.json", index.dump());
  Library lib(dir.path());
  auto items = lib.list();
  ASSERT_EQ(items.size(), 2u);
  // a (addedAt 10) comes before b (20) even though b is first in the file; a's name is cut to 255
  // characters.
  EXPECT_EQ(items[0], (LibraryItem{a, std::string(255, 'n'), 10}));
  // The first entry for b wins, its name is reduced to the last path part, and the items for the
  // absent package and the bad key are dropped.
  EXPECT_EQ(items[1], (LibraryItem{b, "Bee.fenn", 20}));
  std::string written = slurp(dir / "index.json");
  // The rewritten index drops the unknown members.
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_EQ(written.back(), '}');  // pretty, no final newline
  // The index is pretty-printed with two-space indentation.
  EXPECT_NE(written.find("\n  \"items\": [\n    {\n      \"key\": "), std::string::npos) << written;
}

TEST(Library, ReadChecksTheHash) {
  TempDir dir;
  Library lib(dir.path());
  std::string content = "a package";
  std::string key = lib.add_keyed("a.fenn", bytes_of(content), key_for(content), {}).key;
  auto bytes = lib.read(key).body->read_all();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);

  // The file keeps its name but not its bytes, so read's hash check refuses it.
  spit(dir / (key + ".fenn"), "tampered");
  EXPECT_EQ(failure([&] { lib.read(key); }),
            (dir / (key + ".fenn")).string() +
                ": the library's copy of this book is damaged; remove it and add the book again from its .fenn file");
  // Once the file is deleted the refusal changes to the "no longer in the library" sentence.
  std::filesystem::remove(dir / (key + ".fenn"));
  EXPECT_EQ(failure([&] { lib.read(key); }),
            (dir / (key + ".fenn")).string() + ": the book is no longer in the library; add it again");
  // An uppercase key is refused as not a book, without naming a file path.
  EXPECT_EQ(failure([&] { lib.read(std::string(64, 'A')); }),
            "\"" + std::string(64, 'A') + "\" is not a book on the shelf");
}

TEST(Library, RangedReads) {
  TempDir dir;
  Library lib(dir.path());
  std::string content = "0123456789";
  std::string key = lib.add_keyed("r.fenn", bytes_of(content), key_for(content), {}).key;
  auto str = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
  EXPECT_EQ(str(lib.read_range(key, 2, 3)), "234");
  // Start 8 with length 100 is clipped to the two bytes that remain.
  EXPECT_EQ(str(lib.read_range(key, 8, 100)), "89");
  // A start at or past the end, even UINT64_MAX where start plus length wraps around, gives an
  // empty answer.
  EXPECT_EQ(str(lib.read_range(key, 10, 5)), "");
  EXPECT_EQ(str(lib.read_range(key, 1000, 5)), "");
  EXPECT_EQ(str(lib.read_range(key, UINT64_MAX, 5)), "");
  EXPECT_EQ(str(lib.read_range(key, 3, 0)), "");
  // kMaxRange itself is allowed; one byte more is refused with both numbers in the sentence.
  EXPECT_EQ(str(lib.read_range(key, 0, kMaxRange)), content);
  EXPECT_EQ(failure([&] { lib.read_range(key, 0, kMaxRange + 1); }),
            "a slice of at most 16777216 bytes may be read at once, not 16777217");
  // Text that is not a key is refused before any file is looked at.
  EXPECT_EQ(failure([&] { lib.read_range("nope", 0, 1); }), "\"nope\" is not a book on the shelf");
  std::string absent = key_for("absent");
  EXPECT_EQ(failure([&] { lib.read_range(absent, 0, 1); }),
            (dir / (absent + ".fenn")).string() + ": the book is no longer in the library; add it again");
  // size gives the package's byte count, and nullopt for an absent package or an invalid key.
  EXPECT_EQ(lib.size(key), 10u);
  EXPECT_EQ(lib.size(absent), std::nullopt);
  EXPECT_EQ(lib.size("bad"), std::nullopt);
}

TEST(Library, AddKeepsFirstNameAndTimeAndReplaces) {
  TempDir dir;
  Library lib(dir.path());
  std::string v1 = "version 1", v2 = "version 2", other = "other";
  // Leading spaces are trimmed from the name.
  LibraryItem first = lib.add_keyed("  Algebra.fenn", bytes_of(v1), key_for(v1), {});
  EXPECT_EQ(first.name, "Algebra.fenn");
  // The same bytes under a new name keep the first name and time, so the item is unchanged.
  LibraryItem again = lib.add_keyed("Renamed.fenn", bytes_of(v1), key_for(v1), {});
  EXPECT_EQ(again, first);
  // An empty name becomes book.fenn.
  LibraryItem o = lib.add_keyed("", bytes_of(other), key_for(other), {});
  EXPECT_EQ(o.name, "book.fenn");

  // A replaced key that is the new key, or that is not on the shelf, removes nothing.
  // A link is never a package, so its key has no item even though the file exists.
  std::string stray = key_for("stray");
  spit(dir / "elsewhere", "stray");
  std::filesystem::create_symlink(dir / "elsewhere", dir / (stray + ".fenn"));
  // Of the replaced keys, the new key itself and the stray link are left alone; only v1's item and
  // file go.
  LibraryItem second = lib.add_keyed("Algebra 2.fenn", bytes_of(v2), key_for(v2), {key_for(v2), stray, key_for(v1)});
  auto items = lib.list();
  ASSERT_EQ(items.size(), 2u);
  // other was added before Algebra 2, so it lists first.
  EXPECT_EQ(items[0].key, key_for(other));
  EXPECT_EQ(items[1], second);
  EXPECT_FALSE(std::filesystem::exists(dir / (key_for(v1) + ".fenn")));
  EXPECT_TRUE(std::filesystem::exists(dir / (stray + ".fenn")));

  // A bad replaced key refuses before anything is written.
  std::string v3 = "version 3";
  // 64 uppercase A's are not a key; the whole add is refused, though the first replaced key is
  // valid, and v3's package is never written.
  std::string upper(64, 'A');
  EXPECT_EQ(failure([&] {
              lib.add_keyed("x", bytes_of(v3), key_for(v3), {key_for(v2), upper});
            }),
            "\"" + upper + "\" is not a book on the shelf; nothing was added to the library");
  EXPECT_FALSE(std::filesystem::exists(dir / (key_for(v3) + ".fenn")));
  // Empty bytes are refused even when they come with their true key.
  EXPECT_EQ(failure([&] { lib.add_keyed("x", {}, key_for(""), {}); }),
            "the package is empty; nothing was added to the library");
}

TEST(Library, AddRestoresADamagedPackageFile) {
  TempDir dir;
  Library lib(dir.path());
  std::string content = "the real bytes";
  std::string key = lib.add_keyed("b.fenn", bytes_of(content), key_for(content), {}).key;
  spit(dir / (key + ".fenn"), "damaged");
  // Adding the same bytes again rewrites the damaged package file with the right content.
  lib.add_keyed("b.fenn", bytes_of(content), key, {});
  EXPECT_EQ(slurp(dir / (key + ".fenn")), content);
}

TEST(Library, RemoveDeletesFileAndItem) {
  TempDir dir;
  Library lib(dir.path());
  std::string a = "A", b = "B";
  lib.add_keyed("a", bytes_of(a), key_for(a), {});
  lib.add_keyed("b", bytes_of(b), key_for(b), {});
  lib.remove(key_for(a));
  auto items = lib.list();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].key, key_for(b));
  EXPECT_FALSE(std::filesystem::exists(dir / (key_for(a) + ".fenn")));
  std::string before = slurp(dir / "index.json");
  // Removing a key that was never on the shelf is a no-op, and the index stays byte for byte the
  // same.
  EXPECT_NO_THROW(lib.remove(key_for("never there")));
  EXPECT_EQ(slurp(dir / "index.json"), before);
  // Path-like text is refused as not a key, so it cannot reach files outside the packages.
  EXPECT_EQ(failure([&] { lib.remove("../index.json"); }), "\"../index.json\" is not a book on the shelf");
  // A package deleted by hand disappears from the next listing.
  std::filesystem::remove(dir / (key_for(b) + ".fenn"));
  // The listing drops the hand-deleted package and rewrites the index without it.
  EXPECT_TRUE(lib.list().empty());
  EXPECT_EQ(parse_strict(slurp(dir / "index.json"))["items"].size(), 0u);
}

TEST(Library, RememberKeyKeepsTheFirst) {
  TempDir dir;
  Library lib(dir.path());
  // The characters + / = are accepted in a key.
  EXPECT_EQ(lib.remember_key("org.example.algebra", "KEY1+/="), "KEY1+/=");
  std::string before = slurp(dir / "keys.json");
  EXPECT_EQ(lib.remember_key("org.example.algebra", "KEY2"), "KEY1+/=");
  // Keeping the first key leaves keys.json untouched.
  EXPECT_EQ(slurp(dir / "keys.json"), before);
  lib.remember_key("a-book", "K");
  // The file is pretty-printed with books sorted by id and no final newline.
  EXPECT_EQ(
      slurp(dir / "keys.json"),
      "{\n  \"version\": 1,\n  \"books\": {\n    \"a-book\": \"K\",\n    \"org.example.algebra\": \"KEY1+/=\"\n  }\n}");
  auto keys = lib.keys();
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys["a-book"], "K");

  // Book ids of 256 characters, or ids containing a space, are refused.
  EXPECT_EQ(failure([&] { lib.remember_key(std::string(256, 'b'), "K"); }),
            "\"" + std::string(256, 'b') + "\" is not a book id; no key was remembered");
  EXPECT_EQ(failure([&] { lib.remember_key("a book", "K"); }), "\"a book\" is not a book id; no key was remembered");
  // A key of 257 characters, or one with characters outside base64, is refused.
  EXPECT_EQ(failure([&] { lib.remember_key("a-book", std::string(257, 'K')); }),
            "the signing key for a-book is not a key; no key was remembered");
  EXPECT_EQ(failure([&] { lib.remember_key("a-book", "not base64!"); }),
            "the signing key for a-book is not a key; no key was remembered");
  // The limits themselves pass: a 255-character id and a 256-character key.
  EXPECT_EQ(lib.remember_key(std::string(255, 'b'), std::string(256, 'K')), std::string(256, 'K'));
}

TEST(Library, DamagedKeysAreForgotten) {
  // Three forms of damage: text that is not JSON, version 2, and a book id given twice.
  for (std::string text : {std::string("not json"), std::string(R"({"version":2,"books":{}})"),
                           std::string(R"({"version":1,"books":{"a":"K","a":"L"}})")}) {
    TempDir dir;
    spit(dir / "keys.json", text);
    Library lib(dir.path());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(lib.keys().empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fennwold: " + (dir / "keys.json").string() + ": damaged; the signing keys it held are forgotten\n");
    // The damaged text is moved aside to keys.damaged.json, and keys.json is gone until a key is
    // remembered again.
    EXPECT_EQ(slurp(dir / "keys.damaged.json"), text);
    EXPECT_FALSE(std::filesystem::exists(dir / "keys.json"));
  }
}

TEST(Library, AddFileChecksTheClaimedHash) {
  TempDir dir;
  Library lib(dir / "shelf");
  std::string content = "opened book";
  spit(dir / "book.fenn", content);
  std::string key = key_for(content);
  std::string upper = key;
  for (auto& c : upper) c = static_cast<char>(std::toupper(c));
  // The claimed hash must be lowercase hex before the file is even compared.
  EXPECT_EQ(failure([&] { lib.add_file(dir / "book.fenn", "book.fenn", upper, {}); }),
            "\"" + upper + "\" is not a SHA-256; nothing was added to the library");
  spit(dir / "book.fenn", "edited after opening");
  // The edited file no longer matches the claimed key, so nothing reaches the shelf.
  EXPECT_EQ(failure([&] { lib.add_file(dir / "book.fenn", "book.fenn", key, {}); }),
            (dir / "book.fenn").string() +
                ": the file changed after it was opened; nothing was added to the library from it");
  EXPECT_FALSE(std::filesystem::exists(dir / "shelf" / (key + ".fenn")));
  spit(dir / "book.fenn", content);
  // With the original bytes back in place, the same claim is accepted and the package is copied
  // onto the shelf.
  LibraryItem item = lib.add_file(dir / "book.fenn", "book.fenn", key, {});
  EXPECT_EQ(item.key, key);
  EXPECT_EQ(slurp(dir / "shelf" / (key + ".fenn")), content);
}

TEST(Library, AddFileReadsPastTheSizeTheFileShowedWhenOpened) {
  // A pipe shows no size: every byte arrives after the open, in pieces.
  TempDir dir;
  Library lib(dir / "shelf");
  std::string content;
  // At least 300000 bytes of numbered lines, so the content arrives in many reads.
  for (int i = 0; content.size() < 300000; ++i) content += "piece " + std::to_string(i) + "\n";
  const std::filesystem::path fifo = dir / "pipe.fenn";
  // A pipe reports no size, so any read limited to the size seen at open would get no bytes.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = ::fork();
  // The child writes in pieces of at most 5000 bytes, and add_file must keep reading until the
  // writer closes its end.
  if (pid == 0) {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    std::size_t done = 0;
    while (done < content.size()) {
      ssize_t n = ::write(fd, content.data() + done, std::min<std::size_t>(content.size() - done, 5000));
      if (n <= 0) ::_exit(1);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  LibraryItem item = lib.add_file(fifo, "pipe.fenn", key_for(content), {});
  // The child is reaped only after add_file has returned.
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(item.key, key_for(content));
  EXPECT_EQ(slurp(dir / "shelf" / (item.key + ".fenn")), content);
  auto bytes = lib.read(item.key).body->read_all();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
}

}  // namespace
}  // namespace fenn::library
