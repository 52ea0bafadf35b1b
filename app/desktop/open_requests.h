#pragma once
// Books the desktop hands to the program (its Open call on the running
// application, or the Open that starts it). Before the setup has made the
// launch state they wait in PendingOpens; afterwards each goes through the
// package test into the opened-books queue and the main window is told how
// many arrived.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launch/launch.h"
#include "reader/main_window.h"

namespace fenn::shell {
class App;
}

namespace fenn::desktop {

using shell::App;

inline constexpr std::string_view kOpenPackageEvent = "fenn://open-package";

// Paths handed over before the setup took them, in arrival order. The setup
// takes them once; from then on every handed-over book is queued at once.
struct PendingOpens {
  std::mutex mutex;
  std::vector<std::filesystem::path> paths;
  bool taken = false;

  // Keeps the path when the setup has not taken the pending paths yet.
  bool push_if_pending(std::filesystem::path path);
  std::vector<std::filesystem::path> take();
};

// Where handed-over books go: pending until the setup takes them, then the launch book or the
// reader's queue. The three outlive the app's loop.
struct OpenTargets {
  PendingOpens& pending;
  launch::Launch& launch;
  reader::OpenedQueue& queue;
};

// The path a file URL names, the way the URL standard turns a file URL into a
// path: a hierarchical path, a host that is absent or "localhost", the
// segments percent-decoded and joined. The scheme is not examined. Nothing for
// a URL that names no path on this machine.
std::optional<std::filesystem::path> file_url_path(std::string_view url);

// One open request of the desktop: each URL in the order given becomes a
// pending path (the setup has not taken them yet) or a queued book.
// Queued books are announced to the main window with one event carrying their
// count. Answers that count.
std::size_t on_open_request(App& app, OpenTargets targets, const std::vector<std::string>& urls);

// The setup's share: takes every pending path once. A self-test drops them;
// otherwise a single one becomes the launch book when none is held, and in
// every other case each joins the opened-books queue (no event: the page reads
// the queue when it starts).
void drain_pending_opens(App& app, OpenTargets targets);

// Makes a unique run take the desktop's open requests: the handler above; a
// start by D-Bus activation waits for the call that started it; a book named
// on the command line goes to an instance already running. A self-test takes
// none of these.
void install_open_handling(App& app, OpenTargets targets, bool self_test,
                           const std::optional<std::filesystem::path>& package);

// The file URI of a path (made absolute first).
std::string file_uri(const std::filesystem::path& path);

}  // namespace fenn::desktop
