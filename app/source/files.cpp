/*
 * Serves a book's file requests: what kind a path is, folder listings, text and byte reads, the
 * names of sibling books, and text writes that replace a file in one step. Each request first
 * resolves its Target into a canonical base folder and a full path. It then works through a
 * descriptor from checked_open, so the place that is checked is the place that is used. A write
 * goes to a temporary file in the held-open parent folder, is flushed, and is renamed over the
 * target. TEMPS is shared by all threads and keeps temporary names distinct within the process.
 */
#include "source/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include "base/text.h"
#include "source/checked_open.h"
#include "source/path_rules.h"

namespace fenn::source {

// Only ever incremented. Together with the process id, it keeps concurrent writes from picking the
// same temporary name.
std::atomic<std::uint64_t> TEMPS{0};

namespace {

using Json = nlohmann::ordered_json;

std::error_code last_error() { return {errno, std::generic_category()}; }

// Uses the same four words as the mode_t overload below, so kind and list describe entries alike.
const char* kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "dir";
    case fs::file_type::regular:
      return "file";
    case fs::file_type::symlink:
      return "link";
    default:
      return "other";
  }
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "dir";
  if (S_ISREG(mode)) return "file";
  if (S_ISLNK(mode)) return "link";
  return "other";
}

// The target's full path after the path rules of its base, the base as its real path.
struct Resolved {
  fs::path base;
  fs::path full;
};

// Falls back to the path as given when it cannot be made canonical, for example when it does not
// exist.
fs::path real_folder(const fs::path& folder) {
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  return ec ? folder : real;
}

Resolved resolve(const Target& target) {
  // The base is canonical before the request path is placed under it, so later checks compare
  // against its real place.
  fs::path base = real_folder(base_for(target.root, target.folder));
  return {base, inside(base, target.path)};
}

}  // namespace

std::vector<std::string> siblings(const fs::path& root) {
  std::vector<std::string> names;
  // A root such as "/" has no parent folder to look in.
  if (!root.has_relative_path()) return names;
  std::error_code ec;
  fs::directory_iterator it(root.parent_path(), ec);
  if (ec) return names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& entry = it->path();
    if (entry == root) continue;
    std::string name = fenn::path_text(entry.filename());
    // Hidden names are skipped, as are entries without a regular book.yml. The names kept are
    // sorted by plain string comparison.
    if (name.empty() || name.front() == '.') continue;
    std::error_code sec;
    if (!fs::is_regular_file(entry / "book.yml", sec)) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

Json kind(const Target& target) {
  Resolved r = resolve(target);
  std::error_code ec;
  // symlink_status reports a link itself instead of following it, so a dangling link answers
  // "link".
  auto status = fs::symlink_status(r.full, ec);
  // A missing path answers null whether or not ec was set.
  if (status.type() == fs::file_type::not_found) return nullptr;
  if (ec) {
    if (missing(ec)) return nullptr;
    throw std::runtime_error(failed(target.path, ec));
  }
  return kind_of(status.type());
}

Json list(const Target& target) {
  Resolved r = resolve(target);
  // The folder is opened before it is checked, and listed through what was opened: a cloned book
  // must not show the author's other folders through a link, even one swapped in meanwhile.
  Fd fd = open_inside(r.base, r.full, target.path, O_RDONLY | O_DIRECTORY);
  if (!fd) {
    auto ec = last_error();
    if (missing(ec)) return nullptr;
    throw std::runtime_error(failed(target.path, ec));
  }
  // fdopendir takes over the descriptor on success, so fd lets go of it only after that, and
  // closedir closes it.
  DIR* d = ::fdopendir(fd.get());
  if (!d) throw std::runtime_error(failed(target.path, last_error()));
  fd.release();
  std::unique_ptr<DIR, int (*)(DIR*)> folder(d, ::closedir);
  Json out = Json::array();
  while (const dirent* e = ::readdir(folder.get())) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    struct stat own {};
    // Entries that vanish or cannot be examined meanwhile are left out. AT_SYMLINK_NOFOLLOW makes
    // a link report as "link".
    if (::fstatat(::dirfd(folder.get()), e->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
    Json entry = Json::object();
    entry["name"] = fenn::path_text(fs::path(std::string(name)));
    entry["kind"] = kind_of(own.st_mode);
    if (S_ISLNK(own.st_mode)) {
      struct stat to {};
      // Follows the link only to report its target's kind, or "missing" when following it fails.
      entry["target"] = ::fstatat(::dirfd(folder.get()), e->d_name, &to, 0) != 0 ? "missing" : kind_of(to.st_mode);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::optional<std::string> read_text(const Target& target) {
  Resolved r = resolve(target);
  // Capped at kMaxTextBytes. A missing file gives no value here, while read_bytes below throws.
  auto bytes = read_inside(r.base, r.full, target.path, kMaxTextBytes);
  if (!bytes) return std::nullopt;
  return fenn::utf8_lossy(*bytes);
}

std::vector<std::uint8_t> read_bytes(const Target& target) {
  Resolved r = resolve(target);
  auto bytes = read_inside(r.base, r.full, target.path, kMaxFileBytes);
  if (!bytes) throw std::runtime_error("missing");
  return {bytes->begin(), bytes->end()};
}

fs::path temporary_for(const fs::path& folder, const std::string& name) {
  std::uint64_t n = TEMPS.fetch_add(1);
  // For name "ch1.md", process 4242 and counter 7, this gives ".ch1.md.4242.7.tmp".
  return folder / ("." + name + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
}

void write_text(const fs::path& given_root, std::string_view path, std::string_view text) {
  fs::path root = real_folder(given_root);
  fs::path target = inside(root, path);
  // These refusals come before any folder is made, so a bad path leaves nothing behind.
  if (target == root) throw std::runtime_error("the book folder itself is not a file");
  if (!target.has_parent_path()) throw std::runtime_error("no folder to write in");
  std::string name = fenn::path_text(target.filename());
  if (name.empty()) throw std::runtime_error("no file name");
  // The folder is held open from here on: the temporary file, the rename and the flush all
  // happen in it, whatever link is swapped in at its path meanwhile.
  Fd folder = open_folder_making(root, target.parent_path(), path);
  // Only the file name is kept, because the file is created relative to the held folder
  // descriptor.
  std::string temp = temporary_for(fs::path(), name).filename().string();
  // O_EXCL and O_NOFOLLOW make the create fail rather than reuse or follow anything already at
  // that name.
  Fd file(::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file) throw std::runtime_error(failed(path, last_error()));
  auto give_up = [&](std::error_code why) {
    // Closes the temporary file before removing it. give_up always throws, so the write loop never
    // goes on after a failed write.
    file = Fd();
    ::unlinkat(folder.get(), temp.c_str(), 0);
    throw std::runtime_error(failed(path, why));
  };
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(file.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      give_up(last_error());
    }
    // A short write is continued from where it stopped.
    done += static_cast<std::size_t>(n);
  }
  // The replacement must survive a power cut: the bytes first, then the rename's folder entry.
  if (::fsync(file.get()) != 0) give_up(last_error());
  if (::close(file.release()) != 0) give_up(last_error());
  // A rename within one folder replaces the target in one step, so readers see either the old text
  // or the new, never part of it.
  if (::renameat(folder.get(), temp.c_str(), folder.get(), target.filename().c_str()) != 0) give_up(last_error());
  ::fsync(folder.get());
}

}  // namespace fenn::source
