// Editor windows in a real WebKitGTK window: the page calls the source_ commands through the
// real channel, the folder watch reaches it as an event, and the main window is refused.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <iostream>
#include <map>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "config/context.h"
#include "shell/app.h"
#include "shell/plugins.h"
#include "shell/tests/map_assets.h"
#include "shell/tests/run_with_deadline.h"
#include "source/handlers.h"
#include "source/sources.h"
#include "source/windows.h"

using namespace fenn;
using namespace fenn::shell;
using fenn::testing::spit;
using fenn::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// The editor page works its folder; the main page tries the same commands and is refused.
const char* kProbe = R"JS(
const out = {};
async function call(name, args) {
  const r = await fetch('fennwold://ipc/' + encodeURIComponent(name), {
    method: 'POST', headers: { 'content-type': 'application/json', 'fenn-secret': window.__fennwoldIpcSecret },
    body: typeof args === 'string' ? args : JSON.stringify(args || {}),
  });
  const type = r.headers.get('content-type') || '';
  const text = type.startsWith('application/octet-stream') ? Array.from(new Uint8Array(await r.arrayBuffer())).join(',') : await r.text();
  return { ok: r.ok, text };
}
const git = (request) => call('source_git', { request });
(async () => {
  if (!location.search.includes('source=1')) {
    out.read = await call('source_read_text', { path: 'book.yml' });
    out.info = await call('source_info');
  } else {
    out.info = await call('source_info');
    out.siblings = await call('source_siblings');
    const events = [];
    window.__fennwoldEvent = (event, payload) => events.push([event, payload]);
    await call('plugin:event|listen', { event: 'fenn://source-changed' });
    out.watch = await call('source_watch');
    out.watchAgain = await call('source_watch');
    out.write = await call('source_write_text', { path: 'chapters/01-intro.md', text: '# Intro\n' });
    out.read = await call('source_read_text', { path: 'chapters/01-intro.md' });
    out.bytes = await call('source_read_bytes', { path: 'chapters/01-intro.md' });
    out.kind = await call('source_kind', { path: 'chapters' });
    out.list = await call('source_list', { path: 'chapters' });
    out.outside = await call('source_read_text', { path: '../other/book.yml' });
    for (let i = 0; i < 100 && events.length === 0; i++) await new Promise((r) => setTimeout(r, 30));
    await new Promise((r) => setTimeout(r, 300));
    out.events = events;
    out.commit = await git({ op: 'commit', paths: ['chapters'], message: 'Intro', allowEmpty: false });
    out.log = await git({ op: 'log', path: 'chapters/01-intro.md' });
    out.showBytes = await call('source_git_show_bytes', { rev: 'HEAD', path: 'chapters/01-intro.md' });
    out.showMissing = await call('source_git_show_bytes', { rev: 'HEAD', path: 'chapters' });
    out.noAllowEmpty = await git({ op: 'commit', paths: ['x'], message: 'm' });
    out.duplicate = await call('source_git', '{"request": {"op": "log", "op": "head"}}');
    out.unknownOp = await git({ op: 'push' });
  }
  window.__out = out;
  document.title = 'done';
})().catch((e) => { window.__out = { failed: String(e) }; document.title = 'done'; });
)JS";

// Reads a page's findings once its title says it is done.
void collect(App& app, Window& w, std::map<std::string, nlohmann::json>* seen, std::function<void()> all_done) {
  struct Ctx {
    App* app;
    std::map<std::string, nlohmann::json>* seen;
    std::string label;
    std::function<void()> all_done;
  };
  // Allocated on the heap because it must outlive this call. The destroy notify passed to
  // g_signal_connect_data deletes it when the handler is disconnected.
  auto* c = new Ctx{&app, seen, w.label, std::move(all_done)};
  g_signal_connect_data(
      w.view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
        const char* title = webkit_web_view_get_title(v);
        // Title changes other than "done" are ignored, so the findings are read only once the page
        // script has finished.
        if (!title || std::string(title) != "done") return;
        webkit_web_view_evaluate_javascript(
            v, "JSON.stringify(window.__out)", -1, nullptr, nullptr, nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer data) {
              auto* c = static_cast<Ctx*>(data);
              // With no value, nothing is recorded and all_done is not called, so the run ends at
              // the deadline instead of passing.
              JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
              if (!value) return;
              char* text = jsc_value_to_string(value);
              (*c->seen)[c->label] = nlohmann::json::parse(text);
              g_free(text);
              g_object_unref(value);
              // Called once per page. after_reports and the busy test's `done` both wait until two
              // pages have reported.
              c->all_done();
            },
            data);
      }),
      c, [](gpointer data, GClosure*) { delete static_cast<Ctx*>(data); }, GConnectFlags(0));
}

