#include "documents/print_drawing.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "documents/poppler_library.h"

namespace fenn::documents::print_edition {

Fit fit(double page_w, double page_h, double area_w, double area_h) {
  double scale = 1.0;
  if (page_w > 0 && page_h > 0) scale = std::min({1.0, area_w / page_w, area_h / page_h});
  return {scale, (area_w - page_w * scale) / 2, (area_h - page_h * scale) / 2};
}

bool turns(double page_w, double page_h, double paper_w, double paper_h) {
  return (page_w > page_h) != (paper_w > paper_h);
}

void draw_page(cairo_t* cr, PopplerPage* page, double area_w, double area_h) {
  const PopplerLibrary& pdf = poppler_library();
  double w = 0, h = 0;
  pdf.page_get_size(page, &w, &h);
  Fit f = fit(w, h, area_w, area_h);
  cairo_save(cr);
  cairo_translate(cr, f.x, f.y);
  cairo_scale(cr, f.scale, f.scale);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  pdf.page_render_for_printing(page, cr);
  cairo_restore(cr);
}

Document::Document(std::span<const std::uint8_t> bytes) {
  const PopplerLibrary& pdf = poppler_library();
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GError* error = nullptr;
  document_ = pdf.document_new_from_bytes(data, nullptr, &error);
  g_bytes_unref(data);
  if (error) g_error_free(error);
  if (!document_) throw std::runtime_error(std::string(kUnreadable));
  if (pdf.document_get_n_pages(document_) <= 0) {
    g_object_unref(document_);
    document_ = nullptr;
    throw std::runtime_error(std::string(kNoPages));
  }
}

Document::~Document() {
  if (document_) g_object_unref(document_);
}

// A document exists only once the library has loaded.
int Document::pages() const { return poppler_library().document_get_n_pages(document_); }

namespace {

struct Drawing {
  std::shared_ptr<Document> document;
};

PopplerPage* page_at(Drawing& d, int index) { return poppler_library().document_get_page(d.document->get(), index); }

// Turns the paper of a page whose orientation differs from the paper's.
void on_request_page_setup(GtkPrintOperation*, GtkPrintContext*, gint index, GtkPageSetup* setup, gpointer data) {
  PopplerPage* page = page_at(*static_cast<Drawing*>(data), index);
  if (!page) return;
  double w = 0, h = 0;
  poppler_library().page_get_size(page, &w, &h);
  g_object_unref(page);
  double paper_w = gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS);
  double paper_h = gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS);
  if (!turns(w, h, paper_w, paper_h)) return;
  GtkPageOrientation turned = GTK_PAGE_ORIENTATION_LANDSCAPE;
  switch (gtk_page_setup_get_orientation(setup)) {
    case GTK_PAGE_ORIENTATION_PORTRAIT:
      turned = GTK_PAGE_ORIENTATION_LANDSCAPE;
      break;
    case GTK_PAGE_ORIENTATION_LANDSCAPE:
      turned = GTK_PAGE_ORIENTATION_PORTRAIT;
      break;
    case GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT:
      turned = GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
      break;
    case GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE:
      turned = GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT;
      break;
  }
  gtk_page_setup_set_orientation(setup, turned);
}

// What a page drawn on its own thread holds until the main loop hears it is done.
struct PageWork {
  GtkPrintOperation* operation;  // a reference of its own: a newer print may drop the job's
  std::shared_ptr<Document> document;
  PopplerPage* page;
  cairo_t* cr;
  double width, height;
};

gboolean on_page_drawn(gpointer data) {
  auto* work = static_cast<PageWork*>(data);
  gtk_print_operation_draw_page_finish(work->operation);
  g_object_unref(work->operation);
  delete work;
  return G_SOURCE_REMOVE;
}

// A page is drawn on a thread of its own, so a page that takes long (the trial lets one take
// seconds) never holds up the main loop: every window keeps answering and the progress dialog's
// Cancel stays live. The toolkit waits for the page before it asks for the next, so the document
// is never read by two threads at once.
void on_draw_page(GtkPrintOperation* op, GtkPrintContext* context, gint index, gpointer data) {
  auto* drawing = static_cast<Drawing*>(data);
  PopplerPage* page = page_at(*drawing, index);
  if (!page) return;
  gtk_print_operation_set_defer_drawing(op);
  auto* work = new PageWork{GTK_PRINT_OPERATION(g_object_ref(op)),
                            drawing->document,
                            page,
                            cairo_reference(gtk_print_context_get_cairo_context(context)),
                            gtk_print_context_get_width(context),
                            gtk_print_context_get_height(context)};
  std::thread([work] {
    draw_page(work->cr, work->page, work->width, work->height);
    g_object_unref(work->page);
    cairo_destroy(work->cr);
    work->page = nullptr;
    work->cr = nullptr;
    // Answered on the main loop (never here, even once the loop has ended and nobody owns it);
    // a loop that has ended never runs it.
    g_idle_add_full(G_PRIORITY_DEFAULT, on_page_drawn, work, nullptr);
  }).detach();
}

}  // namespace

GtkPrintOperation* make_operation(std::shared_ptr<Document> document, const std::string& title) {
  GtkPrintOperation* op = gtk_print_operation_new();
  // A title is C text: a NUL would cut it short, so it is dropped.
  std::string job;
  for (char c : title)
    if (c != '\0') job += c;
  gtk_print_operation_set_job_name(op, job.c_str());
  gtk_print_operation_set_n_pages(op, document->pages());
  gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
  gtk_print_operation_set_use_full_page(op, FALSE);
  auto* drawing = new Drawing{std::move(document)};
  g_signal_connect(op, "request-page-setup", G_CALLBACK(on_request_page_setup), drawing);
  g_signal_connect(op, "draw-page", G_CALLBACK(on_draw_page), drawing);
  g_object_set_data_full(G_OBJECT(op), "fenn-drawing", drawing, [](gpointer p) { delete static_cast<Drawing*>(p); });
  return op;
}

void export_pdf(std::shared_ptr<Document> document, const std::string& title, const std::filesystem::path& out) {
  GtkPrintOperation* op = make_operation(std::move(document), title);
  gtk_print_operation_set_export_filename(op, out.c_str());
  GError* error = nullptr;
  GtkPrintOperationResult result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &error);
  std::string message;
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR) message = error ? error->message : "the print operation failed";
  if (error) g_error_free(error);
  g_object_unref(op);
  if (!message.empty()) throw std::runtime_error(message);
}

}  // namespace fenn::documents::print_edition
