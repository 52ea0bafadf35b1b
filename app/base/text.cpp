/*
 * Validates UTF-8 one sequence at a time in valid_sequence, which both utf8_lossy and next_scalar
 * build on. utf8_lossy copies valid sequences and puts U+FFFD for each bad prefix, while
 * next_scalar decodes one scalar. quoted runs its input through utf8_lossy first, then walks it
 * with next_scalar to escape quotes, backslashes and control characters. The err overloads build
 * "path: message" sentences, and percent_decode turns %XX escapes into raw bytes.
 */
#include "base/text.h"

#include <cstdio>
#include <cstring>

namespace fenn {

namespace {

// Length of a valid UTF-8 sequence starting at s[i], or 0 with `bad` set to
// the length of the maximal prefix that could have begun a valid sequence.
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  bad = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  // These bounds narrow only the second byte. After E0 it must be at least A0 and after F0 at
  // least 90, which rules out overlong forms. After ED it must be at most 9F (no surrogates), and
  // after F4 at most 8F (nothing past U+10FFFF).
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    // C0, C1, F5 to FF and lone continuation bytes start nothing valid, so they are replaced one
    // byte at a time.
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    unsigned char d = b(i + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) return 0;
    // Each accepted continuation byte widens the bad prefix. A failure then replaces that prefix
    // once and resumes at the offending byte, which is read again as a new start.
    bad = k + 1;
  }
  return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t bad = 1;
    std::size_t n = valid_sequence(s, i, bad);
    if (n) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      i += bad;
    }
  }
  return out;
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

char32_t next_scalar(std::string_view s, std::size_t& pos) {
  std::size_t bad = 1;
  std::size_t n = valid_sequence(s, pos, bad);
  if (!n) {
    pos += bad;
    return 0xFFFD;
  }
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[pos + k]); };
  char32_t c;
  switch (n) {
    case 1:
      c = b(0);
      break;
    case 2:
      // For example, C3 BC gives (0x03 << 6) | 0x3C = 0xFC.
      c = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
      break;
    case 3:
      c = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      break;
    default:
      c = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
  pos += n;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string quoted(std::string_view text) {
  // Cleaning first means next_scalar only ever sees valid text, and an invalid byte shows as
  // U+FFFD rather than as an escape.
  std::string s = utf8_lossy(text);
  std::string out = "\"";
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    char32_t c = next_scalar(s, i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.append(s, start, i - start);
        }
    }
  }
  out += '"';
  return out;
}

std::string err(const std::filesystem::path& path, std::string_view message) {
  std::string out = path_text(path);
  out += ": ";
  out += message;
  return out;
}

std::string err(const std::filesystem::path& path, int errno_value) {
  return err(path, std::string_view(std::strerror(errno_value)));
}

std::string percent_decode(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist, so a trailing "%" or "%4" is copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int h = hex(text[i + 1]), l = hex(text[i + 2]);
      if (h >= 0 && l >= 0) {
        // The decoded byte can be any value, invalid UTF-8 included; callers that need text pass
        // the result through utf8_lossy.
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace fenn
