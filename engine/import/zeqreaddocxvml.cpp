// VML shapes and text boxes of the .docx reader: the content of a w:pict or
// w:object becomes graphic runs of the paragraph, and a shape's text box a
// text-box sub-document whose paragraphs are read like body content. Of a
// chain of linked boxes (named by the DrawingML choice's wps:linkedTxbx or by
// a v:textbox's mso-next-textbox) the text comes once, at the first box: a
// continuation that is empty or repeats that text gets no sub-document.
// Shape types, their handles, path commands, values and formulas (a type's
// adjust values again for each shape that copies them) count against one
// budget per load; what is past it is reported once and left out.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "import/zeqreaddocx.h"
#include "schema/vml/vmlreader.h"
#include "schema/wml/wmlblock.gen.h"
#include "import/zeqvmlstyle.h"

using namespace qmtZEQVML;

namespace {

struct TNamedColor {
  std::u16string_view Name;
  uint32_t Color;
};

constexpr TNamedColor kVmlColors[] = {
    {u"black", 0x000000}, {u"silver", 0xC0C0C0}, {u"gray", 0x808080},   {u"white", 0xFFFFFF},
    {u"maroon", 0x800000}, {u"red", 0xFF0000},   {u"purple", 0x800080}, {u"fuchsia", 0xFF00FF},
    {u"green", 0x008000}, {u"lime", 0x00FF00},   {u"olive", 0x808000},  {u"yellow", 0xFFFF00},
    {u"navy", 0x000080},  {u"blue", 0x0000FF},   {u"teal", 0x008080},   {u"aqua", 0x00FFFF},
};

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsTrueText(std::u16string_view AText) {
  return zeq::SameTextAscii(AText, u"t") || zeq::SameTextAscii(AText, u"true");
}

bool IsLine(const TZEQGraphicObj* AObj) { return AObj && AObj->Type_() == agtLine; }

}  // namespace

std::optional<uint32_t> ParseVmlColor(std::u16string_view AText) {
  std::u16string_view t = zeq::TrimBlanks(AText);
  size_t blank = 0;
  while (blank < t.size() && !zeq::IsXmlBlank(t[blank])) ++blank;
  t = t.substr(0, blank);
  for (const TNamedColor& c : kVmlColors)
    if (zeq::SameTextAscii(c.Name, t)) return c.Color;
  if (t.size() < 2 || t[0] != u'#') return std::nullopt;
  std::u16string_view hex = t.substr(1);
  if (!std::all_of(hex.begin(), hex.end(), IsHexDigit)) return std::nullopt;
  if (hex.size() == 3) {
    // "#f00" is "#ff0000"
    std::u16string wide;
    for (char16_t c : hex) wide.append(2, c);
    return zeq::ParseHex32(wide);
  }
  if (hex.size() != 6) return std::nullopt;
  return zeq::ParseHex32(hex);
}

// ---- shape types -------------------------------------------------------------------------

uint32_t TZEQReadDOCX::VmlItemsLeft() const {
  const uint32_t left = zeq::Limits::MaxGeometryItems - std::min(FVmlItems, zeq::Limits::MaxGeometryItems);
  return std::min(left, zeq::Limits::MaxPathCommands);
}

void TZEQReadDOCX::CountVmlItems(int32_t AKept, bool AWhole) {
  FVmlItems += uint32_t(AKept);
  if (!AWhole && !FVmlItemsReported) {
    FVmlItemsReported = true;
    Report(u"VML shapes hold too many shape types, handles, path commands, values or formulas: the rest is left out",
           ZEQReadVmlItemsWarning);
  }
}

bool TZEQReadDOCX::TakeVmlItem() {
  const bool left = VmlItemsLeft() > 0;
  CountVmlItems(left ? 1 : 0, left);
  return left;
}

std::u16string_view TZEQReadDOCX::VmlValuesLeft(std::u16string_view AText, bool& AWhole) const {
  size_t cut = 0;
  for (uint32_t n = VmlItemsLeft(); cut != std::u16string_view::npos && n > 0; --n) {
    cut = AText.find(u',', cut);
    if (cut != std::u16string_view::npos) ++cut;
  }
  AWhole = cut == std::u16string_view::npos || cut == AText.size() || AText.empty();
  return AWhole ? AText : AText.substr(0, cut == 0 ? 0 : cut - 1);
}

