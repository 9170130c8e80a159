/*
 * Loads style and numbering parts from strings and checks the objects they give, the reports
 * raised and the marks left by values that are absent or do not convert. TLoaded does the loading
 * for each test, and two larger samples, kStyles and kNumbering, cover the normal cases. Smaller
 * inputs built in place cover unknown names, bad values and a wrong document element. The last
 * test empties a part's root and loads the same part again, so no state may survive from the first
 * load.
 */
#include "schema/wml/wmlstyles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "schema/wml/wmlblock.gen.h"
#include "schema/wml/wmlrun.gen.h"

namespace {

// Starts with a blank because it is put straight after an element name. The two declarations also
// count as attributes of the document element, which several checks below rely on.
constexpr const char* kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Loads a part as it is built and keeps the full text of each report, so tests look for a fragment
// and not for equality. The handler holds a pointer to this object, which therefore must stay
// where it was built.
template <class TPart>
struct TLoaded {
  TPart Part;
  std::vector<std::string> Messages;
  explicit TLoaded(const std::string& AXml) {
    // Has to come before the load, or the reports of that load would not be collected.
    Part.Errors()->SetOnError([this](TQmtPErrors& AErrors) { Messages.push_back(zeq::ToUtf8(AErrors.ErrorText())); });
    TZEQMemoryStream stream(AXml);
    Part.LoadFromStream(stream);
  }
};

// Several edge cases are planted here: a second w:rPr in the first style, "Character" with a
// capital letter, the styleId "a" used by two styles, and a last style with nothing in it.
// Changing an entry means changing the counts and indexes in the tests below.
const std::string kStyles = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles") +
                            kNs + R"x(>
<w:docDefaults>
  <w:rPrDefault><w:rPr><w:sz w:val="21"/></w:rPr></w:rPrDefault>
  <w:pPrDefault><w:pPr><w:jc w:val="both"/></w:pPr></w:pPrDefault>
</w:docDefaults>
<w:latentStyles w:defLockedState="0" w:defUIPriority="99" w:defSemiHidden="0" w:defUnhideWhenUsed="0" w:defQFormat="0" w:count="276">
  <w:lsdException w:name="Normal" w:uiPriority="0" w:qFormat="1"/>
  <w:lsdException w:name="heading 1" w:uiPriority="9" w:qFormat="1"/>
</w:latentStyles>
<w:style w:type="paragraph" w:default="1" w:styleId="a">
  <w:name w:val="Normal"/><w:qFormat/>
  <w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:sz w:val="24"/></w:rPr><w:rPr><w:sz w:val="28"/></w:rPr>
</w:style>
<w:style w:type="Character" w:customStyle="1" w:styleId="a0">
  <w:name w:val="Default Paragraph Font"/><w:basedOn w:val="a"/><w:uiPriority w:val="1"/><w:semiHidden/>
  <w:unhideWhenUsed/><w:rsid w:val="00AB12CD"/>
</w:style>
<w:style w:type="table" w:styleId="TableGrid">
  <w:name w:val="Table Grid"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/></w:tblPr>
  <w:trPr><w:cantSplit/></w:trPr><w:tcPr><w:noWrap/></w:tcPr>
  <w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr><w:tcPr><w:noWrap/></w:tcPr></w:tblStylePr>
  <w:tblStylePr w:type="band1Horz"><w:pPr><w:jc w:val="left"/></w:pPr></w:tblStylePr>
</w:style>
<w:style w:type="numbering" w:styleId="a"><w:name w:val="No List"/></w:style>
<w:style/>
</w:styles>)x";

