#include "xml/zeqcsssheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../base/trickle_stream.h"
#include "base/zeqcore.h"
#include "base/zeqstream.h"

namespace {

struct TSheet {
  TZqCSS Css;
  TZqCSSParser Parser{&Css};
  std::vector<std::u16string> Errors;
  explicit TSheet(std::u16string_view AText) {
    Parser.SetErrorList(&Errors);
    Parser.Parse(AText);
  }
  std::vector<std::u16string> Dump(std::u16string_view AName) const {
    std::vector<std::u16string> lines;
    if (const TZqCSSSelector* sel = Css.Find(AName)) sel->DEBUG_Dump(lines);
    return lines;
  }
};

// The combinator chain of a selector, nearest part first, as
// "type:seltype:name:tag".
std::vector<std::string> Chain(const TZqCSSSelector& ASel) {
  std::vector<std::string> out;
  for (const TZqCSSCombinator* c = ASel.Combinator(); c; c = c->Parent())
    out.push_back(std::to_string(c->Type_()) + ":" + std::to_string(c->SelType()) + ":" + zeq::ToUtf8(c->Name()) +
                  ":" + std::to_string(c->Tag()));
  return out;
}

TEST(CssSheet, EverySelectorKindAndCombinator) {
  TSheet sheet(
      u"P { color:#f00 }\n"
      u"#Main { width:10pt }\n"
      u".note, em { margin-left:2pt }\n"
      u"div.box { height:3pt }\n"
      u"span#x { width:4pt }\n"
      u"body div > ul + li ~ .tail { z-index:3 }\n"
      u"#nav blink .item>a#home + p.intro ~ i { width:1pt }\n");
  ASSERT_EQ(sheet.Css.Selectors().Count(), 8);
  EXPECT_EQ(sheet.Errors, std::vector<std::u16string>{u"Unknown Element: blink"}) << "nothing else is reported";

  const TZqCSSSelector* p = sheet.Css.Find(u"p");  // names are lower-cased
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Tag(), FindCssElement(u"p"));
  ASSERT_NE(p->Props().Find(zqcpCOLOR), nullptr);
  EXPECT_EQ(p->Props().Find(zqcpCOLOR)->ValInt, 0xFF0000);
  EXPECT_EQ(sheet.Css.Find(u"#main")->Tag(), -1);
  EXPECT_EQ(sheet.Css.Find(u"div.box")->Tag(), FindCssElement(u"div"));
  EXPECT_EQ(sheet.Css.Find(u"span#x")->Tag(), FindCssElement(u"span"));

  // A group shares one property list, parsed once into the first selector.
  const TZqCSSSelector* note = sheet.Css.Find(u".note");
  const TZqCSSSelector* em = sheet.Css.Find(u"em");
  EXPECT_TRUE(note->OwnsProps());
  EXPECT_FALSE(em->OwnsProps());
  EXPECT_EQ(&note->Props(), &em->Props());
  EXPECT_EQ(em->Props().Count(), 1);

  const TZqCSSSelector* tail = sheet.Css.Find(u".tail");
  EXPECT_EQ(Chain(*tail), (std::vector<std::string>{
                              "3:0:li:" + std::to_string(FindCssElement(u"li")),
                              "2:0:ul:" + std::to_string(FindCssElement(u"ul")),
                              "1:0:div:" + std::to_string(FindCssElement(u"div")),
                              "0:0:body:" + std::to_string(FindCssElement(u"body")),
                          }));
  EXPECT_EQ(sheet.Dump(u".tail")[0], u"Name: body div>ul+li~.tail");

  const TZqCSSSelector* i = sheet.Css.Find(u"i");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->Tag(), FindCssElement(u"i"));
  EXPECT_EQ(Chain(*i), (std::vector<std::string>{
                           "3:3:intro:" + std::to_string(FindCssElement(u"p")),
                           "2:4:home:" + std::to_string(FindCssElement(u"a")),
                           "1:2:item:-1",
                           "0:0:blink:-1",
                           "0:1:nav:-1",
                       }));
  EXPECT_EQ(sheet.Dump(u"i")[0], u"Name: #nav blink .item>a#home+p.intro~i");
}

