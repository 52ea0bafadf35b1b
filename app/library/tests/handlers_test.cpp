/*
 * Tests the library's command handlers end to end, through the shell's request routing rather than
 * by direct calls. table_of binds each handler to one shared Library with bind_state and registers
 * it as an Async command. The Handlers fixture builds an App over that table and sends requests
 * through route_request, turning the reply callback into a future. The cases cover JSON, file and
 * byte answers, the sentences for bad or missing arguments, the ACL that refuses a label other
 * than "main", and add_file's need for a path the app's file scope allows.
 */
#include "library/handlers.h"

#include <gtest/gtest.h>

#include <future>

#include "base/testing/temp_dir.h"
#include "config/context.h"
#include "library/library.h"
#include "shell/app.h"
#include "shell/dispatch.h"

namespace fenn::library {
namespace {

using shell::Mode;
using shell::Outcome;

// The names here are the ones requests must carry; every handler receives the same shared library
// as its bound state.
shell::CommandTable table_of(const std::shared_ptr<Library>& library) {
  using shell::bind_state;
  return {{
              {"library_list", Mode::Async, bind_state(library, list_command)},
              {"library_read", Mode::Async, bind_state(library, read_command)},
              {"library_read_range", Mode::Async, bind_state(library, read_range_command)},
              {"library_add", Mode::Async, bind_state(library, add_command)},
              {"library_add_file", Mode::Async, bind_state(library, add_file_command)},
              {"library_remove", Mode::Async, bind_state(library, remove_command)},
              {"library_keys", Mode::Async, bind_state(library, keys_command)},
              {"library_remember_key", Mode::Async, bind_state(library, remember_key_command)},
          },
          {}};
}

struct Handlers : ::testing::Test {
  fenn::testing::TempDir dir;
  // Shared so that the bound handlers and the test act on the same Library over the fixture's
  // folder.
  std::shared_ptr<Library> library = std::make_shared<Library>(dir / "library");
  shell::CommandTable table = table_of(library);
  // The App is given the table's address, so table must be declared, and therefore built, before
  // app.
  shell::App app{config::AppContext{}, &table, false};

  // The promise carries the Outcome back from the reply callback; a ten-second wait turns a
  // missing reply into an error Outcome instead of a hang.
  Outcome send(shell::Request r) {
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    shell::route_request(app, table, std::move(r), shell::Reply([&](Outcome o) { promise.set_value(std::move(o)); }),
                         true);
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Outcome::of_error("(no answer)");
    return future.get();
  }
  // The label defaults to "main", the label under which these tests expect the library commands to
  // be allowed.
  Outcome call(const std::string& name, Json args, const std::string& label = "main") {
    shell::Request r;
    r.name = name;
    r.label = label;
    r.args = std::move(args);
    return send(std::move(r));
  }
  // Sends the package as a raw body with headers, as the front end sends a Uint8Array.
  Outcome add(const std::string& body, RequestHeaders headers) {
    shell::Request r;
    r.name = "library_add";
    r.label = "main";
    r.raw = true;
    r.body.assign(body.begin(), body.end());
    r.headers = std::move(headers);
    return send(std::move(r));
  }
};

TEST_F(Handlers, AddListReadThroughTheChannel) {
  // The expected literal is split after \xA8 because b and e are hex digits and would otherwise
  // extend the escape.
  Outcome added = add("the package", {{"fenn-name", "Alg%C3%A8bre.fenn"}});
  ASSERT_EQ(added.kind, Outcome::Kind::Json) << added.error;
  EXPECT_EQ(added.value["name"],
            "Alg\xC3\xA8"
            "bre.fenn");
  std::string key = added.value["key"];

  Outcome listed = call("library_list", Json::object());
  ASSERT_EQ(listed.value.size(), 1u);
  // "the package" is 11 bytes.
  EXPECT_EQ(listed.value[0]["size"], 11);

  Outcome read = call("library_read", {{"key", key}});
  // library_read answers with a File outcome, whose body is read whole here.
  ASSERT_EQ(read.kind, Outcome::Kind::File);
  Bytes package = read.file.body->read_all();
  EXPECT_EQ(std::string(package.begin(), package.end()), "the package");
  // Seven bytes from offset 4 of "the package" are "package".
  Outcome range = call("library_read_range", {{"key", key}, {"start", 4}, {"length", 7}});
  EXPECT_EQ(std::string(range.bytes.begin(), range.bytes.end()), "package");

  // A second key for the same book id answers with the first one, which stays stored.
  EXPECT_EQ(call("library_remember_key", {{"bookId", "b"}, {"key", "K1"}}).value, "K1");
  EXPECT_EQ(call("library_remember_key", {{"bookId", "b"}, {"key", "K2"}}).value, "K1");
  EXPECT_EQ(call("library_keys", Json::object()).value.dump(), R"({"b":"K1"})");
  Outcome removed = call("library_remove", {{"key", key}});
  EXPECT_EQ(removed.kind, Outcome::Kind::Json);
  // A removal answers JSON null.
  EXPECT_TRUE(removed.value.is_null());
}

TEST_F(Handlers, RefusalsAreSentences) {
  // JSON arguments to library_add get the same refusal as a direct call with raw set to false.
  EXPECT_EQ(call("library_add", {{"bytes", Json::array({1, 2})}}).error,
            "send the bytes as the raw body (a Uint8Array), not as JSON");
  EXPECT_EQ(add("", {}).error, "the package is empty; nothing was added to the library");
  Outcome missing = call("library_read", Json::object());
  EXPECT_EQ(missing.kind, Outcome::Kind::Error);
  // Only the start of the message is fixed: the argument complaint for the missing key.
  EXPECT_EQ(missing.error.rfind("invalid args `key` for command `library_read`", 0), 0u) << missing.error;
  // start is a uint64_t on the Library side, and -1 yields an error Outcome.
  EXPECT_EQ(call("library_read_range", {{"key", "k"}, {"start", -1}, {"length", 1}}).kind, Outcome::Kind::Error);
  // Only the reader window may reach the shelf.
  EXPECT_EQ(call("library_list", Json::object(), "source-1").error, "Command library_list not allowed by ACL");
}

TEST_F(Handlers, AddFileNeedsAHandedOverPath) {
  std::string content = "a book from a file";
  fenn::testing::spit(dir / "book.fenn", content);
  // The claimed sha256 is the true hash of the file's content.
  std::string key = key_of({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
  Json args = {
      {"path", (dir / "book.fenn").string()}, {"name", "book.fenn"}, {"sha256", key}, {"replaces", Json::array()}};
  // Nothing has been allowed yet, so even a file with a correct hash is refused.
  EXPECT_EQ(call("library_add_file", args).error,
            (dir / "book.fenn").string() + ": not a book Fennwold was handed; nothing was added to the library");
  // The scope gets the canonical path while args keep the plain one, so the handler's lookup must
  // go through the resolved path.
  app.fs_scope().allow_file(std::filesystem::canonical(dir / "book.fenn"));
  Outcome added = call("library_add_file", args);
  ASSERT_EQ(added.kind, Outcome::Kind::Json) << added.error;
  EXPECT_EQ(added.value["key"], key);
  // The path is still allowed, but the bytes no longer match the claimed hash.
  fenn::testing::spit(dir / "book.fenn", "changed since");
  EXPECT_EQ(call("library_add_file", args).error,
            (dir / "book.fenn").string() +
                ": the file changed after it was opened; nothing was added to the library from it");
}

}  // namespace
}  // namespace fenn::library
