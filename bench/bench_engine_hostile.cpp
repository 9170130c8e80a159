// Hostile documents, generated: load time of fields left open against the
// same fields closed (counter ratio, goal <= 1.5), of paragraphs under many
// prefixes in scope against the same under one (ratio, goal <= 2), and the
// peak resident size of loading large tables, long paragraphs, many
// paragraphs, a custom geometry of many paths and many nested tables (.docx
// and .doc), each in a child process of its own (counters peak_mb and
// goal_mb; base_mb is the peak of a child that loads nothing, model_mb the
// heap the loaded document still holds at the end, load_ms the load's time;
// refused is 1 where the load ended with an error). The geometry and the
// nested tables are also loaded at a size the caps take and at half of it:
// time_ratio is the first load's time over the second's (linear: about 2).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../tests/engine/import/doc_fixture.h"
#include "../tests/engine/import/docx_fixture.h"
#include "import/zeqwordmill.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path WritePackage(const std::string& AName, const std::string& ABytes, const char* AExt = ".docx") {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("bench_engine_hostile_" + AName + AExt);
  std::ofstream(file, std::ios::binary).write(ABytes.data(), std::streamsize(ABytes.size()));
  return file;
}

std::filesystem::path WriteDocx(const std::string& AName, const std::string& ABody) {
  return WritePackage(AName, docxtest::MakeDocx(ABody));
}

std::string Fields(int AFields, bool AClosed) {
  std::string body;
  body.reserve(size_t(AFields) * 200);
  for (int i = 0; i < AFields; ++i) {
    body += "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>";
    if (AClosed) body += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    body += "</w:p>";
  }
  return body;
}

