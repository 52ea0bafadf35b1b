/*
 * Renders book cover thumbnails with cairo, Pango, gdk-pixbuf and librsvg. PNG and JPEG covers are
 * sized from their headers and refused when too large before decoding; then they, or an SVG cover,
 * are decoded into a surface scaled to cover the target area. drawBook paints two blurred drop
 * shadows from the face's silhouette, then a grey face and the cover clipped to the rounded face
 * shape, then an outline. When there is no image, drawFace typesets the face instead: a palette
 * colour chosen by hashing the book id, a frame, and title, subtitle, rule and authors, shrunk
 * step by step by fit until they stop overlapping. Lines wraps and draws text with fixed line
 * spacing, using one unhinted Pango context per thread so that sizes scale exactly.
 */
#include "book_cover.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace fennql {

// `hex` is 0xRRGGBB; each channel is divided by 255. Example: 0x808080 gives about 0.502 for r, g
// and b.
Rgba rgb(std::uint32_t hex, double alpha) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

namespace {

void setColour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// One layout context per thread: text is measured without hinting so that
// sizes scale exactly with the face, whatever the target's resolution.
PangoContext* layoutContext() {
  // Built once per thread on first use, because Pango contexts are not shared across threads.
  // Hinting and glyph rounding are off, so text measures scale linearly with size.
  thread_local PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    return ctx;
  }();
  return context;
}

Font makeFont(const char* family, double size, PangoWeight weight) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family);
  pango_font_description_set_weight(d, weight);
  // Sizes are clamped to at least 0.01 so that a zero or negative request still gives a valid
  // font. The absolute size is in Pango units.
  pango_font_description_set_absolute_size(d, std::max(size, 0.01) * PANGO_SCALE);
  return Font(d);
}

// Three box blurs in each direction approximate a Gaussian of deviation sigma.
// Reads n values `step` apart and writes them contiguously to `out`.
void boxBlurLine(const std::uint8_t* in, int step, std::uint8_t* out, int n, int radius) {
  if (radius <= 0) {
    for (int i = 0; i < n; ++i) out[i] = in[static_cast<std::ptrdiff_t>(i) * step];
    return;
  }
  // The running sum starts over [0, radius], as though the values before the line were zero. Each
  // output adds the value entering at i+radius+1 and drops the value leaving at i-radius. Values
  // outside the line count as zero, but the divisor is always the full window, so edges fade.
  // Adding window/2 rounds to nearest.
  const int window = 2 * radius + 1;
  int sum = 0;
  for (int i = 0; i <= radius && i < n; ++i) sum += in[static_cast<std::ptrdiff_t>(i) * step];
  for (int i = 0; i < n; ++i) {
    out[i] = static_cast<std::uint8_t>((sum + window / 2) / window);
    const int add = i + radius + 1;
    const int drop = i - radius;
    if (add < n) sum += in[static_cast<std::ptrdiff_t>(add) * step];
    if (drop >= 0) sum -= in[static_cast<std::ptrdiff_t>(drop) * step];
  }
}

void gaussianBlurA8(cairo_surface_t* surface, double sigma) {
  // Below a quarter pixel the blur is skipped as invisible.
  if (sigma < 0.25) return;
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint8_t* data = cairo_image_surface_get_data(surface);
  // Box sizes for three passes (the usual "boxes for Gauss" split).
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
  const int useLower = static_cast<int>(std::lround(m));
  // One scratch line sized for the longer side serves both the row passes and the column passes.
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(std::max(w, h)));
  for (int pass = 0; pass < 3; ++pass) {
    const int radius = ((pass < useLower ? lower : upper) - 1) / 2;
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
      boxBlurLine(row, 1, scratch.data(), w, radius);
      std::copy(scratch.begin(), scratch.begin() + w, row);
    }
    for (int x = 0; x < w; ++x) {
      std::uint8_t* col = data + x;
      boxBlurLine(col, stride, scratch.data(), h, radius);
      for (int y = 0; y < h; ++y) col[static_cast<std::ptrdiff_t>(y) * stride] = scratch[static_cast<std::size_t>(y)];
    }
  }
  cairo_surface_mark_dirty(surface);
}

