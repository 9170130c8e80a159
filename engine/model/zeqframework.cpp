/*
 * Keeps the process-wide object factory and the parts of a bitmap that need no platform code. File
 * reading and writing go through the bitmap's virtual stream methods, which the concrete class
 * supplies.
 */
#include "model/zeqframework.h"

#include <cmath>

#include "base/zeqcore.h"
#include "base/zeqreplacingfile.h"
#include "base/zeqstream.h"
#include "model/zeqvcl.h"

namespace {
TZEQObjectFactory& InstalledFactory() {
  static TZEQObjectFactory factory;
  return factory;
}
}  // namespace

void ZEQSetObjectFactory(TZEQObjectFactory AFactory) { InstalledFactory() = std::move(AFactory); }

std::unique_ptr<TZEQPlatformObject> ZEQCreateObject(std::string_view AClassName) {
  const TZEQObjectFactory& factory = InstalledFactory();
  return factory ? factory(AClassName) : ZEQVclCreateObject(AClassName);
}

bool TZEQBitmap::LoadFromFile(const std::filesystem::path& AFileName) {
  std::unique_ptr<TZEQFileStream> stream;
  try {
    stream = std::make_unique<TZEQFileStream>(AFileName);
  } catch (const zeq::Exception&) {
    SetPixSize(0, 0);
    return false;
  }
  return LoadFromStream(*stream, aptUnknown);
}

void TZEQBitmap::SaveToFile(const std::filesystem::path& AFileName) const {
  TZEQMemoryStream data;
  // Encoding to memory comes first, so a failure there leaves the target file untouched.
  SaveToStream(data, aptUnknown);
  try {
    zeq::ReplaceFile(AFileName, data.Bytes());
  } catch (const zeq::EStorageError&) {
    throw zeq::Exception("Can not create file");
  }
}

void TZEQBitmap::Scale(double AFactor) {
  if (FWidth == 0 || FHeight == 0) {
    FWidth = 72;
    FHeight = 72;
  }
  // The width is scaled first because the height is derived from it: 100 x 50 pixels at width 72
  // and factor 2 give 144 x 72.
  FWidth = FWidth * AFactor;
  // An empty bitmap has no aspect ratio: keep the display one.
  if (PixWidth() > 0)
    FHeight = double(PixHeight()) / double(PixWidth()) * FWidth;
  else
    FHeight = FHeight * AFactor;
}
