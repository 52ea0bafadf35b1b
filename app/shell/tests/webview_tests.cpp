// The shell in a real WebKitGTK window: the page on the app's scheme calls commands through the
// channel, the capability table answers with the label the shell knows natively, assets carry
// their headers, and events reach the window that listens.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/testing/xvfb.h"
#include "config/context.h"
#include "launch/launch.h"
#include "runtime/web_policy.h"
#include "selftest/self_test.h"
#include "shell/app.h"
#include "shell/plugins.h"
#include "shell/tests/map_assets.h"
#include "shell/tests/run_with_deadline.h"

using namespace fenn;
using namespace fenn::shell;
using fenn::testing::run_with_deadline;

namespace {

// Every window runs the same probe and puts what it saw into its title as JSON.
const char* kProbe = R"JS(
const out = { label: new URLSearchParams(location.search).get('w') };
const secret = window.__fennwoldIpcSecret;
out.secretLength = typeof secret === 'string' ? secret.length : -1;
async function call(name, args, headers) {
  const r = await fetch('fennwold://ipc/' + encodeURIComponent(name), {
    method: 'POST',
    headers: Object.assign({ 'content-type': 'application/json', 'fenn-secret': secret }, headers || {}),
    body: JSON.stringify(args || {}),
  });
  return { ok: r.ok, type: r.headers.get('content-type'), text: await r.text() };
}
(async () => {
  out.launch = await call('launch_info');
  out.wrongSecret = await call('launch_info', {}, { 'fenn-secret': 'f'.repeat(64) });
  out.noSecret = await call('launch_info', {}, { 'fenn-secret': '' });
  out.sourceList = await call('source_list', { path: 'x' });
  out.unknown = await call('no_such_command');
  out.spoofed = await call('source_list', { path: 'x' }, { 'fenn-window': 'source-1', 'origin': 'fennwold://localhost' });
  out.progress = await call('self_test_progress', { event: 1 });
  out.emit = await call('plugin:event|emit', { event: 'fenn://open-package', payload: 1 });
  const raw = await fetch('fennwold://ipc/self_test_stash', { method: 'POST', headers: { 'content-type': 'application/octet-stream', 'fenn-secret': secret }, body: new Uint8Array([1, 2]) });
  out.rawBody = await raw.text();
  const page = await fetch('/index.html');
  out.page = { csp: page.headers.get('content-security-policy'), coep: page.headers.get('cross-origin-embedder-policy'),
               coop: page.headers.get('cross-origin-opener-policy'), type: page.headers.get('content-type') };
  const css = await fetch('/assets/style.css');
  out.css = { csp: css.headers.get('content-security-policy'), coep: css.headers.get('cross-origin-embedder-policy'),
              coop: css.headers.get('cross-origin-opener-policy'), type: css.headers.get('content-type') };
  out.missing = await (await fetch('/assets/index')).text();
  // A large file is read on a worker thread; it must arrive whole, with its headers, and so must
  // several at once.
  out.large = await Promise.all(['/assets/large.wasm', '/assets/large.wasm', '/assets/style.css'].map(async (path) => {
    const r = await fetch(path);
    const bytes = new Uint8Array(await r.arrayBuffer());
    return { status: r.status, type: r.headers.get('content-type'), coep: r.headers.get('cross-origin-embedder-policy'),
             length: bytes.length, sum: bytes.reduce((a, b) => (a * 31 + b) >>> 0, 0) };
  }));
  try { new Function('return 1')(); out.evalRefused = false; } catch (e) { out.evalRefused = true; }
  // A worker (where book code runs) reaches no command, neither on the command origin nor on its own.
  out.worker = await new Promise((resolve) => {
    const w = new Worker('/assets/probe.worker-1.js', { type: 'module' });
    w.onmessage = (e) => resolve(e.data);
    w.onerror = (e) => resolve({ failed: String(e.message) });
  });
  // Nor does a worker whose name does not follow the worker rule (it gets the page's policy),
  // or a worker started from inside it: they have no secret.
  out.plainWorker = await new Promise((resolve) => {
    const w = new Worker('/assets/plain.js', { type: 'module' });
    w.onmessage = (e) => resolve(e.data);
    w.onerror = (e) => resolve({ failed: String(e.message) });
  });
  out.events = [];
  window.__fennwoldEvent = (event, payload) => {
    out.events.push([event, payload]);
    if (event === 'fenn://open-package') { window.__out = out; document.title = 'done'; }
  };
  if (out.label === 'main') {
    out.listen = await call('plugin:event|listen', { event: 'fenn://open-package' });
    document.title = 'listening';
  } else {
    window.__out = out;
    document.title = 'done';
  }
})().catch((e) => { window.__out = { failed: String(e) }; document.title = 'done'; });
)JS";

