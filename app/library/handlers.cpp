#include "library/handlers.h"

#include "library/commands.h"
#include "shell/app.h"

namespace fenn::library {

namespace {

// The files the page was handed, as the shell's file-system scope keeps them.
class HandedOver final : public FileScope {
 public:
  explicit HandedOver(const shell::FsScope& scope) : scope_(scope) {}
  bool allows(const std::filesystem::path& canonical) const override { return scope_.allows(canonical); }

 private:
  const shell::FsScope& scope_;
};

}  // namespace

shell::Answer list_command(shell::Call& call) { return library_list(call.state<Library>()); }

shell::Answer read_command(shell::Call& call) {
  std::string key = call.string("key");
  return library_read(call.state<Library>(), key);
}

shell::Answer read_range_command(shell::Call& call) {
  std::string key = call.string("key");
  std::uint64_t start = call.u64("start");
  std::uint64_t length = call.u64("length");
  return library_read_range(call.state<Library>(), key, start, length);
}

shell::Answer add_command(shell::Call& call) {
  const shell::Request& request = call.request();
  Headers headers(request.headers.begin(), request.headers.end());
  return library_add(call.state<Library>(), request.raw, request.body, headers);
}

shell::Answer add_file_command(shell::Call& call) {
  std::string path = call.string("path");
  std::string name = call.string("name");
  std::string sha256 = call.string("sha256");
  std::vector<std::string> replaces = call.strings("replaces");
  HandedOver scope(call.app().fs_scope());
  return library_add_file(call.state<Library>(), scope, path, name, sha256, replaces);
}

shell::Answer remove_command(shell::Call& call) {
  std::string key = call.string("key");
  return library_remove(call.state<Library>(), key);
}

shell::Answer keys_command(shell::Call& call) { return library_keys(call.state<Library>()); }

shell::Answer remember_key_command(shell::Call& call) {
  std::string book_id = call.string("bookId");
  std::string key = call.string("key");
  return library_remember_key(call.state<Library>(), book_id, key);
}

}  // namespace fenn::library
