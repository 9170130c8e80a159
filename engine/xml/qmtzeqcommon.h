// Bases of the element classes and the shared enumerator-name list
// (unit qmtZEQCommon).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/qmtzeqperrors.h"
#include "xml/qmtzeqplists.h"
#include "xml/qmtzeqpxml.h"
#include "xml/qmtzeqpxmlutils.h"
#include "xml/qmtzeqpwritexml.h"

// What an element object holds, and whether the element was read.
enum TQmtAssigned : uint8_t { xaElements, xaAttributes, xaContent, xaRead };

class TQmtAssigneds {
 public:
  constexpr TQmtAssigneds() = default;
  constexpr TQmtAssigneds(std::initializer_list<TQmtAssigned> AItems) {
    for (TQmtAssigned a : AItems) Include(a);
  }
  constexpr bool Contains(TQmtAssigned A) const { return (FBits >> A) & 1u; }
  constexpr void Include(TQmtAssigned A) { FBits = uint8_t(FBits | (1u << A)); }
  constexpr void Exclude(TQmtAssigned A) { FBits = uint8_t(FBits & ~(1u << A)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Clear() { FBits = 0; }
  constexpr bool operator==(const TQmtAssigneds&) const = default;

 private:
  uint8_t FBits = 0;
};

namespace qmtZEQCommon {

class TQMTBase;

// A parsed part: owns its error reporter and, in subclasses, its element tree.
class TQMTDocBase {
 public:
  // Gives the relationship id of an object (an element object of any unit).
  using TQMVRidEvent = std::function<std::u16string(const void* AObject)>;

  TQMTDocBase();
  virtual ~TQMTDocBase();
  TQMTDocBase(const TQMTDocBase&) = delete;
  TQMTDocBase& operator=(const TQMTDocBase&) = delete;

  TQmtPErrors* Errors() const { return FErrors.get(); }
  void SetErrors(std::unique_ptr<TQmtPErrors> AErrors) { FErrors = std::move(AErrors); }
  const TQMVRidEvent& OnRId() const { return FRIdEvent; }
  void SetOnRId(TQMVRidEvent AEvent) { FRIdEvent = std::move(AEvent); }
  // The OnRId result for the object; empty without an event.
  std::u16string GetRId(const void* AObject) const;

  // Items of a structure that repeats without a bound of its own (the paths,
  // commands and guides of custom geometries), counted by the element
  // classes that cap them: those of the one object being read and those of
  // the whole part.
  struct TItemCount {
    uint32_t Object = 0;
    uint32_t Part = 0;
  };
  TItemCount& GeometryItems() { return FGeometryItems; }

 protected:
  std::unique_ptr<TQmtPErrors> FErrors;
  TQMVRidEvent FRIdEvent;
  TItemCount FGeometryItems;
};

// Element objects and their lists are many, small and short-lived (a block
// of the body is freed as soon as it is read); their memory is recycled
// through a small per-thread cache of blocks by size.
struct TRecycled {
  static void* operator new(size_t ASize);
  static void operator delete(void* APointer, size_t ASize) noexcept;
};

// One XML element. Generated classes store their owner and schema counts.
class TQMTBase : public TRecycled {
 public:
  virtual ~TQMTBase() = default;
  TQMTBase(const TQMTBase&) = delete;
  TQMTBase& operator=(const TQMTBase&) = delete;

  // Write side. CheckAssigned recomputes the marks bottom-up (xaRead stays)
  // and gives the count of what the object holds; Write writes its content
  // (children, text) and WriteAttributes its attributes into the writer; the
  // element's own tag is written by the parent (WriteElement).
  virtual int CheckAssigned() { return 1; }
  virtual void Write(TQmtWriteXML& /*AWriter*/) {}
  virtual void WriteAttributes(TQmtWriteXML& /*AWriter*/) {}
  // Copying between trees is not part of the write side: both do nothing.
  void Assign(const TQMTBase* /*AItem*/) {}
  void CopyTo(TQMTBase* /*AItem*/) const {}
  // Handles a child start tag; gives the object that becomes current.
  virtual TQMTBase* HandleElement(TQmtReadXML& /*AReader*/) { return this; }
  virtual void AssignAttributes(TQmtXMLAttributeList& /*AAttributes*/) {}
  // Called before a child start tag is handled.
  virtual void BeforeTag(TQmtReadXML& /*AReader*/) {}
  // Called when the element becomes current again after an end tag.
  virtual void AfterTag() {}
  // Receives the text that follows the element's start tag, when there is
  // any; called right after AssignAttributes.
  virtual void AssignContent(std::u16string_view /*AText*/) {}
  // Moves every owned child object onto AOut, so a tree is torn down without
  // recursion; the fields are left empty. Classes that free their children
  // in their destructors keep them.
  virtual void ReleaseOwned(std::vector<std::unique_ptr<TQMTBase>>& /*AOut*/) {}

  bool Assigned() const { return !FAssigneds.Empty(); }
  bool Available() const { return FAssigneds.Contains(xaRead); }

  TQMTDocBase* Owner() const { return FOwner; }
  TQMTBase* Parent() const { return FParent; }
  int ElementCount() const { return FElementCount; }
  void SetElementCount(int AValue) { FElementCount = AValue; }
  int AttributeCount() const { return FAttributeCount; }
  void SetAttributeCount(int AValue) { FAttributeCount = AValue; }
  TQmtAssigneds Assigneds() const { return FAssigneds; }
  void SetAssigneds(TQmtAssigneds AValue) { FAssigneds = AValue; }

 protected:
  TQMTBase() = default;
  TQMTBase(TQMTDocBase* AOwner, int AElementCount, int AAttributeCount)
      : FOwner(AOwner), FElementCount(AElementCount), FAttributeCount(AAttributeCount) {}

  TQMTDocBase* FOwner = nullptr;  // the part the element belongs to; outlives it
  TQMTBase* FParent = nullptr;    // the enclosing element, where set; owns this one
  int FElementCount = 0;
  int FAttributeCount = 0;
  TQmtAssigneds FAssigneds;
};

// Owning list of repeated child elements.
class TQMTBaseObjectList : public TRecycled {
 public:
  explicit TQMTBaseObjectList(TQMTDocBase* AOwner) : FOwner(AOwner) {}
  virtual ~TQMTBaseObjectList() = default;
  TQMTBaseObjectList(const TQMTBaseObjectList&) = delete;
  TQMTBaseObjectList& operator=(const TQMTBaseObjectList&) = delete;

  int Count() const { return int(FItems.size()); }
  // The item at a 0-based index; raises the engine's exception beyond the count.
  TQMTBase* GetItems(int AIndex) const;
  TQMTBase* Add(std::unique_ptr<TQMTBase> AItem);
  void Delete(int AIndex);
  void Clear() { FItems.clear(); }

  // Write side: the sum of the items' counts (CheckObject), FAssigned when
  // positive; each item written as an element named AName (WriteElement).
  virtual int CheckAssigned();
  virtual void Write(TQmtWriteXML& AWriter, std::u16string_view AName);
  void Assign(const TQMTBaseObjectList* /*AList*/) {}
  void CopyTo(TQMTBaseObjectList* /*AList*/) const {}

  TQMTDocBase* Owner() const { return FOwner; }
  bool Assigned() const { return FAssigned; }
  void SetAssigned(bool AValue) { FAssigned = AValue; }

 protected:
  TQMTDocBase* FOwner;  // outlives the list
  bool FAssigned = false;
  std::vector<std::unique_ptr<TQMTBase>> FItems;
};

// The count of an object for its parent's CheckAssigned: its own count, and
// at least 1 when it was read or holds anything (an empty element read stays
// an element); 0 for null.
int CheckObject(TQMTBase* AObject);
int CheckList(TQMTBaseObjectList* AList);
// Sets the marks of CheckAssigned: xaAttributes for AAttributes > 0,
// xaElements for AElements > 0, xaContent for AContent (xaRead kept); gives
// the object's count.
int SetMarks(TQMTBase& AObject, int AAttributes, int AElements, bool AContent = false);
// Writes an assigned object as the element AName: its attributes, then a
// start tag, its content and an end tag when it holds elements or text, an
// empty element otherwise. Nothing for null or an object not assigned.
void WriteElement(TQmtWriteXML& AWriter, std::u16string_view AName, TQMTBase* AObject);
inline void WriteList(TQmtWriteXML& AWriter, std::u16string_view AName, TQMTBaseObjectList* AList) {
  if (AList) AList->Write(AWriter, AName);
}

}  // namespace qmtZEQCommon

namespace zeq {

// The shared enumerator-name list: enumerator names (type prefix and value
// text, "stlstab") with their ordinals, looked up ignoring ASCII case. This
// unit's names are present from the first use; other units add theirs
// before any part is read (the list is read-only afterwards).
class TSharedEnumNames {
 public:
  // Of equal names the first added counts.
  void Add(std::u16string_view AName, int32_t AOrdinal);
  // The ordinal of AHead followed by ATail, or -1 when absent.
  int32_t IndexOf(std::u16string_view AHead, std::u16string_view ATail = {}) const;
  int Count() const { return int(FCount); }

 private:
  struct TEntry {
    std::u16string Name;
    int32_t Ordinal;
  };
  // The slot holding the name, or the empty slot where it would go.
  size_t Slot(std::u16string_view AHead, std::u16string_view ATail) const;
  std::vector<TEntry> FTable;  // open addressing; names kept as added
  size_t FCount = 0;
};

TSharedEnumNames& SharedEnumNames();

}  // namespace zeq

// Ordinal of the named enumerator (prefix and value, any ASCII case); 0 when
// no unit registered the name.
int32_t FindSharedEnum(std::u16string_view AName);
// The same for APrefix followed by AValue.
int32_t FindSharedEnum(std::u16string_view APrefix, std::u16string_view AValue);
