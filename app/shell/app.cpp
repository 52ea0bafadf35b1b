#include "shell/app.h"

#include <gio/gunixfdlist.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "config/assets.h"
#include "config/policy.h"
#include "shell/link_policy.h"

namespace fenn::shell {

namespace {

std::thread::id g_main_thread;
App* g_app = nullptr;  // the scheme handler is registered once per process, for this app

struct Task {
  std::function<void()> fn;
  // Set once the loop of the app that posted the task has ended; such a task is dropped.
  std::shared_ptr<const std::atomic<bool>> loop_ended;
};

gboolean run_posted(gpointer data) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  if (!task->loop_ended || !*task->loop_ended) task->fn();
  return G_SOURCE_REMOVE;
}

void run_pooled(gpointer data, gpointer) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  task->fn();
}

constexpr std::pair<WebKitWebProcessTerminationReason, WebProcessEnd> kTerminationReasons[] = {
    {WEBKIT_WEB_PROCESS_CRASHED, WebProcessEnd::Crashed},
    {WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT, WebProcessEnd::MemoryLimit},
    {WEBKIT_WEB_PROCESS_TERMINATED_BY_API, WebProcessEnd::TerminatedByProgram},
};

WebProcessEnd end_of(WebKitWebProcessTerminationReason reason) {
  for (const auto& [webkit, end] : kTerminationReasons)
    if (webkit == reason) return end;
  return WebProcessEnd::Crashed;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

struct Target {
  std::string host;
  std::string path = "/";  // as written (still percent-encoded), without query or fragment
};

Target target_of(const char* uri) {
  Target out;
  if (!uri) return out;
  GUri* parsed =
      g_uri_parse(uri, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY), nullptr);
  if (parsed) {
    if (const char* h = g_uri_get_host(parsed)) out.host = h;
    const char* p = g_uri_get_path(parsed);
    if (p && *p) out.path = p;
    g_uri_unref(parsed);
  }
  return out;
}

// Answers to the command origin are read by the pages of the app's own origin only.
const HeaderList& command_answer_headers() {
  static const HeaderList headers = {{"Access-Control-Allow-Origin", std::string(config::kOrigin)}};
  return headers;
}

Bytes read_stream(GInputStream* in) {
  Bytes body;
  if (!in) return body;
  guint8 buf[65536];
  gssize n;
  while ((n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr)) > 0) body.insert(body.end(), buf, buf + n);
  return body;
}

void respond(WebKitURISchemeRequest* request, int status, const std::string& content_type, const HeaderList& headers,
             Bytes bytes) {
  gsize size = bytes.size();
  auto* copy = new Bytes(std::move(bytes));
  GBytes* gbytes = g_bytes_new_with_free_func(
      copy->data(), copy->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, copy);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  g_bytes_unref(gbytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, status, status == 200 ? "OK" : "Bad Request");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Headers given here replace the response's own, the content type included.
  soup_message_headers_set_content_type(out, content_type.c_str(), nullptr);
  for (const auto& [name, value] : headers) soup_message_headers_append(out, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, out);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void not_found(WebKitURISchemeRequest* request, const std::string& path) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: not found", path.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// A large asset on its way: the source it is read from, its head, and its bytes once read.
struct AssetRead {
  std::shared_ptr<const config::AssetSource> assets;
  ServedAsset asset;
  std::string path;
  bool found = false;
};

// Decompressing the Python runtime's 9.6 MB of WebAssembly takes tens of milliseconds, which on
// the main loop would hold up the page's commands and drawing: a large asset is read on one of
// GLib's own worker threads (not the commands' pool, where a dialog may be waiting) and answered
// back on the main thread, the only one WebKit takes answers on. The task holds the request (its
// source object) and the asset source, and nothing of the app, until then; an answer that never
// comes, as the run ends, only leaks them.
void serve_from_thread(WebKitURISchemeRequest* request, std::shared_ptr<const config::AssetSource> assets,
                       ServedAsset head, std::string path) {
  GTask* task = g_task_new(
      request, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        auto* read = static_cast<AssetRead*>(g_task_get_task_data(G_TASK(result)));
        auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
        if (!read->found) return not_found(request, read->path);
        respond(request, 200, read->asset.content_type, read->asset.headers, std::move(read->asset.bytes));
      },
      nullptr);
  g_task_set_task_data(
      task, new AssetRead{std::move(assets), std::move(head), std::move(path)},
      +[](gpointer data) { delete static_cast<AssetRead*>(data); });
  g_task_run_in_thread(
      task, +[](GTask* task, gpointer, gpointer data, GCancellable*) {
        auto* read = static_cast<AssetRead*>(data);
        if (auto bytes = read->assets->lookup(read->asset.key)) {
          read->asset.bytes = std::move(*bytes);
          read->found = true;
        }
        g_task_return_boolean(task, TRUE);
      });
  g_object_unref(task);
}

}  // namespace

