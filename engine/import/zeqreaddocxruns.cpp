// Paragraph content and runs of the .docx reader.
#include "import/zeqreaddocx.h"

#include <algorithm>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/zeqfields.h"
#include "model/zeqlogpos.h"
#include "schema/vml/vmlreader.h"

namespace {

// Control characters never reach the text; tab stays.
bool Dropped(char16_t c) { return (c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF; }

// The first character of AText to drop; its end when there is none. Eight
// units at a time where the processor can: a block with a unit below 0x20
// or above 0xFFFD (a tab too) is looked at unit by unit.
const char16_t* FirstDropped(std::u16string_view AText) {
  const char16_t* p = AText.data();
  const char16_t* const end = p + AText.size();
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi16(short(0xFFE0)), top = _mm_set1_epi16(short(0xFFFF));
  const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
  for (; end - p >= 8; p += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i odd = _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(v, low), zero),
                                     _mm_cmpeq_epi16(_mm_or_si128(v, one), top));
    if (!_mm_movemask_epi8(odd)) continue;
    for (int k = 0; k < 8; ++k)
      if (Dropped(p[k])) return p + k;
  }
#endif
  for (; p < end; ++p)
    if (Dropped(*p)) return p;
  return end;
}

TZEQCharRunBreakType BreakTypeOf(const TCT_Br& ABr) {
  if (ABr.FType == stbtPage) return acrbtPageBreak;
  if (ABr.FType == stbtColumn) return acrbtColumn;
  return acrbtLineBreak;
}

// The target of a HYPERLINK instruction: its first argument without its
// quotes; the switches and their arguments are no part of it, but \l names
// a bookmark of the document.
struct THyperlinkInstr {
  std::u16string Address;
  std::u16string Anchor;
};

THyperlinkInstr ParseHyperlinkInstr(std::u16string_view AInstr) {
  THyperlinkInstr result;
  size_t i = 0;
  const size_t n = AInstr.size();
  // Skips the first word, HYPERLINK.
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (i < n && blank(AInstr[i])) ++i;
  while (i < n && !blank(AInstr[i])) ++i;
  bool haveAddress = false;
  // The switch whose argument comes next: 'l' (anchor), 'o' or 't'; 0 none.
  char16_t argOf = 0;
  while (i < n) {
    while (i < n && blank(AInstr[i])) ++i;
    if (i >= n) break;
    std::u16string token;
    bool quoted = false;
    if (AInstr[i] == u'"') {
      quoted = true;
      const size_t close = AInstr.find(u'"', i + 1);
      const size_t stop = close == std::u16string_view::npos ? n : close;
      token.assign(AInstr.substr(i + 1, stop - i - 1));
      i = stop == n ? n : stop + 1;
    } else {
      const size_t from = i;
      while (i < n && !blank(AInstr[i])) ++i;
      token.assign(AInstr.substr(from, i - from));
    }
    if (argOf) {
      if (argOf == u'l' && result.Anchor.empty()) result.Anchor = token;
      argOf = 0;
    } else if (!quoted && token.size() >= 2 && token[0] == u'\\') {
      const char16_t sw = token[1] | 0x20;
      if (token.size() == 2 && (sw == u'l' || sw == u'o' || sw == u't')) argOf = sw;
    } else if (!haveAddress) {
      result.Address = std::move(token);
      haveAddress = true;
    }
  }
  return result;
}

// Markup alone (range marks, permissions, proofing marks) is no content: a
// range start before it still waits for the content after it.
bool MarkupOnly(const TEG_PContent& AContent) {
  auto none = [](const auto& AList) { return !AList || AList->Count() == 0; };
  if (AContent.FFldSimple || AContent.FHyperlink) return false;
  const TEG_ContentRunContent* c = AContent.FEG_ContentRunContent.get();
  if (!c) return true;
  if (!none(c->FCustomXmlQmtList) || !none(c->FSmartTagQmtList) || !none(c->FSdtQmtList) || !none(c->FDirQmtList) ||
      !none(c->FBdoQmtList) || !none(c->FRuns))
    return false;
  const TEG_RunLevelElts* e = c->FEG_RunLevelElts.get();
  return !e || (none(e->FInsQmtList) && none(e->FDelQmtList) && none(e->FMoveFromQmtList) && none(e->FMoveToQmtList));
}

