// One request of the editor's history over the command channel: the operation's name and its
// fields, checked against the table of the eleven operations before anything runs.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace fenn::history {

using Json = nlohmann::ordered_json;

// A request that cannot be read; what() is the reader's sentence ("missing field `op`").
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request whose fields have the types their operation asks for.
struct GitRequest {
  std::string op;
  Json fields;  // the request object as sent; unknown members are ignored

  // Readers of a checked field; an optional one absent or null gives the fallback.
  std::string text(const char* name) const;
  std::optional<std::string> optional_text(const char* name) const;
  std::vector<std::string> texts(const char* name) const;  // empty when optional and absent
  std::optional<std::uint64_t> optional_count(const char* name) const;
  bool flag(const char* name) const;
};

// The names of the operations, in the order the error for an unknown one lists them.
const std::vector<std::string_view>& op_names();

// Checks a request object; throws RequestError.
GitRequest read_request(const Json& value);

}  // namespace fenn::history
