// Paragraph content and runs of the .docx reader.
#include "import/zeqreaddocx.h"

namespace {

// Control characters never reach the text; tab stays.
bool Dropped(char16_t c) { return (c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF; }

}  // namespace

bool TZEQReadDOCX::InFieldCode() const {
  for (bool inCode : FFieldInCode)
    if (inCode) return true;
  return false;
}

void TZEQReadDOCX::Emit(std::u16string_view AText, std::u16string& AOut) const {
  if (InFieldCode()) return;
  for (char16_t c : AText)
    if (!Dropped(c)) AOut += c;
}

std::u16string TZEQReadDOCX::ParagraphText(const TCT_P& AP) {
  std::u16string out;
  // A field open at the end of a paragraph goes on in the next one.
  ReadPContents(AP.FEG_PContents.get(), out);
  return out;
}

void TZEQReadDOCX::ReadPContents(const TEG_PContentQmtList* AList, std::u16string& AOut) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) {
    const TEG_PContent* c = AList->GetItems(i);
    if (c->FFldSimple) ReadPContents(c->FFldSimple->FEG_PContents.get(), AOut);
    if (c->FHyperlink) ReadPContents(c->FHyperlink->FEG_PContents.get(), AOut);
    if (c->FEG_ContentRunContent) ReadContentRun(*c->FEG_ContentRunContent, AOut);
  }
}

void TZEQReadDOCX::ReadContentRun(const TEG_ContentRunContent& AContent, std::u16string& AOut) {
  // One group object per tag: at most one of the lists holds an item, so the
  // order between the lists does not matter.
  if (AContent.FCustomXmlQmtList)
    for (int i = 0; i < AContent.FCustomXmlQmtList->Count(); ++i)
      ReadPContents(AContent.FCustomXmlQmtList->GetItems(i)->FEG_PContents.get(), AOut);
  if (AContent.FSmartTagQmtList)
    for (int i = 0; i < AContent.FSmartTagQmtList->Count(); ++i)
      ReadPContents(AContent.FSmartTagQmtList->GetItems(i)->FEG_PContents.get(), AOut);
  if (AContent.FSdtQmtList)
    for (int i = 0; i < AContent.FSdtQmtList->Count(); ++i) {
      const TCT_SdtRun* sdt = AContent.FSdtQmtList->GetItems(i);
      if (sdt->FSdtContent) ReadPContents(sdt->FSdtContent->FEG_PContents.get(), AOut);
    }
  if (AContent.FDirQmtList)
    for (int i = 0; i < AContent.FDirQmtList->Count(); ++i)
      ReadPContents(AContent.FDirQmtList->GetItems(i)->FEG_PContents.get(), AOut);
  if (AContent.FBdoQmtList)
    for (int i = 0; i < AContent.FBdoQmtList->Count(); ++i)
      ReadPContents(AContent.FBdoQmtList->GetItems(i)->FEG_PContents.get(), AOut);
  if (AContent.FRuns)
    for (int i = 0; i < AContent.FRuns->Count(); ++i) ReadRun(*AContent.FRuns->GetItems(i), AOut);
  if (AContent.FEG_RunLevelElts) ReadRunLevel(*AContent.FEG_RunLevelElts, AOut);
}

void TZEQReadDOCX::ReadRunLevel(const TEG_RunLevelElts& AElts, std::u16string& AOut) {
  // The document as it reads after accepting every change: inserted and
  // moved-to content stays, deleted and moved-away content goes.
  if (AElts.FInsQmtList)
    for (int i = 0; i < AElts.FInsQmtList->Count(); ++i) ReadChange(*AElts.FInsQmtList->GetItems(i), AOut);
  if (AElts.FMoveToQmtList)
    for (int i = 0; i < AElts.FMoveToQmtList->Count(); ++i) ReadChange(*AElts.FMoveToQmtList->GetItems(i), AOut);
}

void TZEQReadDOCX::ReadChange(const TCT_RunTrackChange& AChange, std::u16string& AOut) {
  for (const qmtZEQCommon::TQMTBase* item : AChange.FOrder) ReadOrdered(item, AOut);
}

void TZEQReadDOCX::ReadOrdered(const qmtZEQCommon::TQMTBase* AObject, std::u16string& AOut) {
  if (auto* r = dynamic_cast<const TCT_R*>(AObject)) {
    ReadRun(*r, AOut);
  } else if (auto* ch = dynamic_cast<const TCT_RunTrackChange*>(AObject)) {
    if (ch->FType == ctrtctIns || ch->FType == ctrtctMoveTo) ReadChange(*ch, AOut);
  } else if (auto* sdt = dynamic_cast<const TCT_SdtRun*>(AObject)) {
    if (sdt->FSdtContent) ReadPContents(sdt->FSdtContent->FEG_PContents.get(), AOut);
  } else if (auto* tag = dynamic_cast<const TCT_SmartTagRun*>(AObject)) {
    ReadPContents(tag->FEG_PContents.get(), AOut);
  } else if (auto* xml = dynamic_cast<const TCT_CustomXmlRun*>(AObject)) {
    ReadPContents(xml->FEG_PContents.get(), AOut);
  } else if (auto* dir = dynamic_cast<const TCT_DirContentRun*>(AObject)) {
    ReadPContents(dir->FEG_PContents.get(), AOut);
  } else if (auto* bdo = dynamic_cast<const TCT_BdoContentRun*>(AObject)) {
    ReadPContents(bdo->FEG_PContents.get(), AOut);
  }
}

void TZEQReadDOCX::ReadRun(const TCT_R& ARun, std::u16string& AOut) {
  // The inner content in order, then the text: a run that goes on with text
  // after other content is split there, so the text is always last. Every
  // child is read, whatever comes first (a leading tab included).
  const TEG_RunInnerContentQmtList* list = ARun.FEG_RunInnerContents.get();
  for (int i = 0; list && i < list->Count(); ++i) {
    const TEG_RunInnerContent* c = list->GetItems(i);
    if (c->FT) Emit(c->FT->FContent, AOut);
    if (c->FTab || c->FPtab) Emit(u"\t", AOut);
    if ((c->FBr || c->FCr) && !InFieldCode()) AOut += u"\r\n";
    if (c->FNoBreakHyphen) Emit(u"\u2011", AOut);
    if (c->FSym && c->FSym->FChar != qmtZEQDOCX::kUnsetHex && c->FSym->FChar > 0 && c->FSym->FChar <= 0xFFFF) {
      const char16_t ch = char16_t(c->FSym->FChar);
      Emit(std::u16string_view(&ch, 1), AOut);
    }
    if (c->FRuby) ReadRuby(*c->FRuby, AOut);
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
  if (ARun.FEG_RPr) Emit(ARun.FEG_RPr->FT, AOut);
}

void TZEQReadDOCX::ReadRuby(const TCT_Ruby& ARuby, std::u16string& AOut) {
  const TCT_RubyContent* base = ARuby.FRubyBase.get();
  if (!base || !base->FEG_RubyContent) return;
  const TEG_RubyContent& content = *base->FEG_RubyContent;
  if (content.FRQmtList)
    for (int i = 0; i < content.FRQmtList->Count(); ++i) ReadRun(*content.FRQmtList->GetItems(i), AOut);
  if (content.FEG_RunLevelElts) ReadRunLevel(*content.FEG_RunLevelElts, AOut);
}
