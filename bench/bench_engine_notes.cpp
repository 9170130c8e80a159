// Filling the note registry the way the reader does (add a note, append its
// paragraphs, compute its limits) must be linear in the size of the notes
// flow, also when the flow starts with a long run of text without marks.
// Compare the "ns_per_note" counters of the two sizes (near 1 when linear,
// about 2 when quadratic).
#include <benchmark/benchmark.h>

#include "base/zeqerrors.h"
#include "model/zeqlogeditor.h"

namespace {

void BM_NoteLimits(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    TZEQErrorManager errors;
    TZEQLogDocEditor ed(aldtMain, nullptr, &errors);
    TZEQLogParas& flow = *ed.Footnotes()->Paras();
    flow.BeginUpdate();
    state.ResumeTiming();
    for (int64_t i = 0; i < n; ++i) {
      TZEQFootnoteItem* note = ed.FootnotesList()->Add();
      note->SetFileId(int32_t(i + 1));
      TZEQLogPara* p = flow._Add();
      // The first half lacks marks: each of those start scans finds none
      // before it.
      if (i >= n / 2) p->Runs()->AddFootnote(note);
      p->AppendPlainText(u" note text");
      flow._Add()->AppendPlainText(u"second paragraph");
      note->SetFNotePara(p);
      note->CalcLimits();
    }
    ed.FootnotesList()->Reindex();
    state.PauseTiming();
    flow.EndUpdate();
    state.ResumeTiming();
  }
  state.counters["ns_per_note"] =
      benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoteLimits)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
