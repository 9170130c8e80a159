// Range markup of every flow (bookmarks, comment ranges, permissions, move
// ranges), the comments part and the settings the document settings take.
// Marks are runs without text: the plain text never shows them, and a
// comment's text stays in its comment. A start waits for the content after
// it (one that ends its paragraph begins the next). Runs are read-only but
// inside a permission or a text form field; a permission over table columns
// opens the cells of its row once the row has been read.
#include <algorithm>

#include "base/zeqcore.h"
#include "import/zeqreaddocx.h"
#include "model/zeqfields.h"
#include "model/zeqlogpos.h"
#include "model/zeqrevision.h"
#include "model/zeqsep.h"
#include "schema/wml/wmlblock.h"
#include "xml/qmtzeqputils.h"

namespace {

// Word's own "last edit" bookmark is no bookmark of the document.
constexpr std::u16string_view GoBack = u"_GoBack";

template <class L, class F>
void Each(const L* AList, F&& AVisit) {
  for (int i = 0; AList && i < AList->Count(); ++i) AVisit(*AList->GetItems(i));
}

TZEQFieldSelectionImpl* SelectionOf(TZEQCharRunLinked* AStart) {
  TZEQFieldSelection* sel = AStart->AsMarkup() ? AStart->AsMarkup()->Selection() : nullptr;
  return dynamic_cast<TZEQFieldSelectionImpl*>(sel);
}

// Closes the range of AStart in APara: an end mark chained to it. With
// AInherit the start takes the properties of the run after it when it has
// none (comments and moves).
void CloseRange(TZEQCharRunLinked* AStart, TZEQLogPara& APara, bool AInherit = false) {
  if (AInherit) AStart->InheritNextCHPXIfNil();
  TZEQCharRunLinked* end = AStart->AddNext(nullptr, *APara.Runs());
  if (TZEQFieldSelectionImpl* sel = SelectionOf(AStart)) sel->SetLastRun(end);
  if (AStart->Revision()) {
    // Both ends carry the move's name: the two halves of a move pair by it.
    end->AddRevision(AStart->Revision()->Clone());
    end->Revision()->Name = AStart->Revision()->Name;
  }
}

// The start mark of a markup object over its selection ASel.
TZEQCharRunLinked* StartMark(TZEQLogPara& APara, std::unique_ptr<TZEQMarkup> AObject, TEQCharRunLinkedType AType,
                             TZEQFieldSelectionImpl& ASel) {
  TZEQCharRunLinked* mark = APara.Runs()->AddLinked(nullptr, std::move(AObject), AType);
  ASel.SetFirstRun(mark);
  ASel.SetLastRun(mark);
  return mark;
}

uint64_t PendingKey(uint8_t AKind, int32_t AId) { return uint64_t(AKind) << 32 | uint32_t(AId); }

// Settings values are read in any case ("TRUE").
bool OnOff(std::u16string_view AValue, bool AEmpty) {
  if (AValue.empty()) return AEmpty;
  return AValue == u"1" || zeq::SameTextAscii(AValue, u"true") || zeq::SameTextAscii(AValue, u"on");
}

// The cells of a row that column permissions cover (ARanges, columns from
// and to) become writable with every run in them; an empty run takes the
// paragraph mark's properties, for what is typed there. Each cell is
// visited once however many ranges cover it.
void OpenCells(const TZEQTableRow& ARow, const std::vector<std::pair<int32_t, int32_t>>& ARanges) {
  const int32_t n = ARow.Count();
  if (n <= 0) return;
  std::vector<int32_t> depth(size_t(n) + 1, 0);
  for (auto [from, to] : ARanges) {
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    if (from > to) continue;
    ++depth[size_t(from)];
    --depth[size_t(to) + 1];
  }
  int32_t open = 0;
  for (int32_t c = 0; c < n; ++c) {
    open += depth[size_t(c)];
    if (open <= 0) continue;
    TZEQTableCell* cell = ARow.GetCells(c);
    cell->ReadOnly = false;
    cell->Paras()->ForEachPara([](TZEQLogPara& APara) {
      // The empty run of an empty paragraph is made here, to hold its flag.
      TZEQCharRuns* runs = APara.Runs();
      const TZEQPAPX* papx = APara.MadePAPX();
      for (int32_t i = 0; i < runs->Count(); ++i) {
        TZEQCharRun* r = runs->GetItems(i);
        r->SetReadOnly(false);
        if (r->Type_() == acrtText && r->RawTextView().empty() && !r->CHPX() && papx && papx->CHPX())
          r->SetCHPX(papx->CHPX());
      }
    });
  }
}

}  // namespace

