/*
 * Keeps the fixed Content-Security-Policy directives and the cross-origin headers. It builds the
 * policy text for one page by adding that page's script hash sources to script-src.
 */
#include "config/policy.h"

#include <algorithm>

namespace fenn::config {

const std::vector<Directive>& policy_directives() {
  // connect-src names kIpcOrigin so that the page may send its command POSTs to that origin.
  static const std::vector<Directive> directives = {
      {"base-uri", {"'none'"}},
      // The command channel is a POST to the command origin; ipc: is kept for hosts that use it.
      {"connect-src", {"'self'", "ipc:", std::string(kIpcOrigin)}},
      {"default-src", {"'self'"}},
      {"font-src", {"'self'", "data:"}},
      {"form-action", {"'none'"}},
      {"frame-src", {"blob:"}},
      {"img-src", {"'self'", "data:", "blob:"}},
      {"object-src", {"'none'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"worker-src", {"'self'"}},
  };
  return directives;
}

bool directive_exempt(std::string_view name) { return name == "style-src"; }

// Directives come out in stored order, joined by "; ", with their sources joined by spaces. For
// script-src, "'self'" is put first when absent and the hashes follow in the given order, with
// duplicates kept. With no hashes the directive reads "script-src 'self'".
std::string compose_page_policy(const std::vector<std::string>& hash_sources) {
  std::string out;
  for (const auto& d : policy_directives()) {
    std::vector<std::string> sources = d.sources;
    // Only script-src is changed, and only while directive_exempt does not name it.
    if (d.name == "script-src" && !directive_exempt(d.name)) {
      if (std::find(sources.begin(), sources.end(), "'self'") == sources.end())
        sources.insert(sources.begin(), "'self'");
      sources.insert(sources.end(), hash_sources.begin(), hash_sources.end());
    }
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : sources) out += " " + s;
  }
  return out;
}

const std::vector<std::pair<std::string, std::string>>& cross_origin_headers() {
  static const std::vector<std::pair<std::string, std::string>> headers = {
      {"Cross-Origin-Embedder-Policy", "require-corp"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
  };
  return headers;
}

}  // namespace fenn::config
