// Abstract platform objects the model creates through the object factory:
// bitmaps, metafiles, timers and drawing surfaces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/zeqcore.h"
#include "base/zequtils.h"

class TZEQStream;
class TZEQMemoryStream;

// Root of everything the object factory makes.
class TZEQPlatformObject {
 public:
  virtual ~TZEQPlatformObject() = default;
};

// A bitmap of 32-bit pixels 0xAARRGGBB, rows top down. Width and Height are
// the display size; the pixel size is PixWidth x PixHeight.
class TZEQBitmap : public TZEQPlatformObject {
 public:
  static constexpr std::string_view ClassName = "TZEQBitmap";

  double Width() const { return FWidth; }
  void SetWidth(double AValue) { FWidth = AValue; }
  double Height() const { return FHeight; }
  void SetHeight(double AValue) { FHeight = AValue; }
  const std::u16string& TempName() const { return FTempName; }
  void SetTempName(std::u16string AValue) { FTempName = std::move(AValue); }

  virtual const void* Handle() const = 0;
  virtual void* DC() const = 0;
  // Row ARow (0 = top); nullptr outside the bitmap.
  virtual uint32_t* GetScanline(int32_t ARow) = 0;
  virtual int32_t PixHeight() const = 0;
  virtual int32_t PixWidth() const = 0;
  // An empty (transparent black) canvas of that size. Negative sizes or a
  // pixel count over the cap give 0 x 0 and false.
  virtual bool SetPixSize(int32_t AWidth, int32_t AHeight) = 0;
  // Decodes the whole stream as a picture of AType. Data that cannot be
  // decoded (rejected, truncated, or of a type without a decoder) leaves a
  // 0 x 0 bitmap and gives false.
  virtual bool LoadFromStream(TZEQStream& AStream, TZEQPictureType AType) = 0;
  // Encodes as BMP (aptBMP, aptUnknown), JPEG or PNG at the stream's
  // position; other types write nothing.
  virtual void SaveToStream(TZEQMemoryStream& AStream, TZEQPictureType AType) const = 0;
  virtual void Assign(const TZEQBitmap& ABitmap) = 0;
  virtual std::unique_ptr<TZEQBitmap> CreateSame() const = 0;
  virtual bool BeginScanlines() = 0;
  virtual int32_t GetScanlineOffs() const = 0;
  virtual void EndScanlines() = 0;

  // Reads the file as aptUnknown (a BMP file); false when it cannot be opened
  // or decoded.
  bool LoadFromFile(const std::filesystem::path& AFileName);
  // Writes a BMP file, put in the target's place only when whole; raises
  // "Can not create file" (the target as it was) when it cannot be written.
  void SaveToFile(const std::filesystem::path& AFileName) const;
  // Display width times AFactor; height kept to the pixel aspect ratio.
  void Scale(double AFactor);

 protected:
  double FWidth = 0;
  double FHeight = 0;
  std::u16string FTempName;
};

// An enhanced or classic Windows metafile, held as its bytes (never drawn).
class TZEQMetafile : public TZEQPlatformObject {
 public:
  static constexpr std::string_view ClassName = "TZEQMetafile";
  virtual const void* Handle() const = 0;
  virtual void LoadFromStream(TZEQStream& AStream) = 0;
};

// A timer of the editing layer; this system never starts one.
class TZEQTimer : public TZEQPlatformObject {
 public:
  static constexpr std::string_view ClassName = "TZEQTimer";
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t AValue) { FInterval = AValue; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue) { FEnabled = AValue; }

 private:
  uint32_t FInterval = 1000;
  bool FEnabled = false;
};

// A drawing surface of the editing layer; nothing is painted here.
class TZEQGDI : public TZEQPlatformObject {
 public:
  static constexpr std::string_view ClassName = "TZEQGDI";
};

// The object factory: a class name in, a new platform object out. An unknown
// name raises "Don't know how to create class <name>".
using TZEQObjectFactory = std::function<std::unique_ptr<TZEQPlatformObject>(std::string_view AClassName)>;

// Installs a factory; an empty one restores the built-in factory.
void ZEQSetObjectFactory(TZEQObjectFactory AFactory);
std::unique_ptr<TZEQPlatformObject> ZEQCreateObject(std::string_view AClassName);

// A new object of the abstract class T (which names itself by ClassName).
template <class T>
std::unique_ptr<T> ZEQCreate() {
  std::unique_ptr<TZEQPlatformObject> obj = ZEQCreateObject(T::ClassName);
  if (T* typed = dynamic_cast<T*>(obj.get())) {
    obj.release();
    return std::unique_ptr<T>(typed);
  }
  throw zeq::Exception("Don't know how to create class " + std::string(T::ClassName));
}
