// The save dialog, the print dialog and the help window in a real GTK window: the commands go
// through the command channel as the page sends them, and the test plays the learner.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <future>
#include <regex>
#include <thread>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "config/context.h"
#include "documents/help_window.h"
#include "documents/open_dialog.h"
#include "documents/print_drawing.h"
#include "documents/print_edition.h"
#include "documents/save_dialog.h"
#include "documents/sheets.h"
#include "documents/tests/test_pdf.h"
#include "selftest/self_test.h"
#include "shell/app.h"
#include "shell/dispatch.h"
#include "shell/menu.h"
#include "shell/plugins.h"
#include "shell/tests/map_assets.h"
#include "shell/tests/run_with_deadline.h"

namespace fenn::documents {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fenn::testing::slurp;
using fenn::testing::spit;
using fenn::testing::TempDir;
using shell::Mode;
using shell::Outcome;

// The program's state for these commands: a self-test is running.
self_test::SelfTest g_running;

// end_sheet and help_check hand the commands the running self-test, as in self-test mode;
// end_sheet_outside hands null, which the print test expects to be refused with "not in self-test
// mode".
shell::Answer end_sheet(shell::Call& call) { return print_edition::end_sheet_command(&g_running, call); }
shell::Answer help_check(shell::Call& call) { return help::self_test_help_command(&g_running, call); }
shell::Answer end_sheet_outside(shell::Call& call) { return print_edition::end_sheet_command(nullptr, call); }

// Every command here runs asynchronously; the names in the second list carry the plugin: prefix
// the page uses for those commands.
const shell::CommandTable kTable{{
                                     {"save_file", Mode::Async, save::save_file_command},
                                     {"print_pdf", Mode::Async, print_edition::print_pdf_command},
                                     {"show_pdf", Mode::Async, print_edition::show_pdf_command},
                                     {"open_help", Mode::Async, help::open_help_command},
                                     {"self_test_end_sheet", Mode::Async, end_sheet},
                                     {"self_test_help", Mode::Async, help_check},
                                 },
                                 {
                                     {"plugin:dialog|open", Mode::Async, open::dialog_open_command},
                                     {"plugin:fs|read_file", Mode::Async, shell::plugins::fs_read_file},
                                 }};

// A command on its way: the answer arrives when the handler ends.
using Pending = std::shared_future<Outcome>;

// Builds a raw request whose body is the bytes themselves and whose headers carry the parameters,
// as the page sends binary commands. The promise sits in a shared_ptr captured by the reply, so it
// lives past this call until the handler answers. The future is shared so one answer can be polled
// and then waited on.
Pending send(shell::App& app, const std::string& name, const std::string& body, HeaderList headers,
             const std::string& label = "main", const shell::CommandTable& table = kTable) {
  shell::Request r;
  r.name = name;
  r.label = label;
  r.raw = true;
  r.body.assign(body.begin(), body.end());
  for (const auto& [k, v] : headers) r.headers.add(k, v);
  auto promise = std::make_shared<std::promise<Outcome>>();
  Pending answer = promise->get_future().share();
  shell::route_request(app, table, std::move(r),
                       shell::Reply([promise](Outcome o) { promise->set_value(std::move(o)); }), true);
  return answer;
}

// For commands that take neither body nor arguments; a custom table lets one test swap in other
// handlers.
Pending send_json(shell::App& app, const std::string& name, const std::string& label = "main",
                  const shell::CommandTable& table = kTable) {
  shell::Request r;
  r.name = name;
  r.label = label;
  auto promise = std::make_shared<std::promise<Outcome>>();
  Pending answer = promise->get_future().share();
  shell::route_request(app, table, std::move(r),
                       shell::Reply([promise](Outcome o) { promise->set_value(std::move(o)); }), true);
  return answer;
}

// For commands whose parameters arrive as JSON arguments, always sent from the main window.
Pending send_args(shell::App& app, const std::string& name, Json args) {
  shell::Request r;
  r.name = name;
  r.label = "main";
  r.args = std::move(args);
  auto promise = std::make_shared<std::promise<Outcome>>();
  Pending answer = promise->get_future().share();
  shell::route_request(app, kTable, std::move(r),
                       shell::Reply([promise](Outcome o) { promise->set_value(std::move(o)); }), true);
  return answer;
}

// Gives an error outcome after the limit instead of blocking the driver thread forever, so a hung
// handler fails one check rather than the whole run.
Outcome wait(const Pending& p, std::chrono::seconds limit = 30s) {
  if (p.wait_for(limit) != std::future_status::ready) return Outcome::of_error("(no answer in time)");
  return p.get();
}

// A zero wait only polls: true only if the handler has already answered.
bool answered(const Pending& p) { return p.wait_for(0s) == std::future_status::ready; }

// Runs on the main thread and answers.
template <class R>
R on_main(shell::App& app, std::function<R()> f) {
  // GTK objects are touched only from the main thread, so the driver thread hands such work over
  // and waits up to 10 s for its result.
  return app.run_on_main<R>(std::move(f), 10s).value();
}

GtkWindow* main_window(shell::App& app) { return GTK_WINDOW(app.window("main")->window); }

// Waits until a dialog shows over the main window; answers its type name, empty when none came.
std::string wait_for_sheet(shell::App& app) {
  // Polls up to 200 times, 50 ms apart, about ten seconds in all besides each round trip to the
  // main thread.
  for (int i = 0; i < 200; ++i) {
    std::string type = on_main<std::string>(app, [&app] {
      GtkWindow* sheet = sheets::attached(main_window(app));
      return std::string(sheet ? G_OBJECT_TYPE_NAME(sheet) : "");
    });
    if (!type.empty()) return type;
    std::this_thread::sleep_for(50ms);
  }
  return "";
}

class Sheets : public ::testing::Test {
 protected:
  // One display serves the whole suite, and its servers are stopped once at the end.
  static void SetUpTestSuite() { fenn::testing::ensure_display(); }
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }

