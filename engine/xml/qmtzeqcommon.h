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

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "xml/qmtzeqdump.h"
#include "xml/qmtzeqperrors.h"
#include "xml/qmtzeqplists.h"
#include "xml/qmtzeqpxml.h"
#include "xml/qmtzeqpxmlutils.h"
#include "xml/qmtzeqpwritexml.h"

// What an element object holds, and whether the element was read (xaRead) or
// made by a builder (xaBuilt): an element either mark names is written, also
// when it holds nothing.
enum TQmtAssigned : uint8_t { xaElements, xaAttributes, xaContent, xaRead, xaBuilt };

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

  // Set while the part is saved (its CheckAssigned and Write in one go):
  // the group lists then check their items as they write them
  // (TQMTBaseObjectList::CheckGroups).
  bool Saving() const { return FSaving; }
  void SetSaving(bool AValue) { FSaving = AValue; }

 protected:
  std::unique_ptr<TQmtPErrors> FErrors;
  TQMVRidEvent FRIdEvent;
  TItemCount FGeometryItems;
  bool FSaving = false;
};

// Blocks of the per-thread cache the element objects are recycled through
// (TRecycled), without a charge: the holder counts them.
void* TakeBlock(size_t ASize);
void GiveBlock(void* APointer, size_t ASize) noexcept;

template <class T>
struct TBlockAllocator {
  using value_type = T;
  TBlockAllocator() = default;
  template <class U>
  TBlockAllocator(const TBlockAllocator<U>&) noexcept {}
  T* allocate(size_t ACount) { return static_cast<T*>(TakeBlock(ACount * sizeof(T))); }
  void deallocate(T* APointer, size_t ACount) noexcept { GiveBlock(APointer, ACount * sizeof(T)); }
  friend bool operator==(const TBlockAllocator&, const TBlockAllocator&) { return true; }
};

// A vector of an element object (pointers into its tree, or objects it
// owns) whose room counts against the load's budget as it grows, until the
// vector is freed. Its room comes from the element objects' cache.
template <class T>
class TKeptVector {
 public:
  TKeptVector() = default;
  ~TKeptVector() { zeq::CreditLoad(Room(FItems.capacity())); }
  TKeptVector(const TKeptVector&) = delete;
  TKeptVector& operator=(const TKeptVector&) = delete;

  void push_back(T AItem) {
    if (FItems.size() == FItems.capacity()) {
      const size_t was = FItems.capacity(), room = was ? was * 2 : 1;
      zeq::ChargeLoad(Room(room) - Room(was));
      try {
        FItems.reserve(room);
      } catch (...) {
        zeq::CreditLoad(Room(room) - Room(was));
        throw;
      }
    }
    FItems.push_back(std::move(AItem));
  }
  size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  T& operator[](size_t AIndex) { return FItems[AIndex]; }
  const T& operator[](size_t AIndex) const { return FItems[AIndex]; }
  T& back() { return FItems.back(); }
  const T& back() const { return FItems.back(); }
  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  void erase(size_t AIndex) { FItems.erase(FItems.begin() + std::ptrdiff_t(AIndex)); }
  // Keeps the first ASize items (at most the size).
  void truncate(size_t ASize) {
    if (ASize < FItems.size()) FItems.erase(FItems.begin() + std::ptrdiff_t(ASize), FItems.end());
  }
  // Empties the vector; its room stays (and stays counted).
  void clear() { FItems.clear(); }

 private:
  static size_t Room(size_t AItems) { return AItems ? zeq::HeapCost(AItems * sizeof(T)) : 0; }
  std::vector<T, TBlockAllocator<T>> FItems;
};

// Element objects and their lists are many, small and short-lived (a block
// of the body is freed as soon as it is read); their memory is recycled
// through a small per-thread cache of blocks by size. Each block counts
// against the load's budget (zeq::TLoadBudget) from its allocation to its
// release; an allocation past the budget throws zeq::ELoadBudget.
struct TRecycled {
  static void* operator new(size_t ASize);
  static void operator delete(void* APointer, size_t ASize) noexcept;
};

class TOwnedObjects;

// One XML element. Generated classes store their owner and schema counts.
class TQMTBase : public TRecycled {
 public:
  // Gives back the bytes of the texts the object keeps.
  virtual ~TQMTBase();
  TQMTBase(const TQMTBase&) = delete;
  TQMTBase& operator=(const TQMTBase&) = delete;

  // Write side. CheckAssigned recomputes the marks bottom-up (xaRead and xaBuilt stay)
  // and gives the count of what the object holds; Write writes its content
  // (children, text) and WriteAttributes its attributes into the writer; the
  // element's own tag is written by the parent (WriteElement).
  virtual int CheckAssigned() { return 1; }
  virtual void Write(TQmtWriteXML& /*AWriter*/) {}
  virtual void WriteAttributes(TQmtWriteXML& /*AWriter*/) {}
  // Writes the element's line and its children into ADump (qmtzeqdump.h):
  // what reading filled, for comparing trees. Generated with the classes;
  // this one shows "!nodump" and the class.
  virtual void Dump(TQmtDump& ADump) const;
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
  virtual void ReleaseOwned(TOwnedObjects& /*AOut*/) {}

