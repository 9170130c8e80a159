// The engine's one rule for names compared without regard to case, and the
// hashed list that keys objects by such names: insertion order kept,
// duplicate keys tolerated (lookup gives the first), removal by identity.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/zeqcore.h"

namespace zeq {

// Case-insensitive key of a name: every code point mapped to upper case,
// then to lower case (simple mappings, so the length stays and 'ſ', 'K' or
// the Greek sigmas meet their usual forms). Two names are the same name
// exactly when their folded keys are equal.
std::u16string FoldCase(std::u16string_view AText);
// The same key written to AOut, which has room for 2 * AText.size() units;
// gives its length.
size_t FoldCaseTo(std::u16string_view AText, char16_t* AOut);
bool SameTextFolded(std::u16string_view A, std::u16string_view B);

// Where an object stands in a THashedList: kept by the object, it lets the
// list take the entry out without a search. A ref gone stale (the list
// compacted since) still finds the entry through the key's hash.
struct THashedRef {
  uint32_t Pos = std::numeric_limits<uint32_t>::max();
  uint32_t Hash = 0;
};

namespace detail {
template <class P>
inline auto* RawOf(const P& AItem) {
  if constexpr (requires { AItem.get(); })
    return AItem.get();
  else
    return AItem;
}

// A name's folded key, on the stack when the name is short.
class TFoldedKey {
 public:
  explicit TFoldedKey(std::u16string_view AText) {
    if (AText.size() <= kInline / 2) {
      FView = std::u16string_view(FInline, FoldCaseTo(AText, FInline));
    } else {
      FHeap = FoldCase(AText);
      FView = FHeap;
    }
  }
  TFoldedKey(const TFoldedKey&) = delete;
  TFoldedKey& operator=(const TFoldedKey&) = delete;
  std::u16string_view View() const { return FView; }
  uint32_t Hash() const {
    const size_t h = std::hash<std::u16string_view>{}(FView);
    return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
  }

 private:
  static constexpr size_t kInline = 64;
  char16_t FInline[kInline];
  std::u16string FHeap;
  std::u16string_view FView;
};
}  // namespace detail

// P is T* (an index of objects owned elsewhere) or std::unique_ptr<T> (the
// list owns its items). Keys are folded with FoldCase.
//
// Entries sit in one array in insertion order, their folded keys in one
// buffer; the index is an open-addressed table naming the first entry of
// each key (with its hash), and the entries of one key are chained in
// order. Taking an entry out only marks it: the index is not touched, so
// freeing many objects in a row reads nothing but their entries. Marked
// entries are dropped together when positions are next asked for, when they
// outnumber the live ones as entries are added or a search passes them, and
// when the last one goes.
template <class P>
class THashedList {
 public:
  using T = std::remove_pointer_t<decltype(detail::RawOf(std::declval<const P&>()))>;

  THashedList() = default;
  THashedList(const THashedList&) = delete;
  THashedList& operator=(const THashedList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FLive); }

  // Appends AItem under AKey (an existing entry of that key is kept and
  // stays the one found). Returns the stored object; ARef (when given)
  // receives where it stands.
  T* Add(std::u16string_view AKey, P AItem, THashedRef* ARef = nullptr) {
    if (FEntries.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      throw Exception("List capacity exceeded");
    if (FDead > FLive && FDead >= kMinPurge) Compact();
    T* raw = detail::RawOf(AItem);
    const detail::TFoldedKey key(AKey);
    const uint32_t pos = static_cast<uint32_t>(FEntries.size());
    TEntry& e = FEntries.emplace_back();
    e.Item = std::move(AItem);
    e.Hash = key.Hash();
    e.KeyOff = FKeys.size();
    e.KeyLen = static_cast<uint32_t>(key.View().size());
    FLongest = std::max<size_t>(FLongest, e.KeyLen);
    FKeys.append(key.View());
    Link(pos);
    ++FLive;
    if (ARef) *ARef = THashedRef{pos, e.Hash};
    return raw;
  }

  // The first object entered under a key equal to AKey without regard to
  // case; nil when none.
  T* Find(std::u16string_view AKey) const {
    if (!CanHold(AKey)) return nullptr;
    const detail::TFoldedKey key(AKey);
    const size_t slot = FindSlot(key.Hash(), key.View());
    if (slot == kNoSlot) return nullptr;
    T* found = nullptr;
    bool skipped = false;
    for (uint32_t p = SlotPos(FSlots[slot]); p != kNone && !found; p = FEntries[p].Next) {
      if (FEntries[p].Item) found = detail::RawOf(FEntries[p].Item);
      else skipped = true;
    }
    // A chain led by marked entries is walked once, not at every lookup.
    if (skipped && FDead > FLive) Compact();
    return found;
  }

  // 0 <= AIndex < Count, in insertion order; nil outside.
  T* At(int32_t AIndex) const {
    Compact();
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= FEntries.size()) return nullptr;
    return detail::RawOf(FEntries[static_cast<size_t>(AIndex)].Item);
  }
  // The folded key of the entry at AIndex (valid until the list changes).
  std::u16string_view KeyAt(int32_t AIndex) const {
    Compact();
    (void)FEntries.at(static_cast<size_t>(AIndex));  // raises outside
    return KeyOf(static_cast<uint32_t>(AIndex));
  }
  // Position of the first entry of AKey, by the index; -1 when none.
  int32_t IndexOfKey(std::u16string_view AKey) const {
    Compact();
    if (!CanHold(AKey)) return -1;
    const detail::TFoldedKey key(AKey);
    const size_t slot = FindSlot(key.Hash(), key.View());
    return slot == kNoSlot ? -1 : static_cast<int32_t>(SlotPos(FSlots[slot]));
  }
  int32_t IndexOf(const T* AItem) const {
    Compact();
    for (size_t i = 0; i < FEntries.size(); ++i)
      if (detail::RawOf(FEntries[i].Item) == AItem) return static_cast<int32_t>(i);
    return -1;
  }

