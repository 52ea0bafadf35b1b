// The environment the history tests run git and libgit2 in, set once before any test.
#pragma once

#include <stdlib.h>

#include "base/testing/temp_dir.h"

namespace fenn::history::testing {

// git and libgit2 both see an empty home: no one's global identity or settings leak in. The
// git program gets its identity from the environment, which libgit2 does not read.
inline const fenn::testing::TempDir& home() {
  static fenn::testing::TempDir dir;
  return dir;
}
inline const int environment_ready = [] {
  ::setenv("HOME", home().path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home().path() / "config").c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("GIT_AUTHOR_NAME", "Ada Lovelace", 1);
  ::setenv("GIT_AUTHOR_EMAIL", "ada@example.org", 1);
  ::setenv("GIT_COMMITTER_NAME", "Ada Lovelace", 1);
  ::setenv("GIT_COMMITTER_EMAIL", "ada@example.org", 1);
  return 0;
}();

}  // namespace fenn::history::testing
