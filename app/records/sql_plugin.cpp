/*
 * Runs the page's SQL on SQLite connections that each own a worker thread: callers queue a job and
 * wait on its future, and the worker runs jobs one after another with the connection's handle. A
 * job that waited past the acquire time-out fails unrun, and a progress handler interrupts a
 * statement still running past its deadline, kept in thread-local state shared by the worker and
 * run_all. execute and select split a query into statements, bind JSON values by position and turn
 * rows into JSON. Pool holds one connection that close() drops, and Registry finds pools by name
 * under a shared lock.
 */
#include "records/sql_plugin.h"

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <thread>

#include "base/text.h"

namespace fenn::sql {

using Clock = std::chrono::steady_clock;

namespace {

// Each connection's statements run on its own worker thread: the limits of the statement
// running now are that thread's.
thread_local std::chrono::milliseconds t_statement_timeout{10000};
// max() means no deadline: past_deadline can only stop a statement between run_all setting a real
// deadline and resetting it.
thread_local Clock::time_point t_statement_deadline = Clock::time_point::max();

// SQLite's progress callback: a non-zero answer interrupts the statement.
int past_deadline(void*) { return Clock::now() > t_statement_deadline ? 1 : 0; }

}  // namespace

struct Connection::Worker {
  struct Job {
    std::function<void(sqlite3*)> work;
    std::promise<void> done;
    Clock::time_point queued;
  };

  sqlite3* db = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<Job>> jobs;
  bool stopping = false;
  // Measured from Job::queued to the moment the worker takes the job, not to when it ends.
  std::chrono::milliseconds acquire_timeout{30000};
  std::chrono::milliseconds statement_timeout{10000};
  std::thread thread;

  void loop() {
    // Copies the connection's limit into this thread's variable, which run_all reads when it sets
    // each statement's deadline.
    t_statement_timeout = statement_timeout;
    while (true) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        // Reached only when stopping with an empty queue, so jobs queued before the stop still run
        // before the handle is closed.
        if (jobs.empty()) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Example: with a 30000 ms acquire time-out, a job queued behind a statement that held the
      // thread for 31 s fails here without touching the database.
      if (Clock::now() - job->queued > acquire_timeout) {
        job->done.set_exception(std::make_exception_ptr(SqlError("timed out waiting for the database connection")));
        continue;
      }
      // Cleared before each job so a deadline left by an earlier job cannot interrupt this one.
      t_statement_deadline = Clock::time_point::max();
      try {
        job->work(db);
        job->done.set_value();
      } catch (...) {
        job->done.set_exception(std::current_exception());
      }
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
};

Connection::Connection(std::unique_ptr<Worker> worker) : worker_(std::move(worker)) {}

Connection::~Connection() {
  if (!worker_) return;
  {
    std::lock_guard lock(worker_->mutex);
    worker_->stopping = true;
  }
  worker_->wake.notify_all();
  // join returns only after the loop has run every queued job and closed the handle.
  if (worker_->thread.joinable()) worker_->thread.join();
}

void Connection::run(std::function<void(sqlite3*)> work) {
  auto job = std::make_shared<Worker::Job>();
  job->work = std::move(work);
  job->queued = Clock::now();
  auto done = job->done.get_future();
  {
    std::lock_guard lock(worker_->mutex);
    // Once stopping is set no job is accepted, so nothing can be queued after the loop's final
    // check.
    if (worker_->stopping) throw SqlError("the database is closed");
    worker_->jobs.push_back(std::move(job));
  }
  worker_->wake.notify_one();
  // get rethrows whatever the job threw on the worker, so SQL errors reach the calling thread.
  done.get();
}

namespace {

[[noreturn]] void fail_db(sqlite3* db) { throw SqlError(sqlite3_errmsg(db)); }

void exec_plain(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail_db(db);
}

sqlite3* open_handle(const ConnectOptions& options) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own per-connection locking; the handle is used by one thread at a time,
  // the opening thread first and then the worker.
  int rc = sqlite3_open_v2(options.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still return a handle carrying the message; without one only the result
    // code can be described.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw SqlError(message);
  }
  try {
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    int on = 0;
    // on receives the setting after the call, so reading it back catches a request the library did
    // not apply.
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &on) != SQLITE_OK || on != 1)
      throw SqlError("could not turn on SQLite's defensive mode");
    int trusted = 1;
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted) != SQLITE_OK || trusted != 0)
      throw SqlError("could not turn off SQLite's trusted schema");
    // past_deadline is called every 1000 virtual machine instructions, which is how the statement
    // time-out takes effect.
    sqlite3_progress_handler(db, 1000, past_deadline, nullptr);
    sqlite3_busy_timeout(db, options.busy_timeout_ms);
    exec_plain(db, "PRAGMA journal_mode = WAL");
    exec_plain(db, "PRAGMA synchronous = NORMAL");
    exec_plain(db, "PRAGMA foreign_keys = ON");
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  return db;
}

