/*
 * Tests the launch rules through their public functions. interpret is fed hand-built parsed values
 * with /work as the working folder. resolve_package runs against a temporary folder holding real
 * files, a symlink and a directory. launch_info_json is checked member by member, including a
 * decimal mark taken from a locale built for the test. Errors are compared as whole messages, so
 * any change to a refusal's wording must be made here too.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/testing/temp_dir.h"
#include "base/text.h"
#include "config/identity.h"
#include "launch/launch.h"

using namespace fenn;
using namespace fenn::launch;
namespace fs = std::filesystem;

namespace {

// Every value goes in as a string, the way the command line parser would hand it over, and
// relative paths resolve against /work.
std::variant<LaunchArgs, LaunchError> run(std::map<std::string, std::string> values) {
  config::ParsedArgs parsed;
  for (auto& [k, v] : values) parsed[k] = v;
  return interpret(parsed, "/work");
}

std::string error_of(std::map<std::string, std::string> values) {
  auto r = run(values);
  auto* e = std::get_if<LaunchError>(&r);
  // "(accepted)" turns an unexpected success into a readable mismatch against the expected
  // message.
  return e ? e->message : "(accepted)";
}

LaunchArgs args_of(std::map<std::string, std::string> values) {
  auto r = run(values);
  // The failure is recorded first so its message is shown; std::get then throws and ends the test.
  if (auto* e = std::get_if<LaunchError>(&r)) ADD_FAILURE() << e->message;
  return std::get<LaunchArgs>(r);
}

}  // namespace

TEST(Interpret, NormalRunDefaults) {
  auto a = args_of({});
  EXPECT_EQ(a.profile, "default");
  EXPECT_FALSE(a.package);
  EXPECT_FALSE(a.self_test);
  // b.fenn is joined onto /work, while an absolute book path below is kept unchanged.
  a = args_of({{"book", "b.fenn"}, {"profile", ""}});
  EXPECT_EQ(a.package, fs::path("/work/b.fenn"));
  EXPECT_EQ(a.profile, "default");  // an empty value counts as absent
  EXPECT_EQ(args_of({{"book", "/abs/b.fenn"}}).package, fs::path("/abs/b.fenn"));
}

TEST(Interpret, SelfTestRuns) {
  // Surrounding spaces are trimmed, so " 90 " gives 90000 ms, and the out path is joined onto
  // /work just as the book is.
  auto a = args_of({{"self-test", "x.fenn"}, {"self-test-out", "r.json"}, {"self-test-timeout", " 90 "}});
  EXPECT_EQ(a.profile, "self-test");
  EXPECT_EQ(a.package, fs::path("/work/x.fenn"));
  ASSERT_TRUE(a.self_test);
  EXPECT_EQ(a.self_test->timeout_ms, 90000u);
  EXPECT_EQ(a.self_test->out, fs::path("/work/r.json"));
  a = args_of({{"self-test-source", "src"}, {"self-test-timeout", "5"}, {"self-test-out", "o"}});
  EXPECT_EQ(a.self_test_source, fs::path("/work/src"));
  EXPECT_FALSE(a.package);
  EXPECT_EQ(a.self_test->timeout_ms, 5000u);
  // Without a timeout, the default of 120000 ms applies.
  EXPECT_EQ(args_of({{"self-test", "x.fenn"}}).self_test->timeout_ms, 120000u);
}

TEST(Interpret, Timeouts) {
  struct Case {
    const char* text;
    std::uint64_t ms;  // 0: refused
  };
  // "18446744073709552" passes the digit loop but is more than the uint64 maximum divided by 1000,
  // while the 23-digit value overflows inside the loop. "" counts as absent, so it keeps the
  // default instead of being refused. The no-break and ideographic spaces around 7 are trimmed as
  // Unicode white space.
  const Case cases[] = {{"+5", 5000},
                        {"3600", 3600000},
                        {"1", 1000},
                        {"\u00a0 7\u3000", 7000},
                        {"0", 0},
                        {"-5", 0},
                        {"3601", 0},
                        {"1.5", 0},
                        {"+", 0},
                        {"-", 0},
                        {"", 120000},
                        {"99999999999999999999999", 0},
                        {"18446744073709552", 0},
                        {"1e3", 0},
                        {"++5", 0}};
  for (const auto& c : cases) {
    auto r = run({{"self-test", "x.fenn"}, {"self-test-timeout", c.text}});
    if (c.ms) {
      ASSERT_TRUE(std::holds_alternative<LaunchArgs>(r)) << c.text;
      EXPECT_EQ(std::get<LaunchArgs>(r).self_test->timeout_ms, c.ms) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<LaunchError>(r)) << c.text;
      // The refusal quotes the text as given, not as trimmed.
      EXPECT_EQ(std::get<LaunchError>(r).message,
                "--self-test-timeout " + fenn::quoted(c.text) + ": give whole seconds between 1 and 3600");
    }
  }
  EXPECT_EQ(error_of({{"self-test", "x.fenn"}, {"self-test-timeout", "1.5"}}),
            "--self-test-timeout \"1.5\": give whole seconds between 1 and 3600");
}

TEST(Interpret, BadCombinations) {
  const std::string source_msg =
      "--source opens an editor window for you; a self-test takes its own (--self-test-source FOLDER)";
  const std::string profile_msg =
      "--profile cannot be used with --self-test: the self-test always uses its own profiles (self-test, "
      "self-test-shell), emptied before each run, so it never writes to a learner's progress";
  struct Case {
    std::map<std::string, std::string> values;
    std::string message;
  };
  // Each case isolates one rule; the first also has a book and a self-test, but it still gets the
  // source message because that check comes first.
  const Case cases[] = {
      {{{"source", "s"}, {"self-test", "x.fenn"}, {"book", "b.fenn"}}, source_msg},
      {{{"source", "s"}, {"self-test-source", "t"}}, source_msg},
      {{{"self-test-source", "t"}, {"book", "b.fenn"}},
       "--self-test-source FOLDER tests the editor alone: give no book with it"},
      {{{"self-test-source", "t"}, {"self-test", "b.fenn"}},
       "--self-test-source FOLDER tests the editor alone: give no book with it"},
      {{{"self-test", "x.fenn"}, {"book", "b.fenn"}},
       "give the book once: either `fennwold BOOK.fenn` or `fennwold --self-test BOOK.fenn`"},
      {{{"self-test-timeout", "5"}}, "--self-test-timeout and --self-test-out need --self-test BOOK.fenn"},
      {{{"self-test-out", "o"}, {"book", "b.fenn"}},
       "--self-test-timeout and --self-test-out need --self-test BOOK.fenn"},
      {{{"self-test-source", "t"}, {"profile", "anna"}}, profile_msg},
      {{{"self-test", "x.fenn"}, {"profile", "anna"}}, profile_msg},
      {{{"profile", "Anna"}},
       "profile \"Anna\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit"},
      {{{"profile", "-anna"}},
       "profile \"-anna\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit"},
      {{{"profile", std::string(65, 'a')}}, profile_rule_message(std::string(65, 'a'))},
      {{{"profile", "a\"b\n"}},
       "profile \"a\\\"b\\n\": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.values), c.message);
  // 64 characters is the longest accepted profile, while 65 is refused in the table above.
  EXPECT_EQ(args_of({{"profile", std::string(64, 'a')}}).profile, std::string(64, 'a'));
  // A digit may start a profile, and '_' and '-' may follow it.
  EXPECT_EQ(args_of({{"profile", "0_x-y"}}).profile, "0_x-y");
}

class ResolvePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tmp.path();
    // A directory named folder.fenn, a package with an upper-case extension, a text file and a
    // symlink to the package reach each branch of resolve_package.
    fs::create_directories(dir / "folder.fenn");
    std::ofstream(dir / "Book.FENN") << "PK";
    std::ofstream(dir / "notes.txt") << "hi";
    fs::create_symlink(dir / "Book.FENN", dir / "link.fenn");
  }
  fenn::testing::TempDir tmp;
  fs::path dir;
};

TEST_F(ResolvePackage, AcceptsPackagesAndRefusesTheRest) {
  auto r = resolve_package("Book.FENN", dir);
  ASSERT_TRUE(r.path) << r.error;
  EXPECT_EQ(*r.path, fs::canonical(dir / "Book.FENN"));
  // The symlink is given as an absolute path with / as cwd and resolves to the file it points at,
  // so the answer is named Book.FENN.
  r = resolve_package((dir / "link.fenn").string(), "/");
  ASSERT_TRUE(r.path);
  EXPECT_EQ(r.path->filename(), "Book.FENN");

  // Errors raised after canonicalisation name the canonical folder, which can differ from dir when
  // the temporary folder sits behind a symlink.
  auto canon = fs::canonical(dir).string();
  r = resolve_package("folder.fenn", dir);
  EXPECT_EQ(r.error, canon + "/folder.fenn: not a file; give the path of a .fenn package");
  r = resolve_package("notes.txt", dir);
  EXPECT_EQ(r.error, canon + "/notes.txt: not a .fenn package; build one with `fenn build <book> --out <name>.fenn`");
  r = resolve_package("missing.fenn", dir);
  // A missing file fails canonicalisation, so its message keeps the joined, uncanonical path
  // followed by the system's error text.
  EXPECT_EQ(r.error, (dir / "missing.fenn").string() + ": No such file or directory");
}

TEST(Version, LineNamesVersionBuildCommitAndFormat) {
  std::string line = version_line();
  // The pattern pins the shape of the whole line; the two checks after it pin the build's own
  // version and format numbers.
  EXPECT_TRUE(std::regex_match(
      line, std::regex(R"(^Fennwold \d+\.\d+\.\d+ \(build \d+, commit [0-9a-f]{7,}, SPEC \d+(\.\d+)+\)$)")))
      << line;
  EXPECT_EQ(line.rfind("Fennwold 0.8.0 (build 441, commit ", 0), 0u);
  EXPECT_NE(line.find(", SPEC 0.7)"), std::string::npos);
}

TEST(LaunchInfo, MembersInOrderAndNullsWritten) {
  Launch normal;
  normal.profile = "default";
  Json info = launch_info_json(normal);
  std::string text = info.dump();
  // The decimal mark depends on the machine's locale, so the expected text uses whatever came
  // back.
  std::string mark = info["decimalMark"].is_null() ? "null" : info["decimalMark"].dump();
  // Comparing the dump checks both the member order and that absent values are written as null.
  EXPECT_EQ(text,
            "{\"platform\":\"linux\",\"packagePath\":null,\"packageError\":null,\"profile\":\"default\","
            "\"selfTest\":null,\"decimalMark\":" +
                mark + "}");

  Launch st;
  st.profile = "self-test";
  st.self_test = std::make_unique<self_test::SelfTest>();
  st.self_test->timeout_ms = 30000;
  st.book = "/books/a.fenn";
  st.book_error = "refused";
  // Marking first fixes the launch time, so launch_info_json and launched_at_ms read the same
  // stored value.
  mark_launched_at();
  info = launch_info_json(st);
  EXPECT_EQ(info["selfTest"]["timeoutMs"], 30000);
  EXPECT_EQ(info["selfTest"]["launchedAtMs"], launched_at_ms());
  EXPECT_GT(launched_at_ms(), 1700000000000u);
  EXPECT_EQ(info["packagePath"], "/books/a.fenn");
  EXPECT_EQ(info["packageError"], "refused");
  // timeoutMs is set first, so it must come first in the output.
  EXPECT_EQ(info["selfTest"].begin().key(), "timeoutMs");
}

TEST(LaunchInfo, DecimalMarkFollowsTheLocale) {
  // A German locale, built for this test into a folder of its own (the machine need not have it).
  fenn::testing::TempDir tmp;
  const fs::path& locales = tmp.path();
  // The locale is compiled into the temporary folder, and LOCPATH then points the C library's
  // locale lookup there.
  std::string build = "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << "localedef could not build de_DE.UTF-8 (install the locales package)";
  setenv("LOCPATH", locales.c_str(), 1);
  struct Case {
    const char* lc_all;
    const char* mark;  // nullptr: none
  };
  // The C locale always has '.', de_DE uses ',', and a locale name that cannot be loaded makes
  // newlocale fail, so no mark is given.
  const Case cases[] = {{"C", "."}, {"de_DE.UTF-8", ","}, {"xx_NO.SUCH-LOCALE", nullptr}};
  for (const auto& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    auto mark = decimal_mark();
    if (c.mark)
      EXPECT_EQ(mark.value_or("(none)"), c.mark) << c.lc_all;
    else
      EXPECT_FALSE(mark) << c.lc_all << ": " << *mark;
    Launch launch;
    launch.profile = "default";
    // launch_info_json must carry the same mark, or null when there is none.
    EXPECT_EQ(launch_info_json(launch)["decimalMark"], c.mark ? Json(c.mark) : Json(nullptr)) << c.lc_all;
  }
  // Unsetting both restores the environment for the later tests in the same process.
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
}
