#pragma once
// The open dialog: the page asks for a file (or folder) of some kinds, the learner picks it, and
// only what was picked becomes readable through the file-system plug-in.
#include <filesystem>
#include <string>
#include <vector>

#include "shell/ipc.h"

namespace fenn::documents::open {

// One entry of the dialog's type list: its name and the extensions it shows, in any case.
struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// What the page asks the dialog for.
struct Options {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::vector<Filter> filters;
};

// Reads the command's `options` object; a member of the wrong type throws with the JSON reader's
// description of it.
Options read_options(const Json& value);

// Shows the open dialog over the window labelled `label` and waits for the learner; call it off
// the main thread. The local paths picked, none when cancelled.
std::vector<std::filesystem::path> pick_paths(shell::App& app, const std::string& label, const Options& options);

// plugin:dialog|open {options}: the path picked (a list of them with `multiple`), or null when the
// learner cancelled. Each picked file is added to the files the page may read.
shell::Answer dialog_open_command(shell::Call& call);

}  // namespace fenn::documents::open
