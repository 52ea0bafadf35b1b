/*
 * Turns the parsed command line into the options of one run and reports launch facts to the page.
 * launch_args parses the words and exits on help, version or a bad command line. It then hands the
 * values and the working folder to interpret, which checks option combinations in a fixed order
 * and returns either LaunchArgs or a one-sentence LaunchError. resolve_package separately
 * canonicalises and checks a book path. The launch time lives in one atomic that is filled at most
 * once, and launch_info_json reads a Launch under both of its mutexes to build the object the page
 * receives.
 */
#include "launch/launch.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/text.h"
#include "config/assets.h"
#include "config/identity.h"
#include "shell/app.h"

namespace fenn::launch {

namespace {

// Nanoseconds since the epoch; the int64 minimum is the "not yet set" sentinel that the
// compare-exchange in mark_launched_at tests against.
std::atomic<std::int64_t> g_launched_at_ns{std::numeric_limits<std::int64_t>::min()};

// A missing option, a non-string value and an empty string all count as absent, so an empty
// --profile falls back to the default.
std::optional<std::string> text_value(const config::ParsedArgs& parsed, const std::string& name) {
  auto it = parsed.find(name);
  if (it == parsed.end() || !it->second.is_string()) return std::nullopt;
  std::string s = it->second.get<std::string>();
  if (s.empty()) return std::nullopt;
  return s;
}

// Relative text is joined onto cwd; an empty cwd, left when the working folder could not be read,
// keeps it relative as given.
fs::path join(const fs::path& cwd, const std::string& text) {
  fs::path p(text);
  return p.is_absolute() || cwd.empty() ? p : cwd / p;
}

// Unicode White_Space code points.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 code point at i (the text is valid UTF-8 or treated byte by byte).
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    len = 1;
    return b;
  }
  // The lead byte gives the length: 0xF0 and up means four bytes, 0xE0 three, 0xC0 two. A stray
  // continuation byte (0x80 to 0xBF) gets n 1 and, like a sequence cut off by the end of the text,
  // is answered as U+FFFD one byte long.
  int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (i + n > s.size() || n == 1) {
    len = 1;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte and appends six bits per following byte; for E3 80 80,
  // 0xE3 & 0x0F is 3, and two shifts give 0x3000, which is_white_space counts as space.
  char32_t c = b & (0xFF >> (n + 1));
  for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  len = n;
  return c;
}

std::string trim_white_space(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end) {
    std::size_t len;
    if (!is_white_space(decode_at(s, begin, len))) break;
    begin += len;
  }
  // Walk forward to find the last non-space code point.
  std::size_t last_end = begin;
  for (std::size_t i = begin; i < end;) {
    std::size_t len;
    char32_t c = decode_at(s, i, len);
    i += len;
    if (!is_white_space(c)) last_end = i;
  }
  return std::string(s.substr(begin, last_end - begin));
}

std::optional<std::uint64_t> parse_timeout_ms(const std::string& raw) {
  std::string text = trim_white_space(raw);
  std::size_t i = 0;
  // One leading '+' is allowed, and a second fails the digit check. So "+5" gives 5, while "++5",
  // "+", "-5", "1.5" and "1e3" are refused.
  if (!text.empty() && text[0] == '+') i = 1;
  if (i == text.size()) return std::nullopt;
  std::uint64_t seconds = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Refuses before seconds * 10 + d could wrap past the uint64 maximum, as a 23-digit input
    // would.
    if (seconds > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    seconds = seconds * 10 + d;
  }
  // Guards the multiplication by 1000; the range check after it refuses 0 and anything over
  // kMaxTimeoutSeconds, so " 90 " becomes 90000 and "3601" is refused.
  if (seconds > std::numeric_limits<std::uint64_t>::max() / 1000) return std::nullopt;
  std::uint64_t ms = seconds * 1000;
  if (ms < 1000 || ms > kMaxTimeoutSeconds * 1000) return std::nullopt;
  return ms;
}

}  // namespace

