// Random edits through a list of selections over a small document
// (paragraphs, a table, a bookmark across paragraphs), with copies of a
// selection's runs, list making, levels and removal, and deletions: after
// every step each position of every selection names a paragraph that is
// still in the document, and every paragraph's positions follow its runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqfields.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogselection.h"
#include "model/zeqrevision.h"

namespace {

struct TBytes {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  bool More() const { return At < Size; }
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
};

std::vector<TZEQLogPara*> Paras(TZEQLogDocEditor& AEditor) {
  std::vector<TZEQLogPara*> paras;
  AEditor.Paras()->ForEachPara([&](TZEQLogPara& p) { paras.push_back(&p); });
  return paras;
}

void Check(TZEQLogDocEditor& AEditor, const TZEQLogSelections& AList) {
  std::unordered_set<const TZEQLogPara*> live;
  for (TZEQLogPara* p : Paras(AEditor)) {
    live.insert(p);
    int32_t pos = 1;
    for (int32_t i = 0; i < p->Count(); ++i) {
      const TZEQCharRun* r = p->GetItems(i);
      if (r->Index() != i || r->StartPos() != pos || r->Parent() != p->Runs()) std::abort();
      pos = r->EndPos();
    }
  }
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TZEQLogSelection& s = *AList.GetItems(i);
    for (const TZEQLogPos* pos : {&s.FirstPos(), &s.LastPos()})
      if (pos->Para() && !live.count(pos->Para())) std::abort();
    (void)s.PlainText();
  }
  TZEQBookmarks* marks = AEditor.Bookmarks();
  for (int32_t i = 0; i < marks->Count(); ++i) (void)marks->GetItems(i)->PlainText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TZEQErrorManager errors;
  TZEQLogDocEditor editor(aldtMain, nullptr, &errors);
  TZEQLogParas& body = *editor.Paras();
  body.Clear();
  TZEQLogPara* first = body.AppendPara(std::u16string_view(u"alpha beta"));
  TZEQBookmark* span = first->InsertBookmark(3, u"span");  // found again by name: edits may free it
  TZEQTable* t = body.AddTable(2, 2);
  t->GetCells(1, 1)->Paras()->GetParas(0)->SetPlainText(u"cell");
  body.AppendPara(std::u16string_view(u"gamma\tdelta"))->EndBookmark(span, 4);
  body.AppendPara(std::u16string_view(u"epsilon"));
  TZEQCHPX bold(editor.MasterCHP());
  bold.SetBold(true);
  TZEQRevisionData del;
  del.RevType = artDelete;
  TZEQLogSelections list;
  TBytes in{AData, ASize};
  int32_t names = 0;
  for (int step = 0; step < 48 && in.More(); ++step) {
    const uint8_t op = in.Next();
    std::vector<TZEQLogPara*> paras = Paras(editor);
    if (paras.empty()) break;
    TZEQLogPara* p = paras[in.Next() % paras.size()];
    TZEQLogPara* q = paras[in.Next() % paras.size()];
    const int32_t a = int32_t(in.Next() % uint32_t(p->EndOfParaPos() + 2)) + 1;
    const int32_t b = int32_t(in.Next() % uint32_t(q->EndOfParaPos() + 2)) + 1;
    TZEQLogSelection* s = list.Count() > 0 ? list.GetItems(in.Next() % uint32_t(list.Count())) : nullptr;
    try {
      switch (op % 15) {
        case 0:
        case 1: list.Add(p, a, q, b); break;
        case 2: if (s) s->SetPlainText((op & 0x80) ? u"" : u"xyz"); break;
        case 3: if (s) s->Delete((op & 0x80) ? &del : nullptr); break;
        case 4: if (s) s->SplitParas(); break;
        case 5: if (s) s->Format(&bold); break;
        case 6: if (s) s->MakeBookmark(u"b" + zeq::FormatInt(names++)); break;
        case 7: if (s) s->MergeCells(); break;
        case 8:
          // An edit outside the list: its selections are not kept across it.
          if (TZEQBookmark* b = editor.Bookmarks()->Find(u"span")) b->SetPlainText((op & 0x80) ? u"" : u"new");
          list.Clear();
          break;
        case 9: if (s) s->MoveWordNext(); break;
        case 10: list.SetPlainText(u"all"); break;
        case 11: if (s) s->IterateCharRuns([](TZEQCharRun*, bool& AContinue) { AContinue = true; }); break;
        case 12:
          if (!s) break;
          if ((op & 0xC0) == 0xC0) s->MakeBullet(TZEQBulletListStyle(op % 7));
          else if (op & 0x80) s->MakeNumbering(TZEQNumberingStyleType(op % 9));
          else if (op & 0x40) s->MakeMultilevelList(TZEQMultilevelListStyle(op & 1), int32_t(op % 10) - 1);
          else if (op % 4 == 1) s->IncMultilevelListLevel();
          else if (op % 4 == 2) s->DecMultilevelListLevel();
          else if (op % 4 == 3) s->ChangeMultilevelListLevel(a % 10 - 1);
          else s->RemoveBulletNumbering();
          break;
        case 13: if (s) p->Insert(a, *s); break;
        case 14:
          // The list's own deletion keeps no selection current.
          if (s) body.DeleteText(*s, (op & 0x80) ? &del : nullptr);
          list.Clear();
          break;
      }
    } catch (const zeq::Exception&) {
      // Table items where a paragraph is needed raise, as do negative list
      // levels; the model stays whole.
    }
    Check(editor, list);
  }
  list.Delete(nullptr);
  Check(editor, list);
  return 0;
}
