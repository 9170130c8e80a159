// Runs: properties, inner content in document order, the splitting rule.
#include <gtest/gtest.h>

#include <functional>

#include "run_fixture.h"
#include "schema/vml/vmlreader.h"

namespace wmlruntest {
namespace {

// Gives null for a missing paragraph or one without content, which DescribeRuns turns into an
// empty string. It looks at the first content item only.
const TCT_RQmtList* FirstRuns(TRx_P* AP) {
  return AP && CountOf(AP->FEG_PContents) > 0 ? RunsOf(AP->FEG_PContents->GetItems(0)) : nullptr;
}

TEST(WmlRun, InnerContentAndSplittingKeepDocumentOrder) {
  struct Case {
    const char* Run;
    const char* Runs;
  };
  // In these cases a run takes children until it has text; after that each further child opens a
  // split-off run. So "a", tab, "b" gives "a *tab *b", while two tabs before "x" stay together as
  // "tab+tab+x". An empty w:t does not count as text, and w:delText and w:instrText are inner
  // items, so they do not split. Properties after text also open a run, which stays empty: "a *
  // *b".
  const Case cases[] = {
      {"<w:t>Hello</w:t>", "Hello"},
      {"<w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/><w:t>b</w:t>", "a *tab *b"},
      {"<w:tab/><w:tab/><w:t>x</w:t>", "tab+tab+x"},
      {"<w:t/><w:t>x</w:t>", "x"},
      {"<w:br/><w:tab/><w:br/><w:sym w:char=\"F04A\"/>", "br+tab+br+sym"},
      {"<w:delText>old</w:delText><w:delText>er</w:delText>", "del:old+del:er"},
      {"<w:instrText> PAGE </w:instrText><w:instrText>\\* MERGEFORMAT</w:instrText>",
       "instr: PAGE +instr:\\* MERGEFORMAT"},
      {"<w:t>a</w:t><w:rPr><w:i/></w:rPr><w:t>b</w:t>", "a * *b"},
      {"<w:drawing><wp:inline><a:graphic/></wp:inline></w:drawing><w:t>x</w:t>", "drawing+x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Run);
    TRunPart part;
    TRx_P* p = part.LoadParagraph(std::string("<w:r>") + c.Run + "</w:r>");
    EXPECT_EQ(DescribeRuns(FirstRuns(p)), c.Runs);
    EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
    // Whatever the parser pushed for nested elements must be popped again by the end, also when
    // runs were split on the way.
    EXPECT_EQ(part.Reader()->StackDepth(), 0u);
  }
}

TEST(WmlRun, SplitRunsHaveNoPropertiesAndKnowTheirList) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph("<w:r w:rsidR=\"00A1B2C3\"><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>");
  const TCT_RQmtList* runs = FirstRuns(p);
  // The split makes three runs but still one content item: the new runs join the list of the run
  // they came from.
  ASSERT_EQ(CountOf(p->FEG_PContents), 1);
  ASSERT_EQ(runs->Count(), 3);
  // The attribute is hexadecimal and its leading zeros fall away: "00A1B2C3" gives 0xA1B2C3. Only
  // the first run is checked for it.
  EXPECT_EQ(runs->GetItems(0)->FRsidR, 0xA1B2C3);
  EXPECT_NE(runs->GetItems(0)->FEG_RPr->FRPr, nullptr);
  for (int i = 0; i < 3; ++i) {
    // Each run points back to the list that holds it, split-off runs included. FAssignCHPX marks
    // the split-off ones, here those at 1 and 2.
    EXPECT_EQ(runs->GetItems(i)->FRunsList, runs);
    EXPECT_EQ(runs->GetItems(i)->FAssignCHPX, i > 0);
    // a run split off the one before has no properties of its own
    if (i > 0 && runs->GetItems(i)->FEG_RPr) {
      EXPECT_EQ(runs->GetItems(i)->FEG_RPr->FRPr, nullptr);
    }
  }
}

TEST(WmlRun, TextKeepsBlanksAndSmallClassesReadTheirAttributes) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:r><w:br w:type=\"column\"/><w:br/><w:br w:type=\"bogus\"/><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/>"
      "<w:footnoteReference w:id=\"3\"/><w:fldChar w:fldCharType=\"separate\"/>"
      "<w:t xml:space=\"preserve\"> x </w:t></w:r>");
  const TCT_R* r = FirstRuns(p)->GetItems(0);
  // Seven children give six inner items: three breaks, the symbol, the footnote reference and the
  // field character. The text is not an item; it is kept in FEG_RPr->FT.
  ASSERT_EQ(CountOf(r->FEG_RunInnerContents), 6);
  auto item = [&](int i) { return r->FEG_RunInnerContents->GetItems(i); };
  EXPECT_EQ(item(0)->FBr->FType, stbtColumn);
  // A missing w:type and the unknown "bogus" two lines below end in the same unset mark. Only the
  // message list tells them apart.
  EXPECT_EQ(item(1)->FBr->FType, TST_BrType(qmtZEQDOCX::kUnsetEnum));
  EXPECT_EQ(item(1)->FBr->FClear, TST_BrClear(qmtZEQDOCX::kUnsetEnum));
  EXPECT_EQ(item(2)->FBr->FType, TST_BrType(qmtZEQDOCX::kUnsetEnum));  // reported, left unset
  // w:char is read as hexadecimal, so "F04A" gives 0xF04A, whereas the footnote id is decimal.
  EXPECT_EQ(item(3)->FSym->FChar, 0xF04A);
  EXPECT_EQ(item(3)->FSym->FFont, u"Wingdings");
  EXPECT_EQ(item(4)->FFootnoteReference->FId, 3);
  EXPECT_EQ(item(5)->FFldChar->FFldCharType, stfctSeparate);
  EXPECT_EQ(r->FEG_RPr->FT, u" x ");
  // Exactly one report is expected for the whole run, so the breaks without attributes must stay
  // silent.
  EXPECT_EQ(part.Messages, (std::vector<std::string>{"type=\"bogus\""}));
}

