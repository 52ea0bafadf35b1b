// The shelf under hostile timing: writers killed mid-write, and several
// writers at once, in other processes and in this one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <thread>

#include "base/json_read.h"
#include "base/testing/temp_dir.h"
#include "library/atomic.h"
#include "library/library.h"

namespace fenn::library {
namespace {

using fenn::testing::slurp;
using fenn::testing::TempDir;

// A view over the string's bytes that stays valid only while the string lives.
std::span<const std::uint8_t> span_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Puts a letter over the fill character every 97 bytes: filled('A', 200) has 'a' at 0 and 't' at
// 97, since 97 % 26 is 19.
std::string filled(char c, std::size_t n) {
  std::string s(n, c);
  for (std::size_t i = 0; i < n; i += 97) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

void wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST(CrashSafety, KilledWriterLeavesOldOrNewNeverTorn) {
  TempDir dir;
  // Two packages of 300000 bytes each, with different keys.
  const std::string a = filled('A', 300000), b = filled('B', 300000);
  const std::string ka = key_of(span_of(a)), kb = key_of(span_of(b));
  // y is six bytes longer than x, so the two contents also differ in length.
  const std::string x = filled('X', 1 << 20), y = filled('Y', 1 << 20) + "longer";
  {
    Library setup(dir / "shelf");
    setup.add_keyed("A.fenn", span_of(a), ka, {});
    write_atomic(dir / "other.bin", x);
  }
  std::mt19937 random(12345);
  // Sixty runs; each kills the writer after a random 0 to 25 ms, so the kill lands at a different
  // point each time.
  for (int run = 0; run < 60; ++run) {
    pid_t pid = ::fork();
    // The child loops until it is killed, each time replacing one book with the other and
    // rewriting other.bin; any exception ends it with status 3.
    if (pid == 0) {
      Library lib(dir / "shelf");
      for (int i = 0;; ++i) {
        try {
          if (i % 2 == 0)
            lib.add_keyed("B.fenn", span_of(b), kb, {ka});
          else
            lib.add_keyed("A.fenn", span_of(a), ka, {kb});
          write_atomic(dir / "other.bin", i % 2 ? x : y);
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    ::usleep(std::uniform_int_distribution<int>(0, 25000)(random));
    ::kill(pid, SIGKILL);
    wait_for(pid);

    std::string other = slurp(dir / "other.bin");
    // Only the two whole contents are acceptable; a partly written file would match neither.
    ASSERT_TRUE(other == x || other == y) << "torn file after run " << run << " (" << other.size() << " bytes)";
    // The index always parses: it is replaced whole or not at all.
    auto index = parse_strict(slurp(dir / "shelf/index.json"));
    ASSERT_EQ(index["version"], 1);
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shelf")) {
      std::string name = entry.path().filename();
      // 64 hex characters plus ".fenn" makes 69; each such package must hash to its own name.
      if (name.size() == 69 && name.ends_with(".fenn"))
        ASSERT_EQ(key_of(span_of(slurp(entry.path()))), name.substr(0, 64)) << "torn package";
    }

    Library lib(dir / "shelf");
    ::testing::internal::CaptureStderr();
    auto items = lib.list();
    ASSERT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Each add puts one key on the shelf as it replaces the other, so at least one item must
    // survive any kill.
    ASSERT_FALSE(items.empty()) << "the book was lost in run " << run;
    for (const auto& item : items) {
      ASSERT_TRUE(item.key == ka || item.key == kb);
      ASSERT_NO_THROW(lib.read(item.key));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shelf"))
      ASSERT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

// The content doubles as the display name, so each writer's books are distinct.
std::string book(int writer, int i) { return "book " + std::to_string(writer) + "-" + std::to_string(i); }

TEST(Concurrency, TwoProcessesAddAndRemoveWithoutLosingAnything) {
  TempDir dir;
  const int rounds = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    pid_t pid = ::fork();
    // Each child adds all its books and removes the odd-numbered ones, so the two processes
    // interleave their changes on one index.
    if (pid == 0) {
      Library lib(dir / "shelf");
      try {
        for (int i = 0; i < rounds; ++i) {
          std::string content = book(writer, i);
          std::string key = key_of(span_of(content));
          lib.add_keyed(content, span_of(content), key, {});
          if (i % 2) lib.remove(key);
          lib.list();
        }
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> expected;
  for (int writer = 0; writer < 2; ++writer)
    for (int i = 0; i < rounds; i += 2) expected.insert(key_of(span_of(book(writer, i))));

  auto index = parse_strict(slurp(dir / "shelf/index.json"));
  std::set<std::string> indexed;
  for (const auto& item : index["items"]) indexed.insert(item["key"].get<std::string>());
  EXPECT_EQ(indexed, expected);  // the index itself lost nothing: no adoption needed
  Library lib(dir / "shelf");
  std::set<std::string> listed;
  for (const auto& item : lib.list()) {
    listed.insert(item.key);
    // rfind at position 0 is a starts-with check: the names must be the ones given when the books
    // were added.
    EXPECT_EQ(item.name.rfind("book ", 0), 0u);
  }
  EXPECT_EQ(listed, expected);
}

TEST(Concurrency, ThreadsOfOneProcessShareTheShelf) {
  TempDir dir;
  Library lib(dir / "shelf");
  std::vector<std::thread> threads;
  // Four threads share one Library, so the in-process mutex is used alongside the file lock; 4 ×
  // 15 distinct books must give 60 items.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        std::string content = book(10 + t, i);
        lib.add_keyed(content, span_of(content), key_of(span_of(content)), {});
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(lib.list().size(), 60u);
}

}  // namespace
}  // namespace fenn::library
