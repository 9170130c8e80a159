// Complex fields as the .docx reader gives them to the model: begin,
// separator and end marks chained around the result, form-field data, and
// the replacement of a field that can be kept simple by one run holding its
// result; range starts between paragraphs and rows; the loader's header
// and footer parts. The plain text shows results, never codes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_fixture.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqwordmill.h"
#include "model/zeqfields.h"
#include "model/zeqlogpos.h"

namespace {

// These helpers paste their arguments in as raw XML. That lets them nest, but a text with "<" or
// "&" has to be escaped by the caller.
std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string R(const std::string& content) { return "<w:r>" + content + "</w:r>"; }
// xml:space keeps blanks at either end of the text; Bold leaves it out, so its text should have
// none there.
std::string T(const std::string& text) { return R("<w:t xml:space=\"preserve\">" + text + "</w:t>"); }
std::string Bold(const std::string& text) { return R("<w:rPr><w:b/></w:rPr><w:t>" + text + "</w:t>"); }
// `inner` holds the form-field data of a begin mark; without it the element is self-closing.
std::string Char(const std::string& type, const std::string& inner = "") {
  if (inner.empty()) return R("<w:fldChar w:fldCharType=\"" + type + "\"/>");
  return R("<w:fldChar w:fldCharType=\"" + type + "\">" + inner + "</w:fldChar>");
}
// Blanks have to survive here, because a leading blank in the instruction decides whether a field
// stays complex.
std::string Instr(const std::string& text) { return R("<w:instrText xml:space=\"preserve\">" + text + "</w:instrText>"); }
// A whole field: begin, instruction, separator, result runs, end.
std::string Fld(const std::string& instr, const std::string& result) {
  // `result` is finished run XML rather than text, so a whole field can be passed in to nest it.
  return Char("begin") + Instr(instr) + Char("separate") + result + Char("end");
}

// The stream ends with this function, so the tests look at the model after its source is gone.
std::unique_ptr<TWordmill> Load(const std::string& body, const std::vector<docxtest::Part>& parts = {}) {
  auto mill = std::make_unique<TWordmill>();
  TZEQMemoryStream s(docxtest::MakeDocxWith(body, parts));
  mill->LoadFromStream(s, aftDOCX);
  return mill;
}

// The reference points into the mill, so the caller has to keep the mill in a variable while using
// it.
const TZEQLogPara& Para(const TWordmill& AMill, int32_t AIndex = 0) {
  return *AMill.Editor().Paras()->GetParas(AIndex);
}

// The runs of a paragraph: "^" a mark, "{text}" a simple-field run, "<text>"
// a hyperlink run, the text of any other run.
std::u16string Runs(const TZEQLogPara& APara) {
  // Field, bookmark and comment marks all show as "^", so the string gives their places but not
  // their kinds; tests that need the kind ask Mark. A tab is not a mark and appears as its raw
  // text.
  std::u16string s;
  for (int32_t i = 0; i < APara.Count(); ++i) {
    const TZEQCharRun* r = APara.GetItems(i);
    switch (r->Type_()) {
      case acrtLinked: s += u"^"; break;
      case acrtSimpleField: s += u"{" + r->RawText() + u"}"; break;
      case acrtHyperlink: s += u"<" + r->RawText() + u">"; break;
      default: s += r->RawText(); break;
    }
  }
  return s;
}

// AIndex counts all runs of the paragraph, not just marks. A run of another class gives null,
// which a test has to rule out before it follows the pointer.
const TZEQCharRunLinked* Mark(const TZEQLogPara& APara, int32_t AIndex) {
  return dynamic_cast<const TZEQCharRunLinked*>(APara.GetItems(AIndex));
}

// Matches the whole text of a run and returns the first hit, so the text looked for should occur
// once in the paragraph.
const TZEQCharRun* RunWithText(const TZEQLogPara& APara, std::u16string_view AText) {
  for (int32_t i = 0; i < APara.Count(); ++i)
    if (APara.GetItems(i)->RawText() == AText) return APara.GetItems(i);
  return nullptr;
}

// ---- complex and simplified fields ----------------------------------------------------------

struct TFieldCase {
  // Becomes part of the gtest name, so it must be unique in the list and made of letters and
  // digits.
  const char* Name;
  std::string Body;
  // The expected runs in the notation of the function Runs.
  std::u16string Runs;
  std::u16string Text;
};

class FieldShapes : public ::testing::TestWithParam<TFieldCase> {};

// Both checks are needed: "^^3^" and "{3}" give the same plain text "3", so only the runs tell a
// complex field from a simplified one.
TEST_P(FieldShapes, GiveTheirRunsAndTheirResultText) {
  auto mill = Load(GetParam().Body);
  EXPECT_EQ(Runs(Para(*mill)), GetParam().Runs);
  EXPECT_EQ(mill->Editor().PlainText(), GetParam().Text);
}

// In "^^3^" the marks are begin, separator and end, with the result before the last. A bookmark
// inside the result adds two more: "^^^r^^". A field without a result still leaves one empty
// simple run, "{}". In the last case the pieces " " and "PAGE" join to " PAGE", whose leading
// blank keeps the field complex.
INSTANTIATE_TEST_SUITE_P(
    ReadFields, FieldShapes,
    ::testing::Values(
        // A leading blank keeps the field complex: its marks around the result.
        TFieldCase{"BlankBeforeStaysComplex", P(Fld(" PAGE ", T("3"))), u"^^3^", u"3"},
        TFieldCase{"PageBecomesSimple", P(T("p") + Fld("PAGE", T("3")) + T("q")), u"p{3}q", u"p3q"},
        TFieldCase{"ResultOfSeveralRuns", P(Fld("NUMPAGES", T("1") + T("2"))), u"{12}", u"12"},
        // Without a separator there is no result: the code never shows.
        TFieldCase{"NoResultShowsNothing", P(T("a") + Char("begin") + Instr("XE \"entry\"") + Char("end") + T("b")),
                   u"a{}b", u"ab"},
        // Text in the code part is code.
        TFieldCase{"TextInCodeIsHidden",
                   P(Char("begin") + Instr("PAGE") + T("code") + Char("separate") + T("7") + Char("end")), u"{7}",
                   u"7"},
        // A tab or a range mark in the result keeps the field around them.
        TFieldCase{"TabInResultStaysComplex", P(Fld("PAGE", T("1") + R("<w:tab/>") + T("2"))), u"^^1\t2^", u"1\t2"},
        TFieldCase{"BookmarkInResultStaysComplex",
                   P(Fld("REF x", "<w:bookmarkStart w:id=\"1\" w:name=\"in\"/>" + T("r") + "<w:bookmarkEnd w:id=\"1\"/>")),
                   u"^^^r^^", u"r"},
        // The instruction comes in pieces; all of them count.
        TFieldCase{"InstructionInPieces",
                   P(Char("begin") + Instr(" ") + Instr("PAGE") + Char("separate") + T("4") + Char("end")), u"^^4^",
                   u"4"}),
    [](const ::testing::TestParamInfo<TFieldCase>& AInfo) { return std::string(AInfo.param.Name); });

// The runs are begin (0), separator (1), the text "3" (2) and end (3). The instruction is no run
// of its own; it is kept in the field object, blanks included.
TEST(ReadFields, ComplexFieldKeepsItsChainAndInstruction) {
  auto mill = Load(P(Fld(" PAGE ", T("3"))));
  const TZEQLogPara& p = Para(*mill);
  const TZEQCharRunLinked* begin = Mark(p, 0);
  ASSERT_NE(begin, nullptr);
  EXPECT_EQ(begin->LinkedType(), acrltComplexField);
  ASSERT_NE(begin->AsComplex(), nullptr);
  EXPECT_EQ(begin->AsComplex()->InstrText(), u" PAGE ");
  // The chain goes from mark to mark and skips the result text: the next link of begin is the
  // separator, the last is the end.
  EXPECT_EQ(begin->LinkedNext(), Mark(p, 1));
  EXPECT_EQ(begin->GetLast(), Mark(p, 3));
  EXPECT_EQ(begin->AsComplex()->PlainText(), u"3");
}

// The second paragraph cuts the plain end mark off the string Fld built, by its length, and
// appends an end mark in a run with italic properties.
TEST(ReadFields, SimplifiedFieldTakesTheResultOrItsOwnRunProperties) {
  // The result run's properties, unless the end's w:r has its own.
  auto mill = Load(P(Fld("PAGE", Bold("3"))) +
                   P(Fld("PAGE", Bold("4")).substr(0, Fld("PAGE", Bold("4")).size() - Char("end").size()) +
                     R("<w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType=\"end\"/>")));
  const TZEQCharRun* first = Para(*mill, 0).GetItems(0);
  ASSERT_EQ(first->Type_(), acrtSimpleField);
  ASSERT_NE(first->CHPX(), nullptr);
  EXPECT_TRUE(first->_CHPX()->Bold());
  const auto* simple = static_cast<const TZEQCharRunSimpleField*>(first);
  ASSERT_NE(simple->SimpField(), nullptr);
  EXPECT_EQ(simple->SimpField()->Type_(), asftPage);
  const TZEQCharRun* second = Para(*mill, 1).GetItems(0);
  ASSERT_EQ(second->Type_(), acrtSimpleField);
  // The end run's properties replace those of the result instead of being merged with them: bold
  // is gone and only italic remains.
  EXPECT_FALSE(second->_CHPX()->Bold());
  EXPECT_TRUE(second->_CHPX()->Italic());
}

// The two paragraphs place the inner field on either side of the outer separator, since a field in
// the result is shown while one in the code is not.
TEST(ReadFields, NestedFieldsCloseInnermostFirst) {
  // In the result: the inner field becomes simple inside the complex outer.
  auto mill = Load(P(Char("begin") + Instr(" TOC ") + Char("separate") + T("a") + Fld("PAGE", T("5")) + T("b") +
                     Char("end")) +
                   // In the code: the inner instruction is the inner field's,
                   // the pieces around it the outer's.
                   P(Char("begin") + Instr(" IF ") + Fld(" PAGE ", T("9")) + Instr("= 1 \"y\" ") + Char("separate") +
                     T("y") + Char("end")));
  const TZEQLogPara& p = Para(*mill, 0);
  // The runs are begin, separator, "a", the simplified inner field, "b" and end, which puts the
  // outer end at index 5.
  EXPECT_EQ(Runs(p), u"^^a{5}b^");
  EXPECT_EQ(Mark(p, 0)->GetLast(), Mark(p, 5));
  EXPECT_EQ(Mark(p, 0)->AsComplex()->PlainText(), u"a5b");
  const TZEQLogPara& q = Para(*mill, 1);
  // Outer begin (0), inner begin (1), inner separator (2), inner end (3), outer separator (4), "y"
  // (5), outer end (6). The inner result "9" belongs to the outer code, so it leaves no run.
  EXPECT_EQ(Runs(q), u"^^^^^y^");
  // The pieces " IF " and "= 1 "y" " are joined across the inner field, whose own instruction does
  // not leak in.
  EXPECT_EQ(Mark(q, 0)->AsComplex()->InstrText(), u" IF = 1 \"y\" ");
  EXPECT_EQ(Mark(q, 1)->AsComplex()->InstrText(), u" PAGE ");
  EXPECT_EQ(Mark(q, 1)->GetLast(), Mark(q, 3));
  EXPECT_EQ(Mark(q, 0)->GetLast(), Mark(q, 6));
  EXPECT_EQ(mill->Editor().PlainText(), u"a5b\r\ny");
}

// Three forms of address: quoted with a blank inside and switches behind it, a bookmark after \l,
// and one without quotes.
TEST(ReadFields, HyperlinkFieldAddressWithoutQuotesAndSwitches) {
  auto mill = Load(P(Fld("HYPERLINK \"https://example.com/a b\" \\o \"tip\" \\h", T("site"))) +
                   P(Fld("HYPERLINK \\l \"_Toc1\"", T("chapter"))) + P(Fld("HYPERLINK https://x.org/", T("x"))));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"site\r\nchapter\r\nx");
  struct TWant {
    std::u16string Address;
    TZEQHyperlinkType Type;
  };
  // Only \l makes the link a bookmark. The argument of \o is a tip and must not end up in the
  // address.
  const std::vector<TWant> wants = {{u"https://example.com/a b", ahtURL}, {u"_Toc1", ahtBookmark}, {u"https://x.org/", ahtURL}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TZEQLogPara& p = Para(*mill, i);
    // The whole field has shrunk to one run, with no marks left around it.
    ASSERT_EQ(p.Count(), 1);
    ASSERT_EQ(p.GetItems(0)->Type_(), acrtHyperlink);
    const TZEQHyperlink* link = static_cast<const TZEQCharRunHyperlink*>(p.GetItems(0))->Hyperlink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Address(), wants[size_t(i)].Address);
    EXPECT_EQ(link->Type_(), wants[size_t(i)].Type);
  }
}

