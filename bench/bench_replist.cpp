// ApplyRepList with 20 pairs and the default URL pattern on texts of 45 and 90 MB
// (UTF-8 size) holding 10 000 URLs per 90 MB. Linear in the text: the 90 MB run takes
// about twice the 45 MB run.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "text/replist.h"
#include "text/txtencoding.h"

namespace {

const txt::TRepList& Pairs() {
  static const txt::TRepList pairs = {
      {u"，", u","},       {u"。", u"."},     {u"text", u"TEXT"}, {u"广告", u""},     {u"第", u"第 "},
      {u"章", u"章\r\n"},  {u"2024", u"二零二四"}, {u"word", u"w"}, {u"www", u"WWW"},  {u"  ", u" "},
      {u"中文", u"汉语"},  {u"汉语", u"中文"}, {u"!", u"！"},      {u"?", u"？"},      {u"(", u"（"},
      {u")", u"）"},       {u"xyz", u""},     {u"a", u"a"},       {u"\t", u"    "}, {u"com", u"COM"},
  };
  return pairs;
}

// Chinese prose with ASCII words, line ends and one URL every urlEvery bytes.
std::u16string MakeText(size_t utf8Bytes, size_t urls) {
  const char* pieces[] = {"\xE4\xB8\xAD\xE6\x96\x87", "\xE7\xAC\xAC", "\xE7\xAB\xA0", "text ", "2024 ",
                          "\xEF\xBC\x8C", "\xE3\x80\x82", "word", "\r\n", "\xE5\xB9\xBF\xE5\x91\x8A"};
  std::mt19937 rng(3);
  std::string s;
  s.reserve(utf8Bytes + 256);
  const size_t urlEvery = utf8Bytes / urls;
  size_t nextUrl = urlEvery / 2, n = 0;
  while (s.size() < utf8Bytes) {
    if (s.size() >= nextUrl) {
      s += (n % 2 ? "https://www.site" : "http://cdn.host") + std::to_string(n % 3000) + ".com/p/" +
           std::to_string(n) + " ";
      ++n;
      nextUrl += urlEvery;
    }
    s += pieces[rng() % 10];
  }
  std::u16string text;
  txt::DecodeUtf8Strict(s, text);
  return text;
}

void BM_ApplyRepList(benchmark::State& state) {
  const size_t mb = size_t(state.range(0));
  const std::u16string text = MakeText(mb << 20, 10000 * mb / 90);
  const txt::TPatternList patterns = {u"http[s]{0,1}://\\w+\\.\\w+\\.\\w+"};
  size_t out = 0;
  for (auto _ : state) out = txt::ApplyRepList(text, Pairs(), patterns).size();
  state.counters["units"] = double(text.size());
  state.counters["result_units"] = double(out);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mb << 20));
}

// The deletion stage alone: 10 000 matches, each removed everywhere, in one pass.
void BM_DeleteUrls(benchmark::State& state) {
  const std::u16string text = MakeText(90u << 20, 10000);
  const txt::TPatternList patterns = {u"http[s]{0,1}://\\w+\\.\\w+\\.\\w+"};
  for (auto _ : state) benchmark::DoNotOptimize(txt::ApplyRepList(text, {}, patterns));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(90u << 20));
}

}  // namespace

BENCHMARK(BM_ApplyRepList)->Arg(45)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeleteUrls)->Unit(benchmark::kMillisecond)->Iterations(2);
