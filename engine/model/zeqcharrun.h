// Character runs and the run list of a paragraph. A run is one stretch of
// content of a single kind (text, tab, break, graphic, picture, hyperlink
// text, simple-field result, note mark, field character, instruction, range
// mark); the list owns its runs and keeps their indexes and 1-based start
// positions current.
//
// Positions: a run occupies Len() positions (the length of its stored text),
// for every kind. Case formatting (all caps, small caps) is applied only when
// Text() is read; everything structural moves the stored text.
//
// Plain text: text, hyperlink and simple-field runs give their text, a tab
// U+0009, a line, page or column break CR LF, every other kind nothing. A
// run deleted or moved away by a tracked change stays in the list with its
// revision (rejecting brings it back) and gives nothing.
//
// Range marks: the object of a range (its Field) is held by its kind:
// TZEQCharRunLinked::AsMarkup (bookmarks, comments, permissions),
// AsComplex (complex fields) and AsPara (the object of a revision mark)
// read it, SetField, SetComplexField and SetPara write it, HasField asks
// whether there is one.
//
// Memory: a run is five words. Its text is one pointer to a block holding
// length, capacity and characters (TZEQRunText; RawText copies, RawTextView
// reads in place); its own CHPX and revision share one word (a block with
// both once it has a revision); its flags ride in the low bits of its parent
// pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/zeqchp.h"
#include "model/zeqdocprops.h"
#include "model/zeqeventslot.h"
#include "model/zeqruntext.h"
#include "base/zequtils.h"

class TZEQBitmap;
class TZEQBookmark;
class TZEQCharRuns;
class TZEQCharRunFootnote;
class TZEQComment;
class TZEQComplexField;
class TZEQGraphicObj;
class TZEQHyperlink;
class TZEQLogPara;
class TZEQMarkup;
class TZEQPermission;
class TZEQPicture;
class TZEQRootData;
class TZEQSimpleField;
class TZEQStream;

// ---- enumerations ------------------------------------------------------------------

enum TZEQCharRunType : uint8_t {
  acrtText, acrtTab, acrtBreak, acrtGraphic, acrtPicture, acrtHyperlink, acrtSimpleField, acrtLinked,
  acrtFootnote, acrtFootnoteRef, acrtFldChar, acrtInstrText
};
enum TEQCharRunLinkedType : uint8_t { acrltBookmark, acrltPermission, acrltComment, acrltComplexField, acrltRevision };
enum TZEQCharRunFldCharType : uint8_t { acrfctBegin, acrfctSeparate, acrfctEnd };
enum TZEQCharRunFlag : uint8_t { acrfReadOnly = 1u << 0, acrfDoNotCopy = 1u << 1 };
using TZEQCharRunFlags = uint8_t;  // bits of TZEQCharRunFlag
enum TZEQCharRunChange : uint8_t { acrcNone, acrcDeleted };
enum TZEQCharRunLinkedPos : uint8_t { acrlpSingle, acrlpFirst, acrlpMiddle, acrlpLast };
enum TZEQCharRunBreakType : uint8_t {
  acrbtLineBreak, acrbtPageBreak, acrbtColumn, acrbMarker, acrbtSeparator, acrbtContinuationSeparator
};

class TZEQCharRun;
using TZEQCharRunIterEvent = std::function<void(TZEQCharRun* ACharRun, bool& AContinue)>;
using TZEQCharRunChangeEvent = std::function<void(TZEQCharRun* ACharRun, TZEQCharRunChange AChange)>;
using TZEQCharRunNotifyEvent = std::function<void(void* ASender)>;

// Atoms have no editable text: everything but text, hyperlink and simple-field runs.
constexpr bool IsAtomType(TZEQCharRunType AType) {
  return AType != acrtText && AType != acrtHyperlink && AType != acrtSimpleField;
}

// ---- note registry entry -------------------------------------------------------------

// The registry entry a note run points to; the note registry owns it. The
// entry and its run forget each other when either is destroyed.
class TZEQFootnoteBaseItem {
 public:
  TZEQFootnoteBaseItem() = default;
  TZEQFootnoteBaseItem(const TZEQFootnoteBaseItem&) = delete;
  TZEQFootnoteBaseItem& operator=(const TZEQFootnoteBaseItem&) = delete;
  virtual ~TZEQFootnoteBaseItem();

  virtual std::u16string PlainText() const = 0;
  virtual void SetPlainText(std::u16string_view AValue) = 0;

