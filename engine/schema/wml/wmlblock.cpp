/*
 * Brings attribute values of block-level property elements into the form the element classes read,
 * and passes body content on to callbacks piece by piece. A holder's BeforeTag rewrites the
 * reader's attribute list while the child's tag is current, so it must run before the child is
 * assigned its attributes. TCT_Body gives its row and content callbacks to the tables and
 * paragraphs that open directly in it. The AfterTag methods then hand collected items to the
 * callback and free them, so a callback must not keep a pointer to an item. Without a callback the
 * items stay in the tree.
 */
#include "schema/wml/wmlblock.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qmtZEQDOCX {

namespace {

enum class TMend : uint8_t { None, Align, Indent, Width };

// Matches the local name alone, without namespace and with exact case. General names such as top
// or left therefore count as widths under every holder that calls MendBlockAttributes.
TMend MendOf(std::string_view ATag) {
  if (ATag == "jc" || ATag == "tab" || ATag == "lvlJc") return TMend::Align;
  if (ATag == "ind") return TMend::Indent;
  if (ATag == "tblW" || ATag == "tblInd" || ATag == "tblCellSpacing" || ATag == "wBefore" || ATag == "wAfter" ||
      ATag == "tcW" || ATag == "top" || ATag == "bottom" || ATag == "left" || ATag == "right" || ATag == "start" ||
      ATag == "end")
    return TMend::Width;
  return TMend::None;
}

// Prefix of an attribute name as written ("w:" or empty).
std::u16string_view PrefixOf(std::u16string_view AName) {
  // LocalName gives a tail of the same text, so the length difference is the prefix with its
  // colon: "w:start" has 7 characters, "start" 5, which leaves "w:".
  return AName.substr(0, AName.size() - LocalName(AName).size());
}

// The new name or value of one attribute; false when it stays.
bool Mend(TMend AKind, std::u16string_view AName, std::u16string_view AValue, std::u16string& ANewName,
          std::u16string& ANewValue) {
  std::u16string_view local = LocalName(AName);
  switch (AKind) {
    case TMend::Align: {
      if (local != u"val") return false;
      std::u16string_view v = zeq::TrimBlanks(AValue);
      if (v == u"start")
        ANewValue = u"left";
      else if (v == u"end")
        ANewValue = u"right";
      else
        return false;
      ANewName.assign(AName);
      return true;
    }
    // Here the attribute's name changes and its value is copied as it is: w:startChars="100"
    // becomes w:leftChars="100". The prefix is kept as written.
    case TMend::Indent: {
      std::u16string_view to;
      if (local == u"start")
        to = u"left";
      else if (local == u"end")
        to = u"right";
      else if (local == u"startChars")
        to = u"leftChars";
      else if (local == u"endChars")
        to = u"rightChars";
      else
        return false;
      ANewName.assign(PrefixOf(AName));
      ANewName += to;
      ANewValue.assign(AValue);
      return true;
    }
    case TMend::Width: {
      if (local != u"w") return false;
      std::u16string v;
      // A plain number comes back as its own trimmed text and counts as no change, so the caller
      // does not rebuild the list for it.
      if (!MendWidthValue(AValue, v) || v == zeq::TrimBlanks(AValue)) return false;
      ANewName.assign(AName);
      ANewValue = std::move(v);
      return true;
    }
    case TMend::None:
      break;
  }
  return false;
}

}  // namespace

