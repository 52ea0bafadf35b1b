// Small text helpers the shelf and the records share: lossy UTF-8, the quoted
// form used in error sentences, and the "path: system message" sentence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace fenn {

// Bytes as UTF-8 text, each invalid sequence (its maximal valid prefix, or one
// byte) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// A path as text, invalid UTF-8 replaced.
std::string path_text(const std::filesystem::path& path);

// Text in double quotes with backslash escapes for quotes, backslashes and
// control characters, as error sentences show values they refuse.
std::string quoted(std::string_view text);

// "{path}: {message}": the sentence of a failed file operation.
std::string err(const std::filesystem::path& path, std::string_view message);
std::string err(const std::filesystem::path& path, int errno_value);

// Every "%" followed by two hexadecimal digits becomes that byte; everything
// else, "+" included, stays as it is.
std::string percent_decode(std::string_view text);

// Decodes one Unicode scalar value at `pos` of valid UTF-8 text, advancing pos.
char32_t next_scalar(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);

}  // namespace fenn