const char* kWorkerProbe = R"JS(
const seen = {};
for (const [key, url] of [['ipcOrigin', 'fennwold://ipc/launch_info'], ['ownOrigin', '/ipc/launch_info']]) {
  try {
    const r = await fetch(url, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' });
    seen[key] = await r.text();
  } catch (e) {
    seen[key] = 'refused: ' + e.name;
  }
}
postMessage(seen);
)JS";

// A worker outside the worker rule, and the worker it starts: each tries the command origin.
const char* kPlainWorker = R"JS(
const seen = { secret: typeof self.__fennwoldIpcSecret };
try {
  const r = await fetch('fennwold://ipc/launch_info', { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' });
  seen.ipc = r.status + ' ' + await r.text();
} catch (e) {
  seen.ipc = 'refused: ' + e.name;
}
if (location.search !== '?nested') {
  seen.nested = await new Promise((resolve) => {
    const w = new Worker('/assets/plain.js?nested', { type: 'module' });
    w.onmessage = (e) => resolve(e.data);
    w.onerror = (e) => resolve({ failed: String(e.message) });
  });
}
postMessage(seen);
)JS";

struct Probe {
  std::map<std::string, nlohmann::json> seen;        // label -> what its page saw
  std::map<std::string, std::string> window_titles;  // label -> its window's title once the page said "done"
};

}  // namespace

