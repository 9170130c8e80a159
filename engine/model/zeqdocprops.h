// Property values with several fields that the property lists own (borders,
// tab stops, paragraph shading, revision data), and the border box.
//
// A format change's data (TZEQRevisionDataCHPX) equals itself, and former
// properties that hold nothing equal none: changes are found by comparing
// them (accepting, rejecting, merging runs), so an object must match itself
// and an emptied list must match no list, though two empty property lists
// are otherwise never equal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqborderstyle.h"
#include "model/zeqproplist.h"

class TZEQCHP;
class TZEQPAP;

// Days since 1899-12-30, the fraction being the time of day.
using TZEQDateTime = double;

namespace zeq {
// Red and blue bytes exchanged (0x00RRGGBB <-> 0x00BBGGRR); the top byte stays.
constexpr uint32_t SwapRedBlue(uint32_t AColor) {
  return (AColor & 0xFF00FF00u) | ((AColor & 0xFFu) << 16) | ((AColor >> 16) & 0xFFu);
}
constexpr uint32_t MakeRGB(uint8_t AR, uint8_t AG, uint8_t AB) {
  return (uint32_t(AR) << 16) | (uint32_t(AG) << 8) | AB;
}
// Colours meaning "automatic" / "no fill".
inline constexpr uint32_t ColorNone = 0xFF000000u;
// The current time as a TZEQDateTime (UTC).
TZEQDateTime NowDateTime();
}  // namespace zeq

// ---- borders -----------------------------------------------------------------

class TZEQDocPropBorder final : public TZEQDocPropOwnedObj {
 public:
  double Width = 0.0;    // points
  uint32_t Color = 0;    // 0x00RRGGBB; zeq::ColorNone = automatic
  TST_Border Style = stbNil;
  double Space = 0.0;    // points, distance to the text

  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override;
  void Assign(const TZEQDocPropOwnedObj& ASource) override;
  bool Equal(const TZEQDocPropOwnedObj& AOther) const override;
  bool ListEqual(const TZEQDocPropOwnedObj& AOther) const override { return Equal(AOther); }
  void Assign(const TZEQDocPropBorder& ASource);

  // Drawn: the style is above stbNone.
  bool Assigned() const { return Style > stbNone; }
  // Width 0, automatic colour, style stbNone, space 0.
  void Clear();
  void ColorRGB(uint8_t AR, uint8_t AG, uint8_t AB) { Color = zeq::MakeRGB(AR, AG, AB); }
  double Margin() const { return Width + Space; }
  void SetVals(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);
  uint32_t TColor() const { return zeq::SwapRedBlue(Color); }
  void SetTColor(uint32_t AValue) { Color = zeq::SwapRedBlue(AValue); }
  void GetDebugList(std::u16string_view ACaption, std::vector<std::u16string>& ALines,
                    std::u16string_view AIndent) const;
};

// Four border sides, each possibly absent. Sides the box created (or was
// given with Adopt) are its own and freed with it; sides it was given by
// reference (Set) belong to someone else and are never freed here.
class TZEQDocPropBorders {
 public:
  enum TSide : uint8_t { bsLeft, bsTop, bsRight, bsBottom };

  // With AOwnsBorders the four sides are created at once.
  explicit TZEQDocPropBorders(bool AOwnsBorders = false, bool ADestroyBorders = false);
  TZEQDocPropBorders(const TZEQDocPropBorders&) = delete;
  TZEQDocPropBorders& operator=(const TZEQDocPropBorders&) = delete;
  ~TZEQDocPropBorders();

  bool OwnsBr() const { return FOwnsBr; }
  bool DestroyBr() const { return FDestroyBr; }

  TZEQDocPropBorder* Get(TSide ASide) const { return FSides[ASide]; }
  TZEQDocPropBorder* Left() const { return Get(bsLeft); }
  TZEQDocPropBorder* Top() const { return Get(bsTop); }
  TZEQDocPropBorder* Right() const { return Get(bsRight); }
  TZEQDocPropBorder* Bottom() const { return Get(bsBottom); }
  // References a border owned elsewhere (nil makes the side absent).
  void Set(TSide ASide, TZEQDocPropBorder* ABorder);
  // Takes ownership of ABorder for that side.
  TZEQDocPropBorder* Adopt(TSide ASide, std::unique_ptr<TZEQDocPropBorder> ABorder);

