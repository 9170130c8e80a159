/*
 * Builds small Word packages in memory, opens them with TOPC_DOCX and checks the tree of
 * relationship items that results. Opening reads the content types and follows relationship parts
 * from the package root to the main document and beyond; the tests then fetch parts by kind or by
 * relationship id. WordPackage is the common starting point, and tests damage or rewire copies of
 * it. Other tests call the name resolver and the two XML parsers directly, and the last ones check
 * cycles, size limits and how many bytes an open reads from the zip.
 */
#include <gtest/gtest.h>

#include "package/qmtzeqparsecontenttype.h"
#include "package/qmtzeqparseopc.h"
#include "package/zeqreadwriteopc5.h"
#include "package_checks.h"
#include "package_fixture.h"
#include "xml/qmtzeqpsimpledom.h"

using pkgtest::BrokenDetail;
using pkgtest::ContentTypes;
using pkgtest::Entry;
using pkgtest::MakeZip;
using pkgtest::Message;
using pkgtest::ReadAll;
using pkgtest::Rel;
using pkgtest::Rels;
using pkgtest::Xml;

namespace {

const std::string kDocument = Xml("<w:document xmlns:w=\"w\"><w:body/></w:document>");
const std::string kSettings = Xml(
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/></w:settings>");

// A small Word package: header by absolute target with a relative image,
// a hyperlink, styles and settings.
std::vector<Entry> WordPackage() {
  // The order matters, as tests replace entries by index: 1 is the root relationships, 3 the
  // document's and 7 the header's. Inserting an entry before these would make those tests change
  // the wrong part.
  return {
      {"[Content_Types].xml", ContentTypes(), false},
      {"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"},
                            {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                                     "core-properties",
                             "docProps/core.xml"}})},
      {"word/document.xml", kDocument},
      {"word/_rels/document.xml.rels",
       Rels({{"rId1", "styles", "styles.xml"},
             {"rId2", "settings", "settings.xml"},
             {"rId3", "header", "/word/header1.xml"},
             {"rId4", "image", "media/image1.png"},
             {"rId5", "hyperlink", "http://example.com/a?b=1", true},
             {"rId6", "hyperlink", "#bookmark", true},
             {"rId7", "footer", "footer1.xml"}})},
      {"word/styles.xml", Xml("<w:styles/>")},
      {"word/settings.xml", kSettings, false},
      {"word/header1.xml", Xml("<w:hdr/>")},
      {"word/_rels/header1.xml.rels", Rels({{"rId1", "image", "media/image2.png"}})},
      {"word/footer1.xml", Xml("<w:ftr/>")},
      {"word/media/image1.png", "PNG1", false},
      {"word/media/image2.png", "PNG2", false},
      {"docProps/core.xml", Xml("<cp:coreProperties/>")},
  };
}

std::string Replace(std::vector<Entry> entries, const std::string& name, const std::string& data) {
  for (Entry& e : entries)
    if (e.name == name) e.data = data;
  return MakeZip(entries);
}

// The list is taken by value, so the caller's entries stay whole. A name that matches nothing
// yields the full package, so it must be spelled exactly as in the list.
std::string Without(std::vector<Entry> entries, const std::string& name) {
  std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
  return MakeZip(entries);
}

// Keeps a container together with the stream it reads from. The stream is declared first so that
// it is built before docx and destroyed after it. OpenRead runs in the constructor, so a package
// that is refused raises from the declaration of an Opened itself.
struct Opened {
  TZEQMemoryStream stream;
  TOPC_DOCX docx;
  explicit Opened(std::string bytes, const zeq::OPCLimits& limits = zeq::OPCLimits::Defaults())
      : stream(std::move(bytes)), docx(zeq::ZipLimits::Defaults(), limits) {
    docx.OpenRead(stream, true);
  }
};

