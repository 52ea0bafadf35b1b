/*
 * Checks decide_link against a table of link targets, several tried both with and without a new
 * window. Web addresses over http or https, in any letter case, must open outside. The app's own
 * scheme and about:blank must load in place but be refused in a new window. Every other scheme,
 * text with no scheme and the empty string must be refused.
 */
#include <gtest/gtest.h>

#include "shell/link_policy.h"

using fenn::shell::decide_link;
using fenn::shell::LinkDecision;

TEST(LinkPolicy, WebAddressesOpenOutsideOwnPagesLoadTheRestIsRefused) {
  struct Case {
    const char* uri;
    bool new_window;
    LinkDecision expected;
  };
  for (const Case& c : {
           Case{"https://example.org/page", true, LinkDecision::OpenOutside},
           Case{"https://example.org/page", false, LinkDecision::OpenOutside},
           Case{"HTTP://example.org", false, LinkDecision::OpenOutside},
           Case{"fennwold://localhost/index.html#/speed", false, LinkDecision::Load},
           Case{"fennwold://localhost/index.html", true, LinkDecision::Refuse},
           Case{"blob:fennwold://localhost/1234", false, LinkDecision::Load},
           Case{"about:blank", false, LinkDecision::Load},
           Case{"about:blank", true, LinkDecision::Refuse},
           Case{"file:///etc/passwd", false, LinkDecision::Refuse},
           Case{"file:///etc/passwd", true, LinkDecision::Refuse},
           Case{"mailto:someone@example.org", true, LinkDecision::Refuse},
           Case{"javascript:alert(1)", false, LinkDecision::Refuse},
           Case{"ftp://example.org", true, LinkDecision::Refuse},
           Case{"no scheme at all", false, LinkDecision::Refuse},
           Case{"", false, LinkDecision::Refuse},
       }) {
    // The message names the address and marks new-window rows, so a failing row can be told apart
    // from its twin.
    EXPECT_EQ(decide_link(c.uri, c.new_window), c.expected) << c.uri << (c.new_window ? " (new window)" : "");
  }
}
