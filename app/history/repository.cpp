#include "history/repository.h"

#include <git2.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "base/text.h"
#include "history/stored_objects.h"

namespace fenn::history {

namespace {

// A file refused for its size: the one failure that `show` reports instead of answering nothing.
class TooLarge : public GitFailure {
 public:
  using GitFailure::GitFailure;
};

// libgit2 objects owned for the length of one request.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Repo = Owned<git_repository, git_repository_free>;
using Commit = Owned<git_commit, git_commit_free>;
using Tree = Owned<git_tree, git_tree_free>;
using TreeEntry = Owned<git_tree_entry, git_tree_entry_free>;
using Config = Owned<git_config, git_config_free>;
using Reference = Owned<git_reference, git_reference_free>;
using Object = Owned<git_object, git_object_free>;
using Index = Owned<git_index, git_index_free>;
using Walk = Owned<git_revwalk, git_revwalk_free>;
using Diff = Owned<git_diff, git_diff_free>;
using StatusList = Owned<git_status_list, git_status_list_free>;
using Signature = Owned<git_signature, git_signature_free>;
using Blob = Owned<git_blob, git_blob_free>;

void init_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    git_libgit2_init();
    // Every object read is hashed again: a folder from a stranger may hold a tree stored under
    // its own name, which without this check lists itself and is walked forever.
    git_libgit2_opts(GIT_OPT_ENABLE_STRICT_HASH_VERIFICATION, 1);
  });
}

// The library's own message for the failure it just reported.
[[noreturn]] void fail_library() {
  const git_error* e = git_error_last();
  throw GitFailure(e && e->message ? e->message : "the git library failed without a message");
}

void check(int rc) {
  if (rc < 0) fail_library();
}

std::string text_of(const fs::path& path) { return fenn::path_text(path); }

bool valid_utf8(std::string_view s) { return fenn::utf8_lossy(s) == s; }

std::string oid_text(const git_oid* id) {
  char buf[GIT_OID_HEXSZ + 1];
  git_oid_tostr(buf, sizeof buf, id);
  return buf;
}

// Refuses a repository whose own files include a FIFO, socket or device, or a link to one: the
// library opens its files without waiting flags, so a FIFO in place of an object or of the
// configuration would hold the request's worker thread for good, and every request after it.
void refuse_special_files(fs::path git_dir) {
  // The library names folders with a trailing separator.
  git_dir = git_dir.lexically_normal();
  if (git_dir.filename().empty()) git_dir = git_dir.parent_path();
  std::error_code ec;
  fs::recursive_directory_iterator it(git_dir, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    fs::file_type type = it->symlink_status(type_ec).type();
    if (type == fs::file_type::symlink) type = fs::status(it->path(), type_ec).type();
    bool plain = type == fs::file_type::regular || type == fs::file_type::directory || type == fs::file_type::symlink ||
                 type == fs::file_type::not_found;
    if (plain) continue;
    throw std::runtime_error("the history holds " + text_of(it->path().lexically_relative(git_dir.parent_path())) +
                             ", which is not a file but a FIFO, socket or device; the history does not read it");
  }
}

Repo discover(const fs::path& folder) {
  init_library();
  // Found and checked before it is opened: opening reads the configuration.
  git_buf found = GIT_BUF_INIT;
  if (git_repository_discover(&found, folder.c_str(), 0, nullptr) < 0) return nullptr;
  fs::path git_dir(std::string(found.ptr, found.size));
  git_buf_dispose(&found);
  refuse_special_files(git_dir);
  git_repository* repo = nullptr;
  if (git_repository_open_ext(&repo, folder.c_str(), 0, nullptr) < 0) return nullptr;
  Repo opened(repo);
  fs::path common(git_repository_commondir(repo));
  if (fs::path(common / "").lexically_normal() != fs::path(git_dir / "").lexically_normal())
    refuse_special_files(common);
  return opened;
}

// The repository that holds a book folder, and the folder's place in its work tree.
struct Opened {
  Repo repo;
  std::string prefix;
};

std::optional<std::string> prefix_of(const fs::path& work_tree, const fs::path& real_folder) {
  auto f = real_folder.begin();
  for (const auto& part : work_tree) {
    if (part.empty()) continue;  // the trailing separator the library gives
    if (f == real_folder.end() || *f != part) return std::nullopt;
    ++f;
  }
  std::string prefix;
  for (; f != real_folder.end(); ++f) {
    if (f->empty() || *f == ".") continue;
    if (!prefix.empty()) prefix += '/';
    prefix += text_of(*f);
  }
  return prefix;
}

fs::path work_tree_of(git_repository* repo) {
  fs::path work(git_repository_workdir(repo));
  std::error_code ec;
  fs::path real = fs::canonical(work, ec);
  return ec ? work : real;
}

