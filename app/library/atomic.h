// Replacing a file's content so that readers see the old or the new bytes,
// never a mixture; and reading a command request that carries a whole file.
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
void write_atomic_with(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                       RenameFn rename_fn);
}  // namespace detail

// Request headers as they arrived: names compared case-insensitively, the
// first occurrence of a name counts.
using Headers = std::vector<std::pair<std::string, std::string>>;

// The value of a header when it obeys the header value rule (every byte a tab
// or in 0x20..0x7E); none when absent or when it breaks the rule.
std::optional<std::string> header_value(const Headers& headers, std::string_view name);

inline constexpr std::string_view kRawBodyMessage =
    "send the bytes as the raw body (a Uint8Array), not as JSON";

struct RawFile {
  std::string name;                     // percent-decoded "fenn-name", empty when absent
  std::span<const std::uint8_t> bytes;  // the request body, not copied
};

// The body and name of a request that carries a whole file. Throws
// std::runtime_error(kRawBodyMessage) when the body is a JSON value.
RawFile raw_request(bool body_is_raw, std::span<const std::uint8_t> body, const Headers& headers);

// The keys of "fenn-replaces": split at ",", trimmed, empty pieces dropped.
std::vector<std::string> replaced_keys(const Headers& headers);

}  // namespace fenn::library