  // Frees the sides the box owns and makes all four absent.
  void Clear();
  // Clear, then a copy of each side present in ASource.
  void Assign(const TZEQDocPropBorders& ASource);
  // The existing side, else a new all-zero one owned by the box.
  TZEQDocPropBorder* Add(TSide ASide);
  TZEQDocPropBorder* AddLeft() { return Add(bsLeft); }
  TZEQDocPropBorder* AddTop() { return Add(bsTop); }
  TZEQDocPropBorder* AddRight() { return Add(bsRight); }
  TZEQDocPropBorder* AddBottom() { return Add(bsBottom); }
  void AddAll();
  bool Assigned() const;
  bool AllAssigned() const;
  // All four present and equal to the left one (exact).
  bool AllEqual() const;
  // Drops every side whose style is stbNil.
  void DeleteNil();

 private:
  bool Owned(TSide ASide) const { return FOwned & (1u << ASide); }
  // Frees the side when it is the box's own and makes it absent.
  void Drop(TSide ASide);

  TZEQDocPropBorder* FSides[4] = {};
  uint8_t FOwned = 0;  // bit per side: the box's own border
  bool FOwnsBr;
  bool FDestroyBr;
};

// ---- tab stops ---------------------------------------------------------------

enum TZEQTabStopAlignment : uint8_t { atsaClear, atsaLeft, atsaCenter, atsaRight, atsaDecimal, atsaNum };
enum TZEQTabStopLeader : uint8_t { atslNone, atslDot, atslHyphen, atslUnderscore, atslHeavy, atslMiddleDot };

class TZEQTabStops;

// Tab stops within this distance (points) are the same stop.
inline constexpr double TabStopTolerance = 0.1;

class TZEQTabStop {
 public:
  explicit TZEQTabStop(TZEQTabStops* AParent = nullptr) : Parent(AParent) {}
  TZEQTabStops* Parent;  // the list holding the stop; not owned
  double Position = 0.0;  // points
  TZEQTabStopAlignment Alignment = atsaLeft;
  TZEQTabStopLeader Leader = atslNone;

  void Assign(const TZEQTabStop& ASource);
  // Positions within TabStopTolerance, same alignment and leader.
  bool Equal(const TZEQTabStop& AOther) const;
};

class TZEQTabStops final : public TZEQDocPropOwnedObj {
 public:
  TZEQTabStops() = default;
  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override;
  // Rebuilds the list from the source's stops.
  void Assign(const TZEQDocPropOwnedObj& ASource) override;
  // Tab stop lists never compare equal.
  bool Equal(const TZEQDocPropOwnedObj& /*AOther*/) const override { return false; }

  // A new stop sorted in (after stops at the same position); linear in the
  // stops held, so a list of many is built by appending (Add(AStop)) and
  // sorting once: the same order.
  TZEQTabStop* Add(double APosition, TZEQTabStopAlignment AAlignment = atsaLeft,
                   TZEQTabStopLeader ALeader = atslNone);
  // A copy of AStop appended without sorting.
  TZEQTabStop* Add(const TZEQTabStop& AStop);
  // Left stops at each position, sorted in (one sort for all).
  void Add(const std::vector<double>& APositions);
  // A new default stop at AIndex (clamped to 0..Count), without sorting.
  TZEQTabStop* Insert(int32_t AIndex);
  // Index of the first stop within TabStopTolerance of APosition, else -1.
  int32_t Find(double APosition) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Out-of-range indexes do nothing.
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }
  TZEQTabStop* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  // Nil when out of range.
  TZEQTabStop* GetItems(int32_t AIndex) const;
  // Orders by exact position, keeping the order of equal positions.
  void Sort();

 private:
  std::vector<std::unique_ptr<TZEQTabStop>> FItems;
};

// ---- shading -----------------------------------------------------------------

enum TZEQThemeColorType : uint8_t {
  atctDark1, atctLight1, atctDark2, atctLight2, atctAccent1, atctAccent2, atctAccent3,
  atctAccent4, atctAccent5, atctAccent6, atctHyperlink, atctFollowedHyperlink, atctNone,
  atctBackground1, atctText1, atctBackground2, atctText2, atctNotUsed
};

