/*
 * Drives the profile-database, SQL plugin and backup commands through the same request routing the
 * shell uses, so argument parsing, the ACL check per window label and raw-body handling are all
 * exercised together. table_of builds a command table from two lists, the app's own commands and
 * the plugin:sql commands, each tied to state the fixture also holds. Every fixture gets a fresh
 * Registry and Backups but shares one data folder per process, because data_home sets
 * XDG_DATA_HOME only once. Each request goes through send, which blocks on a promise until the
 * reply callback delivers the Outcome.
 */
#include "records/handlers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "base/testing/temp_dir.h"
#include "config/context.h"
#include "records/backups.h"
#include "records/profile_db.h"
#include "records/sql_plugin.h"
#include "shell/app.h"
#include "shell/dispatch.h"

namespace fenn::sql {
namespace {

using shell::Mode;
using shell::Outcome;

// The open_profile_db handler needs two pieces of state, so it is a lambda that captures both
// shared_ptrs by value and keeps the lock set and registry alive as long as the table holds it;
// the other handlers are bound to one piece of state each with bind_state.
shell::CommandTable table_of(const std::shared_ptr<profile_db::ProfileLocks>& locks,
                             const std::shared_ptr<Registry>& databases,
                             const std::shared_ptr<records::Backups>& backups) {
  using shell::bind_state;
  return {{{"open_profile_db", Mode::Async,
            [locks, databases](shell::Call& call) {
              return profile_db::open_profile_db_command(*locks, *databases, call);
            }},
           {"backup_folder", Mode::Async, bind_state(backups, records::backup_folder_command)},
           {"backup_write", Mode::Async, bind_state(backups, records::backup_write_command)},
           {"backup_stop", Mode::Async, bind_state(backups, records::backup_stop_command)}},
          {
              {"plugin:sql|execute", Mode::Async, bind_state(databases, execute_command)},
              {"plugin:sql|select", Mode::Async, bind_state(databases, select_command)},
              {"plugin:sql|close", Mode::Async, bind_state(databases, close_command)},
          }};
}

// The data folder comes from XDG_DATA_HOME, read once per process.
const fenn::testing::TempDir& data_home() {
  static fenn::testing::TempDir dir;
  // The comma expression runs setenv and yields true, so the call can initialise a static; it
  // therefore runs only on the first call, and later calls return the same folder.
  static bool set = (::setenv("XDG_DATA_HOME", dir.path().c_str(), 1), true);
  (void)set;
  return dir;
}

struct Commands : ::testing::Test {
  // Declared before app, and members are initialised in declaration order, so XDG_DATA_HOME is
  // already set when the App below is built.
  const fenn::testing::TempDir& home = data_home();
  std::shared_ptr<Registry> databases = std::make_shared<Registry>();
  fenn::testing::TempDir backup_dir;
  // Backup settings go to a folder of this test's own, unlike the data home, which all tests
  // share.
  std::shared_ptr<records::Backups> backups = std::make_shared<records::Backups>(backup_dir / "backup.json");
  // The lock set is created here and reachable afterwards only through the table's handler.
  shell::CommandTable table = table_of(std::make_shared<profile_db::ProfileLocks>(), databases, backups);
  // The app_id becomes the subfolder of the data home, so a profile "learner" opens at
  // <home>/fennwold.test/profiles/learner.sqlite3.
  shell::App app{config::AppContext{.app_id = "fennwold.test"}, &table, false};
  // The label defaults to "main"; tests pass "source-a" to see the ACL refuse a command for that
  // window.
  Outcome call(const std::string& name, Json args, const std::string& label = "main") {
    shell::Request r;
    r.name = name;
    r.label = label;
    r.args = std::move(args);
    return send(std::move(r));
  }
  // A raw request carries its bytes in body and its metadata in headers, the way a page's binary
  // POST does.
  Outcome send_raw(const std::string& name, const std::string& body, RequestHeaders headers) {
    shell::Request r;
    r.name = name;
    r.label = "main";
    r.raw = true;
    r.body.assign(body.begin(), body.end());
    r.headers = std::move(headers);
    return send(std::move(r));
  }
  // route_request answers through the Reply callback, which fulfils the promise; the wait turns a
  // command that never answers within 40 seconds into an error Outcome instead of a hung test.
  Outcome send(shell::Request r) {
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    shell::route_request(app, table, std::move(r), shell::Reply([&](Outcome o) { promise.set_value(std::move(o)); }),
                         true);
    if (future.wait_for(std::chrono::seconds(40)) != std::future_status::ready) return Outcome::of_error("(no answer)");
    return future.get();
  }
};

TEST_F(Commands, OpenThenUseTheDatabaseByItsName) {
  Outcome opened = call("open_profile_db", {{"profile", "learner"}});
  ASSERT_EQ(opened.kind, Outcome::Kind::Json) << opened.error;
  // The handle is "sqlite:" plus the database path relative to the data folder.
  const std::string db = "sqlite:profiles/learner.sqlite3";
  EXPECT_EQ(opened.value.dump(),
            Json({{"db", db}, {"path", (home.path() / "fennwold.test/profiles/learner.sqlite3").string()}}).dump());
  // execute answers a pair whose first element counts the changed rows; the second rises with each
  // insert, 1 after the first row and 2 after the second.
  EXPECT_EQ(
      call("plugin:sql|execute", {{"db", db}, {"query", "CREATE TABLE t (x TEXT)"}, {"values", Json::array()}}).value,
      Json::array({0, 0}));
  // The driver's exec sends no values at all.
  EXPECT_EQ(call("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t VALUES ('a')"}}).value,
            Json::array({1, 1}));
  EXPECT_EQ(call("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t VALUES (?)"}, {"values", {"b"}}}).value,
            Json::array({1, 2}));
  Outcome rows =
      call("plugin:sql|select", {{"db", db}, {"query", "SELECT x FROM t ORDER BY x"}, {"values", Json::array()}});
  EXPECT_EQ(rows.value.dump(), R"([{"x":"a"},{"x":"b"}])");

  // ATTACH must fail, and the named file must not be created by the attempt.
  Outcome attach =
      call("plugin:sql|execute",
           {{"db", db}, {"query", "ATTACH ? AS other"}, {"values", {(home.path() / "stolen.db").string()}}});
  EXPECT_EQ(attach.kind, Outcome::Kind::Error);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "stolen.db"));

  // A closed handle stays known, so select reports "is closed" rather than "is not open"; opening
  // the profile again restores access, and the two rows are still there.
  EXPECT_EQ(call("plugin:sql|close", {{"db", db}}).value, true);
  EXPECT_EQ(call("plugin:sql|select", {{"db", db}, {"query", "SELECT 1"}, {"values", Json::array()}}).error,
            "the database \"sqlite:profiles/learner.sqlite3\" is closed");
  EXPECT_EQ(call("open_profile_db", {{"profile", "learner"}}).kind, Outcome::Kind::Json);
  EXPECT_EQ(call("plugin:sql|select", {{"db", db}, {"query", "SELECT count(*) AS n FROM t"}, {"values", Json::array()}})
                .value.dump(),
            R"([{"n":2}])");
}

