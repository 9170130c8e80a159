// Value classes, the union-typed values and the enumerator names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/zeqborderstyle.h"
#include "wml_fixture.h"

namespace wmltest {
namespace {

using ::testing::ElementsAre;

// Parses the run properties of one run.
struct TRunProps {
  TFixturePart Part;
  TFx_RPr* RPr = nullptr;
  explicit TRunProps(const std::string& AXml) {
    Part.LoadBody("<w:p><w:r>" + AXml + "</w:r></w:p>");
    RPr = Part.Body()->FPQmtList->GetItems(0)->FRQmtList->GetItems(0)->FEG_RPr.get();
  }
};

TEST(WmlValues, Color) {
  struct TCase {
    const char* Xml;
    int32_t Kind, Value;
    bool Reported;
  } cases[] = {
      {"<w:color w:val=\"FF0000\"/>", 1, 0xFF0000, false},
      {"<w:color w:val=\"ff8000\"/>", 1, 0xFF8000, false},
      {"<w:color w:val=\"auto\"/>", 0, sthcaAuto, false},
      {"<w:color w:val=\"AUTO\"/>", 0, sthcaAuto, false},
      {"<w:color w:val=\"xyz\"/>", -1, 0, true},
      {"<w:color w:val=\"FF00\"/>", -1, 0, true},
      {"<w:color w:val=\"\"/>", -1, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TRunProps r(c.Xml);
    const TST_HexColor& v = r.RPr->FColor->FVal;
    EXPECT_EQ(v.nVal, c.Kind);
    if (c.Kind == 1) {
      EXPECT_EQ(v.Val2, c.Value);
    } else if (c.Kind == 0) {
      EXPECT_EQ(v.Val1, c.Value);
    }
    EXPECT_EQ(r.Part.Messages.size(), c.Reported ? 1u : 0u);
  }
}

TEST(WmlValues, ColorThemeAttributes) {
  TRunProps r("<w:color w:val=\"000000\" w:themeColor=\"accent1\" w:themeTint=\"99\" w:themeShade=\"BF\"/>");
  EXPECT_EQ(r.RPr->FColor->FThemeColor, sttcAccent1);
  EXPECT_EQ(r.RPr->FColor->FThemeTint, 0x99);
  EXPECT_EQ(r.RPr->FColor->FThemeShade, 0xBF);
  TRunProps unset("<w:color w:val=\"000000\"/>");
  EXPECT_EQ(uint16_t(unset.RPr->FColor->FThemeColor), qmtZEQDOCX::kUnsetEnum);
  EXPECT_EQ(unset.RPr->FColor->FThemeTint, qmtZEQDOCX::kUnsetHex);
}

TEST(WmlValues, OnOffForms) {
  struct TCase {
    const char* Xml;
    TST_OnOff Val;
    bool On, Reported;
  } cases[] = {
      {"<w:b/>", stooOn, true, false},
      {"<w:b w:val=\"off\"/>", stooOff, false, false},
      {"<w:b w:val=\"1\"/>", stoo1, true, false},
      {"<w:b w:val=\"0\"/>", stoo0, false, false},
      {"<w:b w:val=\"false\"/>", stooFalse, false, false},
      {"<w:b w:val=\"True\"/>", stooTrue, true, false},
      {"<w:b w:val=\"yes\"/>", stooOn, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TRunProps r(c.Xml);
    EXPECT_EQ(r.RPr->FB->FVal, c.Val);
    EXPECT_EQ(r.RPr->FB->IsOn(), c.On);
    EXPECT_EQ(r.Part.Messages.size(), c.Reported ? 1u : 0u);
  }
  TCT_OnOff b(nullptr);
  b.SetIsOn(false);
  EXPECT_EQ(b.FVal, stooOff);
  b.FVal = TST_OnOff(qmtZEQDOCX::kUnsetEnum);
  EXPECT_FALSE(b.IsOn());
}

TEST(WmlValues, MeasuresAndUnderline) {
  TRunProps r("<w:sz w:val=\"24\"/><w:u w:val=\"none\"/>");
  EXPECT_EQ(r.RPr->FSz->FVal, 24);
  EXPECT_EQ(r.RPr->FU->FVal, stuNone);
  TRunProps bad("<w:sz w:foo=\"24\"/><w:u w:color=\"00FF00\"/>");
  EXPECT_EQ(bad.RPr->FSz->FVal, qmtZEQDOCX::kUnsetInt);
  EXPECT_EQ(uint16_t(bad.RPr->FU->FVal), qmtZEQDOCX::kUnsetEnum);
  EXPECT_EQ(bad.RPr->FU->FColor.Val2, 0x00FF00);
  EXPECT_THAT(bad.Part.Messages, ElementsAre("Row 0: Unknown Attribute \"foo\""));
  TRunProps text("<w:sz w:val=\"12pt\"/>");
  EXPECT_EQ(text.RPr->FSz->FVal, qmtZEQDOCX::kUnsetInt);
  EXPECT_EQ(text.Part.Messages.size(), 1u);
}

TEST(WmlValues, ShadingKeepsColourAndFillApart) {
  TRunProps r("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\" w:themeFill=\"accent2\" w:themeFillTint=\"66\"/>");
  const TCT_Shd& s = *r.RPr->FShd;
  EXPECT_EQ(s.FVal, stsClear);
  EXPECT_EQ(s.FColor->FVal.nVal, 0);
  EXPECT_EQ(s.FFill->FVal.nVal, 1);
  EXPECT_EQ(s.FFill->FVal.Val2, 0xFFFF00);
  EXPECT_EQ(s.FFill->FThemeColor, sttcAccent2);
  EXPECT_EQ(s.FFill->FThemeTint, 0x66);
  EXPECT_EQ(s.FColor->FThemeTint, qmtZEQDOCX::kUnsetHex);
  TRunProps absent("<w:shd w:fill=\"000000\"/>");
  EXPECT_EQ(absent.RPr->FShd->FVal, stsClear);
  TRunProps pattern("<w:shd w:val=\"pct12\"/>");
  EXPECT_EQ(pattern.RPr->FShd->FVal, stsPct12);
}

TEST(WmlValues, Border) {
  TRunProps r("<w:bdr w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\" w:shadow=\"on\"/>");
  const TCT_Border& b = *r.RPr->FBdr;
  EXPECT_EQ(b.FVal, stbSingle);
  EXPECT_EQ(b.FSz, 4);
  EXPECT_EQ(b.FSpace, 0);
  EXPECT_EQ(b.FColor.nVal, 1);
  EXPECT_EQ(b.FColor.Val2, 0);
  EXPECT_EQ(b.FShadow, stooOn);
  EXPECT_EQ(uint16_t(b.FFrame), qmtZEQDOCX::kUnsetEnum);
  TRunProps art("<w:bdr w:val=\"zigZagStitch\"/>");
  EXPECT_EQ(art.RPr->FBdr->FVal, stbZigZagStitch);
  TRunProps bad("<w:bdr w:val=\"squiggle\"/>");
  EXPECT_EQ(uint8_t(bad.RPr->FBdr->FVal), qmtZEQDOCX::kUnsetEnum8);
  EXPECT_EQ(bad.Part.Messages.size(), 1u);
}

TEST(WmlValues, LanguageAndFonts) {
  TRunProps r("<w:lang w:val=\"en-US\" w:eastAsia=\"0409\" w:bidi=\"de\"/>"
              "<w:rFonts w:hAnsi=\"Arial\" w:hint=\"eastAsia\" w:asciiTheme=\"minorHAnsi\"/>");
  const TCT_Language& l = *r.RPr->FLang;
  EXPECT_EQ(l.FVal.nVal, 1);
  EXPECT_EQ(l.FVal.Val2, u"en-US");
  EXPECT_EQ(l.FEastAsia.nVal, 0);
  EXPECT_EQ(l.FEastAsia.Val1, 1033);
  EXPECT_EQ(l.FBidi.nVal, 1);  // two hexadecimal letters are still a tag
  EXPECT_EQ(l.FBidi.Val2, u"de");
  EXPECT_EQ(r.RPr->FRFonts->FHAnsi, u"Arial");
  EXPECT_EQ(r.RPr->FRFonts->FHint, sthEastAsia);
  EXPECT_EQ(r.RPr->FRFonts->FAsciiTheme, sttMinorHAnsi);
  TRunProps empty("<w:lang w:val=\"\"/>");
  EXPECT_EQ(empty.RPr->FLang->FVal.nVal, -1);
}

TEST(WmlValues, ReadLangAndHexColorDirect) {
  struct TCase {
    const char16_t* Text;
    int32_t Kind;
  } langs[] = {{u"0409", 0}, {u"0C0A", 0}, {u"409", 1}, {u"00409", 1}, {u"de", 1}, {u"zh-CN", 1}, {u"", -1}};
  for (const TCase& c : langs) {
    TST_Lang l;
    EXPECT_EQ(ReadLang(c.Text, l), c.Kind >= 0);
    EXPECT_EQ(l.nVal, c.Kind) << zeq::ToUtf8(c.Text);
  }
  TST_HexColor color;
  ASSERT_TRUE(ReadHexColor(u"1F2e3D", color));
  EXPECT_EQ(FormatHexColor(color), u"1F2E3D");
  ASSERT_TRUE(ReadHexColor(u"auto", color));
  EXPECT_EQ(FormatHexColor(color), u"auto");
  EXPECT_FALSE(ReadHexColor(u"$FF0000", color));
  EXPECT_FALSE(ReadHexColor(u"-FFFFF", color));
  EXPECT_EQ(color.nVal, 0);
}

TEST(WmlEnums, EveryEnumeratorRoundTrips) {
  qmtZEQDOCX::RegisterEnumNames();
  size_t total = 0;
  for (const qmtZEQDOCX::TEnumInfo& e : qmtZEQDOCX::kEnumInfos) {
    for (size_t i = 0; i < e.Values.size(); ++i) {
      SCOPED_TRACE(std::string(e.Type) + " " + zeq::ToUtf8(e.Values[i]));
      uint32_t ordinal = 99999;
      ASSERT_TRUE(qmtZEQDOCX::ReadEnumIndex(zeq::UpperAscii(e.Values[i]), e.Values, ordinal));
      EXPECT_EQ(ordinal, i);
      EXPECT_EQ(FindSharedEnum(e.Prefix, e.Values[i]), int32_t(i));
    }
    total += e.Values.size();
  }
  // The 65 enumerations of the document vocabulary, plus those later areas add.
  EXPECT_GE(qmtZEQDOCX::kEnumInfos.size(), 65u);
  EXPECT_GE(total, 592u);
  for (int i = 0; i < TST_BorderCount; ++i)
    EXPECT_EQ(qmtZEQDOCX::EnumValue(TST_Border(i)), TST_BorderValue(TST_Border(i))) << i;
  TST_NumberFormat nf;
  ASSERT_TRUE(qmtZEQDOCX::ReadEnum(u"thaiCounting", nf));
  EXPECT_EQ(nf, stnfThaiCounting);
  EXPECT_EQ(qmtZEQDOCX::EnumValue(stnfThaiCounting), u"thaiCounting");
  EXPECT_EQ(qmtZEQDOCX::EnumValue(TST_Jc(qmtZEQDOCX::kUnsetEnum)), u"");
}

TEST(WmlEnums, SharedListLookups) {
  qmtZEQDOCX::RegisterEnumNames();
  struct TCase {
    const char16_t* Prefix;
    const char16_t* Value;
    int32_t Ordinal;
  } cases[] = {
      {u"stj", u"CENTER", 1},        {u"stoo", u"1", 5},          {u"stoo", u"yes", 0},
      {u"stft", u"solid", 0},        {u"stft", u"frame", 5},      {u"sttsot", u"firstRow", 1},
      {u"stmlt", u"hybridMultilevel", 2}, {u"stft", u"continuationNotice", 3}, {u"sthca", u"Auto", 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(FindSharedEnum(c.Prefix, c.Value), c.Ordinal) << zeq::ToUtf8(c.Value);
  // The same text is no value of TST_FootnoteType: per-type lookups keep it out.
  TST_FootnoteType ft = stftNormal;
  EXPECT_FALSE(qmtZEQDOCX::ReadEnum(u"frame", ft));
  EXPECT_EQ(ft, stftNormal);
}

}  // namespace
}  // namespace wmltest
