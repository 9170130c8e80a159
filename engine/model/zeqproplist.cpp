/*
 * Keeps properties as a compact array of id and value pairs sorted by id, which Find searches by
 * halving. The array is raw memory managed by hand: the first FCount slots hold live items and the
 * rest are unconstructed, so Insert, EraseAt and Regrow must keep count and construction in step.
 * The derived class decides the kind of each id, and copying, merging and comparing go by that
 * kind. Strings and owned objects are copied in depth, while other objects are shared pointers to
 * things the list does not own. Assign builds the new items aside and swaps them in only when
 * complete.
 */
#include "model/zeqproplist.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/zeqcore.h"

// Booleans and integers convert into each other, any non-zero integer being true. Other kinds read
// as false rather than failing.
bool TZEQPropValue::AsBool() const {
  if (FKind == zqpkBoolean) return Get<bool>();
  if (FKind == zqpkInteger) return Get<int32_t>() != 0;
  return false;
}

int32_t TZEQPropValue::AsInt() const {
  if (FKind == zqpkInteger) return Get<int32_t>();
  if (FKind == zqpkBoolean) return Get<bool>() ? 1 : 0;
  return 0;
}

// The view points into the string held by this value, so it must not be kept beyond a change to
// the value.
std::u16string_view TZEQPropValue::String() const {
  if (FKind != zqpkString) return {};
  const std::u16string* s = Get<std::u16string*>();
  return s ? std::u16string_view(*s) : std::u16string_view();
}

// Strings and owned objects are freed here; a plain object pointer is only forgotten, since the
// value does not own it.
void TZEQPropValue::Reset() {
  if (FKind == zqpkString) delete Get<std::u16string*>();
  else if (FKind == zqpkOwnedObject) delete Get<TZEQDocPropOwnedObj*>();
  // Clearing the kind keeps a second Reset from deleting the same pointer again.
  FKind = zqpkNone;
}

namespace zeq {

TZEQPropValue CopyPropValue(const TZEQPropValue& AValue) {
  switch (AValue.Kind()) {
    case zqpkNone: return TZEQPropValue();
    case zqpkBoolean: return TZEQPropValue(AValue.AsBool());
    case zqpkInteger: return TZEQPropValue(AValue.AsInt());
    case zqpkFloat: return TZEQPropValue(AValue.AsFloat());
    case zqpkString: return TZEQPropValue(AValue.String());
    // Only the pointer is copied, so both values refer to the same object.
    case zqpkObject: return TZEQPropValue(AValue.Object());
    case zqpkOwnedObject: {
      const TZEQDocPropOwnedObj* owned = AValue.Owned();
      // A null owned value is copied as null, as there is no object to call CreateEmpty on.
      if (!owned) return TZEQPropValue(std::unique_ptr<TZEQDocPropOwnedObj>());
      // The source object supplies the empty copy itself, so this code needs no knowledge of the
      // concrete class before Assign fills it.
      std::unique_ptr<TZEQDocPropOwnedObj> copy = owned->CreateEmpty();
      copy->Assign(*owned);
      return TZEQPropValue(std::move(copy));
    }
  }
  return TZEQPropValue();
}

}  // namespace zeq

TZEQPropList::~TZEQPropList() { FreeItems(); }

void TZEQPropList::FreeItems() {
  // With no array the count is 0, so both this and the delete do nothing and FreeItems may be
  // repeated.
  std::destroy_n(FItems, FCount);
  ::operator delete(FItems);
  FItems = nullptr;
  FCount = 0;
  FCapacityCode = 0;
}

// Moves the items into a new array of ACapacity slots. With AGap below FCount, that slot is left
// unconstructed for a new item: three items and a gap at 1 go to slots 0, 2 and 3. The caller must
// provide enough capacity, construct the gap and raise FCount. AGap equal to FCount means no gap.
void TZEQPropList::Regrow(size_t ACapacity, size_t AGap) {
  // Allocating before anything moves leaves the list intact if memory runs out, which
  // ShrinkIfSparse relies on.
  auto* items = static_cast<TZEQPropItem*>(::operator new(ACapacity * sizeof(TZEQPropItem)));
  const size_t gap = AGap < FCount ? 1 : 0;
  for (size_t i = 0; i < FCount; ++i) new (&items[i < AGap ? i : i + gap]) TZEQPropItem(std::move(FItems[i]));
  std::destroy_n(FItems, FCount);
  ::operator delete(FItems);
  FItems = items;
  FCapacityCode = CapacityCode(ACapacity);
}

