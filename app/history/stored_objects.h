// Objects read straight from a repository's object stores, each checked against its name.
#pragma once

#include <cstddef>
#include <memory>

#include <git2.h>

namespace fenn::history {

// The bytes of one object as stored, freed by the store that read them.
class StoredObject {
 public:
  StoredObject(git_object_t type, const char* data, std::size_t size, std::shared_ptr<void> owner)
      : type_(type), data_(data), size_(size), owner_(std::move(owner)) {}
  git_object_t type() const { return type_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  git_object_t type_;
  const char* data_;
  std::size_t size_;
  std::shared_ptr<void> owner_;
};

// Reads a repository's objects for a walk that reads thousands of them once each: from the stores
// the library reads (loose files, packs, in the library's order), every object hashed with the
// system's SHA-1 and refused when its bytes are not those its name was made from, so a tree
// stored under another tree's name is never taken for it. The library's own check of each read
// uses a slower hash; its results are the same.
class StoredObjects {
 public:
  explicit StoredObjects(git_repository* repo);
  ~StoredObjects();
  StoredObjects(const StoredObjects&) = delete;
  StoredObjects& operator=(const StoredObjects&) = delete;

  // The object `id`; throws GitFailure when it cannot be read or its bytes do not hash to `id`
  // ("object hash mismatch").
  StoredObject read(const git_oid& id);

 private:
  git_odb* odb_ = nullptr;
  struct Hasher;
  std::unique_ptr<Hasher> hasher_;
};

}  // namespace fenn::history
