// Styles, numbering and theme fonts of the .docx reader.
#include "import/zeqreaddocx.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/zeqcore.h"
#include "model/zeqgraphics.h"
#include "model/zeqnumbering.h"
#include "model/zeqstyles.h"
#include "schema/vml/vmlreader.h"
#include "import/zeqvmlstyle.h"

namespace {

// The number formats of the element classes and of the model share one order.
static_assert(int(stnfUpperRoman) == int(anstxUpperRoman) && int(stnfChineseCounting) == int(anstxChineseCounting) &&
              int(stnfNone) == int(anstxNone) && int(stnfThaiCounting) == int(anstxThaiCounting));
static_assert(int(sttsotSwCell) == int(atsptSwCell));

constexpr int32_t kListLevels = int32_t(zeq::Limits::MaxListLevels);

bool IsOn(TST_OnOff AValue) { return AValue == stooTrue || AValue == stooOn || AValue == stoo1; }

TZEQStyleType KindOf(TST_StyleType AType) {
  switch (AType) {
    case ststCharacter: return astCharRun;
    case ststTable: return astTable;
    case ststNumbering: return astNumbering;
    default: return astPara;  // paragraph, another or no type
  }
}

// The style a reference names; nil for an empty or unknown id.
TZEQStyle* Referenced(const TZEQStyles& AStyles, const std::unique_ptr<TCT_String>& ARef) {
  return ARef && !ARef->FVal.empty() ? AStyles.Find(ARef->FVal) : nullptr;
}

// A w:numPicBullet's picture: the relationship id of the first v:imagedata
// of its last VML shape (r:id, o:relid in older markup) and the size its
// style gives, in points (0 for a side it does not give).
struct TPictBullet {
  std::u16string_view RId;
  double Width = 0, Height = 0;
};

TPictBullet PictBulletOf(const TCT_NumPicBullet& ABullet) {
  TPictBullet bullet;
  const TVMLReader* vml = ABullet.FPict ? ABullet.FPict->FVMLReader.get() : nullptr;
  const qmtZEQVML::TCT_ShapeStd* shape = vml ? vml->ShapeStd() : nullptr;
  const qmtZEQVML::TEG_ShapeElements* e = shape ? shape->FV_EG_ShapeElements.get() : nullptr;
  if (!e || !e->FV_ImagedataQmtList || e->FV_ImagedataQmtList->Count() == 0) return bullet;
  const qmtZEQVML::TCT_ImageData& image = *e->FV_ImagedataQmtList->GetItems(0);
  bullet.RId = image.FO_Relid.empty() ? image.FR_Id : image.FO_Relid;
  const TZEQVmlStyle style = ParseVmlStyle(shape->FStyle);
  bullet.Width = std::max(0.0, style.Width);
  bullet.Height = std::max(0.0, style.Height);
  return bullet;
}

const TEG_RPrBase* RPrBase(const TCT_RPr* ARPr) {
  return ARPr && ARPr->FEG_RPrContent ? ARPr->FEG_RPrContent->FEG_RPrBase.get() : nullptr;
}

const TCT_PPrBase* PPrBase(const TCT_PPr* APPr) { return APPr ? APPr->FPPrBase.get() : nullptr; }

TZEQPapTextAlign LevelAlign(const TCT_Jc* AJc) {
  if (!AJc) return zqptaLeft;
  switch (AJc->FVal) {
    case stjCenter: return zqptaCenter;
    case stjRight: return zqptaRight;
    default: return zqptaLeft;
  }
}

// Style and StyleEx of a level by its number format.
void MapNumberFormat(TST_NumberFormat AFormat, const TCT_Lvl& ALvl, TZEQNumbering& ALevel) {
  switch (AFormat) {
    case stnfDecimal: ALevel.Style = anstDecimal; break;
    case stnfUpperRoman: ALevel.Style = anstUpperRoman; break;
    case stnfLowerRoman: ALevel.Style = anstLowerRoman; break;
    case stnfUpperLetter: ALevel.Style = anstUpperLetter; break;
    case stnfLowerLetter: ALevel.Style = anstLowerLetter; break;
    case stnfBullet:
      ALevel.Style = anstBullet;
      if (ALvl.FLvlText) ALevel.Text = ALvl.FLvlText->FVal;
      break;
    // The level shows no number at all.
    case stnfNone: ALevel.Style = anstNone; break;
    default:
      // A number in another script or wording (ordinal included): a decimal
      // number that keeps its format; a value outside the list is a plain one.
      ALevel.Style = anstDecimal;
      if (int(AFormat) < ZEQNumberingStyleExCount) ALevel.StyleEx = TZEQNumberingStyleExType(AFormat);
      break;
  }
}

// The values of a level that are not property lists.
void MapLevel(const TCT_Lvl& ALvl, TZEQNumbering& ALevel) {
  ALevel.StyleEx = anstxNone;
  ALevel.Align = LevelAlign(ALvl.FLvlJc.get());
  if (ALvl.FNumFmt) MapNumberFormat(ALvl.FNumFmt->FVal, ALvl, ALevel);
  if (ALvl.FSuff && ALvl.FSuff->FVal <= stlsNothing) ALevel.Suffix = int32_t(ALvl.FSuff->FVal);
  if (ALvl.FLvlText) ALevel.Text = ALvl.FLvlText->FVal;
  if (ALvl.FStart && ALvl.FStart->FVal != qmtZEQDOCX::kUnsetInt) ALevel.StartVal = ALvl.FStart->FVal;
}

}  // namespace

