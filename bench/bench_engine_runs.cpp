// Building a paragraph of many runs and combining it must be linear: the
// time per run at 100 000 runs stays near the time per run at 50 000 (ratio
// of the two "ns_per_run" counters near 1; a quadratic list gives about 2).
// The runs alternate between two formattings in pairs, so combining merges
// half of them and keeps the other half apart.
#include <benchmark/benchmark.h>

#include "model/zeqcharrun.h"
#include "model/zeqchp.h"
#include "model/zeqdocdata.h"

namespace {

struct Context {
  TZEQCHP Master;
  TZEQRootData Root{nullptr, nullptr, &Master, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  TZEQCHPX Bold{&Master};
  TZEQCHPX Italic{&Master};
  Context() {
    Bold.SetBold(true);
    Italic.SetItalic(true);
  }
};

void Fill(Context& AContext, TZEQCharRuns& ARuns, int64_t ACount) {
  for (int64_t i = 0; i < ACount; ++i) {
    ARuns.Add(u"word ", (i / 2) % 2 ? &AContext.Bold : &AContext.Italic);
    if (i % 16 == 15) ARuns.AddTab();
  }
}

// Seconds per run, shown in ns.
void CountPerRun(benchmark::State& state) {
  state.counters["ns_per_run"] =
      benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BuildParagraph(benchmark::State& state) {
  Context context;
  for (auto _ : state) {
    TZEQCharRuns runs(&context.Root);
    Fill(context, runs, state.range(0));
    benchmark::DoNotOptimize(runs.EndOfParaPos());
  }
  CountPerRun(state);
}

void BM_BuildAndCombine(benchmark::State& state) {
  Context context;
  for (auto _ : state) {
    TZEQCharRuns runs(&context.Root);
    Fill(context, runs, state.range(0));
    runs.Combine();
    benchmark::DoNotOptimize(runs.Count());
  }
  CountPerRun(state);
}

// Lookups over a built paragraph: a binary search each.
void BM_FindAbsolute(benchmark::State& state) {
  Context context;
  TZEQCharRuns runs(&context.Root);
  Fill(context, runs, state.range(0));
  const int32_t end = runs.EndOfParaPos();
  int32_t cp = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(runs.FindAbsolute(cp, false));
    cp = cp * 7 % end + 1;
  }
}

}  // namespace

BENCHMARK(BM_BuildParagraph)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndCombine)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAbsolute)->Arg(100000);

BENCHMARK_MAIN();
