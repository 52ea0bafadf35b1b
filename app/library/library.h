// The shelf: one folder of book packages, each stored under the SHA-256 of its
// bytes, with an index of display names and a file of remembered signing keys.
// Nothing lives in memory between calls but the in-process lock: every
// operation reads the folder afresh and repairs what it finds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_body.h"

namespace fenn::library {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint64_t kMaxRange = 16777216;  // bytes one range read may return
inline constexpr std::size_t kMaxNameChars = 255;

struct LibraryItem {
  std::string key;
  std::string name;
  std::uint64_t added_at = 0;  // milliseconds since the UNIX epoch
  bool operator==(const LibraryItem&) const = default;
};

// The lowercase hexadecimal SHA-256 of the bytes.
std::string key_of(std::span<const std::uint8_t> bytes);
// Exactly 64 characters of [0-9a-f].
bool is_key(std::string_view text);
// The display name made from a file name or path.
std::string clean_name(std::string_view name);

struct StarterBook {
  std::string name;            // the entry's "file" text
  std::filesystem::path path;  // the starter folder joined with it
};

// What stock_starter did.
struct StockResult {
  enum class Kind { NothingToStock, AlreadyStocked, ShelfHeldBooks, Stocked };
  Kind kind = Kind::NothingToStock;
  std::vector<LibraryItem> added;     // Stocked
  std::vector<std::string> problems;  // Stocked
};

class Library {
 public:
  // The folder need not exist; nothing is read or created here.
  explicit Library(std::filesystem::path folder);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // Held while the shelf changes: the in-process lock, then an exclusive lock
  // on the folder's ".lock" file. Released in the opposite order.
  class Locked {
   public:
    Locked(Locked&& other) noexcept;
    Locked& operator=(Locked&&) = delete;
    ~Locked();

   private:
    friend class Library;
    Locked(std::unique_lock<std::mutex> guard, int fd) : guard_(std::move(guard)), fd_(fd) {}
    std::unique_lock<std::mutex> guard_;
    int fd_ = -1;
  };

  // Every method below throws std::runtime_error whose what() is the sentence
  // the learner or the front end sees.
  Locked lock();
  std::vector<LibraryItem> load(const Locked&);  // repairs the folder; caller holds the lock
  void save(const Locked&, const std::vector<LibraryItem>& items);
  std::vector<LibraryItem> list();
  std::optional<std::uint64_t> size(std::string_view key) const;
  // The book's package, open to be handed over whole (its bytes checked against the key first).
  FileAnswer read(std::string_view key) const;
  Bytes read_range(std::string_view key, std::uint64_t start, std::uint64_t length) const;
  LibraryItem add_file(const std::filesystem::path& path, std::string_view name, std::string_view sha256,
                       const std::vector<std::string>& replaces);
  LibraryItem add_keyed(std::string_view name, std::span<const std::uint8_t> bytes, const std::string& key,
                        const std::vector<std::string>& replaces);
  LibraryItem add_locked(const Locked&, std::vector<LibraryItem>& items, std::string_view name,
                         std::span<const std::uint8_t> bytes, const std::string& key, std::uint64_t now);
  void remove(std::string_view key);
  std::map<std::string, std::string> keys();
  std::map<std::string, std::string> load_keys(const Locked&);
  std::string remember_key(std::string_view book_id, std::string_view key);
  StockResult stock_starter(const std::vector<StarterBook>& books);

  std::filesystem::path package_path(std::string_view key) const;

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
};

// The starter books listed in "books.json" of the resource folder.
std::vector<StarterBook> starter_books(const std::filesystem::path& folder);
bool plain_fenn_name(std::string_view name);

// Puts the program's starter books on an empty shelf on the first launch.
// `resource_folder` is the program's resource folder (none: nothing happens).
// Reports on `err` and never fails.
void stock_starter_shelf(Library& library, const std::optional<std::filesystem::path>& resource_folder,
                         std::ostream& err);
void stock_starter_shelf(Library& library, const std::optional<std::filesystem::path>& resource_folder);

std::uint64_t now_ms();

}  // namespace fenn::library