// The first suffix that matches decides; no suffix is the tail of another, so the table's order
// does not matter. "50%" gives 50 x 50 = 2500, "12.5pt" gives 12.5 x 20 = 250 and "2.54cm" gives
// 1440. AValue is written only on success.
bool MendWidthValue(std::u16string_view AText, std::u16string& AValue) {
  std::u16string_view v = zeq::TrimBlanks(AText);
  struct TUnit {
    std::u16string_view Suffix;
    double Factor;  // to the value that is stored
  };
  static constexpr TUnit kUnits[] = {
      {u"%", 50.0},   {u"mm", 1440.0 / 25.4}, {u"cm", 1440.0 / 2.54}, {u"in", 1440.0},
      {u"pt", 20.0},  {u"pc", 240.0},         {u"pi", 240.0},
  };
  for (const TUnit& u : kUnits) {
    if (!zeq::EndsWith(v, u.Suffix)) continue;
    std::optional<double> n = zeq::ParseFloat(zeq::TrimBlanks(v.substr(0, v.size() - u.Suffix.size())));
    if (!n || !std::isfinite(*n)) return false;
    double scaled = *n * u.Factor;
    // Scaling can overflow a finite number to infinity, so the range is tested after it. The limit
    // keeps the rounded result within 32 bits.
    if (!(std::fabs(scaled) < 2147483647.0)) return false;
    AValue = zeq::FormatInt(zeq::Round(scaled));
    return true;
  }
  if (!zeq::ParseInt32(v)) return false;
  AValue.assign(v);
  return true;
}

// The first pass only looks for an attribute to change, so a tag that needs nothing keeps its list
// untouched. Running this twice does no harm: "left", "leftChars" and plain numbers are not
// changed again.
void MendBlockAttributes(TQmtReadXML& AReader) {
  TMend kind = MendOf(AReader.TagView());
  if (kind == TMend::None) return;
  TQmtXMLAttributeList& list = AReader.Attributes();
  int n = list.Count();
  std::u16string name, value;
  int first = 0;
  while (first < n && !Mend(kind, list.GetAttributes(first), list.GetValues(first), name, value)) ++first;
  if (first == n) return;
  // Rebuild the list in its order with the mended names and values.
  std::vector<std::pair<std::u16string, std::u16string>> items;
  items.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    // Attributes before first are already known to stay, so they are copied without another test.
    if (i >= first && Mend(kind, list.GetAttributes(i), list.GetValues(i), name, value))
      items.emplace_back(name, value);
    else
      items.emplace_back(list.GetAttributes(i), list.GetValues(i));
  }
  // The items are copies because Clear drops the strings they were taken from. Their order is
  // kept, as DispatchAttributes reads the list from front to back.
  list.Clear();
  for (const auto& [k, v] : items) list.Add(k, v);
}

}  // namespace qmtZEQDOCX

// The property holders whose children carry values of later editions.
void TCT_PPr::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }

// The properties base is made by the first child that is none of rPr, sectPr and
// pPrChange, so a pPr of those alone has none. An element the base does not know was
// reported by it; the base stays, empty, and the element is skipped.
qmtZEQCommon::TQMTBase* TCT_PPr::HandleElement(TQmtReadXML& AReader) {
  qmtZEQCommon::TQMTBase* r = HandleGenerated(AReader);
  if (!r && !FPPrBase) FPPrBase = std::make_unique<TCT_PPrBase>(FOwner);
  return qmtZEQDOCX::MarkRead(r, this);
}
// In this and the following holders the reader stands on the child's tag, not on the holder's own.
// For a w:start with w:w="5pt" inside w:tcMar, the child then reads "100".
void TCT_PPrBase::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_Tabs::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TblPr::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TblPrBase::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TblPrEx::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TblPrExBase::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TblCellMar::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TcMar::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TrPr::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TrPrBase::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TcPr::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }
void TCT_TcPrInner::BeforeTag(TQmtReadXML& AReader) { qmtZEQDOCX::MendBlockAttributes(AReader); }

// ---- write side ---------------------------------------------------------------------

// A paragraph is an element whatever it holds: one that holds nothing and
// bears no mark (made outside the builders, or cleared) counts 1 and is
// written as an empty w:p.
int TCT_BlockContent::CheckAssigned() {
  // A paragraph that is already marked leaves the count e as it is, so it is not counted twice. An
  // unmarked one is marked here and adds 1.
  const int e = CheckGenerated();
  if (!FP || FP->Assigned()) return e;
  qmtZEQCommon::MarkBuilt(FP.get());
  return qmtZEQCommon::SetMarks(*this, 0, e + 1);
}

// ---- row items: the builders by what they make ------------------------------------

