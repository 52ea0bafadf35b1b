#pragma once
// The program's identity: fixed when the program is built.
#include <string_view>

namespace fenn::config {

inline constexpr std::string_view kProductName = "Fennwold";
inline constexpr std::string_view kBinaryName = "fennwold";
inline constexpr std::string_view kVersion = "0.8.0";
inline constexpr int kVersionMajor = 0, kVersionMinor = 8, kVersionPatch = 0;
// Reverse-DNS application identifier; the application data folder is named after it.
inline constexpr std::string_view kAppId = "org.fennwold.Fennwold";
inline constexpr std::string_view kPackageName = "fennwold-desktop";
inline constexpr std::string_view kBuildNumber = "441";
// The book-format reference the version line names.
inline constexpr std::string_view kFormatVersion = "0.7";
// Used when the program was not built from a Git checkout.
inline constexpr std::string_view kFallbackCommit = "dcde684";

// The short commit of this build (kFallbackCommit outside a Git checkout).
std::string_view build_commit();

}  // namespace fenn::config
