#include "program/startup.h"

#include <cstdio>
#include <future>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "base/text.h"
#include "config/context.h"
#include "documents/help_window.h"
#include "program/command_table.h"
#include "runtime/web_policy.h"
#include "selftest/self_test.h"
#include "shell/app.h"
#include "shell/menu.h"
#include "source/book_folder.h"
#include "source/windows.h"

namespace fenn::program {

using shell::App;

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
          job->result = config::build_app_context(std::make_shared<config::EmbeddedAssets>(config::embedded_table()));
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

}  // namespace

Services make_services(const fs::path& data, const launch::LaunchArgs& args, const std::optional<fs::path>& resources) {
  Services s;
  s.launch = std::make_shared<launch::Launch>();
  s.launch->profile = args.profile;
  if (args.self_test) {
    s.launch->self_test = std::make_unique<self_test::SelfTest>();
    s.launch->self_test->out = args.self_test->out;
    s.launch->self_test->started = std::chrono::steady_clock::now();
    s.launch->self_test->timeout_ms = args.self_test->timeout_ms;
  }
  bool self_test = static_cast<bool>(args.self_test);
  s.pending_opens = std::make_shared<desktop::PendingOpens>();
  s.opened = std::make_shared<reader::OpenedQueue>();
  s.library = std::make_shared<library::Library>(data / (self_test ? "library-self-test" : "library"));
  // A first launch copies the starter books with several flushes to disk, which a busy disk
  // makes slow: it runs beside GTK's and the web process's start instead of before them.
  if (!self_test && resources) {
    s.shelf_stocked = std::async(std::launch::async, [library = s.library, folder = *resources] {
                        library::stock_starter_shelf(*library, folder);
                      }).share();
  }
  s.profile_locks = std::make_shared<profile_db::ProfileLocks>();
  s.databases = std::make_shared<sql::Registry>();
  s.reviews = std::make_shared<documents::Reviews>(data / (self_test ? "reviews-self-test" : "reviews"));
  s.backups = std::make_shared<records::Backups>(data / (self_test ? "backup-self-test.json" : "backup.json"));
  s.sources = std::make_shared<source::Sources>();
  return s;
}

namespace {

// Ends a self-test that failed during the setup: the report line, then exit code 1.
std::optional<int> fail_self_test(App& app, const Services& s, const std::string& message) {
  self_test::finish(app, s.launch->self_test.get(), self_test::failure(message), 1);
  return 1;
}

// Everything of the setup that needs no display: the starter shelf, the launch book and a
// self-test's profiles. Answers an exit code when the run ends here.
std::optional<int> prepare(App& app, const Services& s, const launch::LaunchArgs& args) {
  auto& launch = s.launch;
  bool self_test = static_cast<bool>(args.self_test);
  fs::path data = app.data_dir();

  if (args.package) {
    auto accepted = reader::accept_launch_package(app, *launch, *args.package);
    if (!accepted.path) {
      if (self_test) return fail_self_test(app, s, "cannot open the package: " + accepted.error);
      std::fprintf(stderr, "fennwold: %s\n", accepted.error.c_str());
      std::lock_guard lock(launch->error_mutex);
      launch->book_error = accepted.error;
    }
  }

  if (self_test) {
    auto& locks = *s.profile_locks;
    for (const std::string profile : {"self-test", "self-test-shell"}) {
      try {
        fs::path db = profile_db::profile_db_file(data, profile);
        profile_db::lock_profile(locks, profile, db);
        profile_db::remove_profile_files(data, profile);
      } catch (const std::exception& e) {
        return fail_self_test(app, s,
                              "cannot use the self-test profile " + fenn::quoted(profile) + ": " + e.what() +
                                  "; is another self-test running?");
      }
    }
    std::error_code ec;
    fs::remove_all(data / "library-self-test", ec);
    fs::remove_all(data / "reviews-self-test", ec);
    self_test::stay_awake();
    self_test::arm_timeout(app, launch->self_test.get());
    self_test::end_on_web_process_end(app, launch->self_test.get());
  }
  if (args.self_test_source) {
    // A folder that is no book is refused before any window (or display) is needed.
    if (auto problem = source::source_problem(*args.self_test_source))
      return fail_self_test(app, s, "cannot open the book source: " + *problem);
  }
  return std::nullopt;
}

// The setup hook proper, once the loop is ready: the first windows.
std::optional<int> open_windows(App& app, const Services& s, const launch::LaunchArgs& args) {
  auto sources = s.sources;
  shell::menu::install_menu(
      app, [&app, sources] { source::choose_source(app, *sources); }, [&app] { documents::help::show_help(app); });
  // The Help item's key is given in the live menu, after the setup has shown the first windows.
  app.post([&app] { documents::help::set_key(app); });
  // Books the desktop handed over before this point (the Open that started the program).
  desktop::drain_pending_opens(app, s.open_targets());
  if (args.self_test_source) {
    // The editor's self-test opens its window alone.
    try {
      source::open_source_window(app, *sources, *args.self_test_source, true);
    } catch (const std::exception& e) {
      return fail_self_test(app, s, std::string("cannot open the book source: ") + e.what());
    }
    // The editor page runs its own checks and reports through self_test_report.
    return std::nullopt;
  }
  reader::main_window(app, static_cast<bool>(args.self_test));
  if (args.source) {
    try {
      source::open_source_window(app, *sources, *args.source, false);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "fennwold: --source %s: %s\n", path_text(*args.source).c_str(), e.what());
    }
  }
  return std::nullopt;
}

// The run's state lives until the process ends: a command that outlived the end of the loop,
// a watcher or timer thread and the web engine's own threads may still hold it. Unwinding it and
// running the libraries' exit handlers under them can crash a finished run, so the process
// ends here, its output flushed, without tearing anything down.
[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace

void run(const launch::LaunchArgs& args) {
  launch::mark_launched_at();
  auto context = build_context_on_thread();
  shell::CommandTable commands;
  App app(std::move(*context), &commands, /*unique=*/!args.self_test);
  const Services services = make_services(app.data_dir(), args, app.resource_dir());
  // A run never ends part-way through putting the starter books on the shelf.
  const auto end_when_stocked = [&services](int code) {
    if (services.shelf_stocked.valid()) services.shelf_stocked.wait();
    end_process(code);
  };
  commands = command_table(services);
  // Read before GTK starts, so a refused self-test book is reported without a display.
  if (auto code = prepare(app, services, args)) end_when_stocked(*code);
  app.set_setup([&args, &services](App& a) { return open_windows(a, services, args); });
  // The reader's page starts loading while the application registers and sets up; the editor's
  // self-test opens no reader window.
  if (!args.self_test_source) app.preload_window(reader::main_window_options(static_cast<bool>(args.self_test)));
  app.set_asset_hook([](const std::string& path, HeaderList& headers) { runtime::web_resource_hook(path, headers); });
  desktop::install_open_handling(app, services.open_targets(), static_cast<bool>(args.self_test), args.package);
  auto [code, asked] = app.run();
  if (!asked) {
    // The windows all closed with no exit asked for: a self-test still running has failed.
    self_test::SelfTest* running = services.launch->self_test.get();
    self_test::finish(app, running, self_test::failure("the window closed before the reader reported"), 1);
    if (running) code = 1;
  }
  end_when_stocked(code);
}

}  // namespace fenn::program
