#include "package/zeqreadwritezip5.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "model/zeqcore.h"

namespace zeq {

ZipLimits ZipLimits::Defaults() {
  return ZipLimits{Limits::MaxPartSize, Limits::MaxPackageSize, Limits::MaxPackageSize};
}

void RaiseBrokenPackage(const std::string& detail) { throw EBrokenPackage(detail); }

std::u16string FoldEntryName(std::u16string_view name) { return LowerAscii(name); }

}  // namespace zeq

namespace {

constexpr size_t kChunk = 256 * 1024;     // bytes read, and bytes inflated, per step
constexpr uint64_t kMinReserve = 1 << 20;  // first output buffer when the claim is larger

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct InflateEnd {
  void operator()(z_stream* z) const { inflateEnd(z); }
};

std::string EntryLabel(const std::u16string& name) { return "entry " + zeq::ToUtf8(name); }

// Output buffer that grows geometrically up to a hard limit; the size an
// entry claims only bounds it, it never sizes it alone.
class OutBuffer {
 public:
  OutBuffer(uint64_t claimed, uint64_t compressed, uint64_t limit) : FLimit(limit) {
    uint64_t first = std::max<uint64_t>(kMinReserve, compressed * 4);
    FData.resize(size_t(std::min<uint64_t>({claimed, first, limit})));
  }
  // Room to write into; empty when the limit is reached.
  char* Free(size_t& avail) {
    if (FLen == FData.size() && FData.size() < FLimit)
      FData.resize(size_t(std::min<uint64_t>(FLimit, std::max<uint64_t>(FData.size() * 2, 4096))));
    avail = FData.size() - FLen;
    return FData.data() + FLen;
  }
  void Commit(size_t n) { FLen += n; }
  size_t Length() const { return FLen; }
  std::string Take() {
    FData.resize(FLen);
    return std::move(FData);
  }

 private:
  std::string FData;
  size_t FLen = 0;
  uint64_t FLimit;
};

}  // namespace

void TZRBZipArchiveIntfRtl::ZipCloser::operator()(zip* z) const { zip_discard(z); }

TZRBZipArchiveIntfRtl::TZRBZipArchiveIntfRtl() : TZRBZipArchiveIntfRtl(zeq::ZipLimits::Defaults()) {}

TZRBZipArchiveIntfRtl::TZRBZipArchiveIntfRtl(const zeq::ZipLimits& ALimits) : FLimits(ALimits) {}

TZRBZipArchiveIntfRtl::~TZRBZipArchiveIntfRtl() = default;

int TZRBZipArchiveIntfRtl::Count() const { return int(FNames.size()); }

void TZRBZipArchiveIntfRtl::LoadFromStream(TZEQStream& AStream) {
  // A memory stream is copied in one piece.
  if (auto* mem = dynamic_cast<TZEQMemoryStream*>(&AStream)) {
    const std::string& all = mem->Bytes();
    uint64_t at = std::min<uint64_t>(mem->Position(), all.size());
    if (all.size() - at > FLimits.FMaxArchiveSize) zeq::RaiseBrokenPackage("archive: size over limit");
    mem->Seek(all.size());
    LoadFromBytes(all.substr(size_t(at)));
    return;
  }
  std::string bytes;
  constexpr size_t kRead = 1 << 20;
  for (;;) {
    size_t len = bytes.size();
    if (len >= FLimits.FMaxArchiveSize) {
      char probe;
      if (AStream.Read(&probe, 1) == 0) break;
      zeq::RaiseBrokenPackage("archive: size over limit");
    }
    bytes.resize(len + size_t(std::min<uint64_t>(kRead, FLimits.FMaxArchiveSize - len)));
    size_t n = AStream.Read(bytes.data() + len, bytes.size() - len);
    bytes.resize(len + n);
    if (n == 0) break;
  }
  LoadFromBytes(std::move(bytes));
}

