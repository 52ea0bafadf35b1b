#pragma once
// The menu bar in GNOME's layout: the shell's default menu with the program's
// own items (About with its version data and the Help item under Help, and
// Library, Open Book… and Open Book Source… at the top of File, above Close
// Window and Quit), and what choosing an item does.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ipc.h"

typedef struct _GMenu GMenu;

namespace fenn::shell {
class App;
}

namespace fenn::shell::menu {

// What a system item does; the shell carries these out itself.
enum class Role { None, About, Quit, CloseWindow, Undo, Redo, Cut, Copy, Paste, SelectAll, FullScreen, Minimize };

struct Item {
  enum class Kind { Action, Separator, Submenu };
  Kind kind = Kind::Action;
  std::string id;  // own items "fenn-…"; system items their role's name; the Help submenu its marker
  std::string text;
  // In the shell's accelerator words: "CmdOrCtrl+Shift+L", "F1"; empty for none.
  std::string accelerator;
  bool enabled = true;
  Role role = Role::None;
  std::vector<Item> items;  // a submenu's entries
};

using Menu = std::vector<Item>;  // the top-level entries

inline constexpr std::string_view kHelpMenuId = "__framework_help_menu__";
inline constexpr std::string_view kHelpItem = "fenn-help";
inline constexpr std::string_view kLibraryItem = "fenn-library";
inline constexpr std::string_view kOpenBookItem = "fenn-open-book";
inline constexpr std::string_view kOpenSourceItem = "fenn-open-source";
inline constexpr std::string_view kMenuOpenEvent = "fenn://menu-open";
inline constexpr std::string_view kMenuLibraryEvent = "fenn://menu-library";

// What the About dialog shows.
struct AboutData {
  std::string item_text;      // "About Fennwold"
  std::string name;           // the product name
  std::string version;        // "0.8.0"
  std::string short_version;  // the build number
  std::string credits;        // "Commit {}\nImplements SPEC {}"
};

AboutData about_data(std::string_view product_name);

// The shell's default menu, laid out as GNOME lays out a menu bar: File (Close
// Window, Quit), Edit, View (full screen), Window (Minimize), Help (About).
Menu default_menu(std::string_view product_name);

// The program's menu made from a default menu: About replaced by the
// program's own, the Help item put at the top of the Help submenu, the three
// File items put at the top of File (or a File submenu made for them, first
// in the bar).
Menu build_menu(Menu base, const AboutData& about);

// GTK's accelerator text for the shell's words ("CmdOrCtrl+Shift+L" gives
// "<Primary><Shift>l"); empty for none.
std::string gtk_accelerator(std::string_view words);

// The menu as a GMenu model for the application's menu bar; each item names
// the application action "app.<id>". The caller owns the result.
GMenu* to_gmenu(const Menu& menu);

// Where choosing an item goes: events to windows, and the help window and the
// book source picker of the subsystems that own them.
struct Target {
  std::function<void(const std::string& label, const std::string& event, const Json& payload)> emit;
  // Opens the help window or brings it forward; throws with the reason it cannot.
  std::function<void()> show_help;
  // Shows the folder picker for a book's source folder; answers at once.
  std::function<void()> choose_source;
};

// The program's own items by identifier; any other identifier does nothing.
void choose_menu_item(const Target& target, std::string_view id);

// Installs the menu bar on the running application (main thread, after it has
// started): the actions of every item, their accelerators, and the edit items
// going to the focused web view. The editing shortcuts are shown but left to
// the web view, which handles them itself.
void install_menu(App& app, const Menu& menu, Target target);

// The program's menu on the running application, its events sent to the
// application's windows, Open Book Source… showing the given picker and
// Fennwold Help the given help window.
void install_menu(App& app, std::function<void()> choose_source = nullptr, std::function<void()> show_help = nullptr);

}  // namespace fenn::shell::menu
