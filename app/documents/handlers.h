// The review draft commands as the dispatcher calls them, the drafts bound in where they are
// registered.
#pragma once

#include "documents/reviews.h"
#include "shell/ipc.h"

namespace fenn::documents {

shell::Answer review_draft_read_command(Reviews& reviews, shell::Call& call);   // review_draft_read {key}
shell::Answer review_draft_write_command(Reviews& reviews, shell::Call& call);  // review_draft_write {key, text}

}  // namespace fenn::documents
