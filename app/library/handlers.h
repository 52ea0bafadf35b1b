// The library commands as the dispatcher calls them: arguments read from the
// request, the shelf bound in where the command is registered.
#pragma once

#include "library/library.h"
#include "shell/ipc.h"

namespace fenn::library {

shell::Answer list_command(Library& library, shell::Call& call);        // library_list
shell::Answer read_command(Library& library, shell::Call& call);        // library_read {key}
shell::Answer read_range_command(Library& library, shell::Call& call);  // library_read_range {key, start, length}
shell::Answer add_command(Library& library, shell::Call& call);       // library_add: raw body, fenn-name, fenn-replaces
shell::Answer add_file_command(Library& library, shell::Call& call);  // library_add_file {path, name, sha256, replaces}
shell::Answer remove_command(Library& library, shell::Call& call);    // library_remove {key}
shell::Answer keys_command(Library& library, shell::Call& call);      // library_keys
shell::Answer remember_key_command(Library& library, shell::Call& call);  // library_remember_key {bookId, key}

}  // namespace fenn::library