TEST(OPCResolve, TargetsResolveInsideThePackage) {
  struct Case {
    // A target is taken relative to the folder of its source, or to the package root if it starts
    // with a slash. For ./a/./b/../c.xml the folder word gains a, then b, the double dot drops b
    // again, and c.xml gives word/a/c.xml. Double dots at the root have no further effect,
    // backslashes separate like slashes, and a target that names no file (empty, a trailing slash,
    // or just double dots) resolves to an empty name. An empty source stands for the package
    // itself.
    std::u16string source, target, part;
  } cases[] = {
      {u"word/document.xml", u"media/image1.png", u"word/media/image1.png"},
      {u"word/header1.xml", u"media/image2.png", u"word/media/image2.png"},
      {u"word/document.xml", u"../customXml/item1.xml", u"customXml/item1.xml"},
      {u"word/document.xml", u"/word/header1.xml", u"word/header1.xml"},
      {u"word/document.xml", u"/document.xml", u"document.xml"},
      {u"", u"word/document.xml", u"word/document.xml"},
      {u"document.xml", u"styles.xml", u"styles.xml"},
      {u"word/document.xml", u"./a/./b/../c.xml", u"word/a/c.xml"},
      {u"word/document.xml", u"a//b.xml", u"word/a/b.xml"},
      {u"word/document.xml", u"../../../../etc/passwd", u"etc/passwd"},
      {u"word/document.xml", u"/../x.xml", u"x.xml"},
      {u"word/document.xml", u"", u""},
      {u"word/document.xml", u"media/", u""},
      {u"word/document.xml", u"..", u""},
      {u"word/document.xml", u"..\\media\\image1.png", u"media/image1.png"},
      {u"word/document.xml", u"\\word\\header1.xml", u"word/header1.xml"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zeq::ResolvePartName(c.source, c.target), c.part) << zeq::ToUtf8(c.source + u" + " + c.target);
  // The name gains a _rels folder beside the part and .rels after the full file name, extension
  // included.
  EXPECT_EQ(zeq::RelationshipPartName(u"word/document.xml"), u"word/_rels/document.xml.rels");
  EXPECT_EQ(zeq::RelationshipPartName(u"document.xml"), u"_rels/document.xml.rels");
}

TEST(OPCRelationships, ParserReadsAttributesAndTargetModes) {
  TQMTDocOPC doc;
  // Each entry tries one thing: no TargetMode, External, a lower-case internal, and an unknown
  // attribute next to an escaped ampersand. The unknown attribute does not cost the entry its
  // place, while the element called Other is not counted, which leaves four.
  TZEQMemoryStream s(Xml(
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"a\" Type=\"t\" Target=\"x.xml\"/>"
      "<Relationship Id=\"b\" Type=\"t\" Target=\"http://x\" TargetMode=\"External\"/>"
      "<Relationship Id=\"c\" Type=\"t\" Target=\"y.xml\" TargetMode=\"internal\"/>"
      "<Relationship Id=\"d\" Type=\"t\" Target=\"a&amp;b.xml\" Bogus=\"1\"/>"
      "<Other/></Relationships>"));
  doc.LoadFromStream(s);
  const auto& list = doc.Relationships()->FRelationshipQmtList;
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetItems(0)->FTargetMode, sttmNotGiven);
  EXPECT_EQ(list.GetItems(1)->FTargetMode, sttmExternal);
  EXPECT_EQ(list.GetItems(2)->FTargetMode, sttmInternal);
  EXPECT_EQ(list.GetItems(3)->FTarget, u"a&b.xml");
  EXPECT_EQ(list.GetItems(1)->FId, u"b");
  EXPECT_NE(doc.Root()->FRootAttributes.Text().find(u"xmlns="), std::u16string::npos);

  // Here the prefix r is bound to x, which is not the relationships namespace, so the root is not
  // recognised and its child is not collected, although that child has the plain name.
  TQMTDocOPC prefixed;
  TZEQMemoryStream p(Xml("<r:Relationships xmlns:r=\"x\"><Relationship Id=\"a\" Target=\"x\"/></r:Relationships>"));
  prefixed.LoadFromStream(p);
  EXPECT_EQ(prefixed.Relationships()->FRelationshipQmtList.Count(), 0);

  // A prefix bound to the relationships namespace names the elements too.
  TQMTDocOPC bound;
  // What counts is the namespace a prefix is bound to. The middle element has the right local name
  // but its prefix is bound to y, so it is skipped; c is kept though it has no target.
  TZEQMemoryStream b(Xml(std::string("<ns0:Relationships xmlns:ns0=\"") + pkgtest::kRelsNs +
                         "\"><ns0:Relationship Id=\"a\" Target=\"x\"/>"
                         "<ns1:Relationship xmlns:ns1=\"y\" Id=\"b\"/><ns0:Relationship Id=\"c\"/></ns0:Relationships>"));
  bound.LoadFromStream(b);
  const auto& items = bound.Relationships()->FRelationshipQmtList;
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items.GetItems(0)->FId, u"a");
  EXPECT_EQ(items.GetItems(0)->FTarget, u"x");
  EXPECT_EQ(items.GetItems(1)->FId, u"c");
}

