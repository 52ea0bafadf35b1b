#pragma once
// The help window and the Help menu's item: one window showing the help document, opened from
// the menu (F1), from a page through open_help, or brought forward when it is open already; and
// the self-test command that checks all of it unattended.
#include <string_view>

#include "shell/ipc.h"

namespace fenn::self_test {
struct SelfTest;
}

namespace fenn::shell {
struct Window;
}

namespace fenn::documents::help {

// The help window's label, the page it loads, and its title.
inline constexpr std::string_view kLabel = "help";
inline constexpr std::string_view kPage = "/index.html?help=window";
inline constexpr std::string_view kTitle = "Fennwold Help";
// The Help menu's item that opens the window, and the key it is given.
inline constexpr std::string_view kItemTitle = "Fennwold Help";
inline constexpr std::string_view kKey = "F1";

// Opens the help window, or brings the open one forward without reloading it (main thread);
// throws the toolkit's failure.
shell::Window& show_help(shell::App& app);

// Gives the Help menu's item its key in the live menu (main thread, once at start-up); a failure
// is printed and start-up goes on.
void set_key(shell::App& app);

// What the live menu says of the Help item: {title, keyEquivalent, command, otherModifiers}, or
// {error} when the item cannot be found (main thread).
Json item_info();

shell::Answer open_help_command(shell::Call& call);  // open_help: null
// self_test_help; `running` is the run's self-test, null outside one.
shell::Answer self_test_help_command(self_test::SelfTest* running, shell::Call& call);

}  // namespace fenn::documents::help
