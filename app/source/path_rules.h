// The rules that keep every request of an editor window inside its base folder: the window's
// own book folder, or for reading a sibling edition beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace fenn::source {

namespace fs = std::filesystem;

// A request path between double quotes, escaped as a JSON string is (invalid UTF-8 replaced).
std::string quote_path(std::string_view text);

// "{what}: {system message}", the sentence of a failed file operation.
std::string failed(std::string_view what, const std::error_code& ec);

// True when a system error means "nothing there": not found, or a component that is no folder.
bool missing(const std::error_code& ec);

// True when `path` is `base` or lies below it, compared component by component.
bool lies_inside(const fs::path& path, const fs::path& base);

// The base folder of a request: `root`, or the sibling edition named by `folder`. Throws
// std::runtime_error with the sentence that refuses it.
fs::path base_for(const fs::path& root, const std::optional<std::string>& folder);

// The full path of a book-relative request path inside `base` (not canonicalised). Throws
// std::runtime_error with the sentence that refuses it.
fs::path inside(const fs::path& base, std::string_view path);

}  // namespace fenn::source