// The count of spawned tasks queued or running.
struct WorkInFlight {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t count = 0;
};

void FsScope::allow_file(const std::filesystem::path& canonical) {
  std::lock_guard lock(mutex_);
  files_.insert(canonical);
}

bool FsScope::allows(const std::filesystem::path& canonical) const {
  std::lock_guard lock(mutex_);
  return files_.count(canonical) > 0;
}

namespace {

// 32 random bytes from the kernel, as hexadecimal text.
std::string random_secret() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("no random bytes for the command secret");
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

App::App(config::AppContext context, const CommandTable* commands, bool unique)
    : context_(std::move(context)),
      secret_(random_secret()),
      commands_(commands),
      unique_(unique),
      work_(std::make_shared<WorkInFlight>()) {
  // Each Python worker's WebAssembly memory takes one of the engine's fast-memory slots, and a
  // terminated worker's slot comes back only when its memory is collected. With the engine's
  // few default slots, a new worker then needs its runtime compiled again for slower memory,
  // which stalls its boot for a minute after a handful of grades. The web process inherits this.
  g_setenv("JSC_maxNumWasmFastMemories", "32", FALSE);
  g_main_thread = std::this_thread::get_id();
  g_app = this;
  pool_ = g_thread_pool_new(run_pooled, nullptr, 8, FALSE, nullptr);
}

App::~App() {
  // A window can outlive its app's run (tests make one app after another in one process): its
  // handlers carry this app and must not reach it once it is gone, so they are cut first.
  for (auto& win : windows_) {
    if (win->view) g_signal_handlers_disconnect_by_data(win->view, this);
    if (win->window) {
      g_signal_handlers_disconnect_by_data(win->window, this);
      gtk_widget_destroy(win->window);
    }
  }
  windows_.clear();
  drop_preload();
  if (pool_) g_thread_pool_free(pool_, FALSE, FALSE);
  if (gtk_app_) g_object_unref(gtk_app_);
  if (g_app == this) g_app = nullptr;
}

bool App::on_main_thread() const { return std::this_thread::get_id() == g_main_thread; }

void App::post(std::function<void()> task) {
  auto* posted = new Task{std::move(task), loop_ended_};
  if (on_main_thread()) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, posted, nullptr);
    return;
  }
  // Not g_main_context_invoke: when no thread owns the main context (before the loop starts, or
  // once it has ended and the process is on its way out) it runs the task right here, on a
  // worker, against windows and web views the main thread may be tearing down.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, posted, nullptr);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

void App::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(work_->mutex);
    ++work_->count;
  }
  auto counted = [work = work_, task = std::move(task)] {
    struct Done {
      WorkInFlight& work;
      ~Done() {
        std::lock_guard lock(work.mutex);
        if (--work.count == 0) work.idle.notify_all();
      }
    } done{*work};
    task();
  };
  g_thread_pool_push(pool_, new Task{std::move(counted), nullptr}, nullptr);
}

bool App::wait_for_workers(std::chrono::milliseconds limit) {
  std::unique_lock lock(work_->mutex);
  return work_->idle.wait_for(lock, limit, [this] { return work_->count == 0; });
}