  TZEQCharRunFootnote* CharRun() const { return FCharRun; }
  void SetCharRun(TZEQCharRunFootnote* AValue) { FCharRun = AValue; }
  int32_t FileId() const { return FFileId; }
  void SetFileId(int32_t AValue) { FFileId = AValue; }
  // The note's 0-based number; kept by the registry.
  int32_t Index() const { return FIndex; }
  void SetIndex(int32_t AValue) { FIndex = AValue; }

 private:
  TZEQCharRunFootnote* FCharRun = nullptr;  // not owned
  int32_t FFileId = 0;
  int32_t FIndex = 0;
};

// ---- runs ------------------------------------------------------------------------------

class TZEQPAPX;

// The character properties a run is laid out with, as SetupFontData builds
// them: one complete record.
struct TZEQFontDataDoc {
  TZEQCHP CHP;
};

class TZEQCharRun : public TZEQIndexObject {
 public:
  // A copy of AList is kept when it holds a property. The run starts
  // read-only and in no list.
  explicit TZEQCharRun(TZEQCharRuns* AParent, const TZEQCHPX* AList = nullptr);
  // Fires the list's OnChange (acrcDeleted) unless the list is being freed.
  ~TZEQCharRun() override;

  // The stored text with the case transform of the CHPX (display only).
  virtual std::u16string Text() const;
  // A user edit: ignored while ReadOnlyActive.
  void SetText(std::u16string_view AValue);
  // The stored text, without a copy: valid until the text next changes.
  std::u16string_view RawTextView() const { return FText; }
  std::u16string RawText() const { return std::u16string(FText.view()); }
  // Stores the text whatever the protection; start positions follow.
  void SetRawText(std::u16string_view AValue);
  // What the run contributes to plain text: text of text, hyperlink and
  // field-result runs, U+0009 for a tab, CR LF for a line, page or column
  // break; nothing for marks, placeholders or text deleted or moved away by
  // a tracked change.
  std::u16string PlainText() const;
  // Appends the same text to AOut, without a copy of its own.
  void AppendPlainTextTo(std::u16string& AOut) const;

  virtual void Assign(const TZEQCharRun& ACR);
  // A copy in no list (index -1) that refers to the same list.
  virtual std::unique_ptr<TZEQCharRun> Clone() const;
  // Clone with the stored text cut to positions [ACP1, ACP2) for kinds with text.
  std::unique_ptr<TZEQCharRun> Clone(int32_t ACP1, int32_t ACP2) const;
  virtual TZEQCharRunType Type_() const { return acrtText; }
  int32_t Len() const { return int32_t(FText.size()); }

  TZEQCharRuns* Parent() const { return reinterpret_cast<TZEQCharRuns*>(FParentFlags & ~FlagMask); }
  void SetParent(TZEQCharRuns* AValue) { FParentFlags = reinterpret_cast<uintptr_t>(AValue) | Flags(); }
  TZEQRootData* RootData() const;
  int32_t StartPos() const { return FStartPos; }
  void SetStartPos(int32_t AValue) { FStartPos = AValue; }
  int32_t EndPos() const { return int32_t(uint32_t(FStartPos) + uint32_t(Len())); }
  int32_t LastPos() const { return EndPos() - 1; }

  TZEQCharRunFlags Flags() const { return TZEQCharRunFlags(FParentFlags & FlagMask); }
  // Keeps the bits of TZEQCharRunFlag only.
  void SetFlags(TZEQCharRunFlags AValue) { FParentFlags = (FParentFlags & ~FlagMask) | (AValue & FlagMask); }
  bool ReadOnly() const { return Flags() & acrfReadOnly; }
  void SetReadOnly(bool AValue) { SetFlag(acrfReadOnly, AValue); }
  bool DoNotCopy() const { return Flags() & acrfDoNotCopy; }
  void SetDoNotCopy(bool AValue) { SetFlag(acrfDoNotCopy, AValue); }
  // Read-only while the document enforces editing protection.
  bool ReadOnlyActive() const;

  // Text changes.
  void Append(std::u16string_view S);
  // Deletes ACount characters from the 1-based AIndex; 0 while ReadOnlyActive,
  // else the old length - AIndex + 1.
  int32_t DeleteChars(int32_t AIndex, int32_t ACount);
  std::u16string CopyText(int32_t ACP1, int32_t ACP2) const;
  char16_t CPGetChar(int32_t APosition) const;
  char16_t FirstChar() const { return FText.empty() ? u'\0' : FText.front(); }
  char16_t LastChar() const { return FText.empty() ? u'\0' : FText.back(); }
  // The displayed character at the 0-based AIndex of the stored text.
  char16_t DisplayChar(int32_t AIndex) const;
  bool ScanCharNext(int32_t& P) const;
  void MakeDirty();

