// VML path parsing: a 2 MB path against a 1 MB one in the same run. Linear
// parsing gives a time ratio near 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "base/zeqcore.h"
#include "model/zeqgraphictypes.h"

namespace {

// Moves, lines, curves, formula references, blanks and an unknown command.
std::u16string MakePath(size_t ABytes) {
  static const std::u16string kPiece =
      u"m10800,0l21600,10800,10800,21600,0,10800xe c@1,@2,3,4 5 6 qy100,200 zz7,8 ar0,0,21600,21600,0,0,0,0 nf ";
  std::u16string text;
  text.reserve(ABytes / 2 + kPiece.size());
  while (text.size() * 2 < ABytes) text += kPiece;  // UTF-16: two bytes a unit
  return text;
}

double ParseSeconds(const std::u16string& AText, int ARepeats) {
  TZEQGrShapePath path;
  // Processor time: the ratio should not depend on how busy the machine is.
  const std::clock_t start = std::clock();
  for (int i = 0; i < ARepeats; ++i) {
    path.SetAsString(AText);
    benchmark::DoNotOptimize(path.Count());
  }
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

void BM_VmlPath(benchmark::State& AState) {
  const std::u16string text = MakePath(size_t(AState.range(0)));
  TZEQGrShapePath path;
  for (auto _ : AState) {
    path.SetAsString(text);
    benchmark::DoNotOptimize(path.Count());
  }
  AState.SetBytesProcessed(int64_t(AState.iterations()) * int64_t(text.size() * 2));
  AState.counters["items"] = double(path.Count());
}
BENCHMARK(BM_VmlPath)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

// Processor time of 2 MB over that of 1 MB, each the best of a few rounds.
void BM_VmlPathScaling(benchmark::State& AState) {
  const std::u16string small = MakePath(1 << 20), large = MakePath(2 << 20);
  double ratio = 0;
  for (auto _ : AState) {
    double bestSmall = 1e9, bestLarge = 1e9;
    for (int round = 0; round < 5; ++round) {
      bestSmall = std::min(bestSmall, ParseSeconds(small, 2));
      bestLarge = std::min(bestLarge, ParseSeconds(large, 2));
    }
    ratio = bestLarge / bestSmall;
  }
  AState.counters["ratio_2MB_to_1MB"] = ratio;
}
BENCHMARK(BM_VmlPathScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
