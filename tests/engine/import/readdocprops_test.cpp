// .doc paragraph borders, the unknown paragraph modifiers, the property
// lists modifiers make and the table cells of a row's table properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/zeqcore.h"
#include "doc_fixture.h"
#include "import/zeqdoctypes.h"
#include "import/zeqreaddoc.h"
#include "import/zeqwordmill.h"
#include "model/zeqcharrun.h"
#include "model/zeqchp.h"
#include "model/zeqdocprops.h"
#include "model/zeqlogparas.h"
#include "model/zeqpap.h"
#include "model/zeqtap.h"

namespace {

using doctest::B;
using doctest::L;
using doctest::Sprm;
using doctest::W;

// A Brc operand: colour bytes, width, type, then the space word.
std::string Brc(uint32_t ACv, uint8_t AWidth, uint8_t AType, uint16_t ASpace) {
  return B(8) + L(ACv) + B(AWidth) + B(AType) + W(ASpace);
}

// One 8-bit paragraph per grpprl, each ending at its paragraph mark.
doctest::Doc Paragraphs(const std::vector<std::string>& AGrpprls) {
  doctest::Doc d;
  std::u16string text;
  for (const std::string& g : AGrpprls) {
    const uint32_t start = uint32_t(text.size());
    text += u"p\r";
    d.papx.push_back({start, uint32_t(text.size()), g});
  }
  d.pieces.push_back({text, true});
  return d;
}

TEST(DocParagraphBorders, BrcFieldsReachTheModel) {
  struct TCase {
    const char* name;
    std::string brc;
    double width;
    uint32_t color;
    TST_Border style;
    double space;
  };
  // A COLORREF's bytes are red, green, blue, flag: 0x00332211 is 0x112233.
  const std::vector<TCase> cases = {
      {"Single", Brc(0x00332211u, 12, 1, 4), 1.5, 0x112233, stbSingle, 4},
      {"AutoColour", Brc(0xFF000000u, 6, 3, 0), 0.75, zeq::ColorNone, stbDouble, 0},
      {"NarrowestLine", Brc(0, 1, 1, 0), 0.25, 0x000000, stbSingle, 0},
      {"ZeroWidth", Brc(0, 0, 6, 0), 0.25, 0x000000, stbDotted, 0},
      {"Thick", Brc(0, 16, 2, 0), 2.0, 0x000000, stbThick, 0},
      {"Hairline", Brc(0, 2, 5, 0), 0.25, 0x000000, stbSingle, 0},
      {"Inset", Brc(0, 8, 0x1B, 0), 1.0, 0x000000, stbInset, 0},
      // Type 63 is still a line type: eighths of a point.
      {"LastLineType", Brc(0, 16, 63, 0), 2.0, 0x000000, stbNone, 0},
      // Art borders give their width in whole points.
      {"Art", Brc(0, 5, 0x40, 0), 5.0, 0x000000, stbApples, 0},
      {"LastArt", Brc(0, 1, 0xE3, 0), 1.0, 0x000000, stbZigZagStitch, 0},
      {"NoBorder", Brc(0, 0, 0, 0), 0.25, 0x000000, stbNone, 0},
      // Only the low five bits of the space word are the space.
      {"SpaceBits", Brc(0, 8, 1, 0xFFE5), 1.0, 0x000000, stbSingle, 5},
  };
  std::vector<std::string> grpprls;
  for (const TCase& c : cases) grpprls.push_back(Sprm(0xC64E, c.brc));
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(Paragraphs(grpprls)));
  mill.LoadFromStream(s, aftDOC);
  TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.Count(), int32_t(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    const TZEQPAPX& p = *body.GetParas(int32_t(i))->PAPX();
    const TZEQDocPropBorder* top = p.BorderTop();
    ASSERT_TRUE(top) << c.name;
    EXPECT_DOUBLE_EQ(top->Width, c.width) << c.name;
    EXPECT_EQ(top->Color, c.color) << c.name;
    EXPECT_EQ(top->Style, c.style) << c.name;
    EXPECT_DOUBLE_EQ(top->Space, c.space) << c.name;
    EXPECT_FALSE(p.BorderLeft() || p.BorderBottom() || p.BorderRight()) << c.name;
  }
}