TEST(CssSheet, EveryPseudoClassAndSkippedSelectors) {
  std::u16string text;
  for (int i = 1; i < kCssPseudoCount; ++i) {
    std::u16string name(CssPseudoName(TZqCSSPseudoType(i)));
    text += u"a:" + zeq::UpperAscii(name) + (i == acptNthChild ? u"(2n + 1)" : u"") + u" { width:" +
            zeq::FormatInt(i) + u"pt }\n";
  }
  text += u"a:wobble, input[type=text], b { height:1pt }";
  TSheet sheet(text);
  EXPECT_TRUE(sheet.Errors.empty());
  // Every pseudo-class of "a" is one selector of the chain, in order.
  int i = 1;
  for (const TZqCSSSelector* sel = sheet.Css.Find(u"a"); sel; sel = sel->Linked(), ++i) {
    ASSERT_LT(i, kCssPseudoCount);
    EXPECT_EQ(sel->Pseudo(), TZqCSSPseudoType(i));
    EXPECT_EQ(sel->Argument(), i == acptNthChild ? u"2n + 1" : u"");
    EXPECT_DOUBLE_EQ(sel->Props().Width().Value, i);
  }
  EXPECT_EQ(i, kCssPseudoCount);
  // The unknown pseudo-class and the attribute selector are skipped; their
  // group still gives "b" its properties.
  EXPECT_EQ(sheet.Css.Find(u"input"), nullptr);
  ASSERT_NE(sheet.Css.Find(u"b"), nullptr);
  EXPECT_TRUE(sheet.Css.Find(u"b")->OwnsProps());
  EXPECT_DOUBLE_EQ(sheet.Css.Find(u"b")->Props().Height().Value, 1);
  EXPECT_EQ(sheet.Css.Selectors().Count(), 2);
  EXPECT_EQ(sheet.Dump(u"a")[2 * (acptNthChild - 1)], u"Name: a:nth-child(2n + 1)");
}

TEST(CssSheet, CommentsRulesAndDeclarations) {
  struct {
    std::u16string_view Sheet;
    std::u16string_view Name;  // the selector looked up
    double Width;               // its width, -1 when the selector is absent
  } cases[] = {
      {u"/* a { width:1pt } */ p { width:2pt }", u"a", -1},
      {u"/* a */ p /* b */ { width:2pt /* c */ }", u"p", 2},
      {u"p { width:1pt } /* unclosed", u"p", 1},
      // A "*/" before the first "/*" leaves the marks in place: "*/ p" is the selector.
      {u"*/ p { width:3pt } /* x */", u"*/ p", -1},
      {u"*/ p { width:3pt } /* x */", u"p", 3},
      {u"/*x*//*y*/ p { width:4pt }", u"p", 4},
      // A comment cut out can join a new "/*": "/" + "*y*/" is removed as well.
      {u"//*x*/*y*/ p { width:5pt }", u"p", 5},
      {u"//*x*/*y*/ p { width:5pt }", u"/", -1},
      {u"p { width:1pt; WIDTH: 5pt !important }", u"p", 1},
      {u"p { width:1pt } p:hover { width:2pt }", u"p", 1},
      {u"  p { width:1pt  ", u"p", -1},    // no "}": no rule
      {u"p width:1pt }", u"p width:1pt", -1},  // no "{": skipped
      {u"}{}", u"", -1},
  };
  for (const auto& c : cases) {
    TSheet sheet(c.Sheet);
    SCOPED_TRACE(zeq::ToUtf8(c.Sheet));
    const TZqCSSSelector* sel = sheet.Css.Find(c.Name);
    if (c.Width < 0) {
      EXPECT_EQ(sel, nullptr);
    } else {
      ASSERT_NE(sel, nullptr);
      EXPECT_DOUBLE_EQ(sel->Props().Width().Value, c.Width);
    }
  }
  // The declarations' errors are reported as for inline styles.
  TSheet bad(u"p { z-index:auto }");
  EXPECT_TRUE(bad.Parser.Error());
  EXPECT_EQ(bad.Errors, std::vector<std::u16string>{u"Unknown value auto for property z-index"});
  // Without a container nothing is kept and nothing raises.
  TZqCSSParser alone;
  alone.Parse(u"p { width:1pt }");
  EXPECT_EQ(alone.CurrentSelector(), nullptr);
}

TEST(CssSheet, LinkedNextPropsAndDump) {
  TSheet sheet(u"p { margin:1pt 2pt 3pt } p { width:2pt } div p { height:1pt }");
  const TZqCSSSelector* p = sheet.Css.Find(u"p");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->Linked(), nullptr);
  ASSERT_NE(p->Linked()->Linked(), nullptr);
  EXPECT_EQ(p->Linked()->Linked()->Linked(), nullptr);
  EXPECT_TRUE(p->Linked()->OwnsProps());

  const TZqCSSProp sides[] = {zqcpMARGIN_TOP, zqcpMARGIN_RIGHT, zqcpMARGIN_BOTTOM, zqcpMARGIN_LEFT};
  EXPECT_EQ(p->NextPropsAre(zqcpMARGIN, 1, sides), 3);
  EXPECT_EQ(p->NextPropsAre(zqcpMARGIN, 2, sides), 0);  // MARGIN_RIGHT is not MARGIN_TOP
  EXPECT_EQ(p->NextPropsAre(zqcpPADDING, 1, sides), 0);
  EXPECT_EQ(p->NextPropsAre(zqcpMARGIN, 1, std::span(sides, 2)), 2);
  EXPECT_EQ(p->NextPropsAre(zqcpMARGIN, 9, sides), 0);

  std::vector<std::u16string> lines;
  p->DEBUG_Dump(lines);
  ASSERT_EQ(lines.size(), 9u);  // 1 + 4 items, 1 + 1, 1 + 1
  EXPECT_EQ(lines[0], u"Name: p");
  EXPECT_EQ(lines[5], u"Name: p");
  EXPECT_EQ(lines[7], u"Name: div p");
  EXPECT_EQ(lines[8].substr(0, 14), u"  Id: height  ");

  // AddLinked with no selector gives the new one a list of its own.
  TZqCSSSelector own(u"x");
  TZqCSSSelector* linked = own.AddLinked(nullptr);
  EXPECT_TRUE(linked->OwnsProps());
  EXPECT_EQ(linked->Name(), u"x");
  EXPECT_EQ(own.AddLinked(&own)->Props().Count(), 0);
  EXPECT_EQ(&own.Linked()->Linked()->Props(), &own.Props());
}