// The outer field begins in the second paragraph and ends at the head of the fourth. The PAGEREF
// fields inside start with a blank, so they stay complex, but their codes still do not show.
TEST(ReadFields, TableOfContentsAcrossParagraphsGivesItsVisibleText) {
  auto mill = Load(P(T("before")) +
                   P(Char("begin") + Instr(" TOC \\o \"1-3\" \\h ") + Char("separate") + T("Intro") +
                     Fld(" PAGEREF _Toc1 \\h ", T("1"))) +
                   P(T("Methods") + Fld(" PAGEREF _Toc2 \\h ", T("2"))) + P(Char("end") + T("after")));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"before\r\nIntro1\r\nMethods2\r\nafter");
  const TZEQComplexField* toc = Mark(Para(*mill, 1), 0)->AsComplex();
  ASSERT_NE(toc, nullptr);
  // The trailing line break belongs to the text because the end mark stands in the next paragraph,
  // before "after".
  EXPECT_EQ(toc->PlainText(), u"Intro1\r\nMethods2\r\n");
  EXPECT_FALSE(toc->Selection()->SamePara());
}

TEST(ReadFields, FieldBegunInAnEarlierParagraphDeletesNothingOfThisOne) {
  // The separator and the end share a paragraph, the begin does not: the
  // field stays complex and every run stays.
  auto mill = Load(P(T("x") + Char("begin") + Instr("PAGE")) + P(Char("separate") + T("7") + Char("end") + T("z")));
  EXPECT_EQ(mill->Editor().PlainText(), u"x\r\n7z");
  // The instruction leaves no run, so only the begin mark follows "x".
  EXPECT_EQ(Runs(Para(*mill, 0)), u"x^");
  EXPECT_EQ(Runs(Para(*mill, 1)), u"^7^z");
  // The paragraph break lies between begin and separator, in the code part, so it is not in the
  // field's text.
  EXPECT_EQ(Mark(Para(*mill, 0), 1)->AsComplex()->PlainText(), u"7");
}

