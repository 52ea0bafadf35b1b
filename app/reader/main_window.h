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

struct Opened {
  std::string name;
  std::optional<std::string> path;
  std::optional<std::string> error;

  static Opened book(const fs::path& path);
  Json to_json() const;
};

class OpenedQueue {
 public:
  void push(Opened entry);
  std::vector<Opened> take();

 private:
  std::mutex mutex_;
  std::vector<Opened> entries_;
};

std::string file_name(const fs::path& path);

// How the reader's main window is made; a self-test's keeps full pace when not in front.
shell::WindowOptions main_window_options(bool self_test);
// Opens the reader's main window.
shell::Window& main_window(shell::App& app, bool self_test);
launch::Resolved allow_package(shell::App& app, const fs::path& path);
// Makes a package the launch book (when it passes the package test); answers the test's result.
launch::Resolved accept_launch_package(shell::App& app, launch::Launch& launch, const fs::path& path);
// Puts a handed-over file in the queue: as a book, or with the sentence that refused it.
void queue_opened(shell::App& app, OpenedQueue& queue, const fs::path& path);

shell::Answer take_opened_packages_command(OpenedQueue& queue, shell::Call& call);  // take_opened_packages

}  // namespace fenn::reader
