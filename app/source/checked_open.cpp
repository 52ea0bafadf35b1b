/*
 * Opens book files and folders as descriptors and checks each one's real path, read back from
 * /proc/self/fd, against the book folder after it is opened. This way the object that is checked
 * is the object that is used. Fd owns one descriptor and closes it when it is destroyed or
 * assigned over. read_inside builds on open_inside and caps how many bytes it keeps.
 * open_folder_making walks a relative path one level at a time with openat and creates missing
 * levels. Failures are thrown as runtime_error sentences, except a missing file, which gives no
 * value or an empty Fd.
 */
#include "source/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "source/path_rules.h"

namespace fenn::source {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Counts whole MiB, rounded down: 16 << 20 reads as "16 MiB".
std::string mib(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

[[noreturn]] void too_large(std::string_view shown, std::uint64_t cap) {
  throw std::runtime_error(quote_path(shown) + " is larger than " + mib(cap) + ", more than the editor reads");
}

}  // namespace

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this check, self-assignment would close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

fs::path real_path_of(int fd) {
  std::error_code ec;
  // On Linux this link names the file the descriptor refers to. Any failure gives an empty path.
  fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  return ec ? fs::path() : real;
}

Fd open_inside(const fs::path& base, const fs::path& full, std::string_view shown, int flags) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The check below runs on this
  // descriptor, not on the path.
  Fd fd(::open(full.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fd;
  if (!lies_inside(real_path_of(fd.get()), base))
    throw std::runtime_error(quote_path(shown) + " is a link out of the book folder");
  return fd;
}

std::optional<std::string> read_inside(const fs::path& base, const fs::path& full, std::string_view shown,
                                       std::uint64_t cap, bool prefix_only) {
  Fd fd = open_inside(base, full, shown, O_RDONLY);
  if (!fd) {
    auto ec = last_error();
    if (missing(ec)) return std::nullopt;
    throw std::runtime_error(failed(shown, ec));
  }
  std::string out;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    auto size = static_cast<std::uint64_t>(st.st_size);
    // A regular file's size is known up front, so an oversized file is refused before any byte is
    // read. With prefix_only it is read up to cap instead.
    if (size > cap && !prefix_only) too_large(shown, cap);
    // Reserves at most cap bytes, so a huge reported size never asks for a huge buffer.
    out.reserve(static_cast<std::size_t>(size < cap ? size : cap));
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      // A file that grows while read, a FIFO or a device has no size to check beforehand.
      if (out.size() + static_cast<std::size_t>(n) > cap) {
        if (!prefix_only) too_large(shown, cap);
        // Keeps only the bytes up to cap. With cap 100 and 90 bytes kept, a 64-byte read appends
        // 10.
        out.append(buffer, cap - out.size());
        break;
      }
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      break;  // a FIFO with a writer that has nothing to say: never wait on it
    } else if (errno != EINTR) {
      throw std::runtime_error(failed(shown, last_error()));
    }
  }
  return out;
}

Fd open_folder_making(const fs::path& root, const fs::path& full, std::string_view shown) {
  auto refuse = [&] { throw std::runtime_error(quote_path(shown) + " leads out of the book folder"); };
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) throw std::runtime_error(failed(shown, last_error()));
  if (!lies_inside(real_path_of(dir.get()), root)) refuse();
  // A target outside root gives leading ".." parts here, which the loop refuses.
  fs::path rest = full.lexically_relative(root);
  for (const auto& part : rest) {
    if (part.empty() || part == ".") continue;
    if (part == "..") refuse();
    // Each level is opened relative to the one before it, so renaming a path above it meanwhile
    // does not change where the walk goes. Links at existing levels are followed and then checked
    // below.
    Fd next(::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next && errno == ENOENT) {
      if (::mkdirat(dir.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
        throw std::runtime_error(failed(shown, last_error()));
      // Made here just now: a link put in its place in between is not followed.
      next = Fd(::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!next) {
      auto ec = last_error();
      // ELOOP is what a link gives in place of a just-made level under O_NOFOLLOW, so it is
      // answered as leading out rather than as a plain failure.
      if (ec == std::errc::too_many_symbolic_link_levels) refuse();
      throw std::runtime_error(failed(shown, ec));
    }
    if (!lies_inside(real_path_of(next.get()), root)) refuse();
    dir = std::move(next);
  }
  return dir;
}

}  // namespace fenn::source
