/*
 * Tests writing of the two bookkeeping parts of an Office package, the relationship parts and the
 * content type list, and of whole packages built on them. The first tests save single documents
 * and compare exact bytes. The middle ones build an item tree, write it through a container and
 * read the archive back with the project's own reader, with python3 and with unzip.
 * WriteNewPackage and ReadPackage supply the packages that several tests share, and View turns an
 * archive into maps and lists that can be compared. The order in a container matters throughout:
 * open, create items, write them, close, and only then take the bytes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "package/qmtzeqparsecontenttype.h"
#include "package/qmtzeqparseopc.h"
#include "package/zeqreadwriteopc5.h"
#include "package_checks.h"
#include "package_fixture.h"
#include "second_reader.h"

using pkgtest::ContentTypes;
using pkgtest::Entry;
using pkgtest::MakeZip;
using pkgtest::Message;
using pkgtest::Rel;
using pkgtest::Rels;
using pkgtest::Xml;

namespace {

// Expected strings are compared byte for byte, so the CRLF after the declaration is part of what a
// save must give.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const std::u16string kOffice = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The same prefix as kOffice in UTF-8: items take UTF-16 text while saved parts are bytes. Change
// both together, or the expected relationship types no longer match those passed in.
const std::string kOffice8 = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The tag is left open, so a test appends the relationships and the closing tag itself. It does
// not fit an empty list, which is saved as one self-closed element.
const std::string kRelsRoot = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const std::u16string kMainType = u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

std::string Saved(TQMTDocOPC& ADoc) {
  TZEQMemoryStream s;
  ADoc.SaveToStream(s);
  return s.Bytes();
}

// Each case saves a single relationship and checks the exact text. It pins the attribute order
// TargetMode, Target, Type, Id, and the rule that an empty string leaves its attribute out.
// sttmNotGiven writes no TargetMode, whereas sttmInternal spells out "Internal" although the
// target is just as internal.
TEST(OPCWrite, RelationshipPartBytes) {
  struct Case {
    const char* what;
    uint8_t mode;
    std::u16string target, type, id, content;
    std::string written;
  } cases[] = {
      {"internal", sttmNotGiven, u"word/document.xml", u"t", u"rId1", u"",
       "<Relationship Target=\"word/document.xml\" Type=\"t\" Id=\"rId1\"/>"},
      {"external, escaped", sttmExternal, u"http://x/?a=1&b=\"2\"", u"t", u"rId2", u"",
       "<Relationship TargetMode=\"External\" Target=\"http://x/?a=1&amp;b=&quot;2&quot;\" Type=\"t\" Id=\"rId2\"/>"},
      {"internal given", sttmInternal, u"a.xml", u"t", u"r", u"",
       "<Relationship TargetMode=\"Internal\" Target=\"a.xml\" Type=\"t\" Id=\"r\"/>"},
      {"text content", sttmNotGiven, u"a.xml", u"t", u"r", u"a<b",
       "<Relationship Target=\"a.xml\" Type=\"t\" Id=\"r\">a&lt;b</Relationship>"},
      {"empty attributes left out", sttmNotGiven, u"a.xml", u"", u"", u"", "<Relationship Target=\"a.xml\"/>"},
  };
  // A new document for each case keeps the list at exactly one relationship.
  for (const Case& c : cases) {
    TQMTDocOPC doc;
    // Root attributes are added as ready markup, name and quoted value together. Without this line
    // the saved root would carry no xmlns and could not match kRelsRoot.
    doc.Root()->FRootAttributes.Add(u"xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"");
    TCT_Relationship* r = doc.Relationships()->FRelationshipQmtList.Add();
    r->FTargetMode = c.mode;
    r->FTarget = c.target;
    r->FType = c.type;
    r->FId = c.id;
    r->FContent = c.content;
    EXPECT_EQ(Saved(doc), kDecl + kRelsRoot + c.written + "</Relationships>") << c.what;
    EXPECT_TRUE(doc.Relationships()->FAssigneds.Contains(xaElements)) << c.what;
    EXPECT_TRUE(r->FAssigneds.Contains(xaAttributes)) << c.what;
    // The content flag follows the text: only the case with a<b sets it, and only that case is
    // written with a closing tag instead of a self-closed one.
    EXPECT_EQ(r->FAssigneds.Contains(xaContent), !c.content.empty()) << c.what;
  }
  // No relationships, no root attributes.
  TQMTDocOPC empty;
  // With neither attributes nor children the root is still written, as a self-closed element, so
  // the part never comes out empty.
  EXPECT_EQ(Saved(empty), kDecl + "<Relationships/>");
  EXPECT_EQ(empty.Root()->CheckAssigned(), 0);
  EXPECT_FALSE(empty.Relationships()->FAssigneds.Contains(xaElements));
}

// A part read and saved again keeps its root attributes and relationships,
// and a second save gives the same bytes as the first.
TEST(OPCWrite, RelationshipPartReadAndSavedAgain) {
  // The fourth field marks a relationship as external; the first one leaves it out and must be
  // saved without a TargetMode.
  const std::string part = Rels({{"rId1", "styles", "styles.xml"}, {"rId2", "hyperlink", "http://a/", true}});
  TQMTDocOPC doc;
  TZEQMemoryStream in(part);
  doc.LoadFromStream(in);
  const std::string once = Saved(doc);
  EXPECT_EQ(once, kDecl + kRelsRoot + "<Relationship Target=\"styles.xml\" Type=\"" + kOffice8 +
                      "styles\" Id=\"rId1\"/><Relationship TargetMode=\"External\" Target=\"http://a/\" Type=\"" +
                      kOffice8 + "hyperlink\" Id=\"rId2\"/></Relationships>");
  // A separate document reads the first result, so equal bytes show that nothing is lost or
  // reordered on the way through reading and saving.
  TQMTDocOPC again;
  TZEQMemoryStream in2(once);
  again.LoadFromStream(in2);
  EXPECT_EQ(Saved(again), once);
  EXPECT_TRUE(doc.Relationships()->Available());  // read flag kept by the save
}

// The override is added before the defaults, yet the defaults are written first: the order goes by
// kind, and within the defaults by the order of adding.
TEST(OPCWrite, ContentTypesPartBytes) {
  TQMTDocContentType doc;
  doc.Root()->FRootAttributes.Add(u"xmlns=\"ct\"");
  TCT_Types* types = doc.Types();
  TCT_Override* o = types->FOverrideQmtList.Add();
  o->FPartName = u"/word/document.xml";
  o->FContentType = u"main";
  TCT_Default* d = types->FDefaultQmtList.Add();
  d->FExtension = u"xml";
  d->FContentType = u"application/xml";
  d = types->FDefaultQmtList.Add();
  // No content type is set for this one, so its ContentType attribute must be missing rather than
  // empty.
  d->FExtension = u"rels";
  TZEQMemoryStream s;
  doc.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), kDecl +
                           "<Types xmlns=\"ct\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                           "<Default Extension=\"rels\"/>"
                           "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/></Types>");
  EXPECT_EQ(doc.Root()->CheckAssigned(), 5);
}

// Ids are numbered per parent: the document is rId1 under the root, and its own first child is
// rId1 again. An internal target is resolved against the folder of the parent part, so
// ../customXml/item1.xml under word/document.xml becomes customXml/item1.xml. An external target
// is kept as given and has no part name.
TEST(OPCWrite, NewItemsIdsAndTargets) {
  TOPCContainer opc;
  TOPCItem* root = opc.Root();
  TOPCItem* doc = root->AddNew(u"t/officeDocument", u"word/document.xml");
  struct Case {
    const char* what;
    TOPCItem* item;
    std::u16string id, target, part;
    TOPCTargetMode mode;
  };
  TOPCItem* styles = doc->AddNew(u"t/styles", u"styles.xml");
  // A repeated internal target gives back the existing child and uses up no id, which is why the
  // first external link gets rId2. Repeated external targets become children of their own, rId2
  // and rId3.
  TOPCItem* same = doc->AddNew(u"t/styles", u"styles.xml");
  TOPCItem* link = doc->AddNewExternal(u"t/hyperlink", u"http://a/b/c");
  TOPCItem* link2 = doc->AddNewExternal(u"t/hyperlink", u"http://a/b/c");
  TOPCItem* up = doc->AddNew(u"t/customXml", u"../customXml/item1.xml");
  const Case cases[] = {
      {"document", doc, u"rId1", u"word/document.xml", u"word/document.xml", otmInternal},
      {"styles", styles, u"rId1", u"styles.xml", u"word/styles.xml", otmInternal},
      {"same target again", same, u"rId1", u"styles.xml", u"word/styles.xml", otmInternal},
      {"external", link, u"rId2", u"http://a/b/c", u"", otmExternal},
      {"external again", link2, u"rId3", u"http://a/b/c", u"", otmExternal},
      {"above the folder", up, u"rId4", u"../customXml/item1.xml", u"customXml/item1.xml", otmInternal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item->Id(), c.id) << c.what;
    EXPECT_EQ(c.item->Target(), c.target) << c.what;
    EXPECT_EQ(c.item->AbsoluteTarget(), c.part) << c.what;
    EXPECT_EQ(c.item->TargetMode(), c.mode) << c.what;
    EXPECT_EQ(c.item->State(), opcsWrite) << c.what;
  }
  EXPECT_EQ(same, styles);
  EXPECT_EQ(link->Name(), u"http://a/b/c");
  // Five calls were made on the document, but the repeated styles target added nothing.
  EXPECT_EQ(doc->Count(), 4);
  EXPECT_EQ(styles->Parent(), doc);
  // Indexes count from zero: styles is 0, the first link 1, the second link 2.
  EXPECT_EQ(link2->Index(), 2);
}

// Read ids need not run rId1, rId2 ...: a new id skips the ones taken.
TEST(OPCWrite, NewIdSkipsIdsTaken) {
  // Here rId2 and RID3 are in use. The new id is rId4: the differently cased RID3 still blocks
  // rId3, and the free rId1 is not handed out.
  TZEQMemoryStream in(MakeZip({{"[Content_Types].xml", ContentTypes()},
                               {"_rels/.rels", Rels({{"rId2", "officeDocument", "word/document.xml"},
                                                     {"RID3", "x", "a.xml"}})},
                               {"word/document.xml", Xml("<w:document/>")}}));
  TOPCContainer opc;
  opc.OpenRead(in);
  EXPECT_EQ(opc.Root()->AddNew(u"x", u"b.xml")->Id(), u"rId4");
  // Internal and external children draw on the same ids, so this one follows rId4.
  EXPECT_EQ(opc.Root()->AddNewExternal(u"x", u"c")->Id(), u"rId5");
}

// The items, the content types and the entries of a small package written
// from nothing.
std::string WriteNewPackage() {
  // The container writes into this stream until Close, so the stream is declared first and
  // outlives it.
  TZEQMemoryStream out;
  TOPC_DOCX opc;
  opc.OpenWrite(out);
  TOPCItem* doc = opc.ItemCreate(opc.Root(), kOffice + u"officeDocument", u"word/document.xml", kMainType);
  TZEQMemoryStream body(Xml("<w:document/>"));
  // ItemWrite copies a whole stream into the part. The styles below use the other way, a stream
  // obtained from the item, which has to be handed back through ItemCloseStream.
  opc.ItemWrite(doc, body);
  TOPCItem* styles = opc.ItemCreate(doc, kOffice + u"styles", u"styles.xml", u"styles+xml");
  auto s = opc.ItemCreateStream(styles);
  s->Write(Xml("<w:styles/>"));
  opc.ItemCloseStream(std::move(s));
  TOPCItem* header = opc.ItemCreate(doc, kOffice + u"header", u"header1.xml", u"header+xml");
  // Creating the header again must return the same item, so the document ends up with one header
  // relationship and the content types with one override for it.
  EXPECT_EQ(opc.ItemCreate(doc, kOffice + u"header", u"header1.xml", u"header+xml"), header);
  TZEQMemoryStream hdr(Xml("<w:hdr/>"));
  opc.ItemWrite(header, hdr);
  // The parent is the header, so the relationship goes to the header's own relationship part and
  // the target resolves to word/media/image1.png. No content type is passed, so no override is
  // written and the png default covers it.
  TOPCItem* image = opc.ItemCreate(header, kOffice + u"image", u"media/image1.png");
  TZEQMemoryStream png("PNG");
  opc.ItemWrite(image, png);
  // An external target gets a relationship but no archive entry, and its & must come out as &amp;
  // in the relationship part.
  opc.ItemCreateExternal(doc, kOffice + u"hyperlink", u"http://example.com/?a=1&b=2");
  opc.ItemClose(image);
  // Close adds the content types and the relationship parts, so bytes taken before it would lack
  // them.
  opc.Close();
  return out.TakeBytes();
}

std::string Entry8(TZRBZipArchiveIntfRtl& AZip, std::u16string_view AName) { return AZip.ReadBytes(AName); }

// Checks both the order and the bytes of the entries. The parts come in the order they were
// written, then what Close adds: content types, root relationships, and those of the document and
// the header. The styles and the image have no relationships and so get no relationship part.
TEST(OPCWrite, CloseWritesContentTypesAndRelationshipParts) {
  TZRBZipArchiveIntfRtl zip;
  zip.LoadFromBytes(WriteNewPackage());
  std::vector<std::u16string> names;
  for (int i = 0; i < zip.Count(); ++i) names.push_back(zip.Name(i));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"word/document.xml", u"word/styles.xml", u"word/header1.xml",
                                                u"word/media/image1.png", u"[Content_Types].xml", u"_rels/.rels",
                                                u"word/_rels/document.xml.rels",
                                                u"word/_rels/header1.xml.rels"}));
  // The nine defaults are written whether or not a part uses them; the package has no jpeg, for
  // instance. Overrides follow only for the three items created with a content type.
  struct Case {
    std::u16string entry;
    std::string bytes;
  } cases[] = {
      {u"[Content_Types].xml",
       kDecl +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Default Extension=\"bmp\" ContentType=\"image/bmp\"/>"
           "<Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>"
           "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
           "<Default Extension=\"gif\" ContentType=\"image/gif\"/>"
           "<Default Extension=\"tiff\" ContentType=\"image/tiff\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"" +
           zeq::ToUtf8(kMainType) +
           "\"/>"
           "<Override PartName=\"/word/styles.xml\" ContentType=\"styles+xml\"/>"
           "<Override PartName=\"/word/header1.xml\" ContentType=\"header+xml\"/></Types>"},
      {u"_rels/.rels", kDecl + kRelsRoot + "<Relationship Target=\"word/document.xml\" Type=\"" + kOffice8 +
                           "officeDocument\" Id=\"rId1\"/></Relationships>"},
      {u"word/_rels/document.xml.rels",
       kDecl + kRelsRoot + "<Relationship Target=\"styles.xml\" Type=\"" + kOffice8 +
           "styles\" Id=\"rId1\"/><Relationship Target=\"header1.xml\" Type=\"" + kOffice8 +
           "header\" Id=\"rId2\"/><Relationship TargetMode=\"External\" Target=\"http://example.com/?a=1&amp;b=2\" "
           "Type=\"" +
           kOffice8 + "hyperlink\" Id=\"rId3\"/></Relationships>"},
      {u"word/_rels/header1.xml.rels", kDecl + kRelsRoot + "<Relationship Target=\"media/image1.png\" Type=\"" +
                                           kOffice8 + "image\" Id=\"rId1\"/></Relationships>"},
      {u"word/media/image1.png", "PNG"},
  };
  for (const Case& c : cases) EXPECT_EQ(Entry8(zip, c.entry), c.bytes) << zeq::ToUtf8(c.entry);
}

// What our reader finds in a package: each part's bytes, the content types
// in order, every relationship as "source id type target mode".
struct PackageView {
  std::map<std::u16string, std::string> parts;
  std::vector<std::u16string> contentTypes;
  std::vector<std::u16string> relationships;
};

// Opens the package with the project's reader and walks its items from the root. Two packages can
// be compared through the result even if their archive bytes differ.
PackageView View(const std::string& ABytes) {
  PackageView v;
  TZEQMemoryStream in(ABytes);
  TOPC_DOCX opc;
  opc.OpenRead(in);
  for (int i = 0; i < opc.ContentTypes().Count(); ++i) {
    const TOPC_ContentType* ct = opc.ContentTypes().GetItems(i);
    // The leading D or O keeps defaults and overrides apart, so a default turning into an override
    // shows up as a difference.
    if (auto* d = dynamic_cast<const TOPC_ContentTypeDefault*>(ct))
      v.contentTypes.push_back(u"D " + d->Extension() + u" " + d->ContentType());
    else if (auto* o = dynamic_cast<const TOPC_ContentTypeOverride*>(ct))
      v.contentTypes.push_back(u"O " + o->PartName() + u" " + o->ContentType());
  }
  // Used as a stack: the child pushed last is visited first. The order of the relationship list
  // depends on this, and PackagesReadBackTheSame relies on it when it looks at the last entry.
  std::vector<TOPCItem*> todo{opc.Root()};
  while (!todo.empty()) {
    TOPCItem* it = todo.back();
    todo.pop_back();
    // External targets and missing parts have no entry to read. The map is keyed by part name, so
    // a part reached through two relationships is held once.
    if (opc.ItemExists(it)) v.parts[it->AbsoluteTarget()] = opc.ItemReadBytes(it);
    // A shared item shows the same children as the item it is shared from. Going on here would
    // list those relationships twice.
    if (it->SharedFrom()) continue;
    for (int i = 0; i < it->Count(); ++i) {
      TOPCItem* c = it->GetItems(i);
      v.relationships.push_back(it->AbsoluteTarget() + u" " + c->Id() + u" " + c->Type_() + u" " + c->Target() +
                                (c->IsExternal() ? u" external" : u""));
      todo.push_back(c);
    }
  }
  return v;
}

// Three separate checks, so a failure tells whether parts, content types or relationships differ.
void ExpectSamePackage(const std::string& AWritten, const std::string& ARead) {
  const PackageView a = View(AWritten), b = View(ARead);
  EXPECT_EQ(a.parts, b.parts);
  EXPECT_EQ(a.contentTypes, b.contentTypes);
  EXPECT_EQ(a.relationships, b.relationships);
}

// A read package written again: the parts no consumer took are kept by
// SaveUnchecked and written back under their items.
std::string WriteAgain(const std::string& ABytes) {
  // One container does both jobs: its items survive Close and serve as the tree to write.
  // SaveUnchecked has to run before Close, while the parts can still be read from the input.
  TZEQMemoryStream in(ABytes);
  TOPC_DOCX opc;
  opc.OpenRead(in);
  opc.SaveUnchecked();
  opc.Close();
  TZEQMemoryStream out;
  opc.OpenWrite(out);
  TOPCItemList list;
  opc.CollectUnchecked(list);
  for (TOPCItem* it : list) {
    // Items without data, such as external links, have nothing to write; their relationships are
    // kept by the item tree.
    if (!it->Data()) continue;
    // The item already exists, so ItemCreate must return it and not add a second one. It comes
    // before ItemWrite because an item not opened for writing is refused.
    TOPCItem* same = opc.ItemCreate(it->Parent(), it->Type_(), it->Target());
    EXPECT_EQ(same, it);
    opc.ItemWrite(it, *it->Data());
  }
  opc.Close();
  return out.TakeBytes();
}

// The ids have gaps, rId3 and rId7 both lead to one header, and the image is used by the document
// and by the header. UncheckedItemsAndTheirData replaces the fourth entry by its index, so keep
// the order of this list.
std::vector<Entry> ReadPackage() {
  return {
      {"[Content_Types].xml", ContentTypes(), false},
      {"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", Xml("<w:document><w:body/></w:document>")},
      {"word/_rels/document.xml.rels",
       Rels({{"rId3", "header", "header1.xml"},
             {"rId7", "header", "header1.xml"},
             {"rId8", "hyperlink", "http://example.com/a?b=1&amp;c=2", true},
             {"rId9", "image", "media/image1.png"}})},
      {"word/header1.xml", Xml("<w:hdr/>")},
      {"word/_rels/header1.xml.rels", Rels({{"rId1", "image", "media/image1.png"}})},
      {"word/media/image1.png", "PNG1", false},
  };
}

TEST(OPCWrite, PackagesReadBackTheSame) {
  // Written from nothing: what was written is what is read.
  const PackageView fresh = View(WriteNewPackage());
  // The document, the styles, the header and the image.
  EXPECT_EQ(fresh.parts.size(), 4u);
  EXPECT_EQ(fresh.parts.at(u"word/styles.xml"), Xml("<w:styles/>"));
  // Nine defaults plus three overrides.
  EXPECT_EQ(fresh.contentTypes.size(), 12u);
  // The document adds its three relationships, then the stack gives the link, which has no
  // children, and next the header. The header's image is therefore the last relationship added;
  // the image and the styles bring none.
  EXPECT_EQ(fresh.relationships.back(), u"word/header1.xml rId1 " + kOffice + u"image media/image1.png");
  // A read package written again, the same relationship twice to a part and
  // an external target included.
  const std::string read = MakeZip(ReadPackage());
  const std::string again = WriteAgain(read);
  ExpectSamePackage(again, read);
  // This compares whole archives, not views, so entry order and zip headers must also be
  // repeatable from one run of the writer to the next.
  EXPECT_EQ(WriteAgain(again), again);
}

TEST(OPCWrite, SecondReadersAcceptWrittenPackages) {
  // Without python3 the whole test is skipped; without unzip only its own check is left out.
  if (!pkgtest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  for (const std::string& bytes : {WriteNewPackage(), WriteAgain(MakeZip(ReadPackage()))}) {
    pkgtest::ArchiveFile file(bytes, "written.docx");
    const pkgtest::ToolRun py = pkgtest::PythonZipListing(file);
    EXPECT_EQ(py.Status, 0) << py.Output;
    EXPECT_NE(py.Output.find("[Content_Types].xml "), std::string::npos) << py.Output;
    if (!pkgtest::HaveTool("unzip")) continue;
    // The -t option makes unzip unpack each entry in memory and check its CRC, so a wrong checksum
    // gives a nonzero status.
    const pkgtest::ToolRun unzip = pkgtest::RunTool("unzip -t " + file.Path().string());
    EXPECT_EQ(unzip.Status, 0) << unzip.Output;
  }
}

// Covers the ways an item can end up without data: a damaged entry, an external target, a part not
// in the package, and an item already checked out. None of them may stop SaveUnchecked or the
// saving of the other items.
TEST(OPCWrite, UncheckedItemsAndTheirData) {
  std::vector<Entry> pkg = ReadPackage();
  pkg.push_back({"word/styles.xml", Xml("<w:styles/>")});
  // Index 3 is the document's relationship part. The footer it names has no entry in the package.
  pkg[3].data = Rels({{"rId1", "styles", "styles.xml"}, {"rId2", "header", "header1.xml"},
                      {"rId3", "hyperlink", "http://a/", true}, {"rId4", "footer", "footer1.xml"}});
  TZEQMemoryStream in(pkgtest::DamageCrc(MakeZip(pkg), "word/styles.xml"));
  TOPC_DOCX opc;
  opc.OpenRead(in);
  opc.Document()->GetItems(1)->GetItems(0)->Checkout();  // the header's image
  TOPCItemList list;
  opc.CollectUnchecked(list);
  std::vector<std::u16string> names;
  for (TOPCItem* it : list) names.push_back(it->Target());
  // A parent comes before its children, and children keep the order of their relationships. The
  // image is gone because it was checked out, but its header stays, so a checkout does not reach
  // up to the parent.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"word/document.xml", u"styles.xml", u"header1.xml", u"http://a/",
                                                u"footer1.xml"}));
  opc.SaveUnchecked();
  TOPCItem* doc = opc.Document();
  EXPECT_EQ(doc->Data()->Bytes(), Xml("<w:document><w:body/></w:document>"));
  EXPECT_EQ(doc->Content(), kMainType);
  EXPECT_EQ(doc->GetItems(0)->Data(), nullptr);  // its entry fails its CRC check
  EXPECT_EQ(doc->GetItems(1)->Data()->Bytes(), Xml("<w:hdr/>"));
  EXPECT_EQ(doc->GetItems(1)->Content(), u"");  // no override for it
  EXPECT_EQ(doc->GetItems(2)->Data(), nullptr);  // external
  EXPECT_EQ(doc->GetItems(3)->Data(), nullptr);  // not in the package
  EXPECT_EQ(doc->GetItems(1)->GetItems(0)->Data(), nullptr);  // checked out
}

// The calls are stored as lambdas and run only inside Message, which gives back the error text.
// The first group runs while the package is open for reading, the second after the same container
// has been reopened for writing.
TEST(OPCWrite, WritingErrors) {
  TZEQMemoryStream in(MakeZip(ReadPackage()));
  TOPC_DOCX opc;
  opc.OpenRead(in);
  TOPCItem* doc = opc.Document();
  TZEQMemoryStream data("x");
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  } read[] = {
      {"open twice", [&] { opc.OpenWrite(data); }, "OPC is allready open"},
      {"read item written", [&] { opc.ItemWrite(doc, data); }, "OPC Item is not opened for writing."},
      {"read item streamed", [&] { opc.ItemCreateStream(doc); }, "OPC Item is not opened for writing."},
  };
  for (const Case& c : read) EXPECT_EQ(Message(c.call), c.message) << c.what;
  opc.Close();
  TZEQMemoryStream out;
  opc.OpenWrite(out);
  // The item pointer taken while reading still serves as parent after Close. The header exists
  // from reading, while the styles item is new.
  TOPCItem* header = opc.ItemCreate(doc, kOffice + u"header", u"header1.xml");
  TOPCItem* link = opc.ItemCreateExternal(doc, kOffice + u"hyperlink", u"http://a/");
  TOPCItem* styles = opc.ItemCreate(doc, kOffice + u"styles", u"styles.xml");
  // This first write must succeed, so that the later case fails only because the part is already
  // there.
  opc.ItemWrite(header, data);
  opc.ItemClose(styles);
  // Each refusal has its own message. The repeated write is reported with the resolved entry name
  // word/header1.xml, not with the relative target header1.xml.
  Case write[] = {
      {"closed item", [&] { opc.ItemWrite(styles, data); }, "OPC Item is not opened for writing."},
      {"external item", [&] { opc.ItemWrite(link, data); },
       "Can not open OPC target http://a/: not a part of the package"},
      {"part written twice", [&] { opc.ItemWrite(header, data); }, "ZIP entry word/header1.xml: written twice"},
      {"open twice", [&] { opc.OpenWrite(out); }, "OPC is allready open"},
  };
  for (const Case& c : write) EXPECT_EQ(Message(c.call), c.message) << c.what;
  opc.Close();
  EXPECT_EQ(opc.State(), opcsClosed);
  // Items can still be created after Close; it is the write that fails, now with the container's
  // message instead of the item's.
  TOPCItem* late = opc.ItemCreate(doc, kOffice + u"footer", u"footer9.xml");
  EXPECT_EQ(Message([&] { opc.ItemWrite(late, data); }), "OPC is not open for writing");
}

// Two header relationships to one header with one image: the header read
// through either has the image, and its ids resolve alike.
TEST(OPCPackageMend, PartReachedTwiceShowsItsRelationshipsThroughEach) {
  TZEQMemoryStream in(MakeZip(ReadPackage()));
  TOPC_DOCX opc;
  opc.OpenRead(in);
  ASSERT_TRUE(opc.ReadHeaderFooterImages());
  // Two results, although the package holds a single header and a single image: each header
  // relationship counts.
  EXPECT_EQ(opc.ResultList().Count(), 2);
  TOPCItem* first = opc.Document()->Find(u"rId3");
  TOPCItem* second = opc.Document()->Find(u"rId7");
  // The later relationship refers to the earlier one, which holds the children.
  EXPECT_EQ(second->SharedFrom(), first);
  // A fatal check, because the next line uses the pointer.
  ASSERT_NE(second->Find(u"rId1"), nullptr);
  EXPECT_EQ(second->Find(u"rId1")->AbsoluteTarget(), u"word/media/image1.png");
  EXPECT_EQ(second->FindTarget(u"rId1"), u"media/image1.png");
  // Checked out through the second, the header's image is checked out too.
  second->CheckoutAll();
  EXPECT_TRUE(first->GetItems(0)->CheckedOut());
}

// Root attribute values are written escaped as they were read, in both
// bookkeeping parts; a relationship part read under a prefix is saved in the
// relationships namespace, whatever default namespace it declared (xmllint:
// the elements' namespace).
TEST(OPCWrite, RootAttributesEscapedAndPrefixedPartKeepsItsNamespace) {
  TQMTDocOPC rels;
  TZEQMemoryStream r(Xml(std::string("<Relationships xmlns=\"") + pkgtest::kRelsNs +
                         "\" xmlns:x=\"urn:x\" x:a=\"a&amp;b &lt;&quot;\"><Relationship Id=\"r\" Target=\"t\"/></Relationships>"));
  rels.LoadFromStream(r);
  EXPECT_NE(Saved(rels).find("x:a=\"a&amp;b &lt;&quot;\""), std::string::npos) << Saved(rels);
  TQMTDocContentType types;
  TZEQMemoryStream t(Xml("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\" a=\"a&amp;b\"/>"));
  types.LoadFromStream(t);
  TZEQMemoryStream typesOut;
  types.SaveToStream(typesOut);
  EXPECT_NE(typesOut.Bytes().find("a=\"a&amp;b\""), std::string::npos) << typesOut.Bytes();

  // Prefixed parts, one declaring another default namespace, one declaring
  // the relationships namespace as its default too.
  std::vector<std::string> prefixed;
  // Three cases: no default namespace, a foreign one, and the relationships namespace itself.
  // Keeping the foreign default on unprefixed output would move the elements out of their
  // namespace, and writing xmlns twice would not be well-formed XML.
  for (const std::string defaults : {std::string(), std::string(" xmlns=\"urn:other\""),
                                     " xmlns=\"" + std::string(pkgtest::kRelsNs) + "\""}) {
    TQMTDocOPC read;
    TZEQMemoryStream p(Xml(std::string("<ns0:Relationships xmlns:ns0=\"") + pkgtest::kRelsNs + "\"" + defaults +
                           "><ns0:Relationship Id=\"a\" Target=\"x\"/><ns0:Relationship Id=\"b\" Target=\"y\"/>"
                           "</ns0:Relationships>"));
    read.LoadFromStream(p);
    const std::string saved = Saved(read);
    TQMTDocOPC back;
    TZEQMemoryStream b(saved);
    back.LoadFromStream(b);
    // Both relationships must be found again after the prefix is gone, and the next check asks
    // that a second save change nothing.
    EXPECT_EQ(back.Relationships()->FRelationshipQmtList.Count(), 2) << saved;
    EXPECT_EQ(Saved(back), saved);
    prefixed.push_back(saved);
  }
  // The checks above have already run by now, so a missing xmllint skips only the outside opinion
  // on namespaces.
  if (!pkgtest::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  std::vector<std::string> parts = prefixed;
  // The unprefixed part goes to the front. It holds one relationship and the prefixed ones two,
  // which is how the expected count is chosen below.
  parts.insert(parts.begin(), Saved(rels));
  for (const std::string& part : parts) {
    pkgtest::ArchiveFile file(part, "part.rels");
    const pkgtest::ToolRun run = pkgtest::RunTool(
        "xmllint --xpath \"count(/*[local-name()='Relationships' and namespace-uri()='" + std::string(pkgtest::kRelsNs) +
        "']/*[namespace-uri()='" + pkgtest::kRelsNs + "'])\" " + file.Path().string());
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output.substr(0, 1), part == parts[0] ? "1" : "2") << part;
  }
}

// A child is found by its target through the index, internal targets as
// entry names compare, an external one as written; AddNew of a target taken
// gives that child.
TEST(OPCWrite, ChildrenFoundByTarget) {
  TOPCContainer opc;
  TOPCItem* doc = opc.Root()->AddNew(u"t/officeDocument", u"word/document.xml");
  TOPCItem* link = doc->AddNewExternal(u"t/hyperlink", u"http://a/B");
  TOPCItem* image = doc->AddNew(u"t/image", u"media/Image1.png");
  EXPECT_EQ(doc->FindByTarget(u"media/image1.png"), image);
  EXPECT_EQ(doc->FindByTarget(u"http://a/B"), link);
  // Letter case counts for external targets: B and b are different addresses here, while the
  // internal Image1.png was found as image1.png.
  EXPECT_EQ(doc->FindByTarget(u"http://a/b"), nullptr);
  EXPECT_EQ(doc->AddNew(u"t/image", u"MEDIA/image1.png"), image);
  TOPCItem* later = doc->AddNew(u"t/image", u"media/image2.png");  // added after the index was built
  EXPECT_EQ(doc->FindByTarget(u"media/image2.png"), later);
  // The text equals that of the external link, but a match needs the same mode, so a fourth child
  // is added.
  EXPECT_EQ(doc->AddNew(u"t/x", u"http://a/B")->IsExternal(), false);  // an internal one of its own
  EXPECT_EQ(doc->Count(), 4);
}

// Read whole, the graph goes on below the parts no reader looks into, and a
// damaged relationship part anywhere raises naming it.
TEST(OPCPackage, WholeGraphIsReadForWritingAgain) {
  // The glossary document has its own relationships and a styles part one folder deeper, which
  // gives the graph a level to go down to. Index 5 is its relationship part, damaged further
  // below.
  std::vector<Entry> pkg = {
      {"[Content_Types].xml", ContentTypes()},
      {"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", Xml("<w:document/>")},
      {"word/_rels/document.xml.rels", Rels({{"rId1", "glossaryDocument", "glossary/document.xml"}})},
      {"word/glossary/document.xml", Xml("<w:glossaryDocument/>")},
      {"word/glossary/_rels/document.xml.rels", Rels({{"rId1", "styles", "styles.xml"}})},
      {"word/glossary/styles.xml", Xml("<w:styles/>")},
  };
  {
    TZEQMemoryStream s(MakeZip(pkg));
    TOPC_DOCX docx;
    // Set before OpenRead, since the graph is read while opening.
    docx.SetWholeGraph(true);
    docx.OpenRead(s);
    ASSERT_EQ(docx.Document()->Count(), 1);
    ASSERT_EQ(docx.Document()->GetItems(0)->Count(), 1);
    // The target styles.xml resolves against word/glossary/, the folder of its own parent, not
    // against word/.
    EXPECT_EQ(docx.Document()->GetItems(0)->GetItems(0)->AbsoluteTarget(), u"word/glossary/styles.xml");
  }
  pkg[5].data = "not xml";
  TZEQMemoryStream s(MakeZip(pkg));
  TOPC_DOCX docx;
  docx.SetWholeGraph(true);
  // rfind with position 0 tests for a prefix: the message must begin with the name of the damaged
  // part, and the detail after the colon is left open.
  EXPECT_EQ(pkgtest::BrokenDetail([&] { docx.OpenRead(s); }).rfind("relationships word/glossary/_rels/document.xml.rels: ", 0), 0u);
}

}  // namespace
