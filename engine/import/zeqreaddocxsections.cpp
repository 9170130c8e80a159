// Sections, headers, footers and notes of the .docx reader.
#include <algorithm>

#include "import/zeqreaddocx.h"
#include "model/zeqchp.h"
#include "base/zeqcore.h"
#include "model/zeqsep.h"

namespace {

constexpr double kTwipsPerPoint = 20.0;

bool IsSet(int32_t AValue) { return AValue != qmtZEQDOCX::kUnsetInt; }

enum class THdrFtrKind { None, Default, First, Even };

THdrFtrKind KindOf(TST_HdrFtr AType) {
  switch (AType) {
    case sthfDefault:
      return THdrFtrKind::Default;
    case sthfFirst:
      return THdrFtrKind::First;
    case sthfEven:
      return THdrFtrKind::Even;
    default:
      return THdrFtrKind::None;
  }
}

// The variant of that kind; with ACreate made when absent.
TZEQLogDocEditor* Variant(TZEQHeadersFooters& ASet, THdrFtrKind AKind, bool ACreate) {
  switch (AKind) {
    case THdrFtrKind::Default:
      return ACreate ? ASet.AddDefault() : ASet.Default_();
    case THdrFtrKind::First:
      return ACreate ? ASet.AddFirst() : ASet.First();
    case THdrFtrKind::Even:
      return ACreate ? ASet.AddEven() : ASet.Even();
    default:
      return nullptr;
  }
}

void ReadSectType(const TCT_SectType& AType, TZEQSEP& ASEP) {
  switch (AType.FVal) {
    case stsmNextPage:
      ASEP.Type_ = astNextPage;
      break;
    case stsmNextColumn:
      ASEP.Type_ = astNextColumn;
      break;
    case stsmContinuous:
      ASEP.Type_ = astContinous;
      break;
    case stsmEvenPage:
      ASEP.Type_ = astEvenPage;
      break;
    case stsmOddPage:
      ASEP.Type_ = astOddPage;
      break;
    default:
      break;
  }
}

void ReadPageSize(const TCT_PageSz& ASize, TZEQSEP& ASEP) {
  if (IsSet(ASize.FCode)) ASEP.SetPageCode(ASize.FCode);
  if (IsSet(ASize.FW)) ASEP.SetPageWidth(ASize.FW / kTwipsPerPoint);
  if (IsSet(ASize.FH)) ASEP.SetPageHeight(ASize.FH / kTwipsPerPoint);
  // w and h are the page as laid out; without orient the page keeps them
  // (a wide page stays wide).
  if (ASize.FOrient == stpoLandscape || ASize.FOrient == stpoPortrait)
    ASEP.SetLandscape(ASize.FOrient == stpoLandscape);
}

void ReadPageMargins(const TCT_PageMar& AMar, TZEQSEP& ASEP) {
  if (IsSet(AMar.FLeft)) ASEP.SetMargLeft(AMar.FLeft / kTwipsPerPoint);
  if (IsSet(AMar.FTop)) ASEP.SetMargTop(AMar.FTop / kTwipsPerPoint);
  if (IsSet(AMar.FRight)) ASEP.SetMargRight(AMar.FRight / kTwipsPerPoint);
  if (IsSet(AMar.FBottom)) ASEP.SetMargBottom(AMar.FBottom / kTwipsPerPoint);
  if (IsSet(AMar.FHeader)) ASEP.SetMargHeader(AMar.FHeader / kTwipsPerPoint);
  if (IsSet(AMar.FFooter)) ASEP.SetMargFooter(AMar.FFooter / kTwipsPerPoint);
  if (IsSet(AMar.FGutter)) ASEP.SetGutter(AMar.FGutter / kTwipsPerPoint);
}

// The first top-level paragraph from AFrom on that holds a note mark of the
// kind; nil when none does.
TZEQLogPara* MarkParagraph(const TZEQLogParas& AParas, int32_t AFrom, bool AEndnote) {
  for (int32_t i = AFrom; i < AParas.Count(); ++i) {
    TZEQLogParaItem* item = AParas.GetItems(i);
    if (item->Type_() != alptPara) continue;
    auto* para = static_cast<TZEQLogPara*>(item);
    if (para->Runs()->FindFootnoteEndnote(AEndnote)) return para;
  }
  return nullptr;
}

TZEQLogPara* FirstParagraph(const TZEQLogParas& AParas, int32_t AFrom) {
  for (int32_t i = AFrom; i < AParas.Count(); ++i) {
    TZEQLogParaItem* item = AParas.GetItems(i);
    if (item->Type_() == alptPara) return static_cast<TZEQLogPara*>(item);
  }
  return nullptr;
}

}  // namespace

