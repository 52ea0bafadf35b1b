/*
 * Builds the application menu bar as a plain tree of Items, converts it to GTK's GMenu model, and
 * connects each action item to a GAction. default_menu produces the standard
 * File/Edit/View/Window/Help layout. build_menu adds the program's About text, the Help item and
 * its own File entries. install_menu registers the actions through add_actions before it sets the
 * menubar built by to_gmenu. Activation runs perform, which acts on the active window or its
 * focused web view for roled items and passes unroled items to choose_menu_item.
 */
#include "shell/menu.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "config/identity.h"
#include "shell/app.h"

namespace fenn::shell::menu {

namespace {

// The id becomes the GAction name, prefixed "app." in the model. Roled items use their role name
// as the id, for example "select-all".
Item action(std::string id, std::string text, std::string accelerator = {}, Role role = Role::None) {
  Item item;
  item.id = std::move(id);
  item.text = std::move(text);
  item.accelerator = std::move(accelerator);
  item.role = role;
  return item;
}

Item separator() {
  Item item;
  item.kind = Item::Kind::Separator;
  return item;
}

// A submenu's id is empty unless given; build_menu finds Help by the id kHelpMenuId, and File by
// its text.
Item submenu(std::string text, std::vector<Item> items, std::string id = {}) {
  Item item;
  item.kind = Item::Kind::Submenu;
  item.id = std::move(id);
  item.text = std::move(text);
  item.items = std::move(items);
  return item;
}

const std::vector<std::pair<Role, std::string_view>>& role_names() {
  static const std::vector<std::pair<Role, std::string_view>> names = {
      {Role::About, "about"},
      {Role::Quit, "quit"},
      {Role::CloseWindow, "close-window"},
      {Role::Undo, "undo"},
      {Role::Redo, "redo"},
      {Role::Cut, "cut"},
      {Role::Copy, "copy"},
      {Role::Paste, "paste"},
      {Role::SelectAll, "select-all"},
      {Role::FullScreen, "fullscreen"},
      {Role::Minimize, "minimize"},
  };
  return names;
}

// A linear search over the table; Role::None has no entry and gives an empty string.
std::string role_name(Role role) {
  for (const auto& [r, name] : role_names())
    if (r == role) return std::string(name);
  return {};
}

}  // namespace

// The About dialog shows short_version in parentheses after version, and credits as "Commit
// <commit>" with the format version on the next line.
AboutData about_data(std::string_view product_name) {
  AboutData about;
  about.item_text = "About " + std::string(product_name);
  about.name = std::string(product_name);
  about.version = std::string(config::kVersion);
  about.short_version = std::string(config::kBuildNumber);
  about.credits =
      "Commit " + std::string(config::build_commit()) + "\nImplements SPEC " + std::string(config::kFormatVersion);
  return about;
}

// Accelerators are written in the word form that gtk_accelerator translates; "CmdOrCtrl" becomes
// <Primary>.
Menu default_menu(std::string_view product_name) {
  std::string product(product_name);
  Menu menu;
  menu.push_back(
      submenu("File", {action(role_name(Role::CloseWindow), "Close Window", "CmdOrCtrl+W", Role::CloseWindow),
                       separator(), action(role_name(Role::Quit), "Quit", "CmdOrCtrl+Q", Role::Quit)}));
  menu.push_back(submenu("Edit", {action(role_name(Role::Undo), "Undo", "CmdOrCtrl+Z", Role::Undo),
                                  action(role_name(Role::Redo), "Redo", "CmdOrCtrl+Shift+Z", Role::Redo), separator(),
                                  action(role_name(Role::Cut), "Cut", "CmdOrCtrl+X", Role::Cut),
                                  action(role_name(Role::Copy), "Copy", "CmdOrCtrl+C", Role::Copy),
                                  action(role_name(Role::Paste), "Paste", "CmdOrCtrl+V", Role::Paste),
                                  action(role_name(Role::SelectAll), "Select All", "CmdOrCtrl+A", Role::SelectAll)}));
  menu.push_back(submenu("View", {action(role_name(Role::FullScreen), "Toggle Full Screen", "F11", Role::FullScreen)}));
  menu.push_back(submenu("Window", {action(role_name(Role::Minimize), "Minimize", "CmdOrCtrl+M", Role::Minimize)}));
  menu.push_back(
      submenu("Help", {action(role_name(Role::About), "About " + product, {}, Role::About)}, std::string(kHelpMenuId)));
  return menu;
}

namespace {

bool is_submenu(const Item& entry) { return entry.kind == Item::Kind::Submenu; }

}  // namespace

// Steps run in order: replace About, head Help, then extend File. The About replacement looks only
// one level into each submenu.
Menu build_menu(Menu menu, const AboutData& about) {
  // The default About becomes the program's own, wherever the default menu keeps it.
  for (auto& entry : menu)
    if (is_submenu(entry))
      for (auto& item : entry.items)
        if (item.role == Role::About) item = action(role_name(Role::About), about.item_text, {}, Role::About);
  // The Help item heads the Help submenu, above About; F1 is the desktop's key for help.
  for (auto& entry : menu)
    if (is_submenu(entry) && entry.id == kHelpMenuId) {
      // On the default menu, Help becomes Help (F1), a separator, then About. The separator is
      // added only when Help already had items, and only the first submenu with the Help id is
      // changed.
      std::vector<Item> head = {action(std::string(kHelpItem), "Fennwold Help", "F1")};
      if (!entry.items.empty()) head.push_back(separator());
      entry.items.insert(entry.items.begin(), head.begin(), head.end());
      break;
    }
  std::vector<Item> own = {action(std::string(kLibraryItem), "Library", "CmdOrCtrl+Shift+L"),
                           action(std::string(kOpenBookItem), "Open Book\u2026", "CmdOrCtrl+O"),
                           action(std::string(kOpenSourceItem), "Open Book Source\u2026", "CmdOrCtrl+Shift+O")};
  // File is found by its text. On the default menu it becomes Library, Open Book…, Open Book
  // Source…, a separator, Close Window, a separator, Quit.
  auto file = std::find_if(menu.begin(), menu.end(), [](const Item& e) { return is_submenu(e) && e.text == "File"; });
  if (file != menu.end()) {
    own.push_back(separator());
    file->items.insert(file->items.begin(), own.begin(), own.end());
  } else {
    // File comes first in the bar.
    menu.insert(menu.begin(), submenu("File", std::move(own)));
  }
  return menu;
}

// "CmdOrCtrl+Shift+Z" gives "<Primary><Shift>z". "Ctrl++" gives "<Primary>+": the second "+" is
// the last character, so the loop stops with it as the key. Modifier words not listed are dropped.
std::string gtk_accelerator(std::string_view words) {
  if (words.empty()) return {};
  std::string out;
  std::string_view rest = words;
  while (true) {
    auto plus = rest.find('+');
    // A lone "+" at the end is the key itself.
    if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
    std::string_view word = rest.substr(0, plus);
    if (word == "CmdOrCtrl" || word == "CommandOrControl" || word == "Ctrl" || word == "Control")
      out += "<Primary>";
    else if (word == "Shift")
      out += "<Shift>";
    else if (word == "Alt" || word == "Option")
      out += "<Alt>";
    else if (word == "Super" || word == "Cmd" || word == "Command")
      out += "<Super>";
    rest.remove_prefix(plus + 1);
  }
  std::string key(rest);
  // Only a single-character key is lowered; named keys such as "F11" pass through unchanged.
  if (key.size() == 1) key[0] = static_cast<char>(g_ascii_tolower(key[0]));
  return out + key;
}

namespace {

// Items between separators are gathered into one section, and flush appends only sections that are
// not empty. Leading, trailing or doubled separators therefore add no empty sections. Nested
// submenus recurse.
void fill_gmenu(GMenu* into, const std::vector<Item>& items) {
  // GTK draws separators between sections.
  GMenu* section = g_menu_new();
  auto flush = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0)
      g_menu_append_section(into, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    section = g_menu_new();
  };
  for (const auto& item : items) {
    switch (item.kind) {
      case Item::Kind::Separator:
        flush();
        break;
      case Item::Kind::Submenu: {
        GMenu* sub = g_menu_new();
        fill_gmenu(sub, item.items);
        g_menu_append_submenu(section, item.text.c_str(), G_MENU_MODEL(sub));
        g_object_unref(sub);
        break;
      }
      case Item::Kind::Action: {
        std::string name = "app." + item.id;
        GMenuItem* entry = g_menu_item_new(item.text.c_str(), name.c_str());
        std::string accel = gtk_accelerator(item.accelerator);
        // The "accel" attribute is the hint the menu displays. The key binding itself is set in
        // add_actions, which skips editing roles.
        if (!accel.empty()) g_menu_item_set_attribute(entry, "accel", "s", accel.c_str());
        g_menu_append_item(section, entry);
        g_object_unref(entry);
        break;
      }
    }
  }
  flush();
  // The section created by the final flush is always empty and is released here.
  g_object_unref(section);
}

}  // namespace

