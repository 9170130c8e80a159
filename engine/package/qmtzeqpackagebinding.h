// Base classes of the two small package bindings (relationship parts and
// content types). Each binding unit instantiates them with a tag of its own,
// so qmtZEQParseOPC::TQMTBase and qmtZEQParseContentType::TQMTBase are
// distinct classes that share one implementation.
//
// Writing: Save runs the root's CheckAssigned (each element sets what it
// has to write: xaAttributes, xaContent, xaElements; xaRead stays as read),
// then its Write through the document's XML writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "package/zeqreadwritezip5.h"
#include "xml/qmtzeqcommon.h"
#include "xml/qmtzeqplists.h"
#include "xml/qmtzeqpxml.h"
#include "xml/qmtzeqperrors.h"
#include "xml/qmtzeqpwritexml.h"
#include "xml/zeqprefixbindings.h"

namespace zeq::packagebinding {

// Name dispatch by byte sum; the name is confirmed, so two names of one sum stay apart.
inline bool Is(uint32_t AHash, std::u16string_view AName, std::u16string_view AExpected) {
  return AHash == zeq::HashA(AExpected) && AName == AExpected;
}

template <class Unit>
class TQMTBase;

// A parsed part; Load reads a stream into the element tree below ARoot.
template <class Unit>
class TQMTDocBase {
 public:
  virtual ~TQMTDocBase() = default;
  TQmtPErrors* Errors() { return &FErrors; }

 protected:
  void Load(TZEQStream& AStream, TQMTBase<Unit>& ARoot);
  void LoadFile(const std::filesystem::path& AFilename, TQMTBase<Unit>& ARoot) {
    TZEQFileStream s(AFilename);
    Load(s, ARoot);
  }
  // Writes the tree below ARoot into the stream at its position / into the file.
  void Save(TZEQMemoryStream& AStream, TQMTBase<Unit>& ARoot) {
    ARoot.CheckAssigned();
    FWriter.SaveToStream(AStream);
    ARoot.Write(FWriter);
    FWriter.Finish();
  }
  // The file replaces its target only when written whole; a failing Write
  // leaves the target as it was and nothing beside it.
  void SaveFile(const std::filesystem::path& AFilename, TQMTBase<Unit>& ARoot) {
    ARoot.CheckAssigned();
    FWriter.SaveToFile(AFilename);
    try {
      ARoot.Write(FWriter);
      FWriter.Finish();
    } catch (...) {
      FWriter.Abandon();
      throw;
    }
  }

  TQmtPErrors FErrors;
  TQmtWriteXML FWriter;
};

template <class Unit>
class TQMTBase {
 public:
  TQMTBase(TQMTDocBase<Unit>* AOwner, int AElementCount, int AAttributeCount)
      : FOwner(AOwner), FElementCount(AElementCount), FAttributeCount(AAttributeCount) {}
  virtual ~TQMTBase() = default;
  TQMTBase(const TQMTBase&) = delete;
  TQMTBase& operator=(const TQMTBase&) = delete;

  virtual int CheckAssigned() { return 1; }
  // The object that becomes current for a child start tag.
  virtual TQMTBase* HandleElement(TQmtReadXML& AReader) { return this; }
  virtual void AssignAttributes(TQmtXMLAttributeList& AAttributes) {}
  virtual void AfterTag() {}
  // Writes the element (and what is below it) as CheckAssigned found it.
  virtual void Write(TQmtWriteXML& AWriter) {}

  bool Assigned() const { return FAssigneds != TQmtAssigneds{}; }
  bool Available() const { return FAssigneds.Contains(xaRead); }

  TQMTDocBase<Unit>* FOwner;  // not owned; the part document outlives its elements
  int FElementCount;
  int FAttributeCount;
  TQmtAssigneds FAssigneds;

