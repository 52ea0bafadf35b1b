/*
 * Opens the help window and ties the Help menu item to its key. The item is found by walking the
 * live GTK menu bar: first a submenu labelled "Help", then an item by title through its sections.
 * set_key binds the accelerator to that item's action, and item_info reads it back. Window and GTK
 * work runs on the main thread through on_main, which throws when no answer comes within a minute.
 * The self-test command opens the window twice, polls its address and reports window counts, the
 * menu item and build data.
 */
#include "documents/help_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "config/identity.h"
#include "launch/launch.h"
#include "shell/app.h"

namespace fenn::documents::help {

namespace {

// The upper bound for each wait on the main thread; on_main turns a timeout into an exception.
constexpr std::chrono::seconds kMainThreadWait{60};
// 50 polls 100 ms apart give the help page about five seconds to get its address.
constexpr int kUrlPolls = 50;
constexpr std::chrono::milliseconds kUrlPause{100};

template <class R>
R on_main(shell::App& app, std::function<R()> task) {
  // run_on_main answers nothing when the wait runs out.
  std::optional<R> answer = app.run_on_main<R>(std::move(task), kMainThreadWait);
  if (!answer) throw std::runtime_error("the main thread did not answer");
  return std::move(*answer);
}

// The Help menu's item in the live menu bar: its detailed action name ("app.fenn-help").
struct HelpItem {
  std::string title;
  std::string action;
};

// A submenu of the bar (its sections looked into) whose label is "Help", or null.
GMenuModel* help_menu(GMenuModel* bar) {
  for (int i = 0; i < g_menu_model_get_n_items(bar); ++i) {
    char* label = nullptr;
    g_menu_model_get_item_attribute(bar, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    GMenuModel* sub = g_menu_model_get_item_link(bar, i, G_MENU_LINK_SUBMENU);
    // The label must be exactly "Help".
    bool help = label && std::string_view(label) == "Help";
    g_free(label);
    if (sub && help) return sub;
    if (sub) g_object_unref(sub);
  }
  return nullptr;
}

// The item titled `title` in a menu, its sections included.
std::optional<HelpItem> find_item(GMenuModel* menu, std::string_view title) {
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    // A section is searched recursively and released before moving on, whether or not it held the
    // item.
    if (GMenuModel* section = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SECTION)) {
      auto found = find_item(section, title);
      g_object_unref(section);
      if (found) return found;
      continue;
    }
    char* label = nullptr;
    char* action = nullptr;
    g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
    std::optional<HelpItem> found;
    // An item counts only when it has both a label and an action.
    if (label && action && std::string_view(label) == title) found = HelpItem{label, action};
    g_free(label);
    g_free(action);
    if (found) return found;
  }
  return std::nullopt;
}

GtkApplication* application() {
  GApplication* gapp = g_application_get_default();
  // Null when no default application exists or when it is not a GtkApplication.
  return gapp && GTK_IS_APPLICATION(gapp) ? GTK_APPLICATION(gapp) : nullptr;
}

// The Help item, or the sentence saying why it cannot be had.
HelpItem help_item(GtkApplication* gapp) {
  // Each failure throws a sentence, which set_key prints and item_info returns as its error.
  if (!gapp) throw std::runtime_error("the application is not running");
  GMenuModel* bar = gtk_application_get_menubar(gapp);
  GMenuModel* menu = bar ? help_menu(bar) : nullptr;
  if (!menu) throw std::runtime_error("the app has no Help menu");
  auto item = find_item(menu, kItemTitle);
  // The reference from help_menu is dropped whether or not the item was found.
  g_object_unref(menu);
  if (!item) throw std::runtime_error("the Help menu has no \"" + std::string(kItemTitle) + "\" item");
  return *item;
}

int window_count(shell::App& app) {
  // Reads the window labels on the main thread and blocks until the count comes back.
  return on_main<int>(app, [&app] { return static_cast<int>(app.window_labels().size()); });
}

}  // namespace

