// Sparse property lists: a run, paragraph, table, style or numbering level
// holds only the properties set on it, each an item keyed by a small id and
// kept sorted by id; everything else is read from a master record. An item
// is 16 bytes (TZEQPropValue; strings and owned values out of line), a list
// a pointer, a count and a capacity byte.
#pragma once

#include <bit>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class TZEQCHPX;
class TZEQPAPX;
class TZEQTAPX;

// An object a property list references without owning it (styles, numbering
// levels). It must outlive every list that references it.
class TZEQPropObject {
 public:
  virtual ~TZEQPropObject() = default;
};

// A property value with several fields that a list owns: it can be created
// empty, copied from and compared with another value of its class.
class TZEQDocPropOwnedObj {
 public:
  virtual ~TZEQDocPropOwnedObj() = default;
  // A new object of the same class holding its default values.
  virtual std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const = 0;
  // Copies the values of another object of the same class (others are ignored).
  virtual void Assign(const TZEQDocPropOwnedObj& ASource) = 0;
  virtual bool Equal(const TZEQDocPropOwnedObj& AOther) const = 0;
  // Whether two lists holding these values compare equal: only borders and
  // character-format revisions take part; every other owned value differs.
  virtual bool ListEqual(const TZEQDocPropOwnedObj& /*AOther*/) const { return false; }
};

namespace zeq {

class IPropStyleSheet;

// What the property lists need of a style; the style sheet implements it.
class IPropStyle : public TZEQPropObject {
 public:
  virtual std::u16string_view StyleId() const = 0;
  virtual std::u16string_view StyleName() const = 0;
  // The style this one is based on; nil for none. Chains may be cyclic in a
  // hostile file: the lists walk them with WalkStyleChain.
  virtual IPropStyle* StyleBasedOn() const = 0;
  // Called whenever a list stores the style (the style is then in use).
  virtual void StyleUse() = 0;
  // The style's own lists; nil when its class has none.
  virtual TZEQCHPX* StyleCHPX() const = 0;
  virtual TZEQPAPX* StylePAPX() const = 0;
  virtual TZEQTAPX* StyleTAPX() const = 0;
};

// What the list assignment needs of a style sheet.
class IPropStyleSheet {
 public:
  virtual ~IPropStyleSheet() = default;
  // The style with that id (without regard to case); nil when absent.
  virtual IPropStyle* FindStyle(std::u16string_view AId) const = 0;
  // The style of this sheet with AStyle's id, else a copy of AStyle added
  // here (its references resolved through ASource).
  virtual IPropStyle* AddStyleIfNotHas(IPropStyle* AStyle, IPropStyleSheet* ASource) = 0;
  // The table style with that id; nil when absent or of another type.
  virtual IPropStyle* FindTableStyle(std::u16string_view AId) const = 0;
};

// What a paragraph list needs of the numbering level it references.
class IPropNumbering : public TZEQPropObject {
 public:
  virtual int32_t NumberingId() const = 0;
  virtual TZEQPAPX* NumberingPAPX() const = 0;
};

// Longest based-on chain walked; also stops a cyclic chain.
inline constexpr int MaxStyleChain = 64;

// Calls AVisit for AStyle, then its based-on styles, until AVisit returns
// true, a style repeats or the chain ends. Returns whether AVisit stopped it.
template <class F>
bool WalkStyleChain(IPropStyle* AStyle, F&& AVisit) {
  IPropStyle* seen[MaxStyleChain];
  int n = 0;
  for (IPropStyle* s = AStyle; s && n < MaxStyleChain; s = s->StyleBasedOn()) {
    for (int i = 0; i < n; ++i)
      if (seen[i] == s) return false;
    seen[n++] = s;
    if (AVisit(s)) return true;
  }
  return false;
}

// Floats of two lists are equal within this tolerance.
inline constexpr double PropFloatTolerance = 0.00001;

}  // namespace zeq