void TZEQReadDOCX::ReadVmlPath(std::u16string_view AText, TZEQGrShapePath& APath) {
  const bool whole = APath.SetAsString(AText, VmlItemsLeft());
  CountVmlItems(APath.Count(), whole);
}

void TZEQReadDOCX::ReadVmlValues(std::u16string_view AText, TZEQShapeTypeValList& AList) {
  const bool whole = AList.SetAsString(AText, VmlItemsLeft());
  CountVmlItems(AList.Count(), whole);
}

TZEQShapeType* TZEQReadDOCX::ReadVmlShapeType(const TCT_Shapetype& AType) {
  // A shape type is one item of the load's budget, each of its handles another.
  if (!TakeVmlItem()) return nullptr;
  const TEG_ShapeElements* elements = AType.FV_EG_ShapeElements.get();
  std::span<const std::u16string> formulas;
  if (elements) formulas = elements->FFormulas;
  const size_t all = formulas.size();
  formulas = formulas.first(std::min<size_t>(all, VmlItemsLeft()));
  CountVmlItems(int32_t(formulas.size()), formulas.size() == all);
  TZEQShapeType* k = FDoc.ShapeTypes()->Add(formulas);
  k->SetId(AType.FId);
  ReadVmlPath(AType.FPath, k->Path());
  k->SetCoordSize(AType.FCoordsize);
  bool wholeAdj = true;
  k->Adjust().SetAsString(VmlValuesLeft(AType.FAdj, wholeAdj));
  CountVmlItems(k->Adjust().Count(), wholeAdj);
  k->SetFilled(AType.Filled());
  if (!elements) return k;
  if (const TCT_Path* path = elements->FV_Path.get()) {
    ReadVmlValues(path->FO_Connectlocs, k->ConnectLocs());
    ReadVmlValues(path->FTextboxrect, k->TextBoxRect());
  }
  if (const TCT_HQmtList* handles = elements->FV_Handles.get()) {
    const int all = handles->Count();
    const int kept = int(std::min<uint32_t>(uint32_t(all), VmlItemsLeft()));
    CountVmlItems(kept, kept == all);
    for (int i = 0; i < kept; ++i) {
      const TCT_H& h = *handles->GetItems(i);
      TZEQGraphicHandle* g = k->Handles().Add();
      g->SetInvX(IsTrue(h.FInvx));
      g->SetInvY(IsTrue(h.FInvy));
      g->SetStrMap(h.FMap);
      g->SetStrPolar(h.FPolar);
      g->SetStrPosition(h.FPosition);
      g->SetStrRadRange(h.FRadiusrange);
      g->SetSwitchXY(h.FSwitch);
      g->SetStrXRange(h.FXrange);
      g->SetStrYRange(h.FYrange);
    }
    k->Adjust().SetMinSize(kept, k->CoordsWidth());
  }
  return k;
}

// ---- one shape ------------------------------------------------------------------------------

