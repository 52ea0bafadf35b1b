#pragma once
// Our thin application shell over GTK 3 and WebKitGTK: the application and its loop, labelled
// windows with their web views, the app's own URI scheme (embedded
// assets with their headers, and the command channel), posting work to the main thread, the
// async runtime, and events to windows.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/context.h"
#include "shell/dispatch.h"
#include "shell/ipc.h"
#include "shell/web_process.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _GThreadPool GThreadPool;
typedef struct _SoupMessageHeaders SoupMessageHeaders;

namespace fenn::shell {

struct WindowOptions {
  std::string label;
  std::string path = "/index.html";  // page path and query on the app's origin
  std::string title = "Fennwold";
  int width = 1100, height = 820;
  int min_width = 420, min_height = 480;
  bool focus = true;
  // Keep the page's timers at full pace while the window is hidden (otherwise they are
  // throttled, never suspended).
  bool full_pace_when_hidden = false;
  // In a run the test harness started for WebDriver, the window may be driven from outside too
  // (the main window always may); elsewhere this has no effect.
  bool drivable = false;
};

struct Window {
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::set<std::string> listening;  // events the page listens to
  bool close_asked = false;         // the page is making its owed saves before the window closes
  bool may_close = false;           // the page has answered (or the wait ran out): the next close goes through
  ReloadGuard reloads;              // how often the page came back on its own after its web process went away
};

// How long a closing window waits for its page to make the saves it still owes. A page answers
// as soon as its saves are written, so only a hung page waits this long; on a busy machine a
// learner's last save can take seconds, and closing before it would lose it.
inline constexpr unsigned kCloseFlushMs = 10000;
// How long the end of a run waits for commands still running on the worker threads.
inline constexpr std::chrono::milliseconds kEndWorkWait{2000};
// Assets this large (once decompressed) are decompressed on a worker thread, not the main loop.
inline constexpr std::size_t kThreadedAssetBytes = 256 * 1024;
// The page's function that makes its owed saves; a promise that settles when they are written.
inline constexpr const char* kFlushHook = "__fennwoldFlushSaves";

// A hook that may add response headers before an asset is answered.
using AssetHook = std::function<void(const std::string& key, HeaderList& headers)>;

struct ServedAsset {
  std::string key;
  std::string content_type;
  HeaderList headers;
  Bytes bytes;
};

// Files the pages may read through the file-system plug-in: exactly the files handed over.
class FsScope {
 public:
  void allow_file(const std::filesystem::path& canonical);
  bool allows(const std::filesystem::path& canonical) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
};

// The count of spawned work still queued or running (defined with the app).
struct WorkInFlight;

class App {
 public:
  // `unique`: a second normal launch hands over to the running one; self-tests run non-unique.
  // `commands` must outlive the app; it may be filled in after construction, before run().
  App(config::AppContext context, const CommandTable* commands, bool unique);
  ~App();
  App(const App&) = delete;

  // The setup hook runs once on the main thread when the loop is ready. It answers nothing to go
  // on, or an exit code to end the run at once; throwing is a fatal setup error (code 101).
  void set_setup(std::function<std::optional<int>(App&)> hook) { setup_ = std::move(hook); }
  void set_asset_hook(AssetHook hook) { asset_hook_ = std::move(hook); }
  // Shows a web address in the desktop's browser (tests replace it); links never load in a window.
  void set_uri_launcher(std::function<void(GtkWindow*, const std::string&)> launcher) {
    uri_launcher_ = std::move(launcher);
  }
  // Sees the host and path of every request the app's scheme receives, before it is answered.
  using RequestObserver = std::function<void(std::string_view host, std::string_view path)>;
  void set_request_observer(RequestObserver observer) { request_observer_ = std::move(observer); }
  // What a run does when a window's web process goes away, instead of bringing its page back (a
  // self-test ends); called on the main thread with the window's label once the shell has logged it.
  using WebProcessHandler = std::function<void(const std::string& label, WebProcessEnd why)>;
  void set_web_process_handler(WebProcessHandler handler) { web_process_handler_ = std::move(handler); }
  // Files the desktop hands to a unique run (their URIs, in order), on the main thread.
  void set_open_handler(std::function<void(App&, const std::vector<std::string>&)> handler) {
    open_handler_ = std::move(handler);
  }
  // A launch while another instance runs hands these URIs to it as an open request and ends with 0.
  void set_handover(std::vector<std::string> uris) { handover_ = std::move(uris); }
  // Started by D-Bus activation: wait for the call that started it (Open or Activate) before the setup.
  void set_service(bool service) { service_ = service; }
  // The first window the setup will open: its page starts loading as soon as GTK is up, before the
  // application registers on the session bus, so that WebKit's processes start meanwhile. The
  // setup's open_window() with the same label and path takes that view, already loading.
  void preload_window(WindowOptions options) { preload_ = std::move(options); }

  // Runs the loop until the last window closes or exit() is called, then waits (up to
  // kEndWorkWait) for the commands still running on the worker threads; answers the exit code,
  // and whether exit() asked for it (false when the windows simply all closed).
  std::pair<int, bool> run();
  // Ends the loop with this code; callable from any thread.
  void exit(int code);
  bool exit_requested() const;

  // Shows a web address outside the app, through the launcher or the desktop (main thread).
  void open_outside(GtkWindow* parent, const std::string& uri);

