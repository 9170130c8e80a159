// Bitmap codecs, the object factory and the paper-size service.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

#include "model/zeqframework.h"
#include "model/zeqplatform.h"
#include "base/zeqstream.h"
#include "model/zeqvcl.h"
#include "picture_fixtures.h"

using namespace picture_test;

namespace {

// Runs small images through the bitmap codecs and checks the pixels, then covers the object
// factory, metafiles and the paper-size lookup. Decode hands back the bitmap even when loading
// failed, so tests can check that it is empty. Headers and chunks are built by hand where a case
// needs sizes or palettes that an encoder would not write. The pixel cap, the object factory and
// the paper-size service are shared by the whole program, so tests that replace one put it back.
std::unique_ptr<TZEQBitmapVcl> Decode(const std::string& AData, TZEQPictureType AType, bool* AOk = nullptr) {
  auto bmp = std::make_unique<TZEQBitmapVcl>();
  TZEQMemoryStream in(AData);
  bool ok = bmp->LoadFromStream(in, AType);
  if (AOk) *AOk = ok;
  return bmp;
}

// Writes the pixels through the scanline pointers, so a test starts from a bitmap that no decoder
// has touched. Pixel x, y comes from index y * 2 + x.
std::unique_ptr<TZEQBitmapVcl> Canvas(const std::vector<uint32_t>& APixels) {
  auto bmp = std::make_unique<TZEQBitmapVcl>();
  EXPECT_TRUE(bmp->SetPixSize(2, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) bmp->GetScanline(y)[x] = APixels[size_t(y * 2 + x)];
  return bmp;
}

// Builds a PNG chunk: the length of the data alone, high byte first, then type, data and a CRC
// over type and data. With 13 bytes of data the length is 00 00 00 0D. The CRC is correct, so a
// decoder cannot refuse the chunk for that.
std::string Chunk(const char* AType, const std::string& AData) {
  std::string c;
  for (int i = 3; i >= 0; --i) c.push_back(char((AData.size() >> (8 * i)) & 0xFF));
  std::string body = std::string(AType, 4) + AData;
  c += body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  for (int i = 3; i >= 0; --i) c.push_back(char((crc >> (8 * i)) & 0xFF));
  return c;
}

// The palette (4 bytes per colour used) follows the header.
std::string BmpHeader(int32_t AWidth, int32_t AHeight, uint16_t ABpp, uint32_t ACompression, uint32_t AColorsUsed) {
  std::string s = "BM";
  PutLE(s, 0, 4);
  PutLE(s, 0, 4);
  // The pixels start after 14 + 40 header bytes and the palette: 62 for two colours. A count above
  // 256 is left out, since 4 times 0x80000000 would wrap to 0.
  PutLE(s, AColorsUsed <= 256 ? 54 + 4 * AColorsUsed : 54, 4);
  PutLE(s, 40, 4);
  // Negative sizes go in as two's complement, so -2 becomes FE FF FF FF.
  PutLE(s, uint32_t(AWidth), 4);
  PutLE(s, uint32_t(AHeight), 4);
  PutLE(s, 1, 2);
  PutLE(s, ABpp, 2);
  PutLE(s, ACompression, 4);
  PutLE(s, 0, 4);
  PutLE(s, 0, 4);
  PutLE(s, 0, 4);
  PutLE(s, AColorsUsed, 4);
  PutLE(s, 0, 4);
  return s;
}

}  // namespace

TEST(Bitmap, LosslessRoundTrips) {
  struct Case {
    const char* Name;
    TZEQPictureType Type;
    std::string Data;
  } cases[] = {{"bmp", aptBMP, Bmp2x2()},
               {"bmp as unknown", aptUnknown, Bmp2x2()},
               {"png", aptPNG, Png2x2()},
               {"tiff", aptTIF, Tiff2x2(kColours)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool ok = false;
    auto bmp = Decode(c.Data, c.Type, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(bmp->PixWidth(), 2);
    ASSERT_EQ(bmp->PixHeight(), 2);
    // Compared exactly, since none of these formats loses anything.
    EXPECT_EQ(bmp->Pixels(), kColours);
  }
}

TEST(Bitmap, JpegRoundTripKeepsGreys) {
  bool ok = false;
  auto bmp = Decode(Jpeg2x2(), aptJPG, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(bmp->PixWidth(), 2);
  ASSERT_EQ(bmp->PixHeight(), 2);
  for (size_t i = 0; i < kGreys.size(); ++i) {
    // The pixels are grey, so the lowest byte stands for all three colours.
    int want = int(kGreys[i] & 0xFF), got = int(bmp->Pixels()[i] & 0xFF);
    EXPECT_NEAR(got, want, 24) << i;  // 2 x 2 block, smoothed
    // JPEG has no alpha, so the decoder must make each pixel opaque.
    EXPECT_EQ(bmp->Pixels()[i] >> 24, 0xFFu);
  }
}

TEST(Bitmap, SaveToStreamEncodesEachTypeAndReadsBack) {
  auto canvas = Canvas(kColours);
  // What is saved as unknown must also load as unknown.
  for (TZEQPictureType t : {aptBMP, aptUnknown, aptPNG}) {
    TZEQMemoryStream out;
    canvas->SaveToStream(out, t);
    bool ok = false;
    auto back = Decode(out.Bytes(), t, &ok);
    ASSERT_TRUE(ok) << t;
    EXPECT_EQ(back->Pixels(), kColours) << t;
  }
  TZEQMemoryStream jpeg, gif;
  canvas->SaveToStream(jpeg, aptJPG);
  EXPECT_EQ(jpeg.Bytes().substr(0, 2), "\xFF\xD8");
  // There is no GIF output: the stream stays empty and nothing is thrown.
  canvas->SaveToStream(gif, aptGIF);
  EXPECT_TRUE(gif.Bytes().empty());
}

TEST(Bitmap, AlphaSurvivesBmpAndPng) {
  // Mixes clear, partly clear and opaque pixels, so a codec that makes everything opaque is
  // caught. The all-zero pixel has to come back with alpha 0.
  const std::vector<uint32_t> translucent = {0x80FF0000, 0x00000000, 0xFF0000FF, 0x10FFFFFF};
  auto canvas = Canvas(translucent);
  for (TZEQPictureType t : {aptBMP, aptPNG}) {
    TZEQMemoryStream out;
    canvas->SaveToStream(out, t);
    EXPECT_EQ(Decode(out.Bytes(), t)->Pixels(), translucent) << t;
  }
}

TEST(Bitmap, BadDataGivesEmptyBitmap) {
  const std::string bmp = Bmp2x2(), png = Png2x2(), jpeg = Jpeg2x2(), tiff = Tiff2x2(kColours);
  std::string palette8 = BmpHeader(2, 2, 8, 0, 0x80000000u);  // palette far past the end
  std::string rle = BmpHeader(4, 2, 8, 1, 2);
  rle += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  rle += std::string("\x02\x01\x00\x00\x02\x01", 6);  // runs, but no end of bitmap
  // States 65535 x 65535 pixels, over four thousand million, with a valid CRC, so it is the size
  // that has to be refused.
  std::string hugePng = "\x89PNG\r\n\x1A\n" + Chunk("IHDR", std::string("\x00\x00\xFF\xFF\x00\x00\xFF\xFF\x08\x06\0\0\0", 13));
  // A frame header stating 65520 x 65520 pixels. The length is passed because the bytes contain
  // zeros.
  std::string hugeJpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xF0\xFF\xF0\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 23);
  // Some rows aim at the arithmetic: the product of two sizes of 0x7FFFFFFF does not fit 32 bits,
  // and the lowest 32-bit height has no positive counterpart. The last TIFF row keeps 8 of the 12
  // bytes its strip states.
  struct Case {
    const char* Name;
    TZEQPictureType Type;
    std::string Data;
  } cases[] = {
      {"empty", aptBMP, ""},
      {"bmp cut", aptBMP, bmp.substr(0, bmp.size() - 3)},
      {"bmp header only", aptBMP, bmp.substr(0, 30)},
      {"bmp w*h overflow", aptBMP, BmpHeader(0x7FFFFFFF, 0x7FFFFFFF, 24, 0, 0) + std::string(16, '\0')},
      {"bmp negative width", aptBMP, BmpHeader(-2, 2, 24, 0, 0) + std::string(16, '\0')},
      {"bmp min height", aptBMP, BmpHeader(2, int32_t(0x80000000u), 24, 0, 0) + std::string(16, '\0')},
      {"bmp bad depth", aptBMP, BmpHeader(2, 2, 7, 0, 0) + std::string(16, '\0')},
      {"bmp rle top-down", aptBMP, BmpHeader(2, -2, 8, 1, 0) + std::string(1024 + 4, '\0')},
      {"bmp palette past end", aptBMP, palette8 + std::string(8, '\0')},
      {"bmp rle unterminated", aptBMP, rle},
      {"png cut", aptPNG, png.substr(0, png.size() / 2)},
      {"png huge", aptPNG, hugePng},
      {"png as garbage", aptPNG, std::string(64, 'x')},
      {"jpeg cut", aptJPG, jpeg.substr(0, jpeg.size() - 20)},
      {"jpeg huge", aptJPG, hugeJpeg},
      {"jpeg garbage", aptJPG, "\xFF\xD8garbage"},
      {"tiff cut", aptTIF, tiff.substr(0, 60)},
      {"tiff strip past end", aptTIF, tiff.substr(0, tiff.size() - 4)},
      {"gif", aptGIF, "GIF89a\x02\x00\x02\x00"},
      {"emf", aptEMF, std::string("\x01\x00\x00\x00", 4)},
      {"wmf", aptWMF, "\xD7\xCD\xC6\x9A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts as true, so the check below shows that loading really reported a failure.
    bool ok = true;
    auto bmp = Decode(c.Data, c.Type, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(bmp->PixWidth(), 0);
    EXPECT_EQ(bmp->PixHeight(), 0);
  }
}

TEST(Bitmap, BmpVariantsDecode) {
  // 1-bit palette, bottom-up, stride padded to four bytes.
  std::string mono = BmpHeader(3, 2, 1, 0, 2);
  // Palette entries are stored as blue, green, red, zero: index 0 is black and index 1 is white.
  mono += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  mono += std::string("\xA0\0\0\0\x40\0\0\0", 8);  // bottom row 101, top row 010
  auto bmp = Decode(mono, aptBMP);
  ASSERT_EQ(bmp->PixWidth(), 3);
  // Pixels are listed from the top row, the reverse of the file: 010 comes first, as black, white,
  // black.
  EXPECT_EQ(bmp->Pixels(), (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000,
                                                  0xFFFFFFFF}));
  // RLE8 (red, blue palette): bottom row a run of two blues, end of line;
  // top row red then blue, end of bitmap.
  std::string rle = BmpHeader(2, 2, 8, 1, 2);
  // Index 0 is red and index 1 is blue, as the red byte is third in each entry.
  rle += std::string("\0\0\xFF\0\xFF\0\0\0", 8);
  rle += std::string("\x02\x01\x00\x00\x01\x00\x01\x01\x00\x01", 10);
  bmp = Decode(rle, aptBMP);
  ASSERT_EQ(bmp->PixWidth(), 2);
  EXPECT_EQ(bmp->Pixels(), (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}));
  // RLE4 absolute run of three over a four-pixel row, then end of bitmap.
  std::string rle4 = BmpHeader(4, 1, 4, 2, 2);
  rle4 += std::string("\0\0\xFF\0\xFF\0\0\0", 8);
  // 00 03 starts three literal pixels, and their half bytes 1, 0, 1 give blue, red, blue. The
  // fourth pixel is never written and comes out as index 0, red.
  rle4 += std::string("\x00\x03\x10\x10\x00\x01", 6);
  bmp = Decode(rle4, aptBMP);
  ASSERT_EQ(bmp->PixWidth(), 4);
  EXPECT_EQ(bmp->Pixels(), (std::vector<uint32_t>{0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000}));
  // 16 bits, 5-5-5.
  std::string rgb16 = BmpHeader(1, 1, 16, 0, 0);
  // The two zero bytes pad the row to four.
  rgb16 += std::string("\x1F\x7C\0\0", 4);  // all five-bit channels at maximum: 0x7C1F = red + blue
  bmp = Decode(rgb16, aptBMP);
  ASSERT_EQ(bmp->PixWidth(), 1);
  EXPECT_EQ(bmp->Pixels()[0], 0xFFFF00FFu);
}

TEST(Bitmap, PixelCapAppliesToCanvasAndDecoders) {
  // The cap outlives this test, so it is kept here and restored before the checks that need a
  // normal one.
  const uint32_t saved = TZEQBitmapVcl::MaxPixels();
  // One less than the four pixels of a 2 x 2 image.
  TZEQBitmapVcl::SetMaxPixels(3);
  TZEQBitmapVcl bmp;
  EXPECT_FALSE(bmp.SetPixSize(2, 2));
  EXPECT_EQ(bmp.PixWidth(), 0);
  EXPECT_FALSE(Decode(Png2x2(), aptPNG)->PixWidth());
  TZEQBitmapVcl::SetMaxPixels(saved);
  // A negative size is refused whatever the cap.
  EXPECT_FALSE(bmp.SetPixSize(-1, 5));
  EXPECT_TRUE(bmp.SetPixSize(3, 1));
  // The bitmap has one row, so row 1 is outside it and gives null.
  EXPECT_EQ(bmp.GetScanline(1), nullptr);
  EXPECT_NE(bmp.GetScanline(0), nullptr);
}

TEST(Bitmap, AssignCreateSameAndScale) {
  auto canvas = Canvas(kColours);
  // The display size is separate from the 2 x 2 pixels; the copy must carry both.
  canvas->SetWidth(10);
  canvas->SetHeight(20);
  std::unique_ptr<TZEQBitmap> copy = canvas->CreateSame();
  EXPECT_EQ(static_cast<TZEQBitmapVcl&>(*copy).Pixels(), kColours);
  EXPECT_EQ(copy->Width(), 10);
  EXPECT_EQ(copy->Height(), 20);
  TZEQBitmapVcl wide;
  wide.SetPixSize(4, 2);
  wide.Scale(2);  // no display size yet: 72 x 72 first
  // The longer side is 72 times 2, and the height follows the 2:1 shape of the pixels.
  EXPECT_DOUBLE_EQ(wide.Width(), 144);
  EXPECT_DOUBLE_EQ(wide.Height(), 72);
  EXPECT_FALSE(wide.BeginScanlines());
  EXPECT_EQ(wide.GetScanlineOffs(), 0);
}

TEST(Bitmap, ProbeReadsHeaderSizes) {
  struct Case {
    TZEQPictureType Type;
    std::string Data;
    int32_t W, H;
  } cases[] = {{aptBMP, Bmp2x2(), 2, 2},   {aptPNG, Png2x2(), 2, 2}, {aptJPG, Jpeg2x2(), 2, 2},
               {aptTIF, Tiff2x2(kColours), 2, 2}, {aptGIF, "GIF89a\x02\x00\x02\x00", 0, 0},
               {aptPNG, "\x89PNG", 0, 0}};
  for (const Case& c : cases) {
    // Starts at -1, so a 0 shows that the probe writes the sizes even when it finds none, as for
    // the GIF and the cut PNG.
    int32_t w = -1, h = -1;
    zeq::ProbeImageSize(c.Data, c.Type, 1u << 20, w, h);
    EXPECT_EQ(w, c.W) << c.Type;
    EXPECT_EQ(h, c.H) << c.Type;
  }
}

TEST(Factory, CreatesPlatformClassesAndRejectsOthers) {
  EXPECT_NE(dynamic_cast<TZEQBitmapVcl*>(ZEQCreate<TZEQBitmap>().get()), nullptr);
  EXPECT_NE(dynamic_cast<TZEQMetafileVcl*>(ZEQCreate<TZEQMetafile>().get()), nullptr);
  EXPECT_NE(dynamic_cast<TZEQTimerVcl*>(ZEQCreate<TZEQTimer>().get()), nullptr);
  EXPECT_NE(dynamic_cast<TZEQGDIWin*>(ZEQCreate<TZEQGDI>().get()), nullptr);
  try {
    ZEQCreateObject("TZEQPrinter");
    FAIL();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Don't know how to create class TZEQPrinter");
  }
  // An installed factory that cannot make the class asked for.
  ZEQSetObjectFactory([](std::string_view) { return std::make_unique<TZEQGDIWin>(); });
  // The factory returns an object, but of another class, and that has to throw instead of giving
  // back a wrong pointer.
  EXPECT_THROW(ZEQCreate<TZEQBitmap>(), zeq::Exception);
  // Null brings back the built-in factory, which the next line relies on.
  ZEQSetObjectFactory(nullptr);
  EXPECT_NE(ZEQCreate<TZEQBitmap>(), nullptr);
}

TEST(Metafile, KeepsBytes) {
  TZEQMetafileVcl meta;
  TZEQMemoryStream in(std::string("\x01\x00\x00\x00rest", 8));
  // Loading must start from the beginning and not from here: all 8 bytes are expected, and the
  // stream is back at 0 afterwards.
  in.Seek(5);
  meta.LoadFromStream(in);
  EXPECT_EQ(meta.Data().size(), 8u);
  EXPECT_EQ(in.Position(), 0u);
}

TEST(Paper, InjectedServiceAndA4Fallback) {
  struct Case {
    const char* Name;
    bool Result;
    double W, H;
    // In points, while the service answers in millimetres: 215.9 / 25.4 * 72 = 612. A refusal or a
    // size that is not positive gives A4, 210 x 297.
    double WantW, WantH;
  } cases[] = {{"letter", true, 215.9, 279.4, 612, 792},
               {"no printer", false, 0, 0, 595.2755905511812, 841.8897637795276},
               {"zero width", true, 0, 100, 595.2755905511812, 841.8897637795276},
               {"negative", true, -5, -5, 595.2755905511812, 841.8897637795276}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The lambda refers to the row of this pass, so it must be replaced before it is called again;
    // the next pass or the code after the loop does that.
    ZEQSetPaperSizeService([&](double& W, double& H) {
      EXPECT_EQ(W, 0);
      EXPECT_EQ(H, 0);
      if (c.Result) W = c.W, H = c.H;
      return c.Result;
    });
    double w = 0, h = 0;
    ZEQDefaultPageSize(w, h);
    EXPECT_NEAR(w, c.WantW, 1e-9);
    EXPECT_NEAR(h, c.WantH, 1e-9);
  }
  // The printer object is one for the program and asks the same service.
  ZEQSetPaperSizeService([](double& W, double& H) {
    W = 100, H = 200;
    return true;
  });
  double pw = 0, ph = 0;
  EXPECT_EQ(&ZEQPrinter(), &ZEQPrinter());
  // The printer passes on the service's millimetres as they are, with no change to points.
  EXPECT_TRUE(ZEQPrinter().PaperSize(pw, ph));
  EXPECT_EQ(pw, 100);
  EXPECT_EQ(ph, 200);
  ZEQSetPaperSizeService([](double&, double&) { return false; });
  EXPECT_FALSE(ZEQPrinter().PaperSize(pw, ph));
  EXPECT_EQ(pw, 100);  // untouched
  // Null removes the test's service, so the lookup goes back to the machine's own setting.
  ZEQSetPaperSizeService(nullptr);
  double w = 0, h = 0;
  ZEQDefaultPageSize(w, h);  // whatever the machine says, a usable page
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
}

TEST(Paper, LibpaperNames) {
  double w = 0, h = 0;
  ASSERT_TRUE(ZEQPaperSizeByName("A4", w, h));
  EXPECT_NEAR(w, 210, 0.5);
  EXPECT_NEAR(h, 297, 0.5);
  ASSERT_TRUE(ZEQPaperSizeByName("letter", w, h));
  EXPECT_NEAR(w, 215.9, 0.1);
  // Marker values: a name that is not found must leave the sizes alone.
  w = h = 7;
  EXPECT_FALSE(ZEQPaperSizeByName("no such paper", w, h));
  EXPECT_FALSE(ZEQPaperSizeByName("", w, h));
  EXPECT_EQ(w, 7);
  // The system's choice comes from PAPERSIZE first.
  setenv("PAPERSIZE", "letter", 1);
  ASSERT_TRUE(ZEQLibPaperSize(w, h));
  EXPECT_NEAR(h, 279.4, 0.1);
  // Taken out again so that later lookups in this process do not see it.
  unsetenv("PAPERSIZE");
}
