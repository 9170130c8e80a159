// Namespace prefixes declared in scope, as a reader walks a part.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/zeqloadbudget.h"

namespace zeq {

// Bindings of prefixes to values (what each prefix's namespace means to the
// reader). A prefix's innermost binding is found in constant time, however
// many are in scope; an element's bindings are dropped together at its end.
//
// Every binding counts against the load's budget as it is made: its slot
// (the list's room, charged as it grows and given back by Clear), its
// the lookup's node and bucket when the prefix is new (kept, unbound, until
// Clear), and the heap its value holds (AValueBytes), given back when the
// binding is dropped. Clear and the destructor free everything without
// allocating.
template <class T>
class TPrefixBindings {
 public:
  TPrefixBindings() = default;
  ~TPrefixBindings() { Release(); }
  TPrefixBindings(const TPrefixBindings&) = delete;
  TPrefixBindings& operator=(const TPrefixBindings&) = delete;

  size_t Size() const { return FItems.size(); }

  void Push(std::string_view APrefix, T AValue, size_t AValueBytes = 0) {
    if (FItems.size() == FItems.capacity()) {
      const size_t room = FItems.empty() ? 8 : FItems.capacity() * 2;
      const size_t cost = HeapCost(room * sizeof(TItem));
      ChargeLoad(cost - FRoomCharged);
      const size_t was = FRoomCharged;
      FRoomCharged = cost;
      try {
        FItems.reserve(room);
      } catch (...) {
        CreditLoad(cost - was);
        FRoomCharged = was;
        throw;
      }
    }
    // A binding refers to its prefix's entry, which stays where it is while
    // the map grows, so dropping it looks nothing up. The entry stays until
    // Clear, its charge with it.
    auto it = FInnermost.find(APrefix);
    if (it == FInnermost.end()) {
      const size_t node = kNodeCost + StringHeapCost(APrefix.size());
      ChargeLoad(node);
      try {
        it = FInnermost.try_emplace(std::string(APrefix), 0).first;
      } catch (...) {
        CreditLoad(node);
        throw;
      }
      FNodesCharged += node;
    }
    ChargeLoad(AValueBytes);
    FItems.push_back({&*it, std::move(AValue), it->second, AValueBytes});  // room made above
    it->second = FItems.size();
  }

  // Drops the bindings made since Size() was ASize, innermost first. A
  // prefix left without a binding keeps its entry, unbound (0), until Clear.
  void PopTo(size_t ASize) noexcept {
    while (FItems.size() > ASize) {
      const TItem& item = FItems.back();
      item.Entry->second = item.Shadowed;
      CreditLoad(item.Cost);
      FItems.pop_back();
    }
  }

  // The innermost binding of APrefix; nullptr when it has none.
  const T* Find(std::string_view APrefix) const {
    auto it = FInnermost.find(APrefix);
    return it == FInnermost.end() || it->second == 0 ? nullptr : &FItems[it->second - 1].Value;
  }

  void Clear() noexcept { Release(); }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view AText) const { return std::hash<std::string_view>{}(AText); }
  };
  // 1 + index in FItems of each prefix's innermost binding; 0: unbound
  using TMap = std::unordered_map<std::string, size_t, THash, std::equal_to<>>;
  struct TItem {
    typename TMap::value_type* Entry;  // the prefix's entry in FInnermost
    T Value;
    size_t Shadowed;  // 1 + index of the binding of the prefix this one hides; 0 none
    size_t Cost;      // charged for its value beyond its slot
  };
  // A lookup node (its link, key, value and cached hash) and its share of
  // the buckets, which grow to twice the nodes at the most.
  static constexpr size_t kNodeCost =
      HeapCost(sizeof(void*) + sizeof(std::pair<const std::string, size_t>) + sizeof(size_t)) + 2 * sizeof(void*);
  // The heap a prefix takes beyond its string.
  static size_t StringHeapCost(size_t ABytes) { return ABytes <= 15 ? 0 : HeapCost(ABytes + 1); }

  void Release() noexcept {
    PopTo(0);
    std::vector<TItem>().swap(FItems);
    TMap().swap(FInnermost);
    CreditLoad(FRoomCharged + FNodesCharged);
    FRoomCharged = FNodesCharged = 0;
  }

  std::vector<TItem> FItems;
  TMap FInnermost;
  size_t FRoomCharged = 0;   // for FItems' room
  size_t FNodesCharged = 0;  // for FInnermost's entries
};

}  // namespace zeq
