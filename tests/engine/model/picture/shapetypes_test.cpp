// Shape paths, formulas, value lists, handles and the evaluator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/zeqcore.h"
#include "model/zeqgraphictypes.h"

namespace {

// Holds plain numbers copied out of the parsed path, so the defaulted equality can compare a whole
// path in one step. The formula flag is not kept: a reference @5 and a literal 5 look the same
// here, which is why references have a test of their own that reads the path directly.
struct PathItem {
  TZEQGrShapePathCommand Command;
  std::vector<std::pair<int32_t, int32_t>> Coords;
  bool operator==(const PathItem&) const = default;
};

// Flattens a parsed path by walking its commands and then the coordinate pairs of each. A command
// without pairs, such as close or end, gives an item with an empty list.
std::vector<PathItem> Parse(std::u16string_view AText, bool* AAnyFmla = nullptr) {
  TZEQGrShapePath path;
  path.SetAsString(AText);
  std::vector<PathItem> out;
  for (int32_t i = 0; i < path.Count(); ++i) {
    PathItem item{path.Items(i).Command(), {}};
    const TZEQGrShapePathCoords& c = path.Items(i).Coords();
    for (int32_t k = 0; k < c.Count(); ++k) {
      item.Coords.emplace_back(c.Items(k).X().Val, c.Items(k).Y().Val);
      if (AAnyFmla && (c.Items(k).X().IsFmla || c.Items(k).Y().IsFmla)) *AAnyFmla = true;
    }
    out.push_back(item);
  }
  return out;
}

// Evaluates the formula lines and gives the last result.
int32_t Eval(std::vector<std::u16string> ALines, std::vector<int32_t> AAdjust = {}, std::vector<int32_t> ADefaults = {},
             std::u16string_view ACoordSize = u"21600,21600") {
  // The store lives only as long as this call, so the result is returned as a plain number and no
  // pointer to the shape leaves the function.
  TZEQShapeTypes store;
  TZEQShapeType* t = store.Add(ALines);
  t->SetCoordSize(ACoordSize);
  // These go into the shape's own list, which is consulted when the caller's adjust list has no
  // usable value at an index.
  for (int32_t v : ADefaults) t->Adjust().Add(v);
  TZEQIntegerList adjust;
  for (int32_t v : AAdjust) adjust.Add(v);
  // An empty adjust list is passed as null, so cases that give no values exercise the path without
  // any list at all.
  t->Calc(AAdjust.empty() ? nullptr : &adjust);
  // ALines must hold at least one line, since the last formula is read by index. Earlier lines
  // only feed it through @n.
  return t->GetFormula(t->FormulaCount() - 1).Res;
}

}  // namespace

TEST(ShapePath, ParsesCommandsAndCoordinates) {
  using P = std::vector<PathItem>;
  // In the first row an omitted number reads as 0: "m," gives (0,0), "l,21600" gives (0,21600) and
  // "r21600," gives (21600,0). A command letter therefore ends a pair just as a comma would,
  // provided that the comma between x and y was seen.
  struct Case {
    std::u16string_view Text;
    P Want;
  } cases[] = {
      {u"m,l,21600r21600,l21600,xe",
       {{agspcMoveTo, {{0, 0}}}, {agspcLineTo, {{0, 21600}}}, {agspcRelMoveTo, {{21600, 0}}},
        {agspcLineTo, {{21600, 0}}}, {agspcClose, {}}, {agspcEnd, {}}}},
      {u"m0,0l10,10,20,20", {{agspcMoveTo, {{0, 0}}}, {agspcLineTo, {{10, 10}, {20, 20}}}}},
      {u"m5,7l9", {{agspcMoveTo, {{5, 7}}}, {agspcLineTo, {}}}},  // an x without a y is not stored
      {u"m1,2h", {{agspcMoveTo, {{1, 2}}}}},                       // trailing unknown letter dropped
      {u"c1,2,3,4,5,6t7,8v1,2,3,4,5,6", {{agspcCurveTo, {{1, 2}, {3, 4}, {5, 6}}}, {agspcRelLineTo, {{7, 8}}},
                                          {agspcRelCurveTo, {{1, 2}, {3, 4}, {5, 6}}}}},
      {u"ae1,2,3,4,5,6al1,2at1,2ar1,2wa1,2wr1,2",
       {{agspcAngleEllipseTo, {{1, 2}, {3, 4}, {5, 6}}}, {agspcAngleEllipse, {{1, 2}}}, {agspcArcTo, {{1, 2}}},
        {agspcArc, {{1, 2}}}, {agspcClockWiseArcTo, {{1, 2}}}, {agspcClockWiseArc, {{1, 2}}}}},
      // Names that share a character-code sum with a known pair.
      {u"qb1,2qx3,4qy5,6", {{agspcQuadraticBezier, {{1, 2}}}, {agspcEllipticalQudrantX, {{3, 4}}},
                            {agspcEllipticalQudrantY, {{5, 6}}}}},
      {u"bd1,2m3,4", {{agspcMoveTo, {{3, 4}}}}},  // "bd" (the sum of "ae") is no command
      {u"5,5m1,1", {{agspcMoveTo, {{1, 1}}}}},
      {u"nfnsm1,1", {{agspcNoFill, {}}, {agspcNoStroke, {}}, {agspcMoveTo, {{1, 1}}}}},
      {u"m -5 , 7 l 10 10 x e", {{agspcMoveTo, {{-5, 7}}}, {agspcLineTo, {{10, 10}}}, {agspcClose, {}}, {agspcEnd, {}}}},
      {u"m,,l1.5,zz", {{agspcMoveTo, {{0, 0}}}, {agspcLineTo, {{0, 0}}}}},
      {u"", {}},
      {u"m", {{agspcMoveTo, {}}}},
  };
  // The path text is added to the message because the cases share this one line, and a failure
  // would otherwise not tell which path it was.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Text), c.Want) << zeq::ToUtf8(c.Text);
}

