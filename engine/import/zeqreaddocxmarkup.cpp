// Range markup of the body (bookmarks, comment ranges, permissions, move
// ranges), the comments part and the settings the document settings take.
// Marks are runs without text: the plain text never shows them, and a
// comment's text stays in its comment.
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

// Closes the range of AStart in APara: an end mark chained to it.
void CloseRange(TZEQCharRunLinked* AStart, TZEQLogPara& APara) {
  TZEQCharRunLinked* end = AStart->AddNext(nullptr, *APara.Runs());
  if (TZEQFieldSelectionImpl* sel = SelectionOf(AStart)) sel->SetLastRun(end);
  if (AStart->Revision()) {
    // Both ends carry the move's name: the two halves of a move pair by it.
    end->AddRevision(AStart->Revision()->Clone());
    end->Revision()->Name = AStart->Revision()->Name;
  }
}

uint64_t PendingKey(uint8_t AKind, int32_t AId) { return uint64_t(AKind) << 32 | uint32_t(AId); }

bool OnOff(std::u16string_view AValue, bool AEmpty) {
  if (AValue.empty()) return AEmpty;
  return AValue == u"1" || AValue == u"true" || AValue == u"on";
}

}  // namespace

void TZEQReadDOCX::ReadRangeMarkup(const TEG_RunLevelElts& AElts, TZEQLogPara& APara) {
  // Only the body's ranges are kept; those of headers, notes and comment
  // texts are not the document's.
  if (!ReadsRanges()) return;
  // Ends first: a range that ends where another starts keeps its own text.
  if (const TEG_RangeMarkupElements* g = AElts.FEG_RangeMarkupElements.get()) {
    ReadRangeEnds(*g, &APara);
    QueueRangeStarts(*g);
  }
  PlacePendingStarts(APara);
  TZEQCharRuns& runs = *APara.Runs();
  Each(AElts.FPermEndQmtList.get(), [&](const TCT_Perm& AEnd) {
    if (auto it = FRanges.Permissions.find(AEnd.FId); it != FRanges.Permissions.end()) {
      CloseRange(it->second, APara);
      FRanges.Permissions.erase(it);
    }
  });
  Each(AElts.FPermStartQmtList.get(), [&](const TCT_PermStart& AStart) {
    TZEQPermissions* perms = FDoc.Permissions();
    // Column permissions of table rows are not kept as ranges.
    if (!perms || AStart.FColFirst >= 0 || AStart.FColLast >= 0 || FRanges.Permissions.count(AStart.FId)) return;
    FCounts.Runs(2);
    auto sel = std::make_unique<TZEQFieldSelectionImpl>();
    TZEQFieldSelectionImpl* s = sel.get();
    std::unique_ptr<TZEQPermission> p = perms->Add(AStart.FId, std::move(sel));
    p->EditBy = AStart.FEd;
    if (AStart.FEdGrp <= stegCurrent) p->EditGroup = TZEQPermEditGrp(AStart.FEdGrp);
    TZEQCharRunLinked* mark = runs.AddLinked(nullptr, std::move(p), acrltPermission);
    s->SetFirstRun(mark);
    s->SetLastRun(mark);
    ApplyRunTrackChange(*mark);
    FRanges.Permissions[AStart.FId] = mark;
  });
}

