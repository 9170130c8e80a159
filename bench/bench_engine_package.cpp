// Opening a generated .docx (about 5 MB, an 11 MB document.xml) and reading
// the whole main part through the package layer (its stream read to the end
// into a reused buffer), against inflating that one entry with zlib alone and
// taking its CRC, as the package must. Counters: zlib_ms (the baseline per
// iteration), ratio (package / zlib; the goal is at most 1.3).
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

#include "package/zeqreadwriteopc5.h"
#include "../tests/engine/package/package_fixture.h"

namespace {

std::string DocumentXml(size_t size) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  uint32_t x = 2463534242u;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  while (s.size() < size) {
    s += "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">";
    for (int w = 0; w < 24; ++w) {
      int len = 2 + int(next() % 9);
      for (int i = 0; i < len; ++i) s += char('a' + next() % 26);
      s += ' ';
    }
    s += "</w:t></w:r></w:p>";
  }
  return s + "</w:body></w:document>";
}

std::string BuildDocx(const std::string& document) {
  return pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                           {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                           {"word/document.xml", document},
                           {"word/_rels/document.xml.rels", pkgtest::Rels({{"rId1", "styles", "styles.xml"}})},
                           {"word/styles.xml", pkgtest::Xml("<w:styles/>")}});
}

// The raw deflate data of an entry.
std::string CompressedEntry(const std::string& archive, const char* name) {
  zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, nullptr);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, nullptr);
  zip_stat_t st;
  zip_stat(za, name, 0, &st);
  zip_file_t* f = zip_fopen(za, name, ZIP_FL_COMPRESSED);
  std::string data(size_t(st.comp_size), '\0');
  zip_fread(f, data.data(), data.size());
  zip_fclose(f);
  zip_discard(za);
  return data;
}

size_t ZlibInflate(const std::string& compressed, std::string& out) {
  z_stream zs{};
  inflateInit2(&zs, -MAX_WBITS);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = uInt(compressed.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  int rc = inflate(&zs, Z_FINISH);
  size_t n = zs.total_out;
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("inflate");
  benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(n)));
  return n;
}

// The main part's stream read to its end; the bytes it gave.
size_t ReadMainPart(TOPC_DOCX& APkg, std::string& ABuffer) {
  auto main = APkg.ReadDocument();
  size_t total = 0;
  for (size_t n; (n = main->Read(ABuffer.data(), ABuffer.size())) > 0;) total += n;
  return total;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_OpenDocxAndReadMainPart(benchmark::State& state) {
  static const std::string document = DocumentXml(11u << 20);
  static const std::string docx = BuildDocx(document);
  static const std::string compressed = CompressedEntry(docx, "word/document.xml");
  std::string out(document.size(), '\0');
  std::string chunk(256 * 1024, '\0');
  {
    // Warm-up outside the timing: the first run of each pays for faulting in
    // fresh heap pages, which the baseline's buffer above already has.
    ZlibInflate(compressed, out);
    TZEQMemoryStream stream(docx);
    TOPC_DOCX pkg;
    pkg.OpenRead(stream, true);
    ReadMainPart(pkg, chunk);
  }
  double zlibTotal = 0, oursTotal = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    size_t n = ZlibInflate(compressed, out);
    benchmark::DoNotOptimize(out.data());
    zlibTotal += Seconds(t0);

    TZEQMemoryStream stream(docx);  // the caller's stream, made outside the timing
    t0 = std::chrono::steady_clock::now();
    TOPC_DOCX pkg;
    pkg.OpenRead(stream, true);
    const size_t read = ReadMainPart(pkg, chunk);
    double ours = Seconds(t0);
    oursTotal += ours;
    if (read != n) state.SkipWithError("main part size differs");
    state.SetIterationTime(ours);
  }
  const double iters = double(state.iterations());
  state.counters["zlib_ms"] = 1000 * zlibTotal / iters;
  state.counters["ratio"] = oursTotal / zlibTotal;
  state.counters["docx_MB"] = double(docx.size()) / (1 << 20);
  state.counters["xml_MB"] = double(document.size()) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_OpenDocxAndReadMainPart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
