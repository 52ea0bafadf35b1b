// What the window suites share for pages shown one after another: each case's page in a window
// of its size and colour scheme, what the page answers through `window.__probe` once its title
// says "ready", and a screenshot of each case.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json.h"
#include "config/context.h"
#include "shell/app.h"

namespace fenn::e2e {

// One page shown in one window: what it is, how the window is set, and what came back.
struct Case {
  std::string name;
  std::string query;  // the page address after the runner's prefix
  int width = 1280, height = 900;
  bool dark = false;
  bool screenshot = true;
  bool click_link = false;  // click the page's external link with the pointer, then ask again
  Json probe;
};

// Opens each case's window in turn; the next window opens before the last one closes, so the
// loop runs until every case has reported.
class Runner {
 public:
  // `prefix` goes before each case's query to make its page address.
  Runner(shell::App& app, std::vector<Case>& cases, std::filesystem::path shots, std::string prefix)
      : app_(app), cases_(cases), shots_(std::move(shots)), prefix_(std::move(prefix)) {}

  // Opens the window of the case at `index`, or ends the loop after the last case.
  void start(size_t index) {
    if (index >= cases_.size()) {
      if (current_) gtk_widget_destroy(current_);
      app_.exit(0);
      return;
    }
    Case& c = cases_[index];
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", c.dark ? TRUE : FALSE, nullptr);
    shell::WindowOptions options;
    options.label = "main";
    options.path = prefix_ + c.query;
    options.width = c.width;
    options.height = c.height;
    options.full_pace_when_hidden = true;
    shell::Window& w = app_.open_window(options);
    GtkWidget* previous = current_;
    current_ = w.window;
    if (previous) gtk_widget_destroy(previous);
    index_ = index;
    g_signal_connect(w.view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer self) {
                       const char* title = webkit_web_view_get_title(v);
                       if (title && std::string(title) == "ready") static_cast<Runner*>(self)->ready(v);
                     }),
                     this);
  }

 private:
  void ready(WebKitWebView* view) {
    webkit_web_view_evaluate_javascript(
        view, "JSON.stringify(window.__probe)", -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer self) {
          auto* r = static_cast<Runner*>(self);
          auto* v = WEBKIT_WEB_VIEW(source);
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(v, result, nullptr);
          Case& c = r->cases_[r->index_];
          if (value) {
            char* text = jsc_value_to_string(value);
            c.probe = Json::parse(text, nullptr, false);
            g_free(text);
            g_object_unref(value);
          }
          if (c.click_link && !r->clicked_) {
            r->clicked_ = true;
            r->click(v, c.probe["link"]["x"].get<double>(), c.probe["link"]["y"].get<double>());
            return;
          }
          r->clicked_ = false;
          if (!c.screenshot) {
            r->start(r->index_ + 1);
            return;
          }
          webkit_web_view_get_snapshot(
              v, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
              +[](GObject* source2, GAsyncResult* result2, gpointer self2) {
                auto* r2 = static_cast<Runner*>(self2);
                cairo_surface_t* surface =
                    webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source2), result2, nullptr);
                if (surface) {
                  std::filesystem::create_directories(r2->shots_);
                  auto file = r2->shots_ / (r2->cases_[r2->index_].name + ".png");
                  cairo_surface_write_to_png(surface, file.c_str());
                  cairo_surface_destroy(surface);
                }
                r2->start(r2->index_ + 1);
              },
              r);
        },
        this);
  }

  // A pointer click delivered to the web view as GTK delivers one, then the page is asked again.
  void click(WebKitWebView* view, double x, double y) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->button.window = GDK_WINDOW(g_object_ref(window));
      event->button.x = x;
      event->button.y = y;
      event->button.button = 1;
      event->button.time = GDK_CURRENT_TIME;
      gdk_event_set_device(event, pointer);
      gtk_widget_event(GTK_WIDGET(view), event);
      gdk_event_free(event);
    }
    view_ = view;
    g_timeout_add(
        800,
        +[](gpointer self) -> gboolean {
          auto* r = static_cast<Runner*>(self);
          r->ready(r->view_);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  shell::App& app_;
  std::vector<Case>& cases_;
  bool clicked_ = false;
  WebKitWebView* view_ = nullptr;
  std::filesystem::path shots_;
  std::string prefix_;
  GtkWidget* current_ = nullptr;
  size_t index_ = 0;
};

// The case named `name`; throws when there is none, so a misnamed case fails its test.
inline const Case& find(const std::vector<Case>& cases, const std::string& name) {
  auto it = std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return c.name == name; });
  if (it == cases.end()) throw std::out_of_range("no case named \"" + name + "\"");
  return *it;
}

// Runs the cases one after another in an app serving `assets`, each page at `prefix` + its query,
// after `prepare` has set the app up; answers the cases with their probes. Screenshots go to
// $FENN_SCREENSHOT_DIR, or `screenshots` in the build folder.
inline std::vector<Case> run_cases(std::shared_ptr<const config::AssetSource> assets, std::vector<Case> cases,
                                   unsigned seconds, const std::string& prefix,
                                   const std::function<void(shell::App&)>& prepare = nullptr) {
  static const shell::CommandTable table{{}, {}};
  shell::App app(config::build_app_context(std::move(assets)), &table, false);
  if (prepare) prepare(app);
  const char* shots = std::getenv("FENN_SCREENSHOT_DIR");
  Runner runner(app, cases,
                shots ? std::filesystem::path(shots) : std::filesystem::path(FENN_BINARY_DIR) / "screenshots", prefix);
  app.set_setup([&](shell::App&) -> std::optional<int> {
    runner.start(0);
    return std::nullopt;
  });
  guint timer = g_timeout_add_seconds(
      seconds,
      +[](gpointer a) -> gboolean {
        static_cast<shell::App*>(a)->exit(3);
        return G_SOURCE_CONTINUE;
      },
      &app);
  auto [code, asked] = app.run();
  g_source_remove(timer);
  EXPECT_EQ(code, 0) << "the pages did not all report in time";
  return cases;
}

}  // namespace fenn::e2e
