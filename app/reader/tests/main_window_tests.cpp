/*
 * Exercises the reader's queue and launch-book acceptance on real files in a temporary folder,
 * with an App that has no commands. The fixture creates packages with lower- and upper-case
 * extensions, a text file, a missing name and a link into a shelf folder. take() drives the same
 * command the page calls. It returns the JSON that the assertions compare with canonical paths.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "base/testing/temp_dir.h"
#include "config/context.h"
#include "reader/main_window.h"
#include "shell/app.h"

using namespace fenn;
namespace fs = std::filesystem;

namespace {

// An empty command table that lives for the whole run, so the App's pointer to it stays valid.
const shell::CommandTable kNoCommands{{}, {}};

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tmp.path();
    fs::create_directories(dir / "shelf");
    std::ofstream(dir / "a.fenn") << "PK";
    std::ofstream(dir / "b.FENN") << "PK";
    std::ofstream(dir / "notes.txt") << "hi";
    std::ofstream(dir / "shelf" / "target.fenn") << "PK";
    fs::create_symlink(dir / "shelf" / "target.fenn", dir / "alias.fenn");
    // The folder is made canonical after the files exist, because accepted paths come back
    // canonical and a temporary folder may sit behind a link.
    dir = fs::canonical(dir);
    launch = std::make_shared<launch::Launch>();
  }

  Json take() {
    shell::Request r;
    r.name = "take_opened_packages";
    shell::Call call(app, r);
    return std::get<Json>(reader::take_opened_packages_command(queue, call));
  }

  fenn::testing::TempDir tmp;
  fs::path dir;
  shell::App app{config::AppContext{}, &kNoCommands, false};
  std::shared_ptr<launch::Launch> launch;
  reader::OpenedQueue queue;
};

}  // namespace

TEST_F(Queue, BooksWaitInArrivalOrderUntilThePageTakesThem) {
  reader::queue_opened(app, queue, dir / "a.fenn");
  reader::queue_opened(app, queue, dir / "b.FENN");
  Json first = take();
  ASSERT_EQ(first.size(), 2u);
  // Comparing the exact dump fixes the key order (path, name, error) and shows a null error for an
  // accepted book.
  EXPECT_EQ(first[0].dump(), "{\"path\":\"" + (dir / "a.fenn").string() + "\",\"name\":\"a.fenn\",\"error\":null}");
  EXPECT_EQ(first[1]["name"], "b.FENN");
  // The first take drained the queue.
  EXPECT_EQ(take(), Json::array());
  // Accepted files become readable through the file-system plug-in, nothing else does.
  EXPECT_TRUE(app.fs_scope().allows(dir / "a.fenn"));
  EXPECT_FALSE(app.fs_scope().allows(dir / "notes.txt"));
}

TEST_F(Queue, RefusedFilesCarryTheirSentence) {
  ::testing::internal::CaptureStderr();
  // Covers two kinds of refusal: a wrong extension and a file that does not exist. Both are queued
  // and printed in arrival order.
  reader::queue_opened(app, queue, dir / "notes.txt");
  reader::queue_opened(app, queue, dir / "gone.fenn");
  std::string err = ::testing::internal::GetCapturedStderr();
  Json entries = take();
  ASSERT_EQ(entries.size(), 2u);
  std::string refusal =
      (dir / "notes.txt").string() + ": not a .fenn package; build one with `fenn build <book> --out <name>.fenn`";
  EXPECT_EQ(entries[0]["name"], "notes.txt");
  EXPECT_TRUE(entries[0]["path"].is_null());
  EXPECT_EQ(entries[0]["error"], refusal);
  EXPECT_EQ(entries[1]["error"], (dir / "gone.fenn").string() + ": No such file or directory");
  EXPECT_EQ(err,
            "fennwold: " + refusal + "\nfennwold: " + (dir / "gone.fenn").string() + ": No such file or directory\n");
}

TEST_F(Queue, ALinkedBookIsKnownByItsTarget) {
  reader::queue_opened(app, queue, dir / "alias.fenn");
  Json entries = take();
  // The link is resolved, so the entry's path and its display name both come from the target, not
  // from alias.fenn.
  EXPECT_EQ(entries[0]["path"], (dir / "shelf" / "target.fenn").string());
  EXPECT_EQ(entries[0]["name"], "target.fenn");
}

TEST_F(Queue, ALaunchBookAcceptedAfterARefusalClearsTheError) {
  launch->book_error = "earlier refusal";
  // notes.txt fails the package test.
  auto refused = reader::accept_launch_package(app, *launch, dir / "notes.txt");
  EXPECT_FALSE(refused.path);
  EXPECT_EQ(launch->book_error, "earlier refusal");  // a refusal changes nothing here
  auto accepted = reader::accept_launch_package(app, *launch, dir / "a.fenn");
  ASSERT_TRUE(accepted.path);
  EXPECT_EQ(launch->book, dir / "a.fenn");
  // A later accepted book clears the earlier error.
  EXPECT_FALSE(launch->book_error);
  // launch_info_json reports the new book and a null packageError.
  Json info = launch::launch_info_json(*launch);
  EXPECT_EQ(info["packagePath"], (dir / "a.fenn").string());
  EXPECT_TRUE(info["packageError"].is_null());
}

TEST(FileName, LastComponentOrTheWholePath) {
  EXPECT_EQ(reader::file_name("/books/a.fenn"), "a.fenn");
  EXPECT_EQ(reader::file_name("/"), "/");
  // ".." is not a file name, so the whole path is kept.
  EXPECT_EQ(reader::file_name("/books/.."), "/books/..");
}