Opened open(const fs::path& folder) {
  Repo repo = discover(folder);
  if (!repo) throw GitFailure(text_of(folder) + " is not in a git repository");
  if (git_repository_is_bare(repo.get()) || !git_repository_workdir(repo.get()))
    throw GitFailure("the repository has no work tree");
  fs::path work = work_tree_of(repo.get());
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  if (ec) throw GitFailure(text_of(folder) + ": " + ec.message());
  auto prefix = prefix_of(work, real);
  if (!prefix) throw GitFailure(text_of(folder) + " is outside the repository's work tree");
  return {std::move(repo), *prefix};
}

std::optional<git_oid> commit_of(git_repository* repo, std::string_view rev) {
  if (!acceptable_revision(rev)) return std::nullopt;
  git_object* found = nullptr;
  if (git_revparse_single(&found, repo, std::string(rev).c_str()) < 0) return std::nullopt;
  Object object(found);
  git_object* peeled = nullptr;
  if (git_object_peel(&peeled, object.get(), GIT_OBJECT_COMMIT) < 0) return std::nullopt;
  Object commit(peeled);
  return *git_object_id(commit.get());
}

Commit lookup_commit(git_repository* repo, const git_oid& id) {
  git_commit* c = nullptr;
  check(git_commit_lookup(&c, repo, &id));
  return Commit(c);
}

Tree tree_of(git_commit* commit) {
  git_tree* t = nullptr;
  check(git_commit_tree(&t, commit));
  return Tree(t);
}

struct OidHash {
  std::size_t operator()(const git_oid& id) const {
    std::size_t h;
    std::memcpy(&h, id.id, sizeof h);
    return h;
  }
};
struct OidEq {
  bool operator()(const git_oid& a, const git_oid& b) const { return git_oid_equal(&a, &b); }
};

// The object at one repository path in the trees of many versions, as a log asks for it: each tree
// is read as stored and only scanned for the next name, without building the library's list of
// its entries, and what a tree holds at the rest of the path is kept, so a folder shared by many
// versions is read once.
class PathInTrees {
 public:
  PathInTrees(git_repository* repo, const std::string& path)
      : parts_(split(path)), memo_(parts_.size()), objects_(repo) {}
  PathInTrees(const PathInTrees&) = delete;
  PathInTrees& operator=(const PathInTrees&) = delete;

  // The object at the path in the tree `root`, or nothing; throws GitFailure for a tree that
  // cannot be read.
  std::optional<git_oid> at(const git_oid& root) { return below(root, 0); }

 private:
  static std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size() && !path.empty()) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      if (slash > start) out.push_back(path.substr(start, slash - start));
      start = slash + 1;
    }
    return out;
  }

  std::optional<git_oid> below(const git_oid& tree, std::size_t level) {
    if (level == parts_.size()) return tree;
    auto& memo = memo_[level];
    auto known = memo.find(tree);
    if (known != memo.end()) return known->second;
    std::optional<git_oid> found;
    bool is_tree = false;
    if (entry(tree, parts_[level], found, is_tree) && level + 1 < parts_.size())
      found = is_tree ? below(*found, level + 1) : std::nullopt;
    memo.emplace(tree, found);
    return found;
  }

  // Scans the stored tree `tree` for `name`; false when it has no such entry.
  bool entry(const git_oid& tree, const std::string& name, std::optional<git_oid>& id, bool& is_tree) {
    StoredObject object = objects_.read(tree);
    if (object.type() != GIT_OBJECT_TREE) throw GitFailure("a version's tree is not a tree");
    const char* p = object.data();
    const char* end = p + object.size();
    // Each entry: the mode in octal digits, a space, the name, a NUL and the 20 bytes of the id.
    while (p < end) {
      const char* space = static_cast<const char*>(std::memchr(p, ' ', end - p));
      if (!space || space == p) throw GitFailure("a version's tree cannot be read");
      const char* nul = static_cast<const char*>(std::memchr(space + 1, '\0', end - space - 1));
      if (!nul || end - nul - 1 < GIT_OID_RAWSZ) throw GitFailure("a version's tree cannot be read");
      std::string_view entry_name(space + 1, nul - space - 1);
      if (entry_name == name) {
        git_oid oid;
        git_oid_fromraw(&oid, reinterpret_cast<const unsigned char*>(nul + 1));
        id = oid;
        // Folders are stored with mode 40000.
        is_tree = std::string_view(p, space - p) == "40000";
        return true;
      }
      p = nul + 1 + GIT_OID_RAWSZ;
    }
    return false;
  }

  std::vector<std::string> parts_;
  std::vector<std::unordered_map<git_oid, std::optional<git_oid>, OidHash, OidEq>> memo_;
  StoredObjects objects_;
};

