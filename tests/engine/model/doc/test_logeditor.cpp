/*
 * Checks one document and its editors from the outside: the page set-up a new document takes, the
 * flows that hang off a main editor (body, headers, footers, notes, text boxes) and what Clear and
 * destruction do to them. Tests mostly add paragraphs through a small helper and read the result
 * back as plain text or compare pointers to see what is shared and what is owned. Environment
 * variables, the paper size service and the ANSI codec belong to the whole process, so a test that
 * sets one restores or empties it before the next test runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogselection.h"
#include "model/zeqplatform.h"

namespace {

// The list keeps ownership of the new paragraph, so the returned pointer is good only until the
// list is cleared or destroyed.
TZEQLogPara* AddText(TZEQLogParas& AParas, std::u16string_view AText) {
  TZEQLogPara* p = AParas._Add();
  p->AppendPlainText(AText);
  return p;
}

// Sets or unsets an environment variable for one scope.
class EnvScope {
 public:
  // The old value is copied into a string before the change, because the pointer from getenv may
  // go stale at the next setenv. A null AValue removes the variable, which is a different case
  // from setting it to an empty string.
  EnvScope(const char* AName, const char* AValue) : FName(AName) {
    if (const char* old = std::getenv(AName)) FOld = old;
    if (AValue)
      setenv(AName, AValue, 1);
    else
      unsetenv(AName);
  }
  // A variable that was not set before is removed again rather than left empty.
  ~EnvScope() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope; string literals do.
  const char* FName;
  std::optional<std::string> FOld;
};

// The destructor installs an empty service, not the one that was there before, so these scopes
// can't be nested.
struct PaperScope {
  explicit PaperScope(TZEQPaperSizeService AService) { ZEQSetPaperSizeService(std::move(AService)); }
  ~PaperScope() { ZEQSetPaperSizeService({}); }
};

class EditorTest : public ::testing::Test {
 protected:
  // Declared before Ed because Ed is given its address: members are destroyed in reverse order, so
  // the editor goes while its error manager still exists.
  TZEQErrorManager Errors;
  TZEQLogDocEditor Ed{aldtMain, nullptr, &Errors};
};

// The service answers in millimetres and the document keeps points, at 72 / 25.4 points each:
// 215.9 x 279.4 becomes 612 x 792. No answer or a zero width gives A4, and 297 x 210 is turned to
// portrait, 595.28 x 841.89.
TEST(LogDocument, NewPageFromPaperService) {
  struct Case {
    bool Has;
    double W, H;
    double ExpW, ExpH;
  };
  const Case cases[] = {
      {false, 0, 0, 595.2755905511812, 841.8897637795276},  // no printer: A4
      {true, 0, 279.4, 595.2755905511812, 841.8897637795276},
      {true, 215.9, 279.4, 612.0, 792.0},                    // letter
      {true, 297, 210, 595.2755905511812, 841.8897637795276},  // portrait
  };
  for (const Case& c : cases) {
    // Must be in place before the document below is made, since the page size is taken at
    // construction.
    PaperScope paper([&](double& w, double& h) {
      if (!c.Has) return false;
      w = c.W;
      h = c.H;
      return true;
    });
    TZEQErrorManager errors;
    TZEQLogDocument doc(&errors, nullptr);
    EXPECT_NEAR(doc.SEP()->PageWidth(), c.ExpW, 1e-9) << c.W;
    EXPECT_NEAR(doc.SEP()->PageHeight(), c.ExpH, 1e-9) << c.H;
    // The margins don't depend on the paper: 25 mm is 70.87 points on the four sides, and 12.5 mm
    // is 35.43 for header and footer.
    EXPECT_DOUBLE_EQ(doc.SEP()->MargLeft(), 70.86614173228347);
    EXPECT_DOUBLE_EQ(doc.SEP()->MargTop(), 70.86614173228347);
    EXPECT_DOUBLE_EQ(doc.SEP()->MargRight(), 70.86614173228347);
    EXPECT_DOUBLE_EQ(doc.SEP()->MargBottom(), 70.86614173228347);
    EXPECT_DOUBLE_EQ(doc.SEP()->MargHeader(), 35.43307086614173);
    EXPECT_DOUBLE_EQ(doc.SEP()->MargFooter(), 35.43307086614173);
    // The paragraph manager must point at the document's own objects, not at copies, or later
    // changes to the defaults would not reach the paragraphs.
    EXPECT_EQ(doc.ParaManager()->DOP, doc.DOP());
    EXPECT_EQ(doc.ParaManager()->MasterSEP(), doc.SEP());
    EXPECT_EQ(doc.ParaManager()->MasterCHP(), doc.MasterCHP());
    EXPECT_EQ(doc.Paras()->Count(), 0);
  }
}

TEST(LogDocument, SubDocumentSharesEverythingButItsFlow) {
  TZEQErrorManager errors;
  TZEQLogDocument main(&errors, nullptr);
  {
    // The inner block ends the sub-document while its parent lives on, so the checks after it can
    // show that the shared objects survived.
    TZEQLogDocument sub(&errors, &main);
    EXPECT_EQ(sub.ParentDoc(), &main);
    EXPECT_EQ(sub.SEP(), main.SEP());
    EXPECT_EQ(sub.DOP(), main.DOP());
    EXPECT_EQ(sub.Styles(), main.Styles());
    EXPECT_EQ(sub.Pictures(), main.Pictures());
    EXPECT_EQ(sub.ParaManager(), main.ParaManager());
    EXPECT_NE(sub.Paras(), main.Paras());
    AddText(*sub.Paras(), u"note");
  }
  // The sub-document freed only its own flow.
  EXPECT_NE(main.Styles()->MasterCHP(), nullptr);
  AddText(*main.Paras(), u"still here");
  EXPECT_EQ(main.PlainText(), u"still here");
}

TEST_F(EditorTest, PlainTextIsTheBodyOnly) {
  AddText(*Ed.Paras(), u"A");
  TZEQLogPara* b = AddText(*Ed.Paras(), u"B");
  AddText(*Ed.Headers()->AddDefault()->Paras(), u"header");
  AddText(*Ed.Footers()->AddFirst()->Paras(), u"footer");
  AddText(*Ed.Footnotes()->Paras(), u"note");
  AddText(*Ed.Endnotes()->Paras(), u"endnote");
  // This box has no graphic, so nothing in the paragraph leads to its text. The text of a box
  // whose graphic the paragraph holds does follow the body's text.
  AddText(*Ed.AddTextBox(b, nullptr)->Paras(), u"box");
  EXPECT_EQ(Ed.PlainText(), u"A\r\nB");
  // The last paragraph adds its line break only when its mark is set, so the same two paragraphs
  // now read with a final break.
  b->SetPilcrow(true);
  EXPECT_EQ(Ed.PlainText(), u"A\r\nB\r\n");
}

TEST_F(EditorTest, ClearLeavesAnEmptyDocumentWithItsNoteFlows) {
  AddText(*Ed.Paras(), u"body");
  Ed.Headers()->AddDefault();
  Ed.Headers()->PixHeightDef = 12;
  Ed.Footers()->AddEven();
  Ed.AddTextBox(nullptr, nullptr);
  AddText(*Ed.Footnotes()->Paras(), u"note");
  Ed.FootnotesList()->Add();
  Ed.EndnotesList()->Add();
  Ed.Hyperlinks()->Add(u"http://a.example", ahtURL);
  Ed.Styles()->AddPara(u"Normal");
  Ed.Revision()->TrackChanges = true;
  Ed.DocumentProps()->Title = u"T";
  // Kept to compare after Clear: the notes editor must be the same object, emptied and not made
  // anew, so that pointers to it stay good.
  TZEQLogDocEditor* footnotes = Ed.Footnotes();

  Ed.Clear();

  EXPECT_EQ(Ed.PlainText(), u"");
  EXPECT_EQ(Ed.Paras()->Count(), 0);
  EXPECT_EQ(Ed.Headers()->Default_(), nullptr);
  EXPECT_EQ(Ed.Footers()->Even(), nullptr);
  EXPECT_EQ(Ed.Headers()->PixHeightDef, 0);
  EXPECT_EQ(Ed.TextBoxes()->Count(), 0);
  EXPECT_EQ(Ed.Footnotes(), footnotes);
  EXPECT_EQ(Ed.Footnotes()->Paras()->Count(), 0);
  EXPECT_EQ(Ed.Endnotes()->Paras()->Count(), 0);
  EXPECT_EQ(Ed.FootnotesList()->Count(), 0);
  EXPECT_EQ(Ed.EndnotesList()->Count(), 0);
  EXPECT_EQ(Ed.Hyperlinks()->Count(), 0);
  EXPECT_EQ(Ed.Styles()->Count(), 0);
  EXPECT_TRUE(Ed.DocumentProps()->Title.empty());
  EXPECT_FALSE(Ed.Revision()->TrackChanges);
}

TEST_F(EditorTest, HeaderVariants) {
  TZEQHeadersFooters& h = *Ed.Headers();
  TZEQLogDocEditor* d = h.AddDefault();
  // Asking again gives the existing header. A new one starts with a single empty paragraph, so
  // callers can use paragraph 0 at once.
  EXPECT_EQ(h.AddDefault(), d);
  EXPECT_EQ(d->Paras()->Count(), 1);
  EXPECT_EQ(d->PlainText(), u"");
  EXPECT_EQ(d->Type_(), aldtHeader);
  // The number tells the variants apart: 1 default, 2 first page, 3 even pages.
  EXPECT_EQ(d->SubDocType, 1);
  EXPECT_EQ(d->Parent(), &Ed);
  EXPECT_EQ(h.AddFirst()->SubDocType, 2);
  EXPECT_EQ(h.AddEven()->SubDocType, 3);
  EXPECT_EQ(Ed.Footers()->AddDefault()->Type_(), aldtFooter);
  h.DeleteFirst();
  EXPECT_EQ(h.First(), nullptr);
  EXPECT_EQ(h.Default_(), d);

  // The default header now has two paragraphs, the empty one it began with and this one, so the
  // copy has more than a blank flow to reproduce.
  AddText(*d->Paras(), u"x");
  TZEQHeadersFooters copy(&Ed, aldtHeader);
  copy.Assign(h);
  ASSERT_NE(copy.Default_(), nullptr);
  // Assign makes just the variants its source has: the first-page header was deleted above, so the
  // copy has none.
  EXPECT_EQ(copy.First(), nullptr);
  EXPECT_NE(copy.Even(), nullptr);
  EXPECT_EQ(copy.Default_()->PlainText(), d->PlainText());
}

TEST_F(EditorTest, DirtyAndRepaintPropagation) {
  TZEQLogDocEditor* box = Ed.AddTextBox(nullptr, nullptr);
  // Both start clean, so the main editor's flag below can only come from the footnotes.
  Ed.SetDirty(false);
  box->SetDirty(false);
  Ed.Footnotes()->SetDirty(true);
  EXPECT_TRUE(Ed.Dirty());

  Ed.SetDirty(false);
  EXPECT_FALSE(Ed.Dirty());
  AddText(*Ed.Endnotes()->Paras(), u"changed");  // a paragraph change climbs too
  EXPECT_TRUE(Ed.Dirty());

  box->SetDirty(true);
  box->SetRepaint(true);
  // Setting a flag climbs from a sub-document to the main editor; clearing it on the main editor
  // goes down to the sub-documents.
  Ed.SetDirty(false);
  Ed.SetRepaint(false);
  EXPECT_FALSE(box->Dirty());
  EXPECT_FALSE(box->Repaint());
  Ed.Headers()->AddDefault()->SetRepaint(true);
  EXPECT_TRUE(Ed.Repaint());
}

TEST_F(EditorTest, TextBoxes) {
  TZEQLogPara* owner = AddText(*Ed.Paras(), u"anchor");
  TZEQGrTextBox src(nullptr), dst(nullptr);
  // The link runs both ways: the sub-document knows its graphic, and the graphic's Owner becomes
  // the sub-document.
  TZEQLogDocEditor* a = Ed.AddTextBox(owner, &src);
  AddText(*a->Paras(), u"inside");
  EXPECT_EQ(a->Type_(), aldtTextBox);
  EXPECT_EQ(a->OwnerPara(), owner);
  EXPECT_EQ(a->TextBox(), &src);
  EXPECT_EQ(src.Owner(), a);

  // The source text is found through the Owner of src, so src must still have its sub-document at
  // this point.
  TZEQLogDocEditor* b = Ed.CreateTextBoxDoc(owner, &dst, &src);
  EXPECT_EQ(b->PlainText(), u"inside");
  EXPECT_EQ(Ed.TextBoxes()->Count(), 2);
  EXPECT_EQ(Ed.TextBoxes()->GetItems(1), b);
  EXPECT_THROW(Ed.TextBoxes()->GetItems(2), zeq::Exception);
  // Frees the sub-document, so a must not be used from here on.
  Ed.TextBoxes()->Delete(a);
  EXPECT_EQ(Ed.TextBoxes()->Count(), 1);
  // The graphic forgets a freed sub-document: copying from it copies nothing.
  EXPECT_EQ(src.Owner(), nullptr);
  EXPECT_EQ(Ed.CreateTextBoxDoc(owner, nullptr, &src)->Paras()->Count(), 0);

  // Only a main editor may have sub-documents; a text box, a note flow and a header each refuse.
  // The try block is used because the message is checked too, and ADD_FAILURE catches a call that
  // returns normally.
  for (TZEQLogDocEditor* sub : {b, Ed.Footnotes(), Ed.Headers()->AddDefault()}) {
    try {
      sub->AddTextBox(nullptr, nullptr);
      ADD_FAILURE() << "sub-document made a text box";
    } catch (const zeq::Exception& e) {
      EXPECT_STREQ(e.what(), "Document can not have sub docs");
    }
  }
  Ed.TextBoxes()->Clear();  // before the graphics of this test go
}

TEST(LogDocEditor, AuthorFromTheEnvironment) {
  struct Case {
    const char* UserName;
    const char* User;
    std::u16string Expected;
  };
  // USERNAME wins over USER, but counts as missing when it is empty. The value is read as UTF-8:
  // the three bytes of the last case become the single character U+738B.
  const Case cases[] = {
      {"mei", "root", u"mei"},
      {nullptr, "li", u"li"},
      {"", "li", u"li"},
      {nullptr, nullptr, u""},
      {"\xe7\x8e\x8b", nullptr, u"\u738b"},
  };
  for (const Case& c : cases) {
    // Set before the editor is made, because its constructor fills Author.
    EnvScope a("USERNAME", c.UserName), b("USER", c.User);
    TZEQErrorManager errors;
    TZEQLogDocEditor ed(aldtMain, nullptr, &errors);
    EXPECT_EQ(ed.Author, c.Expected);
  }
}

TEST_F(EditorTest, TrackChangeHooksBelongToTheMainEditor) {
  Ed.Author = u"ann";
  {
    // Sub-editors made and freed later must not take over or drop the hooks.
    TZEQLogDocEditor* box = Ed.AddTextBox(nullptr, nullptr);
    Ed.TextBoxes()->Delete(box);
    Ed.Headers()->AddDefault();
    Ed.Headers()->Clear();
  }
  Ed.Revision()->TrackChanges = true;
  // With tracking on, merely constructing character or paragraph properties asks the hooks for a
  // revision, which takes its author from the editor's Author.
  TZEQCHPX chpx(Ed.MasterCHP());
  TZEQPAPX papx(Ed.MasterPAP());
  ASSERT_NE(chpx.Revision(), nullptr);
  EXPECT_EQ(chpx.Revision()->RevType, artFormatCHPX);
  EXPECT_EQ(chpx.Revision()->Author, u"ann");
  EXPECT_EQ(chpx.Revision()->Id, -1);
  ASSERT_NE(papx.Revision(), nullptr);
  EXPECT_EQ(papx.Revision()->RevType, artFormatPAPX);
  EXPECT_EQ(Ed.Revision()->FormatCount(), 2);

  Ed.Clear();  // tracking off, hooks back in place
  // Made while tracking is off, so it gets no revision; the next one shows that the hooks are
  // there again once tracking is turned on.
  TZEQCHPX quiet(Ed.MasterCHP());
  EXPECT_EQ(quiet.Revision(), nullptr);
  Ed.Revision()->TrackChanges = true;
  TZEQCHPX tracked(Ed.MasterCHP());
  EXPECT_NE(tracked.Revision(), nullptr);
}

TEST_F(EditorTest, FileRevisionsOnePerIdTypeAndAuthor) {
  TZEQRevision& r = *Ed.Revisions();
  TZEQRevisionData* ins = r.FileAdd(3, u"bo", artInsert, 1.5);
  // The date is not part of the key: 0 here against 1.5 above still finds the same entry.
  EXPECT_EQ(r.FileAdd(3, u"bo", artInsert, 0), ins);
  TZEQRevisionData* del = r.FileAdd(3, u"other", artDelete, 0);
  EXPECT_NE(del, ins);
  EXPECT_EQ(del->Author, u"other");
  EXPECT_EQ(del->RevType, artDelete);
  EXPECT_EQ(del->Id, 3);
  EXPECT_EQ(ins->Author, u"bo");
  EXPECT_EQ(ins->RevType, artInsert);
  EXPECT_NE(dynamic_cast<TZEQRevisionDataCHPX*>(r.FileAdd(4, u"bo", artFormatCHPX, 0)), nullptr);
  // Two entries have id 3, and the search by id alone gives the one added first.
  EXPECT_EQ(r.FindFileId(3), ins);
  EXPECT_EQ(r.FindFileId(5), nullptr);
  // Three from four calls, because the repeated insert added nothing.
  EXPECT_EQ(r.FileCount(), 3);
  Ed.Clear();
  EXPECT_EQ(r.FileCount(), 0);
}

TEST_F(EditorTest, EndUpdateRunsWhenALoadFails) {
  Ed.SetDirty(false);
  try {
    // The scope's destructor ends the update while the exception unwinds, so a failed load can't
    // leave the paragraphs in the updating state.
    TZEQUpdateScope scope(Ed);
    EXPECT_TRUE(Ed.Paras()->Updating());
    AddText(*Ed.Paras(), u"half");
    throw zeq::Exception("broken file");
  } catch (const zeq::Exception&) {
  }
  EXPECT_FALSE(Ed.Paras()->Updating());
  EXPECT_TRUE(Ed.Dirty());
  EXPECT_EQ(Ed.Paras()->GetItems(0)->Index(), 0);
}

// The body is not inside a table cell, so each cell neighbour is null, and going down from its
// only paragraph leads nowhere.
TEST_F(EditorTest, CellSlotsAreNil) {
  AddText(*Ed.Paras(), u"A");
  EXPECT_EQ(Ed.Cell(), nullptr);
  EXPECT_EQ(Ed.NextCell(), nullptr);
  EXPECT_EQ(Ed.PrevCell(), nullptr);
  EXPECT_EQ(Ed.NextCellDown(), nullptr);
  EXPECT_EQ(Ed.NextCellUp(), nullptr);
  EXPECT_EQ(Ed.NextCellLeft(), nullptr);
  EXPECT_EQ(Ed.NextCellRight(), nullptr);
  EXPECT_EQ(Ed.FirstPara(), Ed.LastPara());
  EXPECT_EQ(Ed.NextParaDown(Ed.FirstPara()), nullptr);
}

TEST_F(EditorTest, FileTextAnsiThroughTheCodePage) {
  AddText(*Ed.Paras(), u"caf\u00e9 \u4e2d");
  // The default codec turns U+00E9 into the byte E9 and a character it can't hold into a question
  // mark. Unlike PlainText, the file text ends with a line break even though the paragraph's mark
  // was not set.
  EXPECT_EQ(Ed.FileTextAnsi(), std::string("caf\xe9 ?\r\n"));
  Ed.SetFileTextAnsi("a\xe9\r\nb");
  EXPECT_EQ(Ed.PlainText(), u"a\u00e9\r\nb");

  // A configured code page: here one that doubles every unit.
  zeq::SetAnsiCodec({[](std::u16string_view s) { return std::string(s.size() * 2, 'x'); },
                     [](std::string_view s) { return std::u16string(s.size() / 2, u'y'); }});
  EXPECT_EQ(Ed.FileTextAnsi().size(), Ed.FileText().size() * 2);
  Ed.SetFileTextAnsi("xxxx");
  EXPECT_EQ(Ed.PlainText(), u"yy");
  zeq::SetAnsiCodec({});
  // An empty codec brings the default back. The character is a surrogate pair, two units, yet
  // gives one question mark.
  EXPECT_EQ(zeq::ToAnsi(u"\U0001F600"), "?");
}

// Runs under ASan in CI: nothing may be released into a store that is gone.
TEST(LogDocEditor, LifetimeAcrossClearAndDestruction) {
  TZEQErrorManager errors;
  // Held by pointer so that the test can choose the moment of destruction, with the error manager
  // still alive.
  auto ed = std::make_unique<TZEQLogDocEditor>(aldtMain, nullptr, &errors);
  TZEQLogDocEditor* header = ed->Headers()->AddDefault();
  TZEQLogPara* hp = header->Paras()->GetParas(0);
  TZEQHyperlink* link = ed->Hyperlinks()->Add(u"http://a.example", ahtURL);
  // The header's runs refer to a hyperlink and a picture in the main editor's stores, so the runs
  // must be freed before those stores are.
  hp->Runs()->AddHyperlink(nullptr, link);
  TZEQPicture* pic = ed->Pictures()->AddCanvas(u"img1", 2, 2);
  hp->Runs()->AddGraphic(pic);
  TZEQLogPara* body = AddText(*ed->Paras(), u"body");
  AddText(*ed->AddTextBox(body, nullptr)->Paras(), u"box");
  // One note is tied to two flows, by its reference in the body and its mark in the notes flow,
  // and also points at its paragraph there, so freeing any of these must not reach through a dead
  // one.
  TZEQFootnoteItem* note = ed->FootnotesList()->Add();
  note->SetFileId(1);
  body->Runs()->AddFootnoteRef(note);
  TZEQLogPara* np = ed->Footnotes()->Paras()->_Add();
  np->Runs()->AddFootnote(note);
  np->AppendPlainText(u" text");
  note->SetFNotePara(np);
  note->CalcLimits();
  ed->Revision()->TrackChanges = true;

  // Selections over the body: emptied before the body goes, at Clear and at
  // destruction (ASan sees a position read after its paragraph is freed).
  ed->Selections()->Add(body, 1, body, 3);
  ed->Restriction()->FirstPos().Assign(body, 1);

  ed->Clear();
  EXPECT_EQ(ed->Selections()->Count(), 0);
  { TZEQCHPX chpx(ed->MasterCHP()); }
  // Clear freed the earlier header, link and body, so everything is made anew here and the old
  // pointers are left alone.
  TZEQLogDocEditor* again = ed->Headers()->AddDefault();
  again->Paras()->GetParas(0)->Runs()->AddHyperlink(nullptr, ed->Hyperlinks()->Add(u"b", ahtBookmark));
  TZEQLogPara* kept = AddText(*ed->Paras(), u"kept");
  ed->Selections()->Add(kept, 1, kept, 2);
  // Destroys an editor that is in use again, with a live selection. No check follows: the test
  // passes if nothing crashes and the sanitizer stays silent.
  ed.reset();
}

// Every editor, sub-documents too, has the editing layer's objects.
TEST(LogDocEditor, EditingLayerObjects) {
  TZEQErrorManager errors;
  TZEQLogDocEditor ed(aldtMain, nullptr, &errors);
  for (TZEQLogDocEditor* e : {&ed, ed.Footnotes(), ed.Headers()->AddDefault()}) {
    ASSERT_NE(e->Pages(), nullptr);
    ASSERT_NE(e->CaretPos(), nullptr);
    ASSERT_NE(e->FindReplace(), nullptr);
    ASSERT_NE(e->Selections(), nullptr);
    ASSERT_NE(e->Restriction(), nullptr);
    // Called with no view attached; it only has to return.
    e->RepaintNow();
  }
  TZEQLogPara* p = AddText(*ed.Paras(), u"abc");
  // Positions count from 1 and stand before a character: 2 is before b and 4 is after c, so the
  // range reads bc.
  TZEQLogSelection* sel = ed.Selections()->Add(p, 2, p, 4);
  EXPECT_EQ(sel->PlainText(), u"bc");
  EXPECT_FALSE(ed.Restriction()->Assigned());
}

// The debug position, the iterate data and the observers: made with every
// editor; Clear empties the position (it points into the body) and the
// observers.
TEST(LogDocEditor, DebugPositionIterateDataAndObservers) {
  TZEQErrorManager errors;
  TZEQLogDocEditor ed(aldtMain, nullptr, &errors);
  for (TZEQLogDocEditor* e : {&ed, ed.Footnotes(), ed.Headers()->AddDefault()}) {
    ASSERT_NE(e->DebugPos(), nullptr);
    ASSERT_NE(e->IterateData(), nullptr);
    ASSERT_NE(e->Observers(), nullptr);
  }
  TZEQLogPara* p = AddText(*ed.Paras(), u"abc");
  ed.DebugPos()->Assign(p, 2);
  ed.Observers()->Add([] {});
  EXPECT_EQ(ed.Observers()->Count(), 1);
  ed.Clear();
  EXPECT_EQ(ed.DebugPos()->Para(), nullptr);
  EXPECT_EQ(ed.Observers()->Count(), 0);
  // Clear empties the position and the observers but leaves the iterate data in place.
  ASSERT_NE(ed.IterateData(), nullptr);
}

}  // namespace
