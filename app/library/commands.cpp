/*
 * Turns shelf operations into JSON-ready replies, with each function forwarding to one Library
 * method. Where the answer is an item, item_json shapes it into key, name and addedAt in that
 * fixed order, since ordered_json keeps insertion order. library_list also adds a size, but only
 * when the package can still be stat'ed as a regular file. library_add computes the key from the
 * body itself. library_add_file turns the caller's path into a canonical one before asking the
 * scope, so a link or relative path is judged by the file it names.
 */
#include "library/commands.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "base/text.h"

namespace fenn::library {

using ojson = nlohmann::ordered_json;

ojson item_json(const LibraryItem& item) {
  ojson j = ojson::object();
  j["key"] = item.key;
  j["name"] = item.name;
  j["addedAt"] = item.added_at;
  return j;
}

// Takes the shelf lock through Library::list, which may also rewrite index.json when the folder
// and the index disagree.
ojson library_list(Library& library) {
  ojson out = ojson::array();
  for (const auto& item : library.list()) {
    ojson j = item_json(item);
    // The size is looked up without the lock, so a book removed in between is listed without a
    // "size" member rather than failing the whole list.
    if (auto size = library.size(item.key)) j["size"] = *size;
    out.push_back(std::move(j));
  }
  return out;
}

FileAnswer library_read(Library& library, const std::string& key) { return library.read(key); }

Bytes library_read_range(Library& library, const std::string& key, std::uint64_t start, std::uint64_t length) {
  return library.read_range(key, start, length);
}

ojson library_add(Library& library, bool body_is_raw, std::span<const std::uint8_t> body,
                  const RequestHeaders& headers) {
  RawFile file = raw_request(body_is_raw, body, headers);
  std::vector<std::string> replaces = replaced_keys(headers);
  // The key is always key_of over the received bytes, never taken from the request, so a book's
  // key matches its content.
  return item_json(library.add_keyed(file.name, file.bytes, key_of(file.bytes), replaces));
}

ojson library_add_file(Library& library, const FileScope& scope, const std::string& path, const std::string& name,
                       const std::string& sha256, const std::vector<std::string>& replaces) {
  // With a null buffer realpath allocates the result, which is freed once copied; a missing file
  // or a broken link fails here with its errno.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) throw std::runtime_error(err(path, errno));
  std::filesystem::path canonical(resolved);
  std::free(resolved);
  // The check runs on the canonical path, so a link inside the handed-over set that points
  // elsewhere is refused and nothing is read.
  if (!scope.allows(canonical))
    throw std::runtime_error(err(canonical, "not a book Fennwold was handed; nothing was added to the library"));
  return item_json(library.add_file(canonical, name, sha256, replaces));
}

ojson library_remove(Library& library, const std::string& key) {
  library.remove(key);
  // Success replies with JSON null; every failure arrives as an exception from Library::remove.
  return nullptr;
}

ojson library_keys(Library& library) {
  ojson out = ojson::object();
  // Builds an object mapping each book id to its remembered signing key, in the map's sorted id
  // order.
  for (const auto& [id, key] : library.keys()) out[id] = key;
  return out;
}

ojson library_remember_key(Library& library, const std::string& book_id, const std::string& key) {
  return library.remember_key(book_id, key);
}

}  // namespace fenn::library
