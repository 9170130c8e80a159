// w:drawing: its anchors and inlines in document order, and the attributes
// of every child tag as the document writes them.
//
// Write side: each anchor or inline in document order (a built one where it
// was added), its tag carrying its own attributes as the class writes them
// and then the entries read for that tag that the class did not write
// (wp14:anchorId, wp14:editId, declarations, a value the class leaves out),
// so none is lost and none is written twice.
#include "schema/drawing/dmlworddrawing.gen.h"

#include <string>
#include <unordered_set>

#include "schema/drawing/dmlword.gen.h"

// The attributes still carry their prefixes here: the dispatcher drops them
// only after the child has been handled.
qmtZEQCommon::TQMTBase* TCT_WordDrawing::HandleElement(TQmtReadXML& AReader) {
  const uint32_t first = uint32_t(FRootAttributes.Count());
  qmtZEQDOCX::KeepAttributes(AReader.Attributes(), FRootAttributes, *this);
  qmtZEQCommon::TQMTBase* r = HandleGenerated(AReader);
  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
  // The list that took the child put it into FOrder.
  if (FOrder.empty() || FOrder.back() != r) FOrder.push_back(r);
  const uint32_t end = uint32_t(FRootAttributes.Count());
  auto keep = [&](auto& AList) {
    if (!AList || AList->Count() == 0 || r != AList->GetItems(AList->Count() - 1)) return;
    auto* item = AList->GetItems(AList->Count() - 1);
    item->FTagFirst = first;
    item->FTagEnd = end;
  };
  keep(FAnchors);
  keep(FInlines);
  return qmtZEQDOCX::MarkRead(r, this);
}

void TCT_WordDrawing::Write(TQmtWriteXML& AWriter) {
  int anchors = 0, inlines = 0;
  std::unordered_set<std::string> written;  // the names on the tag being written
  for (qmtZEQCommon::TQMTBase* o : FOrder) {
    std::string_view name;
    uint32_t first = 0, end = 0;  // its tag's attributes as read
    auto take = [&](auto& AList, int& AAt, std::string_view AName) {
      if (!AList || AAt >= AList->Count() || o != AList->GetItems(AAt)) return false;
      first = AList->GetItems(AAt)->FTagFirst;
      end = AList->GetItems(AAt)->FTagEnd;
      ++AAt;
      name = AName;
      return true;
    };
    if (!take(FAnchors, anchors, "wp:anchor") && !take(FInlines, inlines, "wp:inline")) continue;
    const TQmtAssigneds marks = o->Assigneds();
    if (marks.Empty()) continue;
    if (marks.Contains(xaAttributes)) o->WriteAttributes(AWriter);
    if (first < end) {
      written.clear();
      AWriter.PendingAttributeNames(written);
      for (uint32_t k = first; k < end && int(k) < FRootAttributes.Count(); ++k) {
        std::u16string_view item = FRootAttributes.GetItems(int(k));
        const size_t eq = item.find(u"=\"");
        if (eq == std::u16string_view::npos || eq == 0 || item.size() < eq + 3 || item.back() != u'"') continue;
        std::u16string_view attr = item.substr(0, eq);
        if (written.insert(zeq::ToUtf8(attr)).second) AWriter.AddAttribute(attr, item.substr(eq + 2, item.size() - eq - 3));
      }
    }
    if (marks.Contains(xaElements) || marks.Contains(xaContent)) {
      AWriter.BeginTag(name);
      o->Write(AWriter);
      AWriter.EndTag();
    } else {
      AWriter.SimpleTag(name);
    }
  }
}
