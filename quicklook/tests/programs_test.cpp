// The thumbnail and preview programs, run as the file manager runs them, and
// the page and size arithmetic behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include "providers.h"
#include "temp_dir.h"
#include "zip_writer.h"

using namespace fennql;
namespace fs = std::filesystem;
using ziptest::TempDir;

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const ziptest::Bytes& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Outcome {
  int exitCode;
  std::string out, err;
};

// The shell sends standard output and error to two files in dir, which are then read back. The
// exit code is -1 when the child did not exit normally, for example when a signal killed it. Both
// files stay in dir, which the thumbnail test counts.
Outcome run(const std::string& command, const fs::path& dir) {
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  const int status = std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

// Single quotes keep a path with spaces, such as "my book.fenn", as one shell word.
std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Builds an in-memory .fenn package holding the given manifest and one chapter, both deflated
// (method 8).
ziptest::Bytes bookPackage(const std::string& manifest) {
  ziptest::Archive a;
  a.entries.push_back(ziptest::Entry::file("manifest.json", manifest, 8));
  a.entries.push_back(ziptest::Entry::file("chapters/one.json", "{\"type\":\"root\"}", 8));
  return ziptest::build(a);
}

const char* kMinimal = R"({"id":"org.example.minimal","title":"Minimal"})";

}  // namespace

TEST(Thumbnail, ContextSize) {
  const struct {
    double w, h;
    int width, height;
  } cases[] = {{512, 512, 350, 512}, {100, 400, 100, 145}, {256, 256, 175, 256},
               {1, 1, 1, 1},         {0.2, 0.2, 1, 1},     {1000, 100, 68, 100}};
  for (const auto& c : cases) {
    const auto size = Thumbnail::contextSize(c.w, c.h);
    EXPECT_EQ(size.width, c.width) << c.w << " x " << c.h;
    EXPECT_EQ(size.height, c.height) << c.w << " x " << c.h;
  }
  EXPECT_NEAR(Thumbnail::aspect, 0.6853, 1e-4);
}

TEST(PreviewPage, Paragraphs) {
  using V = std::vector<std::string>;
  // Single newlines join lines with a space, and a blank line ends a paragraph.
  EXPECT_EQ(PreviewPage::paragraphs("One\ntwo\n\nThree"), (V{"One two", "Three"}));
  EXPECT_EQ(PreviewPage::paragraphs(""), V{});
  EXPECT_EQ(PreviewPage::paragraphs("\n\n  \t\n"), V{});
  // Spaces and tabs around each paragraph are trimmed, and a run of blank lines counts as one
  // break. Both "\r\n" and a lone "\r" join lines like a newline.
  EXPECT_EQ(PreviewPage::paragraphs("  a  \t\n\n\n\n b\r\nc \rd"), (V{"a", "b c d"}));
  // The first three-byte sequence joins lines like a newline. Each of the other two ends a
  // paragraph, and two in a row still give only one break.
  EXPECT_EQ(PreviewPage::paragraphs("x\xE2\x80\xA8y\xE2\x80\xA9\xE2\x80\xA9z"), (V{"x y", "z"}));
}

TEST(PreviewPage, HeightFollowsTheText) {
  FennBook book;
  book.id = "b";
  book.title = "Minimal";
  // A book with only an id and a title gets the base height of 524, which matches the 820 x 524
  // pts page that pdfinfo reports for the minimal preview.
  EXPECT_EQ(PreviewPage(book).height(), 524);

  std::string longText;
  // Each pass adds a line and a blank line, so the description splits into exactly 40 paragraphs.
  for (int i = 0; i < 40; ++i) longText += "A sentence that fills a good part of a line of the page.\n\n";
  book.description = longText;
  book.subtitle = "Sub";
  book.authors = {"Ada"};
  const PreviewPage tall(book);
  EXPECT_EQ(tall.paragraphCount(), 40u);
  EXPECT_GT(tall.textHeight(), 1000);
  // The page is the text height plus 44 above and 44 below, rounded up, so a text over 1000 tall
  // makes a page over 1088.
  EXPECT_EQ(tall.height(), std::ceil(44 + tall.textHeight() + 44));
}