TEST(StylesPart, Fixture) {
  TLoaded<TDocxStyles> doc(kStyles);
  // The whole sample must load without a report, including the empty style and the repeated w:rPr.
  EXPECT_TRUE(doc.Messages.empty()) << doc.Messages.front();
  TCT_Styles* styles = doc.Part.Styles();
  ASSERT_NE(styles, nullptr);

  ASSERT_NE(styles->FDocDefaults, nullptr);
  ASSERT_NE(styles->FDocDefaults->FRPrDefault, nullptr);
  EXPECT_NE(styles->FDocDefaults->FRPrDefault->FRPr, nullptr);
  ASSERT_NE(styles->FDocDefaults->FPPrDefault, nullptr);
  EXPECT_NE(styles->FDocDefaults->FPPrDefault->FPPr, nullptr);

  TCT_LatentStyles* latent = styles->FLatentStyles.get();
  ASSERT_NE(latent, nullptr);
  EXPECT_EQ(latent->FCount, 276);
  EXPECT_EQ(latent->FDefUIPriority, 99);
  // The on/off value keeps the spelling of the file: "0" gives stoo0, not a general "off".
  EXPECT_EQ(latent->FDefLockedState, stoo0);
  ASSERT_NE(latent->FLsdExceptionQmtList, nullptr);
  ASSERT_EQ(latent->FLsdExceptionQmtList->Count(), 2);
  EXPECT_EQ(latent->FLsdExceptionQmtList->GetItems(1)->FName, u"heading 1");
  EXPECT_EQ(latent->FLsdExceptionQmtList->GetItems(1)->FUiPriority, 9);
  EXPECT_EQ(latent->FLsdExceptionQmtList->GetItems(1)->FQFormat, stoo1);
  // The exception for "Normal" does not mention w:semiHidden. It stays unset and does not take
  // over the w:defSemiHidden="0" of its parent, so a caller has to combine the two.
  EXPECT_EQ(latent->FLsdExceptionQmtList->GetItems(0)->FSemiHidden, TST_OnOff(qmtZEQDOCX::kUnsetEnum));

  // In document order, same styleId twice kept apart.
  struct {
    // A plain number, so that a row can also hold kUnsetEnum for the style without a type.
    uint16_t Type;
    std::u16string_view Id, Name;
  } want[] = {{ststParagraph, u"a", u"Normal"},
              {ststCharacter, u"a0", u"Default Paragraph Font"},
              {ststTable, u"TableGrid", u"Table Grid"},
              {ststNumbering, u"a", u"No List"},
              {qmtZEQDOCX::kUnsetEnum, u"", u""}};
  ASSERT_NE(styles->FStyleQmtList, nullptr);
  // Stops the test on a wrong count, since the loop below reads five entries without looking.
  ASSERT_EQ(styles->FStyleQmtList->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    TCT_Style* s = styles->FStyleQmtList->GetItems(i);
    // The second row also shows that the type is matched without regard to case: the file says
    // "Character" and the result is ststCharacter.
    EXPECT_EQ(s->FType, want[i].Type) << i;
    EXPECT_EQ(s->FStyleId, want[i].Id) << i;
    // The last style has no w:name, so its pointer is null and an empty text stands in for the
    // comparison.
    EXPECT_EQ(s->FName ? s->FName->FVal : u"", want[i].Name) << i;
  }
  TCT_Style* normal = styles->FStyleQmtList->GetItems(0);
  EXPECT_EQ(normal->FDefault, stoo1);
  EXPECT_EQ(normal->FCustomStyle, TST_OnOff(qmtZEQDOCX::kUnsetEnum));
  ASSERT_NE(normal->FQFormat, nullptr);
  EXPECT_TRUE(normal->FQFormat->IsOn());
  ASSERT_NE(normal->FPPr, nullptr);
  ASSERT_NE(normal->FRPr, nullptr);  // the second w:rPr reuses the first object
  TCT_Style* font = styles->FStyleQmtList->GetItems(1);
  EXPECT_EQ(font->FCustomStyle, stoo1);
  ASSERT_NE(font->FBasedOn, nullptr);
  // The base style is kept as the id text "a", not as a pointer. In this sample that id belongs to
  // both a paragraph and a numbering style.
  EXPECT_EQ(font->FBasedOn->FVal, u"a");
  ASSERT_NE(font->FUiPriority, nullptr);
  EXPECT_EQ(font->FUiPriority->FVal, 1);
  ASSERT_NE(font->FSemiHidden, nullptr);
  ASSERT_NE(font->FUnhideWhenUsed, nullptr);
  ASSERT_NE(font->FRsid, nullptr);
  // Read as hexadecimal: "00AB12CD" gives 0x00AB12CD.
  EXPECT_EQ(font->FRsid->FVal, 0x00AB12CD);
  EXPECT_EQ(font->FPPr, nullptr);

  TCT_Style* grid = styles->FStyleQmtList->GetItems(2);
  EXPECT_NE(grid->FTblPr, nullptr);
  EXPECT_NE(grid->FTrPr, nullptr);
  EXPECT_NE(grid->FTcPr, nullptr);
  ASSERT_NE(grid->FTblStylePrQmtList, nullptr);
  // The two conditional formats stay in document order, firstRow before band1Horz.
  ASSERT_EQ(grid->FTblStylePrQmtList->Count(), 2);
  TCT_TblStylePr* first = grid->FTblStylePrQmtList->GetItems(0);
  EXPECT_EQ(first->FType, sttsotFirstRow);
  EXPECT_NE(first->FRPr, nullptr);
  EXPECT_NE(first->FTcPr, nullptr);
  // The first format has no w:pPr of its own, and the one in the second format must not appear
  // here.
  EXPECT_EQ(first->FPPr, nullptr);
  TCT_TblStylePr* band = grid->FTblStylePrQmtList->GetItems(1);
  EXPECT_EQ(band->FType, sttsotBand1Horz);
  ASSERT_NE(band->FPPr, nullptr);

  // The document element's attributes, prefixes kept, in order.
  ASSERT_EQ(doc.Part.Root()->FRootAttributes.Count(), 2);
  EXPECT_EQ(doc.Part.Root()->FRootAttributes.GetItems(0),
            u"xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
}

TEST(StylesPart, ReportsAndKeepsGoing) {
  // Each body holds one fault, and the message must contain the name or value at fault. The first
  // three concern the attributes of a direct child, the fourth an attribute one level down, the
  // last an unknown element.
  struct {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"<w:latentStyles w:count=\"many\"/>", "many"},
      {"<w:style w:type=\"chapter\" w:styleId=\"x\"/>", "chapter"},
      {"<w:style w:bogus=\"1\" w:styleId=\"x\"/>", "bogus"},
      {"<w:style w:styleId=\"x\"><w:tblStylePr w:foo=\"1\" w:type=\"lastRow\"/></w:style>", "foo"},
      {"<w:style w:styleId=\"x\"><w:unknownChild/></w:style>", "unknownChild"},
  };
  for (const auto& c : cases) {
    TLoaded<TDocxStyles> doc(std::string("<w:styles") + kNs + ">" + c.Body + "</w:styles>");
    // A report does not stop the load: the styles object must be there in all five cases.
    ASSERT_NE(doc.Part.Styles(), nullptr) << c.Body;
    ASSERT_FALSE(doc.Messages.empty()) << c.Body;
    // Looks at the first report only, so a further one would not disturb the test.
    EXPECT_NE(doc.Messages.front().find(c.Message), std::string::npos) << doc.Messages.front();
  }
  // Values that do not convert leave the unset marks.
  TLoaded<TDocxStyles> doc(std::string("<w:styles") + kNs +
                           "><w:latentStyles w:count=\"many\"/><w:style w:type=\"chapter\" w:styleId=\"x\"/>"
                           "<w:style><w:tblStylePr w:foo=\"1\" w:type=\"lastRow\"/></w:style></w:styles>");
  // "many" is no number, so the count becomes kUnsetInt and cannot be mistaken for a real 0. In
  // the same way "chapter" leaves the type unset, while the styleId after it is still read.
  EXPECT_EQ(doc.Part.Styles()->FLatentStyles->FCount, qmtZEQDOCX::kUnsetInt);
  EXPECT_EQ(doc.Part.Styles()->FStyleQmtList->GetItems(0)->FType, qmtZEQDOCX::kUnsetEnum);
  EXPECT_EQ(doc.Part.Styles()->FStyleQmtList->GetItems(0)->FStyleId, u"x");
  // Attributes are found by name, wherever they stand.
  EXPECT_EQ(doc.Part.Styles()->FStyleQmtList->GetItems(1)->FTblStylePrQmtList->GetItems(0)->FType, sttsotLastRow);
}

