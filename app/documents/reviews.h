#pragma once
// The review drafts' place: the folder the drafts are kept in, with its in-process lock.
#include <filesystem>
#include <mutex>

namespace fenn::documents {

struct Reviews {
  explicit Reviews(std::filesystem::path folder) : folder(std::move(folder)) {}
  std::filesystem::path folder;
  std::mutex lock;
};

}  // namespace fenn::documents
