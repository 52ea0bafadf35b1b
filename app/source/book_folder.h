// What makes a folder a book's source folder, and the title its editor window shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fenn::source {

namespace fs = std::filesystem;

// Nothing when `folder` (as the caller gave it) is a folder holding a regular file book.yml,
// else the sentence that says why it is not.
std::optional<std::string> source_problem(const fs::path& folder);

// The book's title from the first "title:" line of book.yml (a line read, not YAML), else the
// folder's name. Never fails.
std::string book_title(const fs::path& root);

}  // namespace fenn::source
