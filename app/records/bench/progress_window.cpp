// Runs one script in a blank page of the real program's window, with the program's
// own commands, and prints the text the script returns. The learner-store benchmark
// (web/records/bench-window.mjs) uses it to load progress through the SQL plug-in in
// WebKitGTK. Not a test.
//
//   progress_window SCRIPT_FILE
//
// SCRIPT_FILE holds the body of an async function; its result is printed on stdout.
// The program's data folder is $XDG_DATA_HOME/org.fennwold.progress-bench.
#include <fstream>
#include <iostream>
#include <sstream>

#include "config/context.h"
#include "program/startup.h"
#include "shell/app.h"
#include "shell/tests/map_assets.h"
#include "shell/tests/page_script.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: progress_window SCRIPT_FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream script;
  script << in.rdbuf();
  if (!in) {
    std::cerr << "progress_window: cannot read " << argv[1] << "\n";
    return 2;
  }

  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->files["/blank.html"] = "<!doctype html><html><body>benchmark</body></html>";
  auto context = fenn::config::build_app_context(assets);
  context.app_id = "org.fennwold.progress-bench";
  fenn::shell::CommandTable commands;
  fenn::shell::App app(std::move(context), &commands, false);
  fenn::program::Services services = fenn::program::make_services(app.data_dir(), {});
  commands = fenn::program::command_table(services);

  fenn::testing::PageScript page;
  page.body = script.str();
  page.timeout_seconds = 300;
  fenn::testing::PageScriptResult result = fenn::testing::run_page_script(app, std::move(page));
  (result.ok ? std::cout : std::cerr) << result.text << std::endl;
  return result.ok ? 0 : 1;
}
