#include "import/zeqreaddocx.h"

#include <algorithm>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "model/zeqdocprops.h"
#include "model/zeqpap.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"
#include "xml/qmtzeqputils.h"

namespace {

bool MarkDeleted(const TCT_P& AP) {
  const TCT_ParaRPr* mark = AP.FPPr ? AP.FPPr->FRPr.get() : nullptr;
  return mark && (mark->FDel || mark->FMoveFrom);
}

// A paragraph of its own: the model's AppendPara would take over the last
// paragraph's properties and tab stops, as a new paragraph typed after it does.
TZEQLogPara* NewParagraph(TZEQLogParas& AParas) { return AParas._Add(); }

// The list's last item when it is a paragraph; nil.
TZEQLogPara* LastParagraph(const TZEQLogParas& AParas) {
  if (AParas.Empty()) return nullptr;
  TZEQLogParaItem* last = AParas._Last();
  return last->Type_() == alptPara ? static_cast<TZEQLogPara*>(last) : nullptr;
}

std::u16string NodeText(const TQmtSimpleDOM* ADom, std::u16string_view APath) {
  if (!ADom) return {};
  const TQmtDOMNode* node = ADom->Root()->Find(APath);
  return node ? node->Content() : std::u16string();
}

}  // namespace

TZEQReadDOCX::TZEQReadDOCX(TZEQLogDocEditor& AEditor)
    : FDoc(AEditor), FCurrDoc(&AEditor), FManager(std::make_unique<TDocxManager>()) {
  FManager->OnSkipped = [this](const std::string& AText) { Report(zeq::FromUtf8(AText), ZEQReadPartSkippedWarning); };
  FManager->Package().OnReport = [this](const std::string& AText) {
    Report(zeq::FromUtf8(AText), ZEQReadPackageWarning);
  };
}

TZEQReadDOCX::~TZEQReadDOCX() = default;

std::string TZEQReadDOCX::PartName(const TOPCItem* APart, const char* AKind) {
  return APart && !APart->AbsoluteTarget().empty() ? zeq::ToUtf8(APart->AbsoluteTarget()) : std::string(AKind);
}

void TZEQReadDOCX::Read(TZEQStream& AStream) {
  ReadWithinBudget(FBudget, FCounts.Limits(), [&] {
    // A read that fails frees the parts' trees within its budget.
    try {
      ReadPackage(AStream);
    } catch (...) {
      FManager->Clear();
      throw;
    }
  }, kWhole);
}

void TZEQReadDOCX::ReadPackage(TZEQStream& AStream) {
  FManager->LoadFromStream(AStream);
  TZEQUpdateScope update(FDoc);
  FDoc.MasterPAP()->Clear();
  FDoc.MasterCHP()->Clear();
  // The main part's hyperlink relationships, found by id from w:hyperlink.
  if (FDoc.Hyperlinks()) {
    const TOPCItem* main = FManager->Package().Document();
    const zeq::TLoadPartScope named(
        main ? zeq::ToUtf8(zeq::RelationshipPartName(main->AbsoluteTarget())).c_str() : "main document");
    FDoc.Hyperlinks()->Add(FManager->Hyperlinks());
  }
  if (FManager->DocxTheme()) ReadThemeFonts();
  ReadPartPictures();
  if (FManager->DocxNumbering()) {
    const zeq::TLoadPartScope named("numbering");
    ReadPictBullets();
    ReadNumberingDefs();
  }
  if (FManager->DocxStyles()) {
    const zeq::TLoadPartScope named("styles");
    ReadStyleSheet(*FDoc.Styles(), FManager->DocxStyles()->Styles());
  }
  // Comment texts first: comment ranges of notes find them.
  ReadCommentsPart();
  ReadNotesParts();
  ReadBody();
  ApplyPageWraps();
  EndOpenRanges(*FDoc.Paras());
  ReadDocProps();
  MergeDefaultParaStyle();
  CombineRuns();
  ReadSettingsProps();
  FDoc.Revisions()->TrackChanges = FManager->TrackRevisions();
}

void TZEQReadDOCX::Report(std::u16string_view AText, int32_t ANumber) {
  if (TZEQErrorManager* errors = FDoc.Errors()) errors->Warning(AText, ANumber);
}

void TZEQReadDOCX::ReadDocument(const TDocxDocument& ADocx) {
  const TCT_Document* doc = ADocx.Document();
  if (!doc || !doc->FBody) return;
  if (doc->FBody->FSectPr && FDoc.SEP()) ReadSectPr(*doc->FBody->FSectPr, *FDoc.SEP());
  ReadBlockContents(doc->FBody->FBlockContents.get(), *FDoc.Paras());
}