TEST(WmlRun, UnknownChildIsReportedAndSkippedAfterTextInAnEmptySplitRun) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph("<w:r><w:foo><w:b/></w:foo><w:t>a</w:t><w:bar/></w:r><w:r><w:t>z</w:t></w:r>");
  // w:foo comes before any text and leaves no trace. w:bar follows "a", so a split-off run is
  // opened for it before it is found to be unknown, and that run stays empty: "a *".
  EXPECT_EQ(DescribeRuns(FirstRuns(p)), "a *");
  // The w:b inside w:foo is skipped along with its parent, so it gives no report of its own.
  EXPECT_EQ(part.Messages, (std::vector<std::string>{"foo", "bar"}));
  ASSERT_EQ(CountOf(p->FEG_PContents), 2);
  // The next run must read normally, which shows that skipping stopped at the right end tag.
  EXPECT_EQ(DescribeRuns(RunsOf(p->FEG_PContents->GetItems(1))), "z");
}

TEST(WmlRun, RunPropertiesWithAllChildrenSetAllFields) {
  using TBase = TEG_RPrBase;
  // Pairs each element name with a test of the field it should set. Both loops below run over this
  // table, so a new property needs only a new row and a new count in the check that follows.
  const std::vector<std::pair<const char*, std::function<bool(const TBase&)>>> fields = {
      {"rStyle", [](const TBase& b) { return b.FRStyle != nullptr; }},
      {"rFonts", [](const TBase& b) { return b.FRFonts != nullptr; }},
      {"b", [](const TBase& b) { return b.FB != nullptr; }},
      {"bCs", [](const TBase& b) { return b.FBCs != nullptr; }},
      {"i", [](const TBase& b) { return b.FI != nullptr; }},
      {"iCs", [](const TBase& b) { return b.FICs != nullptr; }},
      {"caps", [](const TBase& b) { return b.FCaps != nullptr; }},
      {"smallCaps", [](const TBase& b) { return b.FSmallCaps != nullptr; }},
      {"strike", [](const TBase& b) { return b.FStrike != nullptr; }},
      {"dstrike", [](const TBase& b) { return b.FDstrike != nullptr; }},
      {"outline", [](const TBase& b) { return b.FOutline != nullptr; }},
      {"shadow", [](const TBase& b) { return b.FShadow != nullptr; }},
      {"emboss", [](const TBase& b) { return b.FEmboss != nullptr; }},
      {"imprint", [](const TBase& b) { return b.FImprint != nullptr; }},
      {"noProof", [](const TBase& b) { return b.FNoProof != nullptr; }},
      {"snapToGrid", [](const TBase& b) { return b.FSnapToGrid != nullptr; }},
      {"vanish", [](const TBase& b) { return b.FVanish != nullptr; }},
      {"webHidden", [](const TBase& b) { return b.FWebHidden != nullptr; }},
      {"color", [](const TBase& b) { return b.FColor != nullptr; }},
      {"spacing", [](const TBase& b) { return b.FSpacing != nullptr; }},
      {"w", [](const TBase& b) { return b.FW != nullptr; }},
      {"kern", [](const TBase& b) { return b.FKern != nullptr; }},
      {"position", [](const TBase& b) { return b.FPosition != nullptr; }},
      {"sz", [](const TBase& b) { return b.FSz != nullptr; }},
      {"szCs", [](const TBase& b) { return b.FSzCs != nullptr; }},
      {"highlight", [](const TBase& b) { return b.FHighlight != nullptr; }},
      {"u", [](const TBase& b) { return b.FU != nullptr; }},
      {"effect", [](const TBase& b) { return b.FEffect != nullptr; }},
      {"bdr", [](const TBase& b) { return b.FBdr != nullptr; }},
      {"shd", [](const TBase& b) { return b.FShd != nullptr; }},
      {"fitText", [](const TBase& b) { return b.FFitText != nullptr; }},
      {"vertAlign", [](const TBase& b) { return b.FVertAlign != nullptr; }},
      {"rtl", [](const TBase& b) { return b.FRtl != nullptr; }},
      {"cs", [](const TBase& b) { return b.FCs != nullptr; }},
      {"em", [](const TBase& b) { return b.FEm != nullptr; }},
      {"lang", [](const TBase& b) { return b.FLang != nullptr; }},
      {"eastAsianLayout", [](const TBase& b) { return b.FEastAsianLayout != nullptr; }},
      {"specVanish", [](const TBase& b) { return b.FSpecVanish != nullptr; }},
      {"oMath", [](const TBase& b) { return b.FOMath != nullptr; }},
  };
  // Keeps a row from being dropped or added unnoticed; the loops themselves would pass with any
  // number of rows.
  ASSERT_EQ(fields.size(), 39u);
  std::string all;
  // Builds one string with all elements, without attributes, so the test is about names reaching
  // their fields and not about values.
  for (const auto& f : fields) all += std::string("<w:") + f.first + "/>";
  {
    TRunPart part;
    TRx_P* p = part.LoadParagraph("<w:r><w:rPr>" + all + "</w:rPr><w:t>x</w:t></w:r>");
    // The properties sit several objects deep and no step is checked for null. The w:t added above
    // is not needed for this: the second half leaves it out and still gets the same chain.
    const TBase& base = *FirstRuns(p)->GetItems(0)->FEG_RPr->FRPr->FEG_RPrContent->FEG_RPrBase;
    for (const auto& f : fields) EXPECT_TRUE(f.second(base)) << f.first;
    EXPECT_TRUE(part.Messages.empty());
  }
  // each element alone sets its own field only (emboss and vanish share a byte sum)
  for (size_t i = 0; i < fields.size(); ++i) {
    TRunPart part;
    TRx_P* p = part.LoadParagraph(std::string("<w:r><w:rPr><w:") + fields[i].first + "/></w:rPr></w:r>");
    const TBase& base = *FirstRuns(p)->GetItems(0)->FEG_RPr->FRPr->FEG_RPrContent->FEG_RPrBase;
    // Compares every field with the one element written: with "b" alone, FB must be set and the
    // other 38 must be null. This catches an element that lands in a neighbour's field, which the
    // first half cannot see because there all fields are set.
    for (size_t k = 0; k < fields.size(); ++k) EXPECT_EQ(fields[k].second(base), k == i) << fields[i].first << " " << fields[k].first;
  }
}

