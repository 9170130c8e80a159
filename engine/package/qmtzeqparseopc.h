// Relationship parts (the OPC Relationships element) as element objects,
// read and written. Written: the root attributes, then "Relationships" with
// one "Relationship" per item, its attributes in the order TargetMode (when
// given: "External" or "Internal"), Target, Type, Id, each only when it is
// not empty, its text as content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "package/qmtzeqpackagebinding.h"
#include "package/zeqreadwriteopc5.h"

namespace qmtZEQParseOPC {
struct TUnit {
  static constexpr std::u16string_view Namespace = zeq::PackageRelationshipsNamespace;
};
using TQMTDocBase = zeq::packagebinding::TQMTDocBase<TUnit>;
using TQMTBase = zeq::packagebinding::TQMTBase<TUnit>;
template <class T>
using TQMTBaseObjectList = zeq::packagebinding::TQMTBaseObjectList<TUnit, T>;
using TQMTReader = zeq::packagebinding::TQMTReader<TUnit>;
class T__ROOT__;
}  // namespace qmtZEQParseOPC

enum TST_TargetMode : uint8_t { sttmExternal = 0, sttmInternal = 1 };
inline constexpr uint8_t sttmNotGiven = 255;

// Ordinal of an enumerator name of this unit ("sttmExternal" ...), ignoring case; 0 when absent.
int FindOPCEnum(std::u16string_view AName);

class TCT_Relationship : public qmtZEQParseOPC::TQMTBase {
 public:
  explicit TCT_Relationship(qmtZEQParseOPC::TQMTDocBase* AOwner) : TQMTBase(AOwner, 0, 4) {}
  TQMTBase* HandleElement(TQmtReadXML& AReader) override { return this; }
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  // The non-empty attributes and a given TargetMode, and the content.
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void Clear();

  uint8_t FTargetMode = sttmNotGiven;  // TST_TargetMode, or sttmNotGiven
  std::u16string FTarget;
  std::u16string FType;
  std::u16string FId;
  std::u16string FContent;
};

class TCT_RelationshipQmtList : public qmtZEQParseOPC::TQMTBaseObjectList<TCT_Relationship> {
 public:
  using TQMTBaseObjectList::TQMTBaseObjectList;
};

class TCT_Relationships : public qmtZEQParseOPC::TQMTBase {
 public:
  explicit TCT_Relationships(qmtZEQParseOPC::TQMTDocBase* AOwner)
      : TQMTBase(AOwner, 1, 0), FRelationshipQmtList(AOwner) {}
  TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  void Clear();

  TCT_RelationshipQmtList FRelationshipQmtList;
};

class qmtZEQParseOPC::T__ROOT__ : public qmtZEQParseOPC::TQMTBase {
 public:
  explicit T__ROOT__(TQMTDocBase* AOwner)
      : TQMTBase(AOwner, 2, 0), FRelationships(AOwner), FRelationship(AOwner) {}
  TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  int CheckAssigned() override;
  // The root attributes, then the Relationships element.
  void Write(TQmtWriteXML& AWriter) override;
  void Clear();

  TStringQmtList FRootAttributes;  // name="value" of the root element's attributes
  TCT_Relationships FRelationships;
  TCT_Relationship FRelationship;
};

class TQMTDocOPC : public qmtZEQParseOPC::TQMTDocBase {
 public:
  TQMTDocOPC();
  ~TQMTDocOPC() override;
  void LoadFromStream(TZEQStream& AStream);
  void LoadFromFile(const std::filesystem::path& AFilename);
  void SaveToStream(TZEQMemoryStream& AStream);
  void SaveToFile(const std::filesystem::path& AFilename);

  qmtZEQParseOPC::T__ROOT__* Root() { return &FRoot; }
  TCT_Relationships* Relationships() { return &FRoot.FRelationships; }
  const TCT_Relationships* Relationships() const { return &FRoot.FRelationships; }
  const TCT_Relationship* Relationship() const { return &FRoot.FRelationship; }

 private:
  qmtZEQParseOPC::T__ROOT__ FRoot;
};
