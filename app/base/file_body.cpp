/*
 * Opens a regular file read-only and wraps its descriptor with the size fstat gave at open time.
 * FileBody owns and closes the descriptor, and read_all copies the bytes out with positioned
 * reads.
 */
#include "base/file_body.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace fenn {

FileBody::~FileBody() {
  if (fd_ >= 0) ::close(fd_);
}

Bytes FileBody::read_all() const {
  Bytes out(size_);
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("the answer could not be read: ") + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // If the file shrank after fstat, reading stops at end of file and the answer is trimmed to what
  // was read instead of being padded with zeros.
  out.resize(got);
  return out;
}

int open_file_body(const char* path, FileAnswer& out) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // Directories, pipes and devices are refused here, after their descriptor is closed.
    return ENODEV;
  }
  out.body = std::make_shared<const FileBody>(fd, static_cast<std::size_t>(st.st_size));
  return 0;
}

}  // namespace fenn
