/*
 * Models a paragraph's content as an ordered list of runs: pieces of text, atoms such as tabs and
 * pictures, and marks chained to other marks. The list owns its runs and numbers their characters
 * from 1; UpdatePositions recounts after a change, and notices go from run to list and on to a
 * handler or the paragraph. Copies are made in two steps, CreateSame for the right kind of run,
 * then Assign or CopyBaseInto for its content. Edits cut runs with Split, and CombineRange joins
 * equal neighbours again.
 */
#include "model/zeqcharrun.h"

#include <algorithm>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqreplacingfile.h"
#include "base/zeqloadbudget.h"
#include "model/zeqdocdata.h"
#include "model/zeqfields.h"
#include "model/zeqframework.h"
#include "model/zeqgraphics.h"
#include "model/zeqpap.h"
#include "model/zeqgraphictypes.h"
#include "model/zeqlogparas.h"
#include "model/zeqsep.h"
#include "base/zeqstream.h"
#include "model/zeqstyles.h"
#include "base/zequnicode.gen.h"

namespace {

// An atom stores one placeholder character, so that it takes up one position in the paragraph as a
// letter does. What it is follows from the run's type, not from this character.
constexpr char16_t TabChar = u'\t';
constexpr char16_t BreakChar = u'\0';
constexpr char16_t ObjectChar = u'\b';

// Copies AList over the document's master when it sets anything.
std::unique_ptr<TZEQCHPX> CopyCHPX(TZEQRootData* ARoot, const TZEQCHPX* AList) {
  // An empty list gives null too, so that a new run without settings carries no list of its own.
  if (!AList || AList->Count() == 0) return nullptr;
  auto chpx = std::make_unique<TZEQCHPX>(ARoot ? ARoot->MasterCHP() : nullptr);
  chpx->Assign(AList);
  return chpx;
}

bool HasProps(const TZEQCHPX* AList) { return AList && AList->Count() > 0; }

}  // namespace

namespace zeq {

// Tab, CR and LF are control characters, which the categories below do not cover, so such code
// points are answered first. Punctuation separates words but symbols do not: "a-b" is two words,
// "a+b" is one.
bool IsWordSeparator(char16_t C) {
  if (C == 0xAD || (C >= 0x09 && C <= 0x0D) || C == 0x20 || C == 0x85 || C == 0xA0) return true;
  // Half of a surrogate pair says nothing about the character, so it counts as part of the word.
  if (IsSurrogate(C)) return false;
  switch (GeneralCategory(C)) {
    case TUnicodeCategory::Pc: case TUnicodeCategory::Pd: case TUnicodeCategory::Ps: case TUnicodeCategory::Pe:
    case TUnicodeCategory::Pi: case TUnicodeCategory::Pf: case TUnicodeCategory::Po: case TUnicodeCategory::Zs:
    case TUnicodeCategory::Zl: case TUnicodeCategory::Zp:
      return true;
    default:
      return false;
  }
}

}  // namespace zeq

// ---- note registry entry ------------------------------------------------------------

TZEQFootnoteBaseItem::~TZEQFootnoteBaseItem() {
  // Run and note refer to each other, and either may die first. The run's link is cleared only if
  // it still leads here, as the run may have been given another note since.
  if (FCharRun && FCharRun->FFootnote == this) FCharRun->FFootnote = nullptr;
}

// ---- TZEQCharRun ---------------------------------------------------------------------

TZEQCharRun::TProps::~TProps() {
  // FWord is a tagged pointer. With the low bit clear it is the CHPX itself or null; with the bit
  // set it leads to a TBoth block that holds the CHPX and the revision. The tag has to decide
  // which type is deleted.
  if (TBoth* both = Both()) delete both;
  else delete reinterpret_cast<TZEQCHPX*>(FWord);
}

void TZEQCharRun::TProps::SetCHPX(std::unique_ptr<TZEQCHPX> AValue) {
  if (TBoth* both = Both()) {
    both->CHPX = std::move(AValue);
    return;
  }
  // The old list is held until the word has its new value and is freed on return, so the word does
  // not point to a dead list in between.
  std::unique_ptr<TZEQCHPX> old(reinterpret_cast<TZEQCHPX*>(FWord));
  FWord = reinterpret_cast<uintptr_t>(AValue.release());
}

void TZEQCharRun::TProps::SetRevision(std::unique_ptr<TZEQRevisionData> AValue) {
  if (TBoth* both = Both()) {
    if (AValue) {
      both->Revision = std::move(AValue);
      return;
    }
    // Back to the CHPX alone; the revision goes after the word is settled.
    std::unique_ptr<TBoth> gone(both);
    FWord = reinterpret_cast<uintptr_t>(both->CHPX.release());
    return;
  }
  // Without a block there is no revision to remove.
  if (!AValue) return;
  // The block is allocated before the word is touched, so a failed allocation leaves the run as it
  // was.
  auto block = std::make_unique<TBoth>();
  // The low bit can serve as the tag only if the address of a block is even.
  static_assert(alignof(TBoth) > 1);
  block->CHPX.reset(reinterpret_cast<TZEQCHPX*>(FWord));
  block->Revision = std::move(AValue);
  FWord = reinterpret_cast<uintptr_t>(block.release()) | 1;
}

// The parent's address and the flags share one word. The run knows its parent from here on but is
// not in the list yet; Put inserts it. It starts with the read-only flag, which has an effect once
// the document's protection is enforced.
TZEQCharRun::TZEQCharRun(TZEQCharRuns* AParent, const TZEQCHPX* AList)
    : FParentFlags(reinterpret_cast<uintptr_t>(AParent) | acrfReadOnly) {
  FProps.SetCHPX(CopyCHPX(RootData(), AList));
  MakeDirty();
}

TZEQCharRun::~TZEQCharRun() {
  // No notice goes out while the list itself is being destroyed. Otherwise the handler gets a run
  // whose derived part is already gone, so it may use the base part alone.
  if (Parent() && !Parent()->Destroying()) {
    Parent()->TellChange(this, acrcDeleted);
    MakeDirty();
  }
}

TZEQRootData* TZEQCharRun::RootData() const { return Parent() ? Parent()->RootData() : nullptr; }

// The stored text keeps its case; the transform is applied on reading, to upper case for AllCaps
// and to lower case for the other transform.
std::u16string TZEQCharRun::Text() const {
  const TZEQCHPX* chpx = CHPX();
  if (!chpx || !chpx->TextTransform()) return std::u16string(FText.view());
  return chpx->AllCaps() ? zeq::SimpleUpperText(FText) : zeq::SimpleLowerText(FText);
}

char16_t TZEQCharRun::DisplayChar(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Len()) return u'\0';
  const char16_t c = FText[size_t(AIndex)];
  // A note stores one character but shows its number, so the character comes from Text(). Note 12
  // has Len 1: index 0 gives '1', and index 1 was refused above.
  if (Type_() == acrtFootnote || Type_() == acrtFootnoteRef) {
    const std::u16string t = Text();
    return size_t(AIndex) < t.size() ? t[size_t(AIndex)] : c;
  }
  const TZEQCHPX* chpx = CHPX();
  // Half of a surrogate pair cannot be mapped alone and is returned as stored.
  if (!chpx || !chpx->TextTransform() || zeq::IsSurrogate(c)) return c;
  return char16_t(chpx->AllCaps() ? zeq::SimpleUpper(c) : zeq::SimpleLower(c));
}

void TZEQCharRun::TextChanged() {
  // A run that is not in the list yet, or whose index is stale, has no followers to move. For the
  // others a longer or shorter text shifts the start of the runs behind.
  if (Parent() && Index() >= 0 && Parent()->IndexOf(this) == Index()) Parent()->UpdatePositions(Index());
  MakeDirty();
}

void TZEQCharRun::SetText(std::u16string_view AValue) {
  // Protection is checked here and not in SetRawText, which Split uses to shorten a run whatever
  // its protection.
  if (ReadOnlyActive()) return;
  SetRawText(AValue);
}

void TZEQCharRun::SetRawText(std::u16string_view AValue) {
  FText.assign(AValue);
  TextChanged();
}

// Text moved away counts as removed at its old place, so the plain text does not hold it both
// there and at its destination.
bool TZEQCharRun::IsRemovedByRevision() const {
  const TZEQRevisionData* r = Revision();
  return r && (r->RevType == artDelete || r->RevType == artMoveFrom);
}

std::u16string TZEQCharRun::PlainText() const {
  std::u16string s;
  AppendPlainTextTo(s);
  return s;
}

// The text goes out as stored, without the case transform of Text(). Notes, pictures, linked marks
// and field codes add nothing, and neither does a marker, although it is a break by type.
void TZEQCharRun::AppendPlainTextTo(std::u16string& AOut) const {
  if (IsRemovedByRevision()) return;
  switch (Type_()) {
    case acrtText:
    case acrtHyperlink:
    case acrtSimpleField:
      AOut += FText;
      return;
    case acrtTab:
      AOut += u'\t';
      return;
    case acrtBreak: {
      const auto t = static_cast<const TZEQCharRunBreak*>(this)->BreakType();
      if (t == acrbtLineBreak || t == acrbtPageBreak || t == acrbtColumn) AOut += u"\r\n";
      return;
    }
    default:
      return;
  }
}

// The flag alone blocks nothing: it counts while the document's protection is enforced. A run
// without a root is therefore editable.
bool TZEQCharRun::ReadOnlyActive() const {
  if (!ReadOnly()) return false;
  TZEQRootData* root = RootData();
  return root && root->DOP && root->DOP->Protection().Enforcement;
}

void TZEQCharRun::Append(std::u16string_view S) {
  FText.append(S);
  // Only the paragraph's last run is appended to; its own end moves.
  MakeDirty();
}

// AIndex counts from 1 within the run, and ACount is cut at the run's end. The result is the
// number of characters from AIndex to the old end, not the number erased: on "hello",
// DeleteChars(4, 10) erases "lo" and returns 2, while DeleteChars(2, 1) erases "e" and returns 4.
int32_t TZEQCharRun::DeleteChars(int32_t AIndex, int32_t ACount) {
  if (ReadOnlyActive()) return 0;
  const int32_t oldLen = Len();
  if (AIndex >= 1 && AIndex <= oldLen && ACount > 0) {
    FText.erase(size_t(AIndex - 1), size_t(std::min(ACount, oldLen - AIndex + 1)));
    TextChanged();
  }
  return oldLen - AIndex + 1;
}

