// A paragraph's floating graphics and its graphic runs' boxes on every copy
// path: the graphics come along, and each text box gets a sub-document of
// the copy's main editor holding its source box's text; a box that goes
// takes its sub-document with it; a join keeps both paragraphs' boxes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogpos.h"
#include "model/zeqlogselection.h"

namespace {

struct TDoc {
  TZEQErrorManager Errors;
  TZEQLogDocEditor Ed{aldtMain, nullptr, &Errors};
  TDoc() { Ed.Paras()->Clear(); }
};

// A rectangle whose text box holds ABoxText in a sub-document of AMain (as
// a reader makes it): floating in APara after a line, or in a graphic run at
// its end (as InsertTextBox and the .doc reader place one). Gives the box's
// document.
TZEQLogDocEditor* AddBox(TZEQLogDocEditor& AMain, TZEQLogPara& APara, std::u16string_view ABoxText, bool AInRun) {
  auto rect = std::make_unique<TZEQGraphicRectangle>();
  TZEQGrTextBox* box = rect->AddTextBox();
  if (AInRun) {
    APara.AppendGraphic(std::move(rect));
  } else {
    APara.AddGraphic(std::make_unique<TZEQGraphicLine>());
    APara.AddGraphic(std::move(rect));
  }
  TZEQLogDocEditor* doc = AMain.AddTextBox(&APara, box);
  doc->Paras()->_Add()->AppendPlainText(ABoxText);
  return doc;
}
TZEQLogDocEditor* AddFloating(TZEQLogDocEditor& AMain, TZEQLogPara& APara, std::u16string_view ABoxText) {
  return AddBox(AMain, APara, ABoxText, false);
}
TZEQLogDocEditor* AddInRun(TZEQLogDocEditor& AMain, TZEQLogPara& APara, std::u16string_view ABoxText) {
  return AddBox(AMain, APara, ABoxText, true);
}

using TAddBox = TZEQLogDocEditor* (*)(TZEQLogDocEditor&, TZEQLogPara&, std::u16string_view);
struct TKind {
  const char* Name;
  TAddBox Add;
  bool InRun;
};
const TKind kKinds[] = {{"floating", AddFloating, false}, {"in a run", AddInRun, true}};

// The box APara holds: the second floating graphic's, or the first graphic run's.
const TZEQGrTextBox* BoxOf(const TZEQLogPara* APara, bool AInRun) {
  if (!AInRun) {
    if (!APara->Graphics() || APara->Graphics()->Count() < 2) return nullptr;
    auto* rect = dynamic_cast<TZEQGraphicRotate*>(APara->Graphics()->Items(1));
    return rect ? rect->TextBox() : nullptr;
  }
  for (int32_t i = 0; i < APara->Count(); ++i)
    if (auto* g = dynamic_cast<const TZEQCharRunGraphic*>(APara->GetItems(i)))
      if (auto* rect = dynamic_cast<TZEQGraphicRotate*>(g->Graphic())) return rect->TextBox();
  return nullptr;
}

// Every sub-document of AMain has its box, held by its owner paragraph in a
// flow of AMain (in its graphics or its runs); no box in the flows is
// without one.
void ExpectBoxesSound(const TZEQLogDocEditor& AMain) {
  std::vector<const TZEQLogPara*> paras;
  auto collect = [&paras](const TZEQLogDocEditor* ADoc) {
    if (ADoc) ADoc->Paras()->ForEachPara([&paras](TZEQLogPara& p) { paras.push_back(&p); });
  };
  collect(&AMain);
  for (const TZEQHeadersFooters* set : {AMain.Headers(), AMain.Footers()}) {
    collect(set->Default_());
    collect(set->First());
    collect(set->Even());
  }
  for (int32_t i = 0; i < AMain.TextBoxes()->Count(); ++i) collect(AMain.TextBoxes()->GetItems(i));
  int32_t boxes = 0;
  for (const TZEQLogPara* p : paras) {
    auto count = [&](const TZEQGraphicObj* g) {
      auto* rect = dynamic_cast<const TZEQGraphicRotate*>(g);
      if (!rect || !rect->TextBox()) return;
      ++boxes;
      auto* doc = static_cast<const TZEQLogDocEditor*>(rect->TextBox()->Owner());
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(doc->TextBox(), rect->TextBox());
      EXPECT_EQ(doc->OwnerPara(), p);
    };
    if (p->Graphics())
      for (int32_t i = 0; i < p->Graphics()->Count(); ++i) count(p->Graphics()->Items(i));
    for (int32_t i = 0; i < p->Count(); ++i)
      if (auto* g = dynamic_cast<const TZEQCharRunGraphic*>(p->GetItems(i))) count(g->Graphic());
  }
  EXPECT_EQ(AMain.TextBoxes()->Count(), boxes);
  for (int32_t i = 0; i < AMain.TextBoxes()->Count(); ++i) EXPECT_NE(AMain.TextBoxes()->GetItems(i)->TextBox(), nullptr);
}

TZEQLogPara* AddPara(TZEQLogParas& AParas, std::u16string_view AText) {
  TZEQLogPara* p = AParas._Add();
  p->AppendPlainText(AText);
  return p;
}

// ACopy holds its box (two floating graphics of its own, or a graphic run)
// in a sub-document of AMain (not ASource's) anchored at ACopy and holding
// ABoxText.
void ExpectCopied(const TZEQLogPara* ACopy, const TZEQLogDocEditor* ASource, const TZEQLogDocEditor& AMain,
                  std::u16string_view ABoxText, bool AInRun = false) {
  ASSERT_NE(ACopy, nullptr);
  if (!AInRun) {
    ASSERT_NE(ACopy->Graphics(), nullptr);
    ASSERT_EQ(ACopy->Graphics()->Count(), 2);
    EXPECT_EQ(ACopy->Graphics()->Items(0)->Owner(), ACopy);
    EXPECT_EQ(ACopy->Graphics()->Items(1)->Owner(), ACopy);
  }
  const TZEQGrTextBox* box = BoxOf(ACopy, AInRun);
  ASSERT_NE(box, nullptr);
  auto* doc = static_cast<TZEQLogDocEditor*>(box->Owner());
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(doc, ASource);
  EXPECT_EQ(doc->Parent(), &AMain);
  EXPECT_EQ(doc->OwnerPara(), ACopy);
  EXPECT_EQ(doc->TextBox(), box);
  EXPECT_EQ(doc->Paras()->PlainText(), ABoxText);
}

TEST(CopyGraphics, EveryCopyPathKeepsGraphicsAndBoxText) {
  struct TCase {
    const char* Name;
    // Copies a paragraph with floating graphics from S to D; gives the copy
    // and the source box's document.
    std::function<TZEQLogPara*(TDoc& S, TDoc& D, TZEQLogDocEditor*& ASource, TAddBox AAdd)> Copy;
    bool SameDoc;  // the copy's main editor is the source's
  };
  const TCase cases[] = {
      {"Clone",
       [](TDoc& S, TDoc&, TZEQLogDocEditor*& src, TAddBox add) {
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"a");
         src = add(S.Ed, *p, u"box");
         p->Clone(S.Ed.Paras());
         return S.Ed.Paras()->GetParas(1);
       },
       true},
      {"list Assign",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src, TAddBox add) {
         src = add(S.Ed, *AddPara(*S.Ed.Paras(), u"a"), u"box");
         D.Ed.Paras()->Assign(*S.Ed.Paras(), true);
         return D.Ed.Paras()->GetParas(0);
       },
       false},
      {"list Append",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src, TAddBox add) {
         src = add(S.Ed, *AddPara(*S.Ed.Paras(), u"a"), u"box");
         AddPara(*D.Ed.Paras(), u"before");
         D.Ed.Paras()->Append(*S.Ed.Paras());
         return D.Ed.Paras()->GetParas(1);
       },
       false},
      {"headers",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src, TAddBox add) {
         TZEQLogPara* h = S.Ed.Headers()->AddDefault()->Paras()->GetParas(0);
         src = add(S.Ed, *h, u"box");
         D.Ed.Headers()->Assign(*S.Ed.Headers());
         return D.Ed.Headers()->Default_()->Paras()->GetParas(0);
       },
       false},
      {"table and cell",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src, TAddBox add) {
         TZEQTable* t = S.Ed.Paras()->AddTable(1, 1);
         src = add(S.Ed, *t->GetCells(0, 0)->Paras()->GetParas(0), u"box");
         D.Ed.Paras()->AddTable()->Assign(*t, true);
         return D.Ed.Paras()->GetTables(0)->GetCells(0, 0)->Paras()->GetParas(0);
       },
       false},
      {"text box with a source",
       [](TDoc& S, TDoc&, TZEQLogDocEditor*& src, TAddBox add) {
         // The outer box's paragraph holds the graphics; its copy holds copies.
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"a");
         auto outer = std::make_unique<TZEQGraphicRectangle>();
         TZEQGrTextBox* box = outer->AddTextBox();
         p->AddGraphic(std::move(outer));
         TZEQLogDocEditor* outerDoc = S.Ed.AddTextBox(p, box);
         src = add(S.Ed, *AddPara(*outerDoc->Paras(), u"outer"), u"box");
         auto again = std::make_unique<TZEQGraphicRectangle>();
         TZEQGrTextBox* copyBox = again->AddTextBox();
         p->AddGraphic(std::move(again));
         TZEQLogDocEditor* copy = S.Ed.CreateTextBoxDoc(p, copyBox, box);
         return copy->Paras()->GetParas(0);
       },
       true},
      {"paste",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src, TAddBox add) {
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"a");
         src = add(S.Ed, *p, u"box");
         p->SetPilcrow(true);
         TZEQLogPara* target = AddPara(*D.Ed.Paras(), u"xy");
         D.Ed.Paras()->Insert(TZEQLogPos(target, 2), *S.Ed.Paras());
         return D.Ed.Paras()->GetParas(0);
       },
       false},
      {"CopyContent",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src, TAddBox add) {
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"abc");
         src = add(S.Ed, *p, u"box");
         TZEQLogSelection s;
         s.FirstPos().Assign(p, 1);
         s.LastPos().Assign(p, p->EndOfParaPos());
         EXPECT_TRUE(s.CopyContent(D.Ed.Paras()));
         return D.Ed.Paras()->GetParas(0);
       },
       false},
  };
  for (const TKind& kind : kKinds)
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + kind.Name);
      TDoc s, d;
      TZEQLogDocEditor* source = nullptr;
      TZEQLogPara* copy = c.Copy(s, d, source, kind.Add);
      ExpectCopied(copy, source, c.SameDoc ? s.Ed : d.Ed, u"box", kind.InRun);
      // The source keeps its own.
      EXPECT_EQ(BoxOf(source->OwnerPara(), kind.InRun), source->TextBox());
      EXPECT_EQ(source->Paras()->PlainText(), u"box");
      ExpectBoxesSound(s.Ed);
      ExpectBoxesSound(d.Ed);
    }
}

