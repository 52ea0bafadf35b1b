// The source_ commands of an editor window as the dispatcher calls them: each finds the calling
// window's book folder by its label and works only there.
#pragma once

#include <memory>
#include <vector>

#include "shell/dispatch.h"
#include "shell/ipc.h"
#include "source/sources.h"

namespace fenn::source {

shell::Answer info_command(Sources& sources, shell::Call& call);            // source_info
shell::Answer siblings_command(Sources& sources, shell::Call& call);        // source_siblings
shell::Answer list_command(Sources& sources, shell::Call& call);            // source_list
shell::Answer kind_command(Sources& sources, shell::Call& call);            // source_kind
shell::Answer read_text_command(Sources& sources, shell::Call& call);       // source_read_text
shell::Answer read_bytes_command(Sources& sources, shell::Call& call);      // source_read_bytes
shell::Answer write_text_command(Sources& sources, shell::Call& call);      // source_write_text
shell::Answer watch_command(Sources& sources, shell::Call& call);           // source_watch
shell::Answer git_command(Sources& sources, shell::Call& call);             // source_git
shell::Answer git_show_bytes_command(Sources& sources, shell::Call& call);  // source_git_show_bytes

// Every source_ command bound to the registry; all run on the main thread where they arrive.
std::vector<shell::Command> commands(const std::shared_ptr<Sources>& sources);

}  // namespace fenn::source