// Takes paragraph positions, ACP2 exclusive, and cuts them to the run. In a run of five characters
// that starts at 11, CopyText(9, 13) gets from = 0 and to = 2 and gives the first two. The
// differences are 64-bit so that extreme positions do not overflow.
std::u16string TZEQCharRun::CopyText(int32_t ACP1, int32_t ACP2) const {
  const int64_t from = std::max<int64_t>(int64_t(ACP1) - FStartPos, 0);
  const int64_t to = std::min<int64_t>(int64_t(ACP2) - FStartPos, Len());
  if (to <= from) return {};
  return FText.substr(size_t(from), size_t(to - from));
}

char16_t TZEQCharRun::CPGetChar(int32_t APosition) const {
  const int64_t i = int64_t(APosition) - FStartPos;
  return (i >= 0 && i < Len()) ? FText[size_t(i)] : u'\0';
}

// Moves P past the rest of the word and the blanks after it. In "ab cd" starting at 1, P goes from
// 1 to 4 with true, then from 4 to 6 with false: the run has ended and P is its end position. A P
// outside the run is left alone.
bool TZEQCharRun::ScanCharNext(int32_t& P) const {
  int64_t i = int64_t(P) - FStartPos;
  if (FText.empty() || i < 0 || i >= Len()) return false;
  while (i < Len() && !IsWhitespaceChar(FText[size_t(i)])) ++i;
  while (i < Len() && IsWhitespaceChar(FText[size_t(i)])) ++i;
  P = int32_t(FStartPos + i);
  return i < Len();
}

void TZEQCharRun::MakeDirty() {
  if (Parent() && !Parent()->Destroying()) Parent()->TellDirty();
}

// Stores a copy, made before the old list is freed, so a run may be handed its own list. Null
// removes the list.
void TZEQCharRun::SetCHPX(const TZEQCHPX* AValue) {
  std::unique_ptr<TZEQCHPX> copy;
  if (AValue) {
    // A run's own properties stay with the model: a load counts them.
    zeq::ChargeLoad(zeq::Limits::PropListBytes + size_t(AValue->Count()) * zeq::Limits::PropItemBytes);
    copy = std::make_unique<TZEQCHPX>(RootData() ? RootData()->MasterCHP() : nullptr);
    copy->Assign(AValue);
  }
  FProps.SetCHPX(std::move(copy));
}

// The result may be the master's list, which the runs of the document share. Code that means to
// change this run alone needs AddCHPX, which gives it a list of its own.
TZEQCHPX* TZEQCharRun::_CHPX() const {
  if (TZEQCHPX* own = CHPX()) return own;
  TZEQRootData* root = RootData();
  return root && root->MasterCHP() ? root->MasterCHP()->CHPX() : nullptr;
}

TZEQCHPX* TZEQCharRun::AddCHPX() {
  if (!CHPX()) FProps.SetCHPX(std::make_unique<TZEQCHPX>(RootData() ? RootData()->MasterCHP() : nullptr));
  return CHPX();
}

void TZEQCharRun::DeleteCHPXIfEmpty() {
  const TZEQCHPX* chpx = CHPX();
  if (!chpx) return;
  // A list whose sole item is the revision is dropped like an empty one.
  if (chpx->Count() == 0 || (chpx->Count() == 1 && chpx->ItemAt(0).Id == zqciRevision)) DeleteCHPX();
}

// The neighbour's list is copied, not shared, so later changes to one run do not show in the
// other.
void TZEQCharRun::InheritNextCHPXIfNil() {
  if (CHPX()) return;
  if (TZEQCharRun* n = Next(); n && n->CHPX()) SetCHPX(n->CHPX());
}

void TZEQCharRun::InheritPrevCHPXIfNil() {
  if (CHPX()) return;
  if (TZEQCharRun* p = Prev(); p && p->CHPX()) SetCHPX(p->CHPX());
}

// Null still marks the run, with a default revision; it does not remove one.
void TZEQCharRun::AddRevision(std::unique_ptr<TZEQRevisionData> ARevision) {
  FProps.SetRevision(ARevision ? std::move(ARevision) : std::make_unique<TZEQRevisionData>());
}

// The run's own revision goes before the one kept in its properties, and artUnknown matches
// whichever is found.
bool TZEQCharRun::HasAnyRevision(TZEQRevisionType AType) const {
  const TZEQRevisionData* r = Revision() ? Revision() : RevisionCHPX();
  return r && (AType == artUnknown || AType == r->RevType);
}

void TZEQCharRun::Assign(const TZEQCharRun& ACR) {
  // Without this check DeleteCHPX would free the list that is about to be copied.
  if (&ACR == this) return;
  FText = ACR.FText;
  SetFlags(ACR.Flags());
  // This position belongs to the source's list. A run that is in a list itself gets its right one
  // from UpdatePositions at the end.
  FStartPos = ACR.FStartPos;
  DeleteCHPX();
  if (const TZEQCHPX* from = ACR.CHPX()) {
    TZEQRootData* root = RootData();
    auto chpx = std::make_unique<TZEQCHPX>(root ? root->MasterCHP() : nullptr);
    TZEQRootData* srcRoot = ACR.RootData();
    TZEQStyles* dst = root ? root->Styles() : nullptr;
    TZEQStyles* src = srcRoot ? srcRoot->Styles() : nullptr;
    // The style lists go along only when the runs belong to different documents; within one
    // document a plain copy does.
    if (dst && src && dst != src) chpx->Assign(from, dst, src);
    else chpx->Assign(from);
    FProps.SetCHPX(std::move(chpx));
  }
  if (ACR.Revision()) AddRevision(ACR.Revision()->Clone());
  if (Parent() && Index() >= 0) Parent()->UpdatePositions(Index());
}

// The revision is left out because CreateSame has already cloned it. The text is set directly: the
// copy is in no list yet, so there are no positions to move.
void TZEQCharRun::CopyBaseInto(TZEQCharRun& ACopy) const {
  ACopy.SetCHPX(CHPX());
  ACopy.FText = FText;
  ACopy.SetFlags(Flags());
}

// The copy has this run's list as its parent but is not put into it; the caller inserts it or
// frees it. CreateSame is a method of the list, so a run without a parent cannot be cloned and
// raises.
std::unique_ptr<TZEQCharRun> TZEQCharRun::Clone() const {
  if (!Parent()) throw zeq::Exception("Unhandled char run");
  std::unique_ptr<TZEQCharRun> copy = Parent()->CreateSame(*this);
  CopyBaseInto(*copy);
  return copy;
}

std::unique_ptr<TZEQCharRun> TZEQCharRun::Clone(int32_t ACP1, int32_t ACP2) const {
  std::unique_ptr<TZEQCharRun> copy = Clone();
  // The range is in paragraph positions, as for CopyText. Types not listed, such as tabs and
  // breaks, keep their text whatever the range.
  switch (Type_()) {
    case acrtText: case acrtGraphic: case acrtPicture: case acrtHyperlink: case acrtSimpleField:
    case acrtFootnote: case acrtFootnoteRef:
      copy->FText = CopyText(ACP1, ACP2);
      break;
    default:
      break;
  }
  return copy;
}

bool TZEQCharRun::IsLineBreak() const {
  return Type_() == acrtBreak && static_cast<const TZEQCharRunBreak*>(this)->BreakType() == acrbtLineBreak;
}
bool TZEQCharRun::IsPageBreak() const {
  return Type_() == acrtBreak && static_cast<const TZEQCharRunBreak*>(this)->BreakType() == acrbtPageBreak;
}
// The run's type tells a note from a reference, and the flag tells a footnote from an endnote.
// Both types use the class TZEQCharRunFootnote, so the type test makes the cast valid in these
// four methods.
bool TZEQCharRun::IsFootnote() const {
  return Type_() == acrtFootnote && !static_cast<const TZEQCharRunFootnote*>(this)->IsEndnoteFlag();
}
bool TZEQCharRun::IsEndnote() const {
  return Type_() == acrtFootnote && static_cast<const TZEQCharRunFootnote*>(this)->IsEndnoteFlag();
}
bool TZEQCharRun::IsFootnoteRef() const {
  return Type_() == acrtFootnoteRef && !static_cast<const TZEQCharRunFootnote*>(this)->IsEndnoteFlag();
}
bool TZEQCharRun::IsEndnoteRef() const {
  return Type_() == acrtFootnoteRef && static_cast<const TZEQCharRunFootnote*>(this)->IsEndnoteFlag();
}
// Later marks of the field give false, so a field is reported once, at its first mark. A mark left
// alone in its chain has the position acrlpSingle and gives false as well.
bool TZEQCharRun::IsComplexField() const {
  if (Type_() != acrtLinked) return false;
  const auto* l = static_cast<const TZEQCharRunLinked*>(this);
  return l->LinkedType() == acrltComplexField && l->Position() == acrlpFirst;
}

// Either neither run has a revision, or both have one and the two can be combined. A revised run
// cannot join one without a revision.
bool TZEQCharRun::RevisionCompatible(const TZEQCharRun& ACR) const {
  const TZEQRevisionData* a = Revision();
  const TZEQRevisionData* b = ACR.Revision();
  if (!a && !b) return true;
  return a && b && a->CanCombine(*b);
}

// Compares type, revision and link target but not the properties; CombineRange checks those with
// IsEqualCHPX.
bool TZEQCharRun::CanCombine(const TZEQCharRun& ACR) const {
  const TZEQCharRunType t = Type_();
  if (t != ACR.Type_() || !RevisionCompatible(ACR)) return false;
  if (t == acrtText) return true;
  // Runs of two different links stay apart: joining them would lose a target.
  return t == acrtHyperlink && static_cast<const TZEQCharRunHyperlink*>(this)->Hyperlink() ==
                                   static_cast<const TZEQCharRunHyperlink&>(ACR).Hyperlink();
}

// With a revision of its own ruled out, RevisionCompatible lets through only a neighbour that has
// none either. A linked mark beside the run blocks the join too.
bool TZEQCharRun::CanCombineRight() const {
  if (IsAtom() || Revision()) return false;
  const TZEQCharRun* n = Next();
  return n && n->Type_() != acrtLinked && RevisionCompatible(*n);
}

bool TZEQCharRun::CanCombineLeft() const {
  if (IsAtom() || Revision()) return false;
  const TZEQCharRun* p = Prev();
  return p && p->Type_() != acrtLinked && RevisionCompatible(*p);
}

// ACR stands for the run on the left: this run looks left while ACR looks right, so both sides of
// the border are asked.
bool TZEQCharRun::CanCombineLeft(const TZEQCharRun& ACR) const {
  return CanCombine(ACR) && CanCombineLeft() && ACR.CanCombineRight();
}