TEST(DocParagraphBorders, EachSideFromItsModifier) {
  const std::string four = Sprm(0xC64E, Brc(0x000000FFu, 8, 1, 1)) + Sprm(0xC64F, Brc(0x0000FF00u, 16, 3, 2)) +
                           Sprm(0xC650, Brc(0x00FF0000u, 24, 6, 3)) + Sprm(0xC651, Brc(0xFF000000u, 32, 7, 4));
  // A Brc cut short is no border; the paragraph without modifiers has none.
  const std::string shortBrc = Sprm(0xC650, B(4) + L(0));
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(Paragraphs({four, shortBrc, ""})));
  mill.LoadFromStream(s, aftDOC);
  TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.Count(), 3);
  const TZEQPAPX& p = *body.GetParas(0)->PAPX();
  ASSERT_TRUE(p.BorderTop() && p.BorderLeft() && p.BorderBottom() && p.BorderRight());
  EXPECT_EQ(p.BorderTop()->Color, 0xFF0000u);
  EXPECT_EQ(p.BorderLeft()->Color, 0x00FF00u);
  EXPECT_EQ(p.BorderBottom()->Color, 0x0000FFu);
  EXPECT_EQ(p.BorderRight()->Color, zeq::ColorNone);
  EXPECT_DOUBLE_EQ(p.BorderTop()->Width, 1.0);
  EXPECT_DOUBLE_EQ(p.BorderLeft()->Width, 2.0);
  EXPECT_DOUBLE_EQ(p.BorderBottom()->Width, 3.0);
  EXPECT_DOUBLE_EQ(p.BorderRight()->Width, 4.0);
  EXPECT_EQ(p.BorderLeft()->Style, stbDouble);
  EXPECT_EQ(p.BorderBottom()->Style, stbDotted);
  EXPECT_EQ(p.BorderRight()->Style, stbDashed);
  EXPECT_DOUBLE_EQ(p.BorderRight()->Space, 4.0);
  for (int i = 1; i < 3; ++i) {
    const TZEQPAPX& q = *body.GetParas(i)->PAPX();
    EXPECT_FALSE(q.BorderTop() || q.BorderLeft() || q.BorderBottom() || q.BorderRight()) << i;
  }
}

std::vector<std::pair<std::u16string, uint16_t>> UnknownOf(const doctest::Doc& ADoc) {
  TWordmill mill;
  mill.Clear();
  TZEQReadDOC reader(mill.Editor());
  reader.LoadFromBytes(doctest::Build(ADoc));
  std::vector<std::pair<std::u16string, uint16_t>> out;
  for (const TZEQReadDOC::TUnknownSprm& u : reader.UnknownSprm()) out.emplace_back(u.Name, u.Code);
  return out;
}

TEST(DocUnknownSprms, RecordedOncePerCodeInTheOrderFirstMet) {
  doctest::Doc d = Paragraphs({
      Sprm(0x4873, W(1)) + Sprm(0xC64B, B(2) + "ab") + Sprm(0x2403, B(1)) + Sprm(0x4600, W(0)),
      // Met again, handled, or applied as nothing: none of these is new.
      Sprm(0xC64B, B(0)) + Sprm(0x4873, W(2)) + Sprm(0x6412, L(0)) + Sprm(0x6425, L(0)) +
          Sprm(0xC64E, B(8) + std::string(8, '\0')) + Sprm(0x2405, B(1)),
      Sprm(0xD605, B(3) + "xyz") + Sprm(0x2405, B(0)),
  });
  // The piece's own modifiers are not the paragraph's.
  d.prc = {Sprm(0x2407, B(1))};
  d.pieces[0].prm = 1;
  const std::vector<std::pair<std::u16string, uint16_t>> want = {
      {u"sprmUndoc1", 0x4873},
      {u"C64B", 0xC64B},
      {u"sprmPIstd               ", 0x4600},
      {u"sprmPFKeep", 0x2405},
      {u"sprmTTableBorders", 0xD605},
  };
  EXPECT_EQ(UnknownOf(d), want);
}

TEST(DocUnknownSprms, ListIsCapped) {
  // One-byte paragraph modifiers (spra 0 and 1), a hundred to a paragraph.
  std::vector<std::string> grpprls(1);
  uint32_t codes = 0;
  for (uint32_t base : {0x0400u, 0x2400u})
    for (uint32_t code = base; code < base + 0x400; ++code) {
      if (grpprls.back().size() >= 300) grpprls.emplace_back();
      grpprls.back() += Sprm(uint16_t(code), B(0));
      ++codes;
    }
  ASSERT_GT(codes, zeq::Limits::MaxUnknownSprms + 16);
  const auto got = UnknownOf(Paragraphs(grpprls));
  ASSERT_EQ(got.size(), zeq::Limits::MaxUnknownSprms);
  EXPECT_EQ(got.front(), std::make_pair(std::u16string(u"0400"), uint16_t(0x0400)));
}

