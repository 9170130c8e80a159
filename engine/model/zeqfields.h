// What runs refer to beyond plain text: hyperlink targets, simple, formula
// and complex fields, and markup over a range of runs (comments, bookmarks,
// editing permissions) with their per-document registries.
//
// Ownership: hyperlink targets belong to their document's list; simple
// fields to the run that owns them; complex fields, comments, bookmarks and
// permissions to the marks (linked runs) that hold them. Registries only
// index the latter: an object leaves its registry, exactly once, when it is
// destroyed, and a registry never frees one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqhashedlist.h"
#include "base/zequtils.h"

// ---- enumerations -------------------------------------------------------------------

enum TZEQHyperlinkType : uint8_t { ahtURL, ahtBookmark };
enum TZEQSimpleFieldType : uint8_t {
  asftUnknown, asftAuthor, asftAutonumLGL, asftDate, asftFormula, asftMergeField, asftNumpages, asftPage,
  asftRef, asftSaveDate, asftFilename
};
enum TZEQComplexFieldType : uint8_t {
  acftUnknown, acftField, acftMergeField, acftHyperlink, acftFormText, acftFormCheckBox, acftFormList
};
enum TZEQComplexFieldTextType : uint8_t {
  acfttRegular, acfttNumber, acfttDate, acfttCurrentTime, acfttCurrentDate, acfttCalculated
};
enum TZEQPermEditGrp : uint8_t {
  apegNone, apegEveryone, apegAdministrators, apegContributors, apegEditors, apegOwners, apegCurrent
};

// ---- hyperlink targets -----------------------------------------------------------------

class TZEQHyperlinks;

// Base of hyperlink targets and simple fields.
class TZEQMonoField {
 public:
  TZEQMonoField() = default;
  TZEQMonoField(const TZEQMonoField&) = delete;
  TZEQMonoField& operator=(const TZEQMonoField&) = delete;
  virtual ~TZEQMonoField() = default;
};

class TZEQHyperlink final : public TZEQMonoField {
 public:
  TZEQHyperlink() = default;
  TZEQHyperlink(std::u16string_view AAddress, TZEQHyperlinkType AType) : FType(AType), FAddress(AAddress) {}

  TZEQHyperlinkType Type_() const { return FType; }
  void SetType_(TZEQHyperlinkType AValue) { FType = AValue; }
  const std::u16string& Address() const { return FAddress; }
  void SetAddress(std::u16string_view AValue);
  // Relationship id.
  const std::u16string& Id() const { return FId; }
  void SetId(std::u16string_view AValue);

  // Runs that show the target count their use; the count never goes below 0.
  void Use() { ++FRefCount; }
  void Release() {
    if (FRefCount > 0) --FRefCount;
  }
  int32_t RefCount() const { return FRefCount; }

 private:
  friend class TZEQHyperlinks;
  int32_t FRefCount = 0;
  TZEQHyperlinkType FType = ahtURL;
  std::u16string FAddress;
  std::u16string FId;
  TZEQHyperlinks* FOwner = nullptr;  // the list that owns the target
};

class TZEQHyperlinks {
 public:
  TZEQHyperlinks() = default;
  TZEQHyperlinks(const TZEQHyperlinks&) = delete;
  TZEQHyperlinks& operator=(const TZEQHyperlinks&) = delete;
  ~TZEQHyperlinks();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises the list index error outside 0..Count-1.
  TZEQHyperlink* GetItems(int32_t AIndex) const;
  TZEQHyperlink* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  void Clear();

  TZEQHyperlink* Add(std::u16string_view AAddress, TZEQHyperlinkType ALinkType);
  // One URL target per line, in order: "id;address", or a whole line as the
  // address with an empty id when it holds no ";".
  void Add(const std::vector<std::u16string>& AList);
  // The target whose address is AAnchor, else a new bookmark target.
  TZEQHyperlink* AddUniqueBookmark(std::u16string_view AAnchor);
  // The first target with exactly that address or id; nil when none.
  TZEQHyperlink* FindByAddress(std::u16string_view AAddress) const;
  TZEQHyperlink* FindById(std::u16string_view AId) const;

