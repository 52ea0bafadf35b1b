// The file commands of an editor window as plain functions over its book folder: listing,
// kinds, reading, writing and the sibling editions. Each throws std::runtime_error with the
// sentence the page receives.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace fenn::source {

namespace fs = std::filesystem;

// Counts every temporary file name taken in this process, so two writes never share one.
extern std::atomic<std::uint64_t> TEMPS;

// Where a read looks: the window's root, a sibling edition (`folder`) and the book-relative path.
struct Target {
  fs::path root;
  std::optional<std::string> folder;
  std::string path;
};

// The folder names of the sibling editions beside `root`, sorted by their bytes.
std::vector<std::string> siblings(const fs::path& root);

// "dir", "file", "link" or "other" for the target itself (a final link not followed); null when
// nothing is there.
nlohmann::ordered_json kind(const Target& target);

// The entries of the target folder in listing order ({name, kind, target?}); null when missing.
nlohmann::ordered_json list(const Target& target);

// The file's text with invalid UTF-8 replaced, or nothing when it is missing.
std::optional<std::string> read_text(const Target& target);

// The file's bytes; throws the bare word "missing" when it is missing.
std::vector<std::uint8_t> read_bytes(const Target& target);

// The temporary file a write of `name` in `folder` uses, taking the next counter value.
fs::path temporary_for(const fs::path& folder, const std::string& name);

// Replaces the file at the book-relative `path` in `root` with `text` through a temporary file
// and a rename, creating missing folders inside the book.
void write_text(const fs::path& root, std::string_view path, std::string_view text);

}  // namespace fenn::source
