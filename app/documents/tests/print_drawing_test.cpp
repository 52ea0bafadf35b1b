#include "documents/print_drawing.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <regex>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "documents/tests/test_pdf.h"

namespace fenn::documents::print_edition {
namespace {

namespace fs = std::filesystem;
using fenn::testing::slurp;
using fenn::testing::TempDir;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

struct FitCase {
  const char* what;
  double page_w, page_h, area_w, area_h;
  double scale, x, y;
};

class Fits : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fits, ShrinkToFitNeverGrowAndCentre) {
  const FitCase& c = GetParam();
  Fit f = fit(c.page_w, c.page_h, c.area_w, c.area_h);
  EXPECT_NEAR(f.scale, c.scale, 1e-9) << c.what;
  EXPECT_NEAR(f.x, c.x, 1e-9) << c.what;
  EXPECT_NEAR(f.y, c.y, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Fits,
    ::testing::Values(FitCase{"the same size", 500, 700, 500, 700, 1, 0, 0},
                      FitCase{"a small page keeps its size, centred", 298, 420, 523, 770, 1, 112.5, 175},
                      FitCase{"too wide: the width decides", 1000, 500, 500, 700, 0.5, 0, 225},
                      FitCase{"too high: the height decides", 400, 1400, 500, 700, 0.5, 150, 0},
                      FitCase{"both too large: the tighter side decides", 1000, 1000, 500, 800, 0.5, 0, 150},
                      FitCase{"an empty page is drawn as it is", 0, 0, 500, 700, 1, 250, 350}));

TEST(Turns, WhenThePageAndThePaperDiffer) {
  EXPECT_FALSE(turns(595, 842, 595, 842));
  EXPECT_TRUE(turns(792, 612, 595, 842));
  EXPECT_TRUE(turns(595, 842, 842, 595));
  EXPECT_FALSE(turns(842, 595, 842, 595));
  // A square page counts as upright.
  EXPECT_FALSE(turns(500, 500, 595, 842));
}

TEST(Document, RefusesWhatIsNoReadablePdfWithItsSentence) {
  std::string garbage = "%PDF-1.7\nthis is no PDF at all";
  try {
    Document doc({reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()});
    FAIL() << "a broken PDF was read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), kUnreadable);
  }
}

class Export : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fenn::testing::ensure_display();
    gtk_init(nullptr, nullptr);
  }
  static void TearDownTestSuite() { fenn::testing::stop_xvfbs(); }
};

TEST_F(Export, KeepsEveryPageAndItsTextTurningLandscapePages) {
  TempDir tmp;
  fs::path in = tmp / "edition.pdf", out = tmp / "printed.pdf";
  fenn::testing::write_test_pdf(in, {{595.276, 841.89, "First page on A4"},
                                     {792, 612, "Second page on Letter landscape"},
                                     {297.638, 419.528, "Third page on A6"}});
  std::string bytes = slurp(in);
  auto doc = std::make_shared<Document>(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_EQ(doc->pages(), 3);
  export_pdf(doc, "edition.pdf", out);

  std::string info = run("pdfinfo -f 1 -l 3 '" + out.string() + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  // Each printed page is a sheet of the default paper, turned for the landscape page.
  std::regex size_line(R"(Page +(\d) size: +([\d.]+) x ([\d.]+) pts)");
  std::vector<std::pair<double, double>> sizes;
  for (std::sregex_iterator it(info.begin(), info.end(), size_line), end; it != end; ++it)
    sizes.emplace_back(std::stod((*it)[2]), std::stod((*it)[3]));
  ASSERT_EQ(sizes.size(), 3u) << info;
  EXPECT_LT(sizes[0].first, sizes[0].second);
  EXPECT_GT(sizes[1].first, sizes[1].second);
  EXPECT_LT(sizes[2].first, sizes[2].second);

  std::string text = run("pdftotext -layout '" + out.string() + "' -");
  for (const char* line : {"First page on A4", "Second page on Letter landscape", "Third page on A6"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing from:\n" << text;

  // Where the text went tells the scale: pdftotext's boxes give each word's height, which stays
  // 14 pt-ish on the A6 page (never grown) and shrinks on the A4 page (larger than the printable area).
  std::string boxes = run("pdftotext -bbox '" + out.string() + "' -");
  std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(First|Third)</word>)re");
  std::map<std::string, double> heights;
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it)
    heights[(*it)[5]] = std::stod((*it)[4]) - std::stod((*it)[2]);
  ASSERT_EQ(heights.size(), 2u) << boxes;
  EXPECT_LT(heights["First"], heights["Third"] * 0.99);
}

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

TEST_F(Export, ASlowPageIsDrawnWhileTheMainLoopKeepsAnswering) {
  // Forms drawing each other, deep enough that printing the one page takes a while (the trial
  // lets a page take seconds), found on this machine as it is now.
  TempDir tmp;
  std::shared_ptr<Document> doc;
  double printing = 0;
  for (int levels = 12; levels <= 26 && printing < 600; ++levels) {
    const std::string pdf = fenn::testing::form_bomb(levels);
    doc = std::make_shared<Document>(std::span(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()));
    const auto start = Clock::now();
    export_pdf(doc, "edition.pdf", tmp / "printed.pdf");
    printing = ms_since(start);
  }
  ASSERT_GE(printing, 600) << "no page slow enough to tell";

  // A timer stands for the other windows' work: while the page is drawn it must keep firing.
  struct Ticks {
    Clock::time_point last = Clock::now();
    double longest = 0;
    int count = 0;
  } ticks;
  guint timer = g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        auto* t = static_cast<Ticks*>(data);
        t->longest = std::max(t->longest, ms_since(t->last));
        t->last = Clock::now();
        ++t->count;
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  const auto start = Clock::now();
  ticks.last = start;
  export_pdf(doc, "edition.pdf", tmp / "printed.pdf");
  const double again = ms_since(start);
  g_source_remove(timer);
  std::printf("printed in %.0f ms, then in %.0f ms: the loop's longest wait %.0f ms over %d ticks\n", printing, again,
              ticks.longest, ticks.count);
  // Drawn on the main loop, the loop would wait about as long as the print takes. What is left is
  // the toolkit finishing the page it was handed (writing its drawing out), a quarter of it here.
  EXPECT_LT(ticks.longest, std::min(printing, again) / 2);
  EXPECT_NE(run("pdfinfo '" + (tmp / "printed.pdf").string() + "'").find("Pages:           1"), std::string::npos);
}

}  // namespace
}  // namespace fenn::documents::print_edition
