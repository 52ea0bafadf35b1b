/*
 * Tests the cover drawing end to end: palette choice, title size steps and fitting, pixel checks
 * on typeset covers and thumbnails, image decoding limits, SVG covers, upper-casing, line
 * breaking, speed and device scale. The helpers in the anonymous namespace build PNG inputs,
 * either drawn with cairo in colour bands or assembled by hand with zlib as 1-bit images. They
 * also read unpremultiplied pixels back from image surfaces. Each pixel check compares against an
 * expected Rgba colour within a tolerance on the 0–255 scale and requires full opacity.
 */
#include "book_cover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>
#include <zlib.h>

#include "providers.h"

using namespace fennql;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Channels are on the 0–255 scale and already unpremultiplied; a is the raw alpha byte.
struct Pixel {
  int r, g, b, a;
};

// Reads one pixel of a 32-bit cairo image surface, truncating the coordinates to whole pixels. The
// flush makes pending drawing visible in memory first.
Pixel pixelAt(cairo_surface_t* s, double x, double y) {
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  const auto* row = cairo_image_surface_get_data(s) + static_cast<int>(y) * stride;
  // Each pixel is one native-endian 32-bit word with alpha in the top byte and red, green and blue
  // below it.
  const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(x)];
  const int a = v >> 24;
  // Cairo stores premultiplied colour, so each channel is divided back by alpha, rounded to
  // nearest. For example, a = 128 and c = 64 give (16320 + 64) / 128 = 128. Fully transparent
  // pixels report black.
  const auto unpremultiply = [a](int c) { return a == 0 ? 0 : (c * 255 + a / 2) / a; };
  return {unpremultiply((v >> 16) & 0xFF), unpremultiply((v >> 8) & 0xFF), unpremultiply(v & 0xFF), a};
}

::testing::AssertionResult near(Pixel p, Rgba expected, int tolerance = 2) {
  const int r = static_cast<int>(std::lround(expected.r * 255));
  const int g = static_cast<int>(std::lround(expected.g * 255));
  const int b = static_cast<int>(std::lround(expected.b * 255));
  if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance && p.a == 255)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << p.r << ", " << p.g << ", " << p.b << ", alpha " << p.a
                                       << ") is not (" << r << ", " << g << ", " << b << ")";
}

// Composites an opaque colour at the given alpha over another opaque colour. For example, a top of
// 1.0 at 0.7 over 0.2 gives 0.76 per channel; the result is opaque.
Rgba blend(Rgba top, double alpha, Rgba under) {
  return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
          top.b * alpha + under.b * (1 - alpha), 1};
}

// Write callback for cairo's PNG stream: the closure is the Bytes buffer being filled, and each
// chunk of output is appended to it.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG of vertical bands of the given colours, drawn with cairo.
Bytes bandedPng(int width, int height, const std::vector<std::uint32_t>& bands) {
  // RGB24 makes the PNG opaque, so decoded covers have no transparency to blend.
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  cairo_t* cr = cairo_create(s.get());
  // Bands may have fractional widths, for example 1000 / 3 ≈ 333.3 pixels; cairo antialiases the
  // shared edges.
  const double bandWidth = double(width) / bands.size();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Rgba c = rgb(bands[i]);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, i * bandWidth, 0, bandWidth, height);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  Bytes out;
  cairo_surface_write_to_png_stream(s.get(), appendBytes, &out);
  return out;
}

