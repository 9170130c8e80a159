// A generated .docx (24 000 paragraphs, about 11 MB of document.xml) through
// TWordmill::LoadFromFile and PlainText, against inflating document.xml alone
// in the same run. Counters: inflate_ms (baseline), ratio (load + plain text
// over inflate; goal <= 2), peak_ratio (peak heap growth during the load over
// the uncompressed size of document.xml; goal <= 3), model_ratio (the heap
// the loaded document holds, over the same size: the peak less the plain
// text result), tree_ms (building and
// freeing the element tree alone, streamed as the load does: the share of the
// load the reader does not do).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "../tests/engine/import/docx_fixture.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqwordmill.h"
#include "base/zeqstream.h"

// Heap accounting through the global allocation functions.
namespace {
std::atomic<int64_t> gLive{0}, gPeak{0};
void* Counted(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const int64_t live = gLive.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
  int64_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p;
}
void Uncounted(void* p) {
  if (!p) return;
  gLive.fetch_sub(int64_t(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

void* operator new(size_t n) { return Counted(n); }
void* operator new[](size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }

namespace {

using Clock = std::chrono::steady_clock;

struct TInput {
  std::filesystem::path file;
  size_t xmlSize = 0;
  size_t zipSize = 0;
};

// Words of random letters, so the package compresses about as a real one does.
std::string Body(int paragraphs) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::string body;
  for (int p = 0; p < paragraphs; ++p) {
    body += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>";
    for (int r = 0; r < 3; ++r) {
      body += r == 1 ? "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">"
                     : "<w:r><w:t xml:space=\"preserve\">";
      for (int w = 0; w < 17; ++w) {
        const int len = 2 + int(next() >> 28) % 7;
        for (int i = 0; i < len; ++i) body += char('a' + (next() >> 24) % 26);
        body += ' ';
      }
      body += "</w:t></w:r>";
      if (r == 0) body += "<w:r><w:tab/></w:r>";
    }
    body += "</w:p>";
  }
  return body;
}

const TInput& Input() {
  static const TInput input = [] {
    TInput in;
    const std::string body = Body(24000);
    in.xmlSize = docxtest::DocumentXml(body).size();
    const std::string zip = docxtest::MakeDocx(body);
    in.zipSize = zip.size();
    in.file = std::filesystem::temp_directory_path() / "bench_engine_import.docx";
    std::ofstream(in.file, std::ios::binary) << zip;
    return in;
  }();
  return input;
}

double InflateMs(const TInput& in) {
  const auto t0 = Clock::now();
  int err = 0;
  zip_t* za = zip_open(in.file.c_str(), ZIP_RDONLY, &err);
  if (!za) throw std::runtime_error("zip_open");
  zip_file_t* f = zip_fopen(za, "word/document.xml", 0);
  std::string out(in.xmlSize, '\0');
  const zip_int64_t n = zip_fread(f, out.data(), out.size());
  zip_fclose(f);
  zip_close(za);
  benchmark::DoNotOptimize(n);
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_LoadAndPlainText(benchmark::State& state) {
  const TInput& in = Input();
  double inflate = 0, load = 0, tree = 0, peakRatio = 0, modelRatio = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    inflate += InflateMs(in);
    {
      // The element tree alone: package, streamed parse and teardown, no reading.
      const auto t0 = Clock::now();
      TZEQFileStream file(in.file);
      TDocxManager manager;
      manager.Open(file);
      manager.ReadDocument([](const TCT_BlockContent&) {}).reset();
      manager.Close();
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
BENCHMARK(BM_LoadAndPlainText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
