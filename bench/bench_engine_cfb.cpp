// Compound-file writer: streams added to one storage (each name checked
// against those there before it) and the whole storage saved, at 10 000,
// 20 000 and 40 000 streams. Both must stay flat per item: compare
// "ns_per_item" at 20 000 and 40 000 (near 1 when linear; the goal is 40 000
// streams in at most 2.3 times the time of 20 000, a ratio of 1.15 per item).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "package/zeqcompoundfile.h"

#include "scaling.h"

namespace {

// Names as an object pool holds them, upper and lower case mixed.
std::vector<std::u16string> StreamNames(int64_t ACount) {
  std::vector<std::u16string> names;
  names.reserve(size_t(ACount));
  for (int64_t i = 0; i < ACount; ++i) names.push_back((i % 2 ? u"_Obj" : u"_oBJ") + zeq::FormatInt(i));
  return names;
}

void BM_CfbAddStreams(benchmark::State& state) {
  const std::vector<std::u16string> names = StreamNames(state.range(0));
  for (auto _ : state) {
    auto w = std::make_unique<TZEQCompoundFileWriter>();
    for (const std::u16string& n : names) w->Root().AddStream(n).WriteAt(0, "x", 1);
    benchmark::DoNotOptimize(w->Root().Children().size());
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  CountPerItem(state);
}

class TNullSink : public TZEQByteSink {
 public:
  void Write(const char*, size_t ACount) override { Bytes += ACount; }
  size_t Bytes = 0;
};

void BM_CfbSaveStreams(benchmark::State& state) {
  TZEQCompoundFileWriter w;
  for (const std::u16string& n : StreamNames(state.range(0))) w.Root().AddStream(n).WriteAt(0, "x", 1);
  for (auto _ : state) {
    TNullSink sink;
    w.Save(sink);
    benchmark::DoNotOptimize(sink.Bytes);
  }
  CountPerItem(state);
}

}  // namespace

BENCHMARK(BM_CfbAddStreams)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CfbSaveStreams)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
