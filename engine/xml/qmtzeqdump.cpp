/*
 * Builds an indented text picture of an element tree in FText, one line per element, so that trees
 * can be compared as text. Child and Group start a line and call the object's virtual Dump, which
 * calls back here for its class, attributes, text and children. FDepth is shared along that
 * recursion and sets the indent. Within a line the order of calls is the order of the output.
 */
#include "xml/qmtzeqdump.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "base/zeqcore.h"
#include "xml/qmtzeqcommon.h"

// The line break goes before the line, not after it, so later Class and Attr calls still extend
// this line. At FDepth 2 the name follows four spaces.
void TQmtDump::Line(std::string_view AName) {
  if (!FText.empty()) FText += '\n';
  FText.append(size_t(FDepth) * 2, ' ');
  FText += AName;
}

void TQmtDump::Class(std::string_view AClass) {
  if (!FText.empty()) FText += ' ';  // the root stands under no name
  FText += AClass;
}

void TQmtDump::Quoted(std::u16string_view AText) {
  FText += '"';
  std::string utf8 = zeq::ToUtf8(AText);
  // Unsigned, so UTF-8 bytes from 0x80 up pass through instead of comparing as negative. A line
  // feed becomes \x0A, which keeps an element on one line.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      FText += '\\';
      FText += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      FText += buf;
    } else {
      FText += char(c);
    }
  }
  FText += '"';
}

void TQmtDump::Attr(std::string_view AName, std::u16string_view AText) {
  FText += ' ';
  FText += AName;
  FText += '=';
  Quoted(AText);
}

void TQmtDump::Attr(std::string_view AName, int64_t AValue) {
  FText += ' ';
  FText += AName;
  FText += '=';
  FText += std::to_string(AValue);
}

void TQmtDump::AttrHex(std::string_view AName, int64_t AValue) {
  char buf[24];
  // Keeps the low 32 bits only: -1 gives 0xFFFFFFFF.
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(uint32_t(AValue)));
  FText += ' ';
  FText += AName;
  FText += '=';
  FText += buf;
}

void TQmtDump::AttrFloat(std::string_view AName, double AValue) {
  char buf[40];
  if (std::isnan(AValue))
    std::snprintf(buf, sizeof buf, "nan");
  else
    std::snprintf(buf, sizeof buf, "%.17g", AValue);
  FText += ' ';
  FText += AName;
  FText += '=';
  FText += buf;
}

void TQmtDump::AttrEnum(std::string_view AName, std::u16string_view AValue, int64_t AOrdinal) {
  // Without a name the ordinal stands in, as in "=#3".
  if (AValue.empty()) {
    FText += ' ';
    FText += AName;
    FText += "=#" + std::to_string(AOrdinal);
    return;
  }
  FText += ' ';
  FText += AName;
  FText += '=';
  FText += zeq::ToUtf8(AValue);
}

void TQmtDump::Content(std::u16string_view AText) {
  FText += " text=";
  Quoted(AText);
}

void TQmtDump::Child(std::string_view AName, const qmtZEQCommon::TQMTBase* AObject) {
  if (!AObject) return;
  if (FOnObject) FOnObject(*AObject);
  Line(AName);
  ++FDepth;
  AObject->Dump(*this);
  --FDepth;
}

void TQmtDump::List(std::string_view AName, const qmtZEQCommon::TQMTBaseObjectList* AList) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) Child(AName, AList->GetItems(i));
}

void TQmtDump::Group(const qmtZEQCommon::TQMTBase* AGroup) {
  if (!AGroup) return;
  if (FOnObject) FOnObject(*AGroup);
  // Taken before Line, so cutting back to it also removes the line break and indent.
  const size_t start = FText.size();
  Line("+");
  const size_t name = FText.size() + 1;  // the class after "+ "
  ++FDepth;
  AGroup->Dump(*this);
  --FDepth;
  // Nothing after the class: the group holds nothing.
  if (name >= FText.size() || FText.find_first_of(" \n", name) == std::string::npos) FText.resize(start);
}

void TQmtDump::Open(std::string_view AName) {
  Line(AName);
  ++FDepth;
}

void qmtZEQCommon::TQMTBase::Dump(TQmtDump& ADump) const {
  ADump.Class("!nodump");
  ADump.Class(typeid(*this).name());
}
