// Range markup as the .docx reader gives it to the model: bookmarks,
// comment ranges with the comments part's texts, permissions and move
// ranges become marks around their text, in the body, headers, footers and
// notes alike; the plain text never shows marks or comment texts. Runs a
// permission covers are writable, all others read-only. The settings'
// default tab stop and protection reach the document settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "model/zeqfields.h"
#include "model/zeqlogparas.h"
#include "model/zeqlogpos.h"
#include "model/zeqsep.h"

namespace {

std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string R(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

std::unique_ptr<TWordmill> Load(const std::string& body, const std::vector<docxtest::Part>& parts = {}) {
  auto mill = std::make_unique<TWordmill>();
  TZEQMemoryStream s(docxtest::MakeDocxWith(body, parts));
  mill->LoadFromStream(s, aftDOCX);
  return mill;
}

std::u16string Marks(const TZEQLogPara& APara) {
  std::u16string s;
  for (int32_t i = 0; i < APara.Count(); ++i) {
    const TZEQCharRun* r = APara.GetItems(i);
    s += r->Type_() == acrtLinked ? std::u16string(u"^") : r->RawText();
  }
  return s;
}

const docxtest::Part kComments = {
    "rId9", "comments", "comments.xml",
    docxtest::PartXml("comments",
                      "<w:comment w:id=\"1\" w:author=\"Ann\" w:initials=\"A\">"
                      "<w:p><w:r><w:t>first line</w:t></w:r></w:p><w:p><w:r><w:t>second</w:t></w:r></w:p></w:comment>"
                      "<w:comment w:id=\"2\" w:author=\"Bob\"><w:p><w:r><w:t>open</w:t></w:r></w:p></w:comment>"
                      "<w:comment w:id=\"3\"><w:p><w:r><w:t>on nothing</w:t></w:r></w:p></w:comment>")};

TEST(ReadMarkup, BookmarksIncludingAnEmptyOne) {
  auto mill = Load(P(R("a") + "<w:bookmarkStart w:id=\"0\" w:name=\"full\"/>" + R("bc") +
                     "<w:bookmarkEnd w:id=\"0\"/><w:bookmarkStart w:id=\"1\" w:name=\"empty\"/>"
                     "<w:bookmarkEnd w:id=\"1\"/><w:bookmarkStart w:id=\"2\" w:name=\"_GoBack\"/>"
                     "<w:bookmarkEnd w:id=\"2\"/>" + R("d")));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"abcd");
  const TZEQLogPara& p = *ed.Paras()->GetParas(0);
  EXPECT_EQ(Marks(p), u"a^bc^^^d");
  ASSERT_EQ(ed.Bookmarks()->Count(), 2);
  EXPECT_EQ(ed.Bookmarks()->Find(u"full")->PlainText(), u"bc");
  TZEQBookmark* empty = ed.Bookmarks()->Find(u"empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->PlainText(), u"");
  EXPECT_TRUE(empty->IsRange());
  TZEQLogPos pos;
  pos.Assign(ed.Bookmarks()->Find(u"full"));
  EXPECT_EQ(pos.CharPos(), 2);
}

TEST(ReadMarkup, BookmarkAcrossParagraphs) {
  auto mill = Load(P("<w:bookmarkStart w:id=\"5\" w:name=\"span\"/>" + R("one")) + P(R("two") +
                   "<w:bookmarkEnd w:id=\"5\"/>") + P(R("three")));
  EXPECT_EQ(mill->Editor().PlainText(), u"one\r\ntwo\r\nthree");
  EXPECT_EQ(mill->Editor().Bookmarks()->Find(u"span")->PlainText(), u"one\r\ntwo");
}

TEST(ReadMarkup, CommentsKeepTheirTextOutOfTheBody) {
  auto mill = Load(P("<w:commentRangeStart w:id=\"3\"/><w:commentRangeEnd w:id=\"3\"/>" + R("x") +
                     "<w:commentRangeStart w:id=\"1\"/>" + R("noted") + "<w:commentRangeEnd w:id=\"1\"/>" +
                     "<w:commentRangeStart w:id=\"2\"/>" + R("rest")) +
                       P(R("last")),
                   {kComments});
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"xnotedrest\r\nlast");  // no comment text in the body
  ASSERT_EQ(ed.Comments()->Count(), 3);
  // An end right after its start keeps the comment, over no text.
  EXPECT_EQ(ed.Comments()->GetItems(0)->Text, (std::vector<std::u16string>{u"on nothing"}));
  EXPECT_EQ(ed.Comments()->GetItems(0)->PlainText(), u"");
  TZEQComment* c = ed.Comments()->GetItems(1);
  EXPECT_EQ(c->Author, u"Ann");
  EXPECT_EQ(c->Initials, u"A");
  EXPECT_EQ(c->Text, (std::vector<std::u16string>{u"first line", u"second"}));
  EXPECT_EQ(c->PlainText(), u"noted");
  // Never ended: its range runs to the end of the document.
  TZEQComment* open = ed.Comments()->GetItems(2);
  EXPECT_EQ(open->Text, (std::vector<std::u16string>{u"open"}));
  EXPECT_EQ(open->PlainText(), u"rest\r\nlast");
}

TEST(ReadMarkup, PermissionsAndMoveRanges) {
  auto mill = Load(P("<w:permStart w:id=\"7\" w:edGrp=\"everyone\"/>" + R("free") + "<w:permEnd w:id=\"7\"/>" +
                     R("fixed")) +
                   P("<w:moveFromRangeStart w:id=\"3\" w:name=\"move1\" w:author=\"Ann\"/>"
                     "<w:moveFrom w:id=\"4\"><w:r><w:t>gone</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id=\"3\"/>" +
                     R("stay") +
                     "<w:moveToRangeStart w:id=\"5\" w:name=\"move1\"/><w:moveTo w:id=\"6\"><w:r><w:t>here</w:t></w:r>"
                     "</w:moveTo><w:moveToRangeEnd w:id=\"5\"/>"));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"freefixed\r\nstayhere");
  ASSERT_EQ(ed.Permissions()->Count(), 1);
  TZEQPermission* perm = ed.Permissions()->GetItems(0);
  EXPECT_EQ(perm->Id, u"7");
  EXPECT_EQ(perm->EditGroup, apegEveryone);
  EXPECT_EQ(perm->PlainText(), u"free");
  const TZEQLogPara& moves = *ed.Paras()->GetParas(1);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < moves.Count(); ++i)
    if (moves.GetItems(i)->Type_() == acrtLinked && moves.GetItems(i)->Revision())
      names.push_back(moves.GetItems(i)->Revision()->Name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"move1", u"move1", u"move1", u"move1"}));
}

