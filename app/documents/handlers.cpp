/*
 * Two command handlers for review drafts stored by key: read answers the draft text, or JSON null
 * when none is stored, and write stores the text and answers null.
 */
#include "documents/handlers.h"

namespace fenn::documents {

shell::Answer review_draft_read_command(Reviews& reviews, shell::Call& call) {
  std::string key = call.string("key");
  std::optional<std::string> text = reviews.read(key);
  if (!text) return Json(nullptr);
  return Json(std::move(*text));
}

shell::Answer review_draft_write_command(Reviews& reviews, shell::Call& call) {
  std::string key = call.string("key");
  std::string text = call.string("text");
  reviews.write(key, text);
  return Json(nullptr);
}

}  // namespace fenn::documents
