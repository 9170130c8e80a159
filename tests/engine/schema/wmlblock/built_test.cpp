// Trees built through the builders are saved as they were built: what a
// builder made is written whatever it holds, a block item's paragraph always
// is, the root's builders give new lists, the styles and numbering roots write
// only the class asked for, the row items' builders go by what they make, and
// a tracked change writes every child the data gives its content.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlstyles.h"
#include "wmlblock_fixture.h"

namespace {

const std::string kNs = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The part's bytes after its root element's start tag.
std::string AfterRoot(const std::string& ASaved) {
  const size_t root = ASaved.find('>', ASaved.find("?>") + 2);
  return root == std::string::npos ? std::string() : ASaved.substr(root + 1);
}

std::string Save(qmtZEQDOCX::TDocxPart& APart, const std::type_info* AClass = nullptr) {
  TZEQMemoryStream out;
  APart.SaveToStream(out, AClass);
  return out.TakeBytes();
}

void Load(qmtZEQDOCX::TDocxPart& APart, const std::string& AXml) {
  TZEQMemoryStream in(AXml);
  APart.LoadFromStream(in);
}

// A built document: a body with one block item holding a paragraph.
struct TBuilt {
  TDocxDocument Doc;
  TCT_Body* Body = Doc.Document()->Create_Body();
  TCT_BlockContent* Item = Items().Add();
  TCT_P* P = Item->Create_P();