TZEQFieldSelectionImpl* FieldSelection(const TZEQCharRunLinked& ABegin) {
  TZEQComplexField* field = ABegin.AsComplex();
  return field ? dynamic_cast<TZEQFieldSelectionImpl*>(field->Selection()) : nullptr;
}

}  // namespace

void TZEQReadDOCX::ReadFldChar(const TCT_FldChar& AFldChar, const TZEQCHPX* ACHPX, TZEQLogPara& APara) {
  TFieldState& f = FFields;
  TZEQCharRuns& runs = *APara.Runs();
  // Every mark and the run replacing a field are writable inside a text form
  // field and carry the change being read.
  auto finish = [&](TZEQCharRun& ARun) {
    ARun.SetReadOnly(!Writable());
    ApplyRunTrackChange(ARun);
    if (ACHPX) ARun.SetCHPX(ACHPX);
  };
  switch (AFldChar.FFldCharType) {
    case stfctBegin: {
      if (f.Ignored > 0 || f.Open.size() >= zeq::Limits::MaxOpenFields) {
        if (f.Ignored++ == 0) Report(u"Fields are nested too deeply: field ignored", ZEQReadFieldCapWarning);
        return;
      }
      auto field = std::make_unique<TZEQComplexField>(std::make_unique<TZEQFieldSelectionImpl>());
      const bool formText = AFldChar.FFfData && ReadFormData(*AFldChar.FFfData, *field);
      TOpenField open;
      open.Begin = runs.AddLinked(nullptr, std::move(field));
      open.FormText = formText;
      f.Open.push_back(std::move(open));
      ++f.CodeCount;
      if (formText) ++f.FormTexts;
      finish(*f.Open.back().Begin);
      return;
    }
    case stfctSeparate: {
      if (f.Ignored > 0 || f.Open.empty() || !f.Open.back().InCode) return;
      TOpenField& open = f.Open.back();
      open.InCode = false;
      --f.CodeCount;
      CommitInstr(open);
      TZEQCharRunLinked* separator = open.Begin->AddNext(nullptr, runs);
      if (TZEQFieldSelectionImpl* sel = FieldSelection(*open.Begin)) sel->SetFirstRun(separator);
      finish(*separator);
      if (ACHPX) open.Begin->SetCHPX(ACHPX);
      return;
    }
    case stfctEnd: {
      if (f.Ignored > 0) {
        --f.Ignored;
        return;
      }
      if (f.Open.empty()) return;
      TOpenField open = std::move(f.Open.back());
      f.Open.pop_back();
      if (open.InCode) --f.CodeCount;
      if (open.FormText) --f.FormTexts;
      CommitInstr(open);
      TZEQCharRunLinked* end = open.Begin->AddNext(nullptr, runs);
      if (TZEQFieldSelectionImpl* sel = FieldSelection(*open.Begin)) {
        sel->SetLastRun(end);
        if (!sel->FirstRun()) sel->SetFirstRun(end);
      }
      if (TZEQCharRun* simple = SimplifyField(*open.Begin, *end, APara)) {
        finish(*simple);
        return;
      }
      finish(*end);
      if (ACHPX) open.Begin->SetCHPX(ACHPX);
      return;
    }
    default:
      return;
  }
}

void TZEQReadDOCX::CommitInstr(TOpenField& AField) {
  TZEQComplexField* field = AField.Begin->AsComplex();
  if (field && !AField.Instr.empty() && field->InstrText() != AField.Instr) field->SetInstrText(AField.Instr);
}

void TZEQReadDOCX::CommitOpenFields() {
  for (TOpenField& open : FFields.Open) CommitInstr(open);
}