TEST(OPCPackage, ContentTypesDefaultsAndOverrides) {
  Opened o(MakeZip(WordPackage()));
  const TOPC_ContentTypes& ct = o.docx.ContentTypes();
  // Defaults and overrides share one run of indexes: rels and xml are 0 and 1, and the document's
  // override is 2. Part names are matched with their case, hence the miss for the upper-case
  // folder.
  EXPECT_EQ(ct.FindDefault(u"rels"), 0);
  EXPECT_EQ(ct.FindDefault(u"xml"), 1);
  EXPECT_EQ(ct.FindDefault(u"png"), -1);  // the package's own list replaces the built-in defaults
  EXPECT_EQ(ct.FindOverride(u"/word/document.xml"), 2);
  EXPECT_EQ(ct.FindOverride(u"/WORD/document.xml"), -1);
  // The first entry for a name wins. png keeps the image/png it has from the built-in list, and
  // the two overrides name the same part, since a missing leading slash is supplied, so the type
  // stays a.
  TOPC_ContentTypes list;
  list.SetDefaultDOCX();
  list.AddDefault(u"png", u"other");
  list.AddOverride(u"word/x.xml", u"a");
  list.AddOverride(u"/word/x.xml", u"b");
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.GetItems(list.FindDefault(u"png"))->ContentType(), u"image/png");
  EXPECT_EQ(list.GetItems(list.FindOverride(u"/word/x.xml"))->ContentType(), u"a");

  // Under a prefix bound to the content-types namespace.
  TQMTDocContentType prefixed;
  TZEQMemoryStream s(Xml("<ns0:Types xmlns:ns0=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                         "<ns0:Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<ns0:Override PartName=\"/a.xml\" ContentType=\"t\"/></ns0:Types>"));
  prefixed.LoadFromStream(s);
  ASSERT_EQ(prefixed.Types()->FDefaultQmtList.Count(), 1);
  EXPECT_EQ(prefixed.Types()->FDefaultQmtList.GetItems(0)->FExtension, u"xml");
  ASSERT_EQ(prefixed.Types()->FOverrideQmtList.Count(), 1);
  EXPECT_EQ(prefixed.Types()->FOverrideQmtList.GetItems(0)->FPartName, u"/a.xml");
}