void TZEQPropList::EraseAt(size_t AIndex) {
  // Closes the hole by moving later items down one place, which keeps the id order. The last slot
  // is then left over and has to be destroyed.
  std::move(FItems + AIndex + 1, FItems + FCount, FItems + AIndex);
  std::destroy_at(&FItems[FCount - 1]);
  --FCount;
  // An empty list holds no array at all.
  if (FCount == 0) FreeItems();
  else ShrinkIfSparse();
}

void TZEQPropList::ShrinkIfSparse() {
  // Shrinks at a quarter full or less: with capacity 8, two items lead to a smaller array and
  // three do not. Capacities under 4 divide to 0 and are left alone.
  if (FCount == 0 || FCount > Capacity() / 4) return;
  try {
    // Shrinking only saves memory, so a failed allocation is ignored and the larger array stays in
    // use.
    Regrow(CapacityFor(FCount), FCount);
  } catch (const std::bad_alloc&) {
  }
}

// An item array being filled for an assignment: one allocation, sized for
// the source (none for an empty one); frees its items unless taken.
class TZEQPropList::TItemBlock {
 public:
  explicit TItemBlock(size_t ACapacity)
      : FItems(ACapacity ? static_cast<TZEQPropItem*>(::operator new(ACapacity * sizeof(TZEQPropItem))) : nullptr),
        FCapacity(ACapacity) {}
  // A copy would free the same array a second time.
  TItemBlock(const TItemBlock&) = delete;
  TItemBlock& operator=(const TItemBlock&) = delete;
  ~TItemBlock() {
    std::destroy_n(FItems, FCount);
    ::operator delete(FItems);
  }

  // Does not check for room: the block never grows, so the caller must size it for all items it
  // may add.
  void Add(int32_t AId, TZEQPropValue AValue) {
    new (&FItems[FCount]) TZEQPropItem{AId, std::move(AValue)};
    // Counted only after construction, so the destructor never touches an unfinished slot.
    ++FCount;
  }

  TZEQPropItem* FItems;
  size_t FCapacity;
  size_t FCount = 0;
};

void TZEQPropList::TakeItems(TItemBlock& ABlock) {
  FreeItems();
  if (ABlock.FCount == 0) return;  // the block frees its array
  // Emptying the block's pointer and count hands over ownership; otherwise its destructor would
  // free the items now in this list.
  FItems = std::exchange(ABlock.FItems, nullptr);
  FCount = uint32_t(std::exchange(ABlock.FCount, 0));
  FCapacityCode = CapacityCode(ABlock.FCapacity);
  // The block was sized for the whole source; items skipped may leave it sparse.
  ShrinkIfSparse();
}

const TZEQPropItem& TZEQPropList::ItemAt(int32_t AIndex) const {
  // The sign is tested before the cast, which would turn a negative index into a huge positive
  // one.
  if (AIndex < 0 || uint32_t(AIndex) >= FCount) throw std::out_of_range("TZEQPropList::ItemAt");
  return FItems[AIndex];
}

// The first matching test decides, so a derived class should keep its id ranges apart. An id that
// matches none gives zqpkNone, which Assign and Equal reject with an exception.
TZEQPropKind TZEQPropList::KindOfId(int32_t AId) const {
  if (IsBooleanId(AId)) return zqpkBoolean;
  if (IsIntegerId(AId)) return zqpkInteger;
  if (IsFloatId(AId)) return zqpkFloat;
  if (IsStringId(AId)) return zqpkString;
  if (IsObjectId(AId)) return zqpkObject;
  if (IsOwnedId(AId)) return zqpkOwnedObject;
  return zqpkNone;
}

