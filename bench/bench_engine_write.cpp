// The write side on the generated novel's document.xml (bench/novel.h, the
// document bench/docx_peer.sh makes): the part read whole as a tree
// (TDocxDocument::LoadFromStream), then saved from it to a new file each
// round (SaveToFile: CheckAssigned, Write, the writer streaming into the file).
// Counters, medians of the rounds: read_ms (baseline), save_ms, ratio
// (save_ms / read_ms; goal <= 0.5); read_peak_MB (heap growth while reading),
// peak_MB (heap growth while reading and saving) and peak_ratio
// (peak_MB / read_peak_MB; goal <= 1.2: the save adds almost nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/engine/import/docx_fixture.h"
#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"

#include "heapcount.h"
#include "novel.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> AValues) {
  std::sort(AValues.begin(), AValues.end());
  return AValues[AValues.size() / 2];
}

double Ms(Clock::time_point AFrom) { return std::chrono::duration<double, std::milli>(Clock::now() - AFrom).count(); }

void BM_ReadThenSave(benchmark::State& state) {
  const std::string xml = docxtest::DocumentXml(novel::Body(24000, int(state.range(0))));
  const auto out = std::filesystem::temp_directory_path() / "bench_engine_write.xml";
  std::vector<double> read, save, readPeak, peak;
  for (auto _ : state) {
    TZEQMemoryStream in(xml);
    const int64_t before = gLive.load();
    gPeak.store(before);
    auto doc = std::make_unique<TDocxDocument>();
    auto t0 = Clock::now();
    doc->LoadFromStream(in);
    read.push_back(Ms(t0));
    readPeak.push_back(double(gPeak.load() - before) / 1e6);
    // A new file each round: writing over the last round's output would time
    // the file system's flush of a truncated file as well (ext4 starts its
    // write-back when a file truncated to nothing is closed).
    std::filesystem::remove(out);
    t0 = Clock::now();
    doc->SaveToFile(out);
    save.push_back(Ms(t0));
    peak.push_back(double(gPeak.load() - before) / 1e6);
    state.SetIterationTime((read.back() + save.back()) / 1000.0);
    doc.reset();
  }
  std::filesystem::remove(out);
  state.counters["read_ms"] = Median(read);
  state.counters["save_ms"] = Median(save);
  state.counters["ratio"] = Median(save) / Median(read);
  state.counters["read_peak_MB"] = Median(readPeak);
  state.counters["peak_MB"] = Median(peak);
  state.counters["peak_ratio"] = Median(peak) / Median(readPeak);
  state.counters["xml_MB"] = double(xml.size()) / 1e6;
}
BENCHMARK(BM_ReadThenSave)->Arg(0)->Arg(240)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