shell::Window& show_help(shell::App& app) {
  // An open help window is un-minimised, shown and raised instead of a second one being made; the
  // self-test checks this by counting windows.
  if (shell::Window* open = app.window(kLabel)) {
    GtkWindow* w = GTK_WINDOW(open->window);
    gtk_window_deiconify(w);
    gtk_widget_show(open->window);
    gtk_window_present(w);
    return *open;
  }
  shell::WindowOptions options;
  options.label = std::string(kLabel);
  options.path = std::string(kPage);
  options.title = std::string(kTitle);
  options.width = 760;
  options.height = 820;
  options.min_width = 360;
  options.min_height = 420;
  return app.open_window(options);
}

// Failures are printed, never thrown, so a missing item leaves the program running without the
// key.
void set_key(shell::App&) {
  try {
    HelpItem item = help_item(application());
    std::string key(kKey);
    const char* accels[] = {key.c_str(), nullptr};
    // Replaces any accelerators the action had with this one key.
    gtk_application_set_accels_for_action(application(), item.action.c_str(), accels);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fennwold: Help > %s has no %s: %s\n", std::string(kItemTitle).c_str(),
                 std::string(kKey).c_str(), e.what());
  }
}

// Reads GTK state, so it is called on the main thread, as the self-test does.
Json item_info() {
  GtkApplication* gapp = application();
  HelpItem item;
  try {
    item = help_item(gapp);
  } catch (const std::exception& e) {
    return Json{{"error", e.what()}};
  }
  Json key = nullptr;
  GdkModifierType mods = GdkModifierType(0);
  gchar** accels = gtk_application_get_accels_for_action(gapp, item.action.c_str());
  // Only the first accelerator is read. With none, keyEquivalent stays null and both modifier
  // flags are false.
  if (accels && accels[0]) {
    guint keyval = 0;
    gtk_accelerator_parse(accels[0], &keyval, &mods);
    if (const char* name = keyval ? gdk_keyval_name(keyval) : nullptr) key = name;
  }
  g_strfreev(accels);
  // Ctrl is the desktop's command key; any other modifier held with it is noted apart.
  const guint other = mods & gtk_accelerator_get_default_mod_mask() & ~GDK_CONTROL_MASK;
  return Json{{"title", item.title},
              {"keyEquivalent", key},
              {"command", (mods & GDK_CONTROL_MASK) != 0},
              {"otherModifiers", other != 0}};
}

shell::Answer open_help_command(shell::Call& call) {
  shell::App& app = call.app();
  // Blocks the calling thread until the main thread has shown the window.
  on_main<bool>(app, [&app] {
    show_help(app);
    return true;
  });
  return Json(nullptr);
}

shell::Answer self_test_help_command(self_test::SelfTest* running, shell::Call& call) {
  // Refused unless a self-test is running.
  if (!running) throw std::runtime_error("not in self-test mode");
  shell::App& app = call.app();
  Json report;
  report["windowsBefore"] = window_count(app);
  on_main<bool>(app, [&app] {
    show_help(app);
    return true;
  });
  report["windowsAfterFirst"] = window_count(app);
  std::string url;
  // Polls until the address contains "help" or the polls run out. The last answer, even a
  // placeholder sentence, is what gets reported.
  for (int poll = 0; poll < kUrlPolls; ++poll) {
    url = on_main<std::string>(app, [&app]() -> std::string {
      shell::Window* w = app.window(kLabel);
      if (!w) return "the window is gone";
      const char* uri = webkit_web_view_get_uri(w->view);
      return uri ? uri : "no address yet";
    });
    if (url.find("help") != std::string::npos) break;
    std::this_thread::sleep_for(kUrlPause);
  }
  report["url"] = url;
  // A second show should raise the same window, which lets windowsAfterSecond be compared with
  // windowsAfterFirst.
  on_main<bool>(app, [&app] {
    show_help(app);
    return true;
  });
  report["windowsAfterSecond"] = window_count(app);
  report["menuItem"] = on_main<Json>(app, [] { return item_info(); });
  // Posted without waiting, so the report is answered before the window is destroyed.
  app.post([&app] {
    if (shell::Window* w = app.window(kLabel)) gtk_widget_destroy(w->window);
  });
  report["version"] = launch::version_line();
  report["build"] = std::string(config::kBuildNumber);
  report["commit"] = std::string(config::build_commit());
  report["spec"] = std::string(config::kFormatVersion);
  return report;
}

}  // namespace fenn::documents::help