std::string mib(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// The trees of one request already found within the limits, with the depth of folders below
// each: the library's walks (status, diffs, reading a tree into an index) build every path from
// the root, so a tree thousands of folders deep costs the square of its depth, and one with
// millions of entries as much memory; both are refused before the library walks them.
class TreeLimits {
 public:
  explicit TreeLimits(git_repository* repo) : repo_(repo) {}

  // Throws GitFailure when the tree `root` is deeper than kMaxTreeDepth or lists more than
  // kMaxTreeEntries entries in folders not met before in this request.
  void check(const git_oid& root) {
    if (height_.count(root)) return;
    std::size_t entries = 0;
    // Each frame is a folder whose sub-folders are being measured; kept on the heap, not the stack.
    struct Frame {
      git_oid id;
      Tree tree;
      std::size_t next = 0;
      std::size_t height = 0;
    };
    std::vector<Frame> stack;
    auto enter = [&](const git_oid& id) {
      if (stack.size() >= kMaxTreeDepth)
        throw GitFailure("a version of the book has folders more than " + std::to_string(kMaxTreeDepth) +
                         " levels deep, more than the history reads");
      git_tree* t = nullptr;
      check_rc(git_tree_lookup(&t, repo_, &id));
      Tree tree(t);
      entries += git_tree_entrycount(tree.get());
      if (entries > kMaxTreeEntries)
        throw GitFailure("a version of the book lists more than " + std::to_string(kMaxTreeEntries) +
                         " files and folders, more than the history reads");
      stack.push_back(Frame{id, std::move(tree)});
    };
    enter(root);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next == git_tree_entrycount(top.tree.get())) {
        std::size_t h = top.height;
        height_[top.id] = h;
        stack.pop_back();
        if (!stack.empty()) stack.back().height = std::max(stack.back().height, h + 1);
        continue;
      }
      const git_tree_entry* e = git_tree_entry_byindex(top.tree.get(), top.next++);
      if (git_tree_entry_type(e) != GIT_OBJECT_TREE) continue;
      const git_oid* id = git_tree_entry_id(e);
      auto known = height_.find(*id);
      if (known != height_.end()) {
        if (stack.size() + known->second >= kMaxTreeDepth)
          throw GitFailure("a version of the book has folders more than " + std::to_string(kMaxTreeDepth) +
                           " levels deep, more than the history reads");
        top.height = std::max(top.height, known->second + 1);
        continue;
      }
      enter(*id);
    }
  }

  void check(git_tree* tree) { check(*git_tree_id(tree)); }

 private:
  static void check_rc(int rc) {
    if (rc < 0) fail_library();
  }
  git_repository* repo_;
  std::unordered_map<git_oid, std::size_t, OidHash, OidEq> height_;
};

// The size of a stored object, read from its header without inflating the object.
std::uint64_t stored_size(git_repository* repo, const git_oid& id) {
  git_odb* db = nullptr;
  check(git_repository_odb(&db, repo));
  Owned<git_odb, git_odb_free> odb(db);
  std::size_t size = 0;
  git_object_t type = GIT_OBJECT_INVALID;
  check(git_odb_read_header(&size, &type, odb.get(), &id));
  return size;
}

bool same(const std::optional<git_oid>& a, const std::optional<git_oid>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || git_oid_equal(&*a, &*b);
}

// The commit HEAD's branch points at: nothing before the first commit or for a HEAD that is not
// a direct reference; the library's message for any other failure.
std::optional<git_oid> head_commit(git_repository* repo) {
  git_reference* r = nullptr;
  int rc = git_repository_head(&r, repo);
  if (rc == GIT_EUNBORNBRANCH || rc == GIT_ENOTFOUND) return std::nullopt;
  check(rc);
  Reference ref(r);
  const git_oid* target = git_reference_target(ref.get());
  if (!target) return std::nullopt;
  return *target;
}

bool has_wildcard(const std::string& path) { return path.find_first_of("*?[\\") != std::string::npos; }

// Library path specifications for literal paths. A path with wildcard characters is left out:
// the library would not match below it as a folder, so such requests filter in a callback.
struct Pathspec {
  std::vector<const char*> items;
  git_strarray array{nullptr, 0};
  explicit Pathspec(const std::vector<std::string>& paths) {
    for (const auto& p : paths) {
      if (p.empty() || has_wildcard(p)) return;  // whole tree, filtered by the callbacks
    }
    for (const auto& p : paths) items.push_back(p.c_str());
    array.strings = const_cast<char**>(items.data());
    array.count = items.size();
  }
};

bool under_any(std::string_view path, const std::vector<std::string>& mapped) {
  for (const auto& m : mapped)
    if (under(path, m)) return true;
  return false;
}

// Diff options that keep only deltas whose path lies under one of `paths`, taken literally.
struct LiteralDiff {
  std::vector<std::string> paths;
  Pathspec spec;
  git_diff_options options;
  explicit LiteralDiff(std::vector<std::string> p) : paths(std::move(p)), spec(paths) {
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.flags |= GIT_DIFF_DISABLE_PATHSPEC_MATCH;
    options.pathspec = spec.array;
    options.notify_cb = [](const git_diff*, const git_diff_delta* delta, const char*, void* payload) -> int {
      auto* self = static_cast<LiteralDiff*>(payload);
      const char* path = delta->new_file.path ? delta->new_file.path : delta->old_file.path;
      return path && under_any(path, self->paths) ? 0 : 1;
    };
    options.payload = this;
  }
  LiteralDiff(const LiteralDiff&) = delete;
};