TEST(ReadMarkup, SettingsGiveTabStopAndProtection) {
  auto mill = Load(P(R("x")), {{"rId7", "settings", "settings.xml",
                                docxtest::PartXml("settings",
                                                  "<w:defaultTabStop w:val=\"720\"/>"
                                                  "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>"
                                                  "<w:trackRevisions w:val=\"0\"/>")}});
  const TZEQDOP* dop = mill->Editor().DOP();
  EXPECT_EQ(dop->TabWidth(), 36);
  EXPECT_EQ(dop->Protection().Editing, adpeReadOnly);
  EXPECT_TRUE(dop->Protection().Enforcement);
  EXPECT_FALSE(mill->Editor().Revisions()->TrackChanges);  // val 0 stays off
  EXPECT_EQ(mill->Editor().PlainText(), u"x");
}

TEST(ReadMarkup, ProtectionModes) {
  struct TCase {
    std::string attrs;
    TZEQDOPProtectionEditing editing;
    bool enforced;
  };
  const TCase cases[] = {
      {"", adpeReadOnly, false},
      {" w:edit=\"xyz\" w:enforcement=\"TRUE\"", adpeReadOnly, true},
      {" w:edit=\"forms\" w:enforcement=\"0\"", adpeForms, false},
      {" w:edit=\"comments\" w:enforcement=\"On\"", adpeComments, true},
      {" w:edit=\"trackedChanges\"", adpeTrackChanges, false},
      {" w:edit=\"trackChanges\" w:enforcement=\"1\"", adpeTrackChanges, true},
      {" w:edit=\"none\" w:enforcement=\"true\"", adpeNone, true},
  };
  for (const TCase& c : cases) {
    auto mill = Load(P(R("x")), {{"rId7", "settings", "settings.xml",
                                  docxtest::PartXml("settings", "<w:documentProtection" + c.attrs + "/>")}});
    const TZEQDOPProtection& p = mill->Editor().DOP()->Protection();
    EXPECT_EQ(p.Editing, c.editing) << c.attrs;
    EXPECT_EQ(p.Enforcement, c.enforced) << c.attrs;
  }
}

// A start that ends its paragraph begins the next one: the range holds no
// paragraph end.
TEST(ReadMarkup, StartAtParagraphEndBeginsTheNextParagraph) {
  auto mill = Load(P(R("ab") + "<w:bookmarkStart w:id=\"0\" w:name=\"c\"/><w:commentRangeStart w:id=\"1\"/>") +
                       P(R("c") + "<w:bookmarkEnd w:id=\"0\"/><w:commentRangeEnd w:id=\"1\"/>" + R("d")),
                   {kComments});
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.Bookmarks()->Find(u"c")->PlainText(), u"c");
  ASSERT_EQ(ed.Comments()->Count(), 1);
  EXPECT_EQ(ed.Comments()->GetItems(0)->PlainText(), u"c");
  EXPECT_EQ(Marks(*ed.Paras()->GetParas(0)), u"ab");
  EXPECT_EQ(Marks(*ed.Paras()->GetParas(1)), u"^^c^^d");
}

