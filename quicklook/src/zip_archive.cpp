/*
 * Checks a zip archive held in memory before anything is taken from it, then inflates single
 * entries on demand. The constructor runs numbered checks in order: it finds the end record, walks
 * the central directory and rejects duplicate or conflicting names. It then applies expansion
 * limits to the declared sizes, matches each local header to its central record and rejects
 * overlapping entries. Finally it keeps only regular files in files_, each with the offset of its
 * data. read() looks up an exact path, inflates into a buffer one byte larger than declared, and
 * checks size and CRC. Refusals throw FennPackageError through refuse(); a failure to start ICU or
 * zlib throws std::runtime_error instead.
 */
#include "zip_archive.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <zlib.h>

namespace fennql {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
// Bit 0 marks encryption and bit 6 strong encryption; either bit refuses the entry.
constexpr std::uint16_t kFlagAnyEncryption = 0x0041;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8 = 0x0800;

[[noreturn]] void refuse(const std::string& text) { throw FennPackageError(text); }

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Little-endian reads over the archive. Offsets are 64-bit and checked before
// use, so a hostile size or offset can neither wrap nor read past the end.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint16_t u16(std::uint64_t at) const {
    check(at, 2);
    return static_cast<std::uint16_t>(data_[at] | (data_[at + 1] << 8));
  }
  std::uint32_t u32(std::uint64_t at) const {
    check(at, 4);
    return static_cast<std::uint32_t>(data_[at]) | (static_cast<std::uint32_t>(data_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[at + 2]) << 16) | (static_cast<std::uint32_t>(data_[at + 3]) << 24);
  }
  std::span<const std::uint8_t> slice(std::uint64_t at, std::uint64_t count) const {
    check(at, count);
    return data_.subspan(at, count);
  }

 private:
  // The test is count > size - at, made only after at <= size is known, so no sum is formed that
  // could wrap. With 10 bytes, at 8 and count 4, the test 4 > 2 refuses.
  void check(std::uint64_t at, std::uint64_t count) const {
    if (at > data_.size() || count > data_.size() - at) refuse("it is truncated");
  }
  std::span<const std::uint8_t> data_;
};

// One central directory entry. path is the name without its trailing slash, and duplicate checks
// and lookups use path.
struct CentralRecord {
  std::string path;
  std::string name;  // as stored, trailing slash included
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localOffset = 0;
  bool isDirectory = false;
};

// start to end covers the local header plus the compressed data, which is the range step 14
// compares for overlap.
struct LocalSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  const CentralRecord* record = nullptr;
  std::uint64_t dataStart = 0;
};

const icu::Normalizer2& nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || n == nullptr) throw std::runtime_error("Unicode normalisation is unavailable");
  return *n;
}

bool isNfc(std::string_view utf8) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString normal = nfc().normalize(s, status);
  // A normalisation failure counts as not NFC.
  return U_SUCCESS(status) && normal == s;
}

// Duplicate detection key: NFC, then the root locale's full lower-case mapping,
// so names that differ only in letter case or composition collide.
std::string duplicateKey(std::string_view utf8) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString normal = nfc().normalize(s, status);
  // If normalisation fails, the key falls back to the unnormalised text so one is still produced.
  if (U_FAILURE(status)) normal = s;
  normal.toLower(icu::Locale::getRoot());
  std::string out;
  normal.toUTF8String(out);
  return out;
}