// One form field between two ordinary texts, so that read-only can be compared inside and outside
// the field.
TEST(ReadFields, FormTextFieldIsTheOnlyWritablePlace) {
  const std::string ff = "<w:ffData><w:name w:val=\"Text1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
                         "<w:textInput><w:type w:val=\"number\"/><w:default w:val=\"12\"/><w:maxLength w:val=\"10\"/>"
                         "<w:format w:val=\"0.00\"/></w:textInput></w:ffData>";
  auto mill = Load(P(T("before") + Char("begin", ff) + Instr(" FORMTEXT ") + Char("separate") + T("value") + Char("end") +
                     T("after")));
  const TZEQLogPara& p = Para(*mill);
  EXPECT_EQ(mill->Editor().PlainText(), u"beforevalueafter");
  EXPECT_EQ(Runs(p), u"before^^value^after");
  // The result of the text field is the one run that can be written; the texts on both sides are
  // locked.
  EXPECT_TRUE(RunWithText(p, u"before")->ReadOnly());
  EXPECT_FALSE(RunWithText(p, u"value")->ReadOnly());
  EXPECT_TRUE(RunWithText(p, u"after")->ReadOnly());
  TZEQComplexField* field = Mark(p, 1)->AsComplex();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Type_(), acftFormText);
  EXPECT_EQ(field->Name, u"Text1");
  EXPECT_EQ(field->InstrText(), u" FORMTEXT ");
  // The default "12" comes from the form data and is kept apart from the shown result, "value".
  EXPECT_EQ(field->AsText().Default_, u"12");
  EXPECT_EQ(field->AsText().MaxLength, 10);
  EXPECT_EQ(field->AsText().Format, u"0.00");
  EXPECT_EQ(field->AsText().TextType, acfttNumber);
}