// The body is read while the part is parsed: each block item is read as
// soon as it has closed and freed right after, a table's rows as each row
// closes and a paragraph's content as each item closes, so the element tree
// never holds more than one item (of a table, one row; of a paragraph, one
// content item). The final section stands after the body in the
// part and is read last; header and footer sub-documents an earlier section
// filled are kept, as if it had been read first.
void TZEQReadDOCX::ReadBody() {
  TPartScope part(*this, FManager->Package().Document());
  zeq::TLoadPartScope named(PartName(FManager->Package().Document(), "main document").c_str());
  TZEQLogParas& paras = *FDoc.Paras();
  // The handlers are copied to each paragraph and table the body opens: two
  // pointers each, which a std::function holds without allocating.
  struct TFlow {
    TZEQLogParas& Paras;
    bool JoinNext = false;
  } flow{paras};
  std::unique_ptr<TDocxDocument> doc = FManager->ReadDocument(
      [this, &flow](const TCT_BlockContent& ABlock) { ReadBlock(ABlock, flow.Paras, flow.JoinNext); },
      [this, &flow](const TCT_Tbl& ATbl, const TCT_RowContent& ARow) { ReadStreamedRow(ATbl, ARow, flow.Paras); },
      [this, &flow](const TCT_P& AP, const TEG_PContent& AContent) {
        ReadStreamedContent(AP, AContent, flow.Paras, flow.JoinNext);
      });
  CommitOpenFields();
  const TCT_Document* root = doc->Document();
  if (!root || !root->FBody || !root->FBody->FSectPr || !FDoc.SEP()) return;
  struct TKeep {
    bool& Flag;
    bool Was;
    ~TKeep() { Flag = Was; }
  } keep{FKeepFilledHdrFtr, FKeepFilledHdrFtr};
  FKeepFilledHdrFtr = true;
  ReadSectPr(*root->FBody->FSectPr, *FDoc.SEP());
  // Paragraphs take the direction of the document's final section.
  if (FDoc.SEP()->BiDi) paras.ForEachPara([](TZEQLogPara& APara) { APara.PAPX()->RTL = true; });
}

void TZEQReadDOCX::ApplyPageWraps() {
  const TZEQSEP* sep = FDoc.SEP();
  if (FPageWraps.empty() || !sep) return FPageWraps.clear();
  auto decide = [&](TZEQLogPara& APara) {
    const TZEQGraphicObjList* list = APara.Graphics();
    for (int32_t i = 0; list && i < list->Count(); ++i) {
      TZEQGraphicObj* g = list->Items(i);
      const auto it = FPageWraps.find(g->Id());
      if (it == FPageWraps.end()) continue;
      const TPageWrap& w = it->second;
      const double room = w.Client ? sep->ClientWidth() : sep->PageWidth();
      g->FWrap = w.Left >= room - (w.Left + w.Width) ? agow_ParaRight : agow_ParaLeft;
    }
  };
  auto flow = [&](const TZEQLogDocEditor* ADoc) {
    if (ADoc && ADoc->Paras()) ADoc->Paras()->ForEachPara(decide);
  };
  flow(&FDoc);
  if (const TZEQLogDocEditors* boxes = FDoc.TextBoxes())
    for (int32_t i = 0; i < boxes->Count(); ++i) flow(boxes->GetItems(i));
  for (const TZEQHeadersFooters* set : {FDoc.Headers(), FDoc.Footers()})
    if (set) {
      flow(set->Default_());
      flow(set->First());
      flow(set->Even());
    }
  flow(FDoc.Footnotes());
  flow(FDoc.Endnotes());
  FPageWraps.clear();
}

void TZEQReadDOCX::ReadStreamedContent(const TCT_P& AP, const TEG_PContent& AContent, TZEQLogParas& AParas,
                                       bool AJoinNext) {
  if (&AP != FStreamedP) {
    TZEQLogPara* para = AJoinNext ? LastParagraph(AParas) : nullptr;
    FStreamedPara = para ? para : NewParagraph(AParas);
    FStreamedP = &AP;
    FCounts.Paragraph();
    BeginBodyPara(*FStreamedPara);
  }
  ReadPContent(AContent, *FStreamedPara);
}

void TZEQReadDOCX::ReadBlockContents(const TCT_BlockContentQmtList* AList, TZEQLogParas& AParas) {
  if (!AList) return;
  bool joinNext = false;
  for (int i = 0; i < AList->Count(); ++i) ReadBlock(*AList->GetItems(i), AParas, joinNext);
}

