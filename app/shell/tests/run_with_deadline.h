// Runs a window test's app for at most a deadline, so a page that never reports fails its test
// instead of hanging the suite.
#pragma once

#include <glib.h>

#include <utility>

#include "shell/app.h"

namespace fenn::testing {

// Runs the app's loop, ended with code 3 when it has not ended within `seconds`.
inline std::pair<int, bool> run_with_deadline(shell::App& app, unsigned seconds) {
  guint timer = g_timeout_add_seconds(
      seconds,
      +[](gpointer a) -> gboolean {
        static_cast<shell::App*>(a)->exit(3);
        return G_SOURCE_CONTINUE;  // removed below, once the loop has ended
      },
      &app);
  auto result = app.run();
  g_source_remove(timer);
  return result;
}

}  // namespace fenn::testing
