#pragma once
// Drawing the print edition onto paper: each PDF page scaled down to fit the printable area
// (never up), centred, and the paper turned for a page whose orientation differs from it. One
// print operation does this for the print dialog and for writing a PDF file alike.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

typedef struct _GtkPrintOperation GtkPrintOperation;
typedef struct _PopplerDocument PopplerDocument;
typedef struct _PopplerPage PopplerPage;
typedef struct _cairo cairo_t;

namespace fenn::documents::print_edition {

// The refusals of a print edition that cannot be printed: not a PDF, unreadable, empty.
inline constexpr std::string_view kNotAPdf = "the print edition is not a PDF; rebuild the book with `fenn build --pdf`";
inline constexpr std::string_view kUnreadable =
    "Fennwold cannot read the print edition as a PDF; rebuild the book with `fenn build --pdf`";
inline constexpr std::string_view kNoPages = "the print edition has no pages";

// Where a page of `page_w` × `page_h` points goes in an area of `area_w` × `area_h`.
struct Fit {
  double scale;  // at most 1
  double x, y;   // the page's top-left corner in the area, centring it
};

// The fit of a page into an area: shrunk to fit when larger, kept at its size otherwise.
Fit fit(double page_w, double page_h, double area_w, double area_h);

// Whether a page is drawn on turned paper: its orientation (wider than high or not) differs
// from the paper's.
bool turns(double page_w, double page_h, double paper_w, double paper_h);

// Draws one page into an area of `area_w` × `area_h` points whose top-left corner is cairo's origin.
void draw_page(cairo_t* cr, PopplerPage* page, double area_w, double area_h);

// A PDF read from bytes, which it keeps (the reader reads them lazily).
class Document {
 public:
  // Throws std::runtime_error with kUnreadable, or kNoPages for a PDF without pages.
  explicit Document(std::span<const std::uint8_t> bytes);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  int pages() const;
  PopplerDocument* get() const { return document_; }

 private:
  PopplerDocument* document_ = nullptr;
};

// A print operation that draws `document` (kept alive by it) under the job title `title`, each
// page on a thread of its own while the main loop runs on; the caller owns the reference it answers.
GtkPrintOperation* make_operation(std::shared_ptr<Document> document, const std::string& title);

// Writes the print edition through a print operation into a PDF file (no dialog); throws with
// the toolkit's message when it fails. Main thread.
void export_pdf(std::shared_ptr<Document> document, const std::string& title, const std::filesystem::path& out);

}  // namespace fenn::documents::print_edition
