// Tables of the .docx reader: rows, cells, merges, spans, content controls
// and the table, row and cell properties.
#include <gtest/gtest.h>

#include <memory>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "model/zeqstyles.h"
#include "model/zeqtap.h"
#include "schema/wml/qmtzeqdocx.h"
#include "schema/wml/wmlenums.gen.h"

namespace {

// The four builders nest: P makes a one-run paragraph, Tc puts it in a cell, Tr joins cells and
// Tbl joins rows. Strings are pasted in unescaped, so a text argument must already be valid XML
// content.
std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
// tcPr is the inner content only. The w:tcPr wrapper is written only when it is not empty, so a
// plain Tc("a") tests a cell that has no properties element at all.
std::string Tc(const std::string& text, const std::string& tcPr = "") {
  return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") + P(text) + "</w:tc>";
}
// Unlike tcPr and tblPr, head is pasted before the cells without a wrapper, so the caller writes
// the whole w:trPr or w:tblPrEx element.
std::string Tr(const std::string& cells, const std::string& head = "") { return "<w:tr>" + head + cells + "</w:tr>"; }
std::string Tbl(const std::string& rows, const std::string& tblPr = "") {
  return "<w:tbl>" + (tblPr.empty() ? "" : "<w:tblPr>" + tblPr + "</w:tblPr>") + rows + "</w:tbl>";
}

// A loaded document whose body is one table (or starts with one).
struct TLoaded {
  // The references returned by Table and Cell point into this object's editor, so the TLoaded has
  // to stay alive as long as they are used. That is why each test keeps it in a named local.
  std::unique_ptr<TWordmill> Mill = std::make_unique<TWordmill>();

