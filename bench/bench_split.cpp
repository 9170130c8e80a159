// The three split modes on a generated 90 MB UTF-8 Chinese text of 4000 chapters.
// Each benchmark reports x_baseline: its time over the time of reading the file and
// writing the same number of bytes, measured first in the same run; the line mode
// also reports x_split: its time over the system's `split -l` on the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "text/txtencoding.h"
#include "text/txtsplit.h"

namespace fs = std::filesystem;

namespace {

constexpr int kChapters = 4000;
// 94,371,840 bytes, which MakeText shares out as 23,592 bytes of prose per chapter (integer
// division).
constexpr size_t kTargetBytes = 90u << 20;

// One instance, held by File(), is shared by all benchmarks here. The two baseline runs store
// their mean seconds in it for RunSplit to divide by; 0 means that baseline has not run.
struct TBenchFile {
  std::string dir;
  std::string path;
  size_t bytes = 0;
  int64_t count = 0;
  double baselineSeconds = 0;
  double systemSplitSeconds = 0;
};

// 第一次 puts 第 and a numeral into the prose, but 次 follows, so RunSplit's default pattern matches
// the generated headings alone.
const char* const kWords[] = {"他", "们", "走", "进", "了", "山", "谷", "之", "中", "天", "色", "渐", "暗",
                              "风", "吹", "过", "林", "梢", "第一次", "看", "见", "这", "样", "的", "景",
                              "象", "心", "里", "不", "由", "得", "一", "惊", "说", "道", "我", "们", "回"};
// Repeated entries weight the draw: the comma has 3 chances in 10, the full stop 2.
const char* const kMarks[] = {"，", "。", "，", "！", "？", "；", "：", "……", "，", "。"};

// The fixed seed and plain modulo draws give the same text in every run, so times of different
// runs stay comparable.
std::string MakeText() {
  std::mt19937 rng(42);
  const size_t perChapter = kTargetBytes / kChapters;
  std::string out;
  // The extra 1 MB is for the headings and for the last paragraph of each chapter, which runs past
  // its share.
  out.reserve(kTargetBytes + (1 << 20));
  out += "书名：测试之书\r\n作者：无名\r\n\r\n";
  for (int c = 1; c <= kChapters; ++c) {
    out += "第" + std::to_string(c) + "章 风起\r\n\r\n";
    // Counted from after the heading and tested between paragraphs only, so a chapter ends on a
    // whole paragraph, at or slightly over its share.
    const size_t end = out.size() + perChapter;
    while (out.size() < end) {
      out += "　　";
      for (int s = 2 + int(rng() % 4); s > 0; --s) {
        for (int w = 6 + int(rng() % 14); w > 0; --w) out += kWords[rng() % std::size(kWords)];
        out += kMarks[rng() % std::size(kMarks)];
      }
      out += "\r\n\r\n";
    }
  }
  return out;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Builds the text on the first call and returns the same object afterwards. Callers fetch it
// before their timing loop, which keeps the generation out of the measured time.
TBenchFile& File() {
  static TBenchFile f = [] {
    TBenchFile b;
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/bench_split_XXXXXX";
    b.dir = ::mkdtemp(tmpl);
    b.path = b.dir + "/book.txt";
    const std::string text = MakeText();
    b.bytes = text.size();
    FILE* out = std::fopen(b.path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    // Counted once here, since SplitTextFile takes the character count as an argument; the split
    // times therefore exclude this count.
    b.count = txt::CountTextChars(txt::ReadTextByCode(b.path, txt::kEncUtf8));
    return b;
  }();
  return f;
}

// Serves both kinds of output: remove_all accepts a path that does not exist.
void RemoveOutput() {
  fs::remove_all(File().dir + "/book");
  fs::remove_all(File().dir + "/sys");
}

// Reading the file and writing the same number of bytes.
void BM_ReadWriteBaseline(benchmark::State& state) {
  TBenchFile& f = File();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string bytes = txt::ReadFileBytes(f.path);
    FILE* out = std::fopen((f.dir + "/copy.txt").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    total += Seconds(t0);
    // The clean-up is kept out of both clocks: total was already taken, and the benchmark's own
    // timer is paused.
    state.PauseTiming();
    fs::remove(f.dir + "/copy.txt");
    state.ResumeTiming();
  }
  f.baselineSeconds = total / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}

void BM_SystemSplitLines(benchmark::State& state) {
  TBenchFile& f = File();
  double total = 0;
  // The directory is made again each round because RemoveOutput deletes it. Shell start and mkdir
  // count towards the measured time.
  const std::string cmd = "mkdir -p " + f.dir + "/sys && split -l 1000 " + f.path + " " + f.dir + "/sys/p_";
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("split -l failed");
    total += Seconds(t0);
    state.PauseTiming();
    RemoveOutput();
    state.ResumeTiming();
  }
  f.systemSplitSeconds = total / double(state.iterations());
}

void RunSplit(benchmark::State& state, int mode, int64_t n,
              std::u16string pattern = u"第[一二两三四五六七八九十○零百千0-9１２３４５６７８９０]{1,12}(章|节|節|集|回)",
              bool delNull = false) {
  TBenchFile& f = File();
  txt::TSplitSettings s;
  s.mode = mode;
  s.n = n;
  s.pattern = std::move(pattern);
  s.delNull = delNull;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (txt::SplitTextFile(f.path, txt::kEncUtf8, f.count, "", s) != txt::TSplitOutcome::kDone)
      state.SkipWithError("unexpected jmp");
    total += Seconds(t0);
    state.PauseTiming();
    RemoveOutput();
    state.ResumeTiming();
  }
  const double mean = total / double(state.iterations());
  // A baseline of 0.2 s and a mean of 0.5 s give 2.5. When a filter leaves the baseline out, the
  // counter is omitted instead of dividing by zero.
  if (f.baselineSeconds > 0) state.counters["x_baseline"] = mean / f.baselineSeconds;
  if (mode == txt::kSplitLines && f.systemSplitSeconds > 0) state.counters["x_split"] = mean / f.systemSplitSeconds;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}

void BM_Characters5000(benchmark::State& state) { RunSplit(state, txt::kSplitChars, 5000); }
void BM_Chapters1(benchmark::State& state) { RunSplit(state, txt::kSplitChapters, 1); }
void BM_Chapters10(benchmark::State& state) { RunSplit(state, txt::kSplitChapters, 10); }
// Titles matched from the line end before them, blank lines dropped: the groups are
// changed by the cleaning and are no longer found in the text.
void BM_ChaptersAtLineStartDelNull(benchmark::State& state) {
  // MakeText puts a blank line before each heading, the first included, so the \n is there for all
  // 4000 titles.
  RunSplit(state, txt::kSplitChapters, 1, u"\\n第[0-9]{1,12}章", true);
}
// The same 1000 lines as the system command, so x_split compares equal work.
void BM_Lines1000(benchmark::State& state) { RunSplit(state, txt::kSplitLines, 1000); }

}  // namespace

// Baselines first: the split benchmarks divide by them.
BENCHMARK(BM_ReadWriteBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// Real time is needed here: split runs in a child process, whose work this process's CPU time does
// not include.
BENCHMARK(BM_SystemSplitLines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Characters5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Chapters1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Chapters10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ChaptersAtLineStartDelNull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Lines1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
