#include "history/stored_objects.h"

#include <git2/sys/odb_backend.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "history/repository.h"

namespace fenn::history {

struct StoredObjects::Hasher {
  // Fetched once: looking the digest up by name for every object cost a tenth of a walk.
  EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~Hasher() {
    EVP_MD_CTX_free(context);
    EVP_MD_free(sha1);
  }

  // Whether `data` is the object `id` of `type`: Git names an object by the SHA-1 of
  // "<type> <size>\0" and its bytes.
  bool names(const git_oid& id, git_object_t type, const char* data, std::size_t size) {
    char header[64];
    int length = std::snprintf(header, sizeof header, "%s %zu", git_object_type2string(type), size);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (!sha1 || !context || length < 0 || EVP_DigestInit_ex(context, sha1, nullptr) != 1 ||
        EVP_DigestUpdate(context, header, static_cast<std::size_t>(length) + 1) != 1 ||
        EVP_DigestUpdate(context, data, size) != 1 || EVP_DigestFinal_ex(context, digest, &digest_size) != 1)
      throw GitFailure("an object of the history could not be hashed");
    return digest_size == GIT_OID_RAWSZ && std::memcmp(digest, id.id, GIT_OID_RAWSZ) == 0;
  }
};

namespace {

[[noreturn]] void fail_library() {
  const git_error* e = git_error_last();
  throw GitFailure(e && e->message ? e->message : "the git library failed without a message");
}

std::string oid_text(const git_oid& id) {
  char buf[GIT_OID_HEXSZ + 1];
  git_oid_tostr(buf, sizeof buf, &id);
  return buf;
}

}  // namespace

StoredObjects::StoredObjects(git_repository* repo) : hasher_(std::make_unique<Hasher>()) {
  if (git_repository_odb(&odb_, repo) < 0) fail_library();
}

StoredObjects::~StoredObjects() { git_odb_free(odb_); }

StoredObject StoredObjects::read(const git_oid& id) {
  // The stores in the order the library asks them; the first that has the object answers.
  for (std::size_t i = 0, n = git_odb_num_backends(odb_); i < n; ++i) {
    git_odb_backend* store = nullptr;
    if (git_odb_get_backend(&store, odb_, i) < 0 || !store->read) continue;
    void* data = nullptr;
    std::size_t size = 0;
    git_object_t stored_type = GIT_OBJECT_INVALID;
    int rc = store->read(&data, &size, &stored_type, store, &id);
    if (rc == GIT_ENOTFOUND || rc == GIT_PASSTHROUGH) continue;
    if (rc < 0) fail_library();
    std::shared_ptr<void> owner(data, [store](void* p) { git_odb_backend_data_free(store, p); });
    const char* bytes = static_cast<const char*>(data);
    if (!hasher_->names(id, stored_type, bytes, size))
      throw GitFailure("object hash mismatch - the object stored as " + oid_text(id) + " has other bytes");
    return StoredObject(stored_type, bytes, size, std::move(owner));
  }
  // Not in a store as such (the empty tree, or a pack written since the stores were listed): the
  // library's own read finds it and checks it.
  git_odb_object* raw = nullptr;
  if (git_odb_read(&raw, odb_, &id) < 0) fail_library();
  std::shared_ptr<void> owner(raw, [](void* p) { git_odb_object_free(static_cast<git_odb_object*>(p)); });
  return StoredObject(git_odb_object_type(raw), static_cast<const char*>(git_odb_object_data(raw)),
                      git_odb_object_size(raw), std::move(owner));
}

}  // namespace fenn::history
