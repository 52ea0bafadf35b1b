#pragma once
// What a file chooser's answer names on disk, and how a dialog's answer reaches its command.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GtkFileChooser GtkFileChooser;
typedef struct _GtkWidget GtkWidget;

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

// Calls `answer` exactly once for a dialog (a GtkDialog), with its response id, and then destroys
// the dialog; a dialog destroyed before it responded (the window it belongs to closed under it)
// answers GTK_RESPONSE_DELETE_EVENT, so the command waiting for it is never left hanging.
// Main thread.
void answer_once(GtkWidget* dialog, std::function<void(int response)> answer);

}  // namespace fenn::shell
