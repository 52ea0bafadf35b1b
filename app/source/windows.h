// Editor windows: one per book source folder, opened from the menu's folder picker, the
// command line or the editor's self-test; an open folder's window comes forward instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fenn::shell {
class App;
struct Window;
}  // namespace fenn::shell

namespace fenn::source {

class Sources;

namespace fs = std::filesystem;

inline constexpr const char* kPickerTitle = "Open a book's source folder";
inline constexpr const char* kNotASourceTitle = "Not a book's source folder";

// Opens the editor window for `folder` (as the caller gave it), or brings forward the one
// already open on it. Main thread. Throws std::runtime_error with the sentence that refuses it.
shell::Window& open_source_window(shell::App& app, Sources& sources, const fs::path& folder, bool self_test);

// Shows the folder picker; answers at once. Main thread.
void choose_source(shell::App& app, Sources& sources);

// The picker's answer (nothing when cancelled or not a place on disk): opens the folder's
// window, or shows a warning that does not wait to be dismissed.
void on_source_picked(shell::App& app, Sources& sources, const std::optional<fs::path>& folder);

}  // namespace fenn::source
