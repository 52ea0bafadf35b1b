// open_profile_db, the backup commands and the SQL plug-in's commands as the dispatcher calls them.
#pragma once

#include "records/backups.h"
#include "records/profile_db.h"
#include "records/sql_plugin.h"
#include "shell/ipc.h"

namespace fenn::profile_db {
// open_profile_db {profile}: the profile's database opened in `databases`, the profile held in `locks`.
shell::Answer open_profile_db_command(ProfileLocks& locks, sql::Registry& databases, shell::Call& call);
}  // namespace fenn::profile_db

namespace fenn::records {
shell::Answer backup_folder_command(Backups& backups, shell::Call& call);  // backup_folder {profile}
shell::Answer backup_choose_command(Backups& backups,
                                    shell::Call& call);  // backup_choose {profile}: the system folder picker
shell::Answer backup_write_command(Backups& backups,
                                   shell::Call& call);  // backup_write: raw body, "fenn-name" = profile
shell::Answer backup_stop_command(Backups& backups, shell::Call& call);  // backup_stop {profile}
}  // namespace fenn::records

namespace fenn::sql {
shell::Answer execute_command(Registry& databases, shell::Call& call);  // plugin:sql|execute {db, query, values}
shell::Answer select_command(Registry& databases, shell::Call& call);   // plugin:sql|select {db, query, values}
shell::Answer close_command(Registry& databases, shell::Call& call);    // plugin:sql|close {db?}
}  // namespace fenn::sql
