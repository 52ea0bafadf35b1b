#include "source/book_folder.h"

#include <string_view>

#include "base/text.h"
#include "source/checked_open.h"

namespace fenn::source {

std::optional<std::string> source_problem(const fs::path& folder) {
  std::error_code ec;
  std::string shown = fenn::path_text(folder);
  if (!fs::is_directory(folder, ec)) return shown + " is not a folder.";
  if (!fs::is_regular_file(folder / "book.yml", ec))
    return shown +
           " has no book.yml, so it is not a book's source folder. Choose the folder that holds book.yml, "
           "graph.yml and chapters/ (such as books/playground).";
  return std::nullopt;
}

namespace {

// How much of book.yml the title is looked for in.
constexpr std::uint64_t kTitleBytes = 1u << 20;

bool valid_utf8(const std::string& text) { return fenn::utf8_lossy(text) == text; }

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view unquote(std::string_view s) {
  auto quote = [](char c) { return c == '"' || c == '\''; };
  while (!s.empty() && quote(s.front())) s.remove_prefix(1);
  while (!s.empty() && quote(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string book_title(const fs::path& root) {
  // Read as the editor reads the book's files: a book.yml that links out of the book must not put
  // another file's line in the title bar, and a huge or endless one is read only as far as a
  // title can be.
  std::string text;
  try {
    std::error_code ec;
    fs::path real = fs::canonical(root, ec);
    if (!ec) text = read_inside(real, real / "book.yml", "book.yml", kTitleBytes, true).value_or("");
  } catch (const std::runtime_error&) {
    text.clear();
  }
  if (!valid_utf8(text)) text.clear();
  std::string_view rest(text);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 6) != "title:") continue;
    std::string_view title = unquote(trim(line.substr(6)));
    if (!title.empty()) return std::string(title);
    break;
  }
  return fenn::path_text(root.filename());
}

}  // namespace fenn::source
