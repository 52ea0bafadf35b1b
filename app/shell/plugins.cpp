#include "shell/plugins.h"

#include <fstream>
#include <iterator>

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
  std::ifstream in(canonical, std::ios::binary);
  if (!in) throw std::runtime_error(config::sanitize_utf8(canonical.string()) + ": the file cannot be read");
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(config::sanitize_utf8(canonical.string()) + ": the file cannot be read");
  return bytes;
}

}  // namespace fenn::shell::plugins
