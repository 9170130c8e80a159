#include "model/zeqproplist.h"

#include <algorithm>
#include <cmath>

#include "base/zeqcore.h"

namespace zeq {

TZEQPropValue CopyPropValue(const TZEQPropValue& AValue) {
  if (const auto* owned = std::get_if<std::unique_ptr<TZEQDocPropOwnedObj>>(&AValue)) {
    if (!*owned) return std::unique_ptr<TZEQDocPropOwnedObj>();
    std::unique_ptr<TZEQDocPropOwnedObj> copy = (*owned)->CreateEmpty();
    copy->Assign(**owned);
    return copy;
  }
  return std::visit(
      [](const auto& v) -> TZEQPropValue {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::unique_ptr<TZEQDocPropOwnedObj>>)
          return std::monostate();  // handled above
        else
          return v;
      },
      AValue);
}

}  // namespace zeq

TZEQPropList::~TZEQPropList() = default;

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
  FItems.clear();
  Changed();
}

TZEQPropItem& TZEQPropList::Insert(int32_t AId, TZEQPropValue AValue) {
  auto pos = std::upper_bound(FItems.begin(), FItems.end(), AId,
                              [](int32_t id, const TZEQPropItem& item) { return id < item.Id; });
  // Lists are small and many (one per run with formatting): they grow one
  // item at a time up to 8, so a run keeps no spare capacity.
  if (FItems.size() == FItems.capacity() && FItems.size() < 8) {
    const size_t at = size_t(pos - FItems.begin());
    FItems.reserve(FItems.size() + 1);
    pos = FItems.begin() + std::ptrdiff_t(at);
  }
  return *FItems.insert(pos, TZEQPropItem{AId, std::move(AValue)});
}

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

void TZEQPropList::AddEmpty(int32_t AId) {
  switch (KindOfId(AId)) {
    case zqpkBoolean: Insert(AId, false); break;
    case zqpkInteger: Insert(AId, int32_t(0)); break;
    case zqpkFloat: Insert(AId, 0.0); break;
    case zqpkString: Insert(AId, TZEQPropString()); break;
    case zqpkObject: Insert(AId, static_cast<TZEQPropObject*>(nullptr)); break;
    case zqpkOwnedObject: Insert(AId, std::unique_ptr<TZEQDocPropOwnedObj>()); break;
    case zqpkNone: Insert(AId, std::monostate()); break;
  }
}

void TZEQPropList::AddBoolean(int32_t AId, bool AValue) { Insert(AId, AValue); }
void TZEQPropList::AddInteger(int32_t AId, int32_t AValue) { Insert(AId, AValue); }
void TZEQPropList::AddFloat(int32_t AId, double AValue) { Insert(AId, AValue); }
void TZEQPropList::AddString(int32_t AId, std::u16string_view AValue) { Insert(AId, TZEQPropString(AValue)); }
void TZEQPropList::AddObject(int32_t AId, TZEQPropObject* AValue) { Insert(AId, AValue); }

void TZEQPropList::AddOwnedObject(int32_t AId, const TZEQDocPropOwnedObj* AValue) {
  std::unique_ptr<TZEQDocPropOwnedObj> copy;
  if (AValue) {
    copy = AValue->CreateEmpty();
    copy->Assign(*AValue);
  }
  Insert(AId, std::move(copy));
}

template <class T>
void TZEQPropList::SetValue(int32_t AId, T AValue) {
  const int32_t i = Find(AId);
  if (i >= 0)
    FItems[static_cast<size_t>(i)].Value = std::move(AValue);
  else
    Insert(AId, std::move(AValue));
}

void TZEQPropList::SetBoolean(int32_t AId, bool AValue) { SetValue(AId, AValue); }
void TZEQPropList::SetInteger(int32_t AId, int32_t AValue) { SetValue(AId, AValue); }
void TZEQPropList::SetFloat(int32_t AId, double AValue) { SetValue(AId, AValue); }
void TZEQPropList::SetString(int32_t AId, std::u16string_view AValue) { SetValue(AId, TZEQPropString(AValue)); }
void TZEQPropList::SetObject(int32_t AId, TZEQPropObject* AValue) { SetValue(AId, AValue); }

