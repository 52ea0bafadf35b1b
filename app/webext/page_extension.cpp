// The program's part inside the page's web process: it takes the files the program hands over
// as open descriptors and reads each, once, straight into an ArrayBuffer of the app's own top
// frame. A book of a hundred megabytes then reaches the page in one read, where the scheme's
// answer would carry it a few kilobytes a message and copy it on both sides.
//
// The engine keeps every ArrayBuffer's memory in a cage of its own and refuses buffers over
// outside memory (a mapping of the file) in the web process, so the buffer is the page's own and
// the file is read into it.
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "config/policy.h"

namespace {

using fenn::config::kFileMessage;
using fenn::config::kFileReadyMessage;
using fenn::config::kOrigin;
using fenn::config::kTakeFileProperty;

// A file not taken in this time (its page went away or never asked) is let go.
constexpr guint kUntakenSeconds = 120;

struct Handed {
  int fd;
  std::size_t size;
};

using Key = std::pair<guint64, std::string>;

// The files waiting to be taken, by page and token: a page can take only what was sent to it.
std::map<Key, Handed>& waiting() {
  static std::map<Key, Handed> files;
  return files;
}

bool own_top_frame(WebKitFrame* frame) {
  const char* uri = webkit_frame_get_uri(frame);
  std::string prefix = std::string(kOrigin) + "/";
  return webkit_frame_is_main_frame(frame) && uri && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

void reply(WebKitUserMessage* message, bool taken) {
  webkit_user_message_send_reply(
      message, webkit_user_message_new(std::string(kFileReadyMessage).c_str(), g_variant_new_boolean(taken)));
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (webkit_user_message_get_name(message) != kFileMessage) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(st)")) || !fds ||
      g_unix_fd_list_get_length(fds) != 1) {
    reply(message, false);
    return TRUE;
  }
  const char* token = nullptr;
  guint64 size = 0;
  g_variant_get(parameters, "(&st)", &token, &size);
  int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) {
    reply(message, false);
    return TRUE;
  }
  Key key{webkit_web_page_get_id(page), token};
  if (auto old = waiting().find(key); old != waiting().end()) ::close(old->second.fd);
  waiting()[key] = Handed{fd, static_cast<std::size_t>(size)};
  g_timeout_add_seconds_full(
      G_PRIORITY_LOW, kUntakenSeconds,
      +[](gpointer data) -> gboolean {
        auto found = waiting().find(*static_cast<Key*>(data));
        if (found != waiting().end()) {
          ::close(found->second.fd);
          waiting().erase(found);
        }
        return G_SOURCE_REMOVE;
      },
      new Key(key), +[](gpointer data) { delete static_cast<Key*>(data); });
  reply(message, true);
  return TRUE;
}

// Reads the whole file into `data`; false when it ends early or cannot be read (it changed since
// it was handed over).
bool read_whole(int fd, guint8* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, data + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// The page's take function: an ArrayBuffer holding the file, or null for a token this page was
// not sent, has taken already, or whose file could not be read whole.
JSCValue* take(const char* token, gpointer page_id) {
  JSCContext* context = jsc_context_get_current();
  if (!token) return jsc_value_new_null(context);
  auto found = waiting().find({GPOINTER_TO_SIZE(page_id), token});
  if (found == waiting().end()) return jsc_value_new_null(context);
  Handed file = found->second;
  waiting().erase(found);
  JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
  JSCValue* buffer =
      jsc_value_constructor_call(constructor, G_TYPE_DOUBLE, static_cast<double>(file.size), G_TYPE_NONE);
  g_object_unref(constructor);
  gsize length = 0;
  auto* data = buffer && jsc_value_is_array_buffer(buffer)
                   ? static_cast<guint8*>(jsc_value_array_buffer_get_data(buffer, &length))
                   : nullptr;
  bool whole = (data || file.size == 0) && length == file.size && read_whole(file.fd, data, file.size);
  ::close(file.fd);
  if (whole) return buffer;
  if (buffer) g_object_unref(buffer);
  return jsc_value_new_null(context);
}

void on_window_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!own_top_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function =
      jsc_value_new_function(context, std::string(kTakeFileProperty).c_str(), G_CALLBACK(take),
                             GSIZE_TO_POINTER(webkit_web_page_get_id(page)), nullptr, JSC_TYPE_VALUE, 1, G_TYPE_STRING);
  JSCValue* window = jsc_context_get_global_object(context);
  // Configurable, so that the page's bridge can take it off the window once it holds it.
  jsc_value_object_define_property_data(window, std::string(kTakeFileProperty).c_str(), JSC_VALUE_PROPERTY_CONFIGURABLE,
                                        function);
  g_object_unref(window);
  g_object_unref(function);
  g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_cleared), nullptr);
}
