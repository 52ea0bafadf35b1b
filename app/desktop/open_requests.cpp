/*
 * Turns the file URLs of the desktop's open requests into local paths and decides where each book
 * goes. Until drain_pending_opens runs, on_open_request parks paths in the shared PendingOpens.
 * The drain takes them, and from then on every request goes straight to the reader's queue, with
 * one count event to the main window. Pushing and taking share one mutex, so each path lands
 * either in the pending list or in the queue. install_open_handling wires the handler into the
 * App, and file_uri does the reverse conversion for a book named on the command line.
 */
#include "desktop/open_requests.h"

#include <cstdio>
#include <cstdlib>

#include <glib.h>
#include <utility>

#include "base/text.h"
#include "launch/launch.h"
#include "reader/main_window.h"
#include "shell/app.h"

namespace fenn::desktop {

namespace fs = std::filesystem;

// The check and the append happen under the same lock that take() holds. A path pushed at the same
// moment as take() is therefore either returned by it or refused here and queued by the caller.
bool PendingOpens::push_if_pending(fs::path path) {
  std::lock_guard lock(mutex);
  if (taken) return false;
  paths.push_back(std::move(path));
  return true;
}

// Marks the list taken before emptying it; std::exchange leaves paths empty, so a second call
// returns nothing.
std::vector<fs::path> PendingOpens::take() {
  std::lock_guard lock(mutex);
  taken = true;
  return std::exchange(paths, {});
}

namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool scheme_char(char c) { return ascii_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "." and ".." segments, also written with "%2e", as the URL parser sees them.
bool single_dot(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }
bool double_dot(std::string_view s) {
  return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}

}  // namespace

std::optional<fs::path> file_url_path(std::string_view url) {
  // Scheme.
  std::size_t colon = url.find(':');
  // A scheme needs at least one character before the colon and must start with a letter, so
  // "/tmp/x" (no colon) and ":x" yield nothing.
  if (colon == std::string_view::npos || colon == 0 || !ascii_alpha(url[0])) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i)
    if (!scheme_char(url[i])) return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));

  // Authority: its host must name this machine.
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    std::size_t end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    // With no slash after the authority the remaining path is empty, which the opaque-path check
    // below then rejects.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // A file URL has no user or port: an authority holding either does not parse at all.
    std::string host = fenn::percent_decode(authority);
    // The host is compared after decoding and ignoring case, so "LocalHost" and "localhos%74"
    // pass. An IP address, another name, or anything holding "@" or ":" fails.
    if (!host.empty() && !ascii_iequals(host, "localhost")) return std::nullopt;
  }
  // An opaque path ("mailto:x", "file:x") names no hierarchical path.
  if (!rest.starts_with("/")) return std::nullopt;

  std::vector<std::string_view> segments;
  // Trace for "/tmp/a/../b/./c.fenn": tmp, a, then ".." drops a, then b, then "." is skipped, then
  // c.fenn, giving /tmp/b/c.fenn.
  std::size_t start = 1;
  while (true) {
    std::size_t slash = rest.find('/', start);
    std::string_view segment =
        rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    bool last = slash == std::string_view::npos;
    if (double_dot(segment)) {
      // A ".." at the root has nothing to pop and is dropped, so the path never climbs above "/".
      if (!segments.empty()) segments.pop_back();
      // A trailing dot segment leaves an empty last segment: "/tmp/a/.." becomes "/tmp/" with its
      // trailing slash.
      if (last) segments.emplace_back();
    } else if (single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }

  std::string path;
  for (auto segment : segments) {
    path.push_back('/');
    path += fenn::percent_decode(segment);
  }
  if (path.empty()) path.push_back('/');
  // A decoded NUL cannot name a file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return fs::path(path);
}

std::size_t on_open_request(App& app, OpenTargets targets, const std::vector<std::string>& urls) {
  std::size_t queued = 0;
  for (const auto& url : urls) {
    auto path = file_url_path(url);
    // URLs that name no local path are skipped and not counted.
    if (!path) continue;
    // Before the setup has taken the pending list, the path waits there and is not counted.
    if (targets.pending.push_if_pending(*path)) continue;
    // Counted whether queue_opened accepts the book or records a refusal; the tests expect a
    // refused .txt to be counted too.
    reader::queue_opened(app, targets.queue, *path);
    ++queued;
  }
  // One event per request, carrying the count, and none when nothing was queued.
  if (queued > 0) app.emit("main", std::string(kOpenPackageEvent), Json(queued));
  return queued;
}

void drain_pending_opens(App& app, OpenTargets targets) {
  // Taken before the self-test check, so even a self-test closes the pending list and discards
  // what was in it.
  std::vector<fs::path> taken = targets.pending.take();
  launch::Launch& launch = targets.launch;
  if (launch.self_test) return;
  bool held;
  {
    // The held launch book is read under book_mutex, the lock that guards it.
    std::lock_guard lock(launch.book_mutex);
    held = launch.book.has_value();
  }
  // Only a lone pending book with no launch book held is tried as the launch book. Zero pending
  // paths fall through to an empty loop, and two or more all join the queue in arrival order.
  if (!held && taken.size() == 1) {
    auto accepted = reader::accept_launch_package(app, launch, taken.front());
    if (!accepted.path) {
      std::fprintf(stderr, "fennwold: %s\n", accepted.error.c_str());
      std::lock_guard lock(launch.error_mutex);
      launch.book_error = accepted.error;
    }
    return;
  }
  for (const auto& path : taken) reader::queue_opened(app, targets.queue, path);
}

std::string file_uri(const fs::path& path) {
  std::error_code ec;
  // If the path cannot be made absolute, the original is used. g_filename_to_uri accepts only
  // absolute names and returns null otherwise, which becomes an empty string.
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

namespace {

// The service file of D-Bus activation marks the start, so that the program
// waits for the call that started it. The mark is not passed on to anything
// the program starts.
bool activated_by_dbus() {
  const char* mark = std::getenv("FENNWOLD_DBUS_ACTIVATED");
  bool activated = mark && std::string_view(mark) == "1";
  // Cleared whether or not it was set, so only this first read sees it.
  g_unsetenv("FENNWOLD_DBUS_ACTIVATED");
  return activated;
}

}  // namespace

void install_open_handling(App& app, OpenTargets targets, bool self_test, const std::optional<fs::path>& package) {
  if (self_test) {
    // The mark is cleared in a self-test too, so nothing the self-test starts inherits it.
    g_unsetenv("FENNWOLD_DBUS_ACTIVATED");
    return;
  }
  // The lambda copies targets, whose members are references, so the referenced objects must
  // outlive the App's loop.
  app.set_open_handler([targets](App& a, const std::vector<std::string>& urls) { on_open_request(a, targets, urls); });
  app.set_service(activated_by_dbus());
  // The book named on the command line is handed over as a file URI.
  if (package) app.set_handover({file_uri(*package)});
}

}  // namespace fenn::desktop
