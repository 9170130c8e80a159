// Table properties: the master record TZEQTAP, the sparse list TZEQTAPX of a
// table or table style, and the border, row and cell properties.
// A cell's properties point back at their cell, which passes a changed side
// on to its neighbours; a cell's diagonals and margins, like the inside
// borders of rows and tables, sit apart and are made when first set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zeqdocprops.h"
#include "model/zeqeventslot.h"
#include "model/zeqpap.h"
#include "model/zeqproplist.h"

enum TZEQTAPWidthType : uint8_t { atwtNone, atwtAuto, atwtPercent, atwtPoints };

enum TZEQTapId : int32_t {
  zqtiAlignment = 0, zqtiWidthType,                                          // 0-1 integer
  zqtiIndent, zqtiWidth, zqtiCellMargLeft, zqtiCellMargTop, zqtiCellMargRight,
  zqtiCellMargBottom,                                                        // 2-7 float
  zqtiStyle,                                                                 // 8 object
  zqtiBorderLeft, zqtiBorderTop, zqtiBorderRight, zqtiBorderBottom,
  zqtiBorderInsideVert, zqtiBorderInsideHoriz                                // 9-14 owned
};

// The complete table properties of a style sheet.
class TZEQTAP {
 public:
  TZEQTAP() { Clear(); }
  TZEQTAP(const TZEQTAP&) = delete;
  TZEQTAP& operator=(const TZEQTAP&) = delete;

  zeq::IPropStyle* Style = nullptr;  // table style; not owned
  double CellMargLeft = 5.6;
  double CellMargTop = 0.0;
  double CellMargRight = 5.6;
  double CellMargBottom = 0.0;
  TZEQPapTextAlign Alignment = zqptaLeft;
  double Indent = 0.0;
  double Width = 0.0;
  TZEQTAPWidthType WidthType = atwtNone;
  std::u16string Caption;

  // Every field back to its creation value (cell margins 5.6, 0, 5.6, 0).
  void Clear();
  // Copies the margins, Alignment, Indent, Width and WidthType; the style
  // becomes AStyles' table style with the source style's id (nil when the
  // sheet has none or the source has no style).
  void Assign(const TZEQTAP& ASource, zeq::IPropStyleSheet* AStyles);
};

// Position of a floating table, as the reader delivers it.
struct TTAPXFloating {
  int32_t LeftFromText = 0;
  int32_t RightFromText = 0;
  int32_t TopFromText = 0;
  int32_t BottomFromText = 0;
  int32_t VertAnchor = 0;
  int32_t HorzAnchor = 0;
  int32_t TblpXSpec = 0;
  int32_t TblpX = 0;
  int32_t TblpYSpec = 0;
  int32_t TblpY = 0;
};

class TZEQTableCell;
class TZEQTableCellProps;

class TZEQTAPX : public TZEQPropList {
 public:
  // AMaster must outlive the list; nil reads the creation defaults.
  explicit TZEQTAPX(TZEQTAP* AMaster);
  ~TZEQTAPX() override;

  TZEQTAP* TAP() const { return FTAP; }
  TTAPXFloating* Floating() const { return FFloating.get(); }
  TTAPXFloating* CreateFloating();
  std::u16string Caption;

  // Empties the list, frees the floating data and empties the caption.
  void Clear() override;
  bool IsBooleanId(int32_t /*AId*/) const override { return false; }
  bool IsStringId(int32_t /*AId*/) const override { return false; }
  bool IsIntegerId(int32_t AId) const override { return AId == zqtiAlignment || AId == zqtiWidthType; }
  bool IsFloatId(int32_t AId) const override { return AId >= zqtiIndent && AId <= zqtiCellMargBottom; }
  bool IsObjectId(int32_t AId) const override { return AId == zqtiStyle; }
  bool IsOwnedId(int32_t AId) const override { return AId >= zqtiBorderLeft && AId <= zqtiBorderInsideHoriz; }
  void GetDebugList(std::vector<std::u16string>& /*ALines*/, std::u16string_view /*AIndent*/) const override {}
  using TZEQPropList::Assign;

  // Own value, else left / auto / 0 / 0. Every write is stored.
  TZEQPapTextAlign Alignment() const;
  void SetAlignment(TZEQPapTextAlign AValue) { SetInteger(zqtiAlignment, AValue); }
  TZEQTAPWidthType WidthType() const;
  void SetWidthType(TZEQTAPWidthType AValue) { SetInteger(zqtiWidthType, AValue); }
  double Indent() const;
  void SetIndent(double AValue) { SetFloat(zqtiIndent, AValue); }
  double Width() const;
  void SetWidth(double AValue) { SetFloat(zqtiWidth, AValue); }
  // Own value, else the table style's own value, else the master's.
  double CellMargLeft() const { return CellMarg(zqtiCellMargLeft); }
  void SetCellMargLeft(double AValue) { SetFloat(zqtiCellMargLeft, AValue); }
  double CellMargTop() const { return CellMarg(zqtiCellMargTop); }
  void SetCellMargTop(double AValue) { SetFloat(zqtiCellMargTop, AValue); }
  double CellMargRight() const { return CellMarg(zqtiCellMargRight); }
  void SetCellMargRight(double AValue) { SetFloat(zqtiCellMargRight, AValue); }
  double CellMargBottom() const { return CellMarg(zqtiCellMargBottom); }
  void SetCellMargBottom(double AValue) { SetFloat(zqtiCellMargBottom, AValue); }

