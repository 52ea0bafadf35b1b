#pragma once
// When a window's web process goes away: why it went, the words the log uses for that, and the
// guard that lets a page come back on its own only while it is not dying over and over.
#include <chrono>
#include <deque>
#include <functional>
#include <string_view>

typedef struct _GtkWindow GtkWindow;

namespace fenn::shell {

// Why a window's web process went away.
enum class WebProcessEnd { Crashed, MemoryLimit, TerminatedByProgram };

// The reason as a sentence's end after "it " ("crashed", "exceeded its memory limit", ...).
std::string_view web_process_end_text(WebProcessEnd why);

// A page comes back on its own at most this many times within kAutoReloadSpan.
inline constexpr int kAutoReloads = 2;
// The span over which a window's automatic reloads are counted.
inline constexpr std::chrono::seconds kAutoReloadSpan{60};

// The recent ends of one window's web process, to tell a one-off from a page that keeps dying.
class ReloadGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // Records an end at `now`; answers whether the page may come back on its own.
  bool may_reload(Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;  // the automatic reloads within the span, oldest first
};

// Tells the learner that a window's page keeps stopping and offers to reload it (the default) or
// to close the window; `answer` gets true for a reload. The question is not modal to the app.
void ask_after_repeated_ends(GtkWindow* parent, WebProcessEnd why, std::function<void(bool reload)> answer);

}  // namespace fenn::shell