TEST(StylesPart, OtherDocumentElement) {
  TLoaded<TDocxStyles> doc(std::string("<w:numbering") + kNs + "><w:styles w:x=\"1\"><w:style/></w:styles></w:numbering>");
  ASSERT_FALSE(doc.Messages.empty());
  // The unexpected document element is reported by name, but its children are still read.
  EXPECT_NE(doc.Messages.front().find("numbering"), std::string::npos);
  ASSERT_NE(doc.Part.Styles(), nullptr);  // a w:styles further down still reaches the root
  EXPECT_EQ(doc.Part.Styles()->FStyleQmtList->Count(), 1);
  // Two declarations come from w:numbering, and the third entry is the w:x of the nested w:styles,
  // so the root gathers attributes from both elements.
  EXPECT_EQ(doc.Part.Root()->FRootAttributes.Count(), 3);

  TLoaded<TDocxStyles> none(std::string("<w:document") + kNs + "/>");
  // Without a w:styles anywhere the accessor gives null, so callers have to check it.
  EXPECT_EQ(none.Part.Styles(), nullptr);
}

// One value is wrong on purpose: the w:tplc "zz" of the second level. The second w:abstractNum has
// no id, and the first override holds two w:lvl elements, of which the second is empty.
const std::string kNumbering = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:numbering") + kNs + R"x(>
<w:numPicBullet w:numPicBulletId="0"><w:pict/></w:numPicBullet>
<w:abstractNum xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml" w:abstractNumId="3">
  <w:nsid w:val="1A2B3C4D"/><w:multiLevelType w:val="hybridMultilevel"/><w:tmpl w:val="0409001F"/>
  <w:lvl w:ilvl="0" w:tplc="0409001B" w:tentative="1">
    <w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/>
    <w:suff w:val="space"/><w:isLgl/><w:pPr><w:jc w:val="left"/></w:pPr><w:rPr><w:b/></w:rPr>
  </w:lvl>
  <w:lvl w:ilvl="1" w:tplc="zz">
    <w:start w:val="2"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1.%2)" w:null="true"/>
    <w:suff w:val="nothing"/><w:lvlPicBulletId w:val="0"/><w:pStyle w:val="List2"/>
    <w:legacy w:legacy="1" w:legacySpace="120" w:legacyIndent="360"/>
  </w:lvl>