bool App::automation_requested() {
  const char* flag = std::getenv("FENNWOLD_WEBDRIVER");
  return flag && std::string_view(flag) == "1" && std::getenv("WEBKIT_INSPECTOR_SERVER");
}

WebKitWebContext* App::web_context() const {
  // One context per process, its storage (local storage, IndexedDB, caches) under the app's own
  // data and cache folders rather than folders named after the executable.
  static WebKitWebContext* context = [this] {
    const std::string data = (data_dir() / "webview").string();
    const std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / context_.app_id / "webview").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // The web process's own part of the program (files handed over by descriptor); without it the
    // page gets those files through the scheme as before.
    if (auto folder = web_extensions_dir()) webkit_web_context_set_web_extensions_directory(made, folder->c_str());
    return made;
  }();
  return context;
}

std::filesystem::path App::data_dir() const { return std::filesystem::path(g_get_user_data_dir()) / context_.app_id; }

std::optional<std::filesystem::path> App::resource_dir() const {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  for (auto candidate : {exe.parent_path() / "resources", exe.parent_path().parent_path() / "share" / "fennwold"})
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  return std::nullopt;
}

std::optional<std::filesystem::path> App::web_extensions_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  for (auto candidate :
       {exe.parent_path() / "web-extensions", exe.parent_path().parent_path() / "lib" / "fennwold" / "web-extensions"})
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  return std::nullopt;
}

void App::exit(int code) {
  {
    std::lock_guard lock(exit_mutex_);
    if (!exit_code_) exit_code_ = code;
  }
  post([this] {
    if (gtk_app_) g_application_quit(G_APPLICATION(gtk_app_));
  });
}

bool App::exit_requested() const {
  std::lock_guard lock(exit_mutex_);
  return exit_code_.has_value();
}

std::pair<int, bool> App::run() {
  GApplicationFlags flags = unique_ ? G_APPLICATION_HANDLES_OPEN : G_APPLICATION_NON_UNIQUE;
  if (unique_ && service_) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_IS_SERVICE);
  gtk_app_ = gtk_application_new(context_.app_id.c_str(), flags);
  g_signal_connect(gtk_app_, "activate",
                   G_CALLBACK(+[](GtkApplication*, gpointer self) { static_cast<App*>(self)->activate(); }), this);
  if (unique_) {
    g_signal_connect(gtk_app_, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, gint n, const gchar*, gpointer self) {
                       auto* app = static_cast<App*>(self);
                       std::vector<std::string> uris;
                       for (gint i = 0; i < n; ++i) {
                         gchar* uri = g_file_get_uri(files[i]);
                         uris.emplace_back(uri);
                         g_free(uri);
                       }
                       if (app->open_handler_) app->open_handler_(*app, uris);
                       // An Open that started the program: nothing else starts the setup.
                       if (!app->setup_done_) app->activate();
                     }),
                     this);
  }
  bool remote = false;
  if (unique_ && !service_ && !handover_.empty()) {
    GApplication* gapp = G_APPLICATION(gtk_app_);
    remote = g_application_register(gapp, nullptr, nullptr) && g_application_get_is_remote(gapp);
    if (remote) {
      std::vector<GFile*> files;
      for (const auto& uri : handover_) files.push_back(g_file_new_for_uri(uri.c_str()));
      // The running instance gets the book; running on below then brings it forward and ends here.
      g_application_open(gapp, files.data(), static_cast<gint>(files.size()), "");
      for (GFile* f : files) g_object_unref(f);
    }
  }
  // A run started by D-Bus activation opens its windows only once the call that started it
  // arrives, and a run that handed over opens none.
  if (preload_ && !service_ && !remote) start_preload();
  char arg0[] = "fennwold";
  char* argv[] = {arg0, nullptr};
  int status = g_application_run(G_APPLICATION(gtk_app_), 1, argv);
  // Answers posted from here on are dropped: their requests and windows are going away.
  loop_ended_->store(true);
  // Commands still running use the state the caller is about to let go; the wait is bounded,
  // since a command can wait for something that never comes now (a dialog whose window closed).
  wait_for_workers(kEndWorkWait);
  drop_preload();
  std::lock_guard lock(exit_mutex_);
  if (exit_code_) return {*exit_code_, true};
  return {status, false};
}