struct TZEQThemeColor {
  uint32_t Color = 0;
  TZEQThemeColorType ThemeColor = atctDark1;
  int32_t Tint = 0;
  int32_t Shade = 0;
  bool operator==(const TZEQThemeColor&) const = default;
};

class TZEQPAPXShade final : public TZEQDocPropOwnedObj {
 public:
  int32_t Pattern = 0;
  TZEQThemeColor Color;  // pattern colour
  TZEQThemeColor Fill;

  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override;
  void Assign(const TZEQDocPropOwnedObj& ASource) override;
  bool Equal(const TZEQDocPropOwnedObj& AOther) const override;
};

// ---- revision data -------------------------------------------------------------

enum TZEQRevisionType : uint8_t {
  artUnknown, artInsert, artDelete, artMoveFrom, artMoveTo, artFormatCHPX, artFormatPAPX
};

class TZEQRevisionData : public TZEQDocPropOwnedObj {
 public:
  TZEQRevisionData() = default;
  TZEQRevisionData(const TZEQRevisionData&) = delete;
  TZEQRevisionData& operator=(const TZEQRevisionData&) = delete;
  // Calls OnDeleted first when set.
  ~TZEQRevisionData() override;

  int32_t Id = 0;  // change id of the document; -1 for changes made by editing
  std::u16string Name;
  TZEQDateTime Date = 0.0;
  std::u16string Author;
  TZEQRevisionType RevType = artUnknown;
  void* Object_ = nullptr;  // associated object; not owned, never used here
  uint32_t Color = 0;
  bool Enabled = true;
  // Hears the data's destruction (the revision registry drops its entry).
  // Never copied: a copy is not in the registry.
  std::function<void(TZEQRevisionData&)> OnDeleted;

  // A new object of the same class.
  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override;
  // Copies Id, Date, Author, RevType, Object_, Color and Enabled (not Name
  // and not OnDeleted).
  void Assign(const TZEQDocPropOwnedObj& ASource) override;
  // Revision data with the same Id, RevType and Author.
  bool Equal(const TZEQDocPropOwnedObj& AOther) const override;

  std::unique_ptr<TZEQRevisionData> Clone() const;
  // Both made by editing (-1) with the same type and author.
  bool SameSession(const TZEQRevisionData& AOther) const;
  bool CanCombine(const TZEQRevisionData& AOther) const;
};

class TZEQCHPX;
class TZEQPAPX;

// A format change of character properties; keeps the properties before it.
class TZEQRevisionDataCHPX final : public TZEQRevisionData {
 public:
  TZEQRevisionDataCHPX();
  ~TZEQRevisionDataCHPX() override;

  TZEQCHPX* CHPX() const { return FCHPX.get(); }
  TZEQCHPX* TempCHPX = nullptr;  // not owned; never set by the model
  // The former properties, created over AMaster when absent.
  TZEQCHPX* AddCHPX(TZEQCHP* AMaster);

  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override;
  // Also copies the former properties.
  void Assign(const TZEQDocPropOwnedObj& ASource) override;
  // Itself, or the inherited comparison and equal former properties (or none
  // on both, former properties that hold nothing counting as none).
  bool Equal(const TZEQDocPropOwnedObj& AOther) const override;
  bool ListEqual(const TZEQDocPropOwnedObj& AOther) const override { return Equal(AOther); }

 private:
  std::unique_ptr<TZEQCHPX> FCHPX;
};

// A format change of paragraph properties; keeps the properties before it.
class TZEQRevisionDataPAPX final : public TZEQRevisionData {
 public:
  TZEQRevisionDataPAPX();
  ~TZEQRevisionDataPAPX() override;

  TZEQPAPX* PAPX() const { return FPAPX.get(); }
  TZEQPAPX* TempPAPX = nullptr;  // not owned; never set by the model
  TZEQPAPX* AddPAPX(TZEQPAP* AMaster);

  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override;
  void Assign(const TZEQDocPropOwnedObj& ASource) override;

 private:
  std::unique_ptr<TZEQPAPX> FPAPX;
};
