/*
 * Checks the save kinds. kind_of turns a content type into a Kind carrying an extension, a label
 * and a dialog title. That Kind then drives check_bytes, which tests the bytes against the kind;
 * file_name, which proposes a name; and panel_words, which picks the dialog's title and filter
 * text. A type with no kind gives nullopt, so each later test dereferences kind_of only for types
 * known to have one.
 */
#include "documents/save_kinds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fenn::documents::save {
namespace {

// A view over the string's own bytes, valid only while the string lives; each case's string
// outlives its check.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SaveKinds, TypesAreBareTrimmedAndCaseBlind) {
  struct Case {
    std::string type;
    std::string_view extension;  // "" when the type has no kind
  };
  // Parameters after ';' are dropped, surrounding spaces trimmed and case ignored; a leading ';'
  // leaves an empty type, and "pdfx" shows the whole type must match, not just a prefix.
  const Case cases[] = {
      {"Application/PDF; charset=utf-8", "pdf"},
      {"  image/png ", "png"},
      {"image/svg+xml", "svg"},
      {"text/html;charset=utf-8", "html"},
      {"application/json", "json"},
      {"application/vnd.fennwold.review+json", "fennreview"},
      {"image/jpeg", ""},
      {"", ""},
      {";application/pdf", ""},
      {"application/pdfx", ""},
  };
  for (const Case& c : cases) {
    const auto kind = kind_of(c.type);
    // A missing kind compares as the empty extension.
    EXPECT_EQ(kind ? kind->extension : "", c.extension) << c.type;
  }
  const auto review = kind_of("application/vnd.fennwold.review+json");
  EXPECT_EQ(review->label, "Fennwold review");
  EXPECT_EQ(review->title, "Save the review");
  EXPECT_EQ(kind_of("application/pdf")->title, "Export the print edition");
}

TEST(SaveKinds, BytesAreCheckedByKind) {
  const std::string png_signature("\x89PNG\r\n\x1a\n", 8);
  struct Case {
    const char* what;
    std::string type;
    std::string bytes;
    bool passes;
  };
  // The PDF header "%PDF-" must start within the first 1024 bytes, so offset 1023 passes and 1024
  // fails, and "%PDF" without the dash fails; PNG needs all eight signature bytes; SVG needs a
  // lowercase svg tag in UTF-8; HTML needs only UTF-8; JSON must parse; a review must be an object
  // whose format is exactly "fennreview".
  const Case cases[] = {
      {"pdf at 0", "application/pdf", "%PDF-1.7 ...", true},
      {"pdf after 1000 bytes", "application/pdf", std::string(1000, 'x') + "%PDF-1.4", true},
      {"pdf header at 1023", "application/pdf", std::string(1023, 'x') + "%PDF-", true},
      {"pdf header at 1024", "application/pdf", std::string(1024, 'x') + "%PDF-", false},
      {"pdf of four bytes", "application/pdf", "%PDF", false},
      {"png signature", "image/png", png_signature + "rest", true},
      {"png signature only", "image/png", png_signature, true},
      {"png cut short", "image/png", png_signature.substr(0, 7), false},
      {"svg", "image/svg+xml", "<?xml?><svg xmlns=''/>", true},
      {"svg tag in capitals", "image/svg+xml", "<SVG/>", false},
      {"svg not UTF-8", "image/svg+xml", "<svg>\xff</svg>", false},
      {"html anything UTF-8", "text/html", "not even a tag", true},
      {"html not UTF-8", "text/html", "<p>\xc3</p>", false},
      {"json null", "application/json", "null", true},
      {"json broken", "application/json", "{\"a\":", false},
      {"review", "application/vnd.fennwold.review+json", R"({"format":"fennreview","x":1})", true},
      {"review format with a trailing space", "application/vnd.fennwold.review+json", R"({"format":"fennreview "})",
       false},
      {"review as an array", "application/vnd.fennwold.review+json", R"([{"format":"fennreview"}])", false},
  };
  for (const Case& c : cases) {
    const Kind kind = *kind_of(c.type);
    const auto problem = check_bytes(kind, bytes_of(c.bytes));
    if (c.passes) {
      EXPECT_EQ(problem, std::nullopt) << c.what;
    } else {
      // Every refusal has the same message, built from the kind's label.
      EXPECT_EQ(problem, "this is not a " + std::string(kind.label) + " file; save it again from the reader") << c.what;
    }
  }
}