// What CopyContent copies pastes with its graphics and boxes' text, the
// last pasted paragraph's too, after those the target holds already.
TEST(CopyGraphics, PasteOfCopiedContent) {
  struct TCase {
    const char* Name;
    bool Across;  // from "rst" into "sec", else inside "rst"
  };
  const TCase cases[] = {{"across two paragraphs", true}, {"inside one paragraph", false}};
  for (const TKind& kind : kKinds)
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + kind.Name);
      TDoc s, clip, d;
      TZEQLogPara* rst = AddPara(*s.Ed.Paras(), u"rst");
      TZEQLogPara* sec = AddPara(*s.Ed.Paras(), u"sec");
      kind.Add(s.Ed, *rst, u"box1");
      kind.Add(s.Ed, *sec, u"box2");
      // A last character after the box, left out with the mark.
      rst->AppendPlainText(u".");
      sec->AppendPlainText(u".");
      TZEQLogSelection sel;
      sel.FirstPos().Assign(rst, 1);
      TZEQLogPara* last = c.Across ? sec : rst;
      sel.LastPos().Assign(last, last->EndOfParaPos() - 1);
      ASSERT_TRUE(sel.CopyContent(clip.Ed.Paras()));
      // The target holds a box of its own, which stays.
      TZEQLogPara* target = AddPara(*d.Ed.Paras(), u"xy");
      AddFloating(d.Ed, *target, u"own");
      d.Ed.Paras()->Insert(TZEQLogPos(target, 2), *clip.Ed.Paras());

      TZEQLogParas& body = *d.Ed.Paras();
      ASSERT_EQ(body.Count(), c.Across ? 2 : 1);
      TZEQLogPara* first = body.GetParas(0);
      const TZEQLogPara* second = c.Across ? body.GetParas(1) : first;
      ASSERT_NE(first->Graphics(), nullptr);
      EXPECT_EQ(first->Graphics()->Count(), kind.InRun ? 2 : 4);
      auto* own = dynamic_cast<TZEQGraphicRotate*>(first->Graphics()->Items(1));
      ASSERT_TRUE(own && own->TextBox() && own->TextBox()->Owner());
      EXPECT_EQ(static_cast<TZEQLogDocEditor*>(own->TextBox()->Owner())->Paras()->PlainText(), u"own");
      // The pasted box of the first paragraph: its run's, or after its own graphics.
      auto* pasted = dynamic_cast<TZEQGraphicRotate*>(first->Graphics()->Items(first->Graphics()->Count() - 1));
      const TZEQGrTextBox* box1 = kind.InRun ? BoxOf(first, true) : pasted ? pasted->TextBox() : nullptr;
      ASSERT_TRUE(box1 && box1->Owner());
      EXPECT_EQ(static_cast<TZEQLogDocEditor*>(box1->Owner())->Paras()->PlainText(), u"box1");
      if (c.Across) ExpectCopied(second, nullptr, d.Ed, u"box2", kind.InRun);
      EXPECT_EQ(d.Ed.TextBoxes()->Count(), c.Across ? 3 : 2);
      const std::u16string text = d.Ed.PlainText();
      EXPECT_NE(text.find(u"box1"), std::u16string::npos) << zeq::ToUtf8(text);
      EXPECT_EQ(text.find(u"box2") != std::u16string::npos, c.Across) << zeq::ToUtf8(text);
      ExpectBoxesSound(d.Ed);
      ExpectBoxesSound(clip.Ed);
    }
}

