// PDFs for the print tests: a small one drawn with cairo (one page per size, each with a line of
// text), and ones written object by object, such as forms that draw each other.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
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

// A PDF from its objects' bodies (object n is bodies[n - 1]; object 1 is the catalog), with a
// cross-reference table at the offsets written.
inline std::string pdf_of(const std::vector<std::string>& bodies) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (auto offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

inline std::string stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page whose content is `content` and whose resources are `resources`, then `more` objects
// from number 5 on.
inline std::string one_page(const std::string& content, const std::string& resources,
                            std::vector<std::string> more = {}) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents 4 0 R >>",
      stream("", content),
  };
  for (auto& b : more) bodies.push_back(std::move(b));
  return pdf_of(bodies);
}

// Forms that each draw the next one twice, `levels` deep: 2^levels draws from a few kilobytes.
inline std::string form_bomb(int levels) {
  std::vector<std::string> forms;
  for (int i = 0; i < levels; ++i) {
    int self = 5 + i;
    std::string body =
        i + 1 < levels ? "/F" + std::to_string(self + 1) + " Do /F" + std::to_string(self + 1) + " Do" : "0 0 1 1 re f";
    std::string res = i + 1 < levels ? "/Resources << /XObject << /F" + std::to_string(self + 1) + " " +
                                           std::to_string(self + 1) + " 0 R >> >>"
                                     : "";
    forms.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + res, body));
  }
  return one_page("/F5 Do", "<< /XObject << /F5 5 0 R >> >>", forms);
}

}  // namespace fenn::testing
