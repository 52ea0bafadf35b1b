#pragma once
// Which window may call which command: the capabilities, the permission manifests they draw
// on, and the table they resolve to.
#include <string>
#include <string_view>
#include <vector>

namespace fenn::config {

// The program's own commands, in the dispatcher's order.
const std::vector<std::string_view>& own_command_names();

struct Permission {
  std::string id;       // "allow-launch-info", "fs:allow-read-file", ...
  std::string command;  // the command it names
  bool allow = true;
};

// The program's own manifest: one allow and one deny permission per own command.
std::vector<Permission> own_permissions();
// The shell's plug-in permissions that the capabilities use.
std::vector<Permission> plugin_permissions();

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;      // labels or patterns ending in "*"
  std::vector<std::string> permissions;  // permission ids
};

const std::vector<Capability>& capabilities();

struct ResolvedEntry {
  std::string command;
  std::vector<std::string> windows;  // patterns allowed
};

// The capabilities expanded through the manifests, merged per command, in a stable order.
const std::vector<ResolvedEntry>& resolved_permissions();

bool window_matches(std::string_view pattern, std::string_view label);

// True when a page of the program's own (own_page) in the window `label` may call `command`.
bool command_allowed(std::string_view command, std::string_view label, bool own_page);

}  // namespace fenn::config
