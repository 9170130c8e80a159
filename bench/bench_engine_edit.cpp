// Editing across paragraphs must be linear in the paragraphs it touches:
// deleting the first half of a flow, or pasting a copied flow half its size
// near its start, costs the same per paragraph at 100 000 paragraphs as at
// 25 000. Compare the "ns_per_item" counters of the sizes (near 1 when
// linear, about 4 when quadratic).
#include <benchmark/benchmark.h>

#include <memory>

#include "model/zeqlogparas.h"
#include "model/zeqlogpos.h"

#include "modelcontext.h"
#include "scaling.h"

namespace {

// A flow of AN one-line paragraphs.
std::unique_ptr<TZEQLogParas> Lines(TModelContext& AContext, int32_t AN) {
  auto paras = std::make_unique<TZEQLogParas>(nullptr, &AContext.Root);
  for (int32_t i = 0; i < AN; ++i) paras->_Add()->AppendPlainText(u"A line of paragraph text");
  return paras;
}

void BM_DeleteFirstHalf(benchmark::State& state) {
  TModelContext c;
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TZEQLogParas> paras = Lines(c, n);
    state.ResumeTiming();
    paras->DeleteText(TZEQLogPos(paras->GetParas(0), 3), TZEQLogPos(paras->GetParas(n / 2), 3));
    benchmark::DoNotOptimize(paras->Count());
    state.PauseTiming();
    paras.reset();
    state.ResumeTiming();
  }
  CountPerItem(state);
}
BENCHMARK(BM_DeleteFirstHalf)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PasteHalfNearTheStart(benchmark::State& state) {
  TModelContext c;
  const int32_t n = int32_t(state.range(0));
  TZEQLogParas clip(nullptr, &c.Root);
  for (int32_t i = 0; i < n / 2; ++i) {
    TZEQLogPara* p = clip._Add();
    p->AppendPlainText(u"A pasted line");
    p->SetPilcrow(true);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TZEQLogParas> paras = Lines(c, n);
    state.ResumeTiming();
    paras->Insert(TZEQLogPos(paras->GetParas(0), 3), clip);
    benchmark::DoNotOptimize(paras->Count());
    state.PauseTiming();
    paras.reset();
    state.ResumeTiming();
  }
  CountPerItem(state);
}
BENCHMARK(BM_PasteHalfNearTheStart)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
