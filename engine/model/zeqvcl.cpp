#include "model/zeqvcl.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "model/zeqplatform.h"

// The libpng and libjpeg parts below are C-style: between setjmp and the
// longjmp of an error handler there is no C++ object with a destructor, and
// every buffer is a malloc'd pointer freed on both paths.

namespace {

uint32_t gMaxPixels = 64u << 20;

// ---- PNG ------------------------------------------------------------------------

struct TPngSource {
  const unsigned char* Data;
  size_t Size;
  size_t Pos;
};

void PngError(png_structp APng, png_const_charp) { png_longjmp(APng, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp APng, png_bytep AOut, png_size_t ACount) {
  TPngSource* src = static_cast<TPngSource*>(png_get_io_ptr(APng));
  if (ACount > src->Size - src->Pos) png_error(APng, "truncated");
  memcpy(AOut, src->Data + src->Pos, ACount);
  src->Pos += ACount;
}

// Decodes to RGBA bytes in *AOut (malloc'd); 1 on success.
int PngDecodeC(const unsigned char* AData, size_t ASize, uint32_t AMaxPixels, unsigned char** AOut, uint32_t* AWidth,
               uint32_t* AHeight) {
  TPngSource src = {AData, ASize, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, PngError, PngWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, NULL, NULL);
    return 0;
  }
  unsigned char* volatile pixels = NULL;
  png_bytep* volatile rows = NULL;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, NULL);
    free(rows);
    free(pixels);
    return 0;
  }
  png_set_read_fn(png, &src, PngRead);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, NULL, NULL);
  if (w == 0 || h == 0 || (uint64_t)w * h > AMaxPixels) png_error(png, "size");
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)w * 4) png_error(png, "row size");
  pixels = (unsigned char*)malloc((size_t)w * h * 4);
  rows = (png_bytep*)malloc(sizeof(png_bytep) * h);
  if (!pixels || !rows) png_error(png, "memory");
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + (size_t)y * w * 4;
  png_read_image(png, rows);
  png_destroy_read_struct(&png, &info, NULL);
  free(rows);
  *AOut = pixels;
  *AWidth = w;
  *AHeight = h;
  return 1;
}

struct TPngSink {
  unsigned char* Data;
  size_t Size;
  size_t Capacity;
};

void PngWrite(png_structp APng, png_bytep AIn, png_size_t ACount) {
  TPngSink* sink = static_cast<TPngSink*>(png_get_io_ptr(APng));
  if (ACount > sink->Capacity - sink->Size) {
    size_t cap = sink->Capacity ? sink->Capacity : 4096;
    while (ACount > cap - sink->Size) cap *= 2;
    unsigned char* grown = (unsigned char*)realloc(sink->Data, cap);
    if (!grown) png_error(APng, "memory");
    sink->Data = grown;
    sink->Capacity = cap;
  }
  memcpy(sink->Data + sink->Size, AIn, ACount);
  sink->Size += ACount;
}

void PngFlush(png_structp) {}

// Encodes RGBA rows; the output is malloc'd in *ASink.
int PngEncodeC(const unsigned char* ARgba, uint32_t AWidth, uint32_t AHeight, TPngSink* ASink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, PngError, PngWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, NULL);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, ASink, PngWrite, PngFlush);
  png_set_IHDR(png, info, AWidth, AHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < AHeight; ++y) png_write_row(png, (png_const_bytep)(ARgba + (size_t)y * AWidth * 4));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return 1;
}

// ---- JPEG -----------------------------------------------------------------------

struct TJpegError {
  struct jpeg_error_mgr Pub;
  jmp_buf Jump;
  int Truncated;
};

void JpegErrorExit(j_common_ptr AInfo) { longjmp(((TJpegError*)AInfo->err)->Jump, 1); }
void JpegOutputMessage(j_common_ptr) {}
void JpegEmitMessage(j_common_ptr AInfo, int ALevel) {
  // A cut file is padded with a fake EOI by the library; we reject it.
  if (ALevel < 0 && AInfo->err->msg_code == JWRN_JPEG_EOF) ((TJpegError*)AInfo->err)->Truncated = 1;
}

