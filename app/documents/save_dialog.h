#pragma once
// The save dialog and the save_file command: the page hands over bytes of one of the save kinds,
// the learner picks where they go, and the checked bytes are written there whole.
#include <filesystem>
#include <optional>
#include <string>

#include "documents/save_kinds.h"
#include "shell/ipc.h"

namespace fenn::documents::save {

// Shows the save dialog for `kind` with `words` over the window labelled `label` (free-standing
// when there is none), proposing `proposed`, and waits for the learner. Call it off the main thread. Nothing
// when the learner cancels or picks a location that is not a local file.
std::optional<std::filesystem::path> pick_path(shell::App& app, const std::string& label, const Kind& kind,
                                               const PanelWords& words, const std::string& proposed);

// The sentence refusing a type that is not one of the save kinds, the type shown quoted.
std::string unsupported_type(const std::string& name, const std::string& type);

// save_file: raw body, "fenn-name", "fenn-type", optionally "fenn-title" and "fenn-filter"; true when written, false
// when cancelled.
shell::Answer save_file_command(shell::Call& call);

}  // namespace fenn::documents::save
