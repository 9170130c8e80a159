/*
 * Checks how inline CSS style strings turn into stored property items, and what the typed getters
 * read back from those items. One table pairs a style with a getter and an expected number, a
 * second one lists the raw items in storage order, and two smaller tests cover error texts, the
 * dump, updates and unit conversion. Getters return double so that lengths, enum values, colours
 * and percentages can share one table and one comparison. The first table's styles are parsed
 * twice, by a TZqCSSParser with an error list and by ParseInlineStyle, and both must hold the same
 * number of items.
 */
#include "xml/zeqcssparse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/zeqcore.h"

namespace {

using Getter = std::function<double(const TZqCSSProperties&)>;

// Converts without any reference size, so a relative value comes back as its bare number:
// "width:50%" is expected as 50, the same as 50pt would give. kWidthUnit is there to tell such
// cases apart.
double Points(TZqCSSPropSize ASize) { return CssValueToPoints(ASize); }

const Getter kWidth = [](const TZqCSSProperties& p) { return Points(p.Width()); };
const Getter kHeight = [](const TZqCSSProperties& p) { return Points(p.Height()); };
const Getter kMarginLeft = [](const TZqCSSProperties& p) { return Points(p.MarginLeft()); };
const Getter kMarginTop = [](const TZqCSSProperties& p) { return Points(p.MarginTop()); };
const Getter kMarginRight = [](const TZqCSSProperties& p) { return Points(p.MarginRight()); };
const Getter kMarginBottom = [](const TZqCSSProperties& p) { return Points(p.MarginBottom()); };
// Reads the unit as stored, before conversion: for "width:1in" this gives zqcuIN while kWidth
// gives 72.
const Getter kWidthUnit = [](const TZqCSSProperties& p) { return double(p.Width().Unit_); };
const Getter kZIndex = [](const TZqCSSProperties& p) { return double(p.ZIndex()); };
// The cases expect a whole number although the type is double: -90.4 reads as -90, and text that
// is no number reads as 0 without an error.
const Getter kRotation = [](const TZqCSSProperties& p) { return p.MsoRotation(); };
// The percent getters give a fraction, with the written number counted in thousandths: 400 is
// expected as 0.4, 1000 as 1 and -250 as -0.25.
const Getter kWidthPercent = [](const TZqCSSProperties& p) { return p.MsoWidthPercent(); };
const Getter kHeightPercent = [](const TZqCSSProperties& p) { return p.MsoHeightPercent(); };
const Getter kLeftPercent = [](const TZqCSSProperties& p) { return p.MsoLeftPercent(); };
// Enum values are whole numbers, so two different ones are at least 1 apart and the 1e-9 tolerance
// of the comparison cannot confuse them. A style without the property is expected to read
// zqcvNONE.
const Getter kPosition = [](const TZqCSSProperties& p) { return double(p.Position()); };
const Getter kHorizontal = [](const TZqCSSProperties& p) { return double(p.MsoPositionHorizontal()); };
const Getter kHorizontalRel = [](const TZqCSSProperties& p) { return double(p.MsoPositionHorizontalRelative()); };
const Getter kVertical = [](const TZqCSSProperties& p) { return double(p.MsoPositionVertical()); };
const Getter kVerticalRel = [](const TZqCSSProperties& p) { return double(p.MsoPositionVerticalRelative()); };
const Getter kWidthRel = [](const TZqCSSProperties& p) { return double(p.MsoWidthRelative()); };
const Getter kWrap = [](const TZqCSSProperties& p) { return double(p.MsoWrapStyle()); };
const Getter kAnchor = [](const TZqCSSProperties& p) { return double(p.VTextAnchor()); };
// Uses Find because a colour that fails to parse leaves no colour item to read. The result -1
// covers both a missing item and one of another kind, such as the keyword none stored for
// "transparent". It cannot clash with the expected colours, which are non-negative 0xRRGGBB
// numbers.
const Getter kColor = [](const TZqCSSProperties& p) {
  const TZqCSSPropValue* v = p.Find(zqcpCOLOR);
  return v && v->ValUnit == zqcvCOLOR ? double(v->ValInt) : -1.0;
};

// One row asks for one number, so a style with several properties appears in several rows. Style
// is a view and must point at text that outlives the row, which the literals and constexpr strings
// here do.
struct TStyleCase {
  std::u16string_view Style;
  Getter Get;
  double Expected;
  // The flag belongs to the whole style, not to the property being read: the kWordStyle rows
  // expect true even where the value looked up parses well.
  bool Error;  // whether the parser reports an error
};

// As Word writes the style of a floating text box. Its "mso-width-percent:0"
// is a zero, which the percent rows do not take: reported, and it reads 0.
constexpr std::u16string_view kWordStyle =
    u"position:absolute;margin-left:0;margin-top:0;width:415.3pt;height:100.5pt;z-index:251660289;"
    u"visibility:visible;mso-wrap-style:square;mso-width-percent:0;mso-height-percent:200;"
    u"mso-position-horizontal:center;mso-position-horizontal-relative:margin;mso-position-vertical:absolute;"
    u"mso-position-vertical-relative:text;mso-width-relative:margin;mso-height-relative:margin;"
    u"v-text-anchor:middle-center";

// A style with no faulty declaration, the counterpart of kWordStyle. Six rows read the same
// string, so a declaration that disturbed its neighbour would show in another row.
constexpr std::u16string_view kBoxStyle =
    u"position:absolute;margin-left:10pt;margin-top:5.5pt;width:100pt;height:50pt;z-index:7";

// Lengths are expected in points: 25.4mm is one inch, so 72, and 3pc is 3 * 12 = 36. Margin values
// fill top, right, bottom and left in that order, so "1pt 2pt" leaves the bottom at 0, and a fifth
// value is reported while the first four stay. In rgb(), 50% of 255 is 127.5 and is expected as
// 0x80.
TEST(InlineCss, GettersFromStyleStrings) {
  const TStyleCase cases[] = {
      {kBoxStyle, kPosition, zqcvABSOLUTE, false},
      {kBoxStyle, kMarginLeft, 10, false},
      {kBoxStyle, kMarginTop, 5.5, false},
      {kBoxStyle, kWidth, 100, false},
      {kBoxStyle, kHeight, 50, false},
      {kBoxStyle, kZIndex, 7, false},
      {u"width:1in", kWidth, 72, false},
      {u"width:2cm", kWidth, 2 / 2.54 * 72, false},
      {u"width:25.4mm", kWidth, 72, false},
      {u"width:3pc", kWidth, 36, false},
      {u"width:2ex", kWidth, 4, false},
      {u"width:12px", kWidth, 12, false},
      {u"width:50%", kWidth, 50, false},
      {u"width:50%", kWidthUnit, zqcuPercent, false},
      {u"width:1in", kWidthUnit, zqcuIN, false},
      {u"width:auto", kWidth, 0, false},
      {u"width:0", kWidth, 0, false},
      {u"width:.5in", kWidth, 36, false},
      {u"WIDTH : 10pt !important ;", kWidth, 10, false},
      {u"width:10pt!IMPORTANT", kWidth, 10, false},
      {u"width:1in;width:2in", kWidth, 72, false},  // the first item counts
      {u"width:bogus", kWidth, 0, true},
      {u"-moz-column-count:2;foo:bar;:1pt;width:;width:1pt", kWidth, 1, false},
      // Integers above 2^24 keep every digit.
      {u"z-index:16777217", kZIndex, 16777217, false},
      {u"z-index:-251659265", kZIndex, -251659265, false},
      {u"z-index:auto", kZIndex, 0, true},
      {u"z-index:1e3", kZIndex, 0, true},
      {u"rotation:45", kRotation, 45, false},
      {u"rotation:-90.4", kRotation, -90, false},
      {u"rotation:abc", kRotation, 0, false},
      {u"mso-width-percent:400", kWidthPercent, 0.4, false},
      {u"mso-height-percent:1000", kHeightPercent, 1, false},
      {u"mso-left-percent:-250", kLeftPercent, -0.25, false},
      {u"color:#f00", kColor, 0xFF0000, false},
      {u"color:#1A2b3C", kColor, 0x1A2B3C, false},
      {u"color:#xyz", kColor, -1, true},
      {u"color:rgb(0,128,255)", kColor, 0x0080FF, false},
      {u"color:rgb( 0 , 50% , 100% )", kColor, 0x0080FF, false},
      {u"color:rgba(255,0,0,0.5)", kColor, 0xFF0000, false},
      {u"color:rgb(0,300%,0)", kColor, -1, true},
      {u"color:rgb(256,0,0)", kColor, -1, true},
      {u"color:rgb(0,0)", kColor, -1, true},
      {u"color:Navy", kColor, 0x000080, false},
      {u"margin:1pt 2pt", kMarginTop, 1, false},
      {u"margin:1pt 2pt", kMarginRight, 2, false},
      {u"margin:1pt 2pt", kMarginBottom, 0, false},
      {u"margin:1pt  2pt 3pt 4in", kMarginLeft, 288, false},
      {u"margin:1pt 2pt 3pt 4pt 5pt", kMarginBottom, 3, true},
      {u"margin:auto red", kMarginTop, 0, true},
      {kWordStyle, kWidth, 415.3, true},
      {kWordStyle, kHeight, 100.5, true},
      {kWordStyle, kMarginLeft, 0, true},
      {kWordStyle, kZIndex, 251660289, true},
      {kWordStyle, kWrap, zqcvSQUARE, true},
      {kWordStyle, kWidthPercent, 0, true},
      {kWordStyle, kHeightPercent, 0.2, true},
      {kWordStyle, kHorizontal, zqcvCENTER, true},
      {kWordStyle, kHorizontalRel, zqcvMargin, true},
      {kWordStyle, kVertical, zqcvABSOLUTE, true},
      {kWordStyle, kVerticalRel, zqcvTEXT, true},
      {kWordStyle, kWidthRel, zqcvMargin, true},
      {kWordStyle, kAnchor, zqcvMiddleCenter, true},
      {kWordStyle, kPosition, zqcvABSOLUTE, true},
      {u"mso-position-horizontal:inside", kHorizontal, zqcvNONE, true},
      {u"", kPosition, zqcvNONE, false},
  };
  for (const TStyleCase& c : cases) {
    // Declared before the parser, so it is destroyed after it and the pointer handed over below
    // stays valid for the parser's whole life.
    std::vector<std::u16string> errors;
    TZqCSSParser parser;
    // Has to come before ParseInline, since the errors are collected while parsing.
    parser.SetErrorList(&errors);
    parser.ParseInline(c.Style);
    // An assertion rather than an expectation, because the next line dereferences the pointer. It
    // holds for the empty style as well, which still yields a selector.
    ASSERT_NE(parser.CurrentSelector(), nullptr);
    const TZqCSSProperties& props = parser.CurrentSelector()->Props();
    EXPECT_NEAR(c.Get(props), c.Expected, 1e-9) << zeq::ToUtf8(c.Style);
    EXPECT_EQ(parser.Error(), c.Error) << zeq::ToUtf8(c.Style);
    // The flag and the list must agree: an error that sets one without the other fails here or on
    // the check above.
    EXPECT_EQ(errors.empty(), !c.Error) << zeq::ToUtf8(c.Style);
    // The public entry gives the same items and never nil.
    auto selector = ParseInlineStyle(c.Style);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->Name(), u"inline");
    // Compares the counts alone; the content and order of the items are covered by StoredItems.
    EXPECT_EQ(selector->Props().Count(), props.Count());
  }
}