  // parts carries further package parts, such as a styles part, for tests that need more than a
  // body.
  explicit TLoaded(const std::string& body, const std::vector<docxtest::Part>& parts = {}) {
    TZEQMemoryStream s(docxtest::MakeDocxWith(body, parts));
    Mill->LoadFromStream(s, aftDOCX);
  }
  // The check is an EXPECT because the ASSERT macros return without a value and cannot be used in
  // a function that has a result. Tables and paragraphs share one index, so GetTables(0) is the
  // first entry of the body.
  const TZEQTable& Table() const {
    const TZEQLogParas& paras = *Mill->Editor().Paras();
    EXPECT_GE(paras.Count(), 1);
    return *paras.GetTables(0);
  }
  // Both indices start at 0. ACol is the cell's position in its row, not a grid column: a cell
  // after one with a gridSpan of 2 still has index 1.
  const TZEQTableCell& Cell(int32_t ARow, int32_t ACol) const { return *Table().GetRows(ARow)->GetCells(ACol); }
  std::u16string Text() const { return Mill->Editor().PlainText(); }
};

TEST(ReadTables, TwoByTwoPlainText) {
  const TLoaded doc(Tbl(Tr(Tc("a") + Tc("b")) + Tr(Tc("c") + Tc("d"))));
  ASSERT_EQ(doc.Table().Count(), 2);
  EXPECT_EQ(doc.Table().GetRows(1)->Count(), 2);
  // The plain text puts a tab between cells and a line break between rows, with neither after the
  // last cell.
  EXPECT_EQ(doc.Text(), u"a\tb\r\nc\td");
}

// "restart" in row 1, no val in row 2, "continue" in row 3: the root, two
// merged cells, and the last flag moved down to row 3.
TEST(ReadTables, VerticalMergeOverThreeRows) {
  // The second column has no vMerge, which shows that the flags stay within the merged column.
  const TLoaded doc(Tbl(Tr(Tc("top", "<w:vMerge w:val=\"restart\"/>") + Tc("x")) +
                        Tr(Tc("two", "<w:vMerge/>") + Tc("y")) +
                        Tr(Tc("three", "<w:vMerge w:val=\"continue\"/>") + Tc("z"))));
  const TZEQTableCell& root = doc.Cell(0, 0);
  EXPECT_TRUE(root.MergedRoot());
  EXPECT_FALSE(root.Merged());
  // The root never carries the last flag here, because the merge goes on below it.
  EXPECT_FALSE(root.MergedLast());
  EXPECT_TRUE(doc.Cell(1, 0).Merged());
  // Each continuation takes the last flag from the cell above, so row 2 held it only until row 3
  // was read.
  EXPECT_FALSE(doc.Cell(1, 0).MergedLast());
  EXPECT_FALSE(doc.Cell(1, 0).MergedRoot());
  EXPECT_TRUE(doc.Cell(2, 0).Merged());
  EXPECT_TRUE(doc.Cell(2, 0).MergedLast());
  EXPECT_FALSE(doc.Cell(2, 1).Merged());
  // The span counts the root itself: one root plus two covered cells gives 3.
  EXPECT_EQ(root.CalcRowSpan(), 3);
  // Covered cells give the empty text and keep their tab.
  EXPECT_EQ(doc.Text(), u"top\tx\r\n\ty\r\n\tz");
}

// A merge continuing in a row with fewer cells marks that row's last cell
// above; a continuation in the first row has no row above to touch.
TEST(ReadTables, VerticalMergeEdges) {
  // The continuation in row 2 stands at index 1, but row 1 ends at index 0, so the cell above is
  // looked for at row 1's last cell.
  const TLoaded doc(Tbl(Tr(Tc("a", "<w:vMerge/>")) + Tr(Tc("b") + Tc("c", "<w:vMerge/>"))));
  EXPECT_TRUE(doc.Cell(0, 0).Merged());
  EXPECT_TRUE(doc.Cell(1, 1).MergedLast());
  // Row 1's only cell was the last of its merge until row 2 took over.
  EXPECT_FALSE(doc.Cell(0, 0).MergedLast());
  // Row 1 is one covered cell and gives empty text. Row 2 gives "b", the tab, and then nothing for
  // its covered cell.
  EXPECT_EQ(doc.Text(), u"\r\nb\t");
}

TEST(ReadTables, GridSpanIsStoredAndCapped) {
  // 2000000000 still fits in 32 bits, so this case tests the cap and not a failed number
  // conversion.
  const TLoaded doc(Tbl(Tr(Tc("wide", "<w:gridSpan w:val=\"2\"/>") + Tc("one", "<w:gridSpan w:val=\"1\"/>") +
                           Tc("huge", "<w:gridSpan w:val=\"2000000000\"/>") + Tc("plain")) +
                        Tr(Tc("a") + Tc("b") + Tc("c"))));
  EXPECT_EQ(doc.Cell(0, 0).GridSpan(), 2);
  // A span of 1 is stored as 0, the same value as for a cell without w:gridSpan, so code that adds
  // up columns has to count 0 as one.
  EXPECT_EQ(doc.Cell(0, 1).GridSpan(), 0);
  EXPECT_EQ(doc.Cell(0, 2).GridSpan(), 63);
  EXPECT_EQ(doc.Cell(0, 3).GridSpan(), 0);
  // Spans add no tabs: the cell that spans two columns is followed by a single one.
  EXPECT_EQ(doc.Text(), u"wide\tone\thuge\tplain\r\na\tb\tc");
}

TEST(ReadTables, NestedTableLivesInItsCell) {
  const TLoaded doc(
      Tbl(Tr("<w:tc>" + P("out") + Tbl(Tr(Tc("n1") + Tc("n2")), "<w:jc w:val=\"center\"/>") + "<w:p/></w:tc>" +
             Tc("z"))));
  const TZEQLogParas& cell = *doc.Cell(0, 0).Paras();
  // The cell holds the paragraph "out", the inner table and the closing empty paragraph, so the
  // inner table has index 1.
  ASSERT_EQ(cell.Count(), 3);
  const TZEQTable* inner = cell.GetTables(1);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(doc.Table().NestedCount(), 1);
  // Only the inner table asks for centring. The outer one must stay left, or the nested w:tblPr
  // has leaked into the table around it.
  EXPECT_EQ(inner->TAPX()->Alignment(), zqptaCenter);
  EXPECT_EQ(doc.Table().TAPX()->Alignment(), zqptaLeft);
  // The inner table's row becomes a line of the outer cell. The closing empty paragraph adds one
  // more line, and the tab before "z" follows it directly.
  EXPECT_EQ(doc.Text(), u"out\r\nn1\tn2\r\n\tz");
}

// Cells inside cell-level content controls are read where they stand, and
// the cells beside the control are read too.
TEST(ReadTables, CellLevelContentControlsAndCustomXml) {
  const std::string sdt = "<w:sdt><w:sdtPr/><w:sdtContent>" + Tc("b") + Tc("c") + "</w:sdtContent></w:sdt>";
  const std::string custom = "<w:customXml w:element=\"e\">" + Tc("d") + "</w:customXml>";
  // Row 1 mixes a plain cell, a control and a customXml element. Row 2 has no direct w:tc child,
  // so a reader that looks only at direct children would find it empty.
  const TLoaded doc(Tbl(Tr(Tc("a") + sdt + custom) + Tr("<w:sdt><w:sdtContent>" + Tc("x") + Tc("y") +
                                                       "</w:sdtContent></w:sdt>")));
  EXPECT_EQ(doc.Table().GetRows(0)->Count(), 4);
  EXPECT_EQ(doc.Table().GetRows(1)->Count(), 2);
  EXPECT_EQ(doc.Text(), u"a\tb\tc\td\r\nx\ty");
}

TEST(ReadTables, RowLevelContentControlReadsItsRows) {
  // Here the control is a sibling of the w:tr elements and holds whole rows: one direct row and
  // two wrapped ones make 3.
  const TLoaded doc(Tbl(Tr(Tc("a")) + "<w:sdt><w:sdtContent>" + Tr(Tc("b")) + Tr(Tc("c")) + "</w:sdtContent></w:sdt>"));
  EXPECT_EQ(doc.Table().Count(), 3);
  EXPECT_EQ(doc.Text(), u"a\r\nb\r\nc");
}

// One parameter row for both width suites. The name becomes part of the test name, so it must be
// unique within its suite and hold only characters that googletest accepts there.
struct TWidthCase {
  const char* name;
  std::string element;  // tcW or tblW
  // The unit depends on type: percent for atwtPercent, points for atwtPoints.
  double width;
  TZEQTAPWidthType type;
};

// CellWidth and TableWidth take the same parameter type but are separate fixtures, because each is
// instantiated with its own list of cases.
class CellWidth : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(CellWidth, ByType) {
  const TLoaded doc(Tbl(Tr(Tc("a", GetParam().element))));
  const TZEQTableCellProps& props = *doc.Cell(0, 0).Props();
  EXPECT_DOUBLE_EQ(props.Width, GetParam().width);
  EXPECT_EQ(props.WidthType, GetParam().type);
}

// A pct value counts fiftieths of a percent, so 2500 / 50 = 50. A dxa value counts twentieths of a
// point, so 1440 / 20 = 72 and 200 / 20 = 10. The last two cases give no w:w and expect 100.
// Absent passes a vAlign so that w:tcPr is still written while the width element is missing.
INSTANTIATE_TEST_SUITE_P(
    ReadTables, CellWidth,
    ::testing::Values(TWidthCase{"Pct", "<w:tcW w:w=\"2500\" w:type=\"pct\"/>", 50.0, atwtPercent},
                      TWidthCase{"Dxa", "<w:tcW w:w=\"1440\" w:type=\"dxa\"/>", 72.0, atwtPoints},
                      TWidthCase{"NoTypeIsDxa", "<w:tcW w:w=\"1440\"/>", 72.0, atwtPoints},
                      // Auto and nil keep the width in points, only the type changes.
                      TWidthCase{"Auto", "<w:tcW w:w=\"200\" w:type=\"auto\"/>", 10.0, atwtAuto},
                      TWidthCase{"Nil", "<w:tcW w:w=\"0\" w:type=\"nil\"/>", 0.0, atwtNone},
                      TWidthCase{"NoWidthAttribute", "<w:tcW w:type=\"pct\"/>", 100.0, atwtPercent},
                      TWidthCase{"Absent", "<w:vAlign w:val=\"top\"/>", 100.0, atwtNone}),
    [](const auto& info) { return std::string(info.param.name); });

class TableWidth : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(TableWidth, ByType) {
  // The element goes into w:tblPr here, not into a cell. 2880 twentieths of a point give 144
  // points, and the Nil case, which has no w:w, expects 0 where a cell without one expects 100.
  const TLoaded doc(Tbl(Tr(Tc("a")), GetParam().element));
  const TZEQTAPX& tapx = *doc.Table().TAPX();
  EXPECT_DOUBLE_EQ(tapx.Width(), GetParam().width);
  EXPECT_EQ(tapx.WidthType(), GetParam().type);
}

// Table percentages are fiftieths of a percent as for cells: 5000 is 100 %.
INSTANTIATE_TEST_SUITE_P(
    ReadTables, TableWidth,
    ::testing::Values(TWidthCase{"PctIsFiftiethsOfAPercent", "<w:tblW w:w=\"5000\" w:type=\"pct\"/>", 100.0,
                                 atwtPercent},
                      TWidthCase{"Dxa", "<w:tblW w:w=\"2880\" w:type=\"dxa\"/>", 144.0, atwtPoints},
                      TWidthCase{"Auto", "<w:tblW w:w=\"0\" w:type=\"auto\"/>", 0.0, atwtAuto},
                      TWidthCase{"Nil", "<w:tblW w:type=\"nil\"/>", 0.0, atwtNone}),
    [](const auto& info) { return std::string(info.param.name); });

// Attributes only, without an element name, so one string serves several edges. w:sz counts
// eighths of a point, so 4 means 0.5 points.
const std::string kSingle = "w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"";

// insideH is the horizontal inside border and insideV the vertical one, for
// the table, a row's exceptions and a cell alike.
TEST(ReadTables, InsideBordersKeepTheirDirection) {
  // The two inside borders differ in both style and width, so swapping them fails on either. Right
  // and bottom are left out to test missing edges.
  const std::string borders = "<w:top " + kSingle + "/><w:left " + kSingle +
                              "/><w:insideH w:val=\"double\" w:sz=\"8\"/><w:insideV w:val=\"dotted\" w:sz=\"16\"/>";
  const std::string tblBorders = "<w:tblBorders>" + borders + "</w:tblBorders>";
  // The same edges are given in three places: the table's properties, the exceptions of row 1 and
  // the cell's own borders. Row 2 has none.
  const TLoaded doc(Tbl(Tr(Tc("a", "<w:tcBorders>" + borders + "</w:tcBorders>"),
                           "<w:tblPrEx>" + tblBorders + "</w:tblPrEx>") +
                            Tr(Tc("b")),
                        tblBorders));
  const TZEQTAPX& tapx = *doc.Table().TAPX();
  ASSERT_NE(tapx.BorderInsideHoriz(), nullptr);
  ASSERT_NE(tapx.BorderInsideVert(), nullptr);
  EXPECT_EQ(tapx.BorderInsideHoriz()->Style, stbDouble);
  EXPECT_EQ(tapx.BorderInsideVert()->Style, stbDotted);
  EXPECT_DOUBLE_EQ(tapx.BorderTop()->Width, 0.5);
  // An edge that the XML does not name stays null; no default border object is made for it.
  EXPECT_EQ(tapx.BorderRight(), nullptr);

  const TZEQTableRowProps* row = doc.Table().GetRows(0)->Props();
  ASSERT_NE(row, nullptr);
  // The props object of a row exists only where the row has exceptions, so callers have to test it
  // for null.
  EXPECT_EQ(doc.Table().GetRows(1)->Props(), nullptr);
  const TZEQTableCellProps& cell = *doc.Cell(0, 0).Props();
  // Row and cell props share the border base class, so one loop checks both. The casts give the
  // braced list a single element type.
  for (const TZEQTableBorderProps* props : {static_cast<const TZEQTableBorderProps*>(row),
                                            static_cast<const TZEQTableBorderProps*>(&cell)}) {
    ASSERT_NE(props->BorderInsideHoriz(), nullptr);
    ASSERT_NE(props->BorderInsideVert(), nullptr);
    EXPECT_EQ(props->BorderInsideHoriz()->Style, stbDouble);
    // 8 / 8 = 1 point for insideH, and below 16 / 8 = 2 points for insideV.
    EXPECT_DOUBLE_EQ(props->BorderInsideHoriz()->Width, 1.0);
    EXPECT_EQ(props->BorderInsideVert()->Style, stbDotted);
    EXPECT_DOUBLE_EQ(props->BorderInsideVert()->Width, 2.0);
    ASSERT_NE(props->Borders().Left(), nullptr);
    EXPECT_EQ(props->Borders().Left()->Style, stbSingle);
    EXPECT_EQ(props->Borders().Bottom(), nullptr);
  }
}

TEST(ReadTables, CellBordersThroughReadBorder) {
  // Each edge tests one rule: a full definition, an explicit nil, the end alias, and the two
  // diagonals, one of them with an automatic colour.
  const TLoaded doc(Tbl(Tr(Tc("a", "<w:tcBorders><w:top w:val=\"single\" w:sz=\"2\" w:space=\"1\" "
                                   "w:color=\"FF0000\"/><w:left w:val=\"nil\"/><w:end w:val=\"thick\" "
                                   "w:sz=\"12\"/><w:tl2br w:val=\"single\" w:sz=\"4\"/><w:tr2bl "
                                   "w:val=\"dashed\" w:sz=\"8\" w:color=\"auto\"/></w:tcBorders>"))));
  const TZEQTableCellProps& p = *doc.Cell(0, 0).Props();
  const TZEQDocPropBorder* top = p.Borders().Top();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Style, stbSingle);
  // 2 / 8 = 0.25 points. The spacing checked below is in points already and is not scaled.
  EXPECT_DOUBLE_EQ(top->Width, 0.25);
  EXPECT_EQ(top->Color, 0xFF0000u);
  EXPECT_DOUBLE_EQ(top->Space, 1.0);
  // An explicit nil differs from a missing edge: the border object exists with style stbNil but
  // reports itself as not assigned, whereas a missing edge is a null pointer.
  ASSERT_NE(p.Borders().Left(), nullptr);
  EXPECT_EQ(p.Borders().Left()->Style, stbNil);
  EXPECT_FALSE(p.Borders().Left()->Assigned());
  // end stands in for a missing right.
  ASSERT_NE(p.Borders().Right(), nullptr);
  EXPECT_EQ(p.Borders().Right()->Style, stbThick);
  ASSERT_NE(p.BorderTl2br(), nullptr);
  EXPECT_DOUBLE_EQ(p.BorderTl2br()->Width, 0.5);
  ASSERT_NE(p.BorderTr2bl(), nullptr);
  EXPECT_EQ(p.BorderTr2bl()->Style, stbDashed);
  // "auto" is stored as the no-colour value and not as black, so drawing code can tell them apart.
  EXPECT_EQ(p.BorderTr2bl()->Color, zeq::ColorNone);
  EXPECT_TRUE(p.HasBorders());
}

