// What the window suites share: a test page served as the program's assets, and the log of what
// the page reports back through the self-test report command.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/testing/temp_dir.h"
#include "config/assets.h"

namespace fenn::e2e {

// A test page's files by key ("/index.html"); keys under a prefix it does not hold go to a
// fallback source (the program's embedded assets, say), so a suite serves only what it adds.
class TestPageAssets final : public config::AssetSource {
 public:
  // The page's files; `fallback` answers the keys under `fallback_prefix` that are not among them.
  explicit TestPageAssets(std::map<std::string, std::string> files,
                          std::shared_ptr<const config::AssetSource> fallback = nullptr,
                          std::string fallback_prefix = {})
      : files_(std::move(files)), fallback_(std::move(fallback)), fallback_prefix_(std::move(fallback_prefix)) {}

  // Every regular file under `dir`, keyed "/" + its path relative to `dir`.
  static std::map<std::string, std::string> folder(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file())
        files["/" + std::filesystem::relative(entry.path(), dir).generic_string()] = testing::slurp(entry.path());
    return files;
  }

  bool contains(std::string_view key) const override {
    return files_.count(std::string(key)) > 0 || (falls_back(key) && fallback_->contains(key));
  }
  std::optional<Bytes> lookup(std::string_view key) const override {
    auto it = files_.find(std::string(key));
    if (it != files_.end()) return Bytes(it->second.begin(), it->second.end());
    if (falls_back(key)) return fallback_->lookup(key);
    return std::nullopt;
  }
  std::size_t size_of(std::string_view key) const override {
    auto it = files_.find(std::string(key));
    if (it != files_.end()) return it->second.size();
    return falls_back(key) ? fallback_->size_of(key) : 0;
  }
  std::vector<std::string> page_script_hashes(std::string_view) const override { return {}; }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (const auto& [k, v] : files_) out.push_back(k);
    return out;
  }

 private:
  bool falls_back(std::string_view key) const { return fallback_ && key.starts_with(fallback_prefix_); }

  std::map<std::string, std::string> files_;
  std::shared_ptr<const config::AssetSource> fallback_;
  std::string fallback_prefix_;
};

// One report of the page, with how many commands had reached the program when it came.
struct Report {
  Json value;
  int commands_before = 0;
};

// The page's reports in arrival order; the test thread waits on them while the window runs.
class ReportLog {
 public:
  // Records a report; called from the report command on the main loop.
  void add(Json value, int commands_before = 0) {
    {
      std::lock_guard lock(mutex_);
      items_.push_back({std::move(value), commands_before});
    }
    changed_.notify_all();
  }

  // Waits until a report satisfies `wanted`; answers the first such, or nothing after `limit`.
  std::optional<Json> wait_for(const std::function<bool(const Json&)>& wanted,
                               std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    std::optional<Json> found;
    changed_.wait_for(lock, limit, [&] {
      for (const auto& r : items_)
        if (wanted(r.value)) {
          found = r.value;
          return true;
        }
      return false;
    });
    return found;
  }

  // The reports so far.
  std::vector<Report> items() const {
    std::lock_guard lock(mutex_);
    return items_;
  }

  // Forgets the reports so far (before the next window of a suite).
  void clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Report> items_;
};

}  // namespace fenn::e2e
