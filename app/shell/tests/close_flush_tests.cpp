// Closing a window in a real WebKitGTK window: the page is asked to make the saves it still owes
// first, and the window closes once it has (or once the bounded wait runs out).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "base/testing/xvfb.h"
#include "config/context.h"
#include "shell/app.h"
#include "shell/tests/map_assets.h"
#include "shell/tests/run_with_deadline.h"

using namespace fenn;
using namespace fenn::shell;

namespace {

struct Seen {
  std::string title;    // the page's title when the window went
  std::string last;     // the latest title
  gint64 asked_at = 0;  // when the close was asked for
  gint64 gone_at = 0;   // when the window was destroyed
  bool open_after_ask = false;
};

// Opens one window on `script`, asks it to close once the page says "ready", and runs until the
// window is gone (or 30 seconds).
Seen close_page(const std::string& script) {
  fenn::testing::ensure_display();
  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->script_hashes = {"'sha256-test='"};
  assets->files["/index.html"] =
      "<!doctype html><meta charset=utf-8><title>start</title><script type=module src=/assets/page.js></script>";
  assets->files["/assets/page.js"] = script;
  static const CommandTable table{{}, {}};
  App app(config::build_app_context(assets), &table, false);
  Seen seen;
  app.set_setup([&](App& a) -> std::optional<int> {
    WindowOptions options;
    options.label = "main";
    Window& w = a.open_window(options);
    g_signal_connect(w.view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
                       auto* seen = static_cast<Seen*>(data);
                       seen->last = webkit_web_view_get_title(v) ? webkit_web_view_get_title(v) : "";
                       if (seen->last != "ready" || seen->asked_at) return;
                       seen->asked_at = g_get_monotonic_time();
                       GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v));
                       gtk_window_close(GTK_WINDOW(top));
                       seen->open_after_ask = gtk_widget_get_visible(top);
                     }),
                     &seen);
    g_signal_connect(w.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       auto* seen = static_cast<Seen*>(data);
                       seen->title = seen->last;
                       seen->gone_at = g_get_monotonic_time();
                     }),
                     &seen);
    return std::nullopt;
  });
  fenn::testing::run_with_deadline(app, 30);
  return seen;
}

double waited_ms(const Seen& seen) { return (seen.gone_at - seen.asked_at) / 1000.0; }

}  // namespace

class CloseFlush : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(CloseFlush, TheWindowWaitsForThePageToMakeItsOwedSaves) {
  Seen seen = close_page(
      "window.__fennwoldFlushSaves = () => new Promise((done) => setTimeout(() => { document.title = 'saved'; "
      "setTimeout(done, 400); }, 300));\ndocument.title = 'ready';");
  ASSERT_GT(seen.gone_at, 0) << "the window never closed";
  EXPECT_TRUE(seen.open_after_ask);
  EXPECT_EQ(seen.title, "saved");
  EXPECT_GE(waited_ms(seen), 650);
}

TEST_F(CloseFlush, APageThatNeverAnswersStillClosesAfterTheBoundedWait) {
  Seen seen = close_page("window.__fennwoldFlushSaves = () => new Promise(() => {});\ndocument.title = 'ready';");
  ASSERT_GT(seen.gone_at, 0) << "the window never closed";
  EXPECT_GE(waited_ms(seen), kCloseFlushMs - 50);
  EXPECT_LT(waited_ms(seen), kCloseFlushMs + 10000);
}

TEST_F(CloseFlush, APageWithNothingOwedClosesAtOnce) {
  Seen seen = close_page("document.title = 'ready';");
  ASSERT_GT(seen.gone_at, 0) << "the window never closed";
  EXPECT_LT(waited_ms(seen), kCloseFlushMs - 500);
}

TEST_F(CloseFlush, AFailingSaveDoesNotKeepTheWindowOpen) {
  Seen seen = close_page(
      "window.__fennwoldFlushSaves = () => Promise.reject(new Error('disk full'));\ndocument.title = 'ready';");
  ASSERT_GT(seen.gone_at, 0) << "the window never closed";
  EXPECT_LT(waited_ms(seen), kCloseFlushMs - 500);
}
