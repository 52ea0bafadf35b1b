// End to end on a real desktop session: a real WebKitGTK window under Xvfb, a
// private D-Bus session bus, the program's application object and open
// handling, and the reader page's bridge and host layer. The page reports what
// reaches it through the self-test report command; the real program is used
// as the second launch that hands its book over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <glib.h>
#include <gtk/gtk.h>
#include <signal.h>

#include "../support/test_page.h"
#include "config/context.h"
#include "config/identity.h"
#include "desktop/open_requests.h"
#include "launch/launch.h"
#include "reader/main_window.h"
#include "runtime/web_policy.h"
#include "shell/app.h"
#include "shell/dispatch.h"
#include "shell/menu.h"
#include "shell/plugins.h"

// Last: Xlib's macros would change the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

using namespace fenn;
using namespace fenn::shell;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::ReportLog;
using fenn::testing::slurp;

// The test page: a document, the bundled page script, and two scripts whose
// policy headers the page reads.
std::shared_ptr<e2e::TestPageAssets> page_assets() {
  return std::make_shared<e2e::TestPageAssets>(std::map<std::string, std::string>{
      {"/index.html",
       "<!doctype html><html><head><meta charset=\"utf-8\"><title>Fennwold</title>"
       "<script type=\"module\" src=\"/assets/e2e-page.js\"></script></head><body><div "
       "id=\"app\"></div></body></html>"},
      {"/assets/e2e-page.js", slurp(FENN_E2E_PAGE)},
      {"/assets/python.worker-e2e0test.js", "self.onmessage = () => {};"},
      {"/assets/page-e2e0test.js", "export {};"},
  });
}

// What the page reported, in arrival order.
ReportLog g_reports;

Answer report_command(Call& call) {
  g_reports.add(call.value("result"));
  return Json(nullptr);
}

// The state the test's commands and open handling work on; one per process, like a run's.
struct TestState {
  std::shared_ptr<launch::Launch> launch = std::make_shared<launch::Launch>();
  std::shared_ptr<reader::OpenedQueue> opened = std::make_shared<reader::OpenedQueue>();
  desktop::PendingOpens pending;
  CommandTable table{
      {
          {"launch_info", Mode::Sync, bind_state(launch, launch::launch_info_command)},
          {"take_opened_packages", Mode::Sync, bind_state(opened, reader::take_opened_packages_command)},
          {"self_test_report", Mode::Sync, report_command},
      },
      {
          {"plugin:event|listen", Mode::Sync, plugins::event_listen},
          {"plugin:event|unlisten", Mode::Sync, plugins::event_unlisten},
          {"plugin:fs|read_file", Mode::Async, plugins::fs_read_file},
      },
  };
  desktop::OpenTargets targets() { return {pending, *launch, *opened}; }
};

// The program's assembly with the test page: open handling, the launch state,
// the worker policy, and a setup that takes pending books and opens the main window.
std::unique_ptr<App> make_app() {
  // Replaced per app: each test's app is gone before the next is made.
  static std::unique_ptr<TestState> state;
  state = std::make_unique<TestState>();
  state->launch->profile = "default";
  auto app = std::make_unique<App>(config::build_app_context(page_assets()), &state->table, true);
  desktop::install_open_handling(*app, state->targets(), false, std::nullopt);
  app->set_asset_hook([](const std::string& path, HeaderList& headers) { runtime::web_resource_hook(path, headers); });
  app->set_setup([](App& a) -> std::optional<int> {
    menu::install_menu(a);
    desktop::drain_pending_opens(a, state->targets());
    WindowOptions main;
    main.label = "main";
    a.open_window(main);
    return std::nullopt;
  });
  return app;
}

// A display and a session bus of the test's own; the bus starts the activated
// program from a service folder the test writes.
class DesktopSession : public ::testing::Environment {
 public:
  void SetUp() override {
    if (std::getenv("FENN_E2E_CHILD_OUT")) return;  // the activated child inherits everything
    char tmpl[] = "/tmp/fenn-desktop-e2e-XXXXXX";
    dir = fs::path(mkdtemp(tmpl));
    fs::create_directories(dir / "services");
    fs::create_directories(dir / "data");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // The private bus has no accessibility bus to offer.
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!std::getenv("DISPLAY")) start_xvfb();
    std::ofstream(dir / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
           "<servicedir>"
        << (dir / "services").string()
        << "</servicedir>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    start_bus();
  }
  void TearDown() override {
    if (bus_pid > 0) kill(bus_pid, SIGTERM), waitpid(bus_pid, nullptr, 0);
    if (xvfb_pid > 0) kill(xvfb_pid, SIGTERM), waitpid(xvfb_pid, nullptr, 0);
    if (!dir.empty()) fs::remove_all(dir);
  }

