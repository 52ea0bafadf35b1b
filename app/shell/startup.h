#pragma once
#include "shell/launch.h"

namespace fenn::shell {

// Assembles the application for these launch options and runs it; answers the exit code.
int run(const launch::LaunchArgs& args);

}  // namespace fenn::shell
