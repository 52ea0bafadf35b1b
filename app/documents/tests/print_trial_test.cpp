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

using fenn::testing::slurp;
using fenn::testing::TempDir;

// A PDF from its objects' bodies (object n is bodies[n - 1]; object 1 is the catalog), with a
// cross-reference table at the offsets written.
std::string pdf_of(const std::vector<std::string>& bodies) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (auto offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page whose content is `content` and whose resources are `resources`, then `more` objects
// from number 5 on.
std::string one_page(const std::string& content, const std::string& resources, std::vector<std::string> more = {}) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents 4 0 R >>",
      stream("", content),
  };
  for (auto& b : more) bodies.push_back(std::move(b));
  return pdf_of(bodies);
}

// Forms that each draw the next one twice, `levels` deep: 2^levels draws from a few kilobytes.
std::string form_bomb(int levels) {
  std::vector<std::string> forms;
  for (int i = 0; i < levels; ++i) {
    int self = 5 + i;
    std::string body =
        i + 1 < levels ? "/F" + std::to_string(self + 1) + " Do /F" + std::to_string(self + 1) + " Do" : "0 0 1 1 re f";
    std::string res = i + 1 < levels ? "/Resources << /XObject << /F" + std::to_string(self + 1) + " " +
                                           std::to_string(self + 1) + " 0 R >> >>"
                                     : "";
    forms.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + res, body));
  }
  return one_page("/F5 Do", "<< /XObject << /F5 5 0 R >> >>", forms);
}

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
