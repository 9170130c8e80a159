// A paragraph's floating graphics on every copy path: the graphics come
// along, and each text box gets a sub-document of the copy's main editor
// holding its source box's text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

// A line and a rectangle whose text box holds ABoxText (a sub-document of
// AMain, as a reader makes it) float in APara; gives the box's document.
TZEQLogDocEditor* AddFloating(TZEQLogDocEditor& AMain, TZEQLogPara& APara, std::u16string_view ABoxText) {
  APara.AddGraphic(std::make_unique<TZEQGraphicLine>());
  auto rect = std::make_unique<TZEQGraphicRectangle>();
  TZEQGrTextBox* box = rect->AddTextBox();
  APara.AddGraphic(std::move(rect));
  TZEQLogDocEditor* doc = AMain.AddTextBox(&APara, box);
  doc->Paras()->_Add()->AppendPlainText(ABoxText);
  return doc;
}

TZEQLogPara* AddPara(TZEQLogParas& AParas, std::u16string_view AText) {
  TZEQLogPara* p = AParas._Add();
  p->AppendPlainText(AText);
  return p;
}

// ACopy holds two graphics of its own, the second's box in a sub-document
// of AMain (not ASource's) anchored at ACopy and holding ABoxText.
void ExpectCopied(const TZEQLogPara* ACopy, const TZEQLogDocEditor* ASource, const TZEQLogDocEditor& AMain,
                  std::u16string_view ABoxText) {
  ASSERT_NE(ACopy, nullptr);
  ASSERT_NE(ACopy->Graphics(), nullptr);
  ASSERT_EQ(ACopy->Graphics()->Count(), 2);
  EXPECT_EQ(ACopy->Graphics()->Items(0)->Owner(), ACopy);
  EXPECT_EQ(ACopy->Graphics()->Items(1)->Owner(), ACopy);
  auto* rect = dynamic_cast<TZEQGraphicRotate*>(ACopy->Graphics()->Items(1));
  ASSERT_TRUE(rect && rect->TextBox());
  auto* doc = static_cast<TZEQLogDocEditor*>(rect->TextBox()->Owner());
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(doc, ASource);
  EXPECT_EQ(doc->Parent(), &AMain);
  EXPECT_EQ(doc->OwnerPara(), ACopy);
  EXPECT_EQ(doc->TextBox(), rect->TextBox());
  EXPECT_EQ(doc->Paras()->PlainText(), ABoxText);
}

TEST(CopyGraphics, EveryCopyPathKeepsGraphicsAndBoxText) {
  struct TCase {
    const char* Name;
    // Copies a paragraph with floating graphics from S to D; gives the copy
    // and the source box's document.
    std::function<TZEQLogPara*(TDoc& S, TDoc& D, TZEQLogDocEditor*& ASource)> Copy;
    bool SameDoc;  // the copy's main editor is the source's
  };
  const TCase cases[] = {
      {"Clone",
       [](TDoc& S, TDoc&, TZEQLogDocEditor*& src) {
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"a");
         src = AddFloating(S.Ed, *p, u"box");
         p->Clone(S.Ed.Paras());
         return S.Ed.Paras()->GetParas(1);
       },
       true},
      {"list Assign",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src) {
         src = AddFloating(S.Ed, *AddPara(*S.Ed.Paras(), u"a"), u"box");
         D.Ed.Paras()->Assign(*S.Ed.Paras(), true);
         return D.Ed.Paras()->GetParas(0);
       },
       false},
      {"list Append",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src) {
         src = AddFloating(S.Ed, *AddPara(*S.Ed.Paras(), u"a"), u"box");
         AddPara(*D.Ed.Paras(), u"before");
         D.Ed.Paras()->Append(*S.Ed.Paras());
         return D.Ed.Paras()->GetParas(1);
       },
       false},
      {"headers",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src) {
         TZEQLogPara* h = S.Ed.Headers()->AddDefault()->Paras()->GetParas(0);
         src = AddFloating(S.Ed, *h, u"box");
         D.Ed.Headers()->Assign(*S.Ed.Headers());
         return D.Ed.Headers()->Default_()->Paras()->GetParas(0);
       },
       false},
      {"table and cell",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src) {
         TZEQTable* t = S.Ed.Paras()->AddTable(1, 1);
         src = AddFloating(S.Ed, *t->GetCells(0, 0)->Paras()->GetParas(0), u"box");
         D.Ed.Paras()->AddTable()->Assign(*t, true);
         return D.Ed.Paras()->GetTables(0)->GetCells(0, 0)->Paras()->GetParas(0);
       },
       false},
      {"text box with a source",
       [](TDoc& S, TDoc&, TZEQLogDocEditor*& src) {
         // The outer box's paragraph holds the graphics; its copy holds copies.
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"a");
         auto outer = std::make_unique<TZEQGraphicRectangle>();
         TZEQGrTextBox* box = outer->AddTextBox();
         p->AddGraphic(std::move(outer));
         TZEQLogDocEditor* outerDoc = S.Ed.AddTextBox(p, box);
         src = AddFloating(S.Ed, *AddPara(*outerDoc->Paras(), u"outer"), u"box");
         auto again = std::make_unique<TZEQGraphicRectangle>();
         TZEQGrTextBox* copyBox = again->AddTextBox();
         p->AddGraphic(std::move(again));
         TZEQLogDocEditor* copy = S.Ed.CreateTextBoxDoc(p, copyBox, box);
         return copy->Paras()->GetParas(0);
       },
       true},
      {"paste",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src) {
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"a");
         src = AddFloating(S.Ed, *p, u"box");
         p->SetPilcrow(true);
         TZEQLogPara* target = AddPara(*D.Ed.Paras(), u"xy");
         D.Ed.Paras()->Insert(TZEQLogPos(target, 2), *S.Ed.Paras());
         return D.Ed.Paras()->GetParas(0);
       },
       false},
      {"CopyContent",
       [](TDoc& S, TDoc& D, TZEQLogDocEditor*& src) {
         TZEQLogPara* p = AddPara(*S.Ed.Paras(), u"abc");
         src = AddFloating(S.Ed, *p, u"box");
         TZEQLogSelection s;
         s.FirstPos().Assign(p, 1);
         s.LastPos().Assign(p, 3);
         EXPECT_TRUE(s.CopyContent(D.Ed.Paras()));
         return D.Ed.Paras()->GetParas(0);
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc s, d;
    TZEQLogDocEditor* source = nullptr;
    TZEQLogPara* copy = c.Copy(s, d, source);
    ExpectCopied(copy, source, c.SameDoc ? s.Ed : d.Ed, u"box");
    // The source keeps its own.
    ASSERT_NE(source->OwnerPara()->Graphics(), nullptr);
    EXPECT_EQ(source->OwnerPara()->Graphics()->Count(), 2);
    EXPECT_EQ(source->Paras()->PlainText(), u"box");
  }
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