void TZEQReadDOCX::ReadBlock(const TCT_BlockContent& ABlock, TZEQLogParas& AParas, bool& AJoinNext) {
  // A paragraph whose mark was deleted by a tracked change runs on into the
  // next paragraph, as it reads once the change is accepted.
  if (ABlock.FP) {
    if (ABlock.FP.get() == FStreamedP) {
      TZEQLogPara* para = FStreamedPara;
      FStreamedP = nullptr;
      FStreamedPara = nullptr;
      ReadParagraph(*ABlock.FP, *para, true);
    } else {
      TZEQLogPara* para = AJoinNext ? LastParagraph(AParas) : nullptr;
      ReadParagraph(*ABlock.FP, para ? *para : *NewParagraph(AParas));
    }
    AJoinNext = MarkDeleted(*ABlock.FP);
  }
  if (ABlock.FTbl) {
    if (ABlock.FTbl.get() == FStreamedTbl)
      EndStreamedTable(*ABlock.FTbl);
    else
      ReadTable(*ABlock.FTbl, AParas);
    AJoinNext = false;
  }
  if (ABlock.FSdt && ABlock.FSdt->FSdtContent) ReadBlockContents(ABlock.FSdt->FSdtContent->FBlockContents.get(), AParas);
  if (ABlock.FCustomXml) ReadBlockContents(ABlock.FCustomXml->FBlockContents.get(), AParas);
  if (ABlock.FEG_RunLevelElts) ReadBlockMarkup(*ABlock.FEG_RunLevelElts);
}

void TZEQReadDOCX::ReadDocProps() {
  TZEQDocumentProperties* props = FDoc.DocumentProps();
  if (!props) return;
  props->Clear();
  const TQmtSimpleDOM* core = FManager->DocPropsCore();
  const TQmtSimpleDOM* app = FManager->DocPropsApp();
  auto coreText = [&](std::u16string_view AName) {
    return NodeText(core, std::u16string(u"cp:coreProperties/") + std::u16string(AName));
  };
  auto coreDate = [&](std::u16string_view AName, TZEQDateTime& ADate) {
    const std::u16string text = coreText(AName);
    if (!text.empty()) ADate = XmlStrToDateTimeLocale(text);
  };
  auto appText = [&](std::u16string_view AName) {
    return NodeText(app, std::u16string(u"Properties/") + std::u16string(AName));
  };
  props->Title = coreText(u"dc:title");
  props->Subject = coreText(u"dc:subject");
  props->Author = coreText(u"dc:creator");
  props->Tags = coreText(u"cp:keywords");
  props->Comment = coreText(u"dc:description");
  props->LastModifiedBy = coreText(u"cp:lastModifiedBy");
  props->Revision = coreText(u"cp:revision");
  coreDate(u"cp:lastPrinted", props->LastPrinted);
  coreDate(u"dcterms:created", props->Created);
  coreDate(u"dcterms:modified", props->LastModified);
  props->Categories = coreText(u"cp:category");
  props->Status = coreText(u"cp:contentStatus");
  props->Template = appText(u"Template");
  props->Application = appText(u"Application");
  props->Company = appText(u"Company");
  props->HyperlinkBase = appText(u"HyperlinkBase");
  props->AppVersion = appText(u"AppVersion");
}

void TZEQReadDOCX::MergeDefaultParaStyle() {
  const TZEQStyle* style = FDoc.Styles()->DefaultPara();
  if (!style) return;
  if (TZEQPAPX* papx = style->StylePAPX()) FDoc.MasterPAP()->Merge(papx);
  if (TZEQCHPX* chpx = style->StyleCHPX()) FDoc.MasterCHP()->Merge(chpx);
}

void TZEQReadDOCX::CombineRuns() {
  // Right-to-left documents keep their runs as read.
  if (FDoc.SEP() && FDoc.SEP()->BiDi) return;
  FDoc.Paras()->CombineCharRuns();
}

uint32_t TZEQReadDOCX::HexColorToRGB(const TST_HexColor& AColor) {
  return AColor.nVal == 1 ? uint32_t(AColor.Val2) & 0xFFFFFFu : zeq::ColorNone;
}

TZEQThemeColor TZEQReadDOCX::ReadThemedColor(const TST_HexColor& AColor, TST_ThemeColor AThemeColor,
                                             int32_t AThemeTint, int32_t AThemeShade) {
  TZEQThemeColor result;
  result.Color = HexColorToRGB(AColor);
  result.ThemeColor = AThemeColor == TST_ThemeColor(qmtZEQDOCX::kUnsetEnum) || AThemeColor > TST_ThemeColor(atctText2)
                          ? atctNotUsed
                          : TZEQThemeColorType(AThemeColor);
  result.Tint = AThemeTint == qmtZEQDOCX::kUnsetHex ? 2147483647 : AThemeTint;
  result.Shade = AThemeShade == qmtZEQDOCX::kUnsetHex ? 2147483647 : AThemeShade;
  return result;
}

void TZEQReadDOCX::ReadBorder(const TCT_Border& ABorder, TZEQDocPropBorder& ADest) {
  ADest.Style = ABorder.FVal;
  if (ABorder.FVal == stbNil) return;
  const double sz = std::clamp(double(ABorder.FSz), 0.5, 200.0);
  ADest.Width = sz / 8.0;
  ADest.Color = HexColorToRGB(ABorder.FColor);
  ADest.Space = double(ABorder.FSpace);
}
