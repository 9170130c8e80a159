// Namespace prefixes declared in scope, as a reader walks a part.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zeq {

// Bindings of prefixes to values (what each prefix's namespace means to the
// reader). A prefix's innermost binding is found in constant time, however
// many are in scope; an element's bindings are dropped together at its end.
template <class T>
class TPrefixBindings {
 public:
  size_t Size() const { return FItems.size(); }

  void Push(std::string_view APrefix, T AValue) {
    // A binding refers to its prefix's entry, which stays where it is while
    // the map grows, so dropping it looks nothing up.
    auto it = FInnermost.try_emplace(std::string(APrefix), 0).first;
    FItems.push_back({&*it, std::move(AValue), it->second});
    it->second = FItems.size();
  }

  // Room for AMore bindings: a tag that makes many grows the lists once.
  void Reserve(size_t AMore) {
    FItems.reserve(FItems.size() + AMore);
    FInnermost.reserve(FInnermost.size() + AMore);
  }

  // Drops the bindings made since Size() was ASize, innermost first. A
  // prefix left without a binding keeps its entry, unbound (0), until Clear.
  void PopTo(size_t ASize) {
    while (FItems.size() > ASize) {
      const TItem& item = FItems.back();
      item.Entry->second = item.Shadowed;
      FItems.pop_back();
    }
  }

  // The innermost binding of APrefix; nullptr when it has none.
  const T* Find(std::string_view APrefix) const {
    auto it = FInnermost.find(APrefix);
    return it == FInnermost.end() || it->second == 0 ? nullptr : &FItems[it->second - 1].Value;
  }

  void Clear() {
    FItems.clear();
    FInnermost.clear();
  }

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
  };
  std::vector<TItem> FItems;
  TMap FInnermost;
};

}  // namespace zeq