// Paints the blurred silhouette of the face, moved by (dx, dy), in `colour`.
void paintShadow(cairo_t* cr, const Rect& face, double dx, double dy, double blur, Rgba colour) {
  const double k = BookCover::deviceScale(cr, 1);
  const double sigma = blur / 2;
  // The margin of 3σ+2 leaves room for the blur's tail, so it is not cut off at the mask's edge.
  const double margin = std::ceil(3 * sigma + 2);
  const Rect box{face.x + dx - margin, face.y + dy - margin, face.width + 2 * margin, face.height + 2 * margin};
  const int pw = static_cast<int>(std::ceil(box.width * k));
  const int ph = static_cast<int>(std::ceil(box.height * k));
  // Empty or too-large masks are skipped; 32767 is cairo's largest image side.
  if (pw <= 0 || ph <= 0 || pw > 32767 || ph > 32767) return;
  Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, pw, ph));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
  {
    cairo_t* m = cairo_create(mask.get());
    cairo_scale(m, k, k);
    // The mask is drawn at device resolution k. The face is offset so that the box's corner lands
    // at the mask's origin.
    cairo_translate(m, dx - box.x, dy - box.y);
    BookCover::facePath(m, face);
    cairo_fill(m);
    cairo_destroy(m);
  }
  gaussianBlurA8(mask.get(), sigma * k);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask.get());
  cairo_matrix_t matrix;
  // The pattern matrix maps user space back into mask pixels: scale by k after moving the box
  // corner to the origin.
  cairo_matrix_init_scale(&matrix, k, k);
  cairo_matrix_translate(&matrix, -box.x, -box.y);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_save(cr);
  setColour(cr, colour);
  cairo_mask(cr, pattern);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
}

Surface surfaceFromPixbuf(GdkPixbuf* pixbuf) {
  const int w = gdk_pixbuf_get_width(pixbuf);
  const int h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) return nullptr;
  Surface surface(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  const int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
  std::uint8_t* dst = cairo_image_surface_get_data(surface.get());
  const int dstStride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < h; ++y) {
    const guchar* s = src + static_cast<std::ptrdiff_t>(y) * srcStride;
    auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstStride);
    for (int x = 0; x < w; ++x, s += channels) {
      // Cairo's ARGB32 stores premultiplied channels in one native 32-bit word. Example: a=128,
      // r=255 gives (255·128+127)/255 = 128.
      std::uint32_t r = s[0], g = s[1], b = s[2], a = alpha ? s[3] : 255;
      if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

struct PixbufRequest {
  double fillWidth, fillHeight;
  bool refused = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* request = static_cast<PixbufRequest*>(data);
  // Dimensions that are not positive, or that exceed the pixel limit, mark the request refused;
  // image() then discards whatever the loader produced.
  if (width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > ThumbnailLimits::maxCoverPixels) {
    request->refused = true;
    return;
  }
  const double longSide = std::max(width, height);
  // The loader is asked for the smallest size that still covers both fill sides, keeping the
  // aspect ratio, and never upscales. Example: 2000×3000 into 300×400: max(0.15, 0.133)·3000 =
  // 450, so the image is decoded at 300×450.
  const double wanted = std::ceil(std::max(request->fillWidth / width, request->fillHeight / height) * longSide);
  const double m = std::min(wanted, longSide);
  if (m >= longSide) return;
  const double factor = m / longSide;
  const int w = std::max(1, static_cast<int>(std::lround(width * factor)));
  const int h = std::max(1, static_cast<int>(std::lround(height * factor)));
  gdk_pixbuf_loader_set_size(loader, width >= height ? static_cast<int>(m) : w,
                             height > width ? static_cast<int>(m) : h);
}

// Big-endian reads used by headerSize.
std::uint32_t be16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t be32(const std::uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

}  // namespace

// ---- Lines ------------------------------------------------------------------

Lines::Lines(std::string_view text, const Font& font, double width, double leading, double tracking) : font_(font) {
  // Wraps at `width` by word, breaking inside a word only when one word is too long.
  PangoContext* ctx = layoutContext();
  PangoLayout* layout = pango_layout_new(ctx);
  layout_.reset(layout, LayoutDeleter{});
  pango_layout_set_font_description(layout, font.desc());
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_width(layout, static_cast<int>(std::max(1.0, width) * PANGO_SCALE));
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (tracking != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    // Tracking is a fraction of the font size. Example: 0.06 at 20 px is 1.2 px of letter spacing,
    // given in Pango units.
    pango_attr_list_insert(
        attrs, pango_attr_letter_spacing_new(static_cast<int>(std::lround(tracking * font.size() * PANGO_SCALE))));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  PangoFontMetrics* metrics = pango_context_get_metrics(ctx, font.desc(), nullptr);
  ascent_ = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
  descent_ = pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
  pango_font_metrics_unref(metrics);
  // Lines are spaced by `leading` times the size, not by the font's own line gap. Example: 1.12 at
  // 20 px gives 22.4 px.
  lineHeight_ = leading * font.size();
}

std::size_t Lines::count() const { return static_cast<std::size_t>(pango_layout_get_line_count(layout_.get())); }

double Lines::width() const {
  PangoRectangle logical;
  pango_layout_get_extents(layout_.get(), nullptr, &logical);
  return logical.width / double(PANGO_SCALE);
}

void Lines::draw(cairo_t* cr, double left, double top, Rgba colour) const {
  cairo_save(cr);
  setColour(cr, colour);
  // Each line box is `lineHeight_` tall, and the font's ascent+descent is centred inside it.
  // Example: 22.4 box, ascent 18 and descent 5 give a centring of -0.3, so the baseline sits at
  // top-0.3+18.
  const double centring = (lineHeight_ - (ascent_ + descent_)) / 2;
  const int n = pango_layout_get_line_count(layout_.get());
  for (int i = 0; i < n; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_.get(), i);
    cairo_move_to(cr, left, top + i * lineHeight_ + centring + ascent_);
    pango_cairo_show_layout_line(cr, line);
  }
  cairo_restore(cr);
}

namespace BookCover {

int colourIndex(std::string_view bookId) {
  // 32-bit FNV-1a over the id's bytes, so a book always gets the same palette colour.
  std::uint32_t hash = 2166136261u;
  for (char c : bookId) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash % palette.size());
}

std::string_view visiblePrefix(std::string_view utf8, std::size_t scalars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Counts lead bytes (those not of the form 10xxxxxx) and cuts just before lead number
    // `scalars`+1. Example: "héllo" with 2 gives "hé". Strings that are short enough come back
    // whole.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && seen++ == scalars) return utf8.substr(0, i);
  }
  return utf8;
}

