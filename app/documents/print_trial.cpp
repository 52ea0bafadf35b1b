/*
 * Runs the trial print program as a child process and reports whether it drew the PDF.
 * trial_program finds the program, and trial_print writes the PDF into an in-memory file that
 * becomes the child's standard input. It then spawns the child with the page CPU seconds and the
 * memory bytes as its two arguments, and polls it until it exits or the wall time passes. The
 * child's output and errors go to /dev/null, so only its exit status counts.
 */
#include "documents/print_trial.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

extern char** environ;

namespace fenn::documents::print_edition {

std::filesystem::path trial_program() {
  std::error_code ec;
  // The build's path is used when /proc/self/exe cannot be read or no regular file of that name
  // sits beside the running program.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = self.parent_path() / "fennwold-print-trial";
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
  }
  return FENN_PRINT_TRIAL_BUILT;
}

bool trial_print(std::span<const std::uint8_t> pdf, const std::filesystem::path& program, const TrialLimits& limits) {
  // The PDF goes in as a memory file on standard input: no pipe to keep fed, no file on disk.
  int input = ::memfd_create("print-edition", MFD_CLOEXEC);
  if (input < 0) return false;
  std::size_t done = 0;
  while (done < pdf.size()) {
    ssize_t n = ::write(input, pdf.data() + done, pdf.size() - done);
    if (n <= 0) {
      ::close(input);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  ::lseek(input, 0, SEEK_SET);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string page_cpu = std::to_string(limits.page_cpu_seconds);
  std::string memory = std::to_string(limits.memory_bytes);
  std::string path = program.string();
  char* argv[] = {path.data(), page_cpu.data(), memory.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input);
  if (rc != 0) return false;
  auto deadline = std::chrono::steady_clock::now() + limits.wall;
  int status = 0;
  // Polls every 10 ms rather than blocking, so the deadline can be checked between polls.
  for (;;) {
    pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0) return false;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal (the trial program's CPU timer ends it that way) or exiting non-zero
  // fails the trial.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fenn::documents::print_edition
