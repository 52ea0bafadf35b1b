// The reader's chapter in the real WebKitGTK window under Xvfb: the built page's style sheets and
// faces with the content renderer, in the light and the dark scheme, wide and narrow. The test
// reads computed styles back from the page, keeps a screenshot of each case, and times how long a
// long chapter takes to reach the screen.
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <librsvg/rsvg.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/page_runner.h"
#include "../support/test_page.h"
#include "base/testing/xvfb.h"
#include "config/context.h"
#include "shell/app.h"

using namespace fenn;
using namespace fenn::shell;
namespace fs = std::filesystem;

namespace {

// The built page (web/dist) as it is embedded, plus the test page: the built index.html with its
// script replaced by the bundled test script, so the style sheet and faces are the shipped ones.
// The formulas' sheet comes with the typesetting module's chunk in the built page; the test page
// links it beside the main sheet.
std::shared_ptr<e2e::TestPageAssets> page_assets(const fs::path& dist) {
  auto files = e2e::TestPageAssets::folder(dist);
  std::string sheets;
  for (const auto& [key, text] : files)
    if (key.ends_with(".css") && text.find(".katex") != std::string::npos)
      sheets += R"(<link rel="stylesheet" href=".)" + key + R"(">)";
  files["/reading.html"] =
      std::regex_replace(files["/index.html"], std::regex(R"(<script type="module"[^>]*></script>)"),
                         sheets + R"(<script type="module" src="./assets/reading-page.js"></script>)");
  files["/assets/reading-page.js"] = fenn::testing::slurp(FENN_READING_PAGE);
  return std::make_shared<e2e::TestPageAssets>(std::move(files));
}

using e2e::Case;
using e2e::find;
using e2e::Runner;

std::vector<Case> run_cases(std::vector<Case> cases, unsigned seconds, std::vector<std::string>* opened = nullptr) {
  return e2e::run_cases(page_assets(fs::path(FENN_SOURCE_DIR) / "web" / "dist"), std::move(cases), seconds,
                        "/reading.html?", [opened](App& app) {
                          app.set_uri_launcher([opened](GtkWindow*, const std::string& uri) {
                            if (opened) opened->push_back(uri);
                          });
                        });
}

}  // namespace

class ReadingWindow : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(ReadingWindow, ChapterStylesInBothSchemesWideAndNarrow) {
  fenn::testing::ensure_display();
  auto cases = run_cases(
      {
          {"chapter-light-wide", "chapter=two", 1280, 900, false},
          {"chapter-dark-wide", "chapter=two", 1280, 900, true},
          {"chapter-light-narrow", "chapter=two", 420, 860, false},
          {"chapter-dark-narrow", "chapter=two", 420, 860, true},
          {"showcase-light-wide", "chapter=showcase", 1280, 1100, false},
          {"showcase-dark-wide", "chapter=showcase", 1280, 1100, true},
          {"showcase-light-narrow", "chapter=showcase", 420, 900, false},
          {"forced-light-on-dark", "chapter=one&theme=light", 1024, 700, true, false},
          {"toggle-at-63rem", "chapter=one", 1008, 700, false, false},
          {"teen-level", "chapter=one&level=teen", 1024, 700, false, false},
          {"adult-level", "chapter=one&level=adult", 1024, 700, false, false},
      },
      90);