// Top-level entries that are not submenus are skipped, since a menubar holds only submenus.
GMenu* to_gmenu(const Menu& menu) {
  GMenu* bar = g_menu_new();
  for (const auto& entry : menu) {
    if (entry.kind != Item::Kind::Submenu) continue;
    GMenu* sub = g_menu_new();
    fill_gmenu(sub, entry.items);
    g_menu_append_submenu(bar, entry.text.c_str(), G_MENU_MODEL(sub));
    g_object_unref(sub);
  }
  return bar;
}

// An id that matches none of the own items does nothing. Library and Open Book are sent as events
// to the window labelled "main", with a null payload.
void choose_menu_item(const Target& target, std::string_view id) {
  if (id == kHelpItem) {
    // Choosing a menu item never fails: a help window that cannot open is reported, and the
    // exception must not unwind through the toolkit's signal emission.
    std::string reason = "the help window is not available in this build";
    if (target.show_help) {
      try {
        target.show_help();
        return;
      } catch (const std::exception& e) {
        reason = e.what();
      }
    }
    std::fprintf(stderr, "fennwold: could not open the help window: %s\n", reason.c_str());
  } else if (id == kLibraryItem) {
    if (target.emit) target.emit("main", std::string(kMenuLibraryEvent), nullptr);
  } else if (id == kOpenBookItem) {
    if (target.emit) target.emit("main", std::string(kMenuOpenEvent), nullptr);
  } else if (id == kOpenSourceItem) {
    if (target.choose_source)
      target.choose_source();
    else
      std::fprintf(stderr, "fennwold: the book source window is not available in this build\n");
  }
}

