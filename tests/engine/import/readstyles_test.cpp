/*
 * These tests check what a DOCX load leaves in the editor's style sheet, numbering store, master
 * properties and theme fonts. Small string builders write WordprocessingML fragments, the fixture
 * packs them into an in-memory package, and the mill or the reader itself loads it. The tests then
 * look up styles by id, or numbering by list and level, and compare links, units and defaults. A
 * new mill already holds built-in styles, so tests that read without LoadFromStream call Clear
 * first. Much of the input is deliberately broken, such as cycles, repeated ids and undefined
 * references, to fix what the reader keeps, drops or warns about.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqdefaultstyles.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "model/zeqnumbering.h"
#include "model/zeqstyles.h"

// Reaches the reader's numbering lookup.
struct ReadStylesProbe {
  // Asks by w:num id and level, not by the abstract numbering id under which the store files its
  // lists. A miss comes back as null.
  static TZEQNumbering* Find(const TZEQReadDOCX& AReader, int32_t ANumId, int32_t ALevel) {
    return AReader.FindNumbering(ANumId, ALevel);
  }
};

namespace {

// One paragraph holding the text x, so a test can tell from PlainText that the body was still read
// after an odd styles part.
const std::string kBody = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";

// The arguments are pasted in unescaped. The flags land directly behind the type attribute, so
// they must start with a space, as in " w:default=\"1\"".
std::string Style(const std::string& type, const std::string& id, const std::string& inner,
                  const std::string& flags = "") {
  return "<w:style w:type=\"" + type + "\"" + flags + " w:styleId=\"" + id + "\">" + inner + "</w:style>";
}
std::string Val(const std::string& tag, const std::string& val) { return "<w:" + tag + " w:val=\"" + val + "\"/>"; }

// The three part builders use different relationship ids, rId5 to rId7, so their parts can share
// one package without clashing.
docxtest::Part StylesPart(const std::string& content) {
  return {"rId5", "styles", "styles.xml", docxtest::PartXml("styles", content)};
}
docxtest::Part NumberingPart(const std::string& content) {
  return {"rId6", "numbering", "numbering.xml", docxtest::PartXml("numbering", content)};
}
// Binds the given prefix to the DrawingML namespace. "a" and "d" therefore give documents that
// mean the same in XML and differ only in the spelling of their tags, which the theme test relies
// on.
docxtest::Part ThemePart(const std::string& prefix) {
  const std::string p = prefix + ":";
  return {"rId7", "theme", "theme/theme1.xml",
          pkgtest::Xml("<" + p + "theme xmlns:" + prefix +
                       "=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\"><" + p +
                       "themeElements><" + p + "fontScheme name=\"Office\"><" + p + "majorFont><" + p +
                       "latin typeface=\"Calibri Light\"/></" + p + "majorFont><" + p + "minorFont><" + p +
                       "latin typeface=\"Calibri\"/></" + p + "minorFont></" + p + "fontScheme></" + p +
                       "themeElements></" + p + "theme>")};
}

// Takes the full public load path. Calling it again on the same mill loads the next document over
// the last one, which is how the theme test looks for leftovers.
void Load(TWordmill& AMill, const std::vector<docxtest::Part>& AParts) {
  TZEQMemoryStream s(docxtest::MakeDocxWith(kBody, AParts));
  AMill.LoadFromStream(s, aftDOCX);
}

// Tallies styles by the numeric value of their type. The braces start the four counters at zero,
// and a type value outside 0 to 3 would index past the array.
std::array<int, 4> CountKinds(const TZEQStyles& AStyles) {
  std::array<int, 4> n{};
  for (int32_t i = 0; i < AStyles.Count(); ++i) ++n[AStyles.GetStyle(i)->Type_()];
  return n;
}

// The cast lets callers pass a const mill although Errors() is reached through a non-const one.
std::vector<std::u16string> Warnings(const TWordmill& AMill) {
  std::vector<std::u16string> w;
  const_cast<TWordmill&>(AMill).Errors().GetWarnings(w);
  return w;
}

// Nothing is loaded here, so everything found comes from constructing the mill.
TEST(ReadStyles, FreshComponentHoldsTheBuiltInStyles) {
  TWordmill mill;
  const TZEQStyles& s = *mill.Editor().Styles();
  ASSERT_EQ(s.Count(), 22);
  // The kinds add up to the count above: 10 + 10 + 2 + 0 = 22. A built-in style added or removed
  // changes both checks.
  EXPECT_EQ(CountKinds(s), (std::array<int, 4>{10, 10, 2, 0}));
  EXPECT_EQ(s.Find(u"NoList"), nullptr);
  ASSERT_NE(s.DefaultPara(), nullptr);
  EXPECT_EQ(s.DefaultPara()->Id(), u"Normal");
  EXPECT_TRUE(s.DefaultPara()->Default());
  EXPECT_EQ(s.DefaultChar()->Id(), u"DefaultParagraphFont");
  EXPECT_EQ(s.DefaultTable()->Id(), u"TableNormal");

  TZEQStyle* h1 = s.Find(u"Heading1");
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(h1->Name, u"heading 1");
  EXPECT_EQ(h1->Priority, 9);
  EXPECT_EQ(h1->BasedOn(), s.Find(u"Normal"));
  // The link joins the paragraph style to its character counterpart, while Next names the style
  // for the paragraph that follows. They are separate references and are checked apart.
  EXPECT_EQ(h1->AsPara()->Link(), s.Find(u"Heading1Char"));
  EXPECT_EQ(h1->AsPara()->Next, s.Find(u"Normal"));
  EXPECT_EQ(s.Find(u"Heading1Char")->Type_(), astCharRun);
  EXPECT_EQ(s.Find(u"Heading1Char")->BasedOn(), s.Find(u"DefaultParagraphFont"));
  // This chain has two steps: TOCHeading rests on Heading1, which rests on Normal.
  EXPECT_EQ(s.Find(u"TOCHeading")->BasedOn(), h1);
  EXPECT_EQ(s.Find(u"TableGrid")->BasedOn(), s.Find(u"TableNormal"));
  EXPECT_EQ(s.Find(u"TableGrid")->Priority, 59);
  EXPECT_TRUE(s.Find(u"DefaultParagraphFont")->Hidden);
  EXPECT_FALSE(s.Find(u"Hyperlink")->Hidden);
  EXPECT_EQ(s.Find(u"FootnoteText")->Name, u"footnote text");
  EXPECT_EQ(s.Find(u"FootnoteText")->AsPara()->Link(), s.Find(u"FootnoteTextChar"));
  EXPECT_EQ(s.Find(u"ListParagraph")->Priority, 34);
  EXPECT_TRUE(Warnings(mill).empty());
  EXPECT_EQ(mill.Editor().Paras()->Count(), 1);

  // Clear also removes the built-in styles and the one initial paragraph, so the mill ends up
  // emptier than a new one.
  mill.Clear();
  EXPECT_EQ(mill.Editor().Styles()->Count(), 0);
  EXPECT_EQ(mill.Editor().Paras()->Count(), 0);
}

TEST(ReadStyles, BuiltInStylesCarryTheirProperties) {
  TWordmill mill;
  const TZEQStyles& s = *mill.Editor().Styles();
  const TZEQStyle* h1 = s.Find(u"Heading1");
  EXPECT_TRUE(h1->StyleCHPX()->Bold());
  EXPECT_DOUBLE_EQ(h1->StyleCHPX()->Size(), 14.0);
  // Lengths come back in points, while the file format counts twentieths of a point. The numbering
  // test shows the step: w:left="720" is read as 36.0.
  EXPECT_DOUBLE_EQ(h1->StylePAPX()->SpaceBefore(), 24.0);
  EXPECT_DOUBLE_EQ(h1->StylePAPX()->SpaceAfter(), 0.0);
  EXPECT_TRUE(h1->StylePAPX()->KeepNext());
  // Outline levels count from zero, so the third heading has level 2.
  EXPECT_EQ(s.Find(u"Heading3")->StylePAPX()->OutlineLevel(), 2);
  EXPECT_DOUBLE_EQ(s.Find(u"Heading1Char")->StyleCHPX()->Size(), 14.0);
  EXPECT_DOUBLE_EQ(s.Find(u"FootnoteTextChar")->StyleCHPX()->Size(), 10.0);
  EXPECT_EQ(s.Find(u"FootnoteReference")->StyleCHPX()->SubSuperscript(), zqcssSuperscript);
  EXPECT_EQ(s.Find(u"BalloonText")->StyleCHPX()->FontName(), u"Tahoma");
  EXPECT_DOUBLE_EQ(s.Find(u"ListParagraph")->StylePAPX()->IndentLeft(), 36.0);
  EXPECT_TRUE(s.Find(u"ListParagraph")->StylePAPX()->ContextualSpacing());
  EXPECT_DOUBLE_EQ(s.Find(u"TOC1")->StylePAPX()->SpaceAfter(), 5.0);
  const TZEQTAPX* grid = s.Find(u"TableGrid")->StyleTAPX();
  // The lines below dereference this border, so a missing one has to end the test here.
  ASSERT_NE(grid->BorderInsideVert(), nullptr);
  EXPECT_EQ(grid->BorderInsideVert()->Style, stbSingle);
  EXPECT_DOUBLE_EQ(grid->BorderInsideVert()->Width, 0.5);
  // A border that was not set is a null pointer, not a border object with an empty style, so
  // callers must test for null.
  EXPECT_EQ(s.Find(u"TableNormal")->StyleTAPX()->BorderTop(), nullptr);
}

TEST(ReadStyles, BuiltInTextHoldsTwentyFourStyleElements) {
  const std::string_view xml = zeq::kDefaultStylesXml;
  size_t n = 0;
  // The blank after "<w:style" keeps the root element w:styles out of the count. Searching on from
  // at + 1 makes sure each hit is counted once.
  for (size_t at = xml.find("<w:style "); at != std::string_view::npos; at = xml.find("<w:style ", at + 1)) ++n;
  EXPECT_EQ(n, 24u);
  // The XML declaration is exactly 55 characters long, so this also proves that nothing, not even
  // a byte order mark, stands before it.
  EXPECT_EQ(xml.substr(0, 55), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
  // Looks for a tab between two style elements, so reformatting the embedded text fails here even
  // if the styles stay the same.
  EXPECT_NE(xml.find("</w:style>\t<w:style "), std::string_view::npos);
}

TEST(ReadStyles, StylesPartReplacesTheBuiltInOnes) {
  TWordmill mill;
  Load(mill, {StylesPart(
                 Style("paragraph", "Normal", Val("name", "Normal") + Val("uiPriority", "3"), " w:default=\"1\"") +
                 Style("paragraph", "Heading1",
                       Val("name", "heading 1") + Val("basedOn", "Normal") + Val("next", "Normal") +
                           Val("link", "Heading1Char") + "<w:semiHidden/>") +
                 Style("character", "Heading1Char", Val("name", "Heading 1 Char") + Val("link", "Heading1")) +
                 Style("numbering", "NoList", Val("name", "No List"), " w:default=\"1\"") +
                 // A second default of a kind takes the flag from the first.
                 Style("character", "C1", Val("name", "c1"), " w:default=\"1\"") +
                 Style("character", "C2", Val("name", "c2"), " w:default=\"true\"") +
                 Style("paragraph", "Other", Val("basedOn", "Missing") + Val("link", "")))})
  ;
  const TZEQStyles& s = *mill.Editor().Styles();
  // The part holds seven style elements. The numbering style NoList is not stored, which leaves
  // six, and no built-in style survives beside them.
  EXPECT_EQ(s.Count(), 6);
  EXPECT_EQ(s.Find(u"TOC1"), nullptr);
  EXPECT_EQ(s.Find(u"NoList"), nullptr);
  EXPECT_EQ(s.DefaultPara()->Id(), u"Normal");
  EXPECT_EQ(s.DefaultPara()->Priority, 3);
  // C1 writes its flag as "1" and C2 as "true"; both spellings switch it on, so the later C2 ends
  // up as the default.
  EXPECT_EQ(s.DefaultChar()->Id(), u"C2");
  EXPECT_FALSE(s.Find(u"C1")->Default());
  TZEQStyle* h1 = s.Find(u"Heading1");
  // Heading1 names Heading1Char before that style is defined, so the reference must resolve
  // whatever the order of the elements.
  EXPECT_EQ(h1->AsPara()->Link(), s.Find(u"Heading1Char"));
  EXPECT_EQ(h1->AsPara()->Next, s.Find(u"Normal"));
  EXPECT_EQ(h1->BasedOn(), s.Find(u"Normal"));
  EXPECT_TRUE(h1->Hidden);
  // Other has no name element and is based on an id that no style has. It is still stored, with
  // those values left unset.
  EXPECT_EQ(s.Find(u"Other")->Name, u"");
  EXPECT_EQ(s.Find(u"Other")->BasedOn(), nullptr);
  EXPECT_EQ(s.Find(u"Other")->AsPara()->Link(), nullptr);
  EXPECT_EQ(mill.Editor().PlainText(), u"x");
}

// basedOn and link chains that close on themselves are refused and warned
// about; the load and later lookups run to their end.
TEST(ReadStyles, CyclesAreRefused) {
  TWordmill mill;
  Load(mill, {StylesPart(Style("paragraph", "A", Val("basedOn", "B") + Val("link", "B"), " w:default=\"1\"") +
                         Style("paragraph", "B", Val("basedOn", "A") + Val("link", "A")) +
                         Style("paragraph", "Self", Val("basedOn", "Self") + Val("link", "Self")) +
                         Style("character", "C", Val("basedOn", "C")))});
  const TZEQStyles& s = *mill.Editor().Styles();
  ASSERT_EQ(s.Count(), 4);
  // Of the two references that form the loop, the one from A to B is kept. Only the one from B
  // back to A, which would close it, is dropped.
  EXPECT_EQ(s.Find(u"A")->BasedOn(), s.Find(u"B"));
  EXPECT_EQ(s.Find(u"B")->BasedOn(), nullptr);
  EXPECT_EQ(s.Find(u"A")->AsPara()->Link(), s.Find(u"B"));
  EXPECT_EQ(s.Find(u"B")->AsPara()->Link(), nullptr);
  EXPECT_EQ(s.Find(u"Self")->BasedOn(), nullptr);
  EXPECT_EQ(s.Find(u"Self")->AsPara()->Link(), nullptr);
  EXPECT_EQ(s.Find(u"C")->BasedOn(), nullptr);
  // One warning for each refused reference: basedOn and link of B, basedOn and link of Self, and
  // basedOn of C.
  EXPECT_EQ(Warnings(mill).size(), 5u);
  EXPECT_EQ(mill.Editor().PlainText(), u"x");
}

// One id used for two kinds fills the first style only with what it holds.
TEST(ReadStyles, RepeatedIdOfAnotherKindFillsTheFirstStyle) {
  TWordmill mill;
  Load(mill, {StylesPart(Style("character", "X", Val("name", "x") + "<w:rPr><w:b/></w:rPr>") +
                         Style("paragraph", "X", "<w:pPr><w:jc w:val=\"center\"/></w:pPr>" + Val("uiPriority", "7")) +
                         Style("table", "X", "<w:tblPr><w:tblInd w:w=\"5\" w:type=\"dxa\"/></w:tblPr>") +
                         Style("paragraph", "", Val("name", "no id 1")) +
                         Style("paragraph", "", Val("name", "no id 2")))});
  const TZEQStyles& s = *mill.Editor().Styles();
  // The three elements with id X make one entry, and the two styles without an id make one each,
  // as they do not count as repeats of each other.
  ASSERT_EQ(s.Count(), 3);
  EXPECT_EQ(s.Find(u"X")->Type_(), astCharRun);
  // The priority comes from the second X, a paragraph element. It applies to styles of any kind,
  // so the character style takes it over while keeping its own type.
  EXPECT_EQ(s.Find(u"X")->Priority, 7);
  EXPECT_EQ(s.GetStyle(1)->Name, u"no id 1");
  EXPECT_EQ(s.GetStyle(2)->Name, u"no id 2");
}

TEST(ReadStyles, DocumentDefaults) {
  struct TCase {
    const char* name;
    std::string defaults;
    double spaceAfter;
    bool defaultFont;
  };
  // The mere presence of pPrDefault, even empty, takes the space after from 8.0 to 0.0. The font
  // flag needs rFonts with an hAnsi attribute; ascii alone does not set it.
  const TCase cases[] = {
      {"none", "", 8.0, false},
      {"pPrDefault", "<w:pPrDefault/>", 0.0, false},
      {"rPrDefault without rFonts", "<w:rPrDefault><w:rPr><w:b/></w:rPr></w:rPrDefault>", 8.0, false},
      {"rFonts without hAnsi", "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"A\"/></w:rPr></w:rPrDefault>", 8.0, false},
      {"rFonts with hAnsi",
       "<w:rPrDefault><w:rPr><w:rFonts w:hAnsi=\"Cambria\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr/>"
       "</w:pPrDefault>",
       0.0, true},
  };
  for (const TCase& c : cases) {
    // Each case gets a new mill, so defaults set by one row cannot leak into the next.
    TWordmill mill;
    Load(mill, {StylesPart("<w:docDefaults>" + c.defaults + "</w:docDefaults>" +
                           Style("paragraph", "Normal", "", " w:default=\"1\""))});
    const TZEQLogDocEditor& doc = mill.Editor();
    EXPECT_DOUBLE_EQ(doc.MasterPAP()->SpaceAfter, c.spaceAfter) << c.name;
    EXPECT_EQ(doc.MasterCHP()->_HasDefaultFont, c.defaultFont) << c.name;
    // Line spacing is checked only for the rows with pPrDefault, where it must become single along
    // with the zero space after.
    if (c.spaceAfter == 0.0) {
      EXPECT_EQ(doc.MasterPAP()->LineSpacingType, aplstSingle) << c.name;
    }
  }
}

TEST(ReadStyles, TableStyleParts) {
  TWordmill mill;
  Load(mill, {StylesPart(Style("table", "Grid",
                               "<w:tcPr/>"
                               "<w:tblStylePr w:type=\"firstRow\"><w:pPr/><w:rPr/><w:tblPr/>"
                               "<w:trPr><w:trHeight w:val=\"400\"/></w:trPr><w:tcPr/></w:tblStylePr>"
                               "<w:tblStylePr w:type=\"band1Horz\"/>"
                               "<w:tblStylePr w:type=\"noSuchPart\"/>"))});
  TZEQStyle* style = mill.Editor().Styles()->Find(u"Grid");
  ASSERT_NE(style, nullptr);
  TZEQTableStyle* table = style->AsTable();
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->CellProps(), nullptr);
  ASSERT_NE(table->Props(), nullptr);
  // Each tblStylePr adds an entry, including the one with an unknown type, which the last check
  // finds filed as the whole table.
  ASSERT_EQ(table->Props()->Count(), 3);
  const TZEQTableStyleProp* first = table->Props()->GetItems(0);
  EXPECT_EQ(first->Type_, atsptFirstRow);
  // The height of 400 twentieths of a point makes 20 points.
  EXPECT_DOUBLE_EQ(first->RowHeight, 20.0);
  // The elements behind these objects are empty, yet each creates its property object. Null
  // therefore means that the element was absent, as for the band below.
  EXPECT_NE(first->PAPX(), nullptr);
  EXPECT_NE(first->CHPX(), nullptr);
  EXPECT_NE(first->TAPX(), nullptr);
  EXPECT_NE(first->CellProps(), nullptr);
  const TZEQTableStyleProp* band = table->Props()->GetItems(1);
  EXPECT_EQ(band->Type_, atsptBand1Horz);
  EXPECT_EQ(band->PAPX(), nullptr);
  EXPECT_EQ(band->RowHeight, 0.0);
  EXPECT_EQ(table->Props()->GetItems(2)->Type_, atsptWholeTable);
}

// Extra elements go in raw behind lvlText. The level number is not checked, so the callers can
// also write levels such as 99 and -1.
std::string Lvl(int ilvl, const std::string& fmt, const std::string& text, const std::string& more = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\">" + Val("start", "1") + Val("numFmt", fmt) +
         Val("lvlText", text) + more + "</w:lvl>";
}

// Abstract numbering 0 defines levels 0 to 5 with a different format each, and 3 covers disorder
// and repeats. The w:num entries cover sharing (1 and 2), a repeated id (5), undefined targets (7
// and 8), the id 0, and an entry without a target (9).
const std::string kNumbering =
    "<w:abstractNum w:abstractNumId=\"0\">" + Lvl(0, "decimal", "%1.", Val("lvlJc", "center") + "<w:pPr><w:ind w:left=\"720\"/></w:pPr><w:rPr><w:b/></w:rPr>") +
    Lvl(1, "chineseCounting", "%2", Val("suff", "space")) + Lvl(2, "none", "") +
    Lvl(3, "bullet", "\xE2\x80\xA2", Val("lvlJc", "right")) + Lvl(4, "ordinal", "%5") +
    Lvl(5, "lowerRoman", "%6") + "</w:abstractNum>" +
    // Levels out of order; out of range ones are dropped.
    "<w:abstractNum w:abstractNumId=\"3\">" + Lvl(2, "upperLetter", "%3") + Lvl(0, "upperRoman", "%1") +
    Lvl(0, "decimal", "again") + Lvl(99, "decimal", "x") + Lvl(-1, "decimal", "x") + "</w:abstractNum>" +
    "<w:abstractNum>" + Lvl(0, "decimal", "no id") + "</w:abstractNum>" +
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"3\"/></w:num>"
    "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"9\"/></w:num>"
    "<w:num w:numId=\"8\"><w:abstractNumId w:val=\"-1\"/></w:num>"
    "<w:num w:numId=\"0\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"9\"/>";

TEST(ReadStyles, NumberingLevelsByAbstractNumbering) {
  TWordmill mill;
  TZEQMemoryStream stream(docxtest::MakeDocxWith(kBody, {NumberingPart(kNumbering)}));
  // The reader is driven directly, not through LoadFromStream, so that it still exists after the
  // load and the probe can query it.
  TZEQReadDOCX reader(mill.Editor());
  mill.Clear();
  reader.Read(stream);
  const TZEQNumberings& store = *mill.Editor().Numberings();
  // Three abstract numberings are written, but the one without an id is dropped. It is not filed
  // under -1 either, as the lookup below shows.
  ASSERT_EQ(store.Count(), 2);
  ASSERT_NE(store.FindList(0), nullptr);
  EXPECT_EQ(store.FindList(0)->Count(), 6);
  EXPECT_EQ(store.FindList(-1), nullptr);

  // numIds 1 and 2 share list 0; numId 5 is list 3 (its first w:num counts).
  EXPECT_EQ(ReadStylesProbe::Find(reader, 1, 1), store.Find(0, 1));
  EXPECT_EQ(ReadStylesProbe::Find(reader, 2, 1), store.Find(0, 1));
  EXPECT_EQ(ReadStylesProbe::Find(reader, 5, 0), store.Find(3, 0));
  // An unset level counts as level 0, unlike -1, which finds nothing in the next loop.
  EXPECT_EQ(ReadStylesProbe::Find(reader, 1, qmtZEQDOCX::kUnsetInt), store.Find(0, 0));
  // Ids 7, 8 and 9 lead to no list, 42 was never declared, and 0 finds nothing although its w:num
  // names a valid list. The levels tried for id 1 lie outside 0 to 5, up to the largest 32-bit
  // value.
  for (auto [numId, level] : std::vector<std::pair<int32_t, int32_t>>{
           {7, 0}, {8, 0}, {9, 0}, {0, 0}, {42, 0}, {1, 6}, {1, 9}, {1, -1}, {1, 2147483647}})
    EXPECT_EQ(ReadStylesProbe::Find(reader, numId, level), nullptr) << numId << " " << level;

  struct TLevel {
    int32_t level;
    TZEQNumberingStyleType style;
    TZEQNumberingStyleExType styleEx;
    std::u16string text;
    TZEQPapTextAlign align;
  };
  // Formats such as chineseCounting and ordinal are stored as decimal plus an extended type, so
  // code that looks at Style alone sees plain decimal. Levels without lvlJc are aligned left.
  const TLevel levels[] = {
      {0, anstDecimal, anstxNone, u"%1.", zqptaCenter},
      {1, anstDecimal, anstxChineseCounting, u"%2", zqptaLeft},
      {2, anstNone, anstxNone, u"", zqptaLeft},
      {3, anstBullet, anstxNone, u"\u2022", zqptaRight},
      {4, anstDecimal, anstxOrdinal, u"%5", zqptaLeft},
      {5, anstLowerRoman, anstxNone, u"%6", zqptaLeft},
  };
  for (const TLevel& l : levels) {
    const TZEQNumbering* n = store.Find(0, l.level);
    ASSERT_NE(n, nullptr) << l.level;
    EXPECT_EQ(n->Style, l.style) << l.level;
    EXPECT_EQ(n->StyleEx, l.styleEx) << l.level;
    EXPECT_EQ(n->Text, l.text) << l.level;
    EXPECT_EQ(n->Align, l.align) << l.level;
    EXPECT_EQ(n->StartVal, 1) << l.level;
  }
  // Pins the number behind the name, so a value inserted earlier in the enum fails here.
  EXPECT_EQ(int32_t(anstxChineseCounting), 37);
  EXPECT_EQ(store.Find(0, 1)->Suffix, 1);
  EXPECT_DOUBLE_EQ(store.Find(0, 0)->PAPX()->IndentLeft(), 36.0);
  EXPECT_TRUE(store.Find(0, 0)->CHPX()->Bold());
  // Level 0 is bold and level 1 is not, which shows that levels do not share character properties.
  EXPECT_FALSE(store.Find(0, 1)->CHPX()->Bold());

  // A level defined after a higher one still gets its own values; the first
  // definition of a level counts.
  ASSERT_EQ(store.FindList(3)->Count(), 3);
  // List 3 counts three levels although only 2 and 0 are defined, since the count reaches up to
  // the highest level. Level 0 is upperRoman first and decimal later, and the first one stays.
  EXPECT_EQ(store.Find(3, 0)->Style, anstUpperRoman);
  EXPECT_EQ(store.Find(3, 0)->Text, u"%1");
  EXPECT_EQ(store.Find(3, 2)->Style, anstUpperLetter);
}

// A paragraph's numPr reaches the level list of its w:num's abstract numbering.
TEST(ReadStyles, ParagraphNumberingThroughItsNum) {
  TWordmill mill;
  TZEQMemoryStream stream(docxtest::MakeDocxWith(
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"5\"/></w:numPr></w:pPr></w:p>"
      "<w:p><w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:p>"
      "<w:p><w:pPr><w:numPr><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:p>",
      {NumberingPart(kNumbering)}));
  mill.LoadFromStream(stream, aftDOCX);
  const TZEQLogParas& paras = *mill.Editor().Paras();
  const TZEQNumberings& store = *mill.Editor().Numberings();
  ASSERT_EQ(paras.Count(), 3);
  // Id 5 leads to abstract numbering 3, and ilvl picks its level 2. The next paragraph has no ilvl
  // and so gets level 0 of the list behind id 2.
  EXPECT_EQ(paras.GetParas(0)->PAPX()->Numbering(), store.Find(3, 2));
  EXPECT_EQ(paras.GetParas(1)->PAPX()->Numbering(), store.Find(0, 0));
  // Id 7 names abstract numbering 9, which does not exist. The paragraph is kept and simply has no
  // numbering.
  EXPECT_EQ(paras.GetParas(2)->PAPX()->Numbering(), nullptr);
}

TEST(ReadStyles, ThemeFonts) {
  TWordmill mill;
  Load(mill, {ThemePart("a")});
  EXPECT_EQ(mill.Editor().Styles()->MajorFont, u"Calibri Light");
  EXPECT_EQ(mill.Editor().Styles()->MinorFont, u"Calibri");
  // The next document has no theme: nothing of the last one stays.
  Load(mill, {});
  EXPECT_EQ(mill.Editor().Styles()->MajorFont, u"");
  EXPECT_EQ(mill.Editor().Styles()->MinorFont, u"");
  // The names are matched with the prefix "a".
  Load(mill, {ThemePart("d")});
  EXPECT_EQ(mill.Editor().Styles()->MajorFont, u"");
  EXPECT_EQ(mill.Editor().Styles()->MinorFont, u"");
}

TEST(ReadStyles, DefaultStylesFromText) {
  TWordmill mill;
  // Without this the built-in styles would still be in the sheet, and the count of 1 below could
  // not show what the text added.
  mill.Clear();
  ReadDefaultStyles(mill.Editor(), "<w:styles xmlns:w=\"" + std::string(docxtest::kWNs) + "\">" +
                                       Style("paragraph", "P", "") + "</w:styles>");
  EXPECT_EQ(mill.Editor().Styles()->Count(), 1);
  // Text the XML reader refuses raises; the sheet stays as it was.
  EXPECT_THROW(ReadDefaultStyles(mill.Editor(), "<!DOCTYPE x><w:styles/>"), zeq::Exception);
  EXPECT_EQ(mill.Editor().Styles()->Count(), 1);
}

}  // namespace