</w:abstractNum>
<w:abstractNum><w:multiLevelType w:val="singleLevel"/></w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="3"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="3"/>
  <w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/><w:lvl w:ilvl="0"><w:start w:val="7"/></w:lvl><w:lvl w:ilvl="0"/></w:lvlOverride>
  <w:lvlOverride w:ilvl="4"/>
</w:num>
<w:numIdMacAtCleanup w:val="2"/>
</w:numbering>)x";

TEST(NumberingPart, Fixture) {
  TLoaded<TDocxNumbering> doc(kNumbering);
  // The size is tested first, so the element is not read from an empty list.
  EXPECT_TRUE(doc.Messages.size() == 1 && doc.Messages[0].find("zz") != std::string::npos)
      << doc.Messages.size();  // only the tplc that is not hexadecimal
  TCT_Numbering* numbering = doc.Part.Numbering();
  ASSERT_NE(numbering, nullptr);

  ASSERT_NE(numbering->FNumPicBulletQmtList, nullptr);
  ASSERT_EQ(numbering->FNumPicBulletQmtList->Count(), 1);
  // 0 is a valid bullet id here; the second level below refers to it.
  EXPECT_EQ(numbering->FNumPicBulletQmtList->GetItems(0)->FNumPicBulletId, 0);
  EXPECT_NE(numbering->FNumPicBulletQmtList->GetItems(0)->FPict, nullptr);

  ASSERT_NE(numbering->FAbstractNumQmtList, nullptr);
  ASSERT_EQ(numbering->FAbstractNumQmtList->Count(), 2);
  TCT_AbstractNum* abs = numbering->FAbstractNumQmtList->GetItems(0);
  EXPECT_EQ(abs->FAbstractNumId, 3);  // a namespace declaration first changes nothing
  // A missing id reads as -1, not as one of the kUnset marks that other fields use.
  EXPECT_EQ(numbering->FAbstractNumQmtList->GetItems(1)->FAbstractNumId, -1);
  ASSERT_NE(abs->FNsid, nullptr);
  // The w:nsid, w:tmpl and w:tplc values are hexadecimal, unlike the ids, which are decimal.
  EXPECT_EQ(abs->FNsid->FVal, 0x1A2B3C4D);
  ASSERT_NE(abs->FMultiLevelType, nullptr);
  EXPECT_EQ(abs->FMultiLevelType->FVal, stmltHybridMultilevel);
  EXPECT_EQ(numbering->FAbstractNumQmtList->GetItems(1)->FMultiLevelType->FVal, stmltSingleLevel);
  ASSERT_NE(abs->FTmpl, nullptr);
  EXPECT_EQ(abs->FTmpl->FVal, 0x0409001F);

  ASSERT_NE(abs->FLvlQmtList, nullptr);
  ASSERT_EQ(abs->FLvlQmtList->Count(), 2);
  TCT_Lvl* l0 = abs->FLvlQmtList->GetItems(0);
  EXPECT_EQ(l0->FIlvl, 0);
  EXPECT_EQ(l0->FTplc, 0x0409001B);
  EXPECT_EQ(l0->FTentative, stoo1);
  // Checks all the pointers in one go before the lines below go through them. A failure does not
  // tell which one was null.
  ASSERT_TRUE(l0->FStart && l0->FNumFmt && l0->FLvlText && l0->FLvlJc && l0->FSuff && l0->FIsLgl);
  EXPECT_EQ(l0->FStart->FVal, 1);
  EXPECT_EQ(l0->FNumFmt->FVal, stnfDecimal);
  // The pattern is kept as written; the placeholder "%1" is not replaced while loading.
  EXPECT_EQ(l0->FLvlText->FVal, u"%1.");
  EXPECT_EQ(l0->FLvlText->FNull, TST_OnOff(qmtZEQDOCX::kUnsetEnum));
  EXPECT_EQ(l0->FLvlJc->FVal, stjLeft);
  EXPECT_EQ(l0->FSuff->FVal, stlsSpace);
  EXPECT_NE(l0->FPPr, nullptr);
  EXPECT_NE(l0->FRPr, nullptr);
  // Only the second level has a w:legacy, so it must be null here.
  EXPECT_EQ(l0->FLegacy, nullptr);

  TCT_Lvl* l1 = abs->FLvlQmtList->GetItems(1);
  EXPECT_EQ(l1->FIlvl, 1);
  // The "zz" leaves the hexadecimal unset mark, and the rest of the level is read all the same.
  EXPECT_EQ(l1->FTplc, qmtZEQDOCX::kUnsetHex);
  EXPECT_EQ(l1->FNumFmt->FVal, stnfLowerLetter);
  EXPECT_EQ(l1->FLvlText->FVal, u"%1.%2)");
  // The w:null attribute is optional: unset on the first level, stooTrue here because the file
  // spells it "true".
  EXPECT_EQ(l1->FLvlText->FNull, stooTrue);
  EXPECT_EQ(l1->FSuff->FVal, stlsNothing);
  ASSERT_TRUE(l1->FLvlPicBulletId && l1->FPStyle && l1->FLegacy);
  EXPECT_EQ(l1->FLvlPicBulletId->FVal, 0);
  EXPECT_EQ(l1->FPStyle->FVal, u"List2");
  EXPECT_EQ(l1->FLegacy->FLegacy, stoo1);
  EXPECT_EQ(l1->FLegacy->FLegacySpace, 120);
  EXPECT_EQ(l1->FLegacy->FLegacyIndent, 360);

  ASSERT_NE(numbering->FNumQmtList, nullptr);
  ASSERT_EQ(numbering->FNumQmtList->Count(), 2);
  TCT_Num* n1 = numbering->FNumQmtList->GetItems(0);
  TCT_Num* n2 = numbering->FNumQmtList->GetItems(1);
  EXPECT_EQ(n1->FNumId, 1);
  EXPECT_EQ(n2->FNumId, 2);
  ASSERT_NE(n1->FAbstractNumId, nullptr);
  // The link to the abstract definition is kept as its number. 3 is the id of the first
  // w:abstractNum, not a place in the list; both numbers refer to it.
  EXPECT_EQ(n1->FAbstractNumId->FVal, 3);
  // The list is made only when a w:lvlOverride occurs, so a number without overrides has null here
  // and not an empty list.
  EXPECT_EQ(n1->FLvlOverrideQmtList, nullptr);
  ASSERT_NE(n2->FLvlOverrideQmtList, nullptr);
  ASSERT_EQ(n2->FLvlOverrideQmtList->Count(), 2);
  TCT_NumLvl* o0 = n2->FLvlOverrideQmtList->GetItems(0);
  EXPECT_EQ(o0->FIlvl, 0);
  // The second override is empty apart from its level, and that level need not follow on from the
  // one before: 4 comes after 0.
  EXPECT_EQ(n2->FLvlOverrideQmtList->GetItems(1)->FIlvl, 4);
  ASSERT_NE(o0->FStartOverride, nullptr);
  // The restart value 5 and the start 7 of the replacing level stand in different objects, so
  // neither overwrites the other.
  EXPECT_EQ(o0->FStartOverride->FVal, 5);
  ASSERT_NE(o0->FLvl, nullptr);  // a second w:lvl reuses the first
  ASSERT_NE(o0->FLvl->FStart, nullptr);
  // The empty second w:lvl must not wipe what the first one set, so the 7 is still there.
  EXPECT_EQ(o0->FLvl->FStart->FVal, 7);

  ASSERT_NE(numbering->FNumIdMacAtCleanup, nullptr);
  EXPECT_EQ(numbering->FNumIdMacAtCleanup->FVal, 2);
}