TZEQCharRun* TZEQReadDOCX::SimplifyField(TZEQCharRunLinked& ABegin, TZEQCharRunLinked& AEnd, TZEQLogPara& APara) {
  TZEQComplexField* field = ABegin.AsComplex();
  TZEQCharRuns& runs = *APara.Runs();
  // The whole chain in this paragraph, or the deletion would take runs of
  // another one.
  if (!field || !field->CanBeSimpleField() || ABegin.Parent() != &runs || AEnd.Parent() != &runs) return nullptr;
  // Only plain text between the marks: marks of other ranges, pictures,
  // note references and runs with changes stay where they are, with the
  // field around them.
  const TZEQFieldSelectionImpl* sel = FieldSelection(ABegin);
  const bool hasResult = sel && sel->FirstRun() != &AEnd;
  std::u16string text;
  for (int32_t i = ABegin.Index() + 1; i < AEnd.Index(); ++i) {
    const TZEQCharRun* r = runs.GetItems(i);
    if (r->Type_() == acrtLinked && static_cast<const TZEQCharRunLinked*>(r)->GetFirst() == &ABegin) continue;
    if (r->Type_() != acrtText || r->Revision()) return nullptr;
    if (hasResult) r->AppendPlainTextTo(text);
  }
  TZEQCharRun* run = nullptr;
  if (field->Type_() == acftHyperlink) {
    TZEQHyperlinks* links = FCurrDoc->Hyperlinks();
    const THyperlinkInstr target = ParseHyperlinkInstr(field->InstrText());
    TZEQHyperlink* link = !links                     ? nullptr
                          : !target.Address.empty() ? links->Add(target.Address, ahtURL)
                          : !target.Anchor.empty()  ? links->AddUniqueBookmark(target.Anchor)
                                                    : nullptr;
    if (!link) return nullptr;
    run = runs.AddHyperlink(nullptr, link);
  } else {
    run = runs.AddSimpleField(nullptr, CreateFieldFromInstr(field->InstrText()), true);
  }
  // The document's result, never the field's own idea of it (a field
  // without result shows nothing, not its code).
  run->SetRawText(text);
  if (const TZEQCHPX* props = ABegin.TextCHPX()) run->SetCHPX(props);
  runs.DeleteLinkedAndContent(ABegin.Index());
  return run;
}

bool TZEQReadDOCX::ReadFormData(const TCT_FFData& AData, TZEQComplexField& AField) {
  if (AData.FName) AField.Name = AData.FName->FVal;
  if (AData.FCalcOnExit) AField.CalcOnExit = AData.FCalcOnExit->IsOn();
  if (AData.FEnabled) AField.Enabled = AData.FEnabled->IsOn();
  if (AData.FEntryMacro) AField.EntryMacro = AData.FEntryMacro->FVal;
  if (AData.FExitMacro) AField.ExitMacro = AData.FExitMacro->FVal;
  if (AData.FHelpText) AField.HelpText = AData.FHelpText->FVal;
  if (AData.FStatusText) AField.StatusText = AData.FStatusText->FVal;
  auto number = [](const TCT_DecimalNumber* ANumber, int32_t ADefault) {
    return ANumber && ANumber->FVal != qmtZEQDOCX::kUnsetInt ? ANumber->FVal : ADefault;
  };
  if (const TCT_FFTextInput* t = AData.FTextInput.get()) {
    AField.SetType_(acftFormText);
    TZEQComplexFieldText& data = AField.AsText();
    if (t->FDefault) data.Default_ = t->FDefault->FVal;
    if (t->FFormat) data.Format = t->FFormat->FVal;
    data.MaxLength = std::max(0, number(t->FMaxLength.get(), 0));
    if (t->FType && t->FType->FVal <= stffttCalculated) data.TextType = TZEQComplexFieldTextType(t->FType->FVal);
    return true;
  }
  if (const TCT_FFCheckBox* c = AData.FCheckBox.get()) {
    AField.SetType_(acftFormCheckBox);
    TZEQComplexFieldCheckBox& data = AField.AsCheckBox();
    if (c->FChecked) data.Checked = c->FChecked->IsOn();
    if (c->FDefault) data.Default_ = c->FDefault->IsOn();
    if (c->FSize && c->FSize->FVal != qmtZEQDOCX::kUnsetInt) data.Size = c->FSize->FVal / 2.0;
    if (c->FSizeAuto) data.AutoSize = c->FSizeAuto->IsOn();
  } else if (const TCT_FFDDList* l = AData.FDdList.get()) {
    AField.SetType_(acftFormList);
    TZEQComplexFieldList& data = AField.AsComboBox();
    data.Default_ = number(l->FDefault.get(), data.Default_);
    data.Result = number(l->FResult.get(), data.Result);
    if (const TCT_StringQmtList* entries = l->FListEntryQmtList.get())
      for (int i = 0; i < entries->Count(); ++i) data.Values.push_back(entries->GetItems(i)->FVal);
  }
  return false;
}