// Progressive files can carry any number of scans; a hostile one makes the
// decoder loop for ever on tiny input.
void JpegProgress(j_common_ptr AInfo) {
  if (AInfo->is_decompressor && ((j_decompress_ptr)AInfo)->input_scan_number > 1000) {
    AInfo->err->msg_code = JERR_NOTIMPL;
    AInfo->err->error_exit(AInfo);
  }
}

// Decodes to RGBA bytes in *AOut (malloc'd); 1 on success.
int JpegDecodeC(const unsigned char* AData, size_t ASize, uint32_t AMaxPixels, unsigned char** AOut, uint32_t* AWidth,
                uint32_t* AHeight) {
  struct jpeg_decompress_struct cinfo;
  TJpegError jerr;
  struct jpeg_progress_mgr progress;
  unsigned char* volatile pixels = NULL;
  unsigned char* volatile row = NULL;
  memset(&cinfo, 0, sizeof(cinfo));
  memset(&progress, 0, sizeof(progress));
  cinfo.err = jpeg_std_error(&jerr.Pub);
  jerr.Pub.error_exit = JpegErrorExit;
  jerr.Pub.output_message = JpegOutputMessage;
  jerr.Pub.emit_message = JpegEmitMessage;
  jerr.Truncated = 0;
  if (setjmp(jerr.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    free(row);
    free(pixels);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = JpegProgress;
  cinfo.progress = &progress;
  cinfo.mem->max_memory_to_use = 768L << 20;
  if (ASize > 0xFFFFFFFFu) ERREXIT(&cinfo, JERR_INPUT_EOF);
  jpeg_mem_src(&cinfo, AData, (unsigned long)ASize);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
      (uint64_t)cinfo.image_width * cinfo.image_height > AMaxPixels)
    ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  int cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  uint32_t w = cinfo.output_width, h = cinfo.output_height;
  int comps = cinfo.output_components;
  if ((uint64_t)w * h > AMaxPixels || (cmyk ? comps != 4 : comps != 3)) ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  pixels = (unsigned char*)malloc((size_t)w * h * 4);
  row = (unsigned char*)malloc((size_t)w * comps);
  if (!pixels || !row) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
  int inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < h) {
    uint32_t y = cinfo.output_scanline;
    JSAMPROW rowp = row;
    if (jpeg_read_scanlines(&cinfo, &rowp, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EOF);
    unsigned char* out = pixels + (size_t)y * w * 4;
    for (uint32_t x = 0; x < w; ++x) {
      const unsigned char* in = row + (size_t)x * comps;
      if (cmyk) {
        unsigned c = in[0], m = in[1], yy = in[2], k = in[3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          yy = 255 - yy;
          k = 255 - k;
        }
        out[0] = (unsigned char)(c * k / 255);
        out[1] = (unsigned char)(m * k / 255);
        out[2] = (unsigned char)(yy * k / 255);
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
      out[3] = 0xFF;
      out += 4;
    }
  }
  jpeg_finish_decompress(&cinfo);
  int truncated = jerr.Truncated;
  jpeg_destroy_decompress(&cinfo);
  free(row);
  if (truncated) {
    free(pixels);
    return 0;
  }
  *AOut = pixels;
  *AWidth = w;
  *AHeight = h;
  return 1;
}

// Encodes RGB rows with the library's default settings; *AOut is malloc'd.
int JpegEncodeC(const unsigned char* ARgb, uint32_t AWidth, uint32_t AHeight, unsigned char** AOut,
                unsigned long* AOutSize) {
  struct jpeg_compress_struct cinfo;
  TJpegError jerr;
  memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = jpeg_std_error(&jerr.Pub);
  jerr.Pub.error_exit = JpegErrorExit;
  jerr.Pub.output_message = JpegOutputMessage;
  jerr.Truncated = 0;
  *AOut = NULL;
  *AOutSize = 0;
  if (setjmp(jerr.Jump)) {
    jpeg_destroy_compress(&cinfo);
    free(*AOut);
    *AOut = NULL;
    return 0;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, AOut, AOutSize);
  cinfo.image_width = AWidth;
  cinfo.image_height = AHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < AHeight) {
    JSAMPROW rowp = (JSAMPROW)(ARgb + (size_t)cinfo.next_scanline * AWidth * 3);
    jpeg_write_scanlines(&cinfo, &rowp, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 1;
}

// ---- TIFF -----------------------------------------------------------------------

struct TTiffSource {
  const unsigned char* Data;
  uint64_t Size;
  uint64_t Pos;
};

tmsize_t TiffRead(thandle_t AHandle, void* AOut, tmsize_t ACount) {
  TTiffSource* src = static_cast<TTiffSource*>(AHandle);
  if (ACount <= 0 || src->Pos >= src->Size) return 0;
  uint64_t n = std::min<uint64_t>(uint64_t(ACount), src->Size - src->Pos);
  memcpy(AOut, src->Data + src->Pos, size_t(n));
  src->Pos += n;
  return tmsize_t(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t AHandle, toff_t AOffset, int AWhence) {
  TTiffSource* src = static_cast<TTiffSource*>(AHandle);
  uint64_t base = AWhence == SEEK_CUR ? src->Pos : AWhence == SEEK_END ? src->Size : 0;
  uint64_t pos = base + AOffset;  // wraps for negative offsets given as toff_t
  if (AWhence != SEEK_SET && int64_t(AOffset) < 0 && uint64_t(-int64_t(AOffset)) > base) return toff_t(-1);
  src->Pos = pos;
  return pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t AHandle) { return static_cast<TTiffSource*>(AHandle)->Size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// ---- BMP ------------------------------------------------------------------------

// Bounded little-endian reads over the file; a read past the end sets !Ok.
struct TByteCursor {
  std::string_view Data;
  bool Ok = true;
  uint32_t U8(size_t AAt) {
    if (AAt >= Data.size()) return Ok = false, 0;
    return uint8_t(Data[AAt]);
  }
  uint32_t U16(size_t AAt) { return U8(AAt) | (U8(AAt + 1) << 8); }
  uint32_t U32(size_t AAt) { return U16(AAt) | (U16(AAt + 2) << 16); }
};

struct TChannel {
  uint32_t Mask = 0;
  uint32_t Shift = 0;
  uint32_t Max = 0;
  uint32_t Get(uint32_t APixel, uint32_t AIfNone) const {
    if (Max == 0) return AIfNone;
    return ((APixel & Mask) >> Shift) * 255u / Max;
  }
  static TChannel Of(uint32_t AMask) {
    TChannel c;
    if (AMask == 0) return c;
    c.Mask = AMask;
    while (!((AMask >> c.Shift) & 1)) ++c.Shift;
    c.Max = AMask >> c.Shift;
    return c;
  }
};

inline uint32_t Argb(uint32_t A, uint32_t R, uint32_t G, uint32_t B) { return (A << 24) | (R << 16) | (G << 8) | B; }

void RgbaToImage(unsigned char* ARgba, uint32_t AWidth, uint32_t AHeight, zeq::TDecodedImage& AImage) {
  AImage.Width = int32_t(AWidth);
  AImage.Height = int32_t(AHeight);
  AImage.Pixels.resize(size_t(AWidth) * AHeight);
  const unsigned char* p = ARgba;
  for (uint32_t& px : AImage.Pixels) {
    px = Argb(p[3], p[0], p[1], p[2]);
    p += 4;
  }
}

bool Fail(zeq::TDecodedImage& AImage) {
  AImage = zeq::TDecodedImage();
  return false;
}

}  // namespace

namespace zeq {

namespace {
using TCDecoder = int (*)(const unsigned char*, size_t, uint32_t, unsigned char**, uint32_t*, uint32_t*);

bool DecodeWith(TCDecoder ADecoder, std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage) {
  unsigned char* rgba = nullptr;
  uint32_t w = 0, h = 0;
  if (!ADecoder(reinterpret_cast<const unsigned char*>(AData.data()), AData.size(), AMaxPixels, &rgba, &w, &h))
    return Fail(AImage);
  std::unique_ptr<unsigned char, decltype(&free)> hold(rgba, &free);
  RgbaToImage(rgba, w, h, AImage);
  return true;
}

using TTiffHandle = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// Opens the data with libtiff, quiet and with its allocations capped.
TTiffHandle OpenTiff(TTiffSource& ASource, tmsize_t AMaxAlloc) {
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> opts(TIFFOpenOptionsAlloc(), &TIFFOpenOptionsFree);
  if (!opts) return TTiffHandle(nullptr, &TIFFClose);
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), TiffQuiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), AMaxAlloc);
  return TTiffHandle(TIFFClientOpenExt("picture", "rm", &ASource, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                       TiffMap, TiffUnmap, opts.get()),
                     &TIFFClose);
}
}  // namespace

bool DecodePng(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage) {
  return DecodeWith(PngDecodeC, AData, AMaxPixels, AImage);
}

bool DecodeJpeg(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage) {
  return DecodeWith(JpegDecodeC, AData, AMaxPixels, AImage);
}

bool DecodeTiff(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage) {
  TTiffSource src = {reinterpret_cast<const unsigned char*>(AData.data()), AData.size(), 0};
  TTiffHandle tif = OpenTiff(src, tmsize_t(AMaxPixels) * 4 + 4096);
  if (!tif) return Fail(AImage);
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
    return Fail(AImage);
  if (w == 0 || h == 0 || uint64_t(w) * h > AMaxPixels) return Fail(AImage);
  char message[1024];
  if (!TIFFRGBAImageOK(tif.get(), message)) return Fail(AImage);
  std::vector<uint32_t> raster(size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1)) return Fail(AImage);
  AImage.Width = int32_t(w);
  AImage.Height = int32_t(h);
  AImage.Pixels.resize(raster.size());
  for (size_t i = 0; i < raster.size(); ++i) {
    uint32_t p = raster[i];
    AImage.Pixels[i] = Argb(TIFFGetA(p), TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
  }
  return true;
}

bool DecodeBmp(std::string_view AData, uint32_t AMaxPixels, TDecodedImage& AImage) {
  TByteCursor in{AData};
  if (AData.size() < 26 || AData[0] != 'B' || AData[1] != 'M') return Fail(AImage);
  const uint32_t offBits = in.U32(10);
  const uint32_t hdrSize = in.U32(14);
  int64_t width = 0, height = 0;
  uint32_t bpp = 0, compression = 0, colorsUsed = 0;
  bool core = hdrSize == 12;
  if (core) {
    width = in.U16(18);
    height = in.U16(20);
    if (in.U16(22) != 1) return Fail(AImage);
    bpp = in.U16(24);
  } else if (hdrSize >= 40 && hdrSize <= 124) {
    width = int32_t(in.U32(18));
    height = int32_t(in.U32(22));
    if (in.U16(26) != 1) return Fail(AImage);
    bpp = in.U16(28);
    compression = in.U32(30);
    colorsUsed = in.U32(46);
  } else {
    return Fail(AImage);
  }
  if (!in.Ok) return Fail(AImage);
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > AMaxPixels) return Fail(AImage);
  const bool rle = compression == 1 || compression == 2;
  if (compression == 1 && bpp != 8) return Fail(AImage);
  if (compression == 2 && bpp != 4) return Fail(AImage);
  if ((compression == 3 || compression == 6) && bpp != 16 && bpp != 32) return Fail(AImage);
  if (compression > 3 && compression != 6) return Fail(AImage);
  if (rle && topDown) return Fail(AImage);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Fail(AImage);
  if (core && (bpp == 16 || bpp == 32)) return Fail(AImage);

  // Channel masks: fixed for plain 16 and 32 bits, else from the header.
  TChannel red, green, blue, alpha;
  size_t paletteAt = 14 + size_t(hdrSize);
  if (compression == 3 || compression == 6) {
    size_t at = 14 + 40;
    red = TChannel::Of(in.U32(at));
    green = TChannel::Of(in.U32(at + 4));
    blue = TChannel::Of(in.U32(at + 8));
    if (compression == 6 || hdrSize >= 56) alpha = TChannel::Of(in.U32(at + 12));
    if (hdrSize == 40) paletteAt += compression == 6 ? 16 : 12;
    if (!in.Ok) return Fail(AImage);
  } else if (bpp == 16) {
    red = TChannel::Of(0x7C00);
    green = TChannel::Of(0x03E0);
    blue = TChannel::Of(0x001F);
  } else if (bpp == 32) {
    red = TChannel::Of(0x00FF0000);
    green = TChannel::Of(0x0000FF00);
    blue = TChannel::Of(0x000000FF);
  }

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    uint32_t count = 1u << bpp;
    if (!core && colorsUsed != 0 && colorsUsed < count) count = colorsUsed;
    const size_t entry = core ? 3 : 4;
    if (paletteAt + size_t(count) * entry > AData.size()) return Fail(AImage);
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = paletteAt + i * entry;
      palette[i] = Argb(0xFF, in.U8(at + 2), in.U8(at + 1), in.U8(at));
    }
  }
  auto colour = [&](uint32_t AIndex) -> uint32_t {
    return AIndex < palette.size() ? palette[AIndex] : 0xFF000000u;
  };

  if (offBits >= AData.size()) return Fail(AImage);
  const int32_t w = int32_t(width), h = int32_t(height);
  std::vector<uint32_t> pixels(size_t(w) * size_t(h), palette.empty() ? 0xFF000000u : palette[0]);
  auto rowOf = [&](int64_t AFileRow) -> uint32_t* {
    int64_t y = topDown ? AFileRow : h - 1 - AFileRow;
    return pixels.data() + size_t(y) * size_t(w);
  };

  if (rle) {
    // Runs and escapes; pixels that would fall outside the bitmap are dropped.
    size_t pos = offBits;
    int64_t x = 0, row = 0;
    bool done = false;
    auto put = [&](uint32_t AIndex) {
      if (x < w && row < h) rowOf(row)[x] = colour(AIndex);
      ++x;
    };
    while (!done) {
      if (pos + 2 > AData.size()) return Fail(AImage);
      uint32_t n = uint8_t(AData[pos]), v = uint8_t(AData[pos + 1]);
      pos += 2;
      if (n > 0) {
        for (uint32_t i = 0; i < n && x < w; ++i)
          put(bpp == 8 ? v : (i & 1) ? (v & 0x0F) : (v >> 4));
      } else if (v == 0) {
        x = 0;
        ++row;
      } else if (v == 1) {
        done = true;
      } else if (v == 2) {
        if (pos + 2 > AData.size()) return Fail(AImage);
        x += uint8_t(AData[pos]);
        row += uint8_t(AData[pos + 1]);
        pos += 2;
      } else {
        size_t bytes = bpp == 8 ? v : (v + 1) / 2;
        if (pos + bytes > AData.size()) return Fail(AImage);
        for (uint32_t i = 0; i < v; ++i) {
          uint32_t b = uint8_t(AData[pos + (bpp == 8 ? i : i / 2)]);
          put(bpp == 8 ? b : (i & 1) ? (b & 0x0F) : (b >> 4));
        }
        pos += (bytes + 1) & ~size_t(1);
      }
      if (row >= h) done = true;
    }
  } else {
    const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
    if (offBits + stride * uint64_t(h) > AData.size()) return Fail(AImage);
    const unsigned char* base = reinterpret_cast<const unsigned char*>(AData.data()) + offBits;
    bool anyAlpha = false;
    for (int32_t r = 0; r < h; ++r) {
      const unsigned char* src = base + stride * uint64_t(r);
      uint32_t* dst = rowOf(r);
      for (int32_t x = 0; x < w; ++x) {
        switch (bpp) {
          case 1: dst[x] = colour((src[x >> 3] >> (7 - (x & 7))) & 1); break;
          case 4: dst[x] = colour((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)); break;
          case 8: dst[x] = colour(src[x]); break;
          case 24: dst[x] = Argb(0xFF, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
          default: {
            uint32_t p = bpp == 16 ? uint32_t(src[x * 2]) | (uint32_t(src[x * 2 + 1]) << 8)
                                   : uint32_t(src[x * 4]) | (uint32_t(src[x * 4 + 1]) << 8) |
                                         (uint32_t(src[x * 4 + 2]) << 16) | (uint32_t(src[x * 4 + 3]) << 24);
            uint32_t a = 0xFF;
            if (alpha.Max) a = alpha.Get(p, 0xFF);
            else if (bpp == 32 && compression == 0) a = p >> 24;
            if (a) anyAlpha = true;
            dst[x] = Argb(a, red.Get(p, 0), green.Get(p, 0), blue.Get(p, 0));
          }
        }
      }
    }
    // A plain 32-bit file whose fourth bytes are all 0 has no alpha.
    if (bpp == 32 && compression == 0 && !anyAlpha)
      for (uint32_t& px : pixels) px |= 0xFF000000u;
  }
  AImage.Width = w;
  AImage.Height = h;
  AImage.Pixels = std::move(pixels);
  return true;
}