  static inline fs::path dir;

 private:
  // Starts a program whose first line on the given descriptor is wanted.
  static std::string start_reading(std::vector<std::string> argv, pid_t& pid, int fd_number_arg_index) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    argv[fd_number_arg_index] += std::to_string(fds[1]);
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(fds[0]);
    return line;
  }
  void start_xvfb() {
    std::string n =
        start_reading({"Xvfb", "-displayfd", "", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, xvfb_pid, 2);
    ASSERT_FALSE(n.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + n).c_str(), 1);
  }
  void start_bus() {
    std::string address = start_reading(
        {"dbus-daemon", "--config-file=" + (dir / "bus.conf").string(), "--nofork", "--print-address="}, bus_pid, 3);
    ASSERT_FALSE(address.empty()) << "the session bus did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  pid_t xvfb_pid = -1, bus_pid = -1;
};

// Runs a command line through the shell; answers its exit status and output.
std::pair<int, std::string> shell_run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, out};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::string open_call(const std::vector<std::string>& uris) {
  std::string list = "[";
  for (std::size_t i = 0; i < uris.size(); ++i) list += (i ? "," : "") + quoted(uris[i]);
  list += "]";
  return "gdbus call --session --timeout 60 --dest org.fennwold.Fennwold --object-path /org/fennwold/Fennwold "
         "--method org.freedesktop.Application.Open \"" +
         list + "\" \"{}\"";
}

fs::path book(const fs::path& dir, const std::string& name, const std::string& bytes = "PK\x05\x06") {
  std::ofstream(dir / name, std::ios::binary) << bytes;
  return fs::canonical(dir / name);
}

std::string refusal(const fs::path& p) {
  return p.string() + ": not a .fenn package; build one with `fenn build <book> --out <name>.fenn`";
}

bool is_batch(const Json& r) { return r.contains("batch"); }
bool is_count(const Json& r, int n) {
  return r.value("event", "") == "fenn://open-package" && r.value("count", 0) == n;
}

}  // namespace

TEST(DesktopOpen, RunningProgramQueuesAnOpenAndTakesASecondLaunchsBook) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  fs::path dir = DesktopSession::dir / "running";
  fs::create_directories(dir);
  fs::path a = book(dir, "a.fenn"), b = book(dir, "b.txt"), c = book(dir, "c.fenn", "PK\x05\x06more");
  g_reports.clear();
  auto app = make_app();
  std::pair<int, std::string> open_result, second;
  bool sent_two = false, sent_third = false;
  std::thread driver([&] {
    auto ready = g_reports.wait_for([](const Json& r) { return r.contains("ready"); });
    if (ready) {
      open_result = shell_run(open_call({"file://" + a.string(), "file://" + b.string()}));
      sent_two = g_reports.wait_for([](const Json& r) { return is_count(r, 2); }).has_value() &&
                 g_reports.wait_for(is_batch).has_value();
      // A second launch of the real program with a book while this one runs.
      second = shell_run("cd " + quoted(dir.string()) + " && timeout 60 " + quoted(FENNWOLD_PROGRAM) + " c.fenn");
      sent_third = g_reports.wait_for([](const Json& r) { return is_count(r, 1); }).has_value();
      // Give the page the moment it needs to read the handed-over book.
      g_reports.wait_for([](const Json& r) {
        return is_batch(r) && r["batch"]["packages"].size() == 1 && r["batch"]["packages"][0]["name"] == "c.fenn";
      });
    }
    app->exit(0);
  });
  ::testing::internal::CaptureStderr();
  auto [code, asked] = app->run();
  std::string err = ::testing::internal::GetCapturedStderr();
  driver.join();
  EXPECT_EQ(code, 0);

  std::vector<Json> reports;
  for (const auto& r : g_reports.items()) reports.push_back(r.value);
  ASSERT_FALSE(reports.empty()) << "the page never reported";
  const Json& ready = reports.front();
  EXPECT_EQ(ready["host"], "framework-linux");
  EXPECT_TRUE(ready["initial"].is_null());
  // The worker script gets the worker policy in place of the page policy; other scripts do not.
  EXPECT_EQ(ready["policies"]["worker"], std::string(web_policy::kWorkerPolicy));
  EXPECT_NE(ready["policies"]["script"], std::string(web_policy::kWorkerPolicy));

  EXPECT_EQ(open_result.first, 0) << open_result.second;
  EXPECT_TRUE(sent_two);
  // One event with the count of both books, then one batch: the book, and the refusal with its sentence.
  int twos = 0;
  for (const auto& r : reports) twos += is_count(r, 2);
  EXPECT_EQ(twos, 1);
  std::vector<Json> batches;
  for (const auto& r : reports)
    if (is_batch(r)) batches.push_back(r["batch"]);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].dump(),
            (Json{{"packages", Json::array({Json{{"name", "a.fenn"}, {"path", a.string()}, {"size", 4}}})},
                  {"problems", Json::array({Json{{"name", "b.txt"}, {"reason", refusal(b)}}})}})
                .dump());
  EXPECT_NE(err.find("fennwold: " + refusal(b) + "\n"), std::string::npos) << err;

  // The second launch handed its book over and ended with 0.
  EXPECT_EQ(second.first, 0) << second.second;
  EXPECT_TRUE(sent_third);
  EXPECT_EQ(batches[1].dump(),
            (Json{{"packages", Json::array({Json{{"name", "c.fenn"}, {"path", c.string()}, {"size", 8}}})},
                  {"problems", Json::array()}})
                .dump());
}

