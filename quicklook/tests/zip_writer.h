// A small ZIP writer for tests: it makes well-formed archives by default and
// lets a test bend any field of a record to craft a broken one.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace ziptest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Produces a raw deflate stream with no zlib header or trailer, because negative window bits ask
// for that, and ZIP method 8 stores data in this form.
inline Bytes rawDeflate(const Bytes& in, int level = 9) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The buffer is sized from deflateBound plus some slack so that a single Z_FINISH call can
  // finish the stream; if deflate stops short, this throws instead of looping.
  Bytes out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Seeds with crc32(0, nullptr, 0), the initial CRC value, so an empty input gives 0.
inline std::uint32_t crcOf(const Bytes& b) {
  return static_cast<std::uint32_t>(::crc32(::crc32(0, nullptr, 0), b.data(), static_cast<uInt>(b.size())));
}

// A record that builds well-formed by default; each set optional replaces the value build would
// compute, and the local ones change only the local header.
struct Entry {
  std::string name;
  Bytes content;                         // the expanded content
  // Any method other than 8 writes `content` unchanged, but the header still records the method
  // given.
  std::uint16_t method = 0;              // 0 stored, 8 deflated here; others store `content` as is
  std::optional<Bytes> data;             // the bytes stored, when not made from content
  std::uint16_t flags = 0x0800;          // names are UTF-8
  std::uint16_t versionMadeBy = 0x031E;  // Unix, 3.0
  // The Unix mode sits in the high 16 bits: here a regular file with mode 644.
  std::uint32_t external = 0100644u << 16;
  std::uint16_t diskStart = 0;
  // crc, compressedSize and size change both headers, since the local header falls back to them;
  // localOffset changes only the offset in the central record.
  std::optional<std::uint32_t> crc, compressedSize, size, localOffset;  // central overrides
  std::optional<std::uint32_t> localCrc, localCompressedSize, localSize;
  std::optional<std::uint16_t> localFlags, localMethod;
  std::optional<std::string> localName;
  std::string centralExtra;

  static Entry file(std::string name, const std::string& content, std::uint16_t method = 0) {
    Entry e;
    e.name = std::move(name);
    e.content = bytesOf(content);
    e.method = method;
    return e;
  }
  static Entry directory(std::string name) {
    Entry e;
    e.name = std::move(name);
    // Directory mode 755 in the high bits, plus the MS-DOS directory attribute bit 0x10 in the low
    // byte.
    e.external = (040755u << 16) | 0x10;
    return e;
  }
};

struct Archive {
  std::vector<Entry> entries;
  Bytes prefix;  // bytes before the first local header
  std::string comment;
  std::optional<std::uint16_t> thisDisk, directoryDisk, entriesHere, totalEntries;
  std::optional<std::uint32_t> directorySize, directoryOffset;
  std::optional<std::uint16_t> commentLength;
  Bytes directoryPadding;  // bytes after the last central record, inside the directory
  bool zip64Locator = false;
};

// Writes little-endian and keeps only the low 16 bits of `v`.
inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void putBytes(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline void putBytes(Bytes& b, const Bytes& s) { b.insert(b.end(), s.begin(), s.end()); }

// Overwrites four bytes little-endian in place; `at + 4` must not exceed `b.size()`.
inline void patch32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Makes two passes: the first writes local headers and data and records each entry's offset, CRC
// and sizes, and the second writes the central records from them. For example, with no prefix, an
// entry "a" with 3 stored bytes takes 30 + 1 + 3 = 34 bytes, so the next header starts at 34.
inline Bytes build(const Archive& a) {
  Bytes out = a.prefix;
  struct Placed {
    std::uint32_t offset, crc, csize, size;
  };
  std::vector<Placed> placed;
  for (const Entry& e : a.entries) {
    Bytes stored = e.data ? *e.data : (e.method == 8 ? rawDeflate(e.content) : e.content);
    // The CRC always comes from `content`, even when `data` gives the stored bytes.
    const std::uint32_t crc = e.crc.value_or(crcOf(e.content));
    const auto csize = e.compressedSize.value_or(static_cast<std::uint32_t>(stored.size()));
    const auto size = e.size.value_or(static_cast<std::uint32_t>(e.content.size()));
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::string localName = e.localName.value_or(e.name);
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, e.localFlags.value_or(e.flags));
    put16(out, e.localMethod.value_or(e.method));
    // The time is fixed at 0 and the date at 0x21, so the same Archive always builds the same
    // bytes.
    put16(out, 0);
    put16(out, 0x21);
    put32(out, e.localCrc.value_or(crc));
    put32(out, e.localCompressedSize.value_or(csize));
    put32(out, e.localSize.value_or(size));
    put16(out, static_cast<std::uint32_t>(localName.size()));
    put16(out, 0);
    putBytes(out, localName);
    putBytes(out, stored);
    placed.push_back({e.localOffset.value_or(offset), crc, csize, size});
  }
  const auto dirOffset = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const Entry& e = a.entries[i];
    put32(out, 0x02014b50);
    put16(out, e.versionMadeBy);
    put16(out, 20);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, placed[i].crc);
    put32(out, placed[i].csize);
    put32(out, placed[i].size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, static_cast<std::uint32_t>(e.centralExtra.size()));
    put16(out, 0);
    put16(out, e.diskStart);
    put16(out, 0);
    put32(out, e.external);
    put32(out, placed[i].offset);
    putBytes(out, e.name);
    putBytes(out, e.centralExtra);
  }
  putBytes(out, a.directoryPadding);
  // The size includes directoryPadding but not the zip64 locator written after it.
  const auto dirSize = static_cast<std::uint32_t>(out.size() - dirOffset);
  if (a.zip64Locator) {
    // A ZIP64 end-of-directory locator that names disk 0, offset 0 and one disk in total.
    put32(out, 0x07064b50);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 1);
  }
  // Truncated to 16 bits, so 65536 entries would be written as 0.
  const auto count = static_cast<std::uint16_t>(a.entries.size());
  put32(out, 0x06054b50);
  put16(out, a.thisDisk.value_or(0));
  put16(out, a.directoryDisk.value_or(0));
  // When only totalEntries is overridden, this field follows it.
  put16(out, a.entriesHere.value_or(a.totalEntries.value_or(count)));
  put16(out, a.totalEntries.value_or(count));
  put32(out, a.directorySize.value_or(dirSize));
  put32(out, a.directoryOffset.value_or(dirOffset));
  // The length can be set to disagree with the comment bytes actually written.
  put16(out, a.commentLength.value_or(static_cast<std::uint16_t>(a.comment.size())));
  putBytes(out, a.comment);
  return out;
}

}  // namespace ziptest
