// Import of one 90 MB UTF-8 Chinese text against reading the file into memory.
// Prints the ratio import / read; the goal is at most 4.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "text/txtencoding.h"

namespace {

std::string MakeFixture() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/bench_import_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ::close(fd);
    // Chinese lines with ASCII punctuation and digits, about 90 MB.
    const std::string line =
        "第1章 天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往，秋收冬藏。闰余成岁，律吕调阳。"
        "云腾致雨，露结为霜。金生丽水，玉出昆冈。剑号巨阙，珠称夜光。果珍李柰，菜重芥姜。\r\n";
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    std::ofstream out(tmpl, std::ios::binary);
    for (size_t written = 0; written < 90u * 1000 * 1000; written += block.size()) out << block;
    return std::string(tmpl);
  }();
  return path;
}

void BM_ReadFile(benchmark::State& state) {
  const std::string path = MakeFixture();
  for (auto _ : state) benchmark::DoNotOptimize(txt::ReadFileBytes(path));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// What the import does for one file: code, whole-text read and count.
void BM_ImportFile(benchmark::State& state) {
  const std::string path = MakeFixture();
  for (auto _ : state) {
    const txt::TTextFileInfo info = txt::InspectTextFile(path);
    if (info.code != txt::kEncUtf8 || !info.counted) state.SkipWithError("fixture not UTF-8");
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(BM_ImportFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The read by code and count that the split and the pattern test use.
void BM_ReadDecodeCount(benchmark::State& state) {
  const std::string path = MakeFixture();
  for (auto _ : state) {
    const std::u16string text = txt::ReadTextByCode(path, txt::kEncUtf8);
    benchmark::DoNotOptimize(txt::CountTextChars(text));
  }
}
BENCHMARK(BM_ReadDecodeCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto find = [&](const char* prefix) {
    for (const auto& [name, t] : reporter.times)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0.0;
  };
  const double read = find("BM_ReadFile"), import = find("BM_ImportFile"), decode = find("BM_ReadDecodeCount");
  if (read > 0 && import > 0)
    std::printf("import / read = %.2f (goal <= 4)\n", import / read);
  if (read > 0 && decode > 0) std::printf("read+decode+count / read = %.2f\n", decode / read);
  std::remove(MakeFixture().c_str());
  return 0;
}
