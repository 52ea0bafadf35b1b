/*
 * Parses text with a parser callback that keeps one set of member names for each object being
 * read, and remembers the first name an object repeats. A parse error or a repeat then becomes a
 * JsonError. The member readers look up a name in a parsed object and check its type; member_u32
 * builds on member_u64.
 */
#include "base/json_read.h"

#include <set>
#include <vector>

namespace fenn {

using ojson = nlohmann::ordered_json;

nlohmann::ordered_json parse_strict(std::string_view text) {
  // A stack of name sets lets {"a":{"a":1}} pass, because the inner object checks its names only
  // against its own set.
  std::vector<std::set<std::string>> open_objects;
  std::string repeated;
  auto check = [&](int, ojson::parse_event_t event, ojson& parsed) {
    switch (event) {
      case ojson::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case ojson::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case ojson::parse_event_t::key:
        // insert fails on a second occurrence, and only the first repeat is kept, so the message
        // names the earliest duplicate in the text.
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second &&
            repeated.empty()) {
          repeated = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };
  ojson value;
  try {
    // The last two arguments let parse errors throw and refuse comments, so a comment is a syntax
    // error.
    value = ojson::parse(text.begin(), text.end(), check, true, false);
  } catch (const ojson::exception& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what.erase(0, close + 2);
    throw JsonError(what);
  }
  // This check runs only after a successful parse, so text that is both malformed and repeats a
  // name reports the syntax error.
  if (!repeated.empty()) throw JsonError("duplicate field `" + repeated + "`");
  return value;
}

const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const char* name) {
  if (!object.is_object()) throw JsonError("expected an object");
  auto it = object.find(name);
  if (it == object.end()) throw JsonError(std::string("missing field `") + name + "`");
  return *it;
}

std::uint64_t member_u64(const nlohmann::ordered_json& object, const char* name) {
  const auto& v = member(object, name);
  if (!v.is_number_unsigned())
    throw JsonError(std::string("invalid type for `") + name + "`, expected an unsigned integer");
  return v.get<std::uint64_t>();
}

std::uint32_t member_u32(const nlohmann::ordered_json& object, const char* name) {
  std::uint64_t v = member_u64(object, name);
  // For example, 4294967296 passes member_u64 but is refused here.
  if (v > 0xFFFFFFFFu)
    throw JsonError(std::string("invalid value for `") + name + "`, expected a 32-bit unsigned integer");
  return static_cast<std::uint32_t>(v);
}

std::string member_string(const nlohmann::ordered_json& object, const char* name) {
  const auto& v = member(object, name);
  if (!v.is_string()) throw JsonError(std::string("invalid type for `") + name + "`, expected a string");
  return v.get<std::string>();
}

}  // namespace fenn
