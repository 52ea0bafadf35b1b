// The backup settings: which folder each profile's progress backup goes to.
#pragma once

#include <filesystem>
#include <mutex>

namespace fenn::records {

// Lives as long as the application. The settings file need not exist; nothing
// is read or created when the state is made.
class Backups {
 public:
  explicit Backups(std::filesystem::path settings_file) : file_(std::move(settings_file)) {}
  Backups(const Backups&) = delete;
  Backups& operator=(const Backups&) = delete;

  const std::filesystem::path& settings_file() const { return file_; }
  // Serialises every read-modify-write of the settings file.
  std::mutex& mutex() { return mutex_; }

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace fenn::records