  // Character properties.
  TZEQCHPX* CHPX() const { return FProps.CHPX(); }
  // Frees the current list; a copy of AValue when given.
  void SetCHPX(const TZEQCHPX* AValue);
  // The run's list, else the master's.
  TZEQCHPX* _CHPX() const;
  TZEQCHPX* AddCHPX();
  void DeleteCHPX() { FProps.SetCHPX(nullptr); }
  // AFontData from, in this order: the master character properties, the
  // character properties of APAPX's paragraph style as its based-on chain
  // resolves them (the farthest base first), APAPX's paragraph-mark CHPX and
  // this run's CHPX, each where there is one (APAPX may be nil).
  void SetupFontData(TZEQFontDataDoc& AFontData, const TZEQPAPX* APAPX) const;
  void DeleteCHPXIfEmpty();
  void InheritNextCHPXIfNil();
  void InheritPrevCHPXIfNil();

  // Revisions.
  TZEQRevisionData* Revision() const { return FProps.Revision(); }
  // Takes ARevision, or a new empty revision when nil.
  void AddRevision(std::unique_ptr<TZEQRevisionData> ARevision);
  void RemoveRevision() { FProps.SetRevision(nullptr); }
  bool HasEnabledRevision() const { return Revision() && Revision()->Enabled; }
  bool HasAnyRevision(TZEQRevisionType AType) const;
  TZEQRevisionData* RevisionCHPX() const { return CHPX() ? CHPX()->Revision() : nullptr; }
  // Text deleted or moved away by a tracked change.
  bool IsRemovedByRevision() const;

  // Kind tests.
  bool IsAtom() const { return IsAtomType(Type_()); }
  bool IsNotAtom() const { return !IsAtom(); }
  bool IsLineBreak() const;
  bool IsPageBreak() const;
  bool IsFootnote() const;
  bool IsEndnote() const;
  bool IsFootnoteRef() const;
  bool IsEndnoteRef() const;
  bool IsComplexField() const;
  bool CanDelete() const { return Type_() == acrtText && FText.empty(); }

  // Combining predicates.
  bool RevisionCompatible(const TZEQCharRun& ACR) const;
  bool CanCombine(const TZEQCharRun& ACR) const;
  bool CanCombine2(const TZEQCharRun& ACR) const { return CanCombine(ACR); }
  bool CanCombineRight() const;
  bool CanCombineLeft() const;
  bool CanCombineLeft(const TZEQCharRun& ACR) const;
  bool CanCombineRight(const TZEQCharRun& ACR) const;

  // Neighbours in the run's own list.
  TZEQCharRun* Next() const;
  TZEQCharRun* Prev() const;
  TZEQCharRun* First() const;
  TZEQCharRun* Last() const;

  // Inserts a new mark before / after this run in its list.
  TZEQCharRun* InsertLinkedBefore(std::unique_ptr<TZEQMarkup> AField, TEQCharRunLinkedType AType);
  TZEQCharRun* InsertLinkedAfter(std::unique_ptr<TZEQMarkup> AField, TEQCharRunLinkedType AType);

 protected:
  friend class TZEQCharRuns;
  // Copies CHPX (without style mapping), stored text and flags into ACopy.
  void CopyBaseInto(TZEQCharRun& ACopy) const;

  // The run's own CHPX and revision, both owned, in one word: the CHPX
  // alone, or once the run has a revision a block with both (low bit set).
  class TProps {
   public:
    TProps() = default;
    TProps(const TProps&) = delete;
    TProps& operator=(const TProps&) = delete;
    ~TProps();
    TZEQCHPX* CHPX() const { return Both() ? Both()->CHPX.get() : reinterpret_cast<TZEQCHPX*>(FWord); }
    TZEQRevisionData* Revision() const { return Both() ? Both()->Revision.get() : nullptr; }
    // Each frees the value it replaces.
    void SetCHPX(std::unique_ptr<TZEQCHPX> AValue);
    void SetRevision(std::unique_ptr<TZEQRevisionData> AValue);

   private:
    struct TBoth {
      std::unique_ptr<TZEQCHPX> CHPX;
      std::unique_ptr<TZEQRevisionData> Revision;
    };
    TBoth* Both() const { return FWord & 1 ? reinterpret_cast<TBoth*>(FWord & ~uintptr_t(1)) : nullptr; }
    uintptr_t FWord = 0;
  };

