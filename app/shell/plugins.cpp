#include "shell/plugins.h"

#include <cerrno>
#include <cstring>

#include "config/assets.h"
#include "shell/app.h"

namespace fenn::shell::plugins {

namespace fs = std::filesystem;

Answer event_listen(Call& call) {
  std::string event = call.string("event");
  if (Window* w = call.app().window(call.label())) w->listening.insert(event);
  return Json(nullptr);
}

Answer event_unlisten(Call& call) {
  std::string event = call.string("event");
  if (Window* w = call.app().window(call.label())) w->listening.erase(event);
  return Json(nullptr);
}

Answer fs_read_file(Call& call) {
  std::string text = call.string("path");
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::path(text), ec);
  // Only files the program handed over are readable; everything else is refused alike, so a
  // refusal tells nothing about what exists outside.
  if (ec || !call.app().fs_scope().allows(canonical))
    throw std::runtime_error("forbidden path: " + config::sanitize_utf8(text));
  FileAnswer out;
  if (int error = open_file_body(canonical.c_str(), out))
    throw std::runtime_error(config::sanitize_utf8(canonical.string()) + ": " +
                             (error == ENODEV ? std::string("not a file") : std::strerror(error)));
  return out;
}

}  // namespace fenn::shell::plugins
