// The write side on the generated novel's document.xml (bench/novel.h, the
// document bench/docx_peer.sh makes): the part read whole as a tree
// (TDocxDocument::LoadFromStream), then saved from it to a new file each
// round (SaveToFile: CheckAssigned, Write, the writer streaming into the file).
// Counters, medians of the rounds: read_ms (baseline), save_ms, ratio
// (save_ms / read_ms; goal <= 0.5); read_peak_MB (heap growth while reading),
// peak_MB (heap growth while reading and saving) and peak_ratio
// (peak_MB / read_peak_MB; goal <= 1.2: the save adds almost nothing).
//
// Then a package written again (WriteDocxAgain): the time of 10k, 20k and
// 40k picture parts (ratio per doubling, goal <= 2.3), of a main document
// whose root declares 25k and 100k prefixes (ratio, goal <= 5), and the peak resident
// size of resaving the hostile inputs (runs in one cell, bookmarks, wps text
// boxes), each in a child (goal <= 256 MB or refused).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/engine/import/docx_fixture.h"
#include "base/zeqstream.h"
#include "import/zeqdocxmanager.h"
#include "package/zeqcompoundfile.h"
#include "package/zeqreadwritezip5.h"
#include "schema/wml/docxdocument.h"

#include "childpeak.h"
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

// ---- a package written again (WriteDocxAgain) -----------------------------------

// Counts the bytes written and keeps none.
class TCountingSink final : public TZEQByteSink {
 public:
  void Write(const char*, size_t ACount) override { FBytes += ACount; }
  bool Unwrite(uint64_t ACount) override {
    FBytes -= ACount;
    return true;
  }
  uint64_t FBytes = 0;
};

