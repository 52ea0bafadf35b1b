#pragma once
// The PDF library, loaded the first time a print edition is read instead of with the program:
// it and what it brings along (NSS, the image codecs) would add some 10 ms of symbol binding to
// every start, for a feature most runs never use.
#include <poppler.h>

namespace fenn::documents {

// The few functions of the PDF library the print edition uses.
struct PopplerLibrary {
  decltype(&poppler_document_new_from_bytes) document_new_from_bytes;
  decltype(&poppler_document_get_n_pages) document_get_n_pages;
  decltype(&poppler_document_get_page) document_get_page;
  decltype(&poppler_page_get_size) page_get_size;
  decltype(&poppler_page_render_for_printing) page_render_for_printing;
};

// The library, loaded on the first call (from any thread); throws std::runtime_error naming the
// library when it cannot be loaded.
const PopplerLibrary& poppler_library();

}  // namespace fenn::documents
