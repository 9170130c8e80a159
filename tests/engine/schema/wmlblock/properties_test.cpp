// Paragraph, table and section properties, change records and the mends of
// later editions' values.
#include <gtest/gtest.h>

#include "wmlblock_fixture.h"

namespace wmlblocktest {
namespace {

using qmtZEQDOCX::kUnsetInt;

// The paragraph properties of the first body item of ABody.
const TCT_PPrBase* PPrOf(TLoaded& AT, const std::string& APPr) {
  // Loads a body holding one paragraph with these properties and hands back a bare pointer into
  // the document AT owns, so AT must outlive the result. The base object exists only when APPr has
  // a child other than rPr, sectPr or pPrChange; with nothing else in it the result is null and
  // must not be dereferenced.
  AT.Load(MainPart("<w:p><w:pPr>" + APPr + "</w:pPr></w:p>"));
  return AT.Item(0)->FP->FPPr->FPPrBase.get();
}

// An absent attribute must read as kUnsetInt and not as 0, since 0 is a value a document can give:
// firstLine="0" expects 0 while the attributes left out beside it stay unset. The later names land
// in the older fields, so start="360" end="-180" gives FLeft 360 and FRight -180, and
// startChars="200" gives FLeftChars 200.
TEST(BlockParagraph, IndentKeepsAbsentAttributesUnset) {
  const struct {
    const char* Ind;
    int32_t Left, Right, Hanging, FirstLine, LeftChars;
  } cases[] = {
      {"w:left=\"720\"", 720, kUnsetInt, kUnsetInt, kUnsetInt, kUnsetInt},
      {"w:start=\"360\" w:end=\"-180\"", 360, -180, kUnsetInt, kUnsetInt, kUnsetInt},
      {"w:startChars=\"200\" w:hanging=\"240\"", kUnsetInt, kUnsetInt, 240, kUnsetInt, 200},
      {"w:firstLine=\"0\"", kUnsetInt, kUnsetInt, kUnsetInt, 0, kUnsetInt},
  };
  for (const auto& c : cases) {
    // A new document for each case, so reports and properties of an earlier case cannot reach this
    // one.
    TLoaded t;
    const TCT_Ind* ind = PPrOf(t, std::string("<w:ind ") + c.Ind + "/>")->FInd.get();
    ASSERT_TRUE(ind) << c.Ind;
    EXPECT_EQ(ind->FLeft, c.Left) << c.Ind;
    EXPECT_EQ(ind->FRight, c.Right) << c.Ind;
    EXPECT_EQ(ind->FHanging, c.Hanging) << c.Ind;
    EXPECT_EQ(ind->FFirstLine, c.FirstLine) << c.Ind;
    EXPECT_EQ(ind->FLeftChars, c.LeftChars) << c.Ind;
    // No case gives a right indent in characters, so this field has to stay unset throughout.
    EXPECT_EQ(ind->FRightChars, kUnsetInt) << c.Ind;
    // The message after << is evaluated only when the expectation fails, that is when there is at
    // least one report, so indexing element 0 does not touch an empty vector.
    EXPECT_TRUE(t.Messages.empty()) << c.Ind << ": " << t.Messages[0];
  }
}

// Puts one word through two enumerations at once, the paragraph's alignment and the kind of a tab
// stop. "start" and "end" must give the same values as "left" and "right", without a report, so
// code that uses the tree need not know the later names.
TEST(BlockParagraph, JustificationAndTabsOfLaterEditions) {
  const struct {
    const char* Val;
    TST_Jc Jc;
    TST_TabJc Tab;
  } cases[] = {
      {"start", stjLeft, sttjLeft},
      {"end", stjRight, sttjRight},
      {"center", stjCenter, sttjCenter},
      {"left", stjLeft, sttjLeft},
  };
  for (const auto& c : cases) {
    TLoaded t;
    std::string v = c.Val;
    const TCT_PPrBase* p =
        PPrOf(t, "<w:tabs><w:tab w:val=\"" + v + "\" w:pos=\"1440\"/></w:tabs><w:jc w:val=\"" + v + "\"/>");
    EXPECT_EQ(p->FJc->FVal, c.Jc) << v;
    // CountOf gives 0 for a list that was never made, so this assertion stops the test before the
    // lines below would dereference a null list.
    ASSERT_EQ(CountOf(p->FTabs->FTabQmtList), 1);
    EXPECT_EQ(p->FTabs->FTabQmtList->GetItems(0)->FVal, c.Tab) << v;
    EXPECT_EQ(p->FTabs->FTabQmtList->GetItems(0)->FPos, 1440);
    EXPECT_TRUE(t.Messages.empty()) << v << ": " << t.Messages[0];
  }
  // An unknown word still makes the jc object, but its value is the unset enumeration value and
  // exactly one report is kept. The cast is needed because kUnsetEnum is shared by the
  // enumerations and is not itself a TST_Jc.
  TLoaded t;
  EXPECT_EQ(PPrOf(t, "<w:jc w:val=\"sideways\"/>")->FJc->FVal, TST_Jc(qmtZEQDOCX::kUnsetEnum));
  EXPECT_EQ(t.Messages.size(), 1u);
}

// Checks on which object each child of w:pPr ends up: style, numbering, spacing and outline level
// on the properties base, but the paragraph mark's rPr and the sectPr on the TCT_PPr around it.
TEST(BlockParagraph, PropertiesAndParagraphMark) {
  TLoaded t;
  t.Load(MainPart("<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"Heading1\"/><w:keepNext/>"
                  "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"4\"/></w:numPr>"
                  "<w:spacing w:before=\"120\" w:lineRule=\"auto\"/><w:outlineLvl w:val=\"0\"/>"
                  "<w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>"
                  "</w:pPr></w:p>"));
  const TCT_P* p = t.Item(0)->FP.get();
  // Revision ids are read as hexadecimal, and an absent one has its own marker, kUnsetHex, not the
  // kUnsetInt of the decimal fields.
  EXPECT_EQ(p->FRsidR, 0x00A1B2C3);
  EXPECT_EQ(p->FRsidP, qmtZEQDOCX::kUnsetHex);
  const TCT_PPr* ppr = p->FPPr.get();
  const TCT_PPrBase* base = ppr->FPPrBase.get();
  EXPECT_EQ(base->FPStyle->FVal, u"Heading1");
  // The element carries no w:val; its mere presence counts as on.
  EXPECT_TRUE(base->FKeepNext->IsOn());
  EXPECT_EQ(base->FNumPr->FNumId->FVal, 4);
  EXPECT_EQ(base->FSpacing->FBefore, 120);
  EXPECT_EQ(base->FSpacing->FAfter, kUnsetInt);
  // Level 0 is a real outline level, so it must come back as 0 and not as unset.
  EXPECT_EQ(base->FOutlineLvl->FVal, 0);
  // A child that is not in the source leaves its pointer null, unlike an absent attribute, which
  // leaves a marker value in an object that exists.
  EXPECT_FALSE(base->FJc);
  ASSERT_TRUE(ppr->FRPr);
  EXPECT_TRUE(ppr->FRPr->FEG_RPrBase->FB);
  EXPECT_EQ(ppr->FSectPr->FEG_SectPrContents->FPgSz->FW, 11906);
  EXPECT_TRUE(t.Messages.empty()) << t.Messages[0];
}

// The properties base is made by the first child that is not rPr, sectPr or pPrChange.
TEST(BlockParagraph, PropertiesBaseOnlyWhenAChildNeedsIt) {
  // Base tells whether FPPrBase is expected, Messages how many reports. An unknown child also
  // makes the base, so a non-null base does not prove that a known property was read.
  const struct {
    const char* PPr;
    bool Base;
    size_t Messages;
  } cases[] = {
      {"<w:rPr><w:b/></w:rPr>", false, 0},
      {"<w:sectPr/><w:pPrChange w:id=\"1\"><w:pPr/></w:pPrChange>", false, 0},
      {"", false, 0},
      {"<w:jc w:val=\"center\"/><w:rPr/>", true, 0},
      {"<w:rPr/><w:unknownThing/>", true, 1},  // reported once; the base stays current
  };
  for (const auto& c : cases) {
    TLoaded t;
    t.Load(MainPart(std::string("<w:p><w:pPr>") + c.PPr + "</w:pPr></w:p>"));
    const TCT_PPr* ppr = t.Item(0)->FP->FPPr.get();
    // The TCT_PPr itself exists even for an empty w:pPr; only the base inside it is made on
    // demand.
    ASSERT_TRUE(ppr) << c.PPr;
    EXPECT_EQ(bool(ppr->FPPrBase), c.Base) << c.PPr;
    EXPECT_EQ(t.Messages.size(), c.Messages) << c.PPr;
  }
}

// A change record's former row properties keep each occurrence.
TEST(BlockRow, FormerRowPropertiesAreLists) {
  // The same trPr element is read into two different shapes: the current row properties hold
  // single objects such as FTrHeight, while the former ones inside trPrChange hold a list per
  // element name. The repeated cantSplit, trHeight and jc show that a second occurrence is added
  // behind the first and does not replace it.
  TLoaded t;
  t.Load(MainPart("<w:tbl><w:tr><w:trPr><w:trPrChange w:id=\"1\" w:author=\"A\"><w:trPr>"
                  "<w:cantSplit/><w:cantSplit w:val=\"0\"/><w:trHeight w:val=\"400\"/><w:trHeight w:val=\"500\"/>"
                  "<w:wBefore w:w=\"10\"/><w:wAfter w:w=\"20\"/><w:tblCellSpacing w:w=\"30\"/>"
                  "<w:cnfStyle w:val=\"100000000000\"/><w:jc w:val=\"center\"/><w:jc w:val=\"right\"/>"
                  "<w:gridBefore w:val=\"1\"/><w:gridAfter w:val=\"2\"/><w:divId w:val=\"3\"/>"
                  "<w:tblHeader/><w:hidden/>"
                  "</w:trPr></w:trPrChange></w:trPr><w:tc><w:p/></w:tc></w:tr></w:tbl>"));
  const TCT_TrPrBase* b = t.Item(0)->FTbl->FRows->GetItems(0)->FTr->FTrPr->FTrPrChange->FTrPr.get();
  ASSERT_TRUE(b);
  ASSERT_EQ(CountOf(b->FCantSplitQmtList), 2);
  // List order is document order: the first cantSplit has no value and is on, the second has
  // w:val="0" and is off.
  EXPECT_TRUE(b->FCantSplitQmtList->GetItems(0)->IsOn());
  EXPECT_FALSE(b->FCantSplitQmtList->GetItems(1)->IsOn());
  ASSERT_EQ(CountOf(b->FTrHeightQmtList), 2);
  EXPECT_EQ(b->FTrHeightQmtList->GetItems(1)->FVal, 500);
  ASSERT_EQ(CountOf(b->FJcQmtList), 2);
  EXPECT_EQ(b->FJcQmtList->GetItems(0)->FVal, stjCenter);
  EXPECT_EQ(b->FJcQmtList->GetItems(1)->FVal, stjRight);
  EXPECT_EQ(b->FWBeforeQmtList->GetItems(0)->FW, 10);
  EXPECT_EQ(b->FWAfterQmtList->GetItems(0)->FW, 20);
  EXPECT_EQ(b->FTblCellSpacingQmtList->GetItems(0)->FW, 30);
  // The conditional format value is kept as its text of twelve digits; it is not turned into a
  // number.
  EXPECT_EQ(b->FCnfStyleQmtList->GetItems(0)->FVal, u"100000000000");
  EXPECT_EQ(b->FGridBeforeQmtList->GetItems(0)->FVal, 1);
  EXPECT_EQ(b->FGridAfterQmtList->GetItems(0)->FVal, 2);
  EXPECT_EQ(b->FDivIdQmtList->GetItems(0)->FVal, 3);
  EXPECT_EQ(CountOf(b->FTblHeaderQmtList), 1);
  EXPECT_EQ(CountOf(b->FHiddenQmtList), 1);
  EXPECT_TRUE(t.Messages.empty()) << t.Messages[0];
}

// The section stands directly in w:body, so it is found on the body and not on a paragraph. Its
// children are split over two group objects: header and footer references in one, the remaining
// settings in the other.
TEST(BlockSection, BodySectionWithReferencesPageAndColumns) {
  TLoaded t;
  t.Load(MainPart("<w:p/><w:sectPr w:rsidR=\"00112233\">"
                  "<w:headerReference w:type=\"default\" r:id=\"rId8\"/>"
                  "<w:headerReference w:type=\"first\" r:id=\"rId9\"/>"
                  "<w:footerReference w:type=\"even\" r:id=\"rId10\"/>"
                  "<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/><w:numRestart w:val=\"eachPage\"/></w:footnotePr>"
                  "<w:type w:val=\"continuous\"/>"
                  "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                  "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\"/>"
                  "<w:cols w:num=\"2\" w:space=\"425\" w:equalWidth=\"0\"><w:col w:w=\"4000\" w:space=\"425\"/>"
                  "<w:col w:w=\"4500\"/></w:cols><w:titlePg/><w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>"
                  "</w:sectPr>"));
  const TCT_SectPr* s = t.Body()->FSectPr.get();
  ASSERT_TRUE(s);
  // Headers and footers go to separate lists, so an index counts within its own kind: rId10 is the
  // third reference in the source but item 0 of the footers.
  ASSERT_EQ(CountOf(s->FEG_HdrFtrReferences->FHeaderReferenceQmtList), 2);
  EXPECT_EQ(s->FEG_HdrFtrReferences->FHeaderReferenceQmtList->GetItems(0)->FType, sthfDefault);
  EXPECT_EQ(s->FEG_HdrFtrReferences->FHeaderReferenceQmtList->GetItems(0)->FId, u"rId8");
  EXPECT_EQ(s->FEG_HdrFtrReferences->FHeaderReferenceQmtList->GetItems(1)->FType, sthfFirst);
  ASSERT_EQ(CountOf(s->FEG_HdrFtrReferences->FFooterReferenceQmtList), 1);
  EXPECT_EQ(s->FEG_HdrFtrReferences->FFooterReferenceQmtList->GetItems(0)->FId, u"rId10");
  EXPECT_EQ(s->FEG_SectPrContents->FFootnotePr->FNumFmt->FVal, stnfLowerRoman);
  // The restart rule lies one level deeper than the number format, in a numbering group object of
  // its own.
  EXPECT_EQ(s->FEG_SectPrContents->FFootnotePr->FEG_FtnEdnNumProps->FNumRestart->FVal, strnEachPage);
  EXPECT_EQ(s->FEG_SectPrContents->FType->FVal, stsmContinuous);
  EXPECT_EQ(s->FEG_SectPrContents->FPgSz->FW, 16838);
  EXPECT_EQ(s->FEG_SectPrContents->FPgSz->FOrient, stpoLandscape);
  // The source has no w:code; the same marker is expected below for the footer and gutter
  // distances, which pgMar leaves out.
  EXPECT_EQ(s->FEG_SectPrContents->FPgSz->FCode, kUnsetInt);
  EXPECT_EQ(s->FEG_SectPrContents->FPgMar->FLeft, 1800);
  EXPECT_EQ(s->FEG_SectPrContents->FPgMar->FHeader, 851);
  EXPECT_EQ(s->FEG_SectPrContents->FPgMar->FFooter, kUnsetInt);
  EXPECT_EQ(s->FEG_SectPrContents->FPgMar->FGutter, kUnsetInt);
  EXPECT_EQ(s->FEG_SectPrContents->FCols->FNum, 2);
  EXPECT_EQ(s->FEG_SectPrContents->FCols->FSpace, 425);
  // Only asks that the value is not on, so it does not tell an explicit off from an unset value.
  EXPECT_FALSE(s->FEG_SectPrContents->FCols->FEqualWidth == stooOn);
  ASSERT_EQ(CountOf(s->FEG_SectPrContents->FCols->FColQmtList), 2);
  EXPECT_EQ(s->FEG_SectPrContents->FCols->FColQmtList->GetItems(1)->FW, 4500);
  // The last column has no w:space, and the 425 of the cols element or of the first column is not
  // carried over to it.
  EXPECT_EQ(s->FEG_SectPrContents->FCols->FColQmtList->GetItems(1)->FSpace, kUnsetInt);
  EXPECT_TRUE(s->FEG_SectPrContents->FTitlePg->IsOn());
  EXPECT_EQ(s->FEG_SectPrContents->FDocGrid->FLinePitch, 312);
  EXPECT_TRUE(t.Messages.empty()) << t.Messages[0];
}

// Follows one table from its properties and grid down to its cells. The second cell is there for
// the vertical merge forms that leave values out.
TEST(BlockTable, PropertiesGridRowsAndCells) {
  TLoaded t;
  t.Load(MainPart("<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
                  "<w:jc w:val=\"center\"/><w:tblInd w:w=\"108\" w:type=\"dxa\"/>"
                  "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"nil\"/></w:tblBorders>"
                  "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
                  "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/></w:tblPr>"
                  "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
                  "<w:tr w:rsidR=\"0001\"><w:trPr><w:trHeight w:val=\"400\" w:hRule=\"exact\"/><w:tblHeader/></w:trPr>"
                  "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/><w:vMerge "
                  "w:val=\"restart\"/><w:vAlign w:val=\"center\"/></w:tcPr><w:p/><w:tbl/></w:tc>"
                  "<w:tc><w:tcPr><w:vMerge/><w:cellMerge w:id=\"9\" w:vMerge=\"cont\"/></w:tcPr></w:tc></w:tr>"
                  "</w:tbl>"));
  const TCT_Tbl* tbl = t.Item(0)->FTbl.get();
  ASSERT_TRUE(tbl);
  const TCT_TblPr* pr = tbl->FTblPr.get();
  EXPECT_EQ(pr->FTblStyle->FVal, u"Grid");
  EXPECT_EQ(pr->FTblW->FType, sttwAuto);
  EXPECT_EQ(pr->FJc->FVal, stjCenter);
  EXPECT_EQ(pr->FTblInd->FW, 108);
  EXPECT_EQ(pr->FTblBorders->FTop->FSz, 4);
  EXPECT_EQ(pr->FTblBorders->FInsideH->FVal, stbNil);
  EXPECT_EQ(pr->FTblCellMar->FLeft->FW, 108);
  // The look value is hexadecimal text: "04A0" is 1184 in decimal.
  EXPECT_EQ(pr->FTblLook->FVal, 0x04A0);
  ASSERT_EQ(CountOf(tbl->FTblGrid->FGridColQmtList), 2);
  EXPECT_EQ(tbl->FTblGrid->FGridColQmtList->GetItems(1)->FW, 3000);
  ASSERT_EQ(CountOf(tbl->FRows), 1);
  const TCT_Row* row = tbl->FRows->GetItems(0)->FTr.get();
  // Also hexadecimal, and shorter than the usual eight digits: "0001" gives 1.
  EXPECT_EQ(row->FRsidR, 1);
  EXPECT_EQ(row->FTrPr->FTrHeight->FVal, 400);
  EXPECT_EQ(row->FTrPr->FTrHeight->FHRule, sthrExact);
  EXPECT_TRUE(row->FTrPr->FTblHeader);
  const TCT_Tc* tc = row->FEG_ContentCellContents->GetItems(0)->FTc.get();
  const TCT_TcPr* tcpr = tc->FTcPr.get();
  EXPECT_EQ(tcpr->FTcW->FW, 2000);
  EXPECT_EQ(tcpr->FGridSpan->FVal, 2);
  EXPECT_EQ(tcpr->FVMerge->FVal, stmRestart);
  EXPECT_EQ(tcpr->FVAlign->FVal, stvjCenter);
  // The cell's paragraph and the empty nested table are both kept, in source order.
  EXPECT_EQ(Kinds(tc->FBlockContents.get()), "PT");
  const TCT_TcPr* second = row->FEG_ContentCellContents->GetItems(1)->FTc->FTcPr.get();
  // A vMerge without w:val means that the cell continues the merge above it, so the default is a
  // definite value and not unset.
  EXPECT_EQ(second->FVMerge->FVal, stmContinue);
  EXPECT_EQ(second->FCellMerge->FId, 9);
  EXPECT_EQ(second->FCellMerge->FVMerge, stavmCont);
  // The former merge state is absent from cellMerge and stays unset, although the current state
  // beside it is given.
  EXPECT_EQ(second->FCellMerge->FVMergeOrig, TST_AnnotationVMerge(qmtZEQDOCX::kUnsetEnum));
  EXPECT_TRUE(t.Messages.empty()) << t.Messages[0];
}

// A width may be a plain number, a percentage or a length with a unit. Percentages become
// fiftieths of a percent, so 12.5% gives 12.5 * 50 = 625; lengths become twentieths of a point, so
// 36pt gives 720 and 2.54cm, one inch, gives 1440. Spaces around the value are ignored. Text
// without a number, or a result too large for 32 bits, gives kUnsetInt and a report.
TEST(BlockTable, WidthValues) {
  const struct {
    const char* W;
    int32_t Value;
    size_t Reports;
  } cases[] = {
      {"5000", 5000, 0}, {"50%", 2500, 0}, {"12.5%", 625, 0}, {" 100% ", 5000, 0}, {"1in", 1440, 0},
      {"2.54cm", 1440, 0}, {"36pt", 720, 0}, {"abc", kUnsetInt, 1}, {"%", kUnsetInt, 1},
      {"99999999999%", kUnsetInt, 1},
  };
  for (const auto& c : cases) {
    TLoaded t;
    t.Load(MainPart(std::string("<w:tbl><w:tblPr><w:tblW w:w=\"") + c.W + "\" w:type=\"pct\"/></w:tblPr><w:tr>"
                    "<w:tc><w:tcPr><w:tcW w:w=\"" + c.W + "\"/></w:tcPr></w:tc></w:tr></w:tbl>"));
    const TCT_Tbl* tbl = t.Item(0)->FTbl.get();
    EXPECT_EQ(tbl->FTblPr->FTblW->FW, c.Value) << c.W;
    // The type is read on its own, so it survives a width that cannot be read, and the unit
    // written in the value decides the conversion even where the type says pct.
    EXPECT_EQ(tbl->FTblPr->FTblW->FType, sttwPct) << c.W;
    const TCT_Tc* tc = tbl->FRows->GetItems(0)->FTr->FEG_ContentCellContents->GetItems(0)->FTc.get();
    EXPECT_EQ(tc->FTcPr->FTcW->FW, c.Value) << c.W;
    // The width text is used twice in the document, for the table and for the cell, so a bad one
    // is reported twice.
    EXPECT_EQ(t.Messages.size(), c.Reports * 2) << c.W;
  }
}

// Rows and cells may be wrapped in content controls or custom XML. The wrappers must stay list
// items at their own place, because pulling their rows or cells out, or moving them to the end,
// would change the order of the table.
TEST(BlockTable, RowAndCellContentControlsStayInPlace) {
  TLoaded t;
  t.Load(MainPart("<w:tbl><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:tblGrid/>"
                  "<w:tr><w:tc><w:p/></w:tc></w:tr>"
                  "<w:sdt><w:sdtPr/><w:sdtContent><w:tr><w:tc><w:p/></w:tc></w:tr><w:tr/></w:sdtContent></w:sdt>"
                  "<w:customXml w:element=\"r\"><w:tr/></w:customXml>"
                  "<w:tr><w:tc/><w:sdt><w:sdtContent><w:tc><w:p/></w:tc></w:sdtContent></w:sdt>"
                  "<w:customXml w:element=\"c\"><w:tc/></w:customXml><w:tc/></w:tr>"
                  "</w:tbl>"));
  const TCT_Tbl* tbl = t.Item(0)->FTbl.get();
  std::string rows;
  for (int i = 0; i < CountOf(tbl->FRows); ++i) {
    const TCT_RowContent* r = tbl->FRows->GetItems(i);
    // The first pointer that is set names the item. M is what remains, here the bookmark start
    // before the grid.
    rows += r->FTr ? 'R' : r->FSdt ? 'S' : r->FCustomXml ? 'X' : 'M';
  }
  // The grid makes no item in this list: bookmark, row, content control, custom XML, row.
  EXPECT_EQ(rows, "MRSXR");
  const TCT_SdtRow* sdt = tbl->FRows->GetItems(2)->FSdt.get();
  ASSERT_EQ(CountOf(sdt->FSdtContent->FRows), 2);
  // An empty w:tr still makes a row object, so the second row of the control is counted and not
  // dropped.
  EXPECT_TRUE(sdt->FSdtContent->FRows->GetItems(1)->FTr);
  EXPECT_EQ(tbl->FRows->GetItems(3)->FCustomXml->FElement, u"r");

  const TCT_Row* row = tbl->FRows->GetItems(4)->FTr.get();
  std::string cells;
  for (int i = 0; i < CountOf(row->FEG_ContentCellContents); ++i) {
    const TEG_ContentCellContent* c = row->FEG_ContentCellContents->GetItems(i);
    cells += c->FTc ? 'C' : c->FSdt ? 'S' : c->FCustomXml ? 'X' : 'M';
  }
  // The same order check one level down, with empty cells kept as items too.
  EXPECT_EQ(cells, "CSXC");
  const TCT_SdtCell* cellSdt = row->FEG_ContentCellContents->GetItems(1)->FSdt.get();
  ASSERT_EQ(CountOf(cellSdt->FSdtContent->FEG_ContentCellContents), 1);
  EXPECT_EQ(Kinds(cellSdt->FSdtContent->FEG_ContentCellContents->GetItems(0)->FTc->FBlockContents.get()), "P");
  EXPECT_TRUE(t.Messages.empty()) << t.Messages[0];
}

// A change record holds the former properties in an element of the same name as the one around it.
// Values differ between the two levels, so a read that wrote into the outer object, or shared one
// object between them, would show up here.
TEST(BlockChanges, FormerPropertiesHaveTheirOwnObjects) {
  TLoaded t;
  t.Load(MainPart(
      "<w:p><w:pPr><w:jc w:val=\"center\"/><w:pPrChange w:id=\"1\" w:author=\"A\" w:date=\"2024-01-02T03:04:05Z\">"
      "<w:pPr><w:jc w:val=\"end\"/><w:ind w:start=\"100\"/></w:pPr></w:pPrChange></w:pPr></w:p>"
      "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"dxa\"/><w:jc w:val=\"center\"/>"
      "<w:tblPrChange w:id=\"2\" w:author=\"B\"><w:tblPr><w:tblW w:w=\"30%\" w:type=\"pct\"/></w:tblPr>"
      "</w:tblPrChange></w:tblPr>"
      "<w:tr><w:tblPrEx><w:tblInd w:w=\"10\"/><w:tblPrExChange w:id=\"3\"><w:tblPrEx><w:tblInd w:w=\"20\"/>"
      "</w:tblPrEx></w:tblPrExChange></w:tblPrEx>"
      "<w:trPr><w:cantSplit/><w:trPrChange w:id=\"4\"><w:trPr><w:jc w:val=\"start\"/></w:trPr></w:trPrChange>"
      "</w:trPr><w:tc><w:tcPr><w:tcW w:w=\"100\"/><w:tcPrChange w:id=\"5\"><w:tcPr><w:tcW w:w=\"50%\"/></w:tcPr>"
      "</w:tcPrChange></w:tcPr></w:tc></w:tr></w:tbl>"
      "<w:sectPr><w:pgSz w:w=\"100\"/><w:sectPrChange w:id=\"6\"><w:sectPr><w:pgSz w:w=\"200\"/></w:sectPr>"
      "</w:sectPrChange></w:sectPr>"));
  const TCT_PPr* ppr = t.Item(0)->FP->FPPr.get();
  EXPECT_EQ(ppr->FPPrBase->FJc->FVal, stjCenter);
  // The indent exists only in the former properties and must not leak into the current ones.
  EXPECT_FALSE(ppr->FPPrBase->FInd);
  const TCT_PPrChange* pc = ppr->FPPrChange.get();
  EXPECT_EQ(pc->FId, 1);
  EXPECT_EQ(pc->FAuthor, u"A");
  // Checks only that the date was read to something other than 0, not its exact value.
  EXPECT_NE(pc->FDate, 0);
  EXPECT_EQ(pc->FPPr->FJc->FVal, stjRight);
  EXPECT_EQ(pc->FPPr->FInd->FLeft, 100);

  const TCT_TblPr* tblPr = t.Item(1)->FTbl->FTblPr.get();
  EXPECT_EQ(tblPr->FTblW->FW, 5000);
  EXPECT_EQ(tblPr->FTblW->FType, sttwDxa);
  EXPECT_EQ(tblPr->FJc->FVal, stjCenter);
  const TCT_TblPrChange* tc = tblPr->FTblPrChange.get();
  EXPECT_EQ(tc->FAuthor, u"B");
  // 30% is 30 * 50 = 1500 here, the same conversion as for a current width.
  EXPECT_EQ(tc->FTblPr->FTblW->FW, 1500);
  EXPECT_EQ(tc->FTblPr->FTblW->FType, sttwPct);
  // The reverse of the indent check: the current alignment must not appear among the former
  // properties.
  EXPECT_FALSE(tc->FTblPr->FJc);

  const TCT_Row* row = t.Item(1)->FTbl->FRows->GetItems(0)->FTr.get();
  EXPECT_EQ(row->FTblPrEx->FTblInd->FW, 10);
  // The table exceptions of a row have a change record of their own, nested in the same way: 10 is
  // current, 20 former.
  EXPECT_EQ(row->FTblPrEx->FTblPrExChange->FTblPrEx->FTblInd->FW, 20);
  EXPECT_TRUE(row->FTrPr->FCantSplit);
  EXPECT_FALSE(row->FTrPr->FJc);
  // Former row properties are lists, so the alignment is item 0 and not a single object; "start"
  // again reads as left.
  EXPECT_EQ(row->FTrPr->FTrPrChange->FTrPr->FJcQmtList->GetItems(0)->FVal, stjLeft);
  const TCT_TcPr* tcPr = row->FEG_ContentCellContents->GetItems(0)->FTc->FTcPr.get();
  EXPECT_EQ(tcPr->FTcW->FW, 100);
  EXPECT_EQ(tcPr->FTcPrChange->FId, 5);
  // The percentage is recognised without a w:type attribute: 50% gives 2500.
  EXPECT_EQ(tcPr->FTcPrChange->FTcPr->FTcW->FW, 2500);

  const TCT_SectPr* s = t.Body()->FSectPr.get();
  EXPECT_EQ(s->FEG_SectPrContents->FPgSz->FW, 100);
  EXPECT_EQ(s->FSectPrChange->FSectPr->FEG_SectPrContents->FPgSz->FW, 200);
  EXPECT_TRUE(t.Messages.empty()) << t.Messages[0];
}

}  // namespace
}  // namespace wmlblocktest
