// DrawingML pictures of w:drawing: the picture of each pic:pic, its size,
// placement, wrapping, crop, rotation, flips, outline, fill and link.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "base/zequtils.h"
#include "import/zeqreaddocx.h"
#include "schema/vml/vmlreader.h"
#include "model/zeqbarcode.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogparas.h"
#include "schema/drawing/dmlcolor.h"
#include "schema/drawing/dmlcommon.gen.h"
#include "schema/drawing/dmlpicture.gen.h"
#include "schema/drawing/dmlword.gen.h"
#include "schema/drawing/dmlworddrawing.gen.h"

namespace dc = qmtZEQDrawingCommon;
namespace wd = qmtZEQWordDrawing;
using qmtZEQDrawing::TCT_DrwPicture;

// What the picture mapping needs of a wp:anchor or wp:inline.
struct TZEQReadDOCX::TDrawingFrame {
  const wd::TCT_Anchor* Anchor = nullptr;  // nil for an inline drawing
  // May be null; ReadDrawingPicture then gives the picture a width and height of 0.
  const wd::TCT_PositiveSize2D* Extent = nullptr;
  const dc::TCT_NonVisualDrawingProps* DocPr = nullptr;
  // Kept in EMU, with a missing distance already turned into 0 by Dist, so they can go straight
  // through Points.
  int32_t DistT = 0, DistB = 0, DistL = 0, DistR = 0;
};

