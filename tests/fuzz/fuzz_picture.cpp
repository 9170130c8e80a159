// The pictures store and the decoders on arbitrary bytes: the first byte picks
// how the data is added, the rest is the picture.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/zeqerrors.h"
#include "model/zeqgraphics.h"
#include "model/zeqvcl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool capped = (TZEQBitmapVcl::SetMaxPixels(1u << 22), true);
  (void)capped;
  static constexpr std::u16string_view kExts[] = {u"bmp", u"png", u"jpg", u"tif", u"gif", u"emf"};
  const uint8_t mode = data[0];
  TZEQMemoryStream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  TZEQErrorManager errors;
  TZEQPictures store;
  store.SetErrorManager(&errors);
  TZEQPicture* picture = (mode & 7) < 6 ? store.AddPicture(in, kExts[mode & 7]) : store.AddPicture(in);
  if (!picture) return 0;
  auto* bmp = dynamic_cast<TZEQPictureBMP*>(picture);
  if (!bmp) std::abort();
  const int32_t probeW = bmp->Width(), probeH = bmp->Height();
  TZEQBitmap* bitmap = bmp->Bitmap();
  const int32_t w = bitmap->PixWidth(), h = bitmap->PixHeight();
  if (w < 0 || h < 0 || (w == 0) != (h == 0)) std::abort();
  if (w == 0 && errors.WarningCount() != 1) std::abort();
  if (w > 0 && (probeW != w || probeH != h) && picture->OrigType() != aptTIF) {
    // The header sizes must be the decoded ones for the formats we read by hand.
    if (picture->OrigType() == aptBMP || picture->OrigType() == aptPNG) std::abort();
  }
  for (int32_t y = 0; y < h; y += (h > 64 ? h / 64 : 1)) bitmap->GetScanline(y)[w - 1] ^= 1;
  bitmap->Scale((mode >> 3) / 4.0);
  {
    TZEQGraphicPicture obj(picture);
    obj.Scale(1.5);
    obj.SetWidthAutoHeight(100);
  }
  if (picture->RefCount() != 0) std::abort();
  if (w > 0 && uint64_t(w) * h <= 4096) {
    TZEQMemoryStream out;
    bitmap->SaveToStream(out, (mode & 0x40) ? aptPNG : aptBMP);
    TZEQPictureBMP back(nullptr);
    back.SetOrigType((mode & 0x40) ? aptPNG : aptBMP);
    back.LoadFromStream(out);
    if (back.Bitmap()->PixWidth() != w || back.Bitmap()->PixHeight() != h) std::abort();
  }
  store.AddIfNotHas(*picture);
  store.Remove(picture);
  return 0;
}
