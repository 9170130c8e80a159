// Style lookup by id through the hashed index against a case-insensitive
// scan of the same sheet, same run: the ratio grows with the sheet. Bookmark
// teardown (each leaving its registry) must stay linear in the count.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "model/zeqfields.h"
#include "base/zeqhashedlist.h"
#include "model/zeqstyles.h"

namespace {

void FillSheet(TZEQStyles& AStyles, int64_t ACount) {
  for (int64_t i = 0; i < ACount; ++i) AStyles.AddPara(u"Style " + zeq::FormatInt(i));
}

void BM_StyleScan(benchmark::State& state) {
  TZEQStyles styles;
  FillSheet(styles, state.range(0));
  const std::u16string key = u"style " + zeq::FormatInt(state.range(0) - 1);
  for (auto _ : state) {
    TZEQStyle* found = nullptr;
    for (int32_t i = 0; i < styles.Count() && !found; ++i)
      if (zeq::SameTextFolded(styles.GetStyle(i)->Id(), key)) found = styles.GetStyle(i);
    benchmark::DoNotOptimize(found);
  }
}

void BM_StyleFind(benchmark::State& state) {
  TZEQStyles styles;
  FillSheet(styles, state.range(0));
  const std::u16string key = u"style " + zeq::FormatInt(state.range(0) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(styles.Find(key));
}

void BM_BookmarkTeardown(benchmark::State& state) {
  for (auto _ : state) {
    TZEQBookmarks marks;
    std::vector<std::unique_ptr<TZEQBookmark>> owned;
    owned.reserve(static_cast<size_t>(state.range(0)));
    for (int64_t i = 0; i < state.range(0); ++i) owned.push_back(marks.Add(u"_Toc" + zeq::FormatInt(i)));
    owned.clear();  // first first, as runs are freed
    benchmark::DoNotOptimize(marks.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_StyleScan)->Arg(100)->Arg(5000);
BENCHMARK(BM_StyleFind)->Arg(100)->Arg(5000);
BENCHMARK(BM_BookmarkTeardown)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000);

BENCHMARK_MAIN();