TEST(DocUnknownSprms, NameTable) {
  const std::span<const TZEQSprmName> names = SprmNames();
  ASSERT_EQ(names.size(), 237u);
  EXPECT_EQ(names.front().Name, u"sprmPIstd               ");
  EXPECT_EQ(names[1].Name, u"sprmPIstdPermute        ");
  EXPECT_EQ(names[1].Code, 0xC601);
  EXPECT_EQ(names.back().Name, u"sprmUndoc7");
  const std::vector<std::pair<std::u16string_view, uint16_t>> rows = {
      {u"sprmPJc", 0x2403},          {u"sprmPBrcl", 0x2408},       {u"sprmPNest", 0x4610},
      {u"sprmPChgTabs", 0xC615},     {u"sprmCHpsNew50", 0xCA49},   {u"sprmPicBrcl", 0x2E00},
      {u"sprmSOlstAnm", 0xD202},     {u"sprmTDefTable", 0xD608},   {u"sprmTVertMerge", 0xD62B},
      {u"sprmUndoc1", 0x4873},       {u"sprmUndoc2", 0x4874},      {u"sprmUndoc3", 0x2E82},
      {u"sprmUndoc4", 0xC6B0},       {u"sprmUndoc5", 0x6815},      {u"sprmUndoc6", 0x6816},
      {u"sprmUndoc7", 0x6870},
  };
  for (const auto& [name, code] : rows) EXPECT_EQ(SprmName(code), name) << zeq::ToUtf8(std::u16string(name));
  // The paragraph reader's own border and shading codes have no entry.
  for (uint16_t code = 0xC64D; code <= 0xC651; ++code) EXPECT_TRUE(SprmName(code).empty()) << code;
  // Codes are unique and their group bits match the name's group letter.
  std::vector<bool> seen(65536);
  for (const TZEQSprmName& n : names) {
    EXPECT_FALSE(seen[n.Code]) << zeq::ToUtf8(std::u16string(n.Name));
    seen[n.Code] = true;
    if (n.Name.starts_with(u"sprmUndoc")) continue;
    const std::u16string_view rest = n.Name.substr(4);
    const int group = rest.starts_with(u"Pic") ? 3
                      : rest[0] == u'P'       ? 1
                      : rest[0] == u'C'       ? 2
                      : rest[0] == u'S'       ? 4
                      : rest[0] == u'T'       ? 5
                                              : 0;
    EXPECT_EQ((n.Code >> 10) & 7, group) << zeq::ToUtf8(std::u16string(n.Name));
  }
}

// sprmTDefTable: cell count, boundaries in twips, then TC80s (flags word
// and 18 bytes) for the first ATc cells.
std::string DefTable(const std::vector<int16_t>& ACenters, const std::vector<uint16_t>& AFlags) {
  std::string op = B(uint8_t(ACenters.size() - 1));
  for (int16_t c : ACenters) op += W(uint16_t(c));
  for (uint16_t f : AFlags) op += W(f) + std::string(18, '\0');
  return Sprm(0xD608, W(uint16_t(op.size() + 1)) + op);
}

struct TCellWant {
  double width;  // < 0: no width given
  int32_t span;
  bool merged, root, last;
};

