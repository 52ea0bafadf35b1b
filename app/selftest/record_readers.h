#pragma once
// Reads a learner's records straight from the profile's database file, past the page's own
// connection, so the book checks can prove that what the learner did reached the disk.
#include <filesystem>
#include <string>

#include "base/json.h"
#include "selftest/self_test.h"
#include "shell/ipc.h"

namespace fenn::self_test {

// {"predictions": [{exploreId, ts}], "hints": [{exerciseId, ts, requested}], "file": path} of
// one book, read from the database at `db`; throws "path: driver message" on any failure.
Json read_records(const std::filesystem::path& db, const std::string& book_id);

// [{exerciseId, variant, status, ts, file}] of one book's attempts in id order; throws as above.
Json read_progress(const std::filesystem::path& db, const std::string& book_id);

// Commands; `running` is the run's self-test (null outside one: they refuse without touching
// the disk), `profile` the launch profile whose database they read.
shell::Answer read_records_command(SelfTest* running, const std::string& profile,
                                   shell::Call& call);  // self_test_read_records
shell::Answer read_progress_command(SelfTest* running, const std::string& profile,
                                    shell::Call& call);  // self_test_read_progress

}  // namespace fenn::self_test
