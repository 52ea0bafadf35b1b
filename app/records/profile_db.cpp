/*
 * Names, checks and locks a learner profile's SQLite database, then registers a one-connection
 * pool for it in the shared SQL registry. open_profile_db runs the steps in order: it checks the
 * name while building the path, takes the lock file, then reuses a live pool or connects a new one
 * with ATTACH turned off. The new pool is connected while the registry's write lock is held.
 * ProfileLocks keeps each lock's descriptor open until it is destroyed, so a locked profile stays
 * claimed until then.
 */
#include "records/profile_db.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "base/text.h"
#include "records/sql_plugin.h"

#include <sqlite3.h>

namespace fenn::profile_db {

namespace fs = std::filesystem;

ProfileLocks::~ProfileLocks() {
  for (auto& [name, fd] : files) ::close(fd);
}

// "year-2" and "default" pass; "Year 2" fails on the capital and the space, and "-a" fails on its
// first character.
bool is_profile_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '-' || name.front() == '_') return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

void check_profile_name(std::string_view name) {
  if (!is_profile_name(name))
    throw std::runtime_error("profile " + fenn::quoted(name) +
                             ": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit");
}

fs::path profile_db_file(const fs::path& data_dir, std::string_view profile) {
  check_profile_name(profile);
  return data_dir / "profiles" / (std::string(profile) + ".sqlite3");
}

std::string database_name(std::string_view profile) { return "sqlite:profiles/" + std::string(profile) + ".sqlite3"; }

void lock_profile(ProfileLocks& locks, const std::string& profile, const fs::path& db_path) {
  std::lock_guard<std::mutex> guard(locks.mutex);
  // A profile this process already holds is not locked again: opening the lock file a second time
  // would give a new descriptor whose flock conflicts with the one held.
  if (locks.files.count(profile)) return;
  std::error_code ec;
  fs::create_directories(db_path.parent_path(), ec);
  if (ec) throw std::runtime_error(err(db_path, ec.message()));
  fs::path lock_path = db_path;
  lock_path += ".lock";
  // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process starts.
  int fd = ::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error(err(lock_path, errno));
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting; only
  // EINTR is retried.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    if (e == EINTR) continue;
    ::close(fd);
    if (e == EWOULDBLOCK)
      throw std::runtime_error("profile-busy: the profile " + fenn::quoted(profile) +
                               " is open in another Fennwold window (" + fenn::path_text(db_path) + ")");
    throw std::runtime_error(err(lock_path, e));
  }
  // The descriptor stays open because closing it would release the lock.
  locks.files.emplace(profile, fd);
}

void remove_profile_files(const fs::path& data_dir, const std::string& profile) {
  if (!is_profile_name(profile)) return;
  fs::path db = profile_db_file(data_dir, profile);
  // Each name is unlinked on its own and failures are ignored, so a missing -wal or -journal file
  // does not stop the others.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path p = db;
    p += suffix;
    ::unlink(p.c_str());
  }
}

void forbid_attach(sqlite3* db) {
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  // A negative new value leaves the limit unchanged and only returns it, so this reads back what
  // the first call set.
  int limit = sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1);
  if (limit != 0) throw std::runtime_error("could not forbid ATTACH (the limit is " + std::to_string(limit) + ")");
}

std::shared_ptr<sql::Pool> connect_profile_pool(const fs::path& db_path) {
  sql::ConnectOptions options;
  options.path = db_path;
  options.after_connect = forbid_attach;
  return sql::Pool::open(options);
}

nlohmann::ordered_json open_profile_db(const fs::path& data_dir, ProfileLocks& locks, sql::Registry& registry,
                                       const std::string& profile) {
  const fs::path db_path = profile_db_file(data_dir, profile);
  lock_profile(locks, profile, db_path);
  const std::string name = database_name(profile);
  nlohmann::ordered_json answer = nlohmann::ordered_json::object();
  answer["db"] = name;
  answer["path"] = fenn::path_text(db_path);

  // The write lock is held through the connect, so two opens of the same profile cannot both find
  // no pool and register two.
  std::unique_lock registration(registry.mutex);
  auto it = registry.pools.find(name);
  // A pool the page closed stays in the map; it is not reused but replaced by a fresh one below.
  if (it != registry.pools.end() && !it->second->closed()) {
    // A page that reloads gets the same connection back, without the
    // transaction its previous life may have left open.
    try {
      it->second->execute("ROLLBACK", nlohmann::ordered_json::array());
    } catch (const std::exception&) {
    }
    return answer;
  }
  std::shared_ptr<sql::Pool> pool;
  try {
    pool = connect_profile_pool(db_path);
  } catch (const std::exception& e) {
    throw std::runtime_error(err(db_path, e.what()));
  }
  registry.pools[name] = std::move(pool);
  return answer;
}

}  // namespace fenn::profile_db