namespace {

// The inline style of a shape onto its graphic object; gives the text anchor.
// APageWrap: set when the side follows from the page width (decided again once
// the document's final section is read).
TZEQVmlStyle::TKey ApplyVmlStyle(TZEQGraphicObj& G, const TCT_ShapeStd& S, const TZEQSEP* ASEP, bool& APageWrap) {
  APageWrap = false;
  using K = TZEQVmlStyle;
  const TZEQVmlStyle c = ParseVmlStyle(S.FStyle);
  const bool line = IsLine(&G);
  if (!line) {
    if (c.HasWidth) G.SetWidth(c.Width);
    if (c.HasHeight) G.SetHeight(c.Height);
    if (c.HasLeft) G.FPosLeft = c.Left;
    if (c.HasTop) G.FPosTop = c.Top;
  }
  if (G.Type_() == agtHorizLine) {
    G.FWrap = agowInLine;
  } else if (c.HPos == K::vkAbsolute && (c.HRel == K::vkText || c.HRel == K::vkChar) && c.VPos == K::vkAbsolute &&
             (c.VRel == K::vkText || c.VRel == K::vkLine)) {
    G.FWrap = agowInLine;
  } else if (S.Fw10Wrap == stw10wNone) {
    if (c.ZIndex < 0) G.FWrap = agowBehind;
    else if (c.HasPosition) G.FWrap = agowInFront;
    else G.FWrap = agowInLine;
  } else {
    G.FWrap = agow_ParaLeft;
  }
  if (c.HasLeftPercent) {
    G.FHorizPosType = agoptPercent;
    G.FPercentLeft = c.LeftPercent;
  } else if (c.HPos != K::vkNone) {
    if (c.HPos == K::vkAbsolute) G.FHorizPosType = agoptAbsolute;
    else if (c.HPos == K::vkCenter || c.HPos == K::vkLeft || c.HPos == K::vkRight) G.FHorizPosType = agoptAlignment;
  } else {
    G.FHorizPosType = agoptAbsolute;
  }
  if (c.HasWidthPercent) G.FPercentWidth = c.WidthPercent;
  if (c.HasHeightPercent) G.FPercentHeight = c.HeightPercent;
  switch (c.WidthRel) {
    case K::vkMargin: G.FWidthRel = agowrMargin; break;
    case K::vkPage: G.FWidthRel = agowrPage; break;
    case K::vkLeftMarginArea: G.FWidthRel = agowrLeftMargin; break;
    case K::vkRightMarginArea: G.FWidthRel = agowrRightMargin; break;
    case K::vkInnerMarginArea: G.FWidthRel = agowrInsideMargin; break;
    case K::vkOuterMarginArea: G.FWidthRel = agowrOutsideMargin; break;
    default: break;
  }
  switch (c.HeightRel) {
    case K::vkMargin: G.FHeightRel = agohrMargin; break;
    case K::vkPage: G.FHeightRel = agohrPage; break;
    case K::vkTopMarginArea: G.FHeightRel = agohrTopMargin; break;
    case K::vkBottomMarginArea: G.FHeightRel = agohrBottomMargin; break;
    case K::vkInnerMarginArea: G.FHeightRel = agohrInsideMargin; break;
    case K::vkOuterMarginArea: G.FHeightRel = agohrOutsideMargin; break;
    default: break;
  }
  if (c.HasTopPercent) {
    G.FVertPosType = agoptPercent;
    G.FPercentTop = c.TopPercent;
  } else if (c.VPos != K::vkNone) {
    if (c.VPos == K::vkAbsolute) G.FVertPosType = agoptAbsolute;
    else if (c.VPos == K::vkBottom || c.VPos == K::vkCenter || c.VPos == K::vkTop) G.FVertPosType = agoptAlignment;
  } else {
    G.FVertPosType = agoptAbsolute;
  }
  switch (c.HPos) {
    case K::vkAbsolute: G.FHorizPos = agohpAbsolute; break;
    case K::vkCenter: G.FHorizPos = agohpCenter; break;
    case K::vkInside: G.FHorizPos = agohpInside; break;
    case K::vkLeft: G.FHorizPos = agohpLeft; break;
    case K::vkOutside: G.FHorizPos = agohpOutside; break;
    case K::vkRight: G.FHorizPos = agohpRight; break;
    default: break;
  }
  switch (c.HRel) {
    case K::vkText: case K::vkChar: G.FHorizPosRel = agohprColumn; break;
    case K::vkMargin: G.FHorizPosRel = agohprMargin; break;
    case K::vkPage: G.FHorizPosRel = agohprPage; break;
    case K::vkLeftMarginArea: G.FHorizPosRel = agohprLeftMargin; break;
    case K::vkRightMarginArea: G.FHorizPosRel = agohprRightMargin; break;
    case K::vkInnerMarginArea: G.FHorizPosRel = agohprInsideMargin; break;
    case K::vkOuterMarginArea: G.FHorizPosRel = agohprOutsideMargin; break;
    default: break;
  }
  switch (c.VPos) {
    case K::vkAbsolute: G.FVertPos = agovpAbsolute; break;
    case K::vkBottom: G.FVertPos = agovpBottom; break;
    case K::vkCenter: G.FVertPos = agovpCenter; break;
    case K::vkInside: G.FVertPos = agovpInside; break;
    case K::vkOutside: G.FVertPos = agovpOutside; break;
    case K::vkTop: G.FVertPos = agovpTop; break;
    default: break;
  }
  switch (c.VRel) {
    case K::vkText: case K::vkChar: G.FVertPosRel = agovprParagraph; break;
    case K::vkMargin: G.FVertPosRel = agovprMargin; break;
    case K::vkPage: G.FVertPosRel = agovprPage; break;
    case K::vkLine: G.FVertPosRel = agovprLine; break;
    case K::vkTopMarginArea: G.FVertPosRel = agovprTopMargin; break;
    case K::vkBottomMarginArea: G.FVertPosRel = agovprBottomMargin; break;
    default: break;
  }
  G.FZIndex = c.ZIndex;
  // VML rotations are degrees; the model's angles are radians.
  if (auto* rotate = dynamic_cast<TZEQGraphicRotate*>(&G); rotate && !line)
    rotate->SetAngle(c.Rotation * std::numbers::pi / 180.0);
  if ((G.FWrap == agow_ParaLeft || G.FWrap == agow_ParaRight) && c.WrapStyle == K::vkSquare) {
    if (G.FHorizPos != agohpAbsolute)
      G.FWrap = G.FHorizPos == agohpRight ? agow_ParaRight : agow_ParaLeft;
    else {
      if (ASEP) G.FWrap = G.FPosLeft >= ASEP->PageWidth() - (G.FPosLeft + G.Width()) ? agow_ParaRight : agow_ParaLeft;
      APageWrap = true;
    }
  }
  if (auto* shape = dynamic_cast<TZEQGraphicShape*>(&G)) shape->SetAlt(S.FAlt);
  return c.TextAnchor;
}

TZEQGraphicArrowHead ArrowHead(std::u16string_view A) {
  return TZEQGraphicArrowHead(StrArrayIndex(A, {u"none", u"block", u"classic", u"diamond", u"oval", u"open"}));
}
TZEQGraphicArrowLength ArrowLength(std::u16string_view A) {
  return TZEQGraphicArrowLength(StrArrayIndex(A, {u"short", u"medium", u"long"}));
}
TZEQGraphicArrowWidth ArrowWidth(std::u16string_view A) {
  return TZEQGraphicArrowWidth(StrArrayIndex(A, {u"narrow", u"medium", u"wide"}));
}

}  // namespace

