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
//
// Then the classes of small files made to be expensive (BM_Hostile/<class>),
// each loaded at 1x and 2x in a child of its own, its address space limited
// to HOSTILE_LIMIT_MB (default 2048, so a load that would take more fails
// there instead of on the machine): empty runs in one table cell, footnote,
// header and comment; content controls and hyperlinks nested in cells;
// empty cells; runs; rows; 4000 x 1000 cells; bookmarks; tab stops in one
// paragraph and in many; one long text; one long attribute value; sections;
// tracked changes of as many authors; symbols; simple fields; image parts;
// zero pictures over the picture cap and under it, read
// through the picture interface one after another; permissions and comments
// left open, the document cleared after the load as the Word batch does;
// extension children of long names, grandchildren and children of
// attributes; VML and Word shape text boxes side by side; distinct
// pictures; a .doc of 2 million pieces (4 million at 2x); and empty
// paragraphs, 500 x 1000 cells and fields left open, once refused below
// what they take. Then markup a reader holds beside the model: namespace
// declarations on one paragraph and on the package parts' roots, prefixed
// attributes of a kept extension child, unknown prefixed attributes of a VML
// shape (kept as read), a kept long text. A closing table
// gives per class and size the
// peak RSS (MiB), the processor time and how the load ended (ok, refused: an
// error; died: a signal, such as the abort of an allocation failing in a
// destructor), flagging a peak over 256 MB (244 MiB) and a 2x processor time over
// 2.2 times the 1x one.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tests/engine/import/doc_fixture.h"
#include "../tests/engine/import/docx_fixture.h"
#include "import/zeqwordmill.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"
#include "model/zeqvcl.h"

#include "childpeak.h"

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
  const std::filesystem::path closed = WriteDocx("closed", Fields(50000, true));
  const std::filesystem::path open = WriteDocx("unclosed", Fields(50000, false));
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
// Registered last (in main): its loads leave the heap of the thread that
// parsed them at their size (100000 bindings), which every child forked
// after would count in its peak.

using benchpeak::ChildPeakMb;
using benchpeak::TChildReport;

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


// ---- the classes of the closing table ------------------------------------------------

// A ZIP archive written entry by entry, each deflated. An entry of zeros is
// given by its size and deflated in steps, so no picture is ever held.
class TZipWriter {
 public:
  void Add(const std::string& AName, std::string_view AData) {
    std::string packed(compressBound(uLong(AData.size())) + 16, '\0');
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.data()));
    z.avail_in = uInt(AData.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    Entry(AName, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(AData.data()), uInt(AData.size()))), AData.size(),
          packed);
  }
  void AddZeros(const std::string& AName, uint64_t ASize) {
    if (FZerosSize != ASize) {
      // The same for every picture of that size: deflated once.
      FZerosSize = ASize;
      FZeros.clear();
      const std::string chunk(1 << 20, '\0');
      z_stream z{};
      deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
      uint32_t crc = 0;
      std::string out(1 << 16, '\0');
      for (uint64_t left = ASize;;) {
        const size_t n = size_t(std::min<uint64_t>(left, chunk.size()));
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), uInt(n)));
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z.avail_in = uInt(n);
        int rc;
        do {
          z.next_out = reinterpret_cast<Bytef*>(out.data());
          z.avail_out = uInt(out.size());
          rc = deflate(&z, left ? Z_NO_FLUSH : Z_FINISH);
          FZeros.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (!left && rc != Z_STREAM_END));
        if (!left) break;
      }
      deflateEnd(&z);
      FZerosCrc = crc;
    }
    Entry(AName, FZerosCrc, ASize, FZeros);
  }
  // The archive; the writer is empty afterwards.
  std::string Finish() {
    const uint64_t at = FOut.size();
    FOut += FCentral;
    std::string end = "PK\x05\x06";
    Put(end, 0, 4);
    Put(end, FCount, 2);
    Put(end, FCount, 2);
    Put(end, FCentral.size(), 4);
    Put(end, at, 4);
    Put(end, 0, 2);
    FOut += end;
    std::string out;
    out.swap(FOut);
    FCentral.clear();
    FCount = 0;
    return out;
  }

 private:
  static void Put(std::string& S, uint64_t V, int ABytes) {
    for (int i = 0; i < ABytes; ++i) S.push_back(char((V >> (8 * i)) & 0xFF));
  }
  void Entry(const std::string& AName, uint32_t ACrc, uint64_t ASize, const std::string& APacked) {
    std::string common;
    Put(common, 20, 2);  // version needed
    Put(common, 0, 2);   // flags
    Put(common, 8, 2);   // deflate
    Put(common, 0, 2);   // time
    Put(common, 0x21, 2);  // 1980-01-01
    Put(common, ACrc, 4);
    Put(common, APacked.size(), 4);
    Put(common, ASize, 4);
    Put(common, AName.size(), 2);
    Put(common, 0, 2);  // extra
    const uint64_t offset = FOut.size();
    FOut += "PK\x03\x04" + common + AName;
    FOut += APacked;
    std::string central = "PK\x01\x02";
    Put(central, 20, 2);  // made by
    central += common;
    Put(central, 0, 2);  // comment
    Put(central, 0, 2);  // disk
    Put(central, 0, 2);  // internal attributes
    Put(central, 0, 4);  // external attributes
    Put(central, offset, 4);
    FCentral += central + AName;
    ++FCount;
  }

  std::string FOut, FCentral;
  uint64_t FCount = 0;
  uint64_t FZerosSize = 0;
  uint32_t FZerosCrc = 0;
  std::string FZeros;
};