// The check box has neither separator nor result; the drop-down has both.
TEST(ReadFields, CheckBoxAndDropDownData) {
  auto mill = Load(P(Char("begin", "<w:ffData><w:name w:val=\"C\"/><w:checkBox><w:size w:val=\"24\"/>"
                                   "<w:default w:val=\"1\"/><w:checked w:val=\"0\"/></w:checkBox></w:ffData>") +
                     Instr(" FORMCHECKBOX ") + Char("end")) +
                   P(Char("begin", "<w:ffData><w:helpText w:val=\"pick\"/><w:ddList><w:result w:val=\"1\"/>"
                                   "<w:listEntry w:val=\"one\"/><w:listEntry w:val=\"two\"/></w:ddList></w:ffData>") +
                     Instr(" FORMDROPDOWN ") + Char("separate") + T("two") + Char("end")));
  TZEQComplexField* box = Mark(Para(*mill, 0), 0)->AsComplex();
  ASSERT_EQ(box->Type_(), acftFormCheckBox);
  // Default and current state are separate: w:default is 1 while w:checked is 0, so the box is
  // unchecked.
  EXPECT_TRUE(box->AsCheckBox().Default_);
  EXPECT_FALSE(box->AsCheckBox().Checked);
  // The file gives the size in half-points: 24 becomes 12.0.
  EXPECT_EQ(box->AsCheckBox().Size, 12.0);
  TZEQComplexField* list = Mark(Para(*mill, 1), 0)->AsComplex();
  ASSERT_EQ(list->Type_(), acftFormList);
  EXPECT_EQ(list->HelpText, u"pick");
  EXPECT_EQ(list->AsComboBox().Values, (std::vector<std::u16string>{u"one", u"two"}));
  // w:result is a zero-based index, so 1 picks the second entry, "two".
  EXPECT_EQ(list->AsComboBox().Text(), u"two");
  // The check box adds no text, so its paragraph contributes just the line break.
  EXPECT_EQ(mill->Editor().PlainText(), u"\r\ntwo");
  // Outside a text form field every run is read-only.
  EXPECT_TRUE(RunWithText(Para(*mill, 1), u"two")->ReadOnly());
}