namespace {

// Each action gets its own copy of the target and about data, owned by its activate closure. `app`
// is a raw pointer, so the App must outlive the installed actions.
struct Installed {
  App* app;
  Target target;
  AboutData about;
  std::string id;
  Role role;
};

GtkWindow* active_window() {
  GApplication* gapp = g_application_get_default();
  if (!gapp || !GTK_IS_APPLICATION(gapp)) return nullptr;
  return gtk_application_get_active_window(GTK_APPLICATION(gapp));
}

// Finds the web view by matching the active GtkWindow against the app's windows. It returns null
// when the active window is not one of them, for example the About dialog.
WebKitWebView* focused_view(App& app) {
  GtkWindow* active = active_window();
  if (!active) return nullptr;
  for (const auto& label : app.window_labels())
    if (Window* w = app.window(label); w && GTK_WINDOW(w->window) == active) return w->view;
  return nullptr;
}

void show_about(const AboutData& about) {
  std::string version = about.version + " (" + about.short_version + ")";
  gtk_show_about_dialog(active_window(), "program-name", about.name.c_str(), "version", version.c_str(), "comments",
                        about.credits.c_str(), nullptr);
}

// Window roles act directly and return. Editing roles only pick the WebKit command, which after
// the switch goes to the focused view if there is one.
void perform(Installed& it) {
  const char* editing = nullptr;
  switch (it.role) {
    case Role::None:
      choose_menu_item(it.target, it.id);
      return;
    case Role::About:
      show_about(it.about);
      return;
    case Role::Quit:
      // Closing every window ends the loop the ordinary way.
      for (const auto& label : it.app->window_labels())
        if (Window* w = it.app->window(label)) gtk_window_close(GTK_WINDOW(w->window));
      return;
    case Role::CloseWindow:
      if (GtkWindow* w = active_window()) gtk_window_close(w);
      return;
    case Role::FullScreen:
      if (GtkWindow* w = active_window()) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
        // An unrealized window (no GdkWindow) counts as not fullscreen, so the toggle makes it
        // fullscreen.
        bool full = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
        if (full)
          gtk_window_unfullscreen(w);
        else
          gtk_window_fullscreen(w);
      }
      return;
    case Role::Minimize:
      if (GtkWindow* w = active_window()) gtk_window_iconify(w);
      return;
    case Role::Undo:
      editing = WEBKIT_EDITING_COMMAND_UNDO;
      break;
    case Role::Redo:
      editing = WEBKIT_EDITING_COMMAND_REDO;
      break;
    case Role::Cut:
      editing = WEBKIT_EDITING_COMMAND_CUT;
      break;
    case Role::Copy:
      editing = WEBKIT_EDITING_COMMAND_COPY;
      break;
    case Role::Paste:
      editing = WEBKIT_EDITING_COMMAND_PASTE;
      break;
    case Role::SelectAll:
      editing = WEBKIT_EDITING_COMMAND_SELECT_ALL;
      break;
  }
  if (WebKitWebView* view = focused_view(*it.app)) webkit_web_view_execute_editing_command(view, editing);
}

