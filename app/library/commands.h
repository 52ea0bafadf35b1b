// The library commands of the reader window, as plain functions over the
// shelf. Each throws std::runtime_error whose what() is the reply's sentence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/request.h"
#include "library/atomic.h"
#include "library/library.h"

namespace fenn::library {

// The files the program handed to the page: those the learner picked in the
// Open dialog and those the system handed over. Paths are canonical.
class FileScope {
 public:
  virtual ~FileScope() = default;
  virtual bool allows(const std::filesystem::path& canonical) const = 0;
};

nlohmann::ordered_json item_json(const LibraryItem& item);

nlohmann::ordered_json library_list(Library& library);
FileAnswer library_read(Library& library, const std::string& key);
Bytes library_read_range(Library& library, const std::string& key, std::uint64_t start, std::uint64_t length);
nlohmann::ordered_json library_add(Library& library, bool body_is_raw, std::span<const std::uint8_t> body,
                                   const RequestHeaders& headers);
nlohmann::ordered_json library_add_file(Library& library, const FileScope& scope, const std::string& path,
                                        const std::string& name, const std::string& sha256,
                                        const std::vector<std::string>& replaces);
nlohmann::ordered_json library_remove(Library& library, const std::string& key);
nlohmann::ordered_json library_keys(Library& library);
nlohmann::ordered_json library_remember_key(Library& library, const std::string& book_id, const std::string& key);

}  // namespace fenn::library
