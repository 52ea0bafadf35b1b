#pragma once
// The file kinds the reader hands the native side to save: each kind's MIME type, extension,
// filter label and panel title, the check that the bytes really are of that kind, and the file
// name proposed for them. The list is the whole contract: no other type is saved.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fenn::documents::save {

// One kind of file the save panel writes.
struct Kind {
  std::string_view mime;
  std::string_view extension;
  std::string_view label;
  std::string_view title;
};

// The save kind of a MIME type (parameters after ";" ignored, trimmed, ASCII case ignored).
std::optional<Kind> kind_of(std::string_view type);

// Nothing when the bytes are of the kind, else "this is not a {label} file; save it again from the reader".
std::optional<std::string> check_bytes(const Kind& kind, std::span<const std::uint8_t> bytes);

// The file name the panel proposes for a name the page sent.
std::string file_name(std::string_view name, const Kind& kind);

// What the save panel shows: its title and its name for the file type.
struct PanelWords {
  std::string title;
  std::string filter;
};

// The panel's words: the page's own (percent-encoded, in the learner's language) where it sent
// usable ones, else the kind's English title and label.
PanelWords panel_words(const Kind& kind, std::optional<std::string_view> title, std::optional<std::string_view> filter);

// Whether bytes are a JSON object whose "format" is "fennreview" (nothing else is looked at).
bool looks_like_review(std::string_view text);

}  // namespace fenn::documents::save

namespace fenn::documents::print_edition {

// The print edition's file name: the cleaned name, ".fenn" replaced by ".pdf" unless it ends in .pdf already.
std::string pdf_file_name(std::string_view name);

// Whether "%PDF-" begins at one of the first 1024 offsets.
bool has_pdf_header(std::span<const std::uint8_t> bytes);

}  // namespace fenn::documents::print_edition
