/*
 * Drives TDocxManager with packages built in memory: loading from a file or a stream, reading the
 * main document, creating a comments part, turning XML text into a stream, and writing a package
 * back. A package has to be loaded before ReadDocument, which hands body blocks to a callback and
 * returns the document object. Each test has its own manager, so nothing carries over between
 * tests; they share only the nine namespace declarations and a helper that lists a root's
 * attributes. The last test goes through TWordmill instead, to follow a header's picture into the
 * editor.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../package/package_checks.h"
#include "docx_fixture.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqwordmill.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"
#include "testfolder.h"

using pkgtest::Message;

namespace {

class DocxManagerFile : public TTestFolder {
 protected:
  DocxManagerFile() : TTestFolder("zeq_docxmanager_") {}
};

// The order counts: CreateComments compares both the stored attributes and the saved start tag
// with this list as it stands. The entries for r, wp and w are also declared by the fixture's
// document.xml.
const char* const kNineNamespaces[] = {
    "xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"",
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\"",
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"",
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"",
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"",
    "xmlns:w10=\"urn:schemas-microsoft-com:office:word\"",
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"",
    "xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"",
};

// Keeps the stored order, so comparing two vectors checks order as well as content.
std::vector<std::string> RootAttributes(const TDocxDocument& ADoc) {
  std::vector<std::string> r;
  const TStringQmtList& list = ADoc.Root()->FRootAttributes;
  for (int i = 0; i < list.Count(); ++i) r.push_back(zeq::ToUtf8(list.GetItems(i)));
  return r;
}

TEST_F(DocxManagerFile, LoadFromFileOpensThePackage) {
  const std::filesystem::path file = dir / "a.docx";
  const std::string bytes = docxtest::MakeDocx("<w:p/>", {{"rId7", "hyperlink", "http://example.com/", true}});
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // LoadFromFile opens the file.
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  TDocxManager manager;
  manager.LoadFromFile(file);
  // An external link is listed as its relationship id, a semicolon and the target, even though no
  // element of the body uses it.
  EXPECT_EQ(manager.Hyperlinks(), std::vector<std::u16string>{u"rId7;http://example.com/"});
  EXPECT_NE(manager.Package().Document(), nullptr);
  manager.Clear();
  EXPECT_EQ(manager.Package().State(), opcsClosed);
  EXPECT_TRUE(manager.Hyperlinks().empty());
  const std::filesystem::path missing = dir / "missing.docx";
  EXPECT_EQ(Message([&] { manager.LoadFromFile(missing); }),
            "Cannot open file \"" + missing.string() + "\": No such file or directory");
}

// The main document starts with the nine declarations; those the part makes
// itself stand as the part makes them, after the others.
TEST(DocxManager, MainDocumentRootNamespacesAndErrorHandler) {
  TZEQMemoryStream s(docxtest::MakeDocx("<w:p/><w:unknownThing/><w:p/><w:otherThing/>"));
  TDocxManager manager;
  std::vector<std::u16string> errors;
  manager.SetErrorList(&errors);
  manager.LoadFromStream(s);
  std::unique_ptr<TDocxDocument> doc = manager.ReadDocument([](const TCT_BlockContent&) {});
  // Six of the nine remain (ve, o, m, v, w10, wne), since the part declares r, wp and w itself.
  // The equals sign in "xmlns:w=" matters: without it the prefix test would also drop w10 and wne.
  // The part's five follow in their own order; its mc stays beside ve although both name the same
  // URI, because the prefixes differ.
  std::vector<std::string> want;
  for (const char* ns : kNineNamespaces)
    if (!std::string(ns).starts_with("xmlns:r=") && !std::string(ns).starts_with("xmlns:wp=") &&
        !std::string(ns).starts_with("xmlns:w="))
      want.push_back(ns);
  want.insert(want.end(), {std::string("xmlns:w=\"") + docxtest::kWNs + "\"",
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
                           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"",
                           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"",
                           "xmlns:x99=\"urn:example:unknown\""});
  EXPECT_EQ(RootAttributes(*doc), want);
  // Two reports show that reading goes on after the first unknown element.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(u"Unknown Element \"unknownThing\""), std::u16string::npos) << zeq::ToUtf8(errors[0]);
  EXPECT_NE(errors[1].find(u"Unknown Element \"otherThing\""), std::u16string::npos) << zeq::ToUtf8(errors[1]);
  // Without a list the reports go nowhere.
  manager.SetErrorList(nullptr);
  TZEQMemoryStream again(docxtest::MakeDocx("<w:unknownThing/>"));
  manager.LoadFromStream(again);
  EXPECT_NE(manager.ReadDocument([](const TCT_BlockContent&) {}), nullptr);
  EXPECT_EQ(errors.size(), 2u);
}

TEST(DocxManager, CreateComments) {
  TDocxManager manager;
  std::unique_ptr<TDocxDocument> doc = manager.CreateComments();
  EXPECT_EQ(doc->Root()->FType, qmtZEQDOCX::strdtComments);
  ASSERT_NE(doc->Comments(), nullptr);
  EXPECT_EQ(doc->Comments()->Count(), 0);
  // No package was loaded here, so the root can only have the declarations CreateComments gives
  // it.
  EXPECT_EQ(RootAttributes(*doc), std::vector<std::string>(std::begin(kNineNamespaces), std::end(kNineNamespaces)));
  // Saved, the root's start tag opens with the nine, in their order.
  TZEQMemoryStream saved;
  doc->SaveToStream(saved);
  std::string want = "<w:comments";
  for (const char* ns : kNineNamespaces) want += std::string(" ") + ns;
  // Cuts exactly as many characters as `want` has, so whatever follows the ninth declaration is
  // not compared.
  EXPECT_EQ(saved.Bytes().substr(saved.Bytes().find("<w:comments"), want.size()), want) << saved.Bytes();
  std::vector<std::u16string> errors;
  manager.SetErrorList(&errors);
  // The list was set after the document was created, so a report has to reach the list the manager
  // holds at that moment.
  doc->Errors()->Error(xemUnknownElement, u"x", 3);
  EXPECT_EQ(errors.size(), 1u);
}

TEST(DocxManager, XmlTextToStream) {
  std::unique_ptr<TZEQMemoryStream> s = TDocxManager::XmlTextToStream(u"<a x='1'>\u4e2d<b/></a>");
  EXPECT_EQ(s->Position(), 0u);
  // The result gains an XML declaration and double quotes around attribute values. The character
  // beside the child element <b/> is dropped; the next case shows that text in an element without
  // children is kept.
  EXPECT_EQ(s->Bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a x=\"1\"><b/></a>");
  s = TDocxManager::XmlTextToStream(u"<a>\u4e2d</a>");
  // U+4E2D comes out as its three UTF-8 bytes, E4 B8 AD.
  EXPECT_EQ(s->Bytes().substr(s->Bytes().find("<a>")), "<a>\xE4\xB8\xAD</a>");
  EXPECT_EQ(Message([] { TDocxManager::XmlTextToStream(u"<!DOCTYPE a><a/>"); }),
            "Syntax error in XML: DOCTYPE is not allowed");
}

// CommitSaveToStream closes the package, which writes what was created.
TEST(DocxManager, CommitSaveToStreamWritesThePackage) {
  TDocxManager manager;
  TZEQMemoryStream out;
  TOPC_DOCX& pkg = manager.Package();
  // The order is open, create the item, write its content, commit; `out` is complete only after
  // the commit has closed the package.
  pkg.OpenWrite(out);
  TOPCItem* doc = pkg.ItemCreate(pkg.Root(), zeq::reltype::OfficeDocument, u"word/document.xml",
                                 u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  std::unique_ptr<TZEQMemoryStream> body = TDocxManager::XmlTextToStream(
      u"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      u"<w:body><w:p><w:r><w:t>saved</w:t></w:r></w:p></w:body></w:document>");
  pkg.ItemWrite(doc, *body);
  manager.CommitSaveToStream();
  EXPECT_EQ(pkg.State(), opcsClosed);
  // Writing moved the position, so it goes back to the first byte before the second manager reads.
  out.Seek(0);
  TDocxManager back;
  back.LoadFromStream(out);
  int blocks = 0;
  EXPECT_NE(back.ReadDocument([&](const TCT_BlockContent&) { ++blocks; }), nullptr);
  // The body has one paragraph, hence one call of the callback.
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(back.Package().Document()->AbsoluteTarget(), u"word/document.xml");
}

}  // namespace

namespace {

// A header reached through two relationships of the main document, its
// section naming the second: the header's own relationships resolve its
// picture all the same.
TEST(DocxManager, HeaderThroughItsSecondRelationshipKeepsItsPicture) {
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
  const std::string drawing =
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"P\"/>"
      "<a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + pic + "\"><pic:pic xmlns:pic=\"" + pic +
      "\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
      "<a:blip r:embed=\"rId1\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>"
      "</wp:inline></w:drawing></w:r>";
  const std::string header = pkgtest::Xml(
      std::string("<w:hdr xmlns:w=\"") + docxtest::kWNs +
      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:p>" + drawing +
      "</w:p></w:hdr>");
  const std::string body = "<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/></w:sectPr>";
  // The picture's rId1 exists in header1.xml.rels but not among the document's relationships,
  // which have only rId5 and rId7. Resolving it against the wrong part would therefore find no
  // image.
  TZEQMemoryStream s(pkgtest::MakeZip({
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", docxtest::DocumentXml(body)},
      {"word/_rels/document.xml.rels",
       pkgtest::Rels({{"rId5", "header", "header1.xml"}, {"rId7", "header", "header1.xml"}})},
      {"word/header1.xml", header},
      {"word/_rels/header1.xml.rels", pkgtest::Rels({{"rId1", "image", "media/image1.bmp"}})},
      {"word/media/image1.bmp", "BM not really a bitmap"},
  }));
  TWordmill mill;
  mill.LoadFromStream(s, aftDOCX);
  ASSERT_EQ(mill.Editor().Pictures()->Count(), 1);
  // The target "media/image1.bmp" is relative to the header's folder and becomes absolute under
  // word/. The bytes are no real bitmap, yet the picture is registered.
  EXPECT_EQ(mill.Editor().Pictures()->Items(0)->Target(), u"word/media/image1.bmp");
}

}  // namespace