  // Sets a text field of this object (or of an object it owns) to AText; the
  // heap bytes the field grows by count against the load's budget until the
  // object is freed. Always true (the value converts).
  bool KeepText(std::u16string& AField, std::u16string_view AText);
  // Counts ABytes the object keeps besides (its texts in a list) against the
  // load's budget until it is freed.
  void CountKept(size_t ABytes);
  // Heap bytes a text of that many units takes (none within the string's own room).
  static size_t TextHeapBytes(size_t AUnits);

  // Attributes kept as read, by their names as written: those the class has
  // no field for and values that do not convert. WriteAssigned writes them
  // after the class's own, each name once. They count against the load's
  // budget like the kept texts.
  void KeepAttribute(std::u16string_view AName, std::u16string_view AValue);
  bool HasKeptAttributes() const { return FKeptAttributes != nullptr; }
  // Code units the kept attributes take, their lengths included.
  size_t KeptAttributesSize() const { return FKeptAttributes ? FKeptAttributes->size() : 0; }
  // Calls AEach(name, value) for each attribute kept, in the order kept.
  template <class F>
  void EachKeptAttribute(F AEach) const;
  // Adds each kept attribute whose name the writer does not hold yet.
  void WriteKeptAttributes(TQmtWriteXML& AWriter) const;

  bool Assigned() const { return !FAssigneds.Empty(); }
  bool Available() const { return FAssigneds.Contains(xaRead); }

  TQMTDocBase* Owner() const { return FOwner; }
  int ElementCount() const { return FElementCount; }
  void SetElementCount(int AValue) { FElementCount = uint8_t(AValue); }
  int AttributeCount() const { return FAttributeCount; }
  void SetAttributeCount(int AValue) { FAttributeCount = uint8_t(AValue); }
  TQmtAssigneds Assigneds() const { return FAssigneds; }
  void SetAssigneds(TQmtAssigneds AValue) { FAssigneds = AValue; }

 protected:
  TQMTBase() = default;
  // Schema counts are below 256.
  TQMTBase(TQMTDocBase* AOwner, int AElementCount, int AAttributeCount)
      : FOwner(AOwner), FElementCount(uint8_t(AElementCount)), FAttributeCount(uint8_t(AAttributeCount)) {}

  TQMTDocBase* FOwner = nullptr;  // the part the element belongs to; outlives it

 private:
  friend class TOwnedObjects;
  TQMTBase* FNextOwned = nullptr;  // the next object of the TOwnedObjects this one waits in
  // Per kept attribute: the name's length, the name, the value's length, the
  // value (each length two units, low first); null while none is kept.
  std::unique_ptr<std::u16string> FKeptAttributes;
  uint32_t FTextBytes = 0;         // heap bytes of the kept texts, charged to the budget
  uint8_t FElementCount = 0;
  uint8_t FAttributeCount = 0;

 protected:
  TQmtAssigneds FAssigneds;
};

template <class F>
void TQMTBase::EachKeptAttribute(F AEach) const {
  if (!FKeptAttributes) return;
  const std::u16string_view all(*FKeptAttributes);
  size_t i = 0;
  auto piece = [&](std::u16string_view& AOut) {
    if (all.size() - i < 2) return false;
    const size_t n = size_t(all[i]) | size_t(all[i + 1]) << 16;
    i += 2;
    if (all.size() - i < n) return false;
    AOut = all.substr(i, n);
    i += n;
    return true;
  };
  std::u16string_view name, value;
  while (piece(name) && piece(value)) AEach(name, value);
}

// Objects waiting to be freed, chained through the objects themselves, so
// that putting one there never allocates (teardown runs in destructors and
// on error paths). Last in, first out. Objects still there when the list goes
// are freed with it.
class TOwnedObjects {
 public:
  TOwnedObjects() = default;
  ~TOwnedObjects();
  TOwnedObjects(const TOwnedObjects&) = delete;
  TOwnedObjects& operator=(const TOwnedObjects&) = delete;

  void push_back(std::unique_ptr<TQMTBase> AObject) noexcept;
  bool empty() const noexcept { return !FHead; }
  // The object put there last; null when empty.
  std::unique_ptr<TQMTBase> pop() noexcept;

 private:
  TQMTBase* FHead = nullptr;
};

// Owning list of repeated child elements. Its room counts against the load's
// budget as it grows, until the list is freed.
class TQMTBaseObjectList : public TRecycled {
 public:
  explicit TQMTBaseObjectList(TQMTDocBase* AOwner) : FOwner(AOwner) {}
  virtual ~TQMTBaseObjectList() = default;
  TQMTBaseObjectList(const TQMTBaseObjectList&) = delete;
  TQMTBaseObjectList& operator=(const TQMTBaseObjectList&) = delete;

