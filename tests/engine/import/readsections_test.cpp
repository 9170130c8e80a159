#include <gtest/gtest.h>

#include <memory>

#include "docx_fixture.h"
#include "import/zeqreaddocx.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"

// Reaches the reader's section and note steps that a load does not expose.
struct ReadSectionsProbe {
  static void SetCurrDoc(TZEQReadDOCX& AReader, TZEQLogDocEditor* ADoc) { AReader.FCurrDoc = ADoc; }
  static void SetKeepFilled(TZEQReadDOCX& AReader, bool AValue) { AReader.FKeepFilledHdrFtr = AValue; }
  static uint64_t& HdrFtrBytes(TZEQReadDOCX& AReader) { return AReader.FManager->FHdrFtrBytes; }
  static void ReadSectPr(TZEQReadDOCX& AReader, const TCT_SectPr& ASectPr, TZEQSEP& ASEP) {
    AReader.ReadSectPr(ASectPr, ASEP);
  }
  static TZEQCharRun* ReadNoteMark(TZEQReadDOCX& AReader, const TEG_RunInnerContent& AContent, TZEQLogPara& APara) {
    return AReader.ReadNoteMark(AContent, APara);
  }
};

namespace {

using docxtest::Part;
using docxtest::PartXml;

std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
std::string Sect(const std::string& content) { return "<w:sectPr>" + content + "</w:sectPr>"; }
std::string HdrRef(const std::string& type, const std::string& id, bool header = true) {
  return std::string(header ? "<w:headerReference" : "<w:footerReference") + " w:type=\"" + type + "\" r:id=\"" + id +
         "\"/>";
}
Part Header(const std::string& id, const std::string& name, const std::string& content) {
  return {id, "header", name, PartXml("hdr", content)};
}
Part Footer(const std::string& id, const std::string& name, const std::string& content) {
  return {id, "footer", name, PartXml("ftr", content)};
}

std::unique_ptr<TWordmill> Load(const std::string& bytes) {
  auto mill = std::make_unique<TWordmill>();
  TZEQMemoryStream s(bytes);
  mill->LoadFromStream(s, aftDOCX);
  return mill;
}

std::u16string TextOf(const TZEQLogDocEditor* ADoc) { return ADoc ? ADoc->PlainText() : u"<none>"; }

// A parsed body with its final section; the section is what the tests read.
struct TParsedBody {
  explicit TParsedBody(const std::string& body) {
    TZEQMemoryStream s(docxtest::DocumentXml(body));
    Doc.LoadFromStream(s);
  }
  const TCT_SectPr& SectPr() const { return *Doc.Document()->FBody->FSectPr; }
  // The first inner content of the first run of paragraph AIndex.
  const TEG_RunInnerContent& Inner(int AIndex) const {
    const TCT_P& p = *Doc.Document()->FBody->FBlockContents->GetItems(AIndex)->FP;
    const TCT_R& r = *p.FEG_PContents->GetItems(0)->FEG_ContentRunContent->FRuns->GetItems(0);
    return *r.FEG_RunInnerContents->GetItems(0);
  }
  TDocxDocument Doc;
};

// ---- section properties -----------------------------------------------------------------

TEST(ReadSections, LandscapePageAndMargins) {
  auto mill = Load(
      docxtest::MakeDocx(P("Body") + Sect("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\" w:code=\"9\"/>"
                                          "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" "
                                          "w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/>")));
  const TZEQSEP& sep = *mill->Editor().SEP();
  EXPECT_DOUBLE_EQ(sep.PageWidth(), 841.9);
  EXPECT_DOUBLE_EQ(sep.PageHeight(), 595.3);
  EXPECT_TRUE(sep.Landscape());
  EXPECT_EQ(sep.PageCode(), 9);
  EXPECT_DOUBLE_EQ(sep.MargLeft(), 90.0);
  EXPECT_DOUBLE_EQ(sep.MargTop(), 72.0);
  EXPECT_DOUBLE_EQ(sep.MargHeader(), 42.55);
  EXPECT_DOUBLE_EQ(sep.MargFooter(), 49.6);
  EXPECT_EQ(mill->Editor().PlainText(), u"Body");
}

struct TOrientCase {
  const char* name;
  std::string pgSz;
  double width, height;
};

class PageOrientation : public ::testing::TestWithParam<TOrientCase> {};

TEST_P(PageOrientation, OrientDecidesOnlyWhenGiven) {
  auto mill = Load(docxtest::MakeDocx(P("x") + Sect(GetParam().pgSz)));
  EXPECT_DOUBLE_EQ(mill->Editor().SEP()->PageWidth(), GetParam().width);
  EXPECT_DOUBLE_EQ(mill->Editor().SEP()->PageHeight(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Docx, PageOrientation,
    ::testing::Values(
        // Without orient the page is laid out as w x h, a wide one too.
        TOrientCase{"WideWithoutOrientStaysWide", "<w:pgSz w:w=\"16838\" w:h=\"11906\"/>", 841.9, 595.3},
        TOrientCase{"TallLandscapeTurns", "<w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"landscape\"/>", 841.9, 595.3},
        TOrientCase{"WidePortraitTurns", "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"portrait\"/>", 595.3, 841.9}),
    [](const auto& AInfo) { return std::string(AInfo.param.name); });

TEST(ReadSections, TypeColumnsTitlePageAndDirection) {
  TWordmill mill;
  TZEQReadDOCX reader(mill.Editor());
  TZEQSEP sep(nullptr, nullptr);
  sep.SetPageWidth(600);
  sep.SetMargLeft(50);
  sep.SetMargRight(50);
  TParsedBody on(
      Sect("<w:type w:val=\"continuous\"/><w:cols w:num=\"2\" w:space=\"400\"/>"
           "<w:titlePg/><w:bidi/>"));
  ReadSectionsProbe::ReadSectPr(reader, on.SectPr(), sep);
  EXPECT_EQ(sep.Type_, astContinous);
  ASSERT_EQ(sep.Cols().Count(), 2);
  EXPECT_DOUBLE_EQ(sep.Cols().GetItems(0)->Width, 240.0);  // (500 - 20) / 2
  EXPECT_DOUBLE_EQ(sep.Cols().GetItems(0)->Space, 20.0);
  EXPECT_TRUE(sep.TitlePg);
  EXPECT_TRUE(sep.BiDi);

  // An off titlePg keeps the flag; bidi is read afresh; one column is none.
  TParsedBody off(Sect("<w:type w:val=\"oddPage\"/><w:cols w:space=\"720\"/><w:titlePg w:val=\"0\"/>"));
  ReadSectionsProbe::ReadSectPr(reader, off.SectPr(), sep);
  EXPECT_EQ(sep.Type_, astOddPage);
  EXPECT_EQ(sep.Cols().Count(), 0);
  EXPECT_TRUE(sep.TitlePg);
  EXPECT_FALSE(sep.BiDi);
}

// ---- headers and footers ------------------------------------------------------------------

TEST(ReadSections, FirstPageHeaderWithTitlePage) {
  auto mill =
      Load(docxtest::MakeDocxWith(P("Body") + Sect(HdrRef("first", "rId5") + HdrRef("default", "rId6") +
                                                   HdrRef("even", "rId7", false) + "<w:titlePg/>"),
                                  {Header("rId5", "header1.xml", P("First")), Header("rId6", "header2.xml", P("Every")),
                                   Footer("rId7", "footer1.xml", P("Even foot"))}));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_TRUE(ed.SEP()->TitlePg);
  EXPECT_EQ(TextOf(ed.Headers()->First()), u"First");
  EXPECT_EQ(TextOf(ed.Headers()->Default_()), u"Every");
  EXPECT_EQ(ed.Headers()->Even(), nullptr);
  EXPECT_EQ(TextOf(ed.Footers()->Even()), u"Even foot");
  EXPECT_EQ(ed.Footers()->Default_(), nullptr);
  EXPECT_EQ(ed.Headers()->First()->Type_(), aldtHeader);
  EXPECT_EQ(ed.Footers()->Even()->Type_(), aldtFooter);
  // Header and footer text stays out of the document's text.
  EXPECT_EQ(ed.PlainText(), u"Body");
}

struct THeaderCase {
  const char* name;
  std::string refs;
  std::vector<Part> parts;
  std::vector<pkgtest::Rel> extraRels;
};

class HeaderAddsNothing : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(HeaderAddsNothing, NoSubDocumentIsMade) {
  auto mill = Load(docxtest::MakeDocxWith(P("Body") + Sect(GetParam().refs), GetParam().parts, GetParam().extraRels));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(ed.Headers()->Default_(), nullptr);
  EXPECT_EQ(ed.Headers()->First(), nullptr);
  EXPECT_EQ(ed.Footers()->Default_(), nullptr);
  EXPECT_EQ(ed.PlainText(), u"Body");
}

INSTANTIATE_TEST_SUITE_P(
    Docx, HeaderAddsNothing,
    ::testing::Values(THeaderCase{"OnlyAnEmptyParagraph",
                                  HdrRef("default", "rId5"),
                                  {Header("rId5", "header1.xml", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>")},
                                  {}},
                      THeaderCase{"UnknownId", HdrRef("default", "rId9"), {Header("rId5", "header1.xml", P("h"))}, {}},
                      // A header reference to a footer part (and the other way round).
                      THeaderCase{"WrongRelationshipType",
                                  HdrRef("default", "rId5") + HdrRef("default", "rId6", false),
                                  {Footer("rId5", "footer1.xml", P("f")), Header("rId6", "header1.xml", P("h"))},
                                  {}},
                      THeaderCase{"ExternalTarget",
                                  HdrRef("default", "rId8"),
                                  {},
                                  {{"rId8", "header", "http://example.com/h.xml", true}}},
                      THeaderCase{"PartMissing", HdrRef("default", "rId8"), {}, {{"rId8", "header", "header9.xml"}}}),
    [](const auto& AInfo) { return std::string(AInfo.param.name); });

// A header paragraph ending its own section that names the header itself.
TEST(ReadSections, HeaderOwnSectionDoesNotRecurse) {
  const std::string selfRef = "<w:p><w:pPr>" + Sect(HdrRef("default", "rId5") + "<w:pgSz w:w=\"12240\"/>") +
                              "</w:pPr><w:r><w:t>Head</w:t></w:r></w:p>";
  auto mill = Load(
      docxtest::MakeDocxWith(P("Body") + Sect(HdrRef("default", "rId5")), {Header("rId5", "header1.xml", selfRef)}));
  EXPECT_EQ(TextOf(mill->Editor().Headers()->Default_()), u"Head");
  EXPECT_EQ(mill->Editor().PlainText(), u"Body");

  // Reached from inside a header, a section reads its page but no references.
  TWordmill fresh;
  TZEQReadDOCX reader(fresh.Editor());
  TZEQMemoryStream s(docxtest::MakeDocxWith(P("x"), {Header("rId5", "header1.xml", P("Other"))}));
  reader.Read(s);
  TZEQLogDocEditor* header = fresh.Editor().Headers()->AddDefault();
  ReadSectionsProbe::SetCurrDoc(reader, header);
  TZEQSEP sep(nullptr, nullptr);
  TParsedBody body(Sect(HdrRef("default", "rId5") + HdrRef("first", "rId5") + "<w:pgSz w:w=\"12240\"/>"));
  ReadSectionsProbe::ReadSectPr(reader, body.SectPr(), sep);
  EXPECT_DOUBLE_EQ(sep.PageWidth(), 612.0);
  EXPECT_EQ(TextOf(header), u"");
  EXPECT_EQ(fresh.Editor().Headers()->First(), nullptr);
}

// Each sub-document ends with the part of the last paragraph-level section
// that names it, else the final section's.
TEST(ReadSections, ParagraphSectionsOverFinalSection) {
  auto pSect = [](const std::string& text, const std::string& refs) {
    return "<w:p><w:pPr>" + Sect(refs) + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  };
  auto mill = Load(docxtest::MakeDocxWith(
      pSect("one", HdrRef("default", "rId5")) + pSect("two", HdrRef("default", "rId6")) + P("three") +
          Sect(HdrRef("default", "rId7") + HdrRef("first", "rId7") + HdrRef("default", "rId7", false)),
      {Header("rId5", "header1.xml", P("A")), Header("rId6", "header2.xml", P("B")),
       Header("rId7", "header3.xml", P("C")), Footer("rId8", "footer1.xml", P("F"))},
      {{"rId9", "footer", "footer1.xml"}}));
  const TZEQLogDocEditor& ed = mill->Editor();
  EXPECT_EQ(TextOf(ed.Headers()->Default_()), u"B");
  EXPECT_EQ(TextOf(ed.Headers()->First()), u"C");
  EXPECT_EQ(ed.Footers()->Default_(), nullptr);  // rId7 names a header
  EXPECT_EQ(ed.PlainText(), u"one\r\ntwo\r\nthree");
}

// A field open in the body where a section names its header does not hide
// the header's text, and the body's field goes on after it.
TEST(ReadSections, HeaderReadWithItsOwnFieldState) {
  auto mill = Load(docxtest::MakeDocxWith(
      "<w:p><w:pPr>" + Sect(HdrRef("default", "rId5")) +
          "</w:pPr><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
          "<w:r><w:instrText>PAGE</w:instrText></w:r></w:p>"
          "<w:p><w:pPr>" +
          Sect(HdrRef("first", "rId5")) +
          "</w:pPr><w:r><w:instrText>more code</w:instrText></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
      {Header("rId5", "header1.xml", P("Head") + "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r></w:p>")}));
  EXPECT_EQ(TextOf(mill->Editor().Headers()->Default_()), u"Head\r\n");
  EXPECT_EQ(TextOf(mill->Editor().Headers()->First()), u"Head\r\n");
  EXPECT_EQ(mill->Editor().PlainText(), u"a\r\n7");
}

TEST(ReadSections, LaterSectionRefillsUnlessKeptFilled) {
  TWordmill mill;
  TZEQReadDOCX reader(mill.Editor());
  TZEQMemoryStream s(
      docxtest::MakeDocxWith(P("x"), {Header("rId5", "header1.xml", P("One")), Header("rId6", "header2.xml", P("Two"))},
                             {{"rId7", "header", "header1.xml"}}));
  reader.Read(s);
  TZEQSEP sep(nullptr, nullptr);
  TParsedBody one(Sect(HdrRef("default", "rId5")));
  TParsedBody two(Sect(HdrRef("default", "rId6")));
  TParsedBody sameAsOne(Sect(HdrRef("default", "rId7")));
  TZEQHeadersFooters& headers = *mill.Editor().Headers();

  ReadSectionsProbe::ReadSectPr(reader, one.SectPr(), sep);
  EXPECT_EQ(TextOf(headers.Default_()), u"One");
  // Another id for the part already there reads nothing more.
  const uint64_t bytes = ReadSectionsProbe::HdrFtrBytes(reader);
  ReadSectionsProbe::ReadSectPr(reader, sameAsOne.SectPr(), sep);
  EXPECT_EQ(ReadSectionsProbe::HdrFtrBytes(reader), bytes);

  ReadSectionsProbe::ReadSectPr(reader, two.SectPr(), sep);
  EXPECT_EQ(TextOf(headers.Default_()), u"Two");
  EXPECT_EQ(headers.Default_()->Paras()->Count(), 1);

  ReadSectionsProbe::SetKeepFilled(reader, true);
  ReadSectionsProbe::ReadSectPr(reader, one.SectPr(), sep);
  EXPECT_EQ(TextOf(headers.Default_()), u"Two");
  ReadSectionsProbe::SetKeepFilled(reader, false);

  // Past the byte budget for header parts, further references are not followed.
  ReadSectionsProbe::HdrFtrBytes(reader) = zeq::Limits::MaxPartSize - 1;
  ReadSectionsProbe::ReadSectPr(reader, one.SectPr(), sep);
  EXPECT_EQ(TextOf(headers.Default_()), u"Two");
}

// ---- notes --------------------------------------------------------------------------------

std::string Note(const std::string& tag, const std::string& attrs, const std::string& body) {
  return "<w:" + tag + " " + attrs + ">" + body + "</w:" + tag + ">";
}

struct TNoteKind {
  const char* name;
  bool endnotes;
  std::string tag, root, rel, mark, reference;
};

class Notes : public ::testing::TestWithParam<TNoteKind> {
 protected:
  const TNoteKind& K() const { return GetParam(); }
  std::string NotePara(const std::string& text) const {
    return "<w:p><w:r><w:" + K().mark + "/></w:r><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  }
  std::string Ref(int id) const {
    return "<w:p><w:r><w:" + K().reference + " w:id=\"" + std::to_string(id) + "\"/></w:r></w:p>";
  }
  Part NotesPart(const std::string& notes) const {
    return {"rId5", K().rel, K().root + ".xml", PartXml(K().root, notes)};
  }
  std::string Separators() const {
    return Note(K().tag, "w:type=\"separator\" w:id=\"-1\"", "<w:p><w:r><w:separator/></w:r></w:p>") +
           Note(K().tag, "w:type=\"continuationSeparator\" w:id=\"0\"",
                "<w:p><w:r><w:continuationSeparator/></w:r></w:p>");
  }
  TZEQFootnotesList& List(TWordmill& AMill) const {
    return K().endnotes ? *AMill.Editor().EndnotesList() : *AMill.Editor().FootnotesList();
  }
};

TEST_P(Notes, SeparatorsSkippedNotesIndexedInOrder) {
  auto mill = Load(docxtest::MakeDocxWith(
      "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:" + K().reference + " w:id=\"2\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>",
      {NotesPart(Separators() + Note(K().tag, "w:id=\"1\"", NotePara("Note one")) +
                 Note(K().tag, "w:id=\"2\"", NotePara("Note two")))}));
  TZEQFootnotesList& list = List(*mill);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItems(0)->FileId(), 1);
  EXPECT_EQ(list.GetItems(1)->FileId(), 2);
  EXPECT_EQ(list.GetItems(0)->Index(), 0);
  EXPECT_EQ(list.GetItems(1)->Index(), 1);
  EXPECT_EQ(list.GetItems(0)->PlainText(), u"Note one");
  EXPECT_EQ(list.GetItems(1)->PlainText(), u"Note two");
  const TZEQLogDocEditor* flow = K().endnotes ? mill->Editor().Endnotes() : mill->Editor().Footnotes();
  EXPECT_EQ(flow->Paras()->Count(), 2);
  // Notes and their references give nothing in the document's text.
  EXPECT_EQ(mill->Editor().PlainText(), u"ab");
}

// A note runs from its mark to the next note's mark, tables included; the
// body's reference points to its note.
TEST_P(Notes, LimitsAndBodyReference) {
  const std::string table = "<w:tbl><w:tr><w:tc>" + P("cell") + "</w:tc></w:tr></w:tbl>";
  auto mill = Load(docxtest::MakeDocxWith(
      "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:" + K().reference + " w:id=\"2\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>",
      {NotesPart(Separators() + Note(K().tag, "w:id=\"1\"", NotePara("one") + table + P("after")) +
                 Note(K().tag, "w:id=\"2\"", NotePara("two")))}));
  TZEQFootnotesList& list = List(*mill);
  ASSERT_EQ(list.Count(), 2);
  TZEQFootnoteItem* one = list.GetItems(0);
  TZEQFootnoteItem* two = list.GetItems(1);
  EXPECT_EQ(one->EndPara()->PlainText(), u"after");
  EXPECT_EQ(two->StartPara(), two->FNotePara());
  EXPECT_EQ(two->FNotePara()->PlainText(), u"two");
  EXPECT_EQ(two->EndItem(), two->FNotePara());

  TZEQCharRunFootnote* ref = nullptr;
  const TZEQCharRuns& runs = *mill->Editor().Paras()->First()->Runs();
  for (int32_t i = 0; i < runs.Count(); ++i)
    if (runs.GetItems(i)->Type_() == acrtFootnoteRef) ref = static_cast<TZEQCharRunFootnote*>(runs.GetItems(i));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->Footnote(), two);
  EXPECT_EQ(ref->IsEndnoteFlag(), K().endnotes);
  EXPECT_EQ(mill->Editor().PlainText(), u"ab");
}

TEST_P(Notes, OnlySeparatorsAddNothing) {
  auto mill = Load(docxtest::MakeDocxWith(P("Body"), {NotesPart(Separators())}));
  EXPECT_EQ(List(*mill).Count(), 0);
  EXPECT_EQ(mill->Editor().PlainText(), u"Body");
}

TEST_P(Notes, ReferenceFindsItsEntry) {
  TWordmill mill;
  TZEQReadDOCX reader(mill.Editor());
  TZEQMemoryStream s(
      docxtest::MakeDocxWith(P("x"), {NotesPart(Separators() + Note(K().tag, "w:id=\"1\"", NotePara("one")) +
                                                Note(K().tag, "w:id=\"2\"", NotePara("two")))}));
  reader.Read(s);
  TParsedBody body(Ref(2) + Ref(7) + "<w:p><w:r><w:" + K().mark + "/></w:r></w:p>");
  TZEQLogPara& para = *mill.Editor().Paras()->AppendPara();

  TZEQCharRun* run = ReadSectionsProbe::ReadNoteMark(reader, body.Inner(0), para);
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->Type_(), acrtFootnoteRef);
  auto* ref = static_cast<TZEQCharRunFootnote*>(run);
  EXPECT_EQ(ref->Footnote(), List(mill).FindByFileId(2));
  EXPECT_EQ(ref->IsEndnoteFlag(), K().endnotes);
  EXPECT_EQ(ref->Text(), u"2");
  EXPECT_EQ(para.PlainText(), u"");

  // An unknown id adds nothing; a note's own mark outside its notes adds nothing.
  EXPECT_EQ(ReadSectionsProbe::ReadNoteMark(reader, body.Inner(1), para), nullptr);
  EXPECT_EQ(ReadSectionsProbe::ReadNoteMark(reader, body.Inner(2), para), nullptr);
  EXPECT_EQ(para.Runs()->Count(), 1);
  EXPECT_EQ(List(mill).FindByFileId(2)->CharRun(), ref);

  // Inside its notes the mark points to the note being read.
  ReadSectionsProbe::SetCurrDoc(reader, K().endnotes ? mill.Editor().Endnotes() : mill.Editor().Footnotes());
  TZEQCharRun* mark = ReadSectionsProbe::ReadNoteMark(reader, body.Inner(2), para);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->Type_(), acrtFootnote);
  EXPECT_EQ(static_cast<TZEQCharRunFootnote*>(mark)->Footnote(), List(mill).LastAdded());
}

// A field left open in one note does not swallow the next note or the body.
TEST_P(Notes, OpenFieldEndsWithItsNote) {
  auto mill =
      Load(docxtest::MakeDocxWith(P("Body"), {NotesPart(Note(K().tag, "w:id=\"1\"",
                                                             "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                                             "<w:r><w:instrText>PAGE</w:instrText></w:r></w:p>") +
                                                        Note(K().tag, "w:id=\"2\"", P("two")))}));
  ASSERT_EQ(List(*mill).Count(), 2);
  EXPECT_EQ(List(*mill).GetItems(1)->PlainText(), u"two");
  EXPECT_EQ(mill->Editor().PlainText(), u"Body");
}

INSTANTIATE_TEST_SUITE_P(Docx, Notes,
                         ::testing::Values(TNoteKind{"Footnotes", false, "footnote", "footnotes", "footnotes",
                                                     "footnoteRef", "footnoteReference"},
                                           TNoteKind{"Endnotes", true, "endnote", "endnotes", "endnotes", "endnoteRef",
                                                     "endnoteReference"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.name); });

}  // namespace
