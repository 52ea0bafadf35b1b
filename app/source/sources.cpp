/*
 * Maps each window label to its book folder, guarded by one mutex that each method holds only for
 * its lookup. remove and drop_watcher move the Watcher out while locked. Because of that, it is
 * destroyed when the function returns, after the lock has been released. Labels come from an
 * atomic counter and take no lock.
 */
#include "source/sources.h"

#include <stdexcept>

#include "source/path_rules.h"

namespace fenn::source {

// fetch_add answers the old value, so the first label is "source-1".
std::string Sources::next_label() { return "source-" + std::to_string(opened_.fetch_add(1) + 1); }

std::optional<std::string> Sources::label_of(const fs::path& root) {
  std::lock_guard lock(mutex_);
  for (const auto& [label, source] : entries_)
    if (lies_inside(root, source.root) && lies_inside(source.root, root)) return label;
  return std::nullopt;
}

void Sources::insert(const std::string& label, fs::path root, bool self_test) {
  std::lock_guard lock(mutex_);
  // This replaces any entry already held under this label.
  entries_[label] = Source{std::move(root), nullptr, self_test};
}

void Sources::remove(const std::string& label) {
  std::unique_ptr<Watcher> watcher;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(label);
    // An unknown label is a no-op.
    if (it == entries_.end()) return;
    watcher = std::move(it->second.watcher);
    entries_.erase(it);
  }
  // Stopping the watcher joins its reader thread; the lock is not held meanwhile.
}

fs::path Sources::root_of(const std::string& label) { return info_of(label).first; }

std::pair<fs::path, bool> Sources::info_of(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(label);
  if (it == entries_.end()) throw std::runtime_error(kNoSource);
  return {it->second.root, it->second.self_test};
}

bool Sources::has(const std::string& label) {
  std::lock_guard lock(mutex_);
  return entries_.count(label) > 0;
}

std::shared_ptr<WatchChannel> Sources::start_watch(const std::string& label) {
  // Held while the watcher starts, so two requests of one window cannot start two.
  std::lock_guard lock(mutex_);
  auto it = entries_.find(label);
  if (it == entries_.end()) throw std::runtime_error(kNoSource);
  if (it->second.watcher) return nullptr;
  auto channel = std::make_shared<WatchChannel>();
  // If the Watcher constructor throws, the entry still has no watcher and a later request may try
  // again.
  it->second.watcher = std::make_unique<Watcher>(it->second.root, channel);
  return channel;
}

void Sources::drop_watcher(const std::string& label, const std::shared_ptr<WatchChannel>& channel) {
  std::unique_ptr<Watcher> watcher;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(label);
    // Only the watcher that still owns this very channel is taken out. Any other case leaves the
    // entry alone.
    if (it == entries_.end() || !it->second.watcher || it->second.watcher->channel() != channel) return;
    watcher = std::move(it->second.watcher);
  }
}

}  // namespace fenn::source
