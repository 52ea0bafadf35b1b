#pragma once
// The page security policy and the cross-origin headers every embedded asset is served with.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fenn::config {

// The app's own URI scheme and origin, which serves the embedded assets. Commands are POSTed to
// kIpcOrigin + "/" + the command name: an origin of their own, which the page's policy lets it
// connect to and the workers' policy does not.
inline constexpr std::string_view kScheme = "fennwold";
inline constexpr std::string_view kOrigin = "fennwold://localhost";
inline constexpr std::string_view kIpcHost = "ipc";
inline constexpr std::string_view kIpcOrigin = "fennwold://ipc";
// Every command carries the run's secret in this header. The program hands the secret only to
// the top frame of its own pages, as this property of their window (in the page's own world):
// a worker, whatever its script is called and whoever started it, never has it.
inline constexpr std::string_view kSecretHeader = "fenn-secret";
inline constexpr std::string_view kSecretProperty = "__fennwoldIpcSecret";
// A command that may answer with a whole file is sent with kDirectFileHeader: kDirectFileValue by
// a page that can take the file directly: the program hands the open file's descriptor to the
// page's web process (the message kFileMessage, answered kFileReadyMessage) under a one-time
// token, and answers the command {kFileToken: token, "size": bytes}. The page then calls the
// function kTakeFileProperty, which the web process puts on the top frame of the app's own pages,
// and gets an ArrayBuffer the web process read the file into. A book of a hundred megabytes then
// crosses in one read instead of the scheme's thousands of small messages.
inline constexpr std::string_view kDirectFileHeader = "fenn-accept";
inline constexpr std::string_view kDirectFileValue = "file-descriptor";
inline constexpr std::string_view kFileMessage = "fennwold-file";
inline constexpr std::string_view kFileReadyMessage = "fennwold-file-ready";
inline constexpr std::string_view kFileToken = "fennwoldFile";
inline constexpr std::string_view kTakeFileProperty = "__fennwoldTakeFile";

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// The configured directives, alphabetical.
const std::vector<Directive>& policy_directives();

// Directives whose sources are never modified when a page is served (nonces or hashes added
// there would make browsers ignore 'unsafe-inline').
bool directive_exempt(std::string_view name);

// The Content-Security-Policy header value of an HTML page, given its script hash sources.
std::string compose_page_policy(const std::vector<std::string>& hash_sources);

// Headers on every response that serves an embedded asset, in this order.
const std::vector<std::pair<std::string, std::string>>& cross_origin_headers();

}  // namespace fenn::config
