#pragma once
// What a file chooser's answer names on disk.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GtkFileChooser GtkFileChooser;

namespace fenn::shell {

// The local path the chooser's selection names; nothing when there is none or it lives behind a
// virtual file system, where the program cannot write. Main thread.
std::optional<std::filesystem::path> chosen_local_path(GtkFileChooser* chooser);

// Every local path of a chooser that may pick several, in the chooser's order; those behind a
// virtual file system are left out. Main thread.
std::vector<std::filesystem::path> chosen_local_paths(GtkFileChooser* chooser);

// The file filter pattern of an extension in any letter case: "*.[pP][dD][fF]" for "pdf".
std::string any_case_pattern(std::string_view extension);

// A chooser button's label ("_Cancel", "_Open", "_Save") in the toolkit's own translation, so the
// buttons speak the desktop's language like the rest of the chooser; the label itself where the
// toolkit has none.
const char* toolkit_label(const char* label);

}  // namespace fenn::shell
