/*
 * Shows the toolkit's folder chooser on the main thread and blocks the calling worker thread until
 * the learner answers. pick_folder heap-allocates a Pending holding a promise, posts the dialog's
 * creation to the main thread and waits on the future. on_response takes ownership of Pending,
 * reads the path on accept, releases the dialog and fulfils the promise.
 */
#include "records/folder_picker.h"

#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <stdexcept>

#include "shell/app.h"
#include "shell/file_chooser.h"

namespace fenn::records {

namespace {

using Answer = std::optional<std::filesystem::path>;

struct Pending {
  std::promise<Answer> promise;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Owning Pending here frees it after the promise is set.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  Answer chosen;
  if (response == GTK_RESPONSE_ACCEPT) chosen = shell::chosen_local_path(GTK_FILE_CHOOSER(dialog));
  g_object_unref(dialog);
  pending->promise.set_value(std::move(chosen));
}

}  // namespace

Answer pick_folder(shell::App& app, const std::string& window_label, const std::string& title) {
  // Waiting on the main thread would block the dialog that must answer.
  if (app.on_main_thread())
    throw std::logic_error("the folder picker waits for its answer; call it off the main thread");
  auto* pending = new Pending;
  auto answer = pending->promise.get_future();
  // Label and title are captured by value because the lambda runs later on another thread.
  app.post([&app, pending, window_label, title] {
    GtkWindow* parent = nullptr;
    if (shell::Window* w = app.window(window_label)) parent = GTK_WINDOW(w->window);
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                    shell::toolkit_label("_Select"), shell::toolkit_label("_Cancel"));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
  return answer.get();
}

}  // namespace fenn::records
