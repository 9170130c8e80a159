// Paragraph and character properties of the .docx reader.
#include "import/zeqreaddocx.h"

#include <iterator>

#include "model/zeqchp.h"
#include "model/zeqpap.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

namespace {

using qmtZEQDOCX::kUnsetEnum;
using qmtZEQDOCX::kUnsetInt;

// The on/off run properties and the CHPX flag each one sets.
struct TOnOffProp {
  // Pointer to the member that holds the element; when the element is absent from the run
  // properties the pointer it leads to is null, and the flag is then left unset.
  std::unique_ptr<TCT_OnOff> TEG_RPrBase::*Element;
  void (TZEQCHPX::*Set)(bool);
};
// ReadRPr walks this table, so a further on/off property needs only a row here. Each row must pair
// an element with the setter of the same meaning, since the compiler checks the types alone.
constexpr TOnOffProp kOnOffProps[] = {
    {&TEG_RPrBase::FB, &TZEQCHPX::SetBold},
    {&TEG_RPrBase::FI, &TZEQCHPX::SetItalic},
    {&TEG_RPrBase::FStrike, &TZEQCHPX::SetStrikeThrough},
    {&TEG_RPrBase::FVanish, &TZEQCHPX::SetHidden},
    {&TEG_RPrBase::FShadow, &TZEQCHPX::SetShadow},
    {&TEG_RPrBase::FOutline, &TZEQCHPX::SetOutline},
    {&TEG_RPrBase::FEmboss, &TZEQCHPX::SetEmboss},
    {&TEG_RPrBase::FImprint, &TZEQCHPX::SetEngrave},
    {&TEG_RPrBase::FSmallCaps, &TZEQCHPX::SetSmallCaps},
    {&TEG_RPrBase::FCaps, &TZEQCHPX::SetAllCaps},
};

// The theme's major or minor typeface a theme font slot names; nil for the
// East Asian and complex-script slots.
const std::u16string* ThemeFont(TST_Theme ATheme, const TZEQStyles& AStyles) {
  // A null result tells ReadFonts to try its next source, so a slot without a Latin typeface must
  // not return an empty name here.
  switch (ATheme) {
    case sttMajorAscii:
    case sttMajorHAnsi:
      return &AStyles.MajorFont;
    case sttMinorAscii:
    case sttMinorHAnsi:
      return &AStyles.MinorFont;
    default:
      return nullptr;
  }
}

void ReadFonts(const TCT_Fonts& AFonts, const TZEQStyles& AStyles, TZEQCHPX& ACHPX) {
  // Explicit names win over theme names, in the order hAnsi, ascii, cs. With ascii "A" and cs "B"
  // but no hAnsi, the name is "A".
  std::u16string name = !AFonts.FHAnsi.empty() ? AFonts.FHAnsi : !AFonts.FAscii.empty() ? AFonts.FAscii : AFonts.FCs;
  if (name.empty()) {
    // The hAnsi theme slot is asked before the ascii one. A theme typeface becomes the font name
    // only; the ascii and hAnsi slots further down take explicit names alone.
    const std::u16string* theme = ThemeFont(AFonts.FHAnsiTheme, AStyles);
    if (!theme) theme = ThemeFont(AFonts.FAsciiTheme, AStyles);
    if (theme) name = *theme;
  }
  // An East Asian font is the run's font name; the Latin slots keep the
  // fonts the element names for them.
  if (!AFonts.FEastAsia.empty()) {
    ACHPX.SetEastAsia(AFonts.FEastAsia);
    name = AFonts.FEastAsia;
  }
  if (!name.empty()) ACHPX.SetFontName(name);
  if (!AFonts.FAscii.empty()) ACHPX.SetAscii(AFonts.FAscii);
  if (!AFonts.FHAnsi.empty()) ACHPX.SethAnsi(AFonts.FHAnsi);
}

// Twips to points for a spacing value: taken only below 1000 twips.
bool SpacingPoints(int32_t ATwips, double& APoints) {
  // On refusal APoints keeps its old value, so callers must test the result. 240 twips give 12
  // points; 1000 twips are refused.
  if (ATwips < 0 || ATwips >= 1000) return false;
  APoints = ATwips / 20.0;
  return true;
}

// A negative value is converted too: -360 twips give -18 points, while the unset marker gives 0.
double TwipsOrZero(int32_t ATwips) { return ATwips == kUnsetInt ? 0.0 : ATwips / 20.0; }

// Tab stop alignment by ST_TabJc ordinal.
constexpr TZEQTabStopAlignment kTabAlign[] = {atsaClear, atsaLeft, atsaCenter, atsaRight,
                                              atsaDecimal, atsaLeft, atsaNum};
// Catches an alignment added to the schema enum without an entry here. It checks the length only;
// the order has to be kept by hand.
static_assert(std::size(kTabAlign) == sttjNum + 1);

void ReadTabs(const TCT_Tabs& ATabs, TZEQPAPX& APAPX) {
  const TCT_TabStopQmtList* list = ATabs.FTabQmtList.get();
  if (!list || list->Count() == 0) return;
  TZEQTabStops* stops = APAPX.AddTabStops();
  // Appended, then sorted once: each stop after those at its position.
  TZEQTabStop stop;
  // One stop object serves the whole loop: position, alignment and leader are all assigned before
  // each Add, so nothing carries over from the entry before.
  for (int i = 0; i < list->Count(); ++i) {
    const TCT_TabStop* tab = list->GetItems(i);
    if (tab->FVal == sttjClear || tab->FPos == kUnsetInt) continue;
    // Charged per stop kept, before it is added; skipped entries cost nothing.
    zeq::ChargeLoad(zeq::Limits::TabStopBytes);
    stop.Position = tab->FPos / 20.0;
    // "bar" stops are kept as left stops.
    stop.Alignment = tab->FVal < std::size(kTabAlign) ? kTabAlign[tab->FVal] : atsaLeft;
    // The leaders have the same order in both.
    stop.Leader = tab->FLeader <= stttMiddleDot ? TZEQTabStopLeader(tab->FLeader) : atslNone;
    stops->Add(stop);
  }
  stops->Sort();
}

}  // namespace

