/*
 * Tests stock_starter_shelf, which reads books.json from the starter-shelf folder under the
 * resources, copies each listed .fenn file into the library, writes starter.json with the version,
 * the stocking time and the keys, and reports on the given stream. Each test gets a fresh TempDir;
 * books() writes the list and its files, and stock() runs one stocking and returns what it
 * printed. A written record stops later stockings. A shelf that already holds books is only marked
 * as stocked, and a bad list refuses the whole step.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/json_read.h"
#include "base/testing/temp_dir.h"
#include "library/library.h"

namespace fenn::library {
namespace {

using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;

struct Starter : ::testing::Test {
  TempDir dir;
  std::filesystem::path resources = dir / "resources";
  std::filesystem::path folder = resources / "starter-shelf";
  Library lib{dir / "library"};

  void books(const std::string& json, const std::vector<std::pair<std::string, std::string>>& files = {}) {
    std::filesystem::create_directories(folder);
    spit(folder / "books.json", json);
    for (const auto& [name, content] : files) spit(folder / name, content);
  }
  std::string stock() {
    std::ostringstream out;
    stock_starter_shelf(lib, resources, out);
    return out.str();
  }
};

TEST_F(Starter, NoResourcesOrNoListDoNothing) {
  std::ostringstream out;
  stock_starter_shelf(lib, std::nullopt, out);
  EXPECT_EQ(stock(), "");
  std::filesystem::create_directories(folder);
  // A folder with no books.json is as quiet as a missing resources folder, and neither case writes
  // the record.
  EXPECT_EQ(stock(), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "library/starter.json"));
}

TEST_F(Starter, ThreeBooksGoOnInListOrderOneMillisecondApart) {
  books(R"({"version":1,"books":[{"file":"b.fenn"},{"file":"a.fenn"},{"file":"C.FENN"}]})",
        {{"a.fenn", "book a"}, {"b.fenn", "book b"}, {"C.FENN", "book c"}});
  EXPECT_EQ(stock(), "fennwold: the first launch: 3 books put on the shelf\n");
  auto items = lib.list();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, "b.fenn");
  EXPECT_EQ(items[1].name, "a.fenn");
  EXPECT_EQ(items[2].name, "C.FENN");
  // Times are given in list order, 1 ms apart: b at t, a at t+1, C at t+2, so the listing follows
  // books.json rather than the names.
  EXPECT_EQ(items[1].added_at, items[0].added_at + 1);
  EXPECT_EQ(items[2].added_at, items[0].added_at + 2);
  auto record = parse_strict(slurp(dir / "library/starter.json"));
  EXPECT_EQ(record["version"], 1);
  EXPECT_EQ(record["stockedAt"], items[0].added_at);
  EXPECT_EQ(record["keys"], nlohmann::ordered_json({items[0].key, items[1].key, items[2].key}));

  // Stocked once: never again, even on an emptied shelf.
  for (const auto& item : items) lib.remove(item.key);
  // With starter.json in place, an emptied shelf is not stocked again.
  EXPECT_EQ(stock(), "");
  EXPECT_TRUE(lib.list().empty());
}

TEST_F(Starter, UnreadableBookKeepsItsMillisecond) {
  books(R"({"version":1,"books":[{"file":"a.fenn"},{"file":"missing.fenn"},{"file":"empty.fenn"},{"file":"c.fenn"}]})",
        {{"a.fenn", "book a"}, {"empty.fenn", ""}, {"c.fenn", "book c"}});
  EXPECT_EQ(stock(), "fennwold: a starter book could not be read: " + (folder / "missing.fenn").string() +
                         ": No such file or directory\n"
                         "fennwold: a starter book could not be read: " +
                         (folder / "empty.fenn").string() +
                         ": the file is empty\n"
                         "fennwold: the first launch: 2 books put on the shelf\n");
  auto items = lib.list();
  ASSERT_EQ(items.size(), 2u);
  // The missing and the empty file still use up t+1 and t+2, so c lands at t+3.
  EXPECT_EQ(items[1].added_at, items[0].added_at + 3);
}

TEST_F(Starter, SameFileTwiceIsStoredOnceButCountedTwice) {
  books(R"({"version":1,"books":[{"file":"a.fenn"},{"file":"a.fenn"}]})", {{"a.fenn", "book a"}});
  // Identical content gives one key, so the library holds one book while the printed count and the
  // recorded keys both say two.
  EXPECT_EQ(stock(), "fennwold: the first launch: 2 books put on the shelf\n");
  EXPECT_EQ(lib.list().size(), 1u);
  EXPECT_EQ(parse_strict(slurp(dir / "library/starter.json"))["keys"].size(), 2u);
}

TEST_F(Starter, ShelfThatHeldBooksIsMarkedStockedWithNoKeys) {
  std::string mine = "my own book";
  lib.add_keyed("mine.fenn", {reinterpret_cast<const std::uint8_t*>(mine.data()), mine.size()},
                key_of({reinterpret_cast<const std::uint8_t*>(mine.data()), mine.size()}), {});
  books(R"({"version":1,"books":[{"file":"a.fenn"}]})", {{"a.fenn", "book a"}});
  // A shelf that already held a book gets no starter books and prints nothing; its record carries
  // an empty keys array.
  EXPECT_EQ(stock(), "");
  EXPECT_EQ(lib.list().size(), 1u);
  EXPECT_EQ(parse_strict(slurp(dir / "library/starter.json"))["keys"], nlohmann::ordered_json::array());
}

TEST_F(Starter, BadListsRefuseTheWholeStep) {
  struct Case {
    std::string json, tail;
  } cases[] = {
      {R"({"version":2,"books":[]})", ": version 2 is not 1; rebuild the app with scripts/dmg"},
      {R"({"version":1,"books":[{"file":"../a.fenn"}]})",
       ": \"../a.fenn\" is not the name of a .fenn file in the folder"},
      {R"({"version":1,"books":[{"file":".a.fenn"}]})", ": \".a.fenn\" is not the name of a .fenn file in the folder"},
      {R"({"version":1,"books":[{"file":"a:b.fenn"}]})",
       ": \"a:b.fenn\" is not the name of a .fenn file in the folder"},
      {R"({"version":1,"books":[{"file":"a.zip"}]})", ": \"a.zip\" is not the name of a .fenn file in the folder"},
      {R"({"version":1,"books":[{"file":"a.fenn"}],"books":[]})",
       ": duplicate field `books`; rebuild the app with scripts/dmg"},
      {R"({"version":1})", ": missing field `books`; rebuild the app with scripts/dmg"},
  };
  // One fixture serves every case: books() overwrites books.json, and since no case writes a
  // record, none of them blocks the next.
  for (const auto& c : cases) {
    books(c.json, {{"a.fenn", "book a"}});
    EXPECT_EQ(stock(), "fennwold: the starter books: " + (folder / "books.json").string() + c.tail + "\n") << c.json;
    EXPECT_FALSE(std::filesystem::exists(dir / "library/starter.json"));
  }
  EXPECT_TRUE(plain_fenn_name("Book.Fenn"));
  EXPECT_FALSE(plain_fenn_name(".fenn"));
  // The explicit length keeps the embedded NUL in the name, and such a name is refused.
  EXPECT_FALSE(plain_fenn_name(std::string("a\0b.fenn", 8)));
  EXPECT_FALSE(plain_fenn_name("a\\b.fenn"));
}

}  // namespace
}  // namespace fenn::library
