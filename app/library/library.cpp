/*
 * Keeps a shelf of book packages in one folder, each stored as "<64 hex SHA-256>.fenn". index.json
 * records each book's key, name and added time, and keys.json maps book ids to signing keys. Every
 * method that changes or reads these files first takes lock(), which serialises threads through a
 * mutex and processes through flock on ".lock". load then reconciles the index with the package
 * files actually present and rewrites it when they differ. All writes go through write_atomic, and
 * read checks a package's bytes against its key before answering.
 */
#include "library/library.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <iostream>
#include <set>
#include <stdexcept>

#include "base/json_read.h"
#include "base/text.h"
#include "library/atomic.h"

namespace fenn::library {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

// A damaged index or keys file is copied aside under its ".damaged.json" name before it is
// replaced, so its bytes can still be inspected.
constexpr const char* kIndex = "index.json";
constexpr const char* kIndexDamaged = "index.damaged.json";
constexpr const char* kKeys = "keys.json";
constexpr const char* kKeysDamaged = "keys.damaged.json";
// Its mere presence, checked with lstat, marks the shelf as already stocked.
constexpr const char* kStarter = "starter.json";

[[noreturn]] void fail(std::string sentence) { throw std::runtime_error(std::move(sentence)); }

// The whole content of a file, or the errno of the failure.
struct ReadResult {
  // 0 on success; on any read failure bytes is left empty rather than partial.
  int error = 0;
  Bytes bytes;
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// Reads straight into one buffer of the file's size: a package of a few
// hundred megabytes is neither staged through a small buffer nor copied again.
ReadResult read_whole(const fs::path& path) {
  ReadResult r;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.error = errno;
    return r;
  }
  struct stat st {};
  // Pre-sized only for a regular file; otherwise the size stays 0 and every read goes through the
  // 64 KiB side buffer.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) r.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (true) {
    // Past the size the file had when opened, read on in pieces until the end.
    std::uint8_t more[1 << 16];
    const bool room = got < r.bytes.size();
    // If a 100-byte file grew to 150 after fstat, the first read fills the 100 pre-sized bytes,
    // the next reads 50 into more and appends them, and a read of 0 ends the loop.
    ssize_t n = room ? ::read(fd, r.bytes.data() + got, r.bytes.size() - got) : ::read(fd, more, sizeof more);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = errno;
      break;
    }
    if (n == 0) break;
    if (!room) r.bytes.insert(r.bytes.end(), more, more + n);
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (r.error) got = 0;
  // got also counts appended bytes; if the file shrank, got is below the pre-size and the unread
  // zero tail is cut off.
  r.bytes.resize(got);
  return r;
}

std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Indented by two spaces; invalid UTF-8 in a string is replaced instead of throwing, so an odd
// stored name cannot make saving fail.
std::string dump(const ojson& j) { return j.dump(2, ' ', false, ojson::error_handler_t::replace); }

// write_atomic with its failure as the store's "path: reason" sentence.
void write_or_fail(const fs::path& path, std::span<const std::uint8_t> bytes) {
  try {
    write_atomic(path, bytes);
  } catch (const WriteError& e) {
    fail(err(path, e.what()));
  }
}
void write_or_fail(const fs::path& path, const ojson& j) {
  const std::string text = dump(j);
  write_or_fail(path, as_bytes(text));
}

// Calls `fn` with each entry's name and type (DT_*); answers 0 or the errno
// that kept the folder from being listed.
template <class Fn>
int list_folder(const fs::path& folder, Fn fn) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno;
  while (true) {
    // errno is cleared before each readdir so that a null entry can be told apart: 0 at the end of
    // the folder, set on failure.
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (!entry) break;
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    fn(name, entry->d_type);
  }
  int e = errno;
  ::closedir(dir);
  return e;
}

bool is_package_name(std::string_view name) {
  // 64 hex digits plus ".fenn" make 69 characters; is_key rejects uppercase hex, so a package name
  // with capitals is ignored.
  if (name.size() != 69 || name.substr(64) != ".fenn") return false;
  return is_key(name.substr(0, 64));
}

