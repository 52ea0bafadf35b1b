// fennwold-preview [--png] INPUT OUTPUT
//
// A one-page preview of a .fenn book: the book at the left and its title,
// subtitle, authors and description at the right, drawn as a vector PDF page
// (or, with --png, as a picture at twice the page's size). A package that
// cannot be read gives no file, its reason on standard error and exit code 1.
#include <iostream>
#include <string>
#include <vector>

#include <cairo-pdf.h>

#include "program_support.h"
#include "providers.h"

namespace {

constexpr const char* kProgram = "fennwold-preview";

int usage() {
  std::cerr << "usage: " << kProgram << " [--png] INPUT OUTPUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fennql;
  bool png = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--png") {
      png = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << "usage: " << kProgram << " [--png] INPUT OUTPUT\n";
      return 0;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return usage();
  const std::string& input = positional[0];

  auto book = readBookOrReport(kProgram, input);
  if (!book) return 1;
  const PreviewPage page(std::move(*book));
  const double height = page.height();

  OutputFile out(localPath(positional[1]));
  if (!out.ok()) {
    std::cerr << kProgram << ": " << positional[1] << ": " << out.error() << "\n";
    return 1;
  }
  cairo_status_t status;
  if (png) {
    const double scale = 2;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(PreviewPage::width * scale),
                                               static_cast<int>(height * scale)));
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    page.draw(cr);
    cairo_destroy(cr);
    status = cairo_surface_write_to_png_stream(surface.get(), &OutputFile::write, &out);
  } else {
    Surface surface(cairo_pdf_surface_create_for_stream(&OutputFile::write, &out, PreviewPage::width, height));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, page.book().title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Fennwold");
    cairo_t* cr = cairo_create(surface.get());
    page.draw(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface.get());
    status = cairo_surface_status(surface.get());
  }
  if (status != CAIRO_STATUS_SUCCESS || !out.commit()) {
    std::cerr << kProgram << ": " << positional[1] << ": could not write the preview: " << out.error() << "\n";
    return 1;
  }
  return 0;
}
