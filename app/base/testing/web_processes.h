// Helper of the tests that make a window's web process go away: the engine's web processes this
// test program started.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fenn::testing {

// The running web processes whose parent is this program, oldest first: the first shows its
// window's page; a later one serves another window (a self-test opens the help window for a moment).
inline std::vector<pid_t> web_processes() {
  std::vector<std::pair<unsigned long long, pid_t>> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) continue;
    if (stat.substr(open + 1, close - open - 1) != "WebKitWebProces") continue;
    // From the state (field 3) on: the parent is field 4, the start time field 22.
    std::istringstream rest(stat.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    if (fields.size() < 20 || fields[0] == "Z" || std::stol(fields[1]) != getpid()) continue;
    found.emplace_back(std::stoull(fields[19]), static_cast<pid_t>(std::stol(name)));
  }
  std::sort(found.begin(), found.end());
  std::vector<pid_t> out;
  for (const auto& [start, pid] : found) out.push_back(pid);
  return out;
}

}  // namespace fenn::testing
