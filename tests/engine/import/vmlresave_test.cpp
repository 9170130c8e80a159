// The VML packages of tests/data/vml (as Word writes them and as LibreOffice
// saves those) written again: the picture frame, the connector and the
// watermark keep what they mean, the embedded object keeps its o:OLEObject
// and with it its embedding part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/zeqstream.h"
#include "import/zeqdocxmanager.h"
#include "package/zeqreadwritezip5.h"

namespace {

std::string FileBytes(const std::filesystem::path& APath) {
  std::ifstream f(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TKept {
  const char* File;   // under tests/data/vml
  const char* Part;   // an entry of the package
  std::string Piece;  // in the saved entry; empty: the entry's bytes are the input's
};

TEST(VmlResave, ShapesKeepTheirMeaningAndObjectsTheirParts) {
  const std::string t75 =
      "<v:shapetype coordsize=\"21600,21600\" path=\"m@4@5l@4@11@9@11@9@5xe\" o:spt=\"75\" o:preferrelative=\"t\""
      " id=\"_x0000_t75\" filled=\"f\" stroked=\"f\">";
  const TKept kept[] = {
      {"shapes-word.docx", "word/document.xml", t75},
      {"shapes-word.docx", "word/document.xml", "<v:imagedata r:id=\"rIdImg\" o:title=\"red\" croptop=\"6554f\"/>"},
      {"shapes-word.docx", "word/document.xml",
       "<o:OLEObject Type=\"Embed\" ProgID=\"Word.Document.8\" ShapeID=\"_x0000_i1026\" DrawAspect=\"Content\""
       " ObjectID=\"_1700000001\" r:id=\"rIdOle\"/></w:object>"},
      {"shapes-word.docx", "word/embeddings/oleObject1.bin", ""},
      {"shapes-word.docx", "word/document.xml",
       "<v:shapetype coordsize=\"21600,21600\" o:oned=\"t\" path=\"m,l21600,21600e\" o:spt=\"32\" id=\"_x0000_t32\""
       " filled=\"f\">"},
      {"shapes-word.docx", "word/document.xml", "o:connectortype=\"straight\""},
      {"shapes-word.docx", "word/header1.xml", "o:spt=\"136\" id=\"_x0000_t136\">"},
      {"shapes-libreoffice.docx", "word/document.xml", t75},
      {"shapes-libreoffice.docx", "word/document.xml",
       "<v:shape o:ole=\"\" id=\"ole_rId4\" type=\"_x0000_tole_rId4\" style=\"width:72pt;height:36pt;"
       "mso-wrap-distance-right:0pt\" filled=\"f\">"},
      {"shapes-libreoffice.docx", "word/document.xml",
       "<o:OLEObject Type=\"Embed\" ProgID=\"Word.Document.8\" ShapeID=\"ole_rId4\" DrawAspect=\"Content\""
       " ObjectID=\"_1559267175\" r:id=\"rId4\"/></w:object>"},
      {"shapes-libreoffice.docx", "word/embeddings/oleObject1.doc", ""},
      {"shapes-libreoffice.docx", "word/header1.xml", "adj=\"10800\" o:spt=\"136\" id=\"_x0000_t136\">"},
  };
  for (const TKept& k : kept) {
    SCOPED_TRACE(std::string(k.File) + " " + k.Part);
    const std::string original = FileBytes(std::filesystem::path(ZEQ_TEST_DATA) / "vml" / k.File);
    ASSERT_FALSE(original.empty());
    TZEQMemoryStream in(original);
    TZRBZipArchiveIntfRtl saved, read;
    saved.LoadFromBytes(WriteDocxAgain(in));
    read.LoadFromBytes(original);
    const std::u16string part = zeq::FromUtf8(k.Part);
    ASSERT_GE(saved.Find(part), 0);
    if (k.Piece.empty())
      EXPECT_EQ(saved.ReadBytes(part), read.ReadBytes(part));
    else
      EXPECT_NE(saved.ReadBytes(part).find(k.Piece), std::string::npos) << saved.ReadBytes(part);
  }
}

}  // namespace
