/*
 * Reads the page's open-dialog options, shows the toolkit's file chooser on the main thread while
 * the calling worker thread waits, and answers the picked paths. read_options checks each member
 * and throws an ArgError naming its path, such as "filters[1].extensions". pick_paths posts the
 * dialog and blocks on a promise that the dialog's response fulfils. dialog_open_command chains
 * the two and lets the page read each picked file.
 */
#include "documents/open_dialog.h"

#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <stdexcept>

#include "shell/app.h"
#include "shell/file_chooser.h"

namespace fenn::documents::open {

namespace {

namespace fs = std::filesystem;
using Picked = std::vector<fs::path>;

// The message starts with the command's name; `where` is the member's path within the options.
[[noreturn]] void bad_option(const std::string& where, const Json& value, std::string_view expected) {
  throw shell::ArgError("invalid args `options` for command `plugin:dialog|open`: " + where + ": " +
                        shell::describe_unexpected(value, expected));
}

// An absent or null member reads as an empty string; `where` ends in a dot for nested members, so
// "filters[0]." and "name" give "filters[0].name".
std::string text_member(const Json& object, const std::string& key, const std::string& where) {
  if (!object.contains(key) || object.at(key).is_null()) return "";
  const Json& v = object.at(key);
  if (!v.is_string()) bad_option(where + key, v, "a string");
  return v.get<std::string>();
}

// An absent or null flag is false; the error names only the key, since flags sit at the top level.
bool flag_member(const Json& object, const std::string& key) {
  if (!object.contains(key) || object.at(key).is_null()) return false;
  const Json& v = object.at(key);
  if (!v.is_boolean()) bad_option(key, v, "a boolean");
  return v.get<bool>();
}

}  // namespace

Options read_options(const Json& value) {
  Options options;
  if (value.is_null()) return options;
  // Null options keep the defaults: the title "Open", one file, and no type list.
  if (!value.is_object()) bad_option("options", value, "a map");
  options.title = text_member(value, "title", "");
  options.multiple = flag_member(value, "multiple");
  options.directory = flag_member(value, "directory");
  if (value.contains("filters") && !value.at("filters").is_null()) {
    const Json& filters = value.at("filters");
    if (!filters.is_array()) bad_option("filters", filters, "a sequence");
    for (std::size_t i = 0; i < filters.size(); ++i) {
      const Json& f = filters[i];
      std::string where = "filters[" + std::to_string(i) + "]";
      if (!f.is_object()) bad_option(where, f, "a map");
      Filter filter{text_member(f, "name", where + "."), {}};
      // A filter without "extensions" reads as an empty list, so it is added with no pattern.
      const Json& extensions = f.contains("extensions") ? f.at("extensions") : Json::array();
      if (!extensions.is_array()) bad_option(where + ".extensions", extensions, "a sequence");
      for (const Json& e : extensions) {
        if (!e.is_string()) bad_option(where + ".extensions", e, "a string");
        filter.extensions.push_back(e.get<std::string>());
      }
      options.filters.push_back(std::move(filter));
    }
  }
  return options;
}

Picked pick_paths(shell::App& app, const std::string& label, const Options& options) {
  // The dialog runs on the main thread and this call blocks until it answers, so calling from the
  // main thread would wait on itself forever.
  if (app.on_main_thread()) throw std::logic_error("the open dialog waits for its answer; call it off the main thread");
  // Shared with the main thread's task, as the save dialog's.
  auto pending = std::make_shared<std::promise<Picked>>();
  auto answer = pending->get_future();
  app.post([&app, pending, label, options] {
    GtkWindow* parent = nullptr;
    // No window with that label leaves the dialog without a parent.
    if (shell::Window* w = app.window(label)) parent = GTK_WINDOW(w->window);
    GtkFileChooserAction action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = options.title.empty() ? "Open" : options.title;
    // The toolkit's own dialog, a child of the asking window, like the save dialog.
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), parent, action, shell::toolkit_label("_Cancel"), GTK_RESPONSE_CANCEL,
                                    shell::toolkit_label("_Open"), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    for (const Filter& f : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const std::string& e : f.extensions) gtk_file_filter_add_pattern(filter, shell::any_case_pattern(e).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
    shell::answer_once(dialog, [pending, chooser](int response) {
      Picked chosen;
      // Any response but Open, including closing the dialog, answers an empty list.
      if (response == GTK_RESPONSE_ACCEPT) chosen = shell::chosen_local_paths(chooser);
      pending->set_value(std::move(chosen));
    });
    gtk_widget_show(dialog);
  });
  // Blocks this worker thread until the learner answers.
  return answer.get();
}

shell::Answer dialog_open_command(shell::Call& call) {
  Options options = read_options(call.value("options"));
  Picked picked = pick_paths(call.app(), call.label(), options);
  // A cancel answers null even with `multiple`, not an empty list.
  if (picked.empty()) return Json(nullptr);
  Json paths = Json::array();
  for (const fs::path& path : picked) {
    std::error_code ec;
    // When the path cannot be resolved, it is still answered but not made readable. Folders are
    // never added to the readable files.
    fs::path canonical = fs::weakly_canonical(path, ec);
    // What the learner picked, and only that, becomes readable by the page.
    if (!ec && !options.directory) call.app().fs_scope().allow_file(canonical);
    paths.push_back(path.string());
  }
  // Not empty here, so paths[0] exists; without `multiple` the chooser allows only one pick.
  return options.multiple ? paths : paths[0];
}

}  // namespace fenn::documents::open
