/*
 * Tests the record readers against a real profile database built by the learner store's migrations
 * and written through a separate WAL connection. The Readers fixture makes a fresh database for
 * each test. Each test inserts rows through Writer and compares the readers' Json: order, book
 * filtering, storage-class errors, lossy UTF-8, reading beside an open write transaction, and a
 * missing file. The Commands fixture points XDG_DATA_HOME at one shared temporary folder, so the
 * commands find the launch profile's file under it.
 */
#include "selftest/record_readers.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/testing/temp_dir.h"
#include "config/context.h"
#include "shell/app.h"

namespace fenn::self_test {
namespace {

namespace fs = std::filesystem;
using fenn::testing::failure;
using fenn::testing::TempDir;

// An empty profile database made by the learner store's own migrations.
void make_learner_db(const fs::path& file) {
  fs::create_directories(file.parent_path());
  // Both paths are single-quoted for the shell; the script must exit 0 and leave the file behind.
  std::string command = "node '" FENN_SOURCE_DIR "/tools/make-learner-db.mjs' '" + file.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_TRUE(fs::exists(file));
}

// A connection of the page's kind: read-write, WAL, as the profile database is opened.
struct Writer {
  sqlite3* db = nullptr;
  explicit Writer(const fs::path& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // WAL lets a reader see committed rows while this connection holds a write transaction;
    // busy_timeout makes the writer wait for locks instead of failing at once.
    exec("PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000");
  }
  ~Writer() { sqlite3_close_v2(db); }
  void exec(const std::string& sql) {
    char* message = nullptr;
    // On failure the driver's message and the statement are printed; the message is freed whether
    // or not it was set.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << sql;
    sqlite3_free(message);
  }
};

struct Readers : ::testing::Test {
  TempDir dir;
  fs::path file = dir / "profiles/self-test.sqlite3";
  void SetUp() override { make_learner_db(file); }
};

TEST_F(Readers, RecordsOfOneBookInTheirOrder) {
  Writer w(file);
  // Ids out of insertion order; the hints keep insertion (row) order; another book's rows stay out.
  w.exec(
      "INSERT INTO predictions (id, book_id, explore_id, ts, answer) VALUES "
      "(7, 'b', 'later', 20, '1'), (3, 'b', 'earlier', 10, '2'), (5, 'other', 'x', 1, '3');"
      "INSERT INTO hints (book_id, exercise_id, variant, ts, hint, requested) VALUES "
      "('b', 'e2', 0, 30, 1, 0), ('b', 'e1', 0, 9007199254740993, 1, 1), ('b', 'e1', 0, -4, 2, 2),"
      "('b', 'e3', 0, 40, 1, -1), ('other', 'e1', 0, 1, 1, 1)");
  Json expected = Json::parse(R"({"predictions": [{"exploreId": "earlier", "ts": 10}, {"exploreId": "later", "ts": 20}],
    "hints": [{"exerciseId": "e2", "ts": 30, "requested": false},
              {"exerciseId": "e1", "ts": 9007199254740993, "requested": true},
              {"exerciseId": "e1", "ts": -4, "requested": true},
              {"exerciseId": "e3", "ts": 40, "requested": true}]})");
  expected["file"] = file.string();
  EXPECT_EQ(read_records(file, "b"), expected);
}

TEST_F(Readers, AttemptsOfOneBookInIdOrder) {
  Writer w(file);
  w.exec(
      "INSERT INTO attempts (id, book_id, exercise_id, variant, ts, status, parts) VALUES "
      "(2, 'b', 'ex', 2, 1234, 'correct', '[]'), (1, 'b', 'ex', 0, 1000, 'wrong', '[]'),"
      "(3, 'c', 'ex', 1, 5, 'correct', '[]')");
  const std::string f = file.string();
  // Ids were inserted 2 then 1, and the 'c' row belongs to another book, so the answer is id 1
  // then id 2, each naming the file.
  EXPECT_EQ(read_progress(file, "b"), Json::parse(R"([
    {"exerciseId": "ex", "variant": 0, "status": "wrong", "ts": 1000, "file": ")" +
                                                  f + R"("},
    {"exerciseId": "ex", "variant": 2, "status": "correct", "ts": 1234, "file": ")" +
                                                  f + R"("}])"));
}

TEST_F(Readers, ABookWithoutRowsReadsEmpty) {
  Writer w(file);
  w.exec("INSERT INTO attempts (book_id, exercise_id, variant, ts, status, parts) VALUES ('b', 'ex', 0, 1, 'x', '[]')");
  // The id is bound, never spliced into the query, so quoting in it matches nothing.
  for (const std::string book : {"none", "b' OR '1'='1", ""}) {
    EXPECT_EQ(read_records(file, book),
              (Json{{"predictions", Json::array()}, {"hints", Json::array()}, {"file", file.string()}}))
        << book;
    EXPECT_EQ(read_progress(file, book), Json::array()) << book;
  }
}

TEST_F(Readers, AValueOfTheWrongKindFailsWithThePath) {
  Writer w(file);
  // 'soon' cannot become an integer, so ts stores it as text; x'00ff' stays a blob in exercise_id.
  // Each reader fails on that row, naming the path and the column.
  w.exec(
      "INSERT INTO hints (book_id, exercise_id, variant, ts, hint, requested) VALUES ('b', 'e', 0, 'soon', 1, 1);"
      "INSERT INTO attempts (book_id, exercise_id, variant, ts, status, parts) VALUES ('b', x'00ff', 0, 1, 'x', '[]')");
  EXPECT_EQ(failure([&] { read_records(file, "b"); }), file.string() + ": column ts holds text, not integer");
  EXPECT_EQ(failure([&] { read_progress(file, "b"); }), file.string() + ": column exercise_id holds blob, not text");
}

TEST_F(Readers, InvalidUtf8InATextIsReplaced) {
  Writer w(file);
  w.exec(
      "INSERT INTO attempts (book_id, exercise_id, variant, ts, status, parts) "
      "VALUES ('b', CAST(x'61ff62' AS TEXT), 0, 1, 'x', '[]')");
  EXPECT_EQ(read_progress(file, "b").at(0).at("exerciseId"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST_F(Readers, ReadsWhatAWriterCommittedWhileItWrites) {
  Writer w(file);
  w.exec(
      "INSERT INTO attempts (book_id, exercise_id, variant, ts, status, parts) VALUES ('b', 'kept', 0, 1, 'x', '[]')");
  // The page's connection holds an open write transaction: the reader neither waits for it
  // nor sees its row.
  w.exec(
      "BEGIN IMMEDIATE; INSERT INTO attempts (book_id, exercise_id, variant, ts, status, parts) "
      "VALUES ('b', 'pending', 0, 2, 'x', '[]')");
  Json rows = read_progress(file, "b");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["exerciseId"], "kept");
  // After the commit a new read opens a new connection and sees both rows.
  w.exec("COMMIT");
  EXPECT_EQ(read_progress(file, "b").size(), 2u);
  // The reader wrote nothing: the writer's transaction could commit, and the schema is untouched.
  w.exec(
      "INSERT INTO attempts (book_id, exercise_id, variant, ts, status, parts) VALUES ('b', 'after', 0, 3, 'x', '[]')");
  EXPECT_EQ(read_progress(file, "b").size(), 3u);
}

TEST(RecordReaders, AMissingDatabaseFailsAndStaysMissing) {
  TempDir dir;
  const fs::path file = dir / "profiles/self-test.sqlite3";
  fs::create_directories(file.parent_path());
  for (auto read : {&read_records, &read_progress}) {
    std::string message = failure([&] { read(file, "b"); });
    // rfind(prefix, 0) == 0 is a starts-with test: the message must begin with "path: ".
    EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
    EXPECT_GT(message.size(), file.string().size() + 2) << "the driver's message is missing";
  }
  // No database, WAL or journal file may appear in the folder after the reads.
  EXPECT_TRUE(fs::is_empty(file.parent_path())) << "a read created a file";
}

// The data folder comes from XDG_DATA_HOME, which GLib reads once per process.
const TempDir& data_home() {
  static TempDir dir;
  // The comma expression runs setenv once, when the static is first initialised, and only then
  // yields true; later fixtures reuse the same folder.
  static bool set = (::setenv("XDG_DATA_HOME", dir.path().c_str(), 1), true);
  (void)set;
  return dir;
}

// The commands as the dispatcher calls them: the launch profile's file under the data folder.
struct Commands : ::testing::Test {
  // Declared before app, so XDG_DATA_HOME is already set when the App is built.
  const TempDir& home = data_home();
  std::unique_ptr<shell::App> app =
      std::make_unique<shell::App>(config::AppContext{.app_id = "fennwold.test"}, nullptr, false);
  SelfTest running;
  shell::Answer call(shell::Answer (*command)(SelfTest*, const std::string&, shell::Call&), SelfTest* self_test,
                     const std::string& profile, Json args) {
    shell::Request request;
    request.name = "self_test_read_records";
    request.label = "main";
    request.args = std::move(args);
    // The Call binds the request to this App; the command reads its bookId argument and the data
    // folder from it.
    shell::Call c(*app, request);
    return command(self_test, profile, c);
  }
};

TEST_F(Commands, OutsideASelfTestTheyRefuseWithoutTouchingTheDisk) {
  for (auto command : {&read_records_command, &read_progress_command}) {
    // A null self-test must give the plain refusal for both commands, and the profile's file must
    // never be made.
    EXPECT_EQ(failure([&] { call(command, nullptr, "never-read", {{"bookId", "b"}}); }), "not in self-test mode");
  }
  EXPECT_FALSE(fs::exists(app->data_dir() / "profiles/never-read.sqlite3"));
}

TEST_F(Commands, TheyReadTheLaunchProfilesDatabase) {
  const fs::path file = app->data_dir() / "profiles/self-test.sqlite3";
  make_learner_db(file);
  // The temporary Writer closes its connection at the end of this statement, before the commands
  // read.
  Writer(file).exec(
      "INSERT INTO attempts (book_id, exercise_id, variant, ts, status, parts) VALUES ('b', 'ex', 2, 1, 'x', '[]')");
  auto answer = call(&read_progress_command, &running, "self-test", {{"bookId", "b"}});
  EXPECT_EQ(std::get<Json>(answer).at(0).at("file"), file.string());
  auto records = call(&read_records_command, &running, "self-test", {{"bookId", "b"}});
  EXPECT_EQ(std::get<Json>(records).at("file"), file.string());
  // Another profile's database does not exist: the path and the driver's message, nothing made.
  std::string message = failure([&] { call(&read_progress_command, &running, "other", {{"bookId", "b"}}); });
  EXPECT_EQ(message.rfind((app->data_dir() / "profiles/other.sqlite3").string() + ": ", 0), 0u) << message;
  EXPECT_FALSE(fs::exists(app->data_dir() / "profiles/other.sqlite3"));
  // A name with a space and capitals is refused by the profile lookup; only the message's prefix
  // is checked.
  EXPECT_EQ(failure([&] {
              call(&read_progress_command, &running, "Bad Name", {{"bookId", "b"}});
            }).rfind("profile \"Bad Name\": use 1 to 64", 0),
            0u);
}

}  // namespace
}  // namespace fenn::self_test