  zeq::IPropStyle* Style() const;
  // Nil removes the style; storing one marks it used.
  void SetStyle(zeq::IPropStyle* AValue);

  // Own border, else the table style's own border, else nil.
  TZEQDocPropBorder* BorderLeft() const { return Border(zqtiBorderLeft); }
  TZEQDocPropBorder* BorderTop() const { return Border(zqtiBorderTop); }
  TZEQDocPropBorder* BorderRight() const { return Border(zqtiBorderRight); }
  TZEQDocPropBorder* BorderBottom() const { return Border(zqtiBorderBottom); }
  TZEQDocPropBorder* BorderInsideVert() const { return Border(zqtiBorderInsideVert); }
  TZEQDocPropBorder* BorderInsideHoriz() const { return Border(zqtiBorderInsideHoriz); }
  // The list's own border, else a new all-zero one (style stbNil).
  TZEQDocPropBorder* AddBorderLeft() { return AddBorder(zqtiBorderLeft); }
  TZEQDocPropBorder* AddBorderTop() { return AddBorder(zqtiBorderTop); }
  TZEQDocPropBorder* AddBorderRight() { return AddBorder(zqtiBorderRight); }
  TZEQDocPropBorder* AddBorderBottom() { return AddBorder(zqtiBorderBottom); }
  TZEQDocPropBorder* AddBorderInsideVert() { return AddBorder(zqtiBorderInsideVert); }
  TZEQDocPropBorder* AddBorderInsideHoriz() { return AddBorder(zqtiBorderInsideHoriz); }
  void AddBorders();
  // The four outer borders single, 0.5 pt, black.
  void SetDefaultBorders();
  // Own borders of the flagged sides set to stbNone (a style's borders are
  // never changed: the list gets its own).
  void RemoveBorders(bool ALeft, bool ATop, bool ARight, bool ABottom, bool AInsideHoriz, bool AInsideVert);
  bool HasBorders() const;
  // Copies each side present in ABorders into this list.
  void Assign(const TZEQDocPropBorders& ABorders);
  // References this table's effective outer borders (or nil) from ABorders.
  void CopyTo(TZEQDocPropBorders& ABorders) const;
  void ZeroMargs();
  // The cell's own margin when set, else this table's.
  double CalcCellMargLeft(const TZEQTableCellProps* ACell) const;
  double CalcCellMargRight(const TZEQTableCellProps* ACell) const;

 private:
  const TZEQTAP& M() const;
  const TZEQTAPX* StyleTAPX() const;
  double CellMarg(int32_t AId) const;
  TZEQDocPropBorder* Border(int32_t AId) const;
  TZEQDocPropBorder* AddBorder(int32_t AId);

  TZEQTAP* FTAP;  // master; not owned
  std::unique_ptr<TTAPXFloating> FFloating;
};

// Hears a border change: the border and which side it is.
using TZEQBorderSideEvent =
    std::function<void(TZEQDocPropBorder& ABorder, bool ALeft, bool ATop, bool ARight, bool ABottom)>;

// The borders of a row or a cell.
class TZEQTableBorderProps {
 public:
  TZEQTableBorderProps() = default;
  TZEQTableBorderProps(const TZEQTableBorderProps&) = delete;
  TZEQTableBorderProps& operator=(const TZEQTableBorderProps&) = delete;
  virtual ~TZEQTableBorderProps();

  // Left, top, right and bottom; the box owns the sides added here.
  TZEQDocPropBorders& Borders() { return FBorders; }
  const TZEQDocPropBorders& Borders() const { return FBorders; }
  TZEQDocPropBorder* BorderInsideHoriz() const { return FInside ? FInside->Horiz.get() : nullptr; }
  TZEQDocPropBorder* BorderInsideVert() const { return FInside ? FInside->Vert.get() : nullptr; }
  zeq::TEventSlot<TZEQBorderSideEvent> _OnBorderChanged;

  // Frees every border.
  virtual void Clear();
  // Each border present in ASource is added here (when absent) and copied.
  void Assign(const TZEQTableBorderProps& ASource);
  // The existing border, else a new all-zero one.
  TZEQDocPropBorder* AddBorderTop() { return FBorders.AddTop(); }
  TZEQDocPropBorder* AddBorderLeft() { return FBorders.AddLeft(); }
  TZEQDocPropBorder* AddBorderRight() { return FBorders.AddRight(); }
  TZEQDocPropBorder* AddBorderBottom() { return FBorders.AddBottom(); }
  TZEQDocPropBorder* AddBorderInsideH();
  TZEQDocPropBorder* AddBorderInsideV();
  // As above, then the values are written and _OnBorderChanged told.
  TZEQDocPropBorder* AddBorderTop(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);
  TZEQDocPropBorder* AddBorderLeft(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);
  TZEQDocPropBorder* AddBorderRight(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);
  TZEQDocPropBorder* AddBorderBottom(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);
  // Left, top, right, bottom: four notifications.
  void AddBorders(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);

