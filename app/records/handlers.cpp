#include "records/handlers.h"

#include "records/profile_db.h"
#include "records/sql_plugin.h"
#include "shell/app.h"

namespace fenn::profile_db {

shell::Answer open_profile_db_command(shell::Call& call) {
  std::string profile = call.string("profile");
  return open_profile_db(call.app().data_dir(), call.state<ProfileLocks>(), call.state<sql::Registry>(), profile);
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
  return call.state<Registry>().execute(db, query, values_of(call));
}

shell::Answer select_command(shell::Call& call) {
  std::string db = call.string("db");
  std::string query = call.string("query");
  return call.state<Registry>().select(db, query, values_of(call));
}

shell::Answer close_command(shell::Call& call) {
  return call.state<Registry>().close(call.optional_string("db"));
}

}  // namespace fenn::sql
