// The .docx reader: fills a document editor's body from the main part's
// element tree: paragraphs of text, tab and break runs, and tables of rows
// and cells that hold paragraph lists of their own (nested tables too).
// Plain-text rules: tabs give U+0009, breaks CR LF; deleted and moved-away
// text gives nothing; field codes give nothing, field results do; hyperlinks,
// content controls, smart tags, custom XML, dir/bdo and ruby base text are
// read; paragraphs keep their logical order whatever their direction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/zeqlogeditor.h"
#include "model/zeqstream.h"
#include "schema/wml/docxdocument.h"

class TZEQReadDOCX {
 public:
  explicit TZEQReadDOCX(TZEQLogDocEditor& AEditor) : FEditor(AEditor) {}

  // Opens the package in AStream and appends its body to the editor's,
  // between BeginUpdate and EndUpdate (ended also when the read raises).
  void Read(TZEQStream& AStream);
  // Appends the body of a parsed main document to the editor's body.
  void ReadDocument(const TDocxDocument& ADocx);

 private:
  // Block level (zeqreaddocx.cpp).
  void ReadBlocks(const TCT_BlockContentQmtList* AList, TZEQLogParas& AParas);
  void ReadTable(const TCT_Tbl& ATbl, TZEQLogParas& AParas);
  void ReadRows(const TCT_RowContentQmtList* AList, TZEQTable& ATable);
  void ReadCells(const TEG_ContentCellContentQmtList* AList, TZEQTableRow& ARow);
  void ReadCell(const TCT_Tc& ATc, TZEQTableCell& ACell);

  // Paragraph content and runs (zeqreaddocxruns.cpp), appended to APara.
  void ReadParagraph(const TCT_P& AP, TZEQLogPara& APara);
  void ReadPContents(const TEG_PContentQmtList* AList, TZEQLogPara& APara);
  void ReadContentRun(const TEG_ContentRunContent& AContent, TZEQLogPara& APara);
  void ReadRunLevel(const TEG_RunLevelElts& AElts, TZEQLogPara& APara);
  void ReadChange(const TCT_RunTrackChange& AChange, TZEQLogPara& APara);
  void ReadOrdered(const qmtZEQCommon::TQMTBase* AObject, TZEQLogPara& APara);
  void ReadRun(const TCT_R& ARun, TZEQLogPara& APara);
  void ReadRuby(const TCT_Ruby& ARuby, TZEQLogPara& APara);
  bool InFieldCode() const;
  // Text runs: control characters dropped, nothing inside a field's code.
  void Emit(std::u16string_view AText, TZEQLogPara& APara) const;

  TZEQLogDocEditor& FEditor;
  // Open complex fields, innermost last: true while in the field's code.
  std::vector<bool> FFieldInCode;
  // Tables open around the one being read.
  uint32_t FTableDepth = 0;
};
