// Editing a paragraph at character positions: run boundaries, text (typed,
// formatted, as a file holds it), copies of another paragraph's runs, breaks
// and marks, formatting, words and search; fields, bookmarks, comments, form
// fields, hyperlinks, pictures of the document's store, lines, inline text
// boxes (their text a sub-document of the main editor) and list numbering
// placed into it.
#include <algorithm>
#include <cmath>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqdocdata.h"
#include "model/zeqfields.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogparas.h"
#include "model/zeqlogparaswalkers.h"
#include "model/zeqlogpos.h"
#include "model/zeqlogselection.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

namespace {

// Used as a character position meaning "at the end": BoundaryIndex answers Count() for anything at
// or past EndOfParaPos(), so AppendFormattedText and AppendField need not know the paragraph's
// length.
constexpr int32_t MaxPos = 2147483647;
constexpr int32_t DuplicateBookmarkError = 4100;
// The visible result of a form field that has nothing else to show. It lives for the whole
// program, so the string views taken over it stay valid.
const std::u16string FourSpaces = u"    ";

// A null root or a root without DOP counts as unprotected.
bool ProtectionOn(const TZEQRootData* ARoot) {
  return ARoot && ARoot->DOP && ARoot->DOP->Protection().Enforcement;
}

bool HasProps(const TZEQCHPX* AList) { return AList && AList->Count() > 0; }

// Text, hyperlink and simple-field runs take typed text.
bool IsTextLike(const TZEQCharRun* ACR) { return ACR && ACR->IsNotAtom(); }

// An address with a scheme ("http:", "mailto:" and the like) is a URL.
bool LooksLikeURL(std::u16string_view AAddress) {
  // At least two characters must stand before the colon, so a drive letter is not taken for a
  // scheme: "C:\a" has its colon at index 1 and fails, "mailto:x" has it at 6 and passes. Digits,
  // "+", "-" and "." are accepted from the second character on. AppendHyperlink and MakeHyperlink
  // choose between ahtURL and ahtBookmark by this answer.
  const size_t colon = AAddress.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char16_t c = AAddress[i];
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (i > 0 && ((c >= u'0' && c <= u'9') ||
                                                                                        c == u'+' || c == u'-' || c == u'.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// ---- insertion points -------------------------------------------------------------

void TZEQLogPara::Edited() {
  // A search opened by BeginFindText keeps text taken from the runs, so it has to be told before
  // the paragraph is reported dirty. Methods here that change runs finish with this call.
  if (FExtra && FExtra->FindData) FExtra->FindData->InvalidateScrText();
  FireDirty();
}

// Zero-length runs (marks) standing at ACP stay on the left.
int32_t TZEQLogPara::BoundaryIndex(int32_t ACP) {
  // Gives the index at which an inserted run will start at ACP, splitting a text run when ACP lies
  // strictly inside it. With runs "abc" (1 to 4) and "de" (4 to 6), ACP 3 splits the first into
  // "ab" and "c" and gives 1, while ACP 4 also gives 1 but splits nothing. As a call can add a
  // run, indexes taken earlier for later positions no longer hold afterwards.
  if (Count() == 0) return 0;
  ACP = std::max(ACP, 1);
  if (ACP >= EndOfParaPos()) return Count();
  TZEQCharRun* r = Runs()->FindAbsolute(ACP, true);
  if (!r) return Count();
  if (r->StartPos() < ACP) {
    if (r->IsAtom()) return r->Index() + 1;  // an atom is never split
    Runs()->SplitAndInsert(r, ACP);
    return r->Index() + 1;
  }
  return r->Index();
}

TZEQCharRun* TZEQLogPara::MakeInsertionPoint(int32_t ACP, bool AReturnLeftPart) {
  // At the start and at the end a new empty run is made, and just the one at the end inherits
  // formatting. In between, no run is added beyond a possible split: the caller gets the existing
  // run on the left or right of the boundary, with the index kept inside the list.
  if (ACP <= 1) return Runs()->Insert(0);
  if (ACP >= EndOfParaPos()) {
    TZEQCharRun* r = Runs()->Add();
    DoInheritCHPX(r);
    return r;
  }
  const int32_t i = BoundaryIndex(ACP);
  if (AReturnLeftPart) return Runs()->GetItems(std::max(0, i - 1));
  return Runs()->GetItems(std::min(i, Count() - 1));
}

// Cuts CR so that CP1 to CP2 stand in a run of their own, which is returned. CP2 is included here,
// unlike the end position of DeleteText or FormatRuns: for "abcdef" starting at 1, CP1 3 and CP2 4
// split at 3 and then at 5, and the run "cd" comes back. An atom or a run of another list is
// returned untouched.
TZEQCharRun* TZEQLogPara::SplitAndInsertCR(TZEQCharRun* CR, int32_t CP1, int32_t CP2) {
  if (!CR || CR->IsAtom() || Runs()->IndexOf(CR) < 0) return CR;
  TZEQCharRun* r = CR;
  if (CP1 > r->StartPos() && CP1 < r->EndPos()) r = Runs()->SplitAndInsert(r, CP1);
  if (CP2 + 1 > r->StartPos() && CP2 + 1 < r->EndPos()) Runs()->SplitAndInsert(r, CP2 + 1);
  return r;
}

// Gives an empty run with inherited formatting and does not call Edited; InsertPlainText and
// InsertFormattedText fill the run first and then call it themselves.
TZEQCharRun* TZEQLogPara::InsertCharRun(int32_t ACP) {
  TZEQCharRun* r = Runs()->Insert(BoundaryIndex(ACP));
  DoInheritCHPX(r);
  return r;
}

// The run becomes the property of this paragraph and keeps its own formatting, as nothing is
// inherited here. Its parent is changed before it enters the list.
void TZEQLogPara::InsertCharRun(int32_t ACP, std::unique_ptr<TZEQCharRun> ACR) {
  ACR->SetParent(Runs());
  Runs()->Insert(BoundaryIndex(ACP), std::move(ACR));
  Edited();
}

void TZEQLogPara::InsertCharRuns(int32_t ACP, TZEQCharRuns& ARuns) {
  // Moving a list into itself would never end: each Detach is followed by an Insert, so Count()
  // would not reach 0. For another list the runs move over in order and ARuns is left empty.
  if (&ARuns == Runs()) return;
  int32_t at = BoundaryIndex(ACP);
  while (ARuns.Count() > 0) {
    std::unique_ptr<TZEQCharRun> r = ARuns.Detach(0);
    r->SetParent(Runs());
    Runs()->Insert(at++, std::move(r));
  }
  Edited();
}

// ---- text ---------------------------------------------------------------------------

void TZEQLogPara::InsertText(std::u16string_view S, int32_t ACP, bool /*InCRLeft*/) {
  // The text goes into an existing run where possible: first the run found at ACP, then a
  // text-like run ending at ACP, and a new run only beside an atom or in an empty paragraph.
  TZEQCharRun* r = nullptr;
  if (Count() == 0) {
    r = Runs()->Add();
  } else {
    r = Runs()->FindAbsolute(ACP, true);
    if (!r) r = Runs()->Last();
    // At the joint of two runs the left one takes the text, so typing goes on in the formatting of
    // what stands before it: with "ab" at 1 to 3 and "cd" from 3, text at 3 lands at the end of
    // "ab". If the run found is empty it is kept, so formatting that FormatRuns put there for the
    // next text applies.
    if (r->Len() > 0 && r->StartPos() == ACP && r->Index() > 0) {
      TZEQCharRun* left = Runs()->GetItems(r->Index() - 1);
      if (IsTextLike(left) && left->EndPos() == ACP) r = left;
    }
    if (r->IsAtom()) {
      // The boundary lies before or after the atom, never in it. ACP may lie past the end, so the
      // left run's end is compared with the position cut back to EndOfParaPos().
      const int32_t at = BoundaryIndex(ACP);
      TZEQCharRun* left = at > 0 ? GetItems(at - 1) : nullptr;
      if (IsTextLike(left) && left->EndPos() == std::min(ACP, EndOfParaPos())) {
        r = left;
      } else {
        // Next to an atom typed text gets a run of its own.
        r = Runs()->Insert(at);
        DoInheritCHPX(r);
      }
    }
  }
  // The offset is worked out in 64 bits and held within the run, so a position past the end
  // appends: a run starting at 4 with length 3 and ACP 100 gives 96, cut to 3.
  const int64_t at = std::clamp<int64_t>(int64_t(ACP) - r->StartPos(), 0, r->Len());
  std::u16string t = r->RawText();
  t.insert(size_t(at), S);
  r->SetText(t);
  Edited();
}

// Here the text first gets a run of its own with inherited formatting and is then offered to the
// left neighbour for joining, whereas InsertText writes straight into an existing run.
void TZEQLogPara::InsertPlainText(int32_t ACharPos, std::u16string_view AText) {
  TZEQCharRun* r = InsertCharRun(ACharPos);
  r->SetRawText(AText);
  if (r->Index() > 0) Runs()->Combine(Runs()->GetItems(r->Index() - 1), r);
  Edited();
}

// Characters are gathered in pending and written out before each tab or CR, while para and cp
// follow the place where the next piece belongs. "ab\rcd" at position 3 of "xxyy" gives "xxabyy",
// cp 5, a split there into "xxab" and "yy", and then "cd" at position 1 of the second: "cdyy".
void TZEQLogPara::InsertFileText(int32_t ACharPos, std::u16string_view AText) {
  TZEQLogPara* para = this;
  // A position past the end, such as MaxPos, is turned into the real end, because cp is counted
  // forward from here and must name actual characters.
  int32_t cp = std::clamp(ACharPos, 1, std::max(1, EndOfParaPos()));
  std::u16string pending;
  // Takes para and cp by reference, so after a CR the same lambda writes into the new paragraph.
  auto flush = [&] {
    if (pending.empty()) return;
    para->InsertPlainText(cp, pending);
    cp = int32_t(std::min<int64_t>(int64_t(cp) + int64_t(pending.size()), MaxPos));
    pending.clear();
  };
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\t') {
      flush();
      para->InsertTab(cp);
      cp = cp < MaxPos ? cp + 1 : cp;
    } else if (c == u'\r') {
      // Pending text must be in place before the split, or it would end up in the paragraph after
      // the CR.
      flush();
      TZEQLogParas* list = para->Paras();
      // A paragraph that belongs to no list cannot be split, so the text from this CR on is not
      // inserted.
      if (!list) return;
      TZEQLogPara* next = list->SplitAtPos(TZEQLogPos(para, cp));
      if (!next || next == para) return;  // refused under protection
      // At the paragraph's start the new, empty paragraph comes before it
      // and the rest is the paragraph itself.
      if (next->Paras() == list && list->IndexOf(next) < list->IndexOf(para)) next = para;
      para = next;
      cp = 1;
    } else {
      pending += c;  // LF and other control characters are text here
    }
  }
  flush();
}

bool TZEQLogPara::Insert(int32_t ADestCharPos, const TZEQLogPara& ASrcPara, int32_t ASrcCharPos1,
                         int32_t ASrcCharPos2) {
  // An empty paragraph or a position outside its runs is refused, and nothing has been changed by
  // then.
  if (Count() == 0 || !Runs()->FindAbsolute(ADestCharPos, false)) return false;
  // Copied before anything changes here: the source may be this paragraph.
  std::vector<std::unique_ptr<TZEQCharRun>> copies;
  // Each copy is moved into the vector before CopyRunBox gets it together with the run it came
  // from, so the box is copied for the object that will really enter the paragraph.
  ASrcPara.CopyRuns(ASrcCharPos1, ASrcCharPos2, [this, &copies](std::unique_ptr<TZEQCharRun> r, const TZEQCharRun& AFrom) {
    copies.push_back(std::move(r));
    CopyRunBox(*copies.back(), AFrom);
  });
  // The boundary is looked up once and then counted on, which keeps the copies in source order.
  // Joining waits until all of them are in, as it could change the indexes.
  int32_t at = BoundaryIndex(ADestCharPos);
  for (auto& r : copies) {
    r->SetParent(Runs());
    Runs()->Insert(at++, std::move(r));
  }
  Runs()->Combine2();
  Runs()->UpdatePositions(0);
  Edited();
  return true;
}

bool TZEQLogPara::Insert(int32_t ADestCharPos, const TZEQLogSelection& ASelection) {
  // Only a selection inside one paragraph can be copied this way; one that spans paragraphs gives
  // false.
  if (!ASelection.Valid() || !ASelection.SamePara()) return false;
  return Insert(ADestCharPos, *ASelection.FirstPos().Para(), ASelection.FirstPos().CharPos(),
                ASelection.LastPos().CharPos());
}

void TZEQLogPara::InsertFormattedText(const TZEQCHPX* ACHPX, int32_t ACharPos, std::u16string_view AText) {
  // Splits the text into runs, one for each group of codes with the text behind it. All of them
  // start from ACHPX, and the codes found in the text are applied over that.
  std::u16string rest(AText);
  int32_t cp = ACharPos;
  bool first = true;
  // Each pass takes the codes at the front and the text up to the next "\".
  while (!rest.empty() || first) {
    // The first pass runs even for empty text, so one empty run with ACHPX's formatting is still
    // inserted.
    first = false;
    TZEQCharRun* r = InsertCharRun(cp);
    // The given properties must be merged before AssignFmtText, so that a code in the text has the
    // last word. AssignFmtText returns what is left after the codes it took; a property list that
    // stayed empty is dropped again.
    TZEQCHPX* chpx = r->AddCHPX();
    if (HasProps(ACHPX)) chpx->Merge(ACHPX);
    rest = chpx->AssignFmtText(rest);
    r->DeleteCHPXIfEmpty();
    // The search begins at index 1, so a "\" still standing at the front is written as text and a
    // pass with text left uses up at least one character. For a rest of "abc\x" the cut is 3 and
    // "\x" waits for the next pass.
    size_t cut = rest.find(u'\\', 1);
    if (cut == std::u16string::npos) cut = rest.size();
    if (cut == 0 && !rest.empty()) cut = 1;  // a lone "\" the codes did not take is text
    r->SetRawText(std::u16string_view(rest).substr(0, cut));
    rest.erase(0, cut);
    // The next run goes right behind this one. MaxPos is kept as it is, since it means the end
    // however long the paragraph grows.
    cp = cp >= MaxPos ? MaxPos : r->EndPos();
  }
  Edited();
}

void TZEQLogPara::AppendFormattedText(const TZEQCHPX* ACHPX, std::u16string_view AText) {
  InsertFormattedText(ACHPX, MaxPos, AText);
}

void TZEQLogPara::DeleteText(int32_t ACharPos1, int32_t ACharPos2, const TZEQRevisionData* ARevision) {
  // Removes the characters from ACharPos1 up to but not including ACharPos2, or marks them when
  // ARevision is given. The range is cut to the paragraph, and an empty or reversed one does
  // nothing.
  const int32_t eop = EndOfParaPos();
  ACharPos1 = std::max(ACharPos1, 1);
  ACharPos2 = std::min(ACharPos2, eop);
  if (Count() == 0 || ACharPos2 <= ACharPos1) return;
  TZEQTextBoxHold hold(Paras());  // the boxes' sub-documents go together, at the end
  // Checked before any split: a single read-only run touched by the range refuses the whole
  // deletion. ACharPos2 - 1 is the last character to go, so a run that begins at ACharPos2 is not
  // looked at.
  if (ProtectionOn(RootData())) {
    const TZEQCharRun* r1 = Runs()->FindAbsolute(ACharPos1, true);
    const TZEQCharRun* r2 = Runs()->FindAbsolute(ACharPos2 - 1, true);
    for (int32_t i = r1 ? r1->Index() : 0; r2 && i <= r2->Index(); ++i)
      if (GetItems(i)->ReadOnlyActive()) return;
  }
  // The start boundary has to be taken first. The split for the later one adds a run behind it and
  // leaves this index valid; the other way round, a split at the start would shift the end.
  const int32_t a = BoundaryIndex(ACharPos1);
  int32_t b = BoundaryIndex(ACharPos2) - 1;
  // Marks standing at the end of the range stay, like those at its start.
  while (b >= a && GetItems(b)->Len() == 0) --b;
  // Going backwards, a deletion does not move the runs still to be visited. An index that no
  // longer exists is skipped.
  for (int32_t i = b; i >= a; --i) {
    if (i >= Count()) continue;
    TZEQCharRun* r = GetItems(i);
    // With a revision the run stays and gets its own clone of the record, and a zero-length mark
    // is left alone. A run whose own revision has Id -1 is removed outright even then.
    if (ARevision && !(r->Revision() && r->Revision()->Id == -1)) {
      if (r->Len() > 0) r->AddRevision(ARevision->Clone());
    } else {
      Runs()->Delete(i);
    }
  }
  Runs()->Combine2();
  Runs()->UpdatePositions(0);
  Edited();
}

// The common rule: the run starts at ACharPos; a text-like run holding the
// position strictly inside is split, an atom never.
TZEQCharRun* TZEQLogPara::PlaceRun(std::unique_ptr<TZEQCharRun> ARun, int32_t ACharPos, bool AInherit) {
  // The list owns the run from here on and the returned pointer is only borrowed. Edited has
  // already been called, so callers that change the run further do so after the notification.
  ARun->SetParent(Runs());
  TZEQCharRun* r = Runs()->Insert(BoundaryIndex(ACharPos), std::move(ARun));
  if (AInherit) DoInheritCHPX(r);
  Edited();
  return r;
}

// A break is the one kind placed without inheriting formatting; tabs and footnotes take it over
// from their surroundings.
TZEQCharRunBreak* TZEQLogPara::InsertBreak(TZEQCharRunBreakType ABreakType, int32_t ACharPos) {
  return static_cast<TZEQCharRunBreak*>(
      PlaceRun(std::make_unique<TZEQCharRunBreak>(Runs(), ABreakType), ACharPos, false));
}

TZEQCharRunTab* TZEQLogPara::InsertTab(int32_t ACharPos) {
  return static_cast<TZEQCharRunTab*>(PlaceRun(std::make_unique<TZEQCharRunTab>(Runs()), ACharPos, true));
}

TZEQCharRunFootnote* TZEQLogPara::InsertFootnote(int32_t ACharPos) {
  return static_cast<TZEQCharRunFootnote*>(
      PlaceRun(std::make_unique<TZEQCharRunFootnote>(Runs(), false), ACharPos, true));
}

TZEQCharRunFootnote* TZEQLogPara::InsertFootnoteRef(int32_t ACharPos) {
  return static_cast<TZEQCharRunFootnote*>(
      PlaceRun(std::make_unique<TZEQCharRunFootnote>(Runs(), true), ACharPos, true));
}

// ---- formatting ---------------------------------------------------------------------

void TZEQLogPara::FormatAll(const TZEQCHPX* ACHPX) {
  // The given properties are laid over those of each run, and what they do not name stays. An
  // empty list changes nothing.
  if (Count() == 0 || !HasProps(ACHPX)) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    r->AddCHPX()->Merge(ACHPX);
    r->DeleteCHPXIfEmpty();
  }
  Runs()->Combine(CRFirst(), CRLast());
  Edited();
}

void TZEQLogPara::FormatAllUncond(const TZEQCHPX* ACHPX) {
  // Replaces the properties of every run instead of merging into them, so formatting that ACHPX
  // does not name is lost. An empty list is ignored and does not clear anything.
  if (Count() == 0 || !HasProps(ACHPX)) return;
  for (int32_t i = 0; i < Count(); ++i) GetItems(i)->SetCHPX(ACHPX);
  Runs()->Combine(CRFirst(), CRLast());
  Edited();
}

void TZEQLogPara::FormatRuns(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2, bool AUncond) {
  // Shared by the merging and the replacing form (AUncond). The end position is not included, and
  // both positions are cut to the paragraph before the empty selection is recognised.
  const int32_t eop = EndOfParaPos();
  ACharPos1 = std::max(ACharPos1, 1);
  ACharPos2 = std::min(ACharPos2, std::max(eop, 1));
  if (ACharPos2 <= ACharPos1) {
    // Nothing selected: an empty run carries the formatting for text typed next.
    const int32_t at = BoundaryIndex(ACharPos1);
    const TZEQCharRun* left = at > 0 ? GetItems(at - 1) : nullptr;
    TZEQCharRun* r = Runs()->Insert(at);
    // The empty run starts from the formatting on its left so that ACHPX adds to it; in the
    // replacing form it starts bare.
    if (left && left->CHPX() && !AUncond) r->SetCHPX(left->CHPX());
    if (HasProps(ACHPX)) r->AddCHPX()->Merge(ACHPX);
    Edited();
    return;
  }
  const int32_t a = BoundaryIndex(ACharPos1);
  // Subtracting 1 turns the boundary behind the range into its last run. For a single run "abcdef"
  // and positions 3 to 5, the first split gives a = 1, the second gives boundary 2 and so b = 1:
  // just "cd" is formatted.
  const int32_t b = BoundaryIndex(ACharPos2) - 1;
  for (int32_t i = a; i <= b && i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    if (AUncond) {
      r->SetCHPX(HasProps(ACHPX) ? ACHPX : nullptr);
    } else if (HasProps(ACHPX)) {
      r->AddCHPX()->Merge(ACHPX);
      r->DeleteCHPXIfEmpty();
    }
  }
  // Only the replacing form offers the runs for joining afterwards; the merging form leaves the
  // splits at the range's ends in place.
  if (AUncond && a <= b && b < Count()) Runs()->Combine(GetItems(a), GetItems(b));
  Edited();
}

void TZEQLogPara::FormatRange(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2) {
  FormatRuns(ACHPX, ACharPos1, ACharPos2, false);
}

void TZEQLogPara::FormatRangeUncond(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2) {
  // Returns early on an empty list, so this cannot be used to strip formatting from a range.
  if (Count() == 0 || !HasProps(ACHPX)) return;
  FormatRuns(ACHPX, ACharPos1, ACharPos2, true);
}

bool TZEQLogPara::FormatWord(const TZEQCHPX* ACHPX, int32_t ACharPos) {
  int32_t p1 = 0, p2 = 0;
  TZEQCharRun* r1 = nullptr;
  TZEQCharRun* r2 = nullptr;
  if (!WordAtPos(ACharPos, p1, p2, r1, r2)) return false;
  // With the position strictly inside a run, a space or nothing before it means it stands in front
  // of a word rather than in one, and nothing is formatted. At the edges of the run this test is
  // not made.
  if (r1 && ACharPos > r1->StartPos() && ACharPos < r1->EndPos()) {
    const char16_t before = GetChar(ACharPos - 1);
    if (before == 0 || IsSpaceChar(before)) return false;
  }
  // One space behind the word is taken in if it belongs to the same run. In "ab cd" with the word
  // at 1 and p2 at 3, p2 becomes 4 and "ab " is formatted.
  if (r2 && p2 < r2->EndPos() && IsSpaceChar(r2->CPGetChar(p2))) ++p2;
  FormatRange(ACHPX, p1, p2);
  return true;
}

void TZEQLogPara::ApplyRevision(const TZEQRevisionData& ARevision) {
  Runs()->AddRevision(ARevision);
  Edited();
}

void TZEQLogPara::ApplyRevision(const TZEQRevisionData& ARevision, int32_t ACharPos1, int32_t ACharPos2) {
  // Cuts the range out at its ends and gives each run in it a separate clone, so no two runs share
  // one revision record.
  ACharPos2 = std::min(ACharPos2, EndOfParaPos());
  if (Count() == 0 || ACharPos2 <= ACharPos1) return;
  const int32_t a = BoundaryIndex(ACharPos1);
  const int32_t b = BoundaryIndex(ACharPos2) - 1;
  for (int32_t i = a; i <= b && i < Count(); ++i) GetItems(i)->AddRevision(ARevision.Clone());
  if (a <= b && b < Count()) Runs()->Combine(GetItems(a), GetItems(b));
  Edited();
}

// ---- words, classes and search ---------------------------------------------------------

TZEQCharType TZEQLogPara::CharTypeAtPos(int32_t CP) const {
  // Valid positions run from 1 to just before EndOfParaPos(). Whitespace is tested first, so a
  // blank is reported as whitespace even if it also counts as a word separator; a hyphen is
  // punctuation here.
  if (CP < 1 || CP >= EndOfParaPos() || !Runs()->FindAbsolute(CP, true)) return actInvalid;
  const char16_t c = GetChar(CP);
  if (IsWhitespaceChar(c)) return actWhitespace;
  return zeq::IsWordSeparator(c) || c == u'-' ? actPunctuation : actNotPunctuation;
}

namespace {
// A looser test than CharTypeAtPos: a character can match several types, a hyphen being both
// actBreak and actPunctuation, and a type not listed accepts any character.
bool OfType(TZEQCharType AType, char16_t C) {
  switch (AType) {
    case actWhitespace: return IsWhitespaceChar(C);
    case actNotWhitespace: return !IsWhitespaceChar(C);
    case actBreak: return C == u'-';
    case actPunctuation: return zeq::IsWordSeparator(C) || C == u'-';
    case actNotPunctuation: return !(zeq::IsWordSeparator(C) || C == u'-');
    default: return true;
  }
}
}  // namespace

bool TZEQLogPara::FindLastCharOfCharType(TZEQCharType ACharType, int32_t& ACharPos) const {
  // From a matching character the search goes right to the last one of its stretch, otherwise left
  // to the nearest match. In "ab  cd" with actNotWhitespace, 1 gives 2, 4 also gives 2 and 5 gives
  // 6. The walk left stops at 1 even without a match, so true says that the position is positive,
  // not that a match was found.
  const int32_t eop = EndOfParaPos();
  if (!Runs()->FindAbsolute(ACharPos, false)) return ACharPos > 0;
  int32_t p = std::clamp(ACharPos, 1, std::max(1, eop - 1));
  if (CharTypeAtPos(p) != actInvalid && OfType(ACharType, GetChar(p))) {
    while (p + 1 < eop && OfType(ACharType, GetChar(p + 1))) ++p;
  } else {
    while (p > 1 && !(CharTypeAtPos(p) != actInvalid && OfType(ACharType, GetChar(p)))) --p;
  }
  ACharPos = p;
  return ACharPos > 0;
}

bool TZEQLogPara::FindFirstCharOfCharType(TZEQCharType ACharType, int32_t& ACharPos) const {
  // The mirror of FindLastCharOfCharType: from a match it goes left to the start of the stretch,
  // otherwise right to the next match. In "ab  cd" with actNotWhitespace, 6 gives 5 and 3 gives 5.
  // Without a match ACharPos becomes the end position and the answer is false.
  const int32_t eop = EndOfParaPos();
  if (!Runs()->FindAbsolute(ACharPos, false)) return false;
  int32_t p = std::max(ACharPos, 1);
  auto is = [&](int32_t P) { return P >= 1 && P < eop && OfType(ACharType, GetChar(P)); };
  if (is(p)) {
    while (p > 1 && is(p - 1)) --p;
  } else {
    while (p < eop && !is(p)) ++p;
    if (p >= eop) {
      ACharPos = eop;
      return false;
    }
  }
  ACharPos = p;
  return is(p);
}

bool TZEQLogPara::FindNextWord(int32_t& CP) const {
  // Skips the rest of the word and then the blanks, ending on the next word or at the paragraph's
  // end: in "ab  cd", 1 gives 5 and 5 gives 7. It reads characters by paragraph position, so a
  // word spread over several runs counts as one. An atom is a step of its own, and fails if no run
  // follows.
  const int32_t eop = EndOfParaPos();
  TZEQCharRun* r = Runs()->FindAbsolute(CP, true);
  if (!r || CP < 1 || CP >= eop) return false;
  if (r->IsAtom()) {
    if (!r->Next()) return false;
    ++CP;
    return true;
  }
  int32_t p = CP;
  while (p < eop && !IsWhitespaceChar(GetChar(p))) ++p;
  while (p < eop && IsWhitespaceChar(GetChar(p))) ++p;
  CP = p;
  return true;
}

bool TZEQLogPara::FindPrevWord(int32_t& CP) const {
  // Starts one character to the left, skips blanks and then goes to the front of the word: in "ab
  // cd", 5 gives 1 and 6 gives 5. The step over an atom applies only before the paragraph's end;
  // from the end itself the ordinary search is used.
  TZEQCharRun* r = Runs()->FindAbsolute(CP, true);
  if (!r || CP <= 1) return false;
  if (r->IsAtom() && CP < EndOfParaPos()) {
    if (!r->Prev()) return false;
    --CP;
    return true;
  }
  int32_t p = CP - 1;
  while (p > 1 && IsWhitespaceChar(GetChar(p))) --p;
  while (p > 1 && !IsWhitespaceChar(GetChar(p - 1))) --p;
  CP = p;
  return true;
}

bool TZEQLogPara::WordAtPos(int32_t CP, int32_t& P1, int32_t& P2) const {
  TZEQCharRun* r1 = nullptr;
  TZEQCharRun* r2 = nullptr;
  return WordAtPos(CP, P1, P2, r1, r2);
}

bool TZEQLogPara::WordAtPos(int32_t CP, int32_t& P1, int32_t& P2, TZEQCharRun*& ACR1, TZEQCharRun*& ACR2) const {
  // Both positions are set to CP even when the call fails, while the run pointers are written only
  // once a run has been found. Callers should therefore initialise the pointers, as the shorter
  // overload and FormatWord do.
  P1 = CP;
  P2 = CP;
  TZEQCharRun* r = Runs()->FindAbsolute(CP, true);
  if (!r || CP >= EndOfParaPos()) return false;
  ACR1 = Runs()->FindBeginningOfWord(P1, r);
  ACR2 = Runs()->FindEndOfWord(P2, r);
  return ACR1 && ACR2;
}

void TZEQLogPara::BeginFindText(std::u16string_view AText, int32_t ACharPos, uint8_t AOptions) {
  // A new search replaces one still open. The search data hangs on this paragraph, and Edited
  // reaches it there.
  std::unique_ptr<ZEQLogParaFindData>& find = Extra().FindData;
  find = std::make_unique<ZEQLogParaFindData>(this);
  find->BeginFind(AText, ACharPos, AOptions);
}

bool TZEQLogPara::FindTextNext(int32_t& ACharPos) {
  // Without a BeginFindText, or after EndFindText, the position is set to 0 and the answer is
  // false.
  if (!FExtra || !FExtra->FindData) {
    ACharPos = 0;
    return false;
  }
  return FExtra->FindData->FindNext(ACharPos);
}

void TZEQLogPara::EndFindText() {
  if (FExtra) FExtra->FindData.reset();
}

// ---- fields and marks -----------------------------------------------------------------

TZEQCharRunSimpleField* TZEQLogPara::InsertField(const TZEQCHPX* ACHPX, int32_t ACP, std::u16string_view AText,
                                                 std::u16string_view AInstr) {
  // The instruction is held by the field object and AText is the run's own text. The text is set
  // before the run is placed, so the paragraph is reported as edited with its final content.
  auto field = std::make_shared<TZEQSimpleField>(AInstr, asftMergeField);
  auto run = std::make_unique<TZEQCharRunSimpleField>(Runs(), ACHPX, std::move(field), true);
  run->SetRawText(AText);
  auto* r = static_cast<TZEQCharRunSimpleField*>(PlaceRun(std::move(run), ACP, true));
  return r;
}

TZEQCharRunSimpleField* TZEQLogPara::AppendField(const TZEQCHPX* ACHPX, std::u16string_view AText,
                                                 std::u16string_view AInstr) {
  return InsertField(ACHPX, MaxPos, AText, AInstr);
}

TZEQCharRun* TZEQLogPara::AppendComplexField(std::u16string_view AText, std::u16string_view ACode) {
  TZEQCharRun* r = Runs()->AddComplexField(AText, ACode);
  Edited();
  return r;
}

TZEQCharRun* TZEQLogPara::BeginTOC(std::u16string_view AText, std::u16string_view ACode) {
  TZEQCharRun* r = Runs()->BeginTOC(AText, ACode);
  Edited();
  return r;
}

TZEQCharRun* TZEQLogPara::EndTOC() {
  TZEQCharRun* r = Runs()->EndTOC();
  Edited();
  return r;
}

bool TZEQLogPara::BookmarkNameTaken(std::u16string_view AName) const {
  // Also reports the duplicate to the error manager, if there is one, so this is more than a
  // query. The InsertBookmark overloads ask before they touch the runs, and a refused name leaves
  // the paragraph as it was. Without a registry no name is taken.
  TZEQBookmarks* marks = RootData()->Bookmarks();
  if (!marks || !marks->Find(AName)) return false;
  if (TZEQErrorManager* errors = RootData()->Errors()) errors->Error(AName, DuplicateBookmarkError);
  return true;
}

namespace {
// A new bookmark over an empty selection; entered in the document's
// registry when it has one.
std::unique_ptr<TZEQBookmark> NewBookmark(TZEQRootData* ARoot, std::u16string_view AName,
                                          TZEQFieldSelectionImpl*& ASel) {
  // The selection goes to the bookmark, and ASel is a borrowed pointer through which the caller
  // enters the first and last run once those exist. The bookmark itself is returned to the caller,
  // who passes it on to its start mark.
  auto sel = std::make_unique<TZEQFieldSelectionImpl>();
  ASel = sel.get();
  if (TZEQBookmarks* marks = ARoot->Bookmarks()) return marks->Add(AName, std::move(sel));
  auto b = std::make_unique<TZEQBookmark>(std::move(sel));
  b->Name = AName;
  return b;
}
}  // namespace

TZEQBookmark* TZEQLogPara::InsertBookmark(int32_t ACharPos, std::u16string_view AName) {
  if (BookmarkNameTaken(AName)) return nullptr;
  TZEQFieldSelectionImpl* sel = nullptr;
  // The mark takes over the bookmark, so the plain pointer must be fetched before the move. First
  // and last run are the same mark until EndBookmark supplies another end.
  std::unique_ptr<TZEQBookmark> owned = NewBookmark(RootData(), AName, sel);
  TZEQBookmark* b = owned.get();
  auto mark = std::make_unique<TZEQCharRunLinked>(Runs(), nullptr, std::move(owned), acrltBookmark);
  TZEQCharRun* r = Runs()->Insert(BoundaryIndex(ACharPos), std::move(mark));
  DoInheritCHPX(r);
  sel->SetFirstRun(r);
  sel->SetLastRun(r);
  Edited();
  return b;
}

namespace {
// The start mark that holds AMarkup, searched from APara backwards through the flow.
TZEQCharRunLinked* StartMarkOf(const TZEQLogPara* APara, const TZEQMarkup* AMarkup) {
  // The markup's selection already knows its first run, and that is the start mark if it is a
  // linked run. Otherwise null comes back, and EndBookmark and EndComment then do nothing.
  if (auto* sel = dynamic_cast<TZEQFieldSelectionImpl*>(AMarkup->Selection()))
    if (sel->FirstRun() && sel->FirstRun()->Type_() == acrtLinked) return static_cast<TZEQCharRunLinked*>(sel->FirstRun());
  (void)APara;
  return nullptr;
}
}  // namespace

void TZEQLogPara::EndBookmark(TZEQBookmark* ABookmark) { EndBookmark(ABookmark, 0); }

void TZEQLogPara::EndBookmark(TZEQBookmark* ABookmark, int32_t ACharPos) {
  if (!ABookmark) return;
  // The end mark goes into the runs of this paragraph, while the start mark may stand in an
  // earlier one; that is how a bookmark spans paragraphs.
  TZEQCharRunLinked* start = StartMarkOf(this, ABookmark);
  if (!start) return;
  // 0: appended after the last run, taking its properties when it has none.
  TZEQCharRunLinked* end =
      ACharPos == 0 ? start->AddNext(nullptr, *Runs()) : start->InsertNext(*Runs(), BoundaryIndex(ACharPos));
  DoInheritCHPX(end);
  if (auto* sel = dynamic_cast<TZEQFieldSelectionImpl*>(ABookmark->Selection())) sel->SetLastRun(end);
  Edited();
}

TZEQBookmark* TZEQLogPara::InsertBookmark(int32_t ACharPos, std::u16string_view AName, std::u16string_view AText) {
  if (BookmarkNameTaken(AName)) return nullptr;
  TZEQFieldSelectionImpl* sel = nullptr;
  std::unique_ptr<TZEQBookmark> owned = NewBookmark(RootData(), AName, sel);
  TZEQBookmark* b = owned.get();
  // Start mark, text and end mark take the indexes at, at + 1 and at + 2. The boundary is looked
  // up just once, and joining comes after the selection is set, because it may renumber the runs.
  const int32_t at = BoundaryIndex(ACharPos);
  auto* start = static_cast<TZEQCharRunLinked*>(Runs()->Insert(
      at, std::make_unique<TZEQCharRunLinked>(Runs(), nullptr, std::move(owned), acrltBookmark)));
  DoInheritCHPX(start);
  TZEQCharRun* text = Runs()->Insert(at + 1);
  text->SetRawText(AText);
  DoInheritCHPX(text);
  TZEQCharRunLinked* end = start->InsertNext(*Runs(), at + 2);
  DoInheritCHPX(end);
  sel->SetFirstRun(start);
  sel->SetLastRun(end);
  Runs()->Combine2();
  Edited();
  return b;
}

TZEQBookmark* TZEQLogPara::InsertBookmark(int32_t ACharPos1, int32_t ACharPos2, std::u16string_view AName) {
  // A start at or past the paragraph's end is refused without an error report, unlike a name
  // already in use.
  if (ACharPos1 >= EndOfParaPos()) return nullptr;
  if (BookmarkNameTaken(AName)) return nullptr;
  // A reversed range becomes an empty one at ACharPos1. The end mark's index is then held to at
  // least startAt + 1, so it cannot come before the start mark.
  ACharPos2 = std::max(ACharPos1, ACharPos2);
  TZEQFieldSelectionImpl* sel = nullptr;
  std::unique_ptr<TZEQBookmark> owned = NewBookmark(RootData(), AName, sel);
  TZEQBookmark* b = owned.get();
  const int32_t startAt = BoundaryIndex(ACharPos1);
  auto* start = static_cast<TZEQCharRunLinked*>(Runs()->Insert(
      startAt, std::make_unique<TZEQCharRunLinked>(Runs(), nullptr, std::move(owned), acrltBookmark)));
  DoInheritCHPX(start);
  // The start mark has no length: the end's boundary lies after it.
  TZEQCharRunLinked* end = start->InsertNext(*Runs(), std::max(BoundaryIndex(ACharPos2), startAt + 1));
  sel->SetFirstRun(start);
  sel->SetLastRun(end);
  Runs()->Combine2();
  Edited();
  return b;
}

namespace {
// CR, LF and CR LF each end one line. The last piece is added in every case: "a\r\nb" gives "a"
// and "b", "a\n" gives "a" and an empty line, and empty text gives one empty line.
std::vector<std::u16string> SplitLines(std::u16string_view AText) {
  std::vector<std::u16string> lines;
  std::u16string cur;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}
}  // namespace

// The mark appended at the end owns the comment, and the comment owns the selection. Both ends of
// the selection are this mark until EndComment moves the last one.
TZEQComment* TZEQLogPara::AppendComment(const TZEQCHPX* ACHPX, std::u16string_view AAuthor, std::u16string_view AText) {
  auto sel = std::make_unique<TZEQFieldSelectionImpl>();
  TZEQFieldSelectionImpl* s = sel.get();
  auto owned = std::make_unique<TZEQComment>(std::move(sel));
  TZEQComment* c = owned.get();
  c->Author = AAuthor;
  c->Text = SplitLines(AText);
  TZEQCharRun* r = Runs()->Add(std::make_unique<TZEQCharRunLinked>(Runs(), ACHPX, std::move(owned),
                                                                      acrltComment));
  DoInheritCHPX(r);
  s->SetFirstRun(r);
  s->SetLastRun(r);
  Edited();
  return c;
}

TZEQComment* TZEQLogPara::AppendComment(const TZEQCHPX* ACHPX, std::u16string_view AAuthor,
                                        const std::vector<std::u16string>& AStrings) {
  // The strings are joined and split again by the other overload, so a string that itself holds a
  // line break becomes several lines, and an empty vector gives one empty line.
  std::u16string text;
  for (size_t i = 0; i < AStrings.size(); ++i) {
    if (i) text += u"\r\n";
    text += AStrings[i];
  }
  return AppendComment(ACHPX, AAuthor, text);
}

void TZEQLogPara::EndComment(TZEQComment* AComment) {
  if (!AComment) return;
  TZEQCharRunLinked* start = StartMarkOf(this, AComment);
  if (!start) return;
  // The end mark is appended to the paragraph this is called on, which may come after the one
  // where the comment began.
  TZEQCharRunLinked* end = start->AddNext(nullptr, *Runs());
  DoInheritCHPX(end);
  if (auto* sel = dynamic_cast<TZEQFieldSelectionImpl*>(AComment->Selection())) sel->SetLastRun(end);
  Edited();
}

// ---- form fields ----------------------------------------------------------------------

TZEQComplexField* TZEQLogPara::FormFieldAppend(const TZEQCHPX* ACHPX, std::unique_ptr<TZEQComplexField> AField,
                                               std::u16string_view AResult, bool AInherit) {
  // Builds the field at the end of the paragraph as start mark, second mark, result text and end
  // mark; the order of the calls is the order of the runs. The selection reaches from the second
  // mark to the end mark and so encloses the result.
  auto sel = std::make_unique<TZEQFieldSelectionImpl>();
  TZEQFieldSelectionImpl* s = sel.get();
  AField->SetSelection(std::move(sel));
  TZEQComplexField* f = AField.get();
  auto* start = Runs()->AddLinked(ACHPX, std::move(AField));
  if (AInherit) DoInheritCHPX(start);
  TZEQCharRunLinked* second = start->AddNext(nullptr, *Runs());
  if (AInherit) DoInheritCHPX(second);
  AppendPlainText(AResult);
  TZEQCharRunLinked* end = start->AddNext(nullptr, *Runs());
  if (AInherit) DoInheritCHPX(end);
  s->SetFirstRun(second);
  s->SetLastRun(end);
  Edited();
  return f;
}

TZEQComplexField* TZEQLogPara::FormFieldInsert(int32_t ACP, std::unique_ptr<TZEQComplexField> AField,
                                               std::u16string_view AResult) {
  // The position is checked before AField gives up anything, so a refusal leaves the runs alone.
  if (!Runs()->FindAbsolute(ACP, false)) return nullptr;  // the field goes with AField
  auto sel = std::make_unique<TZEQFieldSelectionImpl>();
  TZEQFieldSelectionImpl* s = sel.get();
  AField->SetSelection(std::move(sel));
  TZEQComplexField* f = AField.get();
  // The four runs take at to at + 3, and nothing may be joined or split between these inserts or
  // the fixed offsets would point at other runs. The result text takes the second mark's
  // formatting, which has been inherited by then.
  const int32_t at = BoundaryIndex(ACP);
  auto* start = static_cast<TZEQCharRunLinked*>(
      Runs()->Insert(at, std::make_unique<TZEQCharRunLinked>(Runs(), nullptr, std::move(AField))));
  DoInheritCHPX(start);
  TZEQCharRunLinked* second = start->InsertNext(*Runs(), at + 1);
  DoInheritCHPX(second);
  TZEQCharRun* text = Runs()->Insert(at + 2, second->CHPX());
  text->SetRawText(AResult);
  TZEQCharRunLinked* end = start->InsertNext(*Runs(), at + 3);
  DoInheritCHPX(end);
  s->SetFirstRun(second);
  s->SetLastRun(end);
  Edited();
  return f;
}

namespace {
std::unique_ptr<TZEQComplexField> NewFormField(TZEQComplexFieldType AType, std::u16string_view AName) {
  auto f = std::make_unique<TZEQComplexField>();
  f->SetType_(AType);
  f->Name = AName;
  return f;
}
// A comma text: items apart by commas, blanks and control characters; a
// quoted item is taken whole, "" in it standing for a quote; a comma at the
// very end gives one more, empty item.
std::vector<std::u16string> SplitCommaText(std::u16string_view AText) {
  // An example: `a, "b,c" d,` gives "a", "b,c", "d" and an empty item for the last comma. In
  // "a,,b" the second comma is met where an item should begin and gives an empty one. A quote that
  // is not closed runs to the end of the text, and blank text gives no items.
  std::vector<std::u16string> items;
  auto blank = [](char16_t c) { return c <= u' '; };
  size_t i = 0;
  const size_t n = AText.size();
  while (i < n && blank(AText[i])) ++i;
  while (i < n) {
    std::u16string item;
    if (AText[i] == u'"') {
      for (++i; i < n; ++i) {
        if (AText[i] != u'"') {
          item += AText[i];
        } else if (i + 1 < n && AText[i + 1] == u'"') {
          item += u'"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      const size_t from = i;
      while (i < n && !blank(AText[i]) && AText[i] != u',') ++i;
      item.assign(AText.substr(from, i - from));
    }
    items.push_back(std::move(item));
    while (i < n && blank(AText[i])) ++i;
    if (i < n && AText[i] == u',') {
      if (i + 1 == n) items.emplace_back();
      for (++i; i < n && blank(AText[i]);) ++i;
    }
  }
  return items;
}

std::u16string ComboResult(const std::vector<std::u16string>& AValues, int32_t ADefault) {
  // The index counts from 0. The negative case is tested before the cast to size_t, and an index
  // outside the values shows the four spaces.
  if (ADefault < 0 || size_t(ADefault) >= AValues.size()) return FourSpaces;
  return AValues[size_t(ADefault)];
}
}  // namespace

TZEQComplexField* TZEQLogPara::AppendFormFieldText(const TZEQCHPX* ACHPX, std::u16string_view AName,
                                                   int32_t AMaxLength, std::u16string_view ADefault) {
  // With an empty default the field shows four spaces, while Default_ itself stays empty.
  auto f = NewFormField(acftFormText, AName);
  f->AsText().Default_ = ADefault;
  f->AsText().MaxLength = AMaxLength;
  return FormFieldAppend(ACHPX, std::move(f), ADefault.empty() ? std::u16string_view(FourSpaces) : ADefault, true);
}

TZEQComplexField* TZEQLogPara::AppendFormFieldComboBox(const TZEQCHPX* ACHPX, std::u16string_view AName,
                                                       const std::vector<std::u16string>& AValues, int32_t ADefault) {
  auto f = NewFormField(acftFormList, AName);
  f->AsComboBox().Values = AValues;
  // Default_ and Result are both indexes into Values and start out equal; the text placed in the
  // paragraph comes from ComboResult.
  f->AsComboBox().Default_ = ADefault;
  f->AsComboBox().Result = ADefault;
  return FormFieldAppend(ACHPX, std::move(f), ComboResult(AValues, ADefault), true);
}

TZEQComplexField* TZEQLogPara::AppendFormFieldComboBox(const TZEQCHPX* ACHPX, std::u16string_view AName,
                                                       std::u16string_view AValues, int32_t ADefault) {
  return AppendFormFieldComboBox(ACHPX, AName, SplitCommaText(AValues), ADefault);
}

TZEQComplexField* TZEQLogPara::AppendFormFieldCheckBox(const TZEQCHPX* ACHPX, std::u16string_view AName,
                                                       bool ADefault) {
  auto f = NewFormField(acftFormCheckBox, AName);
  f->AsCheckBox().Checked = ADefault;
  f->AsCheckBox().Default_ = ADefault;
  // Unlike the text and list fields, the marks of an appended check box do not inherit formatting.
  // The inserted one goes through FormFieldInsert, where they do.
  return FormFieldAppend(ACHPX, std::move(f), FourSpaces, false);
}

TZEQComplexField* TZEQLogPara::InsertFormFieldText(int32_t ACharPos, std::u16string_view AName,
                                                   std::u16string_view ADefault, int32_t AMaxLength) {
  auto f = NewFormField(acftFormText, AName);
  f->AsText().Default_ = ADefault;
  f->AsText().MaxLength = AMaxLength;
  return FormFieldInsert(ACharPos, std::move(f), ADefault.empty() ? std::u16string_view(FourSpaces) : ADefault);
}

TZEQComplexField* TZEQLogPara::InsertFormFieldComboBox(int32_t ACharPos, std::u16string_view AName, int32_t ADefault,
                                                       const std::vector<std::u16string>& AValues) {
  auto f = NewFormField(acftFormList, AName);
  f->AsComboBox().Values = AValues;
  f->AsComboBox().Default_ = ADefault;
  f->AsComboBox().Result = ADefault;
  return FormFieldInsert(ACharPos, std::move(f), ComboResult(AValues, ADefault));
}

TZEQComplexField* TZEQLogPara::InsertFormFieldComboBox(int32_t ACharPos, std::u16string_view AName, int32_t ADefault,
                                                       std::u16string_view AValues) {
  return InsertFormFieldComboBox(ACharPos, AName, ADefault, SplitCommaText(AValues));
}

TZEQComplexField* TZEQLogPara::InsertFormFieldCheckBox(int32_t ACharPos, std::u16string_view AName, bool ADefault) {
  auto f = NewFormField(acftFormCheckBox, AName);
  f->AsCheckBox().Checked = ADefault;
  f->AsCheckBox().Default_ = ADefault;
  return FormFieldInsert(ACharPos, std::move(f), FourSpaces);
}

// ---- hyperlinks -------------------------------------------------------------------------

void TZEQLogPara::HyperlinkStyleStep(TZEQCharRun& ARun) const {
  // Does nothing when the document has no character style of the name "Hyperlink"; the run then
  // stays a link with its present formatting.
  TZEQStyles* styles = RootData()->Styles();
  TZEQStyle* link = styles ? styles->FindOfType(u"Hyperlink", astCharRun) : nullptr;
  if (!link) return;
  TZEQCHPX* chpx = ARun.AddCHPX();
  // A run that names a style of its own keeps it and takes the link
  // style's properties over it.
  if (chpx->Style()) {
    if (TZEQCHPX* props = link->StyleCHPX()) chpx->Merge(props);
  } else {
    chpx->SetStyle(link);
  }
}

TZEQCharRunHyperlink* TZEQLogPara::InsertHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink,
                                                   std::u16string_view AText, int32_t ACharPos) {
  if (!AHyperlink) return nullptr;
  auto run = std::make_unique<TZEQCharRunHyperlink>(Runs(), ACHPX, AHyperlink);
  AHyperlink->Use();
  run->SetRawText(AText);
  // The run inherits its surroundings' formatting first and the link style comes after, so
  // HyperlinkStyleStep sees a style that was inherited and decides between merging and setting on
  // that basis.
  auto* r = static_cast<TZEQCharRunHyperlink*>(PlaceRun(std::move(run), ACharPos, true));
  HyperlinkStyleStep(*r);
  return r;
}

TZEQHyperlink* TZEQLogPara::InsertHyperlink(const TZEQCHPX* ACHPX, std::u16string_view AAddress,
                                            std::u16string_view AText, int32_t ACharPos) {
  TZEQHyperlinks* links = RootData()->Hyperlinks();
  if (!links) return nullptr;
  // An address already in the document's table shares its entry. A new entry is made as ahtURL
  // whatever the address looks like, whereas AppendHyperlink and MakeHyperlink choose the type by
  // LooksLikeURL.
  TZEQHyperlink* h = links->FindByAddress(AAddress);
  if (!h) h = links->Add(AAddress, ahtURL);
  InsertHyperlink(ACHPX, h, AText, ACharPos);
  return h;
}

TZEQCharRunHyperlink* TZEQLogPara::AppendHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink,
                                                   std::u16string_view AText) {
  // This overload gives the run no link style; the one that takes an address adds it afterwards.
  if (!AHyperlink) return nullptr;
  TZEQCharRunHyperlink* r = Runs()->AddHyperlink(ACHPX, AHyperlink);
  r->SetRawText(AText);
  DoInheritCHPX(r);
  Edited();
  return r;
}

TZEQHyperlink* TZEQLogPara::AppendHyperlink(const TZEQCHPX* ACHPX, std::u16string_view AAddress,
                                            std::u16string_view AText) {
  TZEQHyperlinks* links = RootData()->Hyperlinks();
  if (!links) return nullptr;
  TZEQHyperlink* h = links->Add(AAddress, LooksLikeURL(AAddress) ? ahtURL : ahtBookmark);
  if (TZEQCharRunHyperlink* r = AppendHyperlink(ACHPX, h, AText)) HyperlinkStyleStep(*r);
  return h;
}

TZEQHyperlink* TZEQLogPara::MakeHyperlink(std::u16string_view AAddress, int32_t ACharPos1, int32_t ACharPos2) {
  TZEQHyperlinks* links = RootData()->Hyperlinks();
  // All refusals come before links->Add, so a bad range leaves no entry in the table.
  if (!links || Count() == 0 || ACharPos2 <= ACharPos1 || ACharPos1 >= EndOfParaPos()) return nullptr;
  TZEQHyperlink* h = links->Add(AAddress, LooksLikeURL(AAddress) ? ahtURL : ahtBookmark);
  // The start boundary comes first, as its split would shift the end index. Here b is the first
  // run behind the range and the loop stops short of it.
  const int32_t a = BoundaryIndex(ACharPos1);
  const int32_t b = BoundaryIndex(ACharPos2);
  // Tabs, marks and pictures keep their kind; only text becomes link text.
  for (int32_t i = a; i < b && i < Count(); ++i)
    if (GetItems(i)->Type_() == acrtText && GetItems(i)->Len() > 0) HyperlinkStyleStep(*Runs()->MakeHyperlink(h, i));
  Runs()->UpdatePositions(0);
  Edited();
  return h;
}

// ---- graphics ---------------------------------------------------------------------------

TZEQGraphicObj* TZEQLogPara::InsertGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic, int32_t ACharPos,
                                           bool AFullWidth) {
  // The run takes over the graphic, so the pointer to return is fetched before the move. It stays
  // good as long as the run keeps the graphic.
  TZEQGraphicObj* g = AGraphic.get();
  auto run = std::make_unique<TZEQCharRunGraphic>(Runs(), std::move(AGraphic));
  run->FullWidth = AFullWidth;
  PlaceRun(std::move(run), ACharPos, true);
  return g;
}