namespace {

// An inch holds 914400 EMU and 72 points, hence 12700.
constexpr double kEmuPerPoint = 12700;

double Points(int64_t AEmu) { return double(AEmu) / kEmuPerPoint; }

// A distance that was not given counts as 0.
int32_t Dist(int32_t AValue) { return AValue == qmtZEQDOCX::kUnsetInt ? 0 : AValue; }

// An extent side in points; a side outside the picture cap is cut to it.
double ExtentPoints(int64_t AEmu) {
  // A missing or negative side counts as 0, so a negative size never reaches the graphic. An
  // extent of 914400 gives 72 points.
  if (AEmu == dc::kUnsetLong || AEmu < 0) return 0;
  return Points(std::min<int64_t>(AEmu, zeq::Limits::MaxPictureExtent));
}

// Swaps the lowest and third bytes and clears the top one: 0x1F497D becomes 0x7D491F. Colours here
// are held as 0xRRGGBB, while the HSL helpers are handed and return the other byte order, so
// conversions are wrapped in this swap on both sides. Applying it twice gives the colour back.
uint32_t SwapRB(uint32_t AColor) {
  return ((AColor & 0xFF) << 16) | (AColor & 0xFF00) | ((AColor >> 16) & 0xFF);
}

// Theme colours of the default Office theme; the document's theme part is
// not consulted.
uint32_t SchemeRGB(dc::TST_SchemeColorVal AVal) {
  struct TEntry {
    std::u16string_view Name;
    uint32_t Rgb;
  };
  // Keyed by the names EnumValue returns, not by enum numbers, so the order of the rows does not
  // matter. The light, dark, text and background names are listed separately although they share
  // values in pairs.
  static constexpr TEntry kTable[] = {
      {u"bg1", 0xFFFFFF},     {u"lt1", 0xFFFFFF},     {u"tx1", 0x000000},     {u"dk1", 0x000000},
      {u"bg2", 0xEEECE1},     {u"lt2", 0xEEECE1},     {u"tx2", 0x1F497D},     {u"dk2", 0x1F497D},
      {u"accent1", 0x4F81BD}, {u"accent2", 0xC0504D}, {u"accent3", 0x9BBB59}, {u"accent4", 0x8064A2},
      {u"accent5", 0x4BACC6}, {u"accent6", 0xF79646}, {u"hlink", 0x0000FF},   {u"folHlink", 0x800080},
      {u"phClr", 0x7F7F7F},
  };
  std::u16string_view name = dc::EnumValue(AVal);
  for (const TEntry& e : kTable)
    if (e.Name == name) return e.Rgb;
  // A scheme value whose name is not in the table is drawn white.
  return 0xFFFFFF;
}

// Rounds first and then clamps, so 254.6 gives 255, 300 gives 255 and -3 gives 0. Without the
// clamp the cast to a byte would wrap around.
uint8_t Channel(double AValue) { return uint8_t(std::clamp(std::lround(AValue), 0l, 255l)); }

// scRGB channels are linear: back to sRGB with the standard transfer curve.
uint8_t ScChannel(int32_t APercent) {
  // A missing channel contributes nothing, as if it were given as 0.
  if (APercent == qmtZEQDOCX::kUnsetInt) return 0;
  double c = std::clamp(double(APercent) / 100000.0, 0.0, 1.0);
  // The short linear piece near black avoids the steep start of the power curve. A channel of
  // 50000 is 0.5 linear, which becomes about 0.735 and so byte 188, not 128.
  c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return Channel(c * 255);
}

// The base colour of the choice and its transforms; false without a colour.
bool BaseColor(const dc::TEG_ColorChoice& C, uint32_t& ARgb, const dc::TEG_ColorTransform*& ATransforms) {
  // The choices are tried in a fixed order and the first one present wins. ATransforms may come
  // back null together with a true result, which means a colour without transforms, so callers
  // must test both.
  if (const dc::TCT_SchemeColor* s = C.FA_SchemeClr.get()) {
    ARgb = SchemeRGB(s->FVal);
    ATransforms = s->FA_EG_ColorTransform.get();
    return true;
  }
  // An sRGB element without a value does not end the search; the kinds below still get their turn.
  if (const dc::TCT_SRgbColor* s = C.FA_SrgbClr.get(); s && s->FVal != qmtZEQDOCX::kUnsetHex) {
    ARgb = uint32_t(s->FVal) & 0xFFFFFF;
    ATransforms = s->FA_EG_ColorTransform.get();
    return true;
  }
  if (const dc::TCT_SystemColor* s = C.FA_SysClr.get()) {
    // A system colour depends on the machine, so the value last computed for it by the writing
    // program is used, and white when none was stored.
    ARgb = s->FLastClr != qmtZEQDOCX::kUnsetHex ? uint32_t(s->FLastClr) & 0xFFFFFF : 0xFFFFFF;
    ATransforms = s->FA_EG_ColorTransform.get();
    return true;
  }
  if (const dc::TCT_ScRgbColor* s = C.FA_ScrgbClr.get()) {
    ARgb = (uint32_t(ScChannel(s->FR)) << 16) | (uint32_t(ScChannel(s->FG)) << 8) | ScChannel(s->FB);
    ATransforms = s->FA_EG_ColorTransform.get();
    return true;
  }
  if (const dc::TCT_HslColor* s = C.FA_HslClr.get()) {
    // Scales a part from its full range to the byte range of TZEQHSL. Hue is in 60000ths of a
    // degree, so a full circle is 21600000: a hue of 7200000 (120 degrees) gives 85. Saturation
    // and lightness are in thousandths of a percent.
    auto part = [](int32_t AValue, double AFull) {
      return AValue == qmtZEQDOCX::kUnsetInt ? uint8_t(0) : Channel(double(AValue) / AFull * 255);
    };
    TZEQHSL hsl;
    hsl.H = part(s->FHue, 21600000);
    hsl.S = part(s->FSat, 100000);
    hsl.L = part(s->FLum, 100000);
    ARgb = SwapRB(HSLToRGB(hsl));
    ATransforms = s->FA_EG_ColorTransform.get();
    return true;
  }
  if (const dc::TCT_PresetColor* s = C.FA_PrstClr.get()) {
    ARgb = 0xFFFFFF;
    ATransforms = s->FA_EG_ColorTransform.get();
    return true;
  }
  return false;
}

// The lightness a lumMod transform of AFraction (1 = 100 %) leaves; kept
// within the byte by the caller, after any lumOff.
double LumModValue(double ALightness, double AFraction) { return ALightness * AFraction; }

// Runs the same choice as BaseColor and drops the colour, so the transforms belong to the colour
// ColorChoiceToRGB returned. Null means either no colour or no transforms.
const dc::TEG_ColorTransform* TransformsOf(const dc::TEG_ColorChoice& C) {
  uint32_t rgb = 0;
  const dc::TEG_ColorTransform* t = nullptr;
  return BaseColor(C, rgb, t) ? t : nullptr;
}

}  // namespace