void App::activate() {
  if (setup_done_) {
    // A later launch handed over to this one: bring the reader forward.
    if (Window* main = window("main")) gtk_window_present(GTK_WINDOW(main->window));
    return;
  }
  setup_done_ = true;
  // The first instance has used the launch's startup notification id; programs it starts get none.
  g_unsetenv("DESKTOP_STARTUP_ID");
  // Keep the application alive through the setup even before a window exists.
  g_application_hold(G_APPLICATION(gtk_app_));

  register_scheme();
  std::optional<int> stop;
  try {
    if (setup_) stop = setup_(*this);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fennwold: error while running the Fennwold app setup: %s\n", e.what());
    stop = 101;
  }
  g_application_release(G_APPLICATION(gtk_app_));
  if (stop) exit(*stop);
}

void App::register_scheme() {
  // The scheme belongs to the process's web context and can be registered only once; it serves
  // whichever app is current.
  static bool scheme_registered = false;
  if (!scheme_registered) {
    scheme_registered = true;
    WebKitWebContext* web = web_context();
    std::string scheme(config::kScheme);
    webkit_web_context_register_uri_scheme(
        web, scheme.c_str(),
        +[](WebKitURISchemeRequest* request, gpointer) {
          if (g_app) {
            g_app->handle_scheme_request(request);
          } else {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the program is closing");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
          }
        },
        nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    if (automation_requested()) {
      webkit_web_context_set_automation_allowed(web, TRUE);
      g_signal_connect(web, "automation-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, "fennwold");
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         // The driver drives the main window, which was made for it.
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer) -> WebKitWebView* {
                                            Window* main = g_app ? g_app->window("main") : nullptr;
                                            return main ? main->view : nullptr;
                                          }),
                                          nullptr);
                       }),
                       nullptr);
    }
  }
}

void App::start_preload() {
  // As g_application_run() would name the program, so that its windows carry the same class.
  if (!g_get_prgname()) g_set_prgname("fennwold");
  // GDK takes the launch's startup notification id out of the environment; a run that turns out
  // to be a second instance hands it on with its activation, so it is put back for that.
  const char* id = g_getenv("DESKTOP_STARTUP_ID");
  const std::optional<std::string> startup_id = id ? std::optional<std::string>(id) : std::nullopt;
  // Without a display the application's own start reports it, as it did before.
  const bool ready = gtk_init_check(nullptr, nullptr);
  if (ready) {
    register_scheme();
    preloaded_ = make_view(*preload_);
    g_object_ref_sink(preloaded_);
    std::string uri = std::string(config::kOrigin) + preload_->path;
    webkit_web_view_load_uri(preloaded_, uri.c_str());
  }
  if (startup_id) g_setenv("DESKTOP_STARTUP_ID", startup_id->c_str(), TRUE);
}

void App::drop_preload() {
  if (!preloaded_) return;
  g_signal_handlers_disconnect_by_data(preloaded_, this);
  gtk_widget_destroy(GTK_WIDGET(preloaded_));
  g_object_unref(preloaded_);
  preloaded_ = nullptr;
}

