// open_profile_db and the SQL plug-in's commands as the dispatcher calls them.
#pragma once

#include "shell/ipc.h"

namespace fenn::profile_db {
shell::Answer open_profile_db_command(shell::Call& call);  // open_profile_db {profile}
}

namespace fenn::shell {
class App;
}

namespace fenn::sql {
class Registry;
// The app's registry of open databases (made on first use).
Registry& registry(shell::App& app);

shell::Answer execute_command(shell::Call& call);  // plugin:sql|execute {db, query, values}
shell::Answer select_command(shell::Call& call);   // plugin:sql|select {db, query, values}
shell::Answer close_command(shell::Call& call);    // plugin:sql|close {db?}
}  // namespace fenn::sql
