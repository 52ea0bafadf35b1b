// The page's command wrappers against the native command table and the capability table:
// every command the web side sends is answered natively, or is named on the one list of
// commands still to come below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "base/testing/temp_dir.h"
#include "config/capabilities.h"
#include "program/command_table.h"
#include "program/startup.h"

namespace fenn::program {
namespace {

namespace fs = std::filesystem;

// Commands the page's host layer already wraps and no native handler answers yet. The issue
// that builds one takes it off this list (the test fails while it is on both).
const std::set<std::string> kStillToCome = {};

// Every command name the web side sends: the first argument of invoke, call and
// invokeWithBytes in the sources outside tests.
std::set<std::string> web_commands() {
  const std::regex sent(R"re((?:invoke|call|invokeWithBytes)\(\s*'([a-z_]+|plugin:[a-z]+\|[a-z_]+)')re");
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(FENN_SOURCE_DIR) / "web")) {
    const fs::path& p = entry.path();
    const std::string text = p.string();
    if (text.find("/node_modules/") != std::string::npos || text.find("/dist/") != std::string::npos) continue;
    const std::string name = p.filename().string();
    if (name.find(".test.") != std::string::npos || !(p.extension() == ".ts" || p.extension() == ".tsx")) continue;
    std::ifstream in(p);
    std::stringstream source;
    source << in.rdbuf();
    const std::string body = source.str();
    for (std::sregex_iterator it(body.begin(), body.end(), sent), end; it != end; ++it) names.insert((*it)[1]);
  }
  return names;
}

std::set<std::string> native_commands() {
  fenn::testing::TempDir data;
  const Services services = make_services(data.path(), {});
  const shell::CommandTable table = command_table(services);
  std::set<std::string> names;
  for (const auto& c : table.own) names.emplace(c.name);
  for (const auto& c : table.plugins) names.emplace(c.name);
  return names;
}

TEST(CommandContract, EveryWrappedCommandIsAnsweredNativelyOrStillToCome) {
  const auto web = web_commands();
  const auto native = native_commands();
  ASSERT_TRUE(web.count("launch_info") && web.count("plugin:sql|execute")) << "the web sources were not read";
  for (const auto& name : web) {
    EXPECT_TRUE(native.count(name) || kStillToCome.count(name))
        << name << " is sent by the page but no native command answers it; build it or add it to kStillToCome";
  }
  for (const auto& name : kStillToCome) {
    EXPECT_FALSE(native.count(name)) << name << " is answered natively now: take it off kStillToCome";
    EXPECT_TRUE(web.count(name)) << name << " is on kStillToCome but the page does not send it";
  }
}

TEST(CommandContract, EveryNativeCommandIsInTheCapabilityTable) {
  std::set<std::string> granted;
  for (const auto& entry : config::resolved_permissions()) granted.insert(entry.command);
  for (const auto& name : native_commands()) {
    EXPECT_TRUE(granted.count(name)) << name << " has a handler but no window may call it";
  }
}

}  // namespace
}  // namespace fenn::program
