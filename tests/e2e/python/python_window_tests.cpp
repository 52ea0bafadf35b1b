// Python in the real window: the real shell and WebKitGTK under Xvfb, the program's embedded
// Pyodide files, and a test page (built with the page's own plug-ins) that opens a packed book
// and runs its cell and its exercise on real workers, then runaway and sandboxed code. The page
// reports each step through the self-test report command.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "../support/test_page.h"
#include "config/assets.h"
#include "config/context.h"
#include "runtime/web_policy.h"
#include "shell/app.h"
#include "shell/dispatch.h"

using namespace fenn;
using namespace fenn::shell;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The test page's files over the program's embedded assets, which serve /pyodide/.
std::shared_ptr<e2e::TestPageAssets> page_assets(const fs::path& page, const fs::path& book) {
  auto files = e2e::TestPageAssets::folder(page);
  files["/book.fenn"] = fenn::testing::slurp(book);
  return std::make_shared<e2e::TestPageAssets>(
      std::move(files), std::make_shared<config::EmbeddedAssets>(config::embedded_table()), "/pyodide/");
}

// Requests to the command origin so far, and the page's reports with that count when each came.
std::atomic<int> g_commands{0};
e2e::ReportLog g_reports;

Answer report_command(Call& call) {
  g_reports.add(call.value("result"), g_commands.load());
  return Json(nullptr);
}

// A loopback server that only counts the connections it is offered.
class CountingServer {
 public:
  CountingServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 8);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
          int c = accept(fd_, nullptr, nullptr);
          if (c >= 0) ++connections_, close(c);
        }
      }
    });
  }
  ~CountingServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

CommandTable g_table{{{"self_test_report", Mode::Sync, report_command}}, {}};

double number(const Json& j, const char* key) {
  return j.contains(key) && j[key].is_number() ? j[key].get<double>() : -1;
}

// Runs the test page with a query until it reports "done"; answers the steps it reported and
// the command requests counted when each came.
std::pair<std::map<std::string, Json>, std::map<std::string, int>> run_page(const std::string& query) {
  auto app = std::make_unique<App>(config::build_app_context(page_assets(FENN_PYTHON_E2E_PAGE, FENN_PYTHON_E2E_BOOK)),
                                   &g_table, false);
  app->set_asset_hook([](const std::string& path, HeaderList& headers) { runtime::web_resource_hook(path, headers); });
  auto started = std::chrono::steady_clock::now();
  app->set_request_observer([started](std::string_view host, std::string_view path) {
    if (host == config::kIpcHost) ++g_commands;
    if (std::getenv("FENN_E2E_LOG_REQUESTS")) {
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      std::fprintf(stderr, "%9.1f ms  %.*s%.*s\n", ms, int(host.size()), host.data(), int(path.size()), path.data());
    }
  });
  app->set_setup([query](App& a) -> std::optional<int> {
    WindowOptions main;
    main.label = "main";
    main.path = "/index.html?" + query;
    a.open_window(main);
    return std::nullopt;
  });
  std::thread driver([&] {
    g_reports.wait_for(
        [](const Json& r) {
          std::string step = r.value("step", "");
          return step == "done" || step == "failed";
        },
        // A bound for a hang: the page boots Python four times and waits out two 10 s limits,
        // which takes a minute on a quiet machine and several on two busy cores.
        600s);
    app->exit(0);
  });
  app->run();
  driver.join();
  // A step reported twice counts as its last report.
  std::map<std::string, Json> steps;
  std::map<std::string, int> commands_at;
  for (const auto& r : g_reports.items()) {
    std::string step = r.value.value("step", "");
    steps[step] = r.value;
    commands_at[step] = r.commands_before;
  }
  return {steps, commands_at};
}

