// The history requests of the editor window over standard input and output, one JSON object a
// line, so that the page's history and editorial code can be tested under Node against the very
// operations the window runs. Not part of the program.
//
//   {"folder": F, "request": {...}}          -> {"ok": answer} or {"error": text}
//   {"folder": F, "show": {"rev": R, "path": P}} -> {"ok": base64 bytes} or {"error": "missing"}
#include <cstdio>
#include <iostream>
#include <string>

#include "history/git_request.h"
#include "history/repository.h"

namespace {

using fenn::history::Json;

std::string base64(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += {digits[n >> 18], digits[(n >> 12) & 63], digits[(n >> 6) & 63], digits[n & 63]};
  }
  if (i + 1 == bytes.size()) {
    unsigned n = bytes[i] << 16;
    out += {digits[n >> 18], digits[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += {digits[n >> 18], digits[(n >> 12) & 63], digits[(n >> 6) & 63], '='};
  }
  return out;
}

Json handle(const Json& line) {
  std::string folder = line.at("folder").get<std::string>();
  if (line.contains("show")) {
    const Json& show = line.at("show");
    auto bytes = fenn::history::show(folder, show.at("rev").get<std::string>(), show.at("path").get<std::string>());
    if (!bytes) return Json{{"error", "missing"}};
    return Json{{"ok", base64(*bytes)}};
  }
  auto request = fenn::history::read_request(line.at("request"));
  return Json{{"ok", fenn::history::answer(folder, request)}};
}

}  // namespace

int main() {
  std::string text;
  while (std::getline(std::cin, text)) {
    if (text.empty()) continue;
    Json out;
    try {
      out = handle(Json::parse(text));
    } catch (const std::exception& e) {
      out = Json{{"error", e.what()}};
    }
    std::string written = out.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fwrite(written.data(), 1, written.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return 0;
}
