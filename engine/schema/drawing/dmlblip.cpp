// a:blip beyond the generated class: freeing one image effect, so a builder
// can take it away again (the alpha and the luminance of a picture).
#include "schema/drawing/dmlcommon.gen.h"

namespace qmtZEQDrawingCommon {

namespace {

template <class T>
void FreeEffect(std::unique_ptr<T>& AField, qmtZEQCommon::TKeptVector<qmtZEQCommon::TQMTBase*>& AOrder) {
  if (!AField) return;
  for (size_t i = AOrder.size(); i-- > 0;)
    if (AOrder[i] == AField.get()) AOrder.erase(i);
  qmtZEQDOCX::FreeObject(AField);
}

}  // namespace

void TCT_Blip::Free_AlphaModFix() { FreeEffect(FAlphaModFix, FOrder); }
void TCT_Blip::Free_Lum() { FreeEffect(FLum, FOrder); }

}  // namespace qmtZEQDrawingCommon