std::string trimmed(std::string s) {
  auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
  while (!s.empty() && space(s.back())) s.pop_back();
  std::size_t lead = 0;
  while (lead < s.size() && space(s[lead])) ++lead;
  return s.substr(lead);
}

Json commit_info(git_commit* commit) {
  Json info = Json::object();
  const git_oid* id = git_commit_id(commit);
  std::string hash = oid_text(id);
  info["hash"] = hash;
  git_buf buf = GIT_BUF_INIT;
  if (git_object_short_id(&buf, reinterpret_cast<const git_object*>(commit)) == 0 && buf.ptr) {
    info["short"] = std::string(buf.ptr, buf.size);
  } else {
    info["short"] = hash.substr(0, 7);
  }
  git_buf_dispose(&buf);
  const git_signature* author = git_commit_author(commit);
  std::string name = author && author->name ? author->name : "";
  std::string email = author && author->email ? author->email : "";
  info["author"] = valid_utf8(name) ? name : "";
  info["email"] = valid_utf8(email) ? email : "";
  std::string date;
  if (author) {
    int offset = author->when.offset;  // minutes east of UTC
    std::time_t local = static_cast<std::time_t>(author->when.time) + static_cast<std::time_t>(offset) * 60;
    std::tm tm{};
    gmtime_r(&local, &tm);
    int a = offset < 0 ? -offset : offset;
    char out[96];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+', a / 60, a % 60);
    date = out;
  }
  info["date"] = date;
  const char* summary = git_commit_summary(commit);
  std::string subject = summary ? summary : "";
  info["subject"] = valid_utf8(subject) ? subject : "";
  const char* raw_body = git_commit_body(commit);
  std::string body = trimmed(raw_body ? raw_body : "");
  info["body"] = valid_utf8(body) ? body : "";
  return info;
}

// ---- the operations ----

