// String-keyed hash table with 64-bit values: chained buckets over one item
// array, items kept in insertion order. Lookups are case-sensitive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TKtHashItem {
  uint32_t Next = 0;  // next item of the same bucket, 0 at the chain's end
  std::u16string Key;
  int64_t Value = 0;
};

class TKtStringHashKV {
 public:
  std::u16string Key;
  int64_t Value = 0;
};

class TKtStringHashEnumerator;

using TKtStringHashEnumMethod = std::function<void(const TKtStringHashKV&)>;

class TKtStringHash {
 public:
  // Raises "Don't use this constructor": a table is made for a size.
  TKtStringHash();
  TKtStringHash(uint32_t AItemCount, bool ACanGrow);
  TKtStringHash(uint32_t ABucketCount, uint32_t AItemCount, bool ACanGrow);

  // Raises "TKtStringHash.Add: Maximum size reached" when full and not
  // allowed to grow. Duplicates are not checked: the newest is found first.
  void Add(std::u16string_view AKey, int64_t AValue);
  bool Find(std::u16string_view AKey, int64_t& AValue) const;
  bool Find(std::u16string_view AKey, int32_t& AValue) const;
  bool HasKey(std::u16string_view AKey) const;
  void Update(std::u16string_view AKey, int64_t AValue);
  // Raises "TKtStringHash.ValueOf: Key <key> does not exist" when absent.
  int64_t ValueOf(std::u16string_view AKey) const;
  // By key: read as ValueOf, written as Update.
  int64_t Items(std::u16string_view AKey) const { return ValueOf(AKey); }
  void SetItems(std::u16string_view AKey, int64_t AValue) { Update(AKey, AValue); }
  uint32_t Count() const { return shFirstEmpty - 1; }
  // Empty, 256 items, may grow.
  void Clear();
  void ForEach(const TKtStringHashEnumMethod& AMethod) const;
  std::unique_ptr<TKtStringHashEnumerator> GetEnumerator() const;

  uint32_t Capacity() const { return shSize; }
  uint32_t BucketCount() const { return shNumBuckets; }

 private:
  friend class TKtStringHashEnumerator;
  void Reset(uint32_t ABucketCount, uint32_t AItemCount, bool ACanGrow);
  void Grow();
  void Link(uint32_t AIndex);
  uint32_t Lookup(std::u16string_view AKey) const;

  std::vector<uint32_t> shBuckets;  // newest item of each bucket, 0 when empty
  bool shCanGrow = false;
  uint32_t shFirstEmpty = 1;         // items are used from 1 upward
  std::vector<TKtHashItem> shItems;  // item 0 is a sentinel
  uint32_t shNumBuckets = 0;
  uint32_t shSize = 0;  // capacity in items (the array holds one more)
};

class TKtStringHashEnumerator {
 public:
  // AHash must outlive the enumerator.
  explicit TKtStringHashEnumerator(const TKtStringHash& AHash) : sheHash(AHash) {}
  bool MoveNext();
  // The same object each time, refilled from the current item.
  const TKtStringHashKV& Current();

 private:
  const TKtStringHash& sheHash;
  uint32_t sheIndex = 0;
  TKtStringHashKV sheKV;
};

// Bucket count for a table of ASize items: a prime near the next power of two
// from 32 on. Raises for sizes above 2^30.
uint32_t GetGoodHashSize(uint32_t ASize);

// SuperFastHash over the code units read as little-endian bytes.
uint32_t KtStringHashOf(std::u16string_view AKey);
