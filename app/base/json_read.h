// Reading the JSON files the native side keeps: a repeated member anywhere
// makes the text unreadable, like text that is not JSON at all.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fenn {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the text; throws JsonError (a short reader's message) when it is not
// JSON or an object repeats a member.
nlohmann::ordered_json parse_strict(std::string_view text);

// Member readers for a parsed object: throw JsonError naming the member when
// it is missing or has another type.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const char* name);
std::uint64_t member_u64(const nlohmann::ordered_json& object, const char* name);
std::uint32_t member_u32(const nlohmann::ordered_json& object, const char* name);
std::string member_string(const nlohmann::ordered_json& object, const char* name);

}  // namespace fenn
