// Graphic objects: defaults, setters, copying and use counts.
#include <gtest/gtest.h>

#include <cmath>

#include "base/zeqcore.h"
#include "model/zeqgraphics.h"
#include "picture_fixtures.h"

using namespace picture_test;

TEST(GraphicObj, Defaults) {
  TZEQGraphicRectangle box;
  EXPECT_EQ(box.Width(), 150);
  EXPECT_EQ(box.Height(), 100);
  EXPECT_EQ(box.FWrap, agowInFront);
  EXPECT_EQ(box.FHorizPosType, agoptAbsolute);
  EXPECT_EQ(box.FHorizPosRel, agohprColumn);
  EXPECT_EQ(box.FVertPosRel, agovprParagraph);
  EXPECT_EQ(box.FOMargLeft, 9);
  EXPECT_EQ(box.FOMargRight, 9);
  EXPECT_EQ(box.FOMargTop, 0);
  // The outer margins count: 9 + 150 + 9 = 168.
  EXPECT_EQ(box.TotWidth(), 168);
  EXPECT_TRUE(box.FStroked);
  EXPECT_EQ(box.FStrokeWeight, 0.75);
  EXPECT_EQ(box.FFillColor, 0xFFFFFF);
  EXPECT_EQ(box.Type_(), agtRectangle);
  // Valid indexes run from 0 to 12, so asking for 13 throws.
  EXPECT_EQ(box.EditPointCount(), 13);
  EXPECT_EQ(box.GetEditPoint(0), agepRotate);
  EXPECT_THROW(box.GetEditPoint(13), zeq::Exception);
  // The rotated box was computed by the rotatable constructor.
  EXPECT_DOUBLE_EQ(box.RotWidth(), 150);
  EXPECT_DOUBLE_EQ(box.RotHeight(), 100);
  TZEQGraphicLine line;
  EXPECT_EQ(line.EditPointCount(), 0);
  // Ids come from one sequence across object types. No other object may be made between box and
  // line, or the difference is no longer 1.
  EXPECT_EQ(line.Id(), box.Id() + 1);
  // Setting a fixed width drops the percentage, so the two never compete.
  box.FPercentWidth = 0.5;
  box.SetWidth(20);
  EXPECT_EQ(box.FPercentWidth, 0);
  box.SetRawHeight(0);
  EXPECT_FALSE(box.Valid());
}

TEST(GraphicObj, UpdateAdjust) {
  TZEQGraphicObj obj;
  TZEQIntegerList start;
  start.SetAsString(u"1,2,3,4");
  obj.AddAdjust(start);
  // An empty field stores the missing marker in its slot, and slots past the end of the text keep
  // their old value, here the 4. Longer text grows the list instead.
  obj.UpdateAdjust(u"5400,,100");
  EXPECT_EQ(obj.Adjust()->Items(), (std::vector<int32_t>{5400, ZEQMissingInteger, 100, 4}));
  obj.UpdateAdjust(u"1,2,3,4,5,6");
  EXPECT_EQ(obj.Adjust()->Count(), 6);
  TZEQGraphicObj fresh;
  // The list does not exist until the first adjustment, so readers must expect nullptr.
  EXPECT_EQ(fresh.Adjust(), nullptr);
  fresh.UpdateAdjust(u"7");
  EXPECT_EQ(fresh.Adjust()->AsString(), u"7");
}

