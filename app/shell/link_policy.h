// What happens when a page follows a link or asks for a new window: pages on the app's own
// scheme load in place, web addresses open in the desktop's browser (a window with command
// rights must never show another site), and everything else is refused.
#pragma once

#include <string_view>

namespace fenn::shell {

enum class LinkDecision {
  Load,         // let the web view load it in place
  OpenOutside,  // show it in the desktop's browser instead
  Refuse,       // do nothing
};

// The decision for a navigation to `uri`, in the same window or (`new_window`) in a new one.
LinkDecision decide_link(std::string_view uri, bool new_window);

}  // namespace fenn::shell
