#pragma once
// The content security policy of worker scripts. Workers run Python and the
// browser build's database; they get a policy of their own, stricter than the
// page's, set on the response while their script is served.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/request.h"

namespace fenn::web_policy {

inline constexpr std::string_view kPolicyHeader = "Content-Security-Policy";
inline constexpr std::string_view kWorkerPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; img-src 'none'; "
    "object-src 'none'; base-uri 'none'";

// True for a worker script's path: "/assets/" + a file name without "/" that
// contains ".worker-" and ends ".js" (exact bytes and letter case).
bool is_worker_script(std::string_view path);

// Sets the worker policy on a worker script's response, replacing any policy
// header it carried; every other response is left as it is.
void add_policy_headers(std::string_view path, HeaderList& headers);

}  // namespace fenn::web_policy

namespace fenn::runtime {

// Installed on every window's web view: called for each resource served from
// the program's own scheme with the request's path and the response headers.
void web_resource_hook(std::string_view path, HeaderList& headers);

}  // namespace fenn::runtime
