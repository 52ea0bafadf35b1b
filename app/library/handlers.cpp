/*
 * Adapts each library command to the dispatcher. It reads the named arguments from the call and
 * forwards them, with the bound shelf, to the matching library_ function. add_command instead
 * passes the request's raw flag, body and headers on as they are. add_file_command wraps the app's
 * file-system scope in HandedOver, so the commands layer can check a path without depending on the
 * shell.
 */
#include "library/handlers.h"

#include "library/commands.h"
#include "shell/app.h"

namespace fenn::library {

namespace {

// The files the page was handed, as the shell's file-system scope keeps them.
class HandedOver final : public FileScope {
 public:
  // Holds a reference, not a copy, so the shell's scope must outlive this object; here it lives
  // only for one add_file_command call.
  explicit HandedOver(const shell::FsScope& scope) : scope_(scope) {}
  // Forwards unchanged; the path passed in is already canonical from library_add_file.
  bool allows(const std::filesystem::path& canonical) const override { return scope_.allows(canonical); }

 private:
  const shell::FsScope& scope_;
};

}  // namespace

shell::Answer list_command(Library& library, shell::Call&) { return library_list(library); }

shell::Answer read_command(Library& library, shell::Call& call) {
  std::string key = call.string("key");
  return library_read(library, key);
}

shell::Answer read_range_command(Library& library, shell::Call& call) {
  std::string key = call.string("key");
  std::uint64_t start = call.u64("start");
  // Both values go on as unsigned 64-bit; the length limit and an unreachable start are dealt with
  // in Library::read_range.
  std::uint64_t length = call.u64("length");
  return library_read_range(library, key, start, length);
}

shell::Answer add_command(Library& library, shell::Call& call) {
  const shell::Request& request = call.request();
  // request.raw tells library_add whether the body is the package bytes themselves.
  return library_add(library, request.raw, request.body, request.headers);
}

shell::Answer add_file_command(Library& library, shell::Call& call) {
  std::string path = call.string("path");
  std::string name = call.string("name");
  std::string sha256 = call.string("sha256");
  std::vector<std::string> replaces = call.strings("replaces");
  // Built for each call from the app's scope at that moment, so files handed over since the last
  // call are included.
  HandedOver scope(call.app().fs_scope());
  return library_add_file(library, scope, path, name, sha256, replaces);
}

shell::Answer remove_command(Library& library, shell::Call& call) {
  std::string key = call.string("key");
  return library_remove(library, key);
}

shell::Answer keys_command(Library& library, shell::Call&) { return library_keys(library); }

shell::Answer remember_key_command(Library& library, shell::Call& call) {
  std::string book_id = call.string("bookId");
  std::string key = call.string("key");
  return library_remember_key(library, book_id, key);
}

}  // namespace fenn::library