// Appends one PNG chunk: a big-endian length of the data alone, the four type letters, the data,
// then a CRC-32 over type and data but not the length.
void putChunk(Bytes& png, const char* type, const Bytes& data) {
  const auto be32 = [&](std::uint32_t v) {
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  be32(static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  // The global qualification picks zlib's three-argument crc32.
  be32(static_cast<std::uint32_t>(::crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A valid black 1-bit greyscale PNG of any size; large ones stay small.
Bytes blackPng(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  for (std::uint32_t v : {width, height})
    for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  // Bit depth 1, greyscale, standard compression and filter, no interlace.
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
  putChunk(png, "IHDR", ihdr);
  // Each scanline is a filter byte plus ceil(width / 8) bytes, all zero: filter None and black
  // pixels. For example, 9000 x 9000 gives 9000 rows of 1126 bytes, about 10 MB of zeros, which
  // deflate shrinks to a small IDAT.
  const Bytes raw(static_cast<std::size_t>(height) * (1 + (width + 7) / 8), 0);
  // compressBound gives the worst-case output size; compress then lowers size to the bytes
  // actually written.
  uLongf size = compressBound(raw.size());
  Bytes idat(size);
  compress(idat.data(), &size, raw.data(), raw.size());
  idat.resize(size);
  putChunk(png, "IDAT", idat);
  putChunk(png, "IEND", {});
  return png;
}

// A book with only id and title set; every other field keeps its default.
FennBook bookWith(std::string id, std::string title) {
  FennBook b;
  b.id = std::move(id);
  b.title = std::move(title);
  return b;
}

// Draws the book as the thumbnail program does, at 350 x 512.
Surface thumbnail(const FennBook& book) {
  // ARGB32 so the ground around the drawn book can be checked for transparency.
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 350, 512));
  cairo_t* cr = cairo_create(s.get());
  Thumbnail::draw(book, cr, Rect{0, 0, 350, 512});
  cairo_destroy(cr);
  return s;
}

// The thumbnail's face rectangle at 350 x 512.
Rect thumbnailFace() {
  // Recomputes where the thumbnail draws the face. The height comes from
  // Thumbnail::faceHeight(512) and the width is two thirds of it. The face is centred on x = 175
  // and its bottom sits 0.055 of its height above the canvas bottom. If the drawing's layout
  // changes, the tests below sample the wrong spots.
  const double f = Thumbnail::faceHeight(512);
  return Rect{175 - f / 3, 512 - 0.055 * f - f, f * 2 / 3, f};
}

}  // namespace

TEST(BookCover, ColourIndex) {
  // These pin both the id-to-index mapping and the palette entries, so changing either breaks
  // stored expectations.
  EXPECT_EQ(BookCover::colourIndex(""), 5);
  EXPECT_EQ(BookCover::palette[5], 0x3A3F4Bu);
  EXPECT_EQ(BookCover::colourIndex("a"), 4);
  EXPECT_EQ(BookCover::palette[4], 0x7A5512u);
  EXPECT_EQ(BookCover::colourIndex("book"), 0);
  EXPECT_EQ(BookCover::palette[0], 0x24578Au);
}

// Steps: up to 14 characters gives 15, 15 to 32 gives 12, 33 to 64 gives 9.5, and 65 or more gives
// 7.5. Length counts scalars, so a combining accent adds one.
TEST(BookCover, TitleSizeSteps) {
  const struct {
    std::string title;
    double size;
  } cases[] = {
      {std::string(14, 'x'), 15},
      {std::string(15, 'x'), 12},
      {std::string(32, 'x'), 12},
      {std::string(33, 'x'), 9.5},
      {std::string(64, 'x'), 9.5},
      {std::string(65, 'x'), 7.5},
      {std::string(13, 'x') + "\xC3\xA9", 15},   // é as one scalar: 14
      {std::string(13, 'x') + "e\xCC\x81", 12},  // e and a combining accent: 15
  };
  for (const auto& c : cases) EXPECT_EQ(BookCover::titleSize(c.title), c.size) << c.title;
}

TEST(BookCover, TitleIsSetAtItsStepAndShrinksOnlyWhenItMustFit) {
  const Rect face{0, 0, 400, 600};
  // The layout unit this test expects for a 400 x 600 face; title points are the step size times
  // u.
  const double u = 4;
  EXPECT_DOUBLE_EQ(BookCover::fitTypeset(bookWith("b", std::string(14, 'x')), face).titlePoints, 15 * u);
  // "Fifteen letters" is 15 characters, one past the first step, so 12 * u = 48 points.
  EXPECT_DOUBLE_EQ(BookCover::fitTypeset(bookWith("b", "Fifteen letters"), face).titlePoints, 12 * u);

  // A title that cannot fit is drawn at the tenth try's scale, 0.9^9.
  std::string endless;
  // About 5000 characters of words, which can never fit the face.
  for (int i = 0; i < 1000; ++i) endless += "word ";
  FennBook crowded = bookWith("b", endless);
  crowded.authors = {"A. Author"};
  const auto fit = BookCover::fitTypeset(crowded, face);
  EXPECT_EQ(fit.tries, 10);
  // Nine shrinks of 0.9 after the first try give about 0.387. The expected title is then 7.5 * 4 *
  // 0.387 ≈ 11.6 points.
  EXPECT_NEAR(fit.scale, std::pow(0.9, 9), 1e-12);
  EXPECT_NEAR(fit.titlePoints, 7.5 * u * std::pow(0.9, 9), 1.0 / 1024);  // font sizes are kept in 1/1024 points

  // Without authors the rule only has to stay 2u above the column's bottom.
  FennBook bare = bookWith("b", std::string(14, 'x'));
  const auto bareFit = BookCover::fitTypeset(bare, face);
  EXPECT_EQ(bareFit.tries, 1);
  // With no authors, the authors block has zero height and starts at the column's bottom.
  EXPECT_DOUBLE_EQ(bareFit.authorsTop, bareFit.columnBottom);
}

TEST(BookCover, TypesetCoverPixels) {
  FennBook book = bookWith("book", "Waves");
  book.subtitle = "An introduction";
  book.authors = {"Ada"};
  const Rgba face = rgb(BookCover::palette[0]);
  const Rgba ink = rgb(BookCover::ink);

  // Large enough that the rule is several pixels thick.
  const Rect r{0, 0, 1600, 2400};
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1600, 2400));
  cairo_t* cr = cairo_create(s.get());
  // The cover is drawn first and the fit computed separately. The samples rely on fitTypeset
  // yielding the geometry drawTypeset used.
  BookCover::drawTypeset(book, cr, r);
  cairo_destroy(cr);
  const auto fit = BookCover::fitTypeset(book, r);

  // The ground, right of the frame.
  EXPECT_TRUE(near(pixelAt(s.get(), r.maxX() - 3 * 16, r.midY()), face));
  // The rule: ink at 0.7 over the ground.
  ASSERT_GE(fit.lineWidth, 9.9);
  EXPECT_TRUE(near(pixelAt(s.get(), fit.columnLeft + fit.ruleWidth / 2, fit.ruleTop + fit.lineWidth / 2),
                   blend(ink, 0.7, face)));
  // The title's glyphs are solid ink somewhere in the title's box.
  bool inked = false;
  // Scans the title box, up to 600 pixels across, for any pixel within 1 of the ink; both loops
  // stop at the first one found.
  for (double y = fit.columnTop; y < fit.columnTop + fit.titleHeight && !inked; y += 1)
    for (double x = fit.columnLeft; x < fit.columnLeft + 600 && !inked; x += 1)
      inked = near(pixelAt(s.get(), x, y), ink, 1);
  EXPECT_TRUE(inked) << "no pixel of the title is in the cover ink";
  // Nothing is drawn between the rule and the authors.
  EXPECT_TRUE(near(pixelAt(s.get(), fit.columnLeft + 10, (fit.ruleTop + fit.authorsTop) / 2), face));
}

