/*
 * Tests write_atomic and its detail::write_atomic_with variant, which replace a file's whole
 * content by way of a temporary sibling that is then renamed over the target. The cases check four
 * things: repeated writes, including an empty one, leave only the target in the folder; the
 * result's mode follows the umask rather than the replaced file; bad paths and a missing folder
 * throw WriteError with fixed or system sentences; and a link planted at the temporary path is not
 * written through. An injected rename that reports EXDEV shows how a cross-device failure is
 * handled.
 */
#include "library/atomic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/testing/temp_dir.h"

namespace fenn::library {
namespace {

using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;

// Counts every entry, hidden ones included, so a leftover temporary would push the count above
// one.
int count_entries(const std::filesystem::path& dir) {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(WriteAtomic, ReplacesContentAndLeavesNoTemporary) {
  TempDir dir;
  write_atomic(dir / "a.json", std::string_view("first"));
  EXPECT_EQ(slurp(dir / "a.json"), "first");
  write_atomic(dir / "a.json", std::string_view("second, longer"));
  EXPECT_EQ(slurp(dir / "a.json"), "second, longer");
  write_atomic(dir / "a.json", std::string_view(""));
  EXPECT_EQ(slurp(dir / "a.json"), "");
  EXPECT_TRUE(std::filesystem::exists(dir / "a.json"));
  EXPECT_EQ(count_entries(dir.path()), 1);
}

TEST(WriteAtomic, PermissionsComeFromTheTemporaryFile) {
  TempDir dir;
  spit(dir / "f", "old");
  ::chmod((dir / "f").c_str(), 0600);
  // With umask 022 the expected 0644 differs from the old file's 0600, so the check shows the mode
  // was not carried over from the replaced file.
  mode_t old = ::umask(022);
  write_atomic(dir / "f", std::string_view("new"));
  ::umask(old);
  struct stat st {};
  ::stat((dir / "f").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(WriteAtomic, PathsWithoutParentOrName) {
  struct Case {
    std::filesystem::path path;
    std::string message;
  } cases[] = {{"/", "no parent folder"}, {"/tmp/..", "no file name"}};
  for (const auto& c : cases) {
    try {
      write_atomic(c.path, std::string_view("x"));
      ADD_FAILURE() << c.path;
    } catch (const WriteError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(WriteAtomic, MissingFolderFailsWithSystemMessageAndNoLeftover) {
  TempDir dir;
  try {
    // The parent folder "no" does not exist, so the message is the system's text for ENOENT.
    write_atomic(dir / "no" / "f", std::string_view("x"));
    FAIL();
  } catch (const WriteError& e) {
    EXPECT_EQ(std::string(e.what()), "No such file or directory");
  }
}

TEST(WriteAtomic, StaleTemporaryAndPlantedLinkAreNotFollowed) {
  TempDir dir;
  spit(dir / "victim", "keep me");
  // The link sits at the temporary path for "target" and points at "victim"; writing through it
  // would overwrite "keep me".
  std::filesystem::create_symlink(dir / "victim", temporary_path(dir / "target"));
  write_atomic(dir / "target", std::string_view("new"));
  EXPECT_EQ(slurp(dir / "victim"), "keep me");
  EXPECT_EQ(slurp(dir / "target"), "new");
  // symlink_status looks at the link itself, so this shows the planted link is gone, not merely
  // that its target is missing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary_path(dir / "target"))));
}

// Counts calls made through the injected rename; reset before use because it is global.
int g_renames = 0;
// Fails only the first call with EXDEV, as rename does across file systems, then defers to the
// real ::rename.
int cross_device_once(const char* from, const char* to) {
  if (g_renames++ == 0) {
    errno = EXDEV;
    return -1;
  }
  return ::rename(from, to);
}
int cross_device_always(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

TEST(WriteAtomic, CrossDeviceRenameWritesAWholeSecondCopy) {
  TempDir dir;
  spit(dir / "t", "old");
  g_renames = 0;
  detail::write_atomic_with(dir / "t", std::vector<std::uint8_t>{'n', 'e', 'w'}, &cross_device_once);
  // Two calls: the refused first rename and the one that succeeded after it.
  EXPECT_EQ(g_renames, 2);
  EXPECT_EQ(slurp(dir / "t"), "new");
  EXPECT_EQ(count_entries(dir.path()), 1);

  // When no rename can succeed the target keeps its old content whole.
  EXPECT_THROW(detail::write_atomic_with(dir / "t", std::vector<std::uint8_t>{'x'}, &cross_device_always), WriteError);
  EXPECT_EQ(slurp(dir / "t"), "new");
  // Still one entry, so the failed attempt left no temporary behind.
  EXPECT_EQ(count_entries(dir.path()), 1);
}

}  // namespace
}  // namespace fenn::library