std::string activate_action(const std::string& action) {
  return "gdbus call --session --timeout 30 --dest org.fennwold.Fennwold --object-path /org/fennwold/Fennwold "
         "--method org.gtk.Actions.Activate " +
         quoted(action) + " '[]' '{}'";
}

TEST(DesktopMenu, LibraryAndOpenBookReachTheMainPageAsTheirEvents) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  g_reports.clear();
  auto app = make_app();
  std::pair<int, std::string> library, open;
  bool saw_library = false, saw_open = false;
  std::thread driver([&] {
    if (g_reports.wait_for([](const Json& r) { return r.contains("ready"); })) {
      // The menu's items are the application's actions, also reachable over the session bus.
      library = shell_run(activate_action("fenn-library"));
      saw_library =
          g_reports.wait_for([](const Json& r) { return r.value("event", "") == "show-library"; }).has_value();
      open = shell_run(activate_action("fenn-open-book"));
      saw_open =
          g_reports.wait_for([](const Json& r) { return r.value("event", "") == "fenn://menu-open"; }).has_value();
    }
    app->exit(0);
  });
  app->run();
  driver.join();
  EXPECT_EQ(library.first, 0) << library.second;
  EXPECT_EQ(open.first, 0) << open.second;
  EXPECT_TRUE(saw_library);
  EXPECT_TRUE(saw_open);
}

TEST(DesktopMenu, EditItemsWorkOnTheFocusedWebView) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  g_reports.clear();
  auto app = make_app();
  std::optional<Json> cut, undone;
  std::string calls;
  std::thread driver([&] {
    if (g_reports.wait_for([](const Json& r) { return r.contains("ready"); })) {
      // Window tests share one display, and another test's window can take the
      // keyboard focus between two calls; a cut that changed nothing is tried
      // again, since cutting from an emptied field changes nothing either.
      for (int attempt = 0; attempt < 4 && !cut; ++attempt) {
        for (const char* action : {"select-all", "cut"}) {
          auto [code, out] = shell_run(activate_action(action));
          calls += std::string(action) + " → " + std::to_string(code) + " " + out + "\n";
        }
        cut = g_reports.wait_for([](const Json& r) { return r.value("event", "") == "edit"; }, 10s);
      }
      auto [code, out] = shell_run(activate_action("undo"));
      calls += "undo → " + std::to_string(code) + " " + out + "\n";
      undone = g_reports.wait_for([](const Json& r) { return r.value("event", "") == "edit" && r["value"] == "hello"; },
                                  20s);
    }
    app->exit(0);
  });
  app->run();
  driver.join();
  ASSERT_TRUE(cut.has_value()) << "cutting the selected text changed nothing; the calls:\n" << calls;
  EXPECT_EQ((*cut)["value"], "");
  EXPECT_TRUE(undone.has_value()) << "undo did not bring the text back; the calls:\n" << calls;
}

