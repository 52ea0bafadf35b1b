/*
 * Tests of the open-request path. A parameterised table maps file URLs to the paths file_url_path
 * gives for them. Fixture tests then drive on_open_request and drain_pending_opens against a real
 * App, a temp folder and the launch state. They cover what waits before the setup takes the
 * pending list, what is queued and counted after it, and how the drain chooses between the launch
 * book, the launch error and the queue.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "base/testing/temp_dir.h"
#include "config/context.h"
#include "desktop/open_requests.h"
#include "launch/launch.h"
#include "reader/main_window.h"
#include "selftest/self_test.h"
#include "shell/app.h"
#include "shell/dispatch.h"

using namespace fenn;
using namespace fenn::shell;
using namespace fenn::desktop;
namespace fs = std::filesystem;

// An empty path means the URL must name no path.
struct UrlCase {
  const char* url;
  std::optional<std::string> path;
};

class FileUrls : public ::testing::TestWithParam<UrlCase> {};

// Each URL goes into the failure message, so a failing row of the table can be found.
TEST_P(FileUrls, BecomePathsByTheUrlRule) {
  const auto& c = GetParam();
  auto got = file_url_path(c.url);
  if (c.path) {
    ASSERT_TRUE(got.has_value()) << c.url;
    EXPECT_EQ(got->string(), *c.path) << c.url;
  } else {
    EXPECT_FALSE(got.has_value()) << c.url << " gave " << got->string();
  }
}

// The rows cover localhost in mixed case and escaped, UTF-8 escapes, plain and escaped dot
// segments, a lone percent sign, and query and fragment being cut off. They also cover the root, a
// non-file scheme that still parses, rejected hosts, user or port, opaque paths, a bare path, a
// decoded NUL and the empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, FileUrls,
    ::testing::Values(
        UrlCase{"file:///home/ann/Books/Optics.fenn", "/home/ann/Books/Optics.fenn"},
        UrlCase{"file://localhost/tmp/a%20b.fenn", "/tmp/a b.fenn"},
        UrlCase{"file://LocalHost/tmp/x.fenn", "/tmp/x.fenn"},
        UrlCase{"file:///tmp/%C3%9Cber%20Gr%C3%B6%C3%9Fen.fenn", "/tmp/\u00dcber Gr\u00f6\u00dfen.fenn"},
        UrlCase{"file:///tmp/a/../b/./c.fenn", "/tmp/b/c.fenn"}, UrlCase{"file:///tmp/a/%2e%2E/c.fenn", "/tmp/c.fenn"},
        UrlCase{"file:///tmp/100%.fenn", "/tmp/100%.fenn"}, UrlCase{"file:///tmp/x.fenn?view=1#top", "/tmp/x.fenn"},
        UrlCase{"file:///", "/"}, UrlCase{"https://localhost/tmp/x.fenn", "/tmp/x.fenn"},  // the scheme is not examined
        UrlCase{"file://otherhost/tmp/x.fenn", std::nullopt}, UrlCase{"file://127.0.0.1/tmp/x.fenn", std::nullopt},
        // A file URL carries no user or port: these do not parse, so they name no path.
        UrlCase{"file://ann@localhost/tmp/x.fenn", std::nullopt},
        UrlCase{"file://localhost:8080/tmp/x.fenn", std::nullopt},
        UrlCase{"file://localhost%40elsewhere/tmp/x.fenn", std::nullopt},
        UrlCase{"file://localhos%74/tmp/x.fenn", "/tmp/x.fenn"}, UrlCase{"smb://server/share/x.fenn", std::nullopt},
        UrlCase{"mailto:ann@example.org", std::nullopt}, UrlCase{"file:tmp/x.fenn", std::nullopt},
        UrlCase{"/tmp/x.fenn", std::nullopt}, UrlCase{"file:///tmp/a%00b.fenn", std::nullopt},
        UrlCase{"", std::nullopt}));

namespace {

// An empty command table; the App needs one, but these tests call the functions directly.
const CommandTable kNoCommands{{}};

class OpenRequests : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tmp_.path(); }

  // Writes a small file starting with "PK" and returns its canonical path, so it compares equal to
  // the path the URL round trip gives back.
  fs::path file(const std::string& name) {
    fs::path p = dir_ / name;
    std::ofstream(p) << "PK";
    return fs::canonical(p);
  }
  // The path is joined without escaping, which works for the plain names these tests use.
  static std::string url(const fs::path& p) { return "file://" + p.string(); }

  // The launch state as the setup makes it.
  launch::Launch& launch(bool self_test = false) {
    launch_.profile = "default";
    if (self_test) launch_.self_test = std::make_unique<self_test::SelfTest>();
    return launch_;
  }
  // The three targets are fixture members, so they outlive every call that holds them.
  OpenTargets targets() { return {pending_, launch_, queue_}; }
  std::vector<reader::Opened> queue() { return queue_.take(); }

  PendingOpens pending_;
  launch::Launch launch_;
  reader::OpenedQueue queue_;

  fenn::testing::TempDir tmp_;
  fs::path dir_;
  App app_{config::AppContext{}, &kNoCommands, false};
};

// The refusal text the reader gives for a file that is not a package.
std::string refusal(const fs::path& p) {
  return p.string() + ": not a .fenn package; build one with `fenn build <book> --out <name>.fenn`";
}

}  // namespace

TEST_F(OpenRequests, BeforeTheSetupPathsWaitAndNothingIsCounted) {
  fs::path a = file("a.fenn");
  // Three URLs: a real book, one for another host, which is dropped, and a missing .txt, which
  // still waits because pending paths are not checked.
  EXPECT_EQ(on_open_request(app_, targets(), {url(a), "file://elsewhere/x.fenn", url(dir_ / "b.txt")}), 0u);
  // The pending list keeps arrival order.
  EXPECT_EQ(pending_.take(), (std::vector<fs::path>{a, dir_ / "b.txt"}));
  EXPECT_TRUE(queue().empty());
}

TEST_F(OpenRequests, AfterTheSetupBothAreQueuedInOrderAndCounted) {
  launch();
  // A drain with nothing pending only closes the pending list.
  drain_pending_opens(app_, targets());  // the setup took what was pending
  fs::path a = file("a.fenn");
  fs::path b = file("b.txt");
  ::testing::internal::CaptureStderr();
  // Both are counted: the refused .txt is queued with its error, not skipped.
  EXPECT_EQ(on_open_request(app_, targets(), {url(a), url(b)}), 2u);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "fennwold: " + refusal(b) + "\n");
  auto q = queue();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].to_json().dump(), (Json{{"path", a.string()}, {"name", "a.fenn"}, {"error", nullptr}}).dump());
  EXPECT_EQ(q[1].to_json().dump(), (Json{{"path", nullptr}, {"name", "b.txt"}, {"error", refusal(b)}}).dump());
  EXPECT_TRUE(pending_.paths.empty());
  // The accepted book became readable by the page; the refused one did not.
  EXPECT_TRUE(app_.fs_scope().allows(a));
  EXPECT_FALSE(app_.fs_scope().allows(b));
}

TEST_F(OpenRequests, AUrlForAnotherHostAloneCountsNothing) {
  launch();
  drain_pending_opens(app_, targets());  // the setup took what was pending
  // The only URL is dropped, so there is no count and no event.
  EXPECT_EQ(on_open_request(app_, targets(), {"file://elsewhere/tmp/x.fenn"}), 0u);
  EXPECT_TRUE(queue().empty());
}

TEST_F(OpenRequests, OnePendingBookBecomesTheLaunchBook) {
  fs::path a = file("a.fenn");
  // Sent before launch(), so the path waits in the pending list.
  on_open_request(app_, targets(), {url(a)});
  auto& l = launch();
  drain_pending_opens(app_, targets());
  // A lone pending book with no launch book held becomes the launch book and is not queued.
  EXPECT_EQ(l.book, a);
  EXPECT_TRUE(queue().empty());
}

TEST_F(OpenRequests, OnePendingBookReplacesARefusedLaunchBook) {
  fs::path a = file("a.fenn");
  on_open_request(app_, targets(), {url(a)});
  auto& l = launch();
  // An earlier refusal does not block the pending book, and accepting the book clears the error.
  l.book_error = "/tmp/notes.txt: not a .fenn package";
  drain_pending_opens(app_, targets());
  EXPECT_EQ(l.book, a);
  EXPECT_FALSE(l.book_error.has_value());
}

TEST_F(OpenRequests, ARefusedSinglePendingBookBecomesTheLaunchError) {
  fs::path b = file("b.txt");
  on_open_request(app_, targets(), {url(b)});
  auto& l = launch();
  ::testing::internal::CaptureStderr();
  drain_pending_opens(app_, targets());
  // The refusal is printed once and stored as the launch error; nothing is queued.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fennwold: " + refusal(b) + "\n");
  EXPECT_FALSE(l.book.has_value());
  EXPECT_EQ(l.book_error, refusal(b));
  EXPECT_TRUE(queue().empty());
}

TEST_F(OpenRequests, WithALaunchBookHeldPendingBooksJoinTheQueue) {
  fs::path a = file("a.fenn"), c = file("c.fenn");
  on_open_request(app_, targets(), {url(c)});
  auto& l = launch();
  // With a launch book already held, the pending book is queued and the held one stays.
  l.book = a;
  drain_pending_opens(app_, targets());
  EXPECT_EQ(l.book, a);
  auto q = queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].path, c.string());
}

TEST_F(OpenRequests, TwoPendingBooksBothJoinTheQueueInOrder) {
  fs::path a = file("a.fenn"), c = file("c.fenn");
  on_open_request(app_, targets(), {url(c), url(a)});
  auto& l = launch();
  // Two pending books are never tried as the launch book; both are queued in arrival order.
  drain_pending_opens(app_, targets());
  EXPECT_FALSE(l.book.has_value());
  auto q = queue();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].path, c.string());
  EXPECT_EQ(q[1].path, a.string());
}

TEST_F(OpenRequests, ASelfTestDropsPendingBooks) {
  fs::path a = file("a.fenn");
  on_open_request(app_, targets(), {url(a)});
  auto& l = launch(/*self_test=*/true);
  drain_pending_opens(app_, targets());
  EXPECT_FALSE(l.book.has_value());
  EXPECT_TRUE(queue().empty());
  // The drain emptied the pending list even though it queued nothing.
  EXPECT_TRUE(pending_.take().empty());
}
