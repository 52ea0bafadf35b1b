// The one table of commands: adding a command is one line here (and its include).
#include "shell/command_table.h"

#include "reader/main_window.h"
#include "selftest/self_test.h"
#include "shell/launch.h"
#include "shell/plugins.h"

namespace fenn::shell {

const CommandTable& command_table() {
  static const CommandTable table{
      {
          {"launch_info", Mode::Sync, launch::launch_info_command},
          {"take_opened_packages", Mode::Sync, reader::take_opened_packages_command},
          {"self_test_stash", Mode::Sync, self_test::stash_command},
          {"self_test_unstash", Mode::Sync, self_test::unstash_command},
          {"self_test_progress", Mode::Sync, self_test::progress_command},
          {"self_test_report", Mode::Sync, self_test::report_command},
      },
      {
          {"plugin:event|listen", Mode::Sync, plugins::event_listen},
          {"plugin:event|unlisten", Mode::Sync, plugins::event_unlisten},
          {"plugin:fs|read_file", Mode::Async, plugins::fs_read_file},
      },
  };
  return table;
}

}  // namespace fenn::shell
