#include "shell/plugins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "config/assets.h"
#include "shell/app.h"

namespace fenn::shell::plugins {

namespace fs = std::filesystem;

Answer event_listen(Call& call) {
  std::string event = call.string("event");
  if (Window* w = call.app().window(call.label())) w->listening.insert(event);
  return Json(nullptr);
}

Answer event_unlisten(Call& call) {
  std::string event = call.string("event");
  if (Window* w = call.app().window(call.label())) w->listening.erase(event);
  return Json(nullptr);
}

namespace {

// Reads the whole file straight into one buffer of its size; a book of a few hundred megabytes
// is not staged byte by byte. Only a regular file is read.
Bytes read_regular_file(const fs::path& path) {
  auto fail = [&](int error) {
    throw std::runtime_error(config::sanitize_utf8(path.string()) + ": " + std::strerror(error));
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    fail(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error(config::sanitize_utf8(path.string()) + ": not a file");
  }
  Bytes bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (true) {
    if (got == bytes.size()) bytes.resize(bytes.size() + 65536);  // the file grew since fstat
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      fail(error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace

Answer fs_read_file(Call& call) {
  std::string text = call.string("path");
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::path(text), ec);
  // Only files the program handed over are readable; everything else is refused alike, so a
  // refusal tells nothing about what exists outside.
  if (ec || !call.app().fs_scope().allows(canonical))
    throw std::runtime_error("forbidden path: " + config::sanitize_utf8(text));
  return read_regular_file(canonical);
}

}  // namespace fenn::shell::plugins
