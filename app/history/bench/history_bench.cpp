// Times the history requests the editor makes most: the log of one file and the list of
// changed files. Usage: history_bench BOOK_FOLDER PATH RUNS; prints one JSON line of medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "history/git_request.h"
#include "history/repository.h"

namespace {

using fenn::history::Json;

double median_ms(const std::vector<double>& times) {
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  return sorted[sorted.size() / 2];
}

// Runs the request `runs` times after one warm-up; answers the median and the last answer.
std::pair<double, Json> time_request(const std::string& folder, const Json& request, int runs) {
  auto parsed = fenn::history::read_request(request);
  Json answer = fenn::history::answer(folder, parsed);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    answer = fenn::history::answer(folder, parsed);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return {median_ms(times), answer};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: history_bench BOOK_FOLDER PATH RUNS\n");
    return 2;
  }
  std::string folder = argv[1];
  std::string path = argv[2];
  int runs = std::max(1, std::atoi(argv[3]));
  auto [log_ms, log] = time_request(folder, Json{{"op", "log"}, {"path", path}}, runs);
  auto [changes_ms, changes] = time_request(folder, Json{{"op", "changes"}, {"paths", Json::array()}}, runs);
  Json out = Json::object();
  out["logMs"] = log_ms;
  out["logEntries"] = log.size();
  out["changesMs"] = changes_ms;
  out["changedFiles"] = changes.size();
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
