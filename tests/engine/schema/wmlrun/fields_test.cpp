// Simple fields, form-field data and run-level content controls.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace wmlruntest {
namespace {

// Gives the content-run group of one content item, where the content control below is found.
// Neither the item nor its group is checked, so AIndex must name an item that has one.
const TEG_ContentRunContent& GroupOf(const TRx_P* AP, int AIndex) {
  return *AP->FEG_PContents->GetItems(AIndex)->FEG_ContentRunContent;
}

TEST(WmlFields, SimpleFieldHoldsItsInstructionAndResultRuns) {
  struct Case {
    const char* Xml;
    const char* Instr;
    TST_OnOff Lock;
    const char* Runs;  // one word per content item
  };
  // The second case has no result, so its list of runs is empty. In the third, the bookmark
  // between the runs takes a content item of its own: item 0 gives "a", item 1 has no run list and
  // gives "?", item 2 gives "b". Without w:fldLock the lock stays at the unset mark, and "true" is
  // kept as stooTrue, apart from stoo1.
  const Case cases[] = {
      {"<w:fldSimple w:instr=\" PAGE \"><w:r><w:rPr><w:noProof/></w:rPr><w:t>3</w:t></w:r></w:fldSimple>", " PAGE ",
       TST_OnOff(qmtZEQDOCX::kUnsetEnum), "3"},
      {"<w:fldSimple w:instr=\"NUMPAGES\" w:fldLock=\"true\"/>", "NUMPAGES", stooTrue, ""},
      {"<w:fldSimple w:instr=\"X\"><w:fldData>AAEC</w:fldData><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\"/>"
       "<w:r><w:t>b</w:t></w:r></w:fldSimple>",
       "X", TST_OnOff(qmtZEQDOCX::kUnsetEnum), "a ? b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Xml);
    TRunPart part;
    TRx_P* p = part.LoadParagraph(c.Xml);
    // A simple field hangs on the content item itself, not on the item's content-run group.
    const TCT_SimpleField* f = p->FEG_PContents->GetItems(0)->FFldSimple.get();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zeq::ToUtf8(f->FInstr), c.Instr);
    EXPECT_EQ(f->FFldLock, c.Lock);
    std::string runs;
    // CountOf gives 0 for a list that was never made, so a field without children ends with an
    // empty string and the loop never touches a null list.
    for (int i = 0; i < CountOf(f->FEG_PContents); ++i) {
      const TCT_RQmtList* r = RunsOf(f->FEG_PContents->GetItems(i));
      runs += (i ? " " : "") + (r ? DescribeRuns(r) : std::string("?"));
    }
    EXPECT_EQ(runs, c.Runs);
    // Only the third case carries w:fldData. Its content is compared as the characters that stand
    // in the file, not as decoded bytes.
    if (f->FFldData) {
      EXPECT_EQ(f->FFldData->FContent, u"AAEC");
    }
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
  }
}

TEST(WmlFields, FormFieldDataOfTextInputCheckBoxAndDropDown) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Text1\"/><w:enabled/>"
      "<w:calcOnExit w:val=\"0\"/><w:statusText w:val=\"s\"/><w:helpText w:val=\"h\"/>"
      "<w:textInput><w:type w:val=\"number\"/><w:default w:val=\"42\"/><w:maxLength w:val=\"10\"/>"
      "<w:format w:val=\"0.00\"/></w:textInput></w:ffData></w:fldChar></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:checkBox><w:sizeAuto/><w:default w:val=\"1\"/>"
      "</w:checkBox><w:ddList><w:result w:val=\"1\"/><w:listEntry w:val=\"a\"/><w:listEntry w:val=\"b\"/>"
      "<w:listEntry w:val=\"c\"/></w:ddList><w:entryMacro w:val=\"M\"/></w:ffData></w:fldChar></w:r>");
  // Walks from content item i through its first run and that run's first inner item to the field
  // character's form data. No step is checked, so each of the two runs must begin with a
  // w:fldChar. The two neighbouring w:r elements are two content items, which is why i picks the
  // run.
  auto data = [&](int i) {
    return RunsOf(p->FEG_PContents->GetItems(i))->GetItems(0)->FEG_RunInnerContents->GetItems(0)->FFldChar->FFfData.get();
  };
  const TCT_FFData* text = data(0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->FName->FVal, u"Text1");
  // w:enabled has no w:val, and its mere presence counts as on. An explicit "0" on the next line
  // keeps its own spelling as stoo0.
  EXPECT_TRUE(text->FEnabled->IsOn());
  EXPECT_EQ(text->FCalcOnExit->FVal, stoo0);
  // Neither text has a w:type in the XML, yet the two differ: the status text reads as stittText,
  // while the help text keeps the unset mark.
  EXPECT_EQ(text->FStatusText->FType, stittText);
  EXPECT_EQ(text->FHelpText->FType, TST_InfoTextType(qmtZEQDOCX::kUnsetEnum));
  EXPECT_EQ(text->FHelpText->FVal, u"h");
  EXPECT_EQ(text->FTextInput->FType->FVal, stffttNumber);
  EXPECT_EQ(text->FTextInput->FDefault->FVal, u"42");
  EXPECT_EQ(text->FTextInput->FMaxLength->FVal, 10);
  EXPECT_EQ(text->FTextInput->FFormat->FVal, u"0.00");
  const TCT_FFData* box = data(1);
  // Without w:val the element reads as stooOn, while the written "1" beside it reads as stoo1. The
  // two mean the same but stay distinct values.
  EXPECT_EQ(box->FCheckBox->FSizeAuto->FVal, stooOn);
  EXPECT_EQ(box->FCheckBox->FDefault->FVal, stoo1);
  // A child that is absent leaves a null pointer, so "not given" can be told from "given as off".
  EXPECT_EQ(box->FCheckBox->FChecked, nullptr);
  // The check box and the drop-down list stand in the same w:ffData, and both are kept. The result
  // is the number as written, 1, not the entry it selects.
  EXPECT_EQ(box->FDdList->FResult->FVal, 1);
  ASSERT_EQ(CountOf(box->FDdList->FListEntryQmtList), 3);
  EXPECT_EQ(box->FDdList->FListEntryQmtList->GetItems(2)->FVal, u"c");
  EXPECT_EQ(box->FEntryMacro->FVal, u"M");
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
}

