// The one table of commands: adding a command is one line here (and its include).
#include "program/command_table.h"

#include "documents/handlers.h"
#include "documents/help_window.h"
#include "documents/open_dialog.h"
#include "documents/print_edition.h"
#include "documents/save_dialog.h"
#include "library/handlers.h"
#include "records/handlers.h"
#include "selftest/record_readers.h"
#include "selftest/self_test.h"
#include "shell/plugins.h"
#include "source/handlers.h"

namespace fenn::program {

using shell::bind_state;
using shell::Mode;

namespace {

// A self-test command, given the run's self-test (none outside one: the command then refuses).
shell::Handler self_test_command(const std::shared_ptr<launch::Launch>& launch,
                                 shell::Answer (*fn)(self_test::SelfTest*, shell::Call&)) {
  // Checked once while the table is built, so a missing launch stops the start-up instead of
  // failing on a first call.
  if (!launch) throw std::logic_error("the self-test commands are registered without the launch state");
  // The lambda holds its own shared_ptr to the launch; self_test is read at each call and may be
  // null, and fn receives that value as it is.
  return [launch, fn](shell::Call& call) { return fn(launch->self_test.get(), call); };
}

// A record reader of the self-test, given the run's self-test and the launch profile it reads.
shell::Handler record_reader(const std::shared_ptr<launch::Launch>& launch,
                             shell::Answer (*fn)(self_test::SelfTest*, const std::string&, shell::Call&)) {
  // Like self_test_command, throws at build time when the launch is missing.
  if (!launch) throw std::logic_error("the self-test record readers are registered without the launch state");
  // The profile is read from the launch at each call, not fixed when the table is built.
  return [launch, fn](shell::Call& call) { return fn(launch->self_test.get(), launch->profile, call); };
}

// A library command that first waits for the starter shelf's stocking, when there is one.
shell::Handler after_stocking(const std::shared_future<void>& stocked, shell::Handler handler) {
  // An invalid future means this run stocks nothing: the handler is returned unwrapped and no wait
  // is made, since waiting on an invalid shared_future is undefined.
  if (!stocked.valid()) return handler;
  return [stocked, handler = std::move(handler)](shell::Call& call) {
    // Each wrapped handler keeps its own copy of the shared_future, so several library calls can
    // wait at once, and once stocking has ended the wait returns straight away. wait does not
    // rethrow a failure of the stocking, so the command still runs.
    stocked.wait();
    return handler(call);
  };
}

}  // namespace

// Binds each command name to a Mode and a handler that captures its piece of Services; the second
// list holds the plug-in commands, named plugin:<plugin>|<command>, and the editor's commands are
// appended at the end.
shell::CommandTable command_table(const Services& s) {
  // Only these two are checked here because open_profile_db takes them by reference through a
  // hand-written lambda rather than through bind_state.
  if (!s.profile_locks || !s.databases) throw std::logic_error("open_profile_db is registered without its state");
  // Copies of the pointers, so the lambda keeps both alive on its own.
  auto locks = s.profile_locks;
  auto databases = s.databases;
  // All eight library_ commands wait for the starter shelf's stocking; every other command runs at
  // once.
  shell::CommandTable table{
      {
          {"launch_info", Mode::Sync, bind_state(s.launch, launch::launch_info_command)},
          {"take_opened_packages", Mode::Sync, bind_state(s.opened, reader::take_opened_packages_command)},
          {"library_list", Mode::Async, after_stocking(s.shelf_stocked, bind_state(s.library, library::list_command))},
          {"library_read", Mode::Async, after_stocking(s.shelf_stocked, bind_state(s.library, library::read_command))},
          {"library_read_range", Mode::Async,
           after_stocking(s.shelf_stocked, bind_state(s.library, library::read_range_command))},
          {"library_add", Mode::Async, after_stocking(s.shelf_stocked, bind_state(s.library, library::add_command))},
          {"library_add_file", Mode::Async,
           after_stocking(s.shelf_stocked, bind_state(s.library, library::add_file_command))},
          {"library_remove", Mode::Async,
           after_stocking(s.shelf_stocked, bind_state(s.library, library::remove_command))},
          {"library_keys", Mode::Async, after_stocking(s.shelf_stocked, bind_state(s.library, library::keys_command))},
          {"library_remember_key", Mode::Async,
           after_stocking(s.shelf_stocked, bind_state(s.library, library::remember_key_command))},
          {"open_profile_db", Mode::Async,
           [locks, databases](shell::Call& call) {
             // Both pointers are non-null here, as checked above.
             return profile_db::open_profile_db_command(*locks, *databases, call);
           }},
          {"backup_folder", Mode::Async, bind_state(s.backups, records::backup_folder_command)},
          {"backup_choose", Mode::Async, bind_state(s.backups, records::backup_choose_command)},
          {"backup_write", Mode::Async, bind_state(s.backups, records::backup_write_command)},
          {"backup_stop", Mode::Async, bind_state(s.backups, records::backup_stop_command)},
          {"review_draft_read", Mode::Async, bind_state(s.reviews, documents::review_draft_read_command)},
          {"review_draft_write", Mode::Async, bind_state(s.reviews, documents::review_draft_write_command)},
          {"save_file", Mode::Async, documents::save::save_file_command},
          {"print_pdf", Mode::Async, documents::print_edition::print_pdf_command},
          {"show_pdf", Mode::Async, documents::print_edition::show_pdf_command},
          {"open_help", Mode::Async, documents::help::open_help_command},
          {"self_test_end_sheet", Mode::Async,
           self_test_command(s.launch, documents::print_edition::end_sheet_command)},
          {"self_test_help", Mode::Async, self_test_command(s.launch, documents::help::self_test_help_command)},
          {"self_test_stash", Mode::Sync, self_test_command(s.launch, self_test::stash_command)},
          {"self_test_unstash", Mode::Sync, self_test_command(s.launch, self_test::unstash_command)},
          {"self_test_progress", Mode::Sync, self_test_command(s.launch, self_test::progress_command)},
          {"self_test_report", Mode::Sync, self_test_command(s.launch, self_test::report_command)},
          {"self_test_read_records", Mode::Async, record_reader(s.launch, self_test::read_records_command)},
          {"self_test_read_progress", Mode::Async, record_reader(s.launch, self_test::read_progress_command)},
      },
      {
          {"plugin:event|listen", Mode::Sync, shell::plugins::event_listen},
          {"plugin:event|unlisten", Mode::Sync, shell::plugins::event_unlisten},
          {"plugin:dialog|open", Mode::Async, documents::open::dialog_open_command},
          {"plugin:fs|read_file", Mode::Async, shell::plugins::fs_read_file},
          {"plugin:sql|execute", Mode::Async, bind_state(s.databases, sql::execute_command)},
          {"plugin:sql|select", Mode::Async, bind_state(s.databases, sql::select_command)},
          {"plugin:sql|close", Mode::Async, bind_state(s.databases, sql::close_command)},
      },
  };
  // The editor windows' commands come as one list, bound to their registry.
  for (auto& command : source::commands(s.sources)) table.own.push_back(std::move(command));
  // Returned by value; startup assigns it to the table the App was given a pointer to.
  return table;
}

}  // namespace fenn::program
