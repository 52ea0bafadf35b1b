// A small PDF for the print tests, drawn with cairo: one page per size, each with a line of text.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fenn::testing {

struct TestPage {
  double width, height;  // points
  std::string text;
};

inline void write_test_pdf(const std::filesystem::path& out, const std::vector<TestPage>& pages) {
  cairo_surface_t* surface = cairo_pdf_surface_create(out.c_str(), pages.front().width, pages.front().height);
  cairo_t* cr = cairo_create(surface);
  for (const auto& page : pages) {
    cairo_pdf_surface_set_size(surface, page.width, page.height);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 14);
    cairo_move_to(cr, 36, 72);
    cairo_show_text(cr, page.text.c_str());
    // A frame at the page's edge: drawn shrunk or at size, it shows where the page went.
    cairo_rectangle(cr, 1, 1, page.width - 2, page.height - 2);
    cairo_stroke(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace fenn::testing
