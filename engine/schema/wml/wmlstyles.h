// Part documents of the styles part (w:styles) and the numbering part
// (w:numbering), their roots, and the level suffix class. The element
// classes below the roots are generated (wmlstyles.gen.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "schema/wml/qmtzeqdocx.h"
#include "schema/wml/wmlstyles.gen.h"
#include "xml/qmtzeqplists.h"

// What follows the number of a list level.
enum TST_LevelSuffix : uint16_t { stlsTab, stlsSpace, stlsNothing };

// w:suff: its val found by name among the tag's attributes.
class TCT_LevelSuffix : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TCT_LevelSuffix(qmtZEQDOCX::TQMTDocBase* AOwner);
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  void AssignAttributes(TQmtXMLAttributeList& AAttributes) override;
  void Clear();
  int CheckAssigned() override;
  void WriteAttributes(TQmtWriteXML& AWriter) override;
  void Dump(TQmtDump& ADump) const override;  // wmldump.cpp

  TST_LevelSuffix FVal = TST_LevelSuffix(qmtZEQDOCX::kUnsetEnum);
};

// Schema values of TST_LevelSuffix by ordinal.
extern const std::array<std::u16string_view, 3> kLevelSuffixValues;

// The pseudo-element above w:styles. Any other tag is reported and taken by
// the root itself, so a w:styles further down still reaches it.
class T__ROOT_Styles_ : public qmtZEQDOCX::TQMTBase {
 public:
  explicit T__ROOT_Styles_(qmtZEQDOCX::TQMTDocBase* AOwner);
  ~T__ROOT_Styles_() override;
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  // Write side: w:styles with the attributes it was read with, when
  // FCurrWriteClass is null or TCT_Styles (else nothing).
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  // Builder: w:styles, the one there is, else a new one (marked built).
  TCT_Styles* Create_Styles();
  void Dump(TQmtDump& ADump) const override;  // wmldump.cpp
  // Empties the attributes and the marks and frees w:styles.
  void Clear();

  // Every attribute of every tag the root handled, as name="value" with its prefix.
  TStringQmtList FRootAttributes;
  // The items of FRootAttributes that are w:styles' own: from FRootAttributeFirst, FRootAttributeCount of them.
  int FRootAttributeFirst = 0, FRootAttributeCount = 0;
  std::unique_ptr<TCT_Styles> FStyles;  // null until w:styles
  // Write side: the one class to write (the part document's AClassToWrite); null for any.
  const std::type_info* FCurrWriteClass = nullptr;

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override;
};

// The pseudo-element above w:numbering; as T__ROOT_Styles_.
class T__ROOT_Numbering_ : public qmtZEQDOCX::TQMTBase {
 public:
  explicit T__ROOT_Numbering_(qmtZEQDOCX::TQMTDocBase* AOwner);
  ~T__ROOT_Numbering_() override;
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  // Write side: w:numbering, when FCurrWriteClass is null or TCT_Numbering.
  int CheckAssigned() override;
  void Write(TQmtWriteXML& AWriter) override;
  // Builder: w:numbering, the one there is, else a new one (marked built).
  TCT_Numbering* Create_Numbering();
  void Dump(TQmtDump& ADump) const override;  // wmldump.cpp
  // Empties the attributes and the marks and frees w:numbering.
  void Clear();

  TStringQmtList FRootAttributes;
  int FRootAttributeFirst = 0, FRootAttributeCount = 0;
  std::unique_ptr<TCT_Numbering> FNumbering;  // null until w:numbering
  const std::type_info* FCurrWriteClass = nullptr;  // as T__ROOT_Styles_'s

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override;
};

// One parsed styles part.
class TDocxStyles : public qmtZEQDOCX::TDocxPart {
 public:
  TDocxStyles();
  T__ROOT_Styles_* Root() const { return static_cast<T__ROOT_Styles_*>(RootObject()); }
  // Null when the part had no w:styles element.
  TCT_Styles* Styles() const { return Root()->FStyles.get(); }

 protected:
  void SetWriteClass(const std::type_info* AClassToWrite) override { Root()->FCurrWriteClass = AClassToWrite; }
};

// One parsed numbering part.
class TDocxNumbering : public qmtZEQDOCX::TDocxPart {
 public:
  TDocxNumbering();
  T__ROOT_Numbering_* Root() const { return static_cast<T__ROOT_Numbering_*>(RootObject()); }
  // Null when the part had no w:numbering element.
  TCT_Numbering* Numbering() const { return Root()->FNumbering.get(); }

 protected:
  void SetWriteClass(const std::type_info* AClassToWrite) override { Root()->FCurrWriteClass = AClassToWrite; }
};
