/*
 * Holds the fixed command-line table and derives three things from it: the plug-in configuration
 * object, the help text and a parse of the words after the program name. help_text and
 * parse_command_line take the table as an argument, so they work on any table, while cli_table and
 * cli_config use the fixed one, built on first call. A parse ends in one of three ways: an error
 * message with no values, a map from argument name to its text, or only "help" or "version".
 */
#include "config/cli.h"

#include <algorithm>

namespace fenn::config {

// Only "book" has an index, which makes it the one positional. Every other entry is an option that
// takes a value, including "self-test", whose value is a book path.
const CliTable& cli_table() {
  static const CliTable table = {
      "Fennwold: open a .fenn book, or self-test the app with one.",
      {
          {"book", "A .fenn package to open", true, 1},
          {"profile", "The learner profile whose progress to use (default: \"default\")", true, {}},
          {"self-test",
           "Open this .fenn, run the reader's smoke check, print one JSON line and exit 0 (pass) or 1 (fail)",
           true,
           {}},
          {"source",
           "Open this book source folder (the one with book.yml) in an editor window, as File > Open Book "
           "Source\u2026 does",
           true,
           {}},
          {"self-test-source",
           "Open this book source folder in the editor, run the editor's check, print one JSON line and exit 0 "
           "(pass) or 1 (fail)",
           true,
           {}},
          {"self-test-timeout", "Fail the self-test after this many seconds (default 120)", true, {}},
          {"self-test-out", "Also write the self-test's JSON line to this file", true, {}},
      }};
  return table;
}

// ordered_json keeps keys in insertion order, so each arg object reads name, description,
// takesValue, then index only for the positional.
nlohmann::ordered_json cli_config() {
  const auto& t = cli_table();
  nlohmann::ordered_json args = nlohmann::ordered_json::array();
  for (const auto& a : t.args) {
    nlohmann::ordered_json o;
    o["name"] = a.name;
    o["description"] = a.description;
    o["takesValue"] = a.takes_value;
    if (a.index) o["index"] = *a.index;
    args.push_back(o);
  }
  nlohmann::ordered_json out;
  out["description"] = t.description;
  out["args"] = args;
  return out;
}

namespace {

// For example "--profile <profile>", or just "--name" for an option that takes no value.
std::string option_form(const CliArg& a) { return "--" + a.name + (a.takes_value ? " <" + a.name + ">" : ""); }

std::string positional_form(const CliArg& a) { return "[" + a.name + "]"; }

}  // namespace

std::string help_text(const CliTable& table) {
  // Each positional is listed after [OPTIONS]; with this table the line reads "Usage: fennwold
  // [OPTIONS] [book]".
  std::string out = table.description + "\n\nUsage: fennwold [OPTIONS]";
  for (const auto& a : table.args)
    if (a.index) out += " " + positional_form(a);
  out += "\n";

  std::vector<std::pair<std::string, std::string>> positional, options;
  for (const auto& a : table.args)
    (a.index ? positional : options)
        .push_back({a.index ? positional_form(a) : "      " + option_form(a), a.description});
  options.push_back({"  -h, --help", "Print help"});
  options.push_back({"  -V, --version", "Print version"});
  // The width is the longest left column. With this table that is "      --self-test-timeout
  // <self-test-timeout>" at 45 characters, so every description starts two spaces after it. No
  // left column exceeds the width, so the padding count cannot wrap around.
  size_t width = 0;
  for (const auto& p : positional) width = std::max(width, p.first.size() + 2);
  for (const auto& o : options) width = std::max(width, o.first.size());
  auto line = [&](const std::string& left, const std::string& text) {
    return left + std::string(width - left.size() + 2, ' ') + text + "\n";
  };
  if (!positional.empty()) {
    out += "\nArguments:\n";
    for (const auto& p : positional) out += line("  " + p.first, p.second);
  }
  out += "\nOptions:\n";
  for (const auto& o : options) out += line(o.first, o.second);
  return out;
}

CliParse parse_command_line(const CliTable& table, const std::vector<std::string>& words) {
  CliParse result;
  // Any error returns at once with the values emptied, so a later --help cannot override it:
  // {"--help", "--nope"} ends in an error.
  auto fail = [&](std::string message) {
    result.error = std::move(message) + "\n\nFor more information, try '--help'.";
    result.values.clear();
    return result;
  };
  std::vector<const CliArg*> positionals;
  for (const auto& a : table.args)
    if (a.index) positionals.push_back(&a);
  // Positionals are filled in index order, whatever their order in the table.
  std::sort(positionals.begin(), positionals.end(), [](auto* x, auto* y) { return *x->index < *y->index; });
  size_t next_positional = 0;
  bool options_done = false;
  bool help = false, version = false;

  auto take_positional = [&](const std::string& word) -> bool {
    if (next_positional >= positionals.size()) return false;
    result.values[positionals[next_positional++]->name] = word;
    return true;
  };

  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // After "--" every word, even "--help", is taken as a positional.
    if (!options_done && w == "--") {
      options_done = true;
      continue;
    }
    if (!options_done && (w == "--help" || w == "-h")) {
      help = true;
      continue;
    }
    if (!options_done && (w == "--version" || w == "-V")) {
      version = true;
      continue;
    }
    // Only options without an index are looked up, so "--book" is unknown. An "=" part is dropped
    // for an option that takes no value, and "--profile=" sets an empty text.
    if (!options_done && w.size() > 2 && w.rfind("--", 0) == 0) {
      std::string name = w.substr(2);
      std::optional<std::string> inline_value;
      if (auto eq = name.find('='); eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      auto it = std::find_if(table.args.begin(), table.args.end(),
                             [&](const CliArg& a) { return !a.index && a.name == name; });
      if (it == table.args.end()) return fail("unexpected argument '" + w + "' found");
      // A repeated option fails here; a second positional fails in take_positional, since the
      // table has one.
      if (result.values.count(it->name))
        return fail("the argument '" + option_form(*it) + "' cannot be used multiple times");
      if (!it->takes_value) {
        result.values[it->name] = true;
        continue;
      }
      if (inline_value) {
        result.values[it->name] = *inline_value;
      } else if (i + 1 < words.size() && words[i + 1].rfind("--", 0) != 0) {
        // The next word is the value, even when it starts with one dash ("-5" is a value that the
        // launch checks refuse with their own message).
        result.values[it->name] = words[++i];
      } else {
        return fail("a value is required for '" + option_form(*it) + "' but none was supplied");
      }
      continue;
    }
    // A single "-" is not caught here and goes to the positionals.
    if (!options_done && w.size() > 1 && w[0] == '-' && w != "-") {
      // A lone dash word that is not a known flag: a negative number can still be a value, but
      // here it stands where an option would, so it is unknown.
      return fail("unexpected argument '" + w + "' found");
    }
    if (!take_positional(w)) return fail("unexpected argument '" + w + "' found");
  }
  // Help and version win over everything else the parser found.
  if (help) {
    result.values.clear();
    result.values["help"] = help_text(table);
  } else if (version) {
    result.values.clear();
    result.values["version"] = true;
  }
  return result;
}

}  // namespace fenn::config