// Takes the base properties first, then the run properties of the paragraph mark, which are stored
// as a character property list inside the paragraph's own.
void TZEQReadDOCX::ReadPPr(const TCT_PPr& APPr, TZEQPAPX& APAPX) {
  if (APPr.FPPrBase) ReadPPr(*APPr.FPPrBase, APAPX);
  const TCT_ParaRPr* mark = APPr.FRPr.get();
  if (!mark || !mark->FEG_RPrBase) return;
  // Read into a local list first, so that a mark whose properties set nothing adds no character
  // list to the paragraph.
  TZEQCHPX props(FCurrDoc->MasterCHP());
  ReadRPr(*mark->FEG_RPrBase, props);
  if (props.Count() > 0) APAPX.AddCHPX(FCurrDoc->MasterCHP())->Assign(&props);
}

void TZEQReadDOCX::ReadPPr(const TCT_PPrBase& APPr, TZEQPAPX& APAPX) {
  if (const TCT_Ind* ind = APPr.FInd.get()) {
    APAPX.SetIndentLeft(TwipsOrZero(ind->FLeft));
    APAPX.SetIndentRight(TwipsOrZero(ind->FRight));
    APAPX.SetIndentFirstLine(TwipsOrZero(ind->FFirstLine));
    APAPX.SetIndentHanging(TwipsOrZero(ind->FHanging));
  }
  if (const TCT_Shd* shd = APPr.FShd.get()) {
    // A clear pattern shows only its fill, so it becomes the plain paragraph colour. Other
    // patterns need a shade object with both colours, and an unset pattern changes nothing.
    if (shd->FVal == stsClear) {
      APAPX.SetColor(shd->FFill ? HexColorToRGB(shd->FFill->FVal) : zeq::ColorNone);
    } else if (shd->FVal != TST_Shd(kUnsetEnum)) {
      TZEQPAPXShade* shade = APAPX.AddShade();
      shade->Pattern = shd->FVal;
      if (const TCT_Color* c = shd->FColor.get())
        shade->Color = ReadThemedColor(c->FVal, c->FThemeColor, c->FThemeTint, c->FThemeShade);
      if (const TCT_Color* f = shd->FFill.get())
        shade->Fill = ReadThemedColor(f->FVal, f->FThemeColor, f->FThemeTint, f->FThemeShade);
    }
  }
  // A style id that the lookup does not find leaves the paragraph's style as it was.
  if (APPr.FPStyle)
    if (TZEQStyle* style = FCurrDoc->Styles()->GetParas(APPr.FPStyle->FVal)) APAPX.SetStyle(style);
  if (const TCT_PBdr* bdr = APPr.FPBdr.get()) {
    if (bdr->FLeft) ReadBorder(*bdr->FLeft, *APAPX.AddBorderLeft());
    if (bdr->FTop) ReadBorder(*bdr->FTop, *APAPX.AddBorderTop());
    if (bdr->FRight) ReadBorder(*bdr->FRight, *APAPX.AddBorderRight());
    if (bdr->FBottom) ReadBorder(*bdr->FBottom, *APAPX.AddBorderBottom());
  }
  if (const TCT_Spacing* sp = APPr.FSpacing.get()) {
    // Shared by both calls below; it is read only after SpacingPoints has returned true, so the
    // space before cannot slip into the space after.
    double points = 0;
    if (SpacingPoints(sp->FBefore, points)) APAPX.SetSpaceBefore(points);
    if (SpacingPoints(sp->FAfter, points)) APAPX.SetSpaceAfter(points);
    // The value's unit depends on the rule: 360 is 18 points when exact or at least, but 1.5 lines
    // otherwise. The type is set along with the number, as the number means nothing without it.
    if (sp->FLine >= 0 && sp->FLine < 1000) {
      // Exact and at-least spacing is a height in twips; otherwise the line
      // counts 240ths of a single line.
      if (sp->FLineRule == stlsrExact || sp->FLineRule == stlsrAtLeast) {
        APAPX.SetLineSpacing(sp->FLine / 20.0);
        APAPX.SetLineSpacingType(sp->FLineRule == stlsrExact ? aplstExactly : aplstAtLeast);
      } else {
        APAPX.SetLineSpacing(sp->FLine / 240.0);
        APAPX.SetLineSpacingType(aplstMultiple);
      }
    }
  }
  if (APPr.FContextualSpacing) APAPX.SetContextualSpacing(APPr.FContextualSpacing->IsOn());
  // Distributed text is kept as justified; an alignment not listed here leaves the property unset.
  if (const TCT_Jc* jc = APPr.FJc.get()) {
    switch (jc->FVal) {
      case stjLeft: APAPX.SetAlignment(zqptaLeft); break;
      case stjCenter: APAPX.SetAlignment(zqptaCenter); break;
      case stjRight: APAPX.SetAlignment(zqptaRight); break;
      case stjBoth:
      case stjDistribute: APAPX.SetAlignment(zqptaJustify); break;
      default: break;
    }
  }
  if (APPr.FOutlineLvl && APPr.FOutlineLvl->FVal != kUnsetInt) APAPX.SetOutlineLevel(APPr.FOutlineLvl->FVal);
  if (APPr.FKeepNext) APAPX.SetKeepNext(APPr.FKeepNext->IsOn());
  // Without a numbering id the level alone does nothing; an id without a level means level 0. When
  // no numbering is found the paragraph gets none.
  if (const TCT_NumPr* num = APPr.FNumPr.get(); num && num->FNumId && num->FNumId->FVal != kUnsetInt) {
    const int32_t level = num->FIlvl && num->FIlvl->FVal != kUnsetInt ? num->FIlvl->FVal : 0;
    if (TZEQNumbering* numbering = FindNumbering(num->FNumId->FVal, level)) APAPX.SetNumbering(numbering);
  }
  if (APPr.FTabs) ReadTabs(*APPr.FTabs, APAPX);
  // The direction comes from the document's section and not from APPr. It is assigned on every
  // call, and is false when there is no section.
  APAPX.RTL = FDoc.SEP() && FDoc.SEP()->BiDi;
}