namespace {
void PutU16(std::string& AOut, uint32_t V) {
  AOut.push_back(char(V & 0xFF));
  AOut.push_back(char((V >> 8) & 0xFF));
}
void PutU32(std::string& AOut, uint32_t V) {
  PutU16(AOut, V & 0xFFFF);
  PutU16(AOut, V >> 16);
}
}  // namespace

std::string EncodeBmp(const uint32_t* APixels, int32_t AWidth, int32_t AHeight) {
  if (AWidth < 0 || AHeight < 0) AWidth = AHeight = 0;
  const size_t count = size_t(AWidth) * size_t(AHeight);
  bool opaque = true;
  for (size_t i = 0; i < count; ++i)
    if ((APixels[i] >> 24) != 0xFF) opaque = false;
  // Opaque pictures as 24 bits; others as 32 bits with the alpha byte.
  const uint32_t bpp = opaque ? 24 : 32;
  const uint32_t stride = ((uint32_t(AWidth) * bpp + 31) / 32) * 4;
  const uint32_t imageSize = stride * uint32_t(AHeight);
  std::string out;
  out.reserve(54 + imageSize);
  out += "BM";
  PutU32(out, 54 + imageSize);
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, uint32_t(AWidth));
  PutU32(out, uint32_t(AHeight));
  PutU16(out, 1);
  PutU16(out, bpp);
  PutU32(out, 0);
  PutU32(out, imageSize);
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  for (int32_t r = AHeight - 1; r >= 0; --r) {
    const uint32_t* row = APixels + size_t(r) * size_t(AWidth);
    size_t start = out.size();
    for (int32_t x = 0; x < AWidth; ++x) {
      uint32_t p = row[x];
      out.push_back(char(p & 0xFF));
      out.push_back(char((p >> 8) & 0xFF));
      out.push_back(char((p >> 16) & 0xFF));
      if (!opaque) out.push_back(char(p >> 24));
    }
    out.append(stride - (out.size() - start), '\0');
  }
  return out;
}

