/*
 * Checks the profile-name rule, the mapping from a name to its database path and handle, the
 * per-profile lock files and the removal of a profile's files. The lock tests fork children
 * through in_child, since the lock must keep other processes out while the process holding it may
 * lock again; each child makes its own ProfileLocks and reports through its exit code.
 */
#include "records/profile_db.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/testing/temp_dir.h"

namespace fenn::profile_db {
namespace {

using fenn::testing::TempDir;

// The suffix shared by every bad-name message; the message begins with the quoted name.
const std::string kRule = ": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit";

// Accepted: 1 to 64 characters, a digit may lead, '-' and '_' are allowed inside; refused: empty,
// 65 characters, a leading '-' or '_', upper case, a space, bytes outside ASCII, '/' and '.'.
TEST(ProfileName, RuleAcceptsAndRefuses) {
  for (std::string ok :
       std::vector<std::string>{"a", "0x", "default", "self-test", "self-test-shell", "a_b", std::string(64, 'z')})
    EXPECT_TRUE(is_profile_name(ok)) << ok;
  for (std::string bad :
       std::vector<std::string>{"", std::string(65, 'z'), "-x", "_x", "Default", "my book", "\xC3\xBC", "a/b", "a.b"})
    EXPECT_FALSE(is_profile_name(bad)) << bad;
}

TEST(ProfileName, SentenceQuotesTheName) {
  try {
    // profile_db_file checks the name first and throws runtime_error when it breaks the rule.
    profile_db_file("/data", "My Book");
    FAIL() << "accepted a bad name";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "profile \"My Book\"" + kRule);
  }
  // The path is <data>/profiles/<name>.sqlite3, and the handle is "sqlite:" plus that relative
  // part.
  EXPECT_EQ(profile_db_file("/data", "default"), std::filesystem::path("/data/profiles/default.sqlite3"));
  EXPECT_EQ(database_name("default"), "sqlite:profiles/default.sqlite3");
}

// Runs `fn` in a child process and returns its exit status.
template <class Fn>
int in_child(Fn fn) {
  pid_t pid = ::fork();
  // _exit ends the child without running destructors or the test framework's teardown.
  if (pid == 0) ::_exit(fn());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that did not exit normally, for example one killed by a signal, counts as 255, which
  // no test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(LockProfile, CreatesFolderAndLockAndKeepsOtherProcessesOut) {
  TempDir dir;
  ProfileLocks locks;
  auto db = profile_db_file(dir.path(), "default");
  // The lock file sits beside the database path, with ".lock" appended.
  lock_profile(locks, "default", db);
  EXPECT_TRUE(std::filesystem::exists(dir / "profiles/default.sqlite3.lock"));
  EXPECT_FALSE(std::filesystem::exists(db));  // the lock touches no database
  EXPECT_EQ(locks.files.size(), 1u);
  // The set already holds this profile, so no second file is added.
  lock_profile(locks, "default", db);  // held already: succeeds at once
  EXPECT_EQ(locks.files.size(), 1u);

  // 0 means the exact busy message came back, 1 that the lock was wrongly granted, 2 that some
  // other error came back.
  int status = in_child([&] {
    ProfileLocks other;
    try {
      lock_profile(other, "default", db);
      return 1;
    } catch (const std::runtime_error& e) {
      std::string expected =
          "profile-busy: the profile \"default\" is open in another Fennwold window (" + db.string() + ")";
      return std::string(e.what()) == expected ? 0 : 2;
    }
  });
  EXPECT_EQ(status, 0);
  // The child's failed attempt leaves the holder's lock file in place.
  EXPECT_TRUE(std::filesystem::exists(dir / "profiles/default.sqlite3.lock"));

  // Another profile is free in the other process.
  EXPECT_EQ(in_child([&] {
              ProfileLocks other;
              lock_profile(other, "second", profile_db_file(dir.path(), "second"));
              return 0;
            }),
            0);
}

TEST(LockProfile, ReleasedWhenTheHolderEnds) {
  TempDir dir;
  auto db = profile_db_file(dir.path(), "p1");
  // The child ends while holding the lock and never releases it; the lock ends with the process,
  // so the parent can take it.
  EXPECT_EQ(in_child([&] {
              ProfileLocks held;
              lock_profile(held, "p1", db);
              return 0;
            }),
            0);
  ProfileLocks locks;
  EXPECT_NO_THROW(lock_profile(locks, "p1", db));
}

TEST(LockProfile, FolderThatCannotBeMadeIsReported) {
  TempDir dir;
  // A plain file named "profiles" stands where the folder must be made.
  fenn::testing::spit(dir / "profiles", "a file where the folder should be");
  ProfileLocks locks;
  auto db = profile_db_file(dir.path(), "default");
  try {
    lock_profile(locks, "default", db);
    FAIL();
  } catch (const std::runtime_error& e) {
    // The message starts with the database path and ": ", and nothing is recorded in locks.
    EXPECT_EQ(std::string(e.what()).rfind(db.string() + ": ", 0), 0u) << e.what();
  }
  EXPECT_TRUE(locks.files.empty());
}

TEST(RemoveProfileFiles, DeletesDatabaseAndCompanionsOnly) {
  TempDir dir;
  std::filesystem::create_directories(dir / "profiles");
  for (const char* name : {"default.sqlite3", "default.sqlite3-wal", "default.sqlite3-shm", "default.sqlite3-journal",
                           "default.sqlite3.lock", "other.sqlite3"})
    fenn::testing::spit(dir / "profiles" / name, "x");
  // Removes the database and its -wal, -shm and -journal files, but keeps the .lock file and other
  // profiles' files.
  remove_profile_files(dir.path(), "default");
  EXPECT_FALSE(std::filesystem::exists(dir / "profiles/default.sqlite3"));
  EXPECT_FALSE(std::filesystem::exists(dir / "profiles/default.sqlite3-wal"));
  EXPECT_FALSE(std::filesystem::exists(dir / "profiles/default.sqlite3-shm"));
  EXPECT_FALSE(std::filesystem::exists(dir / "profiles/default.sqlite3-journal"));
  EXPECT_TRUE(std::filesystem::exists(dir / "profiles/default.sqlite3.lock"));
  EXPECT_TRUE(std::filesystem::exists(dir / "profiles/other.sqlite3"));
  // Nothing to delete, or a bad name: silently nothing.
  remove_profile_files(dir.path(), "default");
  // A name with "../" breaks the rule, so nothing outside the profile is touched and no error is
  // thrown.
  remove_profile_files(dir.path(), "../other");
  EXPECT_TRUE(std::filesystem::exists(dir / "profiles/other.sqlite3"));
}

}  // namespace
}  // namespace fenn::profile_db
