// Text boxes of the .doc reader: the text-box story's boxes, linked to the
// main story's shape anchors, each read into a sub-document of the editor.
//
// The text-box story follows the main story, the notes, headers, comments
// and endnotes. Its PLC (PlcftxbxTxt) gives each box's characters with an
// FTXBXS whose lid is the shape identifier of the first shape of the box's
// chain: a chain of linked shapes holds one text, given once, at the first
// shape. The main story's shape anchors (PlcSpaMom) give each shape's
// position with an FSPA naming its identifier; the anchor character (8) of
// a shape whose identifier a box names places the box after the paragraph
// holding it; a shape of a group (or a drawing canvas) is anchored where
// its group is, as the drawing data (DggInfo, OfficeArt records) gives the
// groups' members. A box no anchor places goes after the body's last
// paragraph.
#include <algorithm>
#include <unordered_map>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "import/zeqreaddoc.h"
#include "model/zeqgraphics.h"
#include "model/zeqlogparas.h"

namespace {

constexpr uint32_t kFtxbxsSize = 22;
constexpr uint32_t kFspaSize = 26;

}  // namespace

void TZEQReadDOC::ReadTextBoxes() {
  if (FFIB.FibRgLw.ccpTxbx == 0 || FFIB.FibRgFcLcb.lcbPlcftxbxTxt < 4 || FTextChunks.empty()) return;
  // A table that cannot be read costs the boxes, not the body.
  if (!zeq::SpanFits(FFIB.FibRgFcLcb.fcPlcftxbxTxt, FFIB.FibRgFcLcb.lcbPlcftxbxTxt, FTbl.size())) return;
  const uint64_t start = uint64_t(FFIB.FibRgLw.ccpText) + FFIB.FibRgLw.ccpFtn + FFIB.FibRgLw.ccpHdd +
                         FFIB.FibRgLw.ccpAtn + FFIB.FibRgLw.ccpEdn;
  const uint64_t end = start + FFIB.FibRgLw.ccpTxbx;
  if (end > FTextChunks.back().CpEnd) return;
  // n + 1 positions in the story, then n FTXBXS; the last one is a spare.
  const uint32_t n = (FFIB.FibRgFcLcb.lcbPlcftxbxTxt - 4) / (4 + kFtxbxsSize);
  zeq::TZEQByteCursor cps(FTbl.substr(FFIB.FibRgFcLcb.fcPlcftxbxTxt, FFIB.FibRgFcLcb.lcbPlcftxbxTxt));
  zeq::TZEQByteCursor data(
      FTbl.substr(FFIB.FibRgFcLcb.fcPlcftxbxTxt + (uint64_t(n) + 1) * 4, uint64_t(n) * kFtxbxsSize));
  uint32_t from = cps.U32(), done = 0;
  for (uint32_t i = 0; i + 1 < n && cps.ok(); ++i) {
    const uint32_t to = cps.U32();
    zeq::TZEQByteCursor ftxbxs(data.Take(kFtxbxsSize));
    ftxbxs.Skip(8);  // cTxbx and cTxbxEdit, or the spare list's links
    const uint16_t reusable = ftxbxs.U16();
    ftxbxs.Skip(4);  // itxbxsDest
    const uint32_t lid = ftxbxs.U32();
    // Ranges in order inside the story, none over another; a spare holds no box.
    const bool fits = cps.ok() && ftxbxs.ok() && from >= done && to > from && to <= FFIB.FibRgLw.ccpTxbx;
    if (fits && !(reusable & 1)) FTextBoxes.push_back({uint32_t(start + from), uint32_t(start + to), lid});
    if (fits) done = to;
    from = to;
  }
  if (FTextBoxes.empty()) return;
  // Each shape's first anchor in the main story.
  const TZEQDocFibRgFcLcb& f = FFIB.FibRgFcLcb;
  if (f.lcbPlcSpaMom < 4 || !zeq::SpanFits(f.fcPlcSpaMom, f.lcbPlcSpaMom, FTbl.size())) return;
  const uint32_t m = (f.lcbPlcSpaMom - 4) / (4 + kFspaSize);
  zeq::TZEQByteCursor acps(FTbl.substr(f.fcPlcSpaMom, f.lcbPlcSpaMom));
  zeq::TZEQByteCursor spa(FTbl.substr(f.fcPlcSpaMom + (uint64_t(m) + 1) * 4, uint64_t(m) * kFspaSize));
  std::unordered_map<uint32_t, uint32_t> anchorOf;
  for (uint32_t i = 0; i < m; ++i) {
    const uint32_t cp = acps.U32();
    zeq::TZEQByteCursor fspa(spa.Take(kFspaSize));
    const uint32_t spid = fspa.U32();
    if (!acps.ok() || !fspa.ok()) break;
    if (cp < FFIB.FibRgLw.ccpText) anchorOf.emplace(spid, cp);
  }
  // A box whose shape lies in a group (a drawing canvas too) is anchored
  // where the group is: the drawing data gives the groups' members.
  std::unordered_map<uint32_t, uint32_t> groupOf;
  bool grouped = false;
  for (uint32_t i = 0; i < FTextBoxes.size(); ++i) {
    auto it = anchorOf.find(FTextBoxes[i].Lid);
    if (it == anchorOf.end() && !grouped) {
      ReadShapeGroups(groupOf);
      grouped = true;
    }
    if (it == anchorOf.end()) {
      auto g = groupOf.find(FTextBoxes[i].Lid);
      if (g != groupOf.end()) it = anchorOf.find(g->second);
    }
    if (it != anchorOf.end()) FAnchors.push_back({it->second, i});
  }
  // In anchor order; the boxes of one group in the story's order.
  std::stable_sort(FAnchors.begin(), FAnchors.end(),
                   [](const TShapeAnchor& A, const TShapeAnchor& B) { return A.Cp < B.Cp; });
}

