// The backup settings (which folder each profile's progress backup goes to)
// and the backup file written there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

namespace fenn::records {

// The largest backup written, in bytes (inclusive).
inline constexpr std::uint64_t kMaxBackupBytes = 268435456;

// Profile name -> folder path, as the settings file keeps it.
using BackupMap = std::map<std::string, std::string>;

// The backup file's name in a profile's folder.
std::string backup_file_name(const std::string& profile);

// The answer of the backup commands: {name, path, file, writtenAt} of a folder.
nlohmann::ordered_json describe_backup(const std::filesystem::path& folder, const std::string& profile);

// Lives as long as the application. The settings file need not exist; nothing
// is read or created when the state is made. Every operation throws
// std::runtime_error whose what() is the command's sentence.
class Backups {
 public:
  explicit Backups(std::filesystem::path settings_file) : file_(std::move(settings_file)) {}
  Backups(const Backups&) = delete;
  Backups& operator=(const Backups&) = delete;

  const std::filesystem::path& settings_file() const { return file_; }
  // Serialises every read-modify-write of the settings file.
  std::mutex& mutex() { return mutex_; }

  // The folder recorded for the profile, described now; null when none.
  nlohmann::ordered_json folder(const std::string& profile);
  // Records an existing folder for the profile and describes it.
  nlohmann::ordered_json set(const std::string& profile, const std::filesystem::path& folder);
  // Checks that the bytes are a progress export and writes them to the profile's folder.
  nlohmann::ordered_json write(const std::string& profile, std::span<const std::uint8_t> bytes);
  // Forgets the profile's folder; the settings file is rewritten only when it named one.
  void stop(const std::string& profile);

  // The recorded folders; empty when the file is missing, unreadable or not a settings file.
  BackupMap read() const;
  // Writes the settings file (two-space indentation, sorted, no final line feed).
  void save(const BackupMap& folders) const;

 private:
  // read() for a change: a file that exists but cannot be read fails, so that
  // the change does not overwrite other profiles' folders.
  BackupMap read_for_change() const;

  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace fenn::records
