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

bool OnOff(std::u16string_view AValue, bool AEmpty) {
  if (AValue.empty()) return AEmpty;
  return AValue == u"1" || AValue == u"true" || AValue == u"on";
}

}  // namespace

void TZEQReadDOCX::ReadRangeMarkup(const TEG_RunLevelElts& AElts, TZEQLogPara& APara) {
  // Only the body's ranges are kept; those of headers, notes and comment
  // texts are not the document's.
  if (!FRanges.Active || FCurrDoc != &FDoc) return;
  TZEQCharRuns& runs = *APara.Runs();
  auto startMark = [&](std::unique_ptr<TZEQMarkup> AObject, TEQCharRunLinkedType AType,
                       TZEQFieldSelectionImpl* ASel) {
    TZEQCharRunLinked* mark = runs.AddLinked(nullptr, std::move(AObject), AType);
    ASel->SetFirstRun(mark);
    ASel->SetLastRun(mark);
    ApplyRunTrackChange(*mark);
    return mark;
  };
  // Ends first: a range that ends where another starts keeps its own text.
  if (const TEG_RangeMarkupElements* g = AElts.FEG_RangeMarkupElements.get()) {
    Each(g->FBookmarkEndQmtList.get(), [&](const TCT_MarkupRange& AEnd) {
      if (auto it = FRanges.Bookmarks.find(AEnd.FId); it != FRanges.Bookmarks.end()) {
        CloseRange(it->second, APara);
        FRanges.Bookmarks.erase(it);
      }
    });
    Each(g->FCommentRangeEndQmtList.get(), [&](const TCT_MarkupRange& AEnd) {
      if (auto it = FRanges.Comments.find(AEnd.FId); it != FRanges.Comments.end()) {
        CloseRange(it->second, APara);
        FRanges.Comments.erase(it);
      }
    });
    auto moveEnd = [&](const TCT_MarkupRange& AEnd) {
      if (auto it = FRanges.Moves.find(AEnd.FId); it != FRanges.Moves.end()) {
        CloseRange(it->second, APara);
        FRanges.Moves.erase(it);
      }
    };
    Each(g->FMoveFromRangeEndQmtList.get(), moveEnd);
    Each(g->FMoveToRangeEndQmtList.get(), moveEnd);

    Each(g->FBookmarkStartQmtList.get(), [&](const TCT_Bookmark& AStart) {
      TZEQBookmarks* marks = FDoc.Bookmarks();
      if (!marks || AStart.FName == GoBack || FRanges.Bookmarks.count(AStart.FId) || marks->Find(AStart.FName)) return;
      auto sel = std::make_unique<TZEQFieldSelectionImpl>();
      TZEQFieldSelectionImpl* s = sel.get();
      std::unique_ptr<TZEQBookmark> b = marks->Add(AStart.FName, std::move(sel));
      b->FirstCol = AStart.FColFirst;
      b->LastCol = AStart.FColLast;
      FRanges.Bookmarks[AStart.FId] = startMark(std::move(b), acrltBookmark, s);
    });
    Each(g->FCommentRangeStartQmtList.get(), [&](const TCT_MarkupRange& AStart) {
      auto text = FRanges.Texts.find(AStart.FId);
      if (text == FRanges.Texts.end() || FRanges.Comments.count(AStart.FId) || !FDoc.Comments()) return;
      auto sel = std::make_unique<TZEQFieldSelectionImpl>();
      TZEQFieldSelectionImpl* s = sel.get();
      auto c = std::make_unique<TZEQComment>(std::move(sel));
      c->Author = text->second.Author;
      c->Initials = text->second.Initials;
      c->DateTime = text->second.Date;
      c->Text = text->second.Lines;
      FDoc.Comments()->Add(c.get());
      FRanges.Comments[AStart.FId] = startMark(std::move(c), acrltComment, s);
    });
    auto moveStart = [&](const TCT_MoveBookmark& AStart, TZEQRevisionType AType) {
      if (FRanges.Moves.count(AStart.FId)) return;
      TZEQCharRunLinked* mark = runs.AddLinked(nullptr, &APara);
      auto rev = std::make_unique<TZEQRevisionData>();
      rev->RevType = AType;
      rev->Id = AStart.FId;
      rev->Author = AStart.FAuthor;
      rev->Name = AStart.FName;
      rev->Date = AStart.FDate;
      mark->AddRevision(std::move(rev));
      FRanges.Moves[AStart.FId] = mark;
    };
    Each(g->FMoveFromRangeStartQmtList.get(), [&](const TCT_MoveBookmark& A) { moveStart(A, artMoveFrom); });
    Each(g->FMoveToRangeStartQmtList.get(), [&](const TCT_MoveBookmark& A) { moveStart(A, artMoveTo); });
  }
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
    auto sel = std::make_unique<TZEQFieldSelectionImpl>();
    TZEQFieldSelectionImpl* s = sel.get();
    std::unique_ptr<TZEQPermission> p = perms->Add(AStart.FId, std::move(sel));
    p->EditBy = AStart.FEd;
    if (AStart.FEdGrp <= stegCurrent) p->EditGroup = TZEQPermEditGrp(AStart.FEdGrp);
    FRanges.Permissions[AStart.FId] = startMark(std::move(p), acrltPermission, s);
  });
}

void TZEQReadDOCX::EndOpenRanges() {
  // A range never ended runs to the end of the document.
  TZEQLogPara* last = FDoc.Paras()->Last();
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
  for (int i = 0; i < comments->Count(); ++i) {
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
  FRanges.Active = true;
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
