#pragma once
// Headers of a request as it arrived, and reading a request that carries a whole file: the
// raw body, its name in "fenn-name" and the keys it replaces in "fenn-replaces".
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fenn {

// Response headers in the order they are sent.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Request headers: names in lower case, the first occurrence of a name counts.
class RequestHeaders {
 public:
  RequestHeaders() = default;
  RequestHeaders(std::initializer_list<std::pair<std::string_view, std::string_view>> headers);

  // Records one header as it arrived; a name sent twice keeps its first value.
  void add(std::string_view name, std::string_view value);
  // The value under this name (any case), or nullptr.
  const std::string* find(std::string_view name) const;
  const std::map<std::string, std::string>& all() const { return headers_; }

 private:
  std::map<std::string, std::string> headers_;
};

// The value of a header when it obeys the header value rule (every byte a tab or in
// 0x20..0x7E); none when absent or when it breaks the rule.
std::optional<std::string> header_value(const RequestHeaders& headers, std::string_view name);

inline constexpr std::string_view kRawBodyMessage = "send the bytes as the raw body (a Uint8Array), not as JSON";

// A whole file carried by a request.
struct RawFile {
  std::string name;                     // percent-decoded "fenn-name", empty when absent
  std::span<const std::uint8_t> bytes;  // the request body, not copied
};

// The body and name of a request that carries a whole file. Throws
// std::runtime_error(kRawBodyMessage) when the body is a JSON value.
RawFile raw_request(bool body_is_raw, std::span<const std::uint8_t> body, const RequestHeaders& headers);

// The keys of "fenn-replaces": split at ",", trimmed, empty pieces dropped.
std::vector<std::string> replaced_keys(const RequestHeaders& headers);

}  // namespace fenn
