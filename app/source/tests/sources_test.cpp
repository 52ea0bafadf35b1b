// The registry of editor windows: labels, look-up by folder, the self-test mark and the watch
// that starts once per window.
#include "source/sources.h"

#include <gtest/gtest.h>

#include "base/testing/temp_dir.h"

namespace fenn::source {
namespace {

TEST(Sources, LabelsLookUpsAndTheWatchOfOneWindow) {
  fenn::testing::TempDir tmp;
  fs::path book = fs::canonical(tmp.path());
  auto sources = std::make_shared<Sources>();
  EXPECT_EQ(sources->next_label(), "source-1");
  sources->insert("source-1", book, true);
  EXPECT_EQ(sources->label_of(book), "source-1");
  EXPECT_EQ(sources->label_of(book / ""), "source-1");  // a trailing separator names the same folder
  EXPECT_EQ(sources->label_of(book / "chapters"), std::nullopt);
  EXPECT_EQ(sources->info_of("source-1"), std::make_pair(book, true));
  EXPECT_THROW(sources->root_of("main"), std::runtime_error);

  auto channel = sources->start_watch("source-1");
  ASSERT_TRUE(channel);
  EXPECT_EQ(sources->start_watch("source-1"), nullptr);  // a second request adds no second watch
  // A thread that ended on its own takes out only its own watcher.
  sources->drop_watcher("source-1", std::make_shared<WatchChannel>());
  EXPECT_EQ(sources->start_watch("source-1"), nullptr);
  sources->drop_watcher("source-1", channel);
  EXPECT_TRUE(channel->closed());
  auto again = sources->start_watch("source-1");
  ASSERT_TRUE(again);

  // Forgetting the window stops its watch; labels are never reused.
  sources->remove("source-1");
  EXPECT_TRUE(again->closed());
  EXPECT_FALSE(sources->has("source-1"));
  EXPECT_EQ(sources->next_label(), "source-2");
  try {
    sources->start_watch("source-1");
    ADD_FAILURE() << "watched a window that is gone";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "this window has no book source open");
  }
}

}  // namespace
}  // namespace fenn::source
