// Running one piece of work in a child process under a memory cap and a deadline, for the tests
// of hostile input: a blow-up ends the child instead of the test run, and the parent learns what
// the work answered, how long it took and how much memory it reached.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace fenn::testing {

// What a bounded run came to.
struct BoundedRun {
  bool finished = false;          // the child ended on its own (not killed by the cap or deadline)
  std::string answer;             // what the work answered, as text
  double seconds = 0;             // wall time of the child
  std::uint64_t peak_bytes = 0;   // the child's peak resident size
  std::uint64_t start_bytes = 0;  // the resident size the child started with
  // The growth of resident memory the work caused.
  std::uint64_t grown() const { return peak_bytes > start_bytes ? peak_bytes - start_bytes : 0; }
};

// This process's current resident size, from /proc.
inline std::uint64_t resident_bytes() {
  std::ifstream in("/proc/self/statm");
  std::uint64_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// This process's current virtual size, from /proc.
inline std::uint64_t virtual_bytes() {
  std::ifstream in("/proc/self/statm");
  std::uint64_t pages = 0;
  in >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Runs `work` in a forked child whose address space may grow by `cap_bytes` at most and which
// is killed after `deadline_s` seconds. The caller must be single-threaded (a test binary is).
inline BoundedRun run_bounded(const std::function<std::string()>& work, std::uint64_t cap_bytes, unsigned deadline_s) {
  BoundedRun out;
  out.start_bytes = resident_bytes();
  int fds[2];
  if (::pipe(fds) != 0) return out;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = virtual_bytes() + cap_bytes;
    ::setrlimit(RLIMIT_AS, &limit);
    ::alarm(deadline_s);
    std::string answer;
    try {
      answer = work();
    } catch (const std::exception& e) {
      answer = std::string("threw: ") + e.what();
    }
    std::size_t done = 0;
    while (done < answer.size()) {
      ssize_t n = ::write(fds[1], answer.data() + done, answer.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.answer.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.peak_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  return out;
}

}  // namespace fenn::testing