WebKitWebView* App::make_view(const WindowOptions& options) {
  // Only the main window, and windows that ask for it, of a run the test harness started may be
  // driven from outside.
  const bool automated = (options.label == "main" || options.drivable) && automation_requested();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(),
                                            "is-controlled-by-automation", automated, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (options.full_pace_when_hidden) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(features, i);
      if (std::string_view(webkit_feature_get_identifier(feature)) == "HiddenPageDOMTimerThrottling")
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
  }
  // The command secret, for the top frame of our own pages only (see config::kSecretHeader).
  const std::string allowed = std::string(config::kOrigin) + "/*";
  const gchar* allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* secret = webkit_user_script_new(secret_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)), secret);
  webkit_user_script_unref(secret);
  // A new page starts with no listeners.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer self) {
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     auto* app = static_cast<App*>(self);
                     for (auto& win : app->windows_)
                       if (win->view == v) win->listening.clear();
                   }),
                   this);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer self) {
                     static_cast<App*>(self)->web_process_ended(v, end_of(reason));
                   }),
                   this);
  // Links: the app's own pages load in place, web addresses go to the desktop's browser, the
  // rest is refused, so that a window with command rights never shows another site.
  g_signal_connect(
      view, "decide-policy",
      G_CALLBACK(+[](WebKitWebView* v, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                     gpointer self) -> gboolean {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        std::string target = uri ? uri : "";
        switch (decide_link(target, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
          case LinkDecision::Load:
            return FALSE;
          case LinkDecision::OpenOutside:
            static_cast<App*>(self)->open_outside(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(v))), target);
            break;
          case LinkDecision::Refuse:
            break;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }),
      this);
  return WEBKIT_WEB_VIEW(view);
}

Window& App::open_window(const WindowOptions& options) {
  auto w = std::make_unique<Window>();
  w->label = options.label;
  GtkWidget* window = gtk_application_window_new(gtk_app_);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
  GdkGeometry hints{};
  hints.min_width = options.min_width;
  hints.min_height = options.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  const auto& icon = context_.window_icon;
  if (icon.size() == 32 * 32 * 4) {
    auto* copy = new Bytes(icon);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4,
        [](guchar*, gpointer p) { delete static_cast<Bytes*>(p); }, copy);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);
  }

  // The view the preload made for this window is already loading its page.
  const bool preloaded = preloaded_ && preload_ && preload_->label == options.label && preload_->path == options.path;
  WebKitWebView* view = preloaded ? std::exchange(preloaded_, nullptr) : make_view(options);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  if (preloaded) g_object_unref(view);  // the window holds it now
  w->window = window;
  w->view = view;
  // The window's title follows its page's, so the desktop names the book or screen shown; a page
  // without a title leaves the window's own.
  auto* fallback = new std::string(options.title);
  g_signal_connect_data(
      view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
        const char* title = webkit_web_view_get_title(v);
        const std::string& own = *static_cast<std::string*>(data);
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v));
        if (GTK_IS_WINDOW(top)) gtk_window_set_title(GTK_WINDOW(top), title && *title ? title : own.c_str());
      }),
      fallback, [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags(0));

  // Closing asks the page first: a closing web view may never see `pagehide`, and learner work
  // typed in the last half second would be lost.
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer self) -> gboolean {
                     auto* app = static_cast<App*>(self);
                     for (auto& win : app->windows_) {
                       if (win->window != widget) continue;
                       if (win->may_close) return FALSE;
                       if (!win->close_asked) {
                         win->close_asked = true;
                         app->flush_then_close(*win);
                       }
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                     auto* app = static_cast<App*>(self);
                     std::erase_if(app->windows_, [&](const auto& win) { return win->window == widget; });
                   }),
                   this);

  if (!preloaded) {
    std::string uri = std::string(config::kOrigin) + options.path;
    webkit_web_view_load_uri(w->view, uri.c_str());
  }
  gtk_widget_show_all(window);
  if (options.focus) {
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(GTK_WIDGET(view));
  }
  windows_.push_back(std::move(w));
  return *windows_.back();
}

namespace {

// One close waiting for its page: the page's answer and the timer both end it, whichever comes
// first; the window is found again by its label, since it may be gone by then.
struct PendingClose {
  App* app;
  std::string label;
  bool done = false;
};

void finish_close(const std::shared_ptr<PendingClose>& pending) {
  if (pending->done) return;
  pending->done = true;
  Window* w = pending->app->window(pending->label);
  if (!w) return;
  w->may_close = true;
  gtk_window_close(GTK_WINDOW(w->window));
}

}  // namespace

