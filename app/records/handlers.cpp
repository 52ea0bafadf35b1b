#include "records/handlers.h"

#include "records/profile_db.h"
#include "records/sql_plugin.h"
#include "shell/app.h"

namespace fenn::sql {

// The registry of open databases, made with the first command that needs it
// unless the start-up placed one already.
Registry& registry(shell::App& app) {
  static std::mutex making;
  std::lock_guard lock(making);
  if (Registry* existing = app.try_state<Registry>()) return *existing;
  app.manage(std::make_shared<Registry>());
  return app.state<Registry>();
}

}  // namespace fenn::sql

namespace fenn::profile_db {

shell::Answer open_profile_db_command(shell::Call& call) {
  std::string profile = call.string("profile");
  return open_profile_db(call.app().data_dir(), call.state<ProfileLocks>(), sql::registry(call.app()), profile);
}

}  // namespace fenn::profile_db

namespace fenn::sql {

namespace {

Json values_of(shell::Call& call) {
  const auto& args = call.request().args;
  if (!call.request().raw && args.is_object() && !args.contains("values")) return Json::array();
  Json values = call.value("values");
  return values.is_null() ? Json::array() : values;
}

}  // namespace

shell::Answer execute_command(shell::Call& call) {
  std::string db = call.string("db");
  std::string query = call.string("query");
  return registry(call.app()).execute(db, query, values_of(call));
}

shell::Answer select_command(shell::Call& call) {
  std::string db = call.string("db");
  std::string query = call.string("query");
  return registry(call.app()).select(db, query, values_of(call));
}

shell::Answer close_command(shell::Call& call) {
  return registry(call.app()).close(call.optional_string("db"));
}

}  // namespace fenn::sql
