// ConvertTxtEncoding on a 90 MB file in both directions, side by side with the
// system iconv command on the same file. Counters: iconv_s (the command's time),
// ratio (ours / iconv; the goal is at most 2). A 90 MB GBK file of one line reports
// heap_x_file, the conversion's heap peak over the file size (it works in blocks).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "heapcount.h"
#include "text/ansicodec.h"
#include "text/txtconvert.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 90u << 20;

struct TFixture {
  fs::path dir;
  std::string utf8, ansi;  // the same text in UTF-8 and in GBK
  TFixture() {
    gCounting = false;  // weighed only by the one-line round
    txt::SetAnsiCodePage("CP936");
    dir = fs::temp_directory_path() / ("bench_convert_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    utf8 = (dir / "text_utf8.txt").string();
    ansi = (dir / "text_ansi.txt").string();
    // Chinese prose with ASCII words and numbers, lines of 20..120 bytes, CR LF.
    const char* pieces[] = {"\xE4\xB8\xAD\xE6\x96\x87", "\xE7\xAC\xAC", "\xE7\xAB\xA0", "text ", "2024 ",
                            "\xEF\xBC\x8C", "\xE3\x80\x82", "word"};
    std::mt19937 rng(1);
    std::string data;
    data.reserve(kFileBytes + 256);
    while (data.size() < kFileBytes) {
      const size_t len = 20 + rng() % 100;
      for (size_t start = data.size(); data.size() - start < len;) data += pieces[rng() % 8];
      data += "\r\n";
    }
    std::ofstream(utf8, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    txt::ConvertTxtEncoding(utf8, ansi, txt::TTextEncoding::Utf8, txt::TTextEncoding::Ansi);
  }
  ~TFixture() { fs::remove_all(dir); }
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

double Seconds(const std::function<void()>& run) {
  const auto t0 = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Compare(benchmark::State& state, txt::TTextEncoding from, txt::TTextEncoding to) {
  TFixture& f = Fixture();
  const std::string& source = from == txt::TTextEncoding::Utf8 ? f.utf8 : f.ansi;
  const std::string dest = (f.dir / "out.txt").string();
  const std::string command = std::string("iconv -f ") + (from == txt::TTextEncoding::Utf8 ? "UTF-8" : "CP936") +
                              " -t " + (to == txt::TTextEncoding::Utf8 ? "UTF-8" : "CP936") + " '" + source +
                              "' > '" + (f.dir / "iconv.txt").string() + "'";
  double iconvTotal = 0, oursTotal = 0;
  for (auto _ : state) {
    iconvTotal += Seconds([&] {
      if (std::system(command.c_str()) != 0) state.SkipWithError("iconv failed");
    });
    const double ours = Seconds([&] { txt::ConvertTxtEncoding(source, dest, from, to); });
    oursTotal += ours;
    state.SetIterationTime(ours);
  }
  const double n = double(state.iterations());
  state.counters["iconv_s"] = iconvTotal / n;
  state.counters["ratio"] = oursTotal / iconvTotal;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(source)));
}

void BM_Utf8ToAnsi(benchmark::State& state) { Compare(state, txt::TTextEncoding::Utf8, txt::TTextEncoding::Ansi); }
void BM_AnsiToUtf8(benchmark::State& state) { Compare(state, txt::TTextEncoding::Ansi, txt::TTextEncoding::Utf8); }

// One line of double-byte characters without a byte below 0x30.
void BM_AnsiToUtf8OneLine(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::string source = (f.dir / "one_line_ansi.txt").string();
  const std::string dest = (f.dir / "out.txt").string();
  {
    std::string line;
    line.reserve(kFileBytes + 8);
    while (line.size() < kFileBytes) line += "\xD6\xD0\xCE\xC4\xA1\xA3";  // 中文。
    std::ofstream(source, std::ios::binary).write(line.data(), std::streamsize(line.size()));
  }
  int64_t peak = 0;
  for (auto _ : state) {
    gCounting = true;
    gPeak = gLive.load();
    const int64_t before = gLive.load();
    txt::ConvertTxtEncoding(source, dest, txt::TTextEncoding::Ansi, txt::TTextEncoding::Utf8);
    peak = std::max(peak, gPeak.load() - before);
    gCounting = false;
  }
  state.counters["heap_x_file"] = double(peak) / double(fs::file_size(source));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(source)));
  fs::remove(source);
}

}  // namespace

BENCHMARK(BM_Utf8ToAnsi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnsiToUtf8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnsiToUtf8OneLine)->Unit(benchmark::kMillisecond)->Iterations(3);