TEST(OPCPackage, WordPartsAndRelationshipTargets) {
  Opened o(MakeZip(WordPackage()));
  TOPC_DOCX& d = o.docx;
  ASSERT_NE(d.Document(), nullptr);
  EXPECT_EQ(d.Document()->AbsoluteTarget(), u"word/document.xml");
  // The bytes must come back exactly as they were packed, declaration included.
  EXPECT_EQ(ReadAll(*d.ReadDocument()), kDocument);
  EXPECT_EQ(ReadAll(*d.ReadStyles()), Xml("<w:styles/>"));
  EXPECT_NE(d.ReadDocPropsCore(), nullptr);
  // The package has no relationship of these kinds. That is no error: the readers return null or
  // false, and Reports() is still empty further down.
  EXPECT_EQ(d.ReadNumbering(), nullptr);
  EXPECT_EQ(d.ReadDocPropsApp(), nullptr);
  EXPECT_FALSE(d.ReadNumberingImages());

  // Absolute header target, relative image below it.
  ASSERT_NE(d.ReadHeader(u"RID3"), nullptr);  // ids ignore case
  ASSERT_NE(d.CurrItem(), nullptr);
  EXPECT_EQ(d.CurrItem()->AbsoluteTarget(), u"word/header1.xml");
  EXPECT_EQ(d.CurrItem()->Target(), u"/word/header1.xml");
  // The call takes no id: it lists the images of the header just read, so ReadHeader must come
  // first. The header's image target is relative and resolves against the header's folder, word.
  ASSERT_TRUE(d.ReadHeaderFooterImages());
  ASSERT_EQ(d.ResultList().Count(), 1);
  EXPECT_EQ(d.ResultList().GetItems(0)->AbsoluteTarget(), u"word/media/image2.png");
  EXPECT_EQ(d.ItemReadBytes(d.ResultList().GetItems(0)), "PNG2");
  // ResultList is shared by these searches and filled anew: item 0 was the header's image2 and is
  // now the document's image1. Take what is needed from it before the next search.
  ASSERT_TRUE(d.ReadDocImages());
  EXPECT_EQ(d.ResultList().GetItems(0)->AbsoluteTarget(), u"word/media/image1.png");
  EXPECT_TRUE(d.FindFooters());
  EXPECT_NE(d.ReadFooter(u"rId7"), nullptr);

  // An unknown id gives null and also clears the current item. An id that exists but belongs to
  // another type, here the footer's, raises instead.
  EXPECT_EQ(d.ReadHeader(u"rId99"), nullptr);
  EXPECT_EQ(d.CurrItem(), nullptr);
  EXPECT_EQ(Message([&] { d.ReadHeader(u"rId7"); }),
            "OPC Item is not of excpected type \"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/header\"");

  // External hyperlinks are recorded as written and never opened.
  std::vector<std::u16string> links{u"kept"};
  EXPECT_TRUE(d.ReadHyperlinks(links));
  EXPECT_EQ(links, (std::vector<std::u16string>{u"kept", u"rId5;http://example.com/a?b=1", u"rId6;#bookmark"}));
  // An external item has its raw target as its name and no absolute target, so it can't be
  // mistaken for a part. ItemExists says no, and opening it must raise.
  TOPCItem* link = d.Document()->Find(u"rId5");
  EXPECT_TRUE(link->IsExternal());
  EXPECT_EQ(link->Name(), u"http://example.com/a?b=1");
  EXPECT_TRUE(link->AbsoluteTarget().empty());
  EXPECT_FALSE(d.ItemExists(link));
  EXPECT_NE(Message([&] { d.ItemOpenStream(link); }), "(no exception)");
  // FindTarget gives the target as written in the relationship, not the resolved part name, and
  // ignores the case of the id.
  EXPECT_EQ(d.Document()->FindTarget(u"rid4"), u"media/image1.png");
  EXPECT_TRUE(d.Reports().empty());

  // The settings part read through the simple DOM, by path.
  auto settings = d.ReadSettings();
  ASSERT_NE(settings, nullptr);
  TQmtSimpleDOM dom;
  dom.LoadFromStream(*settings);
  TQmtDOMNode* tab = dom.Root()->Find(u"w:settings/w:defaultTabStop");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->Attributes().FindValueInt(u"w:val"), 720);
}

TEST(OPCPackage, OpeningFailures) {
  // Both relationships lead to the same part and still count as two documents: relationships are
  // counted, not distinct targets.
  auto twoDocs = WordPackage();
  twoDocs[1].data = Rels({{"rId1", "officeDocument", "word/document.xml"}, {"rId2", "officeDocument", "word/document.xml"}});
  auto noDoc = WordPackage();
  noDoc[1].data = Rels({});
  // An empty root relationship part and a missing one end in the same message. A main document
  // that is named but absent gives the general broken-package message, as does data that is no zip
  // at all.
  struct Case {
    const char* what;
    std::string archive;
    std::string message;
  } cases[] = {
      {"two main documents", MakeZip(twoDocs), "More than one document in OPC"},
      {"no main document", MakeZip(noDoc), "Can not find document in OPC"},
      {"no root relationships", Without(WordPackage(), "_rels/.rels"), "Can not find document in OPC"},
      {"no content types", Without(WordPackage(), "[Content_Types].xml"), "Can not find file [Content_Types].xml in ZIP"},
      {"main document missing", Without(WordPackage(), "word/document.xml"), zeq::EBrokenPackage::Message},
      {"not a zip", "PK\x03\x04 nonsense", zeq::EBrokenPackage::Message},
  };
  for (const Case& c : cases) {
    TZEQMemoryStream s(c.archive);
    TOPC_DOCX d;
    EXPECT_EQ(Message([&] { d.OpenRead(s); }), c.message) << c.what;
  }
}