void TZEQReadDOCX::ReadSectPr(const TCT_SectPr& ASectPr, TZEQSEP& ASEP) {
  const TEG_SectPrContents* c = ASectPr.FEG_SectPrContents.get();
  if (c) {
    if (c->FType) ReadSectType(*c->FType, ASEP);
    if (c->FPgSz) ReadPageSize(*c->FPgSz, ASEP);
    if (c->FPgMar) ReadPageMargins(*c->FPgMar, ASEP);
  }
  // Only the main document's sections name headers and footers: a section
  // inside a header, footer or note would otherwise read parts into itself.
  const TEG_HdrFtrReferences* refs = ASectPr.FEG_HdrFtrReferences.get();
  if (refs && FCurrDoc == &FDoc) {
    if (const TCT_HdrFtrRefQmtList* list = refs->FHeaderReferenceQmtList.get())
      for (int i = 0; i < list->Count(); ++i) ReadHeaderFooter(true, *list->GetItems(i));
    if (const TCT_HdrFtrRefQmtList* list = refs->FFooterReferenceQmtList.get())
      for (int i = 0; i < list->Count(); ++i) ReadHeaderFooter(false, *list->GetItems(i));
  }
  if (!c) return;
  if (c->FTitlePg && c->FTitlePg->IsOn()) ASEP.TitlePg = true;
  ASEP.BiDi = c->FBidi && c->FBidi->IsOn();
  if (c->FCols) {
    const int32_t space = IsSet(c->FCols->FSpace) ? c->FCols->FSpace : 0;
    ASEP.AddCols(c->FCols->FNum, space / kTwipsPerPoint);
  }
}

void TZEQReadDOCX::ReadHeaderFooter(bool AHeader, const TCT_HdrFtrRef& ARef) {
  if (FCurrDoc != &FDoc || !FManager->HdrFtrBudgetLeft()) return;
  TZEQHeadersFooters* set = AHeader ? FDoc.Headers() : FDoc.Footers();
  const TOPCItem* docItem = FManager->Package().Document();
  if (!set || !docItem) return;
  const THdrFtrKind kind = FDoc.DOP() && FDoc.DOP()->DefaultHdrsFtrs ? THdrFtrKind::Default : KindOf(ARef.FType);
  if (kind == THdrFtrKind::None) return;

  // A reference naming a relationship of another kind is skipped, not an
  // error of the whole package.
  const TOPCItem* rel = docItem->Find(ARef.FId);
  if (!rel || !rel->IsType(AHeader ? zeq::reltype::Header : zeq::reltype::Footer)) return;
  const std::u16string& partName = rel->AbsoluteTarget();
  // A sub-document already holding this part stays as it is; so does every
  // filled one while earlier sections win.
  if (const TZEQLogDocEditor* existing = Variant(*set, kind, false)) {
    if (FKeepFilledHdrFtr && std::find(FFilledHdrFtr.begin(), FFilledHdrFtr.end(), existing) != FFilledHdrFtr.end())
      return;
    for (const auto& [doc, name] : FHdrFtrParts)
      if (doc == existing && !partName.empty() && name == partName) return;
  }

  zeq::TLoadPartScope named(PartName(rel, AHeader ? "header" : "footer").c_str());
  std::unique_ptr<TDocxDocument> docx = AHeader ? FManager->ReadHeader(ARef.FId) : FManager->ReadFooter(ARef.FId);
  if (!docx) return;
  const TCT_Document* doc = docx->Document();
  if (!doc || !doc->FBody || !BodyHasContent(*doc->FBody)) return;

  TZEQLogDocEditor* target = Variant(*set, kind, true);
  target->Paras()->Clear();
  TPartScope scope(*this, rel);
  ReadSubDocument(*target, doc->FBody->FBlockContents.get());
  // A sub-document keeps at least one paragraph for the caret.
  if (target->Paras()->Empty()) target->Paras()->_Add();

  if (std::find(FFilledHdrFtr.begin(), FFilledHdrFtr.end(), target) == FFilledHdrFtr.end())
    FFilledHdrFtr.push_back(target);
  auto known = std::find_if(FHdrFtrParts.begin(), FHdrFtrParts.end(),
                            [target](const auto& AEntry) { return AEntry.first == target; });
  if (known == FHdrFtrParts.end())
    FHdrFtrParts.emplace_back(target, partName);
  else
    known->second = partName;
}

bool TZEQReadDOCX::BodyHasContent(const TCT_Body& ABody) {
  const TCT_BlockContentQmtList* list = ABody.FBlockContents.get();
  if (!list) return false;
  for (int i = 0; i < list->Count(); ++i) {
    const TCT_BlockContent* b = list->GetItems(i);
    if (b->FP && b->FP->FEG_PContents && b->FP->FEG_PContents->Count() > 0) return true;
    // Custom XML around paragraphs is read like a content control.
    if (b->FTbl || b->FSdt || b->FCustomXml) return true;
  }
  return false;
}

void TZEQReadDOCX::ReadNotesParts() {
  // Each notes part resolves its pictures against its own relationships.
  const TOPCItem* docItem = FManager->Package().Document();
  const TOPCItem* footnotes = docItem ? docItem->FindByType(zeq::reltype::Footnotes) : nullptr;
  const TOPCItem* endnotes = docItem ? docItem->FindByType(zeq::reltype::Endnotes) : nullptr;
  {
    zeq::TLoadPartScope named(PartName(footnotes, "footnotes").c_str());
    if (std::unique_ptr<TDocxDocument> part = FManager->ReadFootnotes())
      if (const TCT_Footnotes* notes = part->Footnotes()) {
        TPartScope scope(*this, footnotes);
        ReadNotes(*notes, *FDoc.Footnotes(), false, *FDoc.FootnotesList());
      }
  }
  zeq::TLoadPartScope named(PartName(endnotes, "endnotes").c_str());
  if (std::unique_ptr<TDocxDocument> part = FManager->ReadEndnotes())
    if (const TCT_Footnotes* notes = part->Endnotes()) {
      TPartScope scope(*this, endnotes);
      ReadNotes(*notes, *FDoc.Endnotes(), true, *FDoc.EndnotesList());
    }
}

