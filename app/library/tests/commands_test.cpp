/*
 * Tests the command layer over Library by calling each library_* function directly on a shelf in a
 * temporary folder. The cases check the JSON answers' members and their order, names
 * percent-decoded from the fenn-name header, the fenn-replaces header as a comma list, and the
 * exact refusal sentences. library_add_file is guarded by a FileScope, and SetScope allows exactly
 * the paths in its set, so each test decides which files count as handed over.
 */
#include "library/commands.h"

#include <gtest/gtest.h>

#include <set>

#include "base/testing/temp_dir.h"

namespace fenn::library {
namespace {

using fenn::testing::failure;
using fenn::testing::spit;
using fenn::testing::TempDir;
using ojson = nlohmann::ordered_json;

// Allows a path only on an exact match; the test inserts canonical paths, so a path that is not
// resolved first is refused.
struct SetScope : FileScope {
  std::set<std::filesystem::path> files;
  bool allows(const std::filesystem::path& p) const override { return files.count(p) > 0; }
};

// Copies a string's characters into a byte vector to serve as a request body.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The shelf lives in the "library" subfolder, so files placed in the folder itself, such as
// book.fenn, stay off the shelf.
struct Commands : ::testing::Test {
  TempDir dir;
  Library lib{dir / "library"};
  SetScope scope;
};

TEST_F(Commands, AddListReadRemove) {
  auto body = bytes("package one");
  // fenn-name is percent-decoded: %C3%A9 becomes the two UTF-8 bytes of é.
  ojson item = library_add(lib, true, body, {{"fenn-name", "Caf%C3%A9.fenn"}});
  // Three members, with key first; the listing adds a fourth, size.
  ASSERT_EQ(item.size(), 3u);
  EXPECT_EQ(item.begin().key(), "key");
  EXPECT_EQ(item["name"], "Caf\xC3\xA9.fenn");
  ojson unnamed = library_add(lib, true, bytes("package two"), {});
  // With no fenn-name header the name falls back to book.fenn.
  EXPECT_EQ(unnamed["name"], "book.fenn");

  ojson listed = library_list(lib);
  ASSERT_EQ(listed.size(), 2u);
  // Both bodies are 11 bytes long, whichever item comes first.
  EXPECT_EQ(listed[0]["size"], 11);
  std::vector<std::string> members;
  for (auto it = listed[0].begin(); it != listed[0].end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"key", "name", "addedAt", "size"}));

  std::string key = item["key"];
  EXPECT_EQ(library_read(lib, key).body->read_all(), body);
  // Bytes 8 to 10 of "package one" are "one".
  EXPECT_EQ(library_read_range(lib, key, 8, 3), bytes("one"));
  EXPECT_TRUE(library_read_range(lib, key, 0, 0).empty());
  // Removing answers JSON null, and removing a key that is already gone is not an error.
  EXPECT_EQ(library_remove(lib, key), nullptr);
  EXPECT_EQ(library_remove(lib, key), nullptr);
  EXPECT_EQ(library_list(lib).size(), 1u);
}

TEST_F(Commands, AddRefusesJsonAndEmptyBodiesAndReplacesByHeader) {
  // The second argument says whether the body came raw; false is refused with this sentence even
  // though the body is also empty.
  EXPECT_EQ(failure([&] { library_add(lib, false, {}, {}); }),
            "send the bytes as the raw body (a Uint8Array), not as JSON");
  EXPECT_EQ(failure([&] { library_add(lib, true, {}, {}); }), "the package is empty; nothing was added to the library");
  std::string old_key = library_add(lib, true, bytes("v1"), {{"fenn-name", "v1.fenn"}})["key"];
  // The spaces around the key and the empty entry after the comma are tolerated, and the replaced
  // item is removed, leaving one item.
  ojson v2 = library_add(lib, true, bytes("v2"), {{"fenn-name", "v2.fenn"}, {"fenn-replaces", " " + old_key + " ,"}});
  ojson listed = library_list(lib);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["key"], v2["key"]);
}

TEST_F(Commands, AddFileOnlyTakesHandedOverUnchangedFiles) {
  std::string content = "opened from a file";
  spit(dir / "book.fenn", content);
  std::filesystem::create_symlink(dir / "book.fenn", dir / "link.fenn");
  std::string key = key_of(bytes(content));
  // The refusal is the given path followed by this suffix.
  const std::string refused = ": not a book Fennwold was handed; nothing was added to the library";

  // The file exists and its hash matches, but nobody handed it over.
  EXPECT_EQ(failure([&] { library_add_file(lib, scope, (dir / "book.fenn").string(), "book.fenn", key, {}); }),
            (dir / "book.fenn").string() + refused);
  EXPECT_EQ(failure([&] { library_add_file(lib, scope, (dir / "missing.fenn").string(), "m", key, {}); }),
            (dir / "missing.fenn").string() + ": No such file or directory");

  // Only the canonical path is allowed, so the link below is accepted because it is resolved
  // before the scope check.
  scope.files.insert(std::filesystem::canonical(dir / "book.fenn"));
  // A link to a handed-over file resolves to it.
  ojson item = library_add_file(lib, scope, (dir / "link.fenn").string(), "My Book.fenn", key, {});
  EXPECT_EQ(item["key"], key);
  EXPECT_EQ(item["name"], "My Book.fenn");

  spit(dir / "book.fenn", "edited after it was opened");
  // The file is still allowed but its bytes were edited, so they no longer hash to the claimed
  // key.
  EXPECT_EQ(failure([&] { library_add_file(lib, scope, (dir / "book.fenn").string(), "b", key_of(bytes("x")), {}); }),
            (dir / "book.fenn").string() +
                ": the file changed after it was opened; nothing was added to the library from it");
  std::string upper = key;
  for (auto& c : upper) c = static_cast<char>(std::toupper(c));
  // Uppercase hex breaks the 64-lowercase-character rule, and the refusal quotes the claimed text.
  EXPECT_EQ(failure([&] { library_add_file(lib, scope, (dir / "book.fenn").string(), "b", upper, {}); }),
            "\"" + upper + "\" is not a SHA-256; nothing was added to the library");
}

TEST_F(Commands, KeysAnswerInBookIdOrder) {
  // The answer is the key now stored: the first key for an id is kept, so the second call for zeta
  // still answers Z1.
  EXPECT_EQ(library_remember_key(lib, "zeta", "Z1"), "Z1");
  EXPECT_EQ(library_remember_key(lib, "alpha", "A1"), "A1");
  EXPECT_EQ(library_remember_key(lib, "zeta", "Z2"), "Z1");
  // Ids come out sorted, alpha before zeta, whatever order they were remembered in.
  EXPECT_EQ(library_keys(lib).dump(), R"({"alpha":"A1","zeta":"Z1"})");
}

}  // namespace
}  // namespace fenn::library