 private:
  friend class TZEQHyperlink;
  void Changed() { FIndexed = false; }
  void Reindex() const;

  std::vector<std::unique_ptr<TZEQHyperlink>> FItems;
  // First target of each address and id; rebuilt after a target changes.
  mutable std::unordered_map<std::u16string, TZEQHyperlink*> FByAddress;
  mutable std::unordered_map<std::u16string, TZEQHyperlink*> FById;
  mutable bool FIndexed = true;
};

// ---- simple and formula fields -----------------------------------------------------------

class TZEQSimpleField : public TZEQMonoField {
 public:
  // AInstr is stored without its outer blanks and its parameters parsed.
  TZEQSimpleField(std::u16string_view AInstr, TZEQSimpleFieldType AType);
  ~TZEQSimpleField() override;

  TZEQSimpleFieldType Type_() const { return FType; }
  const std::u16string& InstrText() const { return FInstrText; }
  // Stores the text and parses its parameters anew.
  void SetInstrText(std::u16string_view AValue);
  bool Locked = false;
  std::u16string Name;
  TZEQParameterList& Params() { return FParams; }
  const TZEQParameterList& Params() const { return FParams; }

  // Copies type, instruction text (parameters not parsed again), Locked and Name.
  virtual void Assign(const TZEQSimpleField& AField);
  // Unknown fields give their instruction; DATE today's date (yyyy-mm-dd);
  // REF "<<REF>>"; the others the empty text.
  virtual std::u16string AsText() const;

 protected:
  TZEQSimpleFieldType FType;

 private:
  std::u16string FInstrText;
  TZEQParameterList FParams;
};

class TZEQFormulaField final : public TZEQSimpleField {
 public:
  // Formula before "\#" (with its "="), the number format after it.
  explicit TZEQFormulaField(std::u16string_view AInstr);
  ~TZEQFormulaField() override;

  const std::u16string& Formula() const { return FFormula; }
  // Stores the formula and drops the compiled tokens.
  void SetFormula(std::u16string_view AValue);
  std::u16string Mask;
  bool IsCompiled() const { return !FPtgs.empty(); }
  const std::vector<uint8_t>& Ptgs() const { return FPtgs; }
  int32_t PtgsSz() const { return static_cast<int32_t>(FPtgs.size()); }
  // Replaces the compiled tokens with a copy of APtgs.
  void SetPtgs(const uint8_t* APtgs, int32_t ASize);

 private:
  std::u16string FFormula;
  std::vector<uint8_t> FPtgs;
};

// A formula field when the trimmed instruction starts with "=", else a
// simple field of the type its first word names.
std::unique_ptr<TZEQSimpleField> CreateFieldFromInstr(std::u16string_view AInstr);
// The type of an instruction's first word (upper-cased); asftUnknown when
// the word is not a simple field's.
TZEQSimpleFieldType SimpleFieldTypeOf(std::u16string_view AWord);
// The field name of a MERGEFIELD instruction: the text after the first
// word, before a switch outside quotes, without blanks and one pair of
// enclosing quotes.
std::u16string MergeFieldName(std::u16string_view AInstr);

// ---- field selections ---------------------------------------------------------------------

// The range of document text between the marks of a field, bookmark or
// comment; the paragraph model implements it.
class TZEQCharRun;

class TZEQFieldSelection {
 public:
  virtual ~TZEQFieldSelection() = default;
  // A mark of the range is being destroyed; AHeir (nil: none) takes its
  // place as the range's end.
  virtual void MarkGone(TZEQCharRun* /*AMark*/, TZEQCharRun* /*AHeir*/) {}
  virtual std::u16string PlainText() const = 0;
  virtual void SetPlainText(std::u16string_view AValue) = 0;
  virtual bool IsRange() const = 0;
  virtual bool SamePara() const = 0;
};

// ---- complex fields -----------------------------------------------------------------------