TEST(NumberingPart, AttributesByName) {
  struct {
    const char* Body;
    int32_t AbstractNumId;
    uint16_t Suffix, MultiLevel;
  } cases[] = {
      {"<w:abstractNum w:other=\"x\" w:abstractNumId=\"7\"><w:multiLevelType w:x=\"1\" w:val=\"multilevel\"/>"
       "<w:lvl><w:suff w:x=\"1\" w:val=\"tab\"/></w:lvl></w:abstractNum>",
       7, stlsTab, stmltMultilevel},
      {"<w:abstractNum w:abstractNumId=\"x\"><w:multiLevelType w:val=\"other\"/>"
       "<w:lvl><w:suff w:val=\"dash\"/></w:lvl></w:abstractNum>",
       -1, qmtZEQDOCX::kUnsetEnum, qmtZEQDOCX::kUnsetEnum},
  };
  // In the first case an unknown attribute stands before the wanted one, which must still be
  // found. In the second the names are right but the values are not: the id falls back to -1 and
  // both enumerations to the unset mark.
  for (const auto& c : cases) {
    TLoaded<TDocxNumbering> doc(std::string("<w:numbering") + kNs + ">" + c.Body + "</w:numbering>");
    EXPECT_FALSE(doc.Messages.empty()) << c.Body;  // the other names or values are reported
    TCT_AbstractNum* abs = doc.Part.Numbering()->FAbstractNumQmtList->GetItems(0);
    EXPECT_EQ(abs->FAbstractNumId, c.AbstractNumId) << c.Body;
    // FMultiLevelType is not null even when its value is unknown: the object is made for the
    // element, and only its value stays unset. The same goes for the suffix.
    EXPECT_EQ(abs->FMultiLevelType->FVal, c.MultiLevel) << c.Body;
    EXPECT_EQ(abs->FLvlQmtList->GetItems(0)->FSuff->FVal, c.Suffix) << c.Body;
  }
}