TEST(ShapePath, FormulaReferencesAndText) {
  TZEQGrShapePath path;
  path.SetAsString(u"m@0@1l@2,@3e");
  ASSERT_EQ(path.Count(), 3);
  // Command i holds the single pair (@2i, @2i+1), so the loop expects 0 and 1 for the move, then 2
  // and 3 for the line. The first pair has no comma: "@" by itself starts a new value.
  for (int i = 0; i < 2; ++i) {
    const TZEQGrShapePathCoord& c = path.Items(i).Coords().Items(0);
    EXPECT_TRUE(c.X().IsFmla && c.Y().IsFmla);
    EXPECT_EQ(c.X().Val, 2 * i);
    EXPECT_EQ(c.Y().Val, 2 * i + 1);
  }
  // Writing puts the comma back between x and y, so the text is a normalised form and not the
  // input as it was typed.
  EXPECT_EQ(path.AsString(), u"m@0,@1l@2,@3e");
  TZEQGrShapePath copy;
  copy.Assign(path);
  EXPECT_EQ(copy.AsString(), path.AsString());
  // The path has three commands, so 3 is the first index out of range and must throw.
  EXPECT_THROW(path.Items(3), zeq::Exception);
}

TEST(ShapeFormula, ParsesOperationsAndArguments) {
  struct Case {
    std::u16string_view Line;
    TZEQShapeFmlaOp Op;
    // An empty initialiser here stands for a default value, which is what the parser must leave
    // for an argument that is absent or not recognised. In "mid  2 wide" the double space makes
    // the first argument empty, 2 becomes the second, and "wide" matches no name.
    TZEQShapeTypeVal V, P1, P2;
  } cases[] = {
      {u"sum #0 0 10800", asfoSum, {asfvAdjustment, 0}, {asfvConstant, 0}, {asfvConstant, 10800}},
      {u"prod @2 width height", asfoProd, {asfvFormula, 2}, {asfvWidth, 0}, {asfvHeight, 0}},
      {u"val xcenter", asfoVal, {asfvXCenter, 0}, {}, {}},
      {u"tan 10 20", asfoTan, {asfvConstant, 10}, {asfvConstant, 20}, {}},  // shares "val"'s sum
      {u"if pixelwidth emuheight2 hasstroke", asfoIf, {asfvPixelWidth, 0}, {asfvEmuHeight2, 0}, {asfvHasStroke, 0}},
      {u"sumangle #x @ -3", asfoSumAngle, {asfvAdjustment, 0}, {asfvFormula, 0}, {asfvConstant, -3}},
      {u"Sum 1", asfoUnknown, {asfvConstant, 1}, {}, {}},
      {u"vam 1", asfoUnknown, {asfvConstant, 1}, {}, {}},  // the sum of "val" but no name
      {u"mid  2 wide", asfoMid, {}, {asfvConstant, 2}, {}},
      {u"", asfoUnknown, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Line));
    // Parsing alone is tested. An index that is missing or unreadable, as in "@" or "#x", becomes
    // 0, while the operation name has to match in case: "Sum" is unknown although its argument is
    // still read.
    TZEQShapeTypeFormula f = ZEQParseShapeFormula(c.Line);
    EXPECT_EQ(f.Op, c.Op);
    EXPECT_EQ(f.v, c.V);
    EXPECT_EQ(f.P1, c.P1);
    EXPECT_EQ(f.P2, c.P2);
    // The result stays 0 until the formula is calculated.
    EXPECT_EQ(f.Res, 0);
  }
}