void TZEQReadDOCX::Emit(std::u16string_view AText, const TZEQCHPX* ACHPX, TZEQLogPara& APara) {
  if (InFieldCode()) return;
  // Most texts hold no character to drop: they pass without a copy.
  std::u16string kept;
  std::u16string_view text = AText;
  const char16_t* const first = FirstDropped(AText);
  if (first != AText.data() + AText.size()) {
    kept.assign(AText.data(), first);
    std::copy_if(first, AText.data() + AText.size(), std::back_inserter(kept), [](char16_t c) { return !Dropped(c); });
    text = kept;
  }
  if (text.empty()) return;
  TReadCounts::Text(text.size());
  if (FFieldTarget)
    AddFieldRun(APara, ACHPX, text);
  else
    GiveRunProps(*APara.Runs()->Add(text), ACHPX);
}

TZEQCharRun* TZEQReadDOCX::AddFieldRun(TZEQLogPara& APara, const TZEQCHPX* ACHPX, std::u16string_view AText) {
  TFieldTarget& target = *FFieldTarget;
  TZEQCharRuns& runs = *APara.Runs();
  TZEQCharRun* run = nullptr;
  if (target.Field) {
    run = runs.AddSimpleField(nullptr, target.Field, !target.Owned);
    target.Owned = true;
  } else {
    run = runs.AddHyperlink(nullptr, target.Hyperlink);
  }
  // The document's result text, never the field's own idea of it.
  run->SetRawText(AText);
  GiveRunProps(*run, ACHPX);
  return run;
}

void TZEQReadDOCX::ReadHyperlink(const TCT_Hyperlink& ALink, TZEQLogPara& APara) {
  TFieldTarget target;
  if (TZEQHyperlinks* links = FCurrDoc->Hyperlinks()) {
    // The entries come from the main part's relationships: a header's or a
    // note's relationship ids name other targets.
    if (!ALink.FR_Id.empty() && FCurrDoc == &FDoc) target.Hyperlink = links->FindById(ALink.FR_Id);
    if (!target.Hyperlink && !ALink.FAnchor.empty()) target.Hyperlink = links->AddUniqueBookmark(ALink.FAnchor);
  }
  if (target.Hyperlink)
    ReadFieldContent(target, ALink.FEG_PContents.get(), APara);
  else
    ReadParaContent(ALink.FEG_PContents.get(), APara);
}

void TZEQReadDOCX::ReadSimpleField(const TCT_SimpleField& AField, TZEQLogPara& APara) {
  TFieldTarget target;
  target.Field = CreateFieldFromInstr(AField.FInstr);
  // Only the value "true" locks the field.
  target.Field->Locked = AField.FFldLock == stooTrue;
  ReadFieldContent(target, AField.FEG_PContents.get(), APara);
}

