// A flow's plain text and its builders must be linear: appending paragraphs
// and table rows costs the same per item at 100 000 items as at 50 000, and
// PlainText of the flow writes into one buffer reserved up front. Compare the
// "ns_per_item" counters of the two sizes of each benchmark (near 1 when
// linear, about 2 when quadratic).
#include <benchmark/benchmark.h>

#include <memory>

#include "model/zeqlogparas.h"

#include "modelcontext.h"
#include "scaling.h"

namespace {

void Fill(TZEQLogParas& AParas, int64_t ACount) {
  for (int64_t i = 0; i < ACount; ++i) {
    TZEQLogPara* p = AParas._Add();
    p->AppendPlainText(u"A line of ordinary paragraph text");
    if (i % 8 == 7) p->AppendTab(1);
  }
}

void BM_AppendParagraphs(benchmark::State& state) {
  TModelContext c;
  for (auto _ : state) {
    TZEQLogParas paras(nullptr, &c.Root);
    Fill(paras, state.range(0));
    benchmark::DoNotOptimize(paras.Count());
  }
  CountPerItem(state);
}
BENCHMARK(BM_AppendParagraphs)->Arg(50000)->Arg(100000)->MinTime(1)->Unit(benchmark::kMillisecond);

void BM_AppendRows(benchmark::State& state) {
  TModelContext c;
  for (auto _ : state) {
    TZEQLogParas paras(nullptr, &c.Root);
    TZEQTable* t = paras.AddTable();
    for (int64_t i = 0; i < state.range(0); ++i) t->AddRow(2);
    benchmark::DoNotOptimize(t->Count());
  }
  CountPerItem(state);
}
BENCHMARK(BM_AppendRows)->Arg(50000)->Arg(100000)->MinTime(1)->Unit(benchmark::kMillisecond);

void BM_FlowPlainText(benchmark::State& state) {
  TModelContext c;
  TZEQLogParas paras(nullptr, &c.Root);
  Fill(paras, state.range(0));
  size_t n = 0;
  for (auto _ : state) {
    std::u16string s = paras.PlainText();
    n = s.size();
    benchmark::DoNotOptimize(s.data());
  }
  state.counters["chars"] = double(n);
  CountPerItem(state);
}
BENCHMARK(BM_FlowPlainText)->Arg(50000)->Arg(100000)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