std::size_t scalarCount(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

double titleSize(std::string_view title) {
  const std::size_t n = scalarCount(title);
  // Picks the first row whose `upTo` covers the title's length. Longer titles take the last row.
  for (const TitleSize& row : titleSizes)
    if (n <= row.upTo) return row.size;
  return titleSizes.back().size;
}

// Fontconfig resolves the generic families to the installed serif and sans
// faces; it falls back on its own when a weight is missing.
Font titleFont(double size) { return makeFont("serif", size, PANGO_WEIGHT_SEMIBOLD); }
Font serifFont(double size) { return makeFont("serif", size, PANGO_WEIGHT_NORMAL); }
Font uiFont(double size, Weight weight) {
  const PangoWeight w = weight == Weight::regular  ? PANGO_WEIGHT_NORMAL
                        : weight == Weight::medium ? PANGO_WEIGHT_MEDIUM
                                                   : PANGO_WEIGHT_SEMIBOLD;
  return makeFont("sans-serif", size, w);
}

std::string upperCase(std::string_view text, std::string_view language) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale =
      icu::Locale::forLanguageTag(icu::StringPiece(language.data(), static_cast<int32_t>(language.size())), status);
  // An unreadable language tag falls back to the root locale, so case mapping still works without
  // language-specific rules.
  if (U_FAILURE(status)) locale = icu::Locale::getRoot();
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toUpper(locale);
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string authorsLine(const FennBook& book) {
  std::string joined;
  for (std::size_t i = 0; i < book.authors.size(); ++i) {
    if (i) joined += ", ";
    joined += book.authors[i];
  }
  return upperCase(joined, book.language);
}

double deviceScale(cairo_t* cr, double floor) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Only the diagonal of the matrix is read: the larger absolute axis scale, and never less than
  // `floor`.
  return std::max({floor, std::fabs(m.xx), std::fabs(m.yy)});
}

