// A window whose web process goes away, in a real WebKitGTK window: the shell says why on
// standard error; a learner's page comes back (and a page that keeps dying asks before it comes
// back again); a self-test ends at once with the reason.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/testing/web_processes.h"
#include "base/testing/xvfb.h"
#include "config/context.h"
#include "selftest/self_test.h"
#include "shell/app.h"
#include "shell/tests/map_assets.h"
#include "shell/tests/run_with_deadline.h"
#include "shell/web_process.h"

using namespace fenn;
using namespace fenn::shell;

namespace {

using Clock = ReloadGuard::Clock;

TEST(ReloadGuard, APageComesBackTwiceAMinuteAndAgainOnceTheMinuteHasPassed) {
  const Clock::time_point t0{};
  struct Step {
    std::chrono::seconds at;
    bool reloads;
  };
  const Step steps[] = {
      {std::chrono::seconds(0), true},    // a one-off
      {std::chrono::seconds(20), true},   // a second end within the minute
      {std::chrono::seconds(40), false},  // a third: the page keeps dying, ask
      {std::chrono::seconds(59), false},  // still within a minute of the first reload
      {std::chrono::seconds(60), true},   // the first reload has left the span
      {std::chrono::seconds(70), false},  // the reloads at 20 s and 60 s are within the span
      {std::chrono::seconds(200), true},  // a quiet spell: back on its own again
  };
  ReloadGuard guard;
  for (const auto& step : steps) EXPECT_EQ(guard.may_reload(t0 + step.at), step.reloads) << step.at.count() << " s";
}

TEST(WebProcessEnd, EachReasonHasItsOwnWords) {
  EXPECT_EQ(web_process_end_text(WebProcessEnd::Crashed), "crashed");
  EXPECT_EQ(web_process_end_text(WebProcessEnd::MemoryLimit), "exceeded its memory limit");
  EXPECT_EQ(web_process_end_text(WebProcessEnd::TerminatedByProgram), "was terminated by the program");
}

// What one window saw: how often its page loaded, the questions shown, and what the run answered.
struct Seen {
  int loads = 0;
  int questions = 0;  // the learner was asked whether to reload
  int loads_when_asked = 0;
  bool window_gone = false;
  std::pair<int, bool> ended{-1, false};
  std::string err;
};

// What a test does with its window: `on_ready` each time the page has loaded (its count in
// `seen.loads`), `on_question` when the shell asks the learner about a page that keeps dying.
struct Script {
  std::function<void(App&, Window&, Seen&)> on_ready;
  std::function<void(App&, GtkDialog*, Seen&)> on_question;
  std::function<void(App&)> prepare;
};

struct Bound {
  App* app;
  Script* script;
  Seen* seen;
  std::string label;
};

// Looks for the shell's question among the windows every 50 ms.
gboolean find_question(gpointer data) {
  auto* b = static_cast<Bound*>(data);
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next) {
    if (!GTK_IS_MESSAGE_DIALOG(t->data) || !gtk_widget_get_visible(GTK_WIDGET(t->data))) continue;
    if (g_object_get_data(G_OBJECT(t->data), "seen")) continue;
    g_object_set_data(G_OBJECT(t->data), "seen", GINT_TO_POINTER(1));
    ++b->seen->questions;
    b->seen->loads_when_asked = b->seen->loads;
    if (b->script->on_question) b->script->on_question(*b->app, GTK_DIALOG(t->data), *b->seen);
  }
  g_list_free(tops);
  return G_SOURCE_CONTINUE;
}

// Runs one window on a page that titles itself "ready" each time it loads, until the script ends
// the run (or 60 seconds pass).
Seen run_window(Script script) {
  fenn::testing::ensure_display();
  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->script_hashes = {"'sha256-test='"};
  assets->files["/index.html"] =
      "<!doctype html><meta charset=utf-8><title>start</title><script type=module src=/assets/page.js></script>";
  assets->files["/assets/page.js"] = "document.title = 'ready';";
  static const CommandTable table{{}, {}};
  App app(config::build_app_context(assets), &table, false);
  if (script.prepare) script.prepare(app);
  Seen seen;
  Bound bound{&app, &script, &seen, "main"};
  app.set_setup([&](App& a) -> std::optional<int> {
    WindowOptions options;
    options.label = "main";
    Window& w = a.open_window(options);
    g_signal_connect(w.view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
                       auto* b = static_cast<Bound*>(data);
                       const char* title = webkit_web_view_get_title(v);
                       if (!title || std::string(title) != "ready") return;
                       ++b->seen->loads;
                       if (Window* win = b->app->window(b->label)) b->script->on_ready(*b->app, *win, *b->seen);
                     }),
                     &bound);
    g_signal_connect(w.window, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Seen*>(data)->window_gone = true; }),
                     &seen);
    return std::nullopt;
  });
  guint finder = g_timeout_add(50, find_question, &bound);
  ::testing::internal::CaptureStderr();
  seen.ended = fenn::testing::run_with_deadline(app, 60);
  seen.err = ::testing::internal::GetCapturedStderr();
  g_source_remove(finder);
  return seen;
}

void terminate(Window& w) { webkit_web_view_terminate_web_process(w.view); }