TEST(ThumbnailerProgram, DrawsABookWithAlphaAtTheRequestedSize) {
  TempDir dir;
  writeBytes(dir.path / "book.fenn", bookPackage(kMinimal));
  const fs::path png = dir.path / "out.png";
  const Outcome o =
      run(std::string(FENN_THUMBNAILER) + " -s 512 " + quote(dir.path / "book.fenn") + " " + quote(png), dir.path);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 350);
  EXPECT_EQ(cairo_image_surface_get_height(s), 512);
  EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_ARGB32);
  const auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Reads pixel (x, y) as one native 32-bit ARGB word, whose top byte is alpha.
  const auto alphaAt = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24; };
  // The corner must be fully transparent while the centre (175, 256) is opaque, so the output
  // keeps real transparency around the drawing.
  EXPECT_EQ(alphaAt(0, 0), 0u);
  EXPECT_EQ(alphaAt(175, 256), 255u);
  // After this, the folder must hold exactly four entries: book.fenn, out.png, and the stdout.txt
  // and stderr.txt that run writes.
  cairo_surface_destroy(s);
  // No temporary file is left beside the output.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 4);
}

TEST(ThumbnailerProgram, TakesAFileUriAndOtherSizes) {
  TempDir dir;
  writeBytes(dir.path / "my book.fenn", bookPackage(kMinimal));
  const fs::path png = dir.path / "out.png";
  // The input is a file URI whose "%20" must be decoded to the space in "my book.fenn". At 128
  // pixels, 128 × 0.6853 ≈ 87.7 gives 87 × 128.
  const Outcome o =
      run(std::string(FENN_THUMBNAILER) + " -s 128 'file://" + dir.path.string() + "/my%20book.fenn' " + quote(png),
          dir.path);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(s), 87);
  EXPECT_EQ(cairo_image_surface_get_height(s), 128);
  cairo_surface_destroy(s);
}

TEST(ThumbnailerProgram, RefusedInputGivesNoFile) {
  TempDir dir;
  std::ofstream(dir.path / "text.fenn") << "this is not a zip archive at all";
  writeBytes(dir.path / "noid.fenn", bookPackage(R"({"title":"No id"})"));
  const struct {
    std::string input;
    std::string reason;
  } cases[] = {
      {"text.fenn", "it is not a zip archive (no end of central directory record)"},
      {"noid.fenn", "manifest.json has no id"},
      {"absent.fenn", "No such file or directory"},
  };
  // Each refused input must exit nonzero, give its reason on standard error and leave no PNG. All
  // cases reuse the same out.png path, so a file left by one case would fail the next.
  for (const auto& c : cases) {
    const fs::path png = dir.path / "out.png";
    const Outcome o =
        run(std::string(FENN_THUMBNAILER) + " -s 256 " + quote(dir.path / c.input) + " " + quote(png), dir.path);
    EXPECT_NE(o.exitCode, 0) << c.input;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(png)) << c.input;
  }
  // A size that is not a number is a usage error, expected as exit code 2.
  const Outcome usage = run(std::string(FENN_THUMBNAILER) + " -s big a b", dir.path);
  EXPECT_EQ(usage.exitCode, 2);
}

TEST(PreviewProgram, MinimalBookIsOnePdfPageOfThePageSize) {
  TempDir dir;
  writeBytes(dir.path / "book.fenn", bookPackage(kMinimal));
  const fs::path pdf = dir.path / "out.pdf";
  const Outcome o = run(std::string(FENN_PREVIEW) + " " + quote(dir.path / "book.fenn") + " " + quote(pdf), dir.path);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // A PDF file starts with the bytes "%PDF-".
  EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-");
  const Outcome info = run("pdfinfo " + quote(pdf), dir.path);
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // pdfinfo must report one page, the 820 × 524 point page size and the book's title.
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages:\\s+1\\n"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Page size:\\s+820 x 524 pts"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Title:\\s+Minimal"))) << info.out;
}

TEST(PreviewProgram, LongDescriptionMakesATallerPageAndPngIsTwiceTheSize) {
  TempDir dir;
  std::string description;
  // "\\n\\n" puts a backslash and an n into the C++ string. The JSON parser turns these into the
  // blank line that separates paragraphs in the description.
  for (int i = 0; i < 30; ++i) description += "Paragraph " + std::to_string(i) + " of a long description.\\n\\n";
  writeBytes(dir.path / "book.fenn",
             bookPackage(R"({"id":"b","title":"Long","authors":["Ada"],"description":")" + description + "\"}"));
  const fs::path pdf = dir.path / "out.pdf";
  ASSERT_EQ(run(std::string(FENN_PREVIEW) + " " + quote(dir.path / "book.fenn") + " " + quote(pdf), dir.path).exitCode,
            0);
  std::smatch m;
  const std::string info = run("pdfinfo " + quote(pdf), dir.path).out;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+820 x (\\d+) pts"))) << info;
  const int height = std::stoi(m[1]);
  // Thirty paragraphs must make the page taller than the base height of 524.
  EXPECT_GT(height, 524);

  const fs::path png = dir.path / "out.png";
  // With --png the same page is drawn at twice its point size: 820 points become 1640 pixels, and
  // the height doubles in the same way.
  ASSERT_EQ(
      run(std::string(FENN_PREVIEW) + " --png " + quote(dir.path / "book.fenn") + " " + quote(png), dir.path).exitCode,
      0);
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(s), 1640);
  EXPECT_EQ(cairo_image_surface_get_height(s), 2 * height);
  cairo_surface_destroy(s);
}

