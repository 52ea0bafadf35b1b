/*
 * Tests of command routing: route_request first checks the command name against the capabilities
 * of the calling window's label and page, then reads the arguments and runs the handler from the
 * table, answering through a Reply. Sync handlers answer on the calling thread before
 * route_request returns, and async ones run on another thread. The later tests cover the static
 * helpers App uses on incoming requests (header reading, own-page check) and emit's handling of
 * bad text. Recorder and the fixture's call helpers turn each routed request into a future that
 * the test waits on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "config/context.h"
#include "shell/app.h"
#include "shell/dispatch.h"

#include <libsoup/soup.h>

using namespace fenn;
using namespace fenn::shell;

namespace {

// The Reply it hands out captures this and fulfils the promise, so the Recorder must stay alive
// until get() has returned, as every caller here keeps it on the stack.
struct Recorder {
  std::promise<Outcome> promise;
  std::future<Outcome> future = promise.get_future();
  Reply reply() {
    return Reply([this](Outcome o) { promise.set_value(std::move(o)); });
  }
  // Waits at most five seconds, so a request that is never answered fails the test with "no
  // answer" instead of hanging it.
  Outcome get() {
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer";
      return Outcome::of_error("(no answer)");
    }
    return future.get();
  }
};

// Set by echo_path and bytes_back so a test can compare the handler's thread with its own; it is
// shared by all tests and read right after the call that set it.
std::thread::id g_ran_on;

Answer echo_path(Call& c) {
  g_ran_on = std::this_thread::get_id();
  Json out;
  out["path"] = c.string("path");
  auto folder = c.optional_string("folder");
  out["folder"] = folder ? Json(*folder) : Json(nullptr);
  return out;
}
Answer read_range(Call& c) {
  Json out;
  out["start"] = c.u64("start");
  out["length"] = c.u64("length");
  return out;
}
Answer take_value(Call& c) { return c.value("value"); }
Answer take_list(Call& c) { return c.strings("replaces"); }
Answer bytes_back(Call& c) {
  g_ran_on = std::this_thread::get_id();
  Bytes b = c.request().body;
  b.push_back(0xFF);
  return b;
}
Answer fails(Call&) { throw std::runtime_error("the shelf cannot be read"); }

// Real command names with test handlers, so the label-based capability checks apply; library_list
// always throws, to show a handler's exception becoming the error text.
const CommandTable kTable{{
                              {"source_list", Mode::Sync, echo_path},
                              {"library_read_range", Mode::Async, read_range},
                              {"self_test_stash", Mode::Sync, take_value},
                              {"library_add_file", Mode::Async, take_list},
                              {"library_add", Mode::Async, bytes_back},
                              {"library_list", Mode::Async, fails},
                          },
                          {}};

class Dispatch : public ::testing::Test {
 protected:
  // An empty context is enough because routing needs only the command table; the last argument is
  // the same `unique` flag startup passes, here off.
  App app{config::AppContext{}, &kTable, false};

  // Routes a JSON request as coming from the program's own page (last argument true) and waits for
  // its answer.
  Outcome call(const std::string& name, Json args, const std::string& label = "main") {
    Request r;
    r.name = name;
    r.label = label;
    r.args = std::move(args);
    Recorder rec;
    route_request(app, kTable, std::move(r), rec.reply(), true);
    return rec.get();
  }
  Outcome call_raw(const std::string& name, Bytes body) {
    Request r;
    r.name = name;
    r.label = "main";
    r.raw = true;
    r.body = std::move(body);
    Recorder rec;
    route_request(app, kTable, std::move(r), rec.reply(), true);
    return rec.get();
  }
};

}  // namespace

// Capabilities are checked before the table, so a name allowed for the label but absent from
// kTable gives "not found", while a name that differs only in case or a trailing space is refused
// outright.
TEST_F(Dispatch, RefusalsComeFromTheCapabilityTableWithTheNativeLabel) {
  EXPECT_EQ(call("source_list", {{"path", "a"}}, "main").error, "Command source_list not allowed by ACL");
  EXPECT_EQ(call("launch_info ", Json::object()).error, "Command launch_info  not allowed by ACL");
  EXPECT_EQ(call("Launch_info", Json::object()).error, "Command Launch_info not allowed by ACL");
  EXPECT_EQ(call("", Json::object()).error, "Command  not allowed by ACL");
  EXPECT_EQ(call("open_help", Json::object(), "help").error, "Command open_help not allowed by ACL");
  // Allowed but not built yet in this table.
  EXPECT_EQ(call("library_keys", Json::object()).error, "Command library_keys not found");
  // A page from elsewhere is granted nothing, whatever its window.
  Request r;
  r.name = "self_test_stash";
  r.label = "main";
  Recorder rec;
  // With false the request counts as from a foreign page, so even a command main may call is
  // refused.
  route_request(app, kTable, std::move(r), rec.reply(), false);
  EXPECT_EQ(rec.get().error, "Command self_test_stash not allowed by ACL");
}

TEST_F(Dispatch, SyncCommandsAnswerOnTheCallingThreadBeforeReturning) {
  Request r;
  r.name = "source_list";
  r.label = "source-1";
  r.args = {{"path", "chapters"}};
  Recorder rec;
  route_request(app, kTable, std::move(r), rec.reply(), true);
  // A zero-length wait being ready proves the answer was sent before route_request returned.
  ASSERT_EQ(rec.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  Outcome o = rec.get();
  EXPECT_EQ(o.value.dump(), R"({"path":"chapters","folder":null})");
  EXPECT_EQ(g_ran_on, std::this_thread::get_id());
}

TEST_F(Dispatch, AsyncCommandsRunOnTheRuntime) {
  Outcome o = call_raw("library_add", {1, 2});
  ASSERT_EQ(o.kind, Outcome::Kind::Bytes);
  EXPECT_EQ(o.bytes, (Bytes{1, 2, 0xFF}));
  // The handler ran off the test thread, as Async mode requires.
  EXPECT_NE(g_ran_on, std::this_thread::get_id());
  EXPECT_EQ(call("library_list", Json::object()).error, "the shelf cannot be read");
}

// Every message has the form "invalid args `key` for command `name`: reason"; for example a start
// of -1 names `start`, `library_read_range` and "integer `-1`, expected u64".
TEST_F(Dispatch, ArgumentErrors) {
  struct Case {
    const char* command;
    const char* label;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"source_list", "source-1", Json::object(),
       "invalid args `path` for command `source_list`: command source_list missing required key path"},
      {"source_list",
       "source-1",
       {{"path", nullptr}},
       "invalid args `path` for command `source_list`: invalid type: null, expected a string"},
      {"source_list",
       "source-1",
       {{"path", "a"}, {"folder", 3}},
       "invalid args `folder` for command `source_list`: invalid type: integer `3`, expected a string"},
      {"library_read_range",
       "main",
       {{"start", -1}, {"length", 2}},
       "invalid args `start` for command `library_read_range`: invalid value: integer `-1`, expected u64"},
      {"library_read_range",
       "main",
       {{"start", 1.5}, {"length", 2}},
       "invalid args `start` for command `library_read_range`: invalid type: floating point `1.5`, expected u64"},
      {"self_test_stash", "main", Json::object(),
       "invalid args `value` for command `self_test_stash`: command self_test_stash missing required key value"},
      {"library_add_file",
       "main",
       {{"replaces", {"a", 1}}},
       "invalid args `replaces` for command `library_add_file`: invalid type: integer `1`, expected a string"},
  };
  // Labels are chosen per case because source_list is only allowed for source windows, not main.
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args, c.label).error, c.error) << c.command;

  // Null, folder absent and folder null all read the same; undeclared keys are ignored.
  EXPECT_EQ(call("self_test_stash", {{"value", nullptr}}).value, Json(nullptr));
  EXPECT_EQ(call("source_list", {{"path", "p"}, {"folder", nullptr}, {"extra", 1}}, "source-2").value.dump(),
            R"({"path":"p","folder":null})");
  EXPECT_EQ(call("library_read_range", {{"start", 0}, {"length", 16}}).value.dump(), R"({"start":0,"length":16})");

  // Reading a named key from a raw bytes request fails on the first key the handler asks for, here
  // start.
  EXPECT_EQ(call_raw("library_read_range", {1}).error,
            "invalid args `start` for command `library_read_range`: command library_read_range expected a value for "
            "key start but the IPC call used a bytes payload");
}

// Only the first answer is delivered, and a Reply destroyed without answering still sends one
// fixed error, so sent goes from 1 to 2 across the two blocks.
TEST(Reply, AnswersExactlyOnceAndNeverHangs) {
  int sent = 0;
  std::string last;
  {
    Reply r([&](Outcome o) {
      ++sent;
      last = o.error;
    });
    r.error("first");
    r.error("second");
  }
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(last, "first");
  {
    Reply dropped([&](Outcome o) {
      ++sent;
      last = o.error;
    });
  }
  EXPECT_EQ(sent, 2);
  EXPECT_EQ(last, "the command ended without an answer");
}

// The body error is reported only once the capability check passes; an unknown command is refused
// like a forbidden one, not reported as not found.
TEST_F(Dispatch, AnUnreadableBodyIsAnsweredOnlyAfterTheCapabilityCheck) {
  const std::string body_error = "invalid args for command `x`: the body is not a JSON object";
  struct Case {
    const char* command;
    const char* label;
    std::string error;
  };
  const Case cases[] = {
      {"source_list", "main", "Command source_list not allowed by ACL"},
      {"no_such_command", "main", "Command no_such_command not allowed by ACL"},
      {"self_test_stash", "help", "Command self_test_stash not allowed by ACL"},
      {"self_test_stash", "main", body_error},
      {"source_list", "source-1", body_error},
  };
  for (const auto& c : cases) {
    Request r;
    r.name = c.command;
    r.label = c.label;
    // Each request carries the parse failure rather than arguments, as a body that could not be
    // read would.
    r.body_error = body_error;
    Recorder rec;
    route_request(app, kTable, std::move(r), rec.reply(), true);
    EXPECT_EQ(rec.get().error, c.error) << c.command << " from " << c.label;
  }
}

// Four headers but only two distinct names once case is ignored; each name keeps its first value,
// so the later "second.fenn" and "bb" are dropped.
TEST(RequestHeaders, NamesAreLowerCaseAndTheFirstOccurrenceCounts) {
  SoupMessageHeaders* in = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
  soup_message_headers_append(in, "Fenn-Name", "first.fenn");
  soup_message_headers_append(in, "fenn-replaces", "aa");
  soup_message_headers_append(in, "FENN-NAME", "second.fenn");
  soup_message_headers_append(in, "fenn-replaces", "bb");
  Request r;
  App::read_request_headers(in, r);
  soup_message_headers_unref(in);
  ASSERT_NE(r.header("fenn-name"), nullptr);
  EXPECT_EQ(*r.header("fenn-name"), "first.fenn");
  EXPECT_EQ(*r.header("fenn-replaces"), "aa");
  ASSERT_NE(r.header("Fenn-Name"), nullptr);  // names compare without regard to case
  EXPECT_EQ(*r.header("Fenn-Name"), "first.fenn");
  EXPECT_EQ(r.headers.all().size(), 2u);
}

// A page counts as own only when the view's URI is on the program's origin and the Origin header
// equals that origin exactly; "localhostx" and "localhost.example" fail, so neither check is a
// prefix match, and the ipc host is not a page.
TEST(OwnPage, OnlyAViewOnOurOriginWhoseRequestComesFromThere) {
  const std::string ours = "fennwold://localhost";
  struct Case {
    const char* view_uri;
    std::optional<std::string> origin;
    bool own;
  };
  const Case cases[] = {
      {"fennwold://localhost/index.html", ours, true},
      {"fennwold://localhost/index.html?help=window", ours, true},
      {"fennwold://localhost/index.html", std::nullopt, false},  // no Origin: not a page's command call
      {"fennwold://localhost/index.html", "null", false},        // a sandboxed frame
      {"fennwold://localhost/index.html", "https://example.org", false},
      {"fennwold://localhost/index.html", "fennwold://localhost.example", false},
      {"https://example.org/", ours, false},  // the view went elsewhere
      {"fennwold://localhostx/index.html", ours, false},
      {"fennwold://ipc/launch_info", ours, false},
      {nullptr, ours, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(App::is_own_page(c.view_uri, c.origin ? &*c.origin : nullptr), c.own)
        << (c.view_uri ? c.view_uri : "(no view)") << " / " << c.origin.value_or("(no origin)");
}

// Both the payload and the event name carry invalid UTF-8 bytes; emit must swallow this rather
// than throw into its caller.
TEST(Emit, APayloadThatIsNotValidUtf8DoesNotFailTheCaller) {
  const CommandTable none{{}, {}};
  App app{config::AppContext{}, &none, false};
  Json payload;
  payload["paths"] = Json::array({"chapters/\xff\xfe.md"});
  EXPECT_NO_THROW(app.emit("source-1", "fenn://source-changed", payload));
  EXPECT_NO_THROW(app.emit("main", "fenn://\xff", nullptr));
}
