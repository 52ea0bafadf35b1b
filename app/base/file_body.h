#pragma once
// A command answer that is a whole file, kept as an open descriptor instead of bytes in memory,
// so that the page's web process can read it straight into the page's memory rather than have it
// copied across in the scheme's small messages.
#include <cstddef>
#include <memory>

#include "base/json.h"

namespace fenn {

// An open, read-only view of a file's bytes: the descriptor (owned) and the answer's size.
class FileBody {
 public:
  FileBody(int fd, std::size_t size) : fd_(fd), size_(size) {}
  FileBody(const FileBody&) = delete;
  FileBody& operator=(const FileBody&) = delete;
  ~FileBody();

  int fd() const { return fd_; }
  std::size_t size() const { return size_; }
  // The bytes, read in one go (for a page that takes no mapped answers, and for tests); throws
  // std::runtime_error when they cannot be read.
  Bytes read_all() const;

 private:
  int fd_;
  std::size_t size_;
};

// The answer of a command that hands over a whole file (a struct, so that nothing else, a null
// pointer say, turns into one by accident).
struct FileAnswer {
  std::shared_ptr<const FileBody> body;
};

// The regular file at `path`, opened to be handed over; answers the error number on failure (and
// ENODEV for something that is not a regular file).
int open_file_body(const char* path, FileAnswer& out);

}  // namespace fenn
