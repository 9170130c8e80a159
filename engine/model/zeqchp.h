// Character properties: the complete master record TZEQCHP and the sparse
// list TZEQCHPX that refines it for a run, a paragraph mark, a style or a
// numbering level.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zeqdocprops.h"
#include "model/zeqproplist.h"

enum TZEQChpUnderline : uint8_t {
  zqcuNone, zqcuSingle, zqcuWords, zqcuDouble, zqcuThick, zqcuDotted, zqcuDottedHeavy,
  zqcuDash, zqcuDashedHeavy, zqcuDashLong, zqcuDashLongHeavy, zqcuDotDash, zqcuDashDotHeavy,
  zqcuDotDotDash, zqcuDashDotDotHeavy, zqcuWave, zqcuWavyHeavy, zqcuWavyDouble
};
std::u16string_view TZEQChpUnderlineName(TZEQChpUnderline AValue);

enum TZEQChpSubSuperscript : uint8_t { zqcssNone, zqcssSubscript, zqcssSuperscript };

enum TZEQHighlighColor : uint8_t {
  ahcBlack, ahcBlue, ahcCyan, ahcGreen, ahcMagenta, ahcRed, ahcYellow, ahcWhite, ahcDarkBlue,
  ahcDarkCyan, ahcDarkGreen, ahcDarkMagenta, ahcDarkRed, ahcDarkYellow, ahcDarkGray,
  ahcLightGray, ahcNone
};

enum TZEQChpId : int32_t {
  zqciNone = 0,
  zqciBold, zqciItalic, zqciStrikeThrough, zqciHidden, zqciShadow, zqciOutline, zqciEmboss,
  zqciEngrave, zqciSmallCaps, zqciAllCaps, zqciMisspelled, zqciRTL,  // 1-12 boolean
  zqciColor, zqciFillColor, zqciHighlightColor, zqciUnderline, zqciUnderlineColor,
  zqciSubSuperscript, zqciColorHLinkHoover, zqciColorHLinkVisited,   // 13-20 integer
  zqciSize,                                                          // 21 float
  zqciStyle,                                                         // 22 object
  zqciBorder, zqciRevision,                                          // 23-24 owned
  zqciFontName, zqciEastAsia, zqciAscii, zqcihAnsi                   // 25-28 string
};

class TZEQCHPX;

// The complete character properties of a document or a numbering store.
class TZEQCHP {
 public:
  TZEQCHP();
  TZEQCHP(const TZEQCHP&) = delete;
  TZEQCHP& operator=(const TZEQCHP&) = delete;
  ~TZEQCHP();

  TZEQChpUnderline Underline = zqcuNone;
  uint32_t UnderlineColor = 0;
  uint32_t Color = 0;                  // 0x00RRGGBB
  uint32_t FillColor = zeq::ColorNone; // zeq::ColorNone = no fill
  TZEQHighlighColor HighlightColor = ahcNone;
  uint32_t ColorHLinkHoover = 0;
  uint32_t ColorHLinkVisited = 0;
  std::u16string FontName;
  std::u16string EastAsia;
  std::u16string Ascii;
  std::u16string hAnsi;
  double Size = 10.0;  // points
  bool Italic = false;
  bool Bold = false;
  bool StrikeTrough = false;
  TZEQChpSubSuperscript SubSuperscript = zqcssNone;
  bool Hidden = false;
  bool Shadow = false;
  bool Outline = false;
  bool Emboss = false;
  bool Engrave = false;
  bool SmallCaps = false;
  bool AllCaps = false;
  bool RTL = false;
  // Called with every new CHPX over this master (change tracking attaches
  // revision data with it). Clear detaches it.
  std::function<void(TZEQCHPX&)> OnCreateCHPX;
  // Set by the reader when the document defaults name a font.
  bool _HasDefaultFont = false;

  // An empty list over this master, for runs that have none.
  TZEQCHPX* CHPX() const { return FCHPX.get(); }

  // Every field back to its creation value: Arial 10 pt, black, no fill,
  // no highlight, all flags off, no event.
  void Clear();
  // Copies all but FillColor, HighlightColor and the event; clears
  // _HasDefaultFont.
  void Assign(const TZEQCHP& ASource);
  // Writes the items of ACHPX into this record (ids 1-10, 12, 13-21, 25, 26).
  void Merge(const TZEQCHPX* ACHPX);
  uint32_t TColor() const { return zeq::SwapRedBlue(Color); }
  void SetTColor(uint32_t AValue) { Color = zeq::SwapRedBlue(AValue); }