TEST(OPCPackage, ContainerStateAndItemErrors) {
  Opened o(MakeZip(WordPackage()));
  TZEQMemoryStream again(MakeZip(WordPackage()));
  // The refused second open leaves the container usable: its document is still there for the next
  // check, which closes an item that was never opened.
  EXPECT_EQ(Message([&] { o.docx.OpenRead(again); }), "OPC is allready open");
  EXPECT_EQ(Message([&] { o.docx.ItemClose(o.docx.Document()->Find(u"rId4")); }), "Close on not open OPC Item.");
  // Close drops the item tree, so pointers to items must not be kept across it. The same container
  // can then open another stream, rewound first because it was already handed to the refused call.
  o.docx.Close();
  EXPECT_EQ(o.docx.Document(), nullptr);
  again.Seek(0);
  o.docx.OpenRead(again);
  EXPECT_NE(o.docx.Document(), nullptr);

  auto twoStyles = WordPackage();
  // Opening accepts two styles relationships, as the constructor here does not raise; the error
  // comes only when the single styles part is asked for.
  twoStyles[3].data = Rels({{"rId1", "styles", "styles.xml"}, {"rId2", "styles", "styles.xml"}});
  Opened t(MakeZip(twoStyles));
  EXPECT_EQ(Message([&] { t.docx.ReadStyles(); }),
            "OPC: only one item of type http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles "
            "excpected");
}

TEST(OPCPackage, MissingOptionalPartGivesNilAndAReport) {
  // The relationship to the styles is still there and only its part is gone. Unlike a missing main
  // document, this does not stop the open: the read gives null, one report names the part, and
  // other parts stay readable.
  Opened o(Without(WordPackage(), "word/styles.xml"));
  EXPECT_EQ(o.docx.ReadStyles(), nullptr);
  ASSERT_EQ(o.docx.Reports().size(), 1u);
  EXPECT_NE(o.docx.Reports()[0].find("styles.xml"), std::string::npos);
  EXPECT_NE(o.docx.ReadSettings(), nullptr);
}

TEST(OPCPackage, RelationshipCyclesEndAndEachPartIsParsedOnce) {
  auto pkg = WordPackage();
  // The document relates to itself and to a header that relates back to it.
  pkg[3].data = Rels({{"rId1", "styles", "document.xml"}, {"rId2", "header", "header1.xml"}});
  // The header refers to itself through ../word/header1.xml. This resolves to word/header1.xml, so
  // a cycle is recognised by the resolved name and not by the target's spelling.
  pkg[7].data = Rels({{"rId1", "officeDocument", "document.xml"}, {"rId2", "header", "../word/header1.xml"}});
  Opened o(MakeZip(pkg));
  TOPCItem* doc = o.docx.Document();
  ASSERT_EQ(doc->Count(), 2);
  EXPECT_EQ(doc->GetItems(0)->Count(), 0);  // the document is on the path: not entered again
  // The header's two targets, the document and the header itself, are both on the path from the
  // root, so they appear as items without children.
  TOPCItem* header = doc->GetItems(1);
  ASSERT_EQ(header->Count(), 2);
  EXPECT_EQ(header->GetItems(0)->Count(), 0);
  EXPECT_EQ(header->GetItems(1)->Count(), 0);
  EXPECT_EQ(header->GetItems(0)->Parent(), header);
  EXPECT_EQ(header->GetItems(1)->Index(), 1);
}