TZEQGraphicPicture* TZEQLogPara::InsertPicture(TZEQPicture* APicture, int32_t ACharPos) {
  auto pict = std::make_unique<TZEQGraphicPicture>(APicture);
  TZEQGraphicPicture* p = pict.get();
  InsertGraphic(std::move(pict), ACharPos, false);
  return p;
}

namespace {
// The file extension the store reads a picture type by.
std::u16string_view PictureTypeExt(TZEQPictureType AType) {
  // The table is indexed with the enum value itself, so its order must follow the picture types
  // from aptBMP to aptRAW. A type outside that range gives an empty extension.
  static constexpr std::u16string_view kExts[] = {u"bmp", u"jpg", u"png", u"gif", u"emf",
                                                  u"wmf", u"pic", u"tif", u"raw"};
  return AType >= aptBMP && AType <= aptRAW ? kExts[AType] : std::u16string_view();
}

std::unique_ptr<TZEQGraphicHorizLine> NewHorizontalLine(TZEQGrObjHorizAlignmentType AAlign, double AHeight) {
  auto line = std::make_unique<TZEQGraphicHorizLine>();
  line->FStrokeWeight = AHeight;
  line->SetHeight(AHeight);
  line->SetWidth(150);
  line->FStrokeColor = 0;
  line->FAlign = AAlign;
  line->FIsFullWidth = true;
  return line;
}

// The document APara's flow belongs to (a header, note or text box is a document of
// its own); nil when it belongs to none.
TZEQLogDocument* FlowDocument(const TZEQLogPara& APara) {
  // The container at the root of the flow is asked for its iterator, and the cast gives null when
  // that is not a TZEQLogDocument.
  const TZEQLogParas* root = APara.Paras() ? APara.Paras()->RootParas() : nullptr;
  return root ? dynamic_cast<TZEQLogDocument*>(root->Iterator()) : nullptr;
}

// A text-box shape over the document's text-box shape type, its sub-document
// made first with one paragraph (so nothing is added when it cannot be made).
// Only a main editor holds text boxes: in a header, note or box this raises.
std::unique_ptr<TZEQGraphicShape> NewTextBoxShape(TZEQLogPara& APara) {
  TZEQLogDocument* doc = FlowDocument(APara);
  // Raised before a shape or run exists, so the paragraph is unchanged when the exception leaves
  // InsertTextBox or AddTextBox.
  if (!doc) throw zeq::Exception("Document can not have sub docs");
  TZEQShapeTypes* types = APara.RootData()->ShapeTypes();
  auto shape = std::make_unique<TZEQGraphicShape>(types ? types->AddIfNotHasTextBox() : nullptr);
  TZEQLogDocEditor* sub = doc->CreateTextBoxDoc(&APara, shape->AddTextBox(), nullptr);
  if (sub->Paras()->Count() == 0) sub->Paras()->AppendPara();
  return shape;
}
}  // namespace

