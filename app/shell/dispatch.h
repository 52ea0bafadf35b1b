#pragma once
// The command dispatcher: named commands from the pages to their native handlers.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ipc.h"

namespace fenn::shell {

// Sync commands run on the main thread where the request arrives; async ones on the runtime's
// worker threads.
enum class Mode { Sync, Async };

// A command's work. The state it needs is bound in when the table is made (see `bind_state`),
// so a missing piece shows at start-up rather than at the first call.
using Handler = std::function<Answer(Call&)>;

// A handler of `state` made from a function that takes the state first; throws at once when the
// state is missing.
template <class State>
Handler bind_state(std::shared_ptr<State> state, Answer (*fn)(State&, Call&)) {
  if (!state) throw std::logic_error("a command is registered without its state");
  return [state = std::move(state), fn](Call& call) { return fn(*state, call); };
}

struct Command {
  std::string_view name;
  Mode mode;
  Handler handler;
};

struct CommandTable {
  std::vector<Command> own;      // the program's own commands
  std::vector<Command> plugins;  // "plugin:<area>|<command>"
  const Command* find_own(std::string_view name) const;
  const Command* find_plugin(std::string_view name) const;
};

// Runs one handler and turns its value or thrown sentence into the answer.
void run_handler(App& app, const Command& command, const Request& request, Reply& reply);

// The program's own commands: true when the name is one of them (the request is then answered,
// now or later); false leaves request and reply untouched for the shell to answer.
bool dispatch_command(App& app, const CommandTable& table, Request& request, Reply& reply);

// The shell's entry for every request from a page: the capability check, then the dispatcher
// or the plug-in. `own_page` tells whether the calling page is one of the program's own.
void route_request(App& app, const CommandTable& table, Request request, Reply reply, bool own_page);

}  // namespace fenn::shell
