/*
 * Shared plumbing for the two command-line programs. Arguments become local paths, and a failed
 * book read becomes one stderr line. Output goes through OutputFile: cairo hands bytes to a
 * temporary file beside the target, commit() renames that file over the target, and destruction
 * without a successful commit unlinks it. The target is therefore either left as it was or fully
 * replaced.
 */
#include "program_support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fennql {

std::string localPath(const std::string& argument) {
  // Accepts a plain path or a URI. When a URI has no local path, g_file_get_path gives null and
  // the argument comes back unchanged.
  GFile* file = g_file_new_for_commandline_arg(argument.c_str());
  char* path = g_file_get_path(file);
  std::string result = path ? path : argument;
  g_free(path);
  g_object_unref(file);
  return result;
}

std::optional<FennBook> readBookOrReport(const char* program, const std::string& input) {
  try {
    // FennPackageError must be caught before std::exception because it derives from
    // std::runtime_error. A std::system_error prints only its code's message, not its what() text.
    return FennBook::readFile(localPath(input));
  } catch (const FennPackageError& e) {
    std::cerr << program << ": " << input << ": " << e.what() << "\n";
  } catch (const std::system_error& e) {
    std::cerr << program << ": " << input << ": " << e.code().message() << "\n";
  } catch (const std::exception& e) {
    std::cerr << program << ": " << input << ": " << e.what() << "\n";
  }
  return std::nullopt;
}

OutputFile::OutputFile(const std::string& target) : target_(target) {
  // mkstemp rewrites the six X's in place. Keeping the temporary in the target's directory keeps
  // the later rename on one file system.
  std::string pattern = target + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error_ = std::strerror(errno);
    return;
  }
  temp_ = pattern;
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    error_ = std::strerror(errno);
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

cairo_status_t OutputFile::write(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<OutputFile*>(closure);
  // Only the first error text is kept. failed_ makes commit() refuse even if cairo carries on
  // after a failed write.
  if (!self->file_ || std::fwrite(data, 1, length, self->file_) != length) {
    self->failed_ = true;
    if (self->error_.empty()) self->error_ = std::strerror(errno);
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

bool OutputFile::commit() {
  if (!file_) return false;
  // The data is flushed and synced before the rename, so the name never points at a file still
  // waiting on buffered bytes.
  const bool flushed = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
  if (!flushed && error_.empty()) error_ = std::strerror(errno);
  std::fclose(file_);
  file_ = nullptr;
  if (failed_ || !flushed) return false;
  // Thumbnails are read by other users' file managers through the cache;
  // keep the usual permissions rather than mkstemp's private ones.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp_.c_str(), 0666 & ~mask);
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace fennql
