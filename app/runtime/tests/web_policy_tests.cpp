/*
 * Checks that worker scripts, and only they, leave with kWorkerPolicy as their one
 * Content-Security-Policy header. The table test runs web_resource_hook on served() and compares
 * the result with served() after its third header is swapped. Two direct add_policy_headers tests
 * cover duplicate and absent headers. The last test installs the hook on an App and reads what
 * serve_asset returns.
 */
#include <gtest/gtest.h>

#include "config/context.h"
#include "runtime/web_policy.h"
#include "shell/app.h"

using Headers = fenn::HeaderList;
using fenn::web_policy::kWorkerPolicy;

namespace {

// A page response as it stands before the hook; the policy sits third, at index 2, which the table
// test relies on.
Headers served() {
  return {{"Cross-Origin-Opener-Policy", "same-origin"},
          {"Cross-Origin-Embedder-Policy", "require-corp"},
          {"Content-Security-Policy", "default-src 'self'; script-src 'self'"}};
}

// Counts both spellings used here, so a leftover lower-case duplicate shows up as 2.
int policy_count(const Headers& headers) {
  int n = 0;
  for (const auto& [name, value] : headers)
    if (name == "Content-Security-Policy" || name == "content-security-policy") ++n;
  return n;
}

}  // namespace

TEST(WorkerPolicy, IsTheFixedText) {
  EXPECT_EQ(kWorkerPolicy,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; img-src 'none'; "
            "object-src 'none'; base-uri 'none'");
  // The size pins the text a second way: any added or dropped character changes it.
  EXPECT_EQ(kWorkerPolicy.size(), 128u);
}

struct PathCase {
  const char* path;
  bool worker;
};

class WorkerPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(WorkerPaths, GetTheWorkerPolicyOnlyWhenTheRuleMatches) {
  const auto& c = GetParam();
  Headers headers = served();
  fenn::runtime::web_resource_hook(c.path, headers);
  Headers expected = served();
  // For a worker path only the value at index 2 changes; order and every other header must match
  // served().
  if (c.worker) expected[2].second = std::string(kWorkerPolicy);
  EXPECT_EQ(headers, expected) << c.path;
}

// "/assets/.worker-.js" matches because the rule only needs ".worker-" in a one-segment name
// ending ".js". The nested, ".mjs", upper-case, "/pyodide/" and trailing-slash cases each break
// one part of the rule, and "" is judged as "/".
INSTANTIATE_TEST_SUITE_P(
    Table, WorkerPaths,
    ::testing::Values(PathCase{"/assets/python.worker-3fa9c1d2.js", true},
                      PathCase{"/assets/sqlite.worker-0a1b2c3d.js", true}, PathCase{"/assets/.worker-.js", true},
                      PathCase{"/assets/a/python.worker-abc.js", false},
                      PathCase{"/assets/python.worker-abc.mjs", false}, PathCase{"/assets/python.worker-abc.JS", false},
                      PathCase{"/ASSETS/python.worker-abc.js", false}, PathCase{"/assets/pythonworker-abc.js", false},
                      PathCase{"/assets/index-3fa9c1d2.js", false}, PathCase{"/pyodide/pyodide.asm.js", false},
                      PathCase{"/pyodide/python.worker-abc.js", false}, PathCase{"/index.html", false},
                      PathCase{"/", false}, PathCase{"", false}, PathCase{"/assets/python.worker-abc.js/", false}));

// Both spellings count as the policy header: the first one's slot is reused under the canonical
// name, so the policy moves to the front and Content-Type keeps its place.
TEST(WorkerPolicy, ReplacesEveryPolicyHeaderWithExactlyOne) {
  Headers headers = {{"content-security-policy", "script-src *"},
                     {"Content-Type", "text/javascript"},
                     {"Content-Security-Policy", "default-src 'none'"}};
  fenn::web_policy::add_policy_headers("/assets/python.worker-abc.js", headers);
  ASSERT_EQ(policy_count(headers), 1);
  EXPECT_EQ(headers,
            (Headers{{"Content-Security-Policy", std::string(kWorkerPolicy)}, {"Content-Type", "text/javascript"}}));
}

TEST(WorkerPolicy, AddsTheHeaderWhenTheResponseHasNone) {
  Headers headers = {{"Content-Type", "text/javascript"}};
  fenn::web_policy::add_policy_headers("/assets/sqlite.worker-abc.js", headers);
  EXPECT_EQ(headers,
            (Headers{{"Content-Type", "text/javascript"}, {"Content-Security-Policy", std::string(kWorkerPolicy)}}));
}

namespace {

// A front end with a page, a worker script and another script.
class Assets final : public fenn::config::AssetSource {
 public:
  // contains goes through lookup, so only the three listed keys exist and the sqlite worker script
  // is missing.
  bool contains(std::string_view key) const override { return lookup(key).has_value(); }
  std::optional<fenn::Bytes> lookup(std::string_view key) const override {
    for (const char* k : {"/index.html", "/assets/python.worker-3fa9c1d2.js", "/assets/index-3fa9c1d2.js"})
      if (key == k) return fenn::Bytes{'x'};
    return std::nullopt;
  }
  std::vector<std::string> page_script_hashes(std::string_view) const override { return {}; }
  std::vector<std::string> keys() const override { return {}; }
};

const fenn::shell::CommandTable kNoCommands{{}, {}};

}  // namespace

// What the program's scheme serves once the hook is installed, as every window is built with it.
TEST(WorkerPolicy, TheServedWorkerScriptCarriesOnlyTheWorkerPolicy) {
  fenn::shell::App app(fenn::config::build_app_context(std::make_shared<Assets>()), &kNoCommands, false);
  app.set_asset_hook(
      [](const std::string& path, Headers& headers) { fenn::runtime::web_resource_hook(path, headers); });
  auto policies = [&](std::string_view raw_path) {
    std::vector<std::string> out;
    auto served = app.serve_asset(raw_path);
    // A path that serves nothing gives a marker entry, so it can never equal the empty list
    // expected for plain scripts.
    if (!served) return std::vector<std::string>{"(nothing served)"};
    for (const auto& [name, value] : served->headers)
      if (name == "Content-Security-Policy") out.push_back(value);
    return out;
  };
  const std::vector<std::string> worker = {std::string(kWorkerPolicy)};
  EXPECT_EQ(policies("/assets/python.worker-3fa9c1d2.js"), worker);
  // Another spelling of the same script is the same script.
  EXPECT_EQ(policies("/assets/python%2Eworker-3fa9c1d2.js"), worker);
  EXPECT_EQ(policies("/assets/index-3fa9c1d2.js"), std::vector<std::string>{});
  // The page keeps its own policy, also where it answers for a worker script that does not exist.
  for (const char* page : {"/", "/assets/sqlite.worker-00000000.js"}) {
    auto got = policies(page);
    ASSERT_EQ(got.size(), 1u) << page;
    EXPECT_NE(got[0], kWorkerPolicy) << page;
  }
}