std::uint64_t mtime_ms(const fs::path& path) {
  struct stat st {};
  // A missing file or a time before the epoch gives 0, which sorts such a book first.
  if (::stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return 0;
  // Whole seconds times 1000 plus nanoseconds truncated to milliseconds, e.g. 12 s and 345678901
  // ns give 12345.
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000u +
         static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1000000u;
}

// Rust-like White_Space property.
bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<LibraryItem> parse_index(std::string_view text) {
  ojson j = parse_strict(text);
  std::uint32_t version = member_u32(j, "version");
  const ojson& items = member(j, "items");
  if (!items.is_array()) throw JsonError("invalid type for `items`, expected an array");
  std::vector<LibraryItem> out;
  for (const auto& item : items) {
    LibraryItem li;
    li.key = member_string(item, "key");
    li.name = member_string(item, "name");
    li.added_at = member_u64(item, "addedAt");
    out.push_back(std::move(li));
  }
  // The version is checked after the items are read, so a wrong version and a malformed item both
  // reach load as JsonError and are handled as damage.
  if (version != 1) throw JsonError("version " + std::to_string(version) + " is not 1");
  return out;
}

bool is_book_id(std::string_view id) {
  // 1 to 255 characters, each a letter, a digit, '.', '_' or '-'.
  if (id.empty() || id.size() > 255) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

bool is_signing_key(std::string_view key) {
  // 1 to 256 characters from the base64 alphabet: letters, digits, '+', '/' and '='.
  if (key.empty() || key.size() > 256) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
  });
}

}  // namespace

std::uint64_t now_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  // A clock set before the epoch gives 0 rather than wrapping to a huge unsigned value.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

