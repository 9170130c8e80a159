// WordprocessingML element family (unit qmtZEQDOCX): the element and list
// bases of the generated classes, the table-driven child and attribute
// dispatch they use, the value conversions, and the dispatcher TQMTReader that
// drives element objects from the XML reader's events.
//
// Reading plan of one part: the part document (TDocxPart) owns the root
// object, the error reporter and a TQMTReader. For each start tag the
// dispatcher asks the current element for the child object (HandleElement),
// makes it current and hands it the tag's attributes (AssignAttributes); at
// the end tag the enclosing element becomes current again. A null answer of
// HandleElement means "not taken": the element's subtree is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "xml/qmtzeqcommon.h"
#include "xml/qmtzeqperrors.h"
#include "xml/qmtzeqplists.h"
#include "xml/qmtzeqpxml.h"
#include "xml/qmtzeqpxmlutils.h"
#include "xml/zeqprefixbindings.h"
#include "schema/wml/wmlenums.gen.h"

namespace qmtZEQDOCX {

using qmtZEQCommon::TQMTDocBase;

// Namespaces the element classes tell apart. Tags are matched by local name
// and namespace, so m:r is never taken for w:r.
enum class TNs : uint8_t {
  Unknown,
  W,       // WordprocessingML main (transitional and strict)
  MC,      // markup compatibility
  R,       // relationships
  M,       // Office math
  WP,      // word-processing drawing
  A,       // DrawingML main
  Pic,     // DrawingML picture
  V,       // VML
  O,       // VML Office extensions
  W10,     // VML Word extensions
  W14,     // Word 2010 extensions
  Other,   // declared, but none of the above
};

// The namespace of a URI; Other for any URI not listed.
TNs NamespaceOfUri(std::u16string_view AUri);
// The namespace conventionally bound to a prefix (used when a part does not
// declare it); Unknown for prefixes with no convention.
TNs NamespaceOfPrefix(std::string_view APrefix);

// Owned element objects waiting to be freed (see TQMTBase::FreeChildren).
using TOwnedObjects = std::vector<std::unique_ptr<qmtZEQCommon::TQMTBase>>;

// Base of the WordprocessingML element classes. A tree is torn down without
// recursion: each destructor moves its subtree's objects onto one work list
// and frees them one by one.
class TQMTBase : public qmtZEQCommon::TQMTBase {
 public:
  // Receives the text that follows the element's start tag (entities and
  // UTF-8 decoded), when there is any; called right after AssignAttributes.
  void AssignContent(std::u16string_view /*AText*/) override {}
  void ReleaseOwned(TOwnedObjects& AOut) final {
    ReleaseChildren(AOut);
    FReleased = true;
  }

 protected:
  TQMTBase(TQMTDocBase* AOwner, int AElementCount, int AAttributeCount)
      : qmtZEQCommon::TQMTBase(AOwner, AElementCount, AAttributeCount) {}

  // Moves every owned child object (single children, list items, groups)
  // onto AOut; the fields are left empty.
  virtual void ReleaseChildren(TOwnedObjects& /*AOut*/) {}
  // Frees the subtree below this object; called by destructors and Clear.
  void FreeChildren();

  friend void FreeTree(TOwnedObjects& AObjects);

