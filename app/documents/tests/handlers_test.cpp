/*
 * Tests the review draft commands through the routing path that page calls take. The fixture binds
 * both commands to one Reviews kept in a temporary folder. call sends a request under a window
 * label and waits up to ten seconds for its outcome. The tests cover a write that is read back,
 * and the sentences or errors for an empty key, a missing key, a text of the wrong type and a
 * window the ACL refuses.
 */
#include "documents/handlers.h"

#include <gtest/gtest.h>

#include <future>

#include "base/testing/temp_dir.h"
#include "config/context.h"
#include "shell/app.h"
#include "shell/dispatch.h"

namespace fenn::documents {
namespace {

using shell::Mode;
using shell::Outcome;

struct DraftCommands : ::testing::Test {
  fenn::testing::TempDir dir;
  std::shared_ptr<Reviews> reviews = std::make_shared<Reviews>(dir / "reviews");
  shell::CommandTable table{
      {
          {"review_draft_read", Mode::Async, shell::bind_state(reviews, review_draft_read_command)},
          {"review_draft_write", Mode::Async, shell::bind_state(reviews, review_draft_write_command)},
      },
      {}};
  shell::App app{config::AppContext{}, &table, false};

  Outcome call(const std::string& name, Json args, const std::string& label = "main") {
    shell::Request r;
    r.name = name;
    r.label = label;
    r.args = std::move(args);
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    shell::route_request(app, table, std::move(r), shell::Reply([&](Outcome o) { promise.set_value(std::move(o)); }),
                         true);
    // A request that never answers becomes an error outcome instead of hanging the test.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Outcome::of_error("(no answer)");
    return future.get();
  }
};

TEST_F(DraftCommands, WriteThenReadThroughTheChannel) {
  Outcome none = call("review_draft_read", {{"key", "algebra/1.2"}});
  ASSERT_EQ(none.kind, Outcome::Kind::Json) << none.error;
  // A key with no draft answers with JSON null, not with an error.
  EXPECT_TRUE(none.value.is_null());

  Outcome written = call("review_draft_write", {{"key", "algebra/1.2"}, {"text", "{\"c\":\"Ω\"}"}});
  ASSERT_EQ(written.kind, Outcome::Kind::Json) << written.error;
  EXPECT_TRUE(written.value.is_null());
  EXPECT_EQ(call("review_draft_read", {{"key", "algebra/1.2"}}).value, "{\"c\":\"Ω\"}");
}

TEST_F(DraftCommands, RefusalsAreSentences) {
  EXPECT_EQ(call("review_draft_write", {{"key", ""}, {"text", "x"}}).error,
            "a review in progress is named by a key of 1 to 1024 bytes, not 0");
  EXPECT_EQ(call("review_draft_read", Json::object()).kind, Outcome::Kind::Error);
  EXPECT_EQ(call("review_draft_write", {{"key", "k"}, {"text", 3}}).kind, Outcome::Kind::Error);
  // Only the reader window keeps review drafts.
  EXPECT_EQ(call("review_draft_read", {{"key", "k"}}, "source-1").error,
            "Command review_draft_read not allowed by ACL");
  // None of the refused calls reached a write, so the drafts folder was never created.
  EXPECT_FALSE(std::filesystem::exists(dir / "reviews"));
}

}  // namespace
}  // namespace fenn::documents