  // Windows (main thread only).
  Window& open_window(const WindowOptions& options);
  Window* window(std::string_view label);
  std::vector<std::string> window_labels();
  std::string label_of(WebKitWebView* view);

  // Sends an event to the window with that label when its page listens to it; any thread.
  void emit(const std::string& label, const std::string& event, const Json& payload);

  // Work on the main thread; any thread. From the main thread, while it runs the loop, the task
  // runs at once; from another thread it always waits for the loop, and never runs once the loop
  // has ended.
  void post(std::function<void()> task);
  // Runs on the main thread and waits for the answer; nothing when none came within the timeout.
  template <class R>
  std::optional<R> run_on_main(std::function<R()> task, std::chrono::milliseconds timeout) {
    if (on_main_thread()) return task();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    post([promise, task = std::move(task)] {
      try {
        promise->set_value(task());
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    if (future.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return future.get();
  }
  bool on_main_thread() const;

  // Runs blocking work on the async runtime's worker threads.
  void spawn(std::function<void()> task);
  // Waits until no spawned work is queued or running, or the time runs out; answers whether
  // the workers are idle.
  bool wait_for_workers(std::chrono::milliseconds limit);

  // The process's web context, whose storage lies under the app's data folder.
  WebKitWebContext* web_context() const;
  // Whether the test harness started this run for WebDriver (FENNWOLD_WEBDRIVER=1 beside the
  // driver's inspector server); only then may the main window be driven from outside.
  static bool automation_requested();
  // The per-user application data folder joined with the application identifier.
  std::filesystem::path data_dir() const;
  // The program's resource folder (next to the program), when there is one.
  std::optional<std::filesystem::path> resource_dir() const;
  // The folder of the program's web process extension (next to the program, or under lib/ of an
  // installed one), when there is one.
  static std::optional<std::filesystem::path> web_extensions_dir();

  const config::AppContext& context() const { return context_; }
  const CommandTable& commands() const { return *commands_; }
  FsScope& fs_scope() { return fs_scope_; }

  // What the scheme answers for a GET of this path (asset lookup plus headers); nothing when not
  // even the page exists.
  std::optional<ServedAsset> serve_asset(std::string_view raw_path) const;
  // The same answer without its bytes: the key, content type and headers.
  std::optional<ServedAsset> asset_head(std::string_view raw_path) const;

  // The request headers as a command sees them: names in lower case, the first occurrence of a
  // name counts.
  static void read_request_headers(SoupMessageHeaders* in, Request& req);

  // Whether a command comes from one of the program's own pages: the requesting view's address
  // and the request's Origin header.
  static bool is_own_page(const char* view_uri, const std::string* origin);
  // Whether a request carries this run's command secret (compared in constant time).
  bool carries_secret(const std::string* sent) const;
  // The user script that hands the secret to the top frame of the program's own pages.
  std::string secret_script() const;

  // The scheme handler's entry (main thread).
  void handle_scheme_request(WebKitURISchemeRequest* request);

 private:
  void activate();
  // The app's scheme on the process's web context, registered once per process.
  void register_scheme();
  // A web view for a window: its settings, the secret script and its signals.
  WebKitWebView* make_view(const WindowOptions& options);
  // Starts the preloaded window's page (see preload_window); nothing without a display.
  void start_preload();
  // Lets the preloaded view go when no window took it.
  void drop_preload();
  // Asks the window's page to make its owed saves, then closes the window (or when the wait runs out).
  void flush_then_close(Window& w);
  // A view's web process went away: log why, then the run's handler, or the page comes back.
  void web_process_ended(WebKitWebView* view, WebProcessEnd why);
  // Reloads the window's page, or asks the learner once it keeps going away.
  void bring_page_back(Window& w, WebProcessEnd why);
  // Answers a command; a file answer goes to the web process by descriptor when `direct` (the page
  // can take it so).
  void finish_command(WebKitURISchemeRequest* request, Outcome outcome, bool direct);

  config::AppContext context_;
  // Made fresh for each run; see config::kSecretHeader.
  std::string secret_;
  const CommandTable* commands_;
  bool unique_;
  GtkApplication* gtk_app_ = nullptr;
  GThreadPool* pool_ = nullptr;
  // Set when the loop has ended; tasks posted by this app then no longer run.
  std::shared_ptr<std::atomic<bool>> loop_ended_ = std::make_shared<std::atomic<bool>>(false);
  // Spawned work queued or running, so that the end of a run can wait for it; shared with the
  // tasks, which may outlive the app when the wait ran out.
  std::shared_ptr<WorkInFlight> work_;
  std::function<std::optional<int>(App&)> setup_;
  AssetHook asset_hook_;
  std::function<void(GtkWindow*, const std::string&)> uri_launcher_;
  RequestObserver request_observer_;
  WebProcessHandler web_process_handler_;
  std::function<void(App&, const std::vector<std::string>&)> open_handler_;
  std::vector<std::string> handover_;
  bool service_ = false;
  std::optional<WindowOptions> preload_;
  WebKitWebView* preloaded_ = nullptr;  // held (its floating reference sunk) until a window takes it
  bool setup_done_ = false;
  std::vector<std::unique_ptr<Window>> windows_;
  mutable std::mutex exit_mutex_;
  std::optional<int> exit_code_;
  FsScope fs_scope_;
};

}  // namespace fenn::shell