void TZRBZipArchiveIntfRtl::LoadFromBytes(std::string ABytes) {
  Close();
  if (ABytes.size() > FLimits.FMaxArchiveSize) zeq::RaiseBrokenPackage("archive: size over limit");
  if (ABytes.empty()) zeq::RaiseBrokenPackage("archive: not a ZIP archive (empty)");
  FBytes = std::move(ABytes);
  zip_error_t err;
  zip_error_init(&err);
  // The buffer source does not own FBytes; FBytes outlives the archive.
  zip_source_t* src = zip_source_buffer_create(FBytes.data(), FBytes.size(), 0, &err);
  if (!src) {
    zip_error_fini(&err);
    zeq::RaiseBrokenPackage("archive: cannot be read");
  }
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!z) {
    std::string why = zip_error_strerror(&err);
    zip_source_free(src);
    zip_error_fini(&err);
    zeq::RaiseBrokenPackage("archive: not a ZIP archive (" + why + ")");
  }
  zip_error_fini(&err);
  FZip.reset(z);
  zip_int64_t n = zip_get_num_entries(z, 0);
  if (n < 0) zeq::RaiseBrokenPackage("archive: bad entry count");
  if (uint64_t(n) > zeq::Limits::MaxPackageItems)
    zeq::RaiseBrokenPackage("archive: more than " + std::to_string(zeq::Limits::MaxPackageItems) + " entries");
  FNames.reserve(size_t(n));
  FIndex.reserve(size_t(n));
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    FNames.push_back(raw ? zeq::FromUtf8(raw) : std::u16string());
    FIndex.emplace(zeq::FoldEntryName(FNames.back()), int(i));  // first of equal names wins
  }
}

int TZRBZipArchiveIntfRtl::Find(std::u16string_view AFilename) const {
  auto it = FIndex.find(zeq::FoldEntryName(AFilename));
  return it == FIndex.end() ? -1 : it->second;
}

const std::u16string& TZRBZipArchiveIntfRtl::Name(int AIndex) const { return FNames.at(size_t(AIndex)); }

int TZRBZipArchiveIntfRtl::Require(std::u16string_view AFilename) const {
  int i = Find(AFilename);
  if (i < 0) throw zeq::Exception("Can not find file " + zeq::ToUtf8(AFilename) + " in ZIP");
  return i;
}

std::string TZRBZipArchiveIntfRtl::ReadBytes(std::u16string_view AFilename) { return Inflate(Require(AFilename)); }

std::unique_ptr<TZEQStream> TZRBZipArchiveIntfRtl::OpenStream(std::u16string_view AFilename) {
  return ReadStream(AFilename);
}

std::unique_ptr<TZEQMemoryStream> TZRBZipArchiveIntfRtl::ReadStream(std::u16string_view AFilename) {
  return std::make_unique<TZEQMemoryStream>(ReadBytes(AFilename));
}

void TZRBZipArchiveIntfRtl::Close() {
  FZip.reset();
  FBytes.clear();
  FBytes.shrink_to_fit();
  FNames.clear();
  FIndex.clear();
  FTotalRead = 0;
}