TEST(ShapeFormula, Evaluates) {
  // The limits serve the overflow rows. For example 2147483647 x 4 is 2^33 - 4, whose low 32 bits
  // read as -4, whereas mod stops at the maximum instead of wrapping.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* Name;
    // Angles are given in 1/65536 of a degree: 1966080 / 65536 is 30 degrees, so "sin 100 1966080"
    // gives 100 x 0.5 = 50. For sumangle the last two arguments are whole degrees: 1 + 2 x 65536 -
    // 1 x 65536 = 65537.
    std::vector<std::u16string> Lines;
    // An adjust value is sought in the caller's list, then in the type's defaults, and at last
    // taken as half the coordinate width, 21600 / 2 = 10800. The value 0x70000000 in the caller's
    // list counts as not given and leads on to the default.
    std::vector<int32_t> Adjust, Defaults;
    // Fractions are cut towards zero: 10 x 2 / 3 gives 6, and the middle of -3 and 0 gives -1.
    int32_t Want;
  } cases[] = {
      {"sum", {u"sum #0 0 10800"}, {5400}, {}, -5400},
      {"prod", {u"prod #0 2 3"}, {10}, {}, 6},
      {"adjust missing", {u"val #1"}, {5400}, {}, 10800},
      {"adjust marker, type default", {u"val #1"}, {5400, 0x70000000}, {1, 2}, 2},
      {"adjust missing, type default", {u"val #1"}, {5400}, {1, 2}, 2},
      {"no adjust values", {u"val #0"}, {}, {}, 10800},
      {"negative adjust", {u"val #-1"}, {5}, {}, 10800},
      {"earlier result", {u"val 7", u"sum @0 width 1"}, {}, {}, 21606},
      {"later result is the previous", {u"val @1", u"val 3"}, {}, {}, 3},
      {"mid", {u"mid -3 0"}, {}, {}, -1},
      {"abs", {u"abs -4"}, {}, {}, 4},
      {"min max", {u"min 3 -2", u"max @0 9"}, {}, {}, 9},
      {"if", {u"if 0 1 2"}, {}, {}, 2},
      {"mod", {u"mod 3 4 0"}, {}, {}, 5},
      {"atan2", {u"atan2 1 1"}, {}, {}, 45 * 65536},
      {"sin", {u"sin 100 1966080"}, {}, {}, 50},
      {"cos", {u"cos 100 3932160"}, {}, {}, 50},
      {"tan", {u"tan 100 2949120"}, {}, {}, 100},
      {"cosatan2", {u"cosatan2 100 1 0"}, {}, {}, 100},
      {"sinatan2", {u"sinatan2 100 0 1"}, {}, {}, 100},
      {"sqrt", {u"sqrt 17"}, {}, {}, 4},
      {"sumangle", {u"sumangle 1 2 1"}, {}, {}, 65537},
      {"ellipse", {u"ellipse 0 10 7"}, {}, {}, 7},
      // Defined for every input.
      {"prod by zero", {u"prod 5 6 0"}, {}, {}, 0},
      {"ellipse by zero", {u"ellipse 1 0 5"}, {}, {}, 0},
      {"ellipse outside", {u"ellipse 20 10 5"}, {}, {}, 0},
      {"sqrt negative", {u"sqrt -4"}, {}, {}, 0},
      {"sum wraps", {u"sum 2147483647 1 0"}, {}, {}, kMin},
      {"abs of min", {u"abs -2147483648"}, {}, {}, kMin},
      {"sumangle wraps", {u"sumangle 0 32768 0"}, {}, {}, kMin},
      {"prod wraps", {u"prod 2147483647 4 1"}, {}, {}, -4},
      {"mod saturates", {u"mod 2147483647 2147483647 0"}, {}, {}, kMax},
      {"tan at 90 degrees", {u"tan 1 5898240"}, {}, {}, zeq::Round32(std::tan(M_PI / 2))},
      {"unknown op", {u"foo 1 2"}, {}, {}, 0},
      {"xcenter", {u"val xcenter"}, {}, {}, 10800},
      {"unknown argument", {u"sum 5 pixelwidth 0"}, {}, {}, 5},
      {"formula out of range", {u"val @99"}, {}, {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.Lines, c.Adjust, c.Defaults), c.Want) << c.Name;
  // Without a coordinate size VML's 1000 x 1000 holds.
  EXPECT_EQ(Eval({u"val width"}, {}, {}, u""), 1000);
  // The fallback for a missing adjust value follows the width in use, so it is 500 here and not a
  // fixed 10800.
  EXPECT_EQ(Eval({u"val #0"}, {}, {}, u""), 500);
}

