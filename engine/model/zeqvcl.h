// Platform side of the bitmap and metafile: a pixel buffer of our own with
// BMP (by hand), JPEG (libjpeg-turbo), PNG (libpng) and TIFF (libtiff)
// decoders and BMP, JPEG and PNG encoders; the built-in object factory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/zeqframework.h"

class TZEQBitmapVcl : public TZEQBitmap {
 public:
  const void* Handle() const override { return FPixels.data(); }
  void* DC() const override { return nullptr; }
  uint32_t* GetScanline(int32_t ARow) override;
  int32_t PixHeight() const override { return FPixHeight; }
  int32_t PixWidth() const override { return FPixWidth; }
  bool SetPixSize(int32_t AWidth, int32_t AHeight) override;
  bool LoadFromStream(TZEQStream& AStream, TZEQPictureType AType) override;
  void SaveToStream(TZEQMemoryStream& AStream, TZEQPictureType AType) const override;
  void Assign(const TZEQBitmap& ABitmap) override;
  std::unique_ptr<TZEQBitmap> CreateSame() const override;
  bool BeginScanlines() override { return false; }
  int32_t GetScanlineOffs() const override { return 0; }
  void EndScanlines() override {}

  uint32_t Pixel(int32_t AX, int32_t AY) const { return FPixels[size_t(AY) * size_t(FPixWidth) + size_t(AX)]; }
  const std::vector<uint32_t>& Pixels() const { return FPixels; }

  // Cap on the pixels of one bitmap, decoded or sized; process-wide, set
  // before any document is read. Never above zeq::Limits::MaxPicturePixels.
  static uint32_t MaxPixels();
  static void SetMaxPixels(uint32_t AValue);

 private:
  void Clear();

  std::vector<uint32_t> FPixels;
  int32_t FPixWidth = 0;
  int32_t FPixHeight = 0;
};

// Keeps the metafile's bytes; Handle gives them.
class TZEQMetafileVcl : public TZEQMetafile {
 public:
  const void* Handle() const override { return FData.data(); }
  void LoadFromStream(TZEQStream& AStream) override;
  const std::string& Data() const { return FData; }

 private:
  std::string FData;
};

class TZEQTimerVcl : public TZEQTimer {};
class TZEQGDIWin : public TZEQGDI {};

// The platform printer: the default printer's paper through the paper-size
// service (zeqplatform.h); nothing is ever printed. One lives from its first
// use to the end of the program (ZEQPrinter).
class TZEQPrinterVcl {
 public:
  // The paper in millimetres; false, values untouched, when there is none.
  bool PaperSize(double& AWidthMM, double& AHeightMM) const;
};
TZEQPrinterVcl& ZEQPrinter();

// The built-in factory: TZEQBitmap, TZEQMetafile, TZEQTimer and TZEQGDI.
std::unique_ptr<TZEQPlatformObject> ZEQVclCreateObject(std::string_view AClassName);

namespace zeq {
// Decoded pixels (0xAARRGGBB, rows top down); empty on failure.
struct TDecodedImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
};

bool DecodeBmp(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage);
bool DecodePng(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage);
bool DecodeJpeg(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage);
bool DecodeTiff(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage);

// Pixel size from the header alone (PNG, JPEG, BMP, TIFF); false (0 x 0) when
// the header gives none or it is over AMaxPixels.
bool ProbeImageSize(std::string_view AData, TZEQPictureType AType, uint32_t AMaxPixels, int32_t& AWidth,
                    int32_t& AHeight);

std::string EncodeBmp(const uint32_t* APixels, int32_t AWidth, int32_t AHeight);
// Empty on failure (e.g. an empty image, which neither format can hold).
std::string EncodePng(const uint32_t* APixels, int32_t AWidth, int32_t AHeight);
std::string EncodeJpeg(const uint32_t* APixels, int32_t AWidth, int32_t AHeight);
}  // namespace zeq
