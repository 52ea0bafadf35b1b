#include "shell/link_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "config/policy.h"

namespace fenn::shell {

namespace {

// The scheme of a URI in lower case, or "" when it has none.
std::string scheme_of(std::string_view uri) {
  auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  std::string scheme(uri.substr(0, colon));
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return "";
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

}  // namespace

LinkDecision decide_link(std::string_view uri, bool new_window) {
  std::string scheme = scheme_of(uri);
  if (scheme == "http" || scheme == "https") return LinkDecision::OpenOutside;
  if (new_window) return LinkDecision::Refuse;
  // In place: the app's own pages, and the documents a page makes itself for its frames.
  if (scheme == config::kScheme || scheme == "blob" || scheme == "about" || scheme == "data") return LinkDecision::Load;
  return LinkDecision::Refuse;
}

}  // namespace fenn::shell