void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const Json& value) {
  int rc;
  if (value.is_null()) {
    rc = sqlite3_bind_null(stmt, index);
  } else if (value.is_boolean()) {
    rc = sqlite3_bind_int(stmt, index, value.get<bool>() ? 1 : 0);
  } else if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    // Example: 18446744073709551615 is above INT64_MAX and binds as a double, losing its exact
    // value; 5 binds as an integer.
    rc = v <= static_cast<std::uint64_t>(INT64_MAX) ? sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(v))
                                                    : sqlite3_bind_double(stmt, index, static_cast<double>(v));
  } else if (value.is_number_integer()) {
    rc = sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
  } else if (value.is_number_float()) {
    rc = sqlite3_bind_double(stmt, index, value.get<double>());
  } else if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    // Arrays and objects are bound as their JSON text.
    std::string s = value.dump();
    rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) fail_db(db);
}

Json column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      // sqlite3_column_bytes is read after sqlite3_column_text so the length matches the text as
      // converted.
      return fenn::utf8_lossy(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
      Json bytes = Json::array();
      // A blob becomes a JSON array of byte values: bytes 0x01 0xff give [1, 255].
      for (int k = 0, n = sqlite3_column_bytes(stmt, i); k < n; ++k) bytes.push_back(data[k]);
      return bytes;
    }
    default:
      return nullptr;
  }
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Whether what is left of a query holds no further statement: only blanks,
// semicolons and comments, up to the end or a NUL.
bool only_blank(const char* s) {
  while (*s) {
    if (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == ';') {
      ++s;
    } else if (s[0] == '-' && s[1] == '-') {
      while (*s && *s != '\n') ++s;
    } else if (s[0] == '/' && s[1] == '*') {
      // An unterminated block comment runs to the end and counts as blank.
      s += 2;
      while (*s && !(s[0] == '*' && s[1] == '/')) ++s;
      if (*s) s += 2;
    } else {
      return false;
    }
  }
  return true;
}

// Runs every statement of the text in turn; each takes as many of the values
// as it has parameters. Rows go to `rows` when given.
void run_all(sqlite3* db, const std::string& query, const Json& values, Json* rows, std::int64_t& changed) {
  if (!values.is_null() && !values.is_array()) throw SqlError("the values must be a list");
  const std::size_t given = values.is_array() ? values.size() : 0;
  std::size_t used = 0;
  const char* tail = query.c_str();
  const char* end = tail + query.size();
  while (tail < end && !only_blank(tail)) {
    Statement s;
    const char* next = nullptr;
    // next is where SQLite stopped reading, so each pass advances by one statement.
    if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &s.stmt, &next) != SQLITE_OK) fail_db(db);
    tail = next;
    if (!s.stmt) continue;  // a comment or an empty statement
    int count = sqlite3_bind_parameter_count(s.stmt);
    // The last real statement must use up exactly the remaining values. Example: "INSERT INTO t
    // VALUES (?); INSERT INTO t VALUES (?, ?)" with [1, 2, 3]: the first needs 1 of 3, the second,
    // being last, brings the total to 3 and matches; [1, 2, 3, 4] fails there.
    bool last = tail >= end || only_blank(tail);
    std::size_t need = used + static_cast<std::size_t>(count);
    if (need > given || (last && need != given))
      throw SqlError("the query has " + std::to_string(need) + " parameters but " + std::to_string(given) +
                     " values were given");
    for (int i = 1; i <= count; ++i) bind_value(db, s.stmt, i, values[used++]);
    const auto before = sqlite3_total_changes64(db);
    const int columns = sqlite3_column_count(s.stmt);
    // Each statement gets its own full time-out, so a query of several statements can run longer
    // than one time-out in total.
    t_statement_deadline = Clock::now() + t_statement_timeout;
    while (true) {
      int rc = sqlite3_step(s.stmt);
      if (rc == SQLITE_DONE) break;
      if (rc == SQLITE_INTERRUPT) {
        // Reset so later work on this thread is not interrupted by the expired deadline.
        t_statement_deadline = Clock::time_point::max();
        throw SqlError("the statement ran longer than " + std::to_string(t_statement_timeout.count()) +
                       " ms and was stopped");
      }
      if (rc != SQLITE_ROW) fail_db(db);
      if (!rows) continue;
      Json row = Json::object();
      // Duplicate column names collapse into one key holding the later column's value.
      for (int i = 0; i < columns; ++i) row[sqlite3_column_name(s.stmt, i)] = column_value(s.stmt, i);
      rows->push_back(std::move(row));
    }
    t_statement_deadline = Clock::time_point::max();
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE, so without the
    // total-changes check a following CREATE TABLE would add that count again.
    if (!sqlite3_stmt_readonly(s.stmt) && sqlite3_total_changes64(db) != before) changed += sqlite3_changes64(db);
  }
  // Catches values left over when no statement with parameters ran, such as a blank query given
  // [1].
  if (used != given)
    throw SqlError("the query has " + std::to_string(used) + " parameters but " + std::to_string(given) +
                   " values were given");
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const ConnectOptions& options) {
  const auto deadline = Clock::now() + options.deadline;
  // Pauses double from 10 ms up to 1000 ms: 10, 20, 40, … 640, then 1000 ms each time.
  auto pause = std::chrono::milliseconds(10);
  std::string last_problem;
  while (true) {
    // open_handle's failures are not caught here and end the call; only failures in after_connect
    // and the worker setup are retried.
    sqlite3* db = open_handle(options);  // a database that cannot be opened fails at once
    try {
      if (options.after_connect) options.after_connect(db);
      auto worker = std::make_unique<Worker>();
      worker->db = db;
      worker->acquire_timeout = options.acquire_timeout;
      worker->statement_timeout = options.statement_timeout;
      Worker* w = worker.get();
      worker->thread = std::thread([w] { w->loop(); });
      return std::unique_ptr<Connection>(new Connection(std::move(worker)));
    } catch (const std::exception& e) {
      sqlite3_close_v2(db);
      last_problem = e.what();
    }
    // Gives up before a pause that would end past the deadline, reporting the last failure's
    // message.
    if (Clock::now() + pause > deadline) throw SqlError("timed out while opening the database: " + last_problem);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
  }
}