enum TZEQPropKind : uint8_t {
  zqpkNone = 0,
  zqpkBoolean = 1,
  zqpkInteger = 2,
  zqpkFloat = 3,
  zqpkString = 4,
  zqpkObject = 5,
  zqpkOwnedObject = 6
};

// The value of an item: one of the kinds, in nine bytes (an item is 16).
// Strings and owned values are held out of line and owned; an empty string
// takes no block. Integers also carry colours (0x00RRGGBB, bit-cast to
// signed). Reads of another kind give zero, false, empty or nil.
class TZEQPropValue {
 public:
  TZEQPropValue() = default;
  TZEQPropValue(std::monostate) {}
  // Exactly bool: no pointer or literal turns into a boolean on the way.
  template <class B>
    requires std::same_as<B, bool>
  TZEQPropValue(B AValue) : FKind(zqpkBoolean) { Put(AValue); }
  TZEQPropValue(int32_t AValue) : FKind(zqpkInteger) { Put(AValue); }
  TZEQPropValue(double AValue) : FKind(zqpkFloat) { Put(AValue); }
  explicit TZEQPropValue(std::u16string_view AValue) : FKind(zqpkString) {
    Put(AValue.empty() ? nullptr : new std::u16string(AValue));
  }
  TZEQPropValue(TZEQPropObject* AValue) : FKind(zqpkObject) { Put(AValue); }
  TZEQPropValue(std::unique_ptr<TZEQDocPropOwnedObj> AValue) : FKind(zqpkOwnedObject) { Put(AValue.release()); }
  TZEQPropValue(const TZEQPropValue&) = delete;
  TZEQPropValue& operator=(const TZEQPropValue&) = delete;
  TZEQPropValue(TZEQPropValue&& AOther) noexcept { Take(AOther); }
  TZEQPropValue& operator=(TZEQPropValue&& AOther) noexcept {
    if (this != &AOther) {
      Reset();
      Take(AOther);
    }
    return *this;
  }
  ~TZEQPropValue() { Reset(); }

  TZEQPropKind Kind() const { return FKind; }
  // A boolean, or an integer other than 0.
  bool AsBool() const;
  // An integer, or a boolean as 1 or 0.
  int32_t AsInt() const;
  double AsFloat() const { return FKind == zqpkFloat ? Get<double>() : 0.0; }
  std::u16string_view String() const;
  TZEQPropObject* Object() const { return FKind == zqpkObject ? Get<TZEQPropObject*>() : nullptr; }
  TZEQDocPropOwnedObj* Owned() const {
    return FKind == zqpkOwnedObject ? Get<TZEQDocPropOwnedObj*>() : nullptr;
  }

 private:
  // Bytes, not a union of the kinds, so that the item packs to 16 bytes.
  template <class T>
  void Put(T AValue) {
    static_assert(sizeof(T) <= sizeof(FBytes));
    std::memcpy(FBytes, &AValue, sizeof(T));
  }
  template <class T>
  T Get() const {
    T v;
    std::memcpy(&v, FBytes, sizeof(T));
    return v;
  }
  void Take(TZEQPropValue& AOther) {
    std::memcpy(FBytes, AOther.FBytes, sizeof(FBytes));
    FKind = AOther.FKind;
    AOther.FKind = zqpkNone;
  }
  // Frees an owned string or value; the kind becomes none.
  void Reset();

  unsigned char FBytes[8] = {};
  TZEQPropKind FKind = zqpkNone;
};

struct TZEQPropItem {
  int32_t Id = 0;
  TZEQPropValue Value;
};
// Valid until the list is next changed.
using PZEQPropItem = TZEQPropItem*;

class TZEQPropList {
 public:
  TZEQPropList() = default;
  TZEQPropList(const TZEQPropList&) = delete;
  TZEQPropList& operator=(const TZEQPropList&) = delete;
  virtual ~TZEQPropList();

  int32_t Count() const { return static_cast<int32_t>(FCount); }

  // Frees every item (strings and owned values with it), then Changed.
  virtual void Clear();

