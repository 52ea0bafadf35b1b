/*
 * Exercises the SQLite Registry and Pool behind the SQL plugin: how a profile's connection is set
 * up, which statements it refuses, how values are bound, statement timeouts, reopening and use
 * from many threads. The Profile fixture opens profiles in a temp folder through open_profile_db,
 * which takes the lock and registers a pool under the profile's handle, and then sends statements
 * by that handle. The Pool tests build a Pool straight from ConnectOptions to check the
 * per-statement timeout, the open deadline with its retries and the after_connect hook. Errors are
 * checked by the message text that failure gives for a throwing call.
 */
#include "records/sql_plugin.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "base/testing/temp_dir.h"
#include "records/profile_db.h"

namespace fenn::sql {
namespace {

using fenn::testing::failure;
using fenn::testing::slurp;
using fenn::testing::TempDir;
using profile_db::open_profile_db;
using profile_db::ProfileLocks;

struct Profile : ::testing::Test {
  TempDir dir;
  ProfileLocks locks;
  Registry registry;
  const std::string db = "sqlite:profiles/default.sqlite3";
  // The default profile matches the handle in db.
  Json open(const std::string& profile = "default") { return open_profile_db(dir.path(), locks, registry, profile); }
  // Expects exactly one row; if there is none it returns a null Json, so the indexing that follows
  // does not read past the end.
  Json one(const std::string& sql, Json values = Json::array()) {
    Json rows = registry.select(db, sql, values);
    EXPECT_EQ(rows.size(), 1u) << sql;
    return rows.empty() ? Json() : rows[0];
  }
};

TEST_F(Profile, OpenAnswersHandleAndConfiguresTheConnection) {
  Json answer = open();
  EXPECT_EQ(answer.dump(), Json({{"db", db}, {"path", (dir / "profiles/default.sqlite3").string()}}).dump());
  EXPECT_TRUE(std::filesystem::exists(dir / "profiles/default.sqlite3.lock"));
  EXPECT_TRUE(std::filesystem::exists(dir / "profiles/default.sqlite3"));
  // WAL journal, synchronous 1 (NORMAL), foreign keys on and a 5000 ms busy timeout, all set when
  // the profile is opened.
  EXPECT_EQ(one("PRAGMA journal_mode")["journal_mode"], "wal");
  EXPECT_EQ(one("PRAGMA synchronous")["synchronous"], 1);
  EXPECT_EQ(one("PRAGMA foreign_keys")["foreign_keys"], 1);
  EXPECT_EQ(one("PRAGMA busy_timeout")["timeout"], 5000);
  std::string header = slurp(dir / "profiles/default.sqlite3");
  ASSERT_GE(header.size(), 20u);
  // Bytes 18 and 19 of an SQLite file header hold the write and read format versions, and 2 marks
  // WAL.
  EXPECT_EQ(header[18], 2);  // WAL write version in the file header
  EXPECT_EQ(header[19], 2);
}

TEST_F(Profile, AttachFailsAndCreatesNoFile) {
  open();
  // The ATTACH limit is zero, so the statement fails under execute and select alike, both with a
  // bound path and with a literal one.
  for (auto run : {&Registry::execute, &Registry::select}) {
    std::string message = failure(
        [&] { (registry.*run)(db, "ATTACH DATABASE ? AS other", Json::array({(dir / "other.sqlite3").string()})); });
    EXPECT_NE(message.find("too many attached databases"), std::string::npos) << message;
  }
  EXPECT_NE(failure([&] {
              registry.execute(db, "ATTACH '" + (dir / "x.db").string() + "' AS x", Json::array());
            }).find("too many attached databases"),
            std::string::npos);
  // No file is created, because the refusal comes before SQLite would open the target.
  EXPECT_FALSE(std::filesystem::exists(dir / "other.sqlite3"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.db"));
  // No extension can be loaded either.
  EXPECT_FALSE(failure([&] { registry.select(db, "SELECT load_extension('/lib/x')", Json::array()); }).empty());
}

// trusted_schema is 0, and the reopen at the end shows the schema still parses after the failed
// edit.
TEST_F(Profile, NoStatementCanCorruptTheSchemaAndTheProfileOpensAgain) {
  open();
  registry.execute(db, "CREATE TABLE t (x)", Json::array());
  EXPECT_EQ(one("PRAGMA trusted_schema")["trusted_schema"], 0);
  // Defensive mode: writable_schema is ignored, so the schema table stays read-only.
  registry.execute(db, "PRAGMA writable_schema = ON", Json::array());
  EXPECT_NE(failure([&] {
              registry.execute(db, "UPDATE sqlite_master SET sql = 'CREATE TABLE t (' WHERE name = 't'", Json::array());
            }).find("may not be modified"),
            std::string::npos);
  registry.close(db);
  open();
  EXPECT_EQ(registry.select(db, "SELECT name FROM sqlite_master", Json::array()), Json::parse(R"([{"name":"t"}])"));
}

TEST(Pool, AStatementRunningPastItsTimeIsStoppedAndTheConnectionServesTheNext) {
  TempDir dir;
  ConnectOptions options;
  options.path = dir / "slow.sqlite3";
  // The limit applies to each statement on its own, not to a whole call.
  options.statement_timeout = std::chrono::milliseconds(1000);
  auto pool = Pool::open(options);
  // This recursive query never ends on its own; only the timeout stops it.
  const std::string endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(failure([&] { pool->select(endless, Json::array()); }),
            "the statement ran longer than 1000 ms and was stopped");
  // Ten seconds leaves ample room over the one-second limit while still catching a timeout that
  // never fires.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // After a statement is stopped, the same pool answers the next statement normally.
  EXPECT_EQ(pool->select("SELECT 1 AS one", Json::array()), Json::parse(R"([{"one":1}])"));
  // The time is each statement's own: many quick statements in one call, longer together than the
  // limit, are not stopped. Each is kept far below the limit so a loaded machine cannot stretch one
  // of them past it, and their number is measured on this machine so that together they take about
  // three times the limit, however fast it is.
  const std::string quick =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 2000) SELECT count(*) FROM n;";
  const auto repeated = [&](long count) {
    std::string statements;
    for (long i = 0; i < count; ++i) statements += quick;
    return statements;
  };
  const long probe_count = 200;
  const auto probe_started = std::chrono::steady_clock::now();
  pool->execute(repeated(probe_count), Json::array());
  // Clamped to at least 1 µs so the division below cannot be by zero.
  const auto probe_us = std::max<long>(
      1,
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - probe_started).count());
  // Scales the probe to about 3 seconds: if 200 statements took 100,000 µs, count = 200 ×
  // 3,000,000 / 100,000 = 6000; the result is then kept within 2000 to 40000.
  const long count = std::clamp<long>(probe_count * 3'000'000 / probe_us, 2000, 40000);
  const auto many_started = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(pool->execute(repeated(count), Json::array()));
  // The batch as a whole ran past the limit, which shows the time is counted per statement.
  EXPECT_GT(std::chrono::steady_clock::now() - many_started, std::chrono::milliseconds(1000)) << count << " statements";
}

TEST_F(Profile, ValuesAreBoundNeverSpliced) {
  open();
  registry.execute(db,
                   "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, n, r REAL, b BLOB);"
                   "CREATE TABLE u (x);",
                   Json::array());
  // Spliced into the SQL, this would close the string and drop u; bound, it is stored as plain
  // text.
  const std::string hostile = "x'); DROP TABLE u; --";
  Json answer = registry.execute(db, "INSERT INTO t (s, n, r) VALUES (?, ?, ?)", Json::array({hostile, 42, 1.5}));
  EXPECT_EQ(answer, Json::array({1, 1}));
  // Named $ parameters are filled in order from the array; true is stored as 1, and -7 in the REAL
  // column comes back as -7.0.
  answer = registry.execute(db, "INSERT INTO t (s, n, r) VALUES ($s, $n, $r)", Json::array({nullptr, true, -7}));
  EXPECT_EQ(answer, Json::array({1, 2}));
  // A blob is answered as an array of byte values, so x'00ff' reads back as [0,255].
  registry.execute(db, "UPDATE t SET b = x'00ff' WHERE id = 1", Json::array());

  Json rows =
      registry.select(db, "SELECT id, s, n, r, b FROM t WHERE s = ? OR s IS NULL ORDER BY id", Json::array({hostile}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].dump(), R"({"id":1,"s":"x'); DROP TABLE u; --","n":42,"r":1.5,"b":[0,255]})");
  EXPECT_EQ(rows[1].dump(), R"({"id":2,"s":null,"n":1,"r":-7.0,"b":null})");
  EXPECT_EQ(registry.select(db, "SELECT count(*) AS c FROM u", Json::array())[0]["c"], 0);  // u survived

  // A count that differs from the query's parameters is refused in both directions, and no row is
  // written.
  EXPECT_EQ(failure([&] { registry.execute(db, "INSERT INTO u VALUES (?)", Json::array()); }),
            "the query has 1 parameters but 0 values were given");
  EXPECT_EQ(failure([&] {
              registry.execute(db, "INSERT INTO u VALUES (?)", Json::array({1, 2}));
            }),
            "the query has 1 parameters but 2 values were given");
  EXPECT_EQ(registry.select(db, "SELECT count(*) AS c FROM u", Json::array())[0]["c"], 0);
  // Changes count only rows that statements changed, not schema work after them.
  EXPECT_EQ(registry.execute(db, "DELETE FROM t; CREATE TABLE v (y)", Json::array())[0], 2);
  EXPECT_EQ(registry.execute(db, "CREATE TABLE w (z)", Json::array())[0], 0);
  EXPECT_NE(failure([&] { registry.select(db, "SELECT * FROM nowhere", Json::array()); }).find("no such table"),
            std::string::npos);
}

// The count is checked before the first statement runs, whatever text follows it, including an
// unterminated comment; with the right count each form inserts one row.
TEST_F(Profile, WrongValueCountIsRefusedBeforeTheStatementRunsWhateverFollowsIt) {
  open();
  registry.execute(db, "CREATE TABLE u (x)", Json::array());
  for (std::string tail : {"", ";", " -- a note", "; -- a note\n", " /* a note */ ;", " /* unterminated"}) {
    EXPECT_EQ(failure([&] {
                registry.execute(db, "INSERT INTO u VALUES (?)" + tail, Json::array({1, 2}));
              }),
              "the query has 1 parameters but 2 values were given")
        << tail;
    EXPECT_EQ(one("SELECT count(*) AS c FROM u")["c"], 0) << tail;
    EXPECT_EQ(registry.execute(db, "INSERT INTO u VALUES (?)" + tail, Json::array({1}))[0], 1) << tail;
    registry.execute(db, "DELETE FROM u", Json::array());
  }
}

TEST_F(Profile, SecondOpenReusesTheConnectionAfterRollingBack) {
  open();
  registry.execute(db, "CREATE TABLE t (x)", Json::array());
  registry.execute(db, "BEGIN", Json::array());
  registry.execute(db, "INSERT INTO t VALUES (1)", Json::array());
  // Opening a profile that is already open reuses its pool and rolls back the pending transaction,
  // so the uncommitted row is gone.
  Json again = open();
  EXPECT_EQ(again["db"], db);
  EXPECT_EQ(one("SELECT count(*) AS c FROM t")["c"], 0);
  // No transaction is open any more: a fresh BEGIN works.
  registry.execute(db, "BEGIN", Json::array());
  registry.execute(db, "COMMIT", Json::array());
  EXPECT_EQ(registry.pools.size(), 1u);
}

TEST_F(Profile, ClosedDatabaseRefusesUntilOpenedAgain) {
  open();
  registry.execute(db, "CREATE TABLE t (x)", Json::array());
  registry.execute(db, "INSERT INTO t VALUES (1)", Json::array());
  // close keeps the pool in the registry marked closed, which is why the size stays 1 and the
  // error says "is closed".
  EXPECT_EQ(registry.close(db), true);
  EXPECT_EQ(failure([&] { registry.select(db, "SELECT 1", Json::array()); }),
            "the database \"sqlite:profiles/default.sqlite3\" is closed");
  EXPECT_EQ(registry.pools.size(), 1u);
  open();
  // Reopening uses the same file, so the committed row is still there.
  EXPECT_EQ(one("SELECT count(*) AS c FROM t")["c"], 1);
  EXPECT_EQ(failure([&] { registry.select("sqlite:other.db", "SELECT 1", Json::array()); }),
            "the database \"sqlite:other.db\" is not open");
}

TEST_F(Profile, BadNameAndBusyProfile) {
  // A bad name is refused before any work: no pool is registered and no profiles folder is made.
  EXPECT_EQ(failure([&] { open("Default"); }),
            "profile \"Default\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit");
  EXPECT_TRUE(registry.pools.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "profiles"));

  open();
  // The child has its own locks and registry; it exits 0 only if it gets the exact busy message
  // and registered nothing.
  pid_t pid = ::fork();
  if (pid == 0) {
    ProfileLocks other_locks;
    Registry other;
    try {
      open_profile_db(dir.path(), other_locks, other, "default");
      ::_exit(1);
    } catch (const std::exception& e) {
      std::string expected = "profile-busy: the profile \"default\" is open in another Fennwold window (" +
                             (dir / "profiles/default.sqlite3").string() + ")";
      ::_exit(std::string(e.what()) == expected && other.pools.empty() ? 0 : 2);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NO_THROW(one("SELECT 1 AS one"));  // this process keeps its connection and lock
}

TEST_F(Profile, UnopenableDatabaseNamesPathAndSqlError) {
  // A folder in place of the database file makes SQLite fail to open it.
  std::filesystem::create_directories(dir / "profiles" / "default.sqlite3");  // a folder, not a file
  std::string message = failure([&] { open(); });
  // The message starts with the database path and ": ", and nothing is registered.
  EXPECT_EQ(message.rfind((dir / "profiles/default.sqlite3").string() + ": ", 0), 0u) << message;
  EXPECT_TRUE(registry.pools.empty());
}

TEST_F(Profile, StatementsFromManyThreadsRunInOrderOnOneConnection) {
  open();
  registry.execute(db, "CREATE TABLE t (x INTEGER)", Json::array());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // 4 threads each insert 50 rows, so 200 rows show that no insert was lost.
      for (int i = 0; i < 50; ++i) registry.execute(db, "INSERT INTO t VALUES (?)", Json::array({t * 100 + i}));
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(one("SELECT count(*) AS c FROM t")["c"], 200);
  // Savepoints nest on the one connection across calls.
  registry.execute(db, "SAVEPOINT a", Json::array());
  registry.execute(db, "SAVEPOINT b", Json::array());
  registry.execute(db, "DELETE FROM t", Json::array());
  registry.execute(db, "ROLLBACK TO b", Json::array());
  registry.execute(db, "RELEASE a", Json::array());
  EXPECT_EQ(one("SELECT count(*) AS c FROM t")["c"], 200);
}

TEST(Pool, FailingAfterConnectStepTimesOut) {
  TempDir dir;
  ConnectOptions options;
  options.path = dir / "x.sqlite3";
  options.deadline = std::chrono::milliseconds(600);
  int attempts = 0;
  // The hook throws on every connection, so each attempt fails until the 600 ms deadline.
  options.after_connect = [&](sqlite3*) {
    ++attempts;
    throw std::runtime_error("could not forbid ATTACH (the limit is 10)");
  };
  // After the deadline the error names the timeout and ends with the last attempt's message.
  EXPECT_EQ(failure([&] { Pool::open(options); }),
            "timed out while opening the database: could not forbid ATTACH (the limit is 10)");
  // It retried: a loaded machine may fit only two tries into the deadline.
  EXPECT_GE(attempts, 2);
}

TEST(Pool, ForbidAttachSetsTheLimitToZero) {
  TempDir dir;
  ConnectOptions options;
  options.path = dir / "y.sqlite3";
  int seen = -1;
  options.after_connect = [&](sqlite3* db) {
    profile_db::forbid_attach(db);
    // Passing -1 to sqlite3_limit reads the current limit without changing it.
    seen = sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1);
  };
  auto pool = Pool::open(options);
  EXPECT_EQ(seen, 0);
}

}  // namespace
}  // namespace fenn::sql
