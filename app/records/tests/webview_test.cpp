// The shelf and profile commands called from a page in a real WebKitGTK
// window, through the program's command table, as fetch POSTs on the app's
// own scheme.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "config/context.h"
#include "library/library.h"
#include "program/startup.h"
#include "records/backups.h"
#include "records/profile_db.h"
#include "shell/app.h"

namespace fenn {
namespace {

// One blank page on the app's origin.
class BlankPage final : public config::AssetSource {
 public:
  // Serves only /blank.html; every other key is unknown.
  bool contains(std::string_view key) const override { return key == "/blank.html"; }
  std::optional<Bytes> lookup(std::string_view key) const override {
    if (!contains(key)) return std::nullopt;
    std::string page = "<!doctype html><html><body>blank</body></html>";
    return Bytes(page.begin(), page.end());
  }
  // The page carries no scripts, so there are no hashes to allow.
  std::vector<std::string> page_script_hashes(std::string_view) const override { return {}; }
  std::vector<std::string> keys() const override { return {"/blank.html"}; }
};

const char* kScript = R"JS(
const ipc = 'fennwold://ipc/';
async function call(name, args, raw, headers) {
  const init = {method: 'POST', headers: Object.assign({'fenn-secret': window.__fennwoldIpcSecret}, headers || {})};
  if (raw) {
    init.body = raw;
    init.headers['Content-Type'] = 'application/octet-stream';
  } else {
    init.body = JSON.stringify(args || {});
    init.headers['Content-Type'] = 'application/json';
  }
  const r = await fetch(ipc + encodeURIComponent(name), init);
  if (!r.ok) return {error: await r.text()};
  if ((r.headers.get('Content-Type') || '').startsWith('application/octet-stream'))
    return {bytes: new TextDecoder().decode(await r.arrayBuffer())};
  return {value: await r.json()};
}
const out = {};
const old = await call('library_add', null, new TextEncoder().encode('old copy'), {'fenn-name': 'old.fenn'});
out.added = await call('library_add', null, new TextEncoder().encode('webview book'),
                       {'fenn-name': encodeURIComponent('W\u00e9bview.fenn'), 'fenn-replaces': ' ' + old.value.key + ' ,'});
out.list = await call('library_list', {});
out.range = await call('library_read_range', {key: out.added.value.key, start: 0, length: 7});
out.jsonBody = await call('library_add', {bytes: [1, 2]});
out.notHanded = await call('library_add_file', {path: handed, name: 'x.fenn', sha256: 'a'.repeat(64), replaces: []});
out.opened = await call('open_profile_db', {profile: 'default'});
const db = out.opened.value.db;
await call('plugin:sql|execute', {db, query: 'CREATE TABLE t (x)', values: []});
out.insert = await call('plugin:sql|execute', {db, query: 'INSERT INTO t VALUES (?)', values: ["it's"]});
out.rows = await call('plugin:sql|select', {db, query: 'SELECT x FROM t', values: []});
out.attach = await call('plugin:sql|execute', {db, query: 'ATTACH ? AS o', values: [attachPath]});
out.load = await call('plugin:sql|load', {db: 'sqlite:x.db'});
return JSON.stringify(out);
)JS";

// State shared by the GLib callbacks, which receive it as user data; it must outlive the app's
// loop.
struct PageRun {
  shell::App* app;
  std::string handed, attach;
  std::string result;
  const char* script = kScript;
  // Runs once the page has loaded, before its script.
  std::function<void()> on_start;
  // started keeps the script from running twice if another load finishes later.
  bool started = false;
  bool committed = false;
  WebKitWebView* view = nullptr;
};

void start_script(PageRun* run);

// Stores the script's returned string, or the error text, then exits the app loop, which ends
// run_page.
void on_result(GObject* view, GAsyncResult* res, gpointer data) {
  auto* run = static_cast<PageRun*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, &error);
  if (value) {
    char* text = jsc_value_to_string(value);
    run->result = text;
    g_free(text);
    g_object_unref(value);
  } else {
    run->result = std::string("script failed: ") + (error ? error->message : "?");
    if (error) g_error_free(error);
  }
  run->app->exit(0);
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* run = static_cast<PageRun*>(data);
  // Only a load that committed the page counts: the first one may be replaced.
  if (event == WEBKIT_LOAD_COMMITTED) run->committed = true;
  if (event != WEBKIT_LOAD_FINISHED || !run->committed || run->started) return;
  run->started = true;
  run->view = view;
  // on_start runs before the script, so a helper can be ready before the script opens anything.
  if (run->on_start) run->on_start();
  start_script(run);
}

void start_script(PageRun* run) {
  WebKitWebView* view = run->view;
  GVariantBuilder args;
  // Each vardict key becomes a parameter name of the JavaScript function, so the script sees
  // handed and attachPath as variables.
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "handed", g_variant_new_string(run->handed.c_str()));
  g_variant_builder_add(&args, "{sv}", "attachPath", g_variant_new_string(run->attach.c_str()));
  // A length of -1 tells WebKit the script text ends at its nul byte.
  webkit_web_view_call_async_javascript_function(view, run->script, -1, g_variant_builder_end(&args), nullptr, nullptr,
                                                 nullptr, on_result, run);
}