TEST(BookCover, ThumbnailIsABookOnATransparentGround) {
  // The id "a" maps to palette index 4, as the ColourIndex test pins.
  const Surface s = thumbnail(bookWith("a", "Short"));
  const Rect f = thumbnailFace();
  EXPECT_EQ(pixelAt(s.get(), 1, 1).a, 0);  // clear corner
  EXPECT_EQ(pixelAt(s.get(), 349, 1).a, 0);
  // Four pixels below the face the shadow must be partly, not fully, opaque.
  const Pixel shadow = pixelAt(s.get(), f.midX(), f.bottom() + 4);  // the shadow under the face
  EXPECT_GT(shadow.a, 10);
  EXPECT_LT(shadow.a, 200);
  // Sampled 3% of the face width inside its right edge.
  EXPECT_TRUE(near(pixelAt(s.get(), f.maxX() - 3 * f.width / 100, f.midY()), rgb(BookCover::palette[4])));
  // The spine edge is darker than the ground.
  const Pixel spine = pixelAt(s.get(), f.minX() + 2, f.midY());
  const Pixel ground = pixelAt(s.get(), f.maxX() - 3 * f.width / 100, f.midY());
  // Compares summed channels, so any darkening of the spine passes.
  EXPECT_LT(spine.r + spine.g + spine.b, ground.r + ground.g + ground.b);
}

TEST(BookCover, ImageCoverFillsTheFace) {
  FennBook book = bookWith("book", "Pictured");
  // 30 x 45 is the face's 2:3 shape, so the image fills it without cropping.
  book.cover = Cover{bandedPng(30, 45, {0xCC2222}), "png"};
  const Surface s = thumbnail(book);
  const Rect f = thumbnailFace();
  EXPECT_TRUE(near(pixelAt(s.get(), f.maxX() - 10, f.midY()), rgb(0xCC2222)));
  EXPECT_TRUE(near(pixelAt(s.get(), f.midX(), f.top() + 10), rgb(0xCC2222)));
}

