// "[Content_Types].xml" (the OPC Types element) as element objects, read
// and written. Written: the root attributes, then "Types" with every Default
// (Extension, ContentType), then every Override (PartName, ContentType), each
// group in list order, an attribute only when it is not empty.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "package/qmtzeqpackagebinding.h"

namespace qmtZEQParseContentType {
// Passed as a template argument to the shared binding classes. Because each parser unit has its
// own TUnit, the document, element and list types of two units are distinct and cannot be mixed by
// accident.
struct TUnit {
  static constexpr std::u16string_view Namespace = u"http://schemas.openxmlformats.org/package/2006/content-types";
};
using TQMTDocBase = zeq::packagebinding::TQMTDocBase<TUnit>;
using TQMTBase = zeq::packagebinding::TQMTBase<TUnit>;
template <class T>
using TQMTBaseObjectList = zeq::packagebinding::TQMTBaseObjectList<TUnit, T>;
using TQMTReader = zeq::packagebinding::TQMTReader<TUnit>;
// Only declared here: its members are of the global classes below, which themselves derive from
// aliases of this namespace, so the definition has to follow them.
class T__ROOT__;
}  // namespace qmtZEQParseContentType

class TCT_Default : public qmtZEQParseContentType::TQMTBase {
 public:
  // The two numbers agree with what the class handles: no child elements and two attributes. Keep
  // them in step when AssignAttributes learns another name.
  explicit TCT_Default(qmtZEQParseContentType::TQMTDocBase* AOwner) : TQMTBase(AOwner, 0, 2) {}
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void Clear();

  std::u16string FExtension;
  std::u16string FContentType;
};

class TCT_DefaultQmtList : public qmtZEQParseContentType::TQMTBaseObjectList<TCT_Default> {
 public:
  using TQMTBaseObjectList::TQMTBaseObjectList;
};

class TCT_Override : public qmtZEQParseContentType::TQMTBase {
 public:
  explicit TCT_Override(qmtZEQParseContentType::TQMTDocBase* AOwner) : TQMTBase(AOwner, 0, 2) {}
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void Clear();

  std::u16string FContentType;
  std::u16string FPartName;
};

class TCT_OverrideQmtList : public qmtZEQParseContentType::TQMTBaseObjectList<TCT_Override> {
 public:
  using TQMTBaseObjectList::TQMTBaseObjectList;
};

class TCT_Types : public qmtZEQParseContentType::TQMTBase {
 public:
  // Two child element names, no attributes. Both lists get the same owner as this object, so the
  // whole tree belongs to one document.
  explicit TCT_Types(qmtZEQParseContentType::TQMTDocBase* AOwner)
      : TQMTBase(AOwner, 2, 0), FDefaultQmtList(AOwner), FOverrideQmtList(AOwner) {}
  TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void Clear();

  TCT_DefaultQmtList FDefaultQmtList;
  TCT_OverrideQmtList FOverrideQmtList;
};

class qmtZEQParseContentType::T__ROOT__ : public qmtZEQParseContentType::TQMTBase {
 public:
  // Three child names are accepted at the root: Types, and also Default or Override standing as
  // the outermost element.
  explicit T__ROOT__(TQMTDocBase* AOwner) : TQMTBase(AOwner, 3, 0), FDefault(AOwner), FOverride(AOwner), FTypes(AOwner) {}
  TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  int CheckAssigned() override;
  // The root attributes, then the Types element.
  void Write(TQmtWriteXML& AWriter) override;
  void Clear();

  TStringQmtList FRootAttributes;
  // Filled when the outermost element is itself a Default or an Override. Items inside a Types
  // element go to the lists of FTypes instead.
  TCT_Default FDefault;
  TCT_Override FOverride;
  TCT_Types FTypes;
};

class TQMTDocContentType : public qmtZEQParseContentType::TQMTDocBase {
 public:
  TQMTDocContentType();
  ~TQMTDocContentType() override;
  void LoadFromStream(TZEQStream& AStream);
  void LoadFromFile(const std::filesystem::path& AFilename);
  void SaveToStream(TZEQMemoryStream& AStream);
  void SaveToFile(const std::filesystem::path& AFilename);

  // These accessors return pointers into FRoot, which is held by value: they are not null, the
  // caller must not delete them, and they end with the document.
  qmtZEQParseContentType::T__ROOT__* Root() { return &FRoot; }
  const TCT_Default* Default() const { return &FRoot.FDefault; }
  const TCT_Override* Override() const { return &FRoot.FOverride; }
  TCT_Types* Types() { return &FRoot.FTypes; }
  const TCT_Types* Types() const { return &FRoot.FTypes; }

 private:
  qmtZEQParseContentType::T__ROOT__ FRoot;
};
