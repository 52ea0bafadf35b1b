#include "documents/save_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace fenn::documents::save {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SaveKinds, TypesAreBareTrimmedAndCaseBlind) {
  struct Case {
    std::string type;
    std::string_view extension;  // "" when the type has no kind
  };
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

}  // namespace
}  // namespace fenn::documents::save