 private:
  bool FReleased = false;  // the children went to a work list: nothing left to free
};

// Frees the objects and everything below them, iteratively. Within a
// teardown already under way on this thread they join its work list.
void FreeTree(TOwnedObjects& AObjects);

// Frees one object with its subtree, the same way.
void FreeOwned(std::unique_ptr<qmtZEQCommon::TQMTBase> AObject);

// Frees one owned object with its subtree, iteratively; the pointer is null
// afterwards.
template <class T>
void FreeObject(std::unique_ptr<T>& AObject) {
  if (AObject) FreeOwned(std::unique_ptr<qmtZEQCommon::TQMTBase>(AObject.release()));
}

// Owning list of element objects of this unit.
class TQMTBaseObjectList : public qmtZEQCommon::TQMTBaseObjectList {
 public:
  explicit TQMTBaseObjectList(TQMTDocBase* AOwner) : qmtZEQCommon::TQMTBaseObjectList(AOwner) {}
  ~TQMTBaseObjectList() override;
  // Moves the items onto AOut; the list is empty afterwards.
  void ReleaseItems(TOwnedObjects& AOut);
  // Frees the items, iteratively.
  void FreeItems();
};

// A list of one element class: Add creates an item with the list's owner.
template <class T>
class TQmtList : public TQMTBaseObjectList {
 public:
  explicit TQmtList(TQMTDocBase* AOwner) : TQMTBaseObjectList(AOwner) {}
  T* GetItems(int AIndex) const { return static_cast<T*>(TQMTBaseObjectList::GetItems(AIndex)); }
  T* operator[](int AIndex) const { return GetItems(AIndex); }
  T* Add() { return static_cast<T*>(qmtZEQCommon::TQMTBaseObjectList::Add(std::make_unique<T>(FOwner))); }
};

// ---- table-driven dispatch -----------------------------------------------------

// One child element of a class: local name, its hash, its namespace and the
// factory that gives the child object (created on first use, or a new list
// item).
template <class C>
struct TChildEntry {
  std::string_view Name;
  uint32_t Hash;
  TNs Ns;
  qmtZEQCommon::TQMTBase* (*Make)(C&);
};

// One attribute of a class: local name, its hash, and the reader that
// converts the value into the field (false: the value does not convert).
template <class C>
struct TAttrEntry {
  std::string_view Name;
  uint32_t Hash;
  bool (*Read)(C&, std::u16string_view);
};

// The namespace of the current tag (resolved through the declarations in
// scope when AReader is the dispatcher, else by the prefix's convention).
TNs TagNamespace(const TQmtReadXML& AReader);
// The child object of the entry whose hash and name equal the current tag's
// local name and whose namespace is the tag's; null when none.
template <class C, size_t N>
qmtZEQCommon::TQMTBase* DispatchChild(C& AObject, const TQmtReadXML& AReader,
                                      const std::array<TChildEntry<C>, N>& ATable);

// The local name of an attribute name as given (the part after the first ":"
// that stands after the first character).
std::u16string_view LocalName(std::u16string_view AName);

// Reports an element that no class takes (its qualified name) and gives null,
// so that the dispatcher skips the element's subtree.
qmtZEQCommon::TQMTBase* UnknownElement(TQMTDocBase* AOwner, const TQmtReadXML& AReader);
// Appends each attribute of the current tag as name="value" (the root attribute list of a part).
void KeepAttributes(const TQmtXMLAttributeList& AAttributes, TStringQmtList& AList);
void ReportUnknownAttribute(TQMTDocBase* AOwner, std::u16string_view AName);
// A value that does not convert: reported as name="value".
void ReportBadValue(TQMTDocBase* AOwner, std::u16string_view AName, std::u16string_view AValue);

// Runs each attribute through the table: found by local name (hash, then the
// name confirmed); unknown names and values that do not convert are reported
// and leave the fields as they were.
template <class C, size_t N>
void DispatchAttributes(C& AObject, TQmtXMLAttributeList& AAttributes,
                        const std::array<TAttrEntry<C>, N>& ATable);

// Child factories of the generated tables.
template <class T>
qmtZEQCommon::TQMTBase* TakeOnce(std::unique_ptr<T>& AField, TQMTDocBase* AOwner) {
  if (!AField) AField = std::make_unique<T>(AOwner);
  return AField.get();
}
template <class L>
qmtZEQCommon::TQMTBase* TakeItem(std::unique_ptr<L>& AList, TQMTDocBase* AOwner) {
  if (!AList) AList = std::make_unique<L>(AOwner);
  return AList->Add();
}
// Offers the tag to a group object; null when the group does not take it.
inline qmtZEQCommon::TQMTBase* Offer(qmtZEQCommon::TQMTBase* AGroup, TQmtReadXML& AReader) {
  return AGroup ? AGroup->HandleElement(AReader) : nullptr;
}
// Offers the tag to a new group object appended to AList; the object is
// dropped again when it does not take the tag.
template <class L>
qmtZEQCommon::TQMTBase* OfferNewItem(std::unique_ptr<L>& AList, TQMTDocBase* AOwner, TQmtReadXML& AReader) {
  if (!AList) AList = std::make_unique<L>(AOwner);
  qmtZEQCommon::TQMTBase* r = AList->Add()->HandleElement(AReader);
  if (!r) AList->Delete(AList->Count() - 1);
  return r;
}
// Offers the tag to the group object in AGroup; when there is none yet, one
// is made for the offer (AMade runs on it) and kept only when it takes the tag.
template <class T, class F>
qmtZEQCommon::TQMTBase* OfferLazy(std::unique_ptr<T>& AGroup, TQMTDocBase* AOwner, TQmtReadXML& AReader, F AMade) {
  if (AGroup) return AGroup->HandleElement(AReader);
  auto group = std::make_unique<T>(AOwner);
  AMade(*group);
  qmtZEQCommon::TQMTBase* r = group->HandleElement(AReader);
  if (r) AGroup = std::move(group);
  return r;
}
// Marks a child taken by HandleElement as read (not the element itself).
inline qmtZEQCommon::TQMTBase* MarkRead(qmtZEQCommon::TQMTBase* AResult, const qmtZEQCommon::TQMTBase* ASelf) {
  if (AResult && AResult != ASelf) AResult->SetAssigneds({xaRead});
  return AResult;
}

// ---- value conversions ------------------------------------------------------------
// Each gives false, and leaves AValue as it was, when the text does not
// convert. Blanks around the value are ignored.

inline constexpr int32_t kUnsetInt = 0x7FFFFFF0;
inline constexpr int32_t kUnsetHex = -16;
inline constexpr uint16_t kUnsetEnum = 0xFFFF;
inline constexpr uint8_t kUnsetEnum8 = 255;

bool ReadString(std::u16string_view AText, std::u16string& AValue);
// Decimal digits with an optional sign, 32-bit.
bool ReadDecimal(std::u16string_view AText, int32_t& AValue);
// Hexadecimal digits (ST_LongHexNumber, ST_UcharHexNumber), 32-bit pattern.
bool ReadHex(std::u16string_view AText, int32_t& AValue);
// ISO 8601 date with an optional time ("2024-03-01T10:00:00Z").
bool ReadDate(std::u16string_view AText, zeq::TDateTime& AValue);
// The value among AValues ignoring ASCII case; its index is the ordinal.
bool ReadEnumIndex(std::u16string_view AText, std::span<const std::u16string_view> AValues, uint32_t& AOrdinal);

}  // namespace qmtZEQDOCX

