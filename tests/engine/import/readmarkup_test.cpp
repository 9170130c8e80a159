// Range markup as the .docx reader gives it to the model: bookmarks,
// comment ranges with the comments part's texts, permissions and move
// ranges become marks around their text; the plain text never shows marks
// or comment texts. The settings' default tab stop and protection reach the
// document settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "model/zeqfields.h"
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

}  // namespace