std::unique_ptr<TZEQGraphicObj> TZEQReadDOCX::MakeVmlGraphic(const TCT_ShapeStd& S, const TCT_Shapetype* Y) {
  switch (S.StdShapeType()) {
    case xsstLine: {
      const auto& line = static_cast<const TCT_Line&>(S);
      auto g = std::make_unique<TZEQGraphicLine>();
      g->FPosLeft = line.FX1;
      g->FPosTop = line.FY1;
      g->SetWidth(line.FX2 - line.FX1);
      // the same direction as the width: to minus from
      g->SetHeight(line.FY2 - line.FY1);
      return g;
    }
    case xsstOval:
      return std::make_unique<TZEQGraphicEllipse>();
    case xsstRect: {
      if (!IsTrueText(S.FO_Hr)) return std::make_unique<TZEQGraphicRectangle>();
      auto g = std::make_unique<TZEQGraphicHorizLine>();
      const char16_t a = S.FO_Hralign.empty() ? u'\0' : zeq::AsciiLower(S.FO_Hralign[0]);
      g->FAlign = a == u'c' ? agohatCentered : a == u'r' ? agohatRight : agohatLeft;
      g->FIsFullWidth = IsTrueText(S.FO_Hrstd);
      return g;
    }
    case xsstRoundRect: {
      auto g = std::make_unique<TZEQGraphicRoundRect>();
      g->SetStrArcSize(static_cast<const TCT_RoundRect&>(S).FArcsize);
      return g;
    }
    case xsstShape: {
      TZEQShapeTypes& types = *FDoc.ShapeTypes();
      TZEQShapeType* k = nullptr;
      if (!S.FType.empty() && S.FType[0] == u'#') {
        k = types.Find(std::u16string_view(S.FType).substr(1));
      } else if (!S.FPath.empty() && TakeVmlItem()) {
        k = types.Add();
        k->SetId(u"ZEQZEQZEQ_" + zeq::FormatInt(types.Count()));
        k->SetCoordSize(S.FCoordsize);
        ReadVmlPath(S.FPath, k->Path());
      }
      if (!k) return nullptr;
      const TEG_ShapeElements* ye = Y ? Y->FV_EG_ShapeElements.get() : nullptr;
      k->SetArrowsOk(ye && ye->FV_Path && IsTrue(ye->FV_Path->FArrowok));
      auto g = std::make_unique<TZEQGraphicShape>(k);
      // the type's adjust values, copied into each shape: as many as the caps leave
      const int32_t all = k->Adjust().Count();
      const int32_t kept = std::min<int32_t>(all, int32_t(VmlItemsLeft()));
      if (kept == all) {
        g->AddAdjust(k->Adjust());
      } else {
        TZEQIntegerList first;
        for (int32_t i = 0; i < kept; ++i) first.Add(k->Adjust().GetItems(i));
        g->AddAdjust(first);
      }
      CountVmlItems(kept, kept == all);
      g->SetShapeId(S.FId);
      g->FIsWatermark = S.FId.compare(0, 24, u"PowerPlusWaterMarkObject") == 0;
      if (const TCT_Stroke* stroke = S.FV_EG_ShapeElements ? S.FV_EG_ShapeElements->FV_Stroke.get() : nullptr) {
        if (!stroke->FStartarrow.empty()) {
          TZEQGraphicArrow* a = g->AddStartArrow();
          a->FHead = ArrowHead(stroke->FStartarrow);
          a->FLength = ArrowLength(stroke->FStartarrowlength);
          a->FWidth = ArrowWidth(stroke->FStartarrowwidth);
        }
        if (!stroke->FEndarrow.empty()) {
          TZEQGraphicArrow* a = g->AddEndArrow();
          a->FHead = ArrowHead(stroke->FEndarrow);
          a->FLength = ArrowLength(stroke->FEndarrowlength);
          a->FWidth = ArrowWidth(stroke->FEndarrowwidth);
        }
      }
      return g;
    }
    default:
      // arcs, curves, polylines and images make nothing
      return nullptr;
  }
}