void TZEQPropList::Clear() {
  // The items go first, so the hook never sees half-freed values.
  FreeItems();
  Changed();
}

// Places the item by id without looking for an equal one; SetValue makes that check. The returned
// reference holds only until the array next changes.
TZEQPropItem& TZEQPropList::Insert(int32_t AId, TZEQPropValue AValue) {
  // upper_bound gives the place after any equal ids, so duplicates would stay in the order they
  // were added.
  const size_t at = size_t(std::upper_bound(FItems, FItems + FCount, AId,
                                            [](int32_t id, const TZEQPropItem& item) { return id < item.Id; }) -
                          FItems);
  if (FCount == std::numeric_limits<uint32_t>::max()) throw zeq::Exception("Property list over size limit");
  // Lists are small and many (one per run with formatting): they grow one
  // item at a time up to 8, so a run that only gains items keeps no spare
  // capacity.
  if (FCount >= Capacity()) {
    // Regrow leaves slot at unconstructed, which is why the item is built there with placement new
    // and not assigned.
    Regrow(CapacityFor(FCount + 1), at);
    new (&FItems[at]) TZEQPropItem{AId, std::move(AValue)};
  } else if (at == FCount) {
    new (&FItems[at]) TZEQPropItem{AId, std::move(AValue)};
  } else {
    // The slot past the end is raw memory, so the last item is constructed into it, while the
    // others can be moved by assignment. Adding 2 to ids 1, 3, 5 constructs 5 in slot 3, moves 3
    // to slot 2 and assigns 2 to slot 1.
    new (&FItems[FCount]) TZEQPropItem(std::move(FItems[FCount - 1]));
    std::move_backward(FItems + at, FItems + FCount - 1, FItems + FCount);
    FItems[at] = TZEQPropItem{AId, std::move(AValue)};
  }
  ++FCount;
  return FItems[at];
}