  // First, so that it fills the base's tail padding: a run is five words.
  int32_t FStartPos = 1;
  TZEQRunText FText;
  TProps FProps;

 private:
  // The flags ride in the low bits of the (8-aligned) parent pointer.
  static constexpr uintptr_t FlagMask = acrfReadOnly | acrfDoNotCopy;
  // A list holds pointers, so it is at least pointer-aligned.
  static_assert(FlagMask < alignof(void*));
  void SetFlag(TZEQCharRunFlag AFlag, bool AValue) {
    SetFlags(AValue ? TZEQCharRunFlags(Flags() | AFlag) : TZEQCharRunFlags(Flags() & ~AFlag));
  }
  // The owning list; for a run in no list (a clone, a detached run) the list
  // it came from, which it must not outlive. Not owned. With the flags.
  uintptr_t FParentFlags;
  // Positions of this run and the runs after it.
  void TextChanged();
};

class TZEQCharRunTab final : public TZEQCharRun {
 public:
  explicit TZEQCharRunTab(TZEQCharRuns* AParent);
  TZEQCharRunType Type_() const override { return acrtTab; }
  double PixelWidth = 0;  // layout width
};

class TZEQCharRunBreak final : public TZEQCharRun {
 public:
  TZEQCharRunBreak(TZEQCharRuns* AParent, TZEQCharRunBreakType ABreakType);
  void Assign(const TZEQCharRun& ACR) override;
  TZEQCharRunType Type_() const override { return acrtBreak; }
  TZEQCharRunBreakType BreakType() const { return FBreakType; }
  int32_t Id = 0;  // marker id

 private:
  TZEQCharRunBreakType FBreakType;
};

class TZEQCharRunGraphic final : public TZEQCharRun {
 public:
  // Takes ownership of AGraphic (nil allowed).
  TZEQCharRunGraphic(TZEQCharRuns* AParent, std::unique_ptr<TZEQGraphicObj> AGraphic);
  ~TZEQCharRunGraphic() override;
  void Assign(const TZEQCharRun& ACR) override;
  std::unique_ptr<TZEQCharRun> Clone() const override;
  TZEQCharRunType Type_() const override { return acrtGraphic; }
  TZEQGraphicObj* Graphic() const { return FGraphic.get(); }
  // Gives the object up: the run keeps none.
  std::unique_ptr<TZEQGraphicObj> ReleaseGraphic();
  bool FullWidth = false;

 private:
  std::unique_ptr<TZEQGraphicObj> FGraphic;
};

class TZEQCharRunPicture final : public TZEQCharRun {
 public:
  // With a stream: its whole content becomes the original data, of type
  // APictType. Raises "Picture data over size limit" past the part cap.
  TZEQCharRunPicture(TZEQCharRuns* AParent, TZEQStream* AStream, TZEQPictureType APictType);
  ~TZEQCharRunPicture() override;
  void Assign(const TZEQCharRun& ACR) override;
  std::unique_ptr<TZEQCharRun> Clone() const override;
  TZEQCharRunType Type_() const override { return acrtPicture; }

  const std::string& Origdata() const { return FOrigdata; }
  TZEQPictureType OrigType() const { return FOrigType; }
  // Decoded on first use through the platform factory; data that cannot be
  // decoded gives an empty bitmap.
  TZEQBitmap* Bitmap() const;
  // Writes the original data, put in the file's place only when whole;
  // raises "Cannot write file" (the file as it was) on failure.
  void SavePictToFile(const std::u16string& AFileName) const;

 private:
  void CopyPictureFrom(const TZEQCharRunPicture& ASource);

  std::string FOrigdata;
  TZEQPictureType FOrigType = aptUnknown;
  mutable std::unique_ptr<TZEQBitmap> FBitmap;
};

class TZEQCharRunFootnote final : public TZEQCharRun {
 public:
  explicit TZEQCharRunFootnote(TZEQCharRuns* AParent, bool AIsRef = false, bool AIsEndnote = false);
  ~TZEQCharRunFootnote() override;
  // The note's number (Index + 1), "?" without a registry entry.
  std::u16string Text() const override;
  TZEQCharRunType Type_() const override { return FIsRef ? acrtFootnoteRef : acrtFootnote; }
  TZEQFootnoteBaseItem* Footnote() const { return FFootnote; }
  // Also points the entry back at this run.
  void SetFootnote(TZEQFootnoteBaseItem* AValue);
  bool IsRef() const { return FIsRef; }
  bool IsEndnoteFlag() const { return FIsEndnote; }
  void MakeEndnote(bool AEndnote) { FIsEndnote = AEndnote; }

