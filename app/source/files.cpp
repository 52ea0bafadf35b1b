#include "source/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "base/text.h"
#include "source/path_rules.h"

namespace fenn::source {

std::atomic<std::uint64_t> TEMPS{0};

namespace {

using Json = nlohmann::ordered_json;

std::error_code last_error() { return {errno, std::generic_category()}; }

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

// The target's full path after the path rules of its base.
struct Resolved {
  fs::path base;
  fs::path full;
};

Resolved resolve(const Target& target) {
  fs::path base = base_for(target.root, target.folder);
  return {base, inside(base, target.path)};
}

// Refuses a target whose link leads outside its base; one that resolves nowhere goes on.
void refuse_link_out(const Resolved& r, std::string_view path) {
  std::error_code ec;
  fs::path real = fs::canonical(r.full, ec);
  if (!ec && !lies_inside(real, r.base))
    throw std::runtime_error(quote_path(path) + " is a link out of the book folder");
}

// Reads a whole file; opened non-blocking so a FIFO cannot hold the window's thread.
std::optional<std::string> read_file(const fs::path& path, std::string_view shown) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    auto ec = last_error();
    if (missing(ec)) return std::nullopt;
    throw std::runtime_error(failed(shown, ec));
  }
  std::string out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      auto ec = last_error();
      ::close(fd);
      throw std::runtime_error(failed(shown, ec));
    }
  }
  ::close(fd);
  return out;
}

// Flushes a folder's entries to disk; a failure here is not the caller's to hear about.
void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Creates the missing folders of `parent`, but only below an existing folder inside `root`:
// a link on the way that leads out must not make folders elsewhere.
void create_inside(const fs::path& root, const fs::path& parent, std::string_view path) {
  fs::path existing = parent;
  std::error_code ec;
  while (existing != root && fs::symlink_status(existing, ec).type() == fs::file_type::not_found) {
    existing = existing.parent_path();
  }
  fs::path real = fs::canonical(existing, ec);
  if (ec) throw std::runtime_error(failed(path, ec));
  if (!lies_inside(real, root)) throw std::runtime_error(quote_path(path) + " leads out of the book folder");
  fs::create_directories(parent, ec);
  if (ec) throw std::runtime_error(failed(path, ec));
}

}  // namespace

std::vector<std::string> siblings(const fs::path& root) {
  std::vector<std::string> names;
  if (!root.has_relative_path()) return names;
  std::error_code ec;
  fs::directory_iterator it(root.parent_path(), ec);
  if (ec) return names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& entry = it->path();
    if (entry == root) continue;
    std::string name = fenn::path_text(entry.filename());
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
  auto status = fs::symlink_status(r.full, ec);
  if (status.type() == fs::file_type::not_found) return nullptr;
  if (ec) {
    if (missing(ec)) return nullptr;
    throw std::runtime_error(failed(target.path, ec));
  }
  return kind_of(status.type());
}

Json list(const Target& target) {
  Resolved r = resolve(target);
  // A cloned book must not show the author's other folders through a link.
  refuse_link_out(r, target.path);
  std::error_code ec;
  fs::directory_iterator it(r.full, ec);
  if (ec) {
    if (missing(ec)) return nullptr;
    throw std::runtime_error(failed(target.path, ec));
  }
  Json out = Json::array();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code sec;
    auto own = it->symlink_status(sec);
    if (sec || own.type() == fs::file_type::not_found) continue;
    Json entry = Json::object();
    entry["name"] = fenn::path_text(it->path().filename());
    entry["kind"] = kind_of(own.type());
    if (own.type() == fs::file_type::symlink) {
      auto to = fs::status(it->path(), sec);
      entry["target"] = sec || to.type() == fs::file_type::not_found ? "missing" : kind_of(to.type());
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::optional<std::string> read_text(const Target& target) {
  Resolved r = resolve(target);
  refuse_link_out(r, target.path);
  auto bytes = read_file(r.full, target.path);
  if (!bytes) return std::nullopt;
  return fenn::utf8_lossy(*bytes);
}

std::vector<std::uint8_t> read_bytes(const Target& target) {
  Resolved r = resolve(target);
  refuse_link_out(r, target.path);
  auto bytes = read_file(r.full, target.path);
  if (!bytes) throw std::runtime_error("missing");
  return {bytes->begin(), bytes->end()};
}

fs::path temporary_for(const fs::path& folder, const std::string& name) {
  std::uint64_t n = TEMPS.fetch_add(1);
  return folder / ("." + name + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
}

void write_text(const fs::path& root, std::string_view path, std::string_view text) {
  fs::path target = inside(root, path);
  if (target == root) throw std::runtime_error("the book folder itself is not a file");
  if (!target.has_parent_path()) throw std::runtime_error("no folder to write in");
  fs::path parent = target.parent_path();
  create_inside(root, parent, path);
  std::error_code ec;
  fs::path real_parent = fs::canonical(parent, ec);
  if (ec) throw std::runtime_error(failed(path, ec));
  if (!lies_inside(real_parent, root)) throw std::runtime_error(quote_path(path) + " leads out of the book folder");
  std::string name = fenn::path_text(target.filename());
  if (name.empty()) throw std::runtime_error("no file name");

  fs::path temp = temporary_for(real_parent, name);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error(failed(path, last_error()));
  auto give_up = [&](std::error_code why) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw std::runtime_error(failed(path, why));
  };
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      give_up(last_error());
    }
    done += static_cast<std::size_t>(n);
  }
  // The replacement must survive a power cut: the bytes first, then the rename's folder entry.
  if (::fsync(fd) != 0) give_up(last_error());
  if (::close(fd) != 0) {
    auto why = last_error();
    ::unlink(temp.c_str());
    throw std::runtime_error(failed(path, why));
  }
  if (::rename(temp.c_str(), (real_parent / name).c_str()) != 0) {
    auto why = last_error();
    ::unlink(temp.c_str());
    throw std::runtime_error(failed(path, why));
  }
  sync_folder(real_parent);
}

}  // namespace fenn::source
