// The style sheet of a document: paragraph, character, table and numbering
// styles looked up by id, over the sheet's master character, paragraph and
// table records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/zeqchp.h"
#include "base/zeqhashedlist.h"
#include "model/zeqpap.h"
#include "model/zeqproplist.h"
#include "model/zeqtap.h"

class TZEQErrorManager;
class TZEQStyles;
class TZEQParaStyle;
class TZEQCharStyle;
class TZEQTableStyle;
class TZEQNumberingStyle;

enum TZEQStyleType : uint8_t { astPara = 0, astCharRun = 1, astTable = 2, astNumbering = 3 };

// Warnings the sheet reports (with the text naming the style).
inline constexpr int32_t ZEQStyleCycleWarning = 3601;

class TZEQStyle : public zeq::IPropStyle {
 public:
  explicit TZEQStyle(TZEQStyles* AStyles) : FStyles(AStyles) {}
  TZEQStyle(const TZEQStyle&) = delete;
  TZEQStyle& operator=(const TZEQStyle&) = delete;
  ~TZEQStyle() override = default;

  virtual TZEQStyleType Type_() const = 0;
  // A new empty style of the same class over the same sheet (not entered).
  virtual std::unique_ptr<TZEQStyle> CreateSame() const = 0;

  TZEQStyles* Styles() const { return FStyles; }
  const std::u16string& Id() const { return FId; }
  std::u16string Name;
  int32_t Priority = 0;
  bool Hidden = false;
  bool Default() const { return FDefault; }

  // Any kind of style; nil for none.
  TZEQStyle* BasedOn() const { return FBasedOn; }
  // Refuses this style itself and a style whose own chain leads back here
  // (reported to the sheet's error manager, the link left as it was).
  // Returns whether AStyle was stored.
  bool SetBasedOn(TZEQStyle* AStyle);

  // Copies BasedOn (the style of that id in this style's sheet, copied
  // there first when absent), Default, Priority, Hidden and the class's own
  // parts; not Id or Name. References resolve into this style's sheet;
  // AStyles is accepted for the callers that pass a sheet and is not read.
  void Assign(const TZEQStyle& AStyle, TZEQStyles* AStyles = nullptr);
  // Clears Hidden: every property list that stores the style calls it.
  void Use() { Hidden = false; }

  // Typed views; nil when the style is of another kind.
  TZEQParaStyle* AsPara();
  TZEQCharStyle* AsChar();
  TZEQTableStyle* AsTable();
  TZEQNumberingStyle* AsNumbering();

  // zeq::IPropStyle
  std::u16string_view StyleId() const override { return FId; }
  std::u16string_view StyleName() const override { return Name; }
  zeq::IPropStyle* StyleBasedOn() const override { return FBasedOn; }
  void StyleUse() override { Use(); }
  TZEQCHPX* StyleCHPX() const override { return nullptr; }
  TZEQPAPX* StylePAPX() const override { return nullptr; }
  TZEQTAPX* StyleTAPX() const override { return nullptr; }

 protected:
  // Copies the parts of a style of the same class (others are ignored).
  virtual void AssignContent(const TZEQStyle& AStyle) = 0;
  // Reports a refused link to the sheet's error manager.
  void ReportCycle(std::u16string_view AWhat, const TZEQStyle* ATarget) const;

 private:
  friend class TZEQStyles;
  TZEQStyles* FStyles;        // the owning sheet
  std::u16string FId;
  TZEQStyle* FBasedOn = nullptr;  // not owned; same sheet
  bool FDefault = false;
};

class TZEQParaStyle final : public TZEQStyle {
 public:
  explicit TZEQParaStyle(TZEQStyles* AStyles);
  ~TZEQParaStyle() override;

  TZEQStyleType Type_() const override { return astPara; }
  std::unique_ptr<TZEQStyle> CreateSame() const override;