  // Runs the app with a main window and the menu, and `drive` on a thread of its own.
  void with_app(const std::function<void(shell::App&)>& drive) {
    auto assets = std::make_shared<fenn::testing::MapAssets>();
    // A minimal page so the main window has something to load.
    assets->files["/index.html"] = "<!doctype html><meta charset=utf-8><title>page</title><p>page";
    shell::App app(config::build_app_context(assets), &kTable, false);
    std::thread driver;
    // The setup runs as the app starts. It installs the menu and the help key, opens the main
    // window and only then starts the driver, so each test begins with the window present; the
    // driver ends the app with code 0 when it is done.
    app.set_setup([&](shell::App& a) -> std::optional<int> {
      shell::menu::install_menu(a, nullptr, [&a] { help::show_help(a); });
      help::set_key(a);
      shell::WindowOptions options;
      options.label = "main";
      a.open_window(options);
      driver = std::thread([&a, &drive] {
        drive(a);
        a.exit(0);
      });
      return std::nullopt;
    });
    // Joining after the run ends keeps the driver, which holds references to app and drive, from
    // outliving them; a nonzero code means the run hit its deadline.
    auto [code, asked] = fenn::testing::run_with_deadline(app, 150);
    if (driver.joinable()) driver.join();
    EXPECT_EQ(code, 0) << "the test ran out of time";
  }

  TempDir tmp;
};

// The two headers save_file reads: the proposed name and the content type.
HeaderList named(const std::string& name, const std::string& type) {
  return {{"fenn-name", name}, {"fenn-type", type}};
}

