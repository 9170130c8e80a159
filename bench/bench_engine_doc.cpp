// A generated .doc (24 000 Chinese paragraphs, about 20 MB) through
// TWordmill::LoadFromFile and PlainText, against reading the file into
// memory in the same run; once with WordDocument's sectors in a row, once
// in runs apart (its first sectors alternating with a Data stream's, as
// writers that save streams side by side leave them). The baseline reads the
// whole file from the page cache into one buffer made before the rounds, so
// it never pays for fresh memory, whatever the heap did before it. One
// untimed round first, so both sides run on a process already warmed up.
// The heap is weighed in one round of its own before the timed ones, which
// run without the accounting.
// Counters: read_ms (baseline), load_ms (load and plain text), plain_ms (the
// plain text alone), ratio (load_ms over read_ms; goal <= 3), floor_ratio (the
// least any loader handing out the text does, over read_ms: the file through
// a 256 KiB window into one fresh string, and that string copied once, as a
// model holding the text and its plain text would), peak_ratio (peak
// heap growth during load and plain text over the file size; goal <= 3),
// model_ratio (the heap the loaded document holds over the file size), file_MB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../tests/engine/import/doc_fixture.h"
#include "base/zeqstream.h"
#include "import/zeqwordmill.h"

#include "heapcount.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TInput {
  std::filesystem::path file;
  size_t size = 0;
};

// Paragraphs of random CJK characters with a little punctuation; every
// paragraph has its own paragraph properties and a bold stretch, as a saved
// document of a novel would.
TInput MakeInput(bool AInterleaved) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  doctest::Doc d;
  std::u16string text;
  text.reserve(24000 * 430);
  for (int p = 0; p < 24000; ++p) {
    const uint32_t start = uint32_t(text.size());
    const int len = 380 + int(next() >> 26);
    for (int i = 0; i < len; ++i) text += (i % 23 == 22) ? u'\uFF0C' : char16_t(0x4E00 + (next() >> 12) % 20000);
    text += u'\u3002';
    text += u'\r';
    const uint32_t end = uint32_t(text.size());
    d.papx.push_back({start, end, doctest::Sprm(0xA414, doctest::W(120)), 0});
    d.chpx.push_back({start, start + 20, doctest::Sprm(0x0835, doctest::B(1))});
    d.chpx.push_back({start + 20, end, ""});
  }
  d.pieces.push_back({std::move(text), false});
  d.fonts = {u"SimSun"};
  d.interleaved = AInterleaved;
  const std::string bytes = doctest::Build(d);
  TInput in;
  in.size = bytes.size();
  in.file = std::filesystem::temp_directory_path() /
            (AInterleaved ? "bench_engine_doc_apart.doc" : "bench_engine_doc.doc");
  std::ofstream(in.file, std::ios::binary) << bytes;
  return in;
}

const TInput& Input(bool AInterleaved) {
  static const TInput inRow = MakeInput(false), apart = MakeInput(true);
  return AInterleaved ? apart : inRow;
}

double ReadMs(const TInput& in, std::string& bytes) {
  const auto t0 = Clock::now();
  TZEQFileStream f(in.file);
  bytes.resize(size_t(f.Size()));
  const size_t n = f.Read(bytes.data(), bytes.size());
  benchmark::DoNotOptimize(n);
  benchmark::DoNotOptimize(bytes.data());
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The floor: the file's bytes through a reused 256 KiB window into a fresh
// string, then one copy of it.
double FloorMs(const TInput& in, std::vector<char>& AWindow) {
  const auto t0 = Clock::now();
  TZEQFileStream f(in.file);
  const size_t units = size_t(f.Size()) / 2;
  const std::unique_ptr<char16_t[]> text(new char16_t[units]);  // left unset: filled below
  char* to = reinterpret_cast<char*>(text.get());
  size_t at = 0;
  while (at < units * 2) {
    const size_t n = f.Read(AWindow.data(), std::min(AWindow.size(), units * 2 - at));
    if (n == 0) break;
    std::memcpy(to + at, AWindow.data(), n);
    at += n;
  }
  const std::u16string copy(text.get(), units);
  benchmark::DoNotOptimize(copy.data());
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Heap growth during one load and plain text, and what the loaded document
// holds, over the file size.
void Weigh(const TInput& in, double& APeakRatio, double& AModelRatio) {
  TWordmill mill;
  const int64_t before = gLive.load();
  gPeak.store(before);
  mill.LoadFromFile(in.file);
  AModelRatio = double(gLive.load() - before) / double(in.size);
  const std::u16string text = mill.Editor().PlainText();
  benchmark::DoNotOptimize(text.data());
  APeakRatio = double(gPeak.load() - before) / double(in.size);
}

void BM_DocLoadAndPlainText(benchmark::State& state) {
  const TInput& in = Input(state.range(0) != 0);
  double read = 0, load = 0, plain = 0, floor = 0, peakRatio = 0, modelRatio = 0;
  std::vector<char> window(256 << 10);
  int64_t rounds = 0;
  std::string bytes(in.size, '\0');
  Weigh(in, peakRatio, modelRatio);
  // The timed rounds are not weighed: counting every allocation would be
  // timed with them.
  gCounting = false;
  {
    ReadMs(in, bytes);
    TWordmill mill;
    mill.LoadFromFile(in.file);
    benchmark::DoNotOptimize(mill.Editor().PlainText().data());
  }
  for (auto _ : state) {
    read += ReadMs(in, bytes);
    floor += FloorMs(in, window);
    TWordmill mill;
    const auto t0 = Clock::now();
    mill.LoadFromFile(in.file);
    const auto t1 = Clock::now();
    const std::u16string text = mill.Editor().PlainText();
    const auto t2 = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(t2 - t0).count();
    plain += std::chrono::duration<double, std::milli>(t2 - t1).count();
    benchmark::DoNotOptimize(text.data());
    load += ms;
    state.SetIterationTime(ms / 1000.0);
    ++rounds;
  }
  gCounting = true;
  state.counters["read_ms"] = read / double(rounds);
  state.counters["load_ms"] = load / double(rounds);
  state.counters["plain_ms"] = plain / double(rounds);
  state.counters["ratio"] = load / read;
  state.counters["floor_ratio"] = floor / read;
  state.counters["peak_ratio"] = peakRatio;
  state.counters["model_ratio"] = modelRatio;
  state.counters["file_MB"] = double(in.size) / 1e6;
}
BENCHMARK(BM_DocLoadAndPlainText)
    ->ArgName("apart")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
