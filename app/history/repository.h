// The history of a book folder in the local Git repository that holds it, through libgit2:
// what each of the eleven history requests does, and the bytes of a file at a revision.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "history/git_request.h"

typedef struct git_repository git_repository;
typedef struct git_commit git_commit;
typedef struct git_tree git_tree;
typedef struct git_oid git_oid;

namespace fenn::history {

namespace fs = std::filesystem;

// A failed request; what() is the sentence the editor shows.
class GitFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The deepest folder nesting a version's tree may have before a request refuses to walk it.
inline constexpr std::size_t kMaxTreeDepth = 256;
// The most entries one version's tree may list (folders and files, counted once per distinct
// folder) before a request refuses to walk it.
inline constexpr std::size_t kMaxTreeEntries = 1000000;
// The largest file a request reads into memory: shown, compared line by line or recorded.
inline constexpr std::uint64_t kMaxFileBytes = 64ull << 20;
// The longest patch text a diff answers.
inline constexpr std::size_t kMaxPatchBytes = 16u << 20;

// The answer of one request for the book folder `folder`; throws GitFailure.
Json answer(const fs::path& folder, const GitRequest& request);

// The bytes of the book-relative `path` at revision `rev`, or nothing when they cannot be had;
// throws GitFailure for a file larger than kMaxFileBytes, before reading it.
std::optional<std::vector<std::uint8_t>> show(const fs::path& folder, std::string_view rev, std::string_view path);

// The repository path of a request path under the book folder's `prefix`; throws GitFailure
// for a ".." part.
std::string in_repo(std::string_view prefix, std::string_view path);

// True when `path` is the repository path `under`, or lies below it; the empty path holds all.
bool under(std::string_view path, std::string_view under);

// True when a revision text may reach the library: ASCII letters, digits and _./~^@{}-, not
// starting with '-'.
bool acceptable_revision(std::string_view rev);

}  // namespace fenn::history
