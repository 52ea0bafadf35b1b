#pragma once
// The web front end compiled into the program, and how a request path finds its file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenn::config {

using Bytes = std::vector<std::uint8_t>;

// Generated table (embed_assets.mjs): entries sorted by key, bytes Brotli-compressed in one blob.
struct EmbeddedEntry {
  std::string_view key;
  std::uint32_t offset, packed_size, size;
};
struct EmbeddedPage {
  std::string_view key;
  const std::string_view* inline_hashes;
  std::uint32_t inline_count;
};
// The table's lookup is a minimal perfect hash: the key's bucket (asset_hash with seed 0, modulo
// bucket_count) gives a seed, and asset_hash with that seed, modulo entry_count, gives the slot
// that holds the entry's index. One comparison confirms the key.
struct EmbeddedTable {
  const unsigned char* blob;
  const EmbeddedEntry* entries;  // sorted by key
  std::uint32_t entry_count;
  const std::uint32_t* bucket_seeds;
  std::uint32_t bucket_count;
  const std::uint32_t* slots;  // entry_count slots, each an index into entries
  const std::string_view* script_hashes;
  std::uint32_t script_hash_count;
  const EmbeddedPage* pages;
  std::uint32_t page_count;
};
const EmbeddedTable& embedded_table();

// FNV-1a over the key from a seeded basis, then a final avalanche; the table generator computes
// the same function.
std::uint32_t asset_hash(std::uint32_t seed, std::string_view key);

// What the shell serves from: the embedded table, or an in-memory one in tests.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual bool contains(std::string_view key) const = 0;
  // The file's bytes, decompressed; nothing when the key is missing or its data is damaged. Safe to
  // call from any thread.
  virtual std::optional<Bytes> lookup(std::string_view key) const = 0;
  // The file's size once decompressed, without decompressing it; 0 where the source does not say.
  virtual std::size_t size_of(std::string_view) const { return 0; }
  // The script hash sources of a page: every script's, then the page's own inline scripts'.
  virtual std::vector<std::string> page_script_hashes(std::string_view key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
};

class EmbeddedAssets final : public AssetSource {
 public:
  explicit EmbeddedAssets(const EmbeddedTable& table) : table_(table) {}
  bool contains(std::string_view key) const override { return find(key) != nullptr; }
  std::optional<Bytes> lookup(std::string_view key) const override;
  std::size_t size_of(std::string_view key) const override {
    const EmbeddedEntry* e = find(key);
    return e ? e->size : 0;
  }
  std::vector<std::string> page_script_hashes(std::string_view key) const override;
  std::vector<std::string> keys() const override;

 private:
  const EmbeddedEntry* find(std::string_view key) const;
  const EmbeddedTable& table_;
};

std::optional<Bytes> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t expected_size);

// The key a request path is served from: the percent-decoded path, then with ".html", then with
// "/index.html", then "/index.html" itself; nothing when not even the page is there.
std::optional<std::string> resolve_asset_key(const AssetSource& assets, std::string_view raw_path);

// Percent-decodes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string percent_decode_utf8(std::string_view text);
// Replaces invalid UTF-8 sequences by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

// The content type of a key, from its extension.
std::string mime_type_for(std::string_view key);

}  // namespace fenn::config
