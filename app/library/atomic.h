// Replacing a file's content so that readers see the old or the new bytes,
// never a mixture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fenn::library {

// The failure of write_atomic; what() is the bare reason ("no parent folder",
// or the system's message) that the caller prefixes with the path.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, then flushes the folder. Throws WriteError.
void write_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void write_atomic(const std::filesystem::path& path, std::string_view bytes);

// The temporary file name used for `path`: ".{name}.{pid}.tmp".
std::filesystem::path temporary_path(const std::filesystem::path& path);

namespace detail {
using RenameFn = int (*)(const char* from, const char* to);
// write_atomic with the rename call replaced, so tests can stage a rename that
// crosses devices.
void write_atomic_with(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, RenameFn rename_fn);
}  // namespace detail

}  // namespace fenn::library
