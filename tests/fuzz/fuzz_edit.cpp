// Random edit sequences on a small document (paragraphs, a table, marks):
// after every step each paragraph's positions follow its runs, its plain
// text is its runs' own, and the marks of every bookmark are still in the
// document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqfields.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogpos.h"
#include "model/zeqrevision.h"

namespace {

struct TBytes {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  bool More() const { return At < Size; }
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
};

bool ParaOk(const TZEQLogPara& APara) {
  int32_t pos = 1;
  std::u16string plain;
  for (int32_t i = 0; i < APara.Count(); ++i) {
    const TZEQCharRun* r = APara.GetItems(i);
    if (r->Index() != i || r->StartPos() != pos || r->Parent() != APara.Runs()) return false;
    pos = r->EndPos();
    r->AppendPlainTextTo(plain);
  }
  return APara.PlainText() == plain;
}

void Check(TZEQLogDocEditor& AEditor) {
  std::vector<TZEQLogPara*> paras;
  AEditor.Paras()->ForEachPara([&](TZEQLogPara& p) {
    if (!ParaOk(p)) std::abort();
    paras.push_back(&p);
  });
  TZEQBookmarks* marks = AEditor.Bookmarks();
  for (int32_t i = 0; i < marks->Count(); ++i) {
    auto* sel = dynamic_cast<TZEQFieldSelectionImpl*>(marks->GetItems(i)->Selection());
    if (!sel || !sel->FirstRun()) continue;
    const TZEQLogPara* p = sel->FirstPara();
    if (!p || p->Runs()->IndexOf(sel->FirstRun()) < 0) std::abort();
    (void)marks->GetItems(i)->PlainText();
  }
  // Ranges of tracked changes still point at runs of their paragraphs.
  TZEQRevisionRanges* ranges = AEditor.Revisions()->Ranges();
  for (int32_t i = 0; i < ranges->Count(); ++i) {
    const TZEQRevisionRange* r = ranges->GetItems(i);
    for (const TZEQCharRun* run : {r->FirstRun(), r->LastRun()})
      if (run && run->Parent()->IndexOf(run) < 0) std::abort();
  }
  (void)AEditor.Paras()->PlainText();
}

// The n-th paragraph of the flow in reading order.
TZEQLogPara* PickPara(TZEQLogDocEditor& AEditor, uint8_t AByte) {
  std::vector<TZEQLogPara*> paras;
  AEditor.Paras()->ForEachPara([&](TZEQLogPara& p) { paras.push_back(&p); });
  return paras.empty() ? nullptr : paras[AByte % paras.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TZEQErrorManager errors;
  TZEQLogDocEditor editor(aldtMain, nullptr, &errors);
  TZEQLogParas& body = *editor.Paras();
  body.Clear();
  body.AppendPara(std::u16string_view(u"alpha beta"));
  TZEQTable* t = body.AddTable(2, 2);  // may go with the edits: only found again by walking
  t->GetCells(1, 1)->Paras()->GetParas(0)->SetPlainText(u"cell");
  body.AppendPara(std::u16string_view(u"gamma\tdelta"));
  TZEQCHPX bold(editor.MasterCHP());
  bold.SetBold(true);
  TZEQRevisionData del;
  del.RevType = artDelete;
  TZEQRevisionData ins;
  ins.RevType = artInsert;
  ins.Id = 3;
  TZEQRevision& revisions = *editor.Revisions();
  TBytes in{AData, ASize};
  int32_t names = 0;
  for (int step = 0; step < 64 && in.More(); ++step) {
    const uint8_t op = in.Next();
    TZEQLogPara* p = PickPara(editor, in.Next());
    if (!p) break;
    const int32_t eop = p->EndOfParaPos();
    const int32_t a = int32_t(in.Next() % uint32_t(eop + 3)) - 1;
    const int32_t b = int32_t(in.Next() % uint32_t(eop + 3)) - 1;
    try {
      switch (op % 22) {
        case 0: p->InsertText(u"xy", a); break;
        case 1: p->DeleteText(a, b, (op & 0x80) ? &del : nullptr); break;
        case 2: p->InsertTab(a); break;
        case 3: p->InsertBreak(acrbtLineBreak, a); break;
        case 4: p->FormatRange(&bold, a, b); break;
        case 5: p->InsertPlainText(a, u"pt"); break;
        case 6: p->InsertGraphic(std::make_unique<TZEQGraphicRectangle>(), a); break;
        case 7: p->InsertBookmark(a, b, u"b" + zeq::FormatInt(names++)); break;
        case 8: p->InsertFootnoteRef(a); break;
        case 9: body.SplitAtPos(TZEQLogPos(p, std::max(1, a))); break;
        case 10: {
          TZEQLogPara* q = PickPara(editor, in.Next());
          if (q) body.DeleteText(TZEQLogPos(p, std::max(1, a)), TZEQLogPos(q, std::max(1, b)));
          break;
        }
        case 11: {
          TZEQLogPara* q = PickPara(editor, in.Next());
          if (q) body.FormatRange(&bold, TZEQLogPos(p, std::max(1, a)), TZEQLogPos(q, std::max(1, b)));
          break;
        }
        case 12: p->Paras()->MergeNext(p->Paras()->IndexOf(p)); break;
        case 13: {
          TZEQLogPos pos(p, std::max(1, a));
          for (int k = 0; k < 4; ++k) {
            pos.MovePosNext();
            pos.MoveWordPrev();
            pos.MoveCellRight();
          }
          if (pos.Para() && !pos.Para()->Paras()) std::abort();
          break;
        }
        case 14: p->AppendFormFieldText(nullptr, u"f", 4, u""); break;
        case 15: p->InsertHyperlink(nullptr, u"http://x", u"link", a); break;
        case 16:
          for (int32_t i = 0; i < body.Count(); ++i)
            if (body.GetItems(i)->Type_() == alptTable && body.GetTables(i)->Count() > 0) {
              body.GetTables(i)->GetRows(0)->MergeCells(0, 1);
              break;
            }
          break;
        case 17: p->FormatWord(&bold, a); break;
        case 18: p->ApplyRevision(ins, a, b); break;
        case 19:
          if (revisions.BeginIterate(TZEQLogPos(p, std::max(1, a)), op & 0x80)) {
            if (op & 0x40) revisions.Accept();
            else revisions.Reject();
          }
          break;
        case 20:
          if (revisions.Invalid) revisions.Collect();
          if (TZEQRevisionRange* r = revisions.Ranges()->GetItems(b)) {
            if (op & 0x80) revisions.Accept(r);
            else revisions.Reject(r);
          }
          break;
        case 21:
          if ((op & 0xC0) == 0xC0) revisions.AcceptAll();
          else if ((op & 0xC0) == 0x80) revisions.RejectAll();
          else if (op & 0x40) revisions.IterateNext();
          else revisions.Collect();
          break;
      }
    } catch (const zeq::Exception&) {
      // An operation's own refusal ("Invalid char pos" and the like) is fine.
    }
    Check(editor);
  }
  return 0;
}