TEST(WmlRun, RunPropertyValuesAndTheirTrackedChange) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:r><w:rPr><w:b/><w:i w:val=\"0\"/><w:sz w:val=\"24\"/><w:ext><w:b/></w:ext>"
      "<w:rPrChange w:id=\"5\" w:author=\"A\" w:date=\"2020-01-02T03:04:05Z\"><w:rPr><w:caps/></w:rPr></w:rPrChange>"
      "</w:rPr></w:r>");
  const TEG_RPrContent& c = *FirstRuns(p)->GetItems(0)->FEG_RPr->FRPr->FEG_RPrContent;
  EXPECT_TRUE(c.FEG_RPrBase->FB->IsOn());
  // An explicit "0" still makes an object, so a property switched off can be told from one not
  // mentioned.
  EXPECT_EQ(c.FEG_RPrBase->FI->FVal, stoo0);
  EXPECT_EQ(c.FEG_RPrBase->FSz->FVal, 24);
  // The w:caps of the XML stands inside the tracked change and must not leak into the current
  // properties. It is found on the change's own w:rPr further down.
  EXPECT_EQ(c.FEG_RPrBase->FCaps, nullptr);
  ASSERT_NE(c.FRPrChange, nullptr);
  EXPECT_EQ(c.FRPrChange->FId, 5);
  EXPECT_EQ(c.FRPrChange->FAuthor, u"A");
  EXPECT_NE(c.FRPrChange->FDate, 0);
  // The properties inside a change hold FEG_RPrBase directly, without the FEG_RPrContent step that
  // the run's own properties have.
  EXPECT_NE(c.FRPrChange->FRPr->FEG_RPrBase->FCaps, nullptr);
  // The unknown w:ext is reported once and its w:b is skipped with it.
  EXPECT_EQ(part.Messages, (std::vector<std::string>{"ext"}));
}

