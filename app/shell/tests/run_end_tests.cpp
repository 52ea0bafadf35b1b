// The end of a run: commands still running on the worker threads are waited for (within a bound)
// before run() hands back, and what workers post to the main thread never runs on the worker,
// nor after the loop has ended.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "base/testing/xvfb.h"
#include "config/context.h"
#include "shell/app.h"
#include "shell/tests/map_assets.h"

using namespace fenn;
using namespace fenn::shell;
using namespace std::chrono_literals;

namespace {

config::AppContext test_context() {
  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->files["/index.html"] = "<!doctype html><title>end</title>";
  return config::build_app_context(assets);
}

const CommandTable kNoCommands{{}, {}};

// What a task posted from a worker did: whether it ran, and on which thread.
struct Posted {
  std::atomic<bool> ran{false};
  std::thread::id on;
};

std::function<void()> record(Posted& posted) {
  return [&posted] {
    posted.on = std::this_thread::get_id();
    posted.ran = true;
  };
}

// Runs every source of the main context that is ready, as a loop would.
void drain_main_context() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace

class RunEnd : public ::testing::Test {
 protected:
  void SetUp() override { fenn::testing::ensure_display(); }
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(RunEnd, RunHandsBackOnlyOnceTheCommandStillRunningHasEnded) {
  App app(test_context(), &kNoCommands, false);
  std::atomic<bool> finished{false};
  Posted answer;
  app.set_setup([&](App& a) -> std::optional<int> {
    // A command that outlives the loop by half a second, then answers through the main thread.
    a.spawn([&] {
      std::this_thread::sleep_for(500ms);
      finished = true;
      a.post(record(answer));
    });
    return 0;
  });
  auto [code, asked] = app.run();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(finished) << "run() handed back while a command still ran on a worker";
  // The answer came after the loop had ended: it is dropped, not run on the worker.
  drain_main_context();
  EXPECT_FALSE(answer.ran);
}

TEST_F(RunEnd, TheWaitForAStuckCommandIsBounded) {
  App app(test_context(), &kNoCommands, false);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Posted answer;
  app.set_setup([&](App& a) -> std::optional<int> {
    // A command waiting for something that never comes while the loop is gone (say, a dialog
    // whose window closed).
    a.spawn([&a, released, &answer] {
      released.wait();
      a.post(record(answer));
    });
    return 0;
  });
  auto started = std::chrono::steady_clock::now();
  app.run();
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, kEndWorkWait - 50ms);
  EXPECT_LT(waited, kEndWorkWait + 30s);
  release.set_value();
  EXPECT_TRUE(app.wait_for_workers(30s));
  drain_main_context();
  EXPECT_FALSE(answer.ran) << "an answer posted after the end of the loop ran";
}

TEST_F(RunEnd, APostFromAWorkerWaitsForTheMainThreadEvenWhenNoLoopRuns) {
  App app(test_context(), &kNoCommands, false);
  // No thread owns the main context before the loop starts (nor after it ends): the task must
  // still not run on the thread that posted it.
  Posted posted;
  std::thread worker([&] { app.post(record(posted)); });
  worker.join();
  EXPECT_FALSE(posted.ran) << "the task ran on the worker that posted it";
  drain_main_context();
  EXPECT_TRUE(posted.ran);
  EXPECT_EQ(posted.on, std::this_thread::get_id());
}