// The comment opens a field and never closes it. Text in a field's code part is hidden, so a field
// left open beyond the comment could swallow text read later; both "note" and the body's "seen"
// have to survive.
TEST(ReadFields, FieldLeftOpenInACommentEndsWithIt) {
  const docxtest::Part comments = {
      "rId9", "comments", "comments.xml",
      docxtest::PartXml("comments", "<w:comment w:id=\"1\"><w:p>" + T("note") + Char("begin") + "</w:p></w:comment>")};
  auto mill = Load(P("<w:commentRangeStart w:id=\"1\"/>" + T("seen") + "<w:commentRangeEnd w:id=\"1\"/>"), {comments});
  EXPECT_EQ(mill->Editor().PlainText(), u"seen");
  ASSERT_EQ(mill->Editor().Comments()->Count(), 1);
  EXPECT_EQ(mill->Editor().Comments()->GetItems(0)->Text, (std::vector<std::u16string>{u"note"}));
}

// ---- range starts between paragraphs and rows ------------------------------------------------

std::string BmStart(int AId, const std::string& AName) {
  return "<w:bookmarkStart w:id=\"" + std::to_string(AId) + "\" w:name=\"" + AName + "\"/>";
}
// An end names only the id, so it is the id that pairs it with its start; the name is known from
// the start alone.
std::string BmEnd(int AId) { return "<w:bookmarkEnd w:id=\"" + std::to_string(AId) + "\"/>"; }

// An empty bookmark has no text to hold on to, so its two marks alone must keep it in the model.
TEST(ReadRangeStarts, EmptyBookmarksAreKept) {
  // Between paragraphs, and at the end of a paragraph.
  auto mill = Load(P(T("a")) + BmStart(1, "between") + BmEnd(1) + P(T("b") + BmStart(2, "tail") + BmEnd(2)));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"a\r\nb");
  for (const char16_t* name : {u"between", u"tail"}) {
    SCOPED_TRACE(zeq::ToUtf8(name));
    TZEQBookmark* b = ed.Bookmarks()->Find(name);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsRange());
    EXPECT_EQ(b->PlainText(), u"");
  }
  // The first pair stood between the paragraphs and goes to the head of the following one; the
  // second pair stays behind "b", where it was written.
  EXPECT_EQ(Runs(Para(*mill, 1)), u"^^b^^");
}