double LoadMs(const std::filesystem::path& AFile) {
  TWordmill mill;
  const auto t0 = Clock::now();
  mill.LoadFromFile(AFile);
  benchmark::DoNotOptimize(mill.Editor().Paras()->Count());
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Loads ABase and then AOther each round; counters: both times under their
// names, ratio (AOther over ABase) and its goal. Both files are removed.
void CompareLoads(benchmark::State& AState, const std::filesystem::path& ABase, const char* ABaseName,
                  const std::filesystem::path& AOther, const char* AOtherName, double AGoal) {
  double baseMs = 0, otherMs = 0;
  for (auto _ : AState) {
    baseMs = LoadMs(ABase);
    otherMs = LoadMs(AOther);
  }
  AState.counters[ABaseName] = baseMs;
  AState.counters[AOtherName] = otherMs;
  AState.counters["ratio"] = otherMs / baseMs;
  AState.counters["goal"] = AGoal;
  std::filesystem::remove(ABase);
  std::filesystem::remove(AOther);
}

void BM_UnclosedFields(benchmark::State& AState) {
  const std::filesystem::path closed = WriteDocx("closed", Fields(200000, true));
  const std::filesystem::path open = WriteDocx("unclosed", Fields(200000, false));
  CompareLoads(AState, closed, "closed_ms", open, "unclosed_ms", 1.5);
}
BENCHMARK(BM_UnclosedFields)->Iterations(1)->Unit(benchmark::kMillisecond);

// Paragraphs each under a prefix of its own against the same paragraphs
// under w:, both with the same 100000 prefixes declared on the root (counter
// ratio, goal <= 2: a prefix resolves in constant time however many are in
// scope).
void BM_ManyPrefixesInScope(benchmark::State& AState) {
  const int n = 100000;
  std::string decl, own, shared;
  for (int i = 0; i < n; ++i) {
    const std::string p = "p" + std::to_string(i);
    decl += " xmlns:" + p + "=\"" + docxtest::kWNs + "\"";
    own += "<" + p + ":p><" + p + ":r><" + p + ":t>x</" + p + ":t></" + p + ":r></" + p + ":p>";
    shared += "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
  }
  auto package = [&](const std::string& AName, const std::string& ABody) {
    return WritePackage(
        AName, pkgtest::MakeZip({{"[Content_Types].xml", pkgtest::ContentTypes()},
                                 {"_rels/.rels", pkgtest::Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                                 {"word/document.xml", pkgtest::Xml("<w:document xmlns:w=\"" + std::string(docxtest::kWNs) +
                                                                    "\"" + decl + "><w:body>" + ABody +
                                                                    "</w:body></w:document>")}}));
  };
  const std::filesystem::path ownFile = package("prefixes_own", own);
  const std::filesystem::path sharedFile = package("prefixes_shared", shared);
  LoadMs(sharedFile);  // the heap grown once for both
  CompareLoads(AState, sharedFile, "shared_ms", ownFile, "own_ms", 2);
}
BENCHMARK(BM_ManyPrefixesInScope)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a child reports of its work: the heap still in use at its end (the
// loaded model), the work's time and whether it raised; then the
// processor time the child used (its own measure, not the machine's load).
struct TChildReport {
  double HeldMb = -1, Ms = 0, Refused = 0, CpuMs = 0;
};

// Peak resident size in MB of a child that runs AWork (which gives the heap
// in use at its end); the child's report comes over a pipe.
double ChildPeakMb(const std::function<double()>& AWork, TChildReport* AReport = nullptr) {
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    TChildReport report;
    const auto t0 = Clock::now();
    try {
      report.HeldMb = AWork();
    } catch (...) {
      report.Refused = 1;
    }
    report.Ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    (void)!write(fds[1], &report, sizeof report);
    _exit(0);
  }
  close(fds[1]);
  TChildReport report;
  if (read(fds[0], &report, sizeof report) != sizeof report) report = TChildReport();
  close(fds[0]);
  if (AReport) *AReport = report;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto ms = [](const timeval& ATime) { return double(ATime.tv_sec) * 1000.0 + double(ATime.tv_usec) / 1000.0; };
  if (AReport) AReport->CpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The peak of a child that loads AFile, with its report.
double LoadPeakMb(const std::filesystem::path& AFile, TChildReport& AReport) {
  return ChildPeakMb(
      [&] {
        TWordmill mill;
        mill.LoadFromFile(AFile);
        benchmark::DoNotOptimize(mill.Editor().Paras()->Count());
        return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
      },
      &AReport);
}

void PeakCounters(benchmark::State& AState, double APeak, double ABase, const TChildReport& AReport, double AGoalMb) {
  AState.counters["peak_mb"] = APeak;
  AState.counters["model_mb"] = AReport.HeldMb;
  AState.counters["base_mb"] = ABase;
  AState.counters["goal_mb"] = AGoalMb;
  AState.counters["load_ms"] = AReport.Ms;
  AState.counters["refused"] = AReport.Refused;
}

// The body is written to a file and freed before the children start, so
// they inherit as little as possible.
void PeakOf(benchmark::State& AState, const std::string& AName, std::string ABody, double AGoalMb) {
  const std::filesystem::path file = WriteDocx(AName, ABody);
  std::string().swap(ABody);
  malloc_trim(0);
  double peak = 0, base = 0;
  TChildReport report;
  for (auto _ : AState) {
    base = ChildPeakMb([] { return 0.0; });
    peak = LoadPeakMb(file, report);
  }
  PeakCounters(AState, peak, base, report, AGoalMb);
  std::filesystem::remove(file);
}

// As PeakOf for the file AMake(APeakN) writes; time_ratio is the processor
// time of loading AMake(AScaleN) over that of AMake(AScaleN / 2) (sizes the
// caps take), each in a child.
void PeakAndScaling(benchmark::State& AState, const std::function<std::filesystem::path(int)>& AMake, int APeakN,
                    int AScaleN, double AGoalMb) {
  const std::filesystem::path peakFile = AMake(APeakN), full = AMake(AScaleN), half = AMake(AScaleN / 2);
  malloc_trim(0);
  double peak = 0, base = 0;
  TChildReport report, fullReport, halfReport;
  for (auto _ : AState) {
    base = ChildPeakMb([] { return 0.0; });
    LoadPeakMb(half, halfReport);
    LoadPeakMb(full, fullReport);
    peak = LoadPeakMb(peakFile, report);
  }
  PeakCounters(AState, peak, base, report, AGoalMb);
  AState.counters["scale_cpu_ms"] = fullReport.CpuMs;
  AState.counters["half_cpu_ms"] = halfReport.CpuMs;
  AState.counters["time_ratio"] = fullReport.CpuMs / halfReport.CpuMs;
  for (const std::filesystem::path& f : {peakFile, full, half}) std::filesystem::remove(f);
}

void BM_PeakEmptyCells(benchmark::State& AState) {
  std::string row = "<w:tr>";
  for (int c = 0; c < 1000; ++c) row += "<w:tc><w:p/></w:tc>";
  row += "</w:tr>";
  std::string body = "<w:tbl>";
  for (int r = 0; r < 1000; ++r) body += row;
  body += "</w:tbl><w:p/>";
  PeakOf(AState, "cells", std::move(body), 400);
}
BENCHMARK(BM_PeakEmptyCells)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakRunsInOneParagraph(benchmark::State& AState) {
  std::string body = "<w:p>";
  for (int i = 0; i < 1000000; ++i) body += "<w:r><w:t>x</w:t></w:r>";
  body += "</w:p>";
  PeakOf(AState, "runs", std::move(body), 200);
}
BENCHMARK(BM_PeakRunsInOneParagraph)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakEmptyParagraphs(benchmark::State& AState) {
  std::string body;
  for (int i = 0; i < 1000000; ++i) body += "<w:p/>";
  PeakOf(AState, "paras", std::move(body), 150);
}
BENCHMARK(BM_PeakEmptyParagraphs)->Iterations(1)->Unit(benchmark::kMillisecond);

// One picture whose custom geometry holds AN paths of 65,000 closes each.
void BM_PeakGeometryCommands(benchmark::State& AState) {
  auto make = [](int APaths) {
    std::string path = "<a:path>";
    for (int i = 0; i < 65000; ++i) path += "<a:close/>";
    path += "</a:path>";
    std::string body =
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"s\"/>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
        "name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill/><pic:spPr><a:custGeom><a:pathLst>";
    body.reserve(body.size() + size_t(APaths) * path.size() + 200);
    for (int i = 0; i < APaths; ++i) body += path;
    body += "</a:pathLst></a:custGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
            "</w:r></w:p>";
    return WriteDocx("geometry" + std::to_string(APaths), body);
  };
  PeakAndScaling(AState, make, 380, 380, 300);
}
BENCHMARK(BM_PeakGeometryCommands)->Iterations(1)->Unit(benchmark::kMillisecond);

// AN repetitions of 64 tables nested in one another, one cell each: 16,384
// make a million tables, past the tables cap of a load; 2048 are just at it.
void BM_PeakNestedTablesDocx(benchmark::State& AState) {
  auto make = [](int AN) {
    std::string nest;
    for (int d = 0; d < 64; ++d) nest += "<w:tbl><w:tr><w:tc>";
    nest += "<w:p/>";
    for (int d = 0; d < 64; ++d) nest += "</w:tc></w:tr></w:tbl>" + std::string(d == 63 ? "" : "<w:p/>");
    std::string body;
    body.reserve(size_t(AN) * (nest.size() + 6));
    for (int i = 0; i < AN; ++i) body += nest + "<w:p/>";
    return WriteDocx("nested" + std::to_string(AN), body);
  };
  PeakAndScaling(AState, make, 16384, 2048, 300);
}
BENCHMARK(BM_PeakNestedTablesDocx)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same in a .doc: a paragraph 64 tables deep, then one outside them.
void BM_PeakNestedTablesDoc(benchmark::State& AState) {
  auto make = [](int AN) {
    doctest::Doc d;
    std::u16string text;
    const std::string inner = doctest::Sprm(0x2416, doctest::B(1)) + doctest::Sprm(0x6649, doctest::L(64));
    for (uint32_t i = 0, cp = 0; i < uint32_t(AN); ++i, cp += 3) {
      text += u"x\r\r";
      d.papx.push_back({cp, cp + 2, inner});
      d.papx.push_back({cp + 2, cp + 3, std::string()});
    }
    d.pieces.push_back({text, true, 0});
    return WritePackage("nested" + std::to_string(AN), doctest::Build(d), ".doc");
  };
  PeakAndScaling(AState, make, 16384, 2048, 300);
}
BENCHMARK(BM_PeakNestedTablesDoc)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