TZEQGraphicPicture* TZEQLogPara::InsertPicture(TZEQStream& AStream, TZEQPictureType APictType, int32_t ACharPos) {
  // Null comes back when the document has no picture store or the store yields no picture, and no
  // run is placed then. With aptUnknown the store gets no extension to go by.
  TZEQPictures* store = RootData()->Pictures();
  if (!store) return nullptr;
  TZEQPicture* picture = APictType == aptUnknown ? store->AddPicture(AStream)
                                                 : store->AddPicture(AStream, PictureTypeExt(APictType));
  return picture ? InsertPicture(picture, ACharPos) : nullptr;
}

TZEQGraphicPicture* TZEQLogPara::InsertPicture(const std::u16string& AFileName, int32_t ACharPos) {
  TZEQPictures* store = RootData()->Pictures();
  TZEQPicture* picture = store ? store->AddPicture(AFileName) : nullptr;
  return picture ? InsertPicture(picture, ACharPos) : nullptr;
}

TZEQGraphicObj* TZEQLogPara::InsertHorizontalLine(int32_t ACharPos, TZEQGrObjHorizAlignmentType AAlign,
                                                  double AHeight) {
  return InsertGraphic(NewHorizontalLine(AAlign, AHeight), ACharPos, true);
}

TZEQCharRunGraphic* TZEQLogPara::_AppendHorizontalLine(TZEQGrObjHorizAlignmentType AAlign, double AHeight) {
  // Returns the run so that a caller can go on to change it; AppendHorizontalLine hands out just
  // the graphic in it.
  TZEQCharRunGraphic* r = Runs()->AddGraphic(NewHorizontalLine(AAlign, AHeight));
  r->FullWidth = true;
  DoInheritCHPX(r);
  Edited();
  return r;
}

