// The folder watch of an editor window: an inotify watcher over the book folder's tree sends
// changed paths into a channel; the window's watch thread gathers them into batches that end
// after a quiet spell, maps them to book paths and reports each batch once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

struct inotify_event;

namespace fenn::source {

namespace fs = std::filesystem;

// The event an editor window receives with the paths that changed.
inline constexpr const char* kSourceChangedEvent = "fenn://source-changed";

// How long the folder must stay quiet before a batch is reported.
inline constexpr std::chrono::milliseconds kQuietSpell{60};

// A changed absolute path as a book path ("chapters/01-intro.md"), or nothing when it lies
// outside `root`, is the root itself, or is generated, hidden or temporary.
std::optional<std::string> watched_path(const fs::path& root, const fs::path& path);

// An unbounded queue of changed paths from a watcher to its watch thread.
class WatchChannel {
 public:
  void send(fs::path path);
  // Ends the queue: the receiver gets what is left, then hears that it is closed.
  void close();
  // The next path, waiting without limit; nothing once closed and empty.
  std::optional<fs::path> receive();
  // The next path, waiting until the deadline; nothing on time-out or when closed and empty.
  std::optional<fs::path> receive_until(std::chrono::steady_clock::time_point deadline);
  bool closed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<fs::path> paths_;
  bool closed_ = false;
};

// A recursive inotify watch over a folder: one watch per folder that can hold reported files,
// folders created or moved in watched and scanned as they come. Dropping it stops its thread
// and closes the channel.
class Watcher {
 public:
  // Throws std::runtime_error("the folder cannot be watched: ...").
  Watcher(const fs::path& root, std::shared_ptr<WatchChannel> channel);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  const std::shared_ptr<WatchChannel>& channel() const { return channel_; }

 private:
  void run();
  void add_tree(const fs::path& folder, bool report_files);
  void forget_tree(const fs::path& folder);
  void handle(const ::inotify_event& event);

  fs::path root_;
  std::shared_ptr<WatchChannel> channel_;
  int inotify_ = -1;
  int wake_ = -1;
  std::unordered_map<int, fs::path> folders_;  // watch descriptor -> folder
  std::thread thread_;
};

// Reports one batch; answers false when the window is gone and the thread should end.
using BatchSink = std::function<bool(const nlohmann::ordered_json& payload)>;

// The body of a window's watch thread: batches paths until the channel closes or the sink
// says the window has gone.
void watch_thread(const std::shared_ptr<WatchChannel>& channel, const fs::path& root, const BatchSink& sink,
                  std::chrono::milliseconds quiet = kQuietSpell);

// The sorted, distinct book paths of one batch; empty when every path was dropped.
std::vector<std::string> batch_paths(const fs::path& canonical_root, const std::vector<fs::path>& batch);

}  // namespace fenn::source