TEST(WmlRun, PictureKeepsEveryTextBoxAndSwitchesPrefixesBack) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:r><w:pict w14:anchorId=\"1\" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">"
      "<v:shapetype id=\"t\"><v:formulas><v:f eqn=\"x\"/></v:formulas></v:shapetype>"
      "<v:shape id=\"s1\" o:spid=\"1\"><v:textbox inset=\"0\"><w:txbxContent><w:p><w:r><w:t>in</w:t></w:r></w:p>"
      "</w:txbxContent></v:textbox></v:shape>"
      "<v:shape id=\"s2\"><v:fill/><v:textbox><w:txbxContent/></v:textbox></v:shape>"
      "<v:textbox/></w:pict><w:t>after</w:t></w:r>");
  const TCT_R* r = FirstRuns(p)->GetItems(0);
  ASSERT_EQ(CountOf(r->FEG_RunInnerContents), 1);
  const TCT_Picture* pict = r->FEG_RunInnerContents->GetItems(0)->FPict.get();
  ASSERT_NE(pict, nullptr);
  // The three are the ones in shape s1, in shape s2 and directly under w:pict. An empty text box
  // counts too, and so does one without w:txbxContent.
  EXPECT_EQ(CountOf(pict->FTextBoxes), 3);
  EXPECT_NE(pict->FVMLReader, nullptr);
  // The text after the picture goes to the outer run, and the "in" of the first text box does not
  // mix with it.
  EXPECT_EQ(r->FEG_RPr->FT, u"after");
  // Reading with prefixes must be switched off again when the picture ends, since the names that
  // follow are matched without them. The w:t after the picture depends on it.
  EXPECT_FALSE(part.Reader()->IncludeNamespace());
  // Shape children such as v:fill and v:formulas pass without a report.
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
}

TEST(WmlRun, ObjectReadsItsSizeControlAndTextBoxes) {
  TRunPart part;
  TRx_P* p = part.LoadParagraph(
      "<w:r><w:object w:dxaOrig=\"9000\"><v:shape><v:textbox><w:txbxContent/></v:textbox></v:shape>"
      "<w:control r:id=\"rId7\" w:name=\"CheckBox1\" w:shapeid=\"_x0000_i1025\"/></w:object><w:t>x</w:t></w:r>");
  const TCT_R* r = FirstRuns(p)->GetItems(0);
  const TCT_Object* o = r->FEG_RunInnerContents->GetItems(0)->FObject.get();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->FDxaOrig, 9000);
  // Only w:dxaOrig is given, so the other size keeps the unset mark rather than 0.
  EXPECT_EQ(o->FDyaOrig, qmtZEQDOCX::kUnsetInt);
  ASSERT_NE(o->FControl, nullptr);
  // r:id comes from the relationships namespace and has a field of its own, apart from w:name and
  // w:shapeid.
  EXPECT_EQ(o->FControl->FR_Id, u"rId7");
  EXPECT_EQ(o->FControl->FName, u"CheckBox1");
  EXPECT_EQ(o->FControl->FShapeid, u"_x0000_i1025");
  // The text box lies inside a shape without an id, next to the control. Both must be kept,
  // whichever of them comes first.
  EXPECT_EQ(CountOf(o->FTextBoxes), 1);
  EXPECT_EQ(r->FEG_RPr->FT, u"x");
  EXPECT_TRUE(part.Messages.empty()) << part.Messages.front();
}

}  // namespace
}  // namespace wmlruntest
