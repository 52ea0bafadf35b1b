/*
 * Checks request paths against a base folder and builds the sentences that refuse them. base_for
 * picks the base, which is the window's root or a canonical sibling edition, and inside joins a
 * request path onto it. Both compare paths with lies_inside, which matches the text of each
 * component without resolving anything, so they depend on the base being canonical. quote_path and
 * failed shape the messages, and missing sorts system errors into "nothing there".
 */
#include "source/path_rules.h"

#include <cerrno>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace fenn::source {

std::string quote_path(std::string_view text) { return nlohmann::json(fenn::utf8_lossy(text)).dump(); }

std::string failed(std::string_view what, const std::error_code& ec) {
  std::string out(what);
  out += ": ";
  out += ec.message();
  return out;
}

// not_a_directory is the error a path below a file gets, such as "book.yml/x", so that case also
// counts as nothing there.
bool missing(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// Example: base "/a/b/" has the components "/", "a", "b", "" and path "/a/b" has "/", "a", "b".
// The empty last component ends the loop and the answer is true. A longer path passes once every
// base component has matched.
bool lies_inside(const fs::path& path, const fs::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    // A trailing separator shows up as an empty last component; it names no further level.
    if (b->empty() && std::next(b) == base.end()) break;
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

namespace {

// Each path lies inside the other only when their components are equal, with a trailing separator
// ignored.
bool same_folder(const fs::path& a, const fs::path& b) { return lies_inside(a, b) && lies_inside(b, a); }

// One plain, visible name, with trailing separators allowed.
bool plain_name(std::string_view folder) {
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  // "fr/" passes as "fr". "../fr" and ".cache" fail on their leading dot, and "" fails once it is
  // empty.
  return !folder.empty() && folder.find('/') == std::string_view::npos && folder.front() != '.' &&
         folder.find('\0') == std::string_view::npos;
}

}  // namespace

fs::path base_for(const fs::path& root, const std::optional<std::string>& folder) {
  if (!folder) return root;
  // "/" has no relative path, so no edition can be named beside it.
  if (!root.has_relative_path()) throw std::runtime_error("the book folder has no parent");
  if (!plain_name(*folder)) throw std::runtime_error(quote_path(*folder) + " is not a folder beside the book");
  fs::path parent = root.parent_path();
  std::error_code ec;
  fs::path sibling = fs::canonical(parent / *folder, ec);
  if (ec) throw std::runtime_error(failed(*folder, ec));
  // A link to a book elsewhere resolves away from this parent and is refused here.
  if (!same_folder(sibling.parent_path(), parent) || !fs::is_regular_file(sibling / "book.yml", ec))
    throw std::runtime_error(*folder + " is not a book beside this one");
  return sibling;
}

fs::path inside(const fs::path& base, std::string_view path) {
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos ||
      (!path.empty() && path.front() == '/'))
    throw std::runtime_error(quote_path(path) + " is not a path inside the book folder");
  fs::path out = base;
  bool at_base = true;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view piece = path.substr(start, end - start);
    start = end + 1;
    // "./chapters//01-intro.md" splits into ".", "chapters", "" and "01-intro.md", and only two of
    // those pieces are joined.
    if (piece.empty() || piece == ".") continue;
    // Any ".." is refused, even one that would land back inside, as in "chapters/../book.yml".
    if (piece == "..") throw std::runtime_error(quote_path(path) + " leaves the book folder");
    out /= fs::path(std::string(piece));
    at_base = false;
  }
  // "", "." and "./." join nothing and name the base itself.
  if (at_base) return base;
  std::error_code ec;
  // Only the parent is resolved, so a link as the last piece passes this check.
  fs::path parent = fs::canonical(out.parent_path(), ec);
  // A folder that does not exist yet is no error here; writing checks what it creates.
  if (!ec && !lies_inside(parent, base)) throw std::runtime_error(quote_path(path) + " leads out of the book folder");
  return out;
}

}  // namespace fenn::source