// Gives 0xRRGGBB, white when the choice holds no colour. Of the transforms only lumMod and lumOff
// change the result; alpha is picked up separately by ReadPictureLook.
uint32_t TZEQReadDOCX::ColorChoiceToRGB(const dc::TEG_ColorChoice& AChoice) {
  uint32_t rgb = 0xFFFFFF;
  const dc::TEG_ColorTransform* t = nullptr;
  if (!BaseColor(AChoice, rgb, t) || !t) return rgb;
  std::optional<int32_t> mod = t->Value(u"lumMod"), off = t->Value(u"lumOff");
  // Leaving before the HSL round trip keeps an unmodified colour exact, since the byte-sized HSL
  // parts could shift it slightly.
  if (!mod && !off) return rgb;
  // L' = L * lumMod + 255 * lumOff, kept within the byte.
  TZEQHSL hsl;
  RGBToHSL(SwapRB(rgb), hsl);
  // A missing lumMod counts as 1 and a missing lumOff as 0. With lightness 100, lumMod 40000 and
  // lumOff 60000 the sum is 40 + 153 = 193. The clamp in Channel must follow the addition, as the
  // parts alone say nothing about the final range.
  const double l = LumModValue(hsl.L, mod ? double(*mod) / 100000.0 : 1.0) + 255.0 * (off ? double(*off) / 100000.0 : 0);
  hsl.L = Channel(l);
  return SwapRB(HSLToRGB(hsl));
}

// Relationship ids have meaning only within one part, so the id is resolved against FCurrPart,
// which must be the part being read. The cache is keyed by the target instead, so a picture used
// by both the body and a header is made once. The returned pointer is not owned by the caller.
TZEQPicture* TZEQReadDOCX::FindPictureByRId(std::u16string_view ARId) {
  if (!FCurrPart || ARId.empty()) return nullptr;
  const TOPCItem* rel = FCurrPart->Find(ARId);
  // Linked images outside the package yield no picture; only embedded parts are read.
  if (!rel || rel->IsExternal() || !rel->IsType(zeq::reltype::Image)) return nullptr;
  const std::u16string& target = rel->AbsoluteTarget();
  // The stored pointer may be null: a part that failed before is answered from here, without a
  // second attempt or a second warning.
  if (auto known = FPicturesByPart.find(target); known != FPicturesByPart.end()) return known->second;
  TZEQPictures* store = FDoc.Pictures();
  TZEQPicture* picture = store ? AddPartPicture(*rel, *store) : nullptr;
  // Stored even when null, which is what makes the lookup above remember failures.
  FPicturesByPart.emplace(target, picture);
  return picture;
}

TZEQPicture* TZEQReadDOCX::AddPartPicture(const TOPCItem& ARel, TZEQPictures& AStore) {
  const std::u16string& target = ARel.AbsoluteTarget();
  // The entry, its target, names and lookups count as they are made.
  const zeq::TLoadPartScope named(PartName(&ARel, "picture").c_str());
  // Stands before the try block, so an exception raised by the charge passes on to the caller
  // rather than being taken for a broken image.
  zeq::ChargeLoad(zeq::Limits::PictureBytes + 4 * zeq::TextHeapCost(target.size()));
  TZEQPicture* picture = nullptr;
  try {
    // The bytes stay in the package until the picture is asked for them.
    if (std::unique_ptr<TZEQPicture> made = FManager->PictureOfPart(ARel, AStore)) picture = AStore.Add(std::move(made));
  } catch (const zeq::Exception&) {
    // A broken image part costs the picture, not the load.
    picture = nullptr;
  }
  if (picture) {
    picture->SetTarget(target);
    // Holds the id of the first relationship that led to this part; later ones with other ids are
    // served from the cache and do not change it.
    picture->SetRId(ARel.Id());
    // Named by the part's file name (another picture's name is not taken).
    picture->SetIdName(target.substr(target.rfind(u'/') + 1));
    // Must follow SetIdName, as it works on the name just given. For a target without a slash,
    // rfind gives npos, npos + 1 wraps to 0 and the whole target becomes the name.
    picture->MakeIdNameUnique();
  } else if (AStore.ErrorManager()) {
    AStore.ErrorManager()->Warning(u"Picture not read: " + target, ZEQWarnPictureNotDecoded);
  }
  return picture;
}

