// Paragraph content and runs of the .docx reader.
#include "import/zeqreaddocx.h"

namespace {

// Control characters never reach the text; tab stays.
bool Dropped(char16_t c) { return (c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF; }

TZEQCharRunBreakType BreakTypeOf(const TCT_Br& ABr) {
  if (ABr.FType == stbtPage) return acrbtPageBreak;
  if (ABr.FType == stbtColumn) return acrbtColumn;
  return acrbtLineBreak;
}

}  // namespace

bool TZEQReadDOCX::InFieldCode() const {
  for (bool inCode : FFieldInCode)
    if (inCode) return true;
  return false;
}

void TZEQReadDOCX::Emit(std::u16string_view AText, TZEQLogPara& APara) const {
  if (InFieldCode()) return;
  std::u16string text;
  text.reserve(AText.size());
  for (char16_t c : AText)
    if (!Dropped(c)) text += c;
  if (!text.empty()) APara.AppendPlainText(nullptr, text);
}

void TZEQReadDOCX::ReadParagraph(const TCT_P& AP, TZEQLogPara& APara) {
  // A field open at the end of a paragraph goes on in the next one.
  ReadPContents(AP.FEG_PContents.get(), APara);
}

void TZEQReadDOCX::ReadPContents(const TEG_PContentQmtList* AList, TZEQLogPara& APara) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) {
    const TEG_PContent* c = AList->GetItems(i);
    if (c->FFldSimple) ReadPContents(c->FFldSimple->FEG_PContents.get(), APara);
    if (c->FHyperlink) ReadPContents(c->FHyperlink->FEG_PContents.get(), APara);
    if (c->FEG_ContentRunContent) ReadContentRun(*c->FEG_ContentRunContent, APara);
  }
}

void TZEQReadDOCX::ReadContentRun(const TEG_ContentRunContent& AContent, TZEQLogPara& APara) {
  // One group object per tag: at most one of the lists holds an item, so the
  // order between the lists does not matter.
  if (AContent.FCustomXmlQmtList)
    for (int i = 0; i < AContent.FCustomXmlQmtList->Count(); ++i)
      ReadPContents(AContent.FCustomXmlQmtList->GetItems(i)->FEG_PContents.get(), APara);
  if (AContent.FSmartTagQmtList)
    for (int i = 0; i < AContent.FSmartTagQmtList->Count(); ++i)
      ReadPContents(AContent.FSmartTagQmtList->GetItems(i)->FEG_PContents.get(), APara);
  if (AContent.FSdtQmtList)
    for (int i = 0; i < AContent.FSdtQmtList->Count(); ++i) {
      const TCT_SdtRun* sdt = AContent.FSdtQmtList->GetItems(i);
      if (sdt->FSdtContent) ReadPContents(sdt->FSdtContent->FEG_PContents.get(), APara);
    }
  if (AContent.FDirQmtList)
    for (int i = 0; i < AContent.FDirQmtList->Count(); ++i)
      ReadPContents(AContent.FDirQmtList->GetItems(i)->FEG_PContents.get(), APara);
  if (AContent.FBdoQmtList)
    for (int i = 0; i < AContent.FBdoQmtList->Count(); ++i)
      ReadPContents(AContent.FBdoQmtList->GetItems(i)->FEG_PContents.get(), APara);
  if (AContent.FRuns)
    for (int i = 0; i < AContent.FRuns->Count(); ++i) ReadRun(*AContent.FRuns->GetItems(i), APara);
  if (AContent.FEG_RunLevelElts) ReadRunLevel(*AContent.FEG_RunLevelElts, APara);
}

void TZEQReadDOCX::ReadRunLevel(const TEG_RunLevelElts& AElts, TZEQLogPara& APara) {
  // The document as it reads after accepting every change: inserted and
  // moved-to content stays, deleted and moved-away content goes.
  if (AElts.FInsQmtList)
    for (int i = 0; i < AElts.FInsQmtList->Count(); ++i) ReadChange(*AElts.FInsQmtList->GetItems(i), APara);
  if (AElts.FMoveToQmtList)
    for (int i = 0; i < AElts.FMoveToQmtList->Count(); ++i) ReadChange(*AElts.FMoveToQmtList->GetItems(i), APara);
}