TZEQDocPropOwnedObj* TZEQPropList::SetOwnedObject(int32_t AId, std::unique_ptr<TZEQDocPropOwnedObj> AValue) {
  TZEQDocPropOwnedObj* raw = AValue.get();
  const int32_t i = Find(AId);
  if (i >= 0) {
    TZEQPropValue& slot = FItems[static_cast<size_t>(i)].Value;
    if (auto* held = std::get_if<std::unique_ptr<TZEQDocPropOwnedObj>>(&slot); held && held->get() == raw) {
      (void)AValue.release();  // already ours: storing it again must not free it
      return raw;
    }
    slot = std::move(AValue);
  } else {
    Insert(AId, std::move(AValue));
  }
  return raw;
}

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
  if (!item) return nullptr;
  auto* obj = std::get_if<TZEQPropObject*>(&item->Value);
  return obj ? *obj : nullptr;
}

TZEQDocPropOwnedObj* TZEQPropList::GetAsOwned(int32_t AId) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return nullptr;
  auto* owned = std::get_if<std::unique_ptr<TZEQDocPropOwnedObj>>(&item->Value);
  return owned ? owned->get() : nullptr;
}

namespace {

// Typed reads of a value; a value of another alternative reads as zero.
bool AsBool(const TZEQPropValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
  return false;
}
int32_t AsInt(const TZEQPropValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}
double AsFloat(const TZEQPropValue& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  return 0.0;
}

}  // namespace

bool TZEQPropList::TryGetBoolean(int32_t AId, bool& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  AValue = AsBool(item->Value);
  return true;
}

bool TZEQPropList::TryGetInteger(int32_t AId, int32_t& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  AValue = AsInt(item->Value);
  return true;
}

bool TZEQPropList::TryGetFloat(int32_t AId, double& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  AValue = AsFloat(item->Value);
  return true;
}

bool TZEQPropList::TryGetString(int32_t AId, std::u16string& AValue) const {
  AValue.clear();
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  if (auto* s = std::get_if<TZEQPropString>(&item->Value)) AValue = s->Str();
  return true;
}

bool TZEQPropList::TryGetObject(int32_t AId, TZEQPropObject*& AValue) const {
  const TZEQPropItem* item = GetAsProp(AId);
  if (!item) return false;
  auto* obj = std::get_if<TZEQPropObject*>(&item->Value);
  AValue = obj ? *obj : nullptr;
  return true;
}