void TZEQReadDOCX::ReadRangeMarkup(const TEG_RunLevelElts& AElts, TZEQLogPara& APara) {
  if (!ReadsRanges()) return;
  // Ends first: a range that ends where another starts keeps its own text.
  // Starts wait for the next content (PlacePendingStarts).
  if (const TEG_RangeMarkupElements* g = AElts.FEG_RangeMarkupElements.get()) {
    ReadRangeEnds(*g, &APara);
    QueueRangeStarts(*g);
  }
  ReadPerms(AElts, &APara);
}

void TZEQReadDOCX::ReadPerms(const TEG_RunLevelElts& AElts, TZEQLogPara* APara) {
  Each(AElts.FPermEndQmtList.get(), [&](const TCT_Perm& AEnd) { ReadPermEnd(AEnd.FId, APara); });
  Each(AElts.FPermStartQmtList.get(), [&](const TCT_PermStart& A) { ReadPermStart(A); });
}

void TZEQReadDOCX::ReadPermStart(const TCT_PermStart& AStart) {
  TOpenRanges::TStart s;
  s.Kind = TOpenRanges::skPermission;
  s.Name = AStart.FId;
  s.Author = AStart.FEd;
  s.EditGroup = AStart.FEdGrp <= stegCurrent ? int32_t(AStart.FEdGrp) : -1;
  s.ColFirst = AStart.FColFirst;
  s.ColLast = AStart.FColLast;
  FCounts.Range();
  FRanges.PendingPerms[s.Name] = FRanges.Pending.size();
  FRanges.Pending.push_back(std::move(s));
}

void TZEQReadDOCX::ReadPermEnd(const std::u16string& AId, TZEQLogPara* APara) {
  if (auto it = FRanges.Permissions.find(AId); it != FRanges.Permissions.end()) {
    if (APara) CloseRange(it->second, *APara);
    FRanges.Permissions.erase(it);
    return;
  }
  if (auto it = FRanges.CellPerms.find(AId); it != FRanges.CellPerms.end()) {
    // The cells open together when the row has been read, or at the end of
    // the flow for a row read before: each cell once.
    TZEQTableRow* row = it->second.Row;
    row->Permission = true;
    FRanges.EndedCells[row].emplace_back(it->second.Col1, it->second.Col2);
    FRanges.CellPerms.erase(it);
    return;
  }
  if (auto it = FRanges.PendingPerms.find(AId); it != FRanges.PendingPerms.end())
    FRanges.Pending[it->second].Ended = true;
}

void TZEQReadDOCX::ReadBlockMarkup(const TEG_RunLevelElts& AElts) {
  if (!ReadsRanges()) return;
  if (const TEG_RangeMarkupElements* g = AElts.FEG_RangeMarkupElements.get()) {
    ReadRangeEnds(*g, FRanges.LastPara);
    QueueRangeStarts(*g);
  }
  ReadPerms(AElts, FRanges.LastPara);
}

void TZEQReadDOCX::EndRowPerms(const TZEQTableRow& ARow) {
  if (auto it = FRanges.EndedCells.find(&ARow); it != FRanges.EndedCells.end()) {
    OpenCells(ARow, it->second);
    FRanges.EndedCells.erase(it);
  }
}

void TZEQReadDOCX::BeginBodyPara(TZEQLogPara& APara) {
  if (!ReadsRanges()) return;
  FRanges.LastPara = &APara;
  PlacePendingStarts(APara);
}

void TZEQReadDOCX::ReadRangeEnds(const TEG_RangeMarkupElements& AGroup, TZEQLogPara* APara) {
  using TRanges = std::unordered_map<int32_t, TZEQCharRunLinked*>;
  auto end = [&](TRanges& AOpen, TOpenRanges::TStartKind AKind, int32_t AId) {
    if (auto it = AOpen.find(AId); it != AOpen.end()) {
      if (APara) CloseRange(it->second, *APara, AKind != TOpenRanges::skBookmark);
      AOpen.erase(it);
      return;
    }
    // A start still waiting for its paragraph gets an empty range there.
    if (auto it = FRanges.PendingIds.find(PendingKey(AKind, AId)); it != FRanges.PendingIds.end())
      FRanges.Pending[it->second].Ended = true;
  };
  Each(AGroup.FBookmarkEndQmtList.get(),
       [&](const TCT_MarkupRange& A) { end(FRanges.Bookmarks, TOpenRanges::skBookmark, A.FId); });
  Each(AGroup.FCommentRangeEndQmtList.get(),
       [&](const TCT_MarkupRange& A) { end(FRanges.Comments, TOpenRanges::skComment, A.FId); });
  Each(AGroup.FMoveFromRangeEndQmtList.get(),
       [&](const TCT_MarkupRange& A) { end(FRanges.Moves, TOpenRanges::skMoveFrom, A.FId); });
  Each(AGroup.FMoveToRangeEndQmtList.get(),
       [&](const TCT_MarkupRange& A) { end(FRanges.Moves, TOpenRanges::skMoveTo, A.FId); });
}