TEST_F(Commands, RefusalsAndPermissions) {
  EXPECT_EQ(call("open_profile_db", {{"profile", "my book"}}).error,
            "profile \"my book\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit");
  // The window label "source-a" may not call open_profile_db, whatever the arguments.
  EXPECT_EQ(call("open_profile_db", {{"profile", "x"}}, "source-a").error,
            "Command open_profile_db not allowed by ACL");
  EXPECT_EQ(call("plugin:sql|select", {{"db", "sqlite:x"}, {"query", "SELECT 1"}}, "source-a").error,
            "Command plugin:sql|select not allowed by ACL");
  // plugin:sql|load is refused by the ACL even from the main window.
  EXPECT_EQ(call("plugin:sql|load", {{"db", "sqlite:/etc/passwd"}}).error,
            "Command plugin:sql|load not allowed by ACL");
  // A handle that was never opened is refused by name.
  EXPECT_EQ(call("plugin:sql|select", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}}).error,
            "the database \"sqlite:other.db\" is not open");
}

TEST_F(Commands, BackupCommandsTakeTheProfileFromTheArgumentsOrTheNameHeader) {
  const auto& dir = backup_dir;
  std::filesystem::create_directory(dir / "year-2 folder");
  // Only year-2 gets a folder, so "default" has none below.
  backups->set("year-2", dir / "year-2 folder");

  // A profile without a folder answers null.
  EXPECT_EQ(call("backup_folder", {{"profile", "default"}}).value, nullptr);
  // The file name is built from the profile name.
  EXPECT_EQ(call("backup_folder", {{"profile", "year-2"}}).value["file"], "fennwold-progress-year-2.json");
  const std::string body = R"({"format":"fennwold-profile","version":4})";
  // The fenn-name header is percent-encoded: "year%2D2" decodes to "year-2", the profile whose
  // folder is set.
  Outcome written = send_raw("backup_write", body, {{"fenn-name", "year%2D2"}});
  ASSERT_EQ(written.kind, Outcome::Kind::Json) << written.error;
  EXPECT_TRUE(written.value["writtenAt"].is_number());
  EXPECT_EQ(fenn::testing::slurp(dir / "year-2 folder" / "fennwold-progress-year-2.json"), body);
  // No name header counts as the empty profile name.
  EXPECT_EQ(send_raw("backup_write", body, {}).error,
            "profile \"\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit");
  // backup_write takes its bytes only as a raw body, so a JSON call is refused.
  EXPECT_EQ(call("backup_write", {{"profile", "year-2"}}).error,
            "send the bytes as the raw body (a Uint8Array), not as JSON");
  // Stopping clears the folder, so backup_folder answers null again.
  EXPECT_EQ(call("backup_stop", {{"profile", "year-2"}}).value, nullptr);
  EXPECT_EQ(call("backup_folder", {{"profile", "year-2"}}).value, nullptr);
  EXPECT_EQ(call("backup_stop", {{"profile", "x"}}, "source-a").error, "Command backup_stop not allowed by ACL");
}

}  // namespace
}  // namespace fenn::sql
