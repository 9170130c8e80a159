// Character properties: master defaults, fallbacks, style reads, merge and
// the formatting-code prefix.
#include <gtest/gtest.h>

#include <algorithm>

#include "propfakes.h"

namespace {

TEST(CHP, DefaultsAndClearResetsEveryField) {
  TZEQCHP m;
  TZEQCHPX x(&m);
  EXPECT_EQ(x.FontName(), u"Arial");
  EXPECT_EQ(x.Size(), 10.0);
  EXPECT_EQ(x.Color(), 0u);
  EXPECT_EQ(x.FillColor(), zeq::ColorNone);
  EXPECT_EQ(x.HighlightColor(), ahcNone);
  EXPECT_FALSE(x.Bold());
  // The master owns a character list that points back to it and starts with no stored ids.
  EXPECT_EQ(m.CHPX()->CHP(), &m);
  EXPECT_EQ(m.CHPX()->Count(), 0);

  // A document's values must not reach the next document of a batch.
  m.EastAsia = u"SimSun";
  m.Ascii = m.hAnsi = u"Calibri";
  m.ColorHLinkHoover = m.ColorHLinkVisited = 0x123456;
  m.Bold = m.SmallCaps = m.RTL = true;
  m.SubSuperscript = zqcssSuperscript;
  m._HasDefaultFont = true;
  // An empty handler is enough: the test only asks whether Clear drops it along with the values.
  m.OnCreateCHPX = [](TZEQCHPX&) {};
  m.Clear();
  EXPECT_EQ(m.EastAsia, u"");
  EXPECT_EQ(m.Ascii, u"");
  EXPECT_EQ(m.hAnsi, u"");
  EXPECT_EQ(m.ColorHLinkHoover, 0u);
  EXPECT_EQ(m.ColorHLinkVisited, 0u);
  EXPECT_FALSE(m.Bold || m.SmallCaps || m.RTL || m._HasDefaultFont);
  EXPECT_EQ(m.SubSuperscript, zqcssNone);
  EXPECT_FALSE(m.OnCreateCHPX);
}

TEST(CHP, AssignSkipsFillHighlightAndEvent) {
  TZEQCHP a, b;
  a.FontName = u"Times";
  a.Size = 12;
  a.FillColor = 0x00FF00;
  a.HighlightColor = ahcYellow;
  a.AllCaps = true;
  a._HasDefaultFont = true;
  // The target starts with true, so the false expected below shows that Assign resets the flag and
  // does not merely leave it alone.
  b._HasDefaultFont = true;
  b.Assign(a);
  EXPECT_EQ(b.FontName, u"Times");
  EXPECT_EQ(b.Size, 12.0);
  EXPECT_TRUE(b.AllCaps);
  // Fill and highlight are set in the source but keep their defaults in the target.
  EXPECT_EQ(b.FillColor, zeq::ColorNone);
  EXPECT_EQ(b.HighlightColor, ahcNone);
  EXPECT_FALSE(b._HasDefaultFont);
}

TEST(CHP, MergeWritesOnlyTheMergedIds) {
  TZEQCHP m;
  TZEQCHPX x(&m);
  x.SetAscii(u"Courier");
  x.SetMisspelled(true);
  // The list holds only ids that the master does not take over, so nothing in the master may
  // change.
  m.Merge(&x);
  EXPECT_EQ(m.Ascii, u"");
  EXPECT_EQ(m.FontName, u"Arial");

  TZEQCHPX y(&m);
  y.SetBold(true);
  y.SetColor(0xFF0000);
  y.SetSize(14);
  y.SetUnderline(zqcuDouble);
  y.SetEastAsia(u"SimHei");
  // This stores the Ascii and hAnsi ids as well as the font name, which makes the empty hAnsi in
  // the master below a real check of the merge.
  y.SetFontName(u"Verdana");
  m.Merge(&y);
  EXPECT_TRUE(m.Bold);
  EXPECT_EQ(m.Color, 0xFF0000u);
  EXPECT_EQ(m.Size, 14.0);
  EXPECT_EQ(m.Underline, zqcuDouble);
  EXPECT_EQ(m.EastAsia, u"SimHei");
  EXPECT_EQ(m.FontName, u"Verdana");
  EXPECT_EQ(m.hAnsi, u"");  // Ascii and hAnsi are not merged
}

TEST(CHPX, OwnValuesWinOverTheMaster) {
  TZEQCHP m;
  m.Italic = true;
  m.Size = 11;
  TZEQCHPX x(&m);
  EXPECT_TRUE(x.Italic());
  // A stored false must hide the master's true. A getter that treated false as not set would
  // return true here.
  x.SetItalic(false);
  EXPECT_FALSE(x.Italic());
  EXPECT_EQ(x.Size(), 11.0);
  x.SetSize(20);
  EXPECT_EQ(x.Size(), 20.0);
  m.Ascii = u"M";
  EXPECT_EQ(x.Ascii(), u"M");
  x.SethAnsi(u"H");
  EXPECT_EQ(x.hAnsi(), u"H");
}

TEST(CHPX, MisspelledIgnoresTheMaster) {
  TZEQCHP m;
  TZEQCHPX x(&m);
  EXPECT_FALSE(x.Misspelled());
  // The flag is read from the list's own value, with false when none is stored.
  x.SetMisspelled(true);
  EXPECT_TRUE(x.Misspelled());
}

TEST(CHPX, FontNameSetsThreeIdsAndEastAsiaFallsBackToTheFontName) {
  TZEQCHP m;
  m.FontName = u"Master";
  m.EastAsia = u"MasterEA";
  TZEQCHPX x(&m);
  x.SetFontName(u"Calibri");
  ASSERT_EQ(x.Count(), 3);
  EXPECT_EQ(x.GetItemType(0), zqciFontName);
  EXPECT_EQ(x.GetItemType(1), zqciAscii);
  EXPECT_EQ(x.GetItemType(2), zqcihAnsi);
  // The fallback is the master's FontName. Neither the master's own EastAsia nor the Calibri set
  // on this list is used.
  EXPECT_EQ(x.EastAsia(), u"Master");
  x.SetEastAsia(u"SimSun");
  EXPECT_EQ(x.EastAsia(), u"SimSun");
}

TEST(CHPX, CharacterStyleGivesFontsButNotAlongItsChain) {
  FakeSheet sheet;
  FakeStyle* base = sheet.Char(u"Base");
  base->CHPX->SetFontName(u"BaseFont");
  FakeStyle* style = sheet.Char(u"Emph");
  style->BasedOn = base;
  TZEQCHPX x(&sheet.CHP);
  // Setting a style also reports one use to it, which the counter of the fake style shows.
  x.SetStyle(style);
  EXPECT_EQ(style->Uses, 1);
  EXPECT_EQ(x.Style(), style);
  EXPECT_EQ(x.FontName(), u"Arial");  // the based-on chain is not read for fonts
  // The style had no font until now. The list reads it live, so a change in the style shows
  // without setting the style again.
  style->CHPX->SetFontName(u"StyleFont");
  style->CHPX->SetEastAsia(u"StyleEA");
  EXPECT_EQ(x.FontName(), u"StyleFont");
  EXPECT_EQ(x.EastAsia(), u"StyleEA");
  // Null removes the stored id altogether, so the list is as if no style had ever been set.
  x.SetStyle(nullptr);
  EXPECT_FALSE(x.Assigned(zqciStyle));
}

TEST(CHPX, StyledGettersWalkTheChainToTheFirstNonZero) {
  FakeSheet sheet;
  FakeStyle* grand = sheet.Char(u"G");
  grand->CHPX->SetColor(0x0000FF);
  grand->CHPX->SetUnderline(zqcuWave);
  FakeStyle* parent = sheet.Char(u"P");
  parent->BasedOn = grand;
  // The chain is S, then P, then G. S and P hold no colour at first, so the value comes from two
  // steps up.
  FakeStyle* style = sheet.Char(u"S");
  style->BasedOn = parent;
  TZEQCHPX x(&sheet.CHP);
  EXPECT_EQ(x.StyledColor(), 0u);
  x.SetStyle(style);
  EXPECT_EQ(x.StyledColor(), 0x0000FFu);
  EXPECT_EQ(x.StyledUnderline(), zqcuWave);
  // No style in the chain sets an underline colour, so the walk ends with 0.
  EXPECT_EQ(x.StyledULColor(), 0u);
  // The parent is nearer than the grandparent, so its colour now wins. The list's own colour, set
  // next, comes before both.
  parent->CHPX->SetColor(0x00FF00);
  EXPECT_EQ(x.StyledColor(), 0x00FF00u);
  x.SetColor(0x111111);
  EXPECT_EQ(x.StyledColor(), 0x111111u);
}

TEST(CHPX, CyclicStyleChainsEnd) {
  FakeSheet sheet;
  FakeStyle* a = sheet.Char(u"A");
  FakeStyle* b = sheet.Char(u"B");
  // A is based on B and B on A, and neither has a colour or underline. The walk never meets a
  // value that would stop it, so it has to end by itself.
  a->BasedOn = b;
  b->BasedOn = a;
  TZEQCHPX x(&sheet.CHP);
  x.SetStyle(a);
  EXPECT_EQ(x.StyledColor(), 0u);
  EXPECT_EQ(x.StyledUnderline(), zqcuNone);
}

TEST(CHPX, TextTransformIsComputedWhenRead) {
  TZEQCHP m;
  TZEQCHPX x(&m);
  EXPECT_FALSE(x.TextTransform());
  x.SetSmallCaps(true);
  EXPECT_TRUE(x.TextTransform());
  x.Clear();
  EXPECT_FALSE(x.TextTransform());  // not stale after Clear
  m.AllCaps = true;
  EXPECT_TRUE(x.TextTransform());   // follows the master
  TZEQCHPX other(&m);
  other.SetAllCaps(false);
  // The copied list holds an explicit false for AllCaps, which hides the master's true. SmallCaps
  // is false in the master, so neither flag is left to turn the transform on.
  x.Assign(&other);
  EXPECT_FALSE(x.TextTransform());
}

TEST(CHPX, ListWithoutMasterReadsTheDefaults) {
  // Without a master the getters have to supply the same defaults that a fresh master would give.
  TZEQCHPX x(nullptr);
  EXPECT_EQ(x.FontName(), u"Arial");
  EXPECT_EQ(x.Size(), 10.0);
  EXPECT_EQ(x.FillColor(), zeq::ColorNone);
  EXPECT_FALSE(x.TextTransform());
}

TEST(CHPX, CreationEventSeesEveryNewList) {
  TZEQCHP m;
  int created = 0;
  m.OnCreateCHPX = [&](TZEQCHPX& AList) {
    ++created;
    AList.AddRevision(std::make_unique<TZEQRevisionData>());
  };
  // The handler runs during construction, so the revision it adds is there before the caller first
  // uses the list.
  TZEQCHPX x(&m);
  EXPECT_EQ(created, 1);
  EXPECT_NE(x.Revision(), nullptr);
  x.RemoveRevision();
  EXPECT_EQ(x.Revision(), nullptr);
}

TEST(CHPX, BorderAndColourHelpers) {
  TZEQCHP m;
  TZEQCHPX x(&m);
  EXPECT_EQ(x.Border(), nullptr);
  TZEQDocPropBorder* b = x.AddBorder();
  EXPECT_TRUE(b->Assigned());  // single
  EXPECT_EQ(x.AddBorder(), b);
  x.ColorRGB(0x12, 0x34, 0x56);
  EXPECT_EQ(x.Color(), 0x123456u);
  // The two colour forms have red and blue swapped: 0x12, 0x34, 0x56 is 0x123456 in one and
  // 0x563412 in the other. The fill setter swaps the same way, turning 0x0000FF into 0xFF0000.
  EXPECT_EQ(x.TColor(), 0x563412u);
  x.SetFillTColor(0x0000FF);
  EXPECT_EQ(x.FillColor(), 0xFF0000u);
}

TEST(CHPX, TypedDispatchersIgnoreOtherKinds) {
  TZEQCHP m;
  m.Color = 0xABCDEF;
  TZEQCHPX x(&m);
  x.SetChpxAsBoolean(zqciBold, true);
  x.SetChpxAsBoolean(zqciSize, true);  // not boolean: nothing written
  EXPECT_EQ(x.Count(), 1);
  EXPECT_TRUE(x.GetChpxAsBoolean(zqciBold));
  EXPECT_FALSE(x.GetChpxAsBoolean(zqciColor));
  EXPECT_EQ(x.GetChpxAsInteger(zqciColor), 0xABCDEF);
  EXPECT_EQ(x.GetChpxAsInteger(zqciUnderline), zqcuNone);
  // A size is a fractional property, so the integer reader returns 0 and not 10. The float reader
  // returns 0.0 for a boolean id likewise.
  EXPECT_EQ(x.GetChpxAsInteger(zqciSize), 0);
  EXPECT_EQ(x.GetChpxAsFloat(zqciSize), 10.0);
  EXPECT_EQ(x.GetChpxAsFloat(zqciBold), 0.0);
  EXPECT_EQ(x.GetChpxAsString(zqciFontName), u"Arial");
  EXPECT_EQ(x.GetChpxAsString(zqciEastAsia), u"");
}

TEST(CHPX, AssignFmtText) {
  struct Case {
    const char16_t* text;
    const char16_t* rest;
    std::vector<int32_t> ids;  // ids stored, in order
  };
  // Codes are taken only from the start of the text, and the rest is returned. An unknown code
  // such as \Q is skipped, an unclosed font name uses up the text and stores nothing, and a colour
  // with too few digits is still stored. A size takes two characters, so "\s00x" leaves "x".
  const Case cases[] = {
      {u"\\B\\s14\\F\"Arial\"Hello", u"Hello", {zqciBold, zqciSize, zqciFontName, zqciAscii, zqcihAnsi}},
      {u"\\b\\uWord", u"Word", {zqciBold, zqciUnderline}},
      {u"\\s00x", u"x", {zqciSize}},
      {u"\\CZZZZZZrest", u"rest", {zqciColor}},
      {u"a", u"a", {}},
      {u"\\B\\I", u"", {zqciBold, zqciItalic}},
      {u"\\F\"Unclosed name", u"", {}},
      {u"\\Q\\Bz", u"z", {zqciBold}},
      {u"\\", u"", {}},
      {u"\\C12", u"", {zqciColor}},
      {u"text\\B", u"text\\B", {}},
  };
  for (const Case& c : cases) {
    TZEQCHP m;
    TZEQCHPX x(&m);
    EXPECT_EQ(x.AssignFmtText(c.text), c.rest) << zeq::ToUtf8(c.text);
    // The ids are compared in the order stored, which also shows that one font code writes three
    // of them.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < x.Count(); ++i) ids.push_back(x.ItemAt(i).Id);
    EXPECT_EQ(ids, c.ids) << zeq::ToUtf8(c.text);
  }

  TZEQCHP m;
  TZEQCHPX x(&m);
  x.AssignFmtText(u"\\B\\s14\\F\"Arial\"Hello");
  EXPECT_TRUE(x.Bold());
  EXPECT_EQ(x.Size(), 14.0);
  EXPECT_EQ(x.FontName(), u"Arial");
  // Applied to the same list, so these codes must undo the earlier ones. The lower case letters
  // switch bold and underline off, size 00 is raised to 1, unreadable colour digits give 0, and
  // the "A" is left over as text.
  x.AssignFmtText(u"\\b\\u\\s00\\CzzzzzzA");
  EXPECT_FALSE(x.Bold());
  EXPECT_EQ(x.Underline(), zqcuNone);
  EXPECT_EQ(x.Size(), 1.0);
  EXPECT_EQ(x.Color(), 0u);
  // Unreadable size digits give 10, whereas the readable 00 above gave 1.
  x.AssignFmtText(u"\\sxx\\C00FF00");
  EXPECT_EQ(x.Size(), 10.0);
  EXPECT_EQ(x.Color(), 0x00FF00u);
}

TEST(CHPX, DebugList) {
  FakeSheet sheet;
  FakeStyle* style = sheet.Char(u"Strong", u"Strong Emphasis");
  TZEQCHPX x(&sheet.CHP);
  x.SetBold(true);
  x.SetColor(0xFF);
  x.SetUnderline(zqcuDashLong);
  x.SetColorHLinkHoover(255);
  x.SetSize(10.5);
  x.SetStyle(style);
  x.SetMisspelled(true);  // no line
  // Stores three ids, but only the font name gets a line in the list.
  x.SetFontName(u"Calibri");
  std::vector<std::u16string> lines;
  x.GetDebugList(lines, u"  ");
  const std::vector<std::u16string> want = {u"  Bold: True",   u"  Color: 000000FF",
                                            u"  Underline: Dash Long", u"  Hyperlink hoover color: 255",
                                            u"  Size: 10.5",   u"  Style: Strong Emphasis",
                                            u"  FontName: Calibri"};
  // Lines follow the order in which the properties were set. The style is shown by its name and
  // not by its id.
  EXPECT_EQ(lines, want);
  x.AddBorder();
  lines.clear();
  x.GetDebugList(lines, u"  ");
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"*** Border ***"), lines.end());  // no indent
}

}  // namespace
