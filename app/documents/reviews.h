#pragma once
// The review drafts: a reviewer's comments in progress kept on disk, one file per draft key,
// so that closing the window before the reviewer's file is saved loses nothing.
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fenn::documents {

// The longest draft key, in UTF-8 bytes.
inline constexpr std::size_t kMaxDraftKeyBytes = 1024;
// The longest draft text, in UTF-8 bytes (16 MiB).
inline constexpr std::size_t kMaxDraftTextBytes = 16777216;

// The drafts folder (made by the first write, not at start-up) and the lock that serialises
// writes. Reads take no lock: the atomic write lets them see the old or the new text whole.
struct Reviews {
  explicit Reviews(std::filesystem::path folder) : folder(std::move(folder)) {}
  std::filesystem::path folder;
  std::mutex lock;

  // The draft file of a key: the SHA-256 of the key's bytes in lowercase hex, then ".json",
  // so the name never shows the key. Throws std::runtime_error for a key of 0 or more than
  // kMaxDraftKeyBytes bytes.
  std::filesystem::path file(std::string_view key) const;
  // The draft's text, or nothing when the key has no draft (also when the folder is missing).
  // A file that is not UTF-8 is reported and left as it is.
  std::optional<std::string> read(std::string_view key) const;
  // Creates or replaces the draft of `key` whole; a failure leaves the earlier draft untouched.
  void write(std::string_view key, std::string_view text);
};

}  // namespace fenn::documents