// Depends on the items being sorted by id. An empty list starts with hi at -1, skips the loop and
// gives -1.
int32_t TZEQPropList::Find(int32_t AId) const {
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  while (hi >= lo) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t id = FItems[static_cast<size_t>(mid)].Id;
    if (id == AId) return mid;
    if (AId < id)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

// Stores the zero value of the id's kind: false, 0, an empty string or null. The item then exists,
// so readers find it and no longer use their fallback.
void TZEQPropList::AddEmpty(int32_t AId) {
  switch (KindOfId(AId)) {
    case zqpkBoolean: Insert(AId, false); break;
    case zqpkInteger: Insert(AId, int32_t(0)); break;
    case zqpkFloat: Insert(AId, 0.0); break;
    case zqpkString: Insert(AId, TZEQPropValue(std::u16string_view())); break;
    case zqpkObject: Insert(AId, static_cast<TZEQPropObject*>(nullptr)); break;
    case zqpkOwnedObject: Insert(AId, std::unique_ptr<TZEQDocPropOwnedObj>()); break;
    case zqpkNone: Insert(AId, std::monostate()); break;
  }
}

// The Add methods always insert, so adding an id twice leaves two items; the Set methods replace
// the existing value instead.
void TZEQPropList::AddBoolean(int32_t AId, bool AValue) { Insert(AId, AValue); }
void TZEQPropList::AddInteger(int32_t AId, int32_t AValue) { Insert(AId, AValue); }
void TZEQPropList::AddFloat(int32_t AId, double AValue) { Insert(AId, AValue); }
void TZEQPropList::AddString(int32_t AId, std::u16string_view AValue) { Insert(AId, TZEQPropValue(AValue)); }
void TZEQPropList::AddObject(int32_t AId, TZEQPropObject* AValue) { Insert(AId, AValue); }

void TZEQPropList::AddOwnedObject(int32_t AId, const TZEQDocPropOwnedObj* AValue) {
  // The list stores its own copy and the caller keeps AValue. SetOwnedObject, by contrast, takes
  // the object itself.
  std::unique_ptr<TZEQDocPropOwnedObj> copy;
  if (AValue) {
    copy = AValue->CreateEmpty();
    copy->Assign(*AValue);
  }
  Insert(AId, std::move(copy));
}

template <class T>
void TZEQPropList::SetValue(int32_t AId, T AValue) {
  // Replacing the value leaves the id, and so the order, untouched; only a new id needs Insert.
  const int32_t i = Find(AId);
  if (i >= 0)
    FItems[static_cast<size_t>(i)].Value = std::move(AValue);
  else
    Insert(AId, std::move(AValue));
}

void TZEQPropList::SetBoolean(int32_t AId, bool AValue) { SetValue(AId, AValue); }
void TZEQPropList::SetInteger(int32_t AId, int32_t AValue) { SetValue(AId, AValue); }
void TZEQPropList::SetFloat(int32_t AId, double AValue) { SetValue(AId, AValue); }
void TZEQPropList::SetString(int32_t AId, std::u16string_view AValue) { SetValue(AId, TZEQPropValue(AValue)); }
void TZEQPropList::SetObject(int32_t AId, TZEQPropObject* AValue) { SetValue(AId, AValue); }

TZEQDocPropOwnedObj* TZEQPropList::SetOwnedObject(int32_t AId, std::unique_ptr<TZEQDocPropOwnedObj> AValue) {
  // Fetched first because AValue is empty once it has been moved. Null may be stored, and null is
  // then returned.
  TZEQDocPropOwnedObj* raw = AValue.get();
  const int32_t i = Find(AId);
  if (i >= 0) {
    TZEQPropValue& slot = FItems[static_cast<size_t>(i)].Value;
    if (raw && slot.Owned() == raw) {
      (void)AValue.release();  // already ours: storing it again must not free it
      return raw;
    }
    slot = std::move(AValue);
  } else {
    Insert(AId, std::move(AValue));
  }
  return raw;
}

// The pointer leads into the item array, so adding or removing items makes it invalid. Changing
// the Id through it would break the order Find needs.
PZEQPropItem TZEQPropList::GetAsProp(int32_t AId) {
  const int32_t i = Find(AId);
  return i >= 0 ? &FItems[static_cast<size_t>(i)] : nullptr;
}

const TZEQPropItem* TZEQPropList::GetAsProp(int32_t AId) const {
  const int32_t i = Find(AId);
  return i >= 0 ? &FItems[static_cast<size_t>(i)] : nullptr;
}

TZEQPropObject* TZEQPropList::GetAsObject(int32_t AId) const {
  const TZEQPropItem* item = GetAsProp(AId);
  // A missing item and a stored null look the same to the caller; TryGetObject tells them apart.
  if (!item) return nullptr;
  return item->Value.Object();
}

TZEQDocPropOwnedObj* TZEQPropList::GetAsOwned(int32_t AId) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return nullptr;
  return item->Value.Owned();
}


bool TZEQPropList::TryGetBoolean(int32_t AId, bool& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  // AValue stays untouched when the item is missing, which BooleanOr and its siblings depend on.
  if (!item) return false;
  AValue = item->Value.AsBool();
  return true;
}

bool TZEQPropList::TryGetInteger(int32_t AId, int32_t& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  AValue = item->Value.AsInt();
  return true;
}

bool TZEQPropList::TryGetFloat(int32_t AId, double& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  AValue = item->Value.AsFloat();
  return true;
}

bool TZEQPropList::TryGetString(int32_t AId, std::u16string& AValue) const {
  // Unlike the other TryGet methods, this one empties the output even when there is no such item.
  AValue.clear();
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  AValue = item->Value.String();
  return true;
}

bool TZEQPropList::TryGetObject(int32_t AId, TZEQPropObject*& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  AValue = item->Value.Object();
  return true;
}

bool TZEQPropList::BooleanOr(int32_t AId, bool AFallback) const {
  // The by-value parameter doubles as the result: it is overwritten if the item exists and
  // otherwise returned as passed.
  TryGetBoolean(AId, AFallback);
  return AFallback;
}

int32_t TZEQPropList::IntegerOr(int32_t AId, int32_t AFallback) const {
  TryGetInteger(AId, AFallback);
  return AFallback;
}

