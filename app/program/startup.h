#pragma once
#include "launch/launch.h"
#include "program/command_table.h"

namespace fenn::program {

// The state of one run for these launch options, its places under the data folder `data` (a
// self-test keeps places of its own).
Services make_services(const std::filesystem::path& data, const launch::LaunchArgs& args);

// Assembles the application for these launch options, runs it and ends the process with its
// exit code.
[[noreturn]] void run(const launch::LaunchArgs& args);

}  // namespace fenn::program
