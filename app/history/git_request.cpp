/*
 * Checks a decoded request object against a fixed table of operations and their typed fields, then
 * reads the checked fields back as plain values. read_request looks up the table row whose name
 * equals the "op" member. It rejects a missing required field or any present field of the wrong
 * type, then keeps the whole object. The GitRequest readers convert without checking again, so
 * they rely on read_request having passed the object first.
 */
#include "history/git_request.h"

#include <optional>

#include "shell/ipc.h"

namespace fenn::history {

namespace {

enum class Type { Text, Texts, Count, Flag };

struct Field {
  const char* name;
  Type type;
  bool required;
};

struct OpFields {
  std::string_view op;
  std::vector<Field> fields;
};

const std::vector<OpFields>& ops() {
  static const std::vector<OpFields> table{
      {"workTree", {}},
      {"init", {}},
      {"identity", {}},
      {"setIdentity", {{"name", Type::Text, true}, {"email", Type::Text, true}}},
      {"head", {}},
      {"resolve", {{"rev", Type::Text, true}}},
      {"changes", {{"paths", Type::Texts, true}}},
      {"log",
       {{"path", Type::Text, false},
        {"grep", Type::Text, false},
        {"marks", Type::Text, false},
        {"limit", Type::Count, false},
        {"rev", Type::Text, false},
        {"except", Type::Texts, false}}},
      {"show", {{"rev", Type::Text, true}, {"path", Type::Text, true}}},
      {"diff", {{"from", Type::Text, true}, {"to", Type::Text, false}, {"path", Type::Text, true}}},
      {"commit", {{"paths", Type::Texts, true}, {"message", Type::Text, true}, {"allowEmpty", Type::Flag, true}}},
  };
  return table;
}

bool fits(const Json& v, Type type) {
  switch (type) {
    case Type::Text:
      return v.is_string();
    case Type::Count:
      // A signed integer passes only when not negative: 3 fits, -1 does not, and 3.0 fails because
      // it is not an integer.
      return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
    case Type::Flag:
      return v.is_boolean();
    case Type::Texts:
      if (!v.is_array()) return false;
      for (const auto& item : v)
        if (!item.is_string()) return false;
      return true;
  }
  return false;
}

std::string expected(const Json& v, Type type) {
  switch (type) {
    case Type::Text:
      return shell::describe_unexpected(v, "a string");
    case Type::Count:
      return shell::describe_unexpected(v, "u64");
    case Type::Flag:
      return shell::describe_unexpected(v, "a boolean");
    case Type::Texts:
      if (!v.is_array()) return shell::describe_unexpected(v, "a sequence");
      for (const auto& item : v)
        if (!item.is_string()) return shell::describe_unexpected(item, "a string");
  }
  return "invalid value";
}

// An absent member and an explicit null both count as not given, so the optional readers fall back
// in either case.
bool given(const Json& fields, const char* name) { return fields.contains(name) && !fields.at(name).is_null(); }

}  // namespace

const std::vector<std::string_view>& op_names() {
  // Built once from ops() in table order, so the unknown-operation message always matches the
  // table.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& op : ops()) out.push_back(op.op);
    return out;
  }();
  return names;
}

GitRequest read_request(const Json& value) {
  if (!value.is_object()) throw RequestError(shell::describe_unexpected(value, "internally tagged enum GitRequest"));
  if (!value.contains("op")) throw RequestError("missing field `op`");
  const Json& op = value.at("op");
  if (!op.is_string()) throw RequestError(shell::describe_unexpected(op, "a string"));
  const std::string name = op.get<std::string>();
  for (const auto& entry : ops()) {
    if (entry.op != name) continue;
    for (const auto& field : entry.fields) {
      if (!value.contains(field.name)) {
        if (field.required) throw RequestError(std::string("missing field `") + field.name + "`");
        continue;
      }
      const Json& v = value.at(field.name);
      // Null stands for absent only on an optional field; a required null goes on to fits, which
      // rejects null for every type.
      if (v.is_null() && !field.required) continue;
      if (!fits(v, field.type)) throw RequestError(expected(v, field.type));
    }
    // Members not named in the row are kept unchecked in the object.
    return GitRequest{name, value};
  }
  std::string list;
  // Only the first name lacks a leading comma, giving "`workTree`, `init`, …".
  for (auto n : op_names()) list += (list.empty() ? "`" : ", `") + std::string(n) + "`";
  throw RequestError("unknown variant `" + name + "`, expected one of " + list);
}

// Uses at() without the given() test, so it is meant for required fields, which read_request has
// already ensured are present; flag below works the same way.
std::string GitRequest::text(const char* name) const { return fields.at(name).get<std::string>(); }

std::optional<std::string> GitRequest::optional_text(const char* name) const {
  if (!given(fields, name)) return std::nullopt;
  return fields.at(name).get<std::string>();
}

std::vector<std::string> GitRequest::texts(const char* name) const {
  if (!given(fields, name)) return {};
  return fields.at(name).get<std::vector<std::string>>();
}

std::optional<std::uint64_t> GitRequest::optional_count(const char* name) const {
  if (!given(fields, name)) return std::nullopt;
  return fields.at(name).get<std::uint64_t>();
}

bool GitRequest::flag(const char* name) const { return fields.at(name).get<bool>(); }

}  // namespace fenn::history