double TZEQPropList::FloatOr(int32_t AId, double AFallback) const {
  TryGetFloat(AId, AFallback);
  return AFallback;
}

// The methods taking an index go through ItemAt, so a bad index throws instead of giving a
// default.
bool TZEQPropList::BoolValue(int32_t AIndex) const { return ItemAt(AIndex).Value.AsBool(); }
int32_t TZEQPropList::IntegerAt(int32_t AIndex) const { return ItemAt(AIndex).Value.AsInt(); }
double TZEQPropList::FloatAt(int32_t AIndex) const { return ItemAt(AIndex).Value.AsFloat(); }

std::u16string TZEQPropList::StringAt(int32_t AIndex) const {
  return std::u16string(ItemAt(AIndex).Value.String());
}

TZEQPropObject* TZEQPropList::ObjectAt(int32_t AIndex) const {
  return ItemAt(AIndex).Value.Object();
}

TZEQDocPropOwnedObj* TZEQPropList::OwnedAt(int32_t AIndex) const {
  return ItemAt(AIndex).Value.Owned();
}

void TZEQPropList::SetStyleObject(int32_t AId, zeq::IPropStyle* AStyle) {
  if (!AStyle) {
    Remove(AId);
    return;
  }
  // The item is stored before the style is told of its use; removing the item later does not
  // report back to the style.
  SetObject(AId, AStyle);
  AStyle->StyleUse();
}

void TZEQPropList::Remove(int32_t AId) {
  const int32_t i = Find(AId);
  if (i >= 0) EraseAt(size_t(i));
}

void TZEQPropList::Toggle(int32_t AId) {
  // Presence is what toggles here, which makes sense for boolean ids alone.
  if (!IsBooleanId(AId)) throw zeq::Exception("Can not toggle this type");
  const int32_t i = Find(AId);
  // Turns a missing item into true and removes an existing one whatever its value, after which
  // readers see their fallback again.
  if (i < 0)
    Insert(AId, true);
  else
    EraseAt(size_t(i));
}

// Copies AList's items into ABlock and decides what becomes of object references. Since the source
// is sorted and items are added in turn, the block is sorted as well.
void TZEQPropList::CopyItems(const TZEQPropList& AList, zeq::IPropStyleSheet* AStyles,
                             zeq::IPropStyleSheet* ASrcStyles, bool ASrcOverload, TItemBlock& ABlock) {
  // Checked before anything is changed, so a bad source leaves this list whole.
  for (const TZEQPropItem& item : AList.Items())
    if (AList.KindOfId(item.Id) == zqpkNone) throw zeq::Exception("Unknown PropList item");
  for (const TZEQPropItem& item : AList.Items()) {
    if (AList.KindOfId(item.Id) == zqpkObject) {
      TZEQPropObject* obj = item.Value.Object();
      auto* style = dynamic_cast<zeq::IPropStyle*>(obj);
      if (ASrcOverload) {
        // With a source sheet given, only styles are carried over; other objects, such as a
        // numbering level, are left out, and so are styles when there is no target sheet.
        if (!AStyles || !style) continue;
        obj = AStyles->AddStyleIfNotHas(style, ASrcStyles);
      } else if (AStyles && style) {
        // A style with the same id in the target sheet takes the place of the source's style.
        // Without a target sheet the source's pointer is kept.
        zeq::IPropStyle* same = AStyles->FindStyle(style->StyleId());
        obj = same ? same : AStyles->AddStyleIfNotHas(style, AStyles);
      }
      ABlock.Add(item.Id, TZEQPropValue(obj));
      continue;
    }
    ABlock.Add(item.Id, zeq::CopyPropValue(item.Value));
  }
}

void TZEQPropList::AssignFrom(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles,
                              zeq::IPropStyleSheet* ASrcStyles, bool ASrcOverload) {
  // A null source means no change, not an emptied list.
  if (!AList || AList == this) return;
  TItemBlock block(CapacityFor(AList->FCount));
  // Anything that can throw while copying happens before Clear, so this list still has its old
  // items if it does.
  CopyItems(*AList, AStyles, ASrcStyles, ASrcOverload, block);
  Clear();
  TakeItems(block);
  // Clear has already reported the emptied list; this second call reports the new content.
  Changed();
}