void App::flush_then_close(Window& w) {
  auto pending = std::make_shared<PendingClose>(PendingClose{this, w.label});
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kCloseFlushMs,
      +[](gpointer data) -> gboolean {
        finish_close(*static_cast<std::shared_ptr<PendingClose>*>(data));
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<PendingClose>(pending),
      +[](gpointer data) { delete static_cast<std::shared_ptr<PendingClose>*>(data); });
  const std::string body = std::string("const flush = window.") + kFlushHook +
                           ";\nif (typeof flush === 'function') await flush();\nreturn true;";
  webkit_web_view_call_async_javascript_function(
      w.view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        auto* holder = static_cast<std::shared_ptr<PendingClose>*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        // A page that failed to save still closes: its own alert was the learner's warning.
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        finish_close(*holder);
        delete holder;
      },
      new std::shared_ptr<PendingClose>(pending));
}

void App::web_process_ended(WebKitWebView* view, WebProcessEnd why) {
  Window* w = nullptr;
  for (auto& win : windows_)
    if (win->view == view) w = win.get();
  const bool preloaded = view == preloaded_ && preload_;
  const std::string label = w ? w->label : preloaded ? preload_->label : "";
  std::fprintf(stderr, "fennwold: the web process of the \"%s\" window went away: it %s\n", label.c_str(),
               std::string(web_process_end_text(why)).c_str());
  if (web_process_handler_) {
    web_process_handler_(label, why);
    return;
  }
  if (w) {
    bring_page_back(*w, why);
  } else if (preloaded) {
    // No window has taken the view yet: the one that does should find its page loading.
    webkit_web_view_reload(view);
  }
}

void App::bring_page_back(Window& w, WebProcessEnd why) {
  // A closing window has nothing left to show; its close goes on as asked.
  if (w.close_asked) return;
  w.listening.clear();
  if (w.reloads.may_reload(ReloadGuard::Clock::now())) {
    // The page restores the learner's settings and reading place from its own storage.
    webkit_web_view_reload(w.view);
    return;
  }
  ask_after_repeated_ends(GTK_WINDOW(w.window), why, [this, label = w.label](bool reload) {
    Window* again = window(label);
    if (!again) return;
    if (reload)
      webkit_web_view_reload(again->view);
    else
      gtk_window_close(GTK_WINDOW(again->window));
  });
}

void App::open_outside(GtkWindow* parent, const std::string& uri) {
  if (uri_launcher_) {
    uri_launcher_(parent, uri);
    return;
  }
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(parent, uri.c_str(), GDK_CURRENT_TIME, &error)) {
    std::fprintf(stderr, "fennwold: could not open %s in the browser: %s\n", uri.c_str(),
                 error ? error->message : "unknown error");
    if (error) g_error_free(error);
  }
}

Window* App::window(std::string_view label) {
  for (auto& w : windows_)
    if (w->label == label) return w.get();
  return nullptr;
}

std::vector<std::string> App::window_labels() {
  std::vector<std::string> out;
  for (auto& w : windows_) out.push_back(w->label);
  return out;
}

std::string App::label_of(WebKitWebView* view) {
  for (auto& w : windows_)
    if (w->view == view) return w->label;
  return "";
}