// Every slash splits. "a//b" gives "a", "" and "b", and an empty string gives one empty piece.
std::vector<std::string_view> splitPieces(std::string_view s) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  while (true) {
    std::size_t slash = s.find('/', from);
    if (slash == std::string_view::npos) {
      pieces.push_back(s.substr(from));
      return pieces;
    }
    pieces.push_back(s.substr(from, slash - from));
    from = slash + 1;
  }
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte needs extra continuation bytes after it, so n - i must exceed extra. C3 A9
    // passes with n - i = 2 and decodes to 0xE9.
    if (n - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, values above U+10FFFF and surrogates. Two-byte
    // overlongs never get here, because lead bytes start at 0xC2.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// The caller strips one trailing slash first. "docs/" is checked as "docs", while "docs//" still
// fails with an empty segment.
std::optional<std::string> unsafePathReason(std::string_view path) {
  if (path.empty()) return "the path is empty";
  if (path.size() > 1024) return "the path is longer than 1024 bytes";
  if (path.front() == '/') return "the path is absolute";
  if (path.find('\\') != std::string_view::npos) return "the path contains a backslash";
  if (path.find(':') != std::string_view::npos) return "the path contains a colon";
  // Control characters are all single bytes in UTF-8.
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return "the path contains a control character";
  }
  if (!isNfc(path)) return "the path is not in Unicode NFC form";
  for (std::string_view piece : splitPieces(path)) {
    if (piece.empty()) return "the path has an empty segment";
    if (piece == "." || piece == "..") return "the path has a \"" + std::string(piece) + "\" segment";
  }
  return std::nullopt;
}

// Starts from zlib's initial value and feeds at most 2^30 bytes per call, so every piece length
// fits in uInt.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes 32-bit lengths; feed large inputs in pieces.
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1u << 30);
    crc = ::crc32(crc, bytes.data() + at, static_cast<uInt>(piece));
    at += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