TEST(DesktopMenu, AboutShowsTheVersionDataAndTwoCreditLines) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  g_reports.clear();
  auto app = make_app();
  std::optional<std::vector<std::string>> shown;
  std::thread driver([&] {
    if (g_reports.wait_for([](const Json& r) { return r.contains("ready"); })) {
      shell_run(activate_action("about"));
      for (int i = 0; i < 100 && !shown; ++i) {
        shown = app->run_on_main<std::optional<std::vector<std::string>>>(
                       []() -> std::optional<std::vector<std::string>> {
                         GList* all = gtk_window_list_toplevels();
                         std::optional<std::vector<std::string>> found;
                         for (GList* l = all; l; l = l->next)
                           if (GTK_IS_ABOUT_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
                             auto* about = GTK_ABOUT_DIALOG(l->data);
                             found = std::vector<std::string>{
                                 gtk_window_get_title(GTK_WINDOW(about)), gtk_about_dialog_get_program_name(about),
                                 gtk_about_dialog_get_version(about), gtk_about_dialog_get_comments(about)};
                             gtk_widget_destroy(GTK_WIDGET(about));
                           }
                         g_list_free(all);
                         return found;
                       },
                       5s)
                    .value_or(std::nullopt);
        if (!shown) std::this_thread::sleep_for(50ms);
      }
    }
    app->exit(0);
  });
  app->run();
  driver.join();
  ASSERT_TRUE(shown.has_value()) << "no About dialog appeared";
  EXPECT_EQ((*shown)[0], "About Fennwold");
  EXPECT_EQ((*shown)[1], "Fennwold");
  EXPECT_EQ((*shown)[2], "0.8.0 (441)");
  EXPECT_EQ((*shown)[3], "Commit " + std::string(config::build_commit()) + "\nImplements SPEC 0.7");
}

TEST(DesktopWindow, ClosingTheLastWindowOfANormalRunExitsZeroAndPrintsNothing) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  fs::path dir = DesktopSession::dir / "close";
  fs::create_directories(dir);
  // A program that never ends fails the test (exit 124) instead of holding it until the suite's limit.
  std::string program = "cd " + quoted(dir.string()) + " && timeout 60 " + quoted(FENNWOLD_PROGRAM) + " 2>" +
                        quoted((dir / "stderr").string()) + "; echo $? >" + quoted((dir / "code").string());
  std::thread run([&] { shell_run(program); });
  auto waited = shell_run("timeout 60 gdbus wait --session org.fennwold.Fennwold");
  EXPECT_EQ(waited.first, 0) << waited.second;
  // The program is up once the bus name is owned; its window follows in the same setup.
  bool closed = false;
  for (int i = 0; i < 100 && slurp(dir / "code").empty(); ++i) {
    std::this_thread::sleep_for(100ms);
    if (!closed) closed = shell_run(activate_action("close-window")).first == 0;
  }
  run.join();
  EXPECT_TRUE(closed);
  EXPECT_EQ(slurp(dir / "code"), "0\n");
  // Nothing but, on the data folder's first launch, the line of the starter shelf.
  std::string err = slurp(dir / "stderr");
  EXPECT_TRUE(err.empty() || err == "fennwold: the first launch: 1 books put on the shelf\n") << err;
}

namespace {

// The child process of `parent` whose command name is `comm`, or -1.
pid_t child_named(pid_t parent, const std::string& comm) {
  std::istringstream children(
      slurp(fs::path("/proc") / std::to_string(parent) / "task" / std::to_string(parent) / "children"));
  pid_t child;
  while (children >> child) {
    std::string name = slurp(fs::path("/proc") / std::to_string(child) / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name == comm) return child;
  }
  return -1;
}

// An X window of a process: its id and size.
struct XWindow {
  unsigned long id;
  int width, height;
};

// The windows titled `title` that process `pid` shows (by their _NET_WM_PID): tests running beside
// this one share the display, and their windows may carry the same title.
std::vector<XWindow> windows_of(pid_t pid, const std::string& title) {
  std::vector<XWindow> found;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return found;
  // Windows of other programs come and go while the tree is walked; a request about one that
  // has just gone must not end the test (Xlib's default handler exits the process, and the
  // stopped web process would then hold the test's output open until the suite's time limit).
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", True);
  auto titled = [&](::Window w) {
    char* name = nullptr;
    bool match = XFetchName(display, w, &name) && name && std::string(name) == title;
    if (name) XFree(name);
    return match;
  };
  std::function<void(::Window)> visit = [&](::Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XWindowAttributes attributes;
    if (net_wm_pid != None &&
        XGetWindowProperty(display, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid && titled(w) &&
        XGetWindowAttributes(display, w, &attributes))
      found.push_back({w, attributes.width, attributes.height});
    if (data) XFree(data);
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, w, &root, &parent, &children, &n)) {
      for (unsigned int i = 0; i < n; ++i) visit(children[i]);
      if (children) XFree(children);
    }
  };
  visit(DefaultRootWindow(display));
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return found;
}