  // The style of the next paragraph; any kind, may be this style itself.
  TZEQStyle* Next = nullptr;  // not owned
  // The linked style (usually a character style); any kind.
  TZEQStyle* Link() const { return FLink; }
  // Refuses this style and a chain of paragraph-style links leading back
  // here (reported, left as it was). Returns whether AStyle was stored.
  bool SetLink(TZEQStyle* AStyle);
  TZEQPAPX* PAPX() const { return FPAPX.get(); }
  TZEQCHPX* CHPX() const { return FCHPX.get(); }

  TZEQCHPX* StyleCHPX() const override { return FCHPX.get(); }
  TZEQPAPX* StylePAPX() const override { return FPAPX.get(); }

 protected:
  void AssignContent(const TZEQStyle& AStyle) override;

 private:
  TZEQStyle* FLink = nullptr;  // not owned
  std::unique_ptr<TZEQPAPX> FPAPX;
  std::unique_ptr<TZEQCHPX> FCHPX;
};

class TZEQCharStyle final : public TZEQStyle {
 public:
  explicit TZEQCharStyle(TZEQStyles* AStyles);
  ~TZEQCharStyle() override;

  TZEQStyleType Type_() const override { return astCharRun; }
  std::unique_ptr<TZEQStyle> CreateSame() const override;
  TZEQCHPX* CHPX() const { return FCHPX.get(); }
  TZEQCHPX* StyleCHPX() const override { return FCHPX.get(); }

 protected:
  void AssignContent(const TZEQStyle& AStyle) override;

 private:
  std::unique_ptr<TZEQCHPX> FCHPX;
};

enum TZEQTableStylePropsType : uint8_t {
  atsptWholeTable, atsptFirstRow, atsptLastRow, atsptFirstCol, atsptLastCol, atsptBand1Vert,
  atsptBand2Vert, atsptBand1Horz, atsptBand2Horz, atsptNeCell, atsptNwCell, atsptSeCell, atsptSwCell
};

// One conditional property set of a table style.
class TZEQTableStyleProp {
 public:
  TZEQTableStyleProp() = default;
  explicit TZEQTableStyleProp(TZEQTableStylePropsType AType) : Type_(AType) {}
  TZEQTableStyleProp(const TZEQTableStyleProp&) = delete;
  TZEQTableStyleProp& operator=(const TZEQTableStyleProp&) = delete;
  ~TZEQTableStyleProp();

  TZEQTableStylePropsType Type_ = atsptWholeTable;
  double RowHeight = 0.0;
  // Nil until added.
  TZEQPAPX* PAPX() const { return FPAPX.get(); }
  TZEQCHPX* CHPX() const { return FCHPX.get(); }
  TZEQTAPX* TAPX() const { return FTAPX.get(); }
  TZEQTableCellProps* CellProps() const { return FCellProps.get(); }
  // The existing list, else a new one over the given master (which must
  // outlive it).
  TZEQPAPX* AddPAPX(TZEQPAP* AMaster);
  TZEQCHPX* AddCHPX(TZEQCHP* AMaster);
  TZEQTAPX* AddTAPX(TZEQTAP* AMaster);
  TZEQTableCellProps* AddCellProps();

 private:
  std::unique_ptr<TZEQPAPX> FPAPX;
  std::unique_ptr<TZEQCHPX> FCHPX;
  std::unique_ptr<TZEQTAPX> FTAPX;
  std::unique_ptr<TZEQTableCellProps> FCellProps;
};

class TZEQTableStyleProps {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // A new empty set, appended.
  TZEQTableStyleProp* Add(TZEQTableStylePropsType AType = atsptWholeTable);
  // Raises the list index error outside 0..Count-1.
  TZEQTableStyleProp* GetItems(int32_t AIndex) const;

 private:
  std::vector<std::unique_ptr<TZEQTableStyleProp>> FItems;
};

class TZEQTableStyle final : public TZEQStyle {
 public:
  explicit TZEQTableStyle(TZEQStyles* AStyles);
  ~TZEQTableStyle() override;