ZipArchive::ZipArchive(std::span<const std::uint8_t> data) : data_(data) {
  const Bytes bytes(data);
  const std::uint64_t n = data.size();

  // 1-2. Find the end record: its comment must fill the rest of the file exactly.
  if (n < 22) refuse("it is too short to be a zip archive");
  std::optional<std::uint64_t> found;
  // The end record is 22 bytes and its comment at most 65535, so only the last 22 + 65535 bytes
  // are searched, from the latest start backwards.
  const std::uint64_t lowest = n - 22 > 65535 ? n - 22 - 65535 : 0;
  for (std::uint64_t p = n - 22;; --p) {
    // The comment length must reach exactly to the end of the data. A stray signature elsewhere,
    // or bytes appended after the comment, does not count as an end record.
    if (bytes.u32(p) == kEndSignature && bytes.u16(p + 20) == n - p - 22) {
      found = p;
      break;
    }
    // Breaking at lowest before decrementing keeps the unsigned p from wrapping below zero.
    if (p == lowest) break;
  }
  if (!found) refuse("it is not a zip archive (no end of central directory record)");
  // p is where the end record starts. A zip64 locator is a 20-byte record that would sit just
  // before it, which the next check refuses.
  const std::uint64_t p = *found;

  // 3-7. The end record's fields.
  if (p >= 20 && bytes.u32(p - 20) == kZip64LocatorSignature) refuse("it uses zip64");
  const std::uint16_t thisDisk = bytes.u16(p + 4);
  const std::uint16_t directoryDisk = bytes.u16(p + 6);
  const std::uint16_t entriesHere = bytes.u16(p + 8);
  const std::uint16_t totalEntries = bytes.u16(p + 10);
  const std::uint32_t directorySize = bytes.u32(p + 12);
  const std::uint32_t directoryOffset = bytes.u32(p + 16);
  if (thisDisk != 0 || directoryDisk != 0 || entriesHere != totalEntries) refuse("it is a multi-disk zip");
  if (totalEntries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) refuse("it uses zip64");
  if (totalEntries > ZipLimits::maxEntries)
    refuse("it has " + std::to_string(totalEntries) + " entries, more than the limit of 10000");
  // The directory must end exactly where the end record begins. The sum is taken in 64 bits so it
  // cannot wrap.
  if (static_cast<std::uint64_t>(directoryOffset) + directorySize != p)
    refuse("the central directory does not end where the archive says");

  // 8-9. Walk the central directory.
  std::vector<CentralRecord> records;
  records.reserve(totalEntries);
  std::uint64_t q = directoryOffset;
  for (std::uint32_t i = 0; i < totalEntries; ++i) {
    if (q + 46 > p || bytes.u32(q) != kCentralSignature) refuse("a central directory record is broken");
    const std::uint16_t versionMadeBy = bytes.u16(q + 4);
    const std::uint16_t flags = bytes.u16(q + 8);
    const std::uint16_t method = bytes.u16(q + 10);
    const std::uint32_t crc = bytes.u32(q + 16);
    const std::uint32_t compressedSize = bytes.u32(q + 20);
    const std::uint32_t size = bytes.u32(q + 24);
    const std::uint16_t nameLength = bytes.u16(q + 28);
    const std::uint16_t extraLength = bytes.u16(q + 30);
    const std::uint16_t commentLength = bytes.u16(q + 32);
    const std::uint16_t diskStart = bytes.u16(q + 34);
    const std::uint32_t externalAttributes = bytes.u32(q + 38);
    const std::uint32_t localOffset = bytes.u32(q + 42);
    // q never exceeds p, and the three lengths add to at most 196605, so next cannot wrap. A
    // record reaching past p is refused.
    const std::uint64_t next = q + 46 + nameLength + extraLength + commentLength;
    if (next > p) refuse("a central directory record runs past its end");
    const auto nameBytes = bytes.slice(q + 46, nameLength);
    q = next;

    const std::string name(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size());
    const bool anyHigh = std::any_of(nameBytes.begin(), nameBytes.end(), [](std::uint8_t b) { return b >= 0x80; });
    // A name with any byte of 0x80 or more is refused unless the UTF-8 flag is set. A flagged name
    // must still be valid UTF-8.
    if (((flags & kFlagUtf8) == 0 && anyHigh) || !isValidUtf8(name)) refuse("an entry name is not valid UTF-8");
    if (flags & kFlagAnyEncryption) refuse(quoted(name) + " is encrypted");
    if (diskStart != 0) refuse("it is a multi-disk zip");
    if (compressedSize == 0xFFFFFFFF || size == 0xFFFFFFFF || localOffset == 0xFFFFFFFF) refuse("it uses zip64");

    const unsigned host = versionMadeBy / 256;
    // For hosts 3 and 19 the high 16 bits of the external attributes hold a Unix-style mode. For
    // any other host the mode is 0, and only the trailing slash or the DOS directory bit can mark
    // a directory.
    const std::uint32_t mode = (host == 3 || host == 19) ? externalAttributes / 65536 : 0;
    const std::uint32_t kind = mode & 0xF000;
    if (kind == 0xA000) refuse(quoted(name) + " is a symbolic link");
    const bool isDirectory =
        (!name.empty() && name.back() == '/') || kind == 0x4000 || ((externalAttributes & 0x10) != 0 && host == 0);
    // Any mode type other than none, regular file or directory is refused.
    if (kind != 0 && kind != 0x8000 && kind != 0x4000) refuse(quoted(name) + " is not a regular file");

    std::string path = name;
    // Dropping the trailing slash lets a directory "a/" and a file "a" reach the same key in step
    // 10.
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (auto reason = unsafePathReason(path)) refuse("unsafe path " + quoted(name) + ": " + *reason);
    if (isDirectory && size != 0) refuse("directory entry " + quoted(name) + " has content");
    if (method != 0 && method != 8) refuse(quoted(name) + " uses compression method " + std::to_string(method));
    if (method == 0 && compressedSize != size) refuse("stored entry " + quoted(name) + " has two sizes");

    records.push_back(
        CentralRecord{std::move(path), name, flags, method, crc, compressedSize, size, localOffset, isDirectory});
  }
  if (q != p) refuse("the central directory has trailing bytes");

  // 10. Names that differ only in case or Unicode composition are one name.
  std::unordered_map<std::string, const CentralRecord*> fileKeys;
  std::unordered_set<std::string> directoryKeys;
  for (const CentralRecord& r : records) {
    std::string key = duplicateKey(r.path);
    if (fileKeys.count(key) || directoryKeys.count(key)) refuse("it lists " + quoted(r.path) + " more than once");
    if (r.isDirectory)
      directoryKeys.insert(std::move(key));
    else
      fileKeys.emplace(std::move(key), &r);
  }

  // 11. A file cannot also be a folder of other files. In sorted order the
  // keys inside a folder "k/" follow the first key not below "k/", so one
  // search per file finds them; trying every prefix of every name instead
  // costs seconds on ten thousand deep names.
  std::vector<std::pair<std::string_view, const CentralRecord*>> sortedFiles(fileKeys.begin(), fileKeys.end());
  // For file keys "a", "a/b" and "ab", sorting gives "a", "a/b", "ab" because '/' sorts before
  // 'b'. The search for "a/" then lands on "a/b" and refuses. Directory entries are not in this
  // list, so a directory "a/" holding "a/b" passes.
  std::sort(sortedFiles.begin(), sortedFiles.end());
  for (const auto& [key, record] : sortedFiles) {
    const std::string folder = std::string(key) + "/";
    const auto inside = std::lower_bound(sortedFiles.begin(), sortedFiles.end(),
                                         std::pair<std::string_view, const CentralRecord*>(folder, nullptr));
    if (inside != sortedFiles.end() && inside->first.starts_with(folder))
      refuse(quoted(inside->second->path) + " uses a file as a folder");
  }

  // 12. Expansion limits, on the declared sizes.
  std::uint64_t total = 0;
  for (const CentralRecord& r : records) {
    // total is checked against maxTotalSize after every addition, so it never grows far enough to
    // wrap.
    total += r.size;
    if (total > ZipLimits::maxTotalSize) refuse("it expands to more than 512 MB");
    // Entries no larger than ratioFloor skip the ratio test. A compressed size of 0 is counted as
    // 1 so the division is defined.
    if (r.size > ZipLimits::ratioFloor &&
        static_cast<double>(r.size) / static_cast<double>(std::max<std::uint64_t>(r.compressedSize, 1)) >
            ZipLimits::maxRatio)
      refuse(quoted(r.path) + " expands more than 100 times");
  }
  // The whole-archive ratio divides the declared total by the archive's own byte count.
  if (total > ZipLimits::ratioFloor && static_cast<double>(total) / static_cast<double>(n) > ZipLimits::maxRatio)
    refuse("the archive expands more than 100 times");

  // 13. Every local header must exist and agree with its central record.
  std::vector<LocalSpan> spans;
  spans.reserve(records.size());
  for (const CentralRecord& r : records) {
    const std::uint64_t o = r.localOffset;
    // A local header must start early enough that its 30 fixed bytes end before the central
    // directory.
    if (o + 30 > directoryOffset || bytes.u32(o) != kLocalSignature)
      refuse("the local header of " + quoted(r.path) + " is missing");
    const std::uint16_t localFlags = bytes.u16(o + 6);
    const std::uint16_t localMethod = bytes.u16(o + 8);
    const std::uint32_t localCrc = bytes.u32(o + 14);
    const std::uint32_t localCompressed = bytes.u32(o + 18);
    const std::uint32_t localSize = bytes.u32(o + 22);
    const std::uint16_t localNameLength = bytes.u16(o + 26);
    const std::uint16_t localExtraLength = bytes.u16(o + 28);
    const auto localName = bytes.slice(o + 30, localNameLength);
    const bool deferred = (localFlags & kFlagDataDescriptor) != 0;
    // With the data-descriptor flag, a local CRC or size of 0 stands for the central value; any
    // other value must match exactly.
    const auto agrees = [deferred](std::uint64_t local, std::uint64_t central) {
      return local == central || (local == 0 && deferred);
    };
    const bool sameName =
        localName.size() == r.name.size() &&
        std::equal(localName.begin(), localName.end(), reinterpret_cast<const std::uint8_t*>(r.name.data()));
    if (!agrees(localCrc, r.crc) || !agrees(localCompressed, r.compressedSize) || !agrees(localSize, r.size) ||
        localMethod != r.method || (localFlags & kFlagEncrypted) != (r.flags & kFlagEncrypted) || !sameName)
      refuse("the local header of " + quoted(r.path) + " disagrees with the central directory");
    // The data starts after the local name and the local extra field, whose length can differ from
    // the central record's.
    const std::uint64_t dataStart = o + 30 + localNameLength + localExtraLength;
    const std::uint64_t end = dataStart + r.compressedSize;
    if (end > directoryOffset) refuse(quoted(r.path) + " runs into the central directory");
    spans.push_back(LocalSpan{o, end, &r, dataStart});
  }

  // 14. No two entries may share bytes.
  std::stable_sort(spans.begin(), spans.end(),
                   [](const LocalSpan& a, const LocalSpan& b) { return a.start < b.start; });
  // Once the spans are sorted by start, comparing neighbours is enough, because if any two overlap
  // then some neighbours do. Two records with the same local offset are caught as well, since
  // every span holds at least a 30-byte header.
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end)
      refuse(quoted(spans[i].record->path) + " overlaps " + quoted(spans[i - 1].record->path));
  }

  // 15. Only regular files are listed.
  for (const LocalSpan& s : spans) {
    const CentralRecord& r = *s.record;
    if (r.isDirectory) continue;
    // Keys are the exact stored bytes of the path.
    files_.emplace(r.path, ZipFile{r.path, r.method, r.crc, r.compressedSize, r.size, s.dataStart});
  }
}