TEST(ShapeValues, ValueListsAndCoordSize) {
  TZEQShapeTypeValList list;
  list.SetAsString(u"@1,@2;@3,@4");
  // The semicolon is stored as an item of its own, so four references make five items and the last
  // one sits at index 4.
  ASSERT_EQ(list.Count(), 5);
  const TZEQShapeFmlaVal want[] = {asfvFormula, asfvFormula, asfvSeparator, asfvFormula, asfvFormula};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Items(i).Type_, want[i]) << i;
  EXPECT_EQ(list.Items(4).Val, 4);
  // Names are recognised in mixed case but written in lower case. An empty item stays empty, while
  // the unknown "x" is turned into the number 0.
  list.SetAsString(u"center,topLeft,bottomRight,#2,,x,7");
  EXPECT_EQ(list.AsString(), u"center,topleft,bottomright,#2,,0,7");
  // Setting text replaces the former list, and empty text leaves no items, not one empty item.
  list.SetAsString(u"");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.Items(0), zeq::Exception);

  TZEQShapeTypes store;
  TZEQShapeType* t = store.Add();
  struct Case {
    std::u16string_view Text;
    int32_t W, H;
  } sizes[] = {{u"21600,21600", 21600, 21600}, {u"", 0, 0}, {u"100", 100, 0}, {u"a,5", 0, 5}};
  // One shape takes the sizes in turn, so each text must overwrite both numbers: "a,5" has to
  // bring the width of 100 from the row before back to 0.
  for (const Case& c : sizes) {
    t->SetCoordSize(c.Text);
    EXPECT_EQ(t->CoordsWidth(), c.W);
    EXPECT_EQ(t->CoordsHeight(), c.H);
  }
  EXPECT_EQ(t->CoordSize(), u"0,5");
}

