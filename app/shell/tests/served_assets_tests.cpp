// What the scheme answers for the program's own embedded front end.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "config/context.h"
#include "shell/app.h"

using namespace fenn;
using namespace fenn::shell;

namespace {

const CommandTable kNoCommands{{}, {}};

// Matches names exactly, letter case included, and gives "(absent)" when no header matches, so a
// missing header compares as ordinary text.
std::string header(const ServedAsset& a, const std::string& name) {
  for (const auto& [n, v] : a.headers)
    if (n == name) return v;
  return "(absent)";
}

}  // namespace

TEST(ServedAssets, ThePageCarriesThePolicyWithEveryScriptHashAndEveryAssetIsIsolated) {
  // Uses the program's real embedded table, so these checks follow whatever front end was built.
  auto assets = std::make_shared<config::EmbeddedAssets>(config::embedded_table());
  App app(config::build_app_context(assets), &kNoCommands, false);

  auto page = app.serve_asset("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->key, "/index.html");
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  std::string csp = header(*page, "Content-Security-Policy");
  // The page's policy must be exactly the one composed from the hashes of its own scripts.
  EXPECT_EQ(csp, config::compose_page_policy(assets->page_script_hashes("/index.html")));
  EXPECT_NE(csp.find("script-src 'self' 'sha256-"), std::string::npos);
  EXPECT_NE(csp.find("style-src 'self' 'unsafe-inline';"), std::string::npos);
  EXPECT_EQ(header(*page, "Cross-Origin-Embedder-Policy"), "require-corp");
  EXPECT_EQ(header(*page, "Cross-Origin-Opener-Policy"), "same-origin");

  // The bytes served must equal the built page in the source tree's web/dist folder.
  std::ifstream in(std::string(FENN_SOURCE_DIR) + "/web/dist/index.html", std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string(page->bytes.begin(), page->bytes.end()), file);

  // Any path that names no asset answers the page too.
  EXPECT_EQ(app.serve_asset("/assets/index")->key, "/index.html");
  // Unknown paths, with or without an extension, fall back to the page.
  EXPECT_EQ(app.serve_asset("/no/such/thing.js")->key, "/index.html");

  // Every other asset must keep both isolation headers, and files other than HTML pages carry no
  // Content-Security-Policy.
  for (const auto& key : assets->keys()) {
    if (key == "/index.html") continue;
    auto served = app.serve_asset(key);
    ASSERT_TRUE(served) << key;
    EXPECT_EQ(served->key, key);
    EXPECT_EQ(header(*served, "Cross-Origin-Embedder-Policy"), "require-corp") << key;
    EXPECT_EQ(header(*served, "Cross-Origin-Opener-Policy"), "same-origin") << key;
    if (!key.ends_with(".html")) EXPECT_EQ(header(*served, "Content-Security-Policy"), "(absent)") << key;
  }
  auto icon = app.serve_asset("/favicon-32.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->content_type, "image/png");
}
