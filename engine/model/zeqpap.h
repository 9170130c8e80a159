// Paragraph properties: the complete master record TZEQPAP and the sparse
// list TZEQPAPX that refines it for a paragraph, a style or a numbering level.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zeqchp.h"
#include "model/zeqdocprops.h"
#include "model/zeqproplist.h"

enum TZEQPapTextAlign : uint8_t { zqptaLeft, zqptaCenter, zqptaRight, zqptaJustify };
std::u16string_view TZEQPapTextAlignName(TZEQPapTextAlign AValue);

enum TZEQPAPLineSpacingType : uint8_t {
  aplstSingle, aplst1_5Lines, aplstDouble, aplstAtLeast, aplstExactly, aplstMultiple
};

enum TZEQPapId : int32_t {
  zqpiContextualSpacing = 0, zqpiNoWrap, zqpiKeepNext,                          // 0-2 boolean
  zqpiAlignment, zqpiColor, zqpiOutlineLevel, zqpiLineSpacingType,              // 3-6 integer
  zqpiIndentLeft, zqpiIndentRight, zqpiIndentFirstLine, zqpiIndentHanging,
  zqpiLineSpacing, zqpiSpaceBefore, zqpiSpaceAfter,                             // 7-13 float
  zqpiStyle, zqpiNumbering,                                                     // 14-15 object
  zqpiBorderLeft, zqpiBorderTop, zqpiBorderRight, zqpiBorderBottom, zqpiShade,
  zqpiTabStops, zqpiRevision                                                    // 16-22 owned
};

class TZEQPAPX;
class TZEQDOP;

// The complete paragraph properties of a document or a numbering store.
class TZEQPAP {
 public:
  TZEQPAP() { Clear(); }
  TZEQPAP(const TZEQPAP&) = delete;
  TZEQPAP& operator=(const TZEQPAP&) = delete;

  double IndentLeft = 0.0;
  double IndentRight = 0.0;
  double IndentFirstLine = 0.0;
  double IndentHanging = 0.0;
  double LineSpacing = 1.08;  // factor or points, by LineSpacingType
  double SpaceBefore = 0.0;
  double SpaceAfter = 8.0;
  bool ContextualSpacing = false;
  TZEQPapTextAlign Alignment = zqptaLeft;
  uint32_t Color = zeq::ColorNone;
  bool NoWrap = false;
  int32_t OutlineLevel = 0;
  TZEQPAPLineSpacingType LineSpacingType = aplstMultiple;
  // A paragraph inserted after another copies that paragraph's properties.
  bool InheritPAPX = true;
  // Called with every new PAPX over this master. Clear detaches it.
  std::function<void(TZEQPAPX&)> OnCreatePAPX;

  // Every field back to its creation value, the event detached.
  void Clear();
  // Clear; then single spacing without space after (ASetToZero) or the
  // defaults (1.08 multiple, 8 pt after).
  void SetDefault(bool ASetToZero);
  // Copies the seven measures, LineSpacingType, ContextualSpacing, Alignment,
  // Color and NoWrap.
  void Assign(const TZEQPAP& ASource);
  // Writes the items of APAPX into this record (ids 1 and 3-13).
  void Merge(const TZEQPAPX* APAPX);

  static const TZEQPAP& Defaults();
};

class TZEQPAPX : public TZEQPropList {
 public:
  // AMaster must outlive the list; nil reads the creation defaults.
  explicit TZEQPAPX(TZEQPAP* AMaster);
  // The same without calling AMaster's OnCreatePAPX.
  struct TNoHook {};
  TZEQPAPX(TZEQPAP* AMaster, TNoHook) : FPAP(AMaster) {}
  // Takes AList's properties over, with its master; AList is left empty.
  TZEQPAPX(TZEQPAPX&& AList) noexcept
      : TZEQPropList(std::move(AList)), RTL(std::exchange(AList.RTL, false)), FPAP(AList.FPAP),
        FCHPX(std::move(AList.FCHPX)) {}
  ~TZEQPAPX() override;

  TZEQPAP* PAP() const { return FPAP; }
  // Paragraph-mark character properties; nil until AddCHPX.
  TZEQCHPX* CHPX() const { return FCHPX.get(); }
  TZEQCHPX* AddCHPX(TZEQCHP* AMaster);
  bool RTL = false;