TEST(DocTableCells, WidthsAndMergesFromTheRowsTableProperties) {
  const std::string inTable = Sprm(0x2416, B(1));
  const std::string rowEnd = inTable + Sprm(0x2417, B(1));
  struct TRow {
    std::vector<std::u16string> cells;
    std::string tap;
  };
  const std::vector<TRow> rows = {
      // The first cell opens a vertical merge.
      {{u"a", u"b", u"c"}, DefTable({0, 1440, 2880, 4320}, {0x0060, 0, 0})},
      // Fewer TC80s than cells; sprmTVertMerge merges the first into the one above.
      {{u"", u"e", u"f"}, DefTable({0, 1440, 2880, 4320}, {}) + Sprm(0xD62B, B(2) + B(0) + B(1))},
      // The first two cells merged across: the second a placeholder of the merge.
      {{u"g", u"", u"i"}, DefTable({100, 1100, 2100, 4420}, {0x0001, 0x0002, 0})},
      // A definition cut short gives nothing; a boundary before the one left of it gives 0.
      {{u"j", u"k"}, Sprm(0xD608, W(4) + B(5) + W(0) + W(10))},
      {{u"l", u"m"}, DefTable({2000, 1000, 3000}, {})},
  };
  doctest::Doc d;
  std::u16string text;
  for (const TRow& r : rows) {
    for (const std::u16string& c : r.cells) {
      const uint32_t start = uint32_t(text.size());
      text += c + u"\u0007";
      d.papx.push_back({start, uint32_t(text.size()), inTable});
    }
    const uint32_t start = uint32_t(text.size());
    text += u"\u0007";
    d.papx.push_back({start, uint32_t(text.size()), rowEnd + r.tap});
  }
  text += u"after\r";
  d.pieces.push_back({text, true});
  TWordmill mill;
  mill.Clear();
  TZEQReadDOC reader(mill.Editor());
  reader.LoadFromBytes(doctest::Build(d));
  // Widths and merges change no text.
  EXPECT_EQ(zeq::ToUtf8(mill.Editor().PlainText()), "a\tb\tc\r\n\te\tf\r\ng\t\ti\r\nj\tk\r\nl\tm\r\nafter");
  EXPECT_TRUE(reader.UnknownSprm().empty());
  TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.GetItems(0)->Type_(), alptTable);
  const TZEQTable& table = *body.GetTables(0);
  const std::vector<std::vector<TCellWant>> want = {
      {{72, 0, false, true, false}, {72, 0, false, false, false}, {72, 0, false, false, false}},
      {{72, 0, true, false, true}, {72, 0, false, false, false}, {72, 0, false, false, false}},
      {{50, 0, false, false, false}, {50, 0, true, false, false}, {116, 0, false, false, false}},
      {{-1, 0, false, false, false}, {-1, 0, false, false, false}},
      {{0, 0, false, false, false}, {100, 0, false, false, false}},
  };
  ASSERT_EQ(table.Count(), int32_t(want.size()));
  for (size_t r = 0; r < want.size(); ++r) {
    const TZEQTableRow& row = *table.GetRows(int32_t(r));
    ASSERT_EQ(row.Count(), int32_t(want[r].size())) << r;
    for (size_t c = 0; c < want[r].size(); ++c) {
      const TCellWant& w = want[r][c];
      const TZEQTableCell& cell = *row.GetCells(int32_t(c));
      if (w.width >= 0) {
        EXPECT_EQ(cell.Props()->WidthType, atwtPoints) << r << "," << c;
        EXPECT_DOUBLE_EQ(cell.Props()->Width, w.width) << r << "," << c;
      } else {
        EXPECT_EQ(cell.Props()->WidthType, atwtNone) << r << "," << c;
      }
      EXPECT_EQ(cell.GridSpan(), w.span) << r << "," << c;
      EXPECT_EQ(cell.Merged(), w.merged) << r << "," << c;
      EXPECT_EQ(cell.MergedRoot(), w.root) << r << "," << c;
      EXPECT_EQ(cell.MergedLast(), w.last) << r << "," << c;
    }
  }
}

// The table LibreOffice saved both ways: the .doc's cells carry the .docx's widths and merges.
TEST(DocTableCells, CellsMatchTheDocxTwin) {
  const std::filesystem::path data = std::filesystem::path(ZEQ_TEST_DATA) / "doc";
  TWordmill doc, docx;
  doc.LoadFromFile(data / "table.doc");
  docx.LoadFromFile(data / "table.docx");
  const TZEQTable& a = *doc.Editor().Paras()->GetTables(1);
  const TZEQTable& b = *docx.Editor().Paras()->GetTables(1);
  ASSERT_EQ(a.Count(), b.Count());
  EXPECT_EQ(b.GetRows(0)->GetCells(0)->Props()->WidthType, atwtPoints);
  EXPECT_GT(b.GetRows(0)->GetCells(0)->Props()->Width, 0);
  for (int32_t r = 0; r < a.Count(); ++r) {
    ASSERT_EQ(a.GetRows(r)->Count(), b.GetRows(r)->Count()) << r;
    for (int32_t c = 0; c < a.GetRows(r)->Count(); ++c) {
      const TZEQTableCell& x = *a.GetRows(r)->GetCells(c);
      const TZEQTableCell& y = *b.GetRows(r)->GetCells(c);
      EXPECT_EQ(x.Props()->WidthType, y.Props()->WidthType) << r << "," << c;
      EXPECT_DOUBLE_EQ(x.Props()->Width, y.Props()->Width) << r << "," << c;
      EXPECT_EQ(x.GridSpan(), y.GridSpan()) << r << "," << c;
      EXPECT_EQ(x.Flags, y.Flags) << r << "," << c;
    }
  }
}

