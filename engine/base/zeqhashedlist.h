// The engine's one rule for names compared without regard to case, and the
// hashed list that keys objects by such names: insertion order kept,
// duplicate keys tolerated (lookup gives the first), removal by identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zeq {

// Case-insensitive key of a name: every code point mapped to upper case,
// then to lower case (simple mappings, so the length stays and 'ſ', 'K' or
// the Greek sigmas meet their usual forms). Two names are the same name
// exactly when their folded keys are equal.
std::u16string FoldCase(std::u16string_view AText);
bool SameTextFolded(std::u16string_view A, std::u16string_view B);

namespace detail {
template <class P>
inline auto* RawOf(const P& AItem) {
  if constexpr (requires { AItem.get(); })
    return AItem.get();
  else
    return AItem;
}
}  // namespace detail

// P is T* (an index of objects owned elsewhere) or std::unique_ptr<T> (the
// list owns its items). Keys are folded with FoldCase.
template <class P>
class THashedList {
 public:
  using T = std::remove_pointer_t<decltype(detail::RawOf(std::declval<const P&>()))>;

  THashedList() = default;
  THashedList(const THashedList&) = delete;
  THashedList& operator=(const THashedList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FLive); }

  // Appends AItem under AKey (an existing entry of that key is kept and
  // stays the one found). Returns the stored object.
  T* Add(std::u16string_view AKey, P AItem) {
    T* raw = detail::RawOf(AItem);
    std::u16string key = FoldCase(AKey);
    Enter(key, FEntries.size());
    FEntries.push_back(TEntry{std::move(key), std::move(AItem)});
    ++FLive;
    return raw;
  }

  // The first object entered under a key equal to AKey without regard to
  // case; nil when none.
  T* Find(std::u16string_view AKey) const {
    auto it = FIndex.find(FoldCase(AKey));
    if (it == FIndex.end()) return nullptr;
    return detail::RawOf(FEntries[it->second.First].Item);
  }

  // 0 <= AIndex < Count, in insertion order; nil outside.
  T* At(int32_t AIndex) const {
    Compact();
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= FEntries.size()) return nullptr;
    return detail::RawOf(FEntries[static_cast<size_t>(AIndex)].Item);
  }
  // The folded key of the entry at AIndex.
  const std::u16string& KeyAt(int32_t AIndex) const {
    Compact();
    return FEntries.at(static_cast<size_t>(AIndex)).Key;
  }
  // Position of the first entry of AKey, by the index; -1 when none.
  int32_t IndexOfKey(std::u16string_view AKey) const {
    Compact();
    auto it = FIndex.find(FoldCase(AKey));
    return it == FIndex.end() ? -1 : static_cast<int32_t>(it->second.First);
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
    size_t pos = FEntries.size();
    auto it = FIndex.end();
    if (!AKey.empty()) {
      it = FIndex.find(FoldCase(AKey));
      if (it != FIndex.end()) {
        if (detail::RawOf(FEntries[it->second.First].Item) == AItem) pos = it->second.First;
        for (size_t p : it->second.More)
          if (detail::RawOf(FEntries[p].Item) == AItem) pos = p;
      }
    }
    if (pos == FEntries.size()) {
      for (size_t p = 0; p < FEntries.size(); ++p)
        if (FEntries[p].Item && detail::RawOf(FEntries[p].Item) == AItem) {
          pos = p;
          break;
        }
      if (pos == FEntries.size()) return P{};
      it = FIndex.find(FEntries[pos].Key);
    }
    TEntry& e = FEntries[pos];
    // The item was found under its key: the index names it.
    TSlot& slot = it->second;
    if (slot.First != pos) {
      std::erase(slot.More, pos);
    } else if (slot.More.empty()) {
      FIndex.erase(it);
    } else {
      slot.First = slot.More.front();
      slot.More.erase(slot.More.begin());
    }
    P taken = std::move(e.Item);
    e.Item = P{};
    --FLive;
    FHoles = true;
    return taken;
  }

  // Forgets every entry (an owning list frees its items, last first).
  void Clear() {
    while (!FEntries.empty()) FEntries.pop_back();
    FIndex.clear();
    FLive = 0;
    FHoles = false;
  }

  template <class F>
  void ForEach(F&& AVisit) const {
    for (const TEntry& e : FEntries)
      if (e.Item) AVisit(detail::RawOf(e.Item));
  }

 private:
  struct TEntry {
    std::u16string Key;
    P Item;
  };
  // The positions of one key in order: most keys are entered once, and
  // such a key needs no list of its own.
  struct TSlot {
    size_t First = 0;
    std::vector<size_t> More;
  };

  void Enter(const std::u16string& AKey, size_t APos) const {
    auto [it, added] = FIndex.try_emplace(AKey);
    if (added) it->second.First = APos;
    else it->second.More.push_back(APos);
  }

  // Removed entries leave holes until positions are next asked for.
  void Compact() const {
    if (!FHoles) return;
    std::erase_if(FEntries, [](const TEntry& e) { return !e.Item; });
    FIndex.clear();
    for (size_t i = 0; i < FEntries.size(); ++i) Enter(FEntries[i].Key, i);
    FHoles = false;
  }

  mutable std::vector<TEntry> FEntries;
  mutable std::unordered_map<std::u16string, TSlot> FIndex;
  size_t FLive = 0;
  mutable bool FHoles = false;
};

}  // namespace zeq
