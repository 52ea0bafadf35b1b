/*
 * Keeps one JSON settings file that maps each profile to a backup folder, and writes a profile's
 * progress export into that folder. read() treats any failure as no folders. read_for_change()
 * lets every read failure other than a missing file throw, so set and stop never overwrite a file
 * they could not read. Each public operation checks the profile name first, then holds mutex_
 * across its read-modify-write. save rewrites the whole file through write_atomic. describe_backup
 * builds the answer the commands return.
 */
#include "records/backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "base/json_read.h"
#include "base/text.h"
#include "library/atomic.h"
#include "records/profile_db.h"

namespace fenn::records {

namespace fs = std::filesystem;
using fenn::err;
using ojson = nlohmann::ordered_json;

namespace {

// The whole file, or nothing when it does not exist; any other failure throws "{path}: {reason}".
std::optional<std::string> read_file(const fs::path& path) {
  // ENOENT is the only failure answered with nothing, which lets callers tell a missing file from
  // a failing one.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw std::runtime_error(err(path, errno));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // An interrupted read is retried rather than treated as an error.
      if (errno == EINTR) continue;
      // errno is saved before close, which may change it.
      int e = errno;
      ::close(fd);
      throw std::runtime_error(err(path, e));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The folders of a settings file's text; a text that is not a settings file names none.
BackupMap folders_of(const std::string& text) {
  BackupMap folders;
  ojson parsed;
  try {
    parsed = parse_strict(text);
  } catch (const JsonError&) {
    // Malformed JSON names no folders. Only string values are kept, so
    // {"folders":{"a":"/x","b":3}} gives just a → /x.
    return folders;
  }
  if (!parsed.is_object()) return folders;
  auto it = parsed.find("folders");
  if (it == parsed.end() || !it->is_object()) return folders;
  for (const auto& [profile, folder] : it->items())
    if (folder.is_string()) folders[profile] = folder.get<std::string>();
  return folders;
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

std::string backup_file_name(const std::string& profile) {
  // "default" gives fennwold-progress.json, and "kid" gives fennwold-progress-kid.json.
  return profile == "default" ? "fennwold-progress.json" : "fennwold-progress-" + profile + ".json";
}

ojson describe_backup(const fs::path& folder, const std::string& profile) {
  std::string file = backup_file_name(profile);
  std::string name = path_text(folder.filename());
  // "/media/usb/" has an empty file name, so the parent's name "usb" is used. For "/" both are
  // empty, and the whole path is shown.
  if (name.empty()) name = path_text(folder.parent_path().filename());
  if (name.empty()) name = path_text(folder);
  ojson written = nullptr;
  struct stat st {};
  // writtenAt is in milliseconds and is set only when the backup file exists with a time after the
  // epoch. Otherwise it stays null. For example, 1 s and 500000000 ns gives 1500.
  if (::stat((folder / file).c_str(), &st) == 0 &&
      (st.st_mtim.tv_sec > 0 || (st.st_mtim.tv_sec == 0 && st.st_mtim.tv_nsec > 0)))
    written = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return ojson{{"name", name}, {"path", path_text(folder)}, {"file", file}, {"writtenAt", written}};
}

BackupMap Backups::read() const {
  try {
    auto text = read_file(file_);
    return text ? folders_of(*text) : BackupMap{};
  } catch (const std::exception&) {
    return {};
  }
}

BackupMap Backups::read_for_change() const {
  auto text = read_file(file_);
  return text ? folders_of(*text) : BackupMap{};
}

void Backups::save(const BackupMap& folders) const {
  std::error_code ec;
  fs::path parent = file_.parent_path();
  // A missing parent folder is created before the atomic write.
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) throw std::runtime_error(err(parent, ec.message()));
  }
  // nlohmann::json keeps its members in a std::map: sorted by byte order.
  nlohmann::json document = {{"folders", nlohmann::json::object()}};
  for (const auto& [profile, folder] : folders) document["folders"][profile] = folder;
  try {
    // The file is indented by two spaces with no ASCII escaping. Invalid UTF-8 is replaced instead
    // of making dump throw.
    library::write_atomic(file_,
                          std::string_view(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)));
  } catch (const library::WriteError& e) {
    throw std::runtime_error(err(file_, e.what()));
  }
}

ojson Backups::folder(const std::string& profile) {
  profile_db::check_profile_name(profile);
  std::lock_guard lock(mutex_);
  // Uses the lenient read, so an unreadable settings file answers null and raises no error.
  BackupMap folders = read();
  auto it = folders.find(profile);
  if (it == folders.end()) return nullptr;
  return describe_backup(it->second, profile);
}

ojson Backups::set(const std::string& profile, const fs::path& folder) {
  profile_db::check_profile_name(profile);
  // Any stat failure counts as not a folder. The path is checked before the lock is taken.
  if (!is_folder(folder)) throw std::runtime_error(path_text(folder) + " is not a folder");
  std::lock_guard lock(mutex_);
  // Only a confirmed-missing file starts from an empty map.
  BackupMap folders = read_for_change();
  folders[profile] = path_text(folder);
  save(folders);
  return describe_backup(folder, profile);
}

void Backups::stop(const std::string& profile) {
  profile_db::check_profile_name(profile);
  std::lock_guard lock(mutex_);
  BackupMap folders = read_for_change();
  // erase returns 0 for an unknown profile, and then nothing is written.
  if (folders.erase(profile) > 0) save(folders);
}

ojson Backups::write(const std::string& profile, std::span<const std::uint8_t> bytes) {
  profile_db::check_profile_name(profile);
  // The limit is inclusive: exactly kMaxBackupBytes bytes are accepted.
  if (bytes.size() > kMaxBackupBytes)
    throw std::runtime_error("the progress file is " + std::to_string(bytes.size()) + " bytes; the most written is " +
                             std::to_string(kMaxBackupBytes));
  ojson parsed;
  try {
    // Parsing and the format check happen before the lock, so other backup operations are not held
    // while a large export is read.
    parsed = parse_strict(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const JsonError& e) {
    throw std::runtime_error(std::string("this is not a progress file: ") + e.what());
  }
  auto format = parsed.is_object() ? parsed.find("format") : parsed.end();
  // The export must be an object whose "format" is the string "fennwold-profile".
  if (!parsed.is_object() || format == parsed.end() || !format->is_string() || *format != "fennwold-profile")
    throw std::runtime_error("this is not a Fennwold progress file (its format is not fennwold-profile)");

  std::lock_guard lock(mutex_);
  // The lenient read here makes an unreadable settings file look like the backup is off.
  BackupMap folders = read();
  auto it = folders.find(profile);
  if (it == folders.end()) throw std::runtime_error("the backup is off: choose a folder in Settings");
  fs::path folder = it->second;
  if (!is_folder(folder))
    throw std::runtime_error("the folder " + it->second + " is not there any more: choose a folder again in Settings");
  fs::path target = folder / backup_file_name(profile);
  try {
    // The bytes are written as received, not re-serialised from the parsed JSON.
    library::write_atomic(target, bytes);
  } catch (const library::WriteError& e) {
    throw std::runtime_error(err(target, e.what()));
  }
  return describe_backup(folder, profile);
}

}  // namespace fenn::records
