// The one table of commands: adding a command is one line here (and its include).
#include "shell/command_table.h"

#include "library/handlers.h"
#include "reader/main_window.h"
#include "records/handlers.h"
#include "selftest/self_test.h"
#include "shell/launch.h"
#include "shell/plugins.h"

namespace fenn::shell {

// The table is a function-local static, built once on the first call (an initialization C++ makes
// thread-safe). Every later call returns the same object, so the Command pointers that find_own
// and find_plugin return stay valid for the whole run, which async dispatch needs because it keeps
// `&command`.
const CommandTable& command_table() {
  // The first brace list fills `own` and the second fills `plugins`. The names are string
  // literals, so the string_view members never dangle. A "plugin:" name is looked up only in the
  // second list, so it must go there. With duplicate names, the linear search returns the first
  // entry.
  static const CommandTable table{
      {
          {"launch_info", Mode::Sync, launch::launch_info_command},
          {"take_opened_packages", Mode::Sync, reader::take_opened_packages_command},
          {"library_list", Mode::Async, library::list_command},
          {"library_read", Mode::Async, library::read_command},
          {"library_read_range", Mode::Async, library::read_range_command},
          {"library_add", Mode::Async, library::add_command},
          {"library_add_file", Mode::Async, library::add_file_command},
          {"library_remove", Mode::Async, library::remove_command},
          {"library_keys", Mode::Async, library::keys_command},
          {"library_remember_key", Mode::Async, library::remember_key_command},
          {"open_profile_db", Mode::Async, profile_db::open_profile_db_command},
          {"self_test_stash", Mode::Sync, self_test::stash_command},
          {"self_test_unstash", Mode::Sync, self_test::unstash_command},
          {"self_test_progress", Mode::Sync, self_test::progress_command},
          {"self_test_report", Mode::Sync, self_test::report_command},
      },
      {
          {"plugin:event|listen", Mode::Sync, plugins::event_listen},
          {"plugin:event|unlisten", Mode::Sync, plugins::event_unlisten},
          {"plugin:fs|read_file", Mode::Async, plugins::fs_read_file},
          {"plugin:sql|execute", Mode::Async, sql::execute_command},
          {"plugin:sql|select", Mode::Async, sql::select_command},
          {"plugin:sql|close", Mode::Async, sql::close_command},
      },
  };
  return table;
}

}  // namespace fenn::shell