struct TZEQComplexFieldText {
  std::u16string Default_;
  std::u16string Format;
  int32_t MaxLength = 0;
  TZEQComplexFieldTextType TextType = acfttRegular;
};

struct TZEQComplexFieldCheckBox {
  bool Checked = false;
  bool Default_ = false;
  double Size = 0.0;
  bool AutoSize = false;
};

struct TZEQComplexFieldList {
  int32_t Default_ = -1;
  int32_t Result = -1;
  std::vector<std::u16string> Values;
  // The value at Result; empty when Result is out of range.
  std::u16string Text() const;
};

class TZEQComplexFields;

class TZEQComplexField {
 public:
  explicit TZEQComplexField(std::unique_ptr<TZEQFieldSelection> ASelection = nullptr);
  TZEQComplexField(const TZEQComplexField&) = delete;
  TZEQComplexField& operator=(const TZEQComplexField&) = delete;
  // Leaves its registry; frees the form data and the selection.
  virtual ~TZEQComplexField();

  TZEQComplexFieldType Type_() const { return FType; }
  // A change of type drops the form data of a form type; a new form type
  // gets fresh data and its form instruction (" FORMTEXT " and the like).
  void SetType_(TZEQComplexFieldType AValue);
  const std::u16string& InstrText() const { return FInstrText; }
  // Stores the text; MERGEFIELD makes a merge field named after its field
  // name, HYPERLINK a hyperlink field named by the rest of the text.
  void SetInstrText(std::u16string_view AValue);

  bool CalcOnExit = false;
  bool Enabled = true;
  std::u16string EntryMacro;
  std::u16string ExitMacro;
  std::u16string HelpText;
  std::u16string Name;
  std::u16string StatusText;

  // The form data of that type; raise "Field is not text", "Field is not
  // check box", "Field is not combo box" for any other type.
  TZEQComplexFieldText& AsText();
  TZEQComplexFieldCheckBox& AsCheckBox();
  TZEQComplexFieldList& AsComboBox();
  bool HasData() const { return !std::holds_alternative<std::monostate>(FData); }

  TZEQFieldSelection* Selection() const { return FSelection.get(); }
  // The same under the field's own name for it.
  TZEQFieldSelection* Selction() const { return Selection(); }
  // Installs ASelection and hands the previous one back.
  std::unique_ptr<TZEQFieldSelection> SetSelection(std::unique_ptr<TZEQFieldSelection> ASelection);
  // The selection's text; empty without a selection.
  std::u16string PlainText() const;
  void SetPlainText(std::u16string_view AValue);

  // No form data, no macros or texts, enabled, not calculated on exit,
  // within one paragraph, and an instruction that does not start with a
  // space.
  bool CanBeSimpleField() const;

 private:
  friend class TZEQComplexFields;
  TZEQComplexFieldType FType = acftUnknown;
  std::variant<std::monostate, TZEQComplexFieldText, TZEQComplexFieldCheckBox, TZEQComplexFieldList> FData;
  std::unique_ptr<TZEQFieldSelection> FSelection;
  std::u16string FInstrText;
  TZEQComplexFields* FRegistry = nullptr;  // the index that lists it; not owned
  zeq::THashedRef FRegistryRef;            // where it stands there
};

// Index of complex fields by name (without regard to case); not owning.
class TZEQComplexFields {
 public:
  TZEQComplexFields() = default;
  TZEQComplexFields(const TZEQComplexFields&) = delete;
  TZEQComplexFields& operator=(const TZEQComplexFields&) = delete;
  ~TZEQComplexFields() { Clear(); }

  // Enters AField under its Name (a field of another index leaves that one).
  void Add(TZEQComplexField* AField);
  int32_t Count() const { return FItems.Count(); }
  // Nil outside 0..Count-1.
  TZEQComplexField* GetItems(int32_t AIndex) const { return FItems.At(AIndex); }
  // The first field of that name; nil when none.
  TZEQComplexField* GetFields(std::u16string_view AName) const { return FItems.Find(AName); }
  // Forgets every entry.
  void Clear();
  // Takes AField's entry out (nothing when it has none here).
  void Forget(TZEQComplexField* AField);

