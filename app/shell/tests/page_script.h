// Runs one script in a page the app opens in a window of its own, for window tests and
// benchmarks: the body of an async function, called once the page has loaded.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/app.h"

namespace fenn::testing {

struct PageScript {
  std::string path = "/blank.html";
  std::string body;
  GVariant* args = nullptr;  // a vardict of the function's arguments, or none
  unsigned timeout_seconds = 60;
};

struct PageScriptResult {
  bool ok = false;   // false when the script threw or the time ran out
  std::string text;  // the script's result as text, or what went wrong
};

namespace page_script_detail {

struct Run {
  shell::App* app;
  PageScript script;
  PageScriptResult result;
  bool committed = false;
  bool started = false;
};

inline void finished(GObject* view, GAsyncResult* res, gpointer data) {
  auto* run = static_cast<Run*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, &error);
  if (value) {
    char* text = jsc_value_to_string(value);
    run->result = {true, text};
    g_free(text);
    g_object_unref(value);
  } else {
    run->result = {false, std::string("script failed: ") + (error ? error->message : "?")};
    if (error) g_error_free(error);
  }
  run->app->exit(run->result.ok ? 0 : 1);
}

inline void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* run = static_cast<Run*>(data);
  // Only a load that committed the page counts: the first one may be replaced.
  if (event == WEBKIT_LOAD_COMMITTED) run->committed = true;
  if (event != WEBKIT_LOAD_FINISHED || !run->committed || run->started) return;
  run->started = true;
  webkit_web_view_call_async_javascript_function(view, run->script.body.c_str(), -1, run->script.args, nullptr, nullptr,
                                                 nullptr, finished, run);
}

}  // namespace page_script_detail

// Opens a window on the script's page, runs the script there and ends the app's run loop.
inline PageScriptResult run_page_script(shell::App& app, PageScript script) {
  page_script_detail::Run run{&app, std::move(script), {}};
  app.set_setup([&run](shell::App& a) -> std::optional<int> {
    shell::WindowOptions options;
    options.label = "main";
    options.path = run.script.path;
    shell::Window& window = a.open_window(options);
    g_signal_connect(window.view, "load-changed", G_CALLBACK(page_script_detail::loaded), &run);
    g_timeout_add_seconds(
        run.script.timeout_seconds,
        +[](gpointer p) -> gboolean {
          auto* r = static_cast<page_script_detail::Run*>(p);
          r->result = {false, "timed out"};
          r->app->exit(1);
          return G_SOURCE_REMOVE;
        },
        &run);
    return std::nullopt;
  });
  app.run();
  return run.result;
}

}  // namespace fenn::testing
