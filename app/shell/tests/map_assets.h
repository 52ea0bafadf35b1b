// Page assets for window tests, kept in a map instead of the program's embedded table.
#pragma once

#include <map>
#include <string>

#include "config/context.h"

namespace fenn::testing {

// Serves lookups from `files`, keyed by the asset path exactly as given, such as "/index.html"; a
// missing key gives no bytes from lookup and 0 from size_of.
class MapAssets : public config::AssetSource {
 public:
  std::map<std::string, std::string> files;
  // Handed back as-is by page_script_hashes, whichever page is asked about.
  std::vector<std::string> script_hashes;
  bool contains(std::string_view k) const override { return files.count(std::string(k)) > 0; }
  std::optional<config::Bytes> lookup(std::string_view k) const override {
    auto it = files.find(std::string(k));
    if (it == files.end()) return std::nullopt;
    return config::Bytes(it->second.begin(), it->second.end());
  }
  std::size_t size_of(std::string_view k) const override {
    auto it = files.find(std::string(k));
    return it == files.end() ? 0 : it->second.size();
  }
  std::vector<std::string> page_script_hashes(std::string_view) const override { return script_hashes; }
  // Lists nothing, so a walk over keys() finds none of the entries in `files`.
  std::vector<std::string> keys() const override { return {}; }
};

}  // namespace fenn::testing
