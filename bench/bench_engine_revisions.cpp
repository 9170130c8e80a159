// Deciding tracked changes must be linear in what it deletes: accepting
// every deletion of a flow of wholly deleted paragraphs, or one deletion over
// all of them, costs the same per paragraph at 100 000 as at 10 000, and
// rejecting every insertion of one paragraph the same per run. Compare the
// "ns_per_item" counters of the two sizes (near 1 when linear, about 10 when
// quadratic).
#include <benchmark/benchmark.h>

#include <memory>

#include "base/zeqerrors.h"
#include "model/zeqlogeditor.h"
#include "model/zeqrevision.h"

#include "scaling.h"

namespace {

// A document of ACount paragraphs of deleted text (one deletion by one
// author), then one kept paragraph.
struct TDeletedDoc {
  explicit TDeletedDoc(int64_t ACount) : Editor(std::make_unique<TZEQLogDocEditor>(aldtMain, nullptr, &Errors)) {
    TZEQLogParas& body = *Editor->Paras();
    body.Clear();
    for (int64_t i = 0; i < ACount; ++i) {
      TZEQLogPara* p = body._Add();
      p->AppendPlainText(u"A line of deleted paragraph text");
      auto rev = std::make_unique<TZEQRevisionData>();
      rev->RevType = artDelete;
      rev->Id = 1;
      rev->Author = u"ann";
      p->CRFirst()->AddRevision(std::move(rev));
    }
    body._Add()->AppendPlainText(u"kept");
  }
  TZEQRevision& Revisions() const { return *Editor->Revisions(); }
  size_t Count() const { return size_t(Editor->Paras()->Count()); }
  TZEQErrorManager Errors;
  std::unique_ptr<TZEQLogDocEditor> Editor;
};

void BM_AcceptAllDeletedParagraphs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<TDeletedDoc>(state.range(0));
    state.ResumeTiming();
    doc->Revisions().AcceptAll();
    state.PauseTiming();
    if (doc->Count() != 1) state.SkipWithError("paragraphs left");
    doc.reset();
    state.ResumeTiming();
  }
  CountPerItem(state);
}
BENCHMARK(BM_AcceptAllDeletedParagraphs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One range: the deletion runs on over every paragraph.
void BM_AcceptOneDeletionOverParagraphs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<TDeletedDoc>(state.range(0));
    doc->Revisions().Collect();
    if (doc->Revisions().Ranges()->Count() != 1) state.SkipWithError("not one range");
    state.ResumeTiming();
    doc->Revisions().Accept(doc->Revisions().Ranges()->GetItems(0));
    state.PauseTiming();
    if (doc->Count() != 1) state.SkipWithError("paragraphs left");
    doc.reset();
    state.ResumeTiming();
  }
  CountPerItem(state);
}
BENCHMARK(BM_AcceptOneDeletionOverParagraphs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One paragraph of runs, every other one inserted (each its own change).
void BM_RejectAllRunsOfOneParagraph(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TZEQErrorManager errors;
    auto editor = std::make_unique<TZEQLogDocEditor>(aldtMain, nullptr, &errors);
    TZEQLogParas& body = *editor->Paras();
    body.Clear();
    TZEQLogPara* p = body._Add();
    for (int64_t i = 0; i < state.range(0); ++i) {
      p->AppendTextUncond(nullptr, i % 2 ? u"kept " : u"inserted ");
      if (i % 2) continue;
      auto rev = std::make_unique<TZEQRevisionData>();
      rev->RevType = artInsert;
      rev->Id = int32_t(i);
      p->CRLast()->AddRevision(std::move(rev));
    }
    if (p->Count() != state.range(0)) state.SkipWithError("runs joined");
    state.ResumeTiming();
    editor->Revisions()->RejectAll();
    state.PauseTiming();
    if (p->Count() != 1) state.SkipWithError("runs left");
    editor.reset();
    state.ResumeTiming();
  }
  CountPerItem(state);
}
BENCHMARK(BM_RejectAllRunsOfOneParagraph)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