  const auto& light = find(cases, "chapter-light-wide").probe;
  ASSERT_FALSE(light.contains("failed")) << light.dump();
  EXPECT_EQ(light["scheme"], "light");
  EXPECT_EQ(light["tokens"]["--fenn-paper"], "#fbf8f2");
  EXPECT_EQ(light["tokens"]["--fenn-ink"], "#1d1b18");
  EXPECT_EQ(light["tokens"]["--fenn-step-4"], "2.441em");
  EXPECT_EQ(light["tokens"]["--fenn-bleed"], "2.25rem");  // from a 62rem viewport
  EXPECT_EQ(light["background"], "rgb(251, 248, 242)");
  EXPECT_TRUE(light["tocShown"]);
  EXPECT_FALSE(light["toggleShown"]);
  EXPECT_EQ(light["mathErrors"], 0);
  EXPECT_GT(light["maths"].get<int>(), 0);
  EXPECT_EQ(light["sheetsById"], 1);
  auto fonts = light["fonts"].dump();
  EXPECT_NE(fonts.find("Literata Variable"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Inter Variable"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("KaTeX_Main"), std::string::npos) << fonts;

  const auto& dark = find(cases, "chapter-dark-wide").probe;
  EXPECT_EQ(dark["scheme"], "dark");
  EXPECT_EQ(dark["tokens"]["--fenn-paper"], "#191816");
  EXPECT_EQ(dark["tokens"]["--fenn-accent"], "#8fb9e6");
  EXPECT_EQ(dark["background"], "rgb(25, 24, 22)");

  const auto& narrow = find(cases, "chapter-light-narrow").probe;
  EXPECT_EQ(narrow["tokens"]["--fenn-bleed"], "0rem");
  EXPECT_FALSE(narrow["tocShown"]);
  EXPECT_TRUE(narrow["toggleShown"]);

  const auto& forced = find(cases, "forced-light-on-dark").probe;
  EXPECT_EQ(forced["scheme"], "dark");
  EXPECT_EQ(forced["tokens"]["--fenn-paper"], "#fbf8f2");

  const auto& toggle = find(cases, "toggle-at-63rem").probe;
  EXPECT_FALSE(toggle["tocShown"]);
  EXPECT_TRUE(toggle["toggleShown"]);

  EXPECT_GE(find(cases, "teen-level").probe["buttonHeight"].get<double>(), 40.0);
  EXPECT_LT(find(cases, "adult-level").probe["buttonHeight"].get<double>(), 40.0);

  for (const auto& c : cases) EXPECT_EQ(c.probe.value("mathErrors", -1), 0) << c.name;
}

TEST_F(ReadingWindow, ExternalLinksOpenInTheBrowserAndNeverNavigateTheWindow) {
  fenn::testing::ensure_display();
  std::vector<std::string> opened;
  Case links{"links", "chapter=showcase&links=1", 1024, 700, false, false};
  links.click_link = true;
  auto cases = run_cases({links}, 30, &opened);
  const auto& probe = cases[0].probe;
  ASSERT_FALSE(probe.contains("failed")) << probe.dump();
  EXPECT_EQ(probe["at"].get<std::string>().rfind("fennwold://localhost/reading.html", 0), 0u) << probe.dump();
  EXPECT_EQ(probe["clicks"], 1) << probe.dump();
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://en.wikipedia.org/wiki/Free_fall", "https://example.org/elsewhere"}));
}

TEST_F(ReadingWindow, QuestionMarkersSitBesideTheColumnAndStack) {
  fenn::testing::ensure_display();
  auto cases =
      run_cases({{"margin-wide", "marks=1", 1280, 800, false}, {"margin-narrow", "marks=1", 420, 800, false}}, 120);
  for (const auto& c : cases) {
    const auto& p = c.probe;
    ASSERT_TRUE(p.contains("markers")) << c.name << " " << p.dump();
    ASSERT_EQ(p["markers"].size(), 2u) << p.dump();
    const auto& first = p["markers"][0];
    const auto& second = p["markers"][1];
    EXPECT_EQ(first["width"].get<double>(), 28.0);
    EXPECT_EQ(second["top"].get<double>() - first["top"].get<double>(), 32.0) << p.dump();
    double paragraph_top = p["paragraph"]["top"].get<double>();
    EXPECT_GE(first["top"].get<double>(), paragraph_top);
    EXPECT_LE(first["top"].get<double>(), paragraph_top + 6.0);
    // The chosen passage is outlined 6 px above it and 10 px to its sides.
    EXPECT_NEAR(p["outline"]["top"].get<double>(), paragraph_top - 6.0, 0.5);
    EXPECT_NEAR(p["outline"]["width"].get<double>(), p["paragraph"]["width"].get<double>() + 20.0, 0.5);
  }
  const auto& wide = find(cases, "margin-wide").probe;
  EXPECT_NEAR(wide["markers"][0]["left"].get<double>(), wide["columnRight"].get<double>() + 12.0, 0.5);
  const auto& narrow = find(cases, "margin-narrow").probe;
  EXPECT_NEAR(narrow["markers"][0]["left"].get<double>(), narrow["columnRight"].get<double>() - 30.0, 0.5);
}

// A passage after blocks that show no passage where they stand (a footnote's definition, a target
// label's empty span, an explore block) keeps its marker beside it, not beside a neighbour.
TEST_F(ReadingWindow, MarkersSitBesideTheirPassagesAfterANoteAndAnExplore) {
  fenn::testing::ensure_display();
  auto cases = run_cases({{"margin-after-light-wide", "marks=after", 1280, 800, false},
                          {"margin-after-dark-narrow", "marks=after", 420, 900, true}},
                         120);
  for (const auto& c : cases) {
    const auto& p = c.probe;
    ASSERT_TRUE(p.contains("markers")) << c.name << " " << p.dump();
    ASSERT_EQ(p["markers"].size(), 2u) << p.dump();
    ASSERT_EQ(p["paragraphs"].size(), 3u) << p.dump();
    std::vector<double> tops = {p["markers"][0]["top"].get<double>(), p["markers"][1]["top"].get<double>()};
    std::sort(tops.begin(), tops.end());
    for (int k = 0; k < 2; ++k) {
      double paragraph_top = p["paragraphs"][k + 1]["top"].get<double>();
      EXPECT_GE(tops[k], paragraph_top) << c.name << " " << p.dump();
      EXPECT_LE(tops[k], paragraph_top + 6.0) << c.name << " " << p.dump();
    }
    // The first questioned passage is outlined whole, from 6 px above its paragraph.
    const auto& questioned = p["paragraphs"][1];
    EXPECT_NEAR(p["outline"]["top"].get<double>(), questioned["top"].get<double>() - 6.0, 0.5) << c.name;
    EXPECT_GE(p["outline"]["height"].get<double>(), questioned["height"].get<double>()) << c.name;
  }
}

TEST_F(ReadingWindow, ReviewAndKnowledgePagesOverASession) {
  fenn::testing::ensure_display();
  auto cases = run_cases(
      {
          {"review-light-wide", "view=review", 1280, 900, false},
          {"review-dark-narrow", "view=review", 420, 860, true},
          {"review-answered-dark-wide", "view=review-answered", 1280, 900, true},
          {"review-done-light-wide", "view=review-done", 1280, 900, false},
          {"review-done-dark-narrow", "view=review-done", 420, 900, true},
          {"know-light-wide", "view=know", 1280, 900, false},
          {"know-dark-wide", "view=know", 1280, 900, true},
          {"know-light-narrow", "view=know", 420, 900, false},
          {"margin-hover-wide", "marks=1&hover=1", 1280, 700, false},
      },
      120);
  for (const auto& c : cases) ASSERT_FALSE(c.probe.is_null()) << c.name;
  EXPECT_EQ(cases[0].probe["review"], "active");
  EXPECT_NE(cases[0].probe["text"].get<std::string>().find("Question 1 of 1"), std::string::npos);
  EXPECT_EQ(cases[2].probe["review"], "active");
  EXPECT_NE(cases[2].probe["text"].get<std::string>().find("You looked at the solution"), std::string::npos);
  EXPECT_EQ(cases[3].probe["review"], "finished");
  EXPECT_NE(cases[3].probe["text"].get<std::string>().find("Needs another look"), std::string::npos);
  EXPECT_EQ(cases[5].probe["know"], 3);
  // The hover "?" stands beside the column at its passage's next marker place: on the questioned
  // paragraph, below its two markers (unless the display's own pointer rests on another passage).
  const auto& hover = cases[8].probe;
  ASSERT_TRUE(hover["hover"].is_object()) << hover.dump();
  EXPECT_NEAR(hover["hover"]["width"].get<double>(), 28, 0.5);
  EXPECT_GE(hover["hover"]["left"].get<double>(), hover["columnRight"].get<double>() + 11.5);
  if (hover["hoverPassage"] == hover["questioned"]) {
    EXPECT_NEAR(hover["hover"]["left"].get<double>(), hover["markers"][0]["left"].get<double>(), 0.5);
    EXPECT_NEAR(hover["hover"]["top"].get<double>(), hover["markers"][0]["top"].get<double>() + 64, 0.5);
  }
}

TEST_F(ReadingWindow, ALongChapterReachesTheScreenQuickly) {
  fenn::testing::ensure_display();
  // The chapter drawn by the renderer, and beside it the anchor: the same finished markup put
  // into the page at once, which times only the browser's own style, layout and paint.
  std::vector<Case> runs;
  const char* extra = std::getenv("FENN_BENCH_QUERY");
  const int rounds = 7;
  for (int i = 0; i < rounds; ++i)
    for (const char* kind : {"1", "anchor"})
      runs.push_back({std::string("bench-") + kind + "-" + std::to_string(i),
                      std::string("bench=") + kind + "&blocks=300&formulas=200" + (extra ? extra : ""), 1280, 900,
                      false, false});
  runs = run_cases(runs, 360);
  std::vector<double> paint, render, framed, anchor;
  for (const auto& r : runs) {
    ASSERT_TRUE(r.probe.contains("firstPaint")) << r.probe.dump();
    EXPECT_EQ(r.probe["blocks"], 300);
    EXPECT_GE(r.probe["maths"].get<int>(), 200);
    if (r.name.find("anchor") != std::string::npos) {
      anchor.push_back(r.probe["firstPaint"].get<double>());
      continue;
    }
    paint.push_back(r.probe["firstPaint"].get<double>());
    render.push_back(r.probe["rendered"].get<double>());
    framed.push_back(r.probe["framed"].get<double>());
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "long chapter (300 blocks, 200 formulas): first paint median %.1f ms (min %.1f, max %.1f); render median %.1f "
      "ms; frame callback median %.1f ms; anchor (the same markup inserted at once) first paint median %.1f ms\n",
      median(paint), *std::min_element(paint.begin(), paint.end()), *std::max_element(paint.begin(), paint.end()),
      median(render), median(framed), median(anchor));
  // A bound far above the target, so a loaded machine does not fail the suite; the figure is printed.
  // Load stretches both figures alike, so the bound grows with the anchor measured in the same run.
  EXPECT_LT(median(paint), std::max(2000.0, 4 * median(anchor)));
}

TEST_F(ReadingWindow, PagingTheLongChapterAndTurningItsPages) {
  fenn::testing::ensure_display();
  // The same 300-block chapter as above, drawn whole and painted: the page layout engine measures
  // every block, breaks the pages and shows the first; beside it, in the same run and interleaved,
  // the anchor: the same blocks laid out at their real size and each box read once. Then page turns.
  std::vector<Case> runs;
  const int rounds = 5;
  for (int i = 0; i < rounds; ++i)
    for (const char* kind : {"pages", "anchor"})
      runs.push_back({std::string("paging-") + kind + "-" + std::to_string(i),
                      std::string("paging=") + kind + "&blocks=300&formulas=200", 1280, 900, false, false});
  runs = run_cases(runs, 360);
  std::vector<double> paginated, painted, turn, turn_painted, measured, anchor_painted;
  for (const auto& r : runs) {
    ASSERT_EQ(r.probe.value("blocks", 0), 300) << r.probe.dump();
    if (r.name.find("anchor") != std::string::npos) {
      measured.push_back(r.probe["measured"].get<double>());
      anchor_painted.push_back(r.probe["painted"].get<double>());
      continue;
    }
    EXPECT_GT(r.probe["pages"].get<int>(), 10) << r.probe.dump();
    EXPECT_EQ(r.probe["shown"].get<int>(), 0) << "ten turns on and ten back end on the first page";
    paginated.push_back(r.probe["paginated"].get<double>());
    painted.push_back(r.probe["painted"].get<double>());
    turn.push_back(r.probe["turn"].get<double>());
    turn_painted.push_back(r.probe["turnPainted"].get<double>());
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "paging the long chapter (300 blocks, %d pages): enable median %.1f ms, to the painted first page %.1f ms; "
      "anchor (every box measured once) %.1f ms, painted %.1f ms; a page turn median %.1f ms, painted %.1f ms\n",
      runs.front().probe.value("pages", 0), median(paginated), median(painted), median(measured),
      median(anchor_painted), median(turn), median(turn_painted));
  // Loose bounds for a loaded machine, growing with the anchor measured in the same run (load
  // stretches both alike); the README keeps the figures.
  EXPECT_LT(median(painted), std::max(2000.0, 4 * median(anchor_painted)));
  EXPECT_LT(median(turn_painted), 500.0);
}

TEST_F(ReadingWindow, AReviewCopyOpensWithItsPanelNearTheCostOfThePlainBook) {
  fenn::testing::ensure_display();
  // The generated book opened with its review record of 500 threads, the panel docked beside the
  // chapter, until painted; beside it, interleaved in the same run, the anchor: the same book
  // opened without its record. Each opening is a fresh page.
  std::vector<Case> runs;
  const int rounds = 7;
  for (int i = 0; i < rounds; ++i)
    for (const char* kind : {"with", "without"})
      runs.push_back({std::string("review-copy-") + kind + "-" + std::to_string(i), std::string("reviewcopy=") + kind,
                      1280, 900, false, false});
  runs = run_cases(runs, 300);
  std::vector<double> reviewed, plain, screen, mounted, panel, panel_render, layout, plain_layout, paint, plain_screen,
      plain_paint;
  std::map<std::string, std::vector<double>> steps;
  for (const auto& r : runs) {
    ASSERT_TRUE(r.probe.contains("firstPaint")) << r.name << ": " << r.probe.dump();
    if (r.name.find("without") != std::string::npos) {
      EXPECT_EQ(r.probe["threads"], 0);
      plain.push_back(r.probe["firstPaint"].get<double>());
      plain_layout.push_back(r.probe["layout"].get<double>());
      plain_screen.push_back(r.probe["screen"].get<double>());
      plain_paint.push_back(r.probe["paint"].get<double>());
      continue;
    }
    // The panel's first paint lists the chapter's first threads, the rest come after it.
    EXPECT_EQ(r.probe["threads"], 8) << r.probe.dump();
    reviewed.push_back(r.probe["firstPaint"].get<double>());
    screen.push_back(r.probe["screen"].get<double>());
    mounted.push_back(r.probe["mounted"].get<double>());
    panel.push_back(r.probe["panel"].get<double>());
    panel_render.push_back(r.probe["panelRender"].get<double>());
    layout.push_back(r.probe["layout"].get<double>());
    paint.push_back(r.probe["paint"].get<double>());
    for (const auto& [step, ms] : r.probe["steps"].items()) steps[step].push_back(ms.get<double>());
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::string alone;
  for (const auto& [step, ms] : steps) alone += " " + step + " " + std::to_string(median(ms)).substr(0, 5);
  std::printf(
      "review copy (500 threads): open to panel painted median %.1f ms; anchor (the book without its record) %.1f ms; "
      "ratio %.2f; parts: reader screen %.1f ms (without the record %.1f ms), mount (record read) %.1f ms, panel %.1f "
      "ms "
      "(its own render %.1f ms), style and layout %.1f ms (without the record %.1f ms), then the frame %.1f ms "
      "(without "
      "the record %.1f ms); steps alone (ms):%s\n",
      median(reviewed), median(plain), median(reviewed) / median(plain), median(screen), median(plain_screen),
      median(mounted), median(panel), median(panel_render), median(layout), median(plain_layout), median(paint),
      median(plain_paint), alone.c_str());
  // A bound far above the target, so a loaded machine does not fail the suite; the figure is printed.
  EXPECT_LT(median(reviewed), std::max(2000.0, 4 * median(plain)));
}

TEST_F(ReadingWindow, AnExerciseIsAnsweredWrongThenRightWithHintAndScratchRows) {
  fenn::testing::ensure_display();
  Case timing{"answering-timing", "answering=1&runs=50", 1280, 900, false, false};
  auto cases = run_cases(
      {
          {"answering-light-wide", "answering=1&shot=passed", 1280, 900, false},
          {"answering-dark-narrow", "answering=1&shot=open", 420, 900, true},
          timing,
      },
      120);
  const auto& passed = find(cases, "answering-light-wide").probe;
  ASSERT_FALSE(passed.contains("failed")) << passed.dump();
  EXPECT_NE(passed["wrong"].get<std::string>().find("\u2717"), std::string::npos) << passed.dump();
  EXPECT_EQ(passed["rows"], (std::vector<std::string>{"d = 100 m", "t = 20 s", "v = d / t"}));
  EXPECT_EQ(passed["saved"], passed["rows"]) << passed.dump();
  EXPECT_EQ(passed["attempts"], (std::vector<std::string>{"fail", "pass"})) << passed.dump();
  EXPECT_EQ(passed["state"], "passed");
  EXPECT_EQ(passed["focused"], "exercise-runner-speed-success");
  const auto& open = find(cases, "answering-dark-narrow").probe;
  ASSERT_FALSE(open.contains("failed")) << open.dump();
  EXPECT_EQ(open["state"], "open");
  // Keypress to the preview painted and submit to the verdict painted, medians of 50 in this
  // window; the bounds are loose for a loaded machine, the README keeps the figures.
  const auto& t = find(cases, "answering-timing").probe;
  ASSERT_FALSE(t.contains("failed")) << t.dump();
  std::printf(
      "answering in the real window, median of %d: keypress to preview painted %.1f ms, submit to "
      "verdict painted %.1f ms\n",
      t["runs"].get<int>(), t["keyToPreview"].get<double>(), t["submitToVerdict"].get<double>());
  EXPECT_LT(t["keyToPreview"].get<double>(), 500);
  EXPECT_LT(t["submitToVerdict"].get<double>(), 1000);
}

namespace {

// A picture's pixels as RGB, with its size.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// The page's PNG as the toolkit's image loader reads it.
Pixels png_pixels(const std::string& base64) {
  gsize length = 0;
  guchar* bytes = g_base64_decode(base64.c_str(), &length);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  gdk_pixbuf_loader_write(loader, bytes, length, nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  g_free(bytes);
  Pixels out;
  if (GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader)) {
    out.width = gdk_pixbuf_get_width(image);
    out.height = gdk_pixbuf_get_height(image);
    const int channels = gdk_pixbuf_get_n_channels(image), stride = gdk_pixbuf_get_rowstride(image);
    const guchar* data = gdk_pixbuf_read_pixels(image);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        for (int c = 0; c < 3; ++c) out.rgb.push_back(data[y * stride + x * channels + c]);
  }
  g_object_unref(loader);
  return out;
}

// The SVG drawn by librsvg over white at the given size; empty when librsvg cannot read it.
Pixels svg_pixels(const std::string& text, int width, int height) {
  Pixels out;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
  if (!handle) return out;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (drawn) {
    out.width = width;
    out.height = height;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = data + y * stride + x * 4;  // B, G, R, unused on this machine's byte order
        out.rgb.insert(out.rgb.end(), {p[2], p[1], p[0]});
      }
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return out;
}

// The share of pixels that are not near white: how much of the picture is drawn.
double inked(const Pixels& p) {
  size_t n = 0;
  for (size_t i = 0; i < p.rgb.size(); i += 3) n += (p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2]) < 3 * 200;
  return p.rgb.empty() ? 0 : static_cast<double>(n) / (p.rgb.size() / 3);
}

// The share of 8 × 8 blocks whose mean colours differ by more than 24 in a channel: two
// renderings of one drawing differ at the edges of shapes and in the text's face, not in blocks.
double blocks_apart(const Pixels& a, const Pixels& b) {
  size_t apart = 0, all = 0;
  for (int by = 0; by + 8 <= a.height; by += 8)
    for (int bx = 0; bx + 8 <= a.width; bx += 8) {
      double sum[2][3] = {};
      for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x)
          for (int c = 0; c < 3; ++c) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3 + c;
            sum[0][c] += a.rgb[i];
            sum[1][c] += b.rgb[i];
          }
      bool far = false;
      for (int c = 0; c < 3; ++c) far = far || std::abs(sum[0][c] - sum[1][c]) / 64 > 24;
      apart += far;
      ++all;
    }
  return all ? static_cast<double>(apart) / all : 1;
}

}  // namespace