TZEQGraphicObj* TZEQLogPara::AppendHorizontalLine(TZEQGrObjHorizAlignmentType AAlign, double AHeight) {
  return _AppendHorizontalLine(AAlign, AHeight)->Graphic();
}

TZEQGraphicShape* TZEQLogPara::InsertTextBox(int32_t ACharPos) {
  return static_cast<TZEQGraphicShape*>(InsertGraphic(NewTextBoxShape(*this), ACharPos, false));
}

TZEQGraphicPicture* TZEQLogPara::AddPicture(TZEQPicture* APicture, bool ALeft) {
  if (!APicture) return nullptr;
  // The picture goes to AddGraphic with text wrapped on the side ALeft chooses, and not into a run
  // at a character position as InsertPicture does.
  auto picture = std::make_unique<TZEQGraphicPicture>(APicture);
  picture->FWrap = ALeft ? agow_ParaLeft : agow_ParaRight;
  return static_cast<TZEQGraphicPicture*>(AddGraphic(std::move(picture)));
}

TZEQGraphicPicture* TZEQLogPara::AddPicture(const std::u16string& AFileName, bool ALeft) {
  TZEQPictures* store = RootData()->Pictures();
  return store ? AddPicture(store->AddPicture(AFileName), ALeft) : nullptr;
}