  int Count() const { return int(FItems.size()); }
  // The item at a 0-based index; raises the engine's exception beyond the count.
  TQMTBase* GetItems(int AIndex) const {
    if (AIndex < 0 || size_t(AIndex) >= FItems.size()) OutOfBounds(AIndex);
    return FItems[size_t(AIndex)].get();
  }
  // An item added joins the write order the list is tied to (SetOrder);
  // one deleted leaves it.
  TQMTBase* Add(std::unique_ptr<TQMTBase> AItem);
  void Delete(int AIndex);
  // The items leave the write order the list is tied to, then go.
  void Clear() noexcept;
  // Takes the list's items out of AOrder, where they stand in the list's
  // order among others; allocates nothing.
  void LeaveOrder(TKeptVector<TQMTBase*>& AOrder) const noexcept;
  // Ties the list to the write order of the object that holds it (the FOrder
  // of a class that writes its children in document order), so that an item
  // a builder adds is written where it was added, after what was there.
  void SetOrder(TKeptVector<TQMTBase*>* AOrder) { FOrder = AOrder; }

  // Write side: the sum of the items' counts (CheckObject), FAssigned when
  // positive; each item written as an element named AName (WriteElement).
  virtual int CheckAssigned();
  virtual void Write(TQmtWriteXML& AWriter, std::string_view AName);
  // A list of groups (items without a tag of their own, each written by its
  // own Write: WriteItems). Outside a save CheckGroups is CheckAssigned.
  // While the owner saves, it checks the items up to the first one that holds
  // anything and gives that one's count (whether it is positive is all a save
  // asks), and WriteItems checks each later item right before writing it:
  // the marks an item is written with are the same, and a save walks each
  // item once while it is in the cache, not twice.
  int CheckGroups();
  void WriteItems(TQmtWriteXML& AWriter);
  void Write(TQmtWriteXML& AWriter, std::u16string_view AName) { Write(AWriter, std::string_view(zeq::ToUtf8(AName))); }
  void Assign(const TQMTBaseObjectList* /*AList*/) {}
  void CopyTo(TQMTBaseObjectList* /*AList*/) const {}

  TQMTDocBase* Owner() const { return FOwner; }
  bool Assigned() const { return FAssigned; }
  void SetAssigned(bool AValue) { FAssigned = AValue; }

 protected:
  [[noreturn]] static void OutOfBounds(int AIndex);

  TQMTDocBase* FOwner;  // outlives the list
  bool FAssigned = false;
  uint32_t FCheckedTo = 0;  // the items [0, FCheckedTo) are checked (CheckGroups)
  TKeptVector<std::unique_ptr<TQMTBase>> FItems;
  // Not owned: the holder's write order, or null; the holder owns both it and the list.
  TKeptVector<TQMTBase*>* FOrder = nullptr;
};

// The count of an object for its parent's CheckAssigned: its own count, and
// at least 1 when it was read or built or holds anything (an empty element
// read or built stays an element); 0 for null.
inline int CheckObject(TQMTBase* AObject) {
  if (!AObject) return 0;
  const int n = AObject->CheckAssigned();
  return n > 0 ? n : AObject->Assigned() ? 1 : 0;
}
// Marks an object a builder has just made (exactly xaBuilt); gives it.
template <class T>
T* MarkBuilt(T* AObject) {
  AObject->SetAssigneds({xaBuilt});
  return AObject;
}
inline int CheckList(TQMTBaseObjectList* AList) { return AList ? AList->CheckAssigned() : 0; }
inline int CheckGroups(TQMTBaseObjectList* AList) { return AList ? AList->CheckGroups() : 0; }
// Sets the marks of CheckAssigned: xaAttributes for AAttributes > 0,
// xaElements for AElements > 0, xaContent for AContent (xaRead and xaBuilt
// kept); gives the object's count.
inline int SetMarks(TQMTBase& AObject, int AAttributes, int AElements, bool AContent = false) {
  TQmtAssigneds marks;
  if (AObject.Assigneds().Contains(xaRead)) marks.Include(xaRead);
  if (AObject.Assigneds().Contains(xaBuilt)) marks.Include(xaBuilt);
  if (AAttributes > 0) marks.Include(xaAttributes);
  if (AElements > 0) marks.Include(xaElements);
  if (AContent) marks.Include(xaContent);
  AObject.SetAssigneds(marks);
  return AAttributes + AElements + (AContent ? 1 : 0);
}
// Writes an assigned object as the element AName: its attributes, then a
// start tag, its content and an end tag when it holds elements or text, an
// empty element otherwise. Nothing for null or an object not assigned. The
// name is UTF-8 (the generated classes' literals) or UTF-16.
void WriteAssigned(TQmtWriteXML& AWriter, std::string_view AName, TQMTBase& AObject);
inline void WriteElement(TQmtWriteXML& AWriter, std::string_view AName, TQMTBase* AObject) {
  if (AObject && AObject->Assigned()) WriteAssigned(AWriter, AName, *AObject);
}
inline void WriteElement(TQmtWriteXML& AWriter, std::u16string_view AName, TQMTBase* AObject) {
  if (AObject && AObject->Assigned()) WriteAssigned(AWriter, zeq::ToUtf8(AName), *AObject);
}
inline void WriteList(TQmtWriteXML& AWriter, std::string_view AName, TQMTBaseObjectList* AList) {
  if (AList) AList->Write(AWriter, AName);
}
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