namespace {
// Pixels as R, G, B (and A when AChannels is 4) bytes.
std::vector<unsigned char> ToBytes(const uint32_t* APixels, size_t ACount, int AChannels) {
  std::vector<unsigned char> out(ACount * size_t(AChannels));
  unsigned char* o = out.data();
  for (size_t i = 0; i < ACount; ++i) {
    uint32_t p = APixels[i];
    *o++ = (p >> 16) & 0xFF;
    *o++ = (p >> 8) & 0xFF;
    *o++ = p & 0xFF;
    if (AChannels == 4) *o++ = p >> 24;
  }
  return out;
}
}  // namespace

std::string EncodePng(const uint32_t* APixels, int32_t AWidth, int32_t AHeight) {
  if (AWidth <= 0 || AHeight <= 0) return {};
  std::vector<unsigned char> rgba = ToBytes(APixels, size_t(AWidth) * size_t(AHeight), 4);
  TPngSink sink = {nullptr, 0, 0};
  int ok = PngEncodeC(rgba.data(), uint32_t(AWidth), uint32_t(AHeight), &sink);
  std::unique_ptr<unsigned char, decltype(&free)> hold(sink.Data, &free);
  if (!ok) return {};
  return std::string(reinterpret_cast<const char*>(sink.Data), sink.Size);
}

