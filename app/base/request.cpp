/*
 * Stores request headers in a map under ASCII-lowercased names and reads them back
 * case-insensitively. A repeated name keeps its first value. header_value adds a byte check, and
 * raw_request and replaced_keys both read through it, so a header with a bad byte counts as
 * absent.
 */
#include "base/request.h"

#include <stdexcept>

#include "base/text.h"

namespace fenn {

namespace {

std::string lower(std::string_view name) {
  std::string out(name);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

RequestHeaders::RequestHeaders(std::initializer_list<std::pair<std::string_view, std::string_view>> headers) {
  for (const auto& [name, value] : headers) add(name, value);
}

// try_emplace leaves an existing entry alone, so fenn-name sent as "first" then "second" stays
// "first".
void RequestHeaders::add(std::string_view name, std::string_view value) { headers_.try_emplace(lower(name), value); }

const std::string* RequestHeaders::find(std::string_view name) const {
  auto it = headers_.find(lower(name));
  return it == headers_.end() ? nullptr : &it->second;
}

std::optional<std::string> header_value(const RequestHeaders& headers, std::string_view name) {
  const std::string* value = headers.find(name);
  if (!value) return std::nullopt;
  for (unsigned char c : *value) {
    // One bad byte drops the whole value: "\xC3\xBC.fenn" makes the header absent rather than
    // trimmed.
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
  }
  return *value;
}

RawFile raw_request(bool body_is_raw, std::span<const std::uint8_t> body, const RequestHeaders& headers) {
  if (!body_is_raw) throw std::runtime_error(std::string(kRawBodyMessage));
  RawFile file;
  if (auto value = header_value(headers, "fenn-name")) file.name = utf8_lossy(percent_decode(*value));
  // The span points into the caller's body buffer, which must outlive the RawFile.
  file.bytes = body;
  return file;
}

std::vector<std::string> replaced_keys(const RequestHeaders& headers) {
  std::vector<std::string> keys;
  auto value = header_value(headers, "fenn-replaces");
  if (!value) return keys;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::string_view rest = *value;
  // For example, " a ,, \tb " splits into " a ", " " and " \tb ", which trim to "a", "" and "b";
  // the empty piece is dropped.
  while (true) {
    std::size_t comma = rest.find(',');
    std::string_view piece = rest.substr(0, comma);
    while (!piece.empty() && blank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && blank(piece.back())) piece.remove_suffix(1);
    if (!piece.empty()) keys.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return keys;
}

}  // namespace fenn
