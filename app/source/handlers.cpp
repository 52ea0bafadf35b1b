#include "source/handlers.h"

#include <thread>

#include "base/text.h"
#include "history/git_request.h"
#include "history/repository.h"
#include "shell/app.h"
#include "source/book_folder.h"
#include "source/files.h"
#include "source/sources.h"

namespace fenn::source {

namespace {

Target target_of(Sources& sources, shell::Call& call) {
  // Arguments first: a bad request is refused before the window's folder is looked up.
  std::string path = call.string("path");
  auto folder = call.optional_string("folder");
  return Target{sources.root_of(call.label()), std::move(folder), std::move(path)};
}

}  // namespace

shell::Answer info_command(Sources& sources, shell::Call& call) {
  auto [root, self_test] = sources.info_of(call.label());
  Json out = Json::object();
  out["root"] = fenn::path_text(root);
  out["name"] = book_title(root);
  out["selfTest"] = self_test;
  return out;
}

shell::Answer siblings_command(Sources& sources, shell::Call& call) {
  return Json(siblings(sources.root_of(call.label())));
}

shell::Answer list_command(Sources& sources, shell::Call& call) { return list(target_of(sources, call)); }

shell::Answer kind_command(Sources& sources, shell::Call& call) { return kind(target_of(sources, call)); }

shell::Answer read_text_command(Sources& sources, shell::Call& call) {
  auto text = read_text(target_of(sources, call));
  return text ? Json(*text) : Json(nullptr);
}

shell::Answer read_bytes_command(Sources& sources, shell::Call& call) { return read_bytes(target_of(sources, call)); }

shell::Answer write_text_command(Sources& sources, shell::Call& call) {
  std::string path = call.string("path");
  std::string text = call.string("text");
  write_text(sources.root_of(call.label()), path, text);
  return Json(nullptr);
}

shell::Answer watch_command(Sources& sources, shell::Call& call) {
  std::string label = call.label();
  fs::path root = sources.root_of(label);
  auto channel = sources.start_watch(label);
  if (!channel) return Json(nullptr);  // already watching: no second stream of events
  shell::App* app = &call.app();
  // The thread holds the registry weakly: at the end of the run it must not keep it alive.
  std::weak_ptr<Sources> weak = sources.weak_from_this();
  try {
    std::thread([app, weak, label, root, channel] {
      watch_thread(channel, root, [&](const Json& payload) {
        // A window that has gone ends the thread; emitting only posts to the main loop.
        auto registry = weak.lock();
        if (!registry || !registry->has(label)) return false;
        app->emit(label, kSourceChangedEvent, payload);
        return true;
      });
      if (auto registry = weak.lock()) registry->drop_watcher(label, channel);
    }).detach();
  } catch (const std::system_error& e) {
    sources.drop_watcher(label, channel);
    throw std::runtime_error(std::string("the folder cannot be watched: ") + e.what());
  }
  return Json(nullptr);
}

shell::Answer git_command(Sources& sources, shell::Call& call) {
  Json value = call.value("request");
  history::GitRequest request;
  try {
    request = history::read_request(value);
  } catch (const history::RequestError& e) {
    throw shell::ArgError("invalid args `request` for command `" + call.request().name + "`: " + e.what());
  }
  return history::answer(sources.root_of(call.label()), request);
}

shell::Answer git_show_bytes_command(Sources& sources, shell::Call& call) {
  std::string rev = call.string("rev");
  std::string path = call.string("path");
  auto bytes = history::show(sources.root_of(call.label()), rev, path);
  if (!bytes) throw std::runtime_error("missing");
  return std::move(*bytes);
}

std::vector<shell::Command> commands(const std::shared_ptr<Sources>& sources) {
  using shell::bind_state;
  using shell::Mode;
  // Every command that touches the folder or its history runs on the worker threads: a slow
  // disk, a huge file or a hostile repository must never hold the main loop, and with it every
  // window of the program. Starting the watch only starts its own thread.
  return {
      {"source_info", Mode::Async, bind_state(sources, info_command)},
      {"source_siblings", Mode::Async, bind_state(sources, siblings_command)},
      {"source_list", Mode::Async, bind_state(sources, list_command)},
      {"source_kind", Mode::Async, bind_state(sources, kind_command)},
      {"source_read_text", Mode::Async, bind_state(sources, read_text_command)},
      {"source_read_bytes", Mode::Async, bind_state(sources, read_bytes_command)},
      {"source_write_text", Mode::Async, bind_state(sources, write_text_command)},
      {"source_watch", Mode::Sync, bind_state(sources, watch_command)},
      {"source_git", Mode::Async, bind_state(sources, git_command)},
      {"source_git_show_bytes", Mode::Async, bind_state(sources, git_show_bytes_command)},
  };
}

}  // namespace fenn::source