TZEQGraphicObj* TZEQReadDOCX::ReadVmlShape(const TCT_ShapeStd& S, const TCT_Shapetype* Y, const TCT_TextBox* T,
                                            TZEQLogPara& APara) {
  std::unique_ptr<TZEQGraphicObj> g = MakeVmlGraphic(S, Y);
  // A text box is never lost: a shape that makes no object that can hold
  // one gives a rectangle for it.
  bool pageWrap = false;
  if (T && (!g || IsLine(g.get()))) {
    if (g) {
      ApplyVmlStyle(*g, S, FCurrDoc->SEP(), pageWrap);
      if (pageWrap) DeferPageWrap(*g, {g->FPosLeft, g->Width(), false});
      PlaceVmlGraphic(std::move(g), APara);
    }
    g = std::make_unique<TZEQGraphicRectangle>();
  }
  if (!g) return nullptr;
  const TZEQVmlStyle::TKey anchor = ApplyVmlStyle(*g, S, FCurrDoc->SEP(), pageWrap);
  if (pageWrap) DeferPageWrap(*g, {g->FPosLeft, g->Width(), false});
  if (!S.FAdj.empty()) {
    bool whole = true;
    const std::u16string_view adj = VmlValuesLeft(S.FAdj, whole);
    g->UpdateAdjust(adj);
    CountVmlItems(int32_t(std::count(adj.begin(), adj.end(), u',')) + 1, whole);
  }
  auto& line = static_cast<TZEQGraphicLine&>(*g);
  line.FStroked = S.FStroked;
  if (!S.FStrokeColor.empty())
    if (std::optional<uint32_t> c = ParseVmlColor(S.FStrokeColor)) line.FStrokeColor = int32_t(*c);
  if (!S.FStrokeWeight.empty()) line.FStrokeWeight = VmlLengthToPoints(S.FStrokeWeight, line.FStrokeWeight);
  const TEG_ShapeElements* e = S.FV_EG_ShapeElements.get();
  if (const TCT_Stroke* stroke = e ? e->FV_Stroke.get() : nullptr) {
    const std::u16string& d = stroke->FDashstyle;
    if (d == u"1 1") line.FLineDashStyle = stroke->FEndcap == u"round" ? agldsRoundDot : agldsSquareDot;
    else if (d == u"dash") line.FLineDashStyle = agldsDash;
    else if (d == u"dashDot") line.FLineDashStyle = agldsDashDot;
    else if (d == u"longDash") line.FLineDashStyle = agldsLongDash;
    else if (d == u"longDashDotDot") line.FLineDashStyle = agldsLongDashDotDot;
    const std::u16string& l = stroke->FLinestyle;
    if (l == u"thinThin") line.FLineStyle = agclsDouble;
    else if (l == u"thinThick") line.FLineStyle = agclsThinThick;
    else if (l == u"thickThin") line.FLineStyle = agclsThickThin;
    else if (l == u"thickBetweenThin") line.FLineStyle = agclsTri;
  }
  g->FURL = S.FHref;
  g->FTitle = S.FTitle;
  auto* rotate = dynamic_cast<TZEQGraphicRotate*>(g.get());
  if (rotate && !S.FFillColor.empty())
    if (std::optional<uint32_t> c = ParseVmlColor(S.FFillColor)) rotate->FFillColor = int32_t(*c);
  auto* shape = dynamic_cast<TZEQGraphicShape*>(g.get());
  if (shape && e && e->FV_TextpathQmtList && e->FV_TextpathQmtList->Count() > 0)
    shape->FTextPath = e->FV_TextpathQmtList->GetItems(0)->FString;
  // The image of the first v:imagedata: Word names it by r:id in a package,
  // o:relid in older markup.
  if (shape && e && e->FV_ImagedataQmtList && e->FV_ImagedataQmtList->Count() > 0) {
    const TCT_ImageData& image = *e->FV_ImagedataQmtList->GetItems(0);
    shape->FPicture = FindPictureByRId(image.FO_Relid.empty() ? image.FR_Id : image.FO_Relid);
  }
  TZEQGraphicObj* result = g.get();
  if (rotate && T) {
    TZEQGrTextBox* box = rotate->AddTextBox();
    if (!T->Finset.empty()) box->SetMargsAsString(T->Finset);
    if (anchor == TZEQVmlStyle::vkBottom) box->FVertAlign = atbvaBottom;
    else if (anchor == TZEQVmlStyle::vkMiddle) box->FVertAlign = atbvaCenter;
    else if (anchor == TZEQVmlStyle::vkTop) box->FVertAlign = atbvaTop;
    PlaceVmlGraphic(std::move(g), APara);
    ReadVmlTextBox(*T, &S, *box, APara);
  } else {
    PlaceVmlGraphic(std::move(g), APara);
  }
  return result;
}