void TZEQReadDOCX::ReadChange(const TCT_RunTrackChange& AChange, TZEQLogPara& APara) {
  for (const qmtZEQCommon::TQMTBase* item : AChange.FOrder) ReadOrdered(item, APara);
}

void TZEQReadDOCX::ReadOrdered(const qmtZEQCommon::TQMTBase* AObject, TZEQLogPara& APara) {
  if (auto* r = dynamic_cast<const TCT_R*>(AObject)) {
    ReadRun(*r, APara);
  } else if (auto* ch = dynamic_cast<const TCT_RunTrackChange*>(AObject)) {
    if (ch->FType == ctrtctIns || ch->FType == ctrtctMoveTo) ReadChange(*ch, APara);
  } else if (auto* sdt = dynamic_cast<const TCT_SdtRun*>(AObject)) {
    if (sdt->FSdtContent) ReadPContents(sdt->FSdtContent->FEG_PContents.get(), APara);
  } else if (auto* tag = dynamic_cast<const TCT_SmartTagRun*>(AObject)) {
    ReadPContents(tag->FEG_PContents.get(), APara);
  } else if (auto* xml = dynamic_cast<const TCT_CustomXmlRun*>(AObject)) {
    ReadPContents(xml->FEG_PContents.get(), APara);
  } else if (auto* dir = dynamic_cast<const TCT_DirContentRun*>(AObject)) {
    ReadPContents(dir->FEG_PContents.get(), APara);
  } else if (auto* bdo = dynamic_cast<const TCT_BdoContentRun*>(AObject)) {
    ReadPContents(bdo->FEG_PContents.get(), APara);
  }
}

void TZEQReadDOCX::ReadRun(const TCT_R& ARun, TZEQLogPara& APara) {
  // The inner content in order, then the text: a run that goes on with text
  // after other content is split there, so the text is always last. Every
  // child is read, whatever comes first (a leading tab included).
  const TEG_RunInnerContentQmtList* list = ARun.FEG_RunInnerContents.get();
  for (int i = 0; list && i < list->Count(); ++i) {
    const TEG_RunInnerContent* c = list->GetItems(i);
    if (c->FT) Emit(c->FT->FContent, APara);
    if ((c->FTab || c->FPtab) && !InFieldCode()) APara.AppendTab();
    if (c->FBr && !InFieldCode()) APara.AppendBreak(BreakTypeOf(*c->FBr));
    if (c->FCr && !InFieldCode()) APara.AppendBreak(acrbtLineBreak);
    if (c->FNoBreakHyphen) Emit(u"\u2011", APara);
    if (c->FSym && c->FSym->FChar != qmtZEQDOCX::kUnsetHex && c->FSym->FChar > 0 && c->FSym->FChar <= 0xFFFF) {
      const char16_t ch = char16_t(c->FSym->FChar);
      Emit(std::u16string_view(&ch, 1), APara);
    }
    if (c->FRuby) ReadRuby(*c->FRuby, APara);
    if (c->FFldChar) {
      switch (c->FFldChar->FFldCharType) {
        case stfctBegin:
          FFieldInCode.push_back(true);
          break;
        case stfctSeparate:
          if (!FFieldInCode.empty()) FFieldInCode.back() = false;
          break;
        case stfctEnd:
          if (!FFieldInCode.empty()) FFieldInCode.pop_back();
          break;
        default:
          break;
      }
    }
  }
  if (ARun.FEG_RPr) Emit(ARun.FEG_RPr->FT, APara);
}

void TZEQReadDOCX::ReadRuby(const TCT_Ruby& ARuby, TZEQLogPara& APara) {
  const TCT_RubyContent* base = ARuby.FRubyBase.get();
  if (!base || !base->FEG_RubyContent) return;
  const TEG_RubyContent& content = *base->FEG_RubyContent;
  if (content.FRQmtList)
    for (int i = 0; i < content.FRQmtList->Count(); ++i) ReadRun(*content.FRQmtList->GetItems(i), APara);
  if (content.FEG_RunLevelElts) ReadRunLevel(*content.FEG_RunLevelElts, APara);
}
