#include "documents/poppler_library.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace fenn::documents {

namespace {

// Fills the table from the library named by the build (its SONAME); an error message otherwise.
std::string load(PopplerLibrary& lib) {
  void* handle = dlopen(FENN_POPPLER_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return std::string("the PDF library ") + FENN_POPPLER_SONAME +
           " could not be loaded: " + (why ? why : "unknown error");
  }
  // The library stays loaded for the rest of the run: the types it registers cannot be unloaded.
  struct Entry {
    const char* name;
    void** slot;
  };
  const Entry entries[] = {
      {"poppler_document_new_from_bytes", reinterpret_cast<void**>(&lib.document_new_from_bytes)},
      {"poppler_document_get_n_pages", reinterpret_cast<void**>(&lib.document_get_n_pages)},
      {"poppler_document_get_page", reinterpret_cast<void**>(&lib.document_get_page)},
      {"poppler_page_get_size", reinterpret_cast<void**>(&lib.page_get_size)},
      {"poppler_page_render_for_printing", reinterpret_cast<void**>(&lib.page_render_for_printing)},
  };
  for (const auto& [name, slot] : entries) {
    *slot = dlsym(handle, name);
    if (!*slot) return std::string("the PDF library ") + FENN_POPPLER_SONAME + " has no " + name;
  }
  return {};
}

}  // namespace

const PopplerLibrary& poppler_library() {
  static PopplerLibrary lib{};
  static std::string error;
  static std::once_flag once;
  std::call_once(once, [] { error = load(lib); });
  if (!error.empty()) throw std::runtime_error(error);
  return lib;
}

}  // namespace fenn::documents