bool TZEQCharRun::CanCombineRight(const TZEQCharRun& ACR) const {
  return CanCombine(ACR) && CanCombineRight() && ACR.CanCombineLeft();
}

TZEQCharRun* TZEQCharRun::Next() const { return Parent() ? Parent()->Next(this) : nullptr; }
TZEQCharRun* TZEQCharRun::Prev() const { return Parent() ? Parent()->Prev(this) : nullptr; }
TZEQCharRun* TZEQCharRun::First() const { return Parent() ? Parent()->First() : nullptr; }
TZEQCharRun* TZEQCharRun::Last() const { return Parent() ? Parent()->Last() : nullptr; }

// The mark takes this run's index and pushes the run one place on; InsertLinkedAfter uses the next
// index instead. When the run is not in its list nothing is inserted, null is returned and AField
// is freed.
TZEQCharRun* TZEQCharRun::InsertLinkedBefore(std::unique_ptr<TZEQMarkup> AField, TEQCharRunLinkedType AType) {
  if (!Parent() || Parent()->IndexOf(this) < 0) return nullptr;
  return Parent()->InsertLinked(std::move(AField), Parent()->IndexOf(this), AType);
}

TZEQCharRun* TZEQCharRun::InsertLinkedAfter(std::unique_ptr<TZEQMarkup> AField, TEQCharRunLinkedType AType) {
  if (!Parent() || Parent()->IndexOf(this) < 0) return nullptr;
  return Parent()->InsertLinked(std::move(AField), Parent()->IndexOf(this) + 1, AType);
}

// ---- atoms ---------------------------------------------------------------------------------

TZEQCharRunTab::TZEQCharRunTab(TZEQCharRuns* AParent) : TZEQCharRun(AParent) { FText.assign(1, TabChar); }

TZEQCharRunBreak::TZEQCharRunBreak(TZEQCharRuns* AParent, TZEQCharRunBreakType ABreakType)
    : TZEQCharRun(AParent), FBreakType(ABreakType) {
  FText.assign(1, BreakChar);
}

void TZEQCharRunBreak::Assign(const TZEQCharRun& ACR) {
  TZEQCharRun::Assign(ACR);
  // Assigning from another kind of run leaves the break type and Id as they are.
  if (const auto* b = dynamic_cast<const TZEQCharRunBreak*>(&ACR)) {
    FBreakType = b->FBreakType;
    Id = b->Id;
  }
}

TZEQCharRunGraphic::TZEQCharRunGraphic(TZEQCharRuns* AParent, std::unique_ptr<TZEQGraphicObj> AGraphic)
    : TZEQCharRun(AParent), FGraphic(std::move(AGraphic)) {
  FText.assign(1, ObjectChar);
}

TZEQCharRunGraphic::~TZEQCharRunGraphic() = default;

// The run stays in place with a null graphic; SnatchGraphic deletes it afterwards.
std::unique_ptr<TZEQGraphicObj> TZEQCharRunGraphic::ReleaseGraphic() { return std::move(FGraphic); }

void TZEQCharRunGraphic::Assign(const TZEQCharRun& ACR) {
  TZEQCharRun::Assign(ACR);
  const auto* src = dynamic_cast<const TZEQCharRunGraphic*>(&ACR);
  if (!src) return;
  FullWidth = src->FullWidth;
  FGraphic.reset();
  if (!src->FGraphic) return;
  // A graphic refers to a shape type and a picture that its document keeps. Both are looked up in
  // this run's document, or added there, before the object is made, so that the copy does not
  // depend on the source's document.
  TZEQRootData* root = RootData();
  TZEQShapeType* shapeType = nullptr;
  TZEQPicture* picture = nullptr;
  const TZEQGraphicObj& obj = *src->FGraphic;
  if (const auto* shape = dynamic_cast<const TZEQGraphicShape*>(&obj)) {
    if (shape->ShapeType() && root && root->ShapeTypes())
      shapeType = root->ShapeTypes()->AddIfNotHas(*shape->ShapeType());
    if (shape->FPicture && root && root->Pictures()) picture = root->Pictures()->AddIfNotHas(*shape->FPicture);
  } else if (const auto* pict = dynamic_cast<const TZEQGraphicPicture*>(&obj);
             pict && obj.Type_() == agtPicture && pict->Picture() && root && root->Pictures()) {
    picture = root->Pictures()->AddIfNotHas(*pict->Picture());
  }
  // CreateSame makes an object of the same kind with those entries, and Assign then fills it. When
  // no object can be made, the run is left without a graphic.
  FGraphic = obj.CreateSame(shapeType, picture);
  if (!FGraphic) return;
  FGraphic->Assign(obj);
  // Set after Assign, so that the shape ends with this document's picture whatever Assign has put
  // there.
  if (auto* shape = dynamic_cast<TZEQGraphicShape*>(FGraphic.get()); shape && picture) shape->FPicture = picture;
}

std::unique_ptr<TZEQCharRun> TZEQCharRunGraphic::Clone() const {
  std::unique_ptr<TZEQCharRun> copy = TZEQCharRun::Clone();
  auto* g = static_cast<TZEQCharRunGraphic*>(copy.get());
  // The base Clone got its graphic from CreateSame, which received no content; the content is
  // copied here.
  if (g->FGraphic && FGraphic) g->FGraphic->Assign(*FGraphic);
  g->FullWidth = FullWidth;
  return copy;
}

TZEQCharRunPicture::TZEQCharRunPicture(TZEQCharRuns* AParent, TZEQStream* AStream, TZEQPictureType APictType)
    : TZEQCharRun(AParent) {
  if (AStream) {
    FOrigType = APictType;
    // The stream is read from its start, whatever its position, and is put back there afterwards.
    // The size is tested first, so an oversized stream is refused before its data is read, and
    // ReadToEnd keeps the same cap.
    AStream->Seek(0);
    if (AStream->Size() > zeq::Limits::MaxPartSize || !zeq::ReadToEnd(*AStream, zeq::Limits::MaxPartSize, FOrigdata))
      throw zeq::Exception("Picture data over size limit");
    AStream->Seek(0);
  }
  FText.assign(1, ObjectChar);
}

TZEQCharRunPicture::~TZEQCharRunPicture() = default;

// Decodes the original data on the first call and keeps the result. Without data the caller gets a
// fresh bitmap that can be drawn into. The pointer is good until CopyPictureFrom replaces this
// run's picture.
TZEQBitmap* TZEQCharRunPicture::Bitmap() const {
  if (!FBitmap) {
    FBitmap = ZEQCreate<TZEQBitmap>();
    if (!FOrigdata.empty()) {
      TZEQMemoryStream stream(FOrigdata);
      FBitmap->LoadFromStream(stream, FOrigType);
    }
  }
  return FBitmap.get();
}

void TZEQCharRunPicture::CopyPictureFrom(const TZEQCharRunPicture& ASource) {
  FOrigdata = ASource.FOrigdata;
  FOrigType = ASource.FOrigType;
  // The kept bitmap was made from the old data; the next Bitmap() call decodes the new.
  FBitmap.reset();
  // A bitmap drawn without original data is copied as it is.
  if (FOrigdata.empty() && ASource.FBitmap) {
    FBitmap = ZEQCreate<TZEQBitmap>();
    FBitmap->Assign(*ASource.FBitmap);
  }
}

void TZEQCharRunPicture::Assign(const TZEQCharRun& ACR) {
  TZEQCharRun::Assign(ACR);
  if (const auto* src = dynamic_cast<const TZEQCharRunPicture*>(&ACR); src && src != this) CopyPictureFrom(*src);
}

std::unique_ptr<TZEQCharRun> TZEQCharRunPicture::Clone() const {
  std::unique_ptr<TZEQCharRun> copy = TZEQCharRun::Clone();
  static_cast<TZEQCharRunPicture*>(copy.get())->CopyPictureFrom(*this);
  return copy;
}

// Writes the original bytes, not the decoded bitmap, so the file has the format the picture came
// in. A storage error reaches the caller as zeq::Exception with the text below.
void TZEQCharRunPicture::SavePictToFile(const std::u16string& AFileName) const {
  try {
    zeq::ReplaceFile(std::filesystem::path(zeq::ToUtf8(AFileName)), FOrigdata);
  } catch (const zeq::EStorageError&) {
    throw zeq::Exception("Cannot write file");
  }
}

TZEQCharRunFootnote::TZEQCharRunFootnote(TZEQCharRuns* AParent, bool AIsRef, bool AIsEndnote)
    : TZEQCharRun(AParent), FIsRef(AIsRef), FIsEndnote(AIsEndnote) {
  // One character stands for the note whatever its number, so the positions behind it do not move
  // when the number grows from 9 to 10.
  FText = u"0";
}

TZEQCharRunFootnote::~TZEQCharRunFootnote() {
  // The note is cleared only if it still points here: SetFootnote on another run may have taken it
  // over.
  if (FFootnote && FFootnote->CharRun() == this) FFootnote->SetCharRun(nullptr);
}

std::u16string TZEQCharRunFootnote::Text() const {
  if (!FFootnote) return u"?";
  // Index() counts from 0 and the shown number from 1, so the first note gives "1".
  return zeq::FormatInt(int64_t(FFootnote->Index()) + 1);
}

void TZEQCharRunFootnote::SetFootnote(TZEQFootnoteBaseItem* AValue) {
  // Both directions of the link have to change together. The old note forgets this run unless it
  // already names another one.
  if (FFootnote && FFootnote != AValue && FFootnote->CharRun() == this) FFootnote->SetCharRun(nullptr);
  FFootnote = AValue;
  if (AValue) AValue->SetCharRun(this);
}

// ---- linked runs ------------------------------------------------------------------------------

TZEQCharRunLinked::TZEQCharRunLinked(TZEQCharRuns* AParent, const TZEQCHPX* ACHPX, std::unique_ptr<TZEQMarkup> AField,
                                     TEQCharRunLinkedType AType)
    : TZEQCharRun(AParent, ACHPX), FLinkedType(AType) {
  // Read before the move, which leaves AField null. FMarkup is what the run refers to;
  // FOwnedMarkup is set only when the run must also free it.
  FMarkup = AField.get();
  FOwnedMarkup = std::move(AField);
}

TZEQCharRunLinked::TZEQCharRunLinked(TZEQCharRuns* AParent, const TZEQCHPX* ACHPX,
                                     std::unique_ptr<TZEQComplexField> AField)
    : TZEQCharRun(AParent, ACHPX), FLinkedType(acrltComplexField) {
  FComplex = AField.get();
  FOwnedComplex = std::move(AField);
}

