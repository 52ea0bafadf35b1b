// Opening a book's files and folders so that a link swapped in while a request runs cannot
// carry it out of the book: each file or folder is opened first and its real place checked on
// the open descriptor, so what is checked is what is read or written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fenn::source {

namespace fs = std::filesystem;

// The largest file a text read answers (16 MiB): more than any chapter or book file.
inline constexpr std::uint64_t kMaxTextBytes = 16ull << 20;
// The largest file a byte read answers (64 MiB): images, data and print editions included.
inline constexpr std::uint64_t kMaxFileBytes = 64ull << 20;

// An open descriptor, closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The real path of what an open descriptor names.
fs::path real_path_of(int fd);

// Opens `full` (links inside the book followed) non-blocking and checks where it really is:
// throws "{quoted path} is a link out of the book folder" when outside `base`; an empty Fd with
// errno set when it cannot be opened.
Fd open_inside(const fs::path& base, const fs::path& full, std::string_view shown, int flags);

// The bytes of the file at `full`, read as open_inside opens it; nothing when missing. A file
// larger than `cap` is refused with "{quoted path} is larger than N MiB, more than the editor
// reads" before it is read (a FIFO or device once it passes the cap), unless `prefix_only`, which
// answers its first `cap` bytes instead.
std::optional<std::string> read_inside(const fs::path& base, const fs::path& full, std::string_view shown,
                                       std::uint64_t cap, bool prefix_only = false);

// The folder `full` inside `root`, opened level by level from the root and made where missing,
// each level checked to lie inside the root once open. Throws with the sentence that refuses it.
Fd open_folder_making(const fs::path& root, const fs::path& full, std::string_view shown);

}  // namespace fenn::source
