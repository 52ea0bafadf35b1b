#pragma once
// The reader's native side: the main window, the package test every handed-over file passes,
// and the queue of books waiting for the reader page.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "launch/launch.h"
#include "shell/ipc.h"

namespace fenn::shell {
class App;
struct Window;
struct WindowOptions;
}  // namespace fenn::shell

namespace fenn::reader {

namespace fs = std::filesystem;

// A file handed to the program for the reader page: a book's path, or the sentence that refused it.
struct Opened {
  std::string name;                  // the file's name as the learner knows it
  std::optional<std::string> path;   // the book's path, when it passed the package test
  std::optional<std::string> error;  // why it was refused, otherwise

  // A book that passed the package test.
  static Opened book(const fs::path& path);
  // The entry as the page reads it: `path`, `name` and `error`, null where absent.
  Json to_json() const;
};

// The handed-over files waiting for the reader page to take them; any thread.
class OpenedQueue {
 public:
  // Adds a file at the end.
  void push(Opened entry);
  // Takes every waiting file, oldest first, and leaves the queue empty.
  std::vector<Opened> take();

 private:
  std::mutex mutex_;
  std::vector<Opened> entries_;
};

// The last part of a path for display; the whole path where it has no file name.
std::string file_name(const fs::path& path);

// How the reader's main window is made; a self-test's keeps full pace when not in front.
shell::WindowOptions main_window_options(bool self_test);
// Opens the reader's main window.
shell::Window& main_window(shell::App& app, bool self_test);
// Resolves a path against the working folder to an existing .fenn file and lets the page read that
// one file; answers its canonical path or the sentence that refuses it.
launch::Resolved allow_package(shell::App& app, const fs::path& path);
// Makes a package the launch book (when it passes the package test); answers the test's result.
launch::Resolved accept_launch_package(shell::App& app, launch::Launch& launch, const fs::path& path);
// Puts a handed-over file in the queue: as a book, or with the sentence that refused it.
void queue_opened(shell::App& app, OpenedQueue& queue, const fs::path& path);

shell::Answer take_opened_packages_command(OpenedQueue& queue, shell::Call& call);  // take_opened_packages

}  // namespace fenn::reader