// Runs a shell command, collects all of its standard output in 4096-byte reads, and fails the test
// if the exit status is not 0.
std::string sh(const std::string& command) {
  FILE* p = ::popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

GtkWindow* toplevel_titled(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
    // Keeps overwriting `found`, so the last visible match in the toplevel list is the one
    // returned. Hidden windows never match.
    if (t && title == t && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_WINDOW(l->data);
  }
  // Frees only the list; the windows themselves belong to GTK.
  g_list_free(all);
  return found;
}

// State shared between the setup callbacks and the final checks. picker_modal starts true and
// picker_action starts at OPEN, so both checks fail if the picker was never found.
struct Findings {
  App* app = nullptr;
  std::shared_ptr<source::Sources> sources;
  fs::path book;
  std::map<std::string, nlohmann::json> seen;
  std::string first_label, first_title, link_label, refused, warning, reopened_label;
  bool closed_forgotten = false;
  bool picker_modal = true, picker_closed = false;
  GtkFileChooserAction picker_action = GTK_FILE_CHOOSER_ACTION_OPEN;
};

// Once both pages have reported: close the editor through its page, wait until it is gone,
// then open the folder again.
void after_reports(Findings* run) {
  // Returns until both pages have reported, since each page's collect calls this function.
  if (run->seen.size() < 2) return;
  if (Window* editor = run->app->window("source-1")) gtk_window_close(GTK_WINDOW(editor->window));
  // Polls every 50 ms until the closed editor is no longer registered with the app.
  g_timeout_add(
      50,
      +[](gpointer data) -> gboolean {
        auto* run = static_cast<Findings*>(data);
        App& app = *run->app;
        if (app.window("source-1")) return G_SOURCE_CONTINUE;
        // Records whether Sources dropped the label when its window closed.
        run->closed_forgotten = !run->sources->has("source-1");
        // Opening the same book again must get a fresh label, since labels are never reused; the
        // expected value is "source-2".
        run->reopened_label = source::open_source_window(app, *run->sources, run->book, false).label;
        app.exit(0);
        return G_SOURCE_REMOVE;
      },
      run);
}

}  // namespace