void TZEQReadDOCX::ReadStyleSheet(TZEQStyles& AStyles, const TCT_Styles* ARoot) {
  if (!ARoot) return;
  if (const TCT_DocDefaults* defaults = ARoot->FDocDefaults.get()) {
    if (defaults->FPPrDefault) {
      TZEQPAP* master = AStyles.MasterPAP();
      master->SetDefault(true);
      if (const TCT_PPrBase* ppr = PPrBase(defaults->FPPrDefault->FPPr.get())) {
        TZEQPAPX papx(master);
        ReadPPr(*ppr, papx);
        master->Merge(&papx);
      }
    }
    if (const TEG_RPrBase* rpr = defaults->FRPrDefault ? RPrBase(defaults->FRPrDefault->FRPr.get()) : nullptr) {
      TZEQCHP* master = AStyles.MasterCHP();
      TZEQCHPX chpx(master);
      ReadRPr(*rpr, chpx);
      master->Merge(&chpx);
      master->_HasDefaultFont = rpr->FRFonts && !rpr->FRFonts->FHAnsi.empty();
    }
  }
  const TCT_StyleQmtList* list = ARoot->FStyleQmtList.get();
  if (!list) return;

  // The style each element filled (nil for a skipped one), for the links.
  std::vector<TZEQStyle*> filled(size_t(list->Count()), nullptr);
  // The last style of each kind marked default: it keeps the flag, as if
  // each had taken it from the ones before (set once, so that a sheet of
  // many defaults stays linear).
  std::array<TZEQStyle*, 4> lastDefault{};
  for (int i = 0; i < list->Count(); ++i) {
    const TCT_Style& src = *list->GetItems(i);
    const TZEQStyleType kind = KindOf(src.FType);
    if (kind == astNumbering) continue;
    // A style without an id can not be named: each gets a style of its own.
    TZEQStyle* style = src.FStyleId.empty() ? nullptr : AStyles.Find(src.FStyleId);
    if (!style) {
      const std::u16string_view name = src.FName ? std::u16string_view(src.FName->FVal) : u"";
      // The style, its id (kept, and a key twice) and name (kept, a key) count as it is made.
      zeq::ChargeLoad(zeq::Limits::StyleBytes + 3 * zeq::TextHeapCost(src.FStyleId.size()) +
                      2 * zeq::TextHeapCost(name.size()));
      style = AStyles.Add(kind, src.FStyleId, name);
    }
    filled[size_t(i)] = style;
    // An id repeated with another kind leaves the lists that kind lacks alone.
    if (kind != astCharRun && src.FPPr && style->StylePAPX())
      if (const TCT_PPrBase* ppr = PPrBase(src.FPPr.get())) ReadPPr(*ppr, *style->StylePAPX());
    if (const TEG_RPrBase* rpr = RPrBase(src.FRPr.get()); rpr && style->StyleCHPX()) ReadRPr(*rpr, *style->StyleCHPX());
    if (kind == astTable)
      if (TZEQTableStyle* table = style->AsTable()) {
        if (src.FTblPr) ReadTblPr(*src.FTblPr, *table->TAPX());
        if (src.FTcPr) ReadCellProps(*src.FTcPr, *table->AddCellProps());
        if (src.FTblStylePrQmtList) ReadTblStyleParts(*src.FTblStylePrQmtList, *table);
      }
    if (IsOn(src.FDefault)) lastDefault[style->Type_()] = style;
    if (src.FUiPriority && src.FUiPriority->FVal != qmtZEQDOCX::kUnsetInt) style->Priority = src.FUiPriority->FVal;
    if (src.FSemiHidden) style->Hidden = src.FSemiHidden->IsOn();
  }

  for (TZEQStyle* style : lastDefault) AStyles.SetDefault(style);

  // Links once every style exists; the sheet refuses a basedOn or link that
  // would close a cycle.
  for (int i = 0; i < list->Count(); ++i) {
    TZEQStyle* style = filled[size_t(i)];
    if (!style) continue;
    const TCT_Style& src = *list->GetItems(i);
    if (src.FBasedOn) style->SetBasedOn(Referenced(AStyles, src.FBasedOn));
    TZEQParaStyle* para = KindOf(src.FType) == astPara ? style->AsPara() : nullptr;
    if (!para) continue;
    if (src.FLink && !src.FLink->FVal.empty()) para->SetLink(Referenced(AStyles, src.FLink));
    if (src.FNext && !src.FNext->FVal.empty()) para->Next = Referenced(AStyles, src.FNext);
  }
}