class WebView : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(WebView, ChannelCapabilitiesHeadersAndEventsInARealWindow) {
  fenn::testing::ensure_display();
  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->script_hashes = {"'sha256-test='"};
  assets->files["/index.html"] =
      "<!doctype html><meta charset=utf-8><title>probe</title><script type=module src=/assets/probe.js></script>";
  assets->files["/assets/probe.js"] = kProbe;
  assets->files["/assets/style.css"] = "body{}";
  assets->files["/assets/probe.worker-1.js"] = kWorkerProbe;
  assets->files["/assets/plain.js"] = kPlainWorker;
  std::string large(3 * kThreadedAssetBytes + 5, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  assets->files["/assets/large.wasm"] = large;
  config::AppContext ctx = config::build_app_context(assets);
  auto launch = std::make_shared<launch::Launch>();
  launch->profile = "default";
  const CommandTable table{
      {{"launch_info", Mode::Sync, bind_state(launch, launch::launch_info_command)},
       {"self_test_progress", Mode::Sync, [](Call& call) { return self_test::progress_command(nullptr, call); }},
       {"self_test_stash", Mode::Sync, [](Call& call) { return self_test::stash_command(nullptr, call); }}},
      {{"plugin:event|listen", Mode::Sync, plugins::event_listen},
       {"plugin:event|unlisten", Mode::Sync, plugins::event_unlisten}},
  };
  App app(std::move(ctx), &table, false);
  app.set_asset_hook([](const std::string& key, HeaderList& headers) { runtime::web_resource_hook(key, headers); });

  Probe probe;
  app.set_setup([&](App& a) -> std::optional<int> {
    for (const char* label : {"main", "source-1", "help"}) {
      WindowOptions options;
      options.label = label;
      options.path = std::string("/index.html?w=") + label;
      Window& w = a.open_window(options);
      struct Ctx {
        App* app;
        Probe* probe;
        std::string label;
      };
      auto* c = new Ctx{&a, &probe, label};
      g_signal_connect_data(
          w.view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
            auto* c = static_cast<Ctx*>(data);
            std::string title = webkit_web_view_get_title(v) ? webkit_web_view_get_title(v) : "";
            if (title == "listening") {
              // An event the page does not listen to is not delivered; the one it listens to is.
              c->app->emit(c->label, "fenn://menu-open", nullptr);
              c->app->emit(c->label, "fenn://open-package", 2);
              return;
            }
            if (title != "done") return;
            c->probe->window_titles[c->label] =
                gtk_window_get_title(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(v))));
            // Titles are cut short; the page's findings are read back as a script's value.
            webkit_web_view_evaluate_javascript(
                v, "JSON.stringify(window.__out)", -1, nullptr, nullptr, nullptr,
                +[](GObject* view, GAsyncResult* result, gpointer data) {
                  auto* c = static_cast<Ctx*>(data);
                  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                  if (!value) return;
                  char* text = jsc_value_to_string(value);
                  c->probe->seen[c->label] = nlohmann::json::parse(text);
                  g_free(text);
                  g_object_unref(value);
                  if (c->probe->seen.size() == 3) c->app->exit(0);
                },
                c);
          }),
          c, [](gpointer data, GClosure*) { delete static_cast<Ctx*>(data); }, GConnectFlags(0));
    }
    return std::nullopt;
  });
  auto [code, asked] = run_with_deadline(app, 30);
  ASSERT_EQ(code, 0) << "the pages did not all report in time";

  const auto& main = probe.seen["main"];
  ASSERT_FALSE(main.contains("failed")) << main.dump();
  // Each window's title follows its page's.
  EXPECT_EQ(probe.window_titles,
            (std::map<std::string, std::string>{{"help", "done"}, {"main", "done"}, {"source-1", "done"}}));
  EXPECT_EQ(main["secretLength"], 64);  // the top frame of our page holds the run's secret
  EXPECT_TRUE(main["launch"]["ok"]);
  // Without the run's secret the page itself gets nothing.
  EXPECT_EQ(main["wrongSecret"]["text"], "Command launch_info not allowed by ACL");
  EXPECT_EQ(main["noSecret"]["text"], "Command launch_info not allowed by ACL");
  EXPECT_EQ(main["launch"]["type"], "application/json");
  EXPECT_EQ(nlohmann::json::parse(main["launch"]["text"].get<std::string>())["platform"], "linux");
  EXPECT_EQ(main["sourceList"]["text"], "Command source_list not allowed by ACL");
  EXPECT_FALSE(main["sourceList"]["ok"]);
  EXPECT_EQ(main["unknown"]["text"], "Command no_such_command not allowed by ACL");
  // A header naming another window changes nothing: the label is the shell's own.
  EXPECT_EQ(main["spoofed"]["text"], "Command source_list not allowed by ACL");
  EXPECT_EQ(main["progress"]["text"], "not in self-test mode");
  EXPECT_EQ(main["emit"]["text"], "Command plugin:event|emit not allowed by ACL");
  EXPECT_EQ(
      main["rawBody"],
      "invalid args `value` for command `self_test_stash`: command self_test_stash expected a value for key value "
      "but the IPC call used a bytes payload");
  EXPECT_EQ(main["page"]["csp"], config::compose_page_policy({"'sha256-test='"}));
  EXPECT_EQ(main["page"]["coep"], "require-corp");
  EXPECT_EQ(main["page"]["coop"], "same-origin");
  EXPECT_EQ(main["page"]["type"], "text/html; charset=utf-8");
  EXPECT_TRUE(main["css"]["csp"].is_null());
  EXPECT_EQ(main["css"]["coep"], "require-corp");
  EXPECT_EQ(main["css"]["coop"], "same-origin");
  EXPECT_EQ(main["css"]["type"], "text/css; charset=utf-8");
  EXPECT_EQ(main["missing"], assets->files["/index.html"]);
  auto sum = [](const std::string& bytes) {
    std::uint32_t s = 0;
    for (char c : bytes) s = s * 31 + static_cast<unsigned char>(c);
    return s;
  };
  nlohmann::json whole = {{"status", 200},
                          {"type", "application/wasm"},
                          {"coep", "require-corp"},
                          {"length", large.size()},
                          {"sum", sum(large)}};
  nlohmann::json small = {{"status", 200},
                          {"type", "text/css; charset=utf-8"},
                          {"coep", "require-corp"},
                          {"length", 6},
                          {"sum", sum("body{}")}};
  EXPECT_EQ(main["large"], nlohmann::json::array({whole, whole, small}));
  EXPECT_TRUE(main["evalRefused"]);
  EXPECT_EQ(main["events"], nlohmann::json::parse(R"([["fenn://open-package",2]])"));
  // The worker's policy keeps it off the command origin, and its own origin answers no command.
  EXPECT_EQ(main["worker"].value("ipcOrigin", ""), "refused: TypeError") << main["worker"].dump();
  EXPECT_EQ(main["worker"].value("ownOrigin", ""), assets->files["/index.html"]) << main["worker"].dump();
  // A worker of another name, and the worker it starts, hold no secret and reach no command.
  const auto& plain = main["plainWorker"];
  ASSERT_TRUE(plain.contains("nested")) << plain.dump();
  for (const auto* worker : {&plain, &plain["nested"]}) {
    EXPECT_EQ(worker->value("secret", ""), "undefined") << plain.dump();
    EXPECT_EQ(worker->value("ipc", ""), "400 Command launch_info not allowed by ACL") << plain.dump();
  }

  const auto& editor = probe.seen["source-1"];
  EXPECT_EQ(editor["launch"]["text"], "Command launch_info not allowed by ACL");
  EXPECT_EQ(editor["progress"]["text"], "not in self-test mode");
  EXPECT_EQ(editor["sourceList"]["text"], "Command source_list not found");  // allowed here, not built in this table

  const auto& help = probe.seen["help"];
  EXPECT_EQ(help["launch"]["text"], "Command launch_info not allowed by ACL");
  EXPECT_EQ(help["progress"]["text"], "Command self_test_progress not allowed by ACL");
  EXPECT_EQ(help["page"]["csp"], main["page"]["csp"]);  // every window gets the same policy
}

TEST_F(WebView, ClosingTheLastWindowEndsTheLoopWithNoExitAskedFor) {
  fenn::testing::ensure_display();
  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->files["/index.html"] = "<!doctype html><title>closing</title>";
  static const CommandTable table{{}, {}};
  App app(config::build_app_context(assets), &table, false);
  app.set_setup([](App& a) -> std::optional<int> {
    WindowOptions options;
    options.label = "main";
    Window& w = a.open_window(options);
    g_signal_connect(w.view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer) {
                       if (event == WEBKIT_LOAD_FINISHED) gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view)));
                     }),
                     nullptr);
    return std::nullopt;
  });
  auto [code, asked] = run_with_deadline(app, 30);
  // The self-test reads "no exit asked for" as the window closing before the reader reported.
  EXPECT_FALSE(asked);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(app.window_labels().empty());
}

