/*
 * Watches a book folder's tree with inotify and turns changes into sorted, de-duplicated book
 * paths. A Watcher adds one watch per folder that can hold reported files, then runs a thread that
 * polls the inotify descriptor and an eventfd used as a stop signal. Each event becomes an
 * absolute path sent into a WatchChannel. watch_thread receives from that channel, gathers paths
 * until the folder stays quiet, maps them through batch_paths and watched_path, and hands each
 * non-empty batch to a sink. Destroying the Watcher stops and joins its thread, then closes the
 * channel so the receiver ends once it has drained.
 */
#include "source/watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/text.h"

namespace fenn::source {

namespace {

// True when `s` ends with `tail`; the size check keeps substr from going out of range when `tail`
// is longer than `s`.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The book-relative components of `path`, or nothing when it is not below `root`.
std::optional<std::vector<std::string>> components_below(const fs::path& root, const fs::path& path) {
  // Each non-empty part of `root` must match the next part of `path`. The empty last part that a
  // trailing slash gives `root` is skipped. Example: root /b, path /b/ch/x.md gives ["ch",
  // "x.md"]; path /b itself gives an empty vector, not nothing.
  auto p = path.begin();
  for (const auto& part : root) {
    if (part.empty()) continue;
    if (p == path.end() || *p != part) return std::nullopt;
    ++p;
  }
  std::vector<std::string> out;
  for (; p != path.end(); ++p) {
    // "." and ".." are skipped, not resolved, so every part left is a real name and is never
    // empty, which dropped_folder relies on when it calls front().
    if (p->empty() || *p == "." || *p == "..") continue;
    out.push_back(fenn::path_text(*p));
  }
  return out;
}

// Folders whose files never reach the window: generated output, caches, hidden folders.
bool dropped_folder(const std::vector<std::string>& parts) {
  if (parts.empty()) return false;
  // Only the first part is checked against the output and cache names. The loop below checks every
  // part, the file name included, so ".gitignore" is dropped too.
  const std::string& first = parts.front();
  if (first == "dist" || first == ".fenn-cache" || first == "node_modules") return true;
  for (const auto& part : parts)
    if (part.front() == '.' || part == "__pycache__") return true;
  return false;
}

}  // namespace

std::optional<std::string> watched_path(const fs::path& root, const fs::path& path) {
  auto parts = components_below(root, path);
  // An empty result is the root itself, which is never reported.
  if (!parts || parts->empty()) return std::nullopt;
  if (dropped_folder(*parts)) return std::nullopt;
  const std::string& last = parts->back();
  if (ends_with(last, "~")) return std::nullopt;
  if (last.size() >= 4 && (ends_with(last, ".tmp") || ends_with(last, ".swp") || ends_with(last, ".swx")))
    return std::nullopt;
  // Joins with '/' whatever the platform separator is. Example: ["ch", "x.md"] gives "ch/x.md".
  std::string out;
  for (const auto& part : *parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// ---- channel ----

void WatchChannel::send(fs::path path) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // A path sent after close is dropped without notice.
    paths_.push_back(std::move(path));
  }
  ready_.notify_one();
}

void WatchChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

std::optional<fs::path> WatchChannel::receive() {
  std::unique_lock lock(mutex_);
  // The predicate guards against spurious wake-ups. After close, queued paths are still handed out
  // one by one before nothing is returned.
  ready_.wait(lock, [&] { return closed_ || !paths_.empty(); });
  if (paths_.empty()) return std::nullopt;
  fs::path out = std::move(paths_.front());
  paths_.pop_front();
  return out;
}

std::optional<fs::path> WatchChannel::receive_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // On time-out the queue may still be open; the caller cannot tell a time-out from a close except
  // through closed().
  ready_.wait_until(lock, deadline, [&] { return closed_ || !paths_.empty(); });
  if (paths_.empty()) return std::nullopt;
  fs::path out = std::move(paths_.front());
  paths_.pop_front();
  return out;
}

bool WatchChannel::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// ---- watcher ----

namespace {

// IN_ONLYDIR makes adding a watch fail on anything but a directory. IN_DONT_FOLLOW keeps a symlink
// from being followed to a folder outside the tree.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ATTRIB | IN_ONLYDIR | IN_DONT_FOLLOW;

}  // namespace

Watcher::Watcher(const fs::path& root, std::shared_ptr<WatchChannel> channel)
    : root_(root), channel_(std::move(channel)) {
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) throw std::runtime_error(std::string("the folder cannot be watched: ") + std::strerror(errno));
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The eventfd and root-watch steps are chained so that one error path cleans up. errno comes
  // from whichever call failed.
  int wd = wake_ < 0 ? -1 : ::inotify_add_watch(inotify_, root_.c_str(), kMask);
  if (wd < 0) {
    std::string why = std::strerror(errno);
    if (wake_ >= 0) ::close(wake_);
    ::close(inotify_);
    throw std::runtime_error("the folder cannot be watched: " + why);
  }
  // The first scan fills folders_ before the thread starts. After that only the thread touches
  // folders_, so the two never race.
  add_tree(root_, false);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    ::close(wake_);
    ::close(inotify_);
    throw std::runtime_error(std::string("the folder cannot be watched: ") + e.what());
  }
}

Watcher::~Watcher() {
  // Writing to the eventfd sets revents on the thread's second poll entry, and run returns. The
  // descriptors are closed only after the join, and the channel is closed last, so nothing is sent
  // after close.
  std::uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) {
    // The wake-up cannot fail on a fresh eventfd; the thread would still end at its next poll.
  }
  if (thread_.joinable()) thread_.join();
  ::close(wake_);
  ::close(inotify_);
  channel_->close();
}