 private:
  friend class TZEQFootnoteBaseItem;
  TZEQFootnoteBaseItem* FFootnote = nullptr;  // not owned: the note registry's
  bool FIsRef;
  bool FIsEndnote;
};

// A range mark. The chain's first run holds the range's object; it owns it
// when it was created with it, and hands object and ownership on to the
// next run when it dies first.
class TZEQCharRunLinked final : public TZEQCharRun {
 public:
  TZEQCharRunLinked(TZEQCharRuns* AParent, const TZEQCHPX* ACHPX, std::unique_ptr<TZEQMarkup> AField,
                    TEQCharRunLinkedType AType);
  TZEQCharRunLinked(TZEQCharRuns* AParent, const TZEQCHPX* ACHPX, std::unique_ptr<TZEQComplexField> AField);
  ~TZEQCharRunLinked() override;
  TZEQCharRunType Type_() const override { return acrtLinked; }

  TEQCharRunLinkedType LinkedType() const { return FLinkedType; }
  TZEQCharRunLinked* LinkedPrev() const { return FLinkedPrev; }
  TZEQCharRunLinked* LinkedNext() const { return FLinkedNext; }
  void SetLinkedPrev(TZEQCharRunLinked* AValue) { FLinkedPrev = AValue; }
  void SetLinkedNext(TZEQCharRunLinked* AValue) { FLinkedNext = AValue; }
  bool OwnsField() const { return FOwnedMarkup || FOwnedComplex; }
  bool HasField() const { return FMarkup || FComplex || FPara; }

  // Non-owning objects; an owned object replaced by another is freed.
  void SetField(TZEQMarkup* AValue);
  void SetComplexField(TZEQComplexField* AValue);
  void SetPara(void* AValue);
  TZEQMarkup* AsMarkup() const { return FMarkup; }
  TZEQBookmark* AsBookmark() const;
  TZEQPermission* AsPermission() const;
  TZEQComment* AsComment() const;
  TZEQComplexField* AsComplex() const { return FComplex; }
  void* AsPara() const { return FPara; }

  TZEQCharRunLinkedPos Position() const;
  TZEQCharRunLinked* GetFirst() const;
  TZEQCharRunLinked* GetLast() const;
  TZEQCharRunLinked* GetTextCR() const { return GetLast(); }
  int32_t LinkSpan() const;
  // Appends to ARuns a mark of this type without object, chained after the
  // chain's last run; it inherits the previous run's CHPX when ACHPX is nil.
  TZEQCharRunLinked* AddNext(const TZEQCHPX* ACHPX, TZEQCharRuns& ARuns);
  TZEQCharRunLinked* AddNext(const TZEQCHPX* ACHPX, TZEQCharRuns& ARuns, void* APara);
  TZEQCharRunLinked* InsertNext(TZEQCharRuns& ARuns, int32_t AIndex);
  TZEQCharRunLinked* InsertNext(TZEQCharRuns& ARuns, int32_t AIndex, void* APara);
  // The CHPX of the first text run between the chain's first and last run
  // in this run's list.
  TZEQCHPX* TextCHPX() const;

 private:
  void LinkAfterLast(TZEQCharRunLinked* ARun);
  void DropField();

  TZEQMarkup* FMarkup = nullptr;          // owned through FOwnedMarkup, or not owned
  TZEQComplexField* FComplex = nullptr;   // owned through FOwnedComplex, or not owned
  void* FPara = nullptr;                  // revision marks: any object; never owned
  std::unique_ptr<TZEQMarkup> FOwnedMarkup;
  std::unique_ptr<TZEQComplexField> FOwnedComplex;
  TEQCharRunLinkedType FLinkedType;
  TZEQCharRunLinked* FLinkedPrev = nullptr;  // chain neighbours; each unlinks itself when it dies
  TZEQCharRunLinked* FLinkedNext = nullptr;
};

// A field result. The result may be split into several runs: the first
// owns the field, continuation runs share it; the field lives while any
// run holds it.
class TZEQCharRunSimpleField final : public TZEQCharRun {
 public:
  // The stored text is the field's AsText.
  TZEQCharRunSimpleField(TZEQCharRuns* AParent, const TZEQCHPX* AList, std::shared_ptr<TZEQSimpleField> ASimpField,
                         bool AOwnsField);
  ~TZEQCharRunSimpleField() override;
  TZEQCharRunType Type_() const override { return acrtSimpleField; }
  TZEQSimpleField* SimpField() const { return FSimpField.get(); }
  const std::shared_ptr<TZEQSimpleField>& SharedField() const { return FSimpField; }
  void SetSimpField(std::shared_ptr<TZEQSimpleField> AValue) { FSimpField = std::move(AValue); }
  bool OwnsField() const { return FOwnsField; }
  // The first following run that is no continuation run; nil at the end.
  TZEQCharRun* NextNotField() const;
  // Deletes the continuation runs directly after this run.
  void DeleteText();