// Looks at the raw list behind the getters. Margin, border and font put a header item first, then
// one item per part, and header and parts carry the shorthand in MultiId. A plain property has
// zqcpNONE there, and so do both items that "background" gives.
TEST(InlineCss, StoredItems) {
  // The expected fields of one stored value. Number is compared with what Number() returns,
  // whatever the type: 12 for the length 12pt, 0x0000FF for the colour #00f.
  struct TItem {
    TZqCSSProp Multi, Prop;
    TZqCSSValType Type;
    TZqCSSValue Unit;
    TZqCSSUnit SubUnit;
    double Number;
    std::u16string_view Text;
  };
  // Some input leaves no item or a changed one. The "/14pt" of the font shorthand is not stored,
  // its weight 700 becomes zqcvBOLD, and its family list loses the space after the comma, while
  // "font-family" keeps the text as written. In the last row clip and orphans store nothing, so
  // four declarations give two items.
  struct {
    std::u16string_view Style;
    std::vector<TItem> Items;
  } cases[] = {
      {u"margin:1pt 2pt",
       {{zqcpMARGIN, zqcpMARGIN, acvtInteger, zqcvDEFAULTVAL, zqcuNone, 0, u""},
        {zqcpMARGIN, zqcpMARGIN_TOP, acvtFloat, zqcvLENGTH, zqcuPT, 1, u""},
        {zqcpMARGIN, zqcpMARGIN_RIGHT, acvtFloat, zqcvLENGTH, zqcuPT, 2, u""}}},
      // "transparent" paints nothing: no colour item, the keyword none.
      {u"background-color:transparent;color:TRANSPARENT",
       {{zqcpNONE, zqcpBACKGROUND_COLOR, acvtInteger, zqcvNONE, zqcuNone, 0, u""},
        {zqcpNONE, zqcpCOLOR, acvtInteger, zqcvNONE, zqcuNone, 0, u""}}},
      {u"border:thin solid #00f",
       {{zqcpBORDER, zqcpBORDER, acvtInteger, zqcvDEFAULTVAL, zqcuNone, 0, u""},
        {zqcpBORDER, zqcpBORDER_ALL_WIDTH_1, acvtInteger, zqcvTHIN, zqcuNone, 0, u""},
        {zqcpBORDER, zqcpBORDER_ALL_STYLE_1, acvtInteger, zqcvSOLID, zqcuNone, 0, u""},
        {zqcpBORDER, zqcpBORDER_ALL_COLOR_1, acvtInteger, zqcvCOLOR, zqcuNone, 0x0000FF, u""}}},
      {u"font-family:'Times New Roman';content:\"a b\";background-image:URL(pic.png)",
       {{zqcpNONE, zqcpFONT_FAMILY, acvtString, zqcvDEFAULTVAL, zqcuNone, 0, u"Times New Roman"},
        {zqcpNONE, zqcpCONTENT, acvtString, zqcvDEFAULTVAL, zqcuNone, 0, u"a b"},
        {zqcpNONE, zqcpBACKGROUND_IMAGE, acvtString, zqcvDEFAULTVAL, zqcuNone, 0, u"pic.png"}}},
      {u"font-family:Arial, \"Sim Sun\"",
       {{zqcpNONE, zqcpFONT_FAMILY, acvtStrings, zqcvDEFAULTVAL, zqcuNone, 0, u"Arial, \"Sim Sun\""}}},
      {u"font:italic bold 12pt/14pt Arial, sans-serif",
       {{zqcpFONT, zqcpFONT, acvtInteger, zqcvINHERIT, zqcuNone, 0, u""},
        {zqcpFONT, zqcpFONT_STYLE, acvtInteger, zqcvITALIC, zqcuNone, 0, u""},
        {zqcpFONT, zqcpFONT_WEIGHT, acvtInteger, zqcvBOLD, zqcuNone, 0, u""},
        {zqcpFONT, zqcpFONT_SIZE, acvtFloat, zqcvLENGTH, zqcuPT, 12, u""},
        {zqcpFONT, zqcpFONT_FAMILY, acvtStrings, zqcvDEFAULTVAL, zqcuNone, 0, u"Arial,sans-serif"}}},
      {u"font:700 10pt Verdana",
       {{zqcpFONT, zqcpFONT, acvtInteger, zqcvINHERIT, zqcuNone, 0, u""},
        {zqcpFONT, zqcpFONT_WEIGHT, acvtInteger, zqcvBOLD, zqcuNone, 0, u""},
        {zqcpFONT, zqcpFONT_SIZE, acvtFloat, zqcvLENGTH, zqcuPT, 10, u""},
        {zqcpFONT, zqcpFONT_FAMILY, acvtString, zqcvDEFAULTVAL, zqcuNone, 0, u"Verdana"}}},
      {u"background:red url(x.png) repeat",
       {{zqcpNONE, zqcpBACKGROUND_COLOR, acvtInteger, zqcvCOLOR, zqcuNone, 0xFF0000, u""},
        {zqcpNONE, zqcpBACKGROUND, acvtString, zqcvDEFAULTVAL, zqcuNone, 0, u""}}},
      {u"line-height:1.5;letter-spacing:zero;clip:rect(1px 2px);orphans:2",
       {{zqcpNONE, zqcpLINE_HEIGHT, acvtFloat, zqcvDEFAULTVAL, zqcuNone, 1.5, u""},
        {zqcpNONE, zqcpLETTER_SPACING, acvtInteger, zqcvDEFAULTVAL, zqcuNone, 0, u""}}},
  };
  for (const auto& c : cases) {
    auto selector = ParseInlineStyle(c.Style);
    const TZqCSSProperties& props = selector->Props();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists and
    // would read past the end of the shorter one.
    ASSERT_EQ(size_t(props.Count()), c.Items.size()) << zeq::ToUtf8(c.Style);
    for (size_t i = 0; i < c.Items.size(); ++i) {
      const TZqCSSPropValue& got = props.Items(int32_t(i));
      const TItem& want = c.Items[i];
      // Adds the style and the item index to any failure of the checks below, which would
      // otherwise show bare enum numbers.
      SCOPED_TRACE(zeq::ToUtf8(c.Style) + " item " + std::to_string(i));
      EXPECT_EQ(got.MultiId, want.Multi);
      EXPECT_EQ(got.PropId, want.Prop);
      EXPECT_EQ(got.ValType, want.Type);
      EXPECT_EQ(got.ValUnit, want.Unit);
      EXPECT_EQ(got.SubUnit, want.SubUnit);
      EXPECT_DOUBLE_EQ(got.Number(), want.Number);
      EXPECT_EQ(got.ValStr, want.Text);
    }
  }
}

