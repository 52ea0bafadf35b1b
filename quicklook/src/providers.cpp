/*
 * Lays out and draws the thumbnail and the preview page. Thumbnail::contextSize picks a pixel size
 * of the thumbnail aspect, and Thumbnail::draw stands a 2:3 face on the shadow room at the bottom
 * of its bounds. PreviewPage splits and measures its text once, in the constructor. height() and
 * draw() then walk the same pieces with the same gaps: 6 before the subtitle, 14 before the
 * authors, 22 before the first paragraph and 9 between paragraphs. Those numbers must change
 * together in textHeight() and draw().
 */
#include "providers.h"

#include <algorithm>
#include <cmath>

namespace fennql {

namespace Thumbnail {

Size contextSize(double maxWidth, double maxHeight) {
  double height = maxHeight;
  // The size is height-limited unless the width is the tighter bound. For 256 x 256 the aspect is
  // about 0.685, so 256 is not below 175.4 and the result is 175 x 256. For 100 x 200 the height
  // becomes about 145.9 and the result is 100 x 145.
  if (maxWidth < maxHeight * aspect) height = maxWidth / aspect;
  // aspect * (W / aspect) is W in exact arithmetic; the nudge keeps a
  // rounding error from flooring it one pixel short.
  const double width = std::floor(aspect * height + 1e-9);
  return Size{static_cast<int>(std::max(1.0, width)), static_cast<int>(std::max(1.0, std::floor(height + 1e-9)))};
}

void draw(const FennBook& book, cairo_t* cr, const Rect& bounds) {
  // Bounds of 1.075 face heights leave 0.02 f above the face and 0.055 f below it. For a height of
  // 256, f is about 238.1, the face is 158.8 wide and its top lands near 4.8.
  const double f = faceHeight(bounds.height);
  const double fw = f * 2 / 3;
  const double k = BookCover::deviceScale(cr, 1);
  Surface image;
  if (book.cover) image = BookCover::image(*book.cover, fw * k, f * k);
  // The face stands on the shadow room at the bottom of the bounds.
  const Rect face{bounds.midX() - fw / 2, bounds.bottom() - 0.055 * f - f, fw, f};
  BookCover::drawBook(book, image.get(), cr, face);
}

}  // namespace Thumbnail

namespace {

// Recognises CR, LF and CR LF (counted as one break), VT, FF, and the UTF-8 forms of U+0085,
// U+2028 and U+2029. It sets length to the number of bytes the break takes.
bool isNewlineAt(std::string_view s, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == '\r') {
    length = (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    return true;
  }
  if (c == '\n' || c == 0x0B || c == 0x0C) {
    length = 1;
    return true;
  }
  if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) {  // U+0085
    length = 2;
    return true;
  }
  if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {  // U+2028/9
    length = 3;
    return true;
  }
  return false;
}

std::string_view trimSpacesAndTabs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// "a\r\n b\n\n c" gives the lines "a", " b", "" and " c", which become the paragraphs "a b" and
// "c". Empty text, or text of only blank lines, gives no paragraphs.
std::vector<std::string> PreviewPage::paragraphs(std::string_view text) {
  std::vector<std::string> result;
  std::string current;
  const auto takeLine = [&](std::string_view line) {
    line = trimSpacesAndTabs(line);
    if (line.empty()) {
      if (!current.empty()) result.push_back(std::move(current));
      current.clear();
      return;
    }
    if (!current.empty()) current += ' ';
    current += line;
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    if (isNewlineAt(text, i, length)) {
      takeLine(text.substr(start, i - start));
      i += length;
      start = i;
    } else {
      ++i;
    }
  }
  // The text after the last break is a line too, even though no break ends it.
  takeLine(text.substr(start));
  if (!current.empty()) result.push_back(std::move(current));
  return result;
}

namespace {

// Text beyond these lengths would make a page taller than any PDF viewer
// shows (about 14400 points); cutting it keeps a crafted manifest of several
// megabytes from costing a minute of layout.
constexpr std::size_t kHeadingScalars = 10000;
constexpr std::size_t kDescriptionScalars = 100000;

}  // namespace

// title_ is built from book_, so book_ must stay declared before title_. Otherwise the moved book
// would not yet exist when title_ is initialised.
PreviewPage::PreviewPage(FennBook book)
    : book_(std::move(book)),
      title_(BookCover::visiblePrefix(book_.title, kHeadingScalars), BookCover::titleFont(29), textWidth, 1.16) {
  if (book_.subtitle)
    subtitle_.emplace(BookCover::visiblePrefix(*book_.subtitle, kHeadingScalars),
                      BookCover::uiFont(16.5, BookCover::Weight::medium), textWidth, 1.3);
  const std::string authors = BookCover::authorsLine(book_);
  if (!authors.empty())
    authors_.emplace(BookCover::visiblePrefix(authors, kHeadingScalars),
                     BookCover::uiFont(11.5, BookCover::Weight::medium), textWidth, 1.4, 0.06);
  const std::string_view description =
      book_.description ? BookCover::visiblePrefix(*book_.description, kDescriptionScalars) : std::string_view();
  for (const std::string& p : paragraphs(description))
    paragraphs_.emplace_back(p, BookCover::serifFont(14.5), textWidth, 1.5);
}

double PreviewPage::textHeight() const {
  double h = title_.height();
  if (subtitle_) h += 6 + subtitle_->height();
  if (authors_) h += 14 + authors_->height();
  if (!paragraphs_.empty()) {
    h += 22;
    for (const Lines& p : paragraphs_) h += p.height();
    // Gaps go only between paragraphs. The emptiness guard above keeps size() - 1 from wrapping
    // when there are no paragraphs.
    h += 9 * static_cast<double>(paragraphs_.size() - 1);
  }
  return h;
}

double PreviewPage::height() const {
  // When the text is shorter than the book, the page is 44 + 8.1 + 405 + 22.275 + 44 = 523.375
  // points, rounded up to 524.
  const double forBook = margin + 0.02 * faceHeight + faceHeight + 0.055 * faceHeight + margin;
  const double forText = margin + textHeight() + margin;
  return std::ceil(std::max(forBook, forText));
}

void PreviewPage::draw(cairo_t* cr) const {
  const double pageHeight = height();
  // The paper fill sits inside save and restore so its colour does not carry into the drawing that
  // follows.
  cairo_save(cr);
  const Rgba paperColour = rgb(paper);
  cairo_set_source_rgba(cr, paperColour.r, paperColour.g, paperColour.b, 1);
  cairo_rectangle(cr, 0, 0, width, pageHeight);
  cairo_fill(cr);
  cairo_restore(cr);

  // The face sits below the top margin and the shadow room above it.
  const Rect face{margin, margin + 0.02 * faceHeight, faceWidth, faceHeight};
  const double k = BookCover::deviceScale(cr, 2);
  Surface image;
  if (book_.cover) image = BookCover::image(*book_.cover, faceWidth * k, faceHeight * k);
  BookCover::drawBook(book_, image.get(), cr, face);

  double t = margin;
  title_.draw(cr, textLeft, t, rgb(ink));
  t += title_.height();
  if (subtitle_) {
    t += 6;
    subtitle_->draw(cr, textLeft, t, rgb(muted));
    t += subtitle_->height();
  }
  if (authors_) {
    t += 14;
    authors_->draw(cr, textLeft, t, rgb(muted));
    t += authors_->height();
  }
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
    t += i == 0 ? 22 : 9;
    paragraphs_[i].draw(cr, textLeft, t, rgb(ink));
    t += paragraphs_[i].height();
  }
}

}  // namespace fennql
