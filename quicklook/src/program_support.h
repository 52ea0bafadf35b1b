// What the two command-line programs share: reading the input book with a
// clear refusal message, and writing the output so that a failure never
// leaves a partial file behind.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include <cairo.h>

#include "fenn_book.h"

namespace fennql {

// Turns a path or a file:// URI into a local path.
std::string localPath(const std::string& argument);

// Reads the book; on refusal prints "<program>: <input>: <reason>" to stderr
// and answers nothing.
std::optional<FennBook> readBookOrReport(const char* program, const std::string& input);

// A temporary file beside the target, renamed over it when committed and
// removed otherwise.
class OutputFile {
 public:
  explicit OutputFile(const std::string& target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }
  // A cairo write callback over the temporary file.
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length);
  // Flushes and renames; false (with error()) when that fails.
  bool commit();

 private:
  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::string error_;
  bool failed_ = false;
};

}  // namespace fennql
