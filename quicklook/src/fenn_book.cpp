/*
 * Reads a book package, which is a zip archive, into a FennBook. readFile maps the file and passes
 * its bytes to read, which loads manifest.json under a size limit, screens its bracket depth
 * before parsing, and requires a non-empty id and title. Optional fields are kept only when they
 * have the expected JSON type. A cover is kept only when its path passes coverKind and its bytes
 * pass looksLike, and one that fails either check or throws FennPackageError is dropped without
 * error.
 */
#include "fenn_book.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "zip_archive.h"

namespace fennql {

namespace {

// Treats an absent, non-string or empty value alike, so "" counts as missing for both required and
// optional fields.
std::optional<std::string> nonEmptyString(const nlohmann::json& manifest, const char* key) {
  const auto it = manifest.find(key);
  if (it == manifest.end() || !it->is_string()) return std::nullopt;
  std::string value = it->get<std::string>();
  if (value.empty()) return std::nullopt;
  return value;
}

// Unlike nonEmptyString, an empty string is returned as a value.
std::optional<std::string> anyString(const nlohmann::json& manifest, const char* key) {
  const auto it = manifest.find(key);
  if (it == manifest.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Changes only the bytes A to Z, so UTF-8 multibyte sequences pass through untouched.
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Manifests are a few levels deep. Without a bound, megabytes of opening
// brackets build a tree of several hundred megabytes before the reader
// learns that the text is no object; the platform's JSON reader stops at
// this depth too.
constexpr int kMaxJsonDepth = 512;

// Counts brackets outside string literals, and a backslash skips the next byte so that \" does not
// end a string. Closers only lower the count, so 513 opening brackets in a row return true at the
// 513th.
bool nestedTooDeeply(std::span<const std::uint8_t> text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const std::uint8_t c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Owns a read-only mapping of a whole file.
class MappedFile {
 public:
  // Each failure throws std::system_error with the path and closes the descriptor first. A
  // non-regular file gives EISDIR for a directory and EINVAL otherwise.
  explicit MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int e = errno;
      ::close(fd);
      throw std::system_error(e, std::generic_category(), path);
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      throw std::system_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category(), path);
    }
    size_ = static_cast<std::size_t>(st.st_size);
    // A zero-length mmap would fail, so an empty file keeps data_ null and bytes() gives an empty
    // span.
    if (size_ > 0) {
      void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (at == MAP_FAILED) {
        const int e = errno;
        ::close(fd);
        throw std::system_error(e, std::generic_category(), path);
      }
      data_ = static_cast<const std::uint8_t*>(at);
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

// Example: "assets/img/Cover.JPG" has the last part "Cover.JPG", the extension "jpg" and the kind
// "jpeg". rfind finds a slash, since the "assets/" prefix guarantees one.
std::optional<std::string> FennBook::coverKind(std::string_view path) {
  if (!path.starts_with("assets/") || unsafePathReason(path)) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  const std::string_view last = path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string ext = asciiLower(last.substr(dot + 1));
  if (ext == "png") return "png";
  if (ext == "jpg" || ext == "jpeg") return "jpeg";
  if (ext == "svg") return "svg";
  return std::nullopt;
}

bool FennBook::looksLike(std::string_view kind, std::span<const std::uint8_t> bytes) {
  const auto startsWith = [&](std::initializer_list<std::uint8_t> sig) {
    return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
  };
  if (kind == "png") return startsWith({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
  if (kind == "jpeg") return startsWith({0xFF, 0xD8, 0xFF});
  // Only the first 4096 bytes are searched for the SVG tag.
  if (kind == "svg") {
    // Decoding the head as UTF-8 with replacements never creates or removes
    // an ASCII byte, so looking for "<svg" in the raw bytes is the same test.
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
    return head.find("<svg") != std::string_view::npos;
  }
  return false;
}

FennBook FennBook::read(std::span<const std::uint8_t> data) {
  const ZipArchive archive(data);
  const std::vector<std::uint8_t> raw = archive.read("manifest.json", ThumbnailLimits::maxManifest);

  if (nestedTooDeeply(raw)) throw FennPackageError("manifest.json is not a JSON object");
  // With exceptions off, invalid JSON yields a discarded value, so a parse failure and a
  // non-object value give the same error.
  nlohmann::json manifest = nlohmann::json::parse(raw.begin(), raw.end(), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) throw FennPackageError("manifest.json is not a JSON object");

  FennBook book;
  auto id = nonEmptyString(manifest, "id");
  if (!id) throw FennPackageError("manifest.json has no id");
  auto title = nonEmptyString(manifest, "title");
  if (!title) throw FennPackageError("manifest.json has no title");
  book.id = std::move(*id);
  book.title = std::move(*title);

  // Authors that are not strings are skipped, and a missing or non-array field leaves the list
  // empty.
  if (const auto it = manifest.find("authors"); it != manifest.end() && it->is_array())
    for (const auto& author : *it)
      if (author.is_string()) book.authors.push_back(author.get<std::string>());
  book.subtitle = nonEmptyString(manifest, "subtitle");
  book.description = nonEmptyString(manifest, "description");
  // A missing language leaves whatever default book.language already holds.
  if (auto language = anyString(manifest, "language")) book.language = std::move(*language);
  book.version = anyString(manifest, "version");

  // A cover that cannot be used is left out quietly: the book is then drawn
  // with a typeset face.
  if (auto coverPath = anyString(manifest, "cover")) {
    if (auto kind = coverKind(*coverPath)) {
      try {
        // Only FennPackageError is swallowed here, so any other exception still escapes read.
        std::vector<std::uint8_t> bytes = archive.read(*coverPath, ThumbnailLimits::maxCover);
        if (looksLike(*kind, bytes)) book.cover = Cover{std::move(bytes), *kind};
      } catch (const FennPackageError&) {
      }
    }
  }
  return book;
}

FennBook FennBook::readFile(const std::string& path) {
  // The file stays mapped only until read returns, and read copies the fields into strings and the
  // cover into its own vector.
  const MappedFile file(path);
  return read(file.bytes());
}

}  // namespace fennql