namespace {
// AFirst must be the first run of its chain, because the field object is kept there and the later
// marks are created without one.
TZEQFieldSelection* SelectionOf(const TZEQCharRunLinked* AFirst) {
  if (TZEQMarkup* m = AFirst->AsMarkup()) return m->Selection();
  if (TZEQComplexField* f = AFirst->AsComplex()) return f->Selection();
  return nullptr;
}
}  // namespace

TZEQCharRunLinked::~TZEQCharRunLinked() {
  // The range's selection forgets this mark before the chain changes.
  if (TZEQFieldSelection* sel = SelectionOf(GetFirst())) {
    // MarkGone gets the neighbour of an end mark, but null for a middle or a single one. This has
    // to come before the unlinking below, which changes what Position() and GetFirst() give.
    const TZEQCharRunLinkedPos pos = Position();
    sel->MarkGone(this, pos == acrlpFirst ? FLinkedNext : pos == acrlpLast ? FLinkedPrev : nullptr);
  }
  switch (Position()) {
    case acrlpFirst: {
      // The next run becomes the chain's first: it takes the object over,
      // ownership with it.
      TZEQCharRunLinked* n = FLinkedNext;
      n->FMarkup = FMarkup;
      n->FComplex = FComplex;
      n->FPara = FPara;
      // An owner moves only where there is one: a field set through SetField is passed on as a
      // plain pointer and stays with whoever owns it.
      if (FOwnedMarkup) n->FOwnedMarkup = std::move(FOwnedMarkup);
      if (FOwnedComplex) n->FOwnedComplex = std::move(FOwnedComplex);
      FMarkup = nullptr;
      FComplex = nullptr;
      FPara = nullptr;
      n->FLinkedPrev = nullptr;
      break;
    }
    case acrlpMiddle:
      FLinkedPrev->FLinkedNext = FLinkedNext;
      FLinkedNext->FLinkedPrev = FLinkedPrev;
      break;
    case acrlpLast:
      FLinkedPrev->FLinkedNext = nullptr;
      break;
    case acrlpSingle:
      break;
  }
  FLinkedPrev = FLinkedNext = nullptr;
}

// Frees what the run owns and forgets what it merely refers to. A run has one kind of target at a
// time, so the setters call this before they store a new one.
void TZEQCharRunLinked::DropField() {
  FOwnedMarkup.reset();
  FOwnedComplex.reset();
  FMarkup = nullptr;
  FComplex = nullptr;
  FPara = nullptr;
}

// The pointer is taken without ownership, so the caller must keep the object alive while the run
// refers to it.
void TZEQCharRunLinked::SetField(TZEQMarkup* AValue) {
  // Setting the field the run already owns must not reach DropField, which would free the object
  // that is then stored.
  if (AValue == FMarkup && !FComplex && !FPara) return;
  DropField();
  FMarkup = AValue;
}

void TZEQCharRunLinked::SetComplexField(TZEQComplexField* AValue) {
  // The same guard as in SetField, for an owned complex field.
  if (AValue == FComplex && !FMarkup && !FPara) return;
  DropField();
  FComplex = AValue;
}

void TZEQCharRunLinked::SetPara(void* AValue) {
  DropField();
  FPara = AValue;
}

TZEQBookmark* TZEQCharRunLinked::AsBookmark() const { return dynamic_cast<TZEQBookmark*>(FMarkup); }
TZEQPermission* TZEQCharRunLinked::AsPermission() const { return dynamic_cast<TZEQPermission*>(FMarkup); }
TZEQComment* TZEQCharRunLinked::AsComment() const { return dynamic_cast<TZEQComment*>(FMarkup); }

// Worked out from the two links, so there is no stored state to keep in step when marks join or
// leave the chain.
TZEQCharRunLinkedPos TZEQCharRunLinked::Position() const {
  if (FLinkedPrev) return FLinkedNext ? acrlpMiddle : acrlpLast;
  return FLinkedNext ? acrlpFirst : acrlpSingle;
}

// Follows the links, not the list: the marks of one chain may lie in different paragraphs.
TZEQCharRunLinked* TZEQCharRunLinked::GetFirst() const {
  const TZEQCharRunLinked* r = this;
  while (r->FLinkedPrev) r = r->FLinkedPrev;
  return const_cast<TZEQCharRunLinked*>(r);
}

TZEQCharRunLinked* TZEQCharRunLinked::GetLast() const {
  const TZEQCharRunLinked* r = this;
  while (r->FLinkedNext) r = r->FLinkedNext;
  return const_cast<TZEQCharRunLinked*>(r);
}

// Counts the marks of the chain, not the runs between them, and gives the same number from
// whichever mark it is called on.
int32_t TZEQCharRunLinked::LinkSpan() const {
  int32_t n = 0;
  for (const TZEQCharRunLinked* r = GetFirst(); r; r = r->FLinkedNext) ++n;
  return n;
}

// Appends at the chain's end, whichever mark it is called on. ARun must not be in a chain yet, as
// its previous link is overwritten.
void TZEQCharRunLinked::LinkAfterLast(TZEQCharRunLinked* ARun) {
  TZEQCharRunLinked* last = GetLast();
  last->FLinkedNext = ARun;
  ARun->FLinkedPrev = last;
}

// The new mark gets no field object; that stays with the first mark and is reached through
// GetFirst().
TZEQCharRunLinked* TZEQCharRunLinked::AddNext(const TZEQCHPX* ACHPX, TZEQCharRuns& ARuns) {
  TZEQCharRunLinked* run = ARuns.AddLinked(ACHPX, std::unique_ptr<TZEQMarkup>(), FLinkedType);
  LinkAfterLast(run);
  // Works only now that the run is in the list, as it copies from the run before it there.
  run->InheritPrevCHPXIfNil();
  return run;
}

TZEQCharRunLinked* TZEQCharRunLinked::AddNext(const TZEQCHPX* ACHPX, TZEQCharRuns& ARuns, void* APara) {
  TZEQCharRunLinked* run = AddNext(ACHPX, ARuns);
  run->SetPara(APara);
  return run;
}

// Place in the list and place in the chain are independent: the mark goes to AIndex but becomes
// the chain's last. Unlike AddNext, it is left without properties.
TZEQCharRunLinked* TZEQCharRunLinked::InsertNext(TZEQCharRuns& ARuns, int32_t AIndex) {
  TZEQCharRunLinked* run = ARuns.InsertLinked(std::unique_ptr<TZEQMarkup>(), AIndex, FLinkedType);
  LinkAfterLast(run);
  return run;
}

TZEQCharRunLinked* TZEQCharRunLinked::InsertNext(TZEQCharRuns& ARuns, int32_t AIndex, void* APara) {
  TZEQCharRunLinked* run = InsertNext(ARuns, AIndex);
  run->SetPara(APara);
  return run;
}

// Gives the own properties of the first text run between the chain's ends, or null if that run has
// none. When either end lies in another paragraph its index is -1 here, and the result is null as
// well.
TZEQCHPX* TZEQCharRunLinked::TextCHPX() const {
  if (!Parent()) return nullptr;
  const int32_t from = Parent()->IndexOf(GetFirst());
  const int32_t to = Parent()->IndexOf(GetLast());
  if (from < 0 || to < 0) return nullptr;
  for (int32_t i = from; i <= to; ++i) {
    TZEQCharRun* r = Parent()->GetItems(i);
    if (r->Type_() == acrtText) return r->CHPX();
  }
  return nullptr;
}

// ---- simple fields and hyperlinks -----------------------------------------------------------

TZEQCharRunSimpleField::TZEQCharRunSimpleField(TZEQCharRuns* AParent, const TZEQCHPX* AList,
                                               std::shared_ptr<TZEQSimpleField> ASimpField, bool AOwnsField)
    : TZEQCharRun(AParent, AList), FSimpField(std::move(ASimpField)), FOwnsField(AOwnsField) {
  if (FSimpField) FText = FSimpField->AsText();
}

TZEQCharRunSimpleField::~TZEQCharRunSimpleField() = default;

// A field's text may take several runs: the first owns the field, and those that continue it share
// it with OwnsField false. The walk stops at the next owner, so two fields in a row are not taken
// for one.
TZEQCharRun* TZEQCharRunSimpleField::NextNotField() const {
  TZEQCharRun* r = Next();
  while (r && r->Type_() == acrtSimpleField && !static_cast<TZEQCharRunSimpleField*>(r)->OwnsField()) r = r->Next();
  return r;
}

void TZEQCharRunSimpleField::DeleteText() {
  if (!Parent()) return;
  // Next() is asked again on each turn, since the run it gave before has been deleted.
  for (TZEQCharRun* r = Next(); r && r->Type_() == acrtSimpleField && !static_cast<TZEQCharRunSimpleField*>(r)->OwnsField();
       r = Next()) {
    const int32_t before = Parent()->Count();
    Parent()->Delete(r->Index());
    // Without this exit the loop would meet the same run for ever.
    if (Parent()->Count() == before) break;  // protected: stays
  }
}

// Takes over one use of the target that the caller has counted or counts itself, and the
// destructor releases it. InsertHyperlink, MakeHyperlink and CreateSame call Use() for this.
TZEQCharRunHyperlink::TZEQCharRunHyperlink(TZEQCharRuns* AParent, const TZEQCHPX* AList, TZEQHyperlink* AHyperlink)
    : TZEQCharRun(AParent, AList), FHyperlink(AHyperlink) {}

TZEQCharRunHyperlink::~TZEQCharRunHyperlink() {
  if (FHyperlink) FHyperlink->Release();
}

std::unique_ptr<TZEQCharRun> TZEQCharRunHyperlink::Clone() const {
  // CreateSame counted the clone's use of its target.
  return TZEQCharRun::Clone();
}

// Meant for the first run of a link. The walk clears the last flag on the way and sets it on the
// final run before another type, so a run that stands alone is both first and last.
void TZEQCharRunHyperlink::TagFirstLast() {
  FHLinkFirst = true;
  FHLinkLast = false;
  TZEQCharRunHyperlink* last = this;
  for (TZEQCharRun* r = Next(); r && r->Type_() == acrtHyperlink; r = r->Next()) {
    last = static_cast<TZEQCharRunHyperlink*>(r);
    last->FHLinkLast = false;
  }
  last->FHLinkLast = true;
}

// ---- TZEQCharRuns -----------------------------------------------------------------------------

namespace {
uint32_t TOCCounter = 0;  // process-wide; raised before each use
}

TZEQCharRuns::TZEQCharRuns(TZEQRootData* ARootData) : FRootData(ARootData) {}