  // A cleared record read by lists created without a master.
  static const TZEQCHP& Defaults();

 private:
  std::unique_ptr<TZEQCHPX> FCHPX;
};

class TZEQCHPX : public TZEQPropList {
 public:
  // AMaster must outlive the list; nil reads the creation defaults.
  explicit TZEQCHPX(TZEQCHP* AMaster);
  ~TZEQCHPX() override;

  TZEQCHP* CHP() const { return FCHP; }
  // Whether the text shows transformed (small or all capitals); computed on
  // every read, so it cannot go stale.
  bool TextTransform() const { return SmallCaps() || AllCaps(); }

  bool IsBooleanId(int32_t AId) const override { return AId >= zqciBold && AId <= zqciRTL; }
  bool IsStringId(int32_t AId) const override { return AId >= zqciFontName && AId <= zqcihAnsi; }
  bool IsIntegerId(int32_t AId) const override { return AId >= zqciColor && AId <= zqciColorHLinkVisited; }
  bool IsFloatId(int32_t AId) const override { return AId == zqciSize; }
  bool IsObjectId(int32_t AId) const override { return AId == zqciStyle; }
  bool IsOwnedId(int32_t AId) const override { return AId == zqciBorder || AId == zqciRevision; }
  void GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const override;

  // Own value, else the master's.
  bool Bold() const { return Flag(zqciBold, M().Bold); }
  void SetBold(bool AValue) { SetBoolean(zqciBold, AValue); }
  bool Italic() const { return Flag(zqciItalic, M().Italic); }
  void SetItalic(bool AValue) { SetBoolean(zqciItalic, AValue); }
  bool StrikeThrough() const { return Flag(zqciStrikeThrough, M().StrikeTrough); }
  void SetStrikeThrough(bool AValue) { SetBoolean(zqciStrikeThrough, AValue); }
  bool Hidden() const { return Flag(zqciHidden, M().Hidden); }
  void SetHidden(bool AValue) { SetBoolean(zqciHidden, AValue); }
  bool Shadow() const { return Flag(zqciShadow, M().Shadow); }
  void SetShadow(bool AValue) { SetBoolean(zqciShadow, AValue); }
  bool Outline() const { return Flag(zqciOutline, M().Outline); }
  void SetOutline(bool AValue) { SetBoolean(zqciOutline, AValue); }
  bool Emboss() const { return Flag(zqciEmboss, M().Emboss); }
  void SetEmboss(bool AValue) { SetBoolean(zqciEmboss, AValue); }
  bool Engrave() const { return Flag(zqciEngrave, M().Engrave); }
  void SetEngrave(bool AValue) { SetBoolean(zqciEngrave, AValue); }
  bool SmallCaps() const { return Flag(zqciSmallCaps, M().SmallCaps); }
  void SetSmallCaps(bool AValue) { SetBoolean(zqciSmallCaps, AValue); }
  bool AllCaps() const { return Flag(zqciAllCaps, M().AllCaps); }
  void SetAllCaps(bool AValue) { SetBoolean(zqciAllCaps, AValue); }
  bool RTL() const { return Flag(zqciRTL, M().RTL); }
  void SetRTL(bool AValue) { SetBoolean(zqciRTL, AValue); }
  // Own value, else false (the master has none).
  bool Misspelled() const { return Flag(zqciMisspelled, false); }
  void SetMisspelled(bool AValue) { SetBoolean(zqciMisspelled, AValue); }

  uint32_t Color() const { return Colour(zqciColor, M().Color); }
  void SetColor(uint32_t AValue) { SetInteger(zqciColor, static_cast<int32_t>(AValue)); }
  uint32_t FillColor() const { return Colour(zqciFillColor, M().FillColor); }
  void SetFillColor(uint32_t AValue) { SetInteger(zqciFillColor, static_cast<int32_t>(AValue)); }
  uint32_t UnderlineColor() const { return Colour(zqciUnderlineColor, M().UnderlineColor); }
  void SetUnderlineColor(uint32_t AValue) { SetInteger(zqciUnderlineColor, static_cast<int32_t>(AValue)); }
  uint32_t ColorHLinkHoover() const { return Colour(zqciColorHLinkHoover, M().ColorHLinkHoover); }
  void SetColorHLinkHoover(uint32_t AValue) { SetInteger(zqciColorHLinkHoover, static_cast<int32_t>(AValue)); }
  uint32_t ColorHLinkVisited() const { return Colour(zqciColorHLinkVisited, M().ColorHLinkVisited); }
  void SetColorHLinkVisited(uint32_t AValue) { SetInteger(zqciColorHLinkVisited, static_cast<int32_t>(AValue)); }
  TZEQHighlighColor HighlightColor() const;
  void SetHighlightColor(TZEQHighlighColor AValue) { SetInteger(zqciHighlightColor, AValue); }
  TZEQChpUnderline Underline() const;
  void SetUnderline(TZEQChpUnderline AValue) { SetInteger(zqciUnderline, AValue); }
  TZEQChpSubSuperscript SubSuperscript() const;
  void SetSubSuperscript(TZEQChpSubSuperscript AValue) { SetInteger(zqciSubSuperscript, AValue); }
  double Size() const;
  void SetSize(double AValue) { SetFloat(zqciSize, AValue); }