void TZEQReadDOCX::QueueRangeStarts(const TEG_RangeMarkupElements& AGroup) {
  auto queue = [&](TOpenRanges::TStart AStart) {
    // A range costs up to two marks: they count against the runs' cap.
    FCounts.Range();
    FRanges.PendingIds[PendingKey(AStart.Kind, AStart.Id)] = FRanges.Pending.size();
    FRanges.Pending.push_back(std::move(AStart));
  };
  Each(AGroup.FBookmarkStartQmtList.get(), [&](const TCT_Bookmark& A) {
    if (A.FName == GoBack) return;
    TOpenRanges::TStart s;
    s.Kind = TOpenRanges::skBookmark;
    s.Id = A.FId;
    s.Name = A.FName;
    s.ColFirst = A.FColFirst;
    s.ColLast = A.FColLast;
    queue(std::move(s));
  });
  Each(AGroup.FCommentRangeStartQmtList.get(), [&](const TCT_MarkupRange& A) {
    TOpenRanges::TStart s;
    s.Kind = TOpenRanges::skComment;
    s.Id = A.FId;
    queue(std::move(s));
  });
  auto move = [&](const TCT_MoveBookmark& A, TOpenRanges::TStartKind AKind) {
    TOpenRanges::TStart s;
    s.Kind = AKind;
    s.Id = A.FId;
    s.Name = A.FName;
    s.Author = A.FAuthor;
    s.Date = A.FDate;
    queue(std::move(s));
  };
  Each(AGroup.FMoveFromRangeStartQmtList.get(), [&](const TCT_MoveBookmark& A) { move(A, TOpenRanges::skMoveFrom); });
  Each(AGroup.FMoveToRangeStartQmtList.get(), [&](const TCT_MoveBookmark& A) { move(A, TOpenRanges::skMoveTo); });
}

void TZEQReadDOCX::PlacePendingStarts(TZEQLogPara& APara) {
  if (FRanges.Pending.empty()) return;
  std::vector<TOpenRanges::TStart> pending = std::move(FRanges.Pending);
  FRanges.Pending.clear();
  FRanges.PendingIds.clear();
  FRanges.PendingPerms.clear();
  for (const TOpenRanges::TStart& s : pending) PlaceStart(s, APara);
}

TZEQCharRunLinked* TZEQReadDOCX::ReadBookmarkStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara) {
  TZEQBookmarks* marks = FDoc.Bookmarks();
  if (!marks || FRanges.Bookmarks.count(AStart.Id) || marks->Find(AStart.Name)) return nullptr;
  auto sel = std::make_unique<TZEQFieldSelectionImpl>();
  TZEQFieldSelectionImpl* s = sel.get();
  std::unique_ptr<TZEQBookmark> b = marks->Add(AStart.Name, std::move(sel));
  b->FirstCol = AStart.ColFirst;
  b->LastCol = AStart.ColLast;
  return FRanges.Bookmarks[AStart.Id] = StartMark(APara, std::move(b), acrltBookmark, *s);
}

TZEQCharRunLinked* TZEQReadDOCX::ReadCommentRangeStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara) {
  auto text = FCommentTexts.find(AStart.Id);
  if (text == FCommentTexts.end() || text->second.Placed || FRanges.Comments.count(AStart.Id) || !FDoc.Comments())
    return nullptr;
  auto sel = std::make_unique<TZEQFieldSelectionImpl>();
  TZEQFieldSelectionImpl* s = sel.get();
  auto c = std::make_unique<TZEQComment>(std::move(sel));
  c->Author = text->second.Author;
  c->Initials = text->second.Initials;
  c->DateTime = text->second.Date;
  c->Text = std::move(text->second.Lines);
  text->second.Placed = true;
  FDoc.Comments()->Add(c.get());
  return FRanges.Comments[AStart.Id] = StartMark(APara, std::move(c), acrltComment, *s);
}

