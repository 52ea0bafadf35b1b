/*
 * Exercises the self-test commands by calling their handlers directly, outside any web page. `run`
 * wraps the arguments in a `Request` named "cmd" and a `Call` on the app, then passes the
 * self-test state as a separate pointer; a null pointer is how a run outside self-test mode is
 * simulated. The fixture builds a `Launch` that owns a `SelfTest` and keeps `st` pointing into it,
 * so the tests can read and change that state between commands. The tests cover the report line's
 * format, refusal outside the mode, the one-value stash, the capped progress log, single-shot
 * reports, the timeout and failed report-file writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/context.h"
#include "launch/launch.h"
#include "selftest/self_test.h"
#include "shell/app.h"

using namespace fenn;
using namespace fenn::shell;
namespace fs = std::filesystem;

namespace {

// `App` requires a command table; it is left empty because no request is routed through it here.
const CommandTable kNoCommands{{}, {}};

using Handler = Answer (*)(self_test::SelfTest*, Call&);

// The handler's return value is passed back unchanged, so tests read the answer with
// `std::get<Json>`.
Answer run(App& app, self_test::SelfTest* running, Handler handler, Json args) {
  Request r;
  r.name = "cmd";
  r.args = std::move(args);
  Call call(app, r);
  return handler(running, call);
}

// Returns the thrown message, or "(no error)" when the handler returns normally, so a handler that
// fails to throw shows up as a text mismatch.
std::string error_of(App& app, Handler handler, Json args) {
  try {
    run(app, nullptr, handler, std::move(args));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

class SelfTestCommands : public ::testing::Test {
 protected:
  // The `Launch` owns the `SelfTest` through a `unique_ptr`; it is kept as a member so that `st`
  // stays valid for the whole test.
  void SetUp() override {
    auto launch = std::make_shared<launch::Launch>();
    launch->profile = "self-test";
    launch->self_test = std::make_unique<self_test::SelfTest>();
    launch->self_test->started = std::chrono::steady_clock::now();
    launch->self_test->exit_watchdog = false;
    st = launch->self_test.get();
    this->launch = launch;
  }
  App app{config::AppContext{}, &kNoCommands, false};
  std::shared_ptr<launch::Launch> launch;
  self_test::SelfTest* st = nullptr;
};

}  // namespace

// `report_line` sorts keys at every depth, including inside "detail", while `failure` on its own
// keeps the order "ok", "error", "source".
TEST(ReportLine, KeysAscendAtEveryLevelAndTheLineIsCompact) {
  Json report;
  report["ok"] = true;
  report["checks"] = Json::array({Json{{"name", "launch"}, {"detail", {{"z", 1}, {"a", 2}}}}});
  EXPECT_EQ(self_test::report_line(12, report),
            R"({"elapsedMs":12,"fennwoldSelfTest":{"checks":[{"detail":{"a":2,"z":1},"name":"launch"}],"ok":true}})");
  EXPECT_EQ(self_test::failure("boom").dump(), R"({"ok":false,"error":"boom","source":"shell"})");
  EXPECT_EQ(self_test::report_line(0, self_test::failure("boom")),
            R"({"elapsedMs":0,"fennwoldSelfTest":{"error":"boom","ok":false,"source":"shell"}})");
}

TEST(SelfTestOutside, CommandsRefuseOutsideASelfTest) {
  App app{config::AppContext{}, &kNoCommands, false};
  EXPECT_EQ(error_of(app, self_test::progress_command, {{"event", 1}}), "not in self-test mode");
  EXPECT_EQ(error_of(app, self_test::stash_command, {{"value", 1}}), "not in self-test mode");
  EXPECT_EQ(error_of(app, self_test::unstash_command, Json::object()), "not in self-test mode");
  EXPECT_EQ(error_of(app, self_test::report_command, {{"result", {{"ok", true}}}}),
            "not in self-test mode: start Fennwold with --self-test BOOK.fenn");
  // Missing arguments are refused before the mode is looked at.
  EXPECT_NE(error_of(app, self_test::stash_command, Json::object()).find("missing required key value"),
            std::string::npos);
}

// Unstash on an empty stash gives null, a second stash replaces the first, unstash empties the
// stash, and stashing null cannot be told apart from an empty stash.
TEST_F(SelfTestCommands, StashKeepsOneValueUntilTaken) {
  EXPECT_EQ(std::get<Json>(run(app, st, self_test::unstash_command, Json::object())), Json(nullptr));
  run(app, st, self_test::stash_command, {{"value", {{"version", 1}}}});
  run(app, st, self_test::stash_command, {{"value", {{"version", 2}}}});
  EXPECT_EQ(std::get<Json>(run(app, st, self_test::unstash_command, Json::object()))["version"], 2);
  EXPECT_EQ(std::get<Json>(run(app, st, self_test::unstash_command, Json::object())), Json(nullptr));
  run(app, st, self_test::stash_command, {{"value", nullptr}});
  EXPECT_EQ(std::get<Json>(run(app, st, self_test::unstash_command, Json::object())), Json(nullptr));
}

// With 501 events sent, events 0 to 499 are kept and the 501st is dropped, yet its command still
// answers null; each entry gets an "atMs" key as its first key.
TEST_F(SelfTestCommands, ProgressKeepsThe500FirstEvents) {
  for (int i = 0; i < 501; ++i)
    EXPECT_EQ(std::get<Json>(run(app, st, self_test::progress_command, {{"event", {{"n", i}}}})), Json(nullptr));
  ASSERT_EQ(st->progress.size(), 500u);
  EXPECT_EQ(st->progress.front()["event"]["n"], 0);
  EXPECT_EQ(st->progress.back()["event"]["n"], 499);
  EXPECT_EQ(st->progress.front().begin().key(), "atMs");
}

// The process id in the file name keeps concurrent test runs from sharing one report file.
TEST_F(SelfTestCommands, AReportEndsTheRunOnceAndIsWrittenToTheOutFile) {
  fs::path out = fs::temp_directory_path() / ("fenn-report-" + std::to_string(::getpid()) + ".json");
  st->out = out;
  testing::internal::CaptureStdout();
  run(app, st, self_test::report_command, {{"result", {{"ok", true}, {"checks", Json::array()}}}});
  run(app, st, self_test::report_command, {{"result", {{"ok", false}}}});  // too late: ignored
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(st->finished);
  EXPECT_TRUE(app.exit_requested());
  std::ifstream in(out);
  std::stringstream file;
  file << in.rdbuf();
  // The out file must hold exactly the bytes printed to standard output, which is one line ending
  // in a newline.
  EXPECT_EQ(printed, file.str());
  EXPECT_NE(printed.find(R"(,"fennwoldSelfTest":{"checks":[],"ok":true}})"
                         "\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
  fs::remove(out);
}

// The string "true" is not a boolean, so the report becomes a shell failure that carries the sent
// object under "report".
TEST_F(SelfTestCommands, AReportThatIsNotAnOkObjectFailsWithWhatWasSent) {
  st->out = fs::path("/nonexistent-folder-for-fenn/report.json");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run(app, st, self_test::report_command, {{"result", {{"ok", "true"}}}});
  std::string printed = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  auto line = nlohmann::json::parse(printed);
  EXPECT_EQ(line["fennwoldSelfTest"]["error"], "the reader's report is not an object with \"ok\": true or false");
  EXPECT_EQ(line["fennwoldSelfTest"]["report"]["ok"], "true");
  EXPECT_EQ(line["fennwoldSelfTest"]["source"], "shell");
  // `rfind` at position 0 checks that the message starts with this prefix, whatever error text
  // follows.
  EXPECT_EQ(err.rfind("fennwold: --self-test-out /nonexistent-folder-for-fenn/report.json: ", 0), 0u) << err;
}

TEST_F(SelfTestCommands, TheTimeoutEndsTheRunWithTheProgressSoFar) {
  // The error message shows whole seconds, so 60 ms appears as "0 s" (60 / 1000 = 0).
  st->timeout_ms = 60;  // whole seconds on the command line; shorter here to keep the test quick
  run(app, st, self_test::progress_command, {{"event", "started"}});
  testing::internal::CaptureStdout();
  self_test::arm_timeout(app, st);
  // The loop polls for at most 200 × 10 ms = 2 s; the further 20 ms wait leaves time for any
  // output written after `finished` turns true before the capture is read.
  for (int i = 0; i < 200 && !st->finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(st->finished);
  auto report = nlohmann::json::parse(printed)["fennwoldSelfTest"];
  EXPECT_EQ(report["error"], "no report from the reader within 0 s");
  EXPECT_EQ(report["ok"], false);
  ASSERT_EQ(report["progress"].size(), 1u);
  EXPECT_EQ(report["progress"][0]["event"], "started");
  // A report after the timeout changes nothing.
  testing::internal::CaptureStdout();
  run(app, st, self_test::report_command, {{"result", {{"ok", true}}}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The report still reaches standard output and the exit is still requested; only the file write
// fails, and that failure is reported on standard error.
TEST_F(SelfTestCommands, AReportFileTheDiskRefusesIsSaidOnStandardError) {
  // The device takes the open but refuses every byte, as a full disk does.
  st->out = fs::path("/dev/full");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run(app, st, self_test::report_command, {{"result", {{"ok", true}}}});
  std::string printed = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find(R"("fennwoldSelfTest":{"ok":true})"), std::string::npos) << printed;
  EXPECT_EQ(err, "fennwold: --self-test-out /dev/full: No space left on device\n");
  EXPECT_TRUE(app.exit_requested());
}
