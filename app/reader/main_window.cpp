/*
 * Turns files handed to the program into entries for the reader page. Each path goes through
 * launch::resolve_package against the working folder, and only a path that resolves is added to
 * the app's file-system scope. queue_opened pushes either a book or a refusal into an OpenedQueue
 * guarded by its mutex, and take_opened_packages_command drains that queue into a JSON array.
 * accept_launch_package records a resolved path as the launch book instead, and clears any earlier
 * launch error.
 */
#include "reader/main_window.h"

#include <cstdio>

#include "base/text.h"
#include "shell/app.h"

namespace fenn::reader {

Opened Opened::book(const fs::path& path) { return Opened{file_name(path), path_text(path), std::nullopt}; }

Json Opened::to_json() const {
  Json j;
  // Absent fields become JSON null rather than being left out, so the page always finds all three
  // keys.
  j["path"] = path ? Json(*path) : Json(nullptr);
  j["name"] = name;
  j["error"] = error ? Json(*error) : Json(nullptr);
  return j;
}

void OpenedQueue::push(Opened entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<Opened> OpenedQueue::take() {
  std::lock_guard lock(mutex_);
  std::vector<Opened> out;
  // Swapping under the lock hands over every entry and leaves entries_ empty in one step, so a
  // concurrent push lands in either this batch or the next.
  out.swap(entries_);
  return out;
}

std::string file_name(const fs::path& path) {
  fs::path name = path.filename();
  // For "/" the file name is empty, and for "/books/.." it is "..", so both show the whole path.
  if (name.empty() || name == "." || name == "..") return path_text(path);
  return path_text(name);
}

shell::WindowOptions main_window_options(bool self_test) {
  shell::WindowOptions options;
  options.label = "main";
  options.path = "/index.html";
  options.title = "Fennwold";
  options.width = 1100;
  options.height = 820;
  options.min_width = 420;
  options.min_height = 480;
  options.focus = true;
  // A self-test runs unattended: its page keeps full pace even when the window is not in front.
  options.full_pace_when_hidden = self_test;
  return options;
}

shell::Window& main_window(shell::App& app, bool self_test) { return app.open_window(main_window_options(self_test)); }

launch::Resolved allow_package(shell::App& app, const fs::path& path) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  // If the working folder cannot be read, resolve_package gets an empty base.
  if (ec) cwd.clear();
  auto resolved = launch::resolve_package(path.native(), cwd);
  // A refused path is never added to the scope.
  if (!resolved.path) return resolved;
  app.fs_scope().allow_file(*resolved.path);
  return resolved;
}

launch::Resolved accept_launch_package(shell::App& app, launch::Launch& launch, const fs::path& path) {
  auto resolved = allow_package(app, path);
  if (!resolved.path) return resolved;
  {
    std::lock_guard lock(launch.book_mutex);
    launch.book = resolved.path;
  }
  {
    std::lock_guard lock(launch.error_mutex);
    launch.book_error.reset();
  }
  return resolved;
}

void queue_opened(shell::App& app, OpenedQueue& queue, const fs::path& path) {
  auto resolved = allow_package(app, path);
  Opened entry;
  if (resolved.path) {
    entry = Opened::book(*resolved.path);
  } else {
    // Each refusal is also printed on stderr, prefixed "fennwold: ".
    std::fprintf(stderr, "fennwold: %s\n", resolved.error.c_str());
    entry = Opened{file_name(path), std::nullopt, resolved.error};
  }
  queue.push(std::move(entry));
}

// Answers the waiting entries oldest first. A second call with nothing new answers an empty array.
shell::Answer take_opened_packages_command(OpenedQueue& queue, shell::Call&) {
  Json list = Json::array();
  for (const auto& entry : queue.take()) list.push_back(entry.to_json());
  return list;
}

}  // namespace fenn::reader