Json work_tree(const fs::path& folder, const GitRequest&) {
  Repo repo = discover(folder);
  if (!repo || git_repository_is_bare(repo.get()) || !git_repository_workdir(repo.get())) return nullptr;
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  if (ec) return nullptr;
  fs::path work = work_tree_of(repo.get());
  if (!prefix_of(work, real)) return nullptr;
  std::string text = text_of(work);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

Json init(const fs::path& folder, const GitRequest&) {
  init_library();
  // The library follows a .git link or a "gitdir:" file and writes the new repository wherever
  // it leads: only a plain folder (or none yet) inside the book is used.
  std::error_code ec;
  auto dot_git = fs::symlink_status(folder / ".git", ec);
  if (!ec && dot_git.type() != fs::file_type::not_found && dot_git.type() != fs::file_type::directory)
    throw GitFailure(text_of(folder / ".git") +
                     " is not a folder, so a repository is not made there: only a folder inside the book is used");
  git_repository* repo = nullptr;
  check(git_repository_init(&repo, folder.c_str(), 0));
  git_repository_free(repo);
  return nullptr;
}

Json identity(const fs::path& folder, const GitRequest&) {
  Repo repo = discover(folder);
  git_config* c = nullptr;
  int rc = repo ? git_repository_config(&c, repo.get()) : git_config_open_default(&c);
  if (rc < 0) return nullptr;
  Config config(c);
  git_buf buf = GIT_BUF_INIT;
  std::string name;
  if (git_config_get_string_buf(&buf, config.get(), "user.name") == 0) name.assign(buf.ptr, buf.size);
  git_buf_dispose(&buf);
  name = trimmed(name);
  if (name.empty()) return nullptr;
  std::string email;
  buf = GIT_BUF_INIT;
  if (git_config_get_string_buf(&buf, config.get(), "user.email") == 0) email.assign(buf.ptr, buf.size);
  git_buf_dispose(&buf);
  Json out = Json::object();
  out["email"] = email;
  out["name"] = name;
  return out;
}

Json set_identity(const fs::path& folder, const GitRequest& request) {
  std::string name = trimmed(request.text("name"));
  std::string email = trimmed(request.text("email"));
  if (name.empty() || name.find_first_of("<>\n") != std::string::npos)
    throw GitFailure("a name is needed, without < > or a line break");
  if (email.empty() || email.find('@') == std::string::npos || email.find_first_of("<>\n ") != std::string::npos)
    throw GitFailure("an email address is needed, such as ada@example.org, without < > or spaces");
  Opened o = open(folder);
  git_config* c = nullptr;
  check(git_repository_config(&c, o.repo.get()));
  Config config(c);
  git_config* l = nullptr;
  check(git_config_open_level(&l, config.get(), GIT_CONFIG_LEVEL_LOCAL));
  Config local(l);
  check(git_config_set_string(local.get(), "user.name", name.c_str()));
  check(git_config_set_string(local.get(), "user.email", email.c_str()));
  return nullptr;
}

Json head(const fs::path& folder, const GitRequest&) {
  Repo repo = discover(folder);
  if (!repo) return nullptr;
  git_reference* r = nullptr;
  if (git_repository_head(&r, repo.get()) < 0) return nullptr;
  Reference ref(r);
  const git_oid* target = git_reference_target(ref.get());
  if (!target) return nullptr;
  return oid_text(target);
}

Json resolve(const fs::path& folder, const GitRequest& request) {
  std::string rev = request.text("rev");
  if (!acceptable_revision(rev)) return nullptr;
  Repo repo = discover(folder);
  if (!repo) return nullptr;
  auto id = commit_of(repo.get(), rev);
  if (!id) return nullptr;
  return oid_text(&*id);
}

std::vector<std::string> mapped(const std::string& prefix, const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(in_repo(prefix, p));
  return out;
}

Json changes(const fs::path& folder, const GitRequest& request) {
  Opened o = open(folder);
  auto paths = mapped(o.prefix, request.texts("paths"));
  if (paths.empty()) paths.push_back(in_repo(o.prefix, "."));
  if (auto head = head_commit(o.repo.get())) {
    Commit commit = lookup_commit(o.repo.get(), *head);
    Tree tree = tree_of(commit.get());
    TreeLimits(o.repo.get()).check(tree.get());
  }
  git_status_options options;
  git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
  options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
  options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;
  git_status_list* l = nullptr;
  check(git_status_list_new(&l, o.repo.get(), &options));
  StatusList list(l);
  Json out = Json::array();
  std::size_t n = git_status_list_entrycount(list.get());
  for (std::size_t i = 0; i < n; ++i) {
    const git_status_entry* e = git_status_byindex(list.get(), i);
    if (e->status == GIT_STATUS_CURRENT || (e->status & GIT_STATUS_IGNORED)) continue;
    const git_diff_delta* d = e->head_to_index ? e->head_to_index : e->index_to_workdir;
    if (!d || !d->old_file.path) continue;
    std::string_view path(d->old_file.path);
    if (!valid_utf8(path) || !under_any(path, paths)) continue;
    out.push_back(std::string(path));
  }
  return out;
}

// Whether `commit` changed something under `path` outside every `except` path, against each
// parent (a root commit against the empty tree).
bool changed_beyond(git_repository* repo, git_commit* commit, const std::string& path,
                    const std::vector<std::string>& except, TreeLimits& limits) {
  Tree tree = tree_of(commit);
  limits.check(tree.get());
  unsigned parents = git_commit_parentcount(commit);
  auto counts = [&](git_tree* old_tree) {
    if (old_tree) limits.check(old_tree);
    LiteralDiff literal({path});
    git_diff* d = nullptr;
    check(git_diff_tree_to_tree(&d, repo, old_tree, tree.get(), &literal.options));
    Diff diff(d);
    std::size_t n = git_diff_num_deltas(diff.get());
    for (std::size_t i = 0; i < n; ++i) {
      const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
      const char* p = delta->new_file.path ? delta->new_file.path : delta->old_file.path;
      if (!p || !under_any(p, except)) return true;
    }
    return false;
  };
  if (parents == 0) return counts(nullptr);
  for (unsigned i = 0; i < parents; ++i) {
    git_commit* pc = nullptr;
    check(git_commit_parent(&pc, commit, i));
    Commit parent(pc);
    Tree parent_tree = tree_of(parent.get());
    if (!counts(parent_tree.get())) return false;
  }
  return true;
}

// Whether a commit's message holds `text`, as written; a message that is not UTF-8 holds nothing.
bool holds(std::string_view message, const std::string& text) {
  return valid_utf8(message) && message.find(text) != std::string_view::npos;
}

// What a walk needs of a commit: its tree, its parents and its message.
struct WalkedCommit {
  git_oid tree;
  std::vector<git_oid> parents;
  std::string message;
};

// The commits of one walk, each read once from its stored bytes: the library's walk has just read
// them into the repository's cache, so a second read costs neither inflating nor hashing, where
// building the library's commit objects for thousands of commits the walk passes over did.
class WalkedCommits {
 public:
  explicit WalkedCommits(git_repository* repo) { check(git_repository_odb(&odb_, repo)); }
  ~WalkedCommits() { git_odb_free(odb_); }
  WalkedCommits(const WalkedCommits&) = delete;
  WalkedCommits& operator=(const WalkedCommits&) = delete;

  // The commit `id`; throws GitFailure when it cannot be read as a commit.
  const WalkedCommit& at(const git_oid& id) {
    auto known = commits_.find(id);
    if (known != commits_.end()) return known->second;
    git_odb_object* raw = nullptr;
    check(git_odb_read(&raw, odb_, &id));
    Owned<git_odb_object, git_odb_object_free> object(raw);
    if (git_odb_object_type(raw) != GIT_OBJECT_COMMIT) throw GitFailure("a version is not a commit");
    std::string_view text(static_cast<const char*>(git_odb_object_data(raw)), git_odb_object_size(raw));
    return commits_.emplace(id, parse(text)).first->second;
  }

 private:
  // The header lines, "tree <id>" first and a "parent <id>" for each parent, up to the first empty
  // line; the message after it, up to a NUL as the library reads it.
  static WalkedCommit parse(std::string_view text) {
    WalkedCommit out{};
    auto id_after = [&](std::string_view line, std::string_view key, git_oid& id) {
      if (line.size() != key.size() + GIT_OID_HEXSZ || line.substr(0, key.size()) != key) return false;
      return git_oid_fromstrn(&id, line.data() + key.size(), GIT_OID_HEXSZ) == 0;
    };
    std::size_t at = 0;
    bool tree = false;
    bool parents = true;  // the parents follow the tree, before any other line
    for (;;) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) {
        at = text.size();
        break;
      }
      std::string_view line = text.substr(at, end - at);
      at = end + 1;
      if (line.empty()) break;
      git_oid id;
      if (!tree) {
        if (!id_after(line, "tree ", id)) throw GitFailure("a version's commit cannot be read");
        out.tree = id;
        tree = true;
      } else if (parents && id_after(line, "parent ", id)) {
        out.parents.push_back(id);
      } else {
        parents = false;
      }
    }
    if (!tree) throw GitFailure("a version's commit cannot be read");
    std::string_view message = text.substr(at);
    out.message = std::string(message.substr(0, message.find('\0')));
    return out;
  }

  git_odb* odb_ = nullptr;
  std::unordered_map<git_oid, WalkedCommit, OidHash, OidEq> commits_;
};