// ---- union-typed values --------------------------------------------------------------

// ST_HexColor: "auto" (nVal 0, Val1) or RRGGBB (nVal 1, Val2, red in bits
// 16-23); nVal -1 while unset.
struct TST_HexColor {
  int32_t nVal = -1;
  union {
    TST_HexColorAuto Val1;
    int32_t Val2 = 0;
  };
};

// ST_Lang: a four-digit hexadecimal language id (nVal 0, Val1) or a language
// tag (nVal 1, Val2); nVal -1 while unset.
struct TST_Lang {
  std::u16string Val2;
  int32_t nVal = -1;
  int32_t Val1 = 0;
};

// "auto" in any case, or exactly six hexadecimal digits.
bool ReadHexColor(std::u16string_view AText, TST_HexColor& AColor);
// Exactly four hexadecimal digits give a number; any other text that is not
// empty is kept as a tag.
bool ReadLang(std::u16string_view AText, TST_Lang& ALang);
std::u16string FormatHexColor(const TST_HexColor& AColor);
std::u16string FormatLang(const TST_Lang& ALang);

namespace qmtZEQDOCX {

// ---- the dispatcher --------------------------------------------------------------------

class TQMTReader : public TQmtReadXML {
 public:
  // Element nesting the dispatcher follows, the XML reader's own cap: a
  // deeper element ends the load with the reader's nesting error, so no
  // content is dropped without a word.
  static constexpr uint32_t DefaultMaxElementDepth = zeq::Limits::MaxElementDepth;

  // AErrors and ARoot are not owned; both outlive the dispatcher.
  TQMTReader(TQmtPErrors* AErrors, qmtZEQCommon::TQMTBase* ARoot);
  ~TQMTReader() override;

  // Each load starts at the root with an empty stack, also after a part
  // whose elements were not all closed.
  uint64_t LoadFromStream(TZEQStream& AStream) override;
  void BeginTag() override;
  void EndTag() override;

  qmtZEQCommon::TQMTBase* Current() const { return FCurrent; }
  qmtZEQCommon::TQMTBase* Root() const { return FRoot; }
  // Open elements above the current one; 0 after a well-formed part.
  size_t StackDepth() const { return FStack.size(); }
  TQmtPErrors* Errors() const { return FErrors; }
  // The namespace of the current tag.
  TNs CurrentNamespace() const { return FTagNs; }
  int TagNamespaceCode() const override { return int(FTagNs); }

  uint32_t MaxElementDepth() const { return FMaxElementDepth; }
  void SetMaxElementDepth(uint32_t AValue) { FMaxElementDepth = AValue; }
  // Namespaces whose mc:Choice branches are read (by default W, R, M, WP, A,
  // Pic, V, O, W10). A Choice is read when every prefix it requires is bound
  // to one of them.
  void SetChoiceSupported(TNs ANs, bool ASupported);
  bool ChoiceSupported(TNs ANs) const;

