// The trial print over hostile print editions made here, each beside a plain one of about its
// size: the hostile ones end in a refusal at the trial's limits, the plain ones are drawn.
#include "documents/print_trial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "documents/tests/test_pdf.h"

namespace fenn::documents::print_edition {
namespace {

using fenn::testing::form_bomb;
using fenn::testing::one_page;
using fenn::testing::slurp;
using fenn::testing::stream;
using fenn::testing::TempDir;

// Millions of state saves never restored.
std::string save_bomb(std::size_t saves) {
  std::string content;
  content.reserve(saves * 2);
  for (std::size_t i = 0; i < saves; ++i) content += "q\n";
  return one_page(content, "<< >>");
}

// One `side` × `side` one-bit image, run-length encoded: each two bytes stand for 128.
std::string huge_image(std::size_t side) {
  std::size_t raw = (side + 7) / 8 * side;
  std::string data;
  data.reserve(raw / 64 + 4);
  for (std::size_t left = raw; left > 0;) {
    std::size_t n = left < 128 ? left : 128;
    data += static_cast<char>(257 - n);
    data += static_cast<char>(0x55);
    left -= n;
  }
  data += static_cast<char>(128);
  std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                     std::to_string(side) + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /RunLengthDecode";
  return one_page("q 612 0 0 792 0 0 cm /I5 Do Q", "<< /XObject << /I5 5 0 R >> >>", {stream(dict, data)});
}

// A plain page of `lines` lines of text: as large as a hostile file, drawn at once.
std::string plain_text(std::size_t lines) {
  std::string content = "BT /F1 10 Tf 36 760 Td 12 TL\n";
  for (std::size_t i = 0; i < lines; ++i) content += "(a line of the print edition) '\n";
  content += "ET";
  return one_page(content, "<< /Font << /F1 5 0 R >> >>", {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

struct Outcome {
  bool drawn;
  double seconds;
};

Outcome trial(const std::string& pdf, const TrialLimits& limits = {}) {
  auto start = std::chrono::steady_clock::now();
  bool drawn = trial_print(bytes_of(pdf), FENN_PRINT_TRIAL_BUILT, limits);
  return {drawn, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

TEST(PrintTrial, HostilePrintEditionsAreRefusedAtTheLimitsAndPlainOnesDrawn) {
  struct Case {
    const char* what;
    std::string pdf;
    bool drawn;
  };
  TempDir tmp;
  fenn::testing::write_test_pdf(tmp / "plain.pdf", {{612, 792, "one"}, {792, 612, "two"}, {300, 400, "three"}});
  const Case cases[] = {
      {"forms drawing each other twice, 40 deep", form_bomb(40), false},
      {"forms drawing each other twice, 64 deep", form_bomb(64), false},
      {"forms twice, 6 deep: 64 draws", form_bomb(6), true},
      {"three million state saves", save_bomb(3000000), false},
      {"a plain page of as many bytes", plain_text(200000), true},
      {"a 40000 x 40000 image", huge_image(40000), false},
      {"a 400 x 400 image", huge_image(400), true},
      {"a PDF cairo wrote", slurp(tmp / "plain.pdf"), true},
      {"not a PDF at all", "%PDF-1.7\nnothing here", false},
  };
  for (const auto& c : cases) {
    Outcome o = trial(c.pdf);
    EXPECT_EQ(o.drawn, c.drawn) << c.what << " (" << c.pdf.size() << " bytes, " << o.seconds << " s)";
    // Far above a page's CPU limit on a loaded machine, far below an unbounded draw.
    EXPECT_LT(o.seconds, 100) << c.what;
  }
}

TEST(PrintTrial, TheWallDeadlineEndsATrialAndAMissingProgramRefuses) {
  TrialLimits quick;
  quick.page_cpu_seconds = 600;
  quick.wall = std::chrono::seconds(2);
  Outcome o = trial(form_bomb(64), quick);
  EXPECT_FALSE(o.drawn);
  EXPECT_LT(o.seconds, 30);
  EXPECT_FALSE(trial_print(bytes_of(plain_text(10)), "/nonexistent/print-trial", TrialLimits{}));
}

}  // namespace
}  // namespace fenn::documents::print_edition
