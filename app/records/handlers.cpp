/*
 * Adapts shell calls to the profile database, the SQL registry and the backup state. Each handler
 * reads its named arguments from the call and returns what the underlying operation answers.
 */
#include "records/handlers.h"

#include "base/request.h"
#include "records/folder_picker.h"

#include "shell/app.h"

namespace fenn::profile_db {

shell::Answer open_profile_db_command(ProfileLocks& locks, sql::Registry& databases, shell::Call& call) {
  std::string profile = call.string("profile");
  return open_profile_db(call.app().data_dir(), locks, databases, profile);
}

}  // namespace fenn::profile_db

namespace fenn::sql {

namespace {

Json values_of(shell::Call& call) {
  const auto& args = call.request().args;
  // An object request with no "values" key, or with a null "values", binds no parameters.
  if (!call.request().raw && args.is_object() && !args.contains("values")) return Json::array();
  Json values = call.value("values");
  return values.is_null() ? Json::array() : values;
}

}  // namespace

shell::Answer execute_command(Registry& databases, shell::Call& call) {
  std::string db = call.string("db");
  std::string query = call.string("query");
  return databases.execute(db, query, values_of(call));
}

shell::Answer select_command(Registry& databases, shell::Call& call) {
  std::string db = call.string("db");
  std::string query = call.string("query");
  return databases.select(db, query, values_of(call));
}

shell::Answer close_command(Registry& databases, shell::Call& call) {
  return databases.close(call.optional_string("db"));
}

}  // namespace fenn::sql

namespace fenn::records {

shell::Answer backup_folder_command(Backups& backups, shell::Call& call) {
  std::string profile = call.string("profile");
  return backups.folder(profile);
}

shell::Answer backup_choose_command(Backups& backups, shell::Call& call) {
  std::string profile = call.string("profile");
  // The profile is checked before the dialog is shown, so a bad name is refused without the
  // learner choosing anything.
  profile_db::check_profile_name(profile);
  // This blocks until the learner answers, and pick_folder throws if the call runs on the main
  // thread.
  auto folder = pick_folder(call.app(), call.label(), "Choose a folder for your progress backup");
  // A cancel answers null and records nothing.
  if (!folder) return nullptr;
  return backups.set(profile, *folder);
}

shell::Answer backup_write_command(Backups& backups, shell::Call& call) {
  const shell::Request& request = call.request();
  // The raw request's file name serves as the profile, and its bytes are the export.
  RawFile file = raw_request(request.raw, request.body, request.headers);
  return backups.write(file.name, file.bytes);
}

shell::Answer backup_stop_command(Backups& backups, shell::Call& call) {
  std::string profile = call.string("profile");
  backups.stop(profile);
  return nullptr;
}

}  // namespace fenn::records