TEST(ReadTables, CellPropertiesAndRowProperties) {
  const TLoaded doc(
      Tbl(Tr(Tc("a", "<w:cnfStyle w:val=\"100000000000\"/><w:vAlign w:val=\"center\"/>"
                     "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF80\"/>"
                     "<w:tcMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"40\" w:type=\"dxa\"/></w:tcMar>") +
                 Tc("b", "<w:vAlign w:val=\"bottom\"/><w:shd w:val=\"clear\" w:fill=\"auto\"/>") +
                 Tc("c", "<w:vAlign w:val=\"both\"/><w:tcMar><w:start w:w=\"200\" w:type=\"dxa\"/></w:tcMar>"),
             "<w:trPr><w:cnfStyle w:val=\"010000000000\"/><w:trHeight w:val=\"400\" w:hRule=\"exact\"/></w:trPr>") +
          Tr(Tc("d"))));
  const TZEQTableRow& row = *doc.Table().GetRows(0);
  // 400 twentieths of a point give 20 points.
  EXPECT_DOUBLE_EQ(row.AHeight, 20.0);
  // w:cnfStyle is a string of twelve binary digits with the highest bit first: 010000000000 is bit
  // 10, or 0x400, and the cell's 100000000000 is bit 11, or 0x800.
  EXPECT_EQ(row.CnfStyle, 0x400);
  // Height and cnfStyle are stored on the row itself, so w:trPr alone does not create the props
  // object.
  EXPECT_EQ(row.Props(), nullptr);
  EXPECT_DOUBLE_EQ(doc.Table().GetRows(1)->AHeight, 0.0);

  const TZEQTableCell& a = doc.Cell(0, 0);
  EXPECT_EQ(a.CnfStyle, 0x800);
  EXPECT_EQ(a.AlignVert, atcavCenter);
  EXPECT_EQ(a.Props()->FillColor, 0x00FF80u);
  // 108 / 20 = 5.4 points. The set flags tell a margin given in the XML from one that was left
  // out, which the number alone could not show.
  EXPECT_DOUBLE_EQ(a.Props()->MargLeft(), 5.4);
  EXPECT_TRUE(a.Props()->MargLeftSet());
  EXPECT_DOUBLE_EQ(a.Props()->MargBottom(), 2.0);
  EXPECT_FALSE(a.Props()->MargTopSet());
  EXPECT_FALSE(a.Props()->MargRightSet());
  EXPECT_EQ(doc.Cell(0, 1).AlignVert, atcavBottom);
  EXPECT_EQ(doc.Cell(0, 1).Props()->FillColor, zeq::ColorNone);
  EXPECT_EQ(doc.Cell(0, 2).AlignVert, atcavBoth);
  // start stands in for a missing left.
  EXPECT_DOUBLE_EQ(doc.Cell(0, 2).Props()->MargLeft(), 10.0);
  EXPECT_EQ(doc.Cell(1, 0).AlignVert, atcavTop);
  EXPECT_EQ(doc.Cell(1, 0).CnfStyle, 0);
  // A cell has a props object even without w:tcPr, unlike a row, so the test for margins is
  // HasMargs and not a null check.
  EXPECT_FALSE(doc.Cell(1, 0).Props()->HasMargs());
}