TZEQGraphicPicture* TZEQLogPara::AddPicture(const std::u16string& AFileName) {
  TZEQGraphicPicture* picture = AddPicture(AFileName, true);
  // The shared overload sets a left wrap first, which is then replaced by placement in front of
  // the text.
  if (picture) picture->FWrap = agowInFront;
  return picture;
}

TZEQGraphicShape* TZEQLogPara::AddTextBox() {
  return static_cast<TZEQGraphicShape*>(AddGraphic(NewTextBoxShape(*this)));
}

std::unique_ptr<TZEQGraphicObj> TZEQLogPara::SnatchGraphic(TZEQGraphicObj* AGraphic) {
  TZEQGraphicObjList* graphics = Graphics();
  // The list gives up the graphic first and only then does the returned pointer own it, so there
  // is one owner at any time. A graphic that is not in this paragraph's list gives null. A list
  // left empty is dropped.
  if (!AGraphic || !graphics || !graphics->Snatch(AGraphic)) return nullptr;
  if (graphics->Count() == 0) FExtra->Graphics.reset();
  return std::unique_ptr<TZEQGraphicObj>(AGraphic);
}

const TZEQTabStop& TZEQLogPara::MapTab(double& APixelPos, bool AIsFirstTabAndFirstRow, double AWidth) {
  // Finds the tab stop for text that already reaches AWidth and returns its pixel position in
  // APixelPos. The tolerance lets text that ends exactly on a stop move on to the next one despite
  // rounding.
  static constexpr double kTolerance = 0.0001;
  TZEQRootData* root = RootData();
  TZEQDOP* dop = root ? root->DOP : nullptr;
  static const TZEQTabStop kNoDefault;
  const TZEQTabStop& defTab = dop ? dop->DefTab() : kNoDefault;
  // Turns points into pixels: at 96 pixels per inch the factor is 96 / 72, so an indent of 36
  // points becomes 48 pixels.
  const double factor = root ? root->PPIX / 72.0 : 0;
  TZEQPAPX* papx = PAPX();
  const double left = papx->StyledIndentLeft();
  // In a paragraph with a hanging indent and no stops of its own, the first tab leads to the left
  // indent. Here the incoming APixelPos is added to, while below it is reset to 0. The returned
  // stop is a single object shared by the whole list, so the next such call overwrites it.
  if (AIsFirstTabAndFirstRow && (!papx->TabStops() || papx->TabStops()->Count() == 0) &&
      papx->StyledIndentHanging() != 0 && left != 0 && Paras()) {
    TZEQTabStop& temp = Paras()->TempTab();
    temp.Position = left;
    APixelPos = factor * left + APixelPos;
    return temp;
  }
  APixelPos = 0;
  // Guarantees that the stops read below exist, if only as an empty list. The style's own stops
  // are used just when the paragraph has none.
  if (!papx->TabStops()) AddTabStops();
  const TZEQTabStops* stops = papx->TabStops();
  if (stops->Count() == 0)
    if (const zeq::IPropStyle* style = papx->Style())
      if (const TZEQPAPX* own = style->StylePAPX(); own && own->TabStops() && own->TabStops()->Count() > 0)
        stops = own->TabStops();
  const TZEQTabStop* stop = &defTab;
  // Stops are measured from the left indent, and the first one past AWidth ends the loop. With
  // stops at 72 and 144 points, no indent and a factor of 4/3, a width of 100 passes over 96 and
  // ends at 192. If none lies beyond, APixelPos holds the last stop.
  for (int32_t i = 0; i < stops->Count() && APixelPos <= AWidth + kTolerance; ++i) {
    stop = stops->GetItems(i);
    APixelPos = factor * (stop->Position - left);
  }
  const double step = factor * (dop ? dop->TabWidth() : 0);
  // Default stops are counted from the last explicit stop, not from the margin: with that stop at
  // 60, a step of 48 and a width of 100, floor(40 / 48) + 1 is 1 and the result is 108. The tests
  // for a positive step and a finite width keep the division and floor meaningful.
  if (APixelPos <= AWidth + kTolerance && step > 0 && std::isfinite(AWidth)) {
    // The default stops, counted at once: the first past AWidth.
    APixelPos += (std::floor((AWidth + kTolerance - APixelPos) / step) + 1) * step;
    stop = &defTab;
  }
  return *stop;
}

