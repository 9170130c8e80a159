// A document editor for editing tests, its body emptied, and helpers that
// build paragraphs and show their runs.
#pragma once

#include <memory>
#include <string>

#include "base/zeqerrors.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogeditor.h"
#include "model/zeqlogpos.h"

struct TEditDoc {
  TEditDoc() : Editor(std::make_unique<TZEQLogDocEditor>(aldtMain, nullptr, &Errors)) {
    Editor->Paras()->Clear();
  }
  TZEQLogParas& Body() const { return *Editor->Paras(); }
  TZEQErrorManager Errors;
  std::unique_ptr<TZEQLogDocEditor> Editor;
};

// A paragraph of runs: "|" separates runs, "\t" is a tab run, "#" a graphic.
inline TZEQLogPara* AddRuns(TZEQLogParas& AParas, std::u16string_view ASpec) {
  TZEQLogPara* p = AParas._Add();
  std::u16string cur;
  auto flush = [&] {
    if (!cur.empty()) p->AppendTextUncond(nullptr, cur);
    cur.clear();
  };
  for (char16_t c : ASpec) {
    if (c == u'|') flush();
    else if (c == u'\t') { flush(); p->AppendTab(1); }
    else if (c == u'#') { flush(); p->Runs()->AddGraphic(std::make_unique<TZEQGraphicRectangle>()); }
    else cur += c;
  }
  flush();
  if (p->Count() == 0) p->AppendTextUncond(nullptr, u"");
  p->Runs()->UpdatePositions(0);
  return p;
}

// The runs as text: "|" between runs, "\t" a tab, "#" a graphic, "^" a
// range mark, "*" a note mark, "~" a break.
inline std::u16string Shape(const TZEQLogPara* APara) {
  std::u16string s;
  for (int32_t i = 0; i < APara->Count(); ++i) {
    if (i) s += u'|';
    const TZEQCharRun* r = APara->GetItems(i);
    switch (r->Type_()) {
      case acrtTab: s += u'\t'; break;
      case acrtGraphic: case acrtPicture: s += u'#'; break;
      case acrtLinked: s += u'^'; break;
      case acrtFootnote: case acrtFootnoteRef: s += u'*'; break;
      case acrtBreak: s += u'~'; break;
      case acrtFldChar: s += u'{'; break;
      case acrtInstrText: s += u'$'; break;
      default: s += r->RawText();
    }
  }
  return s;
}

// The model's invariants of one paragraph: positions follow the runs and
// the plain text is the runs' own.
inline bool Consistent(const TZEQLogPara* APara) {
  int32_t pos = 1;
  std::u16string plain;
  for (int32_t i = 0; i < APara->Count(); ++i) {
    const TZEQCharRun* r = APara->GetItems(i);
    if (r->Index() != i || r->StartPos() != pos || r->Parent() != APara->Runs()) return false;
    pos = r->EndPos();
    r->AppendPlainTextTo(plain);
  }
  return APara->PlainText() == plain && APara->EndOfParaPos() == (APara->Count() ? pos : 0);
}