std::string EncodeJpeg(const uint32_t* APixels, int32_t AWidth, int32_t AHeight) {
  if (AWidth <= 0 || AHeight <= 0 || AWidth > 65500 || AHeight > 65500) return {};
  std::vector<unsigned char> rgb = ToBytes(APixels, size_t(AWidth) * size_t(AHeight), 3);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  int ok = JpegEncodeC(rgb.data(), uint32_t(AWidth), uint32_t(AHeight), &data, &size);
  std::unique_ptr<unsigned char, decltype(&free)> hold(data, &free);
  if (!ok) return {};
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace zeq

// ---- TZEQBitmapVcl --------------------------------------------------------------

uint32_t TZEQBitmapVcl::MaxPixels() { return gMaxPixels; }
void TZEQBitmapVcl::SetMaxPixels(uint32_t AValue) { gMaxPixels = std::min(AValue, zeq::Limits::MaxPicturePixels); }

void TZEQBitmapVcl::Clear() {
  FPixels.clear();
  FPixels.shrink_to_fit();
  FPixWidth = FPixHeight = 0;
}

uint32_t* TZEQBitmapVcl::GetScanline(int32_t ARow) {
  if (ARow < 0 || ARow >= FPixHeight) return nullptr;
  return FPixels.data() + size_t(ARow) * size_t(FPixWidth);
}

bool TZEQBitmapVcl::SetPixSize(int32_t AWidth, int32_t AHeight) {
  Clear();
  if (AWidth < 0 || AHeight < 0 || uint64_t(AWidth) * uint64_t(AHeight) > MaxPixels()) return false;
  if (AWidth == 0 || AHeight == 0) return true;
  FPixels.assign(size_t(AWidth) * size_t(AHeight), 0);
  FPixWidth = AWidth;
  FPixHeight = AHeight;
  return true;
}

bool TZEQBitmapVcl::LoadFromStream(TZEQStream& AStream, TZEQPictureType AType) {
  Clear();
  bool (*decode)(std::string_view, uint32_t, zeq::TDecodedImage&) = nullptr;
  switch (AType) {
    case aptBMP:
    case aptUnknown: decode = zeq::DecodeBmp; break;
    case aptJPG: decode = zeq::DecodeJpeg; break;
    case aptPNG: decode = zeq::DecodePng; break;
    case aptTIF: decode = zeq::DecodeTiff; break;
    default: return false;  // GIF, EMF, WMF, PICT, raw: no decoder
  }
  // Bytes in memory are decoded where they are (a picture's bytes are never
  // held twice); another stream is read in pieces, never sizing a buffer
  // from its claim alone.
  std::string data;
  std::string_view bytes;
  if (const auto* mem = dynamic_cast<const TZEQMemoryStream*>(&AStream)) {
    bytes = mem->Bytes();
    if (bytes.size() > zeq::Limits::MaxPartSize) return false;
  } else {
    AStream.Seek(0);
    if (!zeq::ReadToEnd(AStream, zeq::Limits::MaxPartSize, data)) return false;
    AStream.Seek(0);
    bytes = data;
  }
  zeq::TDecodedImage image;
  if (!decode(bytes, MaxPixels(), image)) return false;
  FPixWidth = image.Width;
  FPixHeight = image.Height;
  FPixels = std::move(image.Pixels);
  return true;
}

void TZEQBitmapVcl::SaveToStream(TZEQMemoryStream& AStream, TZEQPictureType AType) const {
  std::string out;
  switch (AType) {
    case aptBMP:
    case aptUnknown: out = zeq::EncodeBmp(FPixels.data(), FPixWidth, FPixHeight); break;
    case aptJPG: out = zeq::EncodeJpeg(FPixels.data(), FPixWidth, FPixHeight); break;
    case aptPNG: out = zeq::EncodePng(FPixels.data(), FPixWidth, FPixHeight); break;
    default: return;
  }
  AStream.Write(out);
}

void TZEQBitmapVcl::Assign(const TZEQBitmap& ABitmap) {
  FWidth = ABitmap.Width();
  FHeight = ABitmap.Height();
  if (const auto* other = dynamic_cast<const TZEQBitmapVcl*>(&ABitmap)) {
    if (other == this) return;
    FPixels = other->FPixels;
    FPixWidth = other->FPixWidth;
    FPixHeight = other->FPixHeight;
  } else {
    Clear();
  }
}

std::unique_ptr<TZEQBitmap> TZEQBitmapVcl::CreateSame() const {
  auto copy = std::make_unique<TZEQBitmapVcl>();
  copy->Assign(*this);
  return copy;
}

void TZEQMetafileVcl::LoadFromStream(TZEQStream& AStream) {
  AStream.Seek(0);
  zeq::ReadToEnd(AStream, zeq::Limits::MaxPartSize, FData);  // past the cap: no data
  AStream.Seek(0);
}

bool TZEQPrinterVcl::PaperSize(double& AWidthMM, double& AHeightMM) const {
  return ZEQGetPaperSize(AWidthMM, AHeightMM);
}

TZEQPrinterVcl& ZEQPrinter() {
  static TZEQPrinterVcl printer;
  return printer;
}

std::unique_ptr<TZEQPlatformObject> ZEQVclCreateObject(std::string_view AClassName) {
  if (AClassName == TZEQBitmap::ClassName) return std::make_unique<TZEQBitmapVcl>();
  if (AClassName == TZEQMetafile::ClassName) return std::make_unique<TZEQMetafileVcl>();
  if (AClassName == TZEQTimer::ClassName) return std::make_unique<TZEQTimerVcl>();
  if (AClassName == TZEQGDI::ClassName) return std::make_unique<TZEQGDIWin>();
  throw zeq::Exception("Don't know how to create class " + std::string(AClassName));
}

namespace zeq {

bool ProbeImageSize(std::string_view AData, TZEQPictureType AType, uint32_t AMaxPixels, int32_t& AWidth,
                    int32_t& AHeight) {
  AWidth = AHeight = 0;
  TByteCursor in{AData};
  auto be16 = [&](size_t AAt) { return (in.U8(AAt) << 8) | in.U8(AAt + 1); };
  auto be32 = [&](size_t AAt) { return (be16(AAt) << 16) | be16(AAt + 2); };
  int64_t w = 0, h = 0;
  switch (AType) {
    case aptPNG:
      if (AData.size() < 24 || AData.substr(12, 4) != "IHDR") return false;
      w = be32(16);
      h = be32(20);
      break;
    case aptJPG: {
      size_t pos = 2;
      while (pos + 9 < AData.size() && w == 0) {
        if (uint8_t(AData[pos]) != 0xFF) return false;
        uint32_t marker = uint8_t(AData[pos + 1]);
        if (marker == 0xFF) {
          ++pos;
          continue;
        }
        uint32_t len = be16(pos + 2);
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
          h = be16(pos + 5);
          w = be16(pos + 7);
        }
        if (len < 2) return false;
        pos += 2 + len;
      }
      break;
    }
    case aptBMP:
    case aptUnknown: {
      if (AData.size() < 26 || AData[0] != 'B' || AData[1] != 'M') return false;
      if (in.U32(14) == 12) {
        w = in.U16(18);
        h = in.U16(20);
      } else {
        w = int32_t(in.U32(18));
        h = int32_t(in.U32(22));
        if (h < 0) h = -h;
      }
      break;
    }
    case aptTIF: {
      TTiffSource src = {reinterpret_cast<const unsigned char*>(AData.data()), AData.size(), 0};
      TTiffHandle tif = OpenTiff(src, 64 << 20);
      uint32_t tw = 0, th = 0;
      if (!tif || !TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &tw) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &th))
        return false;
      w = tw;
      h = th;
      break;
    }
    default: return false;
  }
  if (!in.Ok || w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > AMaxPixels) return false;
  AWidth = int32_t(w);
  AHeight = int32_t(h);
  return true;
}

}  // namespace zeq
