// The registry of open editor windows: which book folder each window (by its label) works on,
// with the folder watch it may have started.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "source/watch.h"

namespace fenn::source {

namespace fs = std::filesystem;

// One open book source folder.
struct Source {
  fs::path root;                     // canonical, fixed for the life of the window
  std::unique_ptr<Watcher> watcher;  // set by the window's first watch request
  bool self_test = false;
};

inline constexpr const char* kNoSource = "this window has no book source open";

// Managed as a shared value, so a watch thread can hold it weakly.
class Sources : public std::enable_shared_from_this<Sources> {
 public:
  // The next window label: "source-1", "source-2", ... never reused within a run.
  std::string next_label();
  // The label of the window open on `root` (compared component-wise), if any.
  std::optional<std::string> label_of(const fs::path& root);
  void insert(const std::string& label, fs::path root, bool self_test);
  // Forgets a window; its watcher stops (outside the lock) and its watch thread then ends.
  void remove(const std::string& label);
  // The root of a window, copied out; throws std::runtime_error(kNoSource).
  fs::path root_of(const std::string& label);
  // root and self_test of a window; throws std::runtime_error(kNoSource).
  std::pair<fs::path, bool> info_of(const std::string& label);
  bool has(const std::string& label);
  // Starts the window's watch unless it has one; answers the new channel, or nothing when a
  // watch already runs. Throws kNoSource or the watcher's sentence.
  std::shared_ptr<WatchChannel> start_watch(const std::string& label);
  // Takes a watcher out of its entry when its thread has ended on its own.
  void drop_watcher(const std::string& label, const std::shared_ptr<WatchChannel>& channel);

 private:
  std::mutex mutex_;
  std::map<std::string, Source> entries_;
  std::atomic<std::uint64_t> opened_{0};
};

}  // namespace fenn::source