 private:
  zeq::THashedList<TZEQComplexField*> FItems;
};

// ---- markup ---------------------------------------------------------------------------------

namespace zeq {
// An ordered index of objects owned elsewhere: each object points back to
// the list that holds it (its FRegistry) with where it stands there (its
// FRegistryPos) and leaves it when destroyed, in constant time: its slot is
// only emptied, and the empty slots are dropped together once they outnumber
// the entries or when positions are next asked for (neither allocates).
template <class T>
class TBackLinkedList {
 public:
  TBackLinkedList() = default;
  TBackLinkedList(const TBackLinkedList&) = delete;
  TBackLinkedList& operator=(const TBackLinkedList&) = delete;
  // Forgets the objects still entered; their owners free them.
  ~TBackLinkedList() { Clear(); }

  int32_t Count() const { return static_cast<int32_t>(FItems.size() - FEmpty); }
  // Raises the list index error outside 0..Count-1.
  T* GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
      throw Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
    Compact();
    return FItems[static_cast<size_t>(AIndex)];
  }
  // Forgets every entry.
  void Clear() {
    for (T* item : FItems)
      if (item) item->FRegistry = nullptr;
    FItems.clear();
    FEmpty = 0;
  }
  // Takes AItem's entry out (nothing when it is not entered here).
  void Forget(T* AItem) {
    if (!AItem || AItem->FRegistry != this) return;
    FItems[AItem->FRegistryPos] = nullptr;
    ++FEmpty;
    AItem->FRegistry = nullptr;
    while (!FItems.empty() && !FItems.back()) {
      FItems.pop_back();
      --FEmpty;
    }
    if (FEmpty > FItems.size() - FEmpty) Compact();
  }

 protected:
  // Appends AItem once; an object of another list leaves that one.
  void Enter(T* AItem) {
    if (!AItem || AItem->FRegistry == this) return;
    if (AItem->FRegistry) AItem->FRegistry->Forget(AItem);
    AItem->FRegistryPos = FItems.size();
    FItems.push_back(AItem);
    AItem->FRegistry = this;
  }

 private:
  // Drops the empty slots, keeping the order.
  void Compact() const {
    if (!FEmpty) return;
    size_t to = 0;
    for (T* item : FItems)
      if (item) {
        item->FRegistryPos = to;
        FItems[to++] = item;
      }
    FItems.resize(to);
    FEmpty = 0;
  }

  mutable std::vector<T*> FItems;
  mutable size_t FEmpty = 0;
};
}  // namespace zeq

class TZEQMarkup {
 public:
  explicit TZEQMarkup(std::unique_ptr<TZEQFieldSelection> ASelection = nullptr);
  TZEQMarkup(const TZEQMarkup&) = delete;
  TZEQMarkup& operator=(const TZEQMarkup&) = delete;
  virtual ~TZEQMarkup();

  int32_t TempId = 0;
  TZEQFieldSelection* Selection() const { return FSelection.get(); }
  // Installs ASelection and hands the previous one back.
  std::unique_ptr<TZEQFieldSelection> _SetSelection(std::unique_ptr<TZEQFieldSelection> ASelection);
  bool IsRange() const { return FSelection && FSelection->IsRange(); }
  std::u16string PlainText() const { return FSelection ? FSelection->PlainText() : std::u16string(); }
  void SetPlainText(std::u16string_view AValue) {
    if (FSelection) FSelection->SetPlainText(AValue);
  }

 private:
  std::unique_ptr<TZEQFieldSelection> FSelection;
};

class TZEQComment final : public TZEQMarkup {
 public:
  // Empty text, DateTime the creation time.
  explicit TZEQComment(std::unique_ptr<TZEQFieldSelection> ASelection = nullptr);
  ~TZEQComment() override;

  std::vector<std::u16string> Text;  // the comment's lines
  std::u16string Author;
  std::u16string Initials;
  zeq::TDateTime DateTime = 0.0;

