/*
 * Checks clean_name, which keeps a path's last component after / or \\, trims surrounding
 * whitespace including an em space, drops control characters, falls back to book.fenn when nothing
 * remains and keeps at most 255 characters; and checks key_of and is_key, which accepts exactly 64
 * lowercase hex digits.
 */
#include <gtest/gtest.h>

#include "library/library.h"

namespace fenn::library {
namespace {

TEST(CleanName, Rules) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"book.fenn", "book.fenn"},
      {"/Users/me/Books/Algebra.fenn", "Algebra.fenn"},
      {"C:\\Books\\Algebra.fenn", "Algebra.fenn"},
      {"  Algebra.fenn \t", "Algebra.fenn"},
      {"Al\x01ge\x7F"
       "bra\xC2\x85.fenn",
       "Algebra.fenn"},
      {"\x01  x", "  x"},  // trimming comes before dropping controls
      {"", "book.fenn"},
      {"dir/", "book.fenn"},
      {"\xE2\x80\x83", "book.fenn"},  // em space only
  };
  for (const auto& c : cases) EXPECT_EQ(clean_name(c.in), c.out) << c.in;
  EXPECT_EQ(clean_name(std::string(300, 'a')), std::string(255, 'a'));
  std::string cyr;
  for (int i = 0; i < 300; ++i) cyr += "\xD0\xB6";
  std::string kept;
  for (int i = 0; i < 255; ++i) kept += "\xD0\xB6";
  // Each \xD0\xB6 is one two-byte UTF-8 character: 300 of them (600 bytes) come back as 255
  // characters (510 bytes), so the cap counts characters and never splits one.
  EXPECT_EQ(clean_name(cyr), kept);  // 255 characters, not bytes
}

TEST(Keys, KeyOfAndKeyRule) {
  std::string abc = "abc";
  EXPECT_EQ(key_of({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(is_key(std::string(64, 'a')));
  EXPECT_FALSE(is_key(std::string(64, 'A')));
  EXPECT_FALSE(is_key(std::string(63, 'a')));
  EXPECT_FALSE(is_key(std::string(65, 'a')));
  EXPECT_FALSE(is_key(std::string(63, 'a') + "g"));
}

}  // namespace
}  // namespace fenn::library