void Watcher::add_tree(const fs::path& folder, bool report_files) {
  auto own = components_below(root_, folder);
  if (!own || dropped_folder(*own)) return;
  int top = ::inotify_add_watch(inotify_, folder.c_str(), kMask);
  if (top >= 0) folders_[top] = folder;
  std::error_code ec;
  // Errors end the walk silently, and unreadable folders are skipped. Directory symlinks are not
  // descended, and symlink_status reports a link as a link, so a link is treated as a file.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code sec;
    auto type = it->symlink_status(sec).type();
    auto parts = components_below(root_, path);
    if (type == fs::file_type::directory) {
      if (!parts || dropped_folder(*parts)) {
        // This skips the contents of a dropped folder, so none of its subfolders get watches.
        it.disable_recursion_pending();
        continue;
      }
      int wd = ::inotify_add_watch(inotify_, path.c_str(), kMask);
      if (wd >= 0) folders_[wd] = path;  // a folder met again (moved within the book) keeps its watch
      if (report_files) channel_->send(path);
    } else if (report_files) {
      channel_->send(path);
    }
  }
}

void Watcher::forget_tree(const fs::path& folder) {
  // Removes the watch of `folder` and every watch below it; components_below returns a value, even
  // an empty one, for each of these.
  for (auto it = folders_.begin(); it != folders_.end();) {
    auto parts = components_below(folder, it->second);
    if (parts) {
      ::inotify_rm_watch(inotify_, it->first);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

void Watcher::handle(const inotify_event& event) {
  // Overflow reports the whole tree again, and the channel's receiver de-duplicates through
  // batch_paths.
  if (event.mask & IN_Q_OVERFLOW) {
    // Events were lost: every file the window could care about is reported again.
    add_tree(root_, true);
    return;
  }
  if (event.mask & IN_IGNORED) {
    // The kernel has already removed this watch (its folder was deleted or unwatched); only the
    // map entry is left to drop.
    folders_.erase(event.wd);
    return;
  }
  auto folder = folders_.find(event.wd);
  if (folder == folders_.end()) return;
  // A non-zero len means the event names a child of the watched folder; otherwise it concerns the
  // folder itself.
  fs::path path = event.len > 0 ? folder->second / event.name : folder->second;
  if (event.mask & IN_ISDIR) {
    // A folder moved away loses its watches, and its old path is still sent below. A folder moved
    // back in gets them again through add_tree.
    if (event.mask & IN_MOVED_FROM) forget_tree(path);
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      channel_->send(path);
      // Files can land in a new folder before its watch exists: scan it and report them.
      add_tree(path, true);
      return;
    }
  }
  channel_->send(std::move(path));
}

void Watcher::run() {
  // 64 KiB holds many variable-length records per read. The alignment lets the first record be
  // read in place.
  alignas(inotify_event) char buffer[64 * 1024];
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop signal is checked first, so inotify events still pending at shutdown are dropped.
    if (fds[1].revents) return;
    ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    // With a non-blocking descriptor, a read that finds nothing returns -1 with EAGAIN and the
    // loop polls again.
    if (n <= 0) continue;
    for (char* p = buffer; p < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(p);
      handle(*event);
      // Each record is the fixed header plus `len` bytes of padded name.
      p += sizeof(inotify_event) + event->len;
    }
  }
}

// ---- the watch thread ----

std::vector<std::string> batch_paths(const fs::path& canonical_root, const std::vector<fs::path>& batch) {
  std::vector<std::string> out;
  for (const auto& path : batch) {
    std::error_code ec;
    // A deleted file cannot be canonicalised, so its raw path is mapped instead. When the real
    // path maps to nothing, such as a symlink leading out of the root, the raw path is tried.
    fs::path real = fs::canonical(path, ec);
    std::optional<std::string> mapped = watched_path(canonical_root, ec ? path : real);
    if (!mapped && !ec) mapped = watched_path(canonical_root, path);
    if (mapped) out.push_back(std::move(*mapped));
  }
  // Sorting then unique removes duplicates. Example: [/b/a.md, /b/a.md, /b/.git/x] gives ["a.md"].
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void watch_thread(const std::shared_ptr<WatchChannel>& channel, const fs::path& root, const BatchSink& sink,
                  std::chrono::milliseconds quiet) {
  std::error_code ec;
  // Canonical paths are compared against a canonical root, so a root reached through a symlink
  // still matches.
  fs::path canonical_root = fs::canonical(root, ec);
  if (ec) canonical_root = root;
  for (;;) {
    auto first = channel->receive();
    if (!first) return;
    // With a 60 ms quiet spell and paths at 0, 40 and 90 ms, the batch holds all three and closes
    // at 150 ms.
    std::vector<fs::path> batch{std::move(*first)};
    // The batch closes only after a quiet spell: every path renews the deadline.
    while (auto next = channel->receive_until(std::chrono::steady_clock::now() + quiet))
      batch.push_back(std::move(*next));
    auto paths = batch_paths(canonical_root, batch);
    if (!paths.empty()) {
      nlohmann::ordered_json payload = nlohmann::ordered_json::object();
      payload["paths"] = paths;
      // A false answer from the sink ends the thread even if the channel is still open.
      if (!sink(payload)) return;
    }
    if (channel->closed()) {
      // What arrived after the close was already taken; nothing more can come.
      return;
    }
  }
}

}  // namespace fenn::source