bool headerSize(const Cover& cover, std::uint32_t& width, std::uint32_t& height) {
  const auto& b = cover.bytes;
  if (cover.kind == "png") {
    // The IHDR chunk comes first: length, "IHDR", width, height.
    if (b.size() < 24 || std::string_view(reinterpret_cast<const char*>(b.data()) + 12, 4) != "IHDR") return false;
    width = be32(b.data() + 16);
    height = be32(b.data() + 20);
    return true;
  }
  if (cover.kind == "jpeg") {
    // Scanning starts past the two-byte start-of-image marker. Each segment is 0xFF, a marker
    // byte, then a two-byte length that counts itself.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
      if (b[i] != 0xFF) return false;
      const std::uint8_t marker = b[i + 1];
      if (marker == 0xFF) {  // fill byte
        ++i;
        continue;
      }
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
        i += 2;
        continue;
      }
      const std::uint32_t length = be16(b.data() + i + 2);
      if (length < 2) return false;
      // Start-of-frame markers are C0–CF except C4, C8 and CC. Their header holds the length, one
      // precision byte, then height at i+5 and width at i+7.
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (i + 9 > b.size()) return false;
        height = be16(b.data() + i + 5);
        width = be16(b.data() + i + 7);
        return true;
      }
      if (marker == 0xDA || marker == 0xD9) return false;  // scan or end before any frame
      i += 2 + length;
    }
  }
  return false;
}

Surface image(const Cover& cover, double fillWidth, double fillHeight) {
  if (fillWidth < 1 || fillHeight < 1) return nullptr;
  if (cover.kind == "svg") return svgImage(cover.bytes, fillWidth, fillHeight);
  if (cover.kind != "png" && cover.kind != "jpeg") return nullptr;
  if (!FennBook::looksLike(cover.kind, cover.bytes)) return nullptr;
  // Refuse an oversized image before the decoder allocates anything.
  std::uint32_t w = 0, h = 0;
  // Dividing the limit by h tests w·h against the limit without a multiplication that could
  // overflow.
  if (!headerSize(cover, w, h) || w == 0 || h == 0 || ThumbnailLimits::maxCoverPixels / h < w) return nullptr;

  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(cover.kind.c_str(), &error);
  if (!loader) {
    g_clear_error(&error);
    return nullptr;
  }
  PixbufRequest request{fillWidth, fillHeight};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &request);
  // Write and close are both needed: a decoder can fail at either step, and any failure or a
  // refusal discards the pixbuf.
  const bool written = gdk_pixbuf_loader_write(loader, cover.bytes.data(), cover.bytes.size(), &error);
  g_clear_error(&error);
  const bool closed = gdk_pixbuf_loader_close(loader, &error);
  g_clear_error(&error);
  Surface result;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (written && closed && pixbuf && !request.refused) {
    // Applies the EXIF orientation so that a rotated photo stands upright.
    GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pixbuf);
    if (oriented) {
      result = surfaceFromPixbuf(oriented);
      g_object_unref(oriented);
    }
  }
  g_object_unref(loader);
  return result;
}

Surface svgImage(std::span<const std::uint8_t> bytes, double fillWidth, double fillHeight) {
  if (fillWidth < 1 || fillHeight < 1) return nullptr;
  // Loaded from memory with no base file: the renderer then refuses every
  // external reference, so a cover cannot make us read other files.
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  g_object_unref(stream);
  if (!handle) {
    g_clear_error(&error);
    return nullptr;
  }
  double w = 0, h = 0;
  // Without a usable intrinsic size in pixels, the viewBox gives the proportions. An SVG without
  // either yields no image.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
    gboolean hasWidth, hasHeight, hasViewBox;
    RsvgLength width, height;
    RsvgRectangle viewBox;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    if (hasViewBox) {
      w = viewBox.width;
      h = viewBox.height;
    }
  }
  Surface result;
  if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
    // The larger of the two ratios makes the bitmap cover the whole fill area, cropping rather
    // than letterboxing, as the raster path does.
    const double scale = std::max(fillWidth / w, fillHeight / h);
    const double bw = std::ceil(w * scale);
    const double bh = std::ceil(h * scale);
    if (bw > 0 && bh > 0 && bw <= 32767 && bh <= 32767 &&
        bw * bh <= static_cast<double>(ThumbnailLimits::maxCoverPixels)) {
      Surface bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(bw), static_cast<int>(bh)));
      if (cairo_surface_status(bitmap.get()) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(bitmap.get());
        const RsvgRectangle viewport{0, 0, bw, bh};
        const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
        g_clear_error(&error);
        cairo_destroy(cr);
        if (drawn) result = std::move(bitmap);
      }
    }
  }
  g_object_unref(handle);
  return result;
}

