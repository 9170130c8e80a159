// Fuzz target: a w:drawing with its DrawingML (anchors, inline objects,
// pictures, fills, lines, effects, geometry, 3-D); the guides of each
// picture's custom geometry are then evaluated and its path points resolved.
// XML the reader rejects raises the engine's exception; nothing else may
// escape, crash, hang or leak, and the dispatcher ends at the root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../engine/schema/drawing/drawing_fixture.cpp"
#include "schema/drawing/dmlgeometry.h"

namespace {

namespace dc = qmtZEQDrawingCommon;

void Evaluate(const qmtZEQDrawing::TCT_DrwPicture& APic, qmtZEQDOCX::TQMTDocBase* AOwner) {
  if (!APic.FSpPr || !APic.FSpPr->FGeometry->FCustGeom) return;
  const dc::TCT_CustomGeometry2D& g = *APic.FSpPr->FGeometry->FCustGeom;
  dc::TGeomGuideValues v(914400, 457200, AOwner);
  v.Evaluate(g.FAvLst.get());
  v.Evaluate(g.FGdLst.get());
  if (g.FRect) (void)(v.Resolve(g.FRect->FL) + v.Resolve(g.FRect->FB));
  if (!g.FPathLst || !g.FPathLst->FPath) return;
  for (int i = 0; i < g.FPathLst->FPath->Count(); ++i) {
    const dc::TCT_Path2D* p = g.FPathLst->FPath->GetItems(i);
    if (p->FLnTo)
      for (int k = 0; k < p->FLnTo->Count(); ++k)
        if (const dc::TCT_AdjPoint2D* pt = p->FLnTo->GetItems(k)->FPt.get()) (void)(v.Resolve(pt->FX) + v.Resolve(pt->FY));
    if (p->FArcTo)
      for (int k = 0; k < p->FArcTo->Count(); ++k) (void)v.Resolve(p->FArcTo->GetItems(k)->FSwAng);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  drawingtest::TDrawingPart part;
  part.Reader()->SetMaxElementDepth(64);
  try {
    part.LoadXml(std::string(reinterpret_cast<const char*>(AData), ASize));
  } catch (const zeq::Exception&) {
  }
  if (part.Reader()->StackDepth() != 0) __builtin_trap();
  if (const TCT_WordDrawing* d = part.Drawing())
    for (const qmtZEQCommon::TQMTBase* item : d->FOrder) {
      const qmtZEQDrawing::TCT_GraphicalObject* g = nullptr;
      if (auto* a = dynamic_cast<const qmtZEQWordDrawing::TCT_Anchor*>(item)) g = a->FGraphic.get();
      if (auto* in = dynamic_cast<const qmtZEQWordDrawing::TCT_Inline*>(item)) g = in->FGraphic.get();
      if (g && g->FGraphicData && g->FGraphicData->FPics)
        for (int k = 0; k < g->FGraphicData->FPics->Count(); ++k) Evaluate(*g->FGraphicData->FPics->GetItems(k), &part);
    }
  return 0;
}
