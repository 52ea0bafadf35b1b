/*
 * Builds the table of which window may call which command, from fixed data. Each own command name
 * yields an allow and a deny permission id, and the two capabilities grant ids to window labels or
 * patterns. resolved_permissions looks each granted id up in the merged manifests and produces one
 * entry per command, listing the window patterns it is granted to. That table is built once, on
 * its first call, and command_allowed scans it for each command, matching the caller's window
 * label against the stored patterns.
 */
#include "config/capabilities.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace fenn::config {

// A page's command is compared with these names exactly and case-sensitively, and each name also
// gives two permission ids through kebab below; 39 names.
const std::vector<std::string_view>& own_command_names() {
  static const std::vector<std::string_view> names = {
      "launch_info",
      "take_opened_packages",
      "library_list",
      "library_read",
      "library_read_range",
      "library_add",
      "library_add_file",
      "library_keys",
      "library_remember_key",
      "library_remove",
      "backup_folder",
      "backup_choose",
      "backup_write",
      "backup_stop",
      "open_profile_db",
      "review_draft_read",
      "review_draft_write",
      "save_file",
      "print_pdf",
      "show_pdf",
      "open_help",
      "self_test_help",
      "self_test_end_sheet",
      "self_test_read_records",
      "self_test_read_progress",
      "self_test_stash",
      "self_test_unstash",
      "self_test_progress",
      "self_test_report",
      "source_info",
      "source_siblings",
      "source_list",
      "source_kind",
      "source_read_text",
      "source_read_bytes",
      "source_write_text",
      "source_watch",
      "source_git",
      "source_git_show_bytes",
  };
  return names;
}

namespace {
// Turns a snake_case command into its id suffix: "source_git_show_bytes" becomes
// "source-git-show-bytes".
std::string kebab(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}
}  // namespace

// Each name gives two entries, allow then deny, so 39 names make 78 permissions.
std::vector<Permission> own_permissions() {
  std::vector<Permission> out;
  for (auto name : own_command_names()) {
    out.push_back({"allow-" + kebab(name), std::string(name), true});
    out.push_back({"deny-" + kebab(name), std::string(name), false});
  }
  return out;
}

std::vector<Permission> plugin_permissions() {
  return {
      {"dialog:allow-open", "plugin:dialog|open", true},
      {"fs:allow-read-file", "plugin:fs|read_file", true},
      {"sql:allow-execute", "plugin:sql|execute", true},
      {"sql:allow-select", "plugin:sql|select", true},
      {"sql:allow-close", "plugin:sql|close", true},
      {"sql:allow-load", "plugin:sql|load", true},
      {"core:event:allow-listen", "plugin:event|listen", true},
      {"core:event:allow-unlisten", "plugin:event|unlisten", true},
      {"core:event:allow-emit", "plugin:event|emit", true},
  };
}

const std::vector<Capability>& capabilities() {
  // main takes every command not starting with "source_" (29 of them). editor takes the ten
  // "source_" ones plus the two reporting commands, so those two go to both. The plugin ids then
  // bring main to 36 grants and editor to 14. Only allow ids are granted here.
  static const std::vector<Capability> caps = [] {
    Capability main{"main", {"main"}, {}};
    Capability editor{"editor", {"source-*"}, {}};
    for (auto name : own_command_names()) {
      bool source = name.rfind("source_", 0) == 0;
      bool reporting = name == "self_test_progress" || name == "self_test_report";
      if (!source) main.permissions.push_back("allow-" + kebab(name));
      if (source || reporting) editor.permissions.push_back("allow-" + kebab(name));
    }
    for (const char* p : {"dialog:allow-open", "fs:allow-read-file", "sql:allow-execute", "sql:allow-select",
                          "sql:allow-close", "core:event:allow-listen", "core:event:allow-unlisten"})
      main.permissions.push_back(p);
    for (const char* p : {"core:event:allow-listen", "core:event:allow-unlisten"}) editor.permissions.push_back(p);
    return std::vector<Capability>{main, editor};
  }();
  return caps;
}

const std::vector<ResolvedEntry>& resolved_permissions() {
  static const std::vector<ResolvedEntry> table = [] {
    std::map<std::string, Permission> by_id;
    for (auto& p : own_permissions()) by_id[p.id] = p;
    // Plugin ids go in after the own ones, so a plugin id equal to an own id would replace it.
    for (auto& p : plugin_permissions()) by_id[p.id] = p;
    std::vector<ResolvedEntry> out;
    std::map<std::string, std::vector<std::string>> denied;
    for (const auto& cap : capabilities()) {
      for (const auto& id : cap.permissions) {
        auto it = by_id.find(id);
        // An id found in neither manifest throws; the static is then left uninitialised, so the
        // next call builds the table again and throws again.
        if (it == by_id.end()) throw std::logic_error("unknown permission " + id);
        const Permission& p = it->second;
        // A deny records the capability's windows against its command instead of granting
        // anything; they are removed only after every capability is read, so a deny wins whatever
        // the order of capabilities.
        if (!p.allow) {
          for (auto& w : cap.windows) denied[p.command].push_back(w);
          continue;
        }
        // Entries keep the order of first grant, main's before editor's, and each window pattern
        // is added to an entry once; self_test_report, for example, ends with ["main",
        // "source-*"].
        auto entry = std::find_if(out.begin(), out.end(), [&](auto& e) { return e.command == p.command; });
        if (entry == out.end()) {
          out.push_back({p.command, {}});
          entry = std::prev(out.end());
        }
        for (auto& w : cap.windows)
          if (std::find(entry->windows.begin(), entry->windows.end(), w) == entry->windows.end())
            entry->windows.push_back(w);
      }
    }
    for (auto& e : out) {
      auto d = denied.find(e.command);
      if (d == denied.end()) continue;
      // Removal compares pattern strings exactly, so a denied "source-*" strips only that pattern
      // and leaves "main".
      std::erase_if(e.windows, [&](const std::string& w) {
        return std::find(d->second.begin(), d->second.end(), w) != d->second.end();
      });
    }
    return out;
  }();
  return table;
}

bool window_matches(std::string_view pattern, std::string_view label) {
  // A trailing "*" makes the rest a prefix: "source-*" matches "source-" and "source-1" but not
  // "sources". A lone "*" matches any label, and an empty pattern matches only an empty label.
  if (!pattern.empty() && pattern.back() == '*') {
    auto prefix = pattern.substr(0, pattern.size() - 1);
    return label.substr(0, prefix.size()) == prefix && label.size() >= prefix.size();
  }
  return pattern == label;
}

bool command_allowed(std::string_view command, std::string_view label, bool own_page) {
  // A page that is not the program's own is refused before any lookup.
  if (!own_page) return false;
  for (const auto& e : resolved_permissions()) {
    if (e.command != command) continue;
    for (const auto& w : e.windows)
      if (window_matches(w, label)) return true;
  }
  return false;
}

}  // namespace fenn::config