const char* const kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kOfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct TRel {
  std::string Id, Type, Target;
};

std::string RelsXml(const std::vector<TRel>& ARels) {
  std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"") + kRelsNs + "\">";
  for (const TRel& r : ARels)
    s += "<Relationship Id=\"" + r.Id + "\" Type=\"" + kOfficeRel + r.Type + "\" Target=\"" + r.Target + "\"/>";
  return s + "</Relationships>";
}

// A package around ABody (document.xml's body content) with further parts
// under word/, related from the main document.
struct TPart {
  std::string Id, Type, Name, Xml;
};
std::filesystem::path WriteClassDocx(const std::string& AName, const std::string& ABody,
                                     const std::vector<TPart>& AParts = {}, std::vector<TRel> ARels = {},
                                     const std::function<void(TZipWriter&)>& AMore = nullptr) {
  TZipWriter zip;
  zip.Add("[Content_Types].xml", pkgtest::ContentTypes());
  zip.Add("_rels/.rels", RelsXml({{"rId1", "officeDocument", "word/document.xml"}}));
  zip.Add("word/document.xml", docxtest::DocumentXml(ABody));
  for (const TPart& p : AParts) {
    zip.Add("word/" + p.Name, p.Xml);
    ARels.push_back({p.Id, p.Type, p.Name});
  }
  if (!ARels.empty()) zip.Add("word/_rels/document.xml.rels", RelsXml(ARels));
  if (AMore) AMore(zip);
  return WritePackage(AName, zip.Finish());
}

std::string Repeat(std::string_view AItem, int64_t ACount) {
  std::string s;
  s.reserve(AItem.size() * size_t(ACount));
  for (int64_t i = 0; i < ACount; ++i) s += AItem;
  return s;
}

constexpr int64_t kMillion = 1000000;

