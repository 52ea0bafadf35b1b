#pragma once
// The value types every module shares: JSON that keeps member order (the page sees objects as
// the native side wrote them) and raw bytes.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace fenn {

// A JSON value whose objects keep their members in insertion order.
using Json = nlohmann::ordered_json;
// Raw bytes: a file's content, a request body, an answer that is a file.
using Bytes = std::vector<std::uint8_t>;

}  // namespace fenn
