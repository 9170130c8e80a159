// Block-level part documents parsed from inline XML, with every report kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"

namespace wmlblocktest {

inline const char* const kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

struct TLoaded {
  std::unique_ptr<TDocxDocument> Doc = std::make_unique<TDocxDocument>();
  std::vector<std::string> Messages;

  TLoaded() {
    Doc->Errors()->SetOnError([this](TQmtPErrors& AErrors) { Messages.push_back(zeq::ToUtf8(AErrors.ErrorText())); });
  }
  void Load(const std::string& AXml) {
    TZEQMemoryStream stream(AXml);
    Doc->LoadFromStream(stream);
  }
  TCT_Body* Body() const { return Doc->Document()->FBody.get(); }
  // The block item at AIndex of the body.
  TCT_BlockContent* Item(int AIndex) const { return Body()->FBlockContents->GetItems(AIndex); }
};

// One object checked and written as the element AName, without the declaration.
inline std::string Written(qmtZEQCommon::TQMTBase& AObject, std::u16string_view AName) {
  AObject.CheckAssigned();
  TQmtWriteXML w;
  TZEQMemoryStream out;
  w.SetNamespace(u"w");
  w.SaveToStream(out);
  qmtZEQCommon::WriteElement(w, AName, &AObject);
  w.Finish();
  return out.Bytes().substr(out.Bytes().find("?>") + 4);
}

// A main document part with ABody inside w:body.
inline std::string MainPart(const std::string& ABody) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document") + kDeclarations + "><w:body>" + ABody +
         "</w:body></w:document>";
}

// A part with the root element ARoot around AContent.
inline std::string Part(const std::string& ARoot, const std::string& AContent) {
  return "<w:" + ARoot + kDeclarations + ">" + AContent + "</w:" + ARoot + ">";
}

template <class L>
int CountOf(const std::unique_ptr<L>& AList) {
  return AList ? AList->Count() : 0;
}

// One letter per block item: P(aragraph), T(able), S(dt), X (custom XML),
// M (markup or nothing: the run-level group).
inline std::string Kinds(const TCT_BlockContentQmtList* AList) {
  std::string s;
  for (int i = 0; AList && i < AList->Count(); ++i) {
    const TCT_BlockContent* b = AList->GetItems(i);
    s += b->FP ? 'P' : b->FTbl ? 'T' : b->FSdt ? 'S' : b->FCustomXml ? 'X' : 'M';
  }
  return s;
}

}  // namespace wmlblocktest