// An inline picture of relationship ARId.
std::string Drawing(const std::string& ARId) {
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"P\"/>"
         "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
         "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:blipFill><a:blip r:embed=\"" +
         ARId + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// A document of AN pictures, one per paragraph; AMore adds their parts.
std::filesystem::path WritePictures(const std::string& AName, int64_t AN,
                                    const std::function<void(TZipWriter&, int64_t)>& AAdd) {
  std::string body;
  std::vector<TRel> rels;
  for (int64_t i = 0; i < AN; ++i) {
    const std::string id = "rI" + std::to_string(i);
    body += "<w:p>" + Drawing(id) + "</w:p>";
    rels.push_back({id, "image", "media/image" + std::to_string(i) + ".png"});
  }
  return WriteClassDocx(AName, body, {}, rels, [&](TZipWriter& AZip) {
    for (int64_t i = 0; i < AN; ++i) AAdd(AZip, i);
  });
}

// Loads the file and then reads every picture's bytes and pixel size
// through the picture interface, one after another.
double LoadAndReadPictures(const std::filesystem::path& AFile) {
  TWordmill mill;
  mill.LoadFromFile(AFile);
  TZEQPictures& store = *mill.Editor().Pictures();
  uint64_t bytes = 0;
  for (int32_t i = 0; i < store.Count(); ++i) {
    bytes += store.Items(i)->OrigData().Size();
    benchmark::DoNotOptimize(store.Items(i)->Width());
  }
  benchmark::DoNotOptimize(bytes);
  return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// A paragraph holding one drawing of AGraphicData's content (its uri
// AUri) at 1x, twice AItems of AItem at 2x, between AOpen and AClose.
std::function<std::filesystem::path(int)> InGraphicData(const std::string& AName, const std::string& AUri,
                                                       const std::string& AOpen, const std::string& AItem,
                                                       int64_t AItems, const std::string& AClose) {
  return [=](int AScale) {
    return WriteClassDocx(
        AName + std::to_string(AScale),
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"P\"/>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"" +
            AUri + "\">" + AOpen + Repeat(AItem, AItems * AScale) + AClose +
            "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>");
  };
}

// Content of a picture's extension (a:ext, kept unparsed): AItems of AItem
// inside AOpen and AClose.
std::function<std::filesystem::path(int)> InExtension(const std::string& AName, const std::string& AItem,
                                                     int64_t AItems, const std::string& AOpen = "",
                                                     const std::string& AClose = "") {
  return InGraphicData(AName, "http://schemas.openxmlformats.org/drawingml/2006/picture",
                       "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
                       "<pic:cNvPr id=\"0\" name=\"p\"><a:extLst><a:ext uri=\"{X}\">" + AOpen,
                       AItem, AItems, AClose + "</a:ext></a:extLst></pic:cNvPr><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill/><pic:spPr/></pic:pic>");
}

// Ranges opened and never closed in one paragraph, AN at 1x: permissions,
// or comments (their texts in the comments part).
std::function<std::filesystem::path(int)> UnclosedRanges(bool AComments, int64_t AN) {
  return [=](int AScale) {
    std::string body = "<w:p>", comments;
    for (int64_t i = 0; i < AN * AScale; ++i) {
      const std::string n = std::to_string(i);
      if (AComments) {
        body += "<w:commentRangeStart w:id=\"" + n + "\"/>";
        comments += "<w:comment w:id=\"" + n + "\" w:author=\"a\"><w:p/></w:comment>";
      } else {
        body += "<w:permStart w:id=\"" + n + "\" w:edGrp=\"everyone\"/>";
      }
    }
    body += "<w:r><w:t>x</w:t></w:r></w:p>";
    std::vector<TPart> parts;
    if (AComments) parts.push_back({"rC", "comments", "comments.xml", docxtest::PartXml("comments", comments)});
    return WriteClassDocx(std::string(AComments ? "c_comments" : "c_perms") + std::to_string(AScale), body, parts);
  };
}

// AN distinct one-pixel pictures at 1x, each a part of its own.
std::function<std::filesystem::path(int)> DistinctPictures(int64_t AN) {
  return [AN](int AScale) {
    return WritePictures("c_distinct" + std::to_string(AScale), AN * AScale, [](TZipWriter& AZip, int64_t i) {
      const uint32_t pixel = 0xFF000000u | uint32_t(i);
      AZip.Add("word/media/image" + std::to_string(i) + ".png", zeq::EncodePng(&pixel, 1, 1));
    });
  };
}

// A table of ARows rows of 1000 empty cells at 1x, twice the rows at 2x.
std::function<std::filesystem::path(int)> EmptyCells(int64_t ARows) {
  return [ARows](int AScale) {
    const std::string row = "<w:tr>" + Repeat("<w:tc><w:p/></w:tc>", 1000) + "</w:tr>";
    return WriteClassDocx("c_cells" + std::to_string(ARows) + "_" + std::to_string(AScale),
                          "<w:tbl>" + Repeat(row, ARows * AScale) + "</w:tbl><w:p/>");
  };
}

// Four pictures of AMib MiB of zeros at 1x, eight at 2x.
std::function<std::filesystem::path(int)> ZeroPictures(uint64_t AMib) {
  return [AMib](int AScale) {
    return WritePictures("c_zeros" + std::to_string(AMib) + "_" + std::to_string(AScale), 4 * AScale,
                         [AMib](TZipWriter& AZip, int64_t i) {
                           AZip.AddZeros("word/media/image" + std::to_string(i) + ".png", AMib << 20);
                         });
  };
}

// A .doc of AMillions million pieces at 1x (twice as many at 2x), each
// one 8-bit character, every 64th a paragraph mark: the piece table
// (12 bytes a piece in the table stream) is what is large.
std::function<std::filesystem::path(int)> DocPieces(int64_t AMillions) {
  return [AMillions](int AScale) {
    doctest::Doc d;
    const int64_t n = AMillions * kMillion * AScale;
    d.pieces.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) d.pieces.push_back({i % 64 == 63 ? u"\r" : u"x", true, 0});
    return WritePackage("c_docpieces" + std::to_string(AScale), doctest::Build(d), ".doc");
  };
}

struct TClass {
  const char* Name;
  // The file at scale 1 or 2.
  std::function<std::filesystem::path(int)> Make;
  bool ReadPictures = false;
  // The document is cleared after the load (as the Word batch does), inside
  // the measure.
  bool Clear = false;
};

const std::vector<TClass>& Classes() {
  static const std::vector<TClass> classes = {
      {"runs_in_a_cell",
       [](int AScale) {
         return WriteClassDocx("c_cell" + std::to_string(AScale),
                               "<w:tbl><w:tr><w:tc><w:p>" + Repeat("<w:r/>", 4 * kMillion * AScale) +
                                   "</w:p></w:tc></w:tr></w:tbl><w:p/>");
       }},
      {"runs_in_a_footnote",
       [](int AScale) {
         return WriteClassDocx(
             "c_footnote" + std::to_string(AScale), "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>",
             {{"rF", "footnotes", "footnotes.xml",
               docxtest::PartXml("footnotes", "<w:footnote w:id=\"1\"><w:p>" +
                                                  Repeat("<w:r/>", 4 * kMillion * AScale) + "</w:p></w:footnote>")}});
       }},
      {"runs_in_a_header",
       [](int AScale) {
         return WriteClassDocx(
             "c_header" + std::to_string(AScale),
             "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/></w:sectPr>",
             {{"rH", "header", "header1.xml",
               docxtest::PartXml("hdr", "<w:p>" + Repeat("<w:r/>", 4 * kMillion * AScale) + "</w:p>")}});
       }},
      {"runs_in_a_comment",
       [](int AScale) {
         return WriteClassDocx(
             "c_comment" + std::to_string(AScale),
             "<w:p><w:commentRangeStart w:id=\"1\"/><w:r><w:t>x</w:t></w:r><w:commentRangeEnd w:id=\"1\"/>"
             "<w:r><w:commentReference w:id=\"1\"/></w:r></w:p>",
             {{"rC", "comments", "comments.xml",
               docxtest::PartXml("comments", "<w:comment w:id=\"1\" w:author=\"a\"><w:p>" +
                                                 Repeat("<w:r/>", 4 * kMillion * AScale) + "</w:p></w:comment>")}});
       }},
      {"controls_and_links_in_cells",
       [](int AScale) {
         // Cells of content controls 8 deep around a paragraph of
         // hyperlinks 8 deep around 1000 empty runs: 4 million runs at 1x.
         const std::string cell = "<w:tc>" + Repeat("<w:sdt><w:sdtContent>", 8) + "<w:p>" +
                                  Repeat("<w:hyperlink w:anchor=\"a\">", 8) + Repeat("<w:r/>", 1000) +
                                  Repeat("</w:hyperlink>", 8) + "</w:p>" + Repeat("</w:sdtContent></w:sdt>", 8) +
                                  "</w:tc>";
         const std::string row = "<w:tr>" + Repeat(cell, 1000) + "</w:tr>";
         return WriteClassDocx("c_controls" + std::to_string(AScale),
                               "<w:tbl>" + Repeat(row, 4 * AScale) + "</w:tbl><w:p/>");
       }},
      {"empty_cells_2m", EmptyCells(2000)},
      {"runs_4.19m",
       [](int AScale) {
         const std::string para = "<w:p>" + Repeat("<w:r><w:t>x</w:t></w:r>", 1000) + "</w:p>";
         return WriteClassDocx("c_runs" + std::to_string(AScale), Repeat(para, 4190 * AScale));
       }},
      {"rows_1m",
       [](int AScale) {
         return WriteClassDocx("c_rows" + std::to_string(AScale),
                               "<w:tbl>" + Repeat("<w:tr><w:tc><w:p/></w:tc></w:tr>", kMillion * AScale) +
                                   "</w:tbl><w:p/>");
       }},
      {"cells_4000x1000", EmptyCells(4000)},
      // 2M and 4M pieces of a .doc.
      {"doc_pieces_2m", DocPieces(2)},
      {"bookmarks_1m",
       [](int AScale) {
         std::string body;
         for (int64_t p = 0, id = 0; p < 1000 * AScale; ++p) {
           body += "<w:p>";
           for (int k = 0; k < 1000; ++k, ++id) {
             const std::string n = std::to_string(id);
             body += "<w:bookmarkStart w:id=\"" + n + "\" w:name=\"b" + n + "\"/><w:bookmarkEnd w:id=\"" + n + "\"/>";
           }
           body += "</w:p>";
         }
         return WriteClassDocx("c_bookmarks" + std::to_string(AScale), body);
       }},
      // Tab stops of one paragraph, and of many paragraphs that keep them.
      {"tab_stops_1m",
       [](int AScale) {
         return WriteClassDocx("c_tabs" + std::to_string(AScale),
                               "<w:p><w:pPr><w:tabs>" + Repeat("<w:tab w:val=\"left\" w:pos=\"100\"/>", kMillion * AScale) +
                                   "</w:tabs></w:pPr></w:p>");
       }},
      {"tab_stops_in_paragraphs",
       [](int AScale) {
         const std::string para =
             "<w:p><w:pPr><w:tabs>" + Repeat("<w:tab w:val=\"left\" w:pos=\"100\"/>", 50000) + "</w:tabs></w:pPr></w:p>";
         return WriteClassDocx("c_tabparas" + std::to_string(AScale), Repeat(para, 40 * AScale));
       }},
      // One text of 10 million characters, written as references.
      {"long_text_10m",
       [](int AScale) {
         return WriteClassDocx("c_text" + std::to_string(AScale),
                               "<w:p><w:r><w:t>" + Repeat("a&amp;", 5 * kMillion * AScale) + "</w:t></w:r></w:p>");
       }},
      // One attribute value of 20 million characters.
      {"long_value_20m",
       [](int AScale) {
         return WriteClassDocx("c_value" + std::to_string(AScale),
                               "<w:p><w:pPr><w:pStyle w:val=\"" + std::string(size_t(20 * kMillion * AScale), 's') +
                                   "\"/></w:pPr></w:p>");
       }},
      {"sections_200k",
       [](int AScale) {
         return WriteClassDocx("c_sections" + std::to_string(AScale),
                               Repeat("<w:p><w:pPr><w:sectPr><w:cols w:num=\"2\"/></w:sectPr></w:pPr></w:p>",
                                      200000 * AScale));
       }},
      // Runs that keep something each: a change of an author of its own, a
      // symbol (properties of its own), a simple field.
      {"tracked_changes_200k",
       [](int AScale) {
         std::string body = "<w:p>";
         for (int64_t i = 0; i < 200000 * AScale; ++i) {
           const std::string n = std::to_string(i);
           body += "<w:ins w:id=\"" + n + "\" w:author=\"author" + n + "\"><w:r><w:t>x</w:t></w:r></w:ins>";
         }
         return WriteClassDocx("c_changes" + std::to_string(AScale), body + "</w:p>");
       }},
      {"symbols_500k",
       [](int AScale) {
         return WriteClassDocx("c_symbols" + std::to_string(AScale),
                               "<w:p>" + Repeat("<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/></w:r>", 500000 * AScale) +
                                   "</w:p>");
       }},
      {"simple_fields_200k",
       [](int AScale) {
         std::string body = "<w:p>";
         for (int64_t i = 0; i < 200000 * AScale; ++i)
           body += "<w:fldSimple w:instr=\"HYPERLINK &quot;http://e/" + std::to_string(i) +
                   "&quot;\"><w:r><w:t>x</w:t></w:r></w:fldSimple>";
         return WriteClassDocx("c_fields" + std::to_string(AScale), body + "</w:p>");
       }},
      {"image_parts_80k",
       [](int AScale) {
         const uint32_t pixel = 0xFF808080;
         const std::string png = zeq::EncodePng(&pixel, 1, 1);
         return WritePictures("c_images" + std::to_string(AScale), 80000 * AScale, [&](TZipWriter& AZip, int64_t i) {
           AZip.Add("word/media/image" + std::to_string(i) + ".png", png);
         });
       }},
      // Over the picture cap: refused unread, with their names.
      {"zero_pictures_255mib", ZeroPictures(255), true},
      // Under it: read one after another, each freed when the next is read.
      {"zero_pictures_100mib", ZeroPictures(100), true},
      // Ranges left open, torn down by the load's end and the batch's Clear.
      {"unclosed_permissions_200k", UnclosedRanges(false, 200000), false, true},
      {"unclosed_comments_50k", UnclosedRanges(true, 50000), false, true},
      // Extension content kept as it stands: long names, grandchildren
      // (absorbed by their child), children of three attributes.
      {"extension_long_names_15k", InExtension("c_extnames", "<x99:" + std::string(4096, 'n') + "/>", 15000)},
      {"extension_grandchildren_2m", InExtension("c_extgrand", "<x99:g a=\"1\"/>", 2 * kMillion, "<x99:c>", "</x99:c>")},
      {"extension_attributes_1m", InExtension("c_extattrs", "<x99:c a=\"1\" b=\"2\" c=\"3\"/>", kMillion)},
      // Text boxes side by side: VML shapes of one picture, Word shapes of one drawing.
      {"vml_sibling_boxes_50k",
       [](int AScale) {
         return WriteClassDocx("c_vmlboxes" + std::to_string(AScale),
                               "<w:p><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\">" +
                                   Repeat("<v:shape style=\"width:10pt;height:10pt\"><v:textbox><w:txbxContent><w:p/>"
                                          "</w:txbxContent></v:textbox></v:shape>",
                                          50000 * AScale) +
                                   "</w:pict></w:r></w:p>");
       }},
      {"wps_sibling_boxes_100k",
       InGraphicData("c_wpsboxes", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape", "",
                     "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
                     "<wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx></wps:wsp>",
                     100000, "")},
      {"distinct_pictures_20k", DistinctPictures(20000)},
      // Refused before at 49-99 MiB of memory: what they cost.
      {"empty_paragraphs_1m",
       [](int AScale) { return WriteClassDocx("c_paras" + std::to_string(AScale), Repeat("<w:p/>", kMillion * AScale)); }},
      {"cells_500x1000", EmptyCells(500)},
      {"unclosed_fields_200k",
       [](int AScale) {
         return WriteClassDocx("c_openfields" + std::to_string(AScale),
                               Repeat("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE"
                                      "</w:instrText></w:r></w:p>",
                                      200000 * AScale));
       }},
  };
  return classes;
}

// Namespace declarations of AN distinct prefixes, as a tag's attributes.
std::string Declarations(int64_t AN) {
  std::string s;
  s.reserve(size_t(AN) * 32);
  for (int64_t i = 0; i < AN; ++i) {
    const std::string n = std::to_string(i);
    s += " xmlns:p" + n + "=\"urn:example:" + n + "\"";
  }
  return s;
}

// A package whose [Content_Types].xml and _rels/.rels roots carry the
// attributes AOnTypes and AOnRels, around one paragraph.
std::filesystem::path WriteWithPackageRoots(const std::string& AName, const std::string& AOnTypes,
                                            const std::string& AOnRels) {
  std::string types = pkgtest::ContentTypes(), rels = RelsXml({{"rId1", "officeDocument", "word/document.xml"}});
  types.insert(types.find("<Types ") + 6, AOnTypes + " ");
  rels.insert(rels.find("<Relationships ") + 14, AOnRels + " ");
  TZipWriter zip;
  zip.Add("[Content_Types].xml", types);
  zip.Add("_rels/.rels", rels);
  zip.Add("word/document.xml", docxtest::DocumentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
  return WritePackage(AName, zip.Finish());
}

// A paragraph holding a picture whose extension's child (kept as written)
// has AAttributes, the paragraph AOnParagraph.
std::filesystem::path WriteKeptChild(const std::string& AName, const std::string& AOnParagraph,
                                     const std::string& AAttributes, const std::string& AText) {
  return WriteClassDocx(
      AName, "<w:p" + AOnParagraph +
                 "><w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"P\"/>"
                 "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
                 "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
                 "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
                 "name=\"p\"><a:extLst><a:ext uri=\"{X}\"><x99:c" +
                 AAttributes + ">" + AText +
                 "</x99:c></a:ext></a:extLst></pic:cNvPr><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill/><pic:spPr/>"
                 "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r><w:r><w:t>x</w:t></w:r></w:p>");
}

// What a reader holds of markup beside the model: namespace declarations of
// one element and of the package's parts, prefixed attributes of a kept
// element whose prefixes are declared above it (each declared again in the
// record), and one long text of a kept element.
const std::vector<TClass>& MarkupClasses() {
  static const std::vector<TClass> classes = {
      {"declarations_on_a_paragraph_1.6m",
       [](int AScale) {
         return WriteClassDocx("c_decls" + std::to_string(AScale),
                               "<w:p" + Declarations(1600000 * AScale) + "><w:r><w:t>x</w:t></w:r></w:p>");
       }},
      {"declarations_in_content_types_1.6m",
       [](int AScale) {
         return WriteWithPackageRoots("c_typedecls" + std::to_string(AScale), Declarations(1600000 * AScale), "");
       }},
      {"declarations_in_relationships_1.6m",
       [](int AScale) {
         return WriteWithPackageRoots("c_reldecls" + std::to_string(AScale), "", Declarations(1600000 * AScale));
       }},
      {"kept_prefixed_attributes_400k",
       [](int AScale) {
         const int64_t n = 400000 * AScale;
         std::string attrs;
         for (int64_t i = 0; i < n; ++i) attrs += " p" + std::to_string(i) + ":a=\"1\"";
         return WriteKeptChild("c_keptattrs" + std::to_string(AScale), Declarations(n), attrs, "");
       }},
      {"vml_unknown_prefixed_attributes_200k",
       [](int AScale) {
         const int64_t n = 200000 * AScale;
         std::string attrs;
         for (int64_t i = 0; i < n; ++i) attrs += " x:a" + std::to_string(i) + "=\"1\"";
         return WriteClassDocx("c_vmlattrs" + std::to_string(AScale),
                               "<w:p xmlns:x=\"urn:x\"><w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\""
                               " style=\"width:10pt;height:10pt\"" + attrs + "/></w:pict></w:r></w:p>");
       }},
      {"kept_text_60m",
       [](int AScale) {
         return WriteKeptChild("c_kepttext" + std::to_string(AScale), "", "",
                               std::string(size_t(60 * kMillion * AScale), 't'));
       }},
  };
  return classes;
}

// How a child's load ended, its peak and its processor time.
struct TLoadFigures {
  double PeakMb = 0, CpuMs = 0;
  const char* End = "";  // "ok", "refused", "died"
};

// Loads AFile in a child whose address space is limited; the figures come
// from its resource use, also when it died.
TLoadFigures LoadInChild(const std::filesystem::path& AFile, bool AReadPictures, bool AClear, uint64_t ALimitMb) {
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    rlimit limit{ALimitMb << 20, ALimitMb << 20};
    setrlimit(RLIMIT_AS, &limit);
    char refused = 0;
    try {
      if (AReadPictures) {
        LoadAndReadPictures(AFile);
      } else {
        TWordmill mill;
        try {
          mill.LoadFromFile(AFile);
        } catch (...) {
          refused = 1;
        }
        benchmark::DoNotOptimize(mill.Editor().Paras()->Count());
        if (AClear) mill.Clear();
      }
    } catch (...) {
      refused = 1;
    }
    (void)!write(fds[1], &refused, 1);
    _exit(0);
  }
  close(fds[1]);
  char refused = 0;
  const bool reported = read(fds[0], &refused, 1) == 1;
  close(fds[0]);
  int status = 0;
  rusage usage{};
  TLoadFigures f;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return f;
  auto ms = [](const timeval& ATime) { return double(ATime.tv_sec) * 1000.0 + double(ATime.tv_usec) / 1000.0; };
  f.CpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  f.PeakMb = double(usage.ru_maxrss) / 1024.0;
  f.End = !reported || !WIFEXITED(status) ? "died" : refused ? "refused" : "ok";
  return f;
}

struct TRow {
  std::string Name;
  TLoadFigures Once, Twice;
  double BaseMb = 0;
};
std::vector<TRow> gRows;

// 256 MB (10^6 bytes) in MiB, as ru_maxrss is read.
constexpr double kPeakGoalMb = 256e6 / (1 << 20), kCpuGoal = 2.2;

void BM_Hostile(benchmark::State& AState, const TClass& AClass) {
  const char* env = std::getenv("HOSTILE_LIMIT_MB");
  const uint64_t limitMb = env ? std::strtoull(env, nullptr, 10) : 2048;
  const std::filesystem::path once = AClass.Make(1), twice = AClass.Make(2);
  malloc_trim(0);
  TRow row{AClass.Name, {}, {}, 0};
  for (auto _ : AState) {
    row.BaseMb = ChildPeakMb([] { return 0.0; });
    row.Once = LoadInChild(once, AClass.ReadPictures, AClass.Clear, limitMb);
    row.Twice = LoadInChild(twice, AClass.ReadPictures, AClass.Clear, limitMb);
  }
  AState.counters["peak_mb_1x"] = row.Once.PeakMb;
  AState.counters["peak_mb_2x"] = row.Twice.PeakMb;
  AState.counters["cpu_ms_1x"] = row.Once.CpuMs;
  AState.counters["cpu_ms_2x"] = row.Twice.CpuMs;
  AState.counters["cpu_ratio"] = row.Twice.CpuMs / std::max(row.Once.CpuMs, 1.0);
  AState.counters["base_mb"] = row.BaseMb;
  AState.counters["file_kb_1x"] = double(std::filesystem::file_size(once)) / 1024.0;
  gRows.push_back(row);
  std::filesystem::remove(once);
  std::filesystem::remove(twice);
}

void PrintClosingTable() {
  if (gRows.empty()) return;
  std::printf("\n%-28s %10s %10s %-8s %10s %10s %-8s %7s  %s\n", "class", "1x MiB", "1x cpu ms", "1x end", "2x MiB",
              "2x cpu ms", "2x end", "cpu 2x", "flags");
  for (const TRow& r : gRows) {
    const double ratio = r.Twice.CpuMs / std::max(r.Once.CpuMs, 1.0);
    std::string flags;
    if (r.Once.PeakMb > kPeakGoalMb || r.Twice.PeakMb > kPeakGoalMb) flags += " PEAK>256MB";
    if (ratio > kCpuGoal) flags += " CPU>2.2x";
    if (std::string(r.Once.End) == "died" || std::string(r.Twice.End) == "died") flags += " DIED";
    std::printf("%-28s %10.1f %10.0f %-8s %10.1f %10.0f %-8s %6.2fx %s\n", r.Name.c_str(), r.Once.PeakMb, r.Once.CpuMs,
                r.Once.End, r.Twice.PeakMb, r.Twice.CpuMs, r.Twice.End, ratio, flags.empty() ? " -" : flags.c_str());
  }
  std::printf("(a child that loads nothing peaks at %.1f MiB)\n", gRows.front().BaseMb);
}

}  // namespace

int main(int argc, char** argv) {
  for (const std::vector<TClass>* list : {&Classes(), &MarkupClasses()})
    for (const TClass& c : *list)
      benchmark::RegisterBenchmark(("BM_Hostile/" + std::string(c.Name)).c_str(), BM_Hostile, c)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ManyPrefixesInScope", BM_ManyPrefixesInScope)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintClosingTable();
  return 0;
}