// ---- numbering --------------------------------------------------------------------------

void TZEQLogPara::SetListParagraphStyle(bool AOn) {
  TZEQStyles* styles = RootData()->Styles();
  TZEQStyle* lp = styles ? styles->FindOfType(u"ListParagraph", astPara) : nullptr;
  // Switching off clears the style only if it is ListParagraph, so a style given to the paragraph
  // in some other way survives the end of the list.
  if (AOn) {
    if (lp) PAPX()->SetStyle(lp);
  } else if (lp && PAPX()->Style() == static_cast<zeq::IPropStyle*>(lp)) {
    PAPX()->SetStyle(nullptr);
  }
}

void TZEQLogPara::BeginBullet() {
  TZEQNumberings* nums = RootData()->Numberings();
  // A paragraph that already has numbering keeps its object, and just the bullet text is set anew
  // below. The list's automatic numbering is switched on only if none is active.
  if (!PAPX()->Numbering() && nums) {
    if (TZEQNumbering* n = nums->AddNewBullet(u"\uF06C")) PAPX()->SetNumbering(n);
    if (FParas->AutoNumbering == anstNone) FParas->AutoNumbering = anstBullet;
  }
  auto* n = dynamic_cast<TZEQNumbering*>(PAPX()->Numbering());
  if (!n) return;
  // The text is written to the numbering object and not to the paragraph, so it applies wherever
  // that object is used. With ablsNone it becomes empty but the numbering remains.
  switch (FParas->BulletStyle) {
    case ablsDefault: case ablsDisc: n->Text = u"\uF06C"; break;
    case ablsCircle: n->Text = u"\uF0A1"; break;
    case ablsSquare: n->Text = u"\uF070"; break;
    case ablsCheck: n->Text = u"\uF0FC"; break;
    case ablsRight: n->Text = u"\uF0D8"; break;
    case ablsNone: n->Text.clear(); break;
  }
  FireDirty();
}