std::string TZRBZipArchiveIntfRtl::Inflate(int AIndex) {
  const std::string label = EntryLabel(FNames[size_t(AIndex)]);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(FZip.get(), zip_uint64_t(AIndex), 0, &st) != 0)
    zeq::RaiseBrokenPackage(label + ": unreadable directory record");
  constexpr zip_uint64_t need = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
  if ((st.valid & need) != need) zeq::RaiseBrokenPackage(label + ": incomplete directory record");
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    zeq::RaiseBrokenPackage(label + ": encrypted");
  const uint64_t claimed = st.size;
  if (claimed > FLimits.FMaxEntrySize) zeq::RaiseBrokenPackage(label + ": uncompressed size over limit");
  if (claimed > FLimits.FMaxTotalSize - std::min(FTotalRead, FLimits.FMaxTotalSize))
    zeq::RaiseBrokenPackage(label + ": package uncompressed total over limit");

  // Deflate is inflated here, straight into the output buffer; stored data
  // comes raw; other methods go through libzip's own decompression.
  const bool raw = st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE;
  if (st.comp_method == ZIP_CM_STORE && st.comp_size != claimed)
    zeq::RaiseBrokenPackage(label + ": stored size differs from its record");
  ZipFilePtr f(zip_fopen_index(FZip.get(), zip_uint64_t(AIndex), raw ? ZIP_FL_COMPRESSED : 0));
  if (!f) {
    std::string why = zip_strerror(FZip.get());
    zeq::RaiseBrokenPackage(label + ": cannot be opened (" + why + ")");
  }

  // One byte past the claim shows an entry that holds more than it says.
  // The compressed size is a claim too: it bounds the first buffer only as
  // far as the archive can hold it.
  OutBuffer out(claimed, std::min<uint64_t>(st.comp_size, FBytes.size()), claimed + 1);
  uLong crc = crc32(0, nullptr, 0);
  auto readFailed = [&] {
    if (zip_error_code_zip(zip_file_get_error(f.get())) == ZIP_ER_CRC) zeq::RaiseBrokenPackage(label + ": CRC mismatch");
    zeq::RaiseBrokenPackage(label + ": data cannot be read (" + std::string(zip_file_strerror(f.get())) + ")");
  };

  if (st.comp_method == ZIP_CM_DEFLATE) {
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) zeq::RaiseBrokenPackage(label + ": inflate cannot start");
    std::unique_ptr<z_stream, InflateEnd> guard(&zs);
    std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
    uint64_t inLeft = st.comp_size;
    for (;;) {
      if (zs.avail_in == 0 && inLeft > 0) {
        zip_int64_t got = zip_fread(f.get(), in.get(), std::min<uint64_t>(kChunk, inLeft));
        if (got <= 0) readFailed();
        inLeft -= uint64_t(got);
        zs.next_in = in.get();
        zs.avail_in = uInt(got);
      }
      size_t avail = 0;
      char* dst = out.Free(avail);
      if (avail == 0) zeq::RaiseBrokenPackage(label + ": more data than its record says");
      avail = std::min<size_t>(avail, kChunk);  // CRC while the output is still in cache
      zs.next_out = reinterpret_cast<Bytef*>(dst);
      zs.avail_out = uInt(avail);
      const uInt inBefore = zs.avail_in;
      int rc = inflate(&zs, Z_NO_FLUSH);
      size_t produced = avail - zs.avail_out;
      crc = crc32(crc, reinterpret_cast<const Bytef*>(dst), uInt(produced));
      out.Commit(produced);
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) zeq::RaiseBrokenPackage(label + ": bad deflate data");
      // Output still pending inside inflate needs no input; a step without
      // progress means the data ends early (or is damaged).
      if (produced == 0 && zs.avail_in == inBefore) {
        if (zs.avail_in == 0 && inLeft == 0) zeq::RaiseBrokenPackage(label + ": truncated deflate data");
        if (zs.avail_in > 0) zeq::RaiseBrokenPackage(label + ": bad deflate data");
      }
    }
  } else {
    for (;;) {
      size_t avail = 0;
      char* dst = out.Free(avail);
      if (avail == 0) zeq::RaiseBrokenPackage(label + ": more data than its record says");
      zip_int64_t got = zip_fread(f.get(), dst, avail);
      if (got < 0) readFailed();
      if (got == 0) break;
      out.Commit(size_t(got));  // libzip checks the CRC of these itself
    }
  }
  if (out.Length() != claimed) zeq::RaiseBrokenPackage(label + ": size differs from its record");
  if (st.comp_method == ZIP_CM_DEFLATE && crc != st.crc) zeq::RaiseBrokenPackage(label + ": CRC mismatch");
  FTotalRead += claimed;
  return out.Take();
}
