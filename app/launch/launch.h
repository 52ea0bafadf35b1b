#pragma once
// The command line and the launch state: the options of one run, the book path rule, the
// version line, and the launch information the page asks for.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/cli.h"
#include "selftest/self_test.h"
#include "shell/ipc.h"

namespace fenn::launch {

namespace fs = std::filesystem;

inline constexpr std::uint64_t kDefaultTimeoutMs = 120000;
inline constexpr std::uint64_t kMaxTimeoutSeconds = 3600;

// The wall-clock time of the launch: set once, first thing.
void mark_launched_at();
std::chrono::system_clock::time_point launched_at();
// Whole milliseconds since the UNIX epoch; 0 before it.
std::uint64_t launched_at_ms();

struct SelfTestOptions {
  std::optional<fs::path> out;
  std::uint64_t timeout_ms = kDefaultTimeoutMs;
};

struct LaunchArgs {
  std::string profile;
  std::optional<fs::path> package;
  std::optional<fs::path> self_test_source;
  std::optional<fs::path> source;
  std::optional<SelfTestOptions> self_test;
};

struct LaunchError {
  std::string message;
};

std::variant<LaunchArgs, LaunchError> interpret(const config::ParsedArgs& parsed, const fs::path& cwd);

// The canonical path of a book package, or the sentence that refuses it.
struct Resolved {
  std::optional<fs::path> path;
  std::string error;
};
Resolved resolve_package(const std::string& text, const fs::path& cwd);

// Reads the process's command line: prints the help text or version line and exits 0, or
// prints a bad command line's message and exits 2; otherwise answers the launch options.
LaunchArgs launch_args(const std::vector<std::string>& words);

std::string version_line();

bool valid_profile(std::string_view profile);
std::string profile_rule_message(std::string_view profile);

// The launch state.
struct Launch {
  std::string profile;
  std::unique_ptr<self_test::SelfTest> self_test;
  std::mutex book_mutex;
  std::optional<fs::path> book;
  std::mutex error_mutex;
  std::optional<std::string> book_error;
};

// The decimal separator of the learner's current locale, or nothing.
std::optional<std::string> decimal_mark();

Json launch_info_json(Launch& launch);
shell::Answer launch_info_command(Launch& launch, shell::Call& call);  // launch_info

}  // namespace fenn::launch