// A package whose main document relates AParts small picture parts, built by
// our own ZIP writer.
std::string PicturePackage(int AParts) {
  TZEQStringSink out;
  TZRBZipArchiveIntfRtl zip;
  zip.SaveToSink(out);
  auto add = [&zip](const std::string& AName, const std::string& ABytes) {
    TZEQMemoryStream s(ABytes);
    zip.Write(zeq::FromUtf8(AName), s);
  };
  std::vector<pkgtest::Rel> rels;
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(56, 'p');
  for (int i = 1; i <= AParts; ++i) {
    const std::string n = std::to_string(i);
    rels.push_back({"rId" + n, "image", "media/image" + n + ".png"});
    add("word/media/image" + n + ".png", png + n);
  }
  std::vector<pkgtest::Entry> entries = {
      {"[Content_Types].xml", pkgtest::ContentTypes()},
      {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", docxtest::DocumentXml("<w:p><w:r><w:t>pictures</w:t></w:r></w:p>")},
      {"word/_rels/document.xml.rels", pkgtest::Rels(rels)}};
  for (const auto& e : entries) add(e.name, e.data);
  zip.Close();
  return std::move(out.Bytes());
}

double ResaveMs(const std::string& APackage) {
  TZEQMemoryStream in(APackage);
  TCountingSink out;
  const auto t0 = Clock::now();
  WriteDocxAgain(in, out);
  return Ms(t0);
}

// Resaving 10k, 20k and 40k picture parts, in one run: counters ms_10k,
// ms_20k, ms_40k (medians), ratio_20k (20k over 10k) and ratio_40k (40k over
// 20k); goal <= 2.3 each, linear in the parts.
void BM_ResavePictureParts(benchmark::State& state) {
  const std::string p10 = PicturePackage(10000), p20 = PicturePackage(20000), p40 = PicturePackage(40000);
  std::vector<double> t10, t20, t40;
  for (auto _ : state) {
    t10.push_back(ResaveMs(p10));
    t20.push_back(ResaveMs(p20));
    t40.push_back(ResaveMs(p40));
    state.SetIterationTime((t10.back() + t20.back() + t40.back()) / 1000.0);
  }
  state.counters["ms_10k"] = Median(t10);
  state.counters["ms_20k"] = Median(t20);
  state.counters["ms_40k"] = Median(t40);
  state.counters["ratio_20k"] = Median(t20) / Median(t10);
  state.counters["ratio_40k"] = Median(t40) / Median(t20);
  state.counters["goal"] = 2.3;
}
BENCHMARK(BM_ResavePictureParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A package whose main document's root declares ACount prefixes of its own.
std::string RootDeclarationsPackage(int ACount) {
  std::string decls;
  for (int i = 0; i < ACount; ++i) decls += " xmlns:p" + std::to_string(i) + "=\"urn:p" + std::to_string(i) + "\"";
  std::string xml = docxtest::DocumentXml("<w:p><w:r><w:t>declared</w:t></w:r></w:p>");
  xml.insert(xml.find("<w:document") + std::string_view("<w:document").size(), decls);
  return pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                           {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                           {"word/document.xml", xml}});
}

// Resaving a root of 25k and of 100k declarations, in one run: counters
// ms_25k, ms_100k and ratio (100k over 25k); goal <= 5, linear in the
// declarations. Each resave runs in a child of its own, on a fresh heap as
// a `zeqdump --resave` has, and is timed by its processor time; of the
// rounds the least counts (on a shared machine others' work only adds).
void BM_ResaveRootDeclarations(benchmark::State& state) {
  const std::string p25 = RootDeclarationsPackage(25000), p100 = RootDeclarationsPackage(100000);
  auto cpuMs = [](const std::string& APackage) {
    benchpeak::TChildReport report;
    benchpeak::ChildPeakMb(
        [&] {
          TZEQMemoryStream in(APackage);
          TCountingSink out;
          timespec t0{}, t1{};
          clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
          WriteDocxAgain(in, out);
          clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
          return double(t1.tv_sec - t0.tv_sec) * 1e3 + double(t1.tv_nsec - t0.tv_nsec) / 1e6;
        },
        &report);
    // The child's answer is the resave's processor time; -1 when it failed.
    return report.Refused ? -1.0 : report.HeldMb;
  };
  double t25 = 1e300, t100 = 1e300;
  for (auto _ : state) {
    const double a = cpuMs(p25), b = cpuMs(p100);
    if (a < 0 || b < 0) {
      state.SkipWithError("a resave failed");
      return;
    }
    t25 = std::min(t25, a);
    t100 = std::min(t100, b);
    state.SetIterationTime((a + b) / 1000.0);
  }
  state.counters["ms_25k"] = t25;
  state.counters["ms_100k"] = t100;
  state.counters["ratio"] = t100 / t25;
  state.counters["goal"] = 5;
}
BENCHMARK(BM_ResaveRootDeclarations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

std::string Repeat(std::string_view AItem, int64_t ACount) {
  std::string s;
  s.reserve(AItem.size() * size_t(ACount));
  for (int64_t i = 0; i < ACount; ++i) s += AItem;
  return s;
}

// The hostile inputs of the resave: 4 million runs in one table cell, a
// million bookmarks (1000 paragraphs of 1000), 100,000 wps text boxes.
std::string HostileBody(int AClass) {
  switch (AClass) {
    case 0: return "<w:tbl><w:tr><w:tc><w:p>" + Repeat("<w:r/>", 4000000) + "</w:p></w:tc></w:tr></w:tbl><w:p/>";
    case 1: {
      std::string body;
      for (int64_t p = 0, id = 0; p < 1000; ++p) {
        body += "<w:p>";
        for (int k = 0; k < 1000; ++k, ++id) {
          const std::string n = std::to_string(id);
          body += "<w:bookmarkStart w:id=\"" + n + "\" w:name=\"b" + n + "\"/><w:bookmarkEnd w:id=\"" + n + "\"/>";
        }
        body += "</w:p>";
      }
      return body;
    }
    default:
      return "<w:p>" +
             Repeat("<w:r><w:drawing><wp:anchor><wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"1\" name=\"b\"/>"
                    "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                    "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
                    "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
                    "<wps:txbx><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
                    "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>",
                    100000) +
             "</w:p>";
  }
}

// Peak resident size of resaving each hostile input in a child of its own
// (counters peak_mb, base_mb: a child that resaves nothing, refused: 1 when
// the resave ended with "Document is too large: "; goal_mb 256).
void BM_ResavePeakHostile(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() / "bench_engine_write_hostile.docx";
  {
    const std::string bytes = pkgtest::MakeZip({
        {"[Content_Types].xml", pkgtest::ContentTypes()},
        {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
        {"word/document.xml", docxtest::DocumentXml(HostileBody(int(state.range(0))))},
    });
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  benchpeak::TChildReport report;
  for (auto _ : state) {
    state.counters["base_mb"] = benchpeak::ChildPeakMb([] { return 0.0; });
    state.counters["peak_mb"] = benchpeak::ChildPeakMb(
        [&] {
          TZEQFileStream in(file);
          TCountingSink out;
          try {
            WriteDocxAgain(in, out);
          } catch (const zeq::Exception& e) {
            if (std::string(e.what()).rfind("Document is too large: ", 0) == 0) throw;
            std::fprintf(stderr, "resave: %s\n", zeq::ErrorText(e).c_str());
            std::_Exit(1);
          }
          return 0.0;
        },
        &report);
  }
  std::filesystem::remove(file);
  state.counters["refused"] = report.Refused;
  state.counters["resave_ms"] = report.Ms;
  state.counters["goal_mb"] = 256;
}
BENCHMARK(BM_ResavePeakHostile)->ArgName("runs_cell_bookmarks_wps")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