// Asks the top-level window that process `pid` shows to close, the way a window manager does.
bool close_window_of(pid_t pid) {
  // The reader window, not the toolkit's hidden leader window of the same process.
  std::vector<XWindow> reader = windows_of(pid, "Fennwold");
  if (reader.empty()) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = reader[0].id;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, reader[0].id, False, NoEventMask, &e);
  XFlush(display);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return true;
}

}  // namespace

namespace {

// The process that owns the program's name on the test's session bus, or -1.
pid_t bus_owner_pid() {
  auto [code, out] = shell_run(
      "gdbus call --session --timeout 30 --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
      "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.fennwold.Fennwold");
  std::smatch m;
  if (code != 0 || !std::regex_search(out, m, std::regex(R"(\(uint32 (\d+),\))"))) return -1;
  return static_cast<pid_t>(std::stol(m[1]));
}

// Saves what an X window shows as a PNG; answers how many colours it shows (1 for a blank window).
int save_window(unsigned long id, const fs::path& png) {
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  GdkWindow* window = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), id);
  if (!window) return 0;
  // Windows of tests running beside this one share the display: this one goes on top first.
  gdk_window_raise(window);
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
  g_object_unref(window);
  if (!shot) return 0;
  gdk_pixbuf_save(shot, png.c_str(), "png", nullptr, nullptr);
  std::set<std::uint32_t> colours;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot) && colours.size() < 64; y += 7)
    for (int x = 0; x < gdk_pixbuf_get_width(shot); x += 7) {
      const guchar* p = pixels + y * stride + x * channels;
      colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
  g_object_unref(shot);
  return static_cast<int>(colours.size());
}

}  // namespace

TEST(DesktopHelp, FennwoldHelpChosenTwiceOverTheBusShowsOneHelpWindowWithTheDocument) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  fs::path dir = DesktopSession::dir / "help";
  fs::create_directories(dir);
  std::string program = "cd " + quoted(dir.string()) + " && timeout 90 " + quoted(FENNWOLD_PROGRAM) + " 2>" +
                        quoted((dir / "stderr").string()) + "; echo $? >" + quoted((dir / "code").string());
  std::thread run([&] { shell_run(program); });
  auto waited = shell_run("timeout 60 gdbus wait --session org.fennwold.Fennwold");
  EXPECT_EQ(waited.first, 0) << waited.second;
  // The menu's item is the application's action; choosing it twice leaves one help window.
  auto first = shell_run(activate_action("fenn-help"));
  auto second = shell_run(activate_action("fenn-help"));
  EXPECT_EQ(first.first, 0) << first.second;
  EXPECT_EQ(second.first, 0) << second.second;
  const pid_t pid = bus_owner_pid();
  EXPECT_GT(pid, 0) << "no process owns the program's bus name";
  std::vector<XWindow> help;
  for (int i = 0; i < 100 && help.empty() && pid > 0; ++i) {
    std::this_thread::sleep_for(100ms);
    help = windows_of(pid, "Fennwold Help");
  }
  EXPECT_EQ(help.size(), 1u) << "windows titled Fennwold Help";
  if (!help.empty()) {
    EXPECT_EQ(help[0].width, 760);
    EXPECT_EQ(help[0].height, 820);
    const char* shots = std::getenv("FENN_SCREENSHOT_DIR");
    fs::path png = (shots ? fs::path(shots) : fs::path(FENN_BINARY_DIR) / "screenshots") / "help-window-over-dbus.png";
    fs::create_directories(png.parent_path());
    // The page draws the document when its start has run; under load that takes a while.
    int colours = 0;
    for (int i = 0; i < 60 && colours <= 8; ++i) {
      std::this_thread::sleep_for(500ms);
      colours = save_window(help[0].id, png);
    }
    EXPECT_GT(colours, 8) << "the help window shows nothing: " << png;
    EXPECT_EQ(windows_of(pid, "Fennwold Help").size(), 1u) << "windows titled Fennwold Help";
  }
  // Quitting closes every window and ends the run with 0 (also after a failed check above, so
  // that the program and the thread that waits for it end with the test).
  for (int i = 0; i < 100 && slurp(dir / "code").empty(); ++i) {
    shell_run(activate_action("quit"));
    std::this_thread::sleep_for(100ms);
  }
  run.join();
  EXPECT_EQ(slurp(dir / "code"), "0\n") << slurp(dir / "stderr");
}

