/*
 * Stores review drafts as files named by library::key_of of their key. file maps a key to its path
 * after checking the key's length, and read loads a whole file and insists it is UTF-8. write
 * checks the text size, makes the folder and replaces the file through library::write_atomic while
 * holding the struct's lock. Failures become std::runtime_error sentences that name the path.
 */
#include "documents/reviews.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "base/text.h"
#include "library/atomic.h"
#include "library/library.h"

namespace fenn::documents {

namespace fs = std::filesystem;

namespace {

// Text is valid when lossy decoding changes nothing, that is, when no byte needed a replacement.
bool valid_utf8(std::string_view bytes) { return utf8_lossy(bytes) == bytes; }

}  // namespace

fs::path Reviews::file(std::string_view key) const {
  if (key.empty() || key.size() > kMaxDraftKeyBytes) {
    throw std::runtime_error("a review in progress is named by a key of 1 to " + std::to_string(kMaxDraftKeyBytes) +
                             " bytes, not " + std::to_string(key.size()));
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
  return folder / (library::key_of(std::span<const std::uint8_t>(bytes, key.size())) + ".json");
}

std::optional<std::string> Reviews::read(std::string_view key) const {
  const fs::path path = file(key);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // Only ENOENT counts as no draft; any other open failure, such as a permission error, is
    // thrown with its path.
    if (error == ENOENT) return std::nullopt;
    throw std::runtime_error(err(path, error));
  }
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // An interrupted read is retried; a 20 KiB file takes one 64 KiB chunk, then a zero-byte read
    // ends the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw std::runtime_error(err(path, error));
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!valid_utf8(text)) throw std::runtime_error(err(path, "the file is not valid UTF-8 text"));
  return text;
}

void Reviews::write(std::string_view key, std::string_view text) {
  // The size is checked first, so an over-long text is reported as such whatever its key.
  if (text.size() > kMaxDraftTextBytes) {
    throw std::runtime_error("the review in progress is " + std::to_string(text.size()) + " bytes; the most kept is " +
                             std::to_string(kMaxDraftTextBytes));
  }
  const fs::path path = file(key);
  // The size and key checks above run outside the lock; only creating the folder and replacing the
  // file are serialised.
  std::lock_guard<std::mutex> held(lock);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw std::runtime_error(err(folder, ec.message()));
  try {
    library::write_atomic(path, text);
  } catch (const library::WriteError& e) {
    throw std::runtime_error(err(path, e.what()));
  }
}

}  // namespace fenn::documents