// Loads the images of the body, headers and footers whether or not a drawing refers to them. The
// results of FindPictureByRId are dropped on purpose: what counts is that the store and the cache
// are filled.
void TZEQReadDOCX::ReadPartPictures() {
  TOPC_DOCX& package = FManager->Package();
  TOPCItem* document = package.Document();
  if (!document) return;
  auto readImages = [&](const TOPCItem& APart) {
    // Makes the part current while its ids are looked up, since FindPictureByRId resolves them
    // through FCurrPart.
    TPartScope scope(*this, &APart);
    for (int i = 0; i < APart.Count(); ++i)
      if (const TOPCItem* rel = APart.GetItems(i); rel->IsType(zeq::reltype::Image)) FindPictureByRId(rel->Id());
  };
  // The body goes first, then headers, then footers, which also sets the order in which new
  // pictures enter the store.
  readImages(*document);
  for (std::u16string_view type : {zeq::reltype::Header, zeq::reltype::Footer})
    for (int i = 0; i < document->Count(); ++i)
      if (const TOPCItem* part = document->GetItems(i); part->IsType(type)) readImages(*part);
}

void TZEQReadDOCX::ReadDrawing(const TCT_WordDrawing& ADrawing, TZEQLogPara& APara) {
  for (const qmtZEQCommon::TQMTBase* item : ADrawing.FOrder) {
    // Made anew for each item, so an inline drawing cannot inherit the anchor or distances of the
    // one before it.
    TDrawingFrame frame;
    const qmtZEQDrawing::TCT_GraphicalObject* graphic = nullptr;
    if (auto* a = dynamic_cast<const wd::TCT_Anchor*>(item)) {
      frame.Anchor = a;
      frame.Extent = a->FExtent.get();
      frame.DocPr = a->FDocPr.get();
      frame.DistT = Dist(a->FDistT);
      frame.DistB = Dist(a->FDistB);
      frame.DistL = Dist(a->FDistL);
      frame.DistR = Dist(a->FDistR);
      graphic = a->FGraphic.get();
    } else if (auto* i = dynamic_cast<const wd::TCT_Inline*>(item)) {
      // Anchor stays null here, and that is how ReadDrawingPicture recognises an inline drawing.
      frame.Extent = i->FExtent.get();
      frame.DocPr = i->FDocPr.get();
      frame.DistT = Dist(i->FDistT);
      frame.DistB = Dist(i->FDistB);
      frame.DistL = Dist(i->FDistL);
      frame.DistR = Dist(i->FDistR);
      graphic = i->FGraphic.get();
    }
    // An item that is neither an anchor nor an inline leaves graphic null and is skipped here too.
    if (!graphic || !graphic->FGraphicData) continue;
    // Pictures in the same graphic share one frame, so each takes the full extent and the same
    // placement.
    if (const qmtZEQDrawing::TCT_DrwPictureQmtList* pics = graphic->FGraphicData->FPics.get())
      for (int k = 0; k < pics->Count(); ++k) ReadDrawingPicture(frame, *pics->GetItems(k), APara);
    // A Word shape's text box is read as a VML one standing alone: its text
    // follows the paragraph's. Of a shape written twice (this choice and a
    // VML fallback) only one branch is ever parsed.
    if (const qmtZEQDrawing::TCT_WordprocessingShapeQmtList* shapes = graphic->FGraphicData->FWsps.get())
      for (int k = 0; k < shapes->Count(); ++k)
        if (const TCT_TextBox* box = shapes->GetItems(k)->FTxbx.get()) ReadVmlBoxAlone(*box, nullptr, APara);
  }
}