 private:
  std::shared_ptr<TZEQSimpleField> FSimpField;
  bool FOwnsField;
};

class TZEQCharRunHyperlink final : public TZEQCharRun {
 public:
  // Counts no use; the run releases one when it dies.
  TZEQCharRunHyperlink(TZEQCharRuns* AParent, const TZEQCHPX* AList, TZEQHyperlink* AHyperlink);
  ~TZEQCharRunHyperlink() override;
  std::unique_ptr<TZEQCharRun> Clone() const override;
  TZEQCharRunType Type_() const override { return acrtHyperlink; }
  TZEQHyperlink* Hyperlink() const { return FHyperlink; }
  bool HLinkFirst() const { return FHLinkFirst; }
  bool HLinkLast() const { return FHLinkLast; }
  void TagFirstLast();

 private:
  TZEQHyperlink* FHyperlink;  // not owned: the document's hyperlink list outlives its runs
  bool FHLinkFirst = false;
  bool FHLinkLast = false;
};

class TZEQCharRunFldChar final : public TZEQCharRun {
 public:
  TZEQCharRunFldChar(TZEQCharRuns* AParent, TZEQCharRunFldCharType AType)
      : TZEQCharRun(AParent), FFldCharType(AType) {}
  TZEQCharRunType Type_() const override { return acrtFldChar; }
  TZEQCharRunFldCharType FldCharType() const { return FFldCharType; }

 private:
  TZEQCharRunFldCharType FFldCharType;
};

class TZEQCharRunInstrText final : public TZEQCharRun {
 public:
  explicit TZEQCharRunInstrText(TZEQCharRuns* AParent) : TZEQCharRun(AParent) {}
  TZEQCharRunType Type_() const override { return acrtInstrText; }
  std::u16string InstrText;
  const std::u16string& InstrId() const { return FInstrId; }
  void SetInstrId(std::u16string_view AValue) { FInstrId = AValue; }

 private:
  std::u16string FInstrId;
};

// ---- run list --------------------------------------------------------------------------

class TZEQCharRuns : public TZEQIndexObjectList {
  // First, so that they fill the base's tail padding.
  bool FDestroying = false;
  bool FTellsPara = false;   // FPara hears of changes
  bool FTellsRoot = false;   // the document's DeleteCREvent hears of deletions

 public:
  // ARootData: the document's shared context; not owned, outlives the list.
  explicit TZEQCharRuns(TZEQRootData* ARootData);
  // Frees the runs without firing events.
  ~TZEQCharRuns() override;

  TZEQRootData* RootData() const { return FRootData; }
  // The paragraph that owns the list; nil for a free-standing list. Not owned.
  TZEQLogPara* Para() const { return FPara; }
  void SetPara(TZEQLogPara* AValue) { FPara = AValue; }
  bool Destroying() const { return FDestroying; }
  // A paragraph's list without handlers of its own tells its paragraph (and
  // the document's DeleteCREvent).
  zeq::TEventSlot<TZEQCharRunNotifyEvent> OnDeleteCR;  // before a linked run is deleted; sender = the run
  zeq::TEventSlot<TZEQCharRunNotifyEvent> OnDirtyCR;   // a run changed; sender = the list
  zeq::TEventSlot<TZEQCharRunChangeEvent> OnChange;    // a run is being destroyed
  // What the handlers are told, or the paragraph.
  void TellDirty();
  void TellChange(TZEQCharRun* ACR, TZEQCharRunChange AChange);

  TZEQCharRun* GetItems(int32_t AIndex) const { return static_cast<TZEQCharRun*>(TZEQIndexObjectList::GetItems(AIndex)); }
  TZEQCharRun* Items(int32_t AIndex) const { return GetItems(AIndex); }
  TZEQCharRun* First() const { return static_cast<TZEQCharRun*>(TZEQIndexObjectList::First()); }
  TZEQCharRun* Last() const { return static_cast<TZEQCharRun*>(TZEQIndexObjectList::Last()); }
  TZEQCharRun* Next(const TZEQCharRun* ACR) const;
  TZEQCharRun* Prev(const TZEQCharRun* ACR) const;