TZEQCharRunLinked* TZEQReadDOCX::ReadMoveRangeStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara) {
  if (FRanges.Moves.count(AStart.Id)) return nullptr;
  TZEQCharRunLinked* mark = APara.Runs()->AddLinked(nullptr, &APara);
  auto rev = std::make_unique<TZEQRevisionData>();
  rev->RevType = AStart.Kind == TOpenRanges::skMoveFrom ? artMoveFrom : artMoveTo;
  rev->Id = AStart.Id;
  rev->Author = AStart.Author;
  rev->Name = AStart.Name;
  rev->Date = AStart.Date;
  mark->AddRevision(std::move(rev));
  FRanges.Moves[AStart.Id] = mark;
  return mark;
}

TZEQCharRunLinked* TZEQReadDOCX::PlacePermStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara) {
  if (FRanges.Permissions.count(AStart.Name) || FRanges.CellPerms.count(AStart.Name)) return nullptr;
  if (AStart.ColFirst >= 0 || AStart.ColLast >= 0) {
    // Columns of the row the paragraph stands in; outside a table nothing.
    if (TZEQTableCell* cell = APara.Cell())
      FRanges.CellPerms[AStart.Name] = {cell->Row(), std::max(AStart.ColFirst, 0), AStart.ColLast};
    return nullptr;
  }
  TZEQPermissions* perms = FDoc.Permissions();
  if (!perms) return nullptr;
  auto sel = std::make_unique<TZEQFieldSelectionImpl>();
  TZEQFieldSelectionImpl* s = sel.get();
  std::unique_ptr<TZEQPermission> p = perms->Add(AStart.Name, std::move(sel));
  p->EditBy = AStart.Author;
  if (AStart.EditGroup >= 0) p->EditGroup = TZEQPermEditGrp(AStart.EditGroup);
  return FRanges.Permissions[AStart.Name] = StartMark(APara, std::move(p), acrltPermission, *s);
}

void TZEQReadDOCX::PlaceStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara) {
  TZEQCharRunLinked* mark = nullptr;
  switch (AStart.Kind) {
    case TOpenRanges::skBookmark: mark = ReadBookmarkStart(AStart, APara); break;
    case TOpenRanges::skComment: mark = ReadCommentRangeStart(AStart, APara); break;
    case TOpenRanges::skMoveFrom:
    case TOpenRanges::skMoveTo: mark = ReadMoveRangeStart(AStart, APara); break;
    case TOpenRanges::skPermission: mark = PlacePermStart(AStart, APara); break;
  }
  // Marks stay read-only (a permission's too); a move's mark holds its own
  // revision.
  if (mark && AStart.Kind != TOpenRanges::skMoveFrom && AStart.Kind != TOpenRanges::skMoveTo)
    ApplyRunTrackChange(*mark);
  if (!AStart.Ended) return;
  // Its end came first: an empty range here.
  if (AStart.Kind == TOpenRanges::skPermission) {
    ReadPermEnd(AStart.Name, &APara);
    return;
  }
  if (!mark) return;
  CloseRange(mark, APara, AStart.Kind != TOpenRanges::skBookmark);
  switch (AStart.Kind) {
    case TOpenRanges::skBookmark: FRanges.Bookmarks.erase(AStart.Id); break;
    case TOpenRanges::skComment: FRanges.Comments.erase(AStart.Id); break;
    default: FRanges.Moves.erase(AStart.Id); break;
  }
}

void TZEQReadDOCX::EndOpenRanges(TZEQLogParas& AParas) {
  // A range never ended runs to the end of its flow; a start still waiting
  // gets an empty range there.
  TZEQLogPara* last = AParas.Last();
  if (last) PlacePendingStarts(*last);
  FRanges.Pending.clear();
  FRanges.PendingIds.clear();
  FRanges.PendingPerms.clear();
  FRanges.LastPara = nullptr;
  auto close = [last](auto& AMap, bool AInherit) {
    for (auto& [id, start] : AMap)
      if (last) CloseRange(start, *last, AInherit);
    AMap.clear();
  };
  close(FRanges.Bookmarks, false);
  close(FRanges.Comments, true);
  close(FRanges.Permissions, false);
  close(FRanges.Moves, true);
  // Column permissions left open end with the flow.
  for (auto& [id, cells] : FRanges.CellPerms) {
    cells.Row->Permission = true;
    FRanges.EndedCells[cells.Row].emplace_back(cells.Col1, cells.Col2);
  }
  FRanges.CellPerms.clear();
  for (auto& [row, cols] : FRanges.EndedCells) OpenCells(*row, cols);
  FRanges.EndedCells.clear();
}