TEST(PreviewProgram, RefusedInputGivesNoFile) {
  TempDir dir;
  std::ofstream(dir.path / "text.fenn") << "plain text, longer than an end record";
  const fs::path pdf = dir.path / "out.pdf";
  const Outcome o = run(std::string(FENN_PREVIEW) + " " + quote(dir.path / "text.fenn") + " " + quote(pdf), dir.path);
  // The preview program exits with exactly 1 on refused input, and as with the thumbnailer no
  // output file may remain.
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("it is not a zip archive (no end of central directory record)"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(pdf));
}

TEST(DesktopRegistration, ThumbnailerEntryNamesTheRegisteredBookType) {
  const fs::path source = FENN_QUICKLOOK_DIR;
  const std::string entry = slurp(source / "fennwold.thumbnailer");
  const std::string types = slurp(source / "../data/mime/fennwold.xml");
  std::smatch m;
  // Takes the first type in the MimeType= list, up to its semicolon.
  ASSERT_TRUE(std::regex_search(entry, m, std::regex("MimeType=([^;\\n]+);")));
  const std::string type = m[1];
  EXPECT_NE(types.find("<mime-type type=\"" + type + "\">"), std::string::npos);
  // %s, %i and %o are the size, input and output that the file manager fills in. The program tests
  // above pass arguments in this same order.
  EXPECT_NE(entry.find("Exec=fennwold-thumbnailer -s %s %i %o"), std::string::npos);

  // The definition compiles, and *.fenn files get the type.
  TempDir dir;
  // update-mime-database reads definitions from the packages folder under the directory it is
  // given and writes its globs2 file there.
  fs::create_directories(dir.path / "mime/packages");
  fs::copy_file(source / "../data/mime/fennwold.xml", dir.path / "mime/packages/fennwold.xml");
  const Outcome o = run("update-mime-database " + quote(dir.path / "mime"), dir.path);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // Each globs2 line pairs a type with a pattern, so this finds the book type mapped to *.fenn.
  EXPECT_NE(slurp(dir.path / "mime/globs2").find(type + ":*.fenn"), std::string::npos);
}

TEST(SampleBook, DrawsWithItsOwnCover) {
  // The bundled sample compiled from its source and zipped as it stands: the
  // programs need only its manifest and cover, not the checksums the packer adds.
  TempDir dir;
  const fs::path sample = dir.path / "first-steps";
  const fs::path source = fs::path(FENN_SOURCE_DIR);
  // The node script compiles the sample's source into a plain folder of files, which is then
  // zipped unchanged.
  const Outcome compiled = run("node " + quote(source / "tools/compile-book.mjs") + " " +
                                   quote(source / "samples/first-steps") + " " + quote(sample),
                               dir.path);
  ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
  ASSERT_TRUE(fs::exists(sample / "manifest.json"));
  const fs::path fenn = dir.path / "sample.fenn";
  // The cd makes entry names relative, so manifest.json sits at the archive root; -X leaves out
  // extra file attributes.
  ASSERT_EQ(run("cd " + quote(sample) + " && zip -q -r -X " + quote(fenn) + " .", dir.path).exitCode, 0);
  // The package is read directly first, so a broken package shows up here before either program
  // runs.
  const FennBook book = FennBook::readFile(fenn.string());
  EXPECT_FALSE(book.title.empty());
  // A cover is required only when the manifest mentions one.
  if (slurp(sample / "manifest.json").find("\"cover\"") != std::string::npos) {
    EXPECT_TRUE(book.cover) << "the sample's cover was not found";
  }
  const fs::path png = dir.path / "thumb.png";
  const Outcome thumb = run(std::string(FENN_THUMBNAILER) + " -s 256 " + quote(fenn) + " " + quote(png), dir.path);
  EXPECT_EQ(thumb.exitCode, 0) << thumb.err;
  const Outcome preview =
      run(std::string(FENN_PREVIEW) + " " + quote(fenn) + " " + quote(dir.path / "p.pdf"), dir.path);
  EXPECT_EQ(preview.exitCode, 0) << preview.err;
}
