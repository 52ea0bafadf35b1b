// Draws a book as a physical object: a face with rounded corners, a soft drop
// shadow, a darkened spine edge and a thin outline. The face shows the book's
// own cover image, or else a typeset cover on a colour chosen from the book id.
// The desktop program's shelf cards use the same colours, sizes and proportions.
//
// All drawing here is in cairo's coordinates (origin top left, y downwards);
// a `Rect`'s y is its top edge.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <cairo.h>
#include <pango/pango.h>

#include "cover_look.h"
#include "fenn_book.h"

namespace fennql {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double minX() const { return x; }
  double maxX() const { return x + width; }
  double top() const { return y; }
  double bottom() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
};

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// An sRGB colour from a 0xRRGGBB value.
Rgba rgb(std::uint32_t hex, double alpha = 1);

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A font description with value semantics.
class Font {
 public:
  explicit Font(PangoFontDescription* owned) : desc_(owned) {}
  Font(const Font& other) : desc_(pango_font_description_copy(other.desc_)) {}
  Font& operator=(const Font& other) {
    if (this != &other) {
      pango_font_description_free(desc_);
      desc_ = pango_font_description_copy(other.desc_);
    }
    return *this;
  }
  ~Font() { pango_font_description_free(desc_); }
  const PangoFontDescription* desc() const { return desc_; }
  double size() const { return pango_font_description_get_size(desc_) / double(PANGO_SCALE); }
  std::string family() const { return pango_font_description_get_family(desc_); }
  PangoWeight weight() const { return pango_font_description_get_weight(desc_); }

 private:
  PangoFontDescription* desc_;
};

// A typeset block of text: broken into lines at a width, each line in a box
// of `lineHeight` points.
class Lines {
 public:
  // Lays the text out with the font at `width` (at least 1 point); every line
  // takes at least one character. `tracking` adds that fraction of the font
  // size between letters.
  Lines(std::string_view text, const Font& font, double width, double leading, double tracking = 0);

  std::size_t count() const;
  double lineHeight() const { return lineHeight_; }
  double height() const { return lineHeight_ * static_cast<double>(count()); }
  const Font& font() const { return font_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  // The widest line's ink-free advance width, in points.
  double width() const;

  // Draws every line from `top` downwards, each centred vertically in its box.
  void draw(cairo_t* cr, double left, double top, Rgba colour) const;

 private:
  struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
  };
  std::shared_ptr<PangoLayout> layout_;
  Font font_;
  double lineHeight_ = 0;
  double ascent_ = 0;
  double descent_ = 0;
};

namespace BookCover {

enum class Weight { regular, medium, semibold };

struct ShadowRoom {
  double side, top, bottom;
};
inline ShadowRoom shadowRoom(double faceHeight) { return {0.035 * faceHeight, 0.02 * faceHeight, 0.055 * faceHeight}; }

// FNV-1a (32-bit) of the id's UTF-8 bytes, modulo the palette's size.
int colourIndex(std::string_view bookId);
// The title's size in units of a hundredth of the face width, by its length in
// Unicode scalars.
double titleSize(std::string_view title);
std::size_t scalarCount(std::string_view utf8);
// The first `scalars` Unicode scalars of a UTF-8 text (all of it when shorter).
std::string_view visiblePrefix(std::string_view utf8, std::size_t scalars);

Font titleFont(double size);
Font serifFont(double size);
Font uiFont(double size, Weight weight);

// The authors joined with ", " and upper-cased by the rules of `language`.
std::string authorsLine(const FennBook& book);
std::string upperCase(std::string_view text, std::string_view language);

// Decodes a cover into a bitmap large enough to fill `fillWidth` x
// `fillHeight` pixels (never larger than the image itself), or nothing when it
// cannot or may not be decoded.
Surface image(const Cover& cover, double fillWidth, double fillHeight);
Surface svgImage(std::span<const std::uint8_t> bytes, double fillWidth, double fillHeight);

// The pixel size an image header declares (PNG or JPEG), read without decoding.
bool headerSize(const Cover& cover, std::uint32_t& width, std::uint32_t& height);

void facePath(cairo_t* cr, const Rect& rect);
void drawBook(const FennBook& book, cairo_surface_t* image, cairo_t* cr, const Rect& face);
void drawFace(const FennBook& book, cairo_surface_t* image, cairo_t* cr, const Rect& rect);
void drawTypeset(const FennBook& book, cairo_t* cr, const Rect& rect);

// The largest scale of the user-to-device transform, at least `floor`.
double deviceScale(cairo_t* cr, double floor);

// Layout measures of a typeset cover: the fitting scale, the title's font
// size in points, and where the text column, the rule and the authors sit.
struct TypesetFit {
  double scale = 1;
  double titlePoints = 0;
  int tries = 0;
  double columnLeft = 0, columnTop = 0, columnBottom = 0;
  double titleHeight = 0;
  double ruleTop = 0, ruleWidth = 0, lineWidth = 0;
  double authorsTop = 0;
};
TypesetFit fitTypeset(const FennBook& book, const Rect& rect);

}  // namespace BookCover
}  // namespace fennql
