/*
 * Decides from the request path alone whether a response is a worker script. If it is, the
 * response is left with exactly one Content-Security-Policy header holding kWorkerPolicy, with
 * header names compared without regard to case.
 */
#include "runtime/web_policy.h"

#include <algorithm>
#include <cctype>

namespace fenn::web_policy {

namespace {

// Each char goes through unsigned char because std::tolower on a negative char is undefined.
bool same_header_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool is_worker_script(std::string_view path) {
  constexpr std::string_view prefix = "/assets/";
  if (!path.starts_with(prefix)) return false;
  std::string_view file = path.substr(prefix.size());
  // One segment only: "/assets/a/x.worker-1.js" has a "/" in its file name and is refused.
  if (file.find('/') != std::string_view::npos) return false;
  if (!path.ends_with(".js")) return false;
  return file.find(".worker-") != std::string_view::npos;
}

void add_policy_headers(std::string_view path, HeaderList& headers) {
  if (!is_worker_script(path)) return;
  // Exactly one policy header leaves: the first one found takes the worker
  // policy in its place, any others go.
  auto first = std::find_if(headers.begin(), headers.end(),
                            [](const auto& h) { return same_header_name(h.first, kPolicyHeader); });
  if (first == headers.end()) {
    headers.emplace_back(std::string(kPolicyHeader), std::string(kWorkerPolicy));
    return;
  }
  *first = {std::string(kPolicyHeader), std::string(kWorkerPolicy)};
  // The search starts after the slot just rewritten, so that slot survives and the remaining
  // headers keep their order.
  auto rest = std::remove_if(std::next(first), headers.end(),
                             [](const auto& h) { return same_header_name(h.first, kPolicyHeader); });
  headers.erase(rest, headers.end());
}

}  // namespace fenn::web_policy

namespace fenn::runtime {

void web_resource_hook(std::string_view path, HeaderList& headers) {
  // An empty path is judged as "/", which is never a worker script.
  web_policy::add_policy_headers(path.empty() ? std::string_view("/") : path, headers);
}

}  // namespace fenn::runtime