Json execute(sqlite3* db, const std::string& query, const Json& values) {
  std::int64_t changed = 0;
  run_all(db, query, values, nullptr, changed);
  // The row id is the connection's last successful insert, which can come from an earlier call
  // when this query inserts nothing.
  return Json::array({changed, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db))});
}

Json select(sqlite3* db, const std::string& query, const Json& values) {
  std::int64_t changed = 0;
  Json rows = Json::array();
  run_all(db, query, values, &rows, changed);
  return rows;
}

std::shared_ptr<Pool> Pool::open(const ConnectOptions& options) {
  auto pool = std::make_shared<Pool>();
  pool->connection_ = Connection::open(options);
  // Acquire the connection once and hand it back, as a new pool does.
  pool->connection_->run([](sqlite3*) {});
  return pool;
}

void Pool::run(std::function<void(sqlite3*)> work) {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    // A copy is taken so a close during the work cannot destroy the connection under it.
    connection = connection_;
  }
  if (!connection) throw SqlError("the database is closed");
  connection->run(std::move(work));
}

Json Pool::execute(const std::string& query, const Json& values) {
  Json answer;
  run([&](sqlite3* db) { answer = sql::execute(db, query, values); });
  return answer;
}

Json Pool::select(const std::string& query, const Json& values) {
  Json answer;
  run([&](sqlite3* db) { answer = sql::select(db, query, values); });
  return answer;
}

void Pool::close() {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    // The swapped-out pointer dies when close returns; if it is the last one, the Connection
    // destructor runs then and waits for queued jobs.
    connection.swap(connection_);
  }
  // The connection finishes the statements queued before the close, then ends.
}

bool Pool::closed() const {
  std::lock_guard lock(mutex_);
  return !connection_;
}

std::shared_ptr<Pool> Registry::open_pool(const std::string& db) {
  // The shared lock lets commands run side by side; the returned pointer keeps the pool alive
  // after the lock is released.
  std::shared_lock lock(mutex);
  auto it = pools.find(db);
  if (it == pools.end()) throw SqlError("the database " + fenn::quoted(db) + " is not open");
  if (it->second->closed()) throw SqlError("the database " + fenn::quoted(db) + " is closed");
  return it->second;
}

Json Registry::execute(const std::string& db, const std::string& query, const Json& values) {
  return open_pool(db)->execute(query, values);
}

Json Registry::select(const std::string& db, const std::string& query, const Json& values) {
  return open_pool(db)->select(query, values);
}

Json Registry::close(const std::optional<std::string>& db) {
  // Closing changes only each pool's state under its own mutex, so the map itself is only read
  // here.
  std::shared_lock lock(mutex);
  if (db) {
    auto it = pools.find(*db);
    if (it == pools.end()) throw SqlError("the database " + fenn::quoted(*db) + " is not open");
    // Closing an already closed database succeeds again.
    it->second->close();
  } else {
    for (auto& [name, pool] : pools) pool->close();
  }
  return true;
}

}  // namespace fenn::sql