// A level's "start" and "end" of later editions read as left and right, as
// a paragraph's do, so the saved level keeps its required value.
TEST(NumberingPart, LevelJustificationOfLaterEditions) {
  TLoaded<TDocxNumbering> doc(std::string("<w:numbering") + kNs +
                              "><w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:lvlJc w:val=\"start\"/>"
                              "</w:lvl><w:lvl w:ilvl=\"1\"><w:lvlJc w:val=\"end\"/></w:lvl></w:abstractNum></w:numbering>");
  // The two newer words must be taken without a report.
  EXPECT_TRUE(doc.Messages.empty()) << doc.Messages[0];
  TCT_AbstractNum* abs = doc.Part.Numbering()->FAbstractNumQmtList->GetItems(0);
  EXPECT_EQ(abs->FLvlQmtList->GetItems(0)->FLvlJc->FVal, stjLeft);
  EXPECT_EQ(abs->FLvlQmtList->GetItems(1)->FLvlJc->FVal, stjRight);
}

}  // namespace

namespace {

// A root's Clear empties its attributes and marks and frees its top object;
// the part loads again after it.
TEST(PartRoots, ClearAndLoadAgain) {
  TLoaded<TDocxStyles> styles(kStyles);
  ASSERT_NE(styles.Part.Styles(), nullptr);
  ASSERT_GT(styles.Part.Root()->FRootAttributes.Count(), 0);
  // Anything taken from the part before this call, such as the result of Styles(), must not be
  // used after it.
  styles.Part.Root()->Clear();
  EXPECT_EQ(styles.Part.Styles(), nullptr);
  EXPECT_EQ(styles.Part.Root()->FRootAttributes.Count(), 0);
  EXPECT_FALSE(styles.Part.Root()->Assigned());
  styles.Part.Root()->Clear();  // twice is harmless
  // A fresh stream is made from the same text, so the second load starts at its beginning.
  TZEQMemoryStream again(kStyles);
  styles.Part.LoadFromStream(again);
  ASSERT_NE(styles.Part.Styles(), nullptr);
  // 2 and not 4: the attributes of the first load must not add up with those of the second.
  EXPECT_EQ(styles.Part.Root()->FRootAttributes.Count(), 2);

  TLoaded<TDocxNumbering> numbering(kNumbering);
  ASSERT_NE(numbering.Part.Numbering(), nullptr);
  // The numbering part goes through the same steps, since its root holds another type of top
  // object.
  numbering.Part.Root()->Clear();
  EXPECT_EQ(numbering.Part.Numbering(), nullptr);
  EXPECT_EQ(numbering.Part.Root()->FRootAttributes.Count(), 0);
  TZEQMemoryStream reload(kNumbering);
  numbering.Part.LoadFromStream(reload);
  ASSERT_NE(numbering.Part.Numbering(), nullptr);
  // Two numbers as in the first load, so the entries are not doubled either.
  EXPECT_EQ(numbering.Part.Numbering()->FNumQmtList->Count(), 2);
}

}  // namespace