TEST(ShapeTypes, StoreCopiesAndTextBox) {
  TZEQShapeTypes store;
  // With the default adjust value 30 set below, @0 is 30 + 0 - 10 = 20 and @1 is 20 x 2 / 1 = 40.
  std::vector<std::u16string> lines = {u"sum #0 0 10", u"prod @0 2 1"};
  TZEQShapeType* t = store.Add(lines);
  t->SetId(u"_x0000_t202");
  t->SetCoordSize(u"21600,21600");
  t->Path().SetAsString(u"m,l,21600e");
  t->Adjust().Add(30);
  t->TextBoxRect().SetAsString(u"0,0,@1,10800");
  t->Handles().Add();
  // Raises the use count of the source, so that the zero count of the copy further down shows that
  // uses are not copied.
  t->Use();
  EXPECT_EQ(store.CurrShape(), t);
  EXPECT_EQ(store.Find(u"_x0000_t202"), t);
  // Ids are compared with case.
  EXPECT_EQ(store.Find(u"_X0000_t202"), nullptr);
  EXPECT_THROW(t->GetFormula(2), zeq::Exception);

  double x1, y1, x2, y2;
  // The rectangle comes back as fractions of the coordinate size: @1 gives 40 / 21600 and 10800 /
  // 21600 gives 0.5.
  ASSERT_TRUE(t->CalcTextBox(nullptr, x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x2, 40.0 / 21600);
  EXPECT_DOUBLE_EQ(y2, 0.5);

  TZEQShapeTypes other;
  // The other store makes its own shape with the id, path, formulas, adjust values and text box,
  // but without the handles. A second call finds that shape by its id and adds nothing.
  TZEQShapeType* copy = other.AddIfNotHas(*t);
  EXPECT_NE(copy, t);
  EXPECT_EQ(copy->Id(), t->Id());
  EXPECT_EQ(copy->Path().AsString(), u"m0,0l0,21600e");
  EXPECT_EQ(copy->FormulaCount(), 2);
  EXPECT_EQ(copy->Adjust().AsString(), u"30");
  EXPECT_EQ(copy->TextBoxRect().Count(), 4);
  EXPECT_EQ(copy->Handles().Count(), 0);
  EXPECT_EQ(copy->RefCount(), 0);
  EXPECT_EQ(other.AddIfNotHas(*t), copy);
  EXPECT_EQ(other.Count(), 1);

  TZEQShapeType* box = store.AddIfNotHasTextBox();
  EXPECT_EQ(store.AddIfNotHasTextBox(), box);
  EXPECT_EQ(box->Id(), u"ZEQ_TEXTBOX_ID_DCBA");
  EXPECT_EQ(box->Path().Count(), 6);
  EXPECT_EQ(box->RefCount(), 0);
  // The four variables still hold the earlier rectangle, so the zero sum shows that a failed call
  // resets them too.
  EXPECT_FALSE(box->CalcTextBox(nullptr, x1, y1, x2, y2));
  EXPECT_EQ(x1 + y1 + x2 + y2, 0);
}

TEST(ShapeHandles, TextFormsAndPixelPositions) {
  TZEQShapeTypes store;
  std::vector<std::u16string> lines = {u"val #0", u"sum @0 0 100"};
  TZEQShapeType* t = store.Add(lines);
  t->SetCoordSize(u"21600,21600");
  TZEQGraphicHandle* h = t->Handles().Add();
  EXPECT_EQ(h->StrMap(), u"0,1000");
  h->SetStrPosition(u"#0,center");
  EXPECT_EQ(h->StrPosition(), u"#0,center");
  // An adjust index is given only for a part written as #n. "center" is no such reference, so the
  // vertical index is -1.
  EXPECT_EQ(h->AdjustX(), 0);
  EXPECT_EQ(h->AdjustY(), -1);
  // A range with one value has no upper end, which then reads as the largest 32-bit number.
  // Unknown names do the same: "x,y" becomes 0 for the lower end and the maximum for the upper.
  h->SetStrXRange(u"@1");
  EXPECT_EQ(h->StrXRange(), u"@1,2147483647");
  h->SetStrYRange(u"x,y");
  EXPECT_EQ(h->StrYRange(), u"0,2147483647");
  h->SetStrRadRange(u"");
  EXPECT_EQ(h->StrRadRange(), u"0,0");
  // The polar text is stored while the handle is not polar, but is read back as empty until the
  // flag is set.
  h->SetStrPolar(u"10800,5");
  EXPECT_EQ(h->StrPolar(), u"");
  h->SetPolar(true);
  EXPECT_EQ(h->StrPolar(), u"10800,5");
  h->SetPolar(false);
  h->SetStrMap(u"5,x");
  EXPECT_EQ(h->StrMap(), u"5,0");

  TZEQIntegerList adjust;
  adjust.Add(5400);
  // With false as first argument both the drag position and the origin are set. The vertical part
  // is "center", so it is half of the 100 pixel height.
  t->Handles().Calc(false, &adjust, 200, 100);
  EXPECT_EQ(h->DragX(), 50);  // 5400 / 21600 x 200
  EXPECT_EQ(h->DragY(), 50);
  EXPECT_EQ(h->OrigX(), 50);
  adjust.SetItems(0, 10800);
  t->Handles().Calc(true, &adjust, 200, 100);
  EXPECT_EQ(h->DragX(), 100);
  EXPECT_EQ(h->OrigX(), 50);  // dragging keeps the origin
  // Clamped to [result of @1, max]; @1 = 10700 after the last Calc.
  EXPECT_EQ(h->CalcAdjustX(10, 200, 21600), 10700);
  EXPECT_EQ(h->CalcAdjustX(190, 200, 21600), 20520);
  EXPECT_EQ(h->CalcAdjustX(5, 0, 21600), 10700);  // no pixel width: 0, then clamped
  // -50 pixels would be -10800, and the vertical range starts at 0.
  EXPECT_EQ(h->CalcAdjustY(-50, 100, 21600), 0);
}