TEST_F(ReadingWindow, AFigureSavedAsSvgAndPngDrawsAlikeInASecondRenderer) {
  fenn::testing::ensure_display();
  auto cases = run_cases({{"figure-save", "figures=save", 1280, 900, false, false}}, 120);
  const auto& p = find(cases, "figure-save").probe;
  ASSERT_FALSE(p.contains("failed")) << p.dump();
  EXPECT_EQ(p["svg"]["name"], "walker-s-graph-6-s.svg");
  EXPECT_EQ(p["svg"]["type"], "image/svg+xml");
  EXPECT_EQ(p["png"]["name"], "walker-s-graph-6-s.png");
  EXPECT_EQ(p["png"]["type"], "image/png");
  const std::string svg = p["svg"]["text"].get<std::string>();
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg")) << svg.substr(0, 200);
  EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(svg.find("<title>Walker's graph: 6 s</title>"), std::string::npos);
  // Nothing of the page's own survives: classes, data and ARIA attributes, focus order.
  for (const char* gone : {" class=", " data-", " aria-", " tabindex=", " role="})
    EXPECT_EQ(svg.find(gone), std::string::npos) << gone;

  const Pixels page = png_pixels(p["png"]["base64"].get<std::string>());
  const int width = p["drawn"]["width"].get<int>(), height = p["drawn"]["height"].get<int>();
  // The page draws the PNG at twice the figure's size on screen.
  ASSERT_EQ(page.width, 2 * width);
  ASSERT_EQ(page.height, 2 * height);
  const Pixels other = svg_pixels(svg, page.width, page.height);
  ASSERT_EQ(other.width, page.width) << "librsvg could not read the saved SVG";
  const double ink_page = inked(page), ink_other = inked(other), apart = blocks_apart(page, other);
  std::printf("saved figure %dx%d: drawn %.1f%% (page) and %.1f%% (librsvg), blocks apart %.1f%%\n", page.width,
              page.height, 100 * ink_page, 100 * ink_other, 100 * apart);
  EXPECT_GT(ink_page, 0.01) << "the PNG is blank";
  EXPECT_GT(ink_other, 0.01) << "the SVG draws nothing in librsvg";
  EXPECT_LT(apart, 0.05);
  if (const char* dir = std::getenv("FENN_SCREENSHOT_DIR")) {
    std::ofstream(fs::path(dir) / "figure-saved.svg") << svg;
  }
}