namespace {

// A page that asks for its launch information (a command only the main window may send) and
// shows the answer in its title.
const char* kPreloadProbe = R"JS(
fetch('fennwold://ipc/launch_info', { method: 'POST', body: '{}',
  headers: { 'content-type': 'application/json', 'fenn-secret': window.__fennwoldIpcSecret } })
  .then(async (r) => { document.title = (r.ok ? 'answered ' : 'refused ') + (await r.text()).length; })
  .catch((e) => { document.title = 'failed ' + e; });
)JS";

struct PreloadRun {
  int page_requests = 0;  // requests for the page itself, whichever view made them
  std::string title;      // what the main window's page showed
  bool view_loading_at_setup = false;
};

// Runs an app whose main window is preloaded; the setup opens `opened` (or no window) and the
// run ends when the main window's page has shown its answer.
PreloadRun run_preloaded(const std::optional<WindowOptions>& opened) {
  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->script_hashes = {"'sha256-test='"};
  assets->files["/index.html"] =
      "<!doctype html><meta charset=utf-8><title>page</title><script type=module src=/assets/p.js></script>";
  assets->files["/assets/p.js"] = kPreloadProbe;
  auto launch = std::make_shared<launch::Launch>();
  launch->profile = "default";
  const CommandTable table{{{"launch_info", Mode::Sync, bind_state(launch, launch::launch_info_command)}}, {}};
  App app(config::build_app_context(assets), &table, false);
  PreloadRun run;
  app.set_request_observer([&run](std::string_view, std::string_view path) {
    if (path == "/index.html") ++run.page_requests;
  });
  WindowOptions main;
  main.label = "main";
  app.preload_window(main);
  app.set_setup([&](App& a) -> std::optional<int> {
    if (!opened) return 0;
    Window& w = a.open_window(*opened);
    run.view_loading_at_setup = webkit_web_view_is_loading(w.view);
    struct Watch {
      App* app;
      PreloadRun* run;
    };
    g_signal_connect_data(
        w.view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
          auto* watch = static_cast<Watch*>(data);
          std::string title = webkit_web_view_get_title(v) ? webkit_web_view_get_title(v) : "";
          for (const char* end : {"answered", "refused", "failed"}) {
            if (title.rfind(end, 0) != 0) continue;
            watch->run->title = title;
            watch->app->exit(0);
          }
        }),
        new Watch{&a, &run}, +[](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags(0));
    return std::nullopt;
  });
  auto [code, asked] = run_with_deadline(app, 30);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(asked);
  return run;
}

}  // namespace

TEST_F(WebView, APreloadedPageIsTheOneItsWindowShowsWithTheWindowsRights) {
  fenn::testing::ensure_display();
  WindowOptions main;
  main.label = "main";
  PreloadRun run = run_preloaded(main);
  // One page load: the window took the view that was already loading instead of making another.
  EXPECT_EQ(run.page_requests, 1);
  EXPECT_TRUE(run.view_loading_at_setup);
  // Its commands come from the main window, with the secret its page was given.
  EXPECT_EQ(run.title.rfind("answered ", 0), 0u) << run.title;
}

TEST_F(WebView, APreloadNoWindowTakesIsLetGo) {
  fenn::testing::ensure_display();
  // Another window than the preloaded one loads its own page beside it.
  WindowOptions other;
  other.label = "main";
  other.path = "/index.html?other";
  PreloadRun run = run_preloaded(other);
  EXPECT_EQ(run.title.rfind("answered ", 0), 0u) << run.title;
  // A setup that opens no window ends the run; the unused view goes with it.
  run_preloaded(std::nullopt);
}
