// libFuzzer entry over the package reader: opening any bytes as an archive,
// reading every entry it lists and reading it as a book must never crash,
// leak or touch memory outside the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fenn_book.h"
#include "zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const fennql::ZipArchive archive(bytes);
    for (const auto& [path, file] : archive.files()) {
      try {
        archive.read(path, 1 << 20);
      } catch (const fennql::FennPackageError&) {
      }
    }
  } catch (const fennql::FennPackageError&) {
  }
  try {
    fennql::FennBook::read(bytes);
  } catch (const fennql::FennPackageError&) {
  }
  return 0;
}
