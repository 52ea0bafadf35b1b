// The folder watch over a real folder: inotify, the watch thread's batches and what they drop.
#include "source/watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "base/testing/temp_dir.h"
#include "source/files.h"

namespace fenn::source {
namespace {

using fenn::testing::spit;
using fenn::testing::TempDir;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A watcher and its thread over a fresh book folder, recording every batch with its time.
struct Watched {
  TempDir tmp;
  fs::path root;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<Clock::time_point, std::string>> batches;
  std::unique_ptr<Watcher> watcher;
  std::thread thread;
  std::atomic<bool> ended{false};

  Watched() {
    root = fs::canonical(tmp.path());
    fs::create_directories(root / "chapters");
    fs::create_directories(root / ".git");
    fs::create_directories(root / "assets/.thumbs");
    spit(root / "book.yml", "title: x\n");
    auto channel = std::make_shared<WatchChannel>();
    watcher = std::make_unique<Watcher>(root, channel);
    thread = std::thread([this, channel] {
      watch_thread(channel, root, [this](const nlohmann::ordered_json& payload) {
        std::lock_guard lock(mutex);
        batches.emplace_back(Clock::now(), payload.dump());
        arrived.notify_all();
        return true;
      });
      ended = true;
    });
  }
  ~Watched() {
    watcher.reset();
    if (thread.joinable()) thread.join();
  }
  // The batches seen once `n` have come, or after the wait when fewer came.
  std::vector<std::string> wait_for(std::size_t n, std::chrono::milliseconds wait = 3000ms) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, wait, [&] { return batches.size() >= n; });
    std::vector<std::string> out;
    for (const auto& b : batches) out.push_back(b.second);
    return out;
  }
};

TEST(SourceWatch, OneSaveIsOneEventWithOnlyTheSavedFile) {
  Watched w;
  write_text(w.root, "chapters/01-intro.md", "# Intro\n");
  auto seen = w.wait_for(1);
  // Nothing more comes: the temporary file and its rename make no second event.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(w.wait_for(2, 0ms), (std::vector<std::string>{R"({"paths":["chapters/01-intro.md"]})"}));
}

TEST(SourceWatch, GeneratedHiddenAndTemporaryFilesMakeNoEvent) {
  Watched w;
  for (const char* dir : {"dist", "node_modules", "chapters/__pycache__", ".fenn-cache"})
    fs::create_directories(w.root / dir);
  for (const char* file :
       {".git/index", "dist/book.fenn", "node_modules/x.js", "chapters/__pycache__/a.pyc", "notes.md~", "outline.swp",
        "x.swx", "assets/.thumbs/a.png", ".fenn-cache/c", "chapters/.01-intro.md.1.0.tmp"})
    spit(w.root / file, "x");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(w.wait_for(1, 0ms), std::vector<std::string>{});
  // The same names deeper down are ordinary: only the first component names the build folders.
  fs::create_directories(w.root / "chapters/dist");
  spit(w.root / "chapters/dist/a.md", "x");
  EXPECT_EQ(w.wait_for(1), (std::vector<std::string>{R"({"paths":["chapters/dist","chapters/dist/a.md"]})"}));
}

TEST(SourceWatch, ABurstIsOneBatchAfterTheQuietSpell) {
  // The burst writes a file every 10 ms for 200 ms: longer than the 60 ms quiet spell, so only a
  // timer that restarts with each change makes it one batch. A loaded machine can stall the
  // writing thread past the quiet spell, which ends the burst early; such a try proves nothing
  // and is made again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    Watched w;
    std::vector<std::string> expected;
    Clock::time_point last = Clock::now();
    Clock::duration longest_gap{};
    for (int i = 0; i < 20; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "chapters/%02d.md", i);
      spit(w.root / name, "x");
      spit(w.root / name, "y");  // the same file twice in one burst is reported once
      auto now = Clock::now();
      if (i > 0) longest_gap = std::max(longest_gap, now - last);
      last = now;
      expected.push_back(name);
      std::this_thread::sleep_for(10ms);
    }
    if (longest_gap > 40ms) continue;
    auto seen = w.wait_for(1);
    ASSERT_EQ(seen.size(), 1u);
    nlohmann::ordered_json want;
    want["paths"] = expected;
    EXPECT_EQ(seen[0], want.dump());
    auto after = std::chrono::duration_cast<std::chrono::milliseconds>(w.batches[0].first - last).count();
    EXPECT_GE(after, 55);
    EXPECT_LE(after, 1000);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(w.wait_for(2, 0ms).size(), 1u);
    return;
  }
  GTEST_SKIP() << "the machine stalled every burst past the quiet spell; nothing shown";
}

TEST(SourceWatch, AFolderMadeOrMovedInIsWatchedAndItsFilesReported) {
  Watched w;
  // Written in one go: the files may land before the new folder's watch exists.
  fs::create_directories(w.root / "chapters/new/deep");
  spit(w.root / "chapters/new/a.md", "a");
  spit(w.root / "chapters/new/deep/b.md", "b");
  auto first = w.wait_for(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], R"({"paths":["chapters/new","chapters/new/a.md","chapters/new/deep","chapters/new/deep/b.md"]})");
  // Later changes inside the new folder are seen too.
  spit(w.root / "chapters/new/deep/b.md", "b2");
  EXPECT_EQ(w.wait_for(2).back(), R"({"paths":["chapters/new/deep/b.md"]})");
  // A folder moved in from outside brings its files.
  TempDir outside;
  fs::create_directories(outside / "part");
  spit(outside / "part/c.md", "c");
  fs::rename(outside / "part", w.root / "part");
  EXPECT_EQ(w.wait_for(3).back(), R"({"paths":["part","part/c.md"]})");
}

TEST(SourceWatch, TheThreadEndsWhenTheWatcherIsDropped) {
  Watched w;
  spit(w.root / "a.md", "a");
  w.wait_for(1);
  w.watcher.reset();
  for (int i = 0; i < 100 && !w.ended; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(w.ended);
  spit(w.root / "b.md", "b");
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(w.wait_for(2, 0ms).size(), 1u);
}

TEST(SourceWatch, PathsMapToBookPaths) {
  fs::path root("/books/alg");
  struct Case {
    const char* path;
    std::optional<std::string> mapped;
  } cases[] = {
      {"/books/alg/chapters/01.md", "chapters/01.md"},
      {"/books/alg", std::nullopt},
      {"/books/algebra/x.md", std::nullopt},
      {"/elsewhere/x.md", std::nullopt},
      {"/books/alg/dist/book.fenn", std::nullopt},
      {"/books/alg/.git/index", std::nullopt},
      {"/books/alg/a/__pycache__/x.pyc", std::nullopt},
      {"/books/alg/notes.md~", std::nullopt},
      {"/books/alg/.tmp", std::nullopt},
      {"/books/alg/tmp", "tmp"},
      {"/books/alg/x.tmp", std::nullopt},
      {"/books/alg/a.swp", std::nullopt},
      {"/books/alg/figures/dist/a.png", "figures/dist/a.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(watched_path(root, c.path), c.mapped) << c.path;
  EXPECT_EQ(watched_path(root, "/books/alg/.swp"), std::nullopt);
}

TEST(SourceWatch, AFolderThatCannotBeWatched) {
  TempDir tmp;
  try {
    Watcher w(tmp / "gone", std::make_shared<WatchChannel>());
    ADD_FAILURE() << "watched a missing folder";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "the folder cannot be watched: No such file or directory");
  }
}

}  // namespace
}  // namespace fenn::source
