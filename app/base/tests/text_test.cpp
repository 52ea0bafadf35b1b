/*
 * Table-driven checks of the text helpers and of reading a whole-file request: lossy UTF-8,
 * quoting, percent decoding, and the name and replaced-keys headers.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/request.h"

namespace fenn {
namespace {

TEST(Text, LossyUtf8ReplacesMaximalInvalidPrefixes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"\xE2\x82n", "\xEF\xBF\xBDn"},  // truncated euro: one replacement
      {"\xFFx", "\xEF\xBF\xBDx"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  // The truncated euro loses two bytes to one U+FFFD and keeps "n". In the surrogate case, A0 is
  // out of range after ED, so each of the three bytes is replaced on its own.
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out);
}

TEST(Text, QuotedEscapesLikeTheSentencesShowValues) {
  EXPECT_EQ(quoted("My Book"), "\"My Book\"");
  EXPECT_EQ(quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // Tab and newline get short escapes; byte 0x01 has none and takes the braced hexadecimal form.
  EXPECT_EQ(quoted("t\tn\n\x01"), "\"t\\tn\\n\\u{1}\"");
  EXPECT_EQ(quoted("\xC3\xBC"), "\"\xC3\xBC\"");
}

TEST(Text, PercentDecoding) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"%E2%82%ACbook.fenn",
       "\xE2\x82\xAC"
       "book.fenn"},
      {"%e2%82%acx", "\xE2\x82\xACx"},
      {"a+b", "a+b"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%41%", "A%"},
  };
  // A "%" without two hex digits after it stays as it is, as in "%4", "%zz" or a trailing "%".
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(RawRequest, NameAndReplacesHeaders) {
  std::vector<std::uint8_t> body{1, 2, 3};
  struct Case {
    RequestHeaders headers;
    std::string name;
  } cases[] = {
      {{}, ""},
      {{{"fenn-name", "%E2%82%ACbook.fenn"}},
       "\xE2\x82\xAC"
       "book.fenn"},
      {{{"Fenn-Name", "%E2%82book.fenn"}},
       "\xEF\xBF\xBD"
       "book.fenn"},
      {{{"fenn-name", "50%"}}, "50%"},
      {{{"fenn-name", "a+b.fenn"}}, "a+b.fenn"},
      {{{"fenn-name", "\xC3\xBC.fenn"}}, ""},  // a raw non-ASCII byte: ignored whole
      {{{"fenn-name", "first"}, {"fenn-name", "second"}}, "first"},
  };
  for (const auto& c : cases) {
    RawFile f = raw_request(true, body, c.headers);
    EXPECT_EQ(f.name, c.name);
    // Pointer equality shows the span refers to the body vector itself.
    EXPECT_EQ(f.bytes.data(), body.data());  // not copied
  }
  try {
    raw_request(false, body, {});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "send the bytes as the raw body (a Uint8Array), not as JSON");
  }
  std::string a(64, 'a'), b(64, 'b');
  EXPECT_EQ(replaced_keys({{"fenn-replaces", " " + a + " ,, \t" + b + " "}}), (std::vector<std::string>{a, b}));
  // The control byte invalidates the whole header, so no key survives, not even the valid first
  // one.
  EXPECT_TRUE(replaced_keys({{"fenn-replaces", a + ",\x01" + b}}).empty());
  EXPECT_TRUE(replaced_keys({}).empty());
}

}  // namespace
}  // namespace fenn