void mark_launched_at() {
  auto now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::int64_t unset = std::numeric_limits<std::int64_t>::min();
  // Only the first call stores a time; later calls find a value other than the sentinel and leave
  // it.
  g_launched_at_ns.compare_exchange_strong(unset, now);
}

std::chrono::system_clock::time_point launched_at() {
  // Marks the time now if nothing has yet, so the value read below is never the sentinel.
  mark_launched_at();
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::nanoseconds(g_launched_at_ns.load())));
}

std::uint64_t launched_at_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(launched_at().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

bool valid_profile(std::string_view p) {
  if (p.empty() || p.size() > 64) return false;
  auto lower_or_digit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  // Only the first character is barred from being '-' or '_'.
  if (!lower_or_digit(p[0])) return false;
  for (char c : p)
    if (!lower_or_digit(c) && c != '-' && c != '_') return false;
  return true;
}

std::string profile_rule_message(std::string_view profile) {
  return "profile " + fenn::quoted(profile) +
         ": use 1 to 64 lower-case letters, digits, '-' or '_', starting with a letter or digit";
}

std::variant<LaunchArgs, LaunchError> interpret(const config::ParsedArgs& parsed, const fs::path& cwd) {
  auto joined = [&](const char* name) -> std::optional<fs::path> {
    auto v = text_value(parsed, name);
    if (!v) return std::nullopt;
    return join(cwd, *v);
  };
  auto book = joined("book");
  auto self_test = joined("self-test");
  auto self_test_source = joined("self-test-source");
  auto source = joined("source");
  // Checked first, so --source combined with any self-test option gets this message whatever else
  // is given.
  if (source && (self_test_source || self_test))
    return LaunchError{
        "--source opens an editor window for you; a self-test takes its own (--self-test-source FOLDER)"};
  auto timeout_text = text_value(parsed, "self-test-timeout");
  auto out = joined("self-test-out");

  LaunchArgs args;
  bool self_test_mode = false;
  // A self-test source folder excludes any book; --self-test names the book itself, so a separate
  // book is refused; a normal run refuses the self-test-only options.
  if (self_test_source) {
    if (self_test || book) return LaunchError{"--self-test-source FOLDER tests the editor alone: give no book with it"};
    self_test_mode = true;
    args.self_test_source = self_test_source;
  } else if (self_test) {
    if (book) return LaunchError{"give the book once: either `fennwold BOOK.fenn` or `fennwold --self-test BOOK.fenn`"};
    self_test_mode = true;
    args.package = self_test;
  } else {
    if (timeout_text || out) return LaunchError{"--self-test-timeout and --self-test-out need --self-test BOOK.fenn"};
    args.package = book;
  }

  std::uint64_t timeout_ms = kDefaultTimeoutMs;
  if (timeout_text) {
    auto ms = parse_timeout_ms(*timeout_text);
    if (!ms)
      return LaunchError{"--self-test-timeout " + fenn::quoted(*timeout_text) + ": give whole seconds between 1 and " +
                         std::to_string(kMaxTimeoutSeconds)};
    timeout_ms = *ms;
  }

  if (auto profile = text_value(parsed, "profile")) {
    // A profile given in either self-test mode is refused before its spelling is checked.
    if (self_test_mode)
      return LaunchError{
          "--profile cannot be used with --self-test: the self-test always uses its own profiles (self-test, "
          "self-test-shell), emptied before each run, so it never writes to a learner's progress"};
    if (!valid_profile(*profile)) return LaunchError{profile_rule_message(*profile)};
    args.profile = *profile;
  } else {
    args.profile = self_test_mode ? "self-test" : "default";
  }
  args.source = source;
  if (self_test_mode) args.self_test = SelfTestOptions{out, timeout_ms};
  return args;
}

Resolved resolve_package(const std::string& text, const fs::path& cwd) {
  fs::path joined = join(cwd, text);
  std::error_code ec;
  fs::path canonical = fs::canonical(joined, ec);
  // canonical fails on a missing file, so this error names the joined path; later errors name the
  // resolved path, with symlinks followed.
  if (ec) return {std::nullopt, path_text(joined) + ": " + ec.message()};
  auto status = fs::status(canonical, ec);
  if (ec) return {std::nullopt, path_text(canonical) + ": " + ec.message()};
  if (!fs::is_regular_file(status))
    return {std::nullopt, path_text(canonical) + ": not a file; give the path of a .fenn package"};
  std::string ext = canonical.extension().string();
  // The extension is lower-cased before the comparison, so Book.FENN is accepted.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".fenn")
    return {std::nullopt,
            path_text(canonical) + ": not a .fenn package; build one with `fenn build <book> --out <name>.fenn`"};
  return {canonical, ""};
}

std::string version_line() {
  return "Fennwold " + std::string(config::kVersion) + " (build " + std::string(config::kBuildNumber) + ", commit " +
         std::string(config::build_commit()) + ", SPEC " + std::string(config::kFormatVersion) + ")";
}

LaunchArgs launch_args(const std::vector<std::string>& words) {
  auto parsed = config::parse_command_line(config::cli_table(), words);
  if (parsed.error) {
    std::fprintf(stderr, "fennwold: %s\n", parsed.error->c_str());
    std::exit(2);
  }
  if (!parsed.values.empty()) {
    // help is looked at before version, so a command line with both prints the help text; a help
    // value that is not a string prints an empty line.
    if (auto it = parsed.values.find("help"); it != parsed.values.end()) {
      std::string text = it->second.is_string() ? it->second.get<std::string>() : "";
      std::fprintf(stdout, "%s\n", text.c_str());
      std::exit(0);
    }
    if (parsed.values.count("version")) {
      std::fprintf(stdout, "%s\n", version_line().c_str());
      std::exit(0);
    }
  }
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  // With no readable working folder, relative paths stay relative (see join).
  if (ec) cwd.clear();
  auto result = interpret(parsed.values, cwd);
  if (auto* error = std::get_if<LaunchError>(&result)) {
    std::fprintf(stderr, "fennwold: %s\n", error->message.c_str());
    std::exit(2);
  }
  return std::get<LaunchArgs>(result);
}

std::optional<std::string> decimal_mark() {
  // The empty locale name takes the numeric category from the environment (LC_ALL, LC_NUMERIC,
  // LANG), so a locale that cannot be loaded gives nothing rather than the C locale's point.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return std::nullopt;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  std::optional<std::string> out;
  // An empty radix also gives nothing; the text is copied out before freelocale releases the
  // locale it belongs to.
  if (radix && *radix) out = config::sanitize_utf8(radix);
  freelocale(loc);
  return out;
}

Json launch_info_json(Launch& launch) {
  // Both locks are held so the path and its error are read as one state, with book_mutex taken
  // first.
  std::lock_guard book_lock(launch.book_mutex);
  std::lock_guard error_lock(launch.error_mutex);
  Json info;
  info["platform"] = "linux";
  // Absent values are written as null rather than left out, and members keep the order in which
  // they are set here.
  info["packagePath"] = launch.book ? Json(path_text(*launch.book)) : Json(nullptr);
  info["packageError"] = launch.book_error ? Json(*launch.book_error) : Json(nullptr);
  info["profile"] = launch.profile;
  if (launch.self_test) {
    Json st;
    st["timeoutMs"] = launch.self_test->timeout_ms;
    st["launchedAtMs"] = launched_at_ms();
    info["selfTest"] = st;
  } else {
    info["selfTest"] = nullptr;
  }
  auto mark = decimal_mark();
  info["decimalMark"] = mark ? Json(*mark) : Json(nullptr);
  return info;
}

shell::Answer launch_info_command(Launch& launch, shell::Call&) { return launch_info_json(launch); }

}  // namespace fenn::launch