TEST_F(Sheets, ACancelledSaveAnswersFalseAndWritesNothing) {
  fs::path folder = tmp / "out";
  fs::create_directories(folder);
  Outcome saved, ended;
  std::string type, title, proposed, filter;
  bool modal = false, transient = false;
  with_app([&](shell::App& app) {
    // A .fenn name sent with the JSON type shows that the proposal takes the kind's extension and
    // filter.
    Pending save = send(app, "save_file", "{\"a\": 1}", named("Progress.fenn", "application/json"));
    type = wait_for_sheet(app);
    on_main<bool>(app, [&] {
      GtkWindow* sheet = sheets::attached(main_window(app));
      title = gtk_window_get_title(sheet);
      modal = gtk_window_get_modal(sheet);
      transient = gtk_window_get_transient_for(sheet) == main_window(app);
      char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(sheet));
      proposed = name ? name : "";
      g_free(name);
      GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(sheet));
      filter = f ? gtk_file_filter_get_name(f) : "";
      // Pointing the chooser at an empty folder lets the last check show the cancel wrote nothing.
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(sheet), folder.c_str());
      return true;
    });
    // The sheet is ended before the save is waited on, because the save answers only once its
    // dialog closes; ending it through the self-test command counts as a cancel.
    ended = wait(send_json(app, "self_test_end_sheet"));
    saved = wait(save);
  });
  EXPECT_EQ(type, "GtkFileChooserDialog");
  EXPECT_EQ(title, "Save the file");
  EXPECT_EQ(proposed, "Progress.json");
  EXPECT_EQ(filter, "JSON");
  EXPECT_TRUE(modal);
  EXPECT_TRUE(transient);
  ASSERT_EQ(ended.kind, Outcome::Kind::Json) << ended.error;
  EXPECT_EQ(ended.value.dump(),
            R"({"sheet":true,"class":"GtkFileChooserDialog","printOperationKept":false,"closed":true})");
  ASSERT_EQ(saved.kind, Outcome::Kind::Json) << saved.error;
  // false is the save's answer when nothing was written.
  EXPECT_EQ(saved.value, false);
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(Sheets, TheSaveDialogSpeaksTheLearnersLanguageWhenThePageSendsItsWords) {
  Outcome saved;
  std::string title, filter;
  with_app([&](shell::App& app) {
    HeaderList headers = named("Notes.json", "application/json");
    // "Зберегти файл" and "Файл JSON", percent-encoded as the page sends them
    headers.emplace_back("fenn-title", "%D0%97%D0%B1%D0%B5%D1%80%D0%B5%D0%B3%D1%82%D0%B8%20%D1%84%D0%B0%D0%B9%D0%BB");
    headers.emplace_back("fenn-filter", "%D0%A4%D0%B0%D0%B9%D0%BB%20JSON");
    // Without the two extra headers the dialog would use the kind's English words.
    Pending save = send(app, "save_file", "{}", headers);
    wait_for_sheet(app);
    on_main<bool>(app, [&] {
      GtkWindow* sheet = sheets::attached(main_window(app));
      title = gtk_window_get_title(sheet);
      GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(sheet));
      filter = f ? gtk_file_filter_get_name(f) : "";
      return true;
    });
    wait(send_json(app, "self_test_end_sheet"));
    saved = wait(save);
  });
  EXPECT_EQ(title, "Зберегти файл");
  EXPECT_EQ(filter, "Файл JSON");
  ASSERT_EQ(saved.kind, Outcome::Kind::Json) << saved.error;
  EXPECT_EQ(saved.value, false);
}