void TZEQLogPara::BeginNumbering(TZEQNumberingStyleType AListStyle) {
  TZEQNumberings* nums = RootData()->Numberings();
  // A paragraph that is already numbered is left alone; the existing numbering has to be removed
  // before another kind can begin.
  if (PAPX()->Numbering() || !nums) return;
  if (TZEQNumbering* n = nums->AddNewNumbering(AListStyle)) PAPX()->SetNumbering(n);
  SetListParagraphStyle(true);
  if (FParas->AutoNumbering == anstNone) FParas->AutoNumbering = anstDecimal;
  FireDirty();
}

void TZEQLogPara::BeginMultilevel(TZEQMultilevelListStyle AListStyle) {
  TZEQNumberings* nums = RootData()->Numberings();
  // The same rule as in BeginNumbering, but AutoNumbering is not touched here.
  if (PAPX()->Numbering() || !nums) return;
  if (TZEQNumbering* n = nums->AddNewMultilevel(AListStyle)) PAPX()->SetNumbering(n);
  SetListParagraphStyle(true);
  FireDirty();
}

void TZEQLogPara::MakeNumbering(zeq::IPropNumbering* ANumbering) {
  // Replaces whatever numbering the paragraph has, without the test that the Begin methods make.
  PAPX()->SetNumbering(ANumbering);
  SetListParagraphStyle(true);
  FireDirty();
}

