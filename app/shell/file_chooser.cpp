#include "shell/file_chooser.h"

#include <gtk/gtk.h>

namespace fenn::shell {

std::optional<std::filesystem::path> chosen_local_path(GtkFileChooser* chooser) {
  std::optional<std::filesystem::path> chosen;
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (!file) return chosen;
  if (g_file_is_native(file)) {
    if (char* path = g_file_get_path(file)) {
      chosen = std::filesystem::path(path);
      g_free(path);
    }
  }
  g_object_unref(file);
  return chosen;
}

}  // namespace fenn::shell
