// The library commands as the dispatcher calls them: arguments read from the
// request, the shelf taken from the managed state.
#pragma once

#include "shell/ipc.h"

namespace fenn::library {

shell::Answer list_command(shell::Call& call);             // library_list
shell::Answer read_command(shell::Call& call);             // library_read {key}
shell::Answer read_range_command(shell::Call& call);       // library_read_range {key, start, length}
shell::Answer add_command(shell::Call& call);              // library_add: raw body, fenn-name, fenn-replaces
shell::Answer add_file_command(shell::Call& call);         // library_add_file {path, name, sha256, replaces}
shell::Answer remove_command(shell::Call& call);           // library_remove {key}
shell::Answer keys_command(shell::Call& call);             // library_keys
shell::Answer remember_key_command(shell::Call& call);     // library_remember_key {bookId, key}

}  // namespace fenn::library