// A paragraph whose own modifiers set nothing still gets a PAPX; one with
// none of its own (only its piece's) gets none.
TEST(DocPropertyLists, ParagraphModifiersMakeAPapx) {
  doctest::Doc d = Paragraphs({Sprm(0x2405, B(1)), Sprm(0x6412, L(0x00010000u)), Sprm(0x2403, B(9)), "",
                               Sprm(0x2403, B(1))});
  d.prc = {Sprm(0x2407, B(1))};
  d.pieces[0].prm = 1;
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.Count(), 5);
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(body.GetParas(i)->MadePAPX(), nullptr) << i;
    EXPECT_EQ(body.GetParas(i)->MadePAPX()->Count(), 0) << i;
  }
  EXPECT_EQ(body.GetParas(3)->MadePAPX(), nullptr);
  ASSERT_NE(body.GetParas(4)->MadePAPX(), nullptr);
  EXPECT_EQ(body.GetParas(4)->MadePAPX()->Alignment(), zqptaCenter);
  EXPECT_EQ(mill.Editor().PlainText(), u"p\r\np\r\np\r\np\r\np");
}

// A run whose own modifiers include one the reader applies gets a CHPX,
// even when it sets nothing; one with only modifiers the reader skips, or
// none, gets none. sprmCKul 0 is "no underline", over the style's.
TEST(DocPropertyLists, CharacterModifiersMakeAChpx) {
  struct TRun {
    const char* name;
    std::string grpprl;
    bool chpx;
    int32_t count;  // the CHPX's items
    int underline;  // -1: not set
  };
  const std::vector<TRun> runs = {
      {"KulUnmapped", Sprm(0x2A3E, B(5)), true, 0, -1},
      {"IcoOutside", Sprm(0x2A42, B(200)), true, 0, -1},
      {"FontOutside", Sprm(0x4A4F, W(9)), true, 0, -1},
      {"Skipped", Sprm(0x4845, W(3)) + Sprm(0x0801, B(1)), false, 0, -1},
      {"None", "", false, 0, -1},
      {"KulSingle", Sprm(0x2A3E, B(1)), true, 1, zqcuSingle},
  };
  doctest::Doc d;
  std::u16string text;
  for (const TRun& r : runs) {
    const uint32_t start = uint32_t(text.size());
    text += zeq::Widen(r.name) + u"\r";
    d.chpx.push_back({start, uint32_t(text.size()), r.grpprl});
  }
  d.pieces.push_back({text, false});
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.Count(), int32_t(runs.size()));
  for (size_t i = 0; i < runs.size(); ++i) {
    const TRun& r = runs[i];
    const TZEQCharRun* run = body.GetParas(int32_t(i))->GetItems(0);
    EXPECT_EQ(run->RawText(), zeq::Widen(r.name)) << r.name;
    ASSERT_EQ(run->CHPX() != nullptr, r.chpx) << r.name;
    if (!r.chpx) continue;
    EXPECT_EQ(run->CHPX()->Count(), r.count) << r.name;
    if (r.underline >= 0) {
      EXPECT_EQ(run->CHPX()->Underline(), TZEQChpUnderline(r.underline)) << r.name;
    }
  }
}

TEST(DocPropertyLists, UnderlineZeroIsNoUnderlineOverTheStyle) {
  doctest::Doc d;
  d.pieces.push_back({u"ab\r", true});
  d.chpx = {{0, 1, Sprm(0x2A3E, B(0))}, {1, 3, ""}};
  d.papx = {{0, 3, "", 1}};
  d.styles = {{1, 0x0FFF, ""}, {1, 0, Sprm(0x2A3E, B(3))}};
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  const TZEQLogPara& p = *mill.Editor().Paras()->GetParas(0);
  ASSERT_EQ(p.Count(), 2);
  ASSERT_TRUE(p.GetItems(0)->CHPX() && p.GetItems(1)->CHPX());
  EXPECT_EQ(p.GetItems(0)->CHPX()->Underline(), zqcuNone);
  EXPECT_EQ(p.GetItems(1)->CHPX()->Underline(), zqcuDouble);
}

}  // namespace