TZEQCharRuns::~TZEQCharRuns() {
  // Set before Clear, so that the runs' destructors do not each send a change and a dirty notice.
  FDestroying = true;
  // Freed while this object is whole: the runs' destructors look at the list.
  Clear();
}

// A handler takes the place of the paragraph's notice; it does not come on top of it. With
// neither, nothing is told. TellChange works the same way.
void TZEQCharRuns::TellDirty() {
  if (OnDirtyCR) OnDirtyCR(this);
  else if (FTellsPara) FPara->FireDirty();
}

void TZEQCharRuns::TellChange(TZEQCharRun* ACR, TZEQCharRunChange AChange) {
  if (OnChange) OnChange(ACR, AChange);
  else if (FTellsPara) FPara->RunChanged(ACR, AChange);
}

void TZEQCharRuns::Notify(TZEQIndexObject* AItem, TZEQListNotification AAction) {
  if (AAction != lnAdded) return;
  auto* run = static_cast<TZEQCharRun*>(AItem);
  run->SetParent(this);
  // An appended run starts where the one before it ends.
  if (run->Index() == Count() - 1 && TZEQIndexObjectList::GetItems(Count() - 1) == run) {
    const TZEQCharRun* prev = Count() > 1 ? GetItems(Count() - 2) : nullptr;
    run->FStartPos = prev ? prev->EndPos() : 1;
  }
}

// A run added or removed shifts the start of what follows, so the positions are recounted to the
// end of the list and not just to ATo.
void TZEQCharRuns::Renumber(int32_t AFrom, int32_t ATo) {
  TZEQIndexObjectList::Renumber(AFrom, ATo);
  UpdatePositions(std::max(AFrom, 0));
}

// Positions count from 1, and a run starts where the one before it ends: "ab", a tab and "cde"
// start at 1, 3 and 4, and the paragraph ends at 7. The runs before AIndex must be right already,
// as the count goes on from them.
void TZEQCharRuns::UpdatePositions(int32_t AIndex) {
  int32_t p = 1;
  if (AIndex > 0 && AIndex <= Count()) p = GetItems(AIndex - 1)->EndPos();
  for (int32_t i = std::max(AIndex, 0); i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    r->FStartPos = p;
    p = r->EndPos();
  }
}

TZEQCharRun* TZEQCharRuns::Next(const TZEQCharRun* ACR) const {
  const int32_t i = IndexOf(ACR);
  return (i >= 0 && i + 1 < Count()) ? GetItems(i + 1) : nullptr;
}

TZEQCharRun* TZEQCharRuns::Prev(const TZEQCharRun* ACR) const {
  const int32_t i = IndexOf(ACR);
  return i > 0 ? GetItems(i - 1) : nullptr;
}

template <class T>
T* TZEQCharRuns::Put(std::unique_ptr<T> ARun, int32_t AIndex) {
  // The pointer is taken before ownership passes to the list. A negative AIndex appends, which
  // lets the Add methods share the code of the Insert methods.
  T* run = ARun.get();
  ARun->SetParent(this);
  if (AIndex < 0) TZEQIndexObjectList::Add(std::move(ARun));
  else TZEQIndexObjectList::Insert(AIndex, std::move(ARun));
  return run;
}

TZEQCharRun* TZEQCharRuns::Add(const TZEQCHPX* AList) { return Put(std::make_unique<TZEQCharRun>(this, AList), -1); }

TZEQCharRun* TZEQCharRuns::Add(std::u16string_view AText, const TZEQCHPX* AList) {
  auto run = std::make_unique<TZEQCharRun>(this, AList);
  // Written directly: a new run carries the read-only flag, so SetText would refuse the text while
  // protection is enforced.
  run->FText.assign(AText);
  return Put(std::move(run), -1);
}

TZEQCharRun* TZEQCharRuns::Add(std::unique_ptr<TZEQCharRun> ACR) { return Put(std::move(ACR), -1); }

void TZEQCharRuns::Add(TZEQCharRuns& ACRs) {
  // The runs are moved, not copied, so ACRs is left empty.
  if (&ACRs != this) ACRs.Move(0, *this);
}

TZEQCharRun* TZEQCharRuns::Insert(int32_t AIndex, const TZEQCHPX* AList) {
  return Put(std::make_unique<TZEQCharRun>(this, AList), AIndex);
}

TZEQCharRun* TZEQCharRuns::Insert(int32_t AIndex, std::unique_ptr<TZEQCharRun> ACR) { return Put(std::move(ACR), AIndex); }

TZEQCharRunTab* TZEQCharRuns::AddTab() { return Put(std::make_unique<TZEQCharRunTab>(this), -1); }
TZEQCharRunTab* TZEQCharRuns::InsertTab(int32_t AIndex) { return Put(std::make_unique<TZEQCharRunTab>(this), AIndex); }

TZEQCharRunBreak* TZEQCharRuns::AddBreak(TZEQCharRunBreakType ABreakType) {
  return Put(std::make_unique<TZEQCharRunBreak>(this, ABreakType), -1);
}
TZEQCharRunBreak* TZEQCharRuns::InsertBreak(TZEQCharRunBreakType ABreakType, int32_t AIndex) {
  return Put(std::make_unique<TZEQCharRunBreak>(this, ABreakType), AIndex);
}

TZEQCharRunBreak* TZEQCharRuns::AddMarker(int32_t AId) { return InsertMarker(AId, -1); }
TZEQCharRunBreak* TZEQCharRuns::InsertMarker(int32_t AId, int32_t AIndex) {
  // A marker is a break run, so it takes up one position, but it adds nothing to the plain text.
  // FindMarker finds it by this Id.
  auto run = std::make_unique<TZEQCharRunBreak>(this, acrbMarker);
  run->Id = AId;
  return Put(std::move(run), AIndex);
}

namespace {
// ARef and AEnd give the four kinds of note run. With an item, SetFootnote also points the item
// back at the run; without one, the run shows "?" until it gets a note.
std::unique_ptr<TZEQCharRunFootnote> NewNote(TZEQCharRuns* AList, bool ARef, bool AEnd, TZEQFootnoteBaseItem* AItem) {
  auto run = std::make_unique<TZEQCharRunFootnote>(AList, ARef, AEnd);
  if (AItem) run->SetFootnote(AItem);
  return run;
}
}  // namespace

TZEQCharRunFootnote* TZEQCharRuns::AddFootnote(TZEQFootnoteBaseItem* AItem) { return Put(NewNote(this, false, false, AItem), -1); }
TZEQCharRunFootnote* TZEQCharRuns::InsertFootnote(int32_t AIndex) { return Put(NewNote(this, false, false, nullptr), AIndex); }
TZEQCharRunFootnote* TZEQCharRuns::AddFootnoteRef(TZEQFootnoteBaseItem* AItem) { return Put(NewNote(this, true, false, AItem), -1); }
TZEQCharRunFootnote* TZEQCharRuns::InsertFootnoteRef(int32_t AIndex) { return Put(NewNote(this, true, false, nullptr), AIndex); }
TZEQCharRunFootnote* TZEQCharRuns::AddEndnote(TZEQFootnoteBaseItem* AItem) { return Put(NewNote(this, false, true, AItem), -1); }
TZEQCharRunFootnote* TZEQCharRuns::InsertEndnote(int32_t AIndex) { return Put(NewNote(this, false, true, nullptr), AIndex); }
TZEQCharRunFootnote* TZEQCharRuns::AddEndnoteRef(TZEQFootnoteBaseItem* AItem) { return Put(NewNote(this, true, true, AItem), -1); }
TZEQCharRunFootnote* TZEQCharRuns::InsertEndnoteRef(int32_t AIndex) { return Put(NewNote(this, true, true, nullptr), AIndex); }

TZEQCharRunGraphic* TZEQCharRuns::AddGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic) {
  return InsertGraphic(std::move(AGraphic), -1);
}
TZEQCharRunGraphic* TZEQCharRuns::AddGraphic(TZEQPicture* APicture) { return InsertGraphic(APicture, -1); }
TZEQCharRunGraphic* TZEQCharRuns::InsertGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic, int32_t AIndex) {
  return Put(std::make_unique<TZEQCharRunGraphic>(this, std::move(AGraphic)), AIndex);
}
TZEQCharRunGraphic* TZEQCharRuns::InsertGraphic(TZEQPicture* APicture, int32_t AIndex) {
  return InsertGraphic(std::make_unique<TZEQGraphicPicture>(APicture), AIndex);
}

TZEQCharRunPicture* TZEQCharRuns::AddPicture(TZEQStream* AStream, TZEQPictureType APictType) {
  return InsertPicture(AStream, APictType, -1);
}
TZEQCharRunPicture* TZEQCharRuns::InsertPicture(TZEQStream* AStream, TZEQPictureType APictType, int32_t AIndex) {
  return Put(std::make_unique<TZEQCharRunPicture>(this, AStream, APictType), AIndex);
}
TZEQCharRunPicture* TZEQCharRuns::AddPicture(const std::u16string& AFilename) { return InsertPicture(AFilename, -1); }
TZEQCharRunPicture* TZEQCharRuns::InsertPicture(const std::u16string& AFilename, int32_t AIndex) {
  const size_t dot = AFilename.rfind(u'.');
  const TZEQPictureType type =
      dot == std::u16string::npos ? aptUnknown : PictureTypeFromExt(std::u16string_view(AFilename).substr(dot));
  // Without a known extension the run is made without data, and the file is not opened.
  if (type == aptUnknown) return InsertPicture(nullptr, aptUnknown, AIndex);
  TZEQFileStream stream{std::filesystem::path(zeq::ToUtf8(AFilename))};
  return InsertPicture(&stream, type, AIndex);
}

TZEQCharRunLinked* TZEQCharRuns::AddLinked(const TZEQCHPX* ACHPX, std::unique_ptr<TZEQMarkup> AField,
                                           TEQCharRunLinkedType AType) {
  return Put(std::make_unique<TZEQCharRunLinked>(this, ACHPX, std::move(AField), AType), -1);
}
TZEQCharRunLinked* TZEQCharRuns::AddLinked(const TZEQCHPX* ACHPX, std::unique_ptr<TZEQComplexField> AField) {
  return Put(std::make_unique<TZEQCharRunLinked>(this, ACHPX, std::move(AField)), -1);
}
TZEQCharRunLinked* TZEQCharRuns::InsertLinked(std::unique_ptr<TZEQMarkup> AField, int32_t AIndex,
                                              TEQCharRunLinkedType AType) {
  return Put(std::make_unique<TZEQCharRunLinked>(this, nullptr, std::move(AField), AType), AIndex);
}
// A mark made for a paragraph has the type acrltRevision and keeps APara as a plain pointer, which
// the list neither frees nor looks into.
TZEQCharRunLinked* TZEQCharRuns::AddLinked(const TZEQCHPX* ACHPX, void* APara) {
  auto run = std::make_unique<TZEQCharRunLinked>(this, ACHPX, std::unique_ptr<TZEQMarkup>(), acrltRevision);
  run->SetPara(APara);
  return Put(std::move(run), -1);
}
TZEQCharRunLinked* TZEQCharRuns::InsertLinked(void* APara, int32_t AIndex) {
  auto run = std::make_unique<TZEQCharRunLinked>(this, nullptr, std::unique_ptr<TZEQMarkup>(), acrltRevision);
  run->SetPara(APara);
  return Put(std::move(run), AIndex);
}