void App::emit(const std::string& label, const std::string& event, const Json& payload) {
  // ASCII-only JSON is a safe script literal; text that is not valid UTF-8 (a file name, say)
  // arrives with its bad bytes replaced instead of failing the caller.
  auto literal = [](const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); };
  post([this, label, event, text = literal(payload), event_text = literal(Json(event))] {
    Window* w = window(label);
    if (!w || !w->listening.count(event)) return;
    std::string script = "window.__fennwoldEvent && window.__fennwoldEvent(" + event_text + ", " + text + ");";
    webkit_web_view_evaluate_javascript(w->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

std::optional<ServedAsset> App::serve_asset(std::string_view raw_path) const {
  auto out = asset_head(raw_path);
  if (!out) return std::nullopt;
  auto bytes = context_.assets->lookup(out->key);
  if (!bytes) return std::nullopt;
  out->bytes = std::move(*bytes);
  return out;
}

std::optional<ServedAsset> App::asset_head(std::string_view raw_path) const {
  const config::AssetSource& assets = *context_.assets;
  auto key = config::resolve_asset_key(assets, raw_path);
  if (!key) return std::nullopt;
  ServedAsset out;
  out.key = *key;
  out.content_type = config::mime_type_for(*key);
  for (const auto& h : config::cross_origin_headers()) out.headers.push_back(h);
  if (key->size() >= 5 && key->compare(key->size() - 5, 5, ".html") == 0)
    out.headers.emplace_back("Content-Security-Policy", config::compose_page_policy(assets.page_script_hashes(*key)));
  if (asset_hook_) asset_hook_(out.key, out.headers);
  return out;
}

namespace {

// A file answer on its way to the page's web process.
struct FileHandOver {
  WebKitURISchemeRequest* request;
  FileAnswer file;
  std::string token;
};

void respond_bytes(WebKitURISchemeRequest* request, const FileBody& file) {
  Bytes bytes;
  try {
    bytes = file.read_all();
  } catch (const std::exception& e) {
    std::string text = e.what();
    respond(request, 400, "text/plain; charset=utf-8", command_answer_headers(), Bytes(text.begin(), text.end()));
    return;
  }
  respond(request, 200, "application/octet-stream", command_answer_headers(), std::move(bytes));
}

// The web process holds the file (or could not take it): the command is answered with the token,
// or with the bytes themselves when the web process did not take the descriptor.
void file_handed_over(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FileHandOver> hand(static_cast<FileHandOver*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
  bool taken = false;
  if (reply) {
    GVariant* answer = webkit_user_message_get_parameters(reply);
    taken = webkit_user_message_get_name(reply) == config::kFileReadyMessage && answer &&
            g_variant_is_of_type(answer, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(answer);
    g_object_unref(reply);
  }
  if (error) g_error_free(error);
  if (taken) {
    Json answer = {{std::string(config::kFileToken), hand->token}, {"size", hand->file.body->size()}};
    std::string text = answer.dump();
    respond(hand->request, 200, "application/json", command_answer_headers(), Bytes(text.begin(), text.end()));
  } else {
    respond_bytes(hand->request, *hand->file.body);
  }
  g_object_unref(hand->request);
}

// Hands a file answer's descriptor to the requesting view's web process; false when it cannot be
// sent (no view, no descriptor to pass), and the caller answers with the bytes instead.
bool hand_over_file(WebKitURISchemeRequest* request, const FileAnswer& file) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (!view || !file.body || file.body->size() == 0) return false;
  GUnixFDList* fds = g_unix_fd_list_new();
  if (g_unix_fd_list_append(fds, file.body->fd(), nullptr) < 0) {
    g_object_unref(fds);
    return false;
  }
  auto hand = std::make_unique<FileHandOver>(FileHandOver{request, file, random_secret()});
  GVariant* parameters = g_variant_new("(st)", hand->token.c_str(), static_cast<guint64>(file.body->size()));
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list(std::string(config::kFileMessage).c_str(), parameters, fds);
  g_object_unref(fds);
  webkit_web_view_send_message_to_page(view, message, nullptr, file_handed_over, hand.release());
  return true;
}

}  // namespace

void App::finish_command(WebKitURISchemeRequest* request, Outcome outcome, bool direct) {
  auto finish = [request, direct, outcome = std::move(outcome)]() mutable {
    switch (outcome.kind) {
      case Outcome::Kind::Json: {
        std::string text = outcome.value.dump(-1, ' ', false, Json::error_handler_t::replace);
        respond(request, 200, "application/json", command_answer_headers(), Bytes(text.begin(), text.end()));
        break;
      }
      case Outcome::Kind::Bytes:
        respond(request, 200, "application/octet-stream", command_answer_headers(), std::move(outcome.bytes));
        break;
      case Outcome::Kind::File:
        // The request stays held until the web process has answered.
        if (direct && hand_over_file(request, outcome.file)) return;
        respond_bytes(request, *outcome.file.body);
        break;
      case Outcome::Kind::Error:
        respond(request, 400, "text/plain; charset=utf-8", command_answer_headers(),
                Bytes(outcome.error.begin(), outcome.error.end()));
        break;
    }
    g_object_unref(request);
  };
  if (on_main_thread())
    finish();
  else
    post(std::move(finish));
}

bool App::is_own_page(const char* view_uri, const std::string* origin) {
  // The view shows a page of ours, and the request says it comes from there: a page or frame of
  // any other origin (an opaque one included) sends its own Origin.
  return view_uri && starts_with(view_uri, std::string(config::kOrigin) + "/") && origin && *origin == config::kOrigin;
}

bool App::carries_secret(const std::string* sent) const {
  if (!sent || sent->size() != secret_.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < secret_.size(); ++i) diff |= static_cast<unsigned char>((*sent)[i] ^ secret_[i]);
  return diff == 0;
}

std::string App::secret_script() const {
  // Configurable, so that the page's bridge can take it off the window once it holds it.
  return "Object.defineProperty(window, '" + std::string(config::kSecretProperty) + "', {value: '" + secret_ +
         "', configurable: true, enumerable: false, writable: false});";
}

void App::read_request_headers(SoupMessageHeaders* in, Request& req) {
  if (!in) return;
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, in);
  const char *name, *value;
  while (soup_message_headers_iter_next(&it, &name, &value)) req.headers.add(name, value);
}

void App::handle_scheme_request(WebKitURISchemeRequest* request) {
  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  std::string_view method = method_text ? method_text : "GET";
  Target target = target_of(webkit_uri_scheme_request_get_uri(request));
  std::string path = target.path;
  if (request_observer_) request_observer_(target.host, path);

  // Commands go to an origin of their own, so that the workers, whose policy lets them connect
  // only to the app's own origin, cannot reach them.
  if (target.host == config::kIpcHost) {
    if (method == "OPTIONS") {
      HeaderList headers = command_answer_headers();
      headers.emplace_back("Access-Control-Allow-Methods", "POST");
      headers.emplace_back("Access-Control-Allow-Headers",
                           "content-type, fenn-name, fenn-type, fenn-title, fenn-filter, fenn-replaces, fenn-from, " +
                               std::string(config::kSecretHeader) + ", " + std::string(config::kDirectFileHeader));
      respond(request, 200, "text/plain; charset=utf-8", headers, {});
      return;
    }
    if (method != "POST") {
      std::string_view text = "send commands as POST requests";
      respond(request, 400, "text/plain; charset=utf-8", command_answer_headers(), Bytes(text.begin(), text.end()));
      return;
    }
    Request req;
    req.name = config::percent_decode_utf8(path.substr(1));
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    req.label = label_of(view);
    read_request_headers(webkit_uri_scheme_request_get_http_headers(request), req);
    bool own_page = is_own_page(view ? webkit_web_view_get_uri(view) : nullptr, req.header("origin")) &&
                    carries_secret(req.header(config::kSecretHeader));
    std::string content_type;
    if (auto* ct = req.header("content-type")) content_type = *ct;
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    Bytes bytes = read_stream(body);
    if (body) g_object_unref(body);
    g_object_ref(request);
    const std::string* accept = req.header(config::kDirectFileHeader);
    bool direct = accept && *accept == config::kDirectFileValue;
    Reply reply([this, request, direct](Outcome o) { finish_command(request, std::move(o), direct); });
    if (starts_with(content_type, "application/octet-stream")) {
      req.raw = true;
      req.body = std::move(bytes);
    } else if (!bytes.empty()) {
      Json args =
          parse_args(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), req.duplicates);
      if (args.is_discarded() || !args.is_object())
        req.body_error = "invalid args for command `" + req.name + "`: the body is not a JSON object";
      else
        req.args = std::move(args);
    }
    route_request(*this, *commands_, std::move(req), std::move(reply), own_page);
    return;
  }

  auto head = asset_head(path);
  if (!head) return not_found(request, path);
  if (context_.assets->size_of(head->key) >= kThreadedAssetBytes)
    return serve_from_thread(request, context_.assets, std::move(*head), std::move(path));
  auto bytes = context_.assets->lookup(head->key);
  if (!bytes) return not_found(request, path);
  respond(request, 200, head->content_type, head->headers, std::move(*bytes));
}

}  // namespace fenn::shell
