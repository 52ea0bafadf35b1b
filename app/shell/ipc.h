#pragma once
// The command channel's request, answer and argument readers.
//
// Team convention: a handler reads its arguments first (through Call), then works; it fails by
// throwing std::runtime_error (or a subclass) whose what() is the English sentence the page gets.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/file_body.h"
#include "base/json.h"
#include "base/request.h"

namespace fenn::shell {

class App;

struct Request {
  std::string name;
  // The calling window's label, as the shell knows it from the requesting web view.
  std::string label;
  // Raw bytes (body) or a JSON object of arguments (args).
  bool raw = false;
  Json args = Json::object();
  Bytes body;
  // Set when the body should have been a JSON object and was not; answered once the capability
  // check has let the call through, so a refused call hears only its refusal.
  std::string body_error;
  RequestHeaders headers;
  // Arguments whose object repeated a member (argument -> the first member repeated), so the
  // argument is refused instead of silently keeping one of the two values.
  std::map<std::string, std::string> duplicates;

  const std::string* header(std::string_view name) const { return headers.find(name); }
};

// A handler's answer: a JSON value, or raw bytes, or a whole file for the commands that answer
// with one (handed to the page mapped when it can take that, as bytes otherwise).
using Answer = std::variant<Json, Bytes, FileAnswer>;

// The bytes of an answer that is not JSON (a file read whole); throws for a JSON answer.
Bytes answer_bytes(Answer answer);

struct Outcome {
  enum class Kind { Json, Bytes, File, Error };
  Kind kind = Kind::Json;
  Json value;
  Bytes bytes;
  FileAnswer file;
  std::string error;

  static Outcome of_error(std::string text) {
    Outcome o;
    o.kind = Kind::Error;
    o.error = std::move(text);
    return o;
  }
};

// One-shot answer to one request; callable from any thread, answers exactly once.
class Reply {
 public:
  Reply() = default;
  explicit Reply(std::function<void(Outcome)> send) : send_(std::move(send)) {}
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&&) noexcept = default;
  Reply(const Reply&) = delete;
  ~Reply();

  void send(Outcome outcome);
  void answer(Answer answer);
  void error(std::string text) { send(Outcome::of_error(std::move(text))); }
  bool pending() const { return static_cast<bool>(send_); }

 private:
  std::function<void(Outcome)> send_;
};

// An argument that cannot be read; what() is the whole page-facing sentence.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a handler sees of its request: the app, the calling window and typed argument readers.
// The state a handler works on is bound to it where the command is registered.
class Call {
 public:
  Call(App& app, const Request& request) : app_(app), request_(request) {}

  App& app() { return app_; }
  const Request& request() const { return request_; }
  const std::string& label() const { return request_.label; }

  std::string string(std::string_view key) const;
  // Absent when the key is missing or null.
  std::optional<std::string> optional_string(std::string_view key) const;
  std::uint64_t u64(std::string_view key) const;
  std::vector<std::string> strings(std::string_view key) const;
  // Any JSON value, null included.
  Json value(std::string_view key) const;

 private:
  const Json& present(std::string_view key) const;
  [[noreturn]] void bad(std::string_view key, const std::string& problem) const;
  App& app_;
  const Request& request_;
};

// Parses a JSON body of arguments, noting in `duplicates` each argument whose value (or which
// itself) repeats an object member; a discarded value when the text is not JSON.
Json parse_args(std::string_view text, std::map<std::string, std::string>& duplicates);

// The JSON reader's description of a value of the wrong type.
std::string describe_unexpected(const Json& value, std::string_view expected);

}  // namespace fenn::shell