  // The kind each id has in this list's class.
  virtual bool IsBooleanId(int32_t AId) const = 0;
  virtual bool IsStringId(int32_t AId) const = 0;
  virtual bool IsIntegerId(int32_t AId) const = 0;
  virtual bool IsFloatId(int32_t AId) const = 0;
  virtual bool IsObjectId(int32_t AId) const = 0;
  virtual bool IsOwnedId(int32_t AId) const = 0;
  // Asks the predicates in kind order; the first that holds wins.
  TZEQPropKind KindOfId(int32_t AId) const;

  // After-change hook: runs after Assign, Inherit, Merge and Clear.
  virtual void Changed() {}

  // Makes this list a copy of AList (nil: nothing happens). A style that
  // AStyles is given for is replaced by that sheet's style of the same id (a
  // copy is added there when it has none); owned values are copied.
  virtual void Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles = nullptr);
  // As above, but of the object properties only styles are copied, each as
  // AStyles' AddStyleIfNotHas of the style with ASrcStyles.
  virtual void Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles,
                      zeq::IPropStyleSheet* ASrcStyles);

  virtual void GetDebugList(std::vector<std::u16string>& ALines, std::u16string_view AIndent) const = 0;

  // Deletes the item of AId (its owned value with it); absent ids do nothing.
  virtual void Remove(int32_t AId);

  // Append one item (no check for an existing id).
  void AddEmpty(int32_t AId);
  void AddBoolean(int32_t AId, bool AValue);
  void AddInteger(int32_t AId, int32_t AValue);
  void AddFloat(int32_t AId, double AValue);
  void AddString(int32_t AId, std::u16string_view AValue);
  void AddObject(int32_t AId, TZEQPropObject* AValue);
  // Stores a copy of AValue; the caller keeps its object.
  void AddOwnedObject(int32_t AId, const TZEQDocPropOwnedObj* AValue);

  // Overwrite the item of AId, else add one.
  void SetBoolean(int32_t AId, bool AValue);
  void SetInteger(int32_t AId, int32_t AValue);
  void SetFloat(int32_t AId, double AValue);
  void SetString(int32_t AId, std::u16string_view AValue);
  void SetObject(int32_t AId, TZEQPropObject* AValue);
  // Takes ownership of AValue itself; a previous value under AId is freed
  // (unless it is AValue). Returns the stored object.
  TZEQDocPropOwnedObj* SetOwnedObject(int32_t AId, std::unique_ptr<TZEQDocPropOwnedObj> AValue);

  // Index of AId, -1 when absent.
  int32_t Find(int32_t AId) const;
  PZEQPropItem GetAsProp(int32_t AId);
  const TZEQPropItem* GetAsProp(int32_t AId) const;
  TZEQPropObject* GetAsObject(int32_t AId) const;
  TZEQDocPropOwnedObj* GetAsOwned(int32_t AId) const;
  template <class T>
  T* GetOwned(int32_t AId) const { return dynamic_cast<T*>(GetAsOwned(AId)); }

  // Write the output only when AId is present (TryGetString empties it first).
  bool TryGetBoolean(int32_t AId, bool& AValue) const;
  bool TryGetInteger(int32_t AId, int32_t& AValue) const;
  bool TryGetFloat(int32_t AId, double& AValue) const;
  bool TryGetString(int32_t AId, std::u16string& AValue) const;
  bool TryGetObject(int32_t AId, TZEQPropObject*& AValue) const;

  // The value of AId, else AFallback.
  bool BooleanOr(int32_t AId, bool AFallback) const;
  int32_t IntegerOr(int32_t AId, int32_t AFallback) const;
  double FloatOr(int32_t AId, double AFallback) const;

  // By index (0 <= AIndex < Count).
  const TZEQPropItem& ItemAt(int32_t AIndex) const;
  bool BoolValue(int32_t AIndex) const;
  int32_t IntegerAt(int32_t AIndex) const;
  double FloatAt(int32_t AIndex) const;
  std::u16string StringAt(int32_t AIndex) const;
  TZEQPropObject* ObjectAt(int32_t AIndex) const;
  TZEQDocPropOwnedObj* OwnedAt(int32_t AIndex) const;
  TZEQPropKind KindAt(int32_t AIndex) const { return KindOfId(ItemAt(AIndex).Id); }

  // Boolean ids only: adds AId as true when absent, deletes it when present.
  void Toggle(int32_t AId);
  // Adds copies of the items of AList whose ids are absent here (never owned
  // values), then Changed.
  void Inherit(const TZEQPropList* AList);
  // Adds or overwrites the items of AList (never owned values), then Changed.
  void Merge(const TZEQPropList* AList);
  // Same ids in the same order with equal values; two empty lists differ.
  bool Equal(const TZEQPropList* AList) const;
  // The debug lines joined by ", ".
  std::u16string AsText() const;

 protected:
  // Takes AList's items over; AList is left empty.
  TZEQPropList(TZEQPropList&& AList) noexcept
      : FItems(std::exchange(AList.FItems, nullptr)),
        FCount(std::exchange(AList.FCount, 0)),
        FCapacityCode(std::exchange(AList.FCapacityCode, 0)) {}
  // Stores AStyle under AId and marks it used; nil removes AId.
  void SetStyleObject(int32_t AId, zeq::IPropStyle* AStyle);
  // Inserts after any items of the same id; returns the new item.
  TZEQPropItem& Insert(int32_t AId, TZEQPropValue AValue);

 private:
  template <class T>
  void SetValue(int32_t AId, T AValue);
  void AssignFrom(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles, zeq::IPropStyleSheet* ASrcStyles,
                  bool ASrcOverload);
  class TItemBlock;
  // Fills ABlock with the items an assignment from AList stores; raises
  // before this list changes.
  static void CopyItems(const TZEQPropList& AList, zeq::IPropStyleSheet* AStyles, zeq::IPropStyleSheet* ASrcStyles,
                        bool ASrcOverload, TItemBlock& ABlock);

  // The item array grows to CapacityFor the new count: exact up to 8, then
  // the next power of two. Removals keep it until the list is down to a
  // quarter of it. Such a capacity packs into a byte (up to 8 itself, above
  // that 5 + its log2), so the list is a pointer, a count and that byte, and
  // a derived list's first small field still fits beside them.
  static size_t CapacityFor(size_t ACount) { return ACount <= 8 ? ACount : std::bit_ceil(ACount); }
  static uint8_t CapacityCode(size_t ACapacity) {
    assert(ACapacity <= 8 || std::has_single_bit(ACapacity));
    return ACapacity <= 8 ? uint8_t(ACapacity) : uint8_t(5 + std::countr_zero(ACapacity));
  }
  size_t Capacity() const { return FCapacityCode <= 8 ? FCapacityCode : size_t(1) << (FCapacityCode - 5); }
  std::span<const TZEQPropItem> Items() const { return {FItems, FCount}; }
  // Moves the items into an array of ACapacity (a CapacityFor value),
  // leaving a gap at AGap (nothing for AGap = FCount).
  void Regrow(size_t ACapacity, size_t AGap);
  // Removes in place; gives the array back when empty or at a quarter full.
  void EraseAt(size_t AIndex);
  // A smaller array when the items fill a quarter of it or less; kept as it
  // is when none can be had (giving memory back is never a failure).
  void ShrinkIfSparse();
  void FreeItems();
  // Stores ABlock's items in place of the (empty) list's own.
  void TakeItems(TItemBlock& ABlock);

  TZEQPropItem* FItems = nullptr;
  uint32_t FCount = 0;
  uint8_t FCapacityCode = 0;
};

namespace zeq {
// A copy of a value: strings copied, objects by reference, owned values
// through CreateEmpty and Assign.
TZEQPropValue CopyPropValue(const TZEQPropValue& AValue);
}  // namespace zeq
