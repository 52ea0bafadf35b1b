/*
 * Reads one book's predictions, hints and attempts from a profile database through its own
 * read-only SQLite connection and turns the rows into Json. Reader owns the connection, and each
 * runs a statement with the book id bound. text and integer check each column's storage class
 * before converting it, and any failure throws "path: message". The two commands check that a
 * self-test is running, find the launch profile's file and pass the bookId argument to the
 * readers.
 */
#include "selftest/record_readers.h"

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

#include "base/text.h"
#include "records/profile_db.h"
#include "shell/app.h"

namespace fenn::self_test {

namespace {

// One read-only connection, closed when the read ends whatever happens; a failed close is
// ignored because the answer is already complete (or already a failure).
class Reader {
 public:
  explicit Reader(const std::filesystem::path& path) : path_(path) {
    // Read-only and without create: a missing file must stay missing, and the reader never
    // writes beside the page's connection.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_open_v2 can hand back a handle even on failure, and that handle carries the more
    // precise message; with no handle the result code's text is used. Closing a null handle does
    // nothing.
    if (rc != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      throw std::runtime_error(err(path_, message));
    }
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() { sqlite3_close_v2(db_); }

  // Runs `sql` with the book id bound to its one parameter and hands each row to `row`.
  void each(const char* sql, const std::string& book_id, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) fail();
    // Owning the statement here finalizes it on every exit, including throws from fail() and from
    // `row`.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
    // SQLITE_TRANSIENT makes SQLite copy the id. Binding instead of splicing means quotes in the
    // id are plain data.
    if (sqlite3_bind_text(stmt, 1, book_id.data(), static_cast<int>(book_id.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      fail();
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) return;
      // Any result other than a row or the end, such as busy or locked, aborts the whole read with
      // the driver's message.
      if (rc != SQLITE_ROW) fail();
      row(stmt);
    }
  }

  // A text column; another storage class is a failure rather than a silent conversion.
  std::string text(sqlite3_stmt* stmt, int column) const {
    expect(stmt, column, SQLITE_TEXT, "text");
    auto bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The length comes from column_bytes, so embedded NULs stay; bytes that are not UTF-8 are
    // replaced, not rejected.
    return utf8_lossy(std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
  }

  std::int64_t integer(sqlite3_stmt* stmt, int column) const {
    expect(stmt, column, SQLITE_INTEGER, "integer");
    // A full 64-bit read, so 9007199254740993 comes back exact where a double could not hold it.
    return sqlite3_column_int64(stmt, column);
  }

 private:
  [[noreturn]] void fail() const { throw std::runtime_error(err(path_, sqlite3_errmsg(db_))); }

  void expect(sqlite3_stmt* stmt, int column, int type, const char* type_name) const {
    int found = sqlite3_column_type(stmt, column);
    if (found == type) return;
    // Indexed by SQLite's type codes 1 to 5 (integer, float, text, blob, null); slot 0 is never
    // used.
    static constexpr const char* kNames[] = {"", "integer", "real", "text", "blob", "null"};
    throw std::runtime_error(err(path_, std::string("column ") + sqlite3_column_name(stmt, column) + " holds " +
                                            kNames[found] + ", not " + type_name));
  }

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

// The launch profile's database path; refuses outside a self-test before touching anything.
std::filesystem::path database_of(SelfTest* running, const std::string& profile, shell::Call& call) {
  if (!running) throw std::runtime_error("not in self-test mode");
  return profile_db::profile_db_file(call.app().data_dir(), profile);
}

}  // namespace

Json read_records(const std::filesystem::path& db, const std::string& book_id) {
  Reader reader(db);
  Json predictions = Json::array();
  // Predictions follow their id, so rows inserted with ids 7 then 3 come back 3, 7; hints below
  // follow rowid, their insertion order.
  reader.each("SELECT explore_id, ts FROM predictions WHERE book_id = ? ORDER BY id", book_id, [&](sqlite3_stmt* s) {
    predictions.push_back(Json{{"exploreId", reader.text(s, 0)}, {"ts", reader.integer(s, 1)}});
  });
  Json hints = Json::array();
  reader.each(
      "SELECT exercise_id, ts, requested FROM hints WHERE book_id = ? ORDER BY rowid", book_id, [&](sqlite3_stmt* s) {
        // Any non-zero stored value, 2 or -1 included, reads as true.
        hints.push_back(Json{
            {"exerciseId", reader.text(s, 0)}, {"ts", reader.integer(s, 1)}, {"requested", reader.integer(s, 2) != 0}});
      });
  return Json{{"predictions", std::move(predictions)}, {"hints", std::move(hints)}, {"file", path_text(db)}};
}

Json read_progress(const std::filesystem::path& db, const std::string& book_id) {
  Reader reader(db);
  const std::string file = path_text(db);
  Json attempts = Json::array();
  reader.each("SELECT exercise_id, variant, status, ts FROM attempts WHERE book_id = ? ORDER BY id", book_id,
              [&](sqlite3_stmt* s) {
                attempts.push_back(Json{{"exerciseId", reader.text(s, 0)},
                                        {"variant", reader.integer(s, 1)},
                                        {"status", reader.text(s, 2)},
                                        {"ts", reader.integer(s, 3)},
                                        {"file", file}});
              });
  return attempts;
}

shell::Answer read_records_command(SelfTest* running, const std::string& profile, shell::Call& call) {
  // database_of throws before anything is opened and before the bookId argument is read.
  auto db = database_of(running, profile, call);
  return read_records(db, call.string("bookId"));
}

shell::Answer read_progress_command(SelfTest* running, const std::string& profile, shell::Call& call) {
  auto db = database_of(running, profile, call);
  return read_progress(db, call.string("bookId"));
}

}  // namespace fenn::self_test