void TZEQReadDOCX::ReadRPr(const TEG_RPrBase& ARPr, TZEQCHPX& ACHPX) {
  // Whatever the caller had in ACHPX is lost here, so properties to be kept must be added after
  // this call.
  ACHPX.Clear();
  if (ARPr.FRFonts) ReadFonts(*ARPr.FRFonts, *FCurrDoc->Styles(), ACHPX);
  // Sizes are in half-points: 21 gives 10.5 points.
  if (ARPr.FSz && ARPr.FSz->FVal >= 0 && ARPr.FSz->FVal != kUnsetInt) ACHPX.SetSize(ARPr.FSz->FVal / 2.0);
  // An element that is present but off stores false, which differs from an absent one that stores
  // nothing.
  for (const TOnOffProp& p : kOnOffProps)
    if (const TCT_OnOff* element = (ARPr.*p.Element).get()) (ACHPX.*p.Set)(element->IsOn());
  if (const TCT_Underline* u = ARPr.FU.get()) {
    // The cast relies on both enums having the same order. A value past the last known underline
    // is skipped, though its colour is still taken.
    if (u->FVal <= stuWavyDouble) ACHPX.SetUnderline(TZEQChpUnderline(u->FVal));
    ACHPX.SetUnderlineColor(HexColorToRGB(u->FColor));
  }
  if (ARPr.FColor) ACHPX.SetColor(HexColorToRGB(ARPr.FColor->FVal));
  // Only the fill of the shading is used for runs; shading without a fill sets no colour
  // explicitly.
  if (ARPr.FShd) ACHPX.SetFillColor(ARPr.FShd->FFill ? HexColorToRGB(ARPr.FShd->FFill->FVal) : zeq::ColorNone);
  if (ARPr.FHighlight && ARPr.FHighlight->FVal <= sthcNone)
    ACHPX.SetHighlightColor(TZEQHighlighColor(ARPr.FHighlight->FVal));
  if (ARPr.FBdr) ReadBorder(*ARPr.FBdr, *ACHPX.AddBorder());
  // Values other than superscript and subscript leave the property unset.
  if (ARPr.FVertAlign) {
    if (ARPr.FVertAlign->FVal == stvarSuperscript) ACHPX.SetSubSuperscript(zqcssSuperscript);
    if (ARPr.FVertAlign->FVal == stvarSubscript) ACHPX.SetSubSuperscript(zqcssSubscript);
  }
  if (ARPr.FRStyle)
    if (TZEQStyle* style = FCurrDoc->Styles()->GetCharRuns(ARPr.FRStyle->FVal)) ACHPX.SetStyle(style);
}