void TZEQReadDOCX::ReadFieldContent(TFieldTarget& ATarget, const TEG_PContentList* AList, TZEQLogPara& APara) {
  struct TRestore {
    TFieldTarget*& Target;
    TFieldTarget* Outer;
    ~TRestore() { Target = Outer; }
  } restore{FFieldTarget, FFieldTarget};
  FFieldTarget = &ATarget;
  const int32_t before = APara.Runs()->Count();
  ReadParaContent(AList, APara);
  if (APara.Runs()->Count() == before && !InFieldCode()) AddFieldRun(APara, nullptr, u"");
}

void TZEQReadDOCX::GiveRunProps(TZEQCharRun& ARun, const TZEQCHPX* ACHPX) {
  if (ACHPX) ARun.SetCHPX(ACHPX);
  ARun.SetReadOnly(!Writable());
  ApplyRunTrackChange(ARun);
}

void TZEQReadDOCX::ApplyRunTrackChange(TZEQCharRun& ARun) {
  const TCT_RunTrackChange* change = FCurrRunTrackChange;
  if (!change) return;
  TZEQRevisionType type = artInsert;
  switch (change->FType) {
    case ctrtctDel: type = artDelete; break;
    case ctrtctMoveFrom: type = artMoveFrom; break;
    case ctrtctMoveTo: type = artMoveTo; break;
    default: break;
  }
  ARun.AddRevision(FCurrDoc->Revisions()->FileAdd(change->FId, change->FAuthor, type, change->FDate)->Clone());
}

std::unique_ptr<TZEQCHPX> TZEQReadDOCX::ReadRunCHPX(const TCT_R& ARun) {
  const TCT_RPr* rpr = ARun.FEG_RPr ? ARun.FEG_RPr->FRPr.get() : nullptr;
  const TEG_RPrContent* content = rpr ? rpr->FEG_RPrContent.get() : nullptr;
  if (!content) return nullptr;
  auto chpx = std::make_unique<TZEQCHPX>(FCurrDoc->MasterCHP());
  if (content->FEG_RPrBase) ReadRPr(*content->FEG_RPrBase, *chpx);
  if (const TCT_RPrChange* change = content->FRPrChange.get()) {
    std::unique_ptr<TZEQRevisionData> revision =
        FCurrDoc->Revisions()->FileAdd(change->FId, change->FAuthor, artFormatCHPX, change->FDate)->Clone();
    // The properties before the change.
    auto* format = dynamic_cast<TZEQRevisionDataCHPX*>(revision.get());
    if (format && change->FRPr && change->FRPr->FEG_RPrBase)
      ReadRPr(*change->FRPr->FEG_RPrBase, *format->AddCHPX(FCurrDoc->MasterCHP()));
    chpx->AddRevision(std::move(revision));
  }
  if (chpx->Count() == 0) return nullptr;
  return chpx;
}

void TZEQReadDOCX::ReadParagraph(const TCT_P& AP, TZEQLogPara& APara, bool ACounted) {
  if (!ACounted) {
    FCounts.Paragraph();
    BeginBodyPara(APara);
  }
  // A field open at the end of a paragraph goes on in the next one.
  ReadParaContent(AP.FEG_PContents.get(), APara);
  if (AP.FPPr) ReadParaProps(*AP.FPPr, APara);
  CheckParaRuns(APara);
}

void TZEQReadDOCX::ReadParaProps(const TCT_PPr& APPr, TZEQLogPara& APara) {
  if (APPr.FSectPr) {
    zeq::ChargeLoad(zeq::Limits::SectionBytes);
    ReadSectPr(*APPr.FSectPr, *APara.AddSEP(FCurrDoc->SEP(), nullptr, astUndefined));
  }
  TZEQPAPX& papx = *APara.PAPX();
  ReadPPr(APPr, papx);
  // The paragraph's own property list counts as a run's does.
  zeq::ChargeLoad(zeq::Limits::PropListBytes + size_t(papx.Count()) * zeq::Limits::PropItemBytes);
  if (const TCT_PPrChange* change = APPr.FPPrChange.get())
    papx.AddRevision(FCurrDoc->Revisions()->FileAdd(change->FId, change->FAuthor, artFormatPAPX, change->FDate)->Clone());
  if (const TCT_FramePr* f = APPr.FPPrBase ? APPr.FPPrBase->FFramePr.get() : nullptr) {
    // Kept as the document gives them: no unit conversion, unset markers too.
    TZEQParaFrame& frame = *APara.AddFrame();
    frame.DropCap = f->FDropCap;
    frame.Lines = f->FLines;
    frame.W = f->FW;
    frame.H = f->FH;
    frame.VSpace = f->FVSpace;
    frame.HSpace = f->FHSpace;
    frame.Wrap = f->FWrap;
    frame.HAnchor = f->FHAnchor;
    frame.VAnchor = f->FVAnchor;
    frame.X = f->FX;
    frame.XAlign = f->FXAlign;
    frame.Y = f->FY;
    frame.YAlign = f->FYAlign;
    frame.HRule = f->FHRule;
    frame.AnchorLock = f->FAnchorLock;
  }
}