TEST_F(Sheets, AChosenPathGetsTheFileWholeReplacingWhatWasThere) {
  fs::path target = tmp / "Notes.PNG";
  // 5000 bytes of filler, longer than the new file, so the final comparison shows the file was
  // replaced whole rather than overwritten in part.
  spit(target, std::string(5000, 'x'));
  // A real PNG signature so the bytes pass the kind check and the dialog opens.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";
  Outcome saved;
  std::string question;
  with_app([&](shell::App& app) {
    Pending save = send(app, "save_file", png, named("Notes.PNG", "image/png"));
    wait_for_sheet(app);
    on_main<bool>(app, [&] {
      GtkWindow* sheet = sheets::attached(main_window(app));
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(sheet), target.c_str());
      return true;
    });
    // The chooser settles on the file a moment later.
    for (int i = 0; i < 100; ++i) {
      // Each poll reads back the chooser's file name on the main thread: up to 100 tries, 50 ms
      // apart.
      bool ready = on_main<bool>(app, [&] {
        GtkWindow* sheet = sheets::attached(main_window(app));
        char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(sheet));
        bool same = chosen && fs::path(chosen) == target;
        g_free(chosen);
        return same;
      });
      if (ready) break;
      std::this_thread::sleep_for(50ms);
    }
    // Save: the file is there, so the dialog asks first (in a loop of its own, hence posted).
    app.post([&app] { gtk_dialog_response(GTK_DIALOG(sheets::attached(main_window(app))), GTK_RESPONSE_ACCEPT); });
    // The overwrite question is a message dialog attached to the chooser, a sheet on a sheet. Each
    // poll answers empty until it shows, then accepts it and returns its text.
    for (int i = 0; i < 200 && question.empty(); ++i) {
      question = on_main<std::string>(app, [&app] {
        GtkWindow* chooser = sheets::attached(main_window(app));
        GtkWindow* ask = chooser ? sheets::attached(chooser) : nullptr;
        if (!ask || !GTK_IS_MESSAGE_DIALOG(ask)) return std::string();
        gchar* text = nullptr;
        // The message dialog's text property holds its main question; a missing text reads as "?"
        // so the loop still stops.
        g_object_get(ask, "text", &text, nullptr);
        std::string said = text ? text : "?";
        g_free(text);
        // Replace.
        gtk_dialog_response(GTK_DIALOG(ask), GTK_RESPONSE_ACCEPT);
        return said;
      });
      if (question.empty()) std::this_thread::sleep_for(50ms);
    }
    saved = wait(save);
  });
  ASSERT_EQ(saved.kind, Outcome::Kind::Json) << saved.error;
  EXPECT_EQ(saved.value, true);
  EXPECT_NE(question.find("Notes.PNG"), std::string::npos) << question;
  // The target now holds exactly the new bytes and none of the old filler.
  EXPECT_EQ(slurp(target), png);
}

TEST_F(Sheets, TheOpenDialogAnswersThePickedFileAndOnlyThatOneBecomesReadable) {
  fs::path picked = tmp / "progress.json";
  fs::path other = tmp / "other.json";
  // Two files in the same folder: only the one picked in the dialog should become readable.
  spit(picked, "{\"format\": \"fennwold-profile\"}");
  spit(other, "{}");
  // Options as the page sends them: one file, not a folder, with a single named filter; that
  // filter's name and the title must both reach the dialog.
  const Json ask = Json::parse(
      R"({"options": {"title": "Open Fennwold progress", "multiple": false, "directory": false,
          "filters": [{"name": "Fennwold progress", "extensions": ["json"]}]}})");
  Outcome chosen, read, refused, before;
  std::string type, title, filter;
  with_app([&](shell::App& app) {
    // Reading the file before any dialog shows that it starts out forbidden.
    before = wait(send_args(app, "plugin:fs|read_file", {{"path", picked.string()}}));
    Pending open = send_args(app, "plugin:dialog|open", ask);
    type = wait_for_sheet(app);
    on_main<bool>(app, [&] {
      GtkWindow* sheet = sheets::attached(main_window(app));
      title = gtk_window_get_title(sheet);
      GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(sheet));
      filter = f ? gtk_file_filter_get_name(f) : "";
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(sheet), picked.c_str());
      return true;
    });
    for (int i = 0; i < 100; ++i) {
      bool ready = on_main<bool>(app, [&] {
        char* now = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(sheets::attached(main_window(app))));
        bool same = now && fs::path(now) == picked;
        g_free(now);
        return same;
      });
      if (ready) break;
      std::this_thread::sleep_for(50ms);
    }
    // Accepted by a posted call, as in the save test, once the picked file is set and confirmed.
    app.post([&app] { gtk_dialog_response(GTK_DIALOG(sheets::attached(main_window(app))), GTK_RESPONSE_ACCEPT); });
    chosen = wait(open);
    read = wait(send_args(app, "plugin:fs|read_file", {{"path", picked.string()}}));
    // The other file in the same folder stays forbidden, so the grant covers the picked path
    // alone.
    refused = wait(send_args(app, "plugin:fs|read_file", {{"path", other.string()}}));
  });
  EXPECT_EQ(type, "GtkFileChooserDialog");
  EXPECT_EQ(title, "Open Fennwold progress");
  EXPECT_EQ(filter, "Fennwold progress");
  EXPECT_EQ(before.error, "forbidden path: " + picked.string());
  ASSERT_EQ(chosen.kind, Outcome::Kind::Json) << chosen.error;
  EXPECT_EQ(chosen.value, picked.string());
  ASSERT_EQ(read.kind, Outcome::Kind::File) << read.error;
  // A read answers as a file whose body is a stream, read here in one piece.
  Bytes got = read.file.body->read_all();
  EXPECT_EQ(std::string(got.begin(), got.end()), slurp(picked));
  EXPECT_EQ(refused.error, "forbidden path: " + other.string());
}