void TZEQReadDOCX::ReadCommentsPart() {
  const TOPCItem* docItem = FManager->Package().Document();
  zeq::TLoadPartScope named(
      PartName(docItem ? docItem->FindByType(zeq::reltype::Comments) : nullptr, "comments").c_str());
  std::unique_ptr<TDocxDocument> part = FManager->ReadComments();
  if (const TCT_Comments* comments = part ? part->Comments() : nullptr) ReadCommentTexts(*comments);
}

void TZEQReadDOCX::ReadCommentTexts(const TCT_Comments& AComments) {
  FRangesActive = false;
  // Each comment is a flow of its own: a field left open in it ends with it.
  struct TRestore {
    TZEQReadDOCX& R;
    TFieldState Fields;
    ~TRestore() {
      R.FFields = std::move(Fields);
      R.FRangesActive = true;
    }
  } restore{*this, std::move(FFields)};
  for (int i = 0; i < AComments.Count(); ++i) {
    FFields = {};
    const TCT_Comment* c = AComments.GetItems(i);
    if (FCommentTexts.count(c->FId)) continue;
    TCommentText& text = FCommentTexts[c->FId];
    text.Author = c->FAuthor;
    text.Initials = c->FInitials;
    text.Date = c->FDate;
    // The comment's paragraphs in a flow of their own, one line each.
    TZEQLogDocEditors* boxes = FDoc.TextBoxes();
    const int32_t boxCount = boxes ? boxes->Count() : 0;
    TZEQLogParas paras(nullptr, FDoc.ParaManager());
    if (c->FBody) ReadBlockContents(c->FBody->FBlockContents.get(), paras);
    paras.GetStrings(text.Lines);
    // Text boxes anchored in those paragraphs go with them, before them.
    while (boxes && boxes->Count() > boxCount) boxes->Delete(boxes->GetItems(boxes->Count() - 1));
    // A chain begun in those boxes ends with them.
    FChainDoc = nullptr;
    FChainTextOf = nullptr;
    if (!text.Lines.empty() && text.Lines.front().empty()) text.Lines.erase(text.Lines.begin());
  }
}

void TZEQReadDOCX::ReadSettingsProps() {
  const TQmtSimpleDOM* settings = FManager->Settings();
  TZEQDOP* dop = FDoc.DOP();
  if (!settings || !dop) return;
  if (const TQmtDOMNode* tab = settings->Root()->Find(u"w:settings/w:defaultTabStop")) {
    const int32_t twips = tab->Attributes().FindValueIntDef(u"w:val", -1);
    if (twips > 0 && twips <= 31680) dop->SetTabWidth(twips / 20.0);  // up to 22 inches
  }
  if (const TQmtDOMNode* prot = settings->Root()->Find(u"w:settings/w:documentProtection")) {
    TZEQDOPProtection& p = dop->Protection();
    // "none" leaves the mode as it is; a missing or unknown mode protects the
    // whole document. The schema spells "trackedChanges", Word 2003 XML
    // "trackChanges".
    const std::u16string edit = prot->Attributes().FindValue(u"w:edit");
    if (edit != u"none")
      p.Editing = edit == u"comments"                                ? adpeComments
                  : edit == u"forms"                                 ? adpeForms
                  : edit == u"trackedChanges" || edit == u"trackChanges" ? adpeTrackChanges
                                                                     : adpeReadOnly;
    p.Enforcement = OnOff(prot->Attributes().FindValue(u"w:enforcement"), false);
    p.CryptProviderType = prot->Attributes().FindValue(u"w:cryptProviderType");
    p.CryptAlgorithmClass = prot->Attributes().FindValue(u"w:cryptAlgorithmClass");
    p.CryptAlgorithmType = prot->Attributes().FindValue(u"w:cryptAlgorithmType");
    p.CryptAlgorithmSid = prot->Attributes().FindValue(u"w:cryptAlgorithmSid");
    p.CryptSpinCount = std::max(0, prot->Attributes().FindValueIntDef(u"w:cryptSpinCount", 0));
    p.Hash = prot->Attributes().FindValue(u"w:hash");
    p.Salt = prot->Attributes().FindValue(u"w:salt");
  }
}