// Starts between blocks wait for the next paragraph, while ends whose start is already placed
// close behind the text before them. So the bookmarks "one" and "two" cover "b" without a line
// break.
TEST(ReadRangeStarts, StartsBetweenParagraphsAndRowsWaitInOrder) {
  const docxtest::Part comments = {"rId9", "comments", "comments.xml",
                                   docxtest::PartXml("comments", "<w:comment w:id=\"4\"><w:p>" + T("c") + "</w:p></w:comment>")};
  auto row = [](const std::string& text) { return "<w:tr><w:tc>" + P(T(text)) + "</w:tc></w:tr>"; };
  auto mill = Load(P(T("a")) + BmStart(1, "one") + "<w:commentRangeStart w:id=\"4\"/>" + BmStart(2, "two") + P(T("b")) +
                       BmEnd(1) + BmEnd(2) + "<w:commentRangeEnd w:id=\"4\"/>" + "<w:tbl>" + row("r1") + BmStart(3, "three") +
                       BmStart(5, "five") + row("r2") + BmEnd(3) + row("r3") + BmEnd(5) + "</w:tbl>" + P(T("z")),
                   {comments});
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.PlainText(), u"a\r\nb\r\nr1\r\nr2\r\nr3\r\nz");
  struct TWant {
    const char16_t* Name;
    const char16_t* Text;
  };
  // "three" starts before row r2 and ends before r3, so it covers r2 only; "five" starts at the
  // same place but runs to the end of r3, across a paragraph break.
  for (const TWant& w : {TWant{u"one", u"b"}, TWant{u"two", u"b"}, TWant{u"three", u"r2"}, TWant{u"five", u"r2\r\nr3"}}) {
    SCOPED_TRACE(zeq::ToUtf8(w.Name));
    TZEQBookmark* b = ed.Bookmarks()->Find(w.Name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->PlainText(), w.Text);
  }
  ASSERT_EQ(ed.Comments()->Count(), 1);
  EXPECT_EQ(ed.Comments()->GetItems(0)->PlainText(), u"b");
  // The starts stand before the paragraph's text, in document order.
  const TZEQLogPara& b = Para(*mill, 1);
  // Three starts before the text, three ends after it. The kinds checked next, bookmark, comment,
  // bookmark, show that waiting starts of different kinds are not regrouped.
  EXPECT_EQ(Runs(b), u"^^^b^^^");
  EXPECT_NE(Mark(b, 0)->AsBookmark(), nullptr);
  EXPECT_NE(Mark(b, 1)->AsComment(), nullptr);
  EXPECT_NE(Mark(b, 2)->AsBookmark(), nullptr);
}

// ---- the loader's header and footer parts ------------------------------------------------------

TEST(DocxManager, HeaderAndFooterPartsByRelationshipId) {
  // Each part has its own root element and its own relationship type, and both can be read without
  // reading the main document first.
  const std::string hdr = docxtest::PartXml("hdr", P(T("head")));
  const std::string ftr = docxtest::PartXml("ftr", P(T("foot")));
  TZEQMemoryStream s(docxtest::MakeDocxWith(P(T("x")), {{"rId5", "header", "header1.xml", hdr},
                                                      {"rId6", "footer", "footer1.xml", ftr}}));
  TDocxManager manager;
  manager.LoadFromStream(s);
  std::unique_ptr<TDocxDocument> header = manager.ReadHeader(u"rId5");
  ASSERT_NE(header, nullptr);
  ASSERT_NE(header->Document(), nullptr);
  EXPECT_NE(manager.ReadFooter(u"rId6"), nullptr);
  // An id without a relationship gives null rather than an exception.
  EXPECT_EQ(manager.ReadHeader(u"rId9"), nullptr);
  // A footer's id does not name a header.
  EXPECT_EQ(manager.ReadHeader(u"rId6"), nullptr);
  // One header, one footer and two failed lookups do not use up the budget.
  EXPECT_TRUE(manager.HdrFtrBudgetLeft());
}

}  // namespace