// A log: the commits from `rev` (or HEAD) that changed `path` (outside every `except` path),
// whose message holds `grep`, up to `limit`. With `marks`, the commits whose message holds it are
// listed too, each entry saying whether it changed the path and whether it is marked: a chapter's
// versions and the commits that mark them come from one walk.
Json log(const fs::path& folder, const GitRequest& request) {
  Opened o = open(folder);
  git_repository* repo = o.repo.get();
  std::optional<git_oid> start;
  if (auto rev = request.optional_text("rev")) {
    start = commit_of(repo, *rev);
    if (!start) return Json::array();
  } else {
    start = head_commit(repo);
    if (!start) return Json::array();
  }
  std::optional<std::string> path;
  if (auto p = request.optional_text("path")) path = in_repo(o.prefix, *p);
  auto except = mapped(o.prefix, request.texts("except"));
  auto grep = request.optional_text("grep");
  auto marks = request.optional_text("marks");
  auto limit = request.optional_count("limit");
  // The newest entry of an unfiltered log is its start: a topological walk would read every
  // commit below it first (the version's short id and date after each save ask just this).
  if (!path && !grep && !marks && limit && *limit <= 1) {
    Commit commit = lookup_commit(repo, *start);
    return Json::array({commit_info(commit.get())});
  }

  git_revwalk* w = nullptr;
  check(git_revwalk_new(&w, repo));
  Walk walk(w);
  check(git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME));
  check(git_revwalk_push(walk.get(), &*start));

  // Each commit's object at the path comes from its tree's, kept by tree: a commit is asked once as
  // itself and once for every child that has it as a parent.
  std::optional<PathInTrees> in_trees;
  if (path) in_trees.emplace(repo, *path);
  TreeLimits limits(repo);
  WalkedCommits walked(repo);

  Json out = Json::array();
  git_oid id;
  for (;;) {
    int rc = git_revwalk_next(&id, walk.get());
    if (rc == GIT_ITEROVER) break;
    check(rc);
    const WalkedCommit& commit = walked.at(id);
    if (grep && !holds(commit.message, *grep)) continue;
    bool marked = marks && holds(commit.message, *marks);
    bool changed = true;
    if (path) {
      if (!except.empty()) {
        Commit full = lookup_commit(repo, id);
        changed = changed_beyond(repo, full.get(), *path, except, limits);
      } else if (!commit.parents.empty()) {
        auto here = in_trees->at(commit.tree);
        for (std::size_t i = 0; i < commit.parents.size() && changed; ++i) {
          std::optional<git_oid> there;
          try {
            there = in_trees->at(walked.at(commit.parents[i]).tree);
          } catch (const GitFailure&) {
            continue;  // a parent whose tree cannot be read is passed over
          }
          if (same(here, there)) changed = false;
        }
      } else {
        changed = in_trees->at(commit.tree).has_value();
      }
    }
    if (!changed && !marked) continue;
    Commit full = lookup_commit(repo, id);
    Json info = commit_info(full.get());
    if (marks) {
      info["changed"] = changed;
      info["marked"] = marked;
    }
    out.push_back(std::move(info));
    if (limit && out.size() >= *limit) break;
  }
  return out;
}

