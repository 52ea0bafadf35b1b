#pragma once
#include <filesystem>
#include <optional>

#include "launch/launch.h"
#include "program/command_table.h"

namespace fenn::program {

// The state of one run for these launch options, its places under the data folder `data` (a
// self-test keeps places of its own). Outside a self-test, with the program's resource folder,
// it starts putting the starter books on a first launch's shelf (`Services::shelf_stocked`).
Services make_services(const std::filesystem::path& data, const launch::LaunchArgs& args,
                       const std::optional<std::filesystem::path>& resources = std::nullopt);

// Assembles the application for these launch options, runs it and ends the process with its
// exit code.
[[noreturn]] void run(const launch::LaunchArgs& args);

}  // namespace fenn::program
