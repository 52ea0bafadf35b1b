/*
 * Carries a page's named request to its native handler. route_request checks the capability list
 * first, then any body error, then looks the name up in the plug-in list when it starts with
 * "plugin:" and in the own list otherwise, answering "not found" when neither list has it.
 * run_command runs Sync handlers inline; for Async ones it moves the request and reply into a
 * shared task handed to app.spawn. run_handler turns the handler's value into reply.answer and any
 * exception into reply.error, so nothing a handler throws reaches the caller.
 */
#include "shell/dispatch.h"

#include <exception>

#include "config/capabilities.h"
#include "shell/app.h"

namespace fenn::shell {

const Command* CommandTable::find_own(std::string_view name) const {
  for (const auto& c : own)
    if (c.name == name) return &c;
  return nullptr;
}

const Command* CommandTable::find_plugin(std::string_view name) const {
  for (const auto& c : plugins)
    if (c.name == name) return &c;
  return nullptr;
}

void run_handler(App& app, const Command& command, const Request& request, Reply& reply) {
  try {
    // Call keeps a reference to the request, so the request must outlive the handler; on the async
    // path the shared task keeps it alive.
    Call call(app, request);
    reply.answer(command.handler(call));
  } catch (const std::exception& e) {
    reply.error(e.what());
  } catch (...) {
    // Exceptions not derived from std::exception carry no sentence, so the page gets one that
    // names the command.
    reply.error("the command " + request.name + " failed");
  }
}

namespace {

void run_command(App& app, const Command& command, Request& request, Reply& reply) {
  if (command.mode == Mode::Sync) {
    run_handler(app, command, request, reply);
    return;
  }
  // The request and reply are moved into the task, so the caller's copies are left moved-from once
  // an async command is accepted.
  auto task = std::make_shared<std::pair<Request, Reply>>(std::move(request), std::move(reply));
  // `command` is captured by reference, which holds because the table is a static that lives as
  // long as the program.
  app.spawn([&app, &command, task] { run_handler(app, command, task->first, task->second); });
}

}  // namespace

bool dispatch_command(App& app, const CommandTable& table, Request& request, Reply& reply) {
  const Command* command = table.find_own(request.name);
  if (!command) return false;
  run_command(app, *command, request, reply);
  return true;
}

void route_request(App& app, const CommandTable& table, Request request, Reply reply, bool own_page) {
  if (!config::command_allowed(request.name, request.label, own_page)) {
    reply.error("Command " + request.name + " not allowed by ACL");
    return;
  }
  if (!request.body_error.empty()) {
    reply.error(request.body_error);
    return;
  }
  // rfind with position 0 tests the prefix only, so "plugin:" names never fall back to the own
  // list.
  if (request.name.rfind("plugin:", 0) == 0) {
    if (const Command* plugin = table.find_plugin(request.name)) {
      run_command(app, *plugin, request, reply);
      return;
    }
  } else if (dispatch_command(app, table, request, reply)) {
    return;
  }
  reply.error("Command " + request.name + " not found");
}

}  // namespace fenn::shell