// A comment is placed once: its id opened again, here or in another flow,
// makes no second copy of its text.
TEST(ReadMarkup, ACommentIdOpenedAgainMakesNoSecondComment) {
  std::string body;
  for (int i = 0; i < 3; ++i)
    body += P("<w:commentRangeStart w:id=\"1\"/>" + R("x") + "<w:commentRangeEnd w:id=\"1\"/>");
  auto mill = Load(body, {kComments});
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"x\r\nx\r\nx");
  ASSERT_EQ(ed.Comments()->Count(), 1);
  EXPECT_EQ(ed.Comments()->GetItems(0)->PlainText(), u"x");
}

const TZEQCharRun* RunWithText(const TZEQLogPara& APara, std::u16string_view AText) {
  for (int32_t i = 0; i < APara.Count(); ++i)
    if (APara.GetItems(i)->RawText() == AText) return APara.GetItems(i);
  return nullptr;
}

std::string Bold(const std::string& text) {
  return "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Every run inside a permission is writable, in one paragraph or across
// paragraphs (a start and an end between paragraphs included); the marks
// and the runs outside stay read-only.
TEST(ReadMarkup, PermissionsMakeTheirRunsWritable) {
  auto mill = Load(P(R("a") + "<w:permStart w:id=\"1\" w:edGrp=\"everyone\"/>" + R("b") + Bold("c") +
                     "<w:permEnd w:id=\"1\"/>" + R("d")) +
                   "<w:permStart w:id=\"2\" w:ed=\"ann\"/>" + P(R("e") + "<w:r><w:tab/></w:r>" + Bold("f")) +
                   "<w:permEnd w:id=\"2\"/>" + P(R("g")));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"abcd\r\ne\tf\r\ng");
  const TZEQLogPara& p0 = *ed.Paras()->GetParas(0);
  const TZEQLogPara& p1 = *ed.Paras()->GetParas(1);
  for (auto [para, text, writable] : {std::tuple{&p0, u"a", false}, {&p0, u"b", true}, {&p0, u"c", true},
                                      {&p0, u"d", false}, {&p1, u"e", true}, {&p1, u"f", true}}) {
    const TZEQCharRun* r = RunWithText(*para, text);
    ASSERT_NE(r, nullptr) << zeq::ToUtf8(text);
    EXPECT_EQ(r->ReadOnly(), !writable) << zeq::ToUtf8(text);
  }
  for (int32_t i = 0; i < p1.Count(); ++i)
    if (p1.GetItems(i)->Type_() == acrtLinked) EXPECT_TRUE(p1.GetItems(i)->ReadOnly());
    else EXPECT_FALSE(p1.GetItems(i)->ReadOnly());
  EXPECT_TRUE(RunWithText(*ed.Paras()->GetParas(2), u"g")->ReadOnly());
  ASSERT_EQ(ed.Permissions()->Count(), 2);
  EXPECT_EQ(ed.Permissions()->GetItems(1)->EditBy, u"ann");
  EXPECT_EQ(ed.Permissions()->GetItems(1)->PlainText(), u"e\tf");
}

// A permission over table columns opens the cells colFirst to colLast of its
// row (once the row has been read; an end after the table too); an empty
// cell stays empty in the text.
TEST(ReadMarkup, ColumnPermissionOpensItsCells) {
  auto cell = [](const std::string& content) { return "<w:tc>" + P(content) + "</w:tc>"; };
  auto mill = Load("<w:tbl><w:tr>" +
                   cell("<w:permStart w:id=\"4\" w:edGrp=\"everyone\" w:colFirst=\"0\" w:colLast=\"1\"/>" + R("x")) +
                   "<w:tc><w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:permEnd w:id=\"4\"/></w:p></w:tc>" +
                   cell(R("z")) + "</w:tr><w:tr>" +
                   cell("<w:permStart w:id=\"6\" w:colFirst=\"2\" w:colLast=\"99\"/>" + R("y")) + cell("") +
                   cell("") + "</w:tr></w:tbl>" +
                   P("<w:permStart w:id=\"5\" w:colFirst=\"0\" w:colLast=\"3\"/>" + R("out") +
                     "<w:permEnd w:id=\"6\"/>"));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"x\t\tz\r\ny\t\t\r\nout");
  const TZEQTable* t = static_cast<const TZEQTable*>(ed.Paras()->GetItems(0));
  const TZEQTableRow* row = t->GetRows(0);
  EXPECT_TRUE(row->Permission);
  EXPECT_TRUE(t->GetRows(1)->Permission);
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(row->GetCells(c)->ReadOnly, c == 2) << c;
    EXPECT_EQ(t->GetRows(1)->GetCells(c)->ReadOnly, c < 2) << c;
  }
  EXPECT_FALSE(RunWithText(*row->GetCells(0)->Paras()->First(), u"x")->ReadOnly());
  EXPECT_TRUE(RunWithText(*row->GetCells(2)->Paras()->First(), u"z")->ReadOnly());
  // The empty run of the second cell takes the paragraph mark's properties.
  const TZEQLogPara& empty = *row->GetCells(1)->Paras()->First();
  ASSERT_EQ(empty.Count(), 1);
  EXPECT_FALSE(empty.GetItems(0)->ReadOnly());
  ASSERT_NE(empty.GetItems(0)->CHPX(), nullptr);
  EXPECT_TRUE(empty.GetItems(0)->CHPX()->Bold());
  EXPECT_TRUE(RunWithText(*ed.Paras()->GetParas(1), u"out")->ReadOnly());
  EXPECT_EQ(ed.Permissions()->Count(), 0);
}