void facePath(cairo_t* cr, const Rect& r) {
  // The spine side has small corners and the fore-edge side larger ones. Example: width 200 gives
  // radii of 3.8 and 7.5.
  const double spine = 0.019 * r.width;
  const double fore = 0.0375 * r.width;
  const double quarter = M_PI / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, r.minX() + spine, r.top());
  cairo_arc(cr, r.maxX() - fore, r.top() + fore, fore, -quarter, 0);
  cairo_arc(cr, r.maxX() - fore, r.bottom() - fore, fore, 0, quarter);
  cairo_arc(cr, r.minX() + spine, r.bottom() - spine, spine, quarter, 2 * quarter);
  cairo_arc(cr, r.minX() + spine, r.top() + spine, spine, 2 * quarter, 3 * quarter);
  cairo_close_path(cr);
}

void drawBook(const FennBook& book, cairo_surface_t* image, cairo_t* cr, const Rect& face) {
  const double h = face.height;
  // Two shadows, a close one and a wide soft one, both falling downwards.
  cairo_save(cr);
  // The close shadow is drawn first, then the wide soft one, both offset only downwards and in
  // proportion to the face height.
  paintShadow(cr, face, 0, 0.006 * h, 0.012 * h, Rgba{0, 0, 0, 0.18});
  paintShadow(cr, face, 0, 0.016 * h, 0.035 * h, Rgba{0, 0, 0, 0.32});
  facePath(cr, face);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The grey fill under the face shows through wherever the cover image is transparent.
  setColour(cr, rgb(0x808080));
  cairo_fill(cr);
  cairo_restore(cr);

  cairo_save(cr);
  facePath(cr, face);
  cairo_clip(cr);
  drawFace(book, image, cr, face);
  cairo_restore(cr);

  cairo_save(cr);
  facePath(cr, face);
  setColour(cr, Rgba{0, 0, 0, 0.16});
  // The outline is at least 0.5 wide so that it stays visible on small thumbnails.
  cairo_set_line_width(cr, std::max(0.003 * face.width, 0.5));
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawFace(const FennBook& book, cairo_surface_t* image, cairo_t* cr, const Rect& rect) {
  cairo_save(cr);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr);
  if (image) {
    const double iw = cairo_image_surface_get_width(image);
    const double ih = cairo_image_surface_get_height(image);
    // Scales by the larger ratio and centres the image, so it covers the face and its overflow is
    // clipped evenly on both sides.
    const double scale = std::max(rect.width / iw, rect.height / ih);
    cairo_save(cr);
    cairo_translate(cr, rect.midX(), rect.midY());
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, -iw / 2, -ih / 2);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
  } else {
    drawTypeset(book, cr, rect);
  }
  // The spine: dark at the very edge, a faint highlight, then nothing.
  cairo_pattern_t* spine = cairo_pattern_create_linear(rect.minX(), rect.midY(), rect.maxX(), rect.midY());
  cairo_pattern_add_color_stop_rgba(spine, 0, 0, 0, 0, 0.18);
  cairo_pattern_add_color_stop_rgba(spine, 0.03, 1, 1, 1, 0.1);
  cairo_pattern_add_color_stop_rgba(spine, 0.07, 1, 1, 1, 0);
  cairo_pattern_set_extend(spine, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, spine);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cr);
  cairo_pattern_destroy(spine);
  cairo_restore(cr);
}

