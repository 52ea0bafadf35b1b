#include "library/atomic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/text.h"

namespace fenn::library {

namespace {

[[noreturn]] void fail(int e) { throw WriteError(std::strerror(e)); }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) throw WriteError("failed to write whole buffer");
    done += static_cast<std::size_t>(n);
  }
}

void full_flush(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) fail(errno);
  }
}

// Creates the temporary file exclusively, never through a link. A leftover of
// an earlier process that had the same id is removed first.
int create_exclusive(const std::filesystem::path& tmp) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt == 1) fail(errno);
    ::unlink(tmp.c_str());
  }
  fail(EEXIST);
}

// Writes a temporary file completely and flushes it; removes it on failure.
void write_temporary(const std::filesystem::path& tmp, std::span<const std::uint8_t> bytes) {
  Fd f{create_exclusive(tmp)};
  try {
    write_all(f.fd, bytes);
    full_flush(f.fd);
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
}

void flush_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

std::filesystem::path parent_of(const std::filesystem::path& path) {
  if (path.empty() || (path.has_root_path() && !path.has_relative_path())) throw WriteError("no parent folder");
  std::filesystem::path parent = path.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

std::string file_name_of(const std::filesystem::path& path) {
  std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") throw WriteError("no file name");
  return utf8_lossy(name.native());
}

}  // namespace

std::filesystem::path temporary_path(const std::filesystem::path& path) {
  std::filesystem::path parent = parent_of(path);
  return parent / ("." + file_name_of(path) + "." + std::to_string(::getpid()) + ".tmp");
}

namespace detail {

void write_atomic_with(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, RenameFn rename_fn) {
  std::filesystem::path parent = parent_of(path);
  std::string name = file_name_of(path);
  std::string pid = std::to_string(::getpid());
  std::filesystem::path tmp = parent / ("." + name + "." + pid + ".tmp");

  write_temporary(tmp, bytes);
  if (rename_fn(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    if (e != EXDEV) fail(e);
    // The target lies on another device than its own folder's entry (a bind
    // mount): copying over it in place could leave it torn, so write a second
    // complete copy in the target's own folder and rename that instead.
    std::filesystem::path second = parent / ("." + name + "." + pid + ".copy.tmp");
    write_temporary(second, bytes);
    if (rename_fn(second.c_str(), path.c_str()) != 0) {
      int e2 = errno;
      ::unlink(second.c_str());
      fail(e2);
    }
  }
  flush_folder(parent);
}

}  // namespace detail

void write_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  detail::write_atomic_with(path, bytes, &::rename);
}

void write_atomic(const std::filesystem::path& path, std::string_view bytes) {
  write_atomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace fenn::library