 private:
  enum class TMode : uint8_t {
    Normal,       // FCurrent takes the children
    Skip,         // inside an element nobody took
    Alternate,    // directly inside mc:AlternateContent
  };
  // The dispatcher's state around one open element, restored at its end tag.
  struct TFrame {
    qmtZEQCommon::TQMTBase* Current;
    TMode Mode;
    bool BranchTaken;        // Alternate: a Choice or the Fallback was read
    bool IncludeNamespace;   // the prefix mode
    bool Before;             // Current.BeforeTag ran for this element
    uint32_t Bindings;       // namespace bindings in scope
    bool PreserveSpace;      // xml:space="preserve" in scope
  };
  void Restart();
  void ScanDeclarations();
  TNs Resolve(std::string_view APrefix) const;
  bool BranchSupported();
  bool Directive(std::u16string_view AName) const;
  void HandleAttributes();

  TQmtPErrors* FErrors;                // not owned
  qmtZEQCommon::TQMTBase* FRoot;       // not owned
  qmtZEQCommon::TQMTBase* FCurrent;    // not owned: an object of the tree
  TMode FMode = TMode::Normal;
  bool FBranchTaken = false;
  std::vector<TFrame> FStack;
  zeq::TPrefixBindings<TNs> FBindings;
  // The last prefix resolved through FBindings, while they stay as they are.
  mutable std::string FResolvedPrefix;
  mutable TNs FResolvedNs = TNs::Unknown;
  mutable bool FResolvedValid = false;
  TNs FTagNs = TNs::Unknown;
  // xml:space of the innermost element that sets it is "preserve".
  bool FPreserveSpace = false;
  uint32_t FMaxElementDepth = DefaultMaxElementDepth;
  uint32_t FChoiceSupported;
  TQmtXMLAttributeList FFiltered;  // the tag's attributes without directives
  std::u16string FContent;          // the tag's text, decoded (capacity kept)
  mutable char FPrefixBuf[32];      // scratch of Directive
};

// A parsed WordprocessingML part: error reporter, root object and dispatcher.
// Part documents (document, styles, numbering) derive from it and give their
// root through SetRoot from their constructor.
class TDocxPart : public TQMTDocBase {
 public:
  TDocxPart();
  ~TDocxPart() override;

  // Parses the stream into the tree; XML errors raise the engine's exception
  // (objects read until then stay). A second load adds to the tree.
  void LoadFromStream(TZEQStream& AStream);
  void LoadFromFile(const std::filesystem::path& AFileName);

  qmtZEQCommon::TQMTBase* RootObject() const { return FRoot.get(); }
  TQMTReader* Reader() const { return FReader.get(); }

 protected:
  void SetRoot(std::unique_ptr<qmtZEQCommon::TQMTBase> ARoot);

 private:
  std::unique_ptr<qmtZEQCommon::TQMTBase> FRoot;
  std::unique_ptr<TQMTReader> FReader;
};

// Registers this unit's enumerator names in the shared list; runs once, on
// first call (the dispatcher calls it).
void RegisterEnumNames();

// ---- template definitions -----------------------------------------------------------

template <class C, size_t N>
qmtZEQCommon::TQMTBase* DispatchChild(C& AObject, const TQmtReadXML& AReader,
                                      const std::array<TChildEntry<C>, N>& ATable) {
  std::string_view tag = AReader.TagView();
  uint32_t hash = zeq::HashA(tag);
  TNs ns = TNs::Unknown;
  bool nsKnown = false;
  for (const TChildEntry<C>& e : ATable) {
    if (e.Hash != hash || e.Name != tag) continue;
    if (!nsKnown) {
      ns = TagNamespace(AReader);
      nsKnown = true;
    }
    if (e.Ns == ns) return e.Make(AObject);
  }
  return nullptr;
}

template <class C, size_t N>
void DispatchAttributes(C& AObject, TQmtXMLAttributeList& AAttributes,
                        const std::array<TAttrEntry<C>, N>& ATable) {
  for (int i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.GetAttributes(i);
    std::u16string_view local = LocalName(name);
    uint32_t hash = zeq::HashA(local);
    const TAttrEntry<C>* found = nullptr;
    for (const TAttrEntry<C>& e : ATable) {
      if (e.Hash != hash || e.Name.size() != local.size()) continue;
      bool same = true;
      for (size_t k = 0; k < local.size() && same; ++k) same = char16_t(uint8_t(e.Name[k])) == local[k];
      if (same) {
        found = &e;
        break;
      }
    }
    if (!found)
      ReportUnknownAttribute(AObject.Owner(), name);
    else if (!found->Read(AObject, AAttributes.GetValues(i)))
      ReportBadValue(AObject.Owner(), name, AAttributes.GetValues(i));
  }
}

}  // namespace qmtZEQDOCX
