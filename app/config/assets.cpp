/*
 * Serves assets embedded as a Brotli-compressed blob with a lookup table. find hashes a key once
 * to choose a bucket seed, hashes it again with that seed to choose a slot, and confirms the match
 * by comparing the stored key. lookup then decompresses that entry's bytes. resolve_asset_key maps
 * a request path to a key the source contains, and mime_type_for picks a content type from the
 * key's extension.
 */
#include "config/assets.h"

#include <algorithm>
#include <cstdint>

#include <brotli/decode.h>

#include "base/text.h"

namespace fenn::config {

std::uint32_t asset_hash(std::uint32_t seed, std::string_view key) {
  std::uint32_t h = 2166136261u ^ seed;
  for (unsigned char c : key) {
    h ^= c;
    h *= 16777619u;
  }
  // The final shifts and multiplies mix high bits into the low bits, which the modulo in find
  // depends on.
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

const EmbeddedEntry* EmbeddedAssets::find(std::string_view key) const {
  if (table_.entry_count == 0 || table_.bucket_count == 0) return nullptr;
  std::uint32_t seed = table_.bucket_seeds[asset_hash(0, key) % table_.bucket_count];
  // A key not in the table still lands on some slot, so only the index check and the key
  // comparison below reject it.
  std::uint32_t index = table_.slots[asset_hash(seed, key) % table_.entry_count];
  if (index >= table_.entry_count) return nullptr;
  const EmbeddedEntry* e = table_.entries + index;
  return e->key == key ? e : nullptr;
}

std::optional<Bytes> EmbeddedAssets::lookup(std::string_view key) const {
  const EmbeddedEntry* e = find(key);
  if (!e) return std::nullopt;
  // Nothing is cached, so each call decompresses again. A corrupt entry answers none rather than
  // partial bytes.
  return brotli_decompress(table_.blob + e->offset, e->packed_size, e->size);
}

std::vector<std::string> EmbeddedAssets::page_script_hashes(std::string_view key) const {
  std::vector<std::string> out;
  // Shared hashes come first, with empty ones skipped; then come the inline hashes of every page
  // entry whose key matches.
  for (std::uint32_t i = 0; i < table_.script_hash_count; ++i)
    if (!table_.script_hashes[i].empty()) out.emplace_back(table_.script_hashes[i]);
  for (std::uint32_t i = 0; i < table_.page_count; ++i) {
    if (table_.pages[i].key != key) continue;
    for (std::uint32_t j = 0; j < table_.pages[i].inline_count; ++j) out.emplace_back(table_.pages[i].inline_hashes[j]);
  }
  return out;
}

std::vector<std::string> EmbeddedAssets::keys() const {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < table_.entry_count; ++i) out.emplace_back(table_.entries[i].key);
  return out;
}

std::optional<Bytes> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t expected_size) {
  Bytes out(expected_size);
  std::size_t decoded = expected_size;
  // The buffer holds exactly expected_size bytes, so larger output fails inside the decoder and
  // shorter output fails the size check.
  if (BrotliDecoderDecompress(size, data, &decoded, out.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != expected_size)
    return std::nullopt;
  return out;
}

std::string sanitize_utf8(std::string_view bytes) { return fenn::utf8_lossy(bytes); }

std::string percent_decode_utf8(std::string_view text) { return fenn::utf8_lossy(fenn::percent_decode(text)); }

std::optional<std::string> resolve_asset_key(const AssetSource& assets, std::string_view raw_path) {
  std::string path = percent_decode_utf8(raw_path);
  if (path.empty() || path == "/") path = "/index.html";
  // For example, "/docs" tries "/docs", "/docs.html", "/docs/index.html" and then "/index.html",
  // so an unknown path falls back to the index page when the source has one.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")})
    if (assets.contains(candidate)) return candidate;
  return std::nullopt;
}

std::string mime_type_for(std::string_view key) {
  auto dot = key.rfind('.');
  auto slash = key.rfind('/');
  // A dot before the last slash belongs to a folder name, so "/a.b/c" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string ext(key.substr(dot + 1));
  // The extension is lowercased, so "LOGO.PNG" maps to image/png.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"png", "image/png"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"zip", "application/zip"},
      {"txt", "text/plain; charset=utf-8"},
      {"pdf", "application/pdf"},
  };
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

}  // namespace fenn::config