TEST(ReadTables, TableProperties) {
  // Two tables stand directly after each other. The first has ordinary properties; the second
  // floats and has an indent of a type that is not a length.
  const TLoaded doc(Tbl(Tr(Tc("a")), "<w:tblStyle w:val=\"NoSuchStyle\"/><w:jc w:val=\"right\"/>"
                                     "<w:tblInd w:w=\"720\" w:type=\"dxa\"/>"
                                     "<w:tblCellMar><w:top w:w=\"20\" w:type=\"dxa\"/><w:left w:w=\"0\" "
                                     "w:type=\"dxa\"/><w:right w:w=\"144\" w:type=\"dxa\"/></w:tblCellMar>"
                                     "<w:tblCaption w:val=\"Prices\"/>") +
                    Tbl(Tr(Tc("b")), "<w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"181\" "
                                     "w:vertAnchor=\"text\" w:horzAnchor=\"margin\" w:tblpXSpec=\"center\" "
                                     "w:tblpY=\"-33\"/><w:tblInd w:w=\"10\" w:type=\"pct\"/>"
                                     "<w:jc w:val=\"both\"/>"));
  const TZEQLogParas& paras = *doc.Mill->Editor().Paras();
  ASSERT_EQ(paras.Count(), 2);
  const TZEQTAPX& t = *paras.GetTables(0)->TAPX();
  // A style id that the document does not define leaves the pointer null, and the table still
  // loads.
  EXPECT_EQ(t.Style(), nullptr);
  EXPECT_EQ(t.Alignment(), zqptaRight);
  // 720 / 20 = 36 points; the margins below follow the same scale, so 20 gives 1 and 144 gives
  // 7.2.
  EXPECT_DOUBLE_EQ(t.Indent(), 36.0);
  EXPECT_DOUBLE_EQ(t.CellMargTop(), 1.0);
  EXPECT_DOUBLE_EQ(t.CellMargLeft(), 0.0);
  EXPECT_DOUBLE_EQ(t.CellMargRight(), 7.2);
  EXPECT_EQ(t.Caption, u"Prices");
  EXPECT_EQ(t.Floating(), nullptr);

  const TZEQTAPX& f = *paras.GetTables(1)->TAPX();
  EXPECT_EQ(f.Alignment(), zqptaJustify);
  // The indent is given as pct, so it is not read as a length: the value stays 0 and does not
  // become 10 / 20 = 0.5.
  EXPECT_DOUBLE_EQ(f.Indent(), 0.0);
  ASSERT_NE(f.Floating(), nullptr);
  // The floating distances keep their raw twentieths of a point, 180 and not 9.0, unlike the
  // indents and margins, which are converted.
  EXPECT_EQ(f.Floating()->LeftFromText, 180);
  EXPECT_EQ(f.Floating()->RightFromText, 181);
  EXPECT_EQ(f.Floating()->TblpY, -33);
  // The anchor fields hold plain integers so that they can also carry the unset value; hence the
  // casts on the enum side.
  EXPECT_EQ(f.Floating()->VertAnchor, int32_t(stvaText));
  EXPECT_EQ(f.Floating()->HorzAnchor, int32_t(sthaMargin));
  EXPECT_EQ(f.Floating()->TblpXSpec, int32_t(stxaCenter));
  // Absent attributes keep the unset value of their kind.
  EXPECT_EQ(f.Floating()->TopFromText, qmtZEQDOCX::kUnsetInt);
  EXPECT_EQ(f.Floating()->TblpX, qmtZEQDOCX::kUnsetInt);
  EXPECT_EQ(doc.Text(), u"a\r\nb");
}

TEST(ReadTables, TableStyleIsFoundAndMarkedUsed) {
  // The style starts out semi-hidden, so a false Hidden flag at the end must come from the table
  // that uses it.
  const std::string styles = docxtest::PartXml(
      "styles", "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Table Grid\"/><w:semiHidden/>"
                "</w:style>");
  const TLoaded doc(Tbl(Tr(Tc("a")), "<w:tblStyle w:val=\"Grid\"/>"),
                    {{"rId5", "styles", "styles.xml", styles}});
  // The lookup takes the styleId "Grid", not the display name "Table Grid".
  TZEQStyle* style = doc.Mill->Editor().Styles()->GetTables(u"Grid");
  // Without the style there is nothing to check, so the test is skipped and does not fail for a
  // reason outside the table reader.
  if (!style) GTEST_SKIP() << "the style sheet reader does not give the style";
  EXPECT_EQ(doc.Table().TAPX()->Style(), style);
  EXPECT_FALSE(style->Hidden);
}

}  // namespace
