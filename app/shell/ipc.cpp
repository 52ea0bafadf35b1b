/*
 * Builds the request and answer side of the command channel. Reply wraps a one-shot send function,
 * and answer maps each Answer alternative onto an Outcome kind. parse_args parses a JSON argument
 * body and tracks member names for each open object, so it can record repeats under their
 * top-level argument. Call's typed readers all go through present, which refuses raw payloads,
 * missing keys and duplicated arguments before the value's type is checked. Each failure throws
 * ArgError with a sentence built by bad and describe_unexpected.
 */
#include "shell/ipc.h"

#include <set>

#include "shell/app.h"

namespace fenn::shell {

Reply::~Reply() {
  // A request must never hang: one dropped unanswered (a handler bug) still gets an answer.
  if (send_) send(Outcome::of_error("the command ended without an answer"));
}

void Reply::send(Outcome outcome) {
  if (!send_) return;
  // The function is taken out and cleared before it is called. A re-entrant send from inside it,
  // or the destructor afterwards, then finds nothing and returns. The explicit nullptr matters
  // because a moved-from std::function is not guaranteed to be empty.
  auto send = std::move(send_);
  send_ = nullptr;
  send(std::move(outcome));
}

void Reply::answer(Answer answer) {
  Outcome o;
  if (auto* j = std::get_if<Json>(&answer)) {
    o.kind = Outcome::Kind::Json;
    o.value = std::move(*j);
  } else if (auto* f = std::get_if<FileAnswer>(&answer)) {
    o.kind = Outcome::Kind::File;
    o.file = std::move(*f);
  } else {
    o.kind = Outcome::Kind::Bytes;
    o.bytes = std::move(std::get<Bytes>(answer));
  }
  send(std::move(o));
}

Bytes answer_bytes(Answer answer) {
  // A file answer is read in full here; a Bytes answer is moved out without copying.
  if (auto* f = std::get_if<FileAnswer>(&answer)) return f->body->read_all();
  if (auto* b = std::get_if<Bytes>(&answer)) return std::move(*b);
  throw std::logic_error("a JSON answer has no bytes");
}

Json parse_args(std::string_view text, std::map<std::string, std::string>& duplicates) {
  std::vector<std::set<std::string>> members;  // the members seen in each open object
  std::string argument;                        // the top-level member being read
  // For the top-level object, keys arrive at depth 1. {"a":1,"a":2} records a -> "a", and
  // {"a":{"x":1,"x":2}} records a -> "x". try_emplace keeps the first repeat found for each
  // argument.
  auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        members.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        members.pop_back();
        break;
      case Json::parse_event_t::key: {
        std::string name = parsed.get<std::string>();
        if (depth == 1) argument = name;
        if (!members.empty() && !members.back().insert(name).second) duplicates.try_emplace(argument, name);
        break;
      }
      default:
        break;
    }
    // Returning true keeps every parsed value; the callback only watches.
    return true;
  };
  // With exceptions turned off, text that is not JSON yields a discarded value instead of
  // throwing, and callers must check for it.
  return Json::parse(text.begin(), text.end(), watch, false);
}

std::string describe_unexpected(const Json& v, std::string_view expected) {
  std::string what;
  switch (v.type()) {
    case Json::value_t::null:
      what = "null";
      break;
    case Json::value_t::boolean:
      what = std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
      break;
    case Json::value_t::number_integer:
      what = "integer `" + v.dump() + "`";
      break;
    case Json::value_t::number_unsigned:
      what = "integer `" + v.dump() + "`";
      break;
    case Json::value_t::number_float:
      what = "floating point `" + v.dump() + "`";
      break;
    case Json::value_t::string:
      what = "string " + v.dump();
      break;
    case Json::value_t::array:
      what = "sequence";
      break;
    case Json::value_t::object:
      what = "map";
      break;
    default:
      what = "value";
      break;
  }
  // A negative whole number is a value of the right kind but outside the range.
  std::string kind =
      v.is_number_integer() && !v.is_number_unsigned() && expected == "u64" ? "invalid value" : "invalid type";
  return kind + ": " + what + ", expected " + std::string(expected);
}

void Call::bad(std::string_view key, const std::string& problem) const {
  // The result reads like "invalid args `path` for command `library_read`: missing required key
  // path" (command ... prefix included).
  throw ArgError("invalid args `" + std::string(key) + "` for command `" + request_.name + "`: " + problem);
}

// The checks run in order: raw payload, then presence, then duplicates. An absent argument
// therefore reports "missing" even if it appears in `duplicates`.
const Json& Call::present(std::string_view key) const {
  if (request_.raw)
    bad(key, "command " + request_.name + " expected a value for key " + std::string(key) +
                 " but the IPC call used a bytes payload");
  if (!request_.args.is_object() || !request_.args.contains(key))
    bad(key, "command " + request_.name + " missing required key " + std::string(key));
  if (auto dup = request_.duplicates.find(std::string(key)); dup != request_.duplicates.end())
    bad(key, "duplicate field `" + dup->second + "`");
  return request_.args.at(std::string(key));
}

std::string Call::string(std::string_view key) const {
  const Json& v = present(key);
  if (!v.is_string()) bad(key, describe_unexpected(v, "a string"));
  return v.get<std::string>();
}

std::optional<std::string> Call::optional_string(std::string_view key) const {
  // For a raw request, present always throws, so a bytes payload is refused here rather than read
  // as "absent".
  if (request_.raw) present(key);
  if (!request_.args.is_object() || !request_.args.contains(key) || request_.args.at(std::string(key)).is_null())
    return std::nullopt;
  return string(key);
}

std::uint64_t Call::u64(std::string_view key) const {
  const Json& v = present(key);
  // Both unsigned and non-negative signed integers are accepted. Floats such as 3.0 fail with
  // "invalid type", and negatives with "invalid value".
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<std::int64_t>() >= 0))
    bad(key, describe_unexpected(v, "u64"));
  return v.get<std::uint64_t>();
}

std::vector<std::string> Call::strings(std::string_view key) const {
  const Json& v = present(key);
  if (!v.is_array()) bad(key, describe_unexpected(v, "a sequence"));
  std::vector<std::string> out;
  for (const auto& item : v) {
    // The first item that is not a string rejects the whole list, so no partial list is returned.
    if (!item.is_string()) bad(key, describe_unexpected(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Returns a copy of the argument, so the handler may change it freely.
Json Call::value(std::string_view key) const { return present(key); }

}  // namespace fenn::shell
