// The reader's own page over the program's commands in a real window: its web process goes away
// while a chapter other than the first is open, and the page comes back by itself on that
// chapter, as a learner launching the book would find it. (WebKitWebDriver ends its session when
// the page's process dies, so the window cases cannot watch this; the test asks the view itself.)
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "base/testing/web_processes.h"
#include "base/testing/xvfb.h"
#include "config/assets.h"
#include "config/context.h"
#include "program/command_table.h"
#include "program/startup.h"
#include "reader/main_window.h"
#include "runtime/web_policy.h"
#include "shell/app.h"
#include "shell/tests/run_with_deadline.h"

using namespace fenn;
namespace fs = std::filesystem;

namespace {

// What the page shows: a mark only the load before the end carries, the address, the screen and
// the chapter's heading, with the contents' chapter links.
const char* kLook = R"JS(JSON.stringify({
  marked: !!window.__beforeEnd,
  hash: location.hash,
  screen: document.documentElement.getAttribute('data-screen'),
  title: document.querySelector('main#main .fenn-chapter h1')?.textContent ?? null,
  settings: localStorage.getItem('fennwold:settings:default'),
  root: Object.fromEntries(document.documentElement.getAttributeNames().filter((a) => a.startsWith('data-'))
    .map((a) => [a, document.documentElement.getAttribute(a)])),
  places: localStorage.getItem('fennwold:places') ?? '',
}))JS";

// One run of the learner's window, step by step: each step looks at the page and answers whether
// it is done; the run ends after the last step or after `seconds`.
struct Run {
  shell::App* app = nullptr;
  WebKitWebView* view = nullptr;
  std::vector<std::function<bool(WebKitWebView*, const Json&)>> steps;
  size_t step = 0;
  bool looking = false;
  Json last;
};

gboolean look(gpointer data) {
  auto* run = static_cast<Run*>(data);
  if (run->looking || !run->view) return G_SOURCE_CONTINUE;
  run->looking = true;
  webkit_web_view_evaluate_javascript(
      run->view, kLook, -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* run = static_cast<Run*>(data);
        run->looking = false;
        // While the process is gone the page answers nothing: look again later.
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (!value) return;
        char* text = jsc_value_to_string(value);
        run->last = Json::parse(text, nullptr, false);
        g_free(text);
        g_object_unref(value);
        if (run->step < run->steps.size() && run->steps[run->step](run->view, run->last)) ++run->step;
        if (run->step == run->steps.size()) run->app->exit(0);
      },
      run);
  return G_SOURCE_CONTINUE;
}

void evaluate(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// What the page showed at the steps the test names.
struct Seen {
  Json before;  // on the second chapter, before its process went away
  Json after;   // once it came back
  int code = -1;
};

// Launches the sample book in the reader's window, goes to its second chapter, lets `end` make the
// web process go away and waits for the page to come back.
Seen end_and_come_back(const std::function<void(WebKitWebView*)>& end) {
  fenn::testing::own_display();
  fenn::testing::TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  shell::CommandTable commands;
  shell::App app(config::build_app_context(std::make_shared<config::EmbeddedAssets>(config::embedded_table())),
                 &commands, false);
  launch::LaunchArgs args;
  args.profile = "default";
  const program::Services services = program::make_services(app.data_dir(), args);
  commands = program::command_table(services);
  app.set_asset_hook([](const std::string& path, HeaderList& headers) { runtime::web_resource_hook(path, headers); });
  auto accepted = reader::accept_launch_package(app, *services.launch, FENN_SAMPLE_BOOK);
  EXPECT_TRUE(accepted.path) << accepted.error;

  Seen seen;
  Run run;
  run.app = &app;
  std::string first;
  run.steps = {
      // The launch book opens on its first chapter; the contents lead to the next one.
      [&](WebKitWebView* v, const Json& look) {
        if (!look["title"].is_string()) return false;
        first = look["title"].get<std::string>();
        evaluate(v,
                 "const links = [...document.querySelectorAll('nav[aria-label=\"Contents\"] a[href^=\"#/\"]')];"
                 "const chapter = (a) => a.getAttribute('href').split('/')[1];"
                 "const next = links.find((a) => chapter(a) !== chapter(links[0]));"
                 "if (next) location.hash = '#/' + chapter(next);");
        return true;
      },
      // The second chapter is shown and its place is kept.
      [&](WebKitWebView* v, const Json& look) {
        if (!look["title"].is_string() || look["title"] == first) return false;
        const std::string slug = look["hash"].get<std::string>().substr(2);
        if (look["places"].get<std::string>().find("\"chapter\":\"" + slug.substr(0, slug.find('/')) + "\"") ==
            std::string::npos)
          return false;
        seen.before = look;
        // A setting the learner changed, kept in the page's storage: the page that comes back
        // must apply it (it shows in the root's level).
        evaluate(v,
                 "localStorage.setItem('fennwold:settings:default', JSON.stringify({levelStep: -1}));"
                 "window.__beforeEnd = true;");
        return true;
      },
      [&](WebKitWebView* v, const Json& look) {
        if (!look["marked"].get<bool>()) return false;
        end(v);
        return true;
      },
      // The page is back: a new load, on the same chapter.
      [&](WebKitWebView*, const Json& look) {
        if (look["marked"].get<bool>() || !look["title"].is_string()) return false;
        seen.after = look;
        return true;
      },
  };
  app.set_setup([&](shell::App& a) -> std::optional<int> {
    run.view = reader::main_window(a, false).view;
    return std::nullopt;
  });
  guint looker = g_timeout_add(100, look, &run);
  seen.code = fenn::testing::run_with_deadline(app, 120).first;
  g_source_remove(looker);
  if (seen.code != 0) ADD_FAILURE() << "stopped at step " << run.step << "; the page last showed " << run.last.dump();
  return seen;
}

void expect_same_place(const Seen& seen) {
  ASSERT_EQ(seen.code, 0);
  EXPECT_EQ(seen.after["screen"], "book");
  EXPECT_EQ(seen.after["hash"], seen.before["hash"]);
  EXPECT_EQ(seen.after["title"], seen.before["title"]);
  EXPECT_EQ(seen.after["settings"], R"({"levelStep":-1})");
  EXPECT_NE(seen.after["root"]["data-level"], seen.before["root"]["data-level"]) << seen.after.dump();
}

}  // namespace

class PageBack : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(PageBack, AfterTheProgramTerminatesItsProcessTheChapterIsShownAgain) {
  expect_same_place(end_and_come_back([](WebKitWebView* v) { webkit_web_view_terminate_web_process(v); }));
}

TEST_F(PageBack, AfterItsProcessIsKilledTheChapterIsShownAgain) {
  expect_same_place(end_and_come_back([](WebKitWebView*) {
    // The oldest is the page's own.
    auto pids = fenn::testing::web_processes();
    ASSERT_FALSE(pids.empty()) << "no web process found";
    ::kill(pids.front(), SIGKILL);
  }));
}
