#pragma once
// The shell's own plug-in commands: listening to events and reading a handed-over file.
#include "shell/ipc.h"

namespace fenn::shell::plugins {

Answer event_listen(Call& call);    // plugin:event|listen {event}
Answer event_unlisten(Call& call);  // plugin:event|unlisten {event}
Answer fs_read_file(Call& call);    // plugin:fs|read_file {path}: raw bytes of a file in scope

}  // namespace fenn::shell::plugins