  // Takes the one entry of AItem out (the object itself is not freed: an
  // owning list hands it back). AKey is the key it was entered under, which
  // makes the search short; an empty view searches every entry.
  P Take(const T* AItem, std::u16string_view AKey = {}) {
    if (AItem == nullptr) return P{};
    uint32_t pos = kNone;
    if (!AKey.empty() && CanHold(AKey)) {
      const detail::TFoldedKey key(AKey);
      const size_t slot = FindSlot(key.Hash(), key.View());
      if (slot != kNoSlot) pos = InChain(SlotPos(FSlots[slot]), AItem);
    }
    if (pos == kNone) pos = Scan(AItem);
    return pos == kNone ? P{} : Mark(pos);
  }
  // The same by the ref Add gave: no search while the ref is current.
  P Take(const T* AItem, const THashedRef& ARef) {
    if (AItem == nullptr) return P{};
    if (ARef.Pos < FEntries.size() && detail::RawOf(FEntries[ARef.Pos].Item) == AItem) return Mark(ARef.Pos);
    uint32_t pos = kNone;
    if (!FSlots.empty()) {
      // Every key of that hash, then every entry.
      for (size_t i = ARef.Hash & Mask(); FSlots[i] != 0 && pos == kNone; i = (i + 1) & Mask())
        if (SlotHash(FSlots[i]) == ARef.Hash) pos = InChain(SlotPos(FSlots[i]), AItem);
    }
    if (pos == kNone) pos = Scan(AItem);
    if (pos == kNone) return P{};
    P taken = Mark(pos);
    // Refs go stale in bulk: the later ones must not each walk marked entries.
    if (FDead > FLive) Compact();
    return taken;
  }

  // Forgets every entry (an owning list frees its items, last first).
  void Clear() {
    FSlots = {};
    FUsed = 0;
    while (!FEntries.empty()) FEntries.pop_back();
    FEntries = std::vector<TEntry>();
    FKeys = {};
    FLive = 0;
    FLongest = 0;
    FDead = 0;
  }

  template <class F>
  void ForEach(F&& AVisit) const {
    // By index: a visitor that takes an object may clear or compact the entries.
    for (size_t i = 0; i < FEntries.size(); ++i)
      if (FEntries[i].Item) AVisit(detail::RawOf(FEntries[i].Item));
  }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  static constexpr size_t kNoSlot = std::numeric_limits<size_t>::max();
  static constexpr size_t kMinPurge = 64;

  // Folding keeps at least one unit of two: a key of more than twice the
  // longest entered matches none, and is not folded to find that out.
  bool CanHold(std::u16string_view AKey) const { return AKey.size() <= 2 * FLongest; }

  struct TEntry {
    P Item{};               // nil once taken
    size_t KeyOff = 0;      // the folded key in FKeys
    uint32_t KeyLen = 0;
    uint32_t Hash = 0;
    uint32_t Next = kNone;  // the next entry of the same key
    uint32_t Last = kNone;  // in the first entry of a key: the last one
  };

