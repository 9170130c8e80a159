// The main document's body is read while it is parsed: block items reach the
// handler one by one as they close and are freed right after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "model/zeqpap.h"
#include "model/zeqsep.h"
#include "schema/wml/docxdocument.h"

namespace {

// What the handler saw of one item: its kind and how many items the body
// held at that moment.
struct TSeen {
  std::string Kind;
  int Held;
};

std::string KindOf(const TCT_BlockContent& ABlock) {
  if (ABlock.FP) return "p";
  if (ABlock.FTbl) return "tbl";
  if (ABlock.FSdt) return "sdt";
  if (ABlock.FCustomXml) return "customXml";
  return "other";
}

struct TStreamed {
  TDocxDocument Doc;
  std::vector<TSeen> Seen;

  void Load(const std::string& AXml) {
    TZEQMemoryStream s(AXml);
    Doc.LoadFromStream(s, [this](const TCT_BlockContent& ABlock) {
      const TCT_Body* body = Doc.Document()->FBody.get();
      Seen.push_back({KindOf(ABlock), body && body->FBlockContents ? body->FBlockContents->Count() : -1});
    });
  }
  std::string Kinds() const {
    std::string s;
    for (const TSeen& x : Seen) s += x.Kind + " ";
    return s;
  }
};

const std::string kHead = std::string("<w:document xmlns:w=\"") + docxtest::kWNs + "\">";

TEST(StreamedBody, ItemsArriveInOrderOneAtATimeAndAreFreed) {
  TStreamed t;
  t.Load(docxtest::DocumentXml(
      "<w:p/><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
      "<w:sdt><w:sdtContent><w:p/><w:p/></w:sdtContent></w:sdt><w:customXml><w:p/></w:customXml>"
      "<mc:AlternateContent><mc:Choice Requires=\"w\"><w:p/></mc:Choice><mc:Fallback><w:tbl/></mc:Fallback>"
      "</mc:AlternateContent><w:p/><w:sectPr><w:pgSz w:w=\"12240\"/></w:sectPr>"));
  EXPECT_EQ(t.Kinds(), "p other tbl sdt customXml p p ");
  for (const TSeen& x : t.Seen) EXPECT_EQ(x.Held, 1);
  const TCT_Body* body = t.Doc.Document()->FBody.get();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->FBlockContents->Count(), 0);
  EXPECT_NE(body->FSectPr, nullptr);  // the final section stays for the reader
  EXPECT_FALSE(body->FOnBlock);       // the handler is not kept after the load
}

TEST(StreamedBody, ContentOutsideBodyAndUnclosedItemsAreHandedOver) {
  // Block items straight under the document element, as headers hold them.
  TStreamed direct;
  direct.Load(kHead + "<w:p/><w:tbl/><w:p/></w:document>");
  EXPECT_EQ(direct.Kinds(), "p tbl p ");
  // A part that ends inside a paragraph: the paragraph follows at the end,
  // with what it holds.
  TStreamed cut;
  cut.Load(kHead + "<w:body><w:p/><w:p><w:r><w:t>x</w:t></w:r>");
  EXPECT_EQ(cut.Kinds(), "p p ");
  EXPECT_EQ(cut.Doc.Document()->FBody->FBlockContents->Count(), 0);
}

TEST(StreamedBody, NothingIsHandedOverAfterAnError) {
  TStreamed t;
  EXPECT_THROW(t.Load(kHead + "<w:body><w:p/><w:p/><w:p><!DOCTYPE x></w:p></w:body></w:document>"),
               zeq::Exception);
  EXPECT_EQ(t.Kinds(), "p p ");
  EXPECT_FALSE(t.Doc.Document()->FBody->FOnBlock);
}

