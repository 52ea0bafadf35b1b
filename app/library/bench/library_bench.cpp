// Adds many packages to a fresh shelf through the add command and lists them,
// printing the timings as one JSON line. Source copies of the same bytes are
// left in <work>/source so the caller can time a plain SHA-256 over them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "library/commands.h"

using Clock = std::chrono::steady_clock;

// Elapsed seconds on the steady clock, so a change to the system time during the run cannot skew
// the timings.
static double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: library_bench WORK_FOLDER [COUNT] [BYTES]\n");
    return 2;
  }
  const std::filesystem::path work = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
  // Defaults are 1000 packages of 1 MiB each (1 << 20 bytes).
  const std::size_t size = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1 << 20;
  std::filesystem::create_directories(work / "source");

  std::vector<std::vector<std::uint8_t>> packages(count);
  std::mt19937_64 random(42);
  for (int i = 0; i < count; ++i) {
    auto& p = packages[i];
    p.resize(size);
    // Filled 8 bytes at a time from a generator seeded with 42, so every run builds the same
    // packages; with a size of 10, bytes 0–7 are filled and 8–9 stay zero from resize.
    for (std::size_t k = 0; k + 8 <= size; k += 8) {
      std::uint64_t v = random();
      std::memcpy(p.data() + k, &v, 8);
    }
    std::ofstream(work / "source" / (std::to_string(i) + ".fenn"), std::ios::binary)
        .write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
  }

  fenn::library::Library library(work / "library");
  // Only the add loop is timed; building the packages and writing the source copies happen before
  // start.
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    fenn::RequestHeaders headers{{"fenn-name", "book-" + std::to_string(i) + ".fenn"}};
    // true marks the vector as the raw package body, as the add command receives it.
    fenn::library::library_add(library, true, packages[i], headers);
  }
  const double add_seconds = seconds_since(start);

  std::vector<double> lists;
  std::size_t listed = 0;
  // Five list runs; after sorting, lists[2] is the median reported in listMedianMs.
  for (int run = 0; run < 5; ++run) {
    auto t = Clock::now();
    listed = fenn::library::library_list(library).size();
    lists.push_back(seconds_since(t));
  }
  std::sort(lists.begin(), lists.end());
  const double mib = static_cast<double>(size) * count / (1024.0 * 1024.0);
  std::printf(
      "{\"packages\":%d,\"bytes\":%zu,\"listed\":%zu,\"addSeconds\":%.3f,\"addMiBPerSecond\":%.1f,"
      "\"addsPerSecond\":%.1f,\"listMedianMs\":%.2f}\n",
      count, size, listed, add_seconds, mib / add_seconds, count / add_seconds, lists[lists.size() / 2] * 1000);
  // Exits 1 when the shelf lists a different number of books than were added.
  return listed == static_cast<std::size_t>(count) ? 0 : 1;
}