Json show_text(const fs::path& folder, const GitRequest& request) {
  auto bytes = show(folder, request.text("rev"), request.text("path"));
  if (!bytes) return nullptr;
  return fenn::utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// What the patch printer answers to stop once the patch is too long.
constexpr int kPatchTooLong = 1;

Json diff(const fs::path& folder, const GitRequest& request) {
  Opened o = open(folder);
  git_repository* repo = o.repo.get();
  std::string from = request.text("from");
  auto from_id = commit_of(repo, from);
  if (!from_id) throw GitFailure("there is no version " + from);
  Commit from_commit = lookup_commit(repo, *from_id);
  Tree from_tree = tree_of(from_commit.get());
  TreeLimits limits(repo);
  limits.check(from_tree.get());
  LiteralDiff literal({in_repo(o.prefix, request.text("path"))});
  // A larger file is compared as binary, from its stored size, without being read.
  literal.options.max_size = static_cast<git_off_t>(kMaxFileBytes);
  git_diff* d = nullptr;
  if (auto to = request.optional_text("to")) {
    auto to_id = commit_of(repo, *to);
    if (!to_id) throw GitFailure("there is no version " + *to);
    Commit to_commit = lookup_commit(repo, *to_id);
    Tree to_tree = tree_of(to_commit.get());
    limits.check(to_tree.get());
    check(git_diff_tree_to_tree(&d, repo, from_tree.get(), to_tree.get(), &literal.options));
  } else {
    check(git_diff_tree_to_workdir_with_index(&d, repo, from_tree.get(), &literal.options));
  }
  Diff changes(d);
  std::string patch;
  int printed = git_diff_print(
      changes.get(), GIT_DIFF_FORMAT_PATCH,
      [](const git_diff_delta*, const git_diff_hunk*, const git_diff_line* line, void* payload) -> int {
        auto* out = static_cast<std::string*>(payload);
        if (out->size() + line->content_len > kMaxPatchBytes) return kPatchTooLong;
        switch (line->origin) {
          case GIT_DIFF_LINE_ADDITION:
            *out += '+';
            break;
          case GIT_DIFF_LINE_DELETION:
            *out += '-';
            break;
          case GIT_DIFF_LINE_CONTEXT:
            *out += ' ';
            break;
          case GIT_DIFF_LINE_FILE_HDR:
          case GIT_DIFF_LINE_HUNK_HDR:
          case GIT_DIFF_LINE_BINARY:
          case GIT_DIFF_LINE_ADD_EOFNL:
          case GIT_DIFF_LINE_DEL_EOFNL:
          case GIT_DIFF_LINE_CONTEXT_EOFNL:
            break;
          default:
            *out += ' ';
            break;
        }
        *out += fenn::utf8_lossy(std::string_view(line->content, line->content_len));
        return 0;
      },
      &patch);
  if (printed == kPatchTooLong)
    throw GitFailure("the changes are longer than " + mib(kMaxPatchBytes) + ", more than the history shows");
  check(printed);
  return patch;
}

Json commit(const fs::path& folder, const GitRequest& request) {
  Opened o = open(folder);
  git_repository* repo = o.repo.get();
  auto paths = mapped(o.prefix, request.texts("paths"));
  std::string message = request.text("message");
  bool allow_empty = request.flag("allowEmpty");
  std::vector<std::string> specs;
  for (const auto& p : paths)
    if (!p.empty()) specs.push_back(p);

  git_index* i = nullptr;
  check(git_repository_index(&i, repo));
  Index index(i);
  // Paths are taken as written: a chapter named a[1].md must not stage a1.md.
  // A file too large to record is refused by name before the library reads it.
  struct Filter {
    const std::vector<std::string>* specs;
    fs::path work;
    std::string too_large;
  } filter{&specs, work_tree_of(repo), {}};
  auto keep = [](const char* path, const char*, void* payload) -> int {
    auto* f = static_cast<Filter*>(payload);
    if (!f->specs->empty() && !under_any(path, *f->specs)) return 1;
    std::error_code ec;
    auto status = fs::symlink_status(f->work / path, ec);
    if (!ec && fs::is_regular_file(status) && fs::file_size(f->work / path, ec) > kMaxFileBytes && !ec) {
      f->too_large = path;
      return GIT_EUSER;
    }
    return 0;
  };
  auto added = [&](int rc) {
    if (rc == GIT_EUSER && !filter.too_large.empty())
      throw GitFailure(filter.too_large + " is larger than " + mib(kMaxFileBytes) +
                       ", more than a version of the book keeps");
    check(rc);
  };
  Pathspec spec(specs);
  added(git_index_add_all(index.get(), &spec.array, GIT_INDEX_ADD_DISABLE_PATHSPEC_MATCH, keep, &filter));
  added(git_index_update_all(index.get(), &spec.array, keep, &filter));
  check(git_index_write(index.get()));

  auto parent_id = head_commit(repo);
  Commit parent;
  if (parent_id) parent = lookup_commit(repo, *parent_id);

  git_index* fresh = nullptr;
  check(git_index_new(&fresh));
  Index next(fresh);
  if (parent) {
    Tree parent_tree = tree_of(parent.get());
    TreeLimits(repo).check(parent_tree.get());
    git_index* old = nullptr;
    check(git_index_new(&old));
    Index before(old);
    check(git_index_read_tree(before.get(), parent_tree.get()));
    std::size_t n = git_index_entrycount(before.get());
    for (std::size_t k = 0; k < n; ++k) {
      const git_index_entry* e = git_index_get_byindex(before.get(), k);
      if (!under_any(e->path, paths)) check(git_index_add(next.get(), e));
    }
  }
  std::size_t n = git_index_entrycount(index.get());
  for (std::size_t k = 0; k < n; ++k) {
    const git_index_entry* e = git_index_get_byindex(index.get(), k);
    if (under_any(e->path, paths)) check(git_index_add(next.get(), e));
  }
  git_oid tree_id;
  check(git_index_write_tree_to(&tree_id, next.get(), repo));
  if (parent && !allow_empty && git_oid_equal(&tree_id, git_commit_tree_id(parent.get())))
    throw GitFailure("there is nothing to save: no file of the book changed since the last version");

  git_signature* s = nullptr;
  if (git_signature_default(&s, repo) < 0)
    throw GitFailure(
        "git has no name for you, so the version could not say who saved it: give your name and email in the editor.");
  Signature signature(s);
  git_tree* t = nullptr;
  check(git_tree_lookup(&t, repo, &tree_id));
  Tree tree(t);
  const git_commit* parents[1] = {parent.get()};
  git_oid made;
  check(git_commit_create(&made, repo, "HEAD", signature.get(), signature.get(), nullptr, message.c_str(), tree.get(),
                          parent ? 1 : 0, parents));
  return oid_text(&made);
}

using OpFn = Json (*)(const fs::path&, const GitRequest&);

struct Operation {
  std::string_view op;
  OpFn run;
};

const Operation kOperations[] = {
    {"workTree", work_tree}, {"init", init},       {"identity", identity}, {"setIdentity", set_identity},
    {"head", head},          {"resolve", resolve}, {"changes", changes},   {"log", log},
    {"show", show_text},     {"diff", diff},       {"commit", commit},
};

}  // namespace

