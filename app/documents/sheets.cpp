/*
 * Finds, looks up and cancels the dialogs shown over a window, using only the toolkit's own list
 * of top-level windows and its dialog responses.
 */
#include "documents/sheets.h"

#include <gtk/gtk.h>

#include <stdexcept>

#include "shell/app.h"

namespace fenn::documents::sheets {

GtkWindow* attached(GtkWindow* parent) {
  if (!parent) return nullptr;
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  // Stops at the first visible dialog that is transient for the parent; when there are several,
  // the toolkit's list order decides which one is found.
  for (GList* l = all; l && !found; l = l->next) {
    auto* w = GTK_WINDOW(l->data);
    if (w != parent && GTK_IS_DIALOG(w) && gtk_widget_get_visible(GTK_WIDGET(w)) &&
        gtk_window_get_transient_for(w) == parent)
      found = w;
  }
  g_list_free(all);
  return found;
}

GtkWindow* window_of(shell::App& app, const std::string& label) {
  shell::Window* w = app.window(label);
  if (!w || !w->window) throw std::runtime_error("the window is gone");
  return GTK_WINDOW(w->window);
}

void cancel(GtkWindow* sheet) { gtk_dialog_response(GTK_DIALOG(sheet), GTK_RESPONSE_CANCEL); }

}  // namespace fenn::documents::sheets