  TZEQStyleType Type_() const override { return astTable; }
  std::unique_ptr<TZEQStyle> CreateSame() const override;
  TZEQCHPX* CHPX() const { return FCHPX.get(); }
  TZEQPAPX* PAPX() const { return FPAPX.get(); }
  TZEQTAPX* TAPX() const { return FTAPX.get(); }
  // Nil until added.
  TZEQTableStyleProps* Props() const { return FProps.get(); }
  TZEQTableCellProps* CellProps() const { return FCellProps.get(); }
  TZEQTableStyleProps* AddProps();
  TZEQTableCellProps* AddCellProps();

  TZEQCHPX* StyleCHPX() const override { return FCHPX.get(); }
  TZEQPAPX* StylePAPX() const override { return FPAPX.get(); }
  TZEQTAPX* StyleTAPX() const override { return FTAPX.get(); }

 protected:
  // Paragraph and table properties; character properties and the
  // conditional sets stay as they are.
  void AssignContent(const TZEQStyle& AStyle) override;

 private:
  std::unique_ptr<TZEQCHPX> FCHPX;
  std::unique_ptr<TZEQPAPX> FPAPX;
  std::unique_ptr<TZEQTAPX> FTAPX;
  std::unique_ptr<TZEQTableStyleProps> FProps;
  std::unique_ptr<TZEQTableCellProps> FCellProps;
};

class TZEQNumberingStyle final : public TZEQStyle {
 public:
  using TZEQStyle::TZEQStyle;
  TZEQStyleType Type_() const override { return astNumbering; }
  std::unique_ptr<TZEQStyle> CreateSame() const override;

 protected:
  void AssignContent(const TZEQStyle&) override {}
};

class TZEQStyles final : public zeq::IPropStyleSheet {
 public:
  TZEQStyles();
  TZEQStyles(const TZEQStyles&) = delete;
  TZEQStyles& operator=(const TZEQStyles&) = delete;
  // Frees the styles, then the masters.
  ~TZEQStyles() override;

  // The masters every style's lists read their fallbacks from; owned.
  TZEQTAP* MasterTAP() const { return FMasterTAP.get(); }
  TZEQPAP* MasterPAP() const { return FMasterPAP.get(); }
  TZEQCHP* MasterCHP() const { return FMasterCHP.get(); }
  std::u16string MajorFont;
  std::u16string MinorFont;
  // Where refused links are reported; nil reports nothing. Not owned: the
  // document's manager, which outlives the sheet.
  TZEQErrorManager* Errors = nullptr;

  // Frees every style and clears the masters (their creation events go
  // with it); the theme fonts stay.
  void Clear();
  int32_t Count() const { return FItems.Count(); }
  // Raises the list index error outside 0..Count-1.
  TZEQStyle* GetStyle(int32_t AIndex) const;
  // Every id with its style, in list order.
  std::vector<std::pair<std::u16string, TZEQStyle*>> GetAllStyles() const;

  // A new style of that class with the given id and name, appended (an
  // existing id is not checked: the first of equal ids is the one found).
  TZEQStyle* AddPara(std::u16string_view AId, std::u16string_view AName);
  TZEQStyle* AddChar(std::u16string_view AId, std::u16string_view AName);
  TZEQStyle* AddTable(std::u16string_view AId, std::u16string_view AName);
  TZEQStyle* AddNumbering(std::u16string_view AId, std::u16string_view AName);
  TZEQStyle* Add(TZEQStyleType AType, std::u16string_view AId, std::u16string_view AName);
  // The id is AName, extended by "1" while that id is taken (Normal,
  // Normal1, Normal11, ...).
  TZEQParaStyle* AddPara(std::u16string_view AName);
  TZEQCharStyle* AddChar(std::u16string_view AName);
  TZEQTableStyle* AddTable(std::u16string_view AName);
  TZEQNumberingStyle* AddNumbering(std::u16string_view AName);
  // A free id derived from AName as above; past 16 ones a counter follows
  // instead ("Normal_18"), so repeated names keep short ids.
  std::u16string UniqueId(std::u16string_view AName) const;