void TZEQReadDOCX::ReadDrawingPicture(const TDrawingFrame& AFrame, const TCT_DrwPicture& APic, TZEQLogPara& APara) {
  const dc::TCT_BlipFillProperties* fill = APic.FBlipFill.get();
  const dc::TCT_Blip* blip = fill ? fill->FBlip.get() : nullptr;
  TZEQPicture* picture = blip ? FindPictureByRId(blip->FR_Embed) : nullptr;
  // Nothing is added to the paragraph without a readable picture; this holds for a barcode too,
  // although it does not draw that picture.
  if (!picture) return;

  const double width = AFrame.Extent ? ExtentPoints(AFrame.Extent->FCx) : 0;
  const double height = AFrame.Extent ? ExtentPoints(AFrame.Extent->FCy) : 0;
  const dc::TCT_NonVisualDrawingProps* cNvPr =
      APic.FNvPicPr ? APic.FNvPicPr->FCNvPr.get() : nullptr;

  // An inline picture named "ZEQBarcode+type+size+text" is a barcode drawn
  // on a canvas of its size.
  std::unique_ptr<TZEQGraphicPicture> g;
  static constexpr std::u16string_view kBarcode = u"ZEQBarcode";
  if (!AFrame.Anchor && cNvPr && cNvPr->FName.size() >= kBarcode.size() &&
      zeq::SameTextAscii(std::u16string_view(cNvPr->FName).substr(0, kBarcode.size()), kBarcode) && FDoc.Pictures()) {
    // Each split takes the next field off the front of rest, so the order of the calls is the
    // order of the fields in the name.
    std::u16string rest = cNvPr->FName, marker, type, size;
    SplitAtChar(u'+', rest, marker);
    SplitAtChar(u'+', rest, type);
    SplitAtChar(u'+', rest, size);
    std::u16string text;
    SplitAtChar(u'+', rest, text);
    // The canvas is sized in whole points and named after that size: 99.6 by 50.2 gives
    // "Barcode100x50". Barcodes that round to the same size therefore ask for the same canvas.
    const double w = std::nearbyint(width), h = std::nearbyint(height);
    const std::u16string id = u"Barcode" + zeq::Widen(std::to_string(int64_t(w))) + u"x" +
                              zeq::Widen(std::to_string(int64_t(h)));
    try {
      TZEQGraphicBMPCanvas* canvas = FDoc.Pictures()->AddIfNotHas(id, int32_t(w), int32_t(h));
      auto barcode = std::make_unique<TZEQGraphicBarcode>(canvas, BarcodeTypeFromName(type));
      barcode->SetText(text);
      barcode->FFontsize = StrToFloatDot(size, 0);
      // Moved into g as the last step, so an exception anywhere above leaves g empty and the plain
      // picture is made below.
      g = std::move(barcode);
    } catch (const zeq::Exception&) {
      // the id names a picture of another kind: the picture itself is shown
    }
  }
  if (!g) g = std::make_unique<TZEQGraphicPicture>(picture, width, height);

  // Set here for both kinds, because the barcode was built without a size; it gets the exact one,
  // not the rounded canvas size.
  g->SetWidth(width);
  g->SetHeight(height);
  g->FOMargLeft = Points(AFrame.DistL);
  g->FOMargTop = Points(AFrame.DistT);
  g->FOMargRight = Points(AFrame.DistR);
  g->FOMargBottom = Points(AFrame.DistB);
  if (fill && fill->FSrcRect) {
    const dc::TCT_RelativeRect& r = *fill->FSrcRect;
    // Crop values are thousandths of a percent of the picture's side; 25000 becomes the fraction
    // 0.25.
    g->FCropLeft = r.FL / 100000.0;
    g->FCropRight = r.FR / 100000.0;
    g->FCropTop = r.FT / 100000.0;
    g->FCropBottom = r.FB / 100000.0;
  }
  ReadPictureLook(APic, *g);
  // A link on the picture itself goes before one on the drawing around it.
  ReadPictureLink(cNvPr && cNvPr->FA_HlinkClick ? cNvPr : AFrame.DocPr, *g);

  TReadCounts::Graphic();  // inline or anchored
  const wd::TCT_Anchor* a = AFrame.Anchor;
  if (!a) {
    g->FWrap = agowInLine;
    // The move empties g, so everything about the graphic has to be set before this point.
    ApplyRunTrackChange(*APara.Runs()->AddGraphic(std::move(g)));
    return;
  }

  g->FLockAnchor = a->FLocked == 1;
  const wd::TEG_WrapType& wrap = *a->FEG_WrapType;
  const wd::TCT_PosH* posH = a->FPositionH.get();
  const wd::TCT_PosV* posV = a->FPositionV.get();
  // An element that is present but has no value counts as absent, both for alignments and for
  // offsets.
  const bool hasAlignH = posH && posH->FAlign && posH->FAlign->FValue != qmtZEQDOCX::kUnsetEnum;
  const bool hasAlignV = posV && posV->FAlign && posV->FAlign->FValue != qmtZEQDOCX::kUnsetEnum;
  const bool hasOffH = posH && posH->FPosOffset && posH->FPosOffset->FValue != qmtZEQDOCX::kUnsetInt;
  const bool hasOffV = posV && posV->FPosOffset && posV->FPosOffset->FValue != qmtZEQDOCX::kUnsetInt;
  // Stays in line for an anchor whose wrapping is neither none nor square, and such a picture is
  // added to the runs at the end.
  TZEQGrObjWrap w = agowInLine;
  if (wrap.FWrapNone) {
    w = a->FBehindDoc == 1 ? agowBehind : agowInFront;
  } else if (wrap.FWrapSquare) {
    // An explicit left or right alignment decides the side before an offset is looked at.
    if (hasAlignH && posH->FAlign->FValue == dc::stahLeft) {
      w = agow_ParaLeft;
    } else if (hasAlignH && posH->FAlign->FValue == dc::stahRight) {
      w = agow_ParaRight;
    } else if (hasOffH) {
      // By the page's client width: decided once the final section is read.
      const double o = Points(posH->FPosOffset->FValue);
      const double client = FDoc.SEP() ? FDoc.SEP()->ClientWidth() : 0;
      // Compares the gap on the left with the gap on the right. With a client width of 450 and a
      // picture 100 wide, an offset of 200 leaves 150 on the right, so it goes right; an offset of
      // 150 leaves 200 and goes left. Equal gaps go right.
      w = o >= client - (o + width) ? agow_ParaRight : agow_ParaLeft;
      // The side chosen above is provisional. The graphic is passed by reference, and moving its
      // unique_ptr later does not move the object itself.
      DeferPageWrap(*g, {o, width, true});
    } else {
      // Reached without an offset when the alignment is missing or is something other than left or
      // right, such as centred.
      w = agow_ParaRight;
    }
  }
  g->FWrap = w;

  // A picture floating at the paragraph's side keeps no offset of its own.
  const bool side = w == agow_ParaLeft || w == agow_ParaRight;
  if (hasOffH) g->FPosLeft = side ? 0 : Points(posH->FPosOffset->FValue);
  if (hasOffV) g->FPosTop = side ? 0 : Points(posV->FPosOffset->FValue);
  // The cast relies on both enums numbering their members alike; a change to either one must keep
  // them in step. The vertical one below depends on the same.
  if (posH && posH->FRelativeFrom != qmtZEQDOCX::kUnsetEnum)
    g->FHorizPosRel = TZEQGrObjHorizPosRelative(posH->FRelativeFrom);
  if (posV && posV->FRelativeFrom != qmtZEQDOCX::kUnsetEnum)
    g->FVertPosRel = TZEQGrObjVertPosRelative(posV->FRelativeFrom);
  // The starting value for an offset; an alignment, when given, replaces it even if an offset was
  // read as well.
  g->FHorizPos = agohpAbsolute;
  if (hasAlignH) switch (posH->FAlign->FValue) {
      case dc::stahLeft: g->FHorizPos = agohpLeft; break;
      case dc::stahRight: g->FHorizPos = agohpRight; break;
      case dc::stahCenter: g->FHorizPos = agohpCenter; break;
      case dc::stahInside: g->FHorizPos = agohpInside; break;
      case dc::stahOutside: g->FHorizPos = agohpOutside; break;
      default: break;
    }
  g->FVertPos = agovpAbsolute;
  if (hasAlignV) switch (posV->FAlign->FValue) {
      case dc::stavTop: g->FVertPos = agovpTop; break;
      case dc::stavBottom: g->FVertPos = agovpBottom; break;
      case dc::stavCenter: g->FVertPos = agovpCenter; break;
      case dc::stavInside: g->FVertPos = agovpInside; break;
      case dc::stavOutside: g->FVertPos = agovpOutside; break;
      default: break;
    }
  // Derived from the final position, so an alignment the switch does not map is treated as
  // absolute.
  g->FHorizPosType = g->FHorizPos == agohpAbsolute ? agoptAbsolute : agoptAlignment;
  g->FVertPosType = g->FVertPos == agovpAbsolute ? agoptAbsolute : agoptAlignment;

  if (w == agowInLine)
    ApplyRunTrackChange(*APara.Runs()->AddGraphic(std::move(g)));
  else
    APara.AddGraphic(std::move(g));
}

