// The two drawings the file manager asks for: a thumbnail (the book as an
// object on a transparent ground) and a one-page preview (the book at the
// left, its title, subtitle, authors and description at the right).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

#include "book_cover.h"
#include "fenn_book.h"

namespace fennql {

namespace Thumbnail {

// Width over height of a thumbnail: a 2:3 face plus the room its shadow takes.
inline constexpr double aspect = (2 * 0.035 + 2.0 / 3.0) / 1.075;

inline double faceHeight(double height) { return height / 1.075; }

struct Size {
  int width, height;
};
// The largest thumbnail that fits a maximum of W x H.
Size contextSize(double maxWidth, double maxHeight);

// Draws the book into `bounds` of the context (the caller clears it).
void draw(const FennBook& book, cairo_t* cr, const Rect& bounds);

}  // namespace Thumbnail

class PreviewPage {
 public:
  static constexpr double width = 820;
  static constexpr double margin = 44;
  static constexpr double faceHeight = 405;
  static constexpr double faceWidth = 270;
  static constexpr double gap = 40;
  static constexpr double textLeft = margin + faceWidth + gap;    // 354
  static constexpr double textWidth = width - textLeft - margin;  // 422
  static constexpr std::uint32_t paper = 0xFBF8F2;
  static constexpr std::uint32_t ink = 0x1D1B18;
  static constexpr std::uint32_t muted = 0x5C564C;

  explicit PreviewPage(FennBook book);

  // Width 820 points; tall enough for the book and for the text.
  double height() const;
  double textHeight() const;
  void draw(cairo_t* cr) const;

  // The description split into paragraphs: lines joined by spaces, an empty
  // line between paragraphs.
  static std::vector<std::string> paragraphs(std::string_view text);

  const FennBook& book() const { return book_; }
  std::size_t paragraphCount() const { return paragraphs_.size(); }

 private:
  FennBook book_;
  Lines title_;
  std::optional<Lines> subtitle_;
  std::optional<Lines> authors_;
  std::vector<Lines> paragraphs_;
};

}  // namespace fennql