// A box that goes takes its sub-document along: a paragraph assigned again,
// a graphic run deleted, a paragraph deleted. A copy whose source is text
// of a box its target frees still copies that text.
TEST(CopyGraphics, BoxesGoWithTheirGraphics) {
  for (const TKind& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    TDoc s;
    TZEQLogPara* p = AddPara(*s.Ed.Paras(), u"a");
    kind.Add(s.Ed, *p, u"box");
    TZEQLogPara* q = AddPara(*s.Ed.Paras(), u"b");
    q->Assign(*p, true);
    q->Assign(*p, true);
    EXPECT_EQ(s.Ed.TextBoxes()->Count(), 2);
    ExpectCopied(q, nullptr, s.Ed, u"box", kind.InRun);
    ExpectBoxesSound(s.Ed);

    // Deleting q's text takes a run's box; deleting q takes a floating one.
    q->DeleteText(1, q->EndOfParaPos(), nullptr);
    EXPECT_EQ(s.Ed.TextBoxes()->Count(), kind.InRun ? 1 : 2);
    s.Ed.Paras()->Delete(q->Index());
    EXPECT_EQ(s.Ed.TextBoxes()->Count(), 1);
    ExpectBoxesSound(s.Ed);

    // p's box holds a paragraph with a box of its own; p takes that
    // paragraph's copy, freeing the box it is read from.
    TZEQLogDocEditor* outer = static_cast<TZEQLogDocEditor*>(BoxOf(p, kind.InRun)->Owner());
    TZEQLogPara* inner = outer->Paras()->GetParas(0);
    kind.Add(s.Ed, *inner, u"deep");
    p->Assign(*inner, true);
    EXPECT_EQ(p->PlainText().substr(0, 3), u"box");
    ExpectCopied(p, nullptr, s.Ed, u"deep", kind.InRun);
    EXPECT_EQ(s.Ed.TextBoxes()->Count(), 1);
    ExpectBoxesSound(s.Ed);

    // The same for a whole flow, and a table's cell.
    outer = static_cast<TZEQLogDocEditor*>(BoxOf(p, kind.InRun)->Owner());
    kind.Add(s.Ed, *outer->Paras()->GetParas(0), u"deeper");
    s.Ed.Paras()->Assign(*outer->Paras(), true);
    ASSERT_EQ(s.Ed.Paras()->Count(), 1);
    ExpectCopied(s.Ed.Paras()->GetParas(0), nullptr, s.Ed, u"deeper", kind.InRun);
    ExpectBoxesSound(s.Ed);
    TZEQTable* t = s.Ed.Paras()->AddTable(1, 1);
    TZEQLogPara* cell = t->GetCells(0, 0)->Paras()->GetParas(0);
    kind.Add(s.Ed, *cell, u"in cell");
    TZEQLogDocEditor* cellBox = static_cast<TZEQLogDocEditor*>(BoxOf(cell, kind.InRun)->Owner());
    TZEQTable* nested = cellBox->Paras()->AddTable(1, 1);
    nested->GetCells(0, 0)->Paras()->GetParas(0)->AppendPlainText(u"nested");
    t->Assign(*nested, true);
    EXPECT_EQ(t->GetCells(0, 0)->Paras()->PlainText(), u"nested");
    ExpectBoxesSound(s.Ed);
    s.Ed.Clear();
    EXPECT_EQ(s.Ed.TextBoxes()->Count(), 0);
  }
}