std::vector<std::uint8_t> ZipArchive::read(std::string_view path, std::uint64_t limit) const {
  // std::map compares bytes, so a canonically equivalent spelling is not found.
  const auto it = files_.find(std::string(path));
  const std::string p(path);
  if (it == files_.end()) refuse("the package has no " + p);
  const ZipFile& f = it->second;
  // Both declared sizes are checked against limit before anything is copied or inflated.
  if (f.compressedSize > limit || f.size > limit) refuse(p + " is larger than " + std::to_string(limit) + " bytes");
  const auto raw = data_.subspan(f.dataStart, f.compressedSize);

  // result starts empty, and that is what a deflated entry declared empty returns: it is not
  // inflated, and only its CRC is checked.
  std::vector<std::uint8_t> result;
  // Stored data is copied as is; the constructor already made its two sizes equal.
  if (f.method == 0) {
    result.assign(raw.begin(), raw.end());
  } else if (f.size > 0) {
    // One byte more than declared: an over-long stream shows without
    // inflating any further.
    result.resize(f.size + 1);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::runtime_error("zlib could not start");
    std::uint64_t inAt = 0;
    std::uint64_t outAt = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
      const auto inPiece = static_cast<uInt>(std::min<std::uint64_t>(raw.size() - inAt, 1u << 30));
      const auto outPiece = static_cast<uInt>(std::min<std::uint64_t>(result.size() - outAt, 1u << 30));
      // No output room left means size + 1 bytes came out, so the loop stops and the size check
      // below refuses.
      if (outPiece == 0) break;
      z.next_in = const_cast<Bytef*>(raw.data() + inAt);
      z.avail_in = inPiece;
      z.next_out = result.data() + outAt;
      z.avail_out = outPiece;
      rc = inflate(&z, Z_NO_FLUSH);
      const std::uint64_t consumed = inPiece - z.avail_in;
      const std::uint64_t produced = outPiece - z.avail_out;
      inAt += consumed;
      outAt += produced;
      // Z_BUF_ERROR, or a call that consumed and produced nothing, means no progress is possible,
      // so the loop stops instead of spinning.
      if (rc == Z_BUF_ERROR || (rc == Z_OK && consumed == 0 && produced == 0)) break;
    }
    inflateEnd(&z);
    // A declared size of 10 gives an 11-byte buffer. A stream yielding 11 or more bytes stops with
    // outAt = 11 and is refused here.
    if (outAt > f.size) refuse(p + " expands beyond its declared size");
    // A stream that breaks off or is damaged is refused even when it
    // happened to produce the declared count first.
    if (outAt < f.size || rc != Z_STREAM_END) refuse(p + " is not valid deflate data of its declared size");
    // Drops the spare byte; outAt equals f.size at this point.
    result.resize(f.size);
  }
  // For stored entries this is the only check on the content.
  if (crc32(result) != f.crc) refuse(p + " fails its CRC check");
  return result;
}

}  // namespace fennql
