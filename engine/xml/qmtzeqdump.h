// A canonical text of an element tree, for comparing trees (a part read,
// saved and read again must give the same text). One line per element,
// indented by two blanks a level: the name it stands under (the tag, or "+"
// for an element group), its class, then each set attribute as name=value
// (texts quoted, numbers in decimal, hexadecimal numbers with "0x",
// enumerations by their value string), then its text content. Children
// follow on their own lines in the order the tree holds them. A group that
// holds nothing leaves no line, so a group made on demand and one made with
// its object give the same text. The element classes write themselves
// (TQMTBase::Dump, generated from the same data as their reading); a class
// without its own Dump shows as "!nodump" and its class name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace qmtZEQCommon {
class TQMTBase;
class TQMTBaseObjectList;
}  // namespace qmtZEQCommon

class TQmtDump {
 public:
  // The text so far.
  const std::string& Text() const { return FText; }

  // The class of the element whose line is open.
  void Class(std::string_view AClass);
  void Attr(std::string_view AName, std::u16string_view AText);
  void Attr(std::string_view AName, int64_t AValue);
  void AttrHex(std::string_view AName, int64_t AValue);
  void AttrFloat(std::string_view AName, double AValue);
  // An enumeration: its value string, or "#" and the ordinal outside the list.
  void AttrEnum(std::string_view AName, std::u16string_view AValue, int64_t AOrdinal);
  void Content(std::u16string_view AText);

  // The root of a tree: its line stands under no name.
  void Root(const qmtZEQCommon::TQMTBase* AObject) { Child({}, AObject); }
  // A child element on its own line, under AName; nothing for null.
  void Child(std::string_view AName, const qmtZEQCommon::TQMTBase* AObject);
  // Each item of a list as a child under AName; nothing for null.
  void List(std::string_view AName, const qmtZEQCommon::TQMTBaseObjectList* AList);
  // An element group: a line "+" when it holds anything, else nothing.
  void Group(const qmtZEQCommon::TQMTBase* AGroup);
  // Called with each element object the dump reaches (children, list items,
  // groups) before it dumps it: a walk over what reading filled.
  void SetOnObject(std::function<void(const qmtZEQCommon::TQMTBase&)> AOnObject) { FOnObject = std::move(AOnObject); }
  // A hand-made line under AName (a DOM node, a formula), one level down;
  // Close ends its level.
  void Open(std::string_view AName);
  void Close() { --FDepth; }

 private:
  void Line(std::string_view AName);
  void Quoted(std::u16string_view AText);

  std::string FText;
  int FDepth = 0;
  std::function<void(const qmtZEQCommon::TQMTBase&)> FOnObject;
};
