// The SQL access the reader page has: named SQLite databases, each behind a
// pool of exactly one connection that runs on a worker thread of its own, so
// every statement for one database runs in order on one connection.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace fenn::sql {

using Json = nlohmann::ordered_json;

// A failure of the SQL layer; what() is SQLite's own message.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ConnectOptions {
  std::filesystem::path path;
  int busy_timeout_ms = 5000;
  // Runs on every new connection before it is handed out; a throw discards the
  // connection and the pool tries again with growing pauses until the deadline.
  std::function<void(sqlite3*)> after_connect;
  std::chrono::milliseconds deadline{30000};
  std::chrono::milliseconds acquire_timeout{30000};
  // A statement still running after this long is stopped with an error, so that one query
  // cannot hold the connection.
  std::chrono::milliseconds statement_timeout{10000};
};

// One SQLite connection, used only from its own worker thread.
class Connection {
 public:
  ~Connection();
  // Opens read-write (created when missing) with WAL journaling, synchronous
  // NORMAL, foreign keys on, extension loading off, and in defensive mode with an
  // untrusted schema (no statement can corrupt the file's schema, and functions
  // with side effects do not run from views or triggers). Throws SqlError.
  static std::unique_ptr<Connection> open(const ConnectOptions& options);

  // Runs `work` on the connection's thread and waits for it. Work that waited
  // longer than the acquire time-out to start fails without running.
  void run(std::function<void(sqlite3*)> work);

 private:
  struct Worker;
  explicit Connection(std::unique_ptr<Worker> worker);
  std::unique_ptr<Worker> worker_;
  std::chrono::milliseconds acquire_timeout_{30000};
};

// Runs every statement in `query` with the JSON `values` bound by position.
// Answers [rows changed, last inserted row id].
Json execute(sqlite3* db, const std::string& query, const Json& values);
// Runs the statements and answers their rows as objects keyed by column name.
Json select(sqlite3* db, const std::string& query, const Json& values);

class Pool {
 public:
  // Makes the pool and opens its one connection at once. Throws SqlError.
  static std::shared_ptr<Pool> open(const ConnectOptions& options);

  Json execute(const std::string& query, const Json& values);
  Json select(const std::string& query, const Json& values);
  void run(std::function<void(sqlite3*)> work);
  // Closes the connection; the pool refuses every later call.
  void close();
  bool closed() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<Connection> connection_;
};

// The databases the pages may reach, by name. Only the program registers one
// (the profile database); pages can use and close it, never open another.
class Registry {
 public:
  // The read-write lock: commands read, registration writes.
  std::shared_mutex mutex;
  std::map<std::string, std::shared_ptr<Pool>> pools;  // closed pools stay, marked closed

  Json execute(const std::string& db, const std::string& query, const Json& values);
  Json select(const std::string& db, const std::string& query, const Json& values);
  // Closes the named database, or every one when no name is given.
  Json close(const std::optional<std::string>& db);

 private:
  std::shared_ptr<Pool> open_pool(const std::string& db);
};

}  // namespace fenn::sql
