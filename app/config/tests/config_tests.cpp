/*
 * Checks the configuration data against fixed expectations with GoogleTest: the exact policy text,
 * the permission counts and window checks, the help text and the parser. Request-path resolution,
 * percent decoding and content types are checked through an in-memory source. The embedded table
 * is compared with the built web files under FENN_SOURCE_DIR/web/dist, so those tests and the
 * context test need that output. OpenSSL is used only to hash scripts the way the page's hash
 * sources are written.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "config/assets.h"
#include "config/capabilities.h"
#include "config/cli.h"
#include "config/context.h"
#include "config/policy.h"

using namespace fenn::config;

TEST(Policy, PageScriptSrcListsSelfThenEveryHashAndStyleSrcStaysExempt) {
  // Two made-up hashes show the order: 'self' leads script-src and the hashes follow as passed,
  // while style-src keeps its 'unsafe-inline' unchanged.
  std::string csp = compose_page_policy({"'sha256-AAA='", "'sha256-BBB='"});
  EXPECT_EQ(csp,
            "base-uri 'none'; connect-src 'self' ipc: fennwold://ipc; default-src 'self'; font-src 'self' data:; "
            "form-action 'none'; frame-src blob:; img-src 'self' data: blob:; object-src 'none'; "
            "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'unsafe-inline'; worker-src 'self'");
  EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos);
  EXPECT_TRUE(directive_exempt("style-src"));
  EXPECT_FALSE(directive_exempt("script-src"));
}

TEST(Policy, CrossOriginHeadersIsolateThePage) {
  const auto& h = cross_origin_headers();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0], std::make_pair(std::string("Cross-Origin-Embedder-Policy"), std::string("require-corp")));
  EXPECT_EQ(h[1], std::make_pair(std::string("Cross-Origin-Opener-Policy"), std::string("same-origin")));
}

TEST(Capabilities, OwnManifestHasAnAllowAndADenyPerCommand) {
  auto perms = own_permissions();
  // 39 names times an allow and a deny make 78.
  EXPECT_EQ(own_command_names().size(), 39u);
  EXPECT_EQ(perms.size(), 78u);
  std::set<std::string> ids;
  for (auto& p : perms) ids.insert(p.id);
  EXPECT_TRUE(ids.count("allow-backup-choose"));
  EXPECT_TRUE(ids.count("deny-source-git-show-bytes"));
}

TEST(Capabilities, ResolvedTableGivesMain36AndEditor14Commands) {
  // Any window other than "main" counts as editor, whose only pattern is "source-*". Main's 36 are
  // the 29 commands not starting with "source_" plus seven plugin grants. Editor's 14 are ten
  // "source_" commands, two reporting ones and the two event grants. plugin:sql|load is in the
  // manifest but granted to no one.
  std::set<std::string> main, editor;
  for (const auto& e : resolved_permissions())
    for (const auto& w : e.windows) (w == "main" ? main : editor).insert(e.command);
  EXPECT_EQ(main.size(), 36u);
  EXPECT_EQ(editor.size(), 14u);
  EXPECT_TRUE(main.count("plugin:sql|select"));
  EXPECT_FALSE(main.count("plugin:sql|load"));
  EXPECT_FALSE(main.count("source_info"));
  EXPECT_TRUE(editor.count("source_git_show_bytes"));
  EXPECT_TRUE(editor.count("self_test_report"));
  EXPECT_FALSE(editor.count("self_test_stash"));
}

TEST(Capabilities, WindowChecks) {
  struct Case {
    const char* command;
    const char* label;
    bool own_page;
    bool allowed;
  };
  // The cases pin the edges. "source-" matches the pattern with nothing after the prefix, while
  // "sources" does not. "help" is in no capability, and event emit is granted nowhere. A changed
  // case, a trailing space or an empty command all fail.
  const Case cases[] = {
      {"launch_info", "main", true, true},
      {"source_info", "main", true, false},
      {"source_list", "main", true, false},
      {"launch_info", "source-1", true, false},
      {"library_list", "source-1", true, false},
      {"open_profile_db", "source-3", true, false},
      {"self_test_progress", "source-2", true, true},
      {"self_test_report", "source-x", true, true},
      {"source_info", "source-", true, true},
      {"source_info", "sources", true, false},
      {"open_help", "help", true, false},
      {"plugin:event|emit", "main", true, false},
      {"plugin:event|listen", "source-1", true, true},
      {"plugin:sql|load", "main", true, false},
      {"launch_info", "main", false, false},  // a page from elsewhere gets nothing
      {"Launch_info", "main", true, false},
      {"launch_info ", "main", true, false},
      {"", "main", true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(command_allowed(c.command, c.label, c.own_page), c.allowed) << c.command << " from " << c.label;
}

TEST(Cli, TableOrderAndHelpText) {
  const auto& t = cli_table();
  std::vector<std::string> names;
  for (auto& a : t.args) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"book", "profile", "self-test", "source", "self-test-source",
                                             "self-test-timeout", "self-test-out"}));
  std::string help = help_text(t);
  EXPECT_EQ(help.rfind("Fennwold: open a .fenn book, or self-test the app with one.", 0), 0u);
  // Each description must appear after the previous one, so the help rows keep table order.
  size_t last = 0;
  for (auto& a : t.args) {
    auto at = help.find(a.description);
    ASSERT_NE(at, std::string::npos) << a.name;
    EXPECT_GT(at, last) << a.name << " out of order";
    last = at;
  }
  EXPECT_NE(help.find("as File > Open Book Source\u2026 does"), std::string::npos);
  EXPECT_NE(help.find("(default: \"default\")"), std::string::npos);
  // The positional's index reaches the plug-in object as the number 1.
  EXPECT_EQ(cli_config()["args"][0]["index"], 1);
}

TEST(Cli, Parsing) {
  const auto& t = cli_table();
  auto p = parse_command_line(t, {"--profile", "anna", "book.fenn"});
  ASSERT_FALSE(p.error);
  EXPECT_EQ(p.values["profile"], "anna");
  EXPECT_EQ(p.values["book"], "book.fenn");

  // A value that starts with one dash is accepted both after "=" and as the next word.
  p = parse_command_line(t, {"--self-test-timeout=-5", "--self-test", "x.fenn"});
  ASSERT_FALSE(p.error);
  EXPECT_EQ(p.values["self-test-timeout"], "-5");
  p = parse_command_line(t, {"--self-test-timeout", "-5"});
  ASSERT_FALSE(p.error);
  EXPECT_EQ(p.values["self-test-timeout"], "-5");

  // Each of these fails: a missing value, an unknown option, a second positional, a repeated
  // option and an unknown one-dash word.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--profile"},
                                       {"--nope"},
                                       {"a.fenn", "b.fenn"},
                                       {"--profile", "a", "--profile", "b"},
                                       {"-x"}}) {
    auto r = parse_command_line(t, bad);
    EXPECT_TRUE(r.error.has_value()) << bad[0];
  }
  EXPECT_NE(parse_command_line(t, {"--profile"}).error->find("a value is required for '--profile <profile>'"),
            std::string::npos);

  // Help wins over everything else, version over the options.
  p = parse_command_line(t, {"--source", "x", "--self-test", "y", "--help"});
  // Help clears the other parsed values, leaving only its text.
  ASSERT_FALSE(p.error);
  EXPECT_EQ(p.values.size(), 1u);
  EXPECT_TRUE(p.values["help"].is_string());
  p = parse_command_line(t, {"-V"});
  EXPECT_TRUE(p.values.count("version"));
}

// An in-memory asset source, as the shell sees the embedded one.
class MapAssets : public AssetSource {
 public:
  // Keys are the request keys themselves, such as "/index.html". size_of stays the base class's 0,
  // and page hashes and keys are empty.
  std::map<std::string, Bytes> files;
  bool contains(std::string_view k) const override { return files.count(std::string(k)); }
  std::optional<Bytes> lookup(std::string_view k) const override {
    auto it = files.find(std::string(k));
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::string> page_script_hashes(std::string_view) const override { return {}; }
  std::vector<std::string> keys() const override { return {}; }
};

TEST(Assets, RequestPathsFallBackToThePage) {
  MapAssets a;
  a.files["/index.html"] = {};
  a.files["/assets/index-abc.js"] = {};
  a.files["/help.html"] = {};
  a.files["/docs/index.html"] = {};
  struct Case {
    const char* path;
    const char* key;
  };
  // "/assets/index" finds neither itself, itself plus ".html", nor "/index.html" under it, so it
  // falls back to the page. "%2D" decodes to "-" before the lookup.
  for (auto c :
       {Case{"/", "/index.html"}, Case{"", "/index.html"}, Case{"/assets/index-abc.js", "/assets/index-abc.js"},
        Case{"/assets/index", "/index.html"}, Case{"/help", "/help.html"}, Case{"/docs", "/docs/index.html"},
        Case{"/nothing/here.png", "/index.html"}, Case{"/assets/index%2Dabc.js", "/assets/index-abc.js"}}) {
    EXPECT_EQ(resolve_asset_key(a, c.path).value_or("(none)"), c.key) << c.path;
  }
  MapAssets empty;
  // With no page at all, resolution gives nothing.
  EXPECT_FALSE(resolve_asset_key(empty, "/").has_value());
}

TEST(Assets, PercentDecodingReplacesInvalidUtf8) {
  EXPECT_EQ(percent_decode_utf8("%E2%80%A6"), "\u2026");
  EXPECT_EQ(percent_decode_utf8("%FF"), "\uFFFD");
  // Malformed escapes such as "%zz" and a trailing "%" stay as they are. In the next check, the
  // truncated three-byte sequence becomes a single U+FFFD.
  EXPECT_EQ(percent_decode_utf8("a%20b%zz%"), "a b%zz%");
  EXPECT_EQ(sanitize_utf8(std::string("\xC3\xA9\xE2\x82", 4)), "\u00E9\uFFFD");
}

TEST(Assets, ContentTypeFollowsTheExtension) {
  EXPECT_EQ(mime_type_for("/index.html"), "text/html; charset=utf-8");
  // Extension matching ignores case, and a dot in a folder name is not taken as an extension.
  EXPECT_EQ(mime_type_for("/assets/a-1.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("/pyodide/pyodide.asm.wasm"), "application/wasm");
  EXPECT_EQ(mime_type_for("/assets/f.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for("/assets/noext"), "application/octet-stream");
  EXPECT_EQ(mime_type_for("/dir.v2/file"), "application/octet-stream");
}

namespace {
// A 32-byte digest encodes to 44 base64 characters with padding, which with "'sha256-" and the
// closing quote makes the 53 checked below. EVP_EncodeBlock also writes a terminating zero, which
// the 64-byte buffer has room for.
std::string base64_sha256(const Bytes& b) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(b.data(), b.size(), digest);
  unsigned char out[64];
  int n = EVP_EncodeBlock(out, digest, sizeof digest);
  return std::string(reinterpret_cast<char*>(out), n);
}
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as empty, so its comparison fails instead of throwing.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(EmbeddedAssets, EveryFileOfTheBuiltPageDecompressesToItsBytesAndEveryScriptIsHashed) {
  EmbeddedAssets assets(embedded_table());
  auto keys = assets.keys();
  ASSERT_FALSE(keys.empty());
  EXPECT_TRUE(assets.contains("/index.html"));
  std::set<std::string> hashes;
  for (auto& h : assets.page_script_hashes("/index.html")) hashes.insert(h);
  size_t scripts = 0;
  for (const auto& key : keys) {
    auto bytes = assets.lookup(key);
    ASSERT_TRUE(bytes) << key;
    // Each key names its file below web/dist, so the decompressed bytes must equal the built file
    // exactly.
    EXPECT_EQ(*bytes, read_file(std::string(FENN_SOURCE_DIR) + "/web/dist" + key)) << key;
    if (key.ends_with(".js") || key.ends_with(".mjs")) {
      ++scripts;
      std::string source = "'sha256-" + base64_sha256(*bytes) + "'";
      EXPECT_EQ(source.size(), 53u);
      EXPECT_TRUE(hashes.count(source)) << key;
    }
  }
  // Every script's hash must be in the page's list, and the equal count leaves no room for hashes
  // of anything else.
  EXPECT_EQ(hashes.size(), scripts);
  EXPECT_FALSE(assets.lookup("/no-such-file").has_value());
}

TEST(EmbeddedAssets, DamagedDataFailsOnlyThatLookup) {
  // Bytes that are not valid compressed data must give nothing, with an expected size of 10.
  const unsigned char junk[] = {0xff, 0xff, 0xff, 0x00};
  EXPECT_FALSE(brotli_decompress(junk, sizeof junk, 10).has_value());
}

TEST(Context, BuildsFromTheFixedData) {
  auto ctx = build_app_context(std::make_shared<EmbeddedAssets>(embedded_table()));
  EXPECT_EQ(ctx.product_name, "Fennwold");
  EXPECT_EQ(ctx.version, "0.8.0");
  EXPECT_EQ(ctx.package_name, "fennwold-desktop");
  EXPECT_EQ(ctx.capability_ids, (std::vector<std::string>{"main", "editor"}));
  EXPECT_EQ(ctx.plugins["cli"]["args"].size(), 7u);
  // 32 x 32 pixels of four bytes each make 4096.
  EXPECT_EQ(ctx.window_icon.size(), 4096u);
}