  // Builders: append (Add...) or insert at AIndex (Insert...); CHPX
  // arguments are copied. Each returns the new run.
  TZEQCharRun* Add(const TZEQCHPX* AList = nullptr);
  TZEQCharRun* Add(std::u16string_view AText, const TZEQCHPX* AList = nullptr);
  TZEQCharRun* Add(std::unique_ptr<TZEQCharRun> ACR);
  // Takes every run of ACRs over (ACRs is left empty).
  void Add(TZEQCharRuns& ACRs);
  TZEQCharRun* Insert(int32_t AIndex, const TZEQCHPX* AList = nullptr);
  TZEQCharRun* Insert(int32_t AIndex, std::unique_ptr<TZEQCharRun> ACR);
  TZEQCharRunTab* AddTab();
  TZEQCharRunTab* InsertTab(int32_t AIndex);
  TZEQCharRunBreak* AddBreak(TZEQCharRunBreakType ABreakType);
  TZEQCharRunBreak* InsertBreak(TZEQCharRunBreakType ABreakType, int32_t AIndex);
  TZEQCharRunBreak* AddMarker(int32_t AId);
  TZEQCharRunBreak* InsertMarker(int32_t AId, int32_t AIndex);
  TZEQCharRunFootnote* AddFootnote(TZEQFootnoteBaseItem* AItem = nullptr);
  TZEQCharRunFootnote* InsertFootnote(int32_t AIndex);
  TZEQCharRunFootnote* AddFootnoteRef(TZEQFootnoteBaseItem* AItem = nullptr);
  TZEQCharRunFootnote* InsertFootnoteRef(int32_t AIndex);
  TZEQCharRunFootnote* AddEndnote(TZEQFootnoteBaseItem* AItem = nullptr);
  TZEQCharRunFootnote* InsertEndnote(int32_t AIndex);
  TZEQCharRunFootnote* AddEndnoteRef(TZEQFootnoteBaseItem* AItem = nullptr);
  TZEQCharRunFootnote* InsertEndnoteRef(int32_t AIndex);
  TZEQCharRunGraphic* AddGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic);
  // A new picture graphic over APicture.
  TZEQCharRunGraphic* AddGraphic(TZEQPicture* APicture);
  TZEQCharRunGraphic* InsertGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic, int32_t AIndex);
  TZEQCharRunGraphic* InsertGraphic(TZEQPicture* APicture, int32_t AIndex);
  TZEQCharRunPicture* AddPicture(TZEQStream* AStream, TZEQPictureType APictType);
  TZEQCharRunPicture* InsertPicture(TZEQStream* AStream, TZEQPictureType APictType, int32_t AIndex);
  // The type comes from the extension; an unknown type gives a run without data.
  TZEQCharRunPicture* AddPicture(const std::u16string& AFilename);
  TZEQCharRunPicture* InsertPicture(const std::u16string& AFilename, int32_t AIndex);
  // A mark holding and owning AField.
  TZEQCharRunLinked* AddLinked(const TZEQCHPX* ACHPX, std::unique_ptr<TZEQMarkup> AField, TEQCharRunLinkedType AType);
  TZEQCharRunLinked* AddLinked(const TZEQCHPX* ACHPX, std::unique_ptr<TZEQComplexField> AField);
  TZEQCharRunLinked* InsertLinked(std::unique_ptr<TZEQMarkup> AField, int32_t AIndex, TEQCharRunLinkedType AType);
  // A revision mark over APara (not owned).
  TZEQCharRunLinked* AddLinked(const TZEQCHPX* ACHPX, void* APara);
  TZEQCharRunLinked* InsertLinked(void* APara, int32_t AIndex);
  TZEQCharRunSimpleField* AddSimpleField(const TZEQCHPX* ACHPX, std::shared_ptr<TZEQSimpleField> ASimpField,
                                         bool AOwnsField);
  TZEQCharRunSimpleField* InsertSimpleField(const TZEQCHPX* ACHPX, std::shared_ptr<TZEQSimpleField> ASimpField,
                                            bool AOwnsField, int32_t AIndex);
  // Counts one use of the target.
  TZEQCharRunHyperlink* AddHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink);
  TZEQCharRunHyperlink* InsertHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink, int32_t AIndex);
  // Replaces the run at AIndex by a hyperlink run with its CHPX and stored text.
  TZEQCharRunHyperlink* MakeHyperlink(TZEQHyperlink* AHyperlink, int32_t AIndex);

  // Complex fields as field-character and instruction runs; each returns the begin run.
  TZEQCharRun* AddComplexField(std::u16string_view AText, std::u16string_view ACode);
  TZEQCharRun* BeginTOC(std::u16string_view AText, std::u16string_view ACode);
  TZEQCharRun* EndTOC();
  TZEQCharRun* AddTOCItem(std::u16string_view AText);
  // The next table-of-contents bookmark name ("_Toc" and at least 8 digits).
  static std::u16string NextTOCName();
  // Back to the state before the first name (for tests).
  static void ResetTOCCounter();

  // Removal and transfer.
  // A user deletion: nothing while the run is ReadOnlyActive.
  void Delete(int32_t AIndex);
  // Frees the run whatever its protection.
  void ForceDelete(int32_t AIndex);
  std::unique_ptr<TZEQCharRun> Detach(int32_t AIndex);
  // Moves the runs from ASourceIndex to the end, in order, to the end of ADest.
  void Move(int32_t ASourceIndex, TZEQCharRuns& ADest);
  void DeleteLinkedAndContent(int32_t AIndex);
  void _DeleteLinked(int32_t AIndex);
  // The first graphic run holding AGraphic gives it up (to the caller) and is deleted.
  std::unique_ptr<TZEQGraphicObj> SnatchGraphic(TZEQGraphicObj* AGraphic);
  void ClearMisspelled();
  void AddRevision(const TZEQRevisionData& ARevision);
  // Copies of the runs of ACRs (styles mapped between the documents).
  void Append(const TZEQCharRuns& ACRs);
  void Assign(const TZEQCharRuns& ARuns);
  std::unique_ptr<TZEQCharRun> CreateSame(const TZEQCharRun& ACR);

  // Lookup.
  int32_t EndOfParaPos() const;
  int32_t TextLength() const;
  TZEQCharRun* FindAbsolute(int32_t CP, bool AReturnExact) const;
  TZEQCharRunBreak* FindMarker(int32_t AId) const;
  TZEQCharRunInstrText* FindInstrText(std::u16string_view AInstr) const;
  TZEQCharRunFootnote* FindFootnoteEndnote(bool AEndnote) const;
  static bool IsEqualCHPX(const TZEQCharRun& CR1, const TZEQCharRun& CR2);
  bool NextChar(TZEQCharRun*& CR, int32_t& P, char16_t& C) const;
  bool PrevChar(TZEQCharRun*& CR, int32_t& P, char16_t& C) const;
  TZEQCharRun* FindBeginningOfWord(int32_t& P, TZEQCharRun* CR) const;
  TZEQCharRun* FindEndOfWord(int32_t& P, TZEQCharRun* CR) const;
  TZEQCharRun* SkipSpaces(int32_t& P, TZEQCharRun* CR) const;
  bool IsSplitWordPrev(const TZEQCharRun* CR) const;
  bool IsSplitWordNext(const TZEQCharRun* CR) const;

  // Splitting and combining (stored text moves untouched).
  std::unique_ptr<TZEQCharRun> Split(TZEQCharRun* ACR, int32_t ACP);
  TZEQCharRun* SplitAndInsert(TZEQCharRun* ACR, int32_t ACP);
  // Splits every non-atom run right after each occurrence of AChar.
  void SplitAllAtChar(char16_t AChar);
  // Merges the whole list (used after a load).
  void Combine();
  void Combine2() { Combine(); }
  void Combine2(int32_t AI1, int32_t AI2);
  // Merges around an edit: runs with revisions or next to marks stay apart.
  void Combine(int32_t AI1, int32_t AI2);
  void Combine(TZEQCharRun* CR1, TZEQCharRun* CR2);

  // Recomputes the start positions from AIndex to the end.
  void UpdatePositions(int32_t AIndex);

 protected:
  void Notify(TZEQIndexObject* AItem, TZEQListNotification AAction) override;
  void Renumber(int32_t AFrom, int32_t ATo) override;

 private:
  template <class T>
  T* Put(std::unique_ptr<T> ARun, int32_t AIndex);
  void CombineRange(int32_t AI1, int32_t AI2, bool AWholePara);
  void CheckRun(int32_t AIndex) const;
  TZEQCharRunLinked* LinkedAt(int32_t AIndex) const;

  friend class TZEQLogPara;
  TZEQRootData* FRootData;  // not owned
  TZEQLogPara* FPara = nullptr;  // not owned
};

namespace zeq {
// Word separators: punctuation, U+00AD and white space.
bool IsWordSeparator(char16_t C);
}  // namespace zeq
