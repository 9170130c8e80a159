// Random edit sequences on a small document (paragraphs, a table, marks,
// file text, run copies, pictures, lines, text boxes, comments, combo boxes
// from a comma text): after every step each paragraph's positions follow
// its runs, its plain text is its runs' own, the marks of every bookmark are
// still in the document, and every text box's sub-document points at a box
// that is there (a box that goes takes its sub-document).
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
#include "model/zeqlogselection.h"
#include "model/zeqrevision.h"
#include "model/zeqvcl.h"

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
  for (int32_t i = 0; i < AEditor.TextBoxes()->Count(); ++i) {
    TZEQLogDocEditor* sub = AEditor.TextBoxes()->GetItems(i);
    // A box that went took its sub-document along.
    if (!sub->TextBox() || sub->TextBox()->Owner() != sub) std::abort();
  }
  (void)AEditor.Paras()->PlainText();
}

// Up to eight characters of text with tabs, breaks, quotes and commas.
std::u16string SomeText(TBytes& AIn) {
  static constexpr char16_t kChars[] = u"ab ,\"\t\r\n\x01x";
  std::u16string s;
  for (int n = AIn.Next() % 9; n > 0; --n) s += kChars[AIn.Next() % (sizeof(kChars) / sizeof(kChars[0]) - 1)];
  return s;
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
  const uint32_t pixels[4] = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF};
  const std::string png = zeq::EncodePng(pixels, 2, 2);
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
      switch (op % 32) {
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
        case 22: p->InsertFileText(a, SomeText(in)); break;
        case 23:
        case 24: {
          TZEQLogPara* q = PickPara(editor, in.Next());
          if (!q) break;
          const int32_t c = int32_t(in.Next() % uint32_t(q->EndOfParaPos() + 3)) - 1;
          if (op % 32 == 23) {
            p->Insert(a, *q, b, c);
          } else {
            TZEQLogSelection s;
            s.FirstPos().Assign(q, std::max(1, b));
            s.LastPos().Assign(q, std::max(1, c));
            if (op & 0x80) body.DeleteText(s);
            else p->Insert(a, s);
          }
          break;
        }
        case 25: {
          TZEQMemoryStream stream(png);
          if (op & 0x80) p->InsertPicture(stream, (op & 0x40) ? aptUnknown : aptJPG, a);
          else if (editor.Pictures()->Count() > 0) p->AppendPicture(editor.Pictures()->Items(0));
          break;
        }
        case 26:
          if (op & 0x80) p->_AppendHorizontalLine(agohatCentered, 2);
          else p->AppendHorizontalLine(agohatLeft, 1);
          break;
        case 27:
          if (editor.TextBoxes()->Count() >= 8) break;
          if (op & 0x80) p->InsertTextBox(a);
          else p->AppendTextBox();
          break;
        case 28: p->EndComment(p->AppendComment(u"ann", std::vector<std::u16string>{u"x", SomeText(in)})); break;
        case 29:
          if (op & 0x80) p->AppendFormFieldComboBox(u"c", SomeText(in), int32_t(op % 4) - 1);
          else p->InsertFormFieldComboBox(a, u"c", int32_t(op % 4) - 1, SomeText(in));
          break;
        case 30: p->AppendFormFieldCheckBox(u"k", op & 0x80); break;
        case 31: p->InsertFormFieldText(a, u"t", SomeText(in), 8); break;
      }
    } catch (const zeq::Exception&) {
      // An operation's own refusal ("Invalid char pos" and the like) is fine.
    }
    Check(editor);
  }
  return 0;
}