void TZEQReadDOCX::ReadTblStyleParts(const TCT_TblStylePrQmtList& AList, TZEQTableStyle& AStyle) {
  TZEQStyles* sheet = AStyle.Styles();
  TZEQTableStyleProps* parts = AStyle.AddProps();
  for (int i = 0; i < AList.Count(); ++i) {
    const TCT_TblStylePr& src = *AList.GetItems(i);
    // A part without a known type applies to the whole table.
    const TZEQTableStylePropsType type =
        src.FType <= sttsotSwCell ? TZEQTableStylePropsType(src.FType) : atsptWholeTable;
    TZEQTableStyleProp* part = parts->Add(type);
    if (src.FPPr) {  // an empty pPr too gives the part its paragraph properties
      TZEQPAPX* papx = part->AddPAPX(sheet ? sheet->MasterPAP() : nullptr);
      if (const TCT_PPrBase* ppr = PPrBase(src.FPPr.get())) ReadPPr(*ppr, *papx);
    }
    if (const TEG_RPrBase* rpr = RPrBase(src.FRPr.get()))
      ReadRPr(*rpr, *part->AddCHPX(sheet ? sheet->MasterCHP() : nullptr));
    if (src.FTblPr) ReadTblPr(*src.FTblPr, *part->AddTAPX(sheet ? sheet->MasterTAP() : nullptr));
    if (src.FTrPr && src.FTrPr->FTrHeight && src.FTrPr->FTrHeight->FVal != qmtZEQDOCX::kUnsetInt)
      part->RowHeight = src.FTrPr->FTrHeight->FVal / 20.0;
    if (src.FTcPr) ReadCellProps(*src.FTcPr, *part->AddCellProps());
  }
}

void TZEQReadDOCX::ReadPictBullets() {
  TZEQNumberings* store = FDoc.Numberings();
  TOPC_DOCX& package = FManager->Package();
  if (!store || !store->PictBullets() || !package.ReadNumberingImages()) return;
  const std::vector<TOPCItem*> rels(package.ResultList().begin(), package.ResultList().end());
  for (const TOPCItem* rel : rels)
    if (!rel->IsExternal()) AddPartPicture(*rel, *store->PictBullets());
}

