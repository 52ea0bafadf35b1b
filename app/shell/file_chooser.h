#pragma once
// What a file chooser's answer names on disk.
#include <filesystem>
#include <optional>

typedef struct _GtkFileChooser GtkFileChooser;

namespace fenn::shell {

// The local path the chooser's selection names; nothing when there is none or it lives behind a
// virtual file system, where the program cannot write. Main thread.
std::optional<std::filesystem::path> chosen_local_path(GtkFileChooser* chooser);

}  // namespace fenn::shell
