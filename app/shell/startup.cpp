#include "shell/startup.h"

#include <cstdio>
#include <future>
#include <thread>

#include <pthread.h>

#include "config/context.h"
#include "documents/reviews.h"
#include "library/library.h"
#include "reader/main_window.h"
#include "records/backups.h"
#include "records/profile_db.h"
#include "selftest/self_test.h"
#include "shell/app.h"
#include "shell/command_table.h"
#include "shell/menu.h"
#include "shell/open_requests.h"
#include "runtime/web_policy.h"

namespace fenn::shell {

namespace fs = std::filesystem;

namespace {

// The context is one large build step; it gets a thread with an 8 MiB stack of its own.
std::optional<config::AppContext> build_context_on_thread() {
  struct Job {
    std::optional<config::AppContext> result;
    bool failed = false;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u * 1024u * 1024u);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      +[](void* p) -> void* {
        auto* job = static_cast<Job*>(p);
        try {
          job->result = config::build_app_context(
              std::make_shared<config::EmbeddedAssets>(config::embedded_table()));
        } catch (...) {
          job->failed = true;
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "fennwold: unable to create thread with 8MiB stack\n");
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  if (job.failed || !job.result) {
    std::fprintf(stderr, "the generated application context failed during creation\n");
    std::exit(101);
  }
  return std::move(job.result);
}

// Ends a self-test that failed during the setup: the report line, then exit code 1.
std::optional<int> fail_self_test(App& app, const std::string& message) {
  self_test::finish(app, self_test::failure(message), 1);
  return 1;
}

// Everything of the setup that needs no display: the launch state, the places under the data
// folder, the launch book and a self-test's profiles. Answers an exit code when the run ends here.
std::optional<int> prepare(App& app, const launch::LaunchArgs& args) {
  // The launch state.
  auto launch = std::make_shared<launch::Launch>();
  launch->profile = args.profile;
  if (args.self_test) {
    launch->self_test = std::make_unique<self_test::SelfTest>();
    launch->self_test->out = args.self_test->out;
    launch->self_test->started = std::chrono::steady_clock::now();
    launch->self_test->timeout_ms = args.self_test->timeout_ms;
  }
  app.manage(launch);
  bool self_test = static_cast<bool>(args.self_test);

  fs::path data = app.data_dir();
  app.manage(std::make_shared<library::Library>(data / (self_test ? "library-self-test" : "library")));
  app.manage(std::make_shared<documents::Reviews>(data / (self_test ? "reviews-self-test" : "reviews")));
  app.manage(std::make_shared<records::Backups>(data / (self_test ? "backup-self-test.json" : "backup.json")));

  if (!self_test) library::stock_starter_shelf(app.state<library::Library>(), app.resource_dir());

  if (args.package) {
    auto accepted = reader::accept_launch_package(app, *args.package);
    if (!accepted.path) {
      if (self_test) return fail_self_test(app, "cannot open the package: " + accepted.error);
      std::fprintf(stderr, "fennwold: %s\n", accepted.error.c_str());
      std::lock_guard lock(launch->error_mutex);
      launch->book_error = accepted.error;
    }
  }

  if (self_test) {
    auto& locks = app.state<profile_db::ProfileLocks>();
    for (const std::string profile : {"self-test", "self-test-shell"}) {
      try {
        fs::path db = profile_db::profile_db_file(data, profile);
        profile_db::lock_profile(locks, profile, db);
        profile_db::remove_profile_files(data, profile);
      } catch (const std::exception& e) {
        return fail_self_test(app, "cannot use the self-test profile " + launch::debug_quote(profile) + ": " + e.what() +
                                       "; is another self-test running?");
      }
    }
    std::error_code ec;
    fs::remove_all(data / "library-self-test", ec);
    fs::remove_all(data / "reviews-self-test", ec);
    self_test::stay_awake();
    self_test::arm_timeout(app);
  }
  if (args.self_test_source) {
    // The editor window arrives with the book source window; until then the editor's
    // self-test cannot open its folder.
    return fail_self_test(app, "cannot open the book source: " + launch::path_text(*args.self_test_source) +
                                   ": the book source window is not available in this build");
  }
  return std::nullopt;
}

// The setup hook proper, once the loop is ready: the first windows.
std::optional<int> open_windows(App& app, const launch::LaunchArgs& args) {
  menu::install_menu(app);
  // Books the desktop handed over before this point (the Open that started the program).
  drain_pending_opens(app);
  reader::main_window(app, static_cast<bool>(args.self_test));
  if (args.source) {
    std::fprintf(stderr, "fennwold: --source %s: the book source window is not available in this build\n",
                 launch::path_text(*args.source).c_str());
  }
  return std::nullopt;
}

}  // namespace

int run(const launch::LaunchArgs& args) {
  launch::mark_launched_at();
  auto context = build_context_on_thread();
  App app(std::move(*context), &command_table(), /*unique=*/!args.self_test);
  app.manage(std::make_shared<PendingOpens>());
  app.manage(std::make_shared<reader::OpenedQueue>());
  app.manage(std::make_shared<profile_db::ProfileLocks>());
  // Read before GTK starts, so a refused self-test book is reported without a display.
  if (auto code = prepare(app, args)) return *code;
  app.set_setup([&args](App& a) { return open_windows(a, args); });
  app.set_asset_hook([](const std::string& path, Headers& headers) { runtime::web_resource_hook(path, headers); });
  install_open_handling(app, static_cast<bool>(args.self_test), args.package);
  auto [code, asked] = app.run();
  if (!asked) {
    // The windows all closed with no exit asked for: a self-test still running has failed.
    self_test::finish(app, self_test::failure("the window closed before the reader reported"), 1);
    auto* launch = app.try_state<launch::Launch>();
    if (launch && launch->self_test) return 1;
  }
  return code;
}

}  // namespace fenn::shell