bool TZEQPropList::BooleanOr(int32_t AId, bool AFallback) const {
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

bool TZEQPropList::BoolValue(int32_t AIndex) const { return AsBool(ItemAt(AIndex).Value); }
int32_t TZEQPropList::IntegerAt(int32_t AIndex) const { return AsInt(ItemAt(AIndex).Value); }
double TZEQPropList::FloatAt(int32_t AIndex) const { return AsFloat(ItemAt(AIndex).Value); }

std::u16string TZEQPropList::StringAt(int32_t AIndex) const {
  auto* s = std::get_if<TZEQPropString>(&ItemAt(AIndex).Value);
  return s ? s->Str() : std::u16string();
}

TZEQPropObject* TZEQPropList::ObjectAt(int32_t AIndex) const {
  auto* obj = std::get_if<TZEQPropObject*>(&ItemAt(AIndex).Value);
  return obj ? *obj : nullptr;
}

TZEQDocPropOwnedObj* TZEQPropList::OwnedAt(int32_t AIndex) const {
  auto* owned = std::get_if<std::unique_ptr<TZEQDocPropOwnedObj>>(&ItemAt(AIndex).Value);
  return owned ? owned->get() : nullptr;
}

void TZEQPropList::SetStyleObject(int32_t AId, zeq::IPropStyle* AStyle) {
  if (!AStyle) {
    Remove(AId);
    return;
  }
  SetObject(AId, AStyle);
  AStyle->StyleUse();
}

void TZEQPropList::Remove(int32_t AId) {
  const int32_t i = Find(AId);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

void TZEQPropList::Toggle(int32_t AId) {
  if (!IsBooleanId(AId)) throw zeq::Exception("Can not toggle this type");
  const int32_t i = Find(AId);
  if (i < 0)
    Insert(AId, true);
  else
    FItems.erase(FItems.begin() + i);
}

std::vector<TZEQPropItem> TZEQPropList::CopyItems(const TZEQPropList& AList, zeq::IPropStyleSheet* AStyles,
                                                  zeq::IPropStyleSheet* ASrcStyles, bool ASrcOverload) {
  // Checked before anything is changed, so a bad source leaves this list whole.
  for (const TZEQPropItem& item : AList.FItems)
    if (AList.KindOfId(item.Id) == zqpkNone) throw zeq::Exception("Unknown PropList item");
  std::vector<TZEQPropItem> items;
  items.reserve(AList.FItems.size());
  for (const TZEQPropItem& item : AList.FItems) {
    if (AList.KindOfId(item.Id) == zqpkObject) {
      TZEQPropObject* obj = nullptr;
      if (auto* p = std::get_if<TZEQPropObject*>(&item.Value)) obj = *p;
      auto* style = dynamic_cast<zeq::IPropStyle*>(obj);
      if (ASrcOverload) {
        if (!AStyles || !style) continue;
        obj = AStyles->AddStyleIfNotHas(style, ASrcStyles);
      } else if (AStyles && style) {
        zeq::IPropStyle* same = AStyles->FindStyle(style->StyleId());
        obj = same ? same : AStyles->AddStyleIfNotHas(style, AStyles);
      }
      TZEQPropItem& copy = items.emplace_back();
      copy.Id = item.Id;
      copy.Value.emplace<TZEQPropObject*>(obj);
      continue;
    }
    items.push_back(TZEQPropItem{item.Id, zeq::CopyPropValue(item.Value)});
  }
  return items;
}

void TZEQPropList::AssignFrom(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles,
                              zeq::IPropStyleSheet* ASrcStyles, bool ASrcOverload) {
  if (!AList || AList == this) return;
  std::vector<TZEQPropItem> items = CopyItems(*AList, AStyles, ASrcStyles, ASrcOverload);
  Clear();
  FItems = std::move(items);
  Changed();
}

void TZEQPropList::Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles) {
  AssignFrom(AList, AStyles, nullptr, false);
}

void TZEQPropList::Assign(const TZEQPropList* AList, zeq::IPropStyleSheet* AStyles,
                          zeq::IPropStyleSheet* ASrcStyles) {
  AssignFrom(AList, AStyles, ASrcStyles, true);
}

void TZEQPropList::Inherit(const TZEQPropList* AList) {
  if (!AList || AList == this) return;
  for (const TZEQPropItem& item : AList->FItems) {
    const TZEQPropKind kind = AList->KindOfId(item.Id);
    if (kind == zqpkNone || kind == zqpkOwnedObject) continue;
    if (Find(item.Id) < 0) Insert(item.Id, zeq::CopyPropValue(item.Value));
  }
  Changed();
}

void TZEQPropList::Merge(const TZEQPropList* AList) {
  if (!AList || AList == this) return;
  for (const TZEQPropItem& item : AList->FItems) {
    const TZEQPropKind kind = AList->KindOfId(item.Id);
    if (kind == zqpkNone || kind == zqpkOwnedObject) continue;
    const int32_t i = Find(item.Id);
    if (i >= 0)
      FItems[static_cast<size_t>(i)].Value = zeq::CopyPropValue(item.Value);
    else
      Insert(item.Id, zeq::CopyPropValue(item.Value));
  }
  Changed();
}

bool TZEQPropList::Equal(const TZEQPropList* AList) const {
  if (!AList || AList->Count() != Count() || Count() == 0) return false;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TZEQPropItem& a = FItems[i];
    const TZEQPropItem& b = AList->FItems[i];
    if (a.Id != b.Id) return false;
    switch (KindOfId(a.Id)) {
      case zqpkNone:
        throw zeq::Exception("Unhandled prop value");
      case zqpkBoolean:
        if (AsBool(a.Value) != AsBool(b.Value)) return false;
        break;
      case zqpkInteger:
        if (AsInt(a.Value) != AsInt(b.Value)) return false;
        break;
      case zqpkFloat:
        if (!(std::fabs(AsFloat(a.Value) - AsFloat(b.Value)) <= zeq::PropFloatTolerance)) return false;
        break;
      case zqpkString: {
        auto* sa = std::get_if<TZEQPropString>(&a.Value);
        auto* sb = std::get_if<TZEQPropString>(&b.Value);
        if ((sa ? sa->Str() : std::u16string()) != (sb ? sb->Str() : std::u16string())) return false;
        break;
      }
      case zqpkObject:
        if (ObjectAt(static_cast<int32_t>(i)) != AList->ObjectAt(static_cast<int32_t>(i))) return false;
        break;
      case zqpkOwnedObject: {
        const TZEQDocPropOwnedObj* oa = OwnedAt(static_cast<int32_t>(i));
        const TZEQDocPropOwnedObj* ob = AList->OwnedAt(static_cast<int32_t>(i));
        if (!oa || !ob || !oa->ListEqual(*ob)) return false;
        break;
      }
    }
  }
  return true;
}

std::u16string TZEQPropList::AsText() const {
  std::vector<std::u16string> lines;
  GetDebugList(lines, u"");
  std::u16string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += u", ";
    text += lines[i];
  }
  return text;
}