TZEQCharRunSimpleField* TZEQCharRuns::AddSimpleField(const TZEQCHPX* ACHPX, std::shared_ptr<TZEQSimpleField> ASimpField,
                                                     bool AOwnsField) {
  return InsertSimpleField(ACHPX, std::move(ASimpField), AOwnsField, -1);
}
TZEQCharRunSimpleField* TZEQCharRuns::InsertSimpleField(const TZEQCHPX* ACHPX,
                                                        std::shared_ptr<TZEQSimpleField> ASimpField, bool AOwnsField,
                                                        int32_t AIndex) {
  return Put(std::make_unique<TZEQCharRunSimpleField>(this, ACHPX, std::move(ASimpField), AOwnsField), AIndex);
}

TZEQCharRunHyperlink* TZEQCharRuns::AddHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink) {
  return InsertHyperlink(ACHPX, AHyperlink, -1);
}
TZEQCharRunHyperlink* TZEQCharRuns::InsertHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink, int32_t AIndex) {
  // A failed insertion frees the run, which releases the use again.
  if (AHyperlink) AHyperlink->Use();
  return Put(std::make_unique<TZEQCharRunHyperlink>(this, ACHPX, AHyperlink), AIndex);
}

// Puts a link run in place of the run at AIndex, with the same stored text and a copy of its
// properties. Pointers to the replaced run are dead afterwards.
TZEQCharRunHyperlink* TZEQCharRuns::MakeHyperlink(TZEQHyperlink* AHyperlink, int32_t AIndex) {
  TZEQCharRun* old = GetItems(AIndex);
  auto run = std::make_unique<TZEQCharRunHyperlink>(this, old->CHPX(), AHyperlink);
  // The run releases one use when it dies, so it counts one.
  if (AHyperlink) AHyperlink->Use();
  run->FText = old->FText;
  // The new run has copied what it needs, so the old one can leave. It is freed only after the new
  // run is in its place, so its destructor does not run on a list with a gap.
  std::unique_ptr<TZEQIndexObject> oldRun = ExtractAt(AIndex);
  TZEQCharRunHyperlink* result = Put(std::move(run), AIndex);
  oldRun.reset();
  return result;
}

namespace {
template <class T>
T* AddFldChar(TZEQCharRuns& ARuns, TZEQCharRunFldCharType AType) {
  return static_cast<T*>(ARuns.Add(std::make_unique<TZEQCharRunFldChar>(&ARuns, AType)));
}
TZEQCharRunInstrText* AddInstr(TZEQCharRuns& ARuns, std::u16string AInstr, std::u16string_view AId = {}) {
  auto run = std::make_unique<TZEQCharRunInstrText>(&ARuns);
  run->InstrText = std::move(AInstr);
  run->SetInstrId(AId);
  return static_cast<TZEQCharRunInstrText*>(ARuns.Add(std::move(run)));
}
}  // namespace

// Builds five runs. The code PAGE with the text 3 gives a begin character, the instruction " PAGE
// ", a separator, "3" and an end character. The begin run is returned.
TZEQCharRun* TZEQCharRuns::AddComplexField(std::u16string_view AText, std::u16string_view ACode) {
  TZEQCharRun* begin = AddFldChar<TZEQCharRun>(*this, acrfctBegin);
  AddInstr(*this, u" " + std::u16string(ACode) + u" ");
  AddFldChar<TZEQCharRun>(*this, acrfctSeparate);
  Add(AText);
  AddFldChar<TZEQCharRun>(*this, acrfctEnd);
  return begin;
}

// Leaves the field open: AddTOCItem adds the entries, and EndTOC must follow to close it, or the
// begin and end characters do not match up.
TZEQCharRun* TZEQCharRuns::BeginTOC(std::u16string_view, std::u16string_view ACode) {
  TZEQCharRun* begin = AddFldChar<TZEQCharRun>(*this, acrfctBegin);
  AddInstr(*this, u" TOC " + std::u16string(ACode) + u" ");
  AddFldChar<TZEQCharRun>(*this, acrfctSeparate);
  return begin;
}

TZEQCharRun* TZEQCharRuns::EndTOC() { return AddFldChar<TZEQCharRun>(*this, acrfctEnd); }

// An entry is its text, a tab and a whole PAGEREF field nested in the contents field. The "0" is a
// placeholder for the page number. The result is the begin character of the nested field, not the
// entry's text.
TZEQCharRun* TZEQCharRuns::AddTOCItem(std::u16string_view AText) {
  Add(AText);
  AddTab();
  TZEQCharRun* begin = AddFldChar<TZEQCharRun>(*this, acrfctBegin);
  // The name goes into the instruction and also into the run's own id, so that it can be read
  // without parsing the instruction.
  const std::u16string id = NextTOCName();
  AddInstr(*this, u" PAGEREF " + id + u" \\h ", id);
  AddFldChar<TZEQCharRun>(*this, acrfctSeparate);
  Add(u"0");
  AddFldChar<TZEQCharRun>(*this, acrfctEnd);
  return begin;
}

std::u16string TZEQCharRuns::NextTOCName() {
  ++TOCCounter;
  std::u16string digits = zeq::FormatUInt(TOCCounter);
  // Filled up with zeros to eight digits: 42 gives _Toc00000042. A longer number keeps its digits.
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), u'0');
  return u"_Toc" + digits;
}

// The next name is _Toc00000001 again, so names handed out earlier will be repeated.
void TZEQCharRuns::ResetTOCCounter() { TOCCounter = 0; }

void TZEQCharRuns::CheckRun(int32_t AIndex) const { GetItems(AIndex); }

void TZEQCharRuns::Delete(int32_t AIndex) {
  TZEQCharRun* run = GetItems(AIndex);
  // A protected run stays without an error, so a caller that loops has to compare Count(), as
  // DeleteText does.
  if (run->ReadOnlyActive()) return;
  if (run->Type_() == acrtLinked) {
    // The handler is told while the mark is still in the list and in its chain. One set on this
    // list takes the place of the root's.
    if (OnDeleteCR) OnDeleteCR(run);
    else if (FTellsRoot && FRootData && FRootData->DeleteCREvent) FRootData->DeleteCREvent(run);
  }
  const int32_t i = IndexOf(run);  // the handler may have moved it
  if (i >= 0) ForceDelete(i);
}

// Skips the protection test and the handler that Delete has.
void TZEQCharRuns::ForceDelete(int32_t AIndex) { TZEQIndexObjectList::Delete(AIndex); }

std::unique_ptr<TZEQCharRun> TZEQCharRuns::Detach(int32_t AIndex) {
  return std::unique_ptr<TZEQCharRun>(static_cast<TZEQCharRun*>(ExtractAt(AIndex).release()));
}

void TZEQCharRuns::Move(int32_t ASourceIndex, TZEQCharRuns& ADest) {
  if (&ADest == this) return;
  // A negative index means the whole list.
  if (ASourceIndex < 0) ASourceIndex = 0;
  // Taken from the end (each removal is O(1)), then appended in order.
  std::vector<std::unique_ptr<TZEQCharRun>> moved;
  while (Count() > ASourceIndex) moved.push_back(Detach(Count() - 1));
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) ADest.Add(std::move(*it));
}

TZEQCharRunLinked* TZEQCharRuns::LinkedAt(int32_t AIndex) const {
  TZEQCharRun* run = GetItems(AIndex);
  if (run->Type_() != acrtLinked) throw zeq::Exception("Char run is not linked");
  return static_cast<TZEQCharRunLinked*>(run);
}

void TZEQCharRuns::DeleteLinkedAndContent(int32_t AIndex) {
  TZEQCharRunLinked* run = LinkedAt(AIndex);
  const int32_t first = IndexOf(run->GetFirst());
  const int32_t last = IndexOf(run->GetLast());
  // A chain that reaches into another paragraph has an end that is not in this list, and then
  // nothing is deleted.
  if (first < 0 || last < 0 || last < first) return;
  // From the back, so that the indexes still to come do not shift. The first mark, which holds the
  // field, goes last and need not hand it on.
  for (int32_t i = last; i >= first; --i) ForceDelete(i);
}

// Removes the marks and leaves the runs between them, the opposite of DeleteLinkedAndContent in
// that respect. It uses Delete, so protection and the handler apply.
void TZEQCharRuns::_DeleteLinked(int32_t AIndex) {
  TZEQCharRunLinked* run = LinkedAt(AIndex);
  std::vector<TZEQCharRunLinked*> chain;
  // Collected before anything is deleted, because a deletion changes the links that this walk
  // follows.
  for (TZEQCharRunLinked* r = run->GetFirst(); r; r = r->LinkedNext()) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int32_t i = IndexOf(*it);
    if (i >= 0) Delete(i);  // marks of other paragraphs stay
  }
}

std::unique_ptr<TZEQGraphicObj> TZEQCharRuns::SnatchGraphic(TZEQGraphicObj* AGraphic) {
  for (int32_t i = 0; AGraphic && i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    if (r->Type_() == acrtGraphic && static_cast<TZEQCharRunGraphic*>(r)->Graphic() == AGraphic) {
      // Taken out before the run is deleted, since the graphic would die with it.
      std::unique_ptr<TZEQGraphicObj> taken = static_cast<TZEQCharRunGraphic*>(r)->ReleaseGraphic();
      Delete(i);
      return taken;
    }
  }
  return nullptr;
}

void TZEQCharRuns::ClearMisspelled() {
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    if (!r->CHPX()) continue;
    r->CHPX()->Remove(zqciMisspelled);  // not set reads false
    // The list may be freed here, so r->CHPX() has to be read anew after this.
    r->DeleteCHPXIfEmpty();
  }
}

void TZEQCharRuns::AddRevision(const TZEQRevisionData& ARevision) {
  // A run owns its revision, so each gets a clone.
  for (int32_t i = 0; i < Count(); ++i) GetItems(i)->AddRevision(ARevision.Clone());
}