TEST(CssSheet, LoadFromStreamAndFile) {
  // 8-bit text: the default code page maps 0xE9 to U+00E9.
  TZqCSS css;
  TZqCSSParser parser(&css);
  TZEQMemoryStream stream(std::string("p { font-family:Caf\xE9 }"));
  parser.LoadFromStream(stream);
  ASSERT_NE(css.Find(u"p"), nullptr);
  EXPECT_EQ(css.Find(u"p")->Props().Find(zqcpFONT_FAMILY)->ValStr, u"Caf\u00E9");
  // The whole stream, wherever it stands: read again from its end, the
  // sheet is the same.
  TZqCSS again;
  TZqCSSParser againParser(&again);
  std::vector<std::u16string> errors;
  againParser.SetErrorList(&errors);
  EXPECT_EQ(againParser.ErrorList(), &errors);
  EXPECT_EQ(stream.Position(), stream.Size());
  againParser.LoadFromStream(stream);
  ASSERT_NE(again.Find(u"p"), nullptr);
  EXPECT_EQ(again.Find(u"p")->Props().Find(zqcpFONT_FAMILY)->ValStr, u"Caf\u00E9");
  EXPECT_TRUE(errors.empty());
  TZqCSSParser quiet(&again);
  EXPECT_EQ(quiet.ErrorList(), nullptr);

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zeqcsssheet_test.css";
  std::ofstream(file) << "em { width:7pt }";
  TZqCSS fromFile;
  TZqCSSParser fileParser(&fromFile);
  fileParser.LoadFromFile(file);
  std::filesystem::remove(file);
  ASSERT_NE(fromFile.Find(u"em"), nullptr);
  EXPECT_DOUBLE_EQ(fromFile.Find(u"em")->Props().Width().Value, 7);
  EXPECT_THROW(fileParser.LoadFromFile(file), zeq::Exception);
}

// The sheet is the whole stream whatever each Read gives and whatever the
// stream claims to hold; nothing is sized from the claim.
TEST(CssSheet, LoadFromStreamReadsToItsEnd) {
  const std::string text = "p { width:7pt } em { height:2pt }";
  for (const TTrickleCase& c : TrickleCases(text.size())) {
    SCOPED_TRACE(c.Name);
    TTrickle stream(text, c.Step, c.Claim);
    TZqCSS css;
    TZqCSSParser parser(&css);
    parser.LoadFromStream(stream);
    ASSERT_NE(css.Find(u"p"), nullptr);
    EXPECT_DOUBLE_EQ(css.Find(u"p")->Props().Width().Value, 7);
    ASSERT_NE(css.Find(u"em"), nullptr);
    EXPECT_DOUBLE_EQ(css.Find(u"em")->Props().Height().Value, 2);
    EXPECT_LE(stream.Asked, size_t(1) << 20);
  }
}

TEST(CssSheet, ElementNames) {
  EXPECT_EQ(kCssElementCount, 102);
  EXPECT_EQ(CssElementName(FindCssElement(u"blockquote")), u"blockquote");
  EXPECT_EQ(FindCssElement(u"video"), 101);
  EXPECT_EQ(FindCssElement(u"P"), -1);  // lower case only: the sheet is lower-cased first
  EXPECT_EQ(CssElementName(102), u"");
  EXPECT_EQ(FindCssPseudo(u"after"), int32_t(acptAfter));
  EXPECT_EQ(FindCssPseudo(u"nope"), -1);
}

// A long chain of combinators and of same-named selectors is built and freed
// without recursion.
TEST(CssSheet, LongChains) {
  std::u16string sel;
  for (int i = 0; i < 100000; ++i) sel += u"a>";
  TSheet deep(sel + u"b { width:1pt }");
  ASSERT_NE(deep.Css.Find(u"b"), nullptr);
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += u"p{width:1pt}";
  TSheet wide(many);
  EXPECT_EQ(wide.Css.Selectors().Count(), 1);
}

}  // namespace
