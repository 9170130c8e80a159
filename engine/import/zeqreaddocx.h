// The .docx reader: fills a document from the main part's element tree.
// Plain-text rules: tabs give U+0009, breaks CR LF; deleted and moved-away
// text gives nothing; field codes give nothing, field results do; hyperlinks,
// content controls, smart tags, custom XML, dir/bdo and ruby base text are
// read; paragraphs keep their logical order whatever their direction.
#pragma once

#include <string>
#include <vector>

#include "import/zeqwordmilldoc.h"
#include "model/zeqstream.h"
#include "schema/wml/docxdocument.h"

class TZEQReadDOCX {
 public:
  explicit TZEQReadDOCX(TWordmillDocument& ADocument) : FDocument(ADocument) {}

  // Opens the package in AStream and reads its body into the document,
  // between BeginUpdate and EndUpdate (ended also when the read raises).
  void Read(TZEQStream& AStream);
  // Reads the body of a parsed main document.
  void ReadDocument(const TDocxDocument& ADocx);

 private:
  // Block level (zeqreaddocx.cpp): each item's text is appended to AItems.
  void ReadBlocks(const TCT_BlockContentQmtList* AList, std::vector<std::u16string>& AItems);
  std::u16string TableText(const TCT_Tbl& ATbl);
  void ReadRows(const TCT_RowContentQmtList* AList, std::vector<std::u16string>& ARows);
  void ReadCells(const TEG_ContentCellContentQmtList* AList, std::vector<std::u16string>& ACells);
  std::u16string CellText(const TCT_Tc& ATc);

  // Paragraph content and runs (zeqreaddocxruns.cpp).
  std::u16string ParagraphText(const TCT_P& AP);
  void ReadPContents(const TEG_PContentQmtList* AList, std::u16string& AOut);
  void ReadContentRun(const TEG_ContentRunContent& AContent, std::u16string& AOut);
  void ReadRunLevel(const TEG_RunLevelElts& AElts, std::u16string& AOut);
  void ReadChange(const TCT_RunTrackChange& AChange, std::u16string& AOut);
  void ReadOrdered(const qmtZEQCommon::TQMTBase* AObject, std::u16string& AOut);
  void ReadRun(const TCT_R& ARun, std::u16string& AOut);
  void ReadRuby(const TCT_Ruby& ARuby, std::u16string& AOut);
  bool InFieldCode() const;
  void Emit(std::u16string_view AText, std::u16string& AOut) const;

  TWordmillDocument& FDocument;
  // Open complex fields, innermost last: true while in the field's code.
  std::vector<bool> FFieldInCode;
};
