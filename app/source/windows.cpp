#include "source/windows.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdexcept>

#include "base/text.h"
#include "shell/app.h"
#include "shell/file_chooser.h"
#include "source/book_folder.h"
#include "source/sources.h"

namespace fenn::source {

namespace {

// Forgets the window's folder when the window is gone; its watch stops with it.
void forget_on_destroy(Sources& sources, shell::Window& window) {
  struct Bound {
    std::shared_ptr<Sources> sources;
    std::string label;
  };
  auto* bound = new Bound{sources.shared_from_this(), window.label};
  g_signal_connect_data(
      window.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* b = static_cast<Bound*>(data);
        b->sources->remove(b->label);
      }),
      bound, [](gpointer data, GClosure*) { delete static_cast<Bound*>(data); }, GConnectFlags(0));
}

// Closing asks the page first, so its unload prompt can keep unsaved text.
void close_through_page(shell::Window& window) {
  g_signal_connect(window.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer view) -> gboolean {
                     webkit_web_view_try_close(WEBKIT_WEB_VIEW(view));
                     return TRUE;
                   }),
                   window.view);
  g_signal_connect(window.view, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                     gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view)));
                   }),
                   nullptr);
}

void bring_forward(shell::Window& window) {
  GtkWindow* w = GTK_WINDOW(window.window);
  gtk_window_deiconify(w);
  gtk_widget_show(window.window);
  gtk_window_present(w);
}

}  // namespace

shell::Window& open_source_window(shell::App& app, Sources& sources, const fs::path& folder, bool self_test) {
  if (auto problem = source_problem(folder)) throw std::runtime_error(*problem);
  std::error_code ec;
  fs::path root = fs::canonical(folder, ec);
  if (ec) throw std::runtime_error(fenn::path_text(folder) + ": " + ec.message());
  if (auto label = sources.label_of(root)) {
    if (shell::Window* open = app.window(*label)) {
      bring_forward(*open);
      return *open;
    }
  }
  std::string label = sources.next_label();
  sources.insert(label, root, self_test);
  shell::WindowOptions options;
  options.label = label;
  options.path = "/index.html?source=1";
  options.title = book_title(root) + " \u2014 Editor";
  options.width = 1480;
  options.height = 920;
  options.min_width = 900;
  options.min_height = 600;
  options.focus = true;
  // The self-test runs unattended: its page keeps full pace when not in front.
  options.full_pace_when_hidden = self_test;
  // The harness drives the author's window as it drives the reader's.
  options.drivable = true;
  shell::Window* window = nullptr;
  try {
    window = &app.open_window(options);
  } catch (const std::exception& e) {
    sources.remove(label);
    throw std::runtime_error(std::string("the editor window did not open: ") + e.what());
  }
  forget_on_destroy(sources, *window);
  close_through_page(*window);
  return *window;
}

void on_source_picked(shell::App& app, Sources& sources, const std::optional<fs::path>& folder) {
  if (!folder) return;
  try {
    open_source_window(app, sources, *folder, false);
  } catch (const std::exception& e) {
    GtkWindow* parent = nullptr;
    if (auto* gapp = g_application_get_default(); gapp && GTK_IS_APPLICATION(gapp))
      parent = gtk_application_get_active_window(GTK_APPLICATION(gapp));
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_OK, "%s", e.what());
    gtk_window_set_title(GTK_WINDOW(dialog), kNotASourceTitle);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
  }
}

namespace {

// Where the picker's answer goes.
struct Picked {
  shell::App* app;
  std::shared_ptr<Sources> sources;
};

}  // namespace

void choose_source(shell::App& app, Sources& sources) {
  GtkWindow* parent = nullptr;
  if (auto* gapp = g_application_get_default(); gapp && GTK_IS_APPLICATION(gapp))
    parent = gtk_application_get_active_window(GTK_APPLICATION(gapp));
  GtkWidget* dialog = gtk_file_chooser_dialog_new(kPickerTitle, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                  shell::toolkit_label("_Cancel"), GTK_RESPONSE_CANCEL,
                                                  shell::toolkit_label("_Open"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
  // The answer arrives on the main loop, where the registry's look-up and insertion happen in
  // one go, so two answers cannot both open a window on one folder.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        // Copied out first: destroying the dialog frees what the handler was given.
        Picked picked = *static_cast<Picked*>(data);
        std::optional<fs::path> folder;
        if (response == GTK_RESPONSE_ACCEPT) {
          if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
            folder = fs::path(path);
            g_free(path);
          }
        }
        gtk_widget_destroy(GTK_WIDGET(d));
        on_source_picked(*picked.app, *picked.sources, folder);
      }),
      new Picked{&app, sources.shared_from_this()}, [](gpointer data, GClosure*) { delete static_cast<Picked*>(data); },
      GConnectFlags(0));
  gtk_widget_show(dialog);
}

}  // namespace fenn::source