void TZEQCharRuns::Append(const TZEQCharRuns& ACRs) {
  if (&ACRs == this) return;
  // The earlier state is restored on both ways out. The positions are counted once after the last
  // run, unless an outer update is still running.
  const bool wasUpdating = Updating();
  SetUpdating(true);
  try {
    for (int32_t i = 0; i < ACRs.Count(); ++i) {
      const TZEQCharRun& src = *ACRs.GetItems(i);
      std::unique_ptr<TZEQCharRun> run = CreateSame(src);
      run->Assign(src);
      Add(std::move(run));
    }
  } catch (...) {
    SetUpdating(wasUpdating);
    throw;
  }
  SetUpdating(wasUpdating);
  if (!wasUpdating) UpdatePositions(0);
}

void TZEQCharRuns::Assign(const TZEQCharRuns& ARuns) {
  if (&ARuns == this) return;
  // The old runs are freed here, so pointers to them are dead. Assigning a list to itself was
  // ruled out above, as this would empty the source.
  Clear();
  Append(ARuns);
}

// Makes a run of ACR's kind for this list without inserting it. It gets what its constructor needs
// and a clone of the revision; text, flags and properties are the caller's part, through Assign or
// CopyBaseInto. ACR may come from another document.
std::unique_ptr<TZEQCharRun> TZEQCharRuns::CreateSame(const TZEQCharRun& ACR) {
  std::unique_ptr<TZEQCharRun> run;
  switch (ACR.Type_()) {
    case acrtText:
    case acrtFldChar:
    case acrtInstrText:
      run = std::make_unique<TZEQCharRun>(this);
      break;
    case acrtTab:
      run = std::make_unique<TZEQCharRunTab>(this);
      break;
    case acrtBreak:
      run = std::make_unique<TZEQCharRunBreak>(this, static_cast<const TZEQCharRunBreak&>(ACR).BreakType());
      break;
    case acrtGraphic: {
      const TZEQGraphicObj* g = static_cast<const TZEQCharRunGraphic&>(ACR).Graphic();
      run = std::make_unique<TZEQCharRunGraphic>(this, g ? g->CreateSame() : nullptr);
      break;
    }
    case acrtPicture:
      // Made without picture data; Assign and Clone of the picture run copy it.
      run = std::make_unique<TZEQCharRunPicture>(this, nullptr, aptUnknown);
      break;
    case acrtHyperlink: {
      TZEQHyperlink* src = static_cast<const TZEQCharRunHyperlink&>(ACR).Hyperlink();
      TZEQHyperlink* target = src;
      if (src && FRootData && FRootData->Hyperlinks()) {
        // Link targets belong to a document, so the address is looked up in this one and added if
        // it is new. When this document has no list of targets, the source's own target is used.
        target = FRootData->Hyperlinks()->FindByAddress(src->Address());
        if (!target) target = FRootData->Hyperlinks()->Add(src->Address(), src->Type_());
      }
      // The new run releases a use when it dies: count it here.
      if (target) target->Use();
      run = std::make_unique<TZEQCharRunHyperlink>(this, nullptr, target);
      break;
    }
    case acrtSimpleField: {
      const auto& src = static_cast<const TZEQCharRunSimpleField&>(ACR);
      if (src.OwnsField() && src.SimpField()) {
        // The field is made anew from its instruction and then filled, so the copy has an object
        // of its own instead of the source's.
        std::shared_ptr<TZEQSimpleField> field = CreateFieldFromInstr(src.SimpField()->InstrText());
        field->Assign(*src.SimpField());
        run = std::make_unique<TZEQCharRunSimpleField>(this, nullptr, std::move(field), true);
      } else {
        // A continuation run shares the field of the field run before it; one with
        // none before it continues nothing.
        const TZEQCharRun* prev = src.Prev();
        if (!prev || prev->Type_() != acrtSimpleField) throw zeq::Exception("Unhandled char run");
        run = std::make_unique<TZEQCharRunSimpleField>(
            this, nullptr, static_cast<const TZEQCharRunSimpleField*>(prev)->SharedField(), false);
      }
      // The constructor filled in the whole text of the field; the caller puts in the source run's
      // text.
      run->FText.clear();
      break;
    }
    case acrtLinked:
      // Marks other than bookmarks come out as plain runs, so such a copy has no chain and no
      // field object.
      if (static_cast<const TZEQCharRunLinked&>(ACR).LinkedType() == acrltBookmark)
        run = std::make_unique<TZEQCharRunLinked>(this, nullptr, std::unique_ptr<TZEQMarkup>(), acrltBookmark);
      else
        run = std::make_unique<TZEQCharRun>(this);
      break;
    case acrtFootnote:
    case acrtFootnoteRef: {
      const auto& src = static_cast<const TZEQCharRunFootnote&>(ACR);
      run = std::make_unique<TZEQCharRunFootnote>(this, src.IsRef(), src.IsEndnoteFlag());
      break;
    }
    default:
      throw zeq::Exception("Unhandled char run");
  }
  if (ACR.Revision()) run->AddRevision(ACR.Revision()->Clone());
  return run;
}

// The position after the last character: 3 for "ab", but 0 for a paragraph without runs.
int32_t TZEQCharRuns::EndOfParaPos() const { return Count() == 0 ? 0 : Last()->EndPos(); }

// Breaks, marks and field codes do not count, while a tab, a picture or a note counts as one.
// "ab", a line break and a tab give 3. The sum is 64-bit and is cut at INT32_MAX instead of
// wrapping.
int32_t TZEQCharRuns::TextLength() const {
  int64_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TZEQCharRun* r = GetItems(i);
    switch (r->Type_()) {
      case acrtBreak: case acrtLinked: case acrtFldChar: case acrtInstrText:
        break;
      default:
        n += r->Len();
    }
  }
  return int32_t(std::min<int64_t>(n, INT32_MAX));
}

TZEQCharRun* TZEQCharRuns::FindAbsolute(int32_t CP, bool AReturnExact) const {
  if (Count() == 0) return nullptr;
  if (CP >= EndOfParaPos()) {
    TZEQCharRun* last = Last();
    if (last->Type_() == acrtLinked) {
      // The end of the chain may lie in another paragraph, so it is returned only if it is in this
      // list.
      TZEQCharRunLinked* chainLast = static_cast<TZEQCharRunLinked*>(last)->GetLast();
      if (chainLast->Parent() == this && IndexOf(chainLast) >= 0) return chainLast;
    }
    return last;
  }
  // A binary search over ranges that include the start and exclude the end, which needs the start
  // positions to be up to date. An empty run holds no position and cannot be hit. A CP below 1
  // leaves found at -1 and gives null.
  int32_t lo = 0, hi = Count() - 1, found = -1;
  while (lo <= hi) {
    const int32_t probe = lo + (hi - lo) / 2;
    const TZEQCharRun* r = GetItems(probe);
    if (r->StartPos() <= CP && CP < r->EndPos()) {
      found = probe;
      break;
    }
    if (CP < r->StartPos()) hi = probe - 1;
    else lo = probe + 1;
  }
  if (found < 0) return nullptr;
  // An empty run just before the position wins over the run that starts
  // there; a position inside a run is that run's.
  if (!AReturnExact && GetItems(found)->StartPos() == CP) {
    while (found > 0) {
      const TZEQCharRun* p = GetItems(found - 1);
      const TZEQCharRunType t = p->Type_();
      if (p->Len() != 0 || (t != acrtText && t != acrtHyperlink && t != acrtSimpleField)) break;
      --found;
    }
  }
  return GetItems(found);
}

// If two markers have the same Id, the first in order is returned.
TZEQCharRunBreak* TZEQCharRuns::FindMarker(int32_t AId) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    if (r->Type_() == acrtBreak) {
      auto* b = static_cast<TZEQCharRunBreak*>(r);
      if (b->BreakType() == acrbMarker && b->Id == AId) return b;
    }
  }
  return nullptr;
}

// AInstr is compared with the start of the instruction as stored, including the leading space that
// AddComplexField and BeginTOC put there.
TZEQCharRunInstrText* TZEQCharRuns::FindInstrText(std::u16string_view AInstr) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    if (r->Type_() == acrtInstrText && zeq::StartsWith(static_cast<TZEQCharRunInstrText*>(r)->InstrText, AInstr))
      return static_cast<TZEQCharRunInstrText*>(r);
  }
  return nullptr;
}

TZEQCharRunFootnote* TZEQCharRuns::FindFootnoteEndnote(bool AEndnote) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    // Note references have another type and are passed over.
    if (r->Type_() == acrtFootnote && static_cast<TZEQCharRunFootnote*>(r)->IsEndnoteFlag() == AEndnote)
      return static_cast<TZEQCharRunFootnote*>(r);
  }
  return nullptr;
}

bool TZEQCharRuns::IsEqualCHPX(const TZEQCharRun& CR1, const TZEQCharRun& CR2) {
  // An emptied list sets nothing: it counts as none.
  const bool a = HasProps(CR1.CHPX()), b = HasProps(CR2.CHPX());
  if (!a && !b) return true;
  return a && b && CR1.CHPX()->Equal(CR2.CHPX());
}

namespace {
// The displayed character of ACR at position P; false outside the run.
bool CharAt(const TZEQCharRun* ACR, int32_t P, char16_t& C) {
  if (!ACR) return false;
  const int64_t i = int64_t(P) - ACR->StartPos();
  if (i < 0 || i >= ACR->Len()) return false;
  C = ACR->DisplayChar(int32_t(i));
  return true;
}
}  // namespace

// P moves even when the call fails. CR goes on past empty runs to the one that holds P; at
// EndOfParaPos() no run does, so CR ends null and the result is false.
bool TZEQCharRuns::NextChar(TZEQCharRun*& CR, int32_t& P, char16_t& C) const {
  ++P;
  if (P > EndOfParaPos()) return false;
  while (CR && !CharAt(CR, P, C)) CR = Next(CR);
  return CR != nullptr;
}

// The mirror of NextChar. Stepping below position 1 fails with P at 0 and CR unchanged.
bool TZEQCharRuns::PrevChar(TZEQCharRun*& CR, int32_t& P, char16_t& C) const {
  --P;
  if (P <= 0) return false;
  while (CR && !CharAt(CR, P, C)) CR = Prev(CR);
  return CR != nullptr;
}

