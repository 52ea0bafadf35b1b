// The trial print program: reads a PDF on standard input and draws every page onto a print
// surface that writes nowhere, under the limits its arguments give (CPU seconds a page may take,
// bytes of memory). Exits 0 when every page was drawn; the limits end it otherwise.
#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string read_all(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  return out;
}

cairo_status_t nowhere(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  long page_cpu = std::strtol(argv[1], nullptr, 10);
  unsigned long long memory = std::strtoull(argv[2], nullptr, 10);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = memory;
  if (::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  std::string pdf = read_all(STDIN_FILENO);
  GBytes* bytes = g_bytes_new_static(pdf.data(), pdf.size());
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &error);
  if (!document) return 1;
  int pages = poppler_document_get_n_pages(document);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(nowhere, nullptr, 612, 792);
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < pages; ++i) {
    // Each page gets the same CPU time afresh; the kernel ends the program when it runs out.
    itimerval timer{};
    timer.it_value.tv_sec = page_cpu;
    ::setitimer(ITIMER_PROF, &timer, nullptr);
    PopplerPage* page = poppler_document_get_page(document, i);
    if (!page) return 1;
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    cairo_pdf_surface_set_size(surface, w > 0 ? w : 612, h > 0 ? h : 792);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    poppler_page_render_for_printing(page, cr);
    cairo_restore(cr);
    cairo_show_page(cr);
    g_object_unref(page);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return 1;
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok ? 0 : 1;
}
