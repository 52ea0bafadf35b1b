#include "documents/save_dialog.h"

#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <stdexcept>

#include "base/text.h"
#include "library/atomic.h"
#include "shell/app.h"
#include "shell/file_chooser.h"

namespace fenn::documents::save {

namespace {

using Picked = std::optional<std::filesystem::path>;

}  // namespace

Picked pick_path(shell::App& app, const std::string& label, const Kind& kind, const PanelWords& words,
                 const std::string& proposed) {
  if (app.on_main_thread()) throw std::logic_error("the save dialog waits for its answer; call it off the main thread");
  // Shared with the main thread's task: when that task never runs (the loop has ended), the
  // promise goes with it and the wait below ends with an error instead of never.
  auto pending = std::make_shared<std::promise<Picked>>();
  auto answer = pending->get_future();
  app.post([&app, pending, label, kind, words, proposed] {
    GtkWindow* parent = nullptr;
    if (shell::Window* w = app.window(label)) parent = GTK_WINDOW(w->window);
    // The toolkit's own dialog, not the desktop portal's: it is a child of this window, so the
    // learner sees which window asked, and the self-test can find it and cancel it.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(words.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                    shell::toolkit_label("_Cancel"), GTK_RESPONSE_CANCEL,
                                                    shell::toolkit_label("_Save"), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, proposed.c_str());
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, words.filter.c_str());
    gtk_file_filter_add_pattern(filter, shell::any_case_pattern(kind.extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    shell::answer_once(dialog, [pending, chooser](int response) {
      Picked chosen;
      if (response == GTK_RESPONSE_ACCEPT) chosen = shell::chosen_local_path(chooser);
      pending->set_value(std::move(chosen));
    });
    gtk_widget_show(dialog);
  });
  return answer.get();
}

std::string unsupported_type(const std::string& name, const std::string& type) {
  std::string quoted = "\"";
  for (char c : type) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return name + ": Fennwold does not save files of type " + quoted;
}

shell::Answer save_file_command(shell::Call& call) {
  const shell::Request& request = call.request();
  RawFile file = raw_request(request.raw, request.body, request.headers);
  // A type with any byte outside the header rule counts as no type at all.
  std::string type = header_value(request.headers, "fenn-type").value_or("");
  std::optional<Kind> kind = kind_of(type);
  if (!kind) throw std::runtime_error(unsupported_type(file.name, type));
  if (auto problem = check_bytes(*kind, file.bytes)) throw std::runtime_error(file.name + ": " + *problem);
  std::string proposed = file_name(file.name, *kind);
  const PanelWords words =
      panel_words(*kind, header_value(request.headers, "fenn-title"), header_value(request.headers, "fenn-filter"));
  Picked path = pick_path(call.app(), call.label(), *kind, words, proposed);
  if (!path) return Json(false);
  try {
    library::write_atomic(*path, file.bytes);
  } catch (const library::WriteError& e) {
    throw std::runtime_error(path_text(*path) + ": " + e.what());
  }
  return Json(true);
}

}  // namespace fenn::documents::save
