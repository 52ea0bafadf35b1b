/*
 * Tests Backups against real files in a temporary folder: choosing and describing a folder per
 * profile, writing a progress export into it, stopping, and how the settings file is read, written
 * and kept. The fixture points Backups at data/backup.json, which does not exist yet, and makes a
 * Cloud folder to back up into. Refusals are checked by their exact messages, compared with the
 * text failure() gives for each call.
 */
#include "records/backups.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/testing/temp_dir.h"

namespace fenn::records {
namespace {

namespace fs = std::filesystem;
using fenn::testing::failure;
using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A body the writer accepts: JSON whose format member is fennwold-profile.
const std::string kExport = "{\n  \"format\": \"fennwold-profile\",\n  \"version\": 4\n}\n";
// The exact sentence check_profile_name builds for "Year 2", with the name quoted.
const std::string kBadName =
    "profile \"Year 2\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit";

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct BackupsTest : ::testing::Test {
  TempDir dir;
  fs::path settings = dir / "data" / "backup.json";
  Backups backups{settings};
  fs::path folder = dir / "Cloud";
  // Only the backup folder exists at first; the data folder and settings file appear on the first
  // change.
  BackupsTest() { fs::create_directory(folder); }
};

TEST(Backups, MakingTheStateTouchesNoFile) {
  TempDir dir;
  Backups backups(dir / "sub" / "backup.json");
  EXPECT_EQ(backups.settings_file(), dir / "sub" / "backup.json");
  // Constructing Backups only records the path; not even the parent folder is created.
  EXPECT_FALSE(fs::exists(dir / "sub"));
}

TEST_F(BackupsTest, EachProfileWritesItsOwnFileAndTheSettingsAreSortedWithoutAFinalLineFeed) {
  fs::path other = dir / "Other";
  fs::create_directory(other);
  auto chosen = backups.set("year-2", other);
  // A new choice answers writtenAt null, and the file name carries the profile: year-2 writes
  // fennwold-progress-year-2.json.
  EXPECT_EQ(chosen.dump(), nlohmann::ordered_json({{"name", "Other"},
                                                   {"path", other.string()},
                                                   {"file", "fennwold-progress-year-2.json"},
                                                   {"writtenAt", nullptr}})
                               .dump());
  backups.set("default", folder);
  // Keys come out sorted, default before year-2, indented by two spaces, with no line feed after
  // the last brace.
  EXPECT_EQ(slurp(settings), "{\n  \"folders\": {\n    \"default\": \"" + folder.string() + "\",\n    \"year-2\": \"" +
                                 other.string() + "\"\n  }\n}");

  std::int64_t before = now_ms();
  auto written = backups.write("default", bytes(kExport));
  // The default profile writes fennwold-progress.json with no suffix, byte for byte as given.
  EXPECT_EQ(slurp(folder / "fennwold-progress.json"), kExport);
  EXPECT_FALSE(fs::exists(other / "fennwold-progress.json"));
  ASSERT_TRUE(written["writtenAt"].is_number_integer());
  // writtenAt is milliseconds since the epoch; the 1000 ms slack on each side allows for clock
  // steps and rounding.
  EXPECT_GE(written["writtenAt"].get<std::int64_t>(), before - 1000);
  EXPECT_LE(written["writtenAt"].get<std::int64_t>(), now_ms() + 1000);
  EXPECT_EQ(backups.folder("default")["writtenAt"], written["writtenAt"]);

  // Writing year-2 leaves the default profile's file as it was.
  backups.write("year-2", bytes(kExport));
  EXPECT_EQ(slurp(other / "fennwold-progress-year-2.json"), kExport);
  EXPECT_EQ(slurp(folder / "fennwold-progress.json"), kExport);
}

TEST_F(BackupsTest, WriteRefusals) {
  backups.set("default", folder);
  fs::path gone = dir / "Gone";
  fs::create_directory(gone);
  backups.set("gone", gone);
  // The folder is removed after set, so the record exists but points at nothing.
  fs::remove(gone);

  // The oversize message quotes the body's size and this limit.
  const std::string size_limit = std::to_string(kMaxBackupBytes);
  struct Case {
    const char* what;
    std::string profile;
    std::string body;
    std::string message;
  } cases[] = {
      {"bad profile name", "Year 2", kExport, kBadName},
      {"one byte over the bound is refused before parsing", "default", std::string(kMaxBackupBytes + 1, 'x'),
       "the progress file is 268435457 bytes; the most written is " + size_limit},
      {"exactly the bound passes the size test", "default", std::string(kMaxBackupBytes, 'x'),
       "this is not a progress file: parse error at line 1, column 1: syntax error while parsing value - invalid "
       "literal; last read: 'x'"},
      {"not JSON", "default", "{",
       "this is not a progress file: parse error at line 1, column 2: syntax error while "
       "parsing object key - unexpected end of input; expected string literal"},
      {"another format", "default", R"({"format": "other"})",
       "this is not a Fennwold progress file (its format is not fennwold-profile)"},
      {"no format member", "default", "[]",
       "this is not a Fennwold progress file (its format is not fennwold-profile)"},
      {"no folder", "nobody", kExport, "the backup is off: choose a folder in Settings"},
      {"folder gone", "gone", kExport,
       "the folder " + gone.string() + " is not there any more: choose a folder again in Settings"},
  };
  // Each case must fail with its exact message; SCOPED_TRACE names the case when one does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure([&] { backups.write(c.profile, bytes(c.body)); }), c.message);
  }
  // None of the refused writes, not even the body exactly at the limit, left a file behind.
  EXPECT_FALSE(fs::exists(folder / "fennwold-progress.json"));
  // The record of a folder that is gone is still answered.
  auto described = backups.folder("gone");
  // A folder that is gone is still described from the settings.
  EXPECT_EQ(described["path"], gone.string());
  EXPECT_TRUE(described["writtenAt"].is_null());
}

TEST_F(BackupsTest, AFailedWriteKeepsTheOldFileAndSaysWhere) {
  backups.set("default", folder);
  backups.write("default", bytes(kExport));
  // The backup file's place is taken by a folder the rename cannot replace.
  backups.set("other", folder);
  // A folder at the backup file's path makes the final replacement fail.
  fs::create_directory(folder / "fennwold-progress-other.json");
  std::string message = failure([&] { backups.write("other", bytes(kExport)); });
  // rfind at 0 checks that the message begins with the file's path and ": ".
  EXPECT_EQ(message.rfind((folder / "fennwold-progress-other.json").string() + ": ", 0), 0u) << message;
  // The default profile's file in the same folder survives the failed write.
  EXPECT_EQ(slurp(folder / "fennwold-progress.json"), kExport);
}

TEST_F(BackupsTest, SetAndFolderAnswers) {
  EXPECT_TRUE(backups.folder("default").is_null());
  // A missing path and a plain file are both refused as not a folder.
  EXPECT_EQ(failure([&] { backups.set("default", dir / "missing"); }), (dir / "missing").string() + " is not a folder");
  spit(dir / "plain", "x");
  EXPECT_EQ(failure([&] { backups.set("default", dir / "plain"); }), (dir / "plain").string() + " is not a folder");
  EXPECT_EQ(failure([&] { backups.folder("Year 2"); }), kBadName);
  EXPECT_EQ(failure([&] { backups.set("Year 2", folder); }), kBadName);
  // None of the refusals wrote the settings file.
  EXPECT_FALSE(fs::exists(settings));
  // The settings folder is made with its parents.
  backups.set("default", folder);
  EXPECT_TRUE(fs::exists(settings));
  EXPECT_EQ(backups.folder("default")["name"], "Cloud");
}

TEST_F(BackupsTest, StopForgetsTheFolderAndLeavesTheFile) {
  backups.stop("default");
  // Stopping a profile with no folder writes no settings file.
  EXPECT_FALSE(fs::exists(settings));  // nothing to forget: no file written
  backups.set("default", folder);
  backups.set("year-2", folder);
  backups.write("default", bytes(kExport));
  auto before = fs::last_write_time(settings);
  backups.stop("nobody");
  // Stopping a profile that was never set leaves the settings file's time unchanged, so nothing
  // was rewritten.
  EXPECT_EQ(fs::last_write_time(settings), before);
  backups.stop("default");
  EXPECT_TRUE(backups.folder("default").is_null());
  // stop forgets only the named profile.
  EXPECT_FALSE(backups.folder("year-2").is_null());
  // The backup already written stays where it is.
  EXPECT_EQ(slurp(folder / "fennwold-progress.json"), kExport);
  EXPECT_EQ(failure([&] { backups.write("default", bytes(kExport)); }),
            "the backup is off: choose a folder in Settings");
}

TEST_F(BackupsTest, ACorruptSettingsFileReadsAsEmptyAndIsReplacedOnTheNextChange) {
  fs::create_directories(settings.parent_path());
  // Unparsable text, a list, a folders member that is not an object and a repeated folders key all
  // read as no folders.
  for (const std::string text : {"{not json", "[]", R"({"folders": 3})", R"({"folders": {"a": 1}, "folders": {}})"}) {
    SCOPED_TRACE(text);
    spit(settings, text);
    EXPECT_TRUE(backups.read().empty());
    EXPECT_TRUE(backups.folder("a").is_null());
  }
  backups.set("default", folder);
  // The next set rewrites the whole file with only the new entry, dropping the unreadable content.
  EXPECT_EQ(slurp(settings), "{\n  \"folders\": {\n    \"default\": \"" + folder.string() + "\"\n  }\n}");
}

TEST_F(BackupsTest, ASettingsFileThatCannotBeReadIsNotOverwritten) {
  // A settings file that exists but cannot be read (here: a folder in its place) must not
  // be replaced by one that names only the profile being changed.
  fs::create_directories(settings);
  spit(settings / "keep", "other profiles");
  const std::string message = settings.string() + ": Is a directory";
  // Both set and stop refuse with the read error instead of writing a settings file that names
  // only this profile.
  EXPECT_EQ(failure([&] { backups.set("default", folder); }), message);
  EXPECT_EQ(failure([&] { backups.stop("default"); }), message);
  EXPECT_TRUE(backups.folder("default").is_null());
  // The contents of the folder in the settings file's place are untouched.
  EXPECT_EQ(slurp(settings / "keep"), "other profiles");
}

}  // namespace
}  // namespace fenn::records
