// The XML reader walking a generated document.xml-like part (events only),
// against zlib inflating the same part, measured in the same run. The
// counter "ratio" is read time / inflate time; the goal is at most 1.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/zeqstream.h"
#include "xml/qmtzeqpxml.h"

namespace {

// About 11 MB of paragraphs, runs, properties and text, Latin and CJK. The
// text is drawn from a vocabulary of a few thousand words and the revision
// ids vary per run, so the part deflates about as well as a real one
// (the counter deflate_ratio shows it; Word's document parts reach 6 to 10).
const std::string& Document() {
  static const std::string doc = [] {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    std::vector<std::string> words;
    const char* syllables[] = {"ka", "lo", "min", "the", "re", "st", "an", "de", "qu", "io", "ne", "ar", "\xE4\xB8\xAD",
                               "\xE6\x96\x87", "\xE5\xAD\x97", "ing", "o", "u", "tr", "pl"};
    for (int i = 0; i < 4000; ++i) {
      std::string w;
      for (int k = 0, n = 1 + int(next() % 4); k < n; ++k) w += syllables[next() % 20];
      if (next() % 40 == 0) w += "&amp;";
      words.push_back(w);
    }
    const char* fonts[] = {"Calibri", "Times New Roman", "SimSun", "Arial", "Cambria"};
    const char* styles[] = {"Normal", "Heading1", "Heading2", "ListParagraph", "BodyText"};
    const char* aligns[] = {"left", "both", "center", "right"};
    auto hex = [&] {
      char b[16];
      std::snprintf(b, sizeof b, "%08X", unsigned(next()));
      return std::string(b);
    };
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" mc:Ignorable=\"w14\"><w:body>";
    int n = 0;
    while (s.size() < 11u * 1024 * 1024) {
      std::string rsid = hex();
      s += "<w:p w:rsidR=\"" + rsid + "\" w:rsidRDefault=\"" + hex() + "\" w:rsidP=\"" + rsid + "\"><w:pPr><w:pStyle w:val=\"";
      s += styles[next() % 5];
      s += "\"/><w:spacing w:before=\"" + std::to_string(next() % 40 * 20) + "\" w:after=\"" +
           std::to_string(next() % 40 * 20) + "\" w:line=\"" + std::to_string(240 + next() % 4 * 60) +
           "\" w:lineRule=\"auto\"/><w:jc w:val=\"";
      s += aligns[next() % 4];
      s += "\"/></w:pPr>";
      for (int r = 0, runs = 1 + int(next() % 5); r < runs; ++r) {
        const char* font = fonts[next() % 5];
        std::string size = std::to_string(16 + next() % 16 * 2);
        s += "<w:r w:rsidRPr=\"" + hex() + "\"><w:rPr><w:rFonts w:ascii=\"" + font + "\" w:hAnsi=\"" + font +
             "\" w:eastAsia=\"SimSun\"/>";
        if (next() % 3 == 0) s += "<w:b/>";
        if (next() % 5 == 0) s += "<w:i/>";
        s += "<w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/></w:rPr>"
             "<w:t xml:space=\"preserve\">";
        for (int w = 0, count = 2 + int(next() % 14); w < count; ++w) {
          s += words[next() % words.size()];
          s += next() % 9 == 0 ? ", " : " ";
        }
        s += "</w:t></w:r>";
      }
      if (++n % 50 == 0) {
        std::string id = std::to_string(n);
        s += "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"_Toc" + hex() + "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
      }
      s += "</w:p>\r\n";
    }
    s += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    return s;
  }();
  return doc;
}

// Raw deflate, as a ZIP entry stores it.
const std::string& Deflated() {
  static const std::string out = [] {
    const std::string& doc = Document();
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2 failed");
    std::string packed(deflateBound(&z, uLong(doc.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(doc.data()));
    z.avail_in = uInt(doc.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
  }();
  return out;
}

// Inflates into AOut, allocated beforehand, so only zlib's work is timed.
size_t Inflate(std::string& out) {
  const std::string& packed = Deflated();
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = uInt(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  if (inflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("inflate failed");
  size_t size = z.total_out;
  inflateEnd(&z);
  return size;
}

struct TCounter : TQmtReadXML {
  int64_t Tags = 0;
  void BeginTag() override { ++Tags; }
};

// The package layer hands parts over as memory streams.
TZEQMemoryStream& Part() {
  static TZEQMemoryStream part(Document());
  return part;
}

int64_t Walk(TZEQMemoryStream& part = Part()) {
  TCounter r;
  part.Seek(0);
  r.LoadFromStream(part);
  return r.Tags;
}

void BM_Inflate(benchmark::State& state) {
  std::string out(Document().size(), '\0');
  Inflate(out);
  for (auto _ : state) benchmark::DoNotOptimize(Inflate(out));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

void BM_ReadEvents(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) benchmark::DoNotOptimize(Walk());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond);

// Both in each iteration, as the package loader does them: the part is
// inflated, then the reader walks the bytes just inflated. The reported time
// is the reader's. "ratio" divides the best times (least disturbed by other
// load on the machine), "ratio_mean" the mean times.
void BM_ReadVsInflate(benchmark::State& state) {
  const std::string& doc = Document();
  TZEQMemoryStream part(std::string(doc.size(), '\0'));
  {
    std::string bytes = part.TakeBytes();
    Inflate(bytes);
    if (bytes != doc) throw std::runtime_error("inflated part differs");
    part.SetBytes(std::move(bytes));
  }
  using clock = std::chrono::steady_clock;
  double inflate = 0, read = 0, bestInflate = 1e9, bestRead = 1e9;
  for (auto _ : state) {
    std::string bytes = part.TakeBytes();
    auto t0 = clock::now();
    benchmark::DoNotOptimize(Inflate(bytes));
    auto t1 = clock::now();
    part.SetBytes(std::move(bytes));
    benchmark::DoNotOptimize(Walk(part));
    auto t2 = clock::now();
    double i = std::chrono::duration<double>(t1 - t0).count(), r = std::chrono::duration<double>(t2 - t1).count();
    inflate += i;
    read += r;
    bestInflate = std::min(bestInflate, i);
    bestRead = std::min(bestRead, r);
    state.SetIterationTime(r);
  }
  state.counters["inflate_ms"] = benchmark::Counter(inflate * 1000 / double(state.iterations()));
  state.counters["read_ms"] = benchmark::Counter(read * 1000 / double(state.iterations()));
  state.counters["ratio"] = benchmark::Counter(bestRead / bestInflate);
  state.counters["ratio_mean"] = benchmark::Counter(read / inflate);
  state.counters["MB"] = benchmark::Counter(double(doc.size()) / (1024 * 1024));
  state.counters["deflate_ratio"] = benchmark::Counter(double(doc.size()) / double(Deflated().size()));
}
BENCHMARK(BM_ReadVsInflate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
