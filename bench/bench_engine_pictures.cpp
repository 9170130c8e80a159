// Naming the pictures of a store as the Word import does (each named by its
// part's file name, then made unique) must be linear in the number of
// pictures: 10,000, 20,000, 40,000 and 80,000 pictures, a third of them on
// one colliding file name and a third named "Picture" N ahead of the count,
// each a new store in the same run. Counters: ns_per_picture of each size
// and ratio, the time per picture of 80,000 over that of 10,000 (goal <= 3
// for 8 times the pictures: the index outgrows the caches, so a look-up
// costs a few misses more; a scan of the store per picture gave 21).
#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include "base/zeqcore.h"
#include "model/zeqgraphics.h"

namespace {

// Nanoseconds per picture of naming AN pictures in a new store.
double NamePictures(int AN) {
  TZEQPictures store;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < AN; ++i) {
    std::unique_ptr<TZEQPicture> p = store.NewPictureForExt(u"png");
    TZEQPicture* added = store.Add(std::move(p));
    std::u16string name;
    switch (i % 3) {
      case 0: name = u"image" + zeq::FormatInt(i) + u".png"; break;
      case 1: name = u"image.png"; break;  // the same file name in another folder
      default: name = u"Picture" + zeq::FormatInt(int64_t(AN) + i); break;
    }
    added->SetIdName(std::move(name));
    added->MakeIdNameUnique();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(store.Count());
  return ns / AN;
}

void BM_PictureNamesLinear(benchmark::State& AState) {
  constexpr int kSizes[] = {10000, 20000, 40000, 80000};
  double ns[std::size(kSizes)] = {};
  for (auto _ : AState)
    for (size_t i = 0; i < std::size(kSizes); ++i) ns[i] = NamePictures(kSizes[i]);
  for (size_t i = 0; i < std::size(kSizes); ++i)
    AState.counters["ns_per_picture_" + std::to_string(kSizes[i] / 1000) + "k"] = ns[i];
  AState.counters["ratio"] = ns[std::size(kSizes) - 1] / ns[0];
  AState.counters["goal"] = 3;
}
BENCHMARK(BM_PictureNamesLinear)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