namespace {

// OfficeArt records: an 8-byte header (version in the low 4 bits, 0xF a
// container; type; length), then the body.
constexpr uint16_t kDgContainer = 0xF002, kSpgrContainer = 0xF003, kSpContainer = 0xF004, kFSP = 0xF00A;
// Groups in groups deeper than this are not looked into.
constexpr int kMaxGroupDepth = 32;

struct TRecord {
  uint16_t Type = 0;
  bool Container = false;
  std::string_view Body;
};

// The next record of ACursor; false at the end or on a record cut short.
bool NextRecord(zeq::TZEQByteCursor& ACursor, TRecord& ARecord) {
  if (ACursor.Remaining() < 8) return false;
  const uint16_t verInstance = ACursor.U16();
  ARecord.Type = ACursor.U16();
  const uint32_t length = ACursor.U32();
  ARecord.Container = (verInstance & 0xF) == 0xF;
  ARecord.Body = ACursor.Take(length);
  return ACursor.ok();
}

// The shape identifier of a shape container (its FSP's first field); 0 for none.
uint32_t ShapeId(std::string_view ABody) {
  zeq::TZEQByteCursor c(ABody);
  TRecord r;
  while (NextRecord(c, r))
    if (r.Type == kFSP) {
      zeq::TZEQByteCursor fsp(r.Body);
      const uint32_t spid = fsp.U32();
      return fsp.ok() ? spid : 0;
    }
  return 0;
}

// A group container's shapes: the first is the group's own. Below the
// drawing's top group every shape belongs to AOwner, the top-level group
// that holds it (the group itself when AOwner is 0).
void WalkGroup(std::string_view ABody, int ADepth, uint32_t AOwner, std::unordered_map<uint32_t, uint32_t>& AGroupOf) {
  zeq::TZEQByteCursor c(ABody);
  TRecord r;
  bool first = true;
  while (NextRecord(c, r)) {
    if (r.Type == kSpContainer) {
      const uint32_t spid = ShapeId(r.Body);
      if (ADepth > 0 && first && AOwner == 0)
        AOwner = spid;
      else if (ADepth > 0 && spid != 0)
        AGroupOf.emplace(spid, AOwner);
      first = false;
    } else if (r.Type == kSpgrContainer && ADepth < kMaxGroupDepth) {
      WalkGroup(r.Body, ADepth + 1, ADepth == 0 ? 0 : AOwner, AGroupOf);
    }
  }
}

}  // namespace

void TZEQReadDOC::ReadShapeGroups(std::unordered_map<uint32_t, uint32_t>& AGroupOf) const {
  const TZEQDocFibRgFcLcb& f = FFIB.FibRgFcLcb;
  if (f.lcbDggInfo < 8 || !zeq::SpanFits(f.fcDggInfo, f.lcbDggInfo, FTbl.size())) return;
  // The drawing group, then per drawing a byte naming its story (0 the
  // main document) and the drawing.
  zeq::TZEQByteCursor c(FTbl.substr(f.fcDggInfo, f.lcbDggInfo));
  TRecord r;
  if (!NextRecord(c, r)) return;
  while (c.Remaining() > 0) {
    const uint8_t dgglbl = c.U8();
    if (!NextRecord(c, r)) return;
    if (dgglbl != 0 || r.Type != kDgContainer) continue;
    zeq::TZEQByteCursor dg(r.Body);
    TRecord top;
    while (NextRecord(dg, top))
      if (top.Type == kSpgrContainer) WalkGroup(top.Body, 0, 0, AGroupOf);
  }
}

void TZEQReadDOC::PlaceTextBox(uint32_t ABox, TZEQLogPara& APara) {
  TReadCounts::Graphic();
  auto g = std::make_unique<TZEQGraphicRectangle>();
  TZEQGrTextBox* box = g->AddTextBox();
  APara.Runs()->AddGraphic(std::move(g));
  FTextBoxes[ABox].Doc = FDoc.AddTextBox(&APara, box);
}

void TZEQReadDOC::ReadTextBoxTexts() {
  // The boxes no anchor placed (past the cap on sub-documents too) share one
  // sub-document after the body's last paragraph: their texts one after the
  // other give what a box each would. One is made for it when the body ends
  // in a table or holds nothing.
  TZEQLogDocEditor* rest = nullptr;
  for (TTextBox& box : FTextBoxes) {
    if (box.Doc || box.Dropped) continue;
    if (!rest) {
      TZEQLogParas& body = *FDoc.Paras();
      TZEQLogPara* last = body.Count() > 0 && body.GetItems(body.Count() - 1)->Type_() == alptPara
                              ? body.GetParas(body.Count() - 1)
                              : nullptr;
      if (!last) {
        FCounts.Paragraph();
        last = body._Add();
        last->Runs()->Add();
      }
      FCounts.Runs();
      PlaceTextBox(uint32_t(&box - FTextBoxes.data()), *last);
      rest = box.Doc;
    }
    box.Doc = rest;
  }
  // The boxes' texts in the story's order, each range once. A range ends
  // in the 13 that parts it from the next: after its own last paragraph
  // mark (as LibreOffice writes it), or as that mark, when the text without
  // it still makes the last paragraph. An empty box gives an empty line.
  for (const TTextBox& box : FTextBoxes) {
    if (!box.Doc) continue;
    TZEQLogParas& paras = *box.Doc->Paras();
    const int32_t before = paras.Count();
    ReadStory(box.CpStart, box.CpEnd - 1, paras, false);
    if (paras.Count() == before) {
      FCounts.Paragraph();
      paras.AppendPara();
    }
  }
}