TCT_Row* TCT_RowContent::AddTr() { return Create_Tr(); }
TCT_SdtRow* TCT_RowContent::AddSdt() { return Create_Sdt(); }
TEG_RangeMarkupElements* TCT_RowContent::AddEG_RangeMarkupElements() {
  // Range markup has no field of its own in a row item; it sits inside the item's run-level group,
  // so both levels are created.
  return Create_EG_RunLevelElts()->Create_EG_RangeMarkupElements();
}

// Each builder of the list appends a new item, so successive calls keep their order among the
// rows.
TCT_Row* TCT_RowContentQmtList::AddTr() { return Add()->AddTr(); }
TCT_SdtRow* TCT_RowContentQmtList::AddSdt() { return Add()->AddSdt(); }
TEG_RangeMarkupElements* TCT_RowContentQmtList::AddEG_RangeMarkupElements() {
  return Add()->AddEG_RangeMarkupElements();
}

TEG_RunLevelElts* TCT_Tbl::AddEG_RunLevelElts() {
  if (!FRows) FRows = std::make_unique<TCT_RowContentQmtList>(FOwner);
  return FRows->Add()->Create_EG_RunLevelElts();
}

// ---- streamed body ----------------------------------------------------------------

qmtZEQCommon::TQMTBase* TCT_Body::HandleElement(TQmtReadXML& AReader) {
  qmtZEQCommon::TQMTBase* r = HandleGenerated(AReader);
  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
  // A table or paragraph that opens here is a block item of the body.
  if (FOnRow)
    if (auto* tbl = dynamic_cast<TCT_Tbl*>(r)) tbl->FOnRow = FOnRow;
  // Only direct children of the body are reached here. Paragraphs and tables inside a cell get no
  // callback from this method and stay below their row.
  if (FOnContent)
    if (auto* p = dynamic_cast<TCT_P*>(r)) p->FOnContent = FOnContent;
  return qmtZEQDOCX::MarkRead(r, this);
}

// Freeing the items empties the list, so a later call delivers only what was read since.
void TCT_P::AfterTag() {
  if (!FOnContent || !FEG_PContents || FEG_PContents->Count() == 0) return;
  for (int i = 0; i < FEG_PContents->Count(); ++i) FOnContent(*this, *FEG_PContents->GetItems(i));
  FEG_PContents->FreeItems();
}

qmtZEQCommon::TQMTBase* TCT_Tbl::HandleElement(TQmtReadXML& AReader) {
  // Rows already handed out were seen with the table's properties and grid as they stood. A later
  // w:tblPr or w:tblGrid is therefore skipped, without being reported as unknown; the same local
  // names in another namespace go on to the normal dispatch.
  if (FRowsGone) {
    const std::string_view tag = AReader.TagView();
    if ((tag == "tblPr" || tag == "tblGrid") && qmtZEQDOCX::TagNamespace(AReader) == qmtZEQDOCX::TNs::W) return nullptr;
  }
  qmtZEQCommon::TQMTBase* r = HandleGenerated(AReader);
  if (!r) return qmtZEQDOCX::UnknownElement(FOwner, AReader);
  return qmtZEQDOCX::MarkRead(r, this);
}

void TCT_Tbl::AfterTag() {
  if (!FOnRow || !FRows || FRows->Count() == 0) return;
  for (int i = 0; i < FRows->Count(); ++i) FOnRow(*this, *FRows->GetItems(i));
  // Set once the first rows are delivered and read by HandleElement from then on.
  FRowsGone = true;
  FRows->FreeItems();
}

void TCT_Body::AfterTag() {
  if (FOnBlock) DeliverBlocks();
}

// Does nothing when no blocks are waiting, so a repeated call is harmless. With FOnRow set, a
// table arrives here without the rows it has already delivered.
void TCT_Body::DeliverBlocks() {
  if (!FOnBlock || !FBlockContents || FBlockContents->Count() == 0) return;
  for (int i = 0; i < FBlockContents->Count(); ++i) FOnBlock(*FBlockContents->GetItems(i));
  FBlockContents->FreeItems();
}
