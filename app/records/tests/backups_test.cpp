#include "records/backups.h"

#include <gtest/gtest.h>

#include "base/testing/temp_dir.h"

namespace fenn::records {
namespace {

TEST(Backups, MakingTheStateTouchesNoFile) {
  fenn::testing::TempDir dir;
  Backups backups(dir / "sub" / "backup.json");
  EXPECT_EQ(backups.settings_file(), dir / "sub" / "backup.json");
  EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
}

}  // namespace
}  // namespace fenn::records
