#include "documents/print_edition.h"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "documents/print_drawing.h"
#include "documents/print_trial.h"
#include "documents/save_kinds.h"
#include "documents/sheets.h"
#include "shell/app.h"

namespace fenn::documents::print_edition {

namespace {

// How long a command waits for the main thread to take its work.
constexpr std::chrono::seconds kMainThreadWait{60};
constexpr std::string_view kNoAnswer = "the main thread did not answer";

// The most recent print: its document and operation stay alive until the next print.
struct Job {
  std::shared_ptr<Document> document;
  GtkPrintOperation* operation = nullptr;
  ~Job() {
    if (operation) g_object_unref(operation);
  }
};

// Touched on the main thread only, so they need no lock.
// Where the running print reports its end; a new print drops the old one, waking its waiter.
std::unique_ptr<std::promise<Ended>> g_done;
// The last print's objects. Never destroyed: the PDF library is loaded after this global is made,
// so at exit its own globals, which releasing a document still needs, are gone first.
std::unique_ptr<Job>& g_printing = *new std::unique_ptr<Job>();
// The settings the learner last printed with, offered again by the next print dialog.
GtkPrintSettings* g_settings = nullptr;

void on_done(GtkPrintOperation* op, GtkPrintOperationResult result, gpointer) {
  if (result == GTK_PRINT_OPERATION_RESULT_APPLY) {
    if (g_settings) g_object_unref(g_settings);
    g_settings = GTK_PRINT_SETTINGS(g_object_ref(gtk_print_operation_get_print_settings(op)));
  }
  // Only the print whose operation is the latest may answer: an older one's waiter has woken.
  if (!g_done || !g_printing || g_printing->operation != op) return;
  Ended ended;
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
    GError* error = nullptr;
    gtk_print_operation_get_error(op, &error);
    ended = error ? std::string(error->message) : std::string("the print failed");
    if (error) g_error_free(error);
  }
  auto done = std::move(g_done);
  done->set_value(std::move(ended));
}

std::span<const std::uint8_t> checked_pdf(const shell::Call& call, std::string& name) {
  const shell::Request& request = call.request();
  RawFile file = raw_request(request.raw, request.body, request.headers);
  if (!has_pdf_header(file.bytes)) throw std::runtime_error(std::string(kNotAPdf));
  name = file.name;
  return file.bytes;
}

template <class R>
R on_main(shell::App& app, std::function<R()> task) {
  std::optional<R> answer = app.run_on_main<R>(std::move(task), kMainThreadWait);
  if (!answer) throw std::runtime_error(std::string(kNoAnswer));
  return std::move(*answer);
}

}  // namespace

std::future<Ended> print(GtkWindow* parent, const std::string& title, std::span<const std::uint8_t> bytes) {
  if (sheets::attached(parent)) throw std::runtime_error(std::string(kAnotherDialog));
  auto document = std::make_shared<Document>(bytes);
  GtkPrintOperation* op = make_operation(document, title);
  if (g_settings) gtk_print_operation_set_print_settings(op, g_settings);
  gtk_print_operation_set_allow_async(op, TRUE);
  gtk_print_operation_set_show_progress(op, TRUE);
  gtk_print_operation_set_embed_page_setup(op, TRUE);
  g_signal_connect(op, "done", G_CALLBACK(on_done), nullptr);

  g_done = std::make_unique<std::promise<Ended>>();
  std::future<Ended> ended = g_done->get_future();
  auto job = std::make_unique<Job>();
  job->document = document;
  job->operation = op;
  g_printing = std::move(job);

  GError* error = nullptr;
  GtkPrintOperationResult result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent, &error);
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
    std::string message = error ? error->message : "the print dialog could not open";
    if (error) g_error_free(error);
    g_done.reset();
    throw std::runtime_error(message);
  }
  if (error) g_error_free(error);
  return ended;
}

Json end_sheet(GtkWindow* parent) {
  GtkWindow* sheet = sheets::attached(parent);
  if (!sheet) return Json{{"sheet", false}};
  Json report{{"sheet", true}, {"class", G_OBJECT_TYPE_NAME(sheet)}, {"printOperationKept", g_printing != nullptr}};
  sheets::cancel(sheet);
  report["closed"] = sheets::attached(parent) == nullptr;
  return report;
}

shell::Answer print_pdf_command(shell::Call& call) {
  std::string name;
  std::span<const std::uint8_t> body = checked_pdf(call, name);
  // A copy: the main thread may take the work after this call has given up waiting.
  auto bytes = std::make_shared<Bytes>(body.begin(), body.end());
  // Drawn once in the trial program, on this worker thread, before the main loop draws it: a
  // print edition that draws forever or without end of memory is refused there, not frozen on.
  if (!trial_print(*bytes, trial_program(), TrialLimits{})) throw std::runtime_error(std::string(kUnreadable));
  std::string title = pdf_file_name(name);
  shell::App& app = call.app();
  std::string label = call.label();
  std::future<Ended> ended = on_main<std::future<Ended>>(
      app, [&app, label, title, bytes] { return print(sheets::window_of(app, label), title, *bytes); });
  Ended result;
  try {
    result = ended.get();
  } catch (const std::future_error&) {
    // A later print took the wait over; this one has ended too.
  }
  if (result) throw std::runtime_error(*result);
  return Json(nullptr);
}

shell::Answer show_pdf_command(shell::Call& call) {
  std::string name;
  checked_pdf(call, name);
  throw std::runtime_error("the reader shows the print edition itself here");
}

shell::Answer end_sheet_command(self_test::SelfTest* running, shell::Call& call) {
  if (!running) throw std::runtime_error("not in self-test mode");
  shell::App& app = call.app();
  std::string label = call.label();
  return on_main<Json>(app, [&app, label] { return end_sheet(sheets::window_of(app, label)); });
}

}  // namespace fenn::documents::print_edition