 protected:
  // A side set through the valued adders: tells _OnBorderChanged.
  virtual void SideChanged(TZEQDocPropBorder& ABorder, bool ALeft, bool ATop, bool ARight, bool ABottom);

 private:
  TZEQDocPropBorder* AddSide(TZEQDocPropBorders::TSide ASide, double AWidth, uint32_t AColor, TST_Border AStyle,
                             double ASpace);

  // Only rows and tables have inside borders: kept apart, made when set.
  struct TInside {
    std::unique_ptr<TZEQDocPropBorder> Horiz;
    std::unique_ptr<TZEQDocPropBorder> Vert;
  };
  TZEQDocPropBorders FBorders;
  std::unique_ptr<TInside> FInside;
};

class TZEQTableRowProps : public TZEQTableBorderProps {};

enum TZEQCellVertAlign : uint8_t { atcavTop, atcavCenter, atcavBottom, atcavBoth };

class TZEQTableCellProps : public TZEQTableBorderProps {
 public:
  TZEQTableCellProps() = default;
  ~TZEQTableCellProps() override;

  TZEQDocPropBorder* BorderTl2br() const { return FRare ? FRare->Tl2br.get() : nullptr; }
  TZEQDocPropBorder* BorderTr2bl() const { return FRare ? FRare->Tr2bl.get() : nullptr; }
  TZEQDocPropBorder* AddBorderTl2br();
  TZEQDocPropBorder* AddBorderTr2bl();

  uint32_t FillColor = zeq::ColorNone;  // zeq::ColorNone = no fill
  // Shading of the cell as the file gives it: pattern and themed fill.
  int32_t Pattern = 0;
  TZEQThemeColor Fill{zeq::ColorNone, atctNone, 0, 0};
  double Width = 100.0;
  TZEQCellVertAlign VertAlign = atcavTop;
  TZEQTAPWidthType WidthType = atwtNone;

  // Reading gives the field; writing also marks the margin as set.
  double MargLeft() const { return FRare ? FRare->Marg[0] : 0.0; }
  void SetMargLeft(double AValue) { SetMarg(0, AValue); }
  double MargTop() const { return FRare ? FRare->Marg[1] : 0.0; }
  void SetMargTop(double AValue) { SetMarg(1, AValue); }
  double MargRight() const { return FRare ? FRare->Marg[2] : 0.0; }
  void SetMargRight(double AValue) { SetMarg(2, AValue); }
  double MargBottom() const { return FRare ? FRare->Marg[3] : 0.0; }
  void SetMargBottom(double AValue) { SetMarg(3, AValue); }
  bool MargLeftSet() const { return FRare && FRare->MargSet[0]; }
  bool MargTopSet() const { return FRare && FRare->MargSet[1]; }
  bool MargRightSet() const { return FRare && FRare->MargSet[2]; }
  bool MargBottomSet() const { return FRare && FRare->MargSet[3]; }
  uint32_t FillTColor() const { return zeq::SwapRedBlue(FillColor); }
  void SetFillTColor(uint32_t AValue) { FillColor = zeq::SwapRedBlue(AValue); }

  // Also frees the diagonals.
  void Clear() override;
  using TZEQTableBorderProps::Assign;
  // The base assignment, the diagonals present in ASource, width, fill,
  // shading, alignment and the four margins with their set flags.
  void Assign(const TZEQTableCellProps& ASource);
  // One of the four side borders is present.
  bool HasBorders() const;
  // One of the four margins is set.
  bool HasMargs() const { return MargLeftSet() || MargTopSet() || MargRightSet() || MargBottomSet(); }

 protected:
  // Without a handler of its own, a cell's list passes the side on to its
  // neighbours (with the cell's code).
  void SideChanged(TZEQDocPropBorder& ABorder, bool ALeft, bool ATop, bool ARight, bool ABottom) override;

 private:
  friend class TZEQTableCell;
  // What most cells never set, made when first set.
  struct TRare {
    std::unique_ptr<TZEQDocPropBorder> Tl2br;
    std::unique_ptr<TZEQDocPropBorder> Tr2bl;
    double Marg[4] = {};      // left, top, right, bottom
    bool MargSet[4] = {};
  };
  TRare& Rare();
  void SetMarg(int AIndex, double AValue) {
    TRare& rare = Rare();
    rare.Marg[AIndex] = AValue;
    rare.MargSet[AIndex] = true;
  }

  std::unique_ptr<TRare> FRare;
  TZEQTableCell* FCell = nullptr;  // not owned: the cell that owns this list, if any
};