void TZEQReadDOCX::PlaceVmlGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic, TZEQLogPara& APara) {
  // A floating object goes to the paragraph's graphics, unless a tracked change
  // removes it: then it stays a graphic run carrying the change, which takes it
  // (and its text box) away with the text around it.
  TReadCounts::Graphic();
  if (AGraphic->FWrap != agowInLine && !InRemovingChange()) {
    APara.AddGraphic(std::move(AGraphic));
    return;
  }
  ApplyRunTrackChange(*APara.Runs()->AddGraphic(std::move(AGraphic)));
}

bool TZEQReadDOCX::ContinuesChain(const TCT_TextBox& T, const TCT_ShapeStd* AShape) {
  auto named = [this](const std::u16string& AId) { return !AId.empty() && FNextBoxIds.count(AId) > 0; };
  const bool continues = T.FLinkedFallback || (AShape && (named(AShape->FId) || named(AShape->FO_Spid)));
  // A box naming its own shape links nothing.
  if (!T.FNextTextBox.empty() && (!AShape || (T.FNextTextBox != AShape->FId && T.FNextTextBox != AShape->FO_Spid)))
    FNextBoxIds.insert(T.FNextTextBox);
  return continues;
}

namespace {

bool OnlyBreaks(std::u16string_view AText) {
  return std::all_of(AText.begin(), AText.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; });
}

}  // namespace

void TZEQReadDOCX::ReadVmlTextBox(const TCT_TextBox& T, const TCT_ShapeStd* AShape, TZEQGrTextBox& ABox,
                                  TZEQLogPara& APara) {
  const bool continuation = ContinuesChain(T, AShape);
  const int32_t boxesBefore = FDoc.TextBoxes()->Count();
  // Every box is a sub-document of the main editor, boxes in boxes too.
  TZEQLogDocEditor* doc = FDoc.AddTextBox(&APara, &ABox);
  const bool content = T.BlockContents() && T.BlockContents()->Count() > 0;
  if (content && FTextBoxDepth >= zeq::Limits::MaxTextBoxDepth && !FTextBoxDepthReported) {
    FTextBoxDepthReported = true;
    Report(u"Text boxes are nested too deeply: the deeper text is left out", ZEQReadTextBoxDepthWarning);
  }
  if (content && FTextBoxDepth < zeq::Limits::MaxTextBoxDepth) {
    ++FTextBoxDepth;
    struct TLeave {
      uint32_t& Depth;
      ~TLeave() { --Depth; }
    } leave{FTextBoxDepth};
    ReadSubDocument(*doc, T.BlockContents());
  }
  if (doc->Paras()->Count() == 0) doc->Paras()->AppendPara();
  if (!continuation) {
    FChainDoc = doc;
    return;
  }
  // The chain's text comes once, at its first box: a continuation that is
  // empty or repeats that text gives nothing; one with text of its own, or
  // with boxes inside, is kept.
  if (FDoc.TextBoxes()->Count() != boxesBefore + 1) return;
  const std::u16string text = doc->Paras()->PlainText();
  if (FChainDoc && FChainTextOf != FChainDoc) {
    FChainText = FChainDoc->Paras()->PlainText();
    FChainTextOf = FChainDoc;
  }
  if (OnlyBreaks(text) || (FChainDoc && text == FChainText)) FDoc.TextBoxes()->Delete(doc);
}