class SourceWindow : public ::testing::Test {
 protected:
  // Stops the Xvfb servers after the last test in the suite, not after each test.
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(SourceWindow, OpensReadsWritesWatchesCommitsAndClosesInARealWindow) {
  fenn::testing::ensure_display();
  TempDir tmp;
  // The canonical path is used so that book.string() matches the root that source_info reports.
  fs::path shelf = fs::canonical(tmp.path()) / "shelf";
  fs::path book = shelf / "algebra";
  // The link lives outside the shelf, so opening through it must resolve to the same book and the
  // same window.
  fs::path link = fs::canonical(tmp.path()) / "links/via-link";
  fs::create_directories(link.parent_path());
  fs::create_directories(book / "chapters");
  fs::create_directories(shelf / "other");
  fs::create_directories(shelf / "notabook");
  spit(book / "book.yml", "title: \"Linear algebra\"\n");
  spit(shelf / "other/book.yml", "title: Other\n");
  fs::create_symlink(book, link);
  // A repository with a main branch and a commit identity, so the page's commit and log requests
  // can succeed.
  sh("cd '" + book.string() +
     "' && git init -q -b main && git config user.name Ada && git config user.email ada@example.org");

  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->files["/index.html"] =
      "<!doctype html><meta charset=utf-8><title>probe</title><script type=module src=/assets/probe.js></script>";
  assets->files["/assets/probe.js"] = kProbe;
  auto sources = std::make_shared<source::Sources>();
  // The source_ commands plus the event listen command, which the page needs before it asks for
  // the watch.
  CommandTable table{source::commands(sources), {{"plugin:event|listen", Mode::Sync, plugins::event_listen}}};
  App app(config::build_app_context(assets), &table, false);

  Findings run;
  run.app = &app;
  run.sources = sources;
  run.book = book;
  app.set_setup([&](App& a) -> std::optional<int> {
    WindowOptions main_options;
    main_options.label = "main";
    // The main window's URL lacks source=1, so its page takes the branch that tries the commands
    // and is refused.
    collect(a, a.open_window(main_options), &run.seen, [&run] { after_reports(&run); });
    Window& editor = source::open_source_window(a, *sources, book, false);
    run.first_label = editor.label;
    run.first_title = gtk_window_get_title(GTK_WINDOW(editor.window));
    collect(a, editor, &run.seen, [&run] { after_reports(&run); });
    // The same folder through a link, with a trailing slash: the open window comes forward.
    run.link_label = source::open_source_window(a, *sources, link.string() + "/", false).label;
    try {
      source::open_source_window(a, *sources, shelf / "notabook", false);
    } catch (const std::exception& e) {
      run.refused = e.what();
    }
    // Unlike open_source_window, this path shows a warning window instead of throwing. The warning
    // is found by its title, its text is copied, and then it is destroyed.
    source::on_source_picked(a, *sources, shelf / "notabook");
    if (GtkWindow* warning = toplevel_titled(source::kNotASourceTitle)) {
      gchar* text = nullptr;
      // g_object_get hands back a newly allocated copy of the text, which is why g_free follows.
      g_object_get(warning, "text", &text, nullptr);
      run.warning = text ? text : "";
      g_free(text);
      gtk_widget_destroy(GTK_WIDGET(warning));
    }
    // The menu's picker: a folder chooser that does not block the other windows; cancelling it
    // opens nothing.
    source::choose_source(a, *sources);
    if (GtkWindow* picker = toplevel_titled(source::kPickerTitle)) {
      run.picker_modal = gtk_window_get_modal(picker);
      run.picker_action = gtk_file_chooser_get_action(GTK_FILE_CHOOSER(picker));
      // Cancelling must close the picker and open nothing; closing is checked by looking for the
      // title again.
      gtk_dialog_response(GTK_DIALOG(picker), GTK_RESPONSE_CANCEL);
      run.picker_closed = toplevel_titled(source::kPickerTitle) == nullptr;
    }
    return std::nullopt;
  });
  auto [code, asked] = fenn::testing::run_with_deadline(app, 60);
  ASSERT_EQ(code, 0) << "the pages did not report in time";

  // The same text is expected both from the thrown refusal and from the warning window.
  const std::string no_book =
      (shelf / "notabook").string() +
      " has no book.yml, so it is not a book's source folder. Choose the folder that holds book.yml, "
      "graph.yml and chapters/ (such as books/playground).";
  EXPECT_EQ(run.first_label, "source-1");
  EXPECT_EQ(run.first_title, "Linear algebra \u2014 Editor");
  EXPECT_EQ(run.link_label, "source-1");
  EXPECT_EQ(run.refused, no_book);
  EXPECT_EQ(run.warning, no_book);
  EXPECT_FALSE(run.picker_modal);
  EXPECT_EQ(run.picker_action, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_TRUE(run.picker_closed);
  EXPECT_TRUE(run.closed_forgotten);
  EXPECT_EQ(run.reopened_label, "source-2");

  const auto& main = run.seen["main"];
  EXPECT_EQ(main["read"]["text"], "Command source_read_text not allowed by ACL");
  EXPECT_EQ(main["info"]["text"], "Command source_info not allowed by ACL");

  const auto& ed = run.seen["source-1"];
  ASSERT_FALSE(ed.contains("failed")) << ed.dump();
  // Parses a response body as JSON, for the commands whose text is a JSON value.
  auto value = [&](const char* key) { return nlohmann::json::parse(ed[key]["text"].get<std::string>()); };
  EXPECT_EQ(value("info"), (nlohmann::json{{"root", book.string()}, {"name", "Linear algebra"}, {"selfTest", false}}));
  // Only "other" is listed: notabook has no book.yml, and the book itself is not its own sibling.
  EXPECT_EQ(value("siblings"), nlohmann::json::array({"other"}));
  EXPECT_EQ(value("watch"), nullptr);
  EXPECT_EQ(value("watchAgain"), nullptr);
  EXPECT_EQ(value("write"), nullptr);
  EXPECT_EQ(value("read"), "# Intro\n");
  // For octet-stream responses the probe joins the received octets with commas. The same string is
  // expected from showBytes at HEAD.
  EXPECT_EQ(ed["bytes"]["text"], "35,32,73,110,116,114,111,10");
  EXPECT_EQ(value("kind"), "dir");
  EXPECT_EQ(value("list"), nlohmann::json::parse(R"([{"name":"01-intro.md","kind":"file"}])"));
  // A path climbing out with .. is refused by name, even though the target exists and is itself a
  // book.
  EXPECT_EQ(ed["outside"]["text"], "\"../other/book.yml\" leaves the book folder");
  // One save, one event with the saved file alone, not doubled by the second watch request.
  EXPECT_EQ(ed["events"], nlohmann::json::parse(R"([["fenn://source-changed",{"paths":["chapters/01-intro.md"]}]])"));
  std::string head = sh("git -C '" + book.string() + "' rev-parse HEAD");
  // rev-parse output ends with a newline, which the commit's answer does not carry.
  EXPECT_EQ(value("commit").get<std::string>() + "\n", head);
  EXPECT_EQ(value("log").size(), 1u);
  EXPECT_EQ(ed["showBytes"]["text"], "35,32,73,110,116,114,111,10");
  // Asking git for a folder path gives a failed response whose text is "missing".
  EXPECT_EQ(ed["showMissing"]["text"], "missing");
  EXPECT_FALSE(ed["showMissing"]["ok"]);
  EXPECT_EQ(ed["noAllowEmpty"]["text"], "invalid args `request` for command `source_git`: missing field `allowEmpty`");
  EXPECT_EQ(ed["duplicate"]["text"], "invalid args `request` for command `source_git`: duplicate field `op`");
  // Only a substring is checked here, so the full list of allowed ops may change without breaking
  // this test.
  EXPECT_NE(ed["unknownOp"]["text"].get<std::string>().find("unknown variant `push`, expected one of `workTree`"),
            std::string::npos);
}

namespace {

// The editor page starts a commit that takes a while and says so in its title; the main page
// then calls a command the main loop answers itself, and each page notes when its answer came.
const char* kBusyProbe = R"JS(
async function call(name, args) {
  const r = await fetch('fennwold://ipc/' + encodeURIComponent(name), {
    method: 'POST', headers: { 'content-type': 'application/json', 'fenn-secret': window.__fennwoldIpcSecret },
    body: JSON.stringify(args || {}),
  });
  return { ok: r.ok, text: await r.text() };
}
if (location.search.includes('source=1')) {
  window.begin = () => (async () => {
    await call('source_info');
    const started = Date.now();
    const commit = call('source_git', { request: { op: 'commit', paths: ['data'], message: 'Data', allowEmpty: false } });
    await new Promise((r) => setTimeout(r, 200));
    document.title = 'started';
    const answer = await commit;
    window.__out = { started, answered: Date.now(), answer };
    document.title = 'done';
  })().catch((e) => { window.__out = { failed: String(e) }; document.title = 'done'; });
} else {
  window.go = async () => {
    const sent = Date.now();
    const answer = await call('plugin:event|listen', { event: 'fenn://source-changed' });
    window.__out = { sent, answered: Date.now(), answer };
    document.title = 'done';
  };
}
document.title = 'ready';
)JS";

struct BusyRun {
  App* app = nullptr;
  std::map<std::string, nlohmann::json> seen;
  WebKitWebView* main = nullptr;
  WebKitWebView* editor = nullptr;
  // Counts "ready" titles from both pages; the commit begins only once both scripts have run.
  int ready = 0;  // pages whose script has run
};

// Once both pages are ready the editor begins its commit; once it has, the main page asks.
void on_busy_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  // Runs on every title change of both views, alongside collect's handler on the same signal.
  auto* run = static_cast<BusyRun*>(data);
  const char* title = webkit_web_view_get_title(view);
  if (!title) return;
  std::string_view said(title);
  const char* script = nullptr;
  WebKitWebView* target = nullptr;
  // The comma operator sets both the script and its target. The commit starts only on the second
  // "ready", so neither page can miss the other.
  if (said == "ready" && ++run->ready == 2) script = "begin()", target = run->editor;
  // Only the editor page sets "started", after its commit request has been pending for 200 ms.
  if (said == "started") script = "go()", target = run->main;
  // The script's result is not needed, so no callback is passed.
  if (script) webkit_web_view_evaluate_javascript(target, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// A request that takes long in one window (a commit of a large file) leaves the main loop free:
// another window's command is answered while it runs, not after it.
TEST_F(SourceWindow, AnotherWindowAnswersWhileALongRequestRuns) {
  fenn::testing::ensure_display();
  TempDir tmp;
  fs::path book = fs::canonical(tmp.path()) / "book";
  fs::create_directories(book / "data");
  spit(book / "book.yml", "title: Busy\n");
  // 24 MiB of random data does not compress, so the commit takes long enough to overlap the main
  // page's request.
  sh("cd '" + book.string() +
     "' && git init -q -b main && git config user.name Ada && git config user.email ada@example.org"
     " && head -c 24M /dev/urandom > data/noise.bin");

  auto assets = std::make_shared<fenn::testing::MapAssets>();
  assets->files["/index.html"] =
      "<!doctype html><meta charset=utf-8><title>probe</title><script type=module src=/assets/probe.js></script>";
  assets->files["/assets/probe.js"] = kBusyProbe;
  auto sources = std::make_shared<source::Sources>();
  CommandTable table{source::commands(sources), {{"plugin:event|listen", Mode::Sync, plugins::event_listen}}};
  App app(config::build_app_context(assets), &table, false);

  BusyRun run;
  run.app = &app;
  // Ends the run once both pages have stored their findings.
  auto done = [&run] {
    if (run.seen.size() == 2) run.app->exit(0);
  };
  app.set_setup([&](App& a) -> std::optional<int> {
    WindowOptions main_options;
    main_options.label = "main";
    Window& main = a.open_window(main_options);
    collect(a, main, &run.seen, done);
    Window& editor = source::open_source_window(a, *sources, book, false);
    collect(a, editor, &run.seen, done);
    run.main = main.view;
    run.editor = editor.view;
    g_signal_connect(main.view, "notify::title", G_CALLBACK(on_busy_title), &run);
    g_signal_connect(editor.view, "notify::title", G_CALLBACK(on_busy_title), &run);
    return std::nullopt;
  });
  auto [code, asked] = fenn::testing::run_with_deadline(app, 100);
  ASSERT_EQ(code, 0) << "the pages did not report in time: " << nlohmann::json(run.seen).dump();

  const auto& ed = run.seen["source-1"];
  const auto& main = run.seen["main"];
  ASSERT_FALSE(ed.contains("failed")) << ed.dump();
  ASSERT_FALSE(main.contains("failed")) << main.dump();
  ASSERT_TRUE(ed["answer"]["ok"]) << ed.dump();
  // substr(0, 40) drops the newline from rev-parse output. The command's answer is a JSON string,
  // hence the quotes.
  EXPECT_EQ(ed["answer"]["text"].get<std::string>(),
            "\"" + sh("git -C '" + book.string() + "' rev-parse HEAD").substr(0, 40) + "\"");
  ASSERT_TRUE(main["answer"]["ok"]) << main.dump();
  // The rest of the commit after the main window asked is the anchor: the main window's answer
  // came early in it, not at its end, as it would if the commit held the main loop.
  const auto started = ed["started"].get<std::int64_t>();
  const auto finished = ed["answered"].get<std::int64_t>();
  const auto sent = main["sent"].get<std::int64_t>();
  const auto answered = main["answered"].get<std::int64_t>();
  std::cout << "the commit took " << finished - started << " ms; the main window asked " << sent - started
            << " ms after it started and had its answer " << answered - sent << " ms later\n";
  EXPECT_GE(sent, started);
  // Example: if the commit started at 0, the main page asked at 200 and the commit finished at
  // 2200, the main page's answer must come within 1000 ms, half of the 2000 ms left.
  EXPECT_LT(answered - sent, (finished - sent) / 2);
}
