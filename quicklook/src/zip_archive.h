// A small, strict ZIP reader for the thumbnail and preview programs.
//
// It parses the whole central directory once and refuses every archive that
// the desktop reader would refuse for its container (zip64, multi-disk,
// encryption, links, unsafe or duplicate names, overlapping entries, excessive
// expansion), then reads single entries by path with a size limit and a CRC
// check. The archive bytes are borrowed, never copied: the caller keeps them
// alive (usually a mapped file) for as long as the archive is used.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package_error.h"

namespace fennql {

namespace ZipLimits {
inline constexpr std::uint64_t maxTotalSize = 536870912;  // 512 MiB of declared content
inline constexpr std::uint32_t maxEntries = 10000;
inline constexpr double maxRatio = 100;
inline constexpr std::uint64_t ratioFloor = 1048576;  // entries up to 1 MiB may expand freely
}  // namespace ZipLimits

struct ZipFile {
  std::string path;
  std::uint16_t method = 0;  // 0 stored, 8 deflate
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;  // the declared expanded size
  std::uint64_t dataStart = 0;
};

class ZipArchive {
 public:
  // Parses and checks the archive; throws FennPackageError on the first fault.
  explicit ZipArchive(std::span<const std::uint8_t> data);
  // The archive borrows its bytes: a temporary buffer would vanish under it.
  explicit ZipArchive(std::vector<std::uint8_t>&&) = delete;

  // The bytes of one regular file. Both its compressed and its declared size
  // must be at most `limit`; the result is checked against its CRC-32.
  std::vector<std::uint8_t> read(std::string_view path, std::uint64_t limit) const;

  const std::map<std::string, ZipFile>& files() const { return files_; }
  std::span<const std::uint8_t> data() const { return data_; }

 private:
  std::span<const std::uint8_t> data_;
  std::map<std::string, ZipFile> files_;
};

// The reason a package path is unusable, or nothing when it is fine.
std::optional<std::string> unsafePathReason(std::string_view path);

// The standard CRC-32 (the one ZIP uses); 0 for no bytes.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

}  // namespace fennql