namespace {

// The key of the first `size` bytes of an open file, read a block at a time; empty (errno set)
// when they cannot be read, a digest of what there is when the file is shorter.
std::string key_of_file(int fd, std::size_t size) {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  std::vector<std::uint8_t> block(std::size_t{1} << 20);
  std::size_t done = 0;
  while (done < size) {
    // Reads at explicit offsets, so the descriptor's own file position is left unchanged.
    ssize_t n = ::pread(fd, block.data(), std::min(block.size(), size - done), static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    // A file shorter than size ends the loop early; the digest then covers fewer bytes and will
    // not match the key in read.
    if (n == 0) break;
    EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(n));
    done += static_cast<std::size_t>(n);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(context.get(), digest, &len);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // High nibble first, then low: the byte 0xA7 becomes "a7".
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

}  // namespace

// SHA-256 gives 32 bytes and so 64 lowercase hex characters, the form is_key accepts.
std::string key_of(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

bool is_key(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string clean_name(std::string_view raw) {
  std::string text = utf8_lossy(raw);
  std::size_t cut = text.find_last_of("/\\");
  // Keeps only what follows the last slash or backslash, e.g. "dir\\My Book.fenn" becomes "My
  // Book.fenn".
  if (cut != std::string::npos) text.erase(0, cut + 1);
  std::vector<char32_t> chars;
  // Decoded into code points so that trimming and the length limit count characters, not bytes.
  for (std::size_t i = 0; i < text.size();) chars.push_back(next_scalar(text, i));
  std::size_t b = 0, e = chars.size();
  while (b < e && unicode_space(chars[b])) ++b;
  while (e > b && unicode_space(chars[e - 1])) --e;
  std::string out;
  std::size_t kept = 0;
  // The limit counts only kept characters, so dropped control characters do not use it up.
  for (std::size_t i = b; i < e && kept < kMaxNameChars; ++i) {
    char32_t c = chars[i];
    // Drops the C0 controls, DEL and the C1 controls.
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
    append_utf8(out, c);
    ++kept;
  }
  // A name that is empty after trimming and dropping, such as "   ", falls back to "book.fenn".
  return out.empty() ? std::string("book.fenn") : out;
}

Library::Library(fs::path folder) : folder_(std::move(folder)) {}

fs::path Library::package_path(std::string_view key) const { return folder_ / (std::string(key) + ".fenn"); }

// The moved-from object gets fd -1 and an unowned guard, so only the new owner unlocks and closes.
Library::Locked::Locked(Locked&& other) noexcept : guard_(std::move(other.guard_)), fd_(other.fd_) { other.fd_ = -1; }

Library::Locked::~Locked() {
  if (guard_.owns_lock()) guard_.unlock();
  // Closing the descriptor releases the flock taken in lock().
  if (fd_ >= 0) ::close(fd_);
}

Library::Locked Library::lock() {
  // The mutex is held inside the returned Locked for as long as it lives; the flock below also
  // excludes other processes that lock the same ".lock" file.
  std::unique_lock<std::mutex> guard(mutex_);
  std::error_code ec;
  // The folder is created on first use so that the lock file can be opened in it.
  fs::create_directories(folder_, ec);
  if (ec) fail(err(folder_, ec.message()));
  fs::path lock_path = folder_ / ".lock";
  int fd = ::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fail(err(lock_path, errno));
  // Retries when interrupted; any other failure closes the descriptor before throwing, and the
  // guard releases the mutex as it unwinds.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int e = errno;
    ::close(fd);
    fail(err(lock_path, e));
  }
  return Locked(std::move(guard), fd);
}

std::vector<LibraryItem> Library::load(const Locked& locked) {
  const fs::path index_path = folder_ / kIndex;
  std::vector<LibraryItem> parsed;
  bool changed = false;
  ReadResult index = read_whole(index_path);
  if (index.error == 0) {
    try {
      parsed = parse_index(index.text());
    } catch (const JsonError&) {
      std::cerr << "fennwold: " << path_text(index_path) << ": damaged; rebuilt from the books on the shelf\n";
      try {
        write_atomic(folder_ / kIndexDamaged, index.bytes);
      } catch (const WriteError&) {
      }
      parsed.clear();
      changed = true;
    }
  } else if (index.error != ENOENT) {
    // A missing index just means a new or empty shelf; any other read failure is thrown.
    fail(err(index_path, index.error));
  }

  // Sweep leftovers of writes that a crash interrupted.
  list_folder(folder_, [&](const std::string& name, unsigned char) {
    std::string text = utf8_lossy(name);
    // Matches write_atomic's temporaries, ".{name}.{pid}.tmp" and ".{name}.{pid}.copy.tmp"; errors
    // while listing the folder in this sweep are ignored.
    if (text.size() >= 4 && text.front() == '.' && text.ends_with(".tmp")) ::unlink((folder_ / name).c_str());
  });

  // Scan for packages: regular files named by their key (a link does not count).
  std::vector<std::string> packages;
  int scan_error = list_folder(folder_, [&](const std::string& name, unsigned char type) {
    if (!is_package_name(name)) return;
    // When the file system reports DT_UNKNOWN, lstat decides; it does not follow links, so a link
    // named like a package is not counted.
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::lstat((folder_ / name).c_str(), &st) != 0) return;
      type = S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG) packages.push_back(name.substr(0, 64));
  });
  // A missing folder gives an empty scan; any other listing failure is thrown.
  if (scan_error && scan_error != ENOENT) fail(err(folder_, scan_error));
  std::set<std::string> present(packages.begin(), packages.end());

  std::vector<LibraryItem> items;
  std::set<std::string> kept;
  for (auto& item : parsed) {
    // Drops entries with a malformed key, a missing package file or a key seen earlier; for
    // duplicates the first entry wins.
    if (!is_key(item.key) || !present.count(item.key) || !kept.insert(item.key).second) continue;
    std::string clean = clean_name(item.name);
    if (clean != item.name) {
      item.name = std::move(clean);
      changed = true;
    }
    items.push_back(std::move(item));
  }
  // Any dropped entry counts as a change, so the index is rewritten without it.
  if (items.size() < parsed.size()) changed = true;

  for (const auto& key : packages) {
    if (kept.count(key)) continue;
    kept.insert(key);
    // An unindexed package is named from the first 12 hex digits of its key, e.g. "0123456789ab…"
    // becomes "book-0123456789ab.fenn", and dated by its file's modification time.
    items.push_back({key, "book-" + key.substr(0, 12) + ".fenn", mtime_ms(package_path(key))});
    changed = true;
  }
  // Oldest first, with equal times ordered by key, so the listing is the same on every load.
  std::stable_sort(items.begin(), items.end(), [](const LibraryItem& a, const LibraryItem& b) {
    if (a.added_at != b.added_at) return a.added_at < b.added_at;
    return a.key < b.key;
  });
  // Saves only when something changed, so a plain listing does not rewrite index.json.
  if (changed) save(locked, items);
  return items;
}

void Library::save(const Locked&, const std::vector<LibraryItem>& items) {
  ojson list = ojson::array();
  for (const auto& item : items) {
    ojson entry = ojson::object();
    entry["key"] = item.key;
    entry["name"] = item.name;
    entry["addedAt"] = item.added_at;
    list.push_back(std::move(entry));
  }
  ojson index = ojson::object();
  index["version"] = 1;
  index["items"] = std::move(list);
  const fs::path path = folder_ / kIndex;
  write_or_fail(path, index);
}

std::vector<LibraryItem> Library::list() {
  Locked locked = lock();
  return load(locked);
}

// Takes no lock; a malformed key, a missing file or a non-regular file gives nullopt.
std::optional<std::uint64_t> Library::size(std::string_view key) const {
  if (!is_key(key)) return std::nullopt;
  struct stat st {};
  if (::stat(package_path(key).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

FileAnswer Library::read(std::string_view key) const {
  if (!is_key(key)) fail(fenn::quoted(key) + " is not a book on the shelf");
  const fs::path path = package_path(key);
  FileAnswer file;
  int error = open_file_body(path.c_str(), file);
  if (error == ENOENT) fail(err(path, "the book is no longer in the library; add it again"));
  if (error) fail(err(path, error));
  // The copy is replaced only by renaming over it, so the descriptor keeps the bytes checked here;
  // they are hashed a block at a time rather than held.
  std::string digest = key_of_file(file.body->fd(), file.body->size());
  if (digest.empty()) fail(err(path, errno));
  // The digest is compared with the requested key; a mismatch means the stored bytes are not the
  // book's content.
  if (digest != key)
    fail(err(path, "the library's copy of this book is damaged; remove it and add the book again from its .fenn file"));
  return file;
}

Bytes Library::read_range(std::string_view key, std::uint64_t start, std::uint64_t length) const {
  if (!is_key(key)) fail(fenn::quoted(key) + " is not a book on the shelf");
  // Checked before out is allocated, so a huge length is refused without reserving memory for it.
  if (length > kMaxRange)
    fail("a slice of at most " + std::to_string(kMaxRange) + " bytes may be read at once, not " +
         std::to_string(length));
  const fs::path path = package_path(key);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT) fail(err(path, "the book is no longer in the library; add it again"));
    fail(err(path, e));
  }
  Bytes out(static_cast<std::size_t>(length));
  std::size_t got = 0;
  // An offset no file can reach reads nothing.
  if (start <= static_cast<std::uint64_t>(LLONG_MAX)) {
    off_t offset = static_cast<off_t>(start);
    while (got < out.size()) {
      ssize_t n = ::pread(fd, out.data() + got, out.size() - got, offset + static_cast<off_t>(got));
      if (n < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        fail(err(path, e));
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  // Stopping at end of file trims the slice: start 90 with length 20 on a 100-byte file returns 10
  // bytes.
  out.resize(got);
  return out;
}

LibraryItem Library::add_file(const fs::path& path, std::string_view name, std::string_view sha256,
                              const std::vector<std::string>& replaces) {
  if (!is_key(sha256)) fail(fenn::quoted(sha256) + " is not a SHA-256; nothing was added to the library");
  ReadResult r = read_whole(path);
  if (r.error) fail(err(path, r.error));
  // The file is hashed again here and compared with the SHA-256 the caller sent, so bytes that
  // changed since then are refused.
  if (key_of(r.bytes) != sha256)
    fail(err(path, "the file changed after it was opened; nothing was added to the library from it"));
  return add_keyed(name, r.bytes, std::string(sha256), replaces);
}

LibraryItem Library::add_keyed(std::string_view name, std::span<const std::uint8_t> bytes, const std::string& key,
                               const std::vector<std::string>& replaces) {
  // An empty body or a malformed replaced key fails before the lock is taken or any file is
  // written.
  if (bytes.empty()) fail("the package is empty; nothing was added to the library");
  for (const auto& r : replaces) {
    if (!is_key(r)) fail(fenn::quoted(r) + " is not a book on the shelf; nothing was added to the library");
  }
  Locked locked = lock();
  std::vector<LibraryItem> items = load(locked);
  // The new book is stored and indexed before any replaced book is removed, so a failed removal
  // still leaves it on the shelf.
  LibraryItem item = add_locked(locked, items, name, bytes, key, now_ms());

  std::vector<std::string> chosen;
  for (const auto& r : replaces) {
    // Skips the new key itself, so a book replacing identical content is kept, as well as repeated
    // keys and keys not on the shelf.
    if (r == key || std::find(chosen.begin(), chosen.end(), r) != chosen.end()) continue;
    bool held = std::any_of(items.begin(), items.end(), [&](const LibraryItem& i) { return i.key == r; });
    if (held) chosen.push_back(r);
  }
  // With nothing to replace, add_locked has already saved the index if it needed to.
  if (chosen.empty()) return item;
  for (const auto& r : chosen) {
    const fs::path path = package_path(r);
    // A file that is already gone is fine; any other failure throws before the index drops the
    // entries.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(err(path, errno));
  }
  std::erase_if(items,
                [&](const LibraryItem& i) { return std::find(chosen.begin(), chosen.end(), i.key) != chosen.end(); });
  save(locked, items);
  return item;
}

LibraryItem Library::add_locked(const Locked& locked, std::vector<LibraryItem>& items, std::string_view name,
                                std::span<const std::uint8_t> bytes, const std::string& key, std::uint64_t now) {
  const fs::path path = package_path(key);
  ReadResult existing = read_whole(path);
  // Writes only when the stored copy is missing or differs in content, so a damaged copy under the
  // key is replaced.
  bool same =
      existing.error == 0 && std::equal(bytes.begin(), bytes.end(), existing.bytes.begin(), existing.bytes.end());
  if (!same) {
    write_or_fail(path, bytes);
  }
  for (const auto& item : items) {
    // A key already indexed returns the existing entry with its original name and time, and
    // nothing is saved.
    if (item.key == key) return item;
  }
  // The time is a parameter so that stock_starter can give each starter book its own ordered time.
  LibraryItem item{key, clean_name(name), now};
  items.push_back(item);
  save(locked, items);
  return item;
}

void Library::remove(std::string_view key) {
  if (!is_key(key)) fail(fenn::quoted(key) + " is not a book on the shelf");
  Locked locked = lock();
  std::vector<LibraryItem> items = load(locked);
  const fs::path path = package_path(key);
  // The file is removed before the index entry; a missing file is not an error, and the index is
  // saved only if an entry was actually dropped.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(err(path, errno));
  if (std::erase_if(items, [&](const LibraryItem& i) { return i.key == key; }) > 0) save(locked, items);
}

std::map<std::string, std::string> Library::load_keys(const Locked&) {
  const fs::path path = folder_ / kKeys;
  ReadResult r = read_whole(path);
  if (r.error == ENOENT) return {};
  if (r.error) fail(err(path, r.error));
  try {
    ojson j = parse_strict(r.text());
    std::uint32_t version = member_u32(j, "version");
    const ojson& books = member(j, "books");
    if (!books.is_object()) throw JsonError("invalid type for `books`, expected an object");
    std::map<std::string, std::string> out;
    for (auto it = books.begin(); it != books.end(); ++it) {
      if (!it.value().is_string()) throw JsonError("invalid type for a signing key, expected a string");
      out.emplace(it.key(), it.value().get<std::string>());
    }
    // As with the index, the version is checked after the members are read, so every kind of
    // damage takes the catch below.
    if (version != 1) throw JsonError("version is not 1");
    return out;
  } catch (const JsonError&) {
    std::cerr << "fennwold: " << path_text(path) << ": damaged; the signing keys it held are forgotten\n";
    try {
      write_atomic(folder_ / kKeysDamaged, r.bytes);
    } catch (const WriteError&) {
    }
    ::unlink(path.c_str());
    return {};
  }
}

std::map<std::string, std::string> Library::keys() {
  Locked locked = lock();
  return load_keys(locked);
}

std::string Library::remember_key(std::string_view book_id, std::string_view key) {
  if (!is_book_id(book_id)) fail(fenn::quoted(book_id) + " is not a book id; no key was remembered");
  if (!is_signing_key(key))
    fail("the signing key for " + std::string(book_id) + " is not a key; no key was remembered");
  Locked locked = lock();
  auto keys = load_keys(locked);
  // The first key remembered for a book id wins: a later call with a different key returns the
  // stored one and writes nothing.
  if (auto it = keys.find(std::string(book_id)); it != keys.end()) return it->second;
  keys.emplace(book_id, key);
  ojson books = ojson::object();
  for (const auto& [id, k] : keys) books[id] = k;
  ojson file = ojson::object();
  file["version"] = 1;
  file["books"] = std::move(books);
  const fs::path path = folder_ / kKeys;
  write_or_fail(path, file);
  return std::string(key);
}

StockResult Library::stock_starter(const std::vector<StarterBook>& books) {
  StockResult result;
  // An empty list returns at once, without locking or writing starter.json.
  if (books.empty()) return result;
  Locked locked = lock();
  struct stat st {};
  // lstat, so even a link named starter.json marks the shelf as stocked.
  if (::lstat((folder_ / kStarter).c_str(), &st) == 0) {
    result.kind = StockResult::Kind::AlreadyStocked;
    return result;
  }
  std::vector<LibraryItem> items = load(locked);
  const std::uint64_t now = now_ms();
  // A shelf that already holds books is not stocked, but it is still marked so that stocking is
  // not attempted again.
  const bool held_books = !items.empty();
  if (!held_books) {
    for (std::size_t i = 0; i < books.size(); ++i) {
      ReadResult r = read_whole(books[i].path);
      if (r.error) {
        result.problems.push_back(err(books[i].path, r.error));
        continue;
      }
      if (r.bytes.empty()) {
        result.problems.push_back(err(books[i].path, "the file is empty"));
        continue;
      }
      const Bytes& bytes = r.bytes;
      // now + i gives each book a later time than the one before it, so they list in the order
      // given in books.json.
      result.added.push_back(add_locked(locked, items, books[i].name, bytes, key_of(bytes), now + i));
    }
  }
  ojson keys = ojson::array();
  for (const auto& item : result.added) keys.push_back(item.key);
  ojson record = ojson::object();
  record["version"] = 1;
  record["stockedAt"] = now;
  record["keys"] = std::move(keys);
  const fs::path path = folder_ / kStarter;
  // The record is written even when some books could not be read, so those books are not tried
  // again at a later launch.
  write_or_fail(path, record);
  // When the shelf already held books, the record lists no keys and the result reports nothing
  // added.
  if (held_books) {
    result.added.clear();
    result.problems.clear();
    result.kind = StockResult::Kind::ShelfHeldBooks;
  } else {
    result.kind = StockResult::Kind::Stocked;
  }
  return result;
}

// Accepts a bare file name ending in ".fenn" in any letter case, e.g. "Intro.FENN"; a leading dot,
// "/", "\\", ":" or NUL rejects it.
bool plain_fenn_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  // Built with an explicit length of 4 so that the NUL character is part of the set.
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
  if (name.size() < 5) return false;
  std::string_view ext = name.substr(name.size() - 5);
  std::string lower;
  for (char c : ext) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  return lower == ".fenn";
}

std::vector<StarterBook> starter_books(const fs::path& folder) {
  const fs::path path = folder / "books.json";
  ReadResult r = read_whole(path);
  // No books.json means no starter books, and stock_starter then does nothing.
  if (r.error == ENOENT) return {};
  if (r.error) fail(err(path, r.error));
  std::uint32_t version = 0;
  std::vector<std::string> files;
  try {
    ojson j = parse_strict(r.text());
    version = member_u32(j, "version");
    const ojson& list = member(j, "books");
    if (!list.is_array()) throw JsonError("invalid type for `books`, expected an array");
    for (const auto& entry : list) files.push_back(member_string(entry, "file"));
  } catch (const JsonError& e) {
    fail(err(path, std::string(e.what()) + "; rebuild the app with scripts/dmg"));
  }
  if (version != 1)
    fail(err(path, "version " + std::to_string(version) + " is not 1; rebuild the app with scripts/dmg"));
  std::vector<StarterBook> books;
  for (const auto& file : files) {
    // A single bad name rejects the whole list, so no book is stocked from it.
    if (!plain_fenn_name(file)) fail(err(path, fenn::quoted(file) + " is not the name of a .fenn file in the folder"));
    books.push_back({file, folder / file});
  }
  return books;
}

void stock_starter_shelf(Library& library, const std::optional<fs::path>& resource_folder, std::ostream& out) {
  if (!resource_folder) return;
  try {
    std::vector<StarterBook> books = starter_books(*resource_folder / "starter-shelf");
    StockResult result = library.stock_starter(books);
    // Only an actual first stocking prints; AlreadyStocked and ShelfHeldBooks stay silent.
    if (result.kind != StockResult::Kind::Stocked) return;
    for (const auto& problem : result.problems)
      out << "fennwold: a starter book could not be read: " << problem << "\n";
    out << "fennwold: the first launch: " << result.added.size() << " books put on the shelf\n";
  } catch (const std::exception& e) {
    out << "fennwold: the starter books: " << e.what() << "\n";
  }
}

void stock_starter_shelf(Library& library, const std::optional<fs::path>& resource_folder) {
  // Reports go to standard error.
  stock_starter_shelf(library, resource_folder, std::cerr);
}

}  // namespace fenn::library
