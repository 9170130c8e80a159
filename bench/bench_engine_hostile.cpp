// Hostile documents, generated: load time of fields left open against the
// same fields closed (counter ratio, goal <= 1.5), of paragraphs under many
// prefixes in scope against the same under one (ratio, goal <= 2), and the
// peak resident size of loading large tables, long paragraphs and many
// paragraphs, each in a child process of its own (counters peak_mb and goal_mb; base_mb is the
// peak of a child that loads nothing, model_mb the heap the loaded document
// still holds at the end).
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

#include "../tests/engine/import/docx_fixture.h"
#include "import/zeqwordmill.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path WritePackage(const std::string& AName, const std::string& ABytes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("bench_engine_hostile_" + AName + ".docx");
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

// Peak resident size in MB of a child that runs AWork; AHeldMb is the heap
// AWork reports as in use at its end (the loaded model), sent over a pipe.
double ChildPeakMb(const std::function<double()>& AWork, double* AHeldMb = nullptr) {
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int code = 0;
    double held = 0;
    try {
      held = AWork();
    } catch (...) {
      code = 1;
    }
    (void)!write(fds[1], &held, sizeof held);
    _exit(code);
  }
  close(fds[1]);
  double held = -1;
  if (read(fds[0], &held, sizeof held) != sizeof held) held = -1;
  close(fds[0]);
  if (AHeldMb) *AHeldMb = held;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The body is written to a file and freed before the children start, so
// they inherit as little as possible.
void PeakOf(benchmark::State& AState, const std::string& AName, std::string ABody, double AGoalMb) {
  const std::filesystem::path file = WriteDocx(AName, ABody);
  std::string().swap(ABody);
  malloc_trim(0);
  double peak = 0, base = 0, held = 0;
  for (auto _ : AState) {
    base = ChildPeakMb([] { return 0.0; });
    peak = ChildPeakMb(
        [&] {
          TWordmill mill;
          mill.LoadFromFile(file);
          benchmark::DoNotOptimize(mill.Editor().Paras()->Count());
          return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
        },
        &held);
  }
  AState.counters["peak_mb"] = peak;
  AState.counters["model_mb"] = held;
  AState.counters["base_mb"] = base;
  AState.counters["goal_mb"] = AGoalMb;
  std::filesystem::remove(file);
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

}  // namespace