void TZEQReadDOCX::CheckParaRuns(TZEQLogPara& APara) {
  if (APara.Count() == 0) {
    APara.AppendEmptyRun();
    return;
  }
  TZEQCharRuns& runs = *APara.Runs();
  // Only when the item before is a paragraph: a break carried over a table
  // would move in the text.
  if (runs.Count() < 2 || !runs.First()->IsPageBreak()) return;
  const TZEQLogParas* owner = APara.Paras();
  const int32_t index = APara.Index();
  if (!owner || index <= 0 || owner->GetItems(index - 1)->Type_() != alptPara) return;
  auto* prev = static_cast<TZEQLogPara*>(owner->GetItems(index - 1));
  prev->Runs()->Add(runs.Detach(0));
  runs.UpdatePositions(0);
}

void TZEQReadDOCX::ReadParaContent(const TEG_PContentList* AList, TZEQLogPara& APara) {
  if (!AList) return;
  for (int i = 0; i < AList->Count(); ++i) ReadPContent(*AList->GetItems(i), APara);
}

void TZEQReadDOCX::ReadPContent(const TEG_PContent& AContent, TZEQLogPara& APara) {
  // Range starts read before stand before this content.
  if (ReadsRanges() && !MarkupOnly(AContent)) PlacePendingStarts(APara);
  if (AContent.FFldSimple) ReadSimpleField(*AContent.FFldSimple, APara);
  if (AContent.FHyperlink) ReadHyperlink(*AContent.FHyperlink, APara);
  if (AContent.FEG_ContentRunContent) ReadContentRun(*AContent.FEG_ContentRunContent, APara);
}

void TZEQReadDOCX::ReadContentRun(const TEG_ContentRunContent& AContent, TZEQLogPara& APara) {
  // One group object per tag: at most one of the lists holds an item, so the
  // order between the lists does not matter.
  if (AContent.FCustomXmlQmtList)
    for (int i = 0; i < AContent.FCustomXmlQmtList->Count(); ++i)
      ReadParaContent(AContent.FCustomXmlQmtList->GetItems(i)->FEG_PContents.get(), APara);
  if (AContent.FSmartTagQmtList)
    for (int i = 0; i < AContent.FSmartTagQmtList->Count(); ++i)
      ReadParaContent(AContent.FSmartTagQmtList->GetItems(i)->FEG_PContents.get(), APara);
  if (AContent.FSdtQmtList)
    for (int i = 0; i < AContent.FSdtQmtList->Count(); ++i) {
      const TCT_SdtRun* sdt = AContent.FSdtQmtList->GetItems(i);
      if (sdt->FSdtContent) ReadParaContent(sdt->FSdtContent->FEG_PContents.get(), APara);
    }
  if (AContent.FDirQmtList)
    for (int i = 0; i < AContent.FDirQmtList->Count(); ++i)
      ReadParaContent(AContent.FDirQmtList->GetItems(i)->FEG_PContents.get(), APara);
  if (AContent.FBdoQmtList)
    for (int i = 0; i < AContent.FBdoQmtList->Count(); ++i)
      ReadParaContent(AContent.FBdoQmtList->GetItems(i)->FEG_PContents.get(), APara);
  ReadRuns(AContent.FRuns.get(), APara);
  if (AContent.FEG_RunLevelElts) ReadRunLevel(*AContent.FEG_RunLevelElts, APara);
}