TEST_F(Sheets, ACancelledOpenDialogAnswersNullAndBadOptionsAreRefusedBeforeAnyDialog) {
  Outcome cancelled, bad_filters, bad_flag;
  std::string sheet_left;
  with_app([&](shell::App& app) {
    // multiple true is a valid option, so this dialog opens and is then cancelled.
    Pending open = send_args(app, "plugin:dialog|open", Json::parse(R"({"options": {"multiple": true}})"));
    wait_for_sheet(app);
    app.post([&app] { gtk_dialog_response(GTK_DIALOG(sheets::attached(main_window(app))), GTK_RESPONSE_CANCEL); });
    cancelled = wait(open);
    // Each bad option has the wrong JSON type and is refused before any dialog opens, with the
    // option's path and the expected type in the message.
    bad_filters = wait(send_args(app, "plugin:dialog|open",
                                 Json::parse(R"({"options": {"filters": [{"name": "x", "extensions": "json"}]}})")));
    bad_flag = wait(send_args(app, "plugin:dialog|open", Json::parse(R"({"options": {"multiple": "yes"}})")));
    // No dialog remains after the two refusals.
    sheet_left = on_main<std::string>(app, [&app] {
      GtkWindow* s = sheets::attached(main_window(app));
      return std::string(s ? G_OBJECT_TYPE_NAME(s) : "");
    });
  });
  ASSERT_EQ(cancelled.kind, Outcome::Kind::Json) << cancelled.error;
  EXPECT_TRUE(cancelled.value.is_null());
  EXPECT_EQ(bad_filters.error,
            "invalid args `options` for command `plugin:dialog|open`: filters[0].extensions: invalid type: string "
            "\"json\", expected a sequence");
  EXPECT_EQ(bad_flag.error,
            "invalid args `options` for command `plugin:dialog|open`: multiple: invalid type: string \"yes\", expected "
            "a boolean");
  EXPECT_EQ(sheet_left, "");
}

TEST_F(Sheets, ADialogWhoseWindowClosesUnderItAnswersNothingChosen) {
  // Another window keeps the run going while the dialog's own window goes away under it.
  struct Round {
    const char* what;
    std::function<Pending(shell::App&)> ask;
    Outcome answer;
  };
  std::vector<Round> rounds = {
      {"save",
       [](shell::App& app) { return send(app, "save_file", "{}", named("Progress.fenn", "application/json")); }},
      {"open",
       [](shell::App& app) {
         return send_args(app, "plugin:dialog|open", Json{{"options", Json::object()}});
       }},
  };
  with_app([&](shell::App& app) {
    // An unfocused second window, opened once before the rounds.
    on_main<bool>(app, [&app] {
      shell::WindowOptions other;
      other.label = "other";
      other.focus = false;
      app.open_window(other);
      return true;
    });
    for (Round& round : rounds) {
      // The previous round destroyed the main window, so it is opened again when missing.
      on_main<bool>(app, [&app] {
        if (!app.window("main")) {
          shell::WindowOptions options;
          options.label = "main";
          app.open_window(options);
        }
        return true;
      });
      Pending asked = round.ask(app);
      wait_for_sheet(app);
      on_main<bool>(app, [&app] {
        // The dialog's parent is destroyed while the dialog is still open.
        gtk_widget_destroy(GTK_WIDGET(main_window(app)));
        return true;
      });
      round.answer = wait(asked);
    }
  });
  for (const Round& round : rounds) {
    ASSERT_EQ(round.answer.kind, Outcome::Kind::Json) << round.what << ": " << round.answer.error;
    // Losing the window answers as a cancel would: false for the save, null for the open.
    EXPECT_EQ(round.answer.value, round.what == std::string("save") ? Json(false) : Json(nullptr)) << round.what;
  }
}