TEST(WmlFields, RunLevelContentControlHoldsPropertiesAndContent) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:sdt><w:sdtPr><w:rPr><w:b/></w:rPr><w:alias w:val=\"Name\"/><w:alias w:val=\"Second\"/>"
      "<w:tag w:val=\"T\"/><w:id w:val=\"-12\"/><w:lock w:val=\"contentLocked\"/>"
      "<w:dataBinding w:xpath=\"/a\" w:storeItemID=\"{1}\" w:prefixMappings=\"p\"/>"
      "<w:dropDownList w:lastValue=\"B\"><w:listItem w:displayText=\"a\" w:value=\"A\"/><w:listItem w:value=\"B\"/>"
      "<w:listItem w:value=\"C\"/></w:dropDownList>"
      "<w:date w:fullDate=\"2020-01-02T00:00:00Z\"><w:dateFormat w:val=\"d\"/><w:lid w:val=\"en-US\"/>"
      "<w:storeMappedDataAs w:val=\"dateTime\"/><w:calendar w:val=\"gregorian\"/></w:date>"
      "<w:placeholder><w:docPart w:val=\"P\"/></w:placeholder><w:text w:multiLine=\"1\"/></w:sdtPr>"
      "<w:sdtEndPr><w:rPr><w:i/></w:rPr></w:sdtEndPr>"
      "<w:sdtContent><w:r><w:t>one</w:t></w:r><w:r><w:t>two</w:t></w:r></w:sdtContent></w:sdt>");
  const TEG_ContentRunContent& g = GroupOf(p, 0);
  ASSERT_EQ(CountOf(g.FSdtQmtList), 1);
  const TCT_SdtRun* sdt = g.FSdtQmtList->GetItems(0);
  const TCT_SdtPr& pr = *sdt->FSdtPr;
  // Children of w:sdtPr are kept in lists, so a repeated w:alias does not replace the first:
  // "Name" stays at 0 and "Second" follows at 1.
  ASSERT_EQ(CountOf(pr.FAliasQmtList), 2);
  EXPECT_EQ(pr.FAliasQmtList->GetItems(0)->FVal, u"Name");
  EXPECT_EQ(pr.FAliasQmtList->GetItems(1)->FVal, u"Second");
  EXPECT_EQ(pr.FTagQmtList->GetItems(0)->FVal, u"T");
  // The id is signed, so "-12" must come through with its sign.
  EXPECT_EQ(pr.FIdQmtList->GetItems(0)->FVal, -12);
  EXPECT_EQ(pr.FLockQmtList->GetItems(0)->FVal, stlContentLocked);
  EXPECT_EQ(CountOf(pr.FRPrQmtList), 1);
  const TCT_DataBinding* bind = pr.FDataBindingQmtList->GetItems(0);
  EXPECT_EQ(bind->FXpath, u"/a");
  EXPECT_EQ(bind->FStoreItemID, u"{1}");
  EXPECT_EQ(bind->FPrefixMappings, u"p");
  const TCT_SdtDropDownList* drop = pr.FDropDownListQmtList->GetItems(0);
  EXPECT_EQ(drop->FLastValue, u"B");
  ASSERT_EQ(CountOf(drop->FListItemQmtList), 3);
  EXPECT_EQ(drop->FListItemQmtList->GetItems(0)->FDisplayText, u"a");
  const TCT_SdtDate* date = pr.FDateQmtList->GetItems(0);
  // Only tells that the date was converted to something other than 0; the exact value is not
  // pinned here.
  EXPECT_NE(date->FFullDate, 0);
  EXPECT_EQ(date->FStoreMappedDataAs->FVal, stsdmtDateTime);
  EXPECT_EQ(date->FCalendar->FVal, stctGregorian);
  EXPECT_EQ(pr.FPlaceholderQmtList->GetItems(0)->FDocPart->FVal, u"P");
  EXPECT_EQ(pr.FTextQmtList->GetItems(0)->FMultiLine, stoo1);
  // The end properties are an object of their own, so the w:i here does not add to the one w:rPr
  // counted in the control's main properties.
  EXPECT_EQ(CountOf(sdt->FSdtEndPr->FRPrQmtList), 1);
  // The content holds paragraph items like a paragraph does: each of the two runs is an item with
  // its own list.
  ASSERT_EQ(CountOf(sdt->FSdtContent->FEG_PContents), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(DescribeRuns(RunsOf(sdt->FSdtContent->FEG_PContents->GetItems(i))), i ? "two" : "one");
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
}

}  // namespace
}  // namespace wmlruntest