TEST(BookCover, WideCoverIsCutAtBothSides) {
  // 1000 x 500 in three bands: only the middle band shows on a 2:3 face.
  const Cover cover{bandedPng(1000, 500, {0xFF0000, 0x00AA00, 0x0000FF}), "png"};
  // Scaling 1000 x 500 to a height of 300 gives 600 x 300. The 200-wide face shows the middle 200
  // pixels, source x 333 to 667, exactly the middle band.
  const Surface decoded = BookCover::image(cover, 200, 300);
  ASSERT_TRUE(decoded);
  // Enough to fill 300 pixels of height, no more.
  EXPECT_EQ(cairo_image_surface_get_width(decoded.get()), 600);
  EXPECT_EQ(cairo_image_surface_get_height(decoded.get()), 300);

  FennBook book = bookWith("book", "Wide");
  book.cover = cover;
  const Surface s = thumbnail(book);
  const Rect f = thumbnailFace();
  // The samples stay inside the face; tolerance 3 allows for the resampled band edges.
  for (double x : {f.minX() + 0.1 * f.width, f.midX(), f.maxX() - 4})
    EXPECT_TRUE(near(pixelAt(s.get(), x, f.midY()), rgb(0x00AA00), 3)) << "at x " << x;
}

TEST(BookCover, ImageIsNeverDecodedLargerThanItIs) {
  const Cover cover{bandedPng(40, 60, {0x112233}), "png"};
  const Surface decoded = BookCover::image(cover, 400, 600);
  ASSERT_TRUE(decoded);
  // A 400 x 600 request leaves the 40 x 60 image at its own size rather than upscaling.
  EXPECT_EQ(cairo_image_surface_get_width(decoded.get()), 40);
  // A target under one pixel wide gives nothing.
  EXPECT_FALSE(BookCover::image(cover, 0.5, 600));
}

TEST(BookCover, OversizedCoverFallsBackToTheTypesetFace) {
  const Cover small{blackPng(30, 45), "png"};
  // Proves the hand-built PNG is decodable, so the refusal of the 9000 x 9000 one comes from its
  // size alone.
  ASSERT_TRUE(BookCover::image(small, 30, 45)) << "the crafted PNG does not decode";
  const Cover huge{blackPng(9000, 9000), "png"};
  EXPECT_FALSE(BookCover::image(huge, 200, 300));

  FennBook book = bookWith("book", "Huge");
  book.cover = huge;
  const Surface s = thumbnail(book);
  const Rect f = thumbnailFace();
  // With the image refused, the typeset face is drawn instead, in palette 0 for the id "book".
  EXPECT_TRUE(near(pixelAt(s.get(), f.maxX() - 3 * f.width / 100, f.midY()), rgb(BookCover::palette[0])));
}

TEST(BookCover, DamagedOrMislabelledCoversGiveNothing) {
  // PNG bytes labelled as JPEG give nothing.
  EXPECT_FALSE(BookCover::image(Cover{bandedPng(10, 10, {0}), "jpeg"}, 10, 10));
  Bytes damaged = bandedPng(100, 100, {0x123456, 0x654321});
  // The XOR leaves the last 12 bytes, the IEND chunk, intact.
  for (std::size_t i = 45; i < damaged.size() - 12; ++i) damaged[i] ^= 0x5A;  // IDAT and its CRC
  EXPECT_FALSE(BookCover::image(Cover{damaged, "png"}, 10, 10));
  // The JPEG markers alone, with no image data, give nothing.
  EXPECT_FALSE(BookCover::image(Cover{{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, "jpeg"}, 10, 10));
}

TEST(BookCover, JpegOrientationIsApplied) {
  // A 200 x 100 JPEG with an EXIF orientation of 6 (rotate 90 degrees) decodes as 100 x 200.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 200, 100);
  gdk_pixbuf_fill(pixbuf, 0x3366CCFF);
  gchar* buffer = nullptr;
  gsize length = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "jpeg", nullptr, nullptr));
  g_object_unref(pixbuf);
  Bytes jpeg(buffer, buffer + length);
  g_free(buffer);
  const Bytes exif = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,                 // APP1, Exif
                      'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,                          // TIFF header
                      0x00, 0x01,                                                              // one entry
                      0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00,  // orientation 6
                      0x00, 0x00, 0x00, 0x00};
  jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
  // The 1000 x 1000 bound is large enough that only the rotation changes the size.
  const Surface upright = BookCover::image(Cover{jpeg, "jpeg"}, 1000, 1000);
  ASSERT_TRUE(upright);
  EXPECT_EQ(cairo_image_surface_get_width(upright.get()), 100);
  EXPECT_EQ(cairo_image_surface_get_height(upright.get()), 200);
}