TEST_F(Sheets, RefusalsComeBeforeAnyDialog) {
  struct Case {
    std::string body;
    HeaderList headers;
    std::string error;
  };
  // Each refusal starts with the fenn-name. An unsupported type is quoted with its quote and
  // backslash escaped, and a missing type header gives an empty type. Wrong bytes draw the kind
  // check's message, as with a PDF header one byte past the first 1024.
  std::vector<Case> cases = {
      {"x", named("a.jpg", "image/jpeg"), "a.jpg: Fennwold does not save files of type \"image/jpeg\""},
      {"x", {{"fenn-name", "a"}}, "a: Fennwold does not save files of type \"\""},
      {"x", named("a", "text/\"odd\\"), "a: Fennwold does not save files of type \"text/\\\"odd\\\\\""},
      {std::string(1024, ' ') + "%PDF-1.7", named("Algebra.fenn", "application/pdf"),
       "Algebra.fenn: this is not a PDF file; save it again from the reader"},
      {"not png", named("p", "image/png"), "p: this is not a PNG image file; save it again from the reader"},
      {"[]", named("r", "application/vnd.fennwold.review+json"),
       "r: this is not a Fennwold review file; save it again from the reader"},
  };
  std::vector<Outcome> got;
  std::string sheet_left;
  with_app([&](shell::App& app) {
    for (const auto& c : cases) got.push_back(wait(send(app, "save_file", c.body, c.headers)));
    sheet_left = on_main<std::string>(app, [&app] {
      GtkWindow* s = sheets::attached(main_window(app));
      return std::string(s ? G_OBJECT_TYPE_NAME(s) : "");
    });
  });
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i].error, cases[i].error);
  // None of the refused saves left a dialog open.
  EXPECT_EQ(sheet_left, "");
}

TEST_F(Sheets, PrintShowsTheDialogRefusesASecondDialogAndAnswersNullWhenCancelled) {
  fs::path pdf = tmp / "edition.pdf";
  fenn::testing::write_test_pdf(pdf, {{595, 842, "One"}, {842, 595, "Two"}});
  const std::string bytes = slurp(pdf);
  Outcome during_save, save_answer, printed, ended, nothing_open, show, not_pdf, no_pages, outside;
  std::string print_type;
  bool answered_early = true;
  with_app([&](shell::App& app) {
    // A save dialog is open: printing is refused and the save dialog stays.
    Pending save = send(app, "save_file", "{}", named("x", "application/json"));
    wait_for_sheet(app);
    // A print while the save dialog is open is refused at once; the save dialog is then ended and
    // its pending answer collected before the real print starts.
    during_save = wait(send(app, "print_pdf", bytes, {{"fenn-name", "Algebra.fenn"}}));
    save_answer = wait(send_json(app, "self_test_end_sheet"));
    wait(save);

    Pending print = send(app, "print_pdf", bytes, {{"fenn-name", "Algebra.fenn"}});
    print_type = wait_for_sheet(app);
    // Gives a premature answer time to arrive, so an early answer would be caught.
    std::this_thread::sleep_for(200ms);
    answered_early = answered(print);
    ended = wait(send_json(app, "self_test_end_sheet"));
    printed = wait(print);
    // A second end with nothing open reports no sheet.
    nothing_open = wait(send_json(app, "self_test_end_sheet"));

    show = wait(send(app, "show_pdf", bytes, {{"fenn-name", "Algebra.fenn"}}));
    // A header one byte past the first 1024 is not taken as a PDF; a bare header with no pages is
    // a PDF that cannot be read.
    not_pdf = wait(send(app, "print_pdf", std::string(1024, ' ') + "%PDF-", {{"fenn-name", "a"}}));
    no_pages = wait(send(app, "print_pdf", "%PDF-1.4\n%%EOF\n", {{"fenn-name", "a"}}));
    // A one-command table whose handler gets no self-test state.
    shell::CommandTable outside_table{{{"self_test_end_sheet", Mode::Async, end_sheet_outside}}, {}};
    outside = wait(send_json(app, "self_test_end_sheet", "main", outside_table));
  });
  EXPECT_EQ(during_save.error, print_edition::kAnotherDialog);
  EXPECT_EQ(save_answer.value["class"], "GtkFileChooserDialog");
  EXPECT_EQ(print_type, "GtkPrintUnixDialog");
  EXPECT_FALSE(answered_early) << "the print answered while its dialog was still open";
  ASSERT_EQ(ended.kind, Outcome::Kind::Json) << ended.error;
  // Unlike the file chooser, the print dialog reports its print operation as kept.
  EXPECT_EQ(ended.value.dump(),
            R"({"sheet":true,"class":"GtkPrintUnixDialog","printOperationKept":true,"closed":true})");
  ASSERT_EQ(printed.kind, Outcome::Kind::Json) << printed.error;
  EXPECT_TRUE(printed.value.is_null());
  EXPECT_EQ(nothing_open.value.dump(), R"({"sheet":false})");
  EXPECT_EQ(show.error, "the reader shows the print edition itself here");
  EXPECT_EQ(not_pdf.error, print_edition::kNotAPdf);
  EXPECT_EQ(no_pages.error, print_edition::kUnreadable);
  EXPECT_EQ(outside.error, "not in self-test mode");
}

