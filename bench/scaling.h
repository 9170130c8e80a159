// For scaling benchmarks that build and free a model every round and report
// "ns_per_item" (compare two sizes: near 1 when linear). Freed memory stays in
// the process, with zeqdump's heap settings, so the figures per item are the
// model's work, not glibc handing pages back once a round's heap passes its
// trim threshold and the kernel faulting them in again. Include in one file
// of the benchmark binary.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {
const bool kKeepHeap = [] {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  return true;
}();

// Nanoseconds per item, range(0) items a round.
void CountPerItem(benchmark::State& state) {
  state.counters["ns_per_item"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}  // namespace
