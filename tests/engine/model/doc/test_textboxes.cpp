// Text boxes in the plain text: after the paragraph that anchors them, in
// anchor order, boxes in boxes down to the cap.
#include <gtest/gtest.h>

#include <string>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqlogeditor.h"

namespace {

class TextBoxTest : public ::testing::Test {
 protected:
  TZEQErrorManager Errors;
  TZEQLogDocEditor Ed{aldtMain, nullptr, &Errors};

  // A rectangle with a text box holding AText as a graphic run of APara;
  // gives the box's first paragraph.
  TZEQLogPara* AddBox(TZEQLogPara& APara, std::u16string_view AText) {
    auto rect = std::make_unique<TZEQGraphicRectangle>();
    TZEQGrTextBox* box = rect->AddTextBox();
    APara.Runs()->AddGraphic(std::move(rect));
    TZEQLogDocEditor* doc = Ed.AddTextBox(&APara, box);
    TZEQLogPara* p = doc->Paras()->_Add();
    p->AppendPlainText(AText);
    return p;
  }
};

TEST_F(TextBoxTest, BoxesFollowTheirParagraphInAnchorOrder) {
  TZEQLogPara* a = Ed.Paras()->_Add();
  a->AppendPlainText(u"a");
  AddBox(*a, u"one");
  a->AppendPlainText(u"b");
  TZEQLogPara* two = AddBox(*a, u"two");
  two->Paras()->_Add()->AppendPlainText(u"two-2");
  // a graphic without a box and a box whose text went give nothing
  a->Runs()->AddGraphic(std::make_unique<TZEQGraphicEllipse>());
  AddBox(*a, u"gone");
  Ed.TextBoxes()->Delete(Ed.TextBoxes()->GetItems(2));
  Ed.Paras()->_Add()->AppendPlainText(u"c");
  EXPECT_EQ(Ed.PlainText(), u"ab\r\none\r\ntwo\r\ntwo-2\r\nc");
}

TEST_F(TextBoxTest, BoxesInBoxesStopAtTheCap) {
  TZEQLogPara* p = Ed.Paras()->_Add();
  p->AppendPlainText(u"0");
  std::u16string expected = u"0";
  for (uint32_t level = 1; level <= zeq::Limits::MaxTextBoxDepth + 3; ++level) {
    std::u16string text = zeq::FromUtf8(std::to_string(level));
    p = AddBox(*p, text);
    if (level <= zeq::Limits::MaxTextBoxDepth) expected += u"\r\n" + text;
  }
  EXPECT_EQ(Ed.PlainText(), expected);
  // a box in a table cell follows its cell paragraph
  TZEQTable* t = Ed.Paras()->AddTable();
  TZEQLogPara* cell = t->Add()->Add()->Paras()->_Add();
  cell->AppendPlainText(u"cell");
  AddBox(*cell, u"in cell");
  EXPECT_EQ(Ed.PlainText(), expected + u"\r\ncell\r\nin cell");
}

}  // namespace
