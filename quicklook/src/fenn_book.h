// What a cover and a title page need from a .fenn package: the manifest's
// identity fields and, when the package has a usable one, the cover image.
// Nothing else of the package is read, and nothing is verified beyond the
// container: the desktop program checks signatures, these programs only draw.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package_error.h"

namespace fennql {

namespace ThumbnailLimits {
inline constexpr std::uint64_t maxManifest = 8388608;      // 8 MiB
inline constexpr std::uint64_t maxCover = 33554432;        // 32 MiB
inline constexpr std::uint64_t maxCoverPixels = 67108864;  // 8192 x 8192
}  // namespace ThumbnailLimits

struct Cover {
  std::vector<std::uint8_t> bytes;
  std::string kind;  // "png", "jpeg" or "svg"
};

struct FennBook {
  std::string id;
  std::string title;
  std::optional<std::string> subtitle;
  std::vector<std::string> authors;
  std::string language = "en";
  std::optional<std::string> version;
  std::optional<std::string> description;
  std::optional<Cover> cover;

  // Reads a package held in memory; throws FennPackageError.
  static FennBook read(std::span<const std::uint8_t> data);
  // Maps the file and reads it; a file that cannot be mapped throws
  // std::system_error with the system's reason.
  static FennBook readFile(const std::string& path);

  static std::optional<std::string> coverKind(std::string_view path);
  static bool looksLike(std::string_view kind, std::span<const std::uint8_t> bytes);
};

}  // namespace fennql