TEST_F(ReadingWindow, DraggingAFigureMarkerPaintsEachMoveInAFrame) {
  fenn::testing::ensure_display();
  // FENN_DRAG_SPLIT=1 also times each move's handlers and the style and layout they leave, apart.
  const char* split = std::getenv("FENN_DRAG_SPLIT");
  const std::string query =
      std::string("figures=drag&runs=200") + (split && std::string(split) == "1" ? "&split=1" : "");
  auto cases = run_cases({{"figure-drag", query, 1280, 900, false, false}}, 180);
  const auto& p = find(cases, "figure-drag").probe;
  ASSERT_FALSE(p.contains("failed")) << p.dump();
  for (const char* kind : {"line", "plane", "plot", "anchor"}) {
    const auto& t = p[kind];
    std::printf(
        "drag, pointer move to frame painted, %s: median %.2f ms, 95th percentile %.2f ms, mean %.2f ms (%d moves)\n",
        kind, t["median"].get<double>(), t["p95"].get<double>(), t["mean"].get<double>(), t["n"].get<int>());
    if (t.contains("handlerMean"))
      std::printf("  of which handlers: mean %.2f ms, 95th percentile %.2f ms; style and layout after: mean %.2f ms\n",
                  t["handlerMean"].get<double>(), t["handlerP95"].get<double>(), t["layoutMean"].get<double>());
  }
  // The drags really moved the markers.
  EXPECT_TRUE(p["lineAt"].is_number()) << p.dump();
  EXPECT_TRUE(p["planeAt"].is_object()) << p.dump();
  EXPECT_TRUE(p["plotAt"].is_number()) << p.dump();
  // A bound for a hang or a drag that redraws far more than it should, with room for a loaded
  // machine: the README keeps the figures against the 16.7 ms frame.
  const double anchor = p["anchor"]["p95"].get<double>();
  EXPECT_LT(p["line"]["p95"].get<double>(), std::max(100.0, 8 * anchor));
  EXPECT_LT(p["plane"]["p95"].get<double>(), std::max(100.0, 8 * anchor));
  EXPECT_LT(p["plot"]["p95"].get<double>(), std::max(100.0, 8 * anchor));
}
