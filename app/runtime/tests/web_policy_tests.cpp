#include <gtest/gtest.h>

#include "runtime/web_policy.h"

using fenn::web_policy::Headers;
using fenn::web_policy::kWorkerPolicy;

namespace {

Headers served() {
  return {{"Cross-Origin-Opener-Policy", "same-origin"},
          {"Cross-Origin-Embedder-Policy", "require-corp"},
          {"Content-Security-Policy", "default-src 'self'; script-src 'self'"}};
}

int policy_count(const Headers& headers) {
  int n = 0;
  for (const auto& [name, value] : headers)
    if (name == "Content-Security-Policy" || name == "content-security-policy") ++n;
  return n;
}

}  // namespace

TEST(WorkerPolicy, IsTheFixedText) {
  EXPECT_EQ(kWorkerPolicy.size(), 128u);
}

struct PathCase {
  const char* uri;
  bool worker;
};

class WorkerPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(WorkerPaths, GetTheWorkerPolicyOnlyWhenTheRuleMatches) {
  const auto& c = GetParam();
  Headers headers = served();
  fenn::runtime::web_resource_hook(fenn::runtime::request_path(c.uri), headers);
  Headers expected = served();
  if (c.worker) expected[2].second = std::string(kWorkerPolicy);
  EXPECT_EQ(headers, expected) << c.uri;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkerPaths,
    ::testing::Values(PathCase{"fennwold://localhost/assets/python.worker-3fa9c1d2.js", true},
                      PathCase{"fennwold://localhost/assets/python.worker-3fa9c1d2.js?v=2", true},
                      PathCase{"fennwold://localhost/assets/sqlite.worker-0a1b2c3d.js#top", true},
                      PathCase{"/assets/.worker-.js", true},
                      PathCase{"/assets/a/python.worker-abc.js", false},
                      PathCase{"/assets/python.worker-abc.mjs", false},
                      PathCase{"/assets/python.worker-abc.JS", false},
                      PathCase{"/ASSETS/python.worker-abc.js", false},
                      PathCase{"/assets/pythonworker-abc.js", false},
                      PathCase{"/assets/index-3fa9c1d2.js", false},
                      PathCase{"/pyodide/pyodide.asm.js", false},
                      PathCase{"/pyodide/python.worker-abc.js", false},
                      PathCase{"/index.html", false},
                      PathCase{"fennwold://localhost", false},
                      PathCase{"/assets/python.worker-abc.js/", false}));

TEST(WorkerPolicy, ReplacesEveryPolicyHeaderWithExactlyOne) {
  Headers headers = {{"content-security-policy", "script-src *"},
                     {"Content-Type", "text/javascript"},
                     {"Content-Security-Policy", "default-src 'none'"}};
  fenn::web_policy::add_policy_headers("/assets/python.worker-abc.js", headers);
  ASSERT_EQ(policy_count(headers), 1);
  EXPECT_EQ(headers, (Headers{{"Content-Security-Policy", std::string(kWorkerPolicy)},
                              {"Content-Type", "text/javascript"}}));
}

TEST(WorkerPolicy, AddsTheHeaderWhenTheResponseHasNone) {
  Headers headers = {{"Content-Type", "text/javascript"}};
  fenn::web_policy::add_policy_headers("/assets/sqlite.worker-abc.js", headers);
  EXPECT_EQ(headers, (Headers{{"Content-Type", "text/javascript"},
                              {"Content-Security-Policy", std::string(kWorkerPolicy)}}));
}

TEST(WorkerPolicy, EmptyPathCountsAsTheRoot) {
  Headers headers = served();
  fenn::runtime::web_resource_hook("", headers);
  EXPECT_EQ(headers, served());
  EXPECT_EQ(fenn::runtime::request_path(""), "/");
  EXPECT_EQ(fenn::runtime::request_path("fennwold://localhost?x=1"), "/");
  EXPECT_EQ(fenn::runtime::request_path("/a/b?c#d"), "/a/b");
}
