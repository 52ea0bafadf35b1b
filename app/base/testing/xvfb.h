// Helpers of the tests that open real windows: a display to open them on, which is the one the
// environment names or an Xvfb of the test's own, stopped when the test program ends.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace fenn::testing {

// The Xvfb servers this program started.
inline std::vector<pid_t>& xvfb_servers() {
  static std::vector<pid_t> servers;
  return servers;
}

// Starts an Xvfb that picks a free display; answers its number, or "" when it did not start.
inline std::string start_xvfb(const char* screen = "1600x1200x24") {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    std::string fd = std::to_string(fds[1]);
    close(fds[0]);
    // The server must neither hold the test's output open nor outlive it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  xvfb_servers().push_back(pid);
  char buf[32] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  std::string number(buf, n > 0 ? n : 0);
  while (!number.empty() && number.back() == '\n') number.pop_back();
  return number;
}

// Sets DISPLAY to a usable display unless one is set already.
inline void ensure_display() {
  if (std::getenv("DISPLAY")) return;
  // A display number can be shadowed by another X server's abstract socket (another sandbox's
  // Xvfb): keep such a server running, so the next one picks another number, and try again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string number = start_xvfb();
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = ":" + number;
    if (GdkDisplay* d = gdk_display_open(display.c_str())) {
      gdk_display_close(d);
      setenv("DISPLAY", display.c_str(), 1);
      return;
    }
  }
  FAIL() << "no Xvfb display could be opened";
}

// Sets DISPLAY to an Xvfb of the test's own, for a test that finds windows by their title from
// outside: on a shared display other tests' windows come and go under its search (and make
// xdotool die of a BadWindow). A process whose toolkit already holds a display keeps it.
inline void own_display() {
  if (gdk_display_get_default()) return;
  unsetenv("DISPLAY");
  ensure_display();
}

// Stops the servers this program started.
inline void stop_xvfbs() {
  for (pid_t pid : xvfb_servers()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  xvfb_servers().clear();
}

}  // namespace fenn::testing