// Saves what the question looks like, once it is drawn, beside the other window suites' screenshots.
void screenshot(GtkDialog* question, const std::string& name) {
  // Drawing takes a few turns of the loop after the question is shown.
  for (int turn = 0; turn < 30; ++turn) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(question));
  if (!window) return;
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
  if (!shot) return;
  const char* dir = std::getenv("FENN_SCREENSHOT_DIR");
  auto folder = dir ? std::filesystem::path(dir) : std::filesystem::path(FENN_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  gdk_pixbuf_save(shot, (folder / (name + ".png")).c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

// Sets the toolkit's colour scheme for the windows made from here on.
void prefer_dark(bool dark) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace

class WebProcess : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(WebProcess, ATerminatedProcessIsLoggedAndThePageComesBack) {
  Seen seen = run_window({[](App& app, Window& w, Seen& s) {
    if (s.loads == 1) terminate(w);
    if (s.loads == 2) app.exit(0);
  }});
  EXPECT_EQ(seen.ended.first, 0) << "the page did not come back";
  EXPECT_EQ(seen.loads, 2);
  EXPECT_EQ(seen.questions, 0);
  EXPECT_NE(seen.err.find("fennwold: the web process of the \"main\" window went away: it was terminated by the "
                          "program\n"),
            std::string::npos)
      << seen.err;
}

TEST_F(WebProcess, AKilledProcessIsACrashAndThePageComesBack) {
  Seen seen = run_window({[](App& app, Window&, Seen& s) {
    if (s.loads == 1) {
      // The window's page is the only one this program shows, so its process is the only one.
      auto pids = fenn::testing::web_processes();
      ASSERT_EQ(pids.size(), 1u) << "expected the page's web process alone among this program's children";
      ::kill(pids.front(), SIGKILL);
    }
    if (s.loads == 2) app.exit(0);
  }});
  EXPECT_EQ(seen.ended.first, 0) << "the page did not come back";
  EXPECT_EQ(seen.loads, 2);
  EXPECT_NE(seen.err.find("fennwold: the web process of the \"main\" window went away: it crashed\n"),
            std::string::npos)
      << seen.err;
}

TEST_F(WebProcess, APageThatKeepsDyingAsksAndReloadsWhenTheLearnerSaysSo) {
  Seen seen = run_window({[](App& app, Window& w, Seen& s) {
                            if (s.loads <= kAutoReloads + 1) terminate(w);
                            if (s.loads == kAutoReloads + 2) app.exit(0);
                          },
                          [](App&, GtkDialog* question, Seen&) {
                            screenshot(question, "page-keeps-stopping-light");
                            gtk_dialog_response(question, GTK_RESPONSE_ACCEPT);
                          }});
  EXPECT_EQ(seen.ended.first, 0) << "the page did not come back after the learner's answer";
  EXPECT_EQ(seen.questions, 1);
  // The page came back on its own twice, then waited for the learner.
  EXPECT_EQ(seen.loads_when_asked, kAutoReloads + 1);
  EXPECT_EQ(seen.loads, kAutoReloads + 2);
}

TEST_F(WebProcess, APageThatKeepsDyingClosesItsWindowWhenTheLearnerSaysSo) {
  Seen seen = run_window({[](App&, Window& w, Seen& s) {
                            if (s.loads == 1) prefer_dark(true);
                            if (s.loads <= kAutoReloads + 1) terminate(w);
                          },
                          [](App&, GtkDialog* question, Seen&) {
                            screenshot(question, "page-keeps-stopping-dark");
                            gtk_dialog_response(question, GTK_RESPONSE_CANCEL);
                          }});
  prefer_dark(false);
  // The last window closed: the loop ended with no exit asked for.
  EXPECT_EQ(seen.ended.second, false) << "the run ended by the time limit, not by the closed window";
  EXPECT_TRUE(seen.window_gone);
  EXPECT_EQ(seen.questions, 1);
  EXPECT_EQ(seen.loads, kAutoReloads + 1);
}

TEST_F(WebProcess, ASelfTestEndsAtOnceWithTheReason) {
  self_test::SelfTest st;
  st.started = std::chrono::steady_clock::now();
  st.exit_watchdog = false;
  {
    std::lock_guard lock(st.progress_mutex);
    st.progress.push_back(Json{{"atMs", 5}, {"event", {{"check", "launch"}, {"phase", "start"}}}});
  }
  ::testing::internal::CaptureStdout();
  Seen seen = run_window({[](App&, Window& w, Seen& s) {
                            if (s.loads == 1) terminate(w);
                          },
                          nullptr, [&st](App& app) { self_test::end_on_web_process_end(app, &st); }});
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(seen.ended, std::make_pair(1, true));
  EXPECT_EQ(seen.loads, 1) << "a self-test's page must not come back on its own";
  ASSERT_EQ(out.find('\n'), out.size() - 1) << out;
  Json line = Json::parse(out);
  const Json& report = line["fennwoldSelfTest"];
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["source"], "shell");
  EXPECT_EQ(report["error"],
            "the web process of the \"main\" window went away before the reader reported: it was terminated by the "
            "program");
  ASSERT_EQ(report["progress"].size(), 1u);
  EXPECT_EQ(report["progress"][0]["event"]["check"], "launch");
  EXPECT_LT(line["elapsedMs"].get<std::uint64_t>(), 60000u);
}