TEST(PythonWindow, CellsGradesRunawayCodeAndTheSandboxOnRealWorkers) {
  CountingServer server;
  auto [steps, commands_at] = run_page("port=" + std::to_string(server.port()));

  ASSERT_FALSE(steps.count("failed")) << steps["failed"].dump(2);
  ASSERT_TRUE(steps.count("done")) << "the page stopped after: " << (steps.empty() ? "nothing" : steps.rbegin()->first);
  for (const auto& [name, step] : steps) std::fprintf(stderr, "%s: %s\n", name.c_str(), step.dump().c_str());

  // The book's runtime booted from the embedded files; the window cannot share memory.
  const Json& boot = steps["boot"];
  EXPECT_EQ(boot["state"]["kind"], "ready") << boot.dump();
  EXPECT_EQ(boot["state"]["version"], "Python 3.14.2 (Pyodide 314.0.7)");
  EXPECT_EQ(boot["attributes"]["data-python"], "ready");
  EXPECT_EQ(boot["attributes"]["data-python-stop"], "terminate");
  EXPECT_EQ(boot["dataFiles"], Json::array({"scores.csv"}));

  // The cell read the book's data file.
  EXPECT_EQ(steps["cell"]["outcome"]["status"], "ok") << steps["cell"].dump();
  EXPECT_EQ(steps["cell"]["outcome"]["stdout"], "4 scores\n");

  // The worked solution passes, the known wrong program fails with its mistake, and the spare
  // grading worker is "none" while the only grading worker works, then boots again.
  const Json& grade = steps["grade"];
  EXPECT_EQ(grade["passed"]["status"], "pass") << grade.dump();
  EXPECT_EQ(grade["failed"]["status"], "fail");
  EXPECT_EQ(grade["failed"]["code"], grade["wrongMistake"]);
  EXPECT_EQ(grade["spareBefore"], "ready");
  EXPECT_EQ(grade["during"]["data-python-spare"], "none");
  EXPECT_EQ(grade["during"]["data-python-workers"], "2");
  EXPECT_EQ(grade["spareAfterGrade"], "booting");
  EXPECT_EQ(grade["attributes"]["data-python-workers-peak"], "2");

  // Stop ends a runaway cell at once, replays the session, and its variable is back.
  const Json& stop = steps["stop"];
  EXPECT_EQ(stop["stopped"]["status"], "stopped") << stop.dump();
  // "At once" beside the 10 s time-out: a loaded machine may take a second or two to end a worker.
  EXPECT_LT(number(stop, "stoppedMs"), 3000);
  EXPECT_EQ(stop["stopResult"], (Json{{"path", "terminate"}, {"restoredCells", 1}}));
  EXPECT_EQ(stop["after42"]["stdout"], "42\n");

  // Without Stop the cell times out at 10 s.
  const Json& timeout = steps["timeout"];
  EXPECT_EQ(timeout["outcome"]["status"], "timeout") << timeout.dump();
  // Never before the 10 s; after it, the page's timer and this report can each lag on a loaded
  // machine, so the bound only tells the 10 s from a time-out of another length.
  EXPECT_GE(number(timeout, "ms"), 9900);
  EXPECT_LT(number(timeout, "ms"), 15000);
  EXPECT_NE(timeout["outcome"]["error"]["message"].get<std::string>().find("10 s"), std::string::npos);

  // A looping submission: 10 s of learner time, the worker replaced and a new spare booted.
  const Json& looping = steps["looping-submission"];
  EXPECT_EQ(looping["verdict"]["status"], "timeout") << looping.dump();
  EXPECT_GE(number(looping, "durationMs"), 9900);
  EXPECT_LT(number(looping, "durationMs"), 15000);
  EXPECT_EQ(looping["spareAfterLoop"], "booting");
  EXPECT_EQ(looping["spareReady"], true);

  // The sandbox: no network, no bridges, only the in-memory tree, read-only library and data,
  // and no request to the command channel while the cells ran (the one counted is the report).
  const Json& sandbox = steps["sandbox"]["results"];
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(sandbox["urllib"]["stdout"].get<std::string>().rfind("refused", 0), 0u) << sandbox["urllib"].dump();
  for (const char* name : {"js", "pyodide", "ctypes"}) {
    EXPECT_EQ(sandbox[name]["status"], "error") << name;
    EXPECT_NE(sandbox[name]["error"]["message"].get<std::string>().find(
                  "code in a book runs without network, browser or package access"),
              std::string::npos)
        << sandbox[name].dump();
  }
  EXPECT_EQ(sandbox["listdir"]["stdout"], "['book', 'dev', 'fenn', 'home', 'lib', 'proc', 'tmp']\n");
  EXPECT_EQ(sandbox["hostFile"]["error"]["type"], "FileNotFoundError") << sandbox["hostFile"].dump();
  EXPECT_EQ(sandbox["writeLib"]["error"]["type"], "PermissionError") << sandbox["writeLib"].dump();
  EXPECT_EQ(sandbox["writeData"]["error"]["type"], "PermissionError") << sandbox["writeData"].dump();
  EXPECT_EQ(commands_at["sandbox"] - commands_at["sandbox-start"], 1);

  // Closing the book ended every worker.
  EXPECT_EQ(steps["done"]["attributes"]["data-python-workers"], "0");
  EXPECT_EQ(steps["done"]["attributes"]["data-python"], "idle");
}

// The benchmark (scripts/bench-python.py runs it): one line "BENCH {json}" on standard output.
TEST(PythonWindow, DISABLED_Benchmark) {
  auto [steps, commands_at] =
      run_page("bench=" + std::string(std::getenv("FENN_BENCH_ROUNDS") ? std::getenv("FENN_BENCH_ROUNDS") : "5"));
  ASSERT_FALSE(steps.count("failed")) << steps["failed"].dump(2);
  ASSERT_TRUE(steps.count("bench"));
  std::printf("BENCH %s\n", steps["bench"]["results"].dump().c_str());
}

}  // namespace
