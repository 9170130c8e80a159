// Allocation failure, one at a time: the load of a small .docx and of a
// small .doc and the resave of the .docx run once for every allocation they
// make, that allocation failing. Each run ends with the document read (the
// same text as without failure) or with "Out of memory: " and the part;
// never another error, never an abort; a resave that fails leaves its
// target's old bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../engine/import/doc_fixture.h"
#include "../engine/import/docx_fixture.h"
#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "failing_alloc.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqwordmill.h"
#include "model/zeqlogparas.h"
#include "package/zeqcompoundfile.h"
#include "package/zeqreadwritezip5.h"

namespace {

namespace fs = std::filesystem;

const char* kWordCt = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

std::string Override(const std::string& APart, const std::string& AType) {
  return "<Override PartName=\"" + APart + "\" ContentType=\"" + kWordCt + AType + "\"/>";
}

// A small document holding styles, numbering, a footnote, a comment, a
// picture, a table, a text box, fields and tracked changes.
std::string SampleDocx() {
  const std::string contentTypes =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
      Override("/word/document.xml", "document.main+xml") + Override("/word/styles.xml", "styles+xml") +
      Override("/word/numbering.xml", "numbering+xml") + Override("/word/footnotes.xml", "footnotes+xml") +
      Override("/word/comments.xml", "comments+xml") + "</Types>";
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
      "</w:pPr><w:r><w:t>Title</w:t></w:r></w:p>"
      "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Body </w:t></w:r>"
      "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"
      "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
      "<w:p><w:ins w:id=\"5\" w:author=\"A\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t>inserted</w:t></w:r></w:ins>"
      "<w:del w:id=\"6\" w:author=\"B\"><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>"
      "<w:p><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DATE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>today</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000.5\"/><w:gridCol w:w=\"wide\"/></w:tblGrid>"
      "<w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>c2</w:t></w:r></w:p></w:tc></w:tr>"
      "</w:tbl>"
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"P\"/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
      "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
      "</wp:inline></w:drawing></w:r></w:p>"
      "<w:p><w:r><w:t>Anchor</w:t></w:r><w:r><w:pict xmlns:k=\"urn:k\"><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\""
      " id=\"b1\" style=\"width:100pt;height:50pt\" k:kept=\"1\" x99:kept=\"2\"><v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p>"
      "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\""
      " w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
  const std::string styles = docxtest::PartXml(
      "styles",
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
      "<w:basedOn w:val=\"Normal\"/><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote reference\"/>"
      "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/></w:style>");
  const std::string numbering = docxtest::PartXml(
      "numbering",
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
  const std::string footnotes = docxtest::PartXml(
      "footnotes",
      "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:id=\"1\"><w:p><w:r><w:t>A note</w:t></w:r></w:p></w:footnote>");
  const std::string comments = docxtest::PartXml(
      "comments", "<w:comment w:id=\"0\" w:author=\"C\" w:initials=\"C\"><w:p><w:r><w:t>A comment</w:t></w:r>"
                  "</w:p></w:comment>");
  // A 1x1 PNG.
  const std::string png(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
      "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82",
      67);
  return pkgtest::MakeZip({
      {"[Content_Types].xml", contentTypes},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", docxtest::DocumentXml(body)},
      {"word/_rels/document.xml.rels",
       pkgtest::Rels({{"rId2", "styles", "styles.xml"},
                      {"rId3", "numbering", "numbering.xml"},
                      {"rId4", "footnotes", "footnotes.xml"},
                      {"rId5", "comments", "comments.xml"},
                      {"rIdImg", "image", "media/image1.png"}})},
      {"word/styles.xml", styles},
      {"word/numbering.xml", numbering},
      {"word/footnotes.xml", footnotes},
      {"word/comments.xml", comments},
      {"word/media/image1.png", png, false},
  });
}

// A small .doc: fonts, a character style, run and paragraph properties, a
// table row, a section end and a text box.
std::string SampleDoc() {
  doctest::Doc d;
  d.pieces.push_back({u"Hello world\rSecond para\rc1\x07" u"c2\x07\x07" u"\x08" u"after\r", true, 0});
  d.pieces.push_back({u"Wide text\rbox text\r\r", false, 0});
  d.ccpText = 48;
  d.ccpTxbx = 10;
  d.txbx = {{0, 1}, {9, 0}};
  d.shapes = {{31, 1}};
  d.dggInfo = doctest::OfficeArt(0xF002, doctest::OfficeArtShape(1));
  d.fonts = {u"Times New Roman", u"Arial"};
  d.styles = {{1, 0x0FFF, ""}, {2, 0x0FFF, doctest::Sprm(0x0835, doctest::B(1))}};
  d.chpx = {{0, 5, doctest::Sprm(0x0835, doctest::B(1)), 0}, {5, 58, doctest::Sprm(0x4A4F, doctest::W(1)), 0}};
  const std::string inTable = doctest::Sprm(0x2416, doctest::B(1));
  d.papx = {{0, 12, "", 0},
            {12, 24, doctest::Sprm(0x2403, doctest::B(1)), 0},
            {24, 27, inTable, 0},
            {27, 30, inTable, 0},
            {30, 31, inTable + doctest::Sprm(0x2417, doctest::B(1)), 0},
            {31, 48, "", 0},
            {48, 58, "", 0}};
  d.sectionEnds = {48};
  return doctest::Build(d);
}

void WriteFile(const fs::path& APath, const std::string& ABytes) {
  std::ofstream(APath, std::ios::binary).write(ABytes.data(), std::streamsize(ABytes.size()));
}

std::string ReadFile(const fs::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The package written again, into ATarget through a replacing file. The one
// call of the resave: its signature is the engine's to change.
// Memory that runs out opening the input or writing the target is said as
// the resave's own failures are.
void Resave(const fs::path& AIn, const fs::path& ATarget) try {
  TZEQFileStream in(AIn);
  TZEQReplacingFile out(ATarget);
  WriteDocxAgain(in, out);
  out.Commit();
} catch (const std::bad_alloc&) {
  throw zeq::Exception("Out of memory: " + ATarget.string());
}

// How runs ended, by outcome; the first few texts of each kind kept.
struct TTally {
  std::map<std::string, uint64_t> Counts;
  // Each wrong ending once, with the first and last N that gave it.
  std::map<std::string, std::pair<uint64_t, uint64_t>> Wrong;
  uint64_t Runs = 0;
  void Fault(uint64_t AN, const std::string& AText) {
    ++Counts["wrong"];
    auto [it, first] = Wrong.emplace(AText, std::make_pair(AN, AN));
    if (!first) it->second.second = AN;
    if (std::getenv("ZEQ_OOM_VERBOSE")) std::printf("N = %llu: %s\n", (unsigned long long)AN, AText.c_str());
  }
  std::vector<std::string> Faults() const {
    std::vector<std::string> out;
    for (const auto& [text, n] : Wrong)
      out.push_back("N = " + std::to_string(n.first) + ".." + std::to_string(n.second) + ": " + text);
    return out;
  }
  std::string Summary(const char* AWhat) const {
    std::string s = std::string(AWhat) + ": N = 1.." + std::to_string(Runs);
    for (const auto& [k, v] : Counts) s += ", " + k + " " + std::to_string(v);
    return s;
  }
};

// "Out of memory: " and a part's name.
bool IsOutOfMemory(const std::string& AText) {
  static const std::string kLead = "Out of memory: ";
  return AText.size() > kLead.size() && AText.compare(0, kLead.size(), kLead) == 0;
}

// Runs ARun once for each allocation it makes, that one failing; ACheck
// says whether a run that returned did its work.
template <class TRun, class TCheck>
TTally Sweep(TRun&& ARun, TCheck&& ACheck) {
  TTally t;
  for (uint64_t n = 1;; ++n) {
    std::string error;
    bool threw = false;
    oomtest::Arm(n);
    try {
      ARun();
    } catch (const std::exception& e) {
      threw = true;
      oomtest::Disarm();
      error = zeq::ErrorText(e);
    } catch (...) {
      threw = true;
      oomtest::Disarm();
      error = "(not a std::exception)";
    }
    oomtest::Disarm();
    if (!oomtest::Failed()) {
      // Every allocation of the work was made without failing: done.
      if (threw) t.Fault(n, "fails without a failed allocation: " + error);
      break;
    }
    ++t.Runs;
    if (threw) {
      if (IsOutOfMemory(error)) {
        ++t.Counts["out of memory"];
        if (std::getenv("ZEQ_OOM_VERBOSE")) std::printf("N = %llu: %s\n", (unsigned long long)n, error.c_str());
      }
      else
        t.Fault(n, error);
      continue;
    }
    const std::string wrong = ACheck();
    if (wrong.empty())
      ++t.Counts["done"];
    else
      t.Fault(n, "done, but " + wrong);
  }
  return t;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zeq_oom_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Every run of a load of AFile ends read as without failure, or out of memory.
  void SweepLoad(const std::string& ABytes, const char* AName) {
    const fs::path file = dir / AName;
    WriteFile(file, ABytes);
    TWordmill mill;
    mill.LoadFromFile(file);
    const std::u16string want = mill.Editor().Paras()->PlainText();
    const size_t reports = mill.Errors().Text().size();
    ASSERT_FALSE(want.empty());
    if (std::getenv("ZEQ_OOM_VERBOSE")) std::printf("%s: %s\n", AName, zeq::ToUtf8(want).c_str());
    const TTally t = Sweep([&] { mill.LoadFromFile(file); },
                           [&]() -> std::string {
                             if (mill.Editor().Paras()->PlainText() != want) return "the text differs";
                             if (mill.Errors().Text().size() != reports)
                               return "reports " + zeq::ToUtf8(mill.Errors().Text().back().FText);
                             return "";
                           });
    std::printf("%s\n", t.Summary(AName).c_str());
    EXPECT_GT(t.Runs, 100u);
    for (const std::string& f : t.Faults()) ADD_FAILURE() << f;
  }

  fs::path dir;
};

TEST_F(OutOfMemory, DocxLoad) { SweepLoad(SampleDocx(), "sample.docx"); }

TEST_F(OutOfMemory, DocLoad) { SweepLoad(SampleDoc(), "sample.doc"); }

// Each run on a thread of its own, so the element objects' block cache is
// first used inside the load, as in a batch's worker: its first use
// allocates nothing that can abort the process.
TEST_F(OutOfMemory, DocxLoadOnFreshThreads) {
  const fs::path file = dir / "sample.docx";
  WriteFile(file, SampleDocx());
  TWordmill mill;
  mill.LoadFromFile(file);
  const std::u16string want = mill.Editor().Paras()->PlainText();
  auto onThread = [&](auto&& ARun) {
    std::exception_ptr error;
    std::thread([&] {
      try {
        ARun();
      } catch (...) {
        error = std::current_exception();
      }
    }).join();
    if (error) std::rethrow_exception(error);
  };
  uint64_t armedAt = 0;
  TTally t;
  for (uint64_t n = 1;; ++n) {
    std::string error;
    onThread([&] {
      oomtest::Arm(n);
      try {
        mill.LoadFromFile(file);
      } catch (const std::exception& e) {
        oomtest::Disarm();
        error = zeq::ErrorText(e);
      }
      armedAt = oomtest::Disarm();
    });
    if (!oomtest::Failed()) break;
    ++t.Runs;
    if (error.empty() && mill.Editor().Paras()->PlainText() == want)
      ++t.Counts["done"];
    else if (IsOutOfMemory(error))
      ++t.Counts["out of memory"];
    else
      t.Fault(n, error.empty() ? "the text differs" : error);
  }
  std::printf("%s (%llu allocations)\n", t.Summary("sample.docx on fresh threads").c_str(),
              (unsigned long long)armedAt);
  EXPECT_GT(t.Runs, 100u);
  for (const std::string& f : t.Faults()) ADD_FAILURE() << f;
}

TEST_F(OutOfMemory, DocxResave) {
  const fs::path in = dir / "in.docx", target = dir / "out.docx", reference = dir / "reference.docx";
  WriteFile(in, SampleDocx());
  Resave(in, reference);
  const std::string want = ReadFile(reference);
  const std::string old = "old bytes";
  WriteFile(target, old);
  const TTally t = Sweep(
      [&] {
        struct TKeep {
          const fs::path& Target;
          const std::string& Old;
          ~TKeep() {
            // Checked after every run: a run that fails leaves the old bytes.
            if (std::uncaught_exceptions() && ReadFile(Target) != Old) ADD_FAILURE() << "the target changed";
          }
        } keep{target, old};
        Resave(in, target);
      },
      [&]() -> std::string {
        const std::string got = ReadFile(target);
        WriteFile(target, old);
        return got == want ? "" : "the package written differs";
      });
  std::printf("%s\n", t.Summary("resave").c_str());
  EXPECT_GT(t.Runs, 100u);
  for (const std::string& f : t.Faults()) ADD_FAILURE() << f;
  // Nothing is left beside the target.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 3u);
}

}  // namespace