  TCT_BlockContents& Items() {
    if (!Body->FBlockContents) Body->FBlockContents = std::make_unique<TCT_BlockContents>(&Doc);
    return *Body->FBlockContents;
  }
  TEG_ContentRunContent& Content() {
    if (!P->FEG_PContents) P->FEG_PContents = std::make_unique<TEG_PContentList>(&Doc);
    return *P->FEG_PContents->Add()->FEG_ContentRunContent;
  }
  TEG_RunInnerContent* Inner(TCT_R* ARun) {
    if (!ARun->FEG_RunInnerContents) ARun->FEG_RunInnerContents = std::make_unique<TEG_RunInnerContentQmtList>(&Doc);
    return ARun->FEG_RunInnerContents->Add();
  }
  std::string Saved() { return AfterRoot(Save(Doc)); }
};

struct TCase {
  const char* Name;
  std::function<std::string()> Saved;
  std::string Expected;  // the saved part after the root's start tag
};

// One fault a row: each built element holds nothing of its own.
TEST(BuiltTrees, WhatWasBuiltIsWritten) {
  const TCase cases[] = {
      {"a built body", [] {
         TDocxDocument doc;
         doc.Document()->Create_Body();
         return AfterRoot(Save(doc));
       }, "<w:body/></w:document>"},
      {"a built paragraph", [] { return TBuilt().Saved(); }, "<w:body><w:p/></w:body></w:document>"},
      {"a built run", [] {
         TBuilt b;
         b.Content().AddRun();
         return b.Saved();
       }, "<w:body><w:p><w:r></w:r></w:p></w:body></w:document>"},
      {"b", [] {
         TBuilt b;
         b.Content().AddRun()->Create_EG_RPr()->Create_RPr()->FEG_RPrContent->FEG_RPrBase->Create_B();
         return b.Saved();
       }, "<w:body><w:p><w:r><w:rPr><w:b/></w:rPr></w:r></w:p></w:body></w:document>"},
      {"tab and br", [] {
         TBuilt b;
         TCT_R* r = b.Content().AddRun();
         b.Inner(r)->Create_Tab();
         b.Inner(r)->Create_Br();
         return b.Saved();
       }, "<w:body><w:p><w:r><w:tab/><w:br/></w:r></w:p></w:body></w:document>"},
      {"a built pPr", [] {
         TBuilt b;
         b.P->Create_PPr();
         return b.Saved();
       }, "<w:body><w:p><w:pPr/></w:p></w:body></w:document>"},
      {"keepNext", [] {
         TBuilt b;
         b.P->Create_PPr()->Create_PPrBase()->Create_KeepNext();
         return b.Saved();
       }, "<w:body><w:p><w:pPr><w:keepNext/></w:pPr></w:p></w:body></w:document>"},
      {"a built sectPr", [] {
         TBuilt b;
         b.Body->Create_SectPr();
         return b.Saved();
       }, "<w:body><w:p/><w:sectPr/></w:body></w:document>"},
      {"titlePg", [] {
         TBuilt b;
         b.Body->Create_SectPr()->FEG_SectPrContents->Create_TitlePg();
         return b.Saved();
       }, "<w:body><w:p/><w:sectPr><w:titlePg/></w:sectPr></w:body></w:document>"},
      {"a paragraph's sectPr", [] {
         TBuilt b;
         b.P->Create_PPr()->Create_SectPr();
         return b.Saved();
       }, "<w:body><w:p><w:pPr><w:sectPr/></w:pPr></w:p></w:body></w:document>"},
      {"a built row and cell", [] {
         TBuilt b;
         TCT_Tbl* tbl = b.Items().Add()->Create_Tbl();
         tbl->FRows = std::make_unique<TCT_RowContentQmtList>(&b.Doc);
         TCT_Row* row = tbl->FRows->AddTr();
         row->FEG_ContentCellContents = std::make_unique<TEG_ContentCellContentQmtList>(&b.Doc);
         row->FEG_ContentCellContents->Add()->Create_Tc();
         return b.Saved();
       }, "<w:body><w:p/><w:tbl><w:tr><w:tc/></w:tr></w:tbl></w:body></w:document>"},
      {"items added to lists", [] {
         TBuilt b;
         b.Content().Create_EG_RunLevelElts()->Create_ProofErrQmtList()->Add();
         TCT_Tbl* tbl = b.Items().Add()->Create_Tbl();
         tbl->Create_TblPr();
         tbl->Create_TblGrid()->Create_GridColQmtList()->Add();
         return b.Saved();
       }, "<w:body><w:p><w:proofErr/></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol/></w:tblGrid></w:tbl></w:body>"
          "</w:document>"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Saved(), c.Expected) << c.Name;
}

// A block item's paragraph is an element whatever it holds, also one without a
// mark (made directly, or read and cleared).
TEST(BuiltTrees, BlockItemParagraphAlwaysWritten) {
  const TCase cases[] = {
      {"made directly", [] {
         TBuilt b;
         b.Items().Add()->FP = std::make_unique<TCT_P>(&b.Doc);
         return b.Saved();
       }, "<w:body><w:p/><w:p/></w:body></w:document>"},
      {"read and cleared", [] {
         TDocxDocument doc;
         Load(doc, "<w:document" + kNs + "><w:body><w:p w:rsidR=\"00A1B2C3\"><w:r><w:t>x</w:t></w:r></w:p>"
                   "</w:body></w:document>");
         doc.Document()->FBody->FBlockContents->GetItems(0)->FP->Clear();
         return AfterRoot(Save(doc));
       }, "<w:body><w:p/></w:body></w:document>"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Saved(), c.Expected) << c.Name;
}

// The root's builders give a new document element or list in place of the
// one there is.
TEST(BuiltTrees, RootBuildersGiveNewLists) {
  const std::string notes = "<w:footnotes" + kNs + "><w:footnote w:id=\"1\"><w:p/></w:footnote></w:footnotes>";
  const std::string endnotes = "<w:endnotes" + kNs + "><w:endnote w:id=\"1\"><w:p/></w:endnote></w:endnotes>";
  const std::string comments = "<w:comments" + kNs + "><w:comment w:id=\"1\"><w:p/></w:comment></w:comments>";
  struct TListCase {
    const char* Name;
    std::string Xml;
    std::function<qmtZEQDOCX::TQMTBaseObjectList*(qmtZEQDOCX::T__ROOT__&)> Create;
    std::string Expected;
  } cases[] = {
      {"footnotes", notes, [](qmtZEQDOCX::T__ROOT__& r) { return r.Create_Footnotes(); }, "</w:footnotes>"},
      {"endnotes", endnotes, [](qmtZEQDOCX::T__ROOT__& r) { return r.Create_Endnotes(); }, "</w:endnotes>"},
      {"comments", comments, [](qmtZEQDOCX::T__ROOT__& r) { return r.Create_Comments(); }, "</w:comments>"},
  };
  for (const TListCase& c : cases) {
    TDocxDocument doc;
    Load(doc, c.Xml);
    qmtZEQDOCX::TQMTBaseObjectList* list = c.Create(*doc.Root());
    EXPECT_EQ(list->Count(), 0) << c.Name;
    EXPECT_EQ(AfterRoot(Save(doc)), c.Expected) << c.Name;
  }
}

// The styles and numbering roots write their element only when no class or
// its own class is asked for.
TEST(BuiltTrees, StylesAndNumberingWriteTheClassAsked) {
  TDocxStyles styles;
  Load(styles, "<w:styles" + kNs + "><w:style w:styleId=\"N\"/></w:styles>");
  TDocxNumbering numbering;
  Load(numbering, "<w:numbering" + kNs + "><w:num w:numId=\"1\"/></w:numbering>");
  const std::string styled = Save(styles), numbered = Save(numbering);
  ASSERT_NE(styled.find("<w:styles"), std::string::npos);
  ASSERT_NE(numbered.find("<w:numbering"), std::string::npos);
  const struct {
    const char* Name;
    qmtZEQDOCX::TDocxPart* Part;
    const std::type_info* Class;
    std::string Expected;
  } cases[] = {
      {"styles as styles", &styles, &typeid(TCT_Styles), styled},
      {"styles as numbering", &styles, &typeid(TCT_Numbering), ""},
      {"styles as a document", &styles, &typeid(TCT_Document), ""},
      {"numbering as numbering", &numbering, &typeid(TCT_Numbering), numbered},
      {"numbering as styles", &numbering, &typeid(TCT_Styles), ""},
  };
  for (const auto& c : cases) {
    const std::string saved = Save(*c.Part, c.Class);
    if (c.Expected.empty())
      EXPECT_EQ(saved.find("<w:"), std::string::npos) << c.Name << "\n" << saved;
    else
      EXPECT_EQ(saved, c.Expected) << c.Name;
  }
}

// The row items' builders by what they make: a row, a row-level content
// control, range markup between rows, and the run-level elements directly
// under the table; each makes a new item of the table's rows.
TEST(BuiltTrees, RowItemBuilders) {
  TBuilt b;
  TCT_Tbl* tbl = b.Items().Add()->Create_Tbl();
  tbl->FRows = std::make_unique<TCT_RowContentQmtList>(&b.Doc);
  TCT_Bookmark* mark = tbl->FRows->AddEG_RangeMarkupElements()->Create_BookmarkStartQmtList()->Add();
  mark->FName = u"m";
  mark->FId = 4;
  TCT_Row* row = tbl->FRows->AddTr();
  TCT_SdtRow* sdt = tbl->FRows->AddSdt();
  tbl->AddEG_RunLevelElts()->Create_PermEndQmtList()->Add()->FId = u"7";
  ASSERT_EQ(tbl->FRows->Count(), 4);
  EXPECT_EQ(tbl->FRows->GetItems(1)->FTr.get(), row);
  EXPECT_EQ(tbl->FRows->GetItems(2)->FSdt.get(), sdt);
  TCT_RowContent item(&b.Doc);
  TCT_Row* tr = item.AddTr();
  EXPECT_EQ(tr, item.FTr.get());
  TCT_SdtRow* control = item.AddSdt();
  EXPECT_EQ(control, item.FSdt.get());
  TEG_RangeMarkupElements* markup = item.AddEG_RangeMarkupElements();
  EXPECT_EQ(markup, item.FEG_RunLevelElts->FEG_RangeMarkupElements.get());
  EXPECT_EQ(b.Saved(), "<w:body><w:p/><w:tbl><w:bookmarkStart w:name=\"m\" w:id=\"4\"/><w:tr/><w:sdt/>"
                       "<w:permEnd w:id=\"7\"/></w:tbl></w:body></w:document>");
}

// Every child the data gives a change's content is written inside the change,
// in document order among the runs.
TEST(BuiltTrees, TrackedChangeWritesEveryChildOfTheData) {
  TDocxDocument names;
  TEG_ContentRunContent all(&names);
  all.Create_EG_RunLevelElts()->Create_EG_RangeMarkupElements();
  std::vector<qmtZEQDOCX::TNamedChild> children;
  all.EachChild(children);
  ASSERT_GE(children.size(), 29u);
  for (const qmtZEQDOCX::TNamedChild& c : children) {
    const std::string name(c.Name);
    const std::string xml = "<w:document" + kNs + "><w:body><w:p><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>x</w:t>"
                            "</w:r><w:" + name + " w:id=\"5\"/><w:r><w:t>y</w:t></w:r></w:ins></w:p></w:body>"
                            "</w:document>";
    const std::string saved = ResaveWordPart(TWordPartKind::Document, xml);
    size_t at = saved.find("<w:t>x</w:t>");
    // the element itself, not one whose name begins with its name
    while ((at = saved.find("<w:" + name, at)) != std::string::npos && saved.find_first_of(" />", at + 3 + name.size()) != at + 3 + name.size())
      ++at;
    EXPECT_NE(at, std::string::npos) << name << "\n" << saved;
    EXPECT_LT(at, saved.find("<w:t>y</w:t>")) << name << "\n" << saved;
    EXPECT_LT(saved.find("<w:t>y</w:t>"), saved.find("</w:ins>")) << name << "\n" << saved;
  }
}

// A value set through a setter is written whatever it is, its initial value
// included; a body and a cell hold an empty block list from the start.
TEST(BuiltTrees, ValuesSetThroughTheApi) {
  TDocxDocument doc;
  struct TValueCase {
    const char* Name;
    std::function<std::string()> Saved;
    std::string Expected;
  };
  const TValueCase cases[] = {
      {"a border's size 0 and space 0", [&] {
         TCT_Border b(&doc);
         b.SetVal(stbSingle);
         b.SetSz(0);
         b.SetSpace(0);
         return wmlblocktest::Written(b, u"w:bdr");
       }, "<w:bdr w:val=\"single\" w:sz=\"0\" w:space=\"0\"/>"},
      {"a shading's initial val", [&] {
         TCT_Shd s(&doc);
         s.SetVal(stsClear);
         return wmlblocktest::Written(s, u"w:shd");
       }, "<w:shd w:val=\"clear\"/>"},
      {"an empty string", [&] {
         TCT_String s(&doc);
         s.SetVal(u"");
         return wmlblocktest::Written(s, u"w:name");
       }, "<w:name w:val=\"\"/>"},
      {"a field still written as before when it differs", [&] {
         TCT_Border b(&doc);
         b.FSz = 4;
         return wmlblocktest::Written(b, u"w:bdr");
       }, "<w:bdr w:sz=\"4\"/>"},
  };
  for (const TValueCase& c : cases) EXPECT_EQ(c.Saved(), c.Expected) << c.Name;

  TCT_Body body(&doc);
  ASSERT_NE(body.FBlockContents, nullptr);
  EXPECT_EQ(body.FBlockContents->Count(), 0);
  body.FBlockContents->Add()->Create_P();
  body.Clear();
  ASSERT_NE(body.FBlockContents, nullptr);
  EXPECT_EQ(body.FBlockContents->Count(), 0);
  TCT_Tc cell(&doc);
  ASSERT_NE(cell.FBlockContents, nullptr);
  EXPECT_EQ(cell.FBlockContents->Count(), 0);
}

}  // namespace