void TZEQReadDOCX::ReadRunLevel(const TEG_RunLevelElts& AElts, TZEQLogPara& APara) {
  ReadRangeMarkup(AElts, APara);
  ReadTrackChangeLists(AElts, APara);
}

void TZEQReadDOCX::ReadTrackChangeLists(const TEG_RunLevelElts& AElts, TZEQLogPara& APara) {
  // Deleted and moved-away content is read too, its runs carrying their
  // revision: the plain text leaves them out, rejecting the change brings
  // them back.
  for (const TCT_RunTrackChangeQmtList* list :
       {AElts.FInsQmtList.get(), AElts.FDelQmtList.get(), AElts.FMoveFromQmtList.get(), AElts.FMoveToQmtList.get()})
    ReadTrackChanges(list, APara);
}

void TZEQReadDOCX::ReadTrackChanges(const TCT_RunTrackChangeQmtList* AList, TZEQLogPara& APara) {
  for (int i = 0; AList && i < AList->Count(); ++i) ReadTrackChange(*AList->GetItems(i), APara);
}

void TZEQReadDOCX::ReadRuns(const TCT_RQmtList* AList, TZEQLogPara& APara) {
  for (int i = 0; AList && i < AList->Count(); ++i) ReadRun(*AList->GetItems(i), APara);
}

namespace {

bool Removes(const TCT_RunTrackChange* AChange) {
  return AChange && (AChange->FType == ctrtctDel || AChange->FType == ctrtctMoveFrom);
}

}  // namespace

bool TZEQReadDOCX::InRemovingChange() const { return Removes(FCurrRunTrackChange); }

void TZEQReadDOCX::ReadTrackChange(const TCT_RunTrackChange& AChange, TZEQLogPara& APara) {
  // A run keeps one revision: text deleted or moved away stays removed
  // whatever change inside it also holds (an insertion inside a deletion).
  const TCT_RunTrackChange* outer = FCurrRunTrackChange;
  if (!Removes(outer) || Removes(&AChange)) FCurrRunTrackChange = &AChange;
  for (const qmtZEQCommon::TQMTBase* item : AChange.FOrder) ReadOrdered(item, APara);
  FCurrRunTrackChange = outer;
}

void TZEQReadDOCX::ReadOrdered(const qmtZEQCommon::TQMTBase* AObject, TZEQLogPara& APara) {
  if (auto* r = dynamic_cast<const TCT_R*>(AObject)) {
    ReadRun(*r, APara);
  } else if (auto* ch = dynamic_cast<const TCT_RunTrackChange*>(AObject)) {
    ReadTrackChange(*ch, APara);
  } else if (auto* sdt = dynamic_cast<const TCT_SdtRun*>(AObject)) {
    if (sdt->FSdtContent) ReadParaContent(sdt->FSdtContent->FEG_PContents.get(), APara);
  } else if (auto* tag = dynamic_cast<const TCT_SmartTagRun*>(AObject)) {
    ReadParaContent(tag->FEG_PContents.get(), APara);
  } else if (auto* xml = dynamic_cast<const TCT_CustomXmlRun*>(AObject)) {
    ReadParaContent(xml->FEG_PContents.get(), APara);
  } else if (auto* dir = dynamic_cast<const TCT_DirContentRun*>(AObject)) {
    ReadParaContent(dir->FEG_PContents.get(), APara);
  } else if (auto* bdo = dynamic_cast<const TCT_BdoContentRun*>(AObject)) {
    ReadParaContent(bdo->FEG_PContents.get(), APara);
  }
}

