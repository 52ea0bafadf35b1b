/*
 * Holds the fixed table of save kinds and the rules built on it. kind_of normalises a MIME type
 * and finds its row, and check_bytes uses the row's Check to test the bytes by a signature, by
 * UTF-8 or by a strict JSON parse. panel_words cleans the page's percent-encoded words and falls
 * back to the row's English ones. file_name and pdf_file_name shape the proposed name from the
 * name the page sent. kind_of and row_of both match on the MIME string alone, and the first row
 * with that string wins.
 */
#include "documents/save_kinds.h"

#include <algorithm>
#include <array>

#include "base/json_read.h"
#include "base/text.h"
#include "library/library.h"

namespace fenn::documents {

namespace {

constexpr std::string_view kSpace = " \t\r\n\f\v";

std::string_view trim(std::string_view text) {
  // A text of only whitespace gives an empty view; otherwise both ends are cut, so " pdf\n"
  // becomes "pdf".
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  // Only A to Z are lowered; every other byte, including the bytes of UTF-8 sequences, passes
  // through unchanged.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return out;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

namespace save {

namespace {

enum class Check { Pdf, Png, Svg, Html, Json, Review };

struct Row {
  Kind kind;
  Check check;
};

const std::array<Row, 6> kKinds{{
    {{"application/pdf", "pdf", "PDF", "Export the print edition"}, Check::Pdf},
    {{"image/png", "png", "PNG image", "Save the picture"}, Check::Png},
    {{"image/svg+xml", "svg", "SVG image", "Save the picture"}, Check::Svg},
    {{"text/html", "html", "Web page", "Save the page"}, Check::Html},
    {{"application/json", "json", "JSON", "Save the file"}, Check::Json},
    {{"application/vnd.fennwold.review+json", "fennreview", "Fennwold review", "Save the review"}, Check::Review},
}};

bool valid_utf8(std::string_view text) { return utf8_lossy(text) == text; }

bool parses(std::string_view text) {
  try {
    parse_strict(text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool passes(Check check, std::string_view text) {
  switch (check) {
    case Check::Pdf:
      return print_edition::has_pdf_header({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    case Check::Png:
      // The eight-byte PNG signature must open the file.
      return text.size() >= 8 && text.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
    case Check::Svg:
      // An SVG needs only valid UTF-8 and an "<svg" somewhere in it; an HTML file needs only valid
      // UTF-8.
      return valid_utf8(text) && text.find("<svg") != std::string_view::npos;
    case Check::Html:
      return valid_utf8(text);
    case Check::Json:
      return parses(text);
    case Check::Review:
      return looks_like_review(text);
  }
  // Reached only for a Check value outside the listed cases.
  return false;
}

const Row* row_of(const Kind& kind) {
  for (const Row& row : kKinds) {
    if (row.kind.mime == kind.mime) return &row;
  }
  return nullptr;
}

}  // namespace

std::optional<Kind> kind_of(std::string_view type) {
  // Everything from the first ";" is dropped, then the rest is trimmed and ASCII-lowered: "
  // Image/PNG; charset=x" gives "image/png".
  const std::string bare = ascii_lower(trim(type.substr(0, type.find(';'))));
  if (bare.empty()) return std::nullopt;
  for (const Row& row : kKinds) {
    if (row.kind.mime == bare) return row.kind;
  }
  return std::nullopt;
}

std::optional<std::string> check_bytes(const Kind& kind, std::span<const std::uint8_t> bytes) {
  const Row* row = row_of(kind);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (row && passes(row->check, text)) return std::nullopt;
  // A kind missing from the table fails too, with the sentence built from its own label.
  return "this is not a " + std::string(kind.label) + " file; save it again from the reader";
}

bool looks_like_review(std::string_view text) {
  try {
    const auto value = parse_strict(text);
    // A parse error, or any other exception while looking, means the text is not a review.
    return value.is_object() && value.contains("format") && value["format"] == "fennreview";
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// Long enough for any language's title; a longer one is not a title, and the panel's own bar would cut it.
constexpr std::size_t kMaxPanelWordBytes = 200;

// The page's percent-encoded text as one clean line, or nothing when nothing usable is left.
std::optional<std::string> panel_word(std::optional<std::string_view> sent) {
  if (!sent) return std::nullopt;
  std::string line;
  // Percent-decoding and the lossy UTF-8 repair run before the control-character scan, so an
  // encoded newline such as "%0A" also becomes a space.
  for (unsigned char c : utf8_lossy(percent_decode(*sent))) {
    if (c < 0x20 || c == 0x7f) c = ' ';
    line += static_cast<char>(c);
  }
  std::string_view kept = trim(line);
  // A text over 200 bytes is dropped whole rather than cut, and the kind's English word is used
  // instead.
  if (kept.empty() || kept.size() > kMaxPanelWordBytes) return std::nullopt;
  return std::string(kept);
}

}  // namespace

PanelWords panel_words(const Kind& kind, std::optional<std::string_view> title,
                       std::optional<std::string_view> filter) {
  return {panel_word(title).value_or(std::string(kind.title)), panel_word(filter).value_or(std::string(kind.label))};
}

std::string file_name(std::string_view name, const Kind& kind) {
  if (kind.extension == "pdf") return print_edition::pdf_file_name(name);
  if (kind.extension == "fennreview") {
    if (trim(name).empty()) return "review.fennreview";
    std::string cleaned = library::clean_name(name);
    // A cleaned name already ending in .fennreview, in any case, is kept as it is.
    if (cleaned.size() > 10 && ends_with(ascii_lower(cleaned), ".fennreview")) return cleaned;
    // A trailing ".fenn" or ".json" in exact case, five bytes each, is replaced: "notes.json"
    // becomes "notes.fennreview".
    if (ends_with(cleaned, ".fenn") || ends_with(cleaned, ".json")) cleaned.resize(cleaned.size() - 5);
    if (cleaned.empty()) cleaned = "review";
    return cleaned + ".fennreview";
  }
  const std::string suffix = "." + std::string(kind.extension);
  // A blank name skips clean_name and falls through to "fennwold", so "  " becomes "fennwold.png".
  std::string cleaned = trim(name).empty() ? std::string() : library::clean_name(name);
  if (ends_with(ascii_lower(cleaned), suffix)) return cleaned;
  // Only an exact-case ".fenn" is cut, then the rest is trimmed again: a cleaned "ch1.fenn"
  // becomes "ch1.svg".
  if (ends_with(cleaned, ".fenn")) cleaned = std::string(trim(std::string_view(cleaned).substr(0, cleaned.size() - 5)));
  if (cleaned.empty()) cleaned = "fennwold";
  return cleaned + suffix;
}

}  // namespace save

namespace print_edition {

std::string pdf_file_name(std::string_view name) {
  std::string cleaned = library::clean_name(name);
  // A cleaned "lesson.fenn" gives "lesson.pdf", while "Lesson.PDF" is kept as it is.
  if (ends_with(ascii_lower(cleaned), ".pdf")) return cleaned;
  if (ends_with(cleaned, ".fenn")) cleaned.resize(cleaned.size() - 5);
  return cleaned + ".pdf";
}

bool has_pdf_header(std::span<const std::uint8_t> bytes) {
  // The header may follow up to 1023 bytes of other data; nothing past that is looked at.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1028));
  const auto at = text.find("%PDF-");
  return at != std::string_view::npos && at < 1024;
}

}  // namespace print_edition
}  // namespace fenn::documents