 private:
  friend class zeq::TBackLinkedList<TZEQComment>;
  zeq::TBackLinkedList<TZEQComment>* FRegistry = nullptr;  // not owned
  size_t FRegistryPos = 0;
};

// The document's comments in order; not owning.
class TZEQComments : public zeq::TBackLinkedList<TZEQComment> {
 public:
  // Appends AComment (a comment of another registry leaves that one; one
  // already here is not entered twice).
  void Add(TZEQComment* AComment) { Enter(AComment); }
};

class TZEQBookmarks;

class TZEQBookmark final : public TZEQMarkup {
 public:
  explicit TZEQBookmark(std::unique_ptr<TZEQFieldSelection> ASelection = nullptr);
  // Leaves its registry.
  ~TZEQBookmark() override;

  TZEQBookmarks* Owner() const { return FOwner; }
  std::u16string Name;
  // Table columns a bookmark in a table covers; -1 when none.
  int32_t FirstCol = -1;
  int32_t LastCol = -1;

 private:
  friend class TZEQBookmarks;
  TZEQBookmarks* FOwner = nullptr;  // not owned
  zeq::THashedRef FEntry;           // where it stands in its registry
};

// The document's bookmarks by name (without regard to case); not owning:
// each bookmark belongs to its start mark.
class TZEQBookmarks {
 public:
  TZEQBookmarks() = default;
  TZEQBookmarks(const TZEQBookmarks&) = delete;
  TZEQBookmarks& operator=(const TZEQBookmarks&) = delete;
  // Forgets the bookmarks still entered (their marks free them).
  ~TZEQBookmarks() { Clear(); }

  // A new bookmark named AName, entered under that name (a name already
  // entered is not checked here). The caller hands it to the start mark
  // that owns it.
  std::unique_ptr<TZEQBookmark> Add(std::u16string_view AName,
                                    std::unique_ptr<TZEQFieldSelection> ASelection = nullptr);
  // The first bookmark entered under AName; nil when none.
  TZEQBookmark* Find(std::u16string_view AName) const { return FItems.Find(AName); }
  TZEQBookmark* GetBookmarks(std::u16string_view AName) const { return Find(AName); }
  // The bookmark found under AName leaves the registry (its mark still
  // owns it); false when none.
  bool Delete(std::u16string_view AName);
  // Forgets every entry.
  void Clear();
  int32_t Count() const { return FItems.Count(); }
  // Nil outside 0..Count-1.
  TZEQBookmark* GetItems(int32_t AIndex) const { return FItems.At(AIndex); }
  // Each bookmark's TempId := its position.
  void Reindex();
  // Each bookmark's name with the bookmark, in registry order.
  std::vector<std::pair<std::u16string, TZEQBookmark*>> CopyToList() const;
  void Forget(TZEQBookmark* ABookmark);

 private:
  zeq::THashedList<TZEQBookmark*> FItems;
};

class TZEQPermissions;

class TZEQPermission final : public TZEQMarkup {
 public:
  explicit TZEQPermission(std::unique_ptr<TZEQFieldSelection> ASelection = nullptr);
  // Leaves its registry.
  ~TZEQPermission() override;

  TZEQPermissions* Owner() const;
  std::u16string Id;
  std::u16string EditBy;
  TZEQPermEditGrp EditGroup = apegNone;
  int32_t FirstCol = -1;
  int32_t LastCol = -1;

 private:
  friend class zeq::TBackLinkedList<TZEQPermission>;
  zeq::TBackLinkedList<TZEQPermission>* FRegistry = nullptr;  // not owned
  size_t FRegistryPos = 0;
};

// The document's permission ranges in order; not owning.
class TZEQPermissions : public zeq::TBackLinkedList<TZEQPermission> {
 public:
  // A new permission with that id, appended; the caller hands it to the
  // start mark that owns it.
  std::unique_ptr<TZEQPermission> Add(std::u16string_view AId,
                                      std::unique_ptr<TZEQFieldSelection> ASelection = nullptr);
};

inline TZEQPermissions* TZEQPermission::Owner() const { return static_cast<TZEQPermissions*>(FRegistry); }