void TZEQReadDOCX::ReadBlockMarkup(const TEG_RunLevelElts& AElts) {
  if (!ReadsRanges()) return;
  if (const TEG_RangeMarkupElements* g = AElts.FEG_RangeMarkupElements.get()) {
    ReadRangeEnds(*g, FRanges.LastPara);
    QueueRangeStarts(*g);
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
      if (APara) CloseRange(it->second, *APara);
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
    FCounts.Runs(2);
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
  for (const TOpenRanges::TStart& s : pending) PlaceStart(s, APara);
}

void TZEQReadDOCX::PlaceStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara) {
  TZEQCharRuns& runs = *APara.Runs();
  TZEQCharRunLinked* mark = nullptr;
  auto startMark = [&](std::unique_ptr<TZEQMarkup> AObject, TEQCharRunLinkedType AType, TZEQFieldSelectionImpl* ASel) {
    mark = runs.AddLinked(nullptr, std::move(AObject), AType);
    ASel->SetFirstRun(mark);
    ASel->SetLastRun(mark);
    ApplyRunTrackChange(*mark);
  };
  std::unordered_map<int32_t, TZEQCharRunLinked*>* open = nullptr;
  switch (AStart.Kind) {
    case TOpenRanges::skBookmark: {
      TZEQBookmarks* marks = FDoc.Bookmarks();
      if (!marks || FRanges.Bookmarks.count(AStart.Id) || marks->Find(AStart.Name)) return;
      auto sel = std::make_unique<TZEQFieldSelectionImpl>();
      TZEQFieldSelectionImpl* s = sel.get();
      std::unique_ptr<TZEQBookmark> b = marks->Add(AStart.Name, std::move(sel));
      b->FirstCol = AStart.ColFirst;
      b->LastCol = AStart.ColLast;
      startMark(std::move(b), acrltBookmark, s);
      open = &FRanges.Bookmarks;
      break;
    }
    case TOpenRanges::skComment: {
      auto text = FRanges.Texts.find(AStart.Id);
      if (text == FRanges.Texts.end() || FRanges.Comments.count(AStart.Id) || !FDoc.Comments()) return;
      auto sel = std::make_unique<TZEQFieldSelectionImpl>();
      TZEQFieldSelectionImpl* s = sel.get();
      auto c = std::make_unique<TZEQComment>(std::move(sel));
      c->Author = text->second.Author;
      c->Initials = text->second.Initials;
      c->DateTime = text->second.Date;
      c->Text = text->second.Lines;
      FDoc.Comments()->Add(c.get());
      startMark(std::move(c), acrltComment, s);
      open = &FRanges.Comments;
      break;
    }
    case TOpenRanges::skMoveFrom:
    case TOpenRanges::skMoveTo: {
      if (FRanges.Moves.count(AStart.Id)) return;
      mark = runs.AddLinked(nullptr, &APara);
      auto rev = std::make_unique<TZEQRevisionData>();
      rev->RevType = AStart.Kind == TOpenRanges::skMoveFrom ? artMoveFrom : artMoveTo;
      rev->Id = AStart.Id;
      rev->Author = AStart.Author;
      rev->Name = AStart.Name;
      rev->Date = AStart.Date;
      mark->AddRevision(std::move(rev));
      open = &FRanges.Moves;
      break;
    }
  }
  if (AStart.Ended)
    CloseRange(mark, APara);
  else
    (*open)[AStart.Id] = mark;
}

void TZEQReadDOCX::EndOpenRanges() {
  // A range never ended runs to the end of the document; a start still
  // waiting gets an empty range there.
  TZEQLogPara* last = FDoc.Paras()->Last();
  if (last) PlacePendingStarts(*last);
  FRanges.Pending.clear();
  FRanges.PendingIds.clear();
  FRanges.LastPara = nullptr;
  auto close = [last](auto& AMap) {
    for (auto& [id, start] : AMap)
      if (last) CloseRange(start, *last);
    AMap.clear();
  };
  close(FRanges.Bookmarks);
  close(FRanges.Comments);
  close(FRanges.Permissions);
  close(FRanges.Moves);
  FRanges.Texts.clear();
}

void TZEQReadDOCX::ReadCommentsPart() {
  std::unique_ptr<TDocxDocument> part = FManager->ReadComments();
  const TCT_Comments* comments = part ? part->Comments() : nullptr;
  if (!comments) return;
  FRanges.Active = false;
  // Each comment is a flow of its own: a field left open in it ends with it.
  struct TRestore {
    TZEQReadDOCX& R;
    TFieldState Fields;
    ~TRestore() {
      R.FFields = std::move(Fields);
      R.FRanges.Active = true;
    }
  } restore{*this, std::move(FFields)};
  for (int i = 0; i < comments->Count(); ++i) {
    FFields = {};
    const TCT_Comment* c = comments->GetItems(i);
    if (FRanges.Texts.count(c->FId)) continue;
    TOpenRanges::TCommentText& text = FRanges.Texts[c->FId];
    text.Author = c->FAuthor;
    text.Initials = c->FInitials;
    text.Date = c->FDate;
    // The comment's paragraphs in a flow of their own, one line each.
    TZEQLogDocEditors* boxes = FDoc.TextBoxes();
    const int32_t boxCount = boxes ? boxes->Count() : 0;
    TZEQLogParas paras(nullptr, FDoc.ParaManager());
    if (c->FBody) ReadBlocks(c->FBody->FBlockContents.get(), paras);
    paras.GetStrings(text.Lines);
    // Text boxes anchored in those paragraphs go with them, before them.
    while (boxes && boxes->Count() > boxCount) boxes->Delete(boxes->GetItems(boxes->Count() - 1));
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
    const std::u16string edit = prot->Attributes().FindValue(u"w:edit");
    p.Editing = edit == u"readOnly"         ? adpeReadOnly
                : edit == u"comments"       ? adpeComments
                : edit == u"forms"          ? adpeForms
                : edit == u"trackedChanges" ? adpeTrackChanges
                                            : adpeNone;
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