  // Own value, else the character style's own zqciFontName, else the master's.
  std::u16string FontName() const;
  // Sets the font name and the ASCII and hAnsi fonts (not East Asian).
  void SetFontName(std::u16string_view AValue);
  // Own value, else the character style's own zqciEastAsia, else the
  // master's FontName.
  std::u16string EastAsia() const;
  void SetEastAsia(std::u16string_view AValue) { SetString(zqciEastAsia, AValue); }
  std::u16string Ascii() const;
  void SetAscii(std::u16string_view AValue) { SetString(zqciAscii, AValue); }
  std::u16string hAnsi() const;
  void SethAnsi(std::u16string_view AValue) { SetString(zqcihAnsi, AValue); }

  // The character style; nil when none. Storing one marks it used; nil removes it.
  zeq::IPropStyle* Style() const;
  void SetStyle(zeq::IPropStyle* AValue);

  TZEQDocPropBorder* Border() const { return GetOwned<TZEQDocPropBorder>(zqciBorder); }
  // The existing border, else a new single border.
  TZEQDocPropBorder* AddBorder();
  TZEQRevisionData* Revision() const { return GetOwned<TZEQRevisionData>(zqciRevision); }
  // Takes ownership; a previous revision is freed.
  TZEQRevisionData* AddRevision(std::unique_ptr<TZEQRevisionData> ARevision);
  void RemoveRevision() { Remove(zqciRevision); }

  uint32_t TColor() const { return zeq::SwapRedBlue(Color()); }
  void SetTColor(uint32_t AValue) { SetColor(zeq::SwapRedBlue(AValue)); }
  uint32_t FillTColor() const { return zeq::SwapRedBlue(FillColor()); }
  void SetFillTColor(uint32_t AValue) { SetFillColor(zeq::SwapRedBlue(AValue)); }
  void ColorRGB(uint8_t AR, uint8_t AG, uint8_t AB) { SetColor(zeq::MakeRGB(AR, AG, AB)); }

  // Color (own or master); when 0, the first non-zero value along the
  // character style's based-on chain.
  uint32_t StyledColor() const;
  TZEQChpUnderline StyledUnderline() const;
  uint32_t StyledULColor() const;

  bool Assigned(TZEQChpId AId) const { return Find(AId) >= 0; }
  TZEQChpId GetItemType(int32_t AIndex) const { return static_cast<TZEQChpId>(ItemAt(AIndex).Id); }

  // Typed access by id; ids of another kind read 0/false/empty and write nothing.
  bool GetChpxAsBoolean(TZEQChpId AId) const;
  void SetChpxAsBoolean(TZEQChpId AId, bool AValue);
  int32_t GetChpxAsInteger(TZEQChpId AId) const;
  double GetChpxAsFloat(TZEQChpId AId) const;
  std::u16string GetChpxAsString(TZEQChpId AId) const;

  // Applies leading formatting codes (\B \b \I \i \U \u \Crrggbb \snn
  // \F"name") and returns the text after them.
  std::u16string AssignFmtText(std::u16string_view AText);

 private:
  const TZEQCHP& M() const { return FCHP ? *FCHP : TZEQCHP::Defaults(); }
  bool Flag(int32_t AId, bool AFallback) const { return BooleanOr(AId, AFallback); }
  uint32_t Colour(int32_t AId, uint32_t AFallback) const;
  // The own string of AId in the character style's list, if it has one.
  bool StyleString(int32_t AId, std::u16string& AValue) const;
  template <class F>
  uint32_t Styled(F&& ARead) const;

  TZEQCHP* FCHP;  // master; not owned
};

// A copy of AList over the same master; nil for nil.
inline std::unique_ptr<TZEQCHPX> CopyCHPX(const TZEQCHPX* AList) {
  if (!AList) return nullptr;
  auto c = std::make_unique<TZEQCHPX>(AList->CHP());
  c->Assign(AList);
  return c;
}