// Opens the main window on the blank page, runs the run's script there and ends the loop
// with its answer (or "timed out" after a minute).
void run_page(shell::App& app, PageRun& run) {
  app.set_setup([&](shell::App& a) -> std::optional<int> {
    shell::WindowOptions options;
    // The label "main" is the one the ACL allows these commands for, as the "load" check at the
    // end relies on.
    options.label = "main";
    options.path = "/blank.html";
    shell::Window& w = a.open_window(options);
    g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load), &run);
    // If no result arrives within 60 seconds, the result becomes "timed out" and the loop ends
    // with status 1; a finished script ends it first through on_result.
    g_timeout_add_seconds(
        60,
        +[](gpointer p) -> gboolean {
          auto* r = static_cast<PageRun*>(p);
          r->result = "timed out";
          r->app->exit(1);
          return G_SOURCE_REMOVE;
        },
        &run);
    return std::nullopt;
  });
  app.run();
}

TEST(Webview, ShelfAndProfileCommandsFromAPage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test runner provides Xvfb)";
  fenn::testing::TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  // The file exists but was never handed to the app, so library_add_file must refuse it.
  fenn::testing::spit(dir / "book.fenn", "not handed over");

  auto context = config::build_app_context(std::make_shared<BlankPage>());
  context.app_id = "org.fennwold.webview-test";
  shell::CommandTable commands;
  shell::App app(std::move(context), &commands, false);
  // The services need app.data_dir(), so the table is filled after the App exists; the App holds a
  // pointer to commands and sees the assignment.
  program::Services services = program::make_services(app.data_dir(), {});
  commands = program::command_table(services);

  PageRun run{&app, (dir / "book.fenn").string(), (dir / "attached.db").string(), {}};
  run_page(app, run);

  // Parsed without exceptions, so a non-JSON result such as "timed out" fails the assertion and
  // shows the text.
  auto out = nlohmann::json::parse(run.result, nullptr, false);
  ASSERT_FALSE(out.is_discarded()) << run.result;
  EXPECT_EQ(out["added"]["value"]["name"],
            "W\xC3\xA9"
            "bview.fenn")
      << out.dump();
  // The second add replaced the first, so one entry remains; 12 is the length of "webview book".
  ASSERT_EQ(out["list"]["value"].size(), 1u) << out.dump();  // the old copy was replaced
  EXPECT_EQ(out["list"]["value"][0]["size"], 12);
  // Bytes 0 to 6 of "webview book" are "webview".
  EXPECT_EQ(out["range"]["bytes"], "webview");
  EXPECT_EQ(out["jsonBody"]["error"], "send the bytes as the raw body (a Uint8Array), not as JSON");
  EXPECT_EQ(out["notHanded"]["error"],
            (dir / "book.fenn").string() + ": not a book Fennwold was handed; nothing was added to the library");
  EXPECT_EQ(out["opened"]["value"]["db"], "sqlite:profiles/default.sqlite3");
  // The path includes the app_id set above under the data folder.
  EXPECT_EQ(out["opened"]["value"]["path"], (dir / "data/org.fennwold.webview-test/profiles/default.sqlite3").string());
  EXPECT_EQ(out["insert"]["value"], nlohmann::json::array({1, 1}));
  EXPECT_EQ(out["rows"]["value"].dump(), R"([{"x":"it's"}])");
  EXPECT_NE(out["attach"]["error"].get<std::string>().find("too many attached databases"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "attached.db"));
  EXPECT_EQ(out["load"]["error"], "Command plugin:sql|load not allowed by ACL");
}

// The backup folder picker, shown for real and answered with Escape by a key sent to it.
const char* kChooseScript = R"JS(
const r = await fetch('fennwold://ipc/backup_choose', {
  method: 'POST', headers: {'Content-Type': 'application/json', 'fenn-secret': window.__fennwoldIpcSecret},
  body: JSON.stringify({profile: 'year-2'})});
return JSON.stringify(r.ok ? {value: await r.json()} : {error: await r.text()});
)JS";

TEST(Webview, BackupChooseShowsTheSystemFolderPickerAndEscapeCancels) {
  fenn::testing::own_display();
  fenn::testing::TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  auto context = config::build_app_context(std::make_shared<BlankPage>());
  context.app_id = "org.fennwold.webview-test";
  shell::CommandTable commands;
  shell::App app(std::move(context), &commands, false);
  program::Services services = program::make_services(app.data_dir(), {});
  commands = program::command_table(services);

  PageRun run{&app, "", "", {}};
  run.script = kChooseScript;
  // The learner: waits for the picker by its title and presses Escape until it is gone (without a
  // window manager the focus can only be given once the dialog is viewable, so a first key may be lost).
  // It starts once the window is up: a child started earlier would inherit the pipes of the
  // session bus's start-up, which waits for them to close.
  int found = -1;
  // Started in on_start and joined after the loop ends, so the shell command runs while the picker
  // is up.
  std::thread learner;
  run.on_start = [&] {
    learner = std::thread([&found] {
      // found keeps -1 if the thread never ran; std::system gives 0 only when the script saw the
      // picker and it closed before timeout's 30 seconds ran out.
      found = std::system(
          "timeout 30 sh -c 'title=\"^Choose a folder for your progress backup$\"; "
          "until xdotool search --onlyvisible --name \"$title\" >/dev/null; do sleep 0.1; done; "
          "while w=$(xdotool search --onlyvisible --name \"$title\"); do "
          "xdotool windowfocus $w key --clearmodifiers Escape 2>/dev/null; sleep 0.3; done'");
    });
  };
  run_page(app, run);
  if (learner.joinable()) learner.join();

  EXPECT_EQ(found, 0) << "the picker with its title did not show";
  // Cancelling the picker answers null.
  EXPECT_EQ(run.result, R"({"value":null})");
  // No folder was chosen, so no backup settings file is written.
  EXPECT_FALSE(std::filesystem::exists(services.backups->settings_file()));
}

}  // namespace
}  // namespace fenn
