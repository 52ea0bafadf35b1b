/*
 * Gives GTK file dialogs a few helpers. answer_once ties a one-shot callback to a dialog's
 * "response" and "destroy" signals through a heap-held Waiter that the destroy closure owns.
 * chosen_local_path and chosen_local_paths turn the chooser's GFile selection into filesystem
 * paths and drop files that are not native. any_case_pattern builds a glob that matches an
 * extension in any letter case, and toolkit_label looks a label up in GTK's own translation
 * domain.
 */
#include "shell/file_chooser.h"

#include <gtk/gtk.h>

namespace fenn::shell {

namespace {

struct Waiter {
  std::function<void(int)> answer;
  bool answered = false;

  // Response and destroy both arrive when the user answers: "response" gives the real id, then
  // gtk_widget_destroy fires "destroy", and the `answered` flag makes that second call do nothing.
  void give(int response) {
    if (answered) return;
    answered = true;
    answer(response);
  }
};

}  // namespace

void answer_once(GtkWidget* dialog, std::function<void(int response)> answer) {
  // The response handler does not free the waiter; it is deleted only by the destroy closure's
  // notify, after both handlers are finished with it.
  auto* waiter = new Waiter{std::move(answer)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     static_cast<Waiter*>(data)->give(response);
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   waiter);
  // The waiter goes with the dialog: the "destroy" handler's closure is the last to let go of it.
  g_signal_connect_data(
      dialog, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Waiter*>(data)->give(GTK_RESPONSE_DELETE_EVENT); }),
      waiter, +[](gpointer data, GClosure*) { delete static_cast<Waiter*>(data); }, static_cast<GConnectFlags>(0));
}

std::optional<std::filesystem::path> chosen_local_path(GtkFileChooser* chooser) {
  std::optional<std::filesystem::path> chosen;
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (!file) return chosen;
  // A non-native file (one behind a virtual file system) yields nothing, as does a native one for
  // which g_file_get_path returns null.
  if (g_file_is_native(file)) {
    if (char* path = g_file_get_path(file)) {
      chosen = std::filesystem::path(path);
      g_free(path);
    }
  }
  g_object_unref(file);
  return chosen;
}

std::vector<std::filesystem::path> chosen_local_paths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> chosen;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* at = files; at; at = at->next) {
    auto* file = static_cast<GFile*>(at->data);
    if (g_file_is_native(file)) {
      if (char* path = g_file_get_path(file)) {
        chosen.emplace_back(path);
        g_free(path);
      }
    }
  }
  // This drops the reference on each GFile the chooser returned, as well as the list itself.
  g_slist_free_full(files, g_object_unref);
  return chosen;
}

std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    char lower = static_cast<char>(g_ascii_tolower(c)), upper = static_cast<char>(g_ascii_toupper(c));
    // Characters with no case, such as digits, are kept as they are: "mp3" gives "*.[mM][pP]3".
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    }
  }
  return pattern;
}

// g_dgettext hands back the msgid itself when the "gtk30" domain has no translation for it.
const char* toolkit_label(const char* label) { return g_dgettext("gtk30", label); }

}  // namespace fenn::shell
