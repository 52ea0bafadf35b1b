#pragma once
// The command-line table and the parser built from it (the command-line plug-in).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fenn::config {

struct CliArg {
  std::string name;
  std::string description;
  bool takes_value = true;
  std::optional<int> index;  // set for the positional argument
};

struct CliTable {
  std::string description;
  std::vector<CliArg> args;
};

const CliTable& cli_table();

// The table as the plug-in configuration object {"description", "args"}.
nlohmann::ordered_json cli_config();

// Parsed values: argument name to its value (a text), plus "help" (the help text) or
// "version" when asked for.
using ParsedArgs = std::map<std::string, nlohmann::json>;

struct CliParse {
  ParsedArgs values;
  std::optional<std::string> error;  // the parser's own message
};

// Parses the words after the program name against the table.
CliParse parse_command_line(const CliTable& table, const std::vector<std::string>& words);

std::string help_text(const CliTable& table);

}  // namespace fenn::config
