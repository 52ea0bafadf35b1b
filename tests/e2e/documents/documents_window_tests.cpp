// The help viewer and the print edition's view in the real WebKitGTK window under Xvfb, with the
// built page's style sheets, faces and policy, in the light and the dark scheme, wide and narrow.
// The pages answer through `window.__probe`; each case keeps a screenshot.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../support/page_runner.h"
#include "../support/test_page.h"
#include "base/testing/xvfb.h"
#include "config/context.h"
#include "runtime/web_policy.h"
#include "shell/app.h"

using namespace fenn;
using namespace fenn::shell;
namespace fs = std::filesystem;

namespace {

// The built page (web/dist) with two test pages: the help page is the built index.html with a
// probe beside its own start, the PDF page the built index.html with its script replaced.
std::shared_ptr<e2e::TestPageAssets> page_assets(const fs::path& dist) {
  auto files = e2e::TestPageAssets::folder(dist);
  const std::string index = files["/index.html"];
  files["/help.html"] = std::regex_replace(index, std::regex("</head>"),
                                           R"(<script type="module" src="./assets/help-probe.js"></script></head>)");
  files["/pdf.html"] = std::regex_replace(index, std::regex(R"(<script type="module"[^>]*></script>)"),
                                          R"(<script type="module" src="./assets/pdf-page.js"></script>)");
  files["/assets/help-probe.js"] = fenn::testing::slurp(FENN_DOCUMENTS_HELP_PROBE);
  files["/assets/pdf-page.js"] = fenn::testing::slurp(FENN_DOCUMENTS_PDF_PAGE);
  return std::make_shared<e2e::TestPageAssets>(std::move(files));
}

using e2e::Case;
using e2e::find;
using e2e::Runner;

std::vector<Case> run_cases(std::vector<Case> cases, unsigned seconds) {
  return e2e::run_cases(
      page_assets(fs::path(FENN_SOURCE_DIR) / "web" / "dist"), std::move(cases), seconds, "", [](App& app) {
        app.set_asset_hook(
            [](const std::string& path, HeaderList& headers) { runtime::web_resource_hook(path, headers); });
      });
}

}  // namespace

class DocumentsWindow : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(DocumentsWindow, HelpInBothSchemesWideAndNarrow) {
  fenn::testing::ensure_display();
  auto cases = run_cases(
      {
          {"help-light-wide", "/help.html?help=window", 1100, 820, false},
          {"help-dark-wide", "/help.html?help=window", 1100, 820, true},
          {"help-light-narrow", "/help.html?help=window", 420, 820, false},
          {"help-dark-narrow", "/help.html?help=window", 420, 820, true},
          {"help-find-print", "/help.html?help=window&find=Print", 1100, 820, false},
      },
      90);
  const Json& light = find(cases, "help-light-wide").probe;
  ASSERT_TRUE(light.is_object()) << light.dump();
  EXPECT_EQ(light["title"], "Fennwold Help");
  EXPECT_EQ(light["screen"], "help");
  EXPECT_EQ(light["shown"], "12");
  EXPECT_EQ(light["status"], "");
  EXPECT_EQ(light["product"], "Fennwold");
  EXPECT_TRUE(light["beside"]) << "the topic list is not a column beside the text in a wide window";
  EXPECT_EQ(light["keyBottom"], "3px");
  EXPECT_EQ(light["background"], "rgb(251, 248, 242)");
  EXPECT_EQ(find(cases, "help-dark-wide").probe["background"], "rgb(25, 24, 22)");
  EXPECT_FALSE(find(cases, "help-light-narrow").probe["beside"]) << "a narrow window keeps the topics beside the text";

  // Typing into the search box filters the sections and says how many show.
  const Json& found = find(cases, "help-find-print").probe;
  EXPECT_TRUE(std::regex_match(found["status"].get<std::string>(), std::regex(R"(Showing \d+ sections? of 12\.)")))
      << found.dump();
}

TEST_F(DocumentsWindow, PrintEditionViewInBothSchemes) {
  fenn::testing::ensure_display();
  auto cases = run_cases(
      {
          {"pdf-light-wide", "/pdf.html", 1100, 820, false},
          {"pdf-dark-narrow", "/pdf.html", 420, 820, true},
      },
      60);
  const Json& wide = find(cases, "pdf-light-wide").probe;
  ASSERT_TRUE(wide.is_object()) << wide.dump();
  EXPECT_EQ(wide["title"], "Élan vital: a first course in the physics of living things · Print edition");
  // The engine's PDF viewer shows the page (see the screenshot) without a load event for the frame.
  EXPECT_FALSE(wide["loaded"]) << "the frame now sends its load event: the self-test's pdf-frame check can run";
  EXPECT_EQ(wide["src"], "blob:");
  // The page's policy lets the frame load its blob: address.
  EXPECT_EQ(wide["violations"], Json::array()) << wide.dump();
  // The frame fills the window below the bar.
  EXPECT_EQ(wide["frame"]["bottom"], 820) << wide.dump();
  EXPECT_GE(wide["bar"].get<int>(), 56);
  EXPECT_TRUE(wide["kindShown"]);
  const Json& narrow = find(cases, "pdf-dark-narrow").probe;
  EXPECT_FALSE(narrow["kindShown"]);
  // A long title gives way to the buttons, which stay inside the window.
  EXPECT_LE(narrow["printRight"].get<int>(), 420) << narrow.dump();
}
