// w:drawing: its anchors and inlines in document order, and the attributes
// of every child tag as the document writes them.
//
// Write side: each anchor or inline in document order, its tag carrying its
// own attributes as the class writes them and then the entries read for
// that tag that the class did not write (wp14:anchorId, wp14:editId,
// declarations, a value the class leaves out), so none is lost and none is
// written twice.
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
  FOrder.push_back(r);
  FRootAttributeRanges.push_back({first, uint32_t(FRootAttributes.Count())});
  return qmtZEQDOCX::MarkRead(r, this);
}

void TCT_WordDrawing::Write(TQmtWriteXML& AWriter) {
  int anchors = 0, inlines = 0;
  std::unordered_set<std::string> written;  // the names on the tag being written
  for (size_t i = 0; i < FOrder.size(); ++i) {
    qmtZEQCommon::TQMTBase* o = FOrder[i];
    std::string_view name;
    if (FAnchors && anchors < FAnchors->Count() && o == FAnchors->GetItems(anchors))
      ++anchors, name = "wp:anchor";
    else if (FInlines && inlines < FInlines->Count() && o == FInlines->GetItems(inlines))
      ++inlines, name = "wp:inline";
    else
      continue;
    const TQmtAssigneds marks = o->Assigneds();
    if (marks.Empty()) continue;
    if (marks.Contains(xaAttributes)) o->WriteAttributes(AWriter);
    if (i < FRootAttributeRanges.size()) {
      const auto [first, end] = FRootAttributeRanges[i];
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
