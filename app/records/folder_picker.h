// The system's folder picker, attached to a window of the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fenn::shell {
class App;
}

namespace fenn::records {

// Shows a folder picker with this title over the window with this label (or
// unattached when there is none) and waits for the learner's answer. Call it
// off the main thread: the dialog runs there. Nothing when the learner
// cancels or picks a location that is not a local folder.
std::optional<std::filesystem::path> pick_folder(shell::App& app, const std::string& window_label,
                                                 const std::string& title);

}  // namespace fenn::records