 protected:
  void ReportElement(TQmtReadXML& AReader) {
    FOwner->Errors()->Error(xemUnknownElement, AReader.QName(), 0);
  }
  void ReportAttribute(const std::u16string& AName) { FOwner->Errors()->Error(xemUnknownAttribute, AName, 0); }
  // Keeps name="value" of each attribute of the root element, the value
  // escaped again as the writer takes it.
  static void CollectRootAttributes(TQmtReadXML& AReader, TStringQmtList& AList) {
    const TQmtXMLAttributeList& attrs = AReader.Attributes();
    std::string escaped;
    for (int i = 0; i < attrs.Count(); ++i) {
      escaped.clear();
      AppendXmlEscaped(escaped, attrs.GetValues(i), true);
      AList.Add(attrs.GetAttributes(i) + u"=\"" + zeq::FromUtf8(escaped) + u"\"");
    }
  }
  // The root element's attributes as the writer takes them. The elements
  // are written without a prefix: a part whose elements were read under a
  // prefix bound to the unit's namespace (ns0:Relationships) gets the unit's
  // as its default, first, in place of any other default it declares.
  static std::u16string JoinRootAttributes(const TStringQmtList& AList) {
    const std::u16string own = u"xmlns=\"" + std::u16string(Unit::Namespace) + u"\"";
    bool ownDefault = false, prefixed = false;
    for (int i = 0; i < AList.Count(); ++i) {
      std::u16string_view item = AList.GetItems(i);
      if (item == own) ownDefault = true;
      const size_t eq = item.find(u"=\"");
      if (item.starts_with(u"xmlns:") && eq != std::u16string_view::npos &&
          item.substr(eq + 2) == std::u16string(Unit::Namespace) + u"\"")
        prefixed = true;
    }
    const bool rebind = prefixed && !ownDefault;
    std::u16string text = rebind ? own : std::u16string();
    for (int i = 0; i < AList.Count(); ++i) {
      std::u16string_view item = AList.GetItems(i);
      if (rebind && item.starts_with(u"xmlns=")) continue;
      if (!text.empty()) text += u' ';
      text += item;
    }
    return text;
  }
  // FAssigneds from what CheckAssigned found, xaRead kept.
  void SetWritten(bool AElements, bool AAttributes, bool AContent) {
    TQmtAssigneds a;
    if (FAssigneds.Contains(xaRead)) a.Include(xaRead);
    if (AElements) a.Include(xaElements);
    if (AAttributes) a.Include(xaAttributes);
    if (AContent) a.Include(xaContent);
    FAssigneds = a;
  }
  // Marks an object that is about to become current.
  static TQMTBase* Entered(TQMTBase* AElement) {
    AElement->FAssigneds = TQmtAssigneds{xaRead};
    return AElement;
  }
};

// Owning list of repeated child elements of one type.
template <class Unit, class T>
class TQMTBaseObjectList {
 public:
  explicit TQMTBaseObjectList(TQMTDocBase<Unit>* AOwner) : FOwner(AOwner) {}
  int Count() const { return int(FItems.size()); }
  T* GetItems(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
  // A new item with the list's owner, appended. The count is capped: a part
  // holding more than zeq::Limits::MaxPackageItems of them is broken.
  T* Add() {
    if (FItems.size() >= zeq::Limits::MaxPackageItems)
      zeq::RaiseBrokenPackage("package part: more than " + std::to_string(zeq::Limits::MaxPackageItems) + " entries");
    FItems.push_back(std::make_unique<T>(FOwner));
    return FItems.back().get();
  }
  void Clear() { FItems.clear(); }
  // The items' CheckAssigned summed; FAssigned when any has something.
  int CheckAssigned() {
    int n = 0;
    for (auto& item : FItems) n += item->CheckAssigned();
    FAssigned = n > 0;
    return n;
  }
  void Write(TQmtWriteXML& AWriter) {
    for (auto& item : FItems) item->Write(AWriter);
  }

  TQMTDocBase<Unit>* FOwner;  // not owned
  bool FAssigned = false;

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

// Drives element objects from the reader's events. Elements are named
// without a prefix; a prefix bound to the unit's namespace (Unit::Namespace)
// names them as well, as other writers' "ns0:Relationships" does.
template <class Unit>
class TQMTReader : public TQmtReadXML {
 public:
  TQMTReader(TQmtPErrors* AErrors, TQMTBase<Unit>* ARoot) : FCurrent(ARoot), FErrors(AErrors) {
    FErrors->SetNoDuplicates(true);
  }

  void BeginTag() override {
    FStack.push_back(FCurrent);
    FScopes.push_back(FBindings.Size());
    const TQmtXMLAttributeList& attrs = Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
      std::u16string_view name = attrs.GetAttributes(i);
      if (name.size() > 6 && name.substr(0, 6) == u"xmlns:")
        FBindings.Push(zeq::ToUtf8(name.substr(6)), attrs.GetValues(i) == Unit::Namespace);
    }
    if (HasNamespace()) {
      const bool* own = FBindings.Find(NamespaceView());
      if (own && *own) ClearNamespace();
    }
    FCurrent = FCurrent->HandleElement(*this);
    FCurrent->AssignAttributes(Attributes());
  }
  void EndTag() override {
    if (FStack.empty()) return;  // a stray end tag
    FCurrent = FStack.back();
    FStack.pop_back();
    FBindings.PopTo(FScopes.back());
    FScopes.pop_back();
    FCurrent->AfterTag();
  }

 private:
  TQMTBase<Unit>* FCurrent;               // in the tree of the part document
  std::vector<TQMTBase<Unit>*> FStack;    // not owned
  zeq::TPrefixBindings<bool> FBindings;   // prefixes in scope: bound to Unit::Namespace
  std::vector<size_t> FScopes;            // FBindings' size at each open tag
  TQmtPErrors* FErrors;                   // not owned; the part document's reporter
};

template <class Unit>
void TQMTDocBase<Unit>::Load(TZEQStream& AStream, TQMTBase<Unit>& ARoot) {
  TQMTReader<Unit> reader(&FErrors, &ARoot);
  reader.LoadFromStream(AStream);
}

}  // namespace zeq::packagebinding
