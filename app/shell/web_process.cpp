/*
 * Turns the reason a window's web process ended into words, decides through ReloadGuard whether a
 * page may come back on its own, and asks the learner with a GTK dialog once it may not. A
 * ReloadGuard keeps the times of one window's recent automatic reloads. Its may_reload both checks
 * and records, so it is called once for each end. The dialog hands its answer to a callback kept
 * on the heap for as long as its signal handler stays connected.
 */
#include "shell/web_process.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

namespace fenn::shell {

namespace {

// Searched from front to back by web_process_end_text. A reason missing here falls back to the
// generic words below.
constexpr std::pair<WebProcessEnd, std::string_view> kEndTexts[] = {
    {WebProcessEnd::Crashed, "crashed"},
    {WebProcessEnd::MemoryLimit, "exceeded its memory limit"},
    {WebProcessEnd::TerminatedByProgram, "was terminated by the program"},
};

}  // namespace

std::string_view web_process_end_text(WebProcessEnd why) {
  for (const auto& [end, text] : kEndTexts)
    if (end == why) return text;
  return "went away";
}

bool ReloadGuard::may_reload(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= kAutoReloadSpan) reloads_.pop_front();
  // A refused end is not recorded, so refusals never push the span further out.
  if (reloads_.size() >= static_cast<std::size_t>(kAutoReloads)) return false;
  reloads_.push_back(now);
  return true;
}

void ask_after_repeated_ends(GtkWindow* parent, WebProcessEnd why, std::function<void(bool reload)> answer) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "This window\u2019s page keeps stopping");
  const std::string detail = "It stopped again soon after it was reloaded (its web process " +
                             std::string(web_process_end_text(why)) +
                             "). Reload to try once more, or close the window.";
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  // Escape answers as the close button does, so a dismissed question never leaves a blank window.
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Close Window", GTK_RESPONSE_CANCEL, "_Reload", GTK_RESPONSE_ACCEPT,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* reply = static_cast<std::function<void(bool)>*>(data);
        // Copied out first: destroying the dialog frees what the handler was given.
        std::function<void(bool)> answer = *reply;
        gtk_widget_destroy(GTK_WIDGET(d));
        // Only the Reload button answers true; any other response answers false.
        answer(response == GTK_RESPONSE_ACCEPT);
      }),
      new std::function<void(bool)>(std::move(answer)),
      +[](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); }, G_CONNECT_DEFAULT);
  // Shown without being run, so this returns before the learner answers.
  gtk_widget_show(dialog);
}

}  // namespace fenn::shell