TEST_F(Sheets, HelpOpensOnceReportsItsKeyAndIsGoneAfterItsCheck) {
  Outcome report, opened, again;
  std::vector<std::string> labels_after_open, labels_at_end;
  with_app([&](shell::App& app) {
    // The self-test help check opens help twice and reports the window count before and after each
    // time, the URL, the menu item and the version.
    report = wait(send_json(app, "self_test_help"));
    // Waits up to 100 × 50 ms for the help window the check opened to go away.
    for (int i = 0; i < 100 && on_main<bool>(app, [&app] { return app.window("help") != nullptr; }); ++i)
      std::this_thread::sleep_for(50ms);
    labels_at_end = on_main<std::vector<std::string>>(app, [&app] { return app.window_labels(); });
    // Opening help a second time answers null again but adds no window.
    opened = wait(send_json(app, "open_help"));
    again = wait(send_json(app, "open_help"));
    labels_after_open = on_main<std::vector<std::string>>(app, [&app] { return app.window_labels(); });
  });
  ASSERT_EQ(report.kind, Outcome::Kind::Json) << report.error;
  const Json& r = report.value;
  EXPECT_EQ(r["windowsBefore"], 1);
  EXPECT_EQ(r["windowsAfterFirst"], 2);
  EXPECT_EQ(r["windowsAfterSecond"], 2);
  EXPECT_EQ(r["url"], "fennwold://localhost/index.html?help=window");
  EXPECT_EQ(r["menuItem"].dump(),
            R"({"title":"Fennwold Help","keyEquivalent":"F1","command":false,"otherModifiers":false})");
  EXPECT_TRUE(std::regex_match(r["version"].get<std::string>(),
                               std::regex(R"(Fennwold \d+\.\d+\.\d+ \(build \d+, commit [0-9a-f]+, SPEC [\d.]+\))")))
      << r["version"];
  // The version string is assembled from the build, commit and SPEC fields of the same report.
  EXPECT_EQ(r["version"], "Fennwold 0.8.0 (build " + r["build"].get<std::string>() + ", commit " +
                              r["commit"].get<std::string>() + ", SPEC " + r["spec"].get<std::string>() + ")");
  EXPECT_EQ(labels_at_end, std::vector<std::string>{"main"});
  EXPECT_TRUE(opened.value.is_null()) << opened.error;
  EXPECT_TRUE(again.value.is_null()) << again.error;
  EXPECT_EQ(labels_after_open, (std::vector<std::string>{"main", "help"}));
}

}  // namespace
}  // namespace fenn::documents
