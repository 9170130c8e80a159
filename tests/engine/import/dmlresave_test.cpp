// DrawingML of a document LibreOffice wrote (tests/data/dml/drawings.docx,
// made from drawings.fodt beside it: a picture, a chart, a text box, a shape
// with text and a linked pair of boxes), written again: the chart's
// reference and the linked box's choice come back as read, and the document
// keeps one drawn object per object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "base/zeqstream.h"
#include "import/zeqdocxmanager.h"
#include "package/zeqreadwritezip5.h"

namespace {

std::string FileBytes(const std::filesystem::path& APath) {
  std::ifstream f(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string DocumentXml(const std::string& APackage) {
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(APackage);
  return zip.ReadBytes(u"word/document.xml");
}

size_t Count(const std::string& AText, const std::string& APiece) {
  size_t n = 0;
  for (size_t at = AText.find(APiece); at != std::string::npos; at = AText.find(APiece, at + 1)) ++n;
  return n;
}

// Objects drawn: each mc:AlternateContent once, whatever its branches hold.
size_t Objects(const std::string& AXml) {
  return Count(AXml, "<mc:AlternateContent>") + Count(AXml, "<w:drawing>") + Count(AXml, "<w:pict>") -
         Count(AXml, "<mc:Choice ") - Count(AXml, "<mc:Fallback>");
}

// The element of AXml that starts with AStart, up to its end tag AEnd.
std::string Element(const std::string& AXml, const std::string& AInside, const std::string& AStart,
                    const std::string& AEnd) {
  const size_t inside = AXml.find(AInside);
  if (inside == std::string::npos) return {};
  const size_t a = AXml.rfind(AStart, inside), b = AXml.find(AEnd, inside);
  return a == std::string::npos || b == std::string::npos ? std::string() : AXml.substr(a, b + AEnd.size() - a);
}

TEST(DrawingResave, LibreOfficeDrawings) {
  const std::string package = FileBytes(std::filesystem::path(ZEQ_TEST_DATA) / "dml" / "drawings.docx");
  ASSERT_FALSE(package.empty());
  const std::string in = DocumentXml(package);
  TZEQMemoryStream stream(package);
  const std::string out = DocumentXml(WriteDocxAgain(stream));
  // Empty elements are written short.
  const std::string read = std::regex_replace(in, std::regex("<([A-Za-z0-9:]+)([^<>]*[^/<>])></\\1>"), "<$1$2/>");

  const std::string chart = Element(read, "<c:chart ", "<c:chart ", "/>");
  ASSERT_FALSE(chart.empty());
  EXPECT_NE(out.find(chart), std::string::npos) << chart;
  const std::string choice = Element(read, "<wps:linkedTxbx", "<mc:Choice ", "</mc:Choice>");
  ASSERT_FALSE(choice.empty());
  EXPECT_NE(out.find("<mc:AlternateContent>" + choice + "<mc:Fallback>"), std::string::npos) << choice;
  EXPECT_EQ(Objects(out), Objects(in));
  EXPECT_EQ(Objects(in), 6u);
}

}  // namespace