void TZEQReadDOCX::ReadRun(const TCT_R& ARun, TZEQLogPara& APara) {
  // Every run made from one w:r shares its properties; a run split off the
  // one before takes that one's.
  std::unique_ptr<TZEQCHPX> props;
  if (!ARun.FAssignCHPX) {
    props = ReadRunCHPX(ARun);
  } else if (FLastRunCHPX) {
    props = std::make_unique<TZEQCHPX>(FCurrDoc->MasterCHP());
    props->Assign(FLastRunCHPX.get());
  }
  const TZEQCHPX* chpx = props.get();
  // The inner content in order, then the text: a run that goes on with text
  // after other content is split there, so the text is always last. Every
  // child is read, whatever comes first (a leading tab included).
  const TEG_RunInnerContentQmtList* list = ARun.FEG_RunInnerContents.get();
  // Each inner item makes at most one run, the text one more.
  FCounts.Runs(uint32_t(list ? list->Count() : 0) + 1);
  for (int i = 0; list && i < list->Count(); ++i) {
    const TEG_RunInnerContent* c = list->GetItems(i);
    if (c->FT) Emit(c->FT->FContent, chpx, APara);
    if (c->FDelText && InRemovingChange()) Emit(c->FDelText->FContent, chpx, APara);
    if ((c->FTab || c->FPtab) && !InFieldCode()) GiveRunProps(*APara.Runs()->AddTab(), chpx);
    if (c->FBr && !InFieldCode()) GiveRunProps(*APara.Runs()->AddBreak(BreakTypeOf(*c->FBr)), chpx);
    if (c->FCr && !InFieldCode()) GiveRunProps(*APara.Runs()->AddBreak(acrbtLineBreak), chpx);
    if (c->FNoBreakHyphen) Emit(u"\u2011", chpx, APara);
    if (c->FSym && c->FSym->FChar != qmtZEQDOCX::kUnsetHex && c->FSym->FChar > 0 && c->FSym->FChar <= 0xFFFF) {
      const char16_t ch = char16_t(c->FSym->FChar);
      if (c->FSym->FFont.empty()) {
        Emit(std::u16string_view(&ch, 1), chpx, APara);
      } else {
        TZEQCHPX symProps(FCurrDoc->MasterCHP());
        if (chpx) symProps.Assign(chpx);
        symProps.SetFontName(c->FSym->FFont);
        Emit(std::u16string_view(&ch, 1), &symProps, APara);
      }
    }
    if (c->FRuby) ReadRuby(*c->FRuby, APara);
    if (c->FPict && !InFieldCode()) ReadVmlPicture(c->FPict->FVMLReader.get(), c->FPict->FTextBoxes.get(), APara);
    if (c->FObject && !InFieldCode()) ReadVmlPicture(c->FObject->FVMLReader.get(), c->FObject->FTextBoxes.get(), APara);
    if (c->FWordDrawing && !InFieldCode()) ReadDrawing(*c->FWordDrawing, APara);
    if (c->FFootnoteReference || c->FEndnoteReference || c->FFootnoteRef || c->FEndnoteRef)
      if (TZEQCharRun* mark = ReadNoteMark(*c, APara)) GiveRunProps(*mark, chpx);
    if (c->FInstrText && FFields.Ignored == 0 && !FFields.Open.empty()) {
      TReadCounts::Text(c->FInstrText->FContent.size());
      FFields.Open.back().Instr += c->FInstrText->FContent;
    }
    if (c->FFldChar) ReadFldChar(*c->FFldChar, chpx, APara);
  }
  if (ARun.FEG_RPr) Emit(ARun.FEG_RPr->FT, chpx, APara);
  FLastRunCHPX = std::move(props);
}

void TZEQReadDOCX::ReadRuby(const TCT_Ruby& ARuby, TZEQLogPara& APara) {
  const TCT_RubyContent* base = ARuby.FRubyBase.get();
  if (!base || !base->FEG_RubyContent) return;
  const TEG_RubyContent& content = *base->FEG_RubyContent;
  ReadRuns(content.FRQmtList.get(), APara);
  if (content.FEG_RunLevelElts) ReadRunLevel(*content.FEG_RunLevelElts, APara);
}