// Walks back over the shown characters, across run borders, until a separator. In "ab cd" with P =
// 5 it reads 'c' at 4 and the space at 3, then sets P to 4. If P is on a separator or outside CR,
// the result is null and P stays.
TZEQCharRun* TZEQCharRuns::FindBeginningOfWord(int32_t& P, TZEQCharRun* CR) const {
  char16_t c = 0;
  if (!CharAt(CR, P, c) || zeq::IsWordSeparator(c)) return nullptr;
  int32_t p = P;
  TZEQCharRun* r = CR;
  for (;;) {
    // The walk passed the start of the paragraph without a separator, so the word begins there.
    if (!PrevChar(r, p, c)) {
      P = 1;
      return First();
    }
    if (zeq::IsWordSeparator(c)) {
      // One step forward again, from the separator to the word's first character; r moves to the
      // next run if that character lies there.
      NextChar(r, p, c);
      P = p;
      return r;
    }
  }
}

// P becomes the position after the word: in "ab cd", 1 becomes 3. The result is the run holding
// the separator found there, which may come after the word's last run. Without a separator, P is
// the end of the paragraph.
TZEQCharRun* TZEQCharRuns::FindEndOfWord(int32_t& P, TZEQCharRun* CR) const {
  char16_t c = 0;
  if (!CharAt(CR, P, c) || zeq::IsWordSeparator(c)) return nullptr;
  int32_t p = P;
  TZEQCharRun* r = CR;
  for (;;) {
    if (!NextChar(r, p, c)) {
      P = EndOfParaPos();
      return Last();
    }
    if (zeq::IsWordSeparator(c)) {
      P = p;
      return r;
    }
  }
}

// The character at P itself is not tested; the search starts behind it. In "a  b" with P = 1 the
// first non-blank is at 4, and P steps back to 3, the last blank. With only blanks left, P is the
// end of the paragraph.
TZEQCharRun* TZEQCharRuns::SkipSpaces(int32_t& P, TZEQCharRun* CR) const {
  char16_t c = 0;
  TZEQCharRun* r = CR;
  for (;;) {
    if (!r || !NextChar(r, P, c)) {
      P = EndOfParaPos();
      return Last();
    }
    if (!IsWhitespaceChar(c)) {
      PrevChar(r, P, c);
      return r;
    }
  }
}

// True when no whitespace stands on either side of the border, as between "wo" and "rd". Only
// whitespace is tested, unlike in zeq::IsWordSeparator, so "a-" followed by "b" counts as a split
// word.
bool TZEQCharRuns::IsSplitWordPrev(const TZEQCharRun* CR) const {
  const TZEQCharRun* p = CR ? Prev(CR) : nullptr;
  return p && !IsWhitespaceChar(CR->FirstChar()) && !IsWhitespaceChar(p->LastChar());
}

bool TZEQCharRuns::IsSplitWordNext(const TZEQCharRun* CR) const {
  const TZEQCharRun* n = CR ? Next(CR) : nullptr;
  return n && !IsWhitespaceChar(CR->LastChar()) && !IsWhitespaceChar(n->FirstChar());
}

// Cuts the run before position ACP and returns the tail, which the caller must insert. For "Hello"
// starting at 11, ACP 13 leaves "He" and returns "llo". ACP must be a position inside the run; its
// start is allowed and leaves an empty head.
std::unique_ptr<TZEQCharRun> TZEQCharRuns::Split(TZEQCharRun* ACR, int32_t ACP) {
  const int64_t p = int64_t(ACP) - ACR->StartPos();
  if (p + 1 < 1 || ACR->Len() < p + 1) throw zeq::Exception("Invalid pos in Split");
  if (ACR->IsAtom()) throw zeq::Exception("Char run is atom");
  // Cloned first, so that a clone that raises leaves the run's text whole. The tail thereby gets
  // the properties, flags and revision of the head.
  std::unique_ptr<TZEQCharRun> tail = ACR->Clone();
  tail->FText = ACR->FText.view().substr(size_t(p));
  ACR->SetRawText(ACR->FText.view().substr(0, size_t(p)));
  return tail;
}

TZEQCharRun* TZEQCharRuns::SplitAndInsert(TZEQCharRun* ACR, int32_t ACP) {
  const int32_t at = IndexOf(ACR);
  if (at < 0) throw zeq::Exception("Invalid pos in Split");
  std::unique_ptr<TZEQCharRun> run;
  // At or past the run's end there is nothing to cut, so an empty run with the same properties is
  // inserted behind it. A position before the run raises in Split.
  if (ACP < ACR->EndPos()) {
    run = Split(ACR, ACP);
  } else {
    run = ACR->Clone();
    run->FText.clear();
  }
  return Insert(at + 1, std::move(run));
}

// The character stays at the end of the head: "a;b;c" split at ';' becomes "a;", "b;" and "c".
void TZEQCharRuns::SplitAllAtChar(char16_t AChar) {
  for (int32_t i = 0; i < Count(); ++i) {
    TZEQCharRun* r = GetItems(i);
    if (r->IsAtom()) continue;
    const std::u16string_view text = r->RawTextView();
    const size_t k = text.find(AChar);
    // A character at the very end needs no split, which would only add an empty run.
    if (k == std::u16string_view::npos || k + 1 >= text.size()) continue;
    // The tail is examined again as the next run.
    Insert(i + 1, Split(r, r->StartPos() + int32_t(k) + 1));
  }
}

void TZEQCharRuns::Combine() {
  if (Count() > 0) CombineRange(0, Count() - 1, true);
}

void TZEQCharRuns::Combine2(int32_t AI1, int32_t AI2) { CombineRange(AI1, AI2, true); }

void TZEQCharRuns::Combine(int32_t AI1, int32_t AI2) { CombineRange(AI1, AI2, false); }

// Tidies up around an edit: one neighbour on each side is included, so that the edited runs can
// join the text around them. For a single run at index 3 of 6, the range is 2 to 4. One null
// argument is replaced by the other.
void TZEQCharRuns::Combine(TZEQCharRun* CR1, TZEQCharRun* CR2) {
  if (!CR1 && !CR2) return;
  if (!CR1) CR1 = CR2;
  if (!CR2) CR2 = CR1;
  if (CR1->IsAtom() || CR2->IsAtom()) return;
  const int32_t i1 = IndexOf(CR1), i2 = IndexOf(CR2);
  if (i1 < 0 || i2 < 0) return;
  Combine(std::max(i1 - 1, 0), std::min(i2 + 1, Count() - 1));
}

// One pass over [AI1, AI2]: the runs are taken out from AI1 on, merged into
// a new sequence and put back, so the cost is linear in the runs from AI1 to
// the end. Text moves as stored; merged-away and empty runs are freed
// whatever their protection (no text is lost by it), and runs whose flags
// differ are kept apart.
void TZEQCharRuns::CombineRange(int32_t AI1, int32_t AI2, bool AWholePara) {
  AI1 = std::max(AI1, 0);
  AI2 = std::min(AI2, Count() - 1);
  if (AI1 >= AI2) return;
  auto canMerge = [AWholePara](const TZEQCharRun& A, const TZEQCharRun& B) {
    if (A.Flags() != B.Flags() || !A.CanCombine(B) || !IsEqualCHPX(A, B)) return false;
    // Around an edit, runs carrying revisions stay apart.
    return AWholePara || (!A.Revision() && !B.Revision());
  };
  // Most ranges (every paragraph after a load) have nothing to merge or
  // drop: the runs stay in place, their positions counted again as taking
  // them out and adding them back would.
  bool change = false;
  for (int32_t k = AI1 + 1; k <= AI2 && !change; ++k) {
    const TZEQCharRun& a = *GetItems(k - 1);
    const TZEQCharRun& b = *GetItems(k);
    // Has to test the same conditions as the merge loop below; a case missing here would leave its
    // runs unmerged.
    change = canMerge(a, b) || a.CanDelete() || (AWholePara && b.CanDelete());
  }
  if (!change) {
    UpdatePositions(AI1);
    TellDirty();
    return;
  }
  // Pointers to merged-away or dropped runs are dead after this. Of a merged pair the left run
  // survives, with the joined text.
  std::vector<std::unique_ptr<TZEQCharRun>> taken;
  taken.reserve(size_t(Count() - AI1));
  while (Count() > AI1) taken.push_back(Detach(Count() - 1));
  std::reverse(taken.begin(), taken.end());

  const size_t rangeEnd = size_t(AI2 - AI1) + 1;
  std::vector<std::unique_ptr<TZEQCharRun>> kept;
  kept.reserve(taken.size());
  // The run still open: what follows is joined to it, replaces it when it can be deleted, or
  // closes it into kept.
  std::unique_ptr<TZEQCharRun> a = std::move(taken[0]);
  for (size_t k = 1; k < rangeEnd; ++k) {
    std::unique_ptr<TZEQCharRun> b = std::move(taken[k]);
    if (canMerge(*a, *b)) {
      // Set directly, as the runs are outside the list and their positions are counted when they
      // are added back.
      a->FText += b->FText;
      b.reset();
    } else if (a->CanDelete()) {
      a = std::move(b);
    } else if (AWholePara && b->CanDelete()) {
      b.reset();
    } else {
      kept.push_back(std::move(a));
      a = std::move(b);
    }
  }
  // The open run is kept even if it could be deleted, so the range does not vanish altogether.
  kept.push_back(std::move(a));
  for (size_t k = rangeEnd; k < taken.size(); ++k) kept.push_back(std::move(taken[k]));
  // Each run starts where the one before it ends, by way of Notify, so no UpdatePositions is
  // needed here.
  for (auto& r : kept) Add(std::move(r));
  TellDirty();
}

// Builds the effective character properties in layers, the general ones first: the document's
// master or the defaults, the paragraph style, the paragraph's own CHPX, then the run's. The order
// matters, as a later layer goes over an earlier one.
void TZEQCharRun::SetupFontData(TZEQFontDataDoc& AFontData, const TZEQPAPX* APAPX) const {
  const TZEQRootData* root = RootData();
  AFontData.CHP.Assign(root && root->MasterCHP() ? *root->MasterCHP() : TZEQCHP::Defaults());
  if (APAPX) {
    // The paragraph style as it resolves: the styles it is based on first,
    // each under the one based on it.
    const TZEQCHPX* chain[zeq::MaxStyleChain];
    int n = 0;
    zeq::WalkStyleChain(APAPX->Style(), [&](zeq::IPropStyle* AStyle) {
      if (const TZEQCHPX* own = AStyle->StyleCHPX()) chain[n++] = own;
      return false;
    });
    while (n > 0) AFontData.CHP.Merge(chain[--n]);
    if (const TZEQCHPX* mark = APAPX->CHPX()) AFontData.CHP.Merge(mark);
  }
  if (const TZEQCHPX* own = CHPX()) AFontData.CHP.Merge(own);
}