// Two paragraphs joined keep both paragraphs' boxes: the second's floating
// graphics follow the first's, and its boxes (floating or in runs) keep their
// sub-documents, anchored at the joined paragraph. A paragraph the range
// covers whole goes with its boxes. Split again, the runs' boxes are
// anchored where their runs went.
TEST(CopyGraphics, JoinedParagraphsKeepTheirBoxes) {
  // Each paragraph: a word, its box (floating, or a graphic run after the
  // word), "!".
  struct TCase {
    const char* Name;
    bool Middle;  // a paragraph "mid" between the two
    std::function<void(TZEQLogParas& AList, TZEQLogPara* AOne, TZEQLogPara* ATwo)> Join;
    std::u16string_view Text;  // the joined paragraph's own text
  };
  const TCase cases[] = {
      {"MergeNext", false, [](TZEQLogParas& l, TZEQLogPara*, TZEQLogPara*) { l.MergeNext(0); }, u"one!two!"},
      {"delete of the mark alone", false,
       [](TZEQLogParas& l, TZEQLogPara* one, TZEQLogPara* two) {
         l.DeleteText(TZEQLogPos(one, one->EndOfParaPos()), TZEQLogPos(two, 1));
       },
       u"one!two!"},
      {"delete across one mark", false,
       [](TZEQLogParas& l, TZEQLogPara* one, TZEQLogPara* two) {
         l.DeleteText(TZEQLogPos(one, one->EndOfParaPos() - 1), TZEQLogPos(two, 2));
       },
       u"onewo!"},
      {"delete across several marks", true,
       [](TZEQLogParas& l, TZEQLogPara* one, TZEQLogPara* two) {
         l.DeleteText(TZEQLogPos(one, one->EndOfParaPos() - 1), TZEQLogPos(two, 2));
       },
       u"onewo!"},
      {"selection of the mark (delete at the end, backspace at the start)", false,
       [](TZEQLogParas&, TZEQLogPara* one, TZEQLogPara*) {
         TZEQLogSelection sel;
         sel.FirstPos().Assign(one, one->EndOfParaPos());
         sel.LastPos().Assign(one, one->EndOfParaPos() + 1);
         sel.Delete();
       },
       u"one!two!"},
  };
  // A case's fatal failure ends that case alone.
  auto check = [](const TKind& kind, const TCase& c) {
    TDoc s;
    TZEQLogParas& body = *s.Ed.Paras();
    auto add = [&](std::u16string_view AWord, std::u16string_view ABoxText) {
      TZEQLogPara* p = AddPara(body, AWord);
      TZEQLogDocEditor* doc = kind.Add(s.Ed, *p, ABoxText);
      p->AppendPlainText(u"!");
      return std::pair(p, doc);
    };
    auto [one, box1] = add(u"one", u"box1");
    if (c.Middle) add(u"mid", u"gone");
    auto [two, box2] = add(u"two", u"box2");
    c.Join(body, one, two);

    ASSERT_EQ(body.Count(), 1);
    TZEQLogPara* joined = body.GetParas(0);
    EXPECT_EQ(joined->PlainText(), c.Text);
    EXPECT_EQ(body.PlainText(), std::u16string(c.Text) + u"\r\nbox1\r\nbox2");
    EXPECT_EQ(joined->Graphics() ? joined->Graphics()->Count() : 0, kind.InRun ? 0 : 4);
    // The boxes' own sub-documents, moved, not copies.
    ASSERT_EQ(s.Ed.TextBoxes()->Count(), 2);
    EXPECT_EQ(s.Ed.TextBoxes()->GetItems(0), box1);
    EXPECT_EQ(s.Ed.TextBoxes()->GetItems(1), box2);
    EXPECT_EQ(box2->OwnerPara(), joined);
    ExpectBoxesSound(s.Ed);

    body.SplitAtPos(TZEQLogPos(joined, 2));
    ASSERT_EQ(body.Count(), 2);
    EXPECT_EQ(box2->OwnerPara(), body.GetParas(kind.InRun ? 1 : 0));
    ExpectBoxesSound(s.Ed);
  };
  for (const TKind& kind : kKinds)
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + kind.Name);
      check(kind, c);
    }
}

