// Print-draws a generated print edition of many pages into a PDF file through the real print
// operation (the drawing the print dialog does), and prints the time as one JSON line; the run
// script times pdftocairo on the same file beside it.
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <cairo-pdf.h>

#include "documents/print_drawing.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A book-like page: a heading, forty lines of text and a figure of curves.
void write_edition(const fs::path& out, int pages) {
  cairo_surface_t* surface = cairo_pdf_surface_create(out.c_str(), 595.276, 841.89);
  cairo_t* cr = cairo_create(surface);
  for (int p = 0; p < pages; ++p) {
    // Every tenth page is a landscape plate.
    bool plate = p % 10 == 9;
    double w = plate ? 841.89 : 595.276, h = plate ? 595.276 : 841.89;
    cairo_pdf_surface_set_size(surface, w, h);
    cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 18);
    cairo_move_to(cr, 56, 72);
    std::string heading = "Chapter " + std::to_string(p / 12 + 1) + ", page " + std::to_string(p + 1);
    cairo_show_text(cr, heading.c_str());
    cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10.5);
    for (int line = 0; line < (plate ? 8 : 40); ++line) {
      cairo_move_to(cr, 56, 100 + line * 15);
      cairo_show_text(cr,
                      "A ray of light meets the surface at an angle; the reflected ray leaves it at the same angle.");
    }
    cairo_set_line_width(cr, 0.8);
    double top = plate ? 240 : 720;
    for (int k = 0; k < 12; ++k) {
      cairo_move_to(cr, 56, top);
      for (int x = 0; x <= 200; ++x) cairo_line_to(cr, 56 + x * 2.0, top - 50 * std::sin(x / 20.0 + k * 0.4));
      cairo_stroke(cr);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: print_bench WORK_FOLDER [PAGES]\n");
    return 2;
  }
  fs::path work = argv[1];
  int pages = argc > 2 ? std::atoi(argv[2]) : 300;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "print_bench: no display\n");
    return 2;
  }
  fs::path edition = work / "edition.pdf";
  write_edition(edition, pages);
  std::ifstream in(edition, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  auto start = Clock::now();
  auto document = std::make_shared<fenn::documents::print_edition::Document>(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  fenn::documents::print_edition::export_pdf(document, "edition.pdf", work / "printed.pdf");
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("{\"pages\": %d, \"editionBytes\": %zu, \"printSeconds\": %.3f}\n", pages, bytes.size(), seconds);
  return 0;
}