void TZEQLogPara::ChangeMultilevelLevel(int32_t ALevel) {
  auto* n = dynamic_cast<TZEQNumbering*>(PAPX()->Numbering());
  // The levels are separate numbering objects in one list, so changing level means pointing the
  // paragraph at another entry. Levels count from 0 and must be within both the general limit and
  // this list; anything else leaves the paragraph unchanged.
  if (!n || !n->NumList() || ALevel < 0 || ALevel > ZEQMaxListLevel || ALevel >= n->NumList()->Count()) return;
  PAPX()->SetNumbering(n->NumList()->GetItems(ALevel));
  FireDirty();
}

void TZEQLogPara::EndBulletNumbering() {
  PAPX()->SetNumbering(nullptr);
  // Besides this paragraph, the automatic numbering of the whole list is switched off.
  // RemoveBulletNumbering leaves that setting alone.
  FParas->AutoNumbering = anstNone;
  SetListParagraphStyle(false);
}

void TZEQLogPara::RemoveBulletNumbering() {
  PAPX()->SetNumbering(nullptr);
  SetListParagraphStyle(false);
  FireDirty();
}

namespace {
// Holds no data and passes calls on to the paragraph it is given, so one instance serves all
// paragraphs.
class TParaNumbering final : public zeq::ILogParaNumbering {
 public:
  void BeginBullet(TZEQLogPara& APara, TZEQBulletListStyle /*AStyle*/) override { APara.BeginBullet(); }
  // A multilevel list whose first level takes ANumberStyle (a numbered style).
  void BeginMultilevel(TZEQLogPara& APara, TZEQMultilevelListStyle AStyle,
                       TZEQNumberingStyleType ANumberStyle) override {
    // Has to be read before the call: BeginMultilevel leaves a numbered paragraph as it is, and
    // without this flag the style of its existing numbering would be overwritten. The comparison
    // with anstBullet relies on the numbered styles coming after it in the enum.
    const bool had = APara.PAPX()->Numbering() != nullptr;
    APara.BeginMultilevel(AStyle);
    if (had || ANumberStyle <= anstBullet) return;
    if (auto* n = dynamic_cast<TZEQNumbering*>(APara.PAPX()->Numbering())) n->Style = ANumberStyle;
  }
  zeq::IPropNumbering* LevelOf(zeq::IPropNumbering* ANumbering, int32_t ALevel) override {
    auto* n = dynamic_cast<TZEQNumbering*>(ANumbering);
    // When there is no such level, or the numbering belongs to no list, the caller gets back what
    // it passed in, which may be null.
    if (!n || !n->NumList() || ALevel < 0 || ALevel > ZEQMaxListLevel || ALevel >= n->NumList()->Count())
      return ANumbering;
    return n->NumList()->GetItems(ALevel);
  }
};
}  // namespace

zeq::ILogParaNumbering& zeq::ParaNumbering() {
  // Created at the first call and kept until the program ends, so the reference can be held.
  static TParaNumbering numbering;
  return numbering;
}