// n parts in a chain, each relating twice to the next: 2^n items if every
// path were expanded.
std::vector<Entry> Diamonds(int n) {
  // The document relates once to p0. The last part points to a name that is not in the package,
  // which opening must tolerate.
  std::vector<Entry> pkg = {{"[Content_Types].xml", ContentTypes()},
                            {"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                            {"word/document.xml", kDocument},
                            {"word/_rels/document.xml.rels", Rels({{"rId1", "x", "p0.xml"}})}};
  for (int i = 0; i < n; ++i) {
    std::string next = "p" + std::to_string(i + 1) + ".xml";
    pkg.push_back({"word/p" + std::to_string(i) + ".xml", "<p/>"});
    pkg.push_back({"word/_rels/p" + std::to_string(i) + ".xml.rels", Rels({{"a", "x", next}, {"b", "x", next}})});
  }
  return pkg;
}

// n parts that each relate to every one of them, the document included.
std::vector<Entry> Clique(int n) {
  // One relationship list serves all parts: n entries for p0 onwards and then the document at
  // index n. For n = 12 that is 13 relationships in each of 13 parts.
  std::vector<Entry> pkg = {{"[Content_Types].xml", ContentTypes()},
                            {"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                            {"word/document.xml", kDocument}};
  std::vector<Rel> all;
  for (int i = 0; i < n; ++i) all.push_back({"r" + std::to_string(i), "x", "p" + std::to_string(i) + ".xml"});
  all.push_back({"rd", "x", "document.xml"});
  pkg.push_back({"word/_rels/document.xml.rels", Rels(all)});
  for (int i = 0; i < n; ++i) {
    pkg.push_back({"word/p" + std::to_string(i) + ".xml", "<p/>"});
    pkg.push_back({"word/_rels/p" + std::to_string(i) + ".xml.rels", Rels(all)});
  }
  return pkg;
}

TEST(OPCPackage, GraphSizeAndDepthAreCapped) {
  zeq::OPCLimits limits = zeq::OPCLimits::Defaults();
  // Items count once per distinct part reached, not once per path: 2 + 2 * 12 here.
  limits.FMaxItems = 26;
  EXPECT_NO_THROW(Opened o(MakeZip(Diamonds(12)), limits));
  limits.FMaxItems = 25;
  EXPECT_EQ(BrokenDetail([&] { Opened o(MakeZip(Diamonds(12)), limits); }),
            "package: more than 25 relationship items");
  {
    // Twelve parts each related to all the others: 1 + 13 * 13 items, each
    // part's relationships below the first item that reaches it.
    Opened o(MakeZip(Clique(12)));
    TOPCItem* doc = o.docx.Document();
    ASSERT_EQ(doc->Count(), 13);
    // The document's items 0 to 11 are p0 to p11, each with the full list of 13 below it.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(doc->GetItems(i)->Count(), 13) << i;
    EXPECT_EQ(doc->GetItems(12)->Count(), 0);  // the document again
    // A later item of a part shows the first one's children.
    EXPECT_EQ(doc->GetItems(0)->GetItems(1)->Count(), 13);
    // Item 1 below p0 is p1 again. It borrows from the document's own p1, not the other way round,
    // so items nearer the root are taken first. Its children name that first item as their parent,
    // so walking up with Parent() may leave the path one came down by.
    EXPECT_EQ(doc->GetItems(0)->GetItems(1)->SharedFrom(), doc->GetItems(1));
    EXPECT_EQ(doc->GetItems(0)->GetItems(1)->GetItems(0)->Parent(), doc->GetItems(1));
  }

  // Each relationship part is parsed once however many paths reach its part.
  {
    std::vector<Entry> pkg = Diamonds(8);
    Opened all(MakeZip(pkg));
    // The sum covers the content types and relationship parts only, each once. Reading a
    // relationship part again for another path, or reading any other part during the open, would
    // make the zip's total larger.
    uint64_t expected = 0;
    for (const Entry& e : pkg)
      if (e.name.ends_with(".rels") || e.name == "[Content_Types].xml") expected += e.data.size();
    auto* zip = dynamic_cast<TZRBZipArchiveIntfRtl*>(all.docx.Zip());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->TotalRead(), expected);
  }

  // FMaxItems is still 25 from above, which is enough: six parts give 2 + 2 * 6 = 14 items. So
  // only the depth limit acts, and it cuts the tree short with a report instead of raising.
  limits.FMaxDepth = 4;
  Opened o(MakeZip(Diamonds(6)), limits);
  int depth = 0;
  // Counts the levels below the document that have children on the first branch: the document, p0
  // and p1 have some, p2 has none, which gives 3.
  for (TOPCItem* it = o.docx.Document(); it->Count() > 0; it = it->GetItems(0)) ++depth;
  EXPECT_EQ(depth, 3);  // relationship parts of the root, the document, p0 and p1
  EXPECT_FALSE(o.docx.Reports().empty());
}

TEST(OPCPackage, PartsNoReaderLooksIntoEndTheGraph) {
  // Each part below has relationships of its own; only the header's are read.
  const std::string thumbnail = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
  const std::string strictImage = "http://purl.oclc.org/ooxml/officeDocument/relationships/image";
  // Seven targets, one for each kind of relationship that is not followed, with the image kind in
  // both its namespaces. The header is added after them and so is the document's last item.
  const std::vector<Rel> leaves = {{"rId2", "image", "media/a.png"},          {"rId3", strictImage, "media/b.png"},
                                   {"rId4", "font", "fonts/f.odttf"},         {"rId5", "oleObject", "embeddings/o.bin"},
                                   {"rId6", "package", "embeddings/p.xlsx"},  {"rId7", "customXml", "../customXml/i.xml"},
                                   {"rId8", "glossaryDocument", "glossary/document.xml"}};
  std::vector<Rel> docRels = leaves;
  docRels.push_back({"rId9", "header", "header1.xml"});
  std::vector<Entry> pkg = {
      {"[Content_Types].xml", ContentTypes()},
      {"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"}, {"rId2", thumbnail, "docProps/t.jpeg"}})},
      {"word/document.xml", Xml("<w:document/>")},
      {"word/_rels/document.xml.rels", Rels(docRels)},
      {"word/header1.xml", Xml("<w:hdr/>")},
      {"word/_rels/header1.xml.rels", Rels({{"rId1", "image", "media/a.png"}})}};
  uint64_t read = 0;
  // This sum must be taken before the relationship parts that should stay unread are added to pkg.
  // It then covers the content types and the relationships of the root, the document and the
  // header.
  for (const Entry& e : pkg)
    if (e.name != "word/document.xml" && e.name != "word/header1.xml") read += e.data.size();
  const std::string unread = Rels({{"rId1", "image", "x.png"}});
  // Each leaf gets a valid relationship part of its own. Following one would give its item a child
  // and raise the byte total, so both checks below would notice.
  for (const std::string& rels : {"word/media/_rels/a.png.rels", "word/media/_rels/b.png.rels",
                                  "word/fonts/_rels/f.odttf.rels", "word/embeddings/_rels/o.bin.rels",
                                  "word/embeddings/_rels/p.xlsx.rels", "customXml/_rels/i.xml.rels",
                                  "word/glossary/_rels/document.xml.rels", "docProps/_rels/t.jpeg.rels"})
    pkg.push_back({rels, unread});
  Opened o(MakeZip(pkg));
  TOPCItem* doc = o.docx.Document();
  ASSERT_EQ(doc->Count(), int(leaves.size()) + 1);
  // All items but the last are leaves and must have no children, although their relationship parts
  // are in the zip.
  for (int i = 0; i < doc->Count() - 1; ++i) EXPECT_EQ(doc->GetItems(i)->Count(), 0) << i;
  EXPECT_EQ(doc->GetItems(doc->Count() - 1)->Count(), 1);  // the header's picture
  EXPECT_EQ(o.docx.Root()->GetItems(1)->Count(), 0);         // the thumbnail
  auto* zip = dynamic_cast<TZRBZipArchiveIntfRtl*>(o.docx.Zip());
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->TotalRead(), read);
}

}  // namespace
