#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "doc_fixture.h"
#include "readlimits_check.h"
#include "import/zeqreaddoc.h"
#include "package/zeqcompoundfile.h"
#include "import/zeqwordmill.h"
#include "model/zeqchp.h"
#include "model/zeqpap.h"

namespace {

using doctest::B;
using doctest::Sprm;
using doctest::W;

const std::filesystem::path kData = std::filesystem::path(ZEQ_TEST_DATA) / "doc";

std::u16string TextOfFile(const std::filesystem::path& APath) {
  TWordmill mill;
  mill.LoadFromFile(APath);
  return mill.Editor().PlainText();
}

// The .doc LibreOffice wrote of a document reads as the .docx it wrote of it.
class DocTwin : public ::testing::TestWithParam<const char*> {};

TEST_P(DocTwin, PlainTextEqualsTheDocxTwin) {
  const std::u16string doc = TextOfFile(kData / (std::string(GetParam()) + ".doc"));
  const std::u16string docx = TextOfFile(kData / (std::string(GetParam()) + ".docx"));
  EXPECT_FALSE(doc.empty());
  EXPECT_EQ(zeq::ToUtf8(doc), zeq::ToUtf8(docx));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DocTwin,
                         ::testing::Values("latin", "chinese", "table", "field", "footnote", "format", "ruby",
                                           "mixed", "textbox", "linked"));

// The twin of many features at once: what the text holds there, line by line.
TEST(DocFixtures, MixedTwinGivesEachFeaturesText) {
  const std::string text = zeq::ToUtf8(TextOfFile(kData / "mixed.doc"));
  for (const char* line : {"Pg 1 link out.\r\n", "\r\nfirst item\r\n", "\r\nKept inserted tail.\r\n",
                           "\r\nKept tail.\r\n", "\r\nOld new\r\npara tail\r\n", "\r\nwide\tc1\r\n",
                           "\r\ntall\tb1\r\n\tb2\r\n", "\r\nbig\tc1\r\n\tc2\r\n",
                           "\r\nouter\r\nin1\tin2\r\nafter inner\tright\r\n", "\r\n\tx\r\n\t\r\n",
                           "\r\nainsb\txy\r\n", "\r\nnon break\u2011hyphen\r\n", "\r\nsmile \U0001F600 done\r\n",
                           "\r\next \U00020000\U0002A6D6 done\r\n", "\r\nR \u6F22\u5B57 e\r\n",
                           "\r\nSym \uF04A\uF0FC end.\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  for (const char* gone : {"gone", "The note", "A remark", "\u304B\u3093\u3058"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

// Text boxes after their anchoring paragraphs, one in a table cell.
TEST(DocFixtures, TextBoxTwinGivesEachBoxOnce) {
  const std::string text = zeq::ToUtf8(TextOfFile(kData / "textbox.doc"));
  EXPECT_EQ(text,
            "First paragraph with a box here.\r\nBox one says hello.\r\nSecond paragraph.\r\nBox two, line one.\r\n"
            "Box two, line two.\r\nCell with box\r\nBox in a cell.\tRight cell\r\nLast paragraph.");
}

TEST(DocFixtures, TableIsAModelTable) {
  TWordmill mill;
  mill.LoadFromFile(kData / "table.doc");
  TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.Count(), 3);
  ASSERT_EQ(body.GetItems(1)->Type_(), alptTable);
  const TZEQTable* table = body.GetTables(1);
  ASSERT_EQ(table->Count(), 2);
  EXPECT_EQ(table->GetRows(0)->Count(), 3);
  EXPECT_EQ(table->GetRows(1)->Count(), 3);
  EXPECT_EQ(table->GetCells(2, 1)->Paras()->PlainText(), u"c2 \u8868\u683c");
}

TEST(DocFixtures, FormattingReachesTheRuns) {
  TWordmill mill;
  mill.LoadFromFile(kData / "format.doc");
  const TZEQLogPara* para = mill.Editor().Paras()->GetParas(0);
  auto runWith = [&](std::u16string_view AText) -> const TZEQCharRun* {
    for (int32_t i = 0; i < para->Count(); ++i)
      if (para->GetItems(i)->RawText() == AText) return para->GetItems(i);
    return nullptr;
  };
  const TZEQCharRun* bold = runWith(u"bold");
  const TZEQCharRun* italic = runWith(u"italic");
  const TZEQCharRun* red = runWith(u"red");
  const TZEQCharRun* big = runWith(u"big");
  ASSERT_TRUE(bold && italic && red && big);
  ASSERT_TRUE(bold->CHPX() && italic->CHPX() && red->CHPX() && big->CHPX());
  EXPECT_TRUE(bold->CHPX()->Bold());
  EXPECT_FALSE(bold->CHPX()->Italic());
  EXPECT_TRUE(italic->CHPX()->Italic());
  EXPECT_EQ(red->CHPX()->Color(), 0xFF0000u);
  EXPECT_DOUBLE_EQ(big->CHPX()->Size(), 18.0);
  EXPECT_EQ(mill.Editor().Paras()->GetParas(1)->PAPX()->Alignment(), zqptaCenter);
}

// ---- files built by the test helper -------------------------------------------------

std::u16string TextOf(const doctest::Doc& ADoc) {
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(ADoc));
  mill.LoadFromStream(s, aftDOC);
  EXPECT_FALSE(mill.Editor().Paras()->Updating());
  return mill.Editor().PlainText();
}

doctest::Doc Pieces(std::vector<doctest::Piece> APieces) {
  doctest::Doc d;
  d.pieces = std::move(APieces);
  return d;
}

struct TCase {
  const char* name;
  doctest::Doc doc;
  std::u16string text;
};

class DocText : public ::testing::TestWithParam<TCase> {};

TEST_P(DocText, GivesTheTextAReaderSees) { EXPECT_EQ(zeq::ToUtf8(TextOf(GetParam().doc)), zeq::ToUtf8(GetParam().text)); }

doctest::Doc WithSections(doctest::Doc ADoc, std::vector<uint32_t> AEnds) {
  ADoc.sectionEnds = std::move(AEnds);
  return ADoc;
}
doctest::Doc WithCcp(doctest::Doc ADoc, int64_t ACcp) {
  ADoc.ccpText = ACcp;
  return ADoc;
}
doctest::Doc Reversed(doctest::Doc ADoc) {
  ADoc.piecesReversed = true;
  return ADoc;
}
doctest::Doc Chpx(doctest::Doc ADoc, std::vector<doctest::Props> AProps) {
  ADoc.chpx = std::move(AProps);
  return ADoc;
}
doctest::Doc Papx(doctest::Doc ADoc, std::vector<doctest::Props> AProps) {
  ADoc.papx = std::move(AProps);
  return ADoc;
}

const std::string kInTable = Sprm(0x2416, B(1));
const std::string kTtp = Sprm(0x2416, B(1)) + Sprm(0x2417, B(1));
const std::string kDeleted = Sprm(0x0800, B(1));

INSTANTIATE_TEST_SUITE_P(
    Built, DocText,
    ::testing::Values(
        // 8-bit pieces are code page 1252.
        TCase{"Cp1252Piece", Pieces({{u"Caf\u00E9 \u0080 \u0093q\u0094 \u0096\r", true}}),
              u"Caf\u00E9 \u20AC \u201Cq\u201D \u2013"},
        TCase{"MixedPieces", Pieces({{u"abc ", true}, {u"\u4E2D\u6587\r", false}, {u"end\r", true}}),
              u"abc \u4E2D\u6587\r\nend"},
        // The pieces' texts stored in the other order still read in text order.
        TCase{"PiecesOutOfOrder", Reversed(Pieces({{u"one ", true}, {u"two\r", false}, {u"three\r", true}})),
              u"one two\r\nthree"},
        TCase{"ParagraphAcrossPieces", Pieces({{u"par", true}, {u"t\rnext\r", false}}), u"part\r\nnext"},
        TCase{"EmptyParagraphs", Pieces({{u"a\r\r\rb\r", false}}), u"a\r\n\r\n\r\nb"},
        TCase{"FieldCodeDroppedResultKept", Pieces({{u"Page \u0013 PAGE \u00147\u0015 end\r", false}}), u"Page 7 end"},
        TCase{"NestedFieldInCode",
              Pieces({{u"\u0013 IF \u0013 PAGE \u00142\u0015 = 2 \u0014yes\u0015!\r", false}}), u"yes!"},
        TCase{"FieldWithoutResult", Pieces({{u"a\u0013 TC x \u0015b\r", true}}), u"ab"},
        // A phonetic guide and an enclosed character show their base; other EQ
        // forms, an EQ with a result and one inside another field's code show nothing.
        TCase{"EqOverstrikeShowsItsBase",
              Pieces({{u"a\u0013 EQ \\* jc2 \\* \"Font:SimSun\" \\* hps10 \\o\\ad(\\s\\up 9(h\u00E0n z\u00EC),"
                       u"\u6F22\u5B57)\u0015b\u0013eq \\o\\ac(\u25CB,\u5B57)\u0015c\u0013 EQ \\o(x\\,y)\u0015d"
                       u"\u0013 EQ \\f(1,2)\u0015e\u0013 EQ \\o(p,q)\u0014r\u0015f"
                       u"\u0013 IF \u0013 EQ \\o(m,n)\u0015 \u0014g\u0015\r",
                       false}}),
              u"a\u6F22\u5B57b\u5B57cx,yderfg"},
        TCase{"Controls",
              Pieces({{u"a\u000Bb\u000Cc\u000Ed\te\u001Ef\u001Fg\u0001\u0002\u0005\u0008h\r", false}}),
              u"a\r\nb\r\nc\r\nd\te\u2011fgh"},
        // A section mark ends a paragraph and gives no break of its own.
        TCase{"SectionMark", WithSections(Pieces({{u"a\u000Cb\r", true}}), {2, 4}), u"a\r\nb"},
        TCase{"OnlyTheMainStory", WithCcp(Pieces({{u"main\rfootnote text\r", true}}), 5), u"main"},
        TCase{"TextWithoutFinalMark", Pieces({{u"a\rb", true}}), u"a\r\nb"},
        // A piece's Prm may hold one modifier itself: index 0x41 is sprmCFRMarkDel.
        TCase{"PieceDeletedByItsPrm", Pieces({{u"keep ", true}, {u"gone ", true, 0x41 << 1 | 1 << 8}, {u"end\r", true}}),
              u"keep end"},
        TCase{"PrmWithoutModifierOfItsOwn", Pieces({{u"a", true, 0x41 << 1}, {u"b", true, 0x7F << 1 | 1 << 8}, {u"\r", true}}),
              u"ab"},
        // sprmCSymbol names the character the text's 0x28 stands for, with fSpec or without.
        TCase{"SymbolRun8Bit", Chpx(Pieces({{u"Greek mu( end\r", true}}), {{8, 9, Sprm(0x6A09, W(0) + W(0xF06D))}}),
              u"Greek mu\uF06D end"},
        TCase{"SymbolRunSpecial",
              Chpx(Pieces({{u"a(b(\r", false}}), {{1, 2, Sprm(0x0855, B(1)) + Sprm(0x6A09, W(0) + W(0xF0B7))}}),
              u"a\uF0B7b("},
        // A row whose text and row mark are deleted gives no line; one whose mark stays keeps its cells.
        TCase{"DeletedRow",
              Chpx(Papx(Pieces({{u"a\u0007b\u0007\u0007c\u0007d\u0007\u0007e\u0007\u0007\u0007after\r", false}}),
                        {{0, 2, kInTable}, {2, 4, kInTable}, {4, 5, kTtp}, {5, 7, kInTable}, {7, 9, kInTable},
                         {9, 10, kTtp}, {10, 12, kInTable}, {12, 13, kInTable}, {13, 14, kTtp}}),
                   {{0, 5, Sprm(0x0800, B(0x81))}, {5, 10, ""}, {10, 11, kDeleted}, {11, 21, ""}}),
              u"c\td\r\n\t\r\nafter"},
        TCase{"DeletedTextAndMark",
              Chpx(Pieces({{u"keep gone\rjoined\r", true}}), {{5, 10, kDeleted}}), u"keep joined"},
        TCase{"Table",
              Papx(Pieces({{u"a\u0007b\u0007\u0007c\u0007d\u0007\u0007after\r", false}}),
                   {{0, 2, kInTable}, {2, 4, kInTable}, {4, 5, kTtp}, {5, 7, kInTable}, {7, 9, kInTable},
                    {9, 10, kTtp}}),
              u"a\tb\r\nc\td\r\nafter"},
        TCase{"CellOfTwoParagraphs",
              Papx(Pieces({{u"x\ry\u0007z\u0007\u0007\r", true}}),
                   {{0, 2, kInTable}, {2, 4, kInTable}, {4, 6, kInTable}, {6, 7, kTtp}}),
              u"x\r\ny\tz\r\n"},
        TCase{"NestedTable",
              Papx(Pieces({{u"i1\ri2\r\r\u0007o2\u0007\u0007\r", true}}),
                   {{0, 3, kInTable + Sprm(0x6649, doctest::L(2)) + Sprm(0x244B, B(1))},
                    {3, 6, kInTable + Sprm(0x6649, doctest::L(2)) + Sprm(0x244B, B(1))},
                    {6, 7, kInTable + Sprm(0x6649, doctest::L(2)) + Sprm(0x244B, B(1)) + Sprm(0x244C, B(1))},
                    {7, 8, kInTable},
                    {8, 11, kInTable},
                    {11, 12, kTtp}}),
              u"i1\ti2\r\n\to2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain 16-bit characters are found a block at a time: a control or a
// non-character anywhere in a long stretch, at the edges of blocks too.
TEST(DocReader, ControlsAtEveryPlaceOfALongStretch) {
  for (const size_t at : {0, 1, 7, 8, 15, 16, 31, 32, 33, 63, 64, 65, 98, 99}) {
    for (const char16_t c : {u'\t', u'\uFFFE', u'\u001F'}) {
      std::u16string text(100, u'\u4E00');
      text[at] = c;
      std::u16string want = text;
      if (c != u'\t') want.erase(at, 1);
      text += u'\r';
      EXPECT_EQ(zeq::ToUtf8(TextOf(Pieces({{text, false}}))), zeq::ToUtf8(want)) << "at " << at << " char " << int(c);
    }
  }
}

// A row's properties too large for their page lie in the Data stream
// (sprmPHugePapx): the row still ends there, at depth one and nested.
TEST(DocReader, ParagraphPropertiesInTheDataStream) {
  auto prcData = [](const std::string& AGrpprl) { return W(uint16_t(AGrpprl.size())) + AGrpprl; };
  auto huge = [](uint32_t AOffset) { return Sprm(0x6646, doctest::L(AOffset)); };
  const std::string nested = kInTable + Sprm(0x6649, doctest::L(2));
  doctest::Doc d = Pieces({{u"a\u0007b\u0007\u0007i\rj\r\r\u0007\u0007after\r", false}});
  // Junk first, so the offsets are not 0; padding stands for a table definition.
  const std::string ttp = kTtp + Sprm(0xD608, W(301) + std::string(300, '\0'));
  d.data = std::string(7, 'x') + prcData(ttp) + prcData(nested + Sprm(0x244B, B(1)) + Sprm(0x244C, B(1)));
  const uint32_t ttpAt = 7, innerAt = uint32_t(7 + 2 + ttp.size());
  d.papx = {{0, 2, kInTable},
            {2, 4, kInTable},
            {4, 5, huge(ttpAt)},
            {5, 7, nested + Sprm(0x244B, B(1))},
            {7, 9, nested + Sprm(0x244B, B(1))},
            {9, 10, huge(innerAt)},
            {10, 11, kInTable},
            {11, 12, kTtp}};
  // The outer cell holds the nested table and its own empty mark paragraph.
  EXPECT_EQ(zeq::ToUtf8(TextOf(d)), zeq::ToUtf8(u"a\tb\r\ni\tj\r\n\r\nafter"));
  // The same file with the modifiers out of reach: the row's properties are
  // lost, never the text.
  for (const std::string& data : {std::string(), std::string(9, 'x'), std::string(7, 'x') + W(0x7FFF) + "zz"}) {
    doctest::Doc broken = d;
    broken.data = data;
    const std::u16string text = TextOf(broken);
    for (const char16_t* part : {u"a", u"b", u"i", u"j", u"after"})
      EXPECT_NE(text.find(part), std::u16string::npos) << zeq::ToUtf8(text);
  }
}

// Every paragraph naming one of two large sets of modifiers in turn: the
// reader walks modifiers only so far for a file of that size; the text is
// all there, the properties of the paragraphs past that point are not.
TEST(DocReader, ModifiersNamedOverAndOverAreWalkedOnlySoFar) {
  auto prcData = [](const std::string& AGrpprl) { return W(uint16_t(AGrpprl.size())) + AGrpprl; };
  std::string centre, right;
  while (centre.size() + 3 <= 0x3F00) centre += Sprm(0x2403, B(1));
  while (right.size() + 3 <= 0x3F00) right += Sprm(0x2403, B(2));
  doctest::Doc d;
  d.data = prcData(centre) + prcData(right);
  const uint32_t rightAt = uint32_t(2 + centre.size());
  const int n = 6000;
  std::u16string text;
  for (int i = 0; i < n; ++i) {
    text += u"a\r";
    d.papx.push_back({uint32_t(2 * i), uint32_t(2 * i + 2), Sprm(0x6646, doctest::L(i % 2 ? rightAt : 0))});
  }
  d.pieces.push_back({text, true});
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  const TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.Count(), n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(body.GetParas(i)->PlainText(), u"a");
  EXPECT_EQ(body.GetParas(0)->PAPX()->Alignment(), zqptaCenter);
  EXPECT_EQ(body.GetParas(1)->PAPX()->Alignment(), zqptaRight);
  EXPECT_EQ(body.GetParas(n - 1)->PAPX()->Alignment(), zqptaLeft);
}

TEST(DocReader, FastSavedFileReadsThroughItsPieceTable) {
  // Complex flag set, Prc entries ahead of the piece table, a piece whose
  // Prm names one of them (bold).
  doctest::Doc d = Pieces({{u"plain ", true}, {u"bold\r", true, 1 | (1 << 1)}});
  d.flags |= 0x0004;
  d.prc = {Sprm(0x0835, B(0)), Sprm(0x0835, B(1))};
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  EXPECT_EQ(mill.Editor().PlainText(), u"plain bold");
  const TZEQLogPara* para = mill.Editor().Paras()->GetParas(0);
  ASSERT_EQ(para->Count(), 2);
  EXPECT_FALSE(para->GetItems(0)->CHPX() && para->GetItems(0)->CHPX()->Bold());
  ASSERT_TRUE(para->GetItems(1)->CHPX());
  EXPECT_TRUE(para->GetItems(1)->CHPX()->Bold());
}

// WordDocument in many runs of sectors reads as it does in one: text, a
// 16-bit character across two runs (a piece at an odd offset), properties.
TEST(DocReader, WordDocumentInRunsOfSectorsApart) {
  std::u16string wide, narrow;
  for (int i = 0; i < 1500; ++i) wide += i % 97 == 96 ? u'\r' : char16_t(0x4E00 + i);
  for (int i = 0; i < 900; ++i) narrow += i % 61 == 60 ? u'\r' : char16_t('a' + i % 26);
  doctest::Doc d = Pieces({{u"x", true}, {wide, false}, {narrow + u"\x93q\x94\r", true}});
  d.chpx = {{300, 2000, Sprm(0x0835, B(1))}};
  const std::u16string expected = TextOf(d);
  EXPECT_NE(expected.find(u'\u4E00'), std::u16string::npos);
  for (int version : {3, 4}) {
    d.version = version;
    d.interleaved = true;
    TWordmill mill;
    TZEQMemoryStream s(doctest::Build(d));
    mill.LoadFromStream(s, aftDOC);
    EXPECT_EQ(zeq::ToUtf8(mill.Editor().PlainText()), zeq::ToUtf8(expected)) << version;
    // The bold stretch reaches the runs, across sector ends.
    int32_t boldChars = 0;
    const TZEQLogParas& paras = *mill.Editor().Paras();
    for (int32_t p = 0; p < paras.Count(); ++p)
      for (int32_t r = 0; r < paras.GetParas(p)->Count(); ++r) {
        const TZEQCharRun* run = paras.GetParas(p)->GetItems(r);
        if (run->CHPX() && run->CHPX()->Bold()) boldChars += int32_t(run->RawText().size());
      }
    // 1700 characters less the paragraph marks among them.
    EXPECT_GT(boldChars, 1650) << version;
    EXPECT_LE(boldChars, 1700) << version;
  }
}

// A stream that counts the bytes read from it.
class TCountingStream : public TZEQMemoryStream {
 public:
  using TZEQMemoryStream::TZEQMemoryStream;
  size_t Read(void* ABuffer, size_t ACount) override {
    const size_t n = TZEQMemoryStream::Read(ABuffer, ACount);
    FRead += n;
    FLargest = std::max(FLargest, n);
    return n;
  }
  uint64_t FRead = 0;
  size_t FLargest = 0;
};

// Text longer than the reader's window, in pieces stored in reverse order,
// with property runs across the window's edges: the same text and runs from
// bytes and from a stream, each byte of the file read about once and never
// the whole file at once.
TEST(DocReader, LargeTextReadsAWindowAtATime) {
  std::u16string wide, narrow;
  for (int i = 0; i < 300000; ++i) wide += i % 401 == 400 ? u'\r' : char16_t(0x4E00 + i % 20000);
  for (int i = 0; i < 200000; ++i) narrow += i % 97 == 96 ? u'\r' : char16_t('a' + i % 26);
  doctest::Doc d = Pieces({{wide, false}, {narrow, true}, {u"\u3002\r", false}});
  d.piecesReversed = true;
  d.interleaved = true;
  for (uint32_t at = 0; at + 1000 < 500000; at += 6007) d.chpx.push_back({at, at + 1000, Sprm(0x0835, B(1))});
  const std::string bytes = doctest::Build(d);
  std::u16string expected;
  for (const std::u16string* t : {&wide, &narrow}) expected += *t;
  expected += u"\u3002";
  for (size_t at = 0; (at = expected.find(u'\r', at)) != std::u16string::npos;) expected.replace(at, 1, u"\r\n"), at += 2;

  auto boldChars = [](const TZEQLogDocEditor& ADoc) {
    size_t n = 0;
    const TZEQLogParas& paras = *ADoc.Paras();
    for (int32_t p = 0; p < paras.Count(); ++p)
      for (int32_t r = 0; r < paras.GetParas(p)->Count(); ++r) {
        const TZEQCharRun* run = paras.GetParas(p)->GetItems(r);
        if (run->CHPX() && run->CHPX()->Bold()) n += run->RawText().size();
      }
    return n;
  };
  TWordmill fromStream;
  TCountingStream s(bytes);
  fromStream.LoadFromStream(s, aftDOC);
  EXPECT_TRUE(fromStream.Editor().PlainText() == expected);
  EXPECT_LE(s.FRead, bytes.size() + bytes.size() / 8);
  EXPECT_LE(s.FLargest, bytes.size() / 2);

  TWordmill fromBytes;
  fromBytes.Clear();
  TZEQReadDOC reader(fromBytes.Editor());
  reader.LoadFromBytes(bytes);
  EXPECT_TRUE(fromBytes.Editor().PlainText() == expected);
  EXPECT_EQ(boldChars(fromBytes.Editor()), boldChars(fromStream.Editor()));
  EXPECT_GT(boldChars(fromStream.Editor()), 80000u);
}

// Character modifiers: toggles against the style, colours, sizes, fonts, and
// operands of every size skipped whole.
TEST(DocReader, CharacterModifiers) {
  struct TRun {
    const char* name;
    std::string grpprl;
    bool bold, italic;
    uint32_t color;
    double size;
    std::u16string font;
  };
  const std::string tabs255 = Sprm(0xC615, B(255) + B(1) + std::string(4, '\0') + B(2) + std::string(6, '\0'));
  const std::string tabs = Sprm(0xC615, B(5) + std::string(5, '\x01'));
  const std::string defTable = Sprm(0xD608, W(21) + std::string(20, '\x07'));
  const std::vector<TRun> runs = {
      {"Off", Sprm(0x0835, B(0)), false, true, 0, 10, u""},
      {"On", Sprm(0x0835, B(1)), true, true, 0, 10, u""},
      // The paragraph style is italic, not bold.
      {"AsStyle", Sprm(0x0835, B(0x80)) + Sprm(0x0836, B(0x80)), false, true, 0, 10, u""},
      {"NotStyle", Sprm(0x0835, B(0x81)) + Sprm(0x0836, B(0x81)), true, false, 0, 10, u""},
      {"IcoRed", Sprm(0x2A42, B(6)), false, true, 0xFF0000, 10, u""},
      {"IcoAuto", Sprm(0x2A42, B(0)), false, true, zeq::ColorNone, 10, u""},
      {"IcoTooLarge", Sprm(0x2A42, B(17)), false, true, 0, 10, u""},
      {"CvAuto", Sprm(0x6870, doctest::L(0xFF000000u)), false, true, zeq::ColorNone, 10, u""},
      {"Cv", Sprm(0x6870, doctest::L(0x00332211u)), false, true, 0x112233, 10, u""},
      {"Half", Sprm(0x4A43, W(21)), false, true, 0, 10.5, u""},
      {"Font", Sprm(0x4A4F, W(1)), false, true, 0, 10, u"Courier New"},
      {"BadFont", Sprm(0x4A4F, W(7)), false, true, 0, 10, u""},
      {"AfterTabs", tabs255 + tabs + defTable + Sprm(0x0835, B(1)), true, true, 0, 10, u""},
  };
  doctest::Doc d;
  std::u16string text;
  for (const TRun& r : runs) {
    const uint32_t start = uint32_t(text.size());
    text += zeq::Widen(r.name) + u"\r";
    d.chpx.push_back({start, uint32_t(text.size()), r.grpprl});
    d.papx.push_back({start, uint32_t(text.size()), "", 1});
  }
  d.pieces.push_back({text, false});
  d.fonts = {u"Arial", u"Courier New"};
  d.styles = {{1, 0x0FFF, ""}, {1, 0, Sprm(0x0836, B(1))}};
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  TZEQLogParas& body = *mill.Editor().Paras();
  ASSERT_EQ(body.Count(), int32_t(runs.size()));
  for (size_t i = 0; i < runs.size(); ++i) {
    const TRun& r = runs[i];
    const TZEQLogPara* para = body.GetParas(int32_t(i));
    ASSERT_GE(para->Count(), 1) << r.name;
    const TZEQCharRun* run = para->GetItems(0);
    EXPECT_EQ(run->RawText(), zeq::Widen(r.name)) << r.name;
    ASSERT_TRUE(run->CHPX()) << r.name;
    const TZEQCHPX& c = *run->CHPX();
    EXPECT_EQ(c.Bold(), r.bold) << r.name;
    EXPECT_EQ(c.Italic(), r.italic) << r.name;
    EXPECT_EQ(c.Color(), r.color) << r.name;
    EXPECT_DOUBLE_EQ(c.Size(), r.size) << r.name;
    if (!r.font.empty()) EXPECT_EQ(c.FontName(), r.font) << r.name;
    if (r.font.empty()) EXPECT_FALSE(c.Assigned(zqciFontName)) << r.name;
  }
}

// Revision marks are toggles: 0x80 takes the style's value, 0x81 its
// opposite. Deleted text gives nothing; inserted text is kept.
TEST(DocReader, RevisionMarksToggleAgainstTheStyle) {
  struct TMark {
    const char* name;
    std::string grpprl;
    uint16_t istd;  // 1 a plain style, 2 one whose text is marked deleted
    bool kept;
  };
  const std::vector<TMark> marks = {
      {"DelOn", Sprm(0x0800, B(1)), 1, false},
      {"DelOff", Sprm(0x0800, B(0)), 2, true},
      {"DelOppositeOfPlain", Sprm(0x0800, B(0x81)), 1, false},
      {"DelAsPlain", Sprm(0x0800, B(0x80)), 1, true},
      {"DelOppositeOfMarked", Sprm(0x0800, B(0x81)), 2, true},
      {"DelAsMarked", Sprm(0x0800, B(0x80)), 2, false},
      {"MarkedStyleAlone", "", 2, false},
      {"InsOppositeOfPlain", Sprm(0x0801, B(0x81)), 1, true},
      {"InsAsPlain", Sprm(0x0801, B(0x80)), 1, true},
      {"InsAndDelOpposite", Sprm(0x0801, B(0x81)) + Sprm(0x0800, B(0x81)), 1, false},
  };
  doctest::Doc d;
  std::u16string text, expected;
  for (const TMark& m : marks) {
    const uint32_t start = uint32_t(text.size());
    text += zeq::Widen(m.name);
    d.chpx.push_back({start, uint32_t(text.size()), m.grpprl});
    // The mark kept whatever the style, so each paragraph gives a line.
    d.chpx.push_back({uint32_t(text.size()), uint32_t(text.size()) + 1, Sprm(0x0800, B(0))});
    text += u"\r";
    d.papx.push_back({start, uint32_t(text.size()), "", m.istd});
    if (&m != &marks.front()) expected += u"\r\n";
    if (m.kept) expected += zeq::Widen(m.name);
  }
  d.pieces.push_back({text, true});
  d.styles = {{1, 0x0FFF, ""}, {1, 0, ""}, {1, 0, Sprm(0x0800, B(1))}};
  EXPECT_EQ(zeq::ToUtf8(TextOf(d)), zeq::ToUtf8(expected));
}

// A reader used twice keeps nothing of its first file: the document is
// cleared, and fonts, styles and run properties are the second file's.
TEST(DocReader, SecondLoadThroughTheReader) {
  doctest::Doc first = Pieces({{u"first\r", true}});
  first.fonts = {u"Arial", u"Courier New"};
  first.styles = {{1, 0x0FFF, Sprm(0x0835, B(1))}};
  first.chpx = {{0, 5, Sprm(0x4A4F, W(1))}};
  first.papx = {{0, 6, Sprm(0x2405, B(1))}};
  doctest::Doc second = Pieces({{u"second\r", true}});
  second.fonts = {u"Times New Roman", u"Verdana"};
  second.chpx = {{0, 6, Sprm(0x4A4F, W(1))}};
  TWordmill mill;
  TZEQLogDocEditor& editor = mill.Editor();
  TZEQReadDOC reader(editor);
  reader.LoadFromBytes(doctest::Build(first));
  ASSERT_EQ(editor.PlainText(), u"first");
  EXPECT_EQ(reader.UnknownSprm().size(), 1u);
  reader.LoadFromBytes(doctest::Build(second));
  EXPECT_EQ(editor.PlainText(), u"second");
  ASSERT_EQ(editor.Paras()->Count(), 1);
  const TZEQCHPX* chpx = editor.Paras()->GetParas(0)->GetItems(0)->CHPX();
  ASSERT_TRUE(chpx);
  EXPECT_EQ(chpx->FontName(), u"Verdana");
  EXPECT_FALSE(chpx->Bold());
  EXPECT_TRUE(reader.UnknownSprm().empty());
  // Through a stream too, over a document filled before.
  TZEQMemoryStream s(doctest::Build(first));
  reader.LoadFromStream(s);
  EXPECT_EQ(editor.PlainText(), u"first");
}

// Text boxes follow their anchoring paragraph in anchor order, a linked
// chain's text once, one anchored in a cell within the cell; a box whose
// shape has no anchor comes after the body, one whose anchor is deleted
// goes with it.
doctest::Doc TextBoxes() {
  doctest::Doc d;
  std::u16string text;
  std::vector<doctest::Props> papx;
  auto para = [&](std::u16string AText, const std::string& AGrpprl = "") {
    const uint32_t at = uint32_t(text.size());
    text += AText;
    papx.push_back({at, uint32_t(text.size()), AGrpprl});
    return at;
  };
  const uint32_t intro = para(u"Intro\u0008\u0008 text\r");
  const uint32_t linked = para(u"Linked\u0008 and\u0008\r");
  const uint32_t cell = para(u"cell\u0008\u0007", kInTable);
  para(u"x\u0007", kInTable);
  para(u"\u0007", kTtp);
  const uint32_t gone = para(u"Gone\u0008 anchor\r");
  para(u"End\r");
  d.ccpText = int64_t(text.size());
  text += u"note\r";
  d.ccpFtn = 5;
  const uint32_t story = uint32_t(text.size());
  auto box = [&](std::u16string AText, uint32_t ALid, bool AReusable = false) {
    d.txbx.push_back({uint32_t(text.size()) - story, ALid, AReusable});
    const uint32_t at = uint32_t(text.size());
    text += AText;
    // Paragraph properties run on over the boxes: they are in no table.
    papx.push_back({at, uint32_t(text.size()), ""});
  };
  box(u"B text\r", 2);
  box(u"A text\r", 1);
  box(u"\r", 0, true);
  box(u"C one\rC two\r", 3);
  box(u"D text\r", 5);
  box(u"E text\r", 9);
  box(u"F text\r", 6);
  box(u"\r", 0);  // the spare at the end
  d.ccpTxbx = uint32_t(text.size()) - story;
  // The chain's second shape (4) names no box; shape 7 has none of its own.
  d.shapes = {{intro + 5, 1}, {intro + 6, 2}, {linked + 6, 3}, {linked + 11, 4}, {cell + 4, 5}, {gone + 4, 6},
              {gone + 4, 7}};
  d.pieces.push_back({text, false});
  d.papx = papx;
  d.chpx = {{0, gone, ""}, {gone, gone + 5, kDeleted}, {gone + 5, uint32_t(text.size()), ""}};
  return d;
}

TEST(DocReader, TextBoxesFollowTheirAnchoringParagraph) {
  EXPECT_EQ(zeq::ToUtf8(TextOf(TextBoxes())),
            "Intro text\r\nA text\r\nB text\r\nLinked and\r\nC one\r\nC two\r\ncell\r\nD text\tx\r\n anchor\r\n"
            "End\r\nE text");
  // Each box is a sub-document of the editor, anchored by a graphic run.
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(TextBoxes()));
  mill.LoadFromStream(s, aftDOC);
  const TZEQLogPara* first = mill.Editor().Paras()->GetParas(0);
  int32_t graphics = 0;
  for (int32_t i = 0; i < first->Count(); ++i) graphics += first->GetItems(i)->Type_() == acrtGraphic;
  EXPECT_EQ(graphics, 2);
  EXPECT_EQ(mill.Editor().TextBoxes()->Count(), 5);
  // The same text in pieces of seven characters, 8-bit and 16-bit by turns,
  // stored in the other order: boxes start and end inside pieces.
  doctest::Doc pieces = TextBoxes();
  const std::u16string all = pieces.pieces[0].text;
  pieces.pieces.clear();
  for (size_t at = 0; at < all.size(); at += 7) pieces.pieces.push_back({all.substr(at, 7), (at / 7) % 2 == 0});
  pieces.piecesReversed = true;
  EXPECT_EQ(zeq::ToUtf8(TextOf(pieces)), zeq::ToUtf8(TextOf(TextBoxes())));
}

// Boxes past the cap on sub-documents, and boxes without an anchor, share
// one sub-document after the body: every text is there, in order.
TEST(DocReader, TextBoxesPastTheCapShareOneSubDocument) {
  doctest::Doc d;
  const uint32_t n = 4100;
  std::u16string text = u"Body" + std::u16string(n, u'\u0008') + u"\r";
  d.ccpText = int64_t(text.size());
  const uint32_t story = uint32_t(text.size());
  std::string expected = "Body";
  for (uint32_t i = 0; i < n + 2; ++i) {
    d.txbx.push_back({uint32_t(text.size()) - story, i + 1});
    const std::u16string box = u"b" + zeq::Widen(std::to_string(i));
    text += box + u"\r";
    // Two more boxes have no anchor.
    if (i < n) d.shapes.push_back({4 + i, i + 1});
    expected += "\r\n" + zeq::ToUtf8(box);
  }
  d.txbx.push_back({uint32_t(text.size()) - story, 0, true});
  text += u"\r";
  d.ccpTxbx = uint32_t(text.size()) - story;
  d.pieces.push_back({text, true});
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  EXPECT_EQ(zeq::ToUtf8(mill.Editor().PlainText()), expected);
  EXPECT_EQ(mill.Editor().TextBoxes()->Count(), 4097);
}

// Boxes whose shapes lie in a group (a drawing canvas) follow the group's
// anchor; a header drawing's groups place nothing in the body.
TEST(DocReader, TextBoxesInAGroupFollowTheGroupsAnchor) {
  using doctest::OfficeArt;
  using doctest::OfficeArtShape;
  doctest::Doc d;
  std::u16string text = u"Intro\u0008 text\rEnd\r";
  d.ccpText = int64_t(text.size());
  const uint32_t story = uint32_t(text.size());
  for (const auto& [box, lid] : std::vector<std::pair<std::u16string, uint32_t>>{
           {u"G1\r", 101}, {u"G2\r", 102}, {u"G3\r", 104}, {u"H\r", 105}, {u"\r", 0}}) {
    d.txbx.push_back({uint32_t(text.size()) - story, lid, lid == 0});
    text += box;
  }
  d.ccpTxbx = uint32_t(text.size()) - story;
  d.shapes = {{5, 100}};
  d.pieces.push_back({text, true});
  const std::string canvas = OfficeArt(0xF003, OfficeArtShape(100) + OfficeArtShape(101) + OfficeArtShape(102) +
                                                   OfficeArt(0xF003, OfficeArtShape(103) + OfficeArtShape(104)));
  const std::string body = OfficeArt(0xF002, OfficeArt(0xF008, std::string(8, '\0'), false) +
                                                 OfficeArt(0xF003, OfficeArtShape(1024) + canvas + OfficeArtShape(200)));
  const std::string header = OfficeArt(0xF002, OfficeArt(0xF003, OfficeArtShape(2048) +
                                                                     OfficeArt(0xF003, OfficeArtShape(100) + OfficeArtShape(105))));
  d.dggInfo = OfficeArt(0xF000, "") + std::string(1, '\0') + body + std::string(1, '\1') + header;
  EXPECT_EQ(zeq::ToUtf8(TextOf(d)), "Intro text\r\nG1\r\nG2\r\nG3\r\nEnd\r\nH");
  // Drawing data cut short costs the links it held, not the boxes.
  d.dggInfo.resize(d.dggInfo.size() / 2);
  const std::string cut = zeq::ToUtf8(TextOf(d));
  for (const char* box : {"G1", "G2", "G3", "H"}) EXPECT_NE(cut.find(box), std::string::npos) << box;
}

// Links and positions outside their stories place no box and read nothing
// twice; the body is read whatever they say.
TEST(DocReader, BrokenTextBoxTablesCostOnlyTheBoxes) {
  struct TCase {
    const char* name;
    std::function<void(doctest::Doc&)> change;
    std::string text;
  };
  const std::string body = "Intro text\r\nLinked and\r\ncell\tx\r\n anchor\r\nEnd";
  const std::vector<TCase> cases = {
      {"StoryPastThePieces", [](doctest::Doc& d) { d.ccpTxbx += 100; }, body},
      {"NoBoxTable", [](doctest::Doc& d) { d.txbx.clear(); }, body},
      // A position running backwards costs the range that ends there and the one over it.
      {"PositionsBackwards", [](doctest::Doc& d) { d.txbx[2].cp = 1; },
       "Intro text\r\nB text\r\nLinked and\r\nC one\r\nC two\r\ncell\r\nD text\tx\r\n anchor\r\nEnd\r\nE text"},
      // Two anchors of one shape place its box once.
      {"ShapeTwice", [](doctest::Doc& d) { d.shapes[1].spid = 1; },
       "Intro text\r\nA text\r\nLinked and\r\nC one\r\nC two\r\ncell\r\nD text\tx\r\n anchor\r\nEnd\r\nB text\r\n"
       "E text"},
      // An anchor that names a position holding no drawn object.
      {"AnchorOnText", [](doctest::Doc& d) { d.shapes[0].cp = 0; },
       "Intro text\r\nB text\r\nLinked and\r\nC one\r\nC two\r\ncell\r\nD text\tx\r\n anchor\r\nEnd\r\nA text\r\n"
       "E text"},
  };
  for (const TCase& c : cases) {
    doctest::Doc d = TextBoxes();
    c.change(d);
    EXPECT_EQ(zeq::ToUtf8(TextOf(d)), c.text) << c.name;
  }
}

TEST(DocReader, ParagraphModifiers) {
  doctest::Doc d = Pieces({{u"p\r", true}});
  // A table definition longer than 256 bytes is skipped whole.
  d.papx = {{0, 2,
             Sprm(0xD608, W(301) + std::string(300, '\x07')) + Sprm(0x2403, B(2)) + Sprm(0x840F, W(0xFD30)) + Sprm(0x840E, W(40)) + Sprm(0xA413, W(120)) +
                 Sprm(0xA414, W(60)) + Sprm(0x8411, W(uint16_t(-200)))}};
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  const TZEQPAPX& p = *mill.Editor().Paras()->GetParas(0)->PAPX();
  EXPECT_EQ(p.Alignment(), zqptaRight);
  EXPECT_DOUBLE_EQ(p.IndentLeft(), -36.0);
  EXPECT_DOUBLE_EQ(p.IndentRight(), 2.0);
  EXPECT_DOUBLE_EQ(p.SpaceBefore(), 6.0);
  EXPECT_DOUBLE_EQ(p.SpaceAfter(), 3.0);
  EXPECT_DOUBLE_EQ(p.IndentHanging(), 10.0);
}

// A paragraph takes only its own modifiers, none of the one before it.
TEST(DocReader, ParagraphPropertiesDoNotCarryOver) {
  doctest::Doc d = Pieces({{u"a\rb\r", true}});
  d.papx = {{0, 2, Sprm(0x2403, B(1)) + Sprm(0xA414, W(60))}};
  TWordmill mill;
  TZEQMemoryStream s(doctest::Build(d));
  mill.LoadFromStream(s, aftDOC);
  // A paragraph without properties of its own holds no list.
  EXPECT_EQ(mill.Editor().Paras()->GetParas(1)->MadePAPX(), nullptr);
  EXPECT_EQ(mill.Editor().Paras()->GetParas(0)->PAPX()->Alignment(), zqptaCenter);
  const TZEQPAPX& second = *mill.Editor().Paras()->GetParas(1)->PAPX();
  EXPECT_EQ(second.Count(), 0);
  EXPECT_NE(second.Alignment(), zqptaCenter);
}

std::string MessageOf(const std::string& ABytes) {
  TWordmill mill;
  TZEQMemoryStream s(ABytes);
  try {
    mill.LoadFromStream(s, aftDOC);
  } catch (const zeq::Exception& e) {
    return e.what();
  }
  return "";
}

TEST(DocReader, FilesThatAreNoWord97DocumentAreNamed) {
  const char* kWord6 = "File is a Word 6.0/95 document, which is not supported";
  const doctest::Doc good = Pieces({{u"text\r", true}});
  auto with = [&](auto AChange) {
    doctest::Doc d = good;
    AChange(d);
    return doctest::Build(d);
  };
  struct TCase {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"PK\x03\x04rest of a zip", "File is a ZIP package (such as .docx), not a .doc file"},
      {"{\\rtf1\\ansi hello}", "File is an RTF document, not a .doc file"},
      {"plain text", "File is not a MS Word file"},
      {cfbtest::Build({{u"Other", "x"}}).bytes, "File is not a MS Word file"},
      // Word 6.0 wrote the identifier 0xA5DC, Word 95 0xA5EC; both under 193.
      {with([](doctest::Doc& d) { d.wIdent = 0xA5DC, d.nFib = 0x0065; }), kWord6},
      {with([](doctest::Doc& d) { d.nFib = 0x0068; }), kWord6},
      {with([](doctest::Doc& d) { d.nFib = 0x00C0; }), kWord6},
      {with([](doctest::Doc& d) { d.wIdent = 0xA5DC, d.nFib = 0x0065, d.flags |= 0x0100; }), kWord6},
      {with([](doctest::Doc& d) { d.wIdent = 0x1234; }), "File is not a MS Word file"},
      {with([](doctest::Doc& d) { d.flags |= 0x0100; }), "Document is encrypted."},
      {with([](doctest::Doc& d) { d.csw = 13; }), "Invalid DOC file"},
      {with([](doctest::Doc& d) { d.cslw = 21; }), "Invalid DOC file"},
      {with([](doctest::Doc& d) { d.withTable = false; }), "Table stream is missing"},
      {"", "File is not a MS Word file"},
  };
  for (const TCase& c : cases) EXPECT_EQ(MessageOf(c.bytes), c.message) << c.message;
  EXPECT_EQ(MessageOf(doctest::Build(good)), "");
}

// Broken structures: an error naming the check or the structure skipped,
// never a read outside the streams.
TEST(DocReader, BrokenStructuresAreRefusedOrSkipped) {
  const std::string good = doctest::Build(Chpx(Pieces({{u"text\r", true}}), {{0, 5, Sprm(0x0835, B(1))}}));
  TZEQCompoundFile cf(good);
  const std::string wd = cf.ReadStream(u"WordDocument");
  auto patchWd = [&](size_t AAt, uint32_t AValue) {
    std::string w = wd;
    for (int i = 0; i < 4; ++i) w[AAt + size_t(i)] = char((AValue >> (8 * i)) & 0xFF);
    return cfbtest::Build({{u"WordDocument", w}, {u"1Table", cf.ReadStream(u"1Table")}}).bytes;
  };
  // fcClx beyond the table stream, lcbClx too long.
  EXPECT_EQ(MessageOf(patchWd(418, 0x7FFFFFFF)), "Piece table lies outside the table stream");
  EXPECT_EQ(MessageOf(patchWd(422, 0x7FFFFFFF)), "Piece table lies outside the table stream");
  // A CHPX bin table pointing at pages that are not there costs the formatting only.
  EXPECT_EQ(MessageOf(patchWd(254, 0x7FFFFFFF)), "");
  // A piece whose text lies past the end of WordDocument.
  std::string tbl = cf.ReadStream(u"1Table");
  const size_t clx = tbl.rfind('\x02');
  ASSERT_NE(clx, std::string::npos);
  std::string t2 = tbl;
  t2[clx + 5 + 8 + 2 + 3] = '\x3F';  // the high byte of the piece's fc, 8-bit flag kept
  EXPECT_EQ(MessageOf(cfbtest::Build({{u"WordDocument", wd}, {u"1Table", t2}}).bytes),
            "Text lies outside the WordDocument stream");
  // Character positions out of order.
  std::string t3 = tbl;
  t3[clx + 5 + 4] = '\x00';
  t3[clx + 5] = '\x09';
  EXPECT_EQ(MessageOf(cfbtest::Build({{u"WordDocument", wd}, {u"1Table", t3}}).bytes), "Invalid Pcdt");
}

// Pieces that share their bytes would make the text grow faster than the file.
TEST(DocReader, OverlappingPiecesAreRefused) {
  doctest::Doc d;
  for (int i = 0; i < 5; ++i) d.pieces.push_back({std::u16string(299, u'x') + u"\r", false});
  const std::string bytes = doctest::Build(d);
  TZEQCompoundFile cf(bytes);
  std::string wd = cf.ReadStream(u"WordDocument");
  cfbtest::Put32(wd, 76, 5000);  // ccpText
  std::string tbl = cf.ReadStream(u"1Table");
  zeq::TZEQByteCursor fib(wd);
  fib.Seek(418);
  const uint32_t fcClx = fib.U32();
  for (uint32_t i = 0; i <= 5; ++i) cfbtest::Put32(tbl, fcClx + 5 + i * 4, i * 1000);
  for (uint32_t i = 0; i < 5; ++i) cfbtest::Put32(tbl, fcClx + 5 + 24 + i * 8 + 2, 1024);
  EXPECT_EQ(MessageOf(cfbtest::Build({{u"WordDocument", wd}, {u"1Table", tbl}}).bytes),
            "Text lies outside the WordDocument stream");
  // One such piece alone reads.
  for (uint32_t i = 1; i <= 5; ++i) cfbtest::Put32(tbl, fcClx + 5 + i * 4, 1000);
  EXPECT_EQ(MessageOf(cfbtest::Build({{u"WordDocument", wd}, {u"1Table", tbl}}).bytes), "");
}

// Each cap of the items of a load, as the .docx reader has them: a file
// just at it loads, one item more gives the error. One byte of text makes a
// paragraph or a run, one paragraph mark many nested tables.
TEST(DocReader, ItemCapsOfOneLoad) {
  auto tbl = [](int ARows, int ACols) {
    std::u16string text;
    std::vector<doctest::Props> props;
    uint32_t cp = 0;
    for (int r = 0; r < ARows; ++r) {
      for (int c = 0; c < ACols; ++c, cp += 2) {
        text += u"x\u0007";
        props.push_back({cp, cp + 2, kInTable});
      }
      text += u"\u0007";
      props.push_back({cp, cp + 1, kTtp});
      ++cp;
    }
    return Papx(Pieces({{text, true}}), props);
  };
  // A paragraph in the innermost of ADepth tables: a row and a cell in each.
  auto nested = [](uint32_t ADepth) {
    return Papx(Pieces({{u"x\r", true}}), {{0, 2, kInTable + Sprm(0x6649, doctest::L(ADepth))}});
  };
  const capcheck::TCase<doctest::Doc> cases[] = {
      // text after the last mark makes a paragraph too
      {"paragraphs", &TReadLimits::MaxParagraphs, 3, Pieces({{u"a\r\rb\r", true}}), Pieces({{u"a\r\rb\rc", true}}),
       "Document has too many paragraphs"},
      // a row end is a paragraph mark
      {"row ends", &TReadLimits::MaxParagraphs, 3, tbl(1, 2), tbl(1, 3), "Document has too many paragraphs"},
      // text, tab and break runs
      {"runs", &TReadLimits::MaxRuns, 3, Pieces({{u"a\tb\r", true}}), Pieces({{u"a\tb\u000B\r", true}}),
       "Document has too many runs"},
      {"rows", &TReadLimits::MaxRows, 2, tbl(2, 1), tbl(3, 1), "Document has too many table rows"},
      {"nested rows", &TReadLimits::MaxRows, 2, nested(2), nested(3), "Document has too many table rows"},
      {"cells", &TReadLimits::MaxCells, 4, tbl(2, 2), tbl(1, 5), "Document has too many table cells"},
      {"nested tables", &TReadLimits::MaxTables, 3, nested(3), nested(4), "Document has too many tables"},
  };
  capcheck::Check(cases, [](const TReadLimits& ALimits, const doctest::Doc& ADoc) {
    TWordmill mill;
    TZEQReadDOC reader(mill.Editor(), ALimits);
    reader.LoadFromBytes(doctest::Build(ADoc));
  });
}

// The piece table, the table stream's copy and the directory's entries
// count against the load's budget before they are made: tables that pass it
// alone are refused as too large, naming the table stream (or the compound
// file); the same file loads within the default budget, and a table stream
// read in place from a buffer costs nothing.
TEST(DocReader, TablesCountAgainstTheLoadsBudget) {
  doctest::Doc pieces;
  for (int i = 0; i < 40000; ++i) pieces.pieces.push_back({i % 64 == 63 ? u"\r" : u"x", true, 0});
  // 100,000 section ends: a table stream of 1.6 MB.
  doctest::Doc sections = Pieces({{u"x\r", true}});
  sections.sectionEnds.assign(100000, 2);
  const std::string piecesBytes = doctest::Build(pieces), sectionsBytes = doctest::Build(sections);
  // 10,000 entries in the directory: an embedded object's streams.
  std::vector<std::u16string> names;
  for (int i = 0; i < 10000; ++i) names.push_back(u"s" + zeq::Ascii(std::to_string(i)));
  const std::string entriesBytes =
      doctest::WithStorages(doctest::Build(Pieces({{u"x\r", true}})), {u"ObjectPool", u"_1"}, names);
  const struct {
    const char* Name;
    const std::string& Bytes;
    bool Stream;
    uint64_t Budget;
    const char* Error;
  } cases[] = {
      {"pieces", piecesBytes, true, 1 << 20, "Document is too large: 1Table"},
      {"pieces in place", piecesBytes, false, 1 << 20, "Document is too large: 1Table"},
      {"pieces", piecesBytes, true, zeq::Limits::MaxLoadBytes, ""},
      {"table stream", sectionsBytes, true, 1 << 20, "Document is too large: 1Table"},
      {"table stream in place", sectionsBytes, false, 1 << 20, ""},
      {"table stream", sectionsBytes, true, zeq::Limits::MaxLoadBytes, ""},
      {"directory", entriesBytes, true, 1 << 20, "Document is too large: compound file"},
      {"directory in place", entriesBytes, false, 1 << 20, "Document is too large: compound file"},
      {"directory", entriesBytes, true, zeq::Limits::MaxLoadBytes, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " within " + std::to_string(c.Budget));
    TReadLimits limits;
    limits.MaxLoadBytes = c.Budget;
    TWordmill mill;
    TZEQReadDOC reader(mill.Editor(), limits);
    std::string error;
    try {
      if (c.Stream) {
        TZEQMemoryStream in(c.Bytes);
        reader.LoadFromStream(in);
      } else {
        reader.LoadFromBytes(c.Bytes);
      }
    } catch (const zeq::Exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error);
    if (!c.Error[0]) {
      EXPECT_FALSE(mill.Editor().Paras()->PlainText().empty());
    }
  }
}

TEST(DocReader, WordmillReadsDocFilesByName) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zeq_readdoc_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "Report.DOC";
  std::ofstream(file, std::ios::binary) << doctest::Build(Pieces({{u"\u62A5\u544A\r", false}}));
  TWordmill mill;
  mill.LoadFromFile(file);
  EXPECT_EQ(mill.Editor().PlainText(), u"\u62A5\u544A");
  EXPECT_EQ(mill.FileName(), file.u16string());
  // A .doc that is really a package is named for what it is.
  std::filesystem::copy_file(kData / "latin.docx", dir / "package.doc", std::filesystem::copy_options::overwrite_existing);
  try {
    mill.LoadFromFile(dir / "package.doc");
    ADD_FAILURE();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "File is a ZIP package (such as .docx), not a .doc file");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
