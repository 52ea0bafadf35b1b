// The one error both file-manager programs raise: a refused package, carried
// as a single English sentence that the programs print as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace fennql {

class FennPackageError : public std::runtime_error {
 public:
  explicit FennPackageError(const std::string& description) : std::runtime_error(description) {}
  std::string description() const { return what(); }
};

}  // namespace fennql