bool is_editing(Role role) {
  return role == Role::Undo || role == Role::Redo || role == Role::Cut || role == Role::Copy || role == Role::Paste ||
         role == Role::SelectAll;
}

void add_actions(GtkApplication* gapp, App& app, const std::vector<Item>& items, const Target& target,
                 const AboutData& about) {
  for (const auto& item : items) {
    if (item.kind == Item::Kind::Submenu) {
      add_actions(gapp, app, item.items, target, about);
      continue;
    }
    if (item.kind != Item::Kind::Action) continue;
    // The action's name is the item's id; GLib's action map replaces an earlier action with the
    // same name.
    GSimpleAction* act = g_simple_action_new(item.id.c_str(), nullptr);
    g_simple_action_set_enabled(act, item.enabled);
    // The destroy notify frees this data once the action and its closure go. The map holds the
    // reference that remains after the g_object_unref below.
    auto* data = new Installed{&app, target, about, item.id, item.role};
    g_signal_connect_data(
        act, "activate",
        G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer p) { perform(*static_cast<Installed*>(p)); }), data,
        [](gpointer p, GClosure*) { delete static_cast<Installed*>(p); }, GConnectFlags(0));
    g_action_map_add_action(G_ACTION_MAP(gapp), G_ACTION(act));
    g_object_unref(act);
    // Editing keys stay with the web view (its text fields and editors handle
    // them); every other accelerator belongs to the menu.
    std::string accel = gtk_accelerator(item.accelerator);
    if (!accel.empty() && !is_editing(item.role)) {
      std::string name = "app." + item.id;
      const char* accels[] = {accel.c_str(), nullptr};
      gtk_application_set_accels_for_action(gapp, name.c_str(), accels);
    }
  }
}

}  // namespace

// Without a GtkApplication, nothing is installed. The About text is taken from the menu's own
// About item (the last one found at one level), and the actions exist before the menubar that
// names them is set.
void install_menu(App& app, const Menu& menu, Target target) {
  GApplication* gapp = g_application_get_default();
  if (!gapp || !GTK_IS_APPLICATION(gapp)) return;
  AboutData about = about_data(app.context().product_name);
  for (const auto& entry : menu)
    for (const auto& item : entry.items)
      if (item.role == Role::About) about.item_text = item.text;
  add_actions(GTK_APPLICATION(gapp), app, menu, target, about);
  GMenu* model = to_gmenu(menu);
  gtk_application_set_menubar(GTK_APPLICATION(gapp), G_MENU_MODEL(model));
  g_object_unref(model);
}

void install_menu(App& app, std::function<void()> choose_source, std::function<void()> show_help) {
  Target target;
  target.choose_source = std::move(choose_source);
  target.show_help = std::move(show_help);
  // The lambda captures `app` by reference, so the App must outlive the menu's target.
  target.emit = [&app](const std::string& label, const std::string& event, const Json& payload) {
    app.emit(label, event, payload);
  };
  const std::string& product = app.context().product_name;
  // The menu is built the same way as at 747, from the default layout and this product's About
  // data.
  install_menu(app, build_menu(default_menu(product), about_data(product)), std::move(target));
}

}  // namespace fenn::shell::menu
