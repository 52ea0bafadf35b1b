#pragma once
#include "shell/dispatch.h"

namespace fenn::shell {

// Every native command and plug-in command the pages can reach, with its handler.
const CommandTable& command_table();

}  // namespace fenn::shell