bool acceptable_revision(std::string_view rev) {
  if (rev.empty() || rev.front() == '-') return false;
  for (char c : rev) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("_./~^@{}-").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool under(std::string_view path, std::string_view dir) {
  if (dir.empty() || path == dir) return true;
  return path.size() > dir.size() && path.substr(0, dir.size()) == dir && path[dir.size()] == '/';
}

std::string in_repo(std::string_view prefix, std::string_view path) {
  std::string out(prefix);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") throw GitFailure(std::string(path) + ": a path inside the book folder has no \"..\"");
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> show(const fs::path& folder, std::string_view rev, std::string_view path) {
  try {
    Opened o = open(folder);
    auto id = commit_of(o.repo.get(), rev);
    if (!id) return std::nullopt;
    Commit commit = lookup_commit(o.repo.get(), *id);
    Tree tree = tree_of(commit.get());
    std::string at = in_repo(o.prefix, path);
    if (at.empty()) return std::nullopt;
    git_tree_entry* e = nullptr;
    if (git_tree_entry_bypath(&e, tree.get(), at.c_str()) < 0) return std::nullopt;
    TreeEntry entry(e);
    if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB) return std::nullopt;
    // A blob of zeros packs a thousandfold: its size is read before anything is inflated.
    std::uint64_t size = stored_size(o.repo.get(), *git_tree_entry_id(entry.get()));
    if (size > kMaxFileBytes)
      throw TooLarge(std::string(path) + " is larger than " + mib(kMaxFileBytes) + " at " + std::string(rev) +
                     ", more than the history shows");
    git_blob* b = nullptr;
    if (git_blob_lookup(&b, o.repo.get(), git_tree_entry_id(entry.get())) < 0) return std::nullopt;
    Blob blob(b);
    auto* data = static_cast<const std::uint8_t*>(git_blob_rawcontent(blob.get()));
    return std::vector<std::uint8_t>(data, data + git_blob_rawsize(blob.get()));
  } catch (const TooLarge&) {
    throw;
  } catch (const GitFailure&) {
    return std::nullopt;
  }
}

Json answer(const fs::path& folder, const GitRequest& request) {
  for (const auto& operation : kOperations)
    if (operation.op == request.op) return operation.run(folder, request);
  throw GitFailure("unknown git operation " + request.op);
}

}  // namespace fenn::history