TEST(StreamedBody, BodyTableRowsArriveAsEachRowClosesAndAreFreed) {
  // Rows of a table in the body stream; a nested table stays in its row and
  // a table inside a content control comes whole with its block.
  TDocxDocument doc;
  std::vector<std::string> seen;
  auto rowsOf = [](const TCT_Tbl& ATbl) { return ATbl.FRows ? ATbl.FRows->Count() : 0; };
  TZEQMemoryStream s(docxtest::DocumentXml(
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
      "<w:tr><w:tc><w:p/></w:tc></w:tr>"
      "<w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr>"
      "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
      "<w:p/><w:sdt><w:sdtContent><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:sdtContent></w:sdt>"));
  doc.LoadFromStream(
      s,
      [&](const TCT_BlockContent& ABlock) {
        std::string kind = KindOf(ABlock);
        if (ABlock.FTbl) kind += "(" + std::to_string(rowsOf(*ABlock.FTbl)) + ")";
        seen.push_back(kind);
      },
      [&](const TCT_Tbl& ATbl, const TCT_RowContent& ARow) {
        std::string kind = ARow.FTr ? "tr" : "other";
        if (ARow.FTr && ARow.FTr->FEG_ContentCellContents)
          if (const TCT_Tc* tc = ARow.FTr->FEG_ContentCellContents->GetItems(0)->FTc.get())
            if (tc->FBlockContents && tc->FBlockContents->GetItems(0)->FTbl)
              kind += " nested(" + std::to_string(rowsOf(*tc->FBlockContents->GetItems(0)->FTbl)) + ")";
        seen.push_back(kind + " held " + std::to_string(rowsOf(ATbl)) + (ATbl.FTblPr ? " with tblPr" : ""));
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"tr held 1 with tblPr", "tr nested(2) held 1 with tblPr", "other held 1 with tblPr",
                                            "tr held 1 with tblPr", "tbl(0)", "p", "sdt"}));
}

TEST(StreamedBody, TablePropertiesAfterARowAreLeftOut) {
  // The rows' reader took the table's properties with its first row: later
  // ones would reach no row. In a tree they stay.
  const std::string xml = docxtest::DocumentXml(
      "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr><w:tblPr><w:bidiVisual/></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>");
  std::vector<std::string> seen;
  TDocxDocument doc;
  TZEQMemoryStream s(xml);
  doc.LoadFromStream(
      s, [&](const TCT_BlockContent& ABlock) {
        seen.push_back(std::string("tbl") + (ABlock.FTbl->FTblPr ? " tblPr" : "") + (ABlock.FTbl->FTblGrid ? " tblGrid" : ""));
      },
      [&](const TCT_Tbl& ATbl, const TCT_RowContent&) { seen.push_back(ATbl.FTblPr ? "tr tblPr" : "tr"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"tr", "tr", "tbl"}));
  TDocxDocument tree;
  TZEQMemoryStream again(xml);
  tree.LoadFromStream(again);
  const TCT_Tbl* tbl = tree.Document()->FBody->FBlockContents->GetItems(0)->FTbl.get();
  ASSERT_NE(tbl, nullptr);
  EXPECT_NE(tbl->FTblPr, nullptr);
  EXPECT_NE(tbl->FTblGrid, nullptr);
  EXPECT_EQ(tbl->FRows->Count(), 2);
}

TEST(StreamedBody, ReaderKeepsOrderAndJoins) {
  // A deleted paragraph mark still joins across streamed items; content
  // controls nest; the final section after the body is no paragraph.
  const std::string body =
      "<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"a\"/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>b</w:t></w:r></w:p>"
      "<w:sdt><w:sdtContent><w:p><w:r><w:t>c</w:t></w:r></w:p></w:sdtContent></w:sdt>"
      "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>d</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  TWordmill mill;
  TZEQMemoryStream s(docxtest::MakeDocx(body));
  mill.LoadFromStream(s, aftDOCX);
  EXPECT_EQ(mill.Editor().PlainText(), u"ab\r\nc\r\nd");
  EXPECT_EQ(mill.Editor().Paras()->Count(), 3);
}

TEST(StreamedBody, FinalSectionDirectionReachesEveryParagraph) {
  // The final section is read after the body, yet a right-to-left section
  // still marks the paragraphs before it, those of tables too.
  const std::string body =
      "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t>c</w:t></w:r></w:p>";
  for (const bool bidi : {false, true}) {
    TWordmill mill;
    TZEQMemoryStream s(docxtest::MakeDocx(body + (bidi ? "<w:sectPr><w:bidi/></w:sectPr>" : "<w:sectPr/>")));
    mill.LoadFromStream(s, aftDOCX);
    ASSERT_NE(mill.Editor().SEP(), nullptr);
    EXPECT_EQ(mill.Editor().SEP()->BiDi, bidi);
    int paras = 0;
    mill.Editor().Paras()->ForEachPara([&](TZEQLogPara& APara) {
      EXPECT_EQ(APara.PAPX()->RTL, bidi) << paras;
      ++paras;
    });
    EXPECT_EQ(paras, 3);
  }
}

}  // namespace
