// A generated Chinese .docx (24 000 paragraphs of three runs, about 33 MB of
// document.xml; the second case with 240 tables among them) through
// TWordmill::LoadFromFile and PlainText, against inflating document.xml
// alone in the same run (streamed with its CRC into a buffer that is reused,
// as unzip -p does). Counters: inflate_ms (baseline), ratio (load + plain
// text over inflate; goal <= 1.5), peak_ratio (peak heap growth during load
// and plain text over the uncompressed size of document.xml; goal <= 1.5),
// model_ratio (the heap the loaded document holds, over the same size),
// tree_ms (building and freeing the element tree alone, streamed as the load
// does: the share of the load the reader does not do).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>

#include "../tests/engine/import/docx_fixture.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "base/zeqstream.h"

#include "heapcount.h"
#include "novel.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TInput {
  std::filesystem::path file;
  size_t xmlSize = 0;
  size_t zipSize = 0;
};

const TInput& Input(int tables) {
  static std::map<int, TInput> inputs;
  auto it = inputs.find(tables);
  if (it != inputs.end()) return it->second;
  TInput in;
  const std::string body = novel::Body(24000, tables);
  in.xmlSize = docxtest::DocumentXml(body).size();
  const std::string zip = docxtest::MakeDocx(body);
  in.zipSize = zip.size();
  in.file = std::filesystem::temp_directory_path() / ("bench_engine_import_" + std::to_string(tables) + ".docx");
  std::ofstream(in.file, std::ios::binary) << zip;
  return inputs.emplace(tables, std::move(in)).first->second;
}

// Streamed into one reused buffer, with the CRC, as unzip -p does.
double InflateMs(const TInput& in) {
  static std::string buffer(256 * 1024, '\0');
  const auto t0 = Clock::now();
  int err = 0;
  zip_t* za = zip_open(in.file.c_str(), ZIP_RDONLY, &err);
  if (!za) throw std::runtime_error("zip_open");
  zip_file_t* f = zip_fopen(za, "word/document.xml", 0);
  size_t total = 0;
  for (zip_int64_t n; (n = zip_fread(f, buffer.data(), buffer.size())) > 0;) total += size_t(n);
  zip_fclose(f);
  zip_close(za);
  if (total != in.xmlSize) throw std::runtime_error("document.xml size");
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_LoadAndPlainText(benchmark::State& state) {
  const TInput& in = Input(int(state.range(0)));
  double inflate = 0, load = 0, tree = 0, peakRatio = 0, modelRatio = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    inflate += InflateMs(in);
    {
      // The element tree alone: package, streamed parse and teardown, no reading.
      const auto t0 = Clock::now();
      TZEQFileStream file(in.file);
      TDocxManager manager;
      manager.LoadFromStream(file);
      manager.ReadDocument([](const TCT_BlockContent&) {}).reset();
      manager.Clear();
      tree += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    TWordmill mill;
    const int64_t before = gLive.load();
    gPeak.store(before);
    const auto t0 = Clock::now();
    mill.LoadFromFile(in.file);
    modelRatio = std::max(modelRatio, double(gLive.load() - before) / double(in.xmlSize));
    const std::u16string text = mill.Editor().PlainText();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(text.data());
    load += ms;
    peakRatio = std::max(peakRatio, double(gPeak.load() - before) / double(in.xmlSize));
    state.SetIterationTime(ms / 1000.0);
    ++rounds;
  }
  state.counters["inflate_ms"] = inflate / double(rounds);
  state.counters["load_ms"] = load / double(rounds);
  state.counters["tree_ms"] = tree / double(rounds);
  state.counters["ratio"] = load / inflate;
  state.counters["peak_ratio"] = peakRatio;
  state.counters["model_ratio"] = modelRatio;
  state.counters["xml_MB"] = double(in.xmlSize) / 1e6;
  state.counters["zip_MB"] = double(in.zipSize) / 1e6;
}
BENCHMARK(BM_LoadAndPlainText)->Arg(0)->Arg(240)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The road zeqdump and the Word batch take: the text written piece by piece
// instead of held whole. Counter stream_peak_ratio: peak heap growth during
// load and writing over the uncompressed size of document.xml (goal <= 1.5).
void BM_LoadAndWriteText(benchmark::State& state) {
  const TInput& in = Input(int(state.range(0)));
  double peakRatio = 0;
  for (auto _ : state) {
    TWordmill mill;
    const int64_t before = gLive.load();
    gPeak.store(before);
    mill.LoadFromFile(in.file);
    std::string bytes;
    mill.Editor().Paras()->WritePlainText([&bytes](std::u16string_view APiece) {
      bytes.clear();
      zeq::AppendUtf8(bytes, APiece);
      benchmark::DoNotOptimize(bytes.data());
    });
    peakRatio = std::max(peakRatio, double(gPeak.load() - before) / double(in.xmlSize));
  }
  state.counters["stream_peak_ratio"] = peakRatio;
}
BENCHMARK(BM_LoadAndWriteText)->Arg(0)->Arg(240)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
