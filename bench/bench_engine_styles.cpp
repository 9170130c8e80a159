// Style lookup by id through the hashed index against a case-insensitive
// scan of the same sheet, same run: the ratio grows with the sheet.
// Bookmarks as a document has them: made in order on load (Add), freed first
// to last as their runs are (Teardown, each leaving its registry), and a
// whole document closed with and without one bookmark per paragraph (the
// difference of the two rows is the bookmarks' share). Both must stay flat
// per item: compare "ns_per_item" at 50 000 and 100 000 (near 1 when linear).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "base/zeqhashedlist.h"
#include "model/zeqfields.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogparas.h"
#include "model/zeqstyles.h"

#include "scaling.h"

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

// Names as Word writes them for headings ("_Toc" and nine digits).
std::vector<std::u16string> MarkNames(int64_t ACount) {
  std::vector<std::u16string> names;
  names.reserve(static_cast<size_t>(ACount));
  for (int64_t i = 0; i < ACount; ++i) names.push_back(u"_Toc" + zeq::FormatInt(400000000 + i * 7));
  return names;
}

void BM_BookmarkAdd(benchmark::State& state) {
  const std::vector<std::u16string> names = MarkNames(state.range(0));
  for (auto _ : state) {
    auto marks = std::make_unique<TZEQBookmarks>();
    std::vector<std::unique_ptr<TZEQBookmark>> owned;
    owned.reserve(names.size());
    for (const std::u16string& n : names) owned.push_back(marks->Add(n));
    benchmark::DoNotOptimize(marks->Count());
    state.PauseTiming();
    owned.clear();
    marks.reset();
    state.ResumeTiming();
  }
  CountPerItem(state);
}

void BM_BookmarkTeardown(benchmark::State& state) {
  const std::vector<std::u16string> names = MarkNames(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto marks = std::make_unique<TZEQBookmarks>();
    std::vector<std::unique_ptr<TZEQBookmark>> owned;
    owned.reserve(names.size());
    for (const std::u16string& n : names) owned.push_back(marks->Add(n));
    state.ResumeTiming();
    owned.clear();  // first first, as runs are freed
    benchmark::DoNotOptimize(marks->Count());
    marks.reset();
  }
  CountPerItem(state);
}

// range(0) paragraphs, each with a bookmark when range(1) is 1; the close
// alone is timed.
void BM_DocumentClose(benchmark::State& state) {
  const std::vector<std::u16string> names = MarkNames(state.range(0));
  TZEQErrorManager errors;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<TZEQLogDocument>(&errors, nullptr);
    for (const std::u16string& n : names) {
      TZEQLogPara* p = doc->Paras()->_Add();
      p->AppendPlainText(u"A heading");
      if (state.range(1) != 0) p->AppendBookmark(n);
    }
    state.ResumeTiming();
    doc.reset();
  }
  CountPerItem(state);
}

}  // namespace

BENCHMARK(BM_StyleScan)->Arg(100)->Arg(5000);
BENCHMARK(BM_StyleFind)->Arg(100)->Arg(5000);
BENCHMARK(BM_BookmarkAdd)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000);
BENCHMARK(BM_BookmarkTeardown)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000);
BENCHMARK(BM_DocumentClose)->ArgsProduct({{50000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