// Levels are stored per abstract numbering, so every w:num on one abstract
// numbering shares its level list. A level's lvlPicBulletId names a
// w:numPicBullet, whose VML image names a picture bullet by relationship id
// (ReadPictBullets); a level whose bullet has no picture keeps its text.
void TZEQReadDOCX::ReadNumberingDefs() {
  FNumAbstract.clear();
  const TCT_Numbering* root = FManager->DocxNumbering() ? FManager->DocxNumbering()->Numbering() : nullptr;
  TZEQNumberings* store = FDoc.Numberings();
  if (!root || !root->FNumQmtList || root->FNumQmtList->Count() == 0 || !store) return;

  // Picture bullets by numPicBulletId, their pictures by relationship id; the
  // first of an id counts.
  std::unordered_map<int32_t, std::pair<TZEQPicture*, TPictBullet>> bullets;
  if (const TCT_NumPicBulletQmtList* list = root->FNumPicBulletQmtList.get(); list && store->PictBullets()) {
    std::unordered_map<std::u16string_view, TZEQPicture*> byRId;
    for (int32_t i = 0; i < store->PictBullets()->Count(); ++i)
      byRId.emplace(store->PictBullets()->Items(i)->RId(), store->PictBullets()->Items(i));
    for (int i = 0; i < list->Count(); ++i) {
      const TCT_NumPicBullet& item = *list->GetItems(i);
      const TPictBullet bullet = PictBulletOf(item);
      auto found = bullet.RId.empty() ? byRId.end() : byRId.find(bullet.RId);
      if (found != byRId.end() && item.FNumPicBulletId != qmtZEQDOCX::kUnsetInt)
        bullets.emplace(item.FNumPicBulletId, std::make_pair(found->second, bullet));
    }
  }

  // Abstract numberings by id, in document order.
  std::unordered_map<int32_t, std::vector<const TCT_AbstractNum*>> abstracts;
  if (const TCT_AbstractNumQmtList* list = root->FAbstractNumQmtList.get())
    for (int i = 0; i < list->Count(); ++i) {
      const TCT_AbstractNum* a = list->GetItems(i);
      if (a->FAbstractNumId >= 0) abstracts[a->FAbstractNumId].push_back(a);
    }

  std::unordered_set<int32_t> read;
  const TCT_NumQmtList& nums = *root->FNumQmtList;
  for (int i = 0; i < nums.Count(); ++i) {
    const TCT_Num& num = *nums.GetItems(i);
    const int32_t id = num.FAbstractNumId ? num.FAbstractNumId->FVal : -1;
    const bool valid = id >= 0 && id != qmtZEQDOCX::kUnsetInt;
    // The first w:num of a numId is the one paragraphs refer to.
    if (num.FNumId != qmtZEQDOCX::kUnsetInt) {
      zeq::ChargeLoad(zeq::Limits::ListIdBytes);
      FNumAbstract.emplace(num.FNumId, valid ? id : -1);
    }
    if (!valid || !read.insert(id).second) continue;
    auto found = abstracts.find(id);
    if (found == abstracts.end()) continue;
    // The first definition of a level counts; levels appended below a later
    // one are still filled when their own w:lvl follows.
    std::bitset<kListLevels> defined;
    for (const TCT_AbstractNum* a : found->second) {
      const TCT_LvlQmtList* lvls = a->FLvlQmtList.get();
      for (int j = 0; lvls && j < lvls->Count(); ++j) {
        const TCT_Lvl& lvl = *lvls->GetItems(j);
        if (lvl.FIlvl < 0 || lvl.FIlvl >= kListLevels) {
          store->ReportBadLevel(id, lvl.FIlvl);
          continue;
        }
        if (defined.test(size_t(lvl.FIlvl))) continue;
        defined.set(size_t(lvl.FIlvl));
        zeq::ChargeLoad(zeq::Limits::ListLevelBytes);
        TZEQNumbering* level = store->Add(id, lvl.FIlvl);
        if (!level) level = store->Find(id, lvl.FIlvl);
        if (!level) continue;
        MapLevel(lvl, *level);
        if (lvl.FLvlPicBulletId && lvl.FLvlPicBulletId->FVal >= 0)
          if (auto b = bullets.find(lvl.FLvlPicBulletId->FVal); b != bullets.end())
            level->AddPicture(b->second.first, b->second.second.Width, b->second.second.Height);
        if (const TEG_RPrBase* rpr = RPrBase(lvl.FRPr.get()); rpr && level->CHPX()) ReadRPr(*rpr, *level->CHPX());
        if (const TCT_PPrBase* ppr = PPrBase(lvl.FPPr.get()); ppr && level->PAPX()) ReadPPr(*ppr, *level->PAPX());
      }
    }
  }
}

TZEQNumbering* TZEQReadDOCX::FindNumbering(int32_t ANumId, int32_t ALevel) const {
  // numId 0 takes a paragraph's numbering away; an absent ilvl is level 0.
  if (ALevel == qmtZEQDOCX::kUnsetInt) ALevel = 0;
  if (ANumId <= 0 || ALevel < 0 || ALevel >= kListLevels || !FDoc.Numberings()) return nullptr;
  auto found = FNumAbstract.find(ANumId);
  if (found == FNumAbstract.end() || found->second < 0) return nullptr;
  return FDoc.Numberings()->Find(found->second, ALevel);
}

void TZEQReadDOCX::ReadThemeFonts() {
  const TQmtSimpleDOM* theme = FManager->DocxTheme();
  TZEQStyles* sheet = FDoc.Styles();
  if (!theme || !sheet) return;
  // The names carry the prefix the theme part was written with.
  auto typeface = [&](std::u16string_view APath, std::u16string& AFont) {
    if (const TQmtDOMNode* node = theme->Root()->Find(APath)) AFont = node->Attributes().FindValue(u"typeface");
  };
  typeface(u"a:theme/a:themeElements/a:fontScheme/a:majorFont/a:latin", sheet->MajorFont);
  typeface(u"a:theme/a:themeElements/a:fontScheme/a:minorFont/a:latin", sheet->MinorFont);
}

void ReadDefaultStyles(TZEQLogDocEditor& AEditor, std::string_view AStylesXml) {
  TZEQMemoryStream stream{std::string(AStylesXml)};
  TDocxStyles styles;
  styles.LoadFromStream(stream);
  TZEQReadDOCX reader(AEditor);
  reader.ReadStyleSheet(*AEditor.Styles(), styles.Styles());
}
