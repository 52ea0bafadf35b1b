// The file-system plug-in reads exactly the files handed over, however the page names them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/testing/temp_dir.h"
#include "config/context.h"
#include "shell/app.h"
#include "shell/plugins.h"

using namespace fenn;
using namespace fenn::shell;
namespace fs = std::filesystem;

namespace {

// Both tables are empty: the app under test knows no commands, and `read` calls the plug-in
// function directly.
const CommandTable kNoCommands{{}, {}};

class FsReadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Canonical, so the allowed paths hold no symlink of their own and only the links made below
    // lead elsewhere.
    dir = fs::canonical(tmp.path());
    fs::create_directories(dir / "books");
    // Five bytes including a NUL and 0xff; the length is given because the literal holds a NUL.
    std::ofstream(dir / "books" / "a.fenn", std::ios::binary) << std::string("PK\0\x01\xff", 5);
    std::ofstream(dir / "books" / "b.fenn") << "not handed over";
    std::ofstream(dir / "secret.txt") << "secret";
    fs::create_symlink(dir / "books" / "a.fenn", dir / "link-to-a.fenn");
    // A link inside books whose target is outside every allowed path.
    fs::create_symlink(dir / "secret.txt", dir / "books" / "link-to-secret.fenn");
    app.fs_scope().allow_file(dir / "books" / "a.fenn");
    app.fs_scope().allow_file(dir / "books" / "link-to-secret.fenn");  // as a path, never as its target
  }

  // Builds the request a page would send for this plug-in and hands it straight to fs_read_file,
  // with no window or channel involved.
  Answer read(const std::string& path) {
    Request r;
    r.name = "plugin:fs|read_file";
    r.args = {{"path", path}};
    Call call(app, r);
    return plugins::fs_read_file(call);
  }
  // Yields "(read)" when the read succeeds, so a wrongly allowed read fails the comparison instead
  // of passing silently.
  std::string error_of(const std::string& path) {
    try {
      read(path);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(read)";
  }

  fenn::testing::TempDir tmp;
  fs::path dir;
  App app{config::AppContext{}, &kNoCommands, false};
};

}  // namespace

// A path with "..", one with "." and a symlink outside books each lead to the one allowed file.
TEST_F(FsReadFile, AHandedOverFileIsReadWholeByAnyNameThatLeadsToIt) {
  const Bytes expected{'P', 'K', 0, 1, 0xff};
  for (const fs::path& name : {dir / "books" / "a.fenn", dir / "books" / ".." / "books" / "a.fenn",
                               dir / "books" / "." / "a.fenn", dir / "link-to-a.fenn"}) {
    Answer a = read(name.string());
    ASSERT_TRUE(std::holds_alternative<FileAnswer>(a)) << name;
    EXPECT_EQ(answer_bytes(std::move(a)), expected) << name;
  }
}

// Each refusal gives the same text with the name as the page gave it, whether the file exists, is
// a directory, is relative or empty, or is an allowed link to a file that is not allowed.
TEST_F(FsReadFile, EverythingElseIsRefusedAlike) {
  for (const fs::path& name :
       {dir / "books" / "b.fenn", dir / "secret.txt", dir / "books" / "link-to-secret.fenn",
        dir / "books" / "a.fenn" / "..", dir / "books", dir / "missing.fenn", fs::path("a.fenn"), fs::path("")})
    EXPECT_EQ(error_of(name.string()), "forbidden path: " + name.string()) << name;
}

// The path stays allowed after removal, so the system's own reason comes back instead of a
// refusal.
TEST_F(FsReadFile, AHandedOverPathThatIsNoLongerAFileIsNotRead) {
  fs::remove(dir / "books" / "a.fenn");
  EXPECT_EQ(error_of((dir / "books" / "a.fenn").string()),
            (dir / "books" / "a.fenn").string() + ": No such file or directory");
  fs::create_directory(dir / "books" / "a.fenn");
  EXPECT_EQ(error_of((dir / "books" / "a.fenn").string()), (dir / "books" / "a.fenn").string() + ": not a file");
}

TEST_F(FsReadFile, ABigFileArrivesWhole) {
  Bytes big(24 * 1024 * 1024 + 7);
  // The (i >> 13) term shifts the pattern every 8192 bytes, so a chunk read twice or out of place
  // differs, e.g. byte 8192 is 1 while byte 0 is 0.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + (i >> 13));
  std::ofstream(dir / "books" / "a.fenn", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(big.data()), static_cast<std::streamsize>(big.size()));
  EXPECT_EQ(answer_bytes(read((dir / "books" / "a.fenn").string())), big);
}