// Comment and move starts take the properties of the run after them (end
// marks take those of the run before them).
TEST(ReadMarkup, CommentAndMoveStartsTakeTheNextRunsProperties) {
  auto mill = Load(P("<w:commentRangeStart w:id=\"1\"/>" + Bold("noted") + "<w:commentRangeEnd w:id=\"1\"/>"
                     "<w:moveToRangeStart w:id=\"5\" w:name=\"m\"/>" + Bold("moved") + "<w:moveToRangeEnd w:id=\"5\"/>"
                     "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + Bold("marked") + "<w:bookmarkEnd w:id=\"0\"/>"),
                   {kComments});
  const TZEQLogPara& p = *mill->Editor().Paras()->GetParas(0);
  std::vector<bool> bold;
  for (int32_t i = 0; i < p.Count(); ++i)
    if (p.GetItems(i)->Type_() == acrtLinked) bold.push_back(p.GetItems(i)->CHPX() && p.GetItems(i)->CHPX()->Bold());
  EXPECT_EQ(bold, (std::vector<bool>{true, true, true, true, false, true}));
}

// Headers, footers and notes keep their ranges in their own flows; a range
// left open ends with its flow.
TEST(ReadMarkup, RangesOfHeadersFootersAndNotes) {
  const std::string hdr = P("<w:bookmarkStart w:id=\"0\" w:name=\"inHeader\"/>" + R("head") +
                            "<w:bookmarkEnd w:id=\"0\"/><w:permStart w:id=\"9\"/>" + R("free"));
  const std::string ftr = P(R("foot") + "<w:commentRangeStart w:id=\"1\"/>") + P(R("noted") +
                            "<w:commentRangeEnd w:id=\"1\"/>");
  const std::string notes =
      "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
      "<w:bookmarkStart w:id=\"0\" w:name=\"inNote\"/>" + R("note") + "</w:p></w:footnote>";
  auto mill = Load(P(R("body") + "<w:bookmarkStart w:id=\"0\" w:name=\"inBody\"/>") + P(R("text") +
                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:bookmarkEnd w:id=\"0\"/>") +
                   "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/>"
                   "<w:footerReference w:type=\"default\" r:id=\"rId4\"/></w:sectPr>",
                   {kComments, {"rId3", "header", "header1.xml", docxtest::PartXml("hdr", hdr)},
                    {"rId4", "footer", "footer1.xml", docxtest::PartXml("ftr", ftr)},
                    {"rId5", "footnotes", "footnotes.xml", docxtest::PartXml("footnotes", notes)}});
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"body\r\ntext");
  EXPECT_EQ(ed.Bookmarks()->Find(u"inBody")->PlainText(), u"text");
  EXPECT_EQ(ed.Bookmarks()->Find(u"inHeader")->PlainText(), u"head");
  EXPECT_EQ(ed.Bookmarks()->Find(u"inNote")->PlainText(), u"note");
  ASSERT_EQ(ed.Comments()->Count(), 1);
  EXPECT_EQ(ed.Comments()->GetItems(0)->PlainText(), u"noted");
  ASSERT_EQ(ed.Permissions()->Count(), 1);
  EXPECT_EQ(ed.Permissions()->GetItems(0)->PlainText(), u"free");
  const TZEQLogPara& head = *ed.Headers()->Default_()->Paras()->GetParas(0);
  EXPECT_FALSE(RunWithText(head, u"free")->ReadOnly());
  EXPECT_TRUE(RunWithText(head, u"head")->ReadOnly());
}

}  // namespace