TEST(InlineCss, ErrorTextsAndDump) {
  std::vector<std::u16string> errors;
  TZqCSSParser parser;
  parser.SetErrorList(&errors);
  parser.ParseInline(u"z-index:auto;padding:1pt 2pt 3pt 4pt 5pt;width:2pt");
  // Stops here unless both entries exist, since they are indexed next. The valid width adds no
  // error.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], u"Unknown value auto for property z-index");
  EXPECT_EQ(errors[1], u"Multi prop padding has missmatch value 5pt");
  // Resets the error flag but leaves the parsed items alone, as the dump below still lists them.
  parser.ClearError();
  EXPECT_FALSE(parser.Error());
  std::vector<std::u16string> lines;
  parser.CurrentSelector()->Props().DEBUG_Dump(1, lines);
  // Six lines: the padding header, its four sides and the width. The rejected z-index value and
  // the fifth padding value leave no item.
  ASSERT_EQ(lines.size(), 6u);
  // The dump prints enum values as numbers, so the expected text is built from the constants and
  // follows them if they are renumbered.
  EXPECT_EQ(lines.back(), u"  Id: width  Unit: " + zeq::FormatInt(zqcvLENGTH) + u"  SubUnit: " +
                              zeq::FormatInt(zqcuPT) + u"  Float: 2");
}

// An update adds the property when it is absent and overwrites it otherwise: after 5 and then 9
// the list still holds one item.
TEST(InlineCss, UpdateAndPointsWithReference) {
  TZqCSSProperties props;
  props.UpdateInt(zqcpZ_INDEX, 5);
  EXPECT_EQ(props.ZIndex(), 5);
  props.UpdateInt(zqcpZ_INDEX, 9);
  EXPECT_EQ(props.ZIndex(), 9);
  EXPECT_EQ(props.Count(), 1);
  props.UpdateFloat(zqcpWIDTH, 2.5);
  EXPECT_DOUBLE_EQ(props.Width().Value, 2.5);
  // With 96 pixels to the inch, 48px is 48 * 72 / 96 = 36 points. The next check uses the 12 as
  // the em size, so 2em is 24.
  EXPECT_DOUBLE_EQ(CssLengthToPoints(zqcuPX, 96, 12, 48), 36);
  EXPECT_DOUBLE_EQ(CssLengthToPoints(zqcuEM, 96, 12, 2), 24);
  // With no em size to multiply by, the number passes through unchanged.
  EXPECT_DOUBLE_EQ(CssValueToPoints({zqcuEM, 2}), 2);
}

}  // namespace