TEST(GraphicObj, RotatedBoundingBox) {
  TZEQGraphicRotate square;
  square.SetWidth(100);
  square.SetHeight(100);
  // Angles are in radians. At 45 degrees each side of the bounding box is 100 * 0.7071 twice,
  // about 141.4, and the offset is half of the growth, about 20.7.
  square.SetAngle(M_PI / 4);
  EXPECT_NEAR(square.RotWidth(), 100 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(square.RotHeight(), 100 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(square.RotXOffs(), 50 * std::sqrt(2.0) - 50, 1e-9);
  // A quarter turn swaps the sides: 40 by 100 is bounded by 100 by 40.
  square.SetAngle(M_PI / 2);
  square.SetWidth(40);
  EXPECT_NEAR(square.RotWidth(), 100, 1e-9);
  EXPECT_NEAR(square.RotHeight(), 40, 1e-9);
  square.SetWidth(0);
  square.SetHeight(0);  // nothing to compute: the box stays
  EXPECT_NEAR(square.RotWidth(), 100, 1e-9);
}

TEST(GraphicObj, ColoursAndClamps) {
  TZEQGraphicRotate r;
  r.FFillColor = 0x123456;
  // The TColor form has red and blue swapped against the stored colour, and the setter below swaps
  // them back.
  EXPECT_EQ(r.FillTColor(), 0x563412);
  r.SetStrokeTColor(0x0000FF);
  EXPECT_EQ(r.FStrokeColor, 0xFF0000);
  struct Case {
    double Alpha;
    // Alpha is scaled to 255 and rounded: 0.5 gives 127.5, stored as 0x80. Values outside 0 to 1
    // are clamped, and NaN counts as opaque.
    uint32_t Want;
  } alphas[] = {{1.0, 0xFF123456u}, {0.5, 0x80123456u}, {0, 0x00123456u},
                {2.0, 0xFF123456u}, {-1, 0x00123456u}, {std::nan(""), 0xFF123456u}};
  for (const Case& c : alphas) {
    r.FFillAlpha = c.Alpha;
    EXPECT_EQ(r.FillARGB(), c.Want) << c.Alpha;
  }
  TZEQGraphicHorizLine hl;
  hl.SetPercent(3);
  EXPECT_EQ(hl.Percent(), 1);
  // NaN becomes 0 here, unlike the fill alpha, where it gives the full value.
  hl.SetPercent(std::nan(""));
  EXPECT_EQ(hl.Percent(), 0);
}

TEST(GraphicObj, StrArcSize) {
  TZEQGraphicRoundRect rr;
  struct Case {
    std::u16string_view Text;
    // The suffix sets the scale: a percent sign divides by 100 and f by 65536, so 32768f is 0.5.
    // Results stay within 0 to 1. A percentage without a readable number gives 0, as does empty
    // text, and a bare 0.3 gives 1.
    double Want;
  } cases[] = {{u"50%", 0.5}, {u"32768f", 0.5}, {u"150%", 1}, {u"0.3", 1}, {u"-5%", 0}, {u"x%", 0}, {u"", 0},
               {u"25%", 0.25}, {u"abc", 0.25}};
  for (const Case& c : cases) {
    rr.SetStrArcSize(c.Text);
    EXPECT_DOUBLE_EQ(rr.ArcSize(), c.Want) << zeq::ToUtf8(c.Text);
  }
  EXPECT_EQ(rr.StrArcSize(), u"25%");
}

TEST(GraphicObj, TextBoxMargins) {
  TZEQGraphicRotate r;
  TZEQGrTextBox* tb = r.AddTextBox();
  EXPECT_EQ(r.EditPointCount(), 8);
  // The defaults are 0.1 and 0.05 inch at 72 points to the inch.
  EXPECT_EQ(tb->MargsAsString(), u"7.2pt,3.6pt,7.2pt,3.6pt");
  struct Case {
    std::u16string_view Text;
    // The text lists left, top, right, bottom. Units are converted to points, with 12 points to a
    // pica and any letter case accepted. A number with no unit or an unknown one is divided by
    // 12700, so 25400 gives 2. A fifth value is ignored.
    double L, T, R, B;
  } cases[] = {
      {u"0.1in,0.05in", 7.2, 3.6, 99, 99},  // right and bottom unchanged
      {u"12700,25400,1cm,10mm", 1, 2, 72 / 2.54, 72 / 2.54},
      {u"2pc,4pt,1PT,3xx", 24, 4, 1, 3.0 / 12700},
      {u"-5pt,abc,,1.2.3in", 7.2, 3.6, 7.2, 3.6},  // no number: the default, in points
      {u"1pt,2pt,3pt,4pt,5pt", 1, 2, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Text));
    TZEQGrTextBox box(&r);
    // 99 differs from the defaults, so a margin left alone can be told from one reset to 7.2 or
    // 3.6.
    box.FMargRight = box.FMargBottom = 99;
    box.SetMargsAsString(c.Text);
    EXPECT_NEAR(box.FMargLeft, c.L, 1e-12);
    EXPECT_NEAR(box.FMargTop, c.T, 1e-12);
    EXPECT_NEAR(box.FMargRight, c.R, 1e-12);
    EXPECT_NEAR(box.FMargBottom, c.B, 1e-12);
  }
  r.SetWidth(100);
  // The text area is given as fractions of the object. The left inset is 10 for the fraction, 7.2
  // for the margin and 0.375 for half the stroke, 17.575 in all. The right side gives the same,
  // leaving 64.85 for the text.
  tb->SetAdjDimension(0.1, 0, 0.9, 1);
  EXPECT_DOUBLE_EQ(tb->RealMargLeft(), 10 + 7.2 + 0.375);
  EXPECT_DOUBLE_EQ(tb->RealMargRight(), 100 - 90 + 7.2 + 0.375);
  EXPECT_DOUBLE_EQ(tb->TextWidth(), 100 - 2 * (17.575));
  tb->SetType(atbtTable);
  EXPECT_EQ(tb->FMargLeft, 0);
  // The text box inside the object is not the object's hit area.
  r.FPixAbsX = r.FPixAbsY = 0;
  // The object covers 0 to 100 and the text box 20 to 80: point 10,10 is on the rim, 50,50 in the
  // text box, 110,10 outside.
  r.FPixRotWidth = r.FPixRotHeight = 100;
  tb->FPixX1 = tb->FPixY1 = 20;
  tb->FPixX2 = tb->FPixY2 = 80;
  EXPECT_TRUE(r.Hit(10, 10));
  EXPECT_FALSE(r.Hit(50, 50));
  EXPECT_FALSE(r.Hit(110, 10));
}

TEST(GraphicShape, AltIdsArrowsAndUse) {
  TZEQShapeTypes types;
  TZEQShapeType* t = types.Add();
  {
    TZEQGraphicShape shape(t);
    // A shape counts as one use of its type for as long as it lives. The inner scope ends it, and
    // the count must return to 0.
    EXPECT_EQ(t->RefCount(), 1);
    EXPECT_EQ(shape.ShapeId(), u"Shape " + zeq::FormatInt(shape.Id() + 1));
    EXPECT_EQ(shape.EditPointCount(), 9);
    struct Case {
      std::u16string_view Alt;
      // The cases share one shape, so their order matters: a part that the text does not name
      // keeps its value from the case before. Text with neither label changes nothing.
      std::u16string_view Title, Description;
    } cases[] = {{u"Title: Logo - Description: A red box", u"Logo", u"A red box"},
                 {u"plain text", u"Logo", u"A red box"},
                 {u"Title: Only", u"Only", u"A red box"},
                 {u"x - Description: New", u"Only", u"New"}};
    for (const Case& c : cases) {
      shape.SetAlt(c.Alt);
      EXPECT_EQ(shape.FTitle, c.Title) << zeq::ToUtf8(c.Alt);
      EXPECT_EQ(shape.FDescription, c.Description) << zeq::ToUtf8(c.Alt);
    }
    TZEQGraphicArrow* a = shape.AddStartArrow();
    // A second call returns the arrow already there, and adding a start arrow makes no end arrow.
    EXPECT_EQ(shape.AddStartArrow(), a);
    EXPECT_EQ(a->FHead, agahNone);
    EXPECT_EQ(shape.EndArrow(), nullptr);
  }
  EXPECT_EQ(t->RefCount(), 0);
  // A shape may be made without a type.
  TZEQGraphicShape none(nullptr);
  EXPECT_EQ(none.ShapeType(), nullptr);
}

// A picture whose header is sound and whose body is broken: every size user sees
// the header's size, whether the pixels were asked for before or not.
TEST(GraphicPicture, OneSizeWhateverWasAskedFirst) {
  const std::string png = Png2x2();
  for (bool pixelsFirst : {false, true}) {
    SCOPED_TRACE(pixelsFirst ? "pixels first" : "size first");
    TZEQPictures store;
    // Cutting off the last 20 bytes leaves the header whole but spoils the pixel data.
    TZEQMemoryStream in(png.substr(0, png.size() - 20));
    auto* pic = static_cast<TZEQPictureBMP*>(store.AddPicture(in, u"png"));
    // The failed decode gives a bitmap of width 0, which must not become the object's size.
    if (pixelsFirst) EXPECT_EQ(pic->Bitmap()->PixWidth(), 0);
    TZEQGraphicPicture obj(pic);
    EXPECT_EQ(obj.Width(), 2);
    EXPECT_EQ(obj.Height(), 2);
    obj.Scale(3);
    EXPECT_EQ(obj.Width(), 6);
    EXPECT_EQ(obj.Height(), 6);
    obj.SetWidthAutoHeight(10);
    EXPECT_EQ(obj.Height(), 10);
    obj.SetHeightAutoWidth(4);
    EXPECT_EQ(obj.Width(), 4);
    // In the other order the pixels are first asked for here. Their failure must leave the
    // picture's width at the header's 2.
    if (!pixelsFirst) EXPECT_EQ(pic->Bitmap()->PixWidth(), 0);
    EXPECT_EQ(pic->Width(), 2);
  }
}

TEST(GraphicPicture, SizesAdjustmentsAndUse) {
  TZEQPictures store;
  TZEQMemoryStream in(Png2x2());
  auto* pic = static_cast<TZEQPictureBMP*>(store.AddPicture(in, u"png"));
  {
    TZEQGraphicPicture obj(pic);
    EXPECT_EQ(pic->RefCount(), 1);
    EXPECT_FALSE(pic->Decoded());  // sized from the header
    EXPECT_EQ(obj.Width(), 2);
    EXPECT_FALSE(obj.FFilled);
    EXPECT_FALSE(obj.FStroked);
    EXPECT_FLOAT_EQ(obj.Saturation(), 0.25f);
    // Both adjustments are clamped, to 1 and -1 here.
    obj.SetAlpha(5);
    obj.SetContrast(-3);
    EXPECT_EQ(obj.Alpha(), 1);
    EXPECT_EQ(obj.Contrast(), -1);
    obj.Scale(2.5);
    EXPECT_EQ(obj.Width(), 5);
    obj.SetWidthAutoHeight(10);
    EXPECT_EQ(obj.Height(), 10);
    obj.FCropLeft = 0.1;
    EXPECT_TRUE(obj.HasCrop());
    obj.ClearCrop();
    EXPECT_FALSE(obj.HasCrop());
    std::unique_ptr<TZEQGraphicPicture> clone = obj.Clone();
    // A clone of a stored picture shares it and adds a use. Both uses end with the scope.
    EXPECT_EQ(pic->RefCount(), 2);
    EXPECT_EQ(clone->Width(), 10);
  }
  EXPECT_EQ(pic->RefCount(), 0);
  // A picture of no store is owned by the object; a clone owns a copy.
  auto loose = std::make_unique<TZEQPictureBMP>(nullptr);
  TZEQMemoryStream data(Bmp2x2());
  loose->LoadFromStream(data);
  TZEQGraphicPicture owner(std::move(loose));
  std::unique_ptr<TZEQGraphicPicture> copy = owner.Clone();
  // The loose picture has a single owner, so the clone needs a separate one with equal content.
  EXPECT_NE(copy->Picture(), owner.Picture());
  EXPECT_TRUE(copy->Picture()->Equal(*owner.Picture()));
}

TEST(GraphicBarcode, NamesCanvasAndSave) {
  struct Case {
    std::u16string_view Name;
    // Names match in any letter case, and Codebar is accepted as a spelling of Codabar. The hyphen
    // in EAN-13 is not skipped, so that name is unknown.
    TZEQBarcodeType Want;
  } names[] = {{u"EAN13", abctEAN13}, {u"ean13", abctEAN13}, {u"Codebar", abctCodabar}, {u"qr", abctQR},
               {u"EAN-13", abctUnknown}, {u"", abctUnknown}, {u" unknown ", abctUnknown}};
  for (const Case& c : names) EXPECT_EQ(BarcodeTypeFromName(c.Name), c.Want) << zeq::ToUtf8(c.Name);

  TZEQPictures store;
  TZEQGraphicBMPCanvas* canvas = store.AddIfNotHas(u"bc", 3, 2);
  {
    // The name gives the unknown type, which the constructor replaces with EAN13.
    TZEQGraphicBarcode bar(canvas, BarcodeTypeFromName(u"EAN-13"));
    EXPECT_EQ(bar.FBarcodeType, abctEAN13);
    EXPECT_EQ(bar.Text(), u"12345678");
    // Empty text leaves the barcode with its default digits.
    bar.SetText(u"");
    EXPECT_EQ(bar.Text(), u"12345678");
    EXPECT_EQ(bar.FFillColor, 0);
    EXPECT_EQ(bar.Canvas(), canvas);
    EXPECT_EQ(canvas->RefCount(), 1);
    // Saving puts the canvas into its original data as a BMP and rewinds the stream, so that the
    // next reader starts at the first byte.
    bar.BeforeSave();
    EXPECT_EQ(canvas->OrigData().Bytes().substr(0, 2), "BM");
    EXPECT_EQ(canvas->OrigData().Position(), 0u);
  }
  EXPECT_EQ(canvas->RefCount(), 0);
}

TEST(GraphicObjList, CopyBringsStoresAlongAndSkipsBarcodes) {
  // The stores are declared outside the scopes of both lists because the objects release their
  // uses on destruction, when the stores must still exist.
  TZEQPictures pictures, otherPictures;
  TZEQShapeTypes types, otherTypes;
  TZEQShapeType* t = types.Add();
  t->SetId(u"_x0000_t1");
  t->SetCoordSize(u"21600,21600");
  TZEQMemoryStream in(Png2x2());
  TZEQPicture* pic = pictures.AddPicture(in, u"png");
  TZEQGraphicBMPCanvas* canvas = pictures.AddCanvas(u"bc", 2, 2);
  {
    TZEQGraphicObjList source(&pictures, &types);
    // The list deletes its objects when it goes, which is what the zero counts at the end rely on.
    source.SetOwnsObjects(true);
    auto* shape = new TZEQGraphicShape(t);
    shape->FIsWatermark = true;
    shape->FTitle = u"Mark";
    shape->AddEndArrow()->FHead = agahOval;
    shape->AddTextBox()->FMargLeft = 1;
    source.Add(shape);
    auto* rr = new TZEQGraphicRoundRect();
    rr->SetArcSize(0.3);
    source.Add(rr);
    source.Add(new TZEQGraphicBarcode(canvas, abctQR));
    auto* p = new TZEQGraphicPicture(pic);
    p->FFlipX = true;
    source.Add(p);
    auto* skipped = new TZEQGraphicEllipse();
    skipped->FDoNotCopy = true;
    source.Add(skipped);
    source.Add(new TZEQGraphicObj());

    {
      TZEQGraphicObjList copy(&otherPictures, &otherTypes);
      // Of six objects three arrive, in their old order: the shape, the round rectangle and the
      // picture. The barcode, the ellipse marked FDoNotCopy and the plain base object are left
      // out.
      EXPECT_TRUE(copy.Assign(source));
      ASSERT_EQ(copy.Count(), 3);
      auto* s = dynamic_cast<TZEQGraphicShape*>(copy.Items(0));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->ShapeType(), otherTypes.Find(u"_x0000_t1"));  // the copy's own store
      EXPECT_EQ(s->ShapeType()->RefCount(), 1);
      EXPECT_EQ(s->ShapeId(), shape->ShapeId());
      EXPECT_EQ(s->FTitle, u"Mark");
      EXPECT_TRUE(s->FIsWatermark);
      EXPECT_EQ(s->EndArrow()->FHead, agahOval);
      EXPECT_EQ(s->TextBox()->FMargLeft, 1);
      EXPECT_EQ(copy.FindWatermark(), s);
      EXPECT_EQ(copy.FindShapeById(shape->ShapeId()), s);
      auto* r = dynamic_cast<TZEQGraphicRoundRect*>(copy.Items(1));
      ASSERT_NE(r, nullptr);
      EXPECT_DOUBLE_EQ(r->ArcSize(), 0.3);
      auto* cp = dynamic_cast<TZEQGraphicPicture*>(copy.Items(2));
      ASSERT_NE(cp, nullptr);
      // The picture is brought into the target's store and used once there, while the source's own
      // counts stay at 1.
      EXPECT_EQ(cp->Picture()->Owner(), &otherPictures);
      EXPECT_EQ(cp->Picture()->RefCount(), 1);
      EXPECT_TRUE(cp->FFlipX);
      EXPECT_EQ(t->RefCount(), 1);
      EXPECT_EQ(pic->RefCount(), 1);
    }
    // The copy's objects are gone, but the store keeps its entries at zero uses.
    EXPECT_EQ(otherTypes.Items(0)->RefCount(), 0);
    EXPECT_EQ(otherPictures.Items(0)->RefCount(), 0);

    // Snatch takes the object out of the list without freeing it, so the caller must delete it. A
    // second try finds nothing and returns false.
    EXPECT_TRUE(source.Snatch(rr));
    EXPECT_FALSE(source.Snatch(rr));
    delete rr;
    shape->FState = agosSelected;
    EXPECT_EQ(source.Selected(), shape);
    p->FWrap = agow_ParaLeft;
    p->FPixRotWidth = p->FPixRotHeight = 10;
    EXPECT_EQ(source.HitPara(3, 3), p);
  }
  // Every object freed: every use released.
  EXPECT_EQ(t->RefCount(), 0);
  EXPECT_EQ(pic->RefCount(), 0);
  EXPECT_EQ(canvas->RefCount(), 0);
  // The picture is removed only after its last use is gone. The barcode's canvas is the one entry
  // left.
  pictures.Remove(pic);
  EXPECT_EQ(pictures.Count(), 1);
}
