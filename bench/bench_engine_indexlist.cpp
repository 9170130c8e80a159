// The index-keeping list against a plain vector of owned pointers, same run:
// appending must stay O(1) (ratio near 1), a middle insertion costs one pass
// over the items after it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/zequtils.h"

namespace {

// Adds nothing to the base, so both containers own identical items and allocation costs the same
// on either side of the comparison.
struct Item : TZEQIndexObject {};

// The vector is built and freed inside the timed loop, so the time per item covers allocation,
// growth and destruction, as in the list's counterpart.
void BM_VectorAppend(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<TZEQIndexObject>> v;
    for (int64_t i = 0; i < state.range(0); ++i) v.push_back(std::make_unique<Item>());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IndexListAppend(benchmark::State& state) {
  for (auto _ : state) {
    TZEQIndexObjectList list;
    for (int64_t i = 0; i < state.range(0); ++i) list.Add(std::make_unique<Item>());
    benchmark::DoNotOptimize(list.Last());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorInsertMiddle(benchmark::State& state) {
  std::vector<std::unique_ptr<TZEQIndexObject>> v;
  for (int64_t i = 0; i < state.range(0); ++i) v.push_back(std::make_unique<Item>());
  for (auto _ : state) {
    v.insert(v.begin() + v.size() / 2, std::make_unique<Item>());
    // With 1000 items the insertion lands at index 500; 1001 / 2 is again 500, so the new item
    // itself goes and the size holds steady between iterations.
    v.erase(v.begin() + v.size() / 2);
  }
}

void BM_IndexListInsertMiddle(benchmark::State& state) {
  TZEQIndexObjectList list;
  for (int64_t i = 0; i < state.range(0); ++i) list.Add(std::make_unique<Item>());
  for (auto _ : state) {
    list.Insert(list.Count() / 2, std::make_unique<Item>());
    list.Delete(list.Count() / 2);
  }
}

}  // namespace

BENCHMARK(BM_VectorAppend)->Arg(1000)->Arg(100000);
BENCHMARK(BM_IndexListAppend)->Arg(1000)->Arg(100000);
// Keep these sizes even: from 1001 items, insertion at 500 and removal at 501 would take out an
// older item.
BENCHMARK(BM_VectorInsertMiddle)->Arg(1000)->Arg(100000);
BENCHMARK(BM_IndexListInsertMiddle)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
