// Tracked changes of a loaded .docx decided through the revision registry:
// insertions, moves (their halves paired by the move's name), character and
// paragraph format changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "model/zeqlogpos.h"
#include "model/zeqrevision.h"

namespace {

std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string R(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

std::string Move(const char* AKind, int AId, const char* AName, const std::string& AText) {
  const std::string k = AKind;
  return "<w:" + k + "RangeStart w:id=\"" + std::to_string(AId) + "\" w:name=\"" + AName +
         "\" w:author=\"Ann\"/><w:" + k + " w:id=\"" + std::to_string(AId + 1) + "\" w:author=\"Ann\">" + R(AText) +
         "</w:" + k + "><w:" + k + "RangeEnd w:id=\"" + std::to_string(AId) + "\"/>";
}

// keep new bold / stay here / two / para: an insertion, a deletion, a format change,
// two moves (move1 within the second paragraph, move2 from the third to the
// fourth) and a paragraph format change.
std::string Body() {
  return P(R("keep ") + "<w:ins w:id=\"1\" w:author=\"Ann\">" + R("new ") + "</w:ins>" +
           "<w:del w:id=\"2\" w:author=\"Bob\"><w:r><w:delText>old </w:delText></w:r></w:del>" +
           "<w:r><w:rPr><w:b/><w:rPrChange w:id=\"3\" w:author=\"Ann\"><w:rPr/></w:rPrChange></w:rPr>"
           "<w:t>bold</w:t></w:r>") +
         P(Move("moveFrom", 10, "move1", "gone") + R("stay ") + Move("moveTo", 20, "move1", "here")) +
         P(Move("moveFrom", 30, "move2", "far") + R("two")) +
         P(Move("moveTo", 40, "move2", "far") +
           "<w:pPr><w:pPrChange w:id=\"50\" w:author=\"Ann\"><w:pPr/></w:pPrChange></w:pPr>" + R(" para"));
}

std::unique_ptr<TWordmill> Load() {
  auto mill = std::make_unique<TWordmill>();
  TZEQMemoryStream s(docxtest::MakeDocx(Body()));
  mill->LoadFromStream(s, aftDOCX);
  return mill;
}

constexpr std::u16string_view kLoaded = u"keep new bold\r\nstay here\r\ntwo\r\nfar para";

TEST(ReadRevisions, RangesOfALoadedDocument) {
  auto mill = Load();
  TZEQRevision& r = *mill->Editor().Revisions();
  EXPECT_EQ(mill->Editor().PlainText(), kLoaded);
  r.Collect();
  std::vector<TZEQRevisionType> types;
  for (int32_t i = 0; i < r.Ranges()->Count(); ++i) types.push_back(r.Ranges()->GetItems(i)->Revision()->RevType);
  EXPECT_EQ(types, (std::vector<TZEQRevisionType>{artInsert, artDelete, artFormatCHPX, artMoveFrom, artMoveTo,
                                                 artMoveFrom, artFormatPAPX, artMoveTo}));
  EXPECT_EQ(r.Ranges()->FindMove(r.Ranges()->GetItems(3)), r.Ranges()->GetItems(4));
  EXPECT_EQ(r.Ranges()->FindMove(r.Ranges()->GetItems(7)), r.Ranges()->GetItems(5));
  EXPECT_EQ(r.Authors()->IndexOf(u"ann"), 0);

  TZEQLogPos start(mill->Editor().Paras()->First(), 1);
  ASSERT_TRUE(r.BeginIterate(start, true));
  int32_t steps = 1;
  while (r.IterateNext()) ++steps;
  EXPECT_EQ(steps, r.Ranges()->Count());
}

TEST(ReadRevisions, DecidingChangesGivesTheExpectedText) {
  struct TCase {
    int32_t Range;  // -1: all
    bool Accept;
    std::u16string_view Plain;
    int32_t Left;
  };
  // Deleted and moved-away text is in the model (the plain text leaves it
  // out), so rejecting brings it back.
  for (const TCase& c : {TCase{-1, true, kLoaded, 0},
                         TCase{-1, false, u"keep old bold\r\ngonestay \r\nfartwo\r\n para", 0},
                         TCase{0, false, u"keep bold\r\nstay here\r\ntwo\r\nfar para", 7},
                         TCase{0, true, kLoaded, 7},
                         TCase{1, false, u"keep new old bold\r\nstay here\r\ntwo\r\nfar para", 7},
                         TCase{1, true, kLoaded, 7},
                         TCase{2, true, kLoaded, 7},
                         // Rejecting move1's moved-to half decides move1 only.
                         TCase{4, false, u"keep new bold\r\ngonestay \r\ntwo\r\nfar para", 6},
                         TCase{5, false, u"keep new bold\r\nstay here\r\nfartwo\r\n para", 6},
                         TCase{7, true, kLoaded, 6},
                         TCase{6, false, kLoaded, 7}}) {
    SCOPED_TRACE(testing::Message() << c.Range << (c.Accept ? " accept" : " reject"));
    auto mill = Load();
    TZEQRevision& r = *mill->Editor().Revisions();
    if (c.Range < 0) {
      if (c.Accept) r.AcceptAll();
      else r.RejectAll();
    } else {
      r.Collect();
      if (c.Accept) r.Accept(r.Ranges()->GetItems(c.Range));
      else r.Reject(r.Ranges()->GetItems(c.Range));
    }
    EXPECT_EQ(mill->Editor().PlainText(), c.Plain);
    r.Collect();
    EXPECT_EQ(r.Ranges()->Count(), c.Left);
  }
}

// pandoc numbers insertions and deletions apart: one id names an insertion
// and a deletion, each its own revision.
TEST(ReadRevisions, InsertionAndDeletionSharingAnId) {
  auto change = [](const char* AKind, int AId, const char* AAuthor, const std::string& ARun) {
    return "<w:" + std::string(AKind) + " w:id=\"" + std::to_string(AId) + "\" w:author=\"" + AAuthor + "\">" + ARun +
           "</w:" + AKind + ">";
  };
  auto del = [](const char* AText) { return "<w:r><w:delText>" + std::string(AText) + "</w:delText></w:r>"; };
  TWordmill mill;
  TZEQMemoryStream s(docxtest::MakeDocx(P(R("a ") + change("ins", 1, "Ann", R("in1 ")) + change("del", 1, "Bob", del("de1 ")) +
                                          change("ins", 2, "Bob", R("in2 ")) + change("del", 2, "Ann", del("de2 ")) +
                                          change("ins", 1, "Cy", R("in3 ")) + R("z"))));
  mill.LoadFromStream(s, aftDOCX);
  TZEQRevision& r = *mill.Editor().Revisions();
  EXPECT_EQ(mill.Editor().PlainText(), u"a in1 in2 in3 z");
  r.Collect();
  std::vector<std::pair<TZEQRevisionType, std::u16string>> ranges;
  for (int32_t i = 0; i < r.Ranges()->Count(); ++i) {
    const TZEQRevisionData* d = r.Ranges()->GetItems(i)->Revision();
    ranges.emplace_back(d->RevType, d->Author);
  }
  EXPECT_EQ(ranges, (std::vector<std::pair<TZEQRevisionType, std::u16string>>{{artInsert, u"Ann"},
                                                                              {artDelete, u"Bob"},
                                                                              {artInsert, u"Bob"},
                                                                              {artDelete, u"Ann"},
                                                                              {artInsert, u"Cy"}}));
  r.RejectAll();
  EXPECT_EQ(mill.Editor().PlainText(), u"a de1 de2 z");
}

TEST(ReadRevisions, TrackRevisionsOffValuesStayOff) {
  for (const char* setting : {"<w:trackRevisions w:val=\"false\"/>", "<w:trackRevisions w:val=\"0\"/>",
                              "<w:trackRevisions w:val=\"off\"/>"}) {
    TWordmill mill;
    TZEQMemoryStream s(docxtest::MakeDocxWith(
        P(R("x")), {{"rId7", "settings", "settings.xml", docxtest::PartXml("settings", setting)}}));
    mill.LoadFromStream(s, aftDOCX);
    EXPECT_FALSE(mill.Editor().Revisions()->TrackChanges) << setting;
  }
}

// Text deleted or moved away gives nothing whatever change inside or around
// it also holds; inserted and moved-to text inside another insertion stays.
TEST(ReadRevisions, NestedChangesKeepTheRemovingOne) {
  auto change = [](const char* AKind, int AId, const std::string& AContent) {
    return std::string("<w:") + AKind + " w:id=\"" + std::to_string(AId) + "\" w:author=\"Ann\">" + AContent +
           "</w:" + AKind + ">";
  };
  const std::string del = "<w:r><w:delText>x</w:delText></w:r>";
  struct TCase {
    std::string content;
    std::u16string text;
    TZEQRevisionType type;
  };
  const TCase cases[] = {
      {change("moveFrom", 1, change("ins", 2, R("x"))), u"ab", artMoveFrom},
      {change("del", 1, change("ins", 2, R("x"))), u"ab", artDelete},
      {change("moveTo", 1, change("del", 2, del)), u"ab", artDelete},
      {change("ins", 1, change("del", 2, del)), u"ab", artDelete},
      {change("ins", 1, change("moveTo", 2, R("x"))), u"axb", artMoveTo},
      {change("moveTo", 1, change("ins", 2, R("x"))), u"axb", artInsert},
  };
  for (const TCase& c : cases) {
    auto mill = std::make_unique<TWordmill>();
    TZEQMemoryStream s(docxtest::MakeDocx(P(R("a") + c.content + R("b"))));
    mill->LoadFromStream(s, aftDOCX);
    EXPECT_EQ(mill->Editor().PlainText(), c.text) << c.content;
    const TZEQLogPara& p = *mill->Editor().Paras()->GetParas(0);
    const TZEQCharRun* x = nullptr;
    for (int32_t i = 0; i < p.Count(); ++i)
      if (p.GetItems(i)->RawText() == u"x") x = p.GetItems(i);
    ASSERT_NE(x, nullptr) << c.content;
    ASSERT_NE(x->Revision(), nullptr) << c.content;
    EXPECT_EQ(x->Revision()->RevType, c.type) << c.content;
  }
}

}  // namespace