  bool IsBooleanId(int32_t AId) const override { return AId >= zqpiContextualSpacing && AId <= zqpiKeepNext; }
  bool IsStringId(int32_t /*AId*/) const override { return false; }
  bool IsIntegerId(int32_t AId) const override { return AId >= zqpiAlignment && AId <= zqpiLineSpacingType; }
  bool IsFloatId(int32_t AId) const override { return AId >= zqpiIndentLeft && AId <= zqpiSpaceAfter; }
  bool IsObjectId(int32_t AId) const override { return AId == zqpiStyle || AId == zqpiNumbering; }
  bool IsOwnedId(int32_t AId) const override { return AId >= zqpiBorderLeft && AId <= zqpiRevision; }
  using TZEQPropList::Assign;
  // The list assignment, then a copy of the source's paragraph-mark CHPX.
  void Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles = nullptr) override;
  void Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles,
              zeq::IPropStyleSheet* ASrcStyles) override;
  void GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const override;

  // Own value, else the master's. Every write is stored, also when it
  // equals the value read now: an explicit value must win over a style.
  TZEQPapTextAlign Alignment() const;
  void SetAlignment(TZEQPapTextAlign AValue) { SetInteger(zqpiAlignment, AValue); }
  uint32_t Color() const;
  void SetColor(uint32_t AValue) { SetInteger(zqpiColor, static_cast<int32_t>(AValue)); }
  bool ContextualSpacing() const { return Flag(zqpiContextualSpacing, M().ContextualSpacing); }
  void SetContextualSpacing(bool AValue) { SetBoolean(zqpiContextualSpacing, AValue); }
  bool NoWrap() const { return Flag(zqpiNoWrap, M().NoWrap); }
  void SetNoWrap(bool AValue) { SetBoolean(zqpiNoWrap, AValue); }
  // Own value, else false.
  bool KeepNext() const { return Flag(zqpiKeepNext, false); }
  void SetKeepNext(bool AValue) { SetBoolean(zqpiKeepNext, AValue); }
  int32_t OutlineLevel() const;
  void SetOutlineLevel(int32_t AValue) { SetInteger(zqpiOutlineLevel, AValue); }
  double IndentLeft() const { return Measure(zqpiIndentLeft, M().IndentLeft); }
  void SetIndentLeft(double AValue) { SetFloat(zqpiIndentLeft, AValue); }
  double IndentRight() const { return Measure(zqpiIndentRight, M().IndentRight); }
  void SetIndentRight(double AValue) { SetFloat(zqpiIndentRight, AValue); }
  double IndentFirstLine() const { return Measure(zqpiIndentFirstLine, M().IndentFirstLine); }
  void SetIndentFirstLine(double AValue) { SetFloat(zqpiIndentFirstLine, AValue); }
  double IndentHanging() const { return Measure(zqpiIndentHanging, M().IndentHanging); }
  void SetIndentHanging(double AValue) { SetFloat(zqpiIndentHanging, AValue); }
  double SpaceBefore() const { return Measure(zqpiSpaceBefore, M().SpaceBefore); }
  void SetSpaceBefore(double AValue) { SetFloat(zqpiSpaceBefore, AValue); }
  double SpaceAfter() const { return Measure(zqpiSpaceAfter, M().SpaceAfter); }
  void SetSpaceAfter(double AValue) { SetFloat(zqpiSpaceAfter, AValue); }
  // Line spacing and its type come from one source: the first list holding
  // either, of this list and the paragraph style's chain; the other value
  // of that source is the master's when it holds only one.
  double LineSpacing() const;
  void SetLineSpacing(double AValue) { SetFloat(zqpiLineSpacing, AValue); }
  TZEQPAPLineSpacingType LineSpacingType() const;
  void SetLineSpacingType(TZEQPAPLineSpacingType AValue) { SetInteger(zqpiLineSpacingType, AValue); }

  // The paragraph style; nil when none or when the style has no PAPX.
  zeq::IPropStyle* Style() const;
  // Nil removes the style; storing one marks it used.
  void SetStyle(zeq::IPropStyle* AValue);
  zeq::IPropNumbering* Numbering() const;
  void SetNumbering(zeq::IPropNumbering* AValue);

  TZEQDocPropBorder* BorderLeft() const { return GetOwned<TZEQDocPropBorder>(zqpiBorderLeft); }
  TZEQDocPropBorder* BorderTop() const { return GetOwned<TZEQDocPropBorder>(zqpiBorderTop); }
  TZEQDocPropBorder* BorderRight() const { return GetOwned<TZEQDocPropBorder>(zqpiBorderRight); }
  TZEQDocPropBorder* BorderBottom() const { return GetOwned<TZEQDocPropBorder>(zqpiBorderBottom); }
  TZEQPAPXShade* Shade() const { return GetOwned<TZEQPAPXShade>(zqpiShade); }
  TZEQTabStops* TabStops() const { return GetOwned<TZEQTabStops>(zqpiTabStops); }
  TZEQRevisionData* Revision() const { return GetOwned<TZEQRevisionData>(zqpiRevision); }

  uint32_t TColor() const { return zeq::SwapRedBlue(Color()); }
  void SetTColor(uint32_t AValue) { SetColor(zeq::SwapRedBlue(AValue)); }
  void ColorRGB(uint8_t AR, uint8_t AG, uint8_t AB) { SetColor(zeq::MakeRGB(AR, AG, AB)); }

  // Takes ownership; a previous revision is freed.
  TZEQRevisionData* AddRevision(std::unique_ptr<TZEQRevisionData> ARevision);
  void RemoveRevision() { Remove(zqpiRevision); }
  void RemoveTabStops() { Remove(zqpiTabStops); }
  void DeleteBorderLeft() { Remove(zqpiBorderLeft); }
  void DeleteBorderTop() { Remove(zqpiBorderTop); }
  void DeleteBorderRight() { Remove(zqpiBorderRight); }
  void DeleteBorderBottom() { Remove(zqpiBorderBottom); }
  TZEQPAPXShade* AddShade();
  // The existing list, else an empty one (ADOP is accepted and not read).
  TZEQTabStops* AddTabStops(const TZEQDOP* ADOP = nullptr);
  // The existing border of that side, else a new single border.
  TZEQDocPropBorder* AddBorderLeft() { return AddBorder(zqpiBorderLeft); }
  TZEQDocPropBorder* AddBorderTop() { return AddBorder(zqpiBorderTop); }
  TZEQDocPropBorder* AddBorderRight() { return AddBorder(zqpiBorderRight); }
  TZEQDocPropBorder* AddBorderBottom() { return AddBorder(zqpiBorderBottom); }
  // The four sides; space 4 left and right, 1 top and bottom.
  void AddBorders();
  // Copies each side present in ABorders into this list.
  void Assign(const TZEQDocPropBorders& ABorders);
  // Copies each side present here into ABorders (missing sides are created there).
  void CopyTo(TZEQDocPropBorders& ABorders) const;
  // References this list's four borders (or nil) from ABorders.
  void GetBorders(TZEQDocPropBorders& ABorders) const;
  bool HasBorders() const;

  bool Has(TZEQPapId AId) const { return Find(AId) >= 0; }
  TZEQPapId GetItemType(int32_t AIndex) const { return static_cast<TZEQPapId>(ItemAt(AIndex).Id); }

  // Own value; else along the style chain; else left (the master is not read).
  TZEQPapTextAlign StyleAlignment() const;
  // Own value; else the style PAPX's Color; without a style zeq::ColorNone.
  uint32_t StyleColor() const;
  // Own value; else the first style of the chain holding it; else 0.
  double StyledIndentLeft() const;
  double StyledIndentHanging() const;
  int32_t StyledOutlineLevel() const;
  // Own value; without a style the master's; else the first non-zero value
  // along the chain (the last one read when all are 0).
  double StyledSpaceBefore() const;
  double StyledSpaceAfter() const;

  double NumberingNumIndent() const;
  double NumberingTextIndent() const { return 0.0; }

 private:
  const TZEQPAP& M() const { return FPAP ? *FPAP : TZEQPAP::Defaults(); }
  bool Flag(int32_t AId, bool AFallback) const { return BooleanOr(AId, AFallback); }
  double Measure(int32_t AId, double AFallback) const { return FloatOr(AId, AFallback); }
  TZEQDocPropBorder* AddBorder(int32_t AId);
  zeq::IPropStyle* StyleObject() const;
  // The first list of this one and its style chain that holds one of the ids.
  const TZEQPAPX* LineSpacingSource() const;
  template <class T, class F>
  T StyledOwn(T AFallback, F&& ARead) const;
  double StyledSpace(int32_t AId, double (TZEQPAPX::*ARead)() const) const;
  void CopyMarkCHPX(const TZEQPropList* AList);

  TZEQPAP* FPAP;                   // master; not owned
  std::unique_ptr<TZEQCHPX> FCHPX;
};