void TZEQPropList::Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles) {
  AssignFrom(AList, AStyles, nullptr, false);
}

void TZEQPropList::Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles,
                          zeq::IPropStyleSheet* ASrcStyles) {
  AssignFrom(AList, AStyles, ASrcStyles, true);
}

// Fills gaps only. If this list has id 3 as 1 and the source has 3 as 2 and 7 as 36, the result is
// 3 as 1 and 7 as 36; Merge would make 3 a 2.
void TZEQPropList::Inherit(const TZEQPropList* AList) {
  if (!AList || AList == this) return;
  for (const TZEQPropItem& item : AList->Items()) {
    const TZEQPropKind kind = AList->KindOfId(item.Id);
    // Owned objects stay with their own list and are not passed on here or in Merge.
    if (kind == zqpkNone || kind == zqpkOwnedObject) continue;
    if (Find(item.Id) < 0) Insert(item.Id, zeq::CopyPropValue(item.Value));
  }
  Changed();
}

void TZEQPropList::Merge(const TZEQPropList* AList) {
  if (!AList || AList == this) return;
  for (const TZEQPropItem& item : AList->Items()) {
    const TZEQPropKind kind = AList->KindOfId(item.Id);
    if (kind == zqpkNone || kind == zqpkOwnedObject) continue;
    // Here the source wins: an existing value is replaced, and ids found only in this list remain.
    const int32_t i = Find(item.Id);
    if (i >= 0)
      FItems[static_cast<size_t>(i)].Value = zeq::CopyPropValue(item.Value);
    else
      Insert(item.Id, zeq::CopyPropValue(item.Value));
  }
  Changed();
}

bool TZEQPropList::Equal(const TZEQPropList* AList) const {
  // Two empty lists do not count as equal, and neither does a null argument.
  if (!AList || AList->Count() != Count() || Count() == 0) return false;
  for (size_t i = 0; i < FCount; ++i) {
    const TZEQPropItem& a = FItems[i];
    // Both lists are sorted, so equal lists must have the same id at each index and one pass is
    // enough.
    const TZEQPropItem& b = AList->FItems[i];
    if (a.Id != b.Id) return false;
    switch (KindOfId(a.Id)) {
      case zqpkNone:
        throw zeq::Exception("Unhandled prop value");
      case zqpkBoolean:
        if (a.Value.AsBool() != b.Value.AsBool()) return false;
        break;
      case zqpkInteger:
        if (a.Value.AsInt() != b.Value.AsInt()) return false;
        break;
      case zqpkFloat:
        // The negated test makes a NaN on either side count as a difference.
        if (!(std::fabs(a.Value.AsFloat() - b.Value.AsFloat()) <= zeq::PropFloatTolerance)) return false;
        break;
      case zqpkString: {
        if (a.Value.String() != b.Value.String()) return false;
        break;
      }
      case zqpkObject:
        // Objects are compared by identity: two separate styles with the same content differ.
        if (ObjectAt(static_cast<int32_t>(i)) != AList->ObjectAt(static_cast<int32_t>(i))) return false;
        break;
      case zqpkOwnedObject: {
        const TZEQDocPropOwnedObj* oa = OwnedAt(static_cast<int32_t>(i));
        const TZEQDocPropOwnedObj* ob = AList->OwnedAt(static_cast<int32_t>(i));
        // A null owned value never matches, not even another null.
        if (!oa || !ob || !oa->ListEqual(*ob)) return false;
        break;
      }
    }
  }
  return true;
}

std::u16string TZEQPropList::AsText() const {
  std::vector<std::u16string> lines;
  // The derived class supplies the lines. They are joined with commas, and an empty list gives an
  // empty text.
  GetDebugList(lines, u"");
  std::u16string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += u", ";
    text += lines[i];
  }
  return text;
}