void TZEQReadDOCX::ReadPictureLook(const TCT_DrwPicture& APic, TZEQGraphicPicture& AGraphic) {
  const dc::TCT_ShapeProperties* sp = APic.FSpPr.get();
  // Reset before the early return, so a picture without shape properties has neither outline nor
  // fill.
  AGraphic.FStroked = false;
  AGraphic.FFilled = false;
  if (!sp) return;
  if (const dc::TCT_Transform2D* x = sp->FXfrm.get()) {
    // Rotation comes in 60000ths of a degree and is stored in radians with the opposite sign:
    // 5400000 is 90 degrees and becomes -pi/2.
    if (x->FRot != qmtZEQDOCX::kUnsetInt) AGraphic.SetAngle(-(double(x->FRot) / 60000.0) * std::numbers::pi / 180.0);
    AGraphic.FFlipX = x->FFlipH == 1;
    AGraphic.FFlipY = x->FFlipV == 1;
  }
  // An outline element counts as a stroke unless it says noFill, even without width, colour or
  // dash; what is missing keeps the graphic's own default.
  if (const dc::TCT_LineProperties* ln = sp->FLn.get(); ln && !ln->FNoFill) {
    AGraphic.FStroked = true;
    if (ln->FW != qmtZEQDOCX::kUnsetInt) AGraphic.FStrokeWeight = ln->FW / 12700.0;
    switch (ln->FCmpd) {
      case dc::stclSng: AGraphic.FLineStyle = agclsSingle; break;
      case dc::stclDbl: AGraphic.FLineStyle = agclsDouble; break;
      case dc::stclThickThin: AGraphic.FLineStyle = agclsThickThin; break;
      case dc::stclThinThick: AGraphic.FLineStyle = agclsThinThick; break;
      case dc::stclTri: AGraphic.FLineStyle = agclsTri; break;
      default: break;
    }
    if (ln->FSolidFill) AGraphic.FStrokeColor = int32_t(ColorChoiceToRGB(*ln->FSolidFill->FColorChoice));
    // Some DrawingML dashes have no counterpart of their own and share the nearest style, for
    // example sysDash with dot.
    if (ln->FPrstDash) switch (ln->FPrstDash->FVal) {
        case dc::stpldvSolid: AGraphic.FLineDashStyle = agldsSolid; break;
        case dc::stpldvDot:
        case dc::stpldvSysDash: AGraphic.FLineDashStyle = agldsSquareDot; break;
        case dc::stpldvDash: AGraphic.FLineDashStyle = agldsDash; break;
        case dc::stpldvLgDash: AGraphic.FLineDashStyle = agldsLongDash; break;
        case dc::stpldvDashDot:
        case dc::stpldvSysDashDot: AGraphic.FLineDashStyle = agldsDashDot; break;
        case dc::stpldvLgDashDot:
        case dc::stpldvSysDashDotDot: AGraphic.FLineDashStyle = agldsLongDashDot; break;
        case dc::stpldvLgDashDotDot: AGraphic.FLineDashStyle = agldsLongDashDotDot; break;
        case dc::stpldvSysDot: AGraphic.FLineDashStyle = agldsRoundDot; break;
        default: break;
      }
  }
  if (const dc::TCT_SolidColorFillProperties* solid = sp->FFillProperties->FSolidFill.get()) {
    AGraphic.FFilled = true;
    AGraphic.FFillColor = int32_t(ColorChoiceToRGB(*solid->FColorChoice));
    // Alpha is read apart from the colour because ColorChoiceToRGB returns no opacity. A value of
    // 40000 gives 0.4; without one FFillAlpha is left alone.
    if (const dc::TEG_ColorTransform* t = TransformsOf(*solid->FColorChoice))
      if (std::optional<int32_t> alpha = t->Value(u"alpha"))
        AGraphic.FFillAlpha = std::clamp(double(*alpha) / 100000.0, 0.0, 1.0);
  }
}

void TZEQReadDOCX::ReadPictureLink(const dc::TCT_NonVisualDrawingProps* AProps, TZEQGraphicPicture& AGraphic) {
  const dc::TCT_Hyperlink* link = AProps ? AProps->FA_HlinkClick.get() : nullptr;
  // The link id can only be resolved within the current part; without one neither address nor
  // title is set.
  if (!link || !FCurrPart) return;
  if (!link->FR_Id.empty()) {
    const TOPCItem* rel = FCurrPart->Find(link->FR_Id);
    static constexpr std::u16string_view kLink = u"/relationships/hyperlink";
    if (rel) {
      const std::u16string& type = rel->Type_();
      // Only the end of the type is compared, so differing namespace prefixes before it are
      // accepted. The size test must come first: on a shorter type the unsigned subtraction would
      // wrap and compare would throw.
      if (type.size() >= kLink.size() && type.compare(type.size() - kLink.size(), kLink.size(), kLink) == 0)
        AGraphic.FURL = rel->Target();
    }
  }
  // The tooltip is taken even when the id led to no hyperlink relationship.
  AGraphic.FTitle = link->FTooltip;
}
