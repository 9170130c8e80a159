// Run and paragraph properties, run joining, tracked-change revisions and
// paragraph sections as the .docx reader gives them to the model.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "docx_fixture.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "schema/wml/qmtzeqdocx.h"
#include "schema/wml/wmlenums.gen.h"

namespace {

// Turns short WordprocessingML strings into a .docx in memory, loads it and checks the model that
// comes out: CHPX for runs, PAPX for paragraphs, and revisions, frames and sections. P, R, T, RPr
// and PPr nest to form the body, docxtest wraps it into package bytes, Load returns the mill and
// Para picks a paragraph from it. Single property mappings run as two parameterised suites whose
// cases pair an XML fragment with a check function. Behaviour that spans several runs or
// paragraphs has tests of its own.
std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string R(const std::string& content) { return "<w:r>" + content + "</w:r>"; }
// xml:space="preserve" keeps leading and trailing spaces significant. The text goes in unescaped,
// so it must hold no markup characters.
std::string T(const std::string& text) { return "<w:t xml:space=\"preserve\">" + text + "</w:t>"; }
// Callers put this before the run's text, since w:rPr has to be the first child of w:r.
std::string RPr(const std::string& props) { return "<w:rPr>" + props + "</w:rPr>"; }
std::string PPr(const std::string& props) { return "<w:pPr>" + props + "</w:pPr>"; }

// The caller owns the mill and must keep it while it uses anything reached through it. The stream
// ends with this function, so later checks must not need it.
std::unique_ptr<TWordmill> Load(const std::string& bytes) {
  auto mill = std::make_unique<TWordmill>();
  TZEQMemoryStream s(bytes);
  mill->LoadFromStream(s, aftDOCX);
  return mill;
}

// The index is not checked here, so a test must ask only for paragraphs its document has. The
// reference comes from the mill's editor and is not to be used after the mill is gone.
const TZEQLogPara& Para(const TWordmill& AMill, int32_t AIndex) { return *AMill.Editor().Paras()->GetParas(AIndex); }

// ---- run properties ----------------------------------------------------------------

struct TRunCase {
  // Also becomes the test's name through the generator at the end of the suite, so it must be
  // unique there and hold only letters, digits and underscores.
  const char* name;
  // The content of w:rPr without the element itself, which the test body adds.
  std::string rPr;
  // Returns nothing, which lets a check use ASSERT macros; a failed one leaves just the check
  // function.
  std::function<void(const TZEQCHPX&)> check;
};

class RunProps : public ::testing::TestWithParam<TRunCase> {};

// One w:r with one w:t gives exactly one run. A run without properties has a null CHPX, so a case
// must set at least one property to get past the assertion and reach its check.
TEST_P(RunProps, MapIntoTheRunsCHPX) {
  auto mill = Load(docxtest::MakeDocx(P(R(RPr(GetParam().rPr) + T("x")))));
  const TZEQLogPara& p = Para(*mill, 0);
  ASSERT_EQ(p.Count(), 1);
  const TZEQCHPX* chpx = p.GetItems(0)->CHPX();
  ASSERT_NE(chpx, nullptr);
  GetParam().check(*chpx);
}

// Sizes come out in points: w:sz counts half points, so 21 gives 10.5.
INSTANTIATE_TEST_SUITE_P(
    Docx, RunProps,
    ::testing::Values(
        TRunCase{"HalfPoints", "<w:sz w:val=\"21\"/>", [](const TZEQCHPX& c) { EXPECT_DOUBLE_EQ(c.Size(), 10.5); }},
        TRunCase{"TogglesOn", "<w:b/><w:i w:val=\"true\"/><w:caps w:val=\"1\"/><w:vanish w:val=\"on\"/>",
                 [](const TZEQCHPX& c) {
                   // The four flags cover four spellings of on: no value at all, "true", "1" and
                   // "on".
                   EXPECT_TRUE(c.Bold());
                   EXPECT_TRUE(c.Italic());
                   EXPECT_TRUE(c.AllCaps());
                   EXPECT_TRUE(c.Hidden());
                   // Assigned tells a flag that was never written from one stored as off; the
                   // plain getter gives false for both.
                   EXPECT_FALSE(c.Assigned(zqciStrikeThrough));
                 }},
        // An explicit off is stored, so it wins over a style that sets the flag.
        TRunCase{"TogglesOff", "<w:b w:val=\"0\"/><w:strike w:val=\"false\"/><w:smallCaps w:val=\"off\"/>",
                 [](const TZEQCHPX& c) {
                   // "0", "false" and "off" all mean off. Assigned has to be checked as well,
                   // because Bold() alone would also be false if the element had been ignored.
                   EXPECT_TRUE(c.Assigned(zqciBold));
                   EXPECT_FALSE(c.Bold());
                   EXPECT_TRUE(c.Assigned(zqciStrikeThrough));
                   EXPECT_FALSE(c.StrikeThrough());
                   EXPECT_FALSE(c.SmallCaps());
                 }},
        TRunCase{"ColorHex", "<w:color w:val=\"00FF00\"/>",
                 [](const TZEQCHPX& c) { EXPECT_EQ(c.Color(), 0x00FF00u); }},
        // Automatic colour, not black.
        TRunCase{"ColorAuto", "<w:color w:val=\"auto\"/>",
                 [](const TZEQCHPX& c) { EXPECT_EQ(c.Color(), zeq::ColorNone); }},
        TRunCase{"EastAsiaFontWins", "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"\xE5\xAE\x8B\xE4\xBD\x93\"/>",
                 [](const TZEQCHPX& c) {
                   // FontName takes the East Asian face even though w:ascii is written first,
                   // while each attribute also stays readable through its own getter. The name
                   // goes in as UTF-8 and comes out as UTF-16.
                   EXPECT_EQ(c.FontName(), u"\u5B8B\u4F53");
                   EXPECT_EQ(c.EastAsia(), u"\u5B8B\u4F53");
                   EXPECT_EQ(c.Ascii(), u"Arial");
                 }},
        TRunCase{"HAnsiBeforeAsciiAndCs", "<w:rFonts w:cs=\"Cs\" w:ascii=\"A\" w:hAnsi=\"H\"/>",
                 [](const TZEQCHPX& c) {
                   // The choice does not depend on the order of the attributes: w:cs is written
                   // first and w:hAnsi last, and w:hAnsi still wins.
                   EXPECT_EQ(c.FontName(), u"H");
                   EXPECT_EQ(c.Ascii(), u"A");
                   EXPECT_EQ(c.hAnsi(), u"H");
                 }},
        TRunCase{"UnderlineWithColour", "<w:u w:val=\"double\" w:color=\"FF0000\"/>",
                 [](const TZEQCHPX& c) {
                   EXPECT_EQ(c.Underline(), zqcuDouble);
                   EXPECT_EQ(c.UnderlineColor(), 0xFF0000u);
                 }},
        TRunCase{"ShadingHighlightVertAlign",
                 "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/><w:highlight w:val=\"darkGreen\"/>"
                 "<w:vertAlign w:val=\"superscript\"/>",
                 [](const TZEQCHPX& c) {
                   // With the pattern "clear" the visible colour is w:fill, so that is what
                   // FillColor must hold.
                   EXPECT_EQ(c.FillColor(), 0xFFFF00u);
                   EXPECT_EQ(c.HighlightColor(), ahcDarkGreen);
                   EXPECT_EQ(c.SubSuperscript(), zqcssSuperscript);
                 }},
        TRunCase{"Border", "<w:bdr w:val=\"single\" w:sz=\"4\" w:space=\"1\" w:color=\"0000FF\"/>",
                 [](const TZEQCHPX& c) {
                   ASSERT_NE(c.Border(), nullptr);
                   EXPECT_EQ(c.Border()->Style, stbSingle);
                   // Border widths count eighths of a point, so 4 gives 0.5. The space is already
                   // in points and stays 1.
                   EXPECT_DOUBLE_EQ(c.Border()->Width, 0.5);
                   EXPECT_EQ(c.Border()->Color, 0x0000FFu);
                   EXPECT_DOUBLE_EQ(c.Border()->Space, 1.0);
                 }},
        // Unknown values and a style id the document does not define set nothing.
        TRunCase{"UnknownValuesSetNothing",
                 "<w:rStyle w:val=\"Nope\"/><w:u w:val=\"squiggle\"/><w:highlight w:val=\"mauve\"/>"
                 "<w:vertAlign w:val=\"baseline\"/><w:b/>",
                 [](const TZEQCHPX& c) {
                   // The w:b in this case gives the run a CHPX to look at. The unknown values
                   // beside it must not stop it from being read.
                   EXPECT_EQ(c.Style(), nullptr);
                   EXPECT_EQ(c.Underline(), zqcuNone);
                   EXPECT_EQ(c.HighlightColor(), ahcNone);
                   EXPECT_EQ(c.SubSuperscript(), zqcssNone);
                   // The getter's "none" could also be a stored value; this shows that nothing was
                   // stored.
                   EXPECT_FALSE(c.Assigned(zqciHighlightColor));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadProps, ThemeFontFromTheThemePart) {
  // The two faces have different names, so a mix-up of major and minor fonts would show.
  const std::string theme =
      pkgtest::Xml("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
                   "<a:themeElements><a:fontScheme name=\"F\">"
                   "<a:majorFont><a:latin typeface=\"MajorFace\"/></a:majorFont>"
                   "<a:minorFont><a:latin typeface=\"MinorFace\"/></a:minorFont>"
                   "</a:fontScheme></a:themeElements></a:theme>");
  // The second run names only an ASCII theme font, so its FontName has to come from there. The
  // differing fonts also keep the two runs from joining.
  auto mill = Load(docxtest::MakeDocxWith(
      P(R(RPr("<w:rFonts w:asciiTheme=\"majorHAnsi\" w:hAnsiTheme=\"majorHAnsi\"/>") + T("a")) +
        R(RPr("<w:rFonts w:asciiTheme=\"minorAscii\"/>") + T("b"))),
      {{"rId7", "theme", "theme/theme1.xml", theme}}));
  if (mill->Editor().Styles()->MajorFont.empty()) GTEST_SKIP() << "theme fonts are not read yet";
  const TZEQLogPara& p = Para(*mill, 0);
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p.GetItems(0)->CHPX()->FontName(), u"MajorFace");
  EXPECT_EQ(p.GetItems(1)->CHPX()->FontName(), u"MinorFace");
}

// ---- paragraph properties ------------------------------------------------------------

struct TParaCase {
  // Serves as the test's name too, under the same rules as in TRunCase.
  const char* name;
  // The content of w:pPr without the element itself.
  std::string pPr;
  std::function<void(const TZEQPAPX&)> check;
};

class ParaProps : public ::testing::TestWithParam<TParaCase> {};

TEST_P(ParaProps, MapIntoTheParagraphsPAPX) {
  // The run has no properties of its own, so what a check sees comes from w:pPr.
  auto mill = Load(docxtest::MakeDocx(P(PPr(GetParam().pPr) + R(T("x")))));
  GetParam().check(*Para(*mill, 0).PAPX());
}

// Indents, spacing and tab positions are written in twips, twentieths of a point, and come out in
// points.
INSTANTIATE_TEST_SUITE_P(
    Docx, ParaProps,
    ::testing::Values(
        // All four indents are written whenever w:ind is there.
        TParaCase{"IndentLeftOnly", "<w:ind w:left=\"720\"/>",
                  [](const TZEQPAPX& p) {
                    // 720 / 20 = 36. The three indents missing from the XML are still present,
                    // with the value 0, which is not the same as unset.
                    EXPECT_DOUBLE_EQ(p.IndentLeft(), 36.0);
                    EXPECT_TRUE(p.Has(zqpiIndentRight));
                    EXPECT_TRUE(p.Has(zqpiIndentFirstLine));
                    EXPECT_DOUBLE_EQ(p.IndentFirstLine(), 0.0);
                    EXPECT_TRUE(p.Has(zqpiIndentHanging));
                    EXPECT_DOUBLE_EQ(p.IndentHanging(), 0.0);
                  }},
        TParaCase{"SpacingBelow1000Twips", "<w:spacing w:before=\"999\" w:after=\"1200\"/>",
                  [](const TZEQPAPX& p) {
                    // 999 / 20 = 49.95 is kept, while the 1200 after the paragraph is left unset.
                    // Without w:line there is no line spacing either.
                    EXPECT_DOUBLE_EQ(p.SpaceBefore(), 49.95);
                    EXPECT_FALSE(p.Has(zqpiSpaceAfter));
                    EXPECT_FALSE(p.Has(zqpiLineSpacing));
                  }},
        TParaCase{"Spacing1200LeftUnset", "<w:spacing w:before=\"1200\"/>",
                  [](const TZEQPAPX& p) { EXPECT_FALSE(p.Has(zqpiSpaceBefore)); }},
        // Exact and at-least heights are twips: 360 is 18 pt.
        TParaCase{"LineExact", "<w:spacing w:line=\"360\" w:lineRule=\"exact\"/>",
                  [](const TZEQPAPX& p) {
                    EXPECT_DOUBLE_EQ(p.LineSpacing(), 18.0);
                    EXPECT_EQ(p.LineSpacingType(), aplstExactly);
                  }},
        TParaCase{"LineAtLeast", "<w:spacing w:line=\"240\" w:lineRule=\"atLeast\"/>",
                  [](const TZEQPAPX& p) {
                    // 240 / 20 = 12 points; the same 240 under the "auto" rule would mean one
                    // single line.
                    EXPECT_DOUBLE_EQ(p.LineSpacing(), 12.0);
                    EXPECT_EQ(p.LineSpacingType(), aplstAtLeast);
                  }},
        TParaCase{"LineAuto", "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>",
                  [](const TZEQPAPX& p) {
                    // Under "auto" the value counts 240ths of a line, so 360 / 240 = 1.5.
                    // LineSpacing therefore holds points or a factor, and a reader must look at
                    // LineSpacingType to know which.
                    EXPECT_DOUBLE_EQ(p.LineSpacing(), 1.5);
                    EXPECT_EQ(p.LineSpacingType(), aplstMultiple);
                  }},
        TParaCase{"JcCenter", "<w:jc w:val=\"center\"/>",
                  [](const TZEQPAPX& p) { EXPECT_EQ(p.Alignment(), zqptaCenter); }},
        TParaCase{"JcDistribute", "<w:jc w:val=\"distribute\"/>",
                  [](const TZEQPAPX& p) { EXPECT_EQ(p.Alignment(), zqptaJustify); }},
        TParaCase{"JcOtherChangesNothing", "<w:jc w:val=\"numTab\"/>",
                  [](const TZEQPAPX& p) { EXPECT_FALSE(p.Has(zqpiAlignment)); }},
        TParaCase{"TabsClearOnly", "<w:tabs><w:tab w:val=\"clear\" w:pos=\"720\"/></w:tabs>",
                  [](const TZEQPAPX& p) {
                    // w:tabs makes the list even when it ends up empty: a "clear" entry adds no
                    // stop, but the list is there and not null.
                    ASSERT_NE(p.TabStops(), nullptr);
                    EXPECT_EQ(p.TabStops()->Count(), 0);
                  }},
        TParaCase{"TabsKindsAndLeaders",
                  "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"2880\"/>"
                  "<w:tab w:val=\"clear\" w:pos=\"100\"/><w:tab w:val=\"bar\" w:pos=\"1440\"/></w:tabs>",
                  [](const TZEQPAPX& p) {
                    ASSERT_NE(p.TabStops(), nullptr);
                    // Three entries give two stops, as "clear" is dropped. They are sorted by
                    // position, so the bar tab written last, at 1440 / 20 = 72, comes before the
                    // right tab at 2880 / 20 = 144. The bar kind is stored as a left tab.
                    ASSERT_EQ(p.TabStops()->Count(), 2);
                    const TZEQTabStop* first = p.TabStops()->GetItems(0);
                    EXPECT_DOUBLE_EQ(first->Position, 72.0);
                    EXPECT_EQ(first->Alignment, atsaLeft);
                    const TZEQTabStop* second = p.TabStops()->GetItems(1);
                    EXPECT_DOUBLE_EQ(second->Position, 144.0);
                    EXPECT_EQ(second->Alignment, atsaRight);
                    EXPECT_EQ(second->Leader, atslDot);
                  }},
        // Stops at one position keep the order they were written in.
        TParaCase{"TabsAtOnePositionInTheirOrder",
                  "<w:tabs><w:tab w:val=\"center\" w:pos=\"720\"/><w:tab w:val=\"left\" w:pos=\"360\"/>"
                  "<w:tab w:val=\"right\" w:pos=\"720\"/></w:tabs>",
                  [](const TZEQPAPX& p) {
                    ASSERT_NE(p.TabStops(), nullptr);
                    ASSERT_EQ(p.TabStops()->Count(), 3);
                    // The stop at 360 moves to the front with 18 points. Both stops at 720 follow
                    // as center, then right, so the sort has to be a stable one.
                    EXPECT_DOUBLE_EQ(p.TabStops()->GetItems(0)->Position, 18.0);
                    EXPECT_EQ(p.TabStops()->GetItems(1)->Alignment, atsaCenter);
                    EXPECT_EQ(p.TabStops()->GetItems(2)->Alignment, atsaRight);
                    // Each stop must point back to the list it is in; the last one is checked
                    // after sorting.
                    EXPECT_EQ(p.TabStops()->GetItems(2)->Parent, p.TabStops());
                  }},
        // An explicit off is off, not on.
        TParaCase{"OnOffSwitches",
                  "<w:keepNext/><w:contextualSpacing w:val=\"0\"/><w:outlineLvl w:val=\"2\"/>",
                  [](const TZEQPAPX& p) {
                    // w:keepNext without a value means on.
                    EXPECT_TRUE(p.KeepNext());
                    EXPECT_TRUE(p.Has(zqpiContextualSpacing));
                    EXPECT_FALSE(p.ContextualSpacing());
                    // The outline level is stored as written, with no shift by one.
                    EXPECT_EQ(p.OutlineLevel(), 2);
                  }},
        TParaCase{"ShadingClearIsColour", "<w:shd w:val=\"clear\" w:fill=\"D9D9D9\"/>",
                  [](const TZEQPAPX& p) {
                    // A clear pattern is reduced to a plain colour and makes no Shade object; the
                    // next case shows the other branch.
                    EXPECT_EQ(p.Color(), 0xD9D9D9u);
                    EXPECT_EQ(p.Shade(), nullptr);
                  }},
        TParaCase{"ShadingPattern", "<w:shd w:val=\"pct20\" w:color=\"auto\" w:fill=\"FF0000\" w:themeFill=\"accent1\"/>",
                  [](const TZEQPAPX& p) {
                    // A real pattern needs both colours, so it gets a Shade object. The colour
                    // "auto" becomes ColorNone, and the fill keeps its literal w:fill value
                    // although a theme fill is given beside it.
                    ASSERT_NE(p.Shade(), nullptr);
                    EXPECT_EQ(p.Shade()->Pattern, int32_t(stsPct20));
                    EXPECT_EQ(p.Shade()->Color.Color, zeq::ColorNone);
                    EXPECT_EQ(p.Shade()->Fill.Color, 0xFF0000u);
                  }},
        TParaCase{"BordersLeftAndBottom",
                  "<w:pBdr><w:left w:val=\"single\" w:sz=\"8\"/><w:bottom w:val=\"double\" w:sz=\"2\" "
                  "w:color=\"00FF00\"/><w:between w:val=\"single\"/></w:pBdr>",
                  [](const TZEQPAPX& p) {
                    ASSERT_NE(p.BorderLeft(), nullptr);
                    // Eighths of a point again: 8 gives 1.0 and, for the bottom border, 2 gives
                    // 0.25.
                    EXPECT_DOUBLE_EQ(p.BorderLeft()->Width, 1.0);
                    ASSERT_NE(p.BorderBottom(), nullptr);
                    EXPECT_EQ(p.BorderBottom()->Style, stbDouble);
                    EXPECT_DOUBLE_EQ(p.BorderBottom()->Width, 0.25);
                    EXPECT_EQ(p.BorderBottom()->Color, 0x00FF00u);
                    // A side the file does not write stays null instead of becoming an empty
                    // border.
                    EXPECT_EQ(p.BorderTop(), nullptr);
                  }},
        TParaCase{"MarkRunProperties", "<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>",
                  [](const TZEQPAPX& p) {
                    // A w:rPr inside w:pPr formats the paragraph mark, so it goes to the CHPX of
                    // the PAPX and not to a run. The size is 28 / 2 = 14.
                    ASSERT_NE(p.CHPX(), nullptr);
                    EXPECT_TRUE(p.CHPX()->Bold());
                    EXPECT_DOUBLE_EQ(p.CHPX()->Size(), 14.0);
                  }},
        TParaCase{"UnknownStyleAndNumbering", "<w:pStyle w:val=\"Nope\"/><w:numPr><w:numId w:val=\"9\"/></w:numPr>",
                  [](const TZEQPAPX& p) {
                    // Ids that resolve to nothing leave null pointers; no placeholder style or
                    // numbering is made.
                    EXPECT_EQ(p.Style(), nullptr);
                    EXPECT_EQ(p.Numbering(), nullptr);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame hangs on the paragraph, while the format change hangs on its PAPX. The second
// paragraph is there to show that a frame does not carry over.
TEST(ReadProps, ParagraphFrameAndFormatChange) {
  auto mill = Load(docxtest::MakeDocx(
      P(PPr("<w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:w=\"1440\"/><w:jc w:val=\"right\"/>"
            "<w:pPrChange w:id=\"11\" w:author=\"Ann\"><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:pPrChange>") +
        R(T("x"))) +
      P(R(T("y")))));
  const TZEQLogPara& p = Para(*mill, 0);
  ASSERT_NE(p.Frame(), nullptr);
  EXPECT_EQ(p.Frame()->DropCap, int32_t(stdcDrop));
  EXPECT_EQ(p.Frame()->Lines, 3);
  EXPECT_EQ(p.Frame()->W, 1440);  // as written, no unit conversion
  // An attribute that was not written holds a marker value, so code must compare with kUnsetInt
  // before it uses the number.
  EXPECT_EQ(p.Frame()->H, qmtZEQDOCX::kUnsetInt);
  ASSERT_NE(p.PAPX()->Revision(), nullptr);
  EXPECT_EQ(p.PAPX()->Revision()->RevType, artFormatPAPX);
  EXPECT_EQ(p.PAPX()->Revision()->Id, 11);
  EXPECT_EQ(p.PAPX()->Revision()->Author, u"Ann");
  // The paragraph keeps its current alignment; the "left" inside w:pPrChange is the former one and
  // must not overwrite it.
  EXPECT_EQ(p.PAPX()->Alignment(), zqptaRight);
  EXPECT_EQ(Para(*mill, 1).Frame(), nullptr);
  // The one w:pPrChange is also counted in the editor's revision list.
  EXPECT_EQ(mill->Editor().Revisions()->FileCount(), 1);
}

// ---- runs --------------------------------------------------------------------------------

TEST(ReadProps, RunsJoinOnlyWithEqualProperties) {
  auto mill = Load(docxtest::MakeDocx(
      P(R(RPr("<w:b/>") + T("a")) + R(RPr("<w:b/>") + T("b")) + R(T("c")) + R(RPr("<w:b w:val=\"0\"/>") + T("d"))) +
      P(R(T("e")) + R(T("f")))));
  const TZEQLogPara& p = Para(*mill, 0);
  // Four w:r elements give three runs. The two bold ones join to "ab", "c" has no properties, and
  // "d" has an explicit off, which is not equal to having none.
  ASSERT_EQ(p.Count(), 3);
  EXPECT_EQ(p.GetItems(0)->RawText(), u"ab");
  EXPECT_TRUE(p.GetItems(0)->CHPX()->Bold());
  EXPECT_EQ(p.GetItems(1)->RawText(), u"c");
  EXPECT_EQ(p.GetItems(1)->CHPX(), nullptr);
  EXPECT_EQ(p.GetItems(2)->RawText(), u"d");
  // Two neighbours that both lack properties count as equal and join.
  ASSERT_EQ(Para(*mill, 1).Count(), 1);
  // Paragraphs are separated by CR LF, with none after the last.
  EXPECT_EQ(mill->Editor().PlainText(), u"abcd\r\nef");
}

// Every run made from one w:r, split off it or not, carries its properties.
TEST(ReadProps, RunsOfOneElementShareItsProperties) {
  auto mill = Load(docxtest::MakeDocx(
      P(R(RPr("<w:i/>") + T("a") + "<w:tab/>" + T("b") + "<w:br/>" + "<w:sym w:font=\"Wingdings\" w:char=\"F0A7\"/>") +
        R(T("c")))));
  const TZEQLogPara& p = Para(*mill, 0);
  // The first five kinds come from one w:r, which is split at the tab, the break and the symbol.
  // The sixth is the second w:r; it stays apart from the symbol because their properties differ.
  const std::vector<TZEQCharRunType> kinds = {acrtText, acrtTab, acrtText, acrtBreak, acrtText, acrtText};
  ASSERT_EQ(p.Count(), int32_t(kinds.size()));
  for (int32_t i = 0; i < p.Count(); ++i) {
    EXPECT_EQ(p.GetItems(i)->Type_(), kinds[size_t(i)]) << i;
    // Only indexes 0 to 4 belong to the italic element.
    if (i < 5) {
      ASSERT_NE(p.GetItems(i)->CHPX(), nullptr) << i;
      EXPECT_TRUE(p.GetItems(i)->CHPX()->Italic()) << i;
    }
  }
  EXPECT_EQ(p.GetItems(4)->RawText(), u"\uF0A7");
  // The symbol's font is set on its own run in addition to the italic checked in the loop, so
  // neither replaces the other.
  EXPECT_EQ(p.GetItems(4)->CHPX()->FontName(), u"Wingdings");
  EXPECT_EQ(p.GetItems(5)->CHPX(), nullptr);
  // In plain text a tab counts as one character and a line break as CR LF, the same as a paragraph
  // end.
  EXPECT_EQ(p.PlainText(), u"a\tb\r\n\uF0A7c");
}

// None of these runs has formatting, so only their revisions keep neighbours such as "a" and "b"
// from joining.
TEST(ReadProps, TrackedRunsCarryTheirRevision) {
  auto mill = Load(docxtest::MakeDocx(P(
      R(T("a")) + "<w:ins w:id=\"3\" w:author=\"Bo\" w:date=\"2020-01-02T03:04:05Z\">" + R(T("b") + "<w:tab/>") +
      "</w:ins>" + "<w:del w:id=\"4\" w:author=\"Bo\"><w:r><w:delText>gone</w:delText></w:r></w:del>" +
      "<w:moveTo w:id=\"5\" w:author=\"Cy\">" + R(T("c")) + "</w:moveTo>" + R(T("d")))));
  const TZEQLogPara& p = Para(*mill, 0);
  // Deleted text is kept as a run of its own with its revision; the plain
  // text leaves it out.
  ASSERT_EQ(p.Count(), 6);
  EXPECT_EQ(p.GetItems(0)->Revision(), nullptr);
  // The inserted w:r is split at its tab into runs 1 and 2, and both parts must carry the revision
  // of the w:ins around them.
  for (int32_t i : {1, 2}) {
    const TZEQRevisionData* rev = p.GetItems(i)->Revision();
    ASSERT_NE(rev, nullptr) << i;
    EXPECT_EQ(rev->RevType, artInsert);
    EXPECT_EQ(rev->Id, 3);
    EXPECT_EQ(rev->Author, u"Bo");
    // The date is held as a number; here it only has to have been read.
    EXPECT_GT(rev->Date, 0.0);
  }
  EXPECT_EQ(p.GetItems(2)->Type_(), acrtTab);
  EXPECT_EQ(p.GetItems(3)->RawText(), u"gone");
  ASSERT_NE(p.GetItems(3)->Revision(), nullptr);
  EXPECT_EQ(p.GetItems(3)->Revision()->RevType, artDelete);
  EXPECT_EQ(p.GetItems(3)->Revision()->Id, 4);
  ASSERT_NE(p.GetItems(4)->Revision(), nullptr);
  EXPECT_EQ(p.GetItems(4)->Revision()->RevType, artMoveTo);
  EXPECT_EQ(p.GetItems(5)->Revision(), nullptr);
  // The moved-in "c" stays in the text along with the insertion; only "gone" is left out.
  EXPECT_EQ(p.PlainText(), u"ab\tcd");
}

// The run's CHPX holds the current properties, and its revision holds a second CHPX with those
// from before the change.
TEST(ReadProps, FormatChangeKeepsTheFormerProperties) {
  auto mill = Load(docxtest::MakeDocx(P(R(
      RPr("<w:i/><w:rPrChange w:id=\"8\" w:author=\"Di\"><w:rPr><w:b/></w:rPr></w:rPrChange>") + T("x")))));
  const TZEQCHPX* chpx = Para(*mill, 0).GetItems(0)->CHPX();
  ASSERT_NE(chpx, nullptr);
  EXPECT_TRUE(chpx->Italic());
  // The former properties are reached through the derived revision type, so the cast also checks
  // that the reader made that kind.
  auto* rev = dynamic_cast<const TZEQRevisionDataCHPX*>(chpx->Revision());
  ASSERT_NE(rev, nullptr);
  EXPECT_EQ(rev->RevType, artFormatCHPX);
  EXPECT_EQ(rev->Id, 8);
  ASSERT_NE(rev->CHPX(), nullptr);
  EXPECT_TRUE(rev->CHPX()->Bold());
  // The former set stands by itself: the italic added since does not leak into it.
  EXPECT_FALSE(rev->CHPX()->Italic());
}

// ---- paragraphs ----------------------------------------------------------------------------

TEST(ReadProps, SectionBreakGivesTheParagraphASection) {
  // A w:sectPr inside w:pPr ends a section at that paragraph, so the section is attached to the
  // first paragraph and not to the second.
  auto mill = Load(docxtest::MakeDocx(
      P(PPr("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>") + R(T("one"))) + P(R(T("two")))));
  ASSERT_NE(Para(*mill, 0).SEP(), nullptr);
  // No w:type is written in the section, and the type stays undefined instead of taking a default.
  EXPECT_EQ(Para(*mill, 0).SEP()->Type_, astUndefined);
  EXPECT_EQ(Para(*mill, 1).SEP(), nullptr);
  EXPECT_EQ(mill->Editor().PlainText(), u"one\r\ntwo");
}

// Covers a paragraph with properties only and a bare w:p. Both must have a run, so code may use
// GetItems(0) without a check for an empty paragraph.
TEST(ReadProps, EmptyParagraphHasOneEmptyTextRun) {
  auto mill = Load(docxtest::MakeDocx(P(PPr("<w:jc w:val=\"center\"/>")) + "<w:p/>"));
  for (int32_t i : {0, 1}) {
    const TZEQLogPara& p = Para(*mill, i);
    ASSERT_EQ(p.Count(), 1) << i;
    EXPECT_EQ(p.GetItems(0)->Type_(), acrtText);
    EXPECT_EQ(p.GetItems(0)->RawText(), u"");
  }
}

// A leading page break moves to the end of the paragraph before; the text
// stays the same.
TEST(ReadProps, LeadingPageBreakMovesToThePreviousParagraph) {
  // Used twice in a row, so the middle paragraph both gives its break away and receives one from
  // the paragraph after it.
  const std::string breakFirst = P(R("<w:br w:type=\"page\"/>") + R(T("y")));
  auto mill = Load(docxtest::MakeDocx(P(R(T("x"))) + breakFirst + breakFirst));
  const TZEQLogPara& first = Para(*mill, 0);
  ASSERT_EQ(first.Count(), 2);
  EXPECT_TRUE(first.GetItems(1)->IsPageBreak());
  // Start positions count from 1: "x" takes position 1 and the moved break position 2.
  EXPECT_EQ(first.GetItems(1)->StartPos(), 2);
  const TZEQLogPara& second = Para(*mill, 1);
  // Its own leading break has gone to the first paragraph; the two runs are "y" and the break
  // taken over from the third.
  ASSERT_EQ(second.Count(), 2);
  EXPECT_EQ(second.GetItems(0)->RawText(), u"y");
  // Once the break is gone the remaining run must be renumbered, or "y" would still start at 2.
  EXPECT_EQ(second.GetItems(0)->StartPos(), 1);
  // The break and the paragraph end both read as CR LF, so swapping their order leaves the text
  // unchanged.
  EXPECT_EQ(mill->Editor().PlainText(), u"x\r\n\r\ny\r\n\r\ny");

  // Not over a table, not out of the first paragraph, not when it is the only run.
  const std::string table = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  // Four paragraphs in document order, the table cell's being the second: a break first in the
  // document, the cell, a break right after the table, and a paragraph that is nothing but a
  // break.
  auto kept = Load(docxtest::MakeDocx(breakFirst + table + breakFirst + P(R("<w:br w:type=\"page\"/>"))));
  const TZEQLogParas& paras = *kept->Editor().Paras();
  ASSERT_EQ(paras.Count(), 4);
  EXPECT_TRUE(paras.GetParas(0)->GetItems(0)->IsPageBreak());
  EXPECT_TRUE(paras.GetParas(2)->GetItems(0)->IsPageBreak());
  // Moving this break would take away the paragraph's only run.
  EXPECT_EQ(paras.GetParas(3)->Count(), 1);
  EXPECT_EQ(kept->Editor().PlainText(), u"\r\ny\r\nt\r\n\r\ny\r\n\r\n");
}

}  // namespace
// A paragraph takes the properties its file gives it, none of the
// paragraph's before it (as a paragraph typed after another would).
TEST(ParaProps, NoneComeFromTheParagraphBefore) {
  auto mill = Load(docxtest::MakeDocx(
      P(PPr("<w:ind w:left=\"720\"/><w:jc w:val=\"center\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>") +
        R(T("x"))) +
      P(R(T("y"))) + P(PPr("<w:tabs><w:tab w:val=\"right\" w:pos=\"1440\"/></w:tabs>") + R(T("z")))));
  // MadePAPX may return null, and for a paragraph without properties that is as good as a PAPX in
  // which none of them is set.
  const TZEQPAPX* second = Para(*mill, 1).MadePAPX();
  EXPECT_TRUE(!second || (!second->TabStops() && !second->Has(zqpiIndentLeft) && !second->Has(zqpiAlignment)));
  const TZEQPAPX& third = *Para(*mill, 2).PAPX();
  ASSERT_NE(third.TabStops(), nullptr);
  // A list carried over from the first paragraph would give two stops here; only the paragraph's
  // own right tab may be in it.
  EXPECT_EQ(third.TabStops()->Count(), 1);
  EXPECT_FALSE(third.Has(zqpiIndentLeft));
}
