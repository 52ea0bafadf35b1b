#pragma once
// The self-test controller: the unattended run's state, its report line and its endings.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/ipc.h"
#include "shell/web_process.h"

namespace fenn::shell {
class App;
}

namespace fenn::self_test {

inline constexpr std::size_t kMaxProgress = 500;

struct SelfTest {
  std::optional<std::filesystem::path> out;
  std::chrono::steady_clock::time_point started;
  std::uint64_t timeout_ms = 120000;
  std::mutex progress_mutex;
  std::vector<Json> progress;
  std::mutex stash_mutex;
  std::optional<Json> stash;
  std::atomic<bool> finished{false};
  // The watchdog that ends the process 5 s after the report; in-process tests turn it off.
  bool exit_watchdog = true;

  std::uint64_t elapsed_ms() const;
};

// {"ok": false, "error": message, "source": "shell"}
Json failure(const std::string& message);

// The report line: compact JSON, members in ascending key order at every level.
std::string report_line(std::uint64_t elapsed_ms, const Json& report);

// Writes the report line once per run, asks the loop to end with `code` and starts the exit
// watchdog; does nothing outside a self-test (`running` null) or after the first call.
void finish(shell::App& app, SelfTest* running, const Json& report, int code);

// Keeps the run at full pace while nobody watches it.
void stay_awake();

// Starts the timeout thread when the run is a self-test (`running` not null).
void arm_timeout(shell::App& app, SelfTest* running);

// The report of a run whose window lost its web process before the reader reported: the failure,
// naming the window and why, with the progress sent so far.
Json web_process_failure(SelfTest& running, const std::string& label, shell::WebProcessEnd why);

// Ends a self-test at once, as failed, when a window's web process goes away (its page, which
// would report, is gone); does nothing outside a self-test.
void end_on_web_process_end(shell::App& app, SelfTest* running);

// Commands; `running` is the run's self-test, null outside one (they then refuse).
shell::Answer progress_command(SelfTest* running, shell::Call& call);  // self_test_progress
shell::Answer stash_command(SelfTest* running, shell::Call& call);     // self_test_stash
shell::Answer unstash_command(SelfTest* running, shell::Call& call);   // self_test_unstash
shell::Answer report_command(SelfTest* running, shell::Call& call);    // self_test_report

}  // namespace fenn::self_test