TEST(DesktopWindow, ClosingTheWindowBeforeTheSelfTestReportsFailsIt) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  fs::path dir = DesktopSession::dir / "self-test-closed";
  fs::create_directories(dir);
  fs::path a = book(dir, "a.fenn");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t program = fork();
  if (program == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(FENNWOLD_PROGRAM, FENNWOLD_PROGRAM, "--self-test", a.c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  // Hold the page back before it can report: stop its web process as soon as it exists.
  pid_t web = -1;
  auto deadline = std::chrono::steady_clock::now() + 30s;
  int early = 0;
  while (web < 0 && std::chrono::steady_clock::now() < deadline && waitpid(program, &early, WNOHANG) == 0) {
    web = child_named(program, "WebKitWebProces");
    if (web < 0) std::this_thread::sleep_for(1ms);
  }
  if (web < 0) {
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    FAIL() << "no web process appeared";
  }
  kill(web, SIGSTOP);
  bool closed = false;
  for (int i = 0; i < 200 && !closed; ++i) {
    closed = close_window_of(program);
    if (!closed) std::this_thread::sleep_for(50ms);
  }
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 600 && ended == 0; ++i) {
    ended = waitpid(program, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(100ms);
  }
  if (ended == 0) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
  }
  // The stopped web process still holds the output pipe.
  kill(web, SIGKILL);
  std::string stdout_text;
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) stdout_text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  EXPECT_TRUE(closed);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  ASSERT_EQ(std::count(stdout_text.begin(), stdout_text.end(), '\n'), 1) << stdout_text;
  Json line = Json::parse(stdout_text, nullptr, false);
  ASSERT_TRUE(line.is_object()) << stdout_text;
  EXPECT_NE(line.dump().find("the window closed before the reader reported"), std::string::npos) << stdout_text;
}

// The program the bus starts for an Open: the test binary itself, in child mode.
TEST(DesktopOpen, ActivatedChild) {
  const char* out = std::getenv("FENN_E2E_CHILD_OUT");
  if (!out) GTEST_SKIP() << "runs only when the session bus starts it";
  auto app = make_app();
  std::thread driver([&] {
    auto ready = g_reports.wait_for([](const Json& r) { return r.contains("ready"); });
    std::ofstream(out) << (ready ? ready->dump() : std::string("{}")) << "\n";
    app->exit(0);
  });
  app->run();
  driver.join();
}

TEST(DesktopOpen, OpenStartsTheProgramAndItsBookBecomesTheLaunchBook) {
  if (std::getenv("FENN_E2E_CHILD_OUT")) GTEST_SKIP() << "the child started over D-Bus runs only its own case";
  fs::path dir = DesktopSession::dir / "activated";
  fs::create_directories(dir);
  fs::path a = book(dir, "a.fenn");
  fs::path report = dir / "child.json";
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  std::ofstream(DesktopSession::dir / "services" / "org.fennwold.Fennwold.service")
      << "[D-BUS Service]\nName=org.fennwold.Fennwold\nExec=/usr/bin/env FENNWOLD_DBUS_ACTIVATED=1 FENN_E2E_CHILD_OUT="
      << report.string() << " " << self << " --gtest_filter=DesktopOpen.ActivatedChild\n";
  g_free(self);
  // Nothing owns the name yet: the bus starts the program for this call.
  auto [rc, output] = shell_run(open_call({"file://" + a.string()}));
  EXPECT_EQ(rc, 0) << output;
  for (int i = 0; i < 600 && slurp(report).find('\n') == std::string::npos; ++i) std::this_thread::sleep_for(100ms);
  Json child = Json::parse(slurp(report), nullptr, false);
  ASSERT_TRUE(child.is_object()) << slurp(report);
  EXPECT_EQ(child["initial"].dump(), (Json{{"name", "a.fenn"}, {"path", a.string()}, {"size", 4}}).dump());
  EXPECT_EQ(child["host"], "framework-linux");
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new DesktopSession);
  return RUN_ALL_TESTS();
}
