// fennwold-thumbnailer -s SIZE INPUT OUTPUT.png
//
// The file manager's thumbnailer for .fenn books: the book drawn as an object
// on a transparent ground, fitted into SIZE x SIZE pixels. A package that
// cannot be read gives no file, its reason on standard error and exit code 1.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "program_support.h"
#include "providers.h"

namespace {

constexpr const char* kProgram = "fennwold-thumbnailer";

int usage() {
  std::cerr << "usage: " << kProgram << " -s SIZE INPUT OUTPUT.png\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fennql;
  long size = 256;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-s" || arg == "--size") {
      if (i + 1 >= argc) return usage();
      char* end = nullptr;
      size = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || size < 1 || size > 4096) {
        std::cerr << kProgram << ": the size must be a whole number from 1 to 4096\n";
        return 2;
      }
    } else if (arg == "-h" || arg == "--help") {
      std::cout << "usage: " << kProgram << " -s SIZE INPUT OUTPUT.png\n";
      return 0;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return usage();
  const std::string& input = positional[0];
  const std::string output = localPath(positional[1]);

  const auto book = readBookOrReport(kProgram, input);
  if (!book) return 1;

  const Thumbnail::Size px = Thumbnail::contextSize(static_cast<double>(size), static_cast<double>(size));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height));
  cairo_t* cr = cairo_create(surface.get());
  Thumbnail::draw(*book, cr, Rect{0, 0, static_cast<double>(px.width), static_cast<double>(px.height)});
  cairo_destroy(cr);

  OutputFile out(output);
  if (!out.ok()) {
    std::cerr << kProgram << ": " << positional[1] << ": " << out.error() << "\n";
    return 1;
  }
  if (cairo_surface_write_to_png_stream(surface.get(), &OutputFile::write, &out) != CAIRO_STATUS_SUCCESS ||
      !out.commit()) {
    std::cerr << kProgram << ": " << positional[1] << ": could not write the thumbnail: " << out.error() << "\n";
    return 1;
  }
  return 0;
}