TEST(BookCover, SvgCovers) {
  const auto svg = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  // A sized SVG is rendered at the requested 200 x 300, ten times its own size.
  const Surface sized = BookCover::svgImage(svg("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='30'><rect "
                                                "width='20' height='30' fill='#0a0'/></svg>"),
                                            200, 300);
  ASSERT_TRUE(sized);
  EXPECT_EQ(cairo_image_surface_get_width(sized.get()), 200);
  EXPECT_EQ(cairo_image_surface_get_height(sized.get()), 300);
  EXPECT_TRUE(near(pixelAt(sized.get(), 100, 150), rgb(0x00AA00)));

  const Surface boxed = BookCover::svgImage(svg("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 3'/>"), 20, 30);
  ASSERT_TRUE(boxed);
  EXPECT_EQ(cairo_image_surface_get_width(boxed.get()), 20);

  // An SVG with neither a size nor a viewBox gives nothing, as does an unterminated tag.
  EXPECT_FALSE(BookCover::svgImage(svg("<svg xmlns='http://www.w3.org/2000/svg'/>"), 20, 30));
  EXPECT_FALSE(BookCover::svgImage(svg("<svg xmlns='http://www.w3.org/2000/svg' width='20'"), 20, 30));
}

TEST(BookCover, SvgCoverCannotReachOtherFiles) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs from sharing the file.
  const fs::path red = fs::temp_directory_path() / ("fennql-red-" + std::to_string(::getpid()) + ".png");
  const Bytes png = bandedPng(10, 10, {0xFF0000});
  std::ofstream(red, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  const std::string text =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' height='10'>"
      "<rect width='10' height='10' fill='#fff'/>"
      "<image width='10' height='10' xlink:href='file://" +
      red.string() + "'/></svg>";
  const Surface s = BookCover::svgImage(Bytes(text.begin(), text.end()), 10, 10);
  // Removed before the assertion, so the file is deleted even when rendering fails.
  fs::remove(red);
  ASSERT_TRUE(s);
  // White at the centre means the external file was not drawn.
  EXPECT_TRUE(near(pixelAt(s.get(), 5, 5), rgb(0xFFFFFF)));
}

TEST(BookCover, AuthorsAreUpperCasedByTheBooksLanguage) {
  // Case mapping follows the language: Turkish gives a dotted capital I, English a plain I, and
  // German expands the sharp s to SS.
  EXPECT_EQ(BookCover::upperCase("istanbul", "tr"), "\xC4\xB0STANBUL");
  EXPECT_EQ(BookCover::upperCase("istanbul", "en"), "ISTANBUL");
  EXPECT_EQ(BookCover::upperCase("stra\xC3\x9F"
                                 "e",
                                 "de"),
            "STRASSE");
  EXPECT_EQ(BookCover::upperCase("\xD1\x96\xD0\xB2\xD0\xB0\xD0\xBD", ""), "\xD0\x86\xD0\x92\xD0\x90\xD0\x9D");
  FennBook book = bookWith("b", "T");
  book.authors = {"Ada Lovelace", "grace hopper"};
  // Each author is upper-cased and the names are joined with a comma and space.
  EXPECT_EQ(BookCover::authorsLine(book), "ADA LOVELACE, GRACE HOPPER");
}

TEST(Lines, BreaksAtTheWidthAndKeepsOneCharacterPerLine) {
  const Font font = BookCover::serifFont(20);
  const Lines one("Hello", font, 1000, 1.5);
  EXPECT_EQ(one.count(), 1u);
  EXPECT_DOUBLE_EQ(one.lineHeight(), 30);
  EXPECT_DOUBLE_EQ(one.height(), 30);
  // A zero width still places one character per line instead of producing empty lines.
  const Lines narrow("abc", font, 0, 1.2);
  EXPECT_EQ(narrow.count(), 3u);
  const Lines words("one two three four five six seven", font, 120, 1.2);
  EXPECT_GT(words.count(), 2u);
  // Half a unit of slack for rounding in measured widths.
  EXPECT_LE(words.width(), 120.5);
  // Tracking widens the line.
  EXPECT_GT(Lines("ABCDEFGH", font, 1000, 1, 0.06).width(), Lines("ABCDEFGH", font, 1000, 1).width() + 5);
}