  // A slot: the key's hash above, the position of its first entry + 1
  // below; 0 when free.
  static uint64_t MakeSlot(uint32_t AHash, uint32_t APos) { return (uint64_t(AHash) << 32) | (uint64_t(APos) + 1); }
  static uint32_t SlotHash(uint64_t ASlot) { return static_cast<uint32_t>(ASlot >> 32); }
  static uint32_t SlotPos(uint64_t ASlot) { return static_cast<uint32_t>(ASlot) - 1; }
  size_t Mask() const { return FSlots.size() - 1; }

  std::u16string_view KeyOf(uint32_t APos) const {
    const TEntry& e = FEntries[APos];
    return std::u16string_view(FKeys).substr(e.KeyOff, e.KeyLen);
  }

  size_t FindSlot(uint32_t AHash, std::u16string_view AKey) const {
    if (FSlots.empty()) return kNoSlot;
    for (size_t i = AHash & Mask(); FSlots[i] != 0; i = (i + 1) & Mask())
      if (SlotHash(FSlots[i]) == AHash && KeyOf(SlotPos(FSlots[i])) == AKey) return i;
    return kNoSlot;
  }

  // The entry of AItem among the entries of one key from AFirst on.
  uint32_t InChain(uint32_t AFirst, const T* AItem) const {
    for (uint32_t p = AFirst; p != kNone; p = FEntries[p].Next)
      if (FEntries[p].Item && detail::RawOf(FEntries[p].Item) == AItem) return p;
    return kNone;
  }
  uint32_t Scan(const T* AItem) const {
    for (size_t p = 0; p < FEntries.size(); ++p)
      if (FEntries[p].Item && detail::RawOf(FEntries[p].Item) == AItem) return static_cast<uint32_t>(p);
    return kNone;
  }

  // Enters the entry at APos: the first of its key, or last after the others.
  void Link(uint32_t APos) const {
    TEntry& e = FEntries[APos];
    e.Next = kNone;
    e.Last = APos;
    const size_t slot = FindSlot(e.Hash, KeyOf(APos));
    if (slot != kNoSlot) {
      TEntry& first = FEntries[SlotPos(FSlots[slot])];
      FEntries[first.Last].Next = APos;
      first.Last = APos;
      return;
    }
    if ((FUsed + 1) * 2 > FSlots.size()) Grow();
    size_t i = e.Hash & Mask();
    while (FSlots[i] != 0) i = (i + 1) & Mask();
    FSlots[i] = MakeSlot(e.Hash, APos);
    ++FUsed;
  }

  void Grow() const {
    std::vector<uint64_t> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 16 : old.size() * 2, 0);
    for (uint64_t s : old) {
      if (s == 0) continue;
      size_t i = SlotHash(s) & Mask();
      while (FSlots[i] != 0) i = (i + 1) & Mask();
      FSlots[i] = s;
    }
  }

  P Mark(uint32_t APos) {
    P taken = std::move(FEntries[APos].Item);
    FEntries[APos].Item = P{};
    --FLive;
    ++FDead;
    if (FLive == 0) Clear();
    return taken;
  }

  // Drops the marked entries and indexes the rest anew.
  void Compact() const {
    if (FDead == 0) return;
    std::vector<TEntry> live;
    live.reserve(FLive);
    std::u16string keys;
    for (TEntry& e : FEntries) {
      if (!e.Item) continue;
      TEntry& n = live.emplace_back();
      n.Item = std::move(e.Item);
      n.Hash = e.Hash;
      n.KeyOff = keys.size();
      n.KeyLen = e.KeyLen;
      keys.append(std::u16string_view(FKeys).substr(e.KeyOff, e.KeyLen));
    }
    FEntries = std::move(live);
    FKeys = std::move(keys);
    size_t width = 16;
    while (width < FEntries.size() * 2) width *= 2;
    FSlots.assign(width, 0);
    FUsed = 0;
    for (size_t i = 0; i < FEntries.size(); ++i) Link(static_cast<uint32_t>(i));
    FDead = 0;
  }

  mutable std::vector<TEntry> FEntries;
  mutable std::u16string FKeys;
  mutable std::vector<uint64_t> FSlots;  // a power of two, at most half full
  mutable size_t FUsed = 0;               // slots in use
  size_t FLive = 0;
  mutable size_t FDead = 0;               // entries marked taken
  size_t FLongest = 0;                    // units of the longest key entered (since the last Clear)
};

}  // namespace zeq
