#include "selftest/self_test.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/text.h"
#include "shell/app.h"

namespace fenn::self_test {

namespace {

SelfTest& required(SelfTest* running, const char* message = "not in self-test mode") {
  if (!running) throw std::runtime_error(message);
  return *running;
}

// Writes the report file directly (created or replaced); answers 0 or the errno of the step that
// failed, the closing included, so a write the disk refuses is not taken for done.
int write_report_file(const std::filesystem::path& path, const std::string& line) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      ::close(fd);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 ? 0 : errno;
}

// The report with a copy of the progress log as it stands, oldest first.
Json with_progress(SelfTest& st, Json report) {
  std::lock_guard lock(st.progress_mutex);
  report["progress"] = st.progress;
  return report;
}

}  // namespace

std::uint64_t SelfTest::elapsed_ms() const {
  auto d = std::chrono::steady_clock::now() - started;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

Json failure(const std::string& message) {
  Json report;
  report["ok"] = false;
  report["error"] = message;
  report["source"] = "shell";
  return report;
}

std::string report_line(std::uint64_t elapsed_ms, const Json& report) {
  // nlohmann::json keeps object members in key order, at every level.
  nlohmann::json line;
  line["elapsedMs"] = elapsed_ms;
  line["fennwoldSelfTest"] = nlohmann::json::parse(report.dump(-1, ' ', false, Json::error_handler_t::replace));
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void finish(shell::App& app, SelfTest* st, const Json& report, int code) {
  if (!st || st->finished.exchange(true)) return;
  std::string line = report_line(st->elapsed_ms(), report) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (st->out) {
    if (int error = write_report_file(*st->out, line))
      std::fprintf(stderr, "fennwold: --self-test-out %s: %s\n", path_text(*st->out).c_str(), std::strerror(error));
  }
  app.exit(code);
  if (!st->exit_watchdog) return;
  // The loop should end at once; when it hangs, the process still ends.
  std::thread([code] {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::fflush(nullptr);
    _exit(code);
  }).detach();
}

void stay_awake() {
  // Nothing on Linux slows a background process down the way an idle-nap would; the reader
  // window of a self-test is shown and kept at full pace by the shell. Nothing to begin here.
}

void arm_timeout(shell::App& app, SelfTest* st) {
  if (!st) return;
  std::uint64_t ms = st->timeout_ms;
  std::thread([&app, st, ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    finish(app, st, with_progress(*st, failure("no report from the reader within " + std::to_string(ms / 1000) + " s")),
           1);
  }).detach();
}

Json web_process_failure(SelfTest& st, const std::string& label, shell::WebProcessEnd why) {
  return with_progress(
      st, failure("the web process of the " + fenn::quoted(label) +
                  " window went away before the reader reported: it " + std::string(shell::web_process_end_text(why))));
}

void end_on_web_process_end(shell::App& app, SelfTest* st) {
  if (!st) return;
  app.set_web_process_handler([&app, st](const std::string& label, shell::WebProcessEnd why) {
    finish(app, st, web_process_failure(*st, label, why), 1);
  });
}

shell::Answer progress_command(SelfTest* running, shell::Call& call) {
  Json event = call.value("event");
  SelfTest& st = required(running);
  std::lock_guard lock(st.progress_mutex);
  if (st.progress.size() < kMaxProgress) {
    Json entry;
    entry["atMs"] = st.elapsed_ms();
    entry["event"] = std::move(event);
    st.progress.push_back(std::move(entry));
  }
  return Json(nullptr);
}

shell::Answer stash_command(SelfTest* running, shell::Call& call) {
  Json value = call.value("value");
  SelfTest& st = required(running);
  std::lock_guard lock(st.stash_mutex);
  st.stash = std::move(value);
  return Json(nullptr);
}

shell::Answer unstash_command(SelfTest* running, shell::Call&) {
  SelfTest& st = required(running);
  std::lock_guard lock(st.stash_mutex);
  Json value = st.stash ? std::move(*st.stash) : Json(nullptr);
  st.stash.reset();
  return value;
}

shell::Answer report_command(SelfTest* running, shell::Call& call) {
  Json result = call.value("result");
  required(running, "not in self-test mode: start Fennwold with --self-test BOOK.fenn");
  if (result.is_object() && result.contains("ok") && result["ok"].is_boolean()) {
    finish(call.app(), running, result, result["ok"].get<bool>() ? 0 : 1);
  } else {
    Json report;
    report["ok"] = false;
    report["error"] = "the reader's report is not an object with \"ok\": true or false";
    report["report"] = result;
    report["source"] = "shell";
    finish(call.app(), running, report, 1);
  }
  return Json(nullptr);
}

}  // namespace fenn::self_test
