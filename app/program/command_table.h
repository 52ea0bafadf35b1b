#pragma once
// The state the program's commands work on, and the one table that binds each command to it.
#include <future>
#include <memory>

#include "desktop/open_requests.h"
#include "documents/reviews.h"
#include "launch/launch.h"
#include "library/library.h"
#include "reader/main_window.h"
#include "records/backups.h"
#include "records/profile_db.h"
#include "records/sql_plugin.h"
#include "shell/dispatch.h"
#include "source/sources.h"

namespace fenn::program {

// Everything of one run the commands and the desktop's open requests work on; made once by the
// start-up, alive as long as the app.
struct Services {
  std::shared_ptr<launch::Launch> launch;
  std::shared_ptr<desktop::PendingOpens> pending_opens;
  std::shared_ptr<reader::OpenedQueue> opened;
  std::shared_ptr<library::Library> library;
  std::shared_ptr<profile_db::ProfileLocks> profile_locks;
  std::shared_ptr<sql::Registry> databases;
  std::shared_ptr<documents::Reviews> reviews;
  std::shared_ptr<records::Backups> backups;
  std::shared_ptr<source::Sources> sources;
  // The first launch's stocking of the starter shelf, which runs beside the window's start; the
  // library's commands wait for it, so the shelf's first listing holds the books it put there.
  // None (not valid) when the run stocks nothing.
  std::shared_future<void> shelf_stocked;

  desktop::OpenTargets open_targets() const { return {*pending_opens, *launch, *opened}; }
};

// Every native command and plug-in command the pages can reach, each bound to the state it
// works on. Throws when a piece of that state is missing.
shell::CommandTable command_table(const Services& services);

}  // namespace fenn::program
