// Where a learner profile's database lives, and the lock that keeps a second
// copy of the program away from it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace fenn::sql {
class Pool;
class Registry;
}  // namespace fenn::sql

namespace fenn::profile_db {

// The profiles this process has locked, each with its open, locked lock file.
// Entries stay until the process ends: their open files carry the locks.
struct ProfileLocks {
  ProfileLocks() = default;
  ProfileLocks(const ProfileLocks&) = delete;
  ProfileLocks& operator=(const ProfileLocks&) = delete;
  ~ProfileLocks();

  std::mutex mutex;
  std::map<std::string, int> files;  // profile name -> open lock file descriptor
};

// 1 to 64 bytes of a-z, 0-9, "-", "_", the first a letter or digit.
bool is_profile_name(std::string_view name);
// Throws std::runtime_error with the rule's sentence when the name breaks it.
void check_profile_name(std::string_view name);

// data_dir/profiles/<profile>.sqlite3; throws the rule's sentence for a bad name.
std::filesystem::path profile_db_file(const std::filesystem::path& data_dir, std::string_view profile);

// Takes this process's lock on the profile, without waiting. Throws
// std::runtime_error; a profile that another process holds gives a sentence
// that starts with "profile-busy:".
void lock_profile(ProfileLocks& locks, const std::string& profile, const std::filesystem::path& db_path);

// Deletes the profile's database and its -wal, -shm and -journal companions,
// ignoring every failure (a bad name deletes nothing).
void remove_profile_files(const std::filesystem::path& data_dir, const std::string& profile);

// The database name the SQL plug-in knows a profile's database by.
std::string database_name(std::string_view profile);

// Sets the connection's limit on attached databases to 0 and reads it back;
// throws "could not forbid ATTACH (the limit is N)" when it is not 0.
void forbid_attach(sqlite3* db);

// The profile database's pool: one connection with forbid_attach run on it.
std::shared_ptr<sql::Pool> connect_profile_pool(const std::filesystem::path& db_path);

// Locks the profile, opens its database (or reuses the open one, rolling back
// a transaction left open) in the SQL registry, and answers {db, path}.
nlohmann::ordered_json open_profile_db(const std::filesystem::path& data_dir, ProfileLocks& locks,
                                       sql::Registry& registry, const std::string& profile);

}  // namespace fenn::profile_db