namespace {

struct TypesetBlocks {
  // The scale used by the last try, and the try count, both reported by fitTypeset.
  double s = 1;
  int tries = 0;
  std::optional<Lines> title, subtitle, authors;
  double ruleTop = 0;     // y-down top edge of the rule
  double authorsTop = 0;  // y-down top of the authors block
};

// Column measures of a face, in y-down coordinates.
struct Column {
  double u, lw, left, width, top, bottom;
  Rect frame;
};

Column column(const Rect& r) {
  Column c{};
  // Every measure is in units of one hundredth of the face width. Example: width 300 gives u=3, a
  // line width of 1.875, a frame inset 27 on the left, 18 at the top and 18 on the right, and a
  // column 213 wide.
  c.u = r.width / 100;
  c.lw = std::max(0.5, r.width / 160);
  c.frame = Rect{r.x + 9 * c.u, r.y + 6 * c.u, r.width - 15 * c.u, r.height - 12 * c.u};
  c.left = c.frame.minX() + 7 * c.u;
  c.width = std::max(1.0, c.frame.width - 14 * c.u);
  c.top = c.frame.top() + 9 * c.u;
  c.bottom = c.frame.bottom() - 9 * c.u;
  return c;
}

// No face shows more than a few thousand characters of a block, even at the
// smallest size the fitting reaches, so the blocks are laid out from a prefix:
// a manifest of several megabytes of title must not cost a minute of layout.
constexpr std::size_t kCoverTextScalars = 10000;

TypesetBlocks fit(const FennBook& book, const Column& c) {
  const std::string authorsText = authorsLine(book);
  const std::string_view authors = visiblePrefix(authorsText, kCoverTextScalars);
  const std::string_view title = visiblePrefix(book.title, kCoverTextScalars);
  const std::optional<std::string_view> subtitle =
      book.subtitle ? std::optional(visiblePrefix(*book.subtitle, kCoverTextScalars)) : std::nullopt;
  TypesetBlocks b;
  double s = 1;
  // Up to ten tries, each 10% smaller than the one before. The tenth uses a scale of about 0.387
  // and is kept even if the blocks still overlap. The title is always set, which fitTypeset relies
  // on.
  for (int attempt = 1; attempt <= 10; ++attempt) {
    b.s = s;
    b.tries = attempt;
    // The size row comes from the full title's length, while only the prefix is laid out.
    b.title.emplace(title, titleFont(titleSize(book.title) * c.u * s), c.width, 1.12);
    double y = c.top + b.title->height();
    b.subtitle.reset();
    if (subtitle) {
      b.subtitle.emplace(*subtitle, uiFont(6.2 * c.u * s, Weight::medium), c.width, 1.25);
      y += 3.5 * c.u * s + b.subtitle->height();
    }
    b.authors.reset();
    if (!authors.empty()) b.authors.emplace(authors, uiFont(7 * c.u * s, Weight::medium), c.width, 1.3, 0.06);
    b.ruleTop = y + 7 * c.u * s;
    const double ruleBottom = b.ruleTop + c.lw;
    // Authors sit against the column's bottom, and everything else grows down from the top.
    b.authorsTop = c.bottom - (b.authors ? b.authors->height() : 0);
    // Fits when the rule's bottom is at least 2u above the authors' top.
    if (ruleBottom <= b.authorsTop - 2 * c.u) break;
    s *= 0.9;
  }
  return b;
}

}  // namespace

TypesetFit fitTypeset(const FennBook& book, const Rect& rect) {
  const Column c = column(rect);
  const TypesetBlocks b = fit(book, c);
  TypesetFit f;
  f.scale = b.s;
  f.titlePoints = b.title->font().size();
  f.tries = b.tries;
  f.columnLeft = c.left;
  f.columnTop = c.top;
  f.columnBottom = c.bottom;
  f.titleHeight = b.title->height();
  f.ruleTop = b.ruleTop;
  f.ruleWidth = 22 * c.u;
  f.lineWidth = c.lw;
  f.authorsTop = b.authorsTop;
  return f;
}

void drawTypeset(const FennBook& book, cairo_t* cr, const Rect& r) {
  const Column c = column(r);
  setColour(cr, rgb(palette[static_cast<std::size_t>(colourIndex(book.id))]));
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);

  cairo_save(cr);
  setColour(cr, rgb(ink, 0.35));
  cairo_set_line_width(cr, c.lw);
  // The rectangle is inset by half the line width, so the stroke stays inside the frame.
  cairo_rectangle(cr, c.frame.x + c.lw / 2, c.frame.y + c.lw / 2, c.frame.width - c.lw, c.frame.height - c.lw);
  cairo_stroke(cr);
  cairo_restore(cr);

  // Re-runs the same fitting that fitTypeset reports, so the drawn face and the reported measures
  // agree.
  const TypesetBlocks b = fit(book, c);
  b.title->draw(cr, c.left, c.top, rgb(ink));
  // The subtitle's top repeats fit's arithmetic: the title's height, then a gap of 3.5u at the
  // fitted scale.
  if (b.subtitle) b.subtitle->draw(cr, c.left, c.top + b.title->height() + 3.5 * c.u * b.s, rgb(ink, 0.9));
  setColour(cr, rgb(ink, 0.7));
  cairo_rectangle(cr, c.left, b.ruleTop, 22 * c.u, c.lw);
  cairo_fill(cr);
  if (b.authors) b.authors->draw(cr, c.left, b.authorsTop, rgb(ink, 0.9));
}

}  // namespace BookCover
}  // namespace fennql