// ---- a picture or object -------------------------------------------------------------------

void TZEQReadDOCX::ReadVmlGroup(const TCT_Group& AGroup, std::unordered_set<const TCT_TextBox*>& AUsed,
                                TZEQLogPara& APara) {
  // Only the shapes with text of a group are read, each one as it stands,
  // in document order with the nested groups.
  const TCT_Shapetype* y = AGroup.FShapetypes.empty() ? nullptr : AGroup.FShapetypes.back().get();
  for (const TCT_ShapeCommon* item : AGroup.FOrder) {
    if (auto* inner = dynamic_cast<const TCT_Group*>(item)) {
      ReadVmlGroup(*inner, AUsed, APara);
      continue;
    }
    auto* shape = static_cast<const TCT_ShapeStd*>(item);
    if (shape->FTextBox && AUsed.insert(shape->FTextBox).second) {
      ReadVmlShape(*shape, y, shape->FTextBox, APara);
    }
  }
}

void TZEQReadDOCX::ReadVmlBoxAlone(const TCT_TextBox& T, const TCT_ShapeStd* AShape, TZEQLogPara& APara) {
  auto g = std::make_unique<TZEQGraphicRectangle>();
  g->FWrap = agowInLine;  // no shape says where: it stands in the text
  TZEQGrTextBox* box = g->AddTextBox();
  if (!T.Finset.empty()) box->SetMargsAsString(T.Finset);
  PlaceVmlGraphic(std::move(g), APara);
  ReadVmlTextBox(T, AShape, *box, APara);
}

void TZEQReadDOCX::ReadVmlPicture(const TVMLReader* AReader, const TCT_TextBoxQmtList* ABoxes, TZEQLogPara& APara) {
  std::unordered_set<const TCT_TextBox*> used;
  if (AReader) {
    for (const auto& t : AReader->Shapetypes()) ReadVmlShapeType(*t);
    const TCT_Shapetype* y = AReader->Shapetype();
    // Of the picture's shapes the last one stands; it keeps the text box of
    // the nearest earlier shape when it has none of its own, and is read
    // where that box stands. The boxes of the other shapes get a rectangle
    // each; shapes and groups are read in document order, so their boxes
    // follow one another as in the document.
    const TCT_ShapeStd* last = AReader->ShapeStd();
    const TCT_ShapeCommon* lastAt = last;
    const TCT_TextBox* lastBox = last ? last->FTextBox : nullptr;
    const auto& shapes = AReader->Shapes();
    for (size_t i = shapes.size(); last && !lastBox && i-- > 1;)
      if ((lastBox = shapes[i - 1]->FTextBox)) lastAt = shapes[i - 1].get();
    if (lastBox) used.insert(lastBox);
    for (const TCT_ShapeCommon* item : AReader->Order()) {
      if (auto* group = dynamic_cast<const TCT_Group*>(item)) {
        ReadVmlGroup(*group, used, APara);
      } else if (item == lastAt) {
        ReadVmlShape(*last, y, lastBox, APara);
      } else if (const TCT_TextBox* t = static_cast<const TCT_ShapeStd*>(item)->FTextBox;
                 t && used.insert(t).second) {
        ReadVmlBoxAlone(*t, static_cast<const TCT_ShapeStd*>(item), APara);
      }
    }
  }
  // Boxes standing alone in the picture each get a rectangle.
  for (int i = 0; ABoxes && i < ABoxes->Count(); ++i) {
    const TCT_TextBox* t = ABoxes->GetItems(i);
    if (!used.count(t)) ReadVmlBoxAlone(*t, nullptr, APara);
  }
}
