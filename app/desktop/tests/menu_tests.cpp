/*
 * Tests of the menu bar that build_menu makes from the default menu and the about data. They check
 * the top-level order, the contents and accelerators of each submenu, and what happens when File
 * or Help is missing or empty. They also cover the about texts, the translation of accelerators
 * into GTK syntax, the GMenu model built for GTK, and which target callback or event each chosen
 * item id reaches. The last test checks that a help window that fails to open is reported on
 * stderr rather than thrown.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/menu.h"

using namespace fenn::shell::menu;

namespace {

// The entries of a submenu as "id:text:accelerator" lines, "-" for a separator.
std::vector<std::string> lines(const Item& submenu) {
  // An empty accelerator still yields the trailing colon, as "about:About Fennwold:" shows below.
  std::vector<std::string> out;
  for (const auto& item : submenu.items) {
    if (item.kind == Item::Kind::Separator)
      out.push_back("-");
    else
      out.push_back(item.id + ":" + item.text + ":" + item.accelerator);
  }
  return out;
}

std::vector<std::string> titles(const Menu& menu) {
  std::vector<std::string> out;
  for (const auto& e : menu) out.push_back(e.text);
  return out;
}

// The menu as the program builds it, used by the tests that do not alter the base menu.
Menu program_menu() { return build_menu(default_menu("Fennwold"), about_data("Fennwold")); }

}  // namespace

TEST(Menu, TopLevelOrderIsGnomes) {
  // Only the top-level titles are compared here; the submenu contents are checked by the tests
  // below.
  EXPECT_EQ(titles(program_menu()), (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));
}

TEST(Menu, FileHoldsTheOwnItemsFirstAndQuitLast) {
  Menu m = program_menu();
  // The program's three own items come first; separators then fence off Close Window and Quit.
  EXPECT_EQ(lines(m[0]), (std::vector<std::string>{
                             "fenn-library:Library:CmdOrCtrl+Shift+L",
                             "fenn-open-book:Open Book\u2026:CmdOrCtrl+O",
                             "fenn-open-source:Open Book Source\u2026:CmdOrCtrl+Shift+O",
                             "-",
                             "close-window:Close Window:CmdOrCtrl+W",
                             "-",
                             "quit:Quit:CmdOrCtrl+Q",
                         }));
  // No File item may be disabled, the separators included.
  for (const auto& item : m[0].items) EXPECT_TRUE(item.enabled);
  // Quit must be last and carry its role, not only its id.
  EXPECT_EQ(m[0].items.back().role, Role::Quit);
}

TEST(Menu, HelpHoldsTheHelpItemOnF1ThenTheProgramsAbout) {
  Menu m = program_menu();
  EXPECT_EQ(m[4].id, kHelpMenuId);
  // The help item takes F1; the About item has no accelerator, hence the empty last field.
  EXPECT_EQ(lines(m[4]), (std::vector<std::string>{"fenn-help:Fennwold Help:F1", "-", "about:About Fennwold:"}));
  EXPECT_EQ(m[4].items.back().role, Role::About);
}

TEST(Menu, EditViewAndWindowKeepTheDefaultItemsWithoutZoom) {
  Menu m = program_menu();
  EXPECT_EQ(lines(m[1]), (std::vector<std::string>{"undo:Undo:CmdOrCtrl+Z", "redo:Redo:CmdOrCtrl+Shift+Z", "-",
                                                   "cut:Cut:CmdOrCtrl+X", "copy:Copy:CmdOrCtrl+C",
                                                   "paste:Paste:CmdOrCtrl+V", "select-all:Select All:CmdOrCtrl+A"}));
  // View holds only full screen and Window only minimize: no zoom entries are left.
  EXPECT_EQ(lines(m[2]), (std::vector<std::string>{"fullscreen:Toggle Full Screen:F11"}));
  EXPECT_EQ(lines(m[3]), (std::vector<std::string>{"minimize:Minimize:CmdOrCtrl+M"}));
}

TEST(Menu, WithoutAFileSubmenuOneIsMadeFirst) {
  Menu base = default_menu("Fennwold");
  base.erase(base.begin());  // no File
  // build_menu must insert a File submenu at the front holding only the three own items, with no
  // separators.
  Menu m = build_menu(base, about_data("Fennwold"));
  ASSERT_EQ(titles(m), (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));
  EXPECT_EQ(lines(m[0]), (std::vector<std::string>{"fenn-library:Library:CmdOrCtrl+Shift+L",
                                                   "fenn-open-book:Open Book\u2026:CmdOrCtrl+O",
                                                   "fenn-open-source:Open Book Source\u2026:CmdOrCtrl+Shift+O"}));
}

TEST(Menu, WithoutAHelpSubmenuNothingIsAppended) {
  Menu base = default_menu("Fennwold");
  // Drops Help, the last submenu; build_menu creates no Help in its place.
  base.pop_back();
  Menu m = build_menu(base, about_data("Fennwold"));
  EXPECT_EQ(titles(m), (std::vector<std::string>{"File", "Edit", "View", "Window"}));
}

TEST(Menu, AnEmptyHelpSubmenuGetsTheHelpItemAlone) {
  Menu base = default_menu("Fennwold");
  // Help is kept but emptied; only the help item is added, with no separator and no About.
  base.back().items.clear();
  Menu m = build_menu(base, about_data("Fennwold"));
  EXPECT_EQ(lines(m.back()), (std::vector<std::string>{"fenn-help:Fennwold Help:F1"}));
}

TEST(Menu, AboutData) {
  AboutData about = about_data("Fennwold");
  EXPECT_EQ(about.item_text, "About Fennwold");
  EXPECT_EQ(about.name, "Fennwold");
  EXPECT_EQ(about.version, "0.8.0");
  EXPECT_EQ(about.short_version, "441");
  auto newline = about.credits.find('\n');
  ASSERT_NE(newline, std::string::npos);
  // Credits are two lines: "Commit " followed by a short hash, then the spec line.
  EXPECT_EQ(about.credits.substr(0, 7), "Commit ");
  EXPECT_GE(newline, 7u + 7u);  // a short commit of at least seven digits
  EXPECT_EQ(about.credits.substr(newline + 1), "Implements SPEC 0.7");
}

TEST(Menu, Accelerators) {
  // CmdOrCtrl maps to <Primary> and Shift to <Shift>, and a letter key is lowercased. A named key
  // such as F1 passes unchanged, and in "CmdOrCtrl++" the final plus is the key itself.
  EXPECT_EQ(gtk_accelerator("CmdOrCtrl+Shift+L"), "<Primary><Shift>l");
  EXPECT_EQ(gtk_accelerator("CmdOrCtrl+O"), "<Primary>o");
  EXPECT_EQ(gtk_accelerator("F1"), "F1");
  EXPECT_EQ(gtk_accelerator("CmdOrCtrl++"), "<Primary>+");
  EXPECT_EQ(gtk_accelerator(""), "");
}

TEST(Menu, ModelNamesEveryItemsActionAndAccelerator) {
  GMenu* bar = to_gmenu(program_menu());
  // Five top-level items, one per submenu.
  ASSERT_EQ(g_menu_model_get_n_items(G_MENU_MODEL(bar)), 5);
  // File: a section of the three own items, one with Close Window, one with Quit.
  GMenuModel* file = g_menu_model_get_item_link(G_MENU_MODEL(bar), 0, G_MENU_LINK_SUBMENU);
  ASSERT_NE(file, nullptr);
  // The File submenu is three sections: the separators of the plain menu become section breaks.
  ASSERT_EQ(g_menu_model_get_n_items(file), 3);
  GMenuModel* own = g_menu_model_get_item_link(file, 0, G_MENU_LINK_SECTION);
  ASSERT_EQ(g_menu_model_get_n_items(own), 3);
  const std::vector<std::vector<std::string>> expected = {
      {"Library", "app.fenn-library", "<Primary><Shift>l"},
      {"Open Book\u2026", "app.fenn-open-book", "<Primary>o"},
      {"Open Book Source\u2026", "app.fenn-open-source", "<Primary><Shift>o"},
  };
  for (int i = 0; i < 3; ++i) {
    gchar *label = nullptr, *action = nullptr, *accel = nullptr;
    ASSERT_TRUE(g_menu_model_get_item_attribute(own, i, G_MENU_ATTRIBUTE_LABEL, "s", &label));
    ASSERT_TRUE(g_menu_model_get_item_attribute(own, i, G_MENU_ATTRIBUTE_ACTION, "s", &action));
    // The accelerator is carried in a custom "accel" attribute, not a standard GMenu one.
    ASSERT_TRUE(g_menu_model_get_item_attribute(own, i, "accel", "s", &accel));
    // Each action is the item id prefixed with "app.".
    EXPECT_EQ((std::vector<std::string>{label, action, accel}), expected[i]);
    g_free(label);
    g_free(action);
    g_free(accel);
  }
  // g_menu_model_get_item_link returns new references, so each model is released.
  g_object_unref(own);
  g_object_unref(file);
  g_object_unref(bar);
}

TEST(Menu, ChoosingAnItemSendsItsEventOrCallsItsOwner) {
  std::vector<std::string> seen;
  Target target;
  target.emit = [&](const std::string& label, const std::string& event, const fenn::Json& payload) {
    seen.push_back(label + " " + event + " " + payload.dump());
  };
  target.show_help = [&] { seen.push_back("help"); };
  target.choose_source = [&] { seen.push_back("source"); };
  // Ids match case-sensitively: the unknown id, the empty id, "Fenn-Library" and "about" produce
  // nothing through this target.
  for (const char* id :
       {"fenn-library", "fenn-open-book", "fenn-help", "fenn-open-source", "fenn-unknown", "about", "Fenn-Library", ""})
    choose_menu_item(target, id);
  // Library and Open Book reach the main window as events with a null payload; help and source
  // call the target's callbacks.
  EXPECT_EQ(seen, (std::vector<std::string>{"main fenn://menu-library null", "main fenn://menu-open null", "help",
                                            "source"}));
}

TEST(Menu, AHelpWindowThatCannotOpenIsReportedNotThrown) {
  struct Case {
    std::function<void()> show_help;
    std::string printed;
  };
  // A throwing callback and a missing one each print one line naming the cause; a callback that
  // returns normally prints nothing.
  const std::vector<Case> cases = {
      {[] { throw std::runtime_error("the display is gone"); },
       "fennwold: could not open the help window: the display is gone\n"},
      {nullptr, "fennwold: could not open the help window: the help window is not available in this build\n"},
      {[] {}, ""},
  };
  for (const auto& c : cases) {
    Target target;
    target.show_help = c.show_help;
    ::testing::internal::CaptureStderr();
    // The exception must never escape choose_menu_item.
    EXPECT_NO_THROW(choose_menu_item(target, "fenn-help"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
  }
}