  // The style of this sheet with AStyle's id; else a copy of AStyle under
  // that id, entered before its references are resolved (so a style that
  // names itself, or two that name each other, resolve to the copies).
  TZEQStyle* AddIfNotHas(const TZEQStyle* AStyle, TZEQStyles* AStyles = nullptr);

  // The first style of that id without regard to case; nil when absent.
  TZEQStyle* Find(std::u16string_view AId) const { return FItems.Find(AId); }
  // The first style of that kind whose name equals AName without regard to
  // case; nil when none.
  TZEQStyle* FindByName(std::u16string_view AName, TZEQStyleType AType) const;
  // The style of that id whatever its kind, nil when absent: never raises
  // (a paragraph style names a character style as its link, and the reader
  // asks by the kind it expects). Use AsPara() and the like to check.
  TZEQStyle* GetParas(std::u16string_view AId) const { return Find(AId); }
  TZEQStyle* GetCharRuns(std::u16string_view AId) const { return Find(AId); }
  TZEQStyle* GetTables(std::u16string_view AId) const { return Find(AId); }
  TZEQStyle* GetNumbering(std::u16string_view AId) const { return Find(AId); }
  // The style of that id when it is of that kind; nil otherwise.
  TZEQStyle* FindOfType(std::u16string_view AId, TZEQStyleType AType) const;

  // The first style of that kind marked default, else the first of that
  // kind, else nil.
  TZEQStyle* DefaultPara() const { return DefaultOf(astPara); }
  TZEQStyle* DefaultChar() const { return DefaultOf(astCharRun); }
  TZEQStyle* DefaultTable() const { return DefaultOf(astTable); }
  TZEQStyle* DefaultOf(TZEQStyleType AType) const;
  // Clears Default on every style of AStyle's kind, then sets it on AStyle.
  void SetDefault(TZEQStyle* AStyle);

  // Makes this sheet a copy of AStyles: styles in order (ids kept; one
  // repeated in the source gets an id derived from its name), then the
  // masters and the theme fonts.
  void Assign(const TZEQStyles& AStyles);
  // Adds a copy of each style of AStyles unless a style of the same name
  // and kind is here; masters and theme fonts stay.
  void Append(const TZEQStyles& AStyles);

  // zeq::IPropStyleSheet
  zeq::IPropStyle* FindStyle(std::u16string_view AId) const override { return Find(AId); }
  zeq::IPropStyle* AddStyleIfNotHas(zeq::IPropStyle* AStyle, zeq::IPropStyleSheet* ASource) override;
  zeq::IPropStyle* FindTableStyle(std::u16string_view AId) const override { return FindOfType(AId, astTable); }

 private:
  friend class TZEQStyle;
  // A copy of AStyle under its id when that is free here, else under an id
  // derived from its name; entered, then assigned.
  TZEQStyle* AddCopy(const TZEQStyle& AStyle);
  // Enters the copy and queues its assignment.
  TZEQStyle* Register(const TZEQStyle& AStyle);
  // Assigns the queued copies, those queued meanwhile included.
  void Drain();
  TZEQStyle* Enter(std::unique_ptr<TZEQStyle> AStyle, std::u16string_view AId, std::u16string_view AName);

  // Declared before the styles, whose lists read them, so they outlive them.
  std::unique_ptr<TZEQTAP> FMasterTAP;
  std::unique_ptr<TZEQPAP> FMasterPAP;
  std::unique_ptr<TZEQCHP> FMasterCHP;
  zeq::THashedList<std::unique_ptr<TZEQStyle>> FItems;
  // Copies entered and waiting for their values (and references).
  std::vector<std::pair<TZEQStyle*, const TZEQStyle*>> FPending;
  bool FDraining = false;
};

// A new style of that kind over AStyles (not entered).
std::unique_ptr<TZEQStyle> CreateStyle(TZEQStyleType AType, TZEQStyles* AStyles);