// A box AppendTextBox places copies with its text, as a program using the
// editor sees it: the copy reads as the source does.
TEST(CopyGraphics, AppendedTextBoxCopiesWithItsText) {
  TDoc s, d, clip;
  TZEQLogPara* p = AddPara(*s.Ed.Paras(), u"anchor");
  TZEQGraphicShape* shape = p->AppendTextBox();
  static_cast<TZEQLogDocEditor*>(shape->TextBox()->Owner())->Paras()->GetParas(0)->AppendPlainText(u"inline box");
  const std::u16string text = s.Ed.PlainText();
  EXPECT_EQ(text.substr(0, 18), u"anchor\r\ninline box");
  d.Ed.Paras()->Assign(*s.Ed.Paras(), true);
  EXPECT_EQ(d.Ed.PlainText(), text);
  TZEQLogSelection sel;
  sel.FirstPos().Assign(p, 1);
  sel.LastPos().Assign(p, p->EndOfParaPos());
  ASSERT_TRUE(sel.CopyContent(clip.Ed.Paras()));
  EXPECT_EQ(clip.Ed.PlainText().substr(0, 18), text.substr(0, 18));
  ExpectBoxesSound(d.Ed);
  ExpectBoxesSound(clip.Ed);
}

// Without its text a copy gets boxes of its own, empty; a list with no
// owner holds no graphics to copy into.
TEST(CopyGraphics, WithoutTextAndWithoutAnOwner) {
  TDoc s;
  TZEQLogPara* p = AddPara(*s.Ed.Paras(), u"a");
  TZEQLogDocEditor* src = AddFloating(s.Ed, *p, u"box");
  TZEQLogPara* q = s.Ed.Paras()->_Add();
  q->Assign(*p, false);
  ExpectCopied(q, src, s.Ed, u"");
  EXPECT_EQ(q->PlainText(), u"");
  EXPECT_EQ(s.Ed.Paras()->PlainText(), u"a\r\nbox\r\n\r\n");

  TZEQLogParas loose(nullptr, s.Ed.ParaManager());
  TZEQLogPara* l = loose._Add();
  l->Assign(*p, true);
  EXPECT_EQ(l->PlainText(), u"a");
  EXPECT_EQ(l->Graphics(), nullptr);
}

// A box copied inside a box being copied, down to the cap: deeper boxes
// come without their text, and nothing recurses without end.
TEST(CopyGraphics, BoxesInBoxesStopAtTheCap) {
  TDoc s, d;
  TZEQLogPara* p = AddPara(*s.Ed.Paras(), u"0");
  for (uint32_t level = 1; level <= zeq::Limits::MaxTextBoxDepth + 2; ++level) {
    TZEQLogDocEditor* doc = AddFloating(s.Ed, *p, u"");
    p = doc->Paras()->GetParas(0);
    p->AppendPlainText(zeq::FromUtf8(std::to_string(level)));
  }
  d.Ed.Paras()->Assign(*s.Ed.Paras(), true);
  const std::u16string copied = d.Ed.PlainText();
  EXPECT_EQ(copied.substr(0, 7), u"0\r\n1\r\n2");
  EXPECT_LE(d.Ed.TextBoxes()->Count(), s.Ed.TextBoxes()->Count());
  EXPECT_GT(d.Ed.TextBoxes()->Count(), int32_t(zeq::Limits::MaxTextBoxDepth) - 1);
}

}  // namespace