TEST(BookCover, VisiblePrefixCountsScalars) {
  EXPECT_EQ(BookCover::visiblePrefix("abc", 5), "abc");
  EXPECT_EQ(BookCover::visiblePrefix("abc", 2), "ab");
  // The count is in scalars: the three multi-byte scalars are kept whole and the trailing x is
  // dropped.
  EXPECT_EQ(BookCover::visiblePrefix("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x96x", 3),
            "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x96");
  EXPECT_EQ(BookCover::visiblePrefix("", 0), "");
}

TEST(BookCover, MegabytesOfTitleAreDrawnQuickly) {
  // Random words wrap like prose; laid out whole they would take minutes.
  std::string text;
  // A fixed seed with the classic rand linear congruential constants gives the same text every
  // run.
  std::uint32_t seed = 1;
  while (text.size() < 3000000) {
    seed = seed * 1103515245u + 12345u;
    // Each word is 2 to 9 copies of one letter, so wrapping behaves like prose.
    text += std::string(2 + (seed >> 16) % 8, static_cast<char>('a' + (seed >> 8) % 26));
    text += ' ';
  }
  FennBook book = bookWith("b", text);
  book.subtitle = text;
  book.authors = {text};
  book.description = text;
  const auto start = std::chrono::steady_clock::now();
  const auto fit = BookCover::fitTypeset(book, Rect{0, 0, 240, 360});
  // Even with megabytes of text, fitting stops at its tenth try.
  EXPECT_EQ(fit.tries, 10);
  thumbnail(book);
  const PreviewPage page(book);
  EXPECT_GT(page.height(), 14400);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The limit covers fitting, the thumbnail and the preview page together.
  EXPECT_LT(seconds, 30);
}

TEST(BookCover, CoversAreDecodedForTheDeviceScale) {
  // A stripe pattern finer than the face at 1x: drawn at 2x, the stripes
  // survive only if the cover was decoded at twice the face's size.
  const int w = 2 * 120, h = 2 * 180;
  // Single-pixel black and white columns, 240 x 360.
  Surface stripes(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  cairo_t* paint = cairo_create(stripes.get());
  for (int x = 0; x < w; ++x) {
    cairo_set_source_rgb(paint, x % 2 ? 1 : 0, x % 2 ? 1 : 0, x % 2 ? 1 : 0);
    cairo_rectangle(paint, x, 0, 1, h);
    cairo_fill(paint);
  }
  cairo_destroy(paint);
  Bytes png;
  cairo_surface_write_to_png_stream(stripes.get(), appendBytes, &png);
  FennBook book = bookWith("b", "Stripes");
  book.cover = Cover{png, "png"};

  // Draws the thumbnail into a 200 x 193.5 box under a cairo scale. It returns the spread of red
  // values across 20 pixels of the centre row: high when the stripes survive, low when they blur
  // to grey.
  const auto contrastAt = [&](double scale) {
    const double height = 180 * 1.075;
    // Ceil covers the fractional height, for example 193.5 at 1x gives 194 rows.
    const int pw = static_cast<int>(std::ceil(200 * scale)), ph = static_cast<int>(std::ceil(height * scale));
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, scale, scale);
    // deviceScale must read the scale back from the context's transform.
    EXPECT_EQ(BookCover::deviceScale(cr, 1), scale);
    Thumbnail::draw(book, cr, Rect{0, 0, 200, height});
    cairo_destroy(cr);
    int lowest = 255, highest = 0;
    const double y = ph / 2.0;
    for (int x = pw / 2 - 10; x < pw / 2 + 10; ++x) {
      lowest = std::min(lowest, pixelAt(s.get(), x, y).r);
      highest = std::max(highest, pixelAt(s.get(), x, y).r);
    }
    return highest - lowest;
  };
  EXPECT_GT(contrastAt(2), 200);  // stripes resolved
  EXPECT_LT(contrastAt(1), 100);  // averaged to grey at 1x
}