void TZEQReadDOCX::ReadNotes(const TCT_Footnotes& ANotes, TZEQLogDocEditor& ADoc, bool AEndnotes,
                             TZEQFootnotesList& AList) {
  bool any = false;
  for (int i = 0; i < ANotes.Count() && !any; ++i) any = ANotes.GetItems(i)->FId > 0;
  if (!any) return;
  std::unordered_map<int32_t, TZEQFootnoteItem*>& ids = AEndnotes ? FEndnoteIds : FFootnoteIds;
  TZEQLogParas& paras = *ADoc.Paras();
  for (int i = 0; i < ANotes.Count(); ++i) {
    const TCT_Footnote* note = ANotes.GetItems(i);
    // Separators and continuation notices are layout, not notes.
    if (note->FId <= 0 || note->FType != stftNormal) continue;
    TZEQFootnoteItem* entry = AList.Add();
    entry->SetFileId(note->FId);
    ids.emplace(note->FId, entry);
    const int32_t from = paras.Count();
    if (note->FBody) ReadSubDocument(ADoc, note->FBody->FBlockContents.get());
    if (TZEQLogPara* para = MarkParagraph(paras, from, AEndnotes)) {
      entry->SetFNotePara(para);
      entry->CalcLimits();
    } else if (TZEQLogPara* first = FirstParagraph(paras, from)) {
      // A note with a custom mark has no mark run: its first paragraph stands
      // in. The limits are not searched, as they run from one mark to the next.
      entry->SetFNotePara(first);
    }
  }
  AList.Reindex();
}

TZEQCharRun* TZEQReadDOCX::ReadNoteMark(const TEG_RunInnerContent& AContent, TZEQLogPara& APara) {
  auto find = [](const std::unordered_map<int32_t, TZEQFootnoteItem*>& AIds, const TCT_FtnEdnRef& ARef) {
    auto it = AIds.find(ARef.FId);
    return it == AIds.end() ? nullptr : it->second;
  };
  TZEQCharRuns& runs = *APara.Runs();
  TZEQCharRun* result = nullptr;
  if (AContent.FFootnoteReference)
    if (TZEQFootnoteItem* entry = find(FFootnoteIds, *AContent.FFootnoteReference)) result = runs.AddFootnoteRef(entry);
  if (AContent.FEndnoteReference)
    if (TZEQFootnoteItem* entry = find(FEndnoteIds, *AContent.FEndnoteReference))
      result = runs.AddEndnoteRef(entry);  // marked as an endnote's
  // A note's own mark belongs to the note being read; elsewhere it would take
  // over the last note's reference.
  if (AContent.FFootnoteRef && FCurrDoc == FDoc.Footnotes())
    if (TZEQFootnoteItem* entry = FDoc.FootnotesList()->LastAdded()) result = runs.AddFootnote(entry);
  if (AContent.FEndnoteRef && FCurrDoc == FDoc.Endnotes())
    if (TZEQFootnoteItem* entry = FDoc.EndnotesList()->LastAdded()) result = runs.AddEndnote(entry);
  return result;
}

void TZEQReadDOCX::ReadSubDocument(TZEQLogDocEditor& ADoc, const TCT_BlockContentQmtList* AList) {
  // A field, change or range left open around the reference (or in an
  // earlier note) says nothing about this flow, and one left open here ends
  // with it; the same holds for the run properties a split run takes over.
  struct TRestore {
    TZEQReadDOCX& R;
    TZEQLogDocEditor* Doc;
    TFieldState Fields;
    TOpenRanges Ranges;
    uint32_t Depth;
    const TCT_RunTrackChange* Change;
    std::unique_ptr<TZEQCHPX> LastRunCHPX;
    ~TRestore() {
      R.FCurrDoc = Doc;
      R.FFields = std::move(Fields);
      R.FRanges = std::move(Ranges);
      R.FTableDepth = Depth;
      R.FCurrRunTrackChange = Change;
      R.FLastRunCHPX = std::move(LastRunCHPX);
    }
  } restore{*this,       FCurrDoc,           std::move(FFields), std::move(FRanges), FTableDepth,
            FCurrRunTrackChange, std::move(FLastRunCHPX)};
  FCurrDoc = &ADoc;
  FFields = {};
  FRanges = {};
  FTableDepth = 0;
  FCurrRunTrackChange = nullptr;
  FLastRunCHPX.reset();
  ReadBlockContents(AList, *ADoc.Paras());
  CommitOpenFields();
  if (ReadsRanges()) EndOpenRanges(*ADoc.Paras());
}