TEST(SaveKinds, ProposedNames) {
  struct Case {
    std::string type;
    std::string name;
    std::string proposed;
  };
  // A name already ending in the kind's extension, in any case, is kept. A lowercase ".fenn" is
  // swapped for the extension, but ".FENN" is not, so the extension is appended after it. Folders
  // in the name are dropped, and a review also replaces ".json". Blank names, names with no stem
  // and names with a trailing slash fall back to a default stem, which differs between these
  // cases.
  const Case cases[] = {
      {"image/png", "Notes.PNG", "Notes.PNG"},
      {"image/png", "Lesson.fenn", "Lesson.png"},
      {"image/png", "Lesson.FENN", "Lesson.FENN.png"},
      {"image/png", "", "fennwold.png"},
      {"image/png", "  ", "fennwold.png"},
      {"image/png", "folder/", "book.png"},
      {"text/html", "dir/Page one.fenn", "Page one.html"},
      {"application/json", "progress", "progress.json"},
      {"application/vnd.fennwold.review+json", "", "review.fennreview"},
      {"application/vnd.fennwold.review+json", "Anna.fenn", "Anna.fennreview"},
      {"application/vnd.fennwold.review+json", "Anna.json", "Anna.fennreview"},
      {"application/vnd.fennwold.review+json", "Anna.FennReview", "Anna.FennReview"},
      {"application/vnd.fennwold.review+json", ".fenn", "review.fennreview"},
      {"application/pdf", "", "book.pdf"},
      {"application/pdf", "Algebra.fenn", "Algebra.pdf"},
      {"application/pdf", "Algebra.PDF", "Algebra.PDF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_name(c.name, *kind_of(c.type)), c.proposed) << c.type << " " << c.name;
  }
}

TEST(SaveKinds, PanelWordsAreThePagesWhenUsableElseTheKindsEnglish) {
  struct Case {
    std::optional<std::string_view> title;
    std::optional<std::string_view> filter;
    std::string want_title;
    std::string want_filter;
  };
  const std::string too_long(201, 'a');
  const std::string just_fits(200, 'a');
  // Words arrive percent-encoded. After decoding, a missing, blank or over-200-byte value falls
  // back to the kind's English, tabs and newlines become spaces, and each byte that is not UTF-8
  // becomes one replacement character. Title and filter fall back independently: 201 bytes falls
  // back, 200 fits.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Save the picture", "PNG image"},
      // "Зберегти зображення" / "Зображення PNG", percent-encoded as the page sends them
      {"%D0%97%D0%B1%D0%B5%D1%80%D0%B5%D0%B3%D1%82%D0%B8%20%D0%B7%D0%BE%D0%B1%D1%80%D0%B0%D0%B6%D0%B5%D0%BD%D0%BD%D1%"
       "8F",
       "%D0%97%D0%BE%D0%B1%D1%80%D0%B0%D0%B6%D0%B5%D0%BD%D0%BD%D1%8F%20PNG", "Зберегти зображення", "Зображення PNG"},
      {"%20%20", "", "Save the picture", "PNG image"},
      {"Two%0Alines%09here", "PNG", "Two lines here", "PNG"},
      {"%FF%FEbad", std::nullopt,
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "bad",
       "PNG image"},
      {too_long, just_fits, "Save the picture", just_fits},
  };
  const Kind png = *kind_of("image/png");
  for (const Case& c : cases) {
    const PanelWords words = panel_words(png, c.title, c.filter);
    EXPECT_EQ(words.title, c.want_title) << c.title.value_or("(none)");
    EXPECT_EQ(words.filter, c.want_filter) << c.filter.value_or("(none)");
  }
}

}  // namespace
}  // namespace fenn::documents::save
