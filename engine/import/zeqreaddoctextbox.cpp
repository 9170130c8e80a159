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
// holding it. A box no anchor places goes after the body's last paragraph.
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
  if (!zeq::SpanFits(FFIB.FibRgFcLcb.fcPlcftxbxTxt, FFIB.FibRgFcLcb.lcbPlcftxbxTxt, FStreams.Tbl.size())) return;
  const uint64_t start = uint64_t(FFIB.FibRgLw.ccpText) + FFIB.FibRgLw.ccpFtn + FFIB.FibRgLw.ccpHdd + FFIB.FibRgLw.ccpAtn + FFIB.FibRgLw.ccpEdn;
  const uint64_t end = start + FFIB.FibRgLw.ccpTxbx;
  if (end > FTextChunks.back().CpEnd) return;
  // n + 1 positions in the story, then n FTXBXS; the last one is a spare.
  const uint32_t n = (FFIB.FibRgFcLcb.lcbPlcftxbxTxt - 4) / (4 + kFtxbxsSize);
  zeq::TZEQByteCursor cps(FStreams.Tbl.substr(FFIB.FibRgFcLcb.fcPlcftxbxTxt, FFIB.FibRgFcLcb.lcbPlcftxbxTxt));
  zeq::TZEQByteCursor data(FStreams.Tbl.substr(FFIB.FibRgFcLcb.fcPlcftxbxTxt + (uint64_t(n) + 1) * 4, uint64_t(n) * kFtxbxsSize));
  uint32_t from = cps.U32(), done = 0;
  for (uint32_t i = 0; i + 1 < n && cps.ok(); ++i) {
    const uint32_t to = cps.U32();
    zeq::TZEQByteCursor f(data.Take(kFtxbxsSize));
    f.Skip(8);  // cTxbx and cTxbxEdit, or the spare list's links
    const uint16_t reusable = f.U16();
    f.Skip(4);  // itxbxsDest
    const uint32_t lid = f.U32();
    // Ranges in order inside the story, none over another; a spare holds no box.
    const bool fits = cps.ok() && f.ok() && from >= done && to > from && to <= FFIB.FibRgLw.ccpTxbx;
    if (fits && !(reusable & 1)) FTextBoxes.push_back({uint32_t(start + from), uint32_t(start + to), lid});
    if (fits) done = to;
    from = to;
  }
  if (FTextBoxes.empty()) return;
  // Each box at the first anchor of its shape.
  std::unordered_map<uint32_t, uint32_t> byLid;
  for (uint32_t i = 0; i < FTextBoxes.size(); ++i) byLid.emplace(FTextBoxes[i].Lid, i);
  if (FFIB.FibRgFcLcb.lcbPlcSpaMom < 4 || !zeq::SpanFits(FFIB.FibRgFcLcb.fcPlcSpaMom, FFIB.FibRgFcLcb.lcbPlcSpaMom, FStreams.Tbl.size())) return;
  const uint32_t m = (FFIB.FibRgFcLcb.lcbPlcSpaMom - 4) / (4 + kFspaSize);
  zeq::TZEQByteCursor acps(FStreams.Tbl.substr(FFIB.FibRgFcLcb.fcPlcSpaMom, FFIB.FibRgFcLcb.lcbPlcSpaMom));
  zeq::TZEQByteCursor spa(FStreams.Tbl.substr(FFIB.FibRgFcLcb.fcPlcSpaMom + (uint64_t(m) + 1) * 4, uint64_t(m) * kFspaSize));
  for (uint32_t i = 0; i < m; ++i) {
    const uint32_t cp = acps.U32();
    zeq::TZEQByteCursor f(spa.Take(kFspaSize));
    const uint32_t spid = f.U32();
    if (!acps.ok() || !f.ok()) break;
    auto it = byLid.find(spid);
    if (cp >= FFIB.FibRgLw.ccpText || it == byLid.end()) continue;
    FAnchors.push_back({cp, it->second});
    byLid.erase(it);
  }
  std::stable_sort(FAnchors.begin(), FAnchors.end(),
                   [](const TShapeAnchor& A, const TShapeAnchor& B) { return A.Cp < B.Cp; });
}

void TZEQReadDOC::PlaceTextBox(uint32_t ABox, TZEQLogPara& APara) {
  auto g = std::make_unique<TZEQGraphicRectangle>();
  TZEQGrTextBox* box = g->AddTextBox();
  APara.Runs()->AddGraphic(std::move(g));
  FTextBoxes[ABox].Doc = FDoc.AddTextBox(&APara, box);
}

void TZEQReadDOC::ReadTextBoxTexts() {
  TZEQLogParas& body = *FDoc.Paras();
  for (uint32_t i = 0; i < FTextBoxes.size(); ++i) {
    if (FTextBoxes[i].Doc || FTextBoxes[i].Dropped) continue;
    // Never lost: after the body's last paragraph, one made for it when the
    // body ends in a table or holds nothing.
    TZEQLogPara* last = body.Count() > 0 && body.GetItems(body.Count() - 1)->Type_() == alptPara
                            ? body.GetParas(body.Count() - 1)
                            : nullptr;
    if (!last) {
      FCounts.Paragraph();
      last = body._Add();
      last->Runs()->Add();
    }
    FCounts.Runs();
    PlaceTextBox(i, *last);
  }
  // The boxes' texts in the story's order, each range once. A range ends
  // in the 13 that parts it from the next: after its own last paragraph
  // mark (as LibreOffice writes it), or as that mark, when the text without
  // it still makes the last paragraph.
  for (const TTextBox& box : FTextBoxes) {
    if (!box.Doc) continue;
    ReadStory(box.CpStart, box.CpEnd - 1, *box.Doc->Paras(), false);
    if (box.Doc->Paras()->Count() == 0) box.Doc->Paras()->AppendPara();
  }
}
