#include "package/zeqreadwritezip5.h"

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "package/zeqcompoundfile.h"
#include "package/zeqzipdeflate.h"

namespace zeq {

ZipLimits ZipLimits::Defaults() {
  return ZipLimits{Limits::MaxPartSize, Limits::MaxPackageSize, Limits::MaxPackageSize};
}

void RaiseBrokenPackage(const std::string& detail) { throw EBrokenPackage(detail); }

namespace {

// libzip's error for memory that ran out: ZIP_ER_MEMORY, or a system error
// ENOMEM under another code (opening or reading a file).
bool OutOfMemory(const zip_error_t* AError) {
  return zip_error_code_zip(AError) == ZIP_ER_MEMORY || zip_error_code_system(AError) == ENOMEM;
}

// Memory that ran out in libzip is no fault of the package.
void CheckZipMemory(const zip_error_t* AError) {
  if (AError && OutOfMemory(AError)) throw std::bad_alloc();
}

}  // namespace

std::string ErrorText(const std::exception& AError) {
  std::string text = AError.what();
  if (auto* broken = dynamic_cast<const EBrokenPackage*>(&AError); broken && !broken->Detail().empty())
    text += ": " + broken->Detail();
  else if (auto* cfb = dynamic_cast<const EStorageError*>(&AError); cfb && !cfb->Detail().empty())
    text += ": " + cfb->Detail();
  return text;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The name with its %XX escapes decoded, when they spell UTF-8; escapes of
// "/" and "\" stay, as they would change the folders.
std::u16string DecodePercent(std::u16string_view AName) {
  const std::string utf8 = ToUtf8(AName);
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '%' && i + 2 < utf8.size()) {
      const int hi = HexDigit(utf8[i + 1]), lo = HexDigit(utf8[i + 2]);
      const char c = char(hi * 16 + lo);
      if (hi >= 0 && lo >= 0 && c != '/' && c != '\\') {
        bytes += c;
        i += 2;
        continue;
      }
    }
    bytes += utf8[i];
  }
  std::u16string decoded = FromUtf8(bytes);
  if (ToUtf8(decoded) != bytes) return std::u16string(AName);  // escapes of no UTF-8 text
  return decoded;
}

}  // namespace

// Part names are IRIs: a relationship's target may escape what the entry
// name holds as it stands ("my%20doc.xml" for "my doc.xml"), or the other
// way round. Writers on Windows put "\" between folders.
std::u16string FoldEntryName(std::u16string_view name) {
  std::u16string s(name);
  if (s.find(u'%') != std::u16string::npos) s = DecodePercent(s);
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return LowerAscii(s);
}

struct ZipShared {
  struct ZipCloser {
    void operator()(zip* z) const { zip_discard(z); }
  };
  explicit ZipShared(const ZipLimits& ALimits) : FLimits(ALimits) {}
  ZipLimits FLimits;
  std::string FBytes;        // the archive when held in memory; libzip reads it in place
  uint64_t FArchiveSize = 0;
  uint64_t FTotalRead = 0;   // uncompressed bytes delivered from all entries
  // Held around every libzip call on the handle once it is shared: entries
  // that inflate ahead read their data on threads of their own.
  std::mutex FLock;
  std::unique_ptr<zip, ZipCloser> FZip;  // declared last: closed before FBytes goes
};

// An archive being written: the target and the bytes handed to it, the
// entries so far, the entry being written (when Open) and its deflated bytes
// held back while they fit in kHeldEntry.
struct ZipWriting {
  struct TEntry {
    std::string Name;  // UTF-8
    uint32_t Crc = 0;
    uint32_t CompSize = 0;
    uint32_t Size = 0;
    uint32_t Offset = 0;  // of the local header, from the archive's start
    uint16_t Flags = 0;
  };
  explicit ZipWriting(int ALevel) : Deflater(ALevel) {}
  TZEQByteSink* Sink = nullptr;           // not owned; outlives the writing
  std::unique_ptr<TZEQByteSink> OwnSink;  // the adapter over a memory stream, when one is the target
  uint64_t Written = 0;                   // bytes handed to the sink
  // An abandoned entry's bytes stayed in a sink that could not take them
  // back: they would stand as an entry of their own before the next one.
  bool Stray = false;
  std::vector<TEntry> Entries;
  std::unordered_set<std::u16string> Names;  // folded
  uint64_t Total = 0;                        // uncompressed bytes written
  ZipDeflater Deflater;
  bool Open = false;
  bool Streaming = false;  // the entry's local header has gone out: its data follows as it comes
  std::string Held;        // deflated bytes of the entry not yet handed over
  TEntry Current;
  std::u16string CurrentFolded;
  std::string Label;  // "ZIP entry <name>"

  void Put(std::string_view ABytes) {
    Sink->Write(ABytes.data(), ABytes.size());
    Written += ABytes.size();
  }
};

}  // namespace zeq

namespace {

constexpr size_t kChunk = 256 * 1024;     // bytes read, and bytes inflated, per step
// Deflate entries up to this size (both sides) are inflated in one call, the
// faster way; larger ones stream, so a part is never held whole.
constexpr uint64_t kWholeEntry = 4 << 20;
// Streamed deflate entries larger than kWholeEntry inflate ahead on a thread
// of their own, into a ring of kAheadSlots chunks of kAheadChunk bytes, while
// the caller works on the chunks before; compressed data is read kInChunk
// bytes at a time. (A smaller entry streams only when inflating it whole
// failed: it inflates in place to report the fault.)
constexpr size_t kAheadSlots = 4;
constexpr size_t kAheadChunk = 64 * 1024;
constexpr size_t kInChunk = 64 * 1024;
// Deflate gives at most this many bytes per compressed byte (258 bytes per
// two bits).
constexpr uint64_t kMaxDeflateRatio = 1032;

// Writing: the version the headers give (2.0: deflate), the fixed entry
// time (1980-01-01 00:00 in DOS form) and the deflate level (libdeflate's
// fastest: about two thirds of level 6's time for one or two per cent more
// bytes on a long document).
constexpr uint16_t kZipVersion = 20;
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr int kDeflateLevel = 1;
// "Version made by": Unix (3) in the high byte, so Info-ZIP takes names with
// the UTF-8 flag as UTF-8, with the external attributes of a plain file
// rw-r--r--.
constexpr uint16_t kMadeBy = (3 << 8) | kZipVersion;
constexpr uint32_t kUnixFileAttributes = uint32_t(0100644) << 16;
// An entry whose deflated bytes stay within this is written with its CRC and
// sizes in its local header; a larger one streams: its local header flagged
// (bit 3) with them zero, a data descriptor after its data.
constexpr size_t kHeldEntry = 1 << 20;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint64_t kMax32 = 0xFFFFFFFFull;

// Writes at the memory stream's position.
class TMemorySink final : public TZEQByteSink {
 public:
  explicit TMemorySink(TZEQMemoryStream& AStream) : FStream(AStream) {}
  void Write(const char* AData, size_t ACount) override { FStream.Write(AData, ACount); }
  // Cuts the stream back (what followed its position goes too).
  bool Unwrite(uint64_t ACount) override {
    if (ACount > FStream.Position()) return false;
    const uint64_t at = FStream.Position() - ACount;
    std::string bytes = FStream.TakeBytes();
    if (bytes.size() > at) bytes.resize(size_t(at));
    FStream.SetBytes(std::move(bytes));
    FStream.Seek(at);
    return true;
  }

 private:
  TZEQMemoryStream& FStream;
};

void Put16(std::string& AOut, uint16_t AValue) {
  AOut += char(AValue & 0xFF);
  AOut += char(AValue >> 8);
}

void Put32(std::string& AOut, uint32_t AValue) {
  Put16(AOut, uint16_t(AValue & 0xFFFF));
  Put16(AOut, uint16_t(AValue >> 16));
}

// The fields a local header and a directory record share, from the version
// needed to the extra field's length.
void PutEntryFields(std::string& AOut, const zeq::ZipWriting::TEntry& AEntry) {
  Put16(AOut, kZipVersion);
  Put16(AOut, AEntry.Flags);
  Put16(AOut, 8);  // deflate
  Put16(AOut, kDosTime);
  Put16(AOut, kDosDate);
  Put32(AOut, AEntry.Crc);
  Put32(AOut, AEntry.CompSize);
  Put32(AOut, AEntry.Size);
  Put16(AOut, uint16_t(AEntry.Name.size()));
  Put16(AOut, 0);  // extra field
}

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct InflateEnd {
  void operator()(z_stream* z) const {
    inflateEnd(z);
    delete z;
  }
};

std::string EntryLabel(const std::u16string& name) { return "entry " + zeq::ToUtf8(name); }

// Inflates one entry in steps. Every delivered byte is counted against the
// entry's record and the archive's total; the size and CRC are checked once
// the end is reached. A failure sticks: later reads raise it again.
class EntryReader {
 public:
  // AStreamed: every byte is inflated into the caller's buffer as it is
  // read, neither whole beforehand nor ahead on a thread (for reads into a
  // final buffer, and reads of a few leading bytes).
  EntryReader(std::shared_ptr<zeq::ZipShared> AShared, int AIndex, std::string ALabel, bool AStreamed = false)
      : FShared(std::move(AShared)), FLabel(std::move(ALabel)) {
    zip_t* z = FShared->FZip.get();
    {
      std::lock_guard<std::mutex> lock(FShared->FLock);
      zip_stat_init(&FStat);
      if (zip_stat_index(z, zip_uint64_t(AIndex), 0, &FStat) != 0) {
        zeq::CheckZipMemory(zip_get_error(z));
        Fail("unreadable directory record");
      }
    }
    constexpr zip_uint64_t need = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if ((FStat.valid & need) != need) Fail("incomplete directory record");
    if ((FStat.valid & ZIP_STAT_ENCRYPTION_METHOD) && FStat.encryption_method != ZIP_EM_NONE) Fail("encrypted");
    const zeq::ZipLimits& lim = FShared->FLimits;
    if (FStat.size > lim.FMaxEntrySize) Fail("uncompressed size over limit");
    if (FStat.size > lim.FMaxTotalSize - std::min(FShared->FTotalRead, lim.FMaxTotalSize))
      Fail("package uncompressed total over limit");
    // Deflate is inflated here; stored data comes raw; other methods go
    // through libzip's own decompression, which checks their CRC itself.
    FDeflate = FStat.comp_method == ZIP_CM_DEFLATE;
    FRaw = FDeflate || FStat.comp_method == ZIP_CM_STORE;
    if (FStat.comp_method == ZIP_CM_STORE && FStat.comp_size != FStat.size) Fail("stored size differs from its record");
    if (FDeflate && FStat.size > uint64_t(kMaxDeflateRatio) * std::max<uint64_t>(Compressed(), 1))
      Fail("uncompressed size more than its compressed data can hold");
    if (!AStreamed && FDeflate && FStat.size <= kWholeEntry && FStat.comp_size <= kWholeEntry && InflateWhole(z, AIndex))
      return;
    {
      std::lock_guard<std::mutex> lock(FShared->FLock);
      FFile.reset(zip_fopen_index(z, zip_uint64_t(AIndex), FRaw ? ZIP_FL_COMPRESSED : 0));
      if (!FFile) {
        zeq::CheckZipMemory(zip_get_error(z));
        Fail("cannot be opened (" + std::string(zip_strerror(z)) + ")");
      }
    }
    if (!FDeflate) return;
    try {
      FZ.reset(new z_stream{});
      if (const int rc = inflateInit2(FZ.get(), -MAX_WBITS); rc != Z_OK) {
        delete FZ.release();
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        Fail("inflate cannot start");
      }
      FIn.reset(new unsigned char[size_t(std::min<uint64_t>(kInChunk, std::max<uint64_t>(FStat.comp_size, 1)))]);
      FInLeft = FStat.comp_size;
      if (!AStreamed && FStat.size > kWholeEntry) StartAhead();
    } catch (...) {
      CloseFile();  // under the archive's lock, as other threads may be reading
      throw;
    }
  }

  ~EntryReader() {
    StopAhead();
    CloseFile();
  }

  uint64_t Claimed() const { return FStat.size; }
  // The compressed size, as far as the archive can hold it.
  uint64_t Compressed() const { return std::min<uint64_t>(FStat.comp_size, FShared->FArchiveSize); }

  // Up to ACap bytes into ADst; 0 at the end, once the checks passed.
  size_t Next(char* ADst, size_t ACap) {
    if (!FError.empty()) zeq::RaiseBrokenPackage(FError);
    if (FDone || ACap == 0) return 0;
    try {
      ACap = std::min(ACap, kChunk);  // CRC while the output is still in cache
      const size_t n = FWhole    ? WholeStep(ADst, ACap)
                       : FAhead  ? AheadStep(ADst, ACap)
                       : FDeflate ? InflateStep(ADst, ACap)
                                  : CopyStep(ADst, ACap);
      if (n == 0) {
        Finish();
        return 0;
      }
      if (FRaw && !FWhole && !FAhead) FCrc = libdeflate_crc32(FCrc, ADst, n);
      FProduced += n;
      if (FProduced > FStat.size) Fail("more data than its record says");
      FShared->FTotalRead += n;
      if (FShared->FTotalRead > FShared->FLimits.FMaxTotalSize) Fail("package uncompressed total over limit");
      return n;
    } catch (const zeq::EBrokenPackage& e) {
      FError = e.Detail();
      StopAhead();
      throw;
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& AWhy) { zeq::RaiseBrokenPackage(FLabel + ": " + AWhy); }
  // Called with the archive's lock held, right after the read that failed.
  [[noreturn]] void ReadFailed() {
    zeq::CheckZipMemory(zip_file_get_error(FFile.get()));
    if (zip_error_code_zip(zip_file_get_error(FFile.get())) == ZIP_ER_CRC) Fail("CRC mismatch");
    Fail("data cannot be read (" + std::string(zip_file_strerror(FFile.get())) + ")");
  }

  size_t InflateStep(char* ADst, size_t ACap) {
    z_stream& zs = *FZ;
    while (!FEnded) {
      if (zs.avail_in == 0 && FInLeft > 0) {
        zip_int64_t got;
        {
          std::lock_guard<std::mutex> lock(FShared->FLock);
          got = zip_fread(FFile.get(), FIn.get(), std::min<uint64_t>(kInChunk, FInLeft));
          if (got <= 0) ReadFailed();
        }
        FInLeft -= uint64_t(got);
        zs.next_in = FIn.get();
        zs.avail_in = uInt(got);
      }
      zs.next_out = reinterpret_cast<Bytef*>(ADst);
      zs.avail_out = uInt(ACap);
      const uInt inBefore = zs.avail_in;
      const int rc = inflate(&zs, Z_NO_FLUSH);
      const size_t produced = ACap - zs.avail_out;
      if (rc == Z_STREAM_END) {
        FEnded = true;
      } else if (rc == Z_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        Fail("bad deflate data");
      } else if (produced == 0 && zs.avail_in == inBefore) {
        // Output still pending inside inflate needs no input; a step without
        // progress means the data ends early (or is damaged).
        if (zs.avail_in == 0 && FInLeft == 0) Fail("truncated deflate data");
        if (zs.avail_in > 0) Fail("bad deflate data");
      }
      if (produced > 0) return produced;
    }
    return 0;
  }

  // The whole entry in one call, kept when its size and CRC match the record.
  // Anything else leaves it to the streamed path, which names the fault.
  bool InflateWhole(zip_t* z, int AIndex) {
    std::string in(size_t(FStat.comp_size), '\0');
    {
      std::lock_guard<std::mutex> lock(FShared->FLock);
      ZipFilePtr file(zip_fopen_index(z, zip_uint64_t(AIndex), ZIP_FL_COMPRESSED));
      if (!file) return false;
      size_t got = 0;
      while (got < in.size()) {
        const zip_int64_t n = zip_fread(file.get(), in.data() + got, in.size() - got);
        if (n <= 0) return false;
        got += size_t(n);
      }
    }
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    if (!d) return false;
    std::string out(size_t(FStat.size), '\0');
    size_t produced = 0;
    if (libdeflate_deflate_decompress(d.get(), in.data(), in.size(), out.data(), out.size(), &produced) !=
            LIBDEFLATE_SUCCESS ||
        produced != out.size() || libdeflate_crc32(0, out.data(), out.size()) != FStat.crc)
      return false;
    FWhole = std::make_unique<std::string>(std::move(out));
    return true;
  }

  size_t WholeStep(char* ADst, size_t ACap) {
    const size_t n = std::min(ACap, FWhole->size() - FWholeAt);
    std::memcpy(ADst, FWhole->data() + FWholeAt, n);
    FWholeAt += n;
    return n;
  }

  size_t CopyStep(char* ADst, size_t ACap) {
    std::lock_guard<std::mutex> lock(FShared->FLock);
    zip_int64_t got = zip_fread(FFile.get(), ADst, ACap);
    if (got < 0) ReadFailed();
    return size_t(got);
  }

  // The end checks of every streamed entry; an entry inflated whole was
  // checked before its first byte went out.
  void Finish() {
    if (FProduced != FStat.size) Fail("size differs from its record");
    if (FRaw && !FWhole && FCrc != FStat.crc) Fail("CRC mismatch");
    FDone = true;
    StopAhead();
    FWhole.reset();
    FZ.reset();
    FIn.reset();
    CloseFile();
  }

  void CloseFile() {
    if (!FFile) return;
    std::lock_guard<std::mutex> lock(FShared->FLock);
    FFile.reset();
  }

  // The ring the inflating thread fills and Next empties, slot by slot in
  // order. The thread reports the end with the CRC of what it inflated, for
  // Finish to check; a failure reaches the caller once the slots before it
  // are read.
  struct TAhead {
    std::mutex FLock;
    std::condition_variable FFilled;  // a slot was filled, or the thread ended
    std::condition_variable FEmptied; // a slot was given back, or the stop asked for
    std::unique_ptr<char[]> FSlot[kAheadSlots];
    size_t FLen[kAheadSlots] = {};
    uint64_t FFilledCount = 0;   // slots filled so far
    uint64_t FEmptiedCount = 0;  // slots given back so far
    bool FEnded = false;         // all data is in the ring
    uint32_t FCrc = 0;           // of all the data, once it ended
    bool FStop = false;          // the reader went away
    std::string FError;          // what failed on the thread
    bool FOutOfMemory = false;   // the thread ran out of memory
    std::thread FThread;
  };

  void StartAhead() {
    auto ahead = std::make_unique<TAhead>();
    for (auto& slot : ahead->FSlot) slot.reset(new char[kAheadChunk]);
    FAhead = std::move(ahead);
    try {
      FAhead->FThread = std::thread(&EntryReader::Produce, this);
    } catch (const std::system_error&) {
      FAhead.reset();  // no thread to be had: inflate as it is read
    }
  }

  void StopAhead() {
    if (!FAhead) return;
    {
      std::lock_guard<std::mutex> lock(FAhead->FLock);
      FAhead->FStop = true;
    }
    FAhead->FEmptied.notify_all();
    FAhead->FThread.join();
    FAhead.reset();
  }

  // The inflating thread: fills free slots until the end or a failure.
  void Produce() {
    TAhead& a = *FAhead;
    uint32_t crc = 0;
    try {
      for (;;) {
        char* dst;
        {
          std::unique_lock<std::mutex> lock(a.FLock);
          a.FEmptied.wait(lock, [&] { return a.FStop || a.FFilledCount - a.FEmptiedCount < kAheadSlots; });
          if (a.FStop) return;
          dst = a.FSlot[a.FFilledCount % kAheadSlots].get();
        }
        size_t len = 0;
        while (len < kAheadChunk) {
          const size_t n = InflateStep(dst + len, kAheadChunk - len);
          if (n == 0) break;
          len += n;
        }
        const bool end = len < kAheadChunk;
        crc = libdeflate_crc32(crc, dst, len);
        {
          std::lock_guard<std::mutex> lock(a.FLock);
          if (len > 0) a.FLen[a.FFilledCount++ % kAheadSlots] = len;
          a.FEnded = end;
          a.FCrc = crc;
        }
        a.FFilled.notify_one();
        if (end) return;
      }
    } catch (const zeq::EBrokenPackage& e) {
      std::lock_guard<std::mutex> lock(a.FLock);
      a.FError = e.Detail();
    } catch (const std::bad_alloc&) {
      std::lock_guard<std::mutex> lock(a.FLock);
      a.FOutOfMemory = true;
      a.FError = FLabel + ": out of memory";
    } catch (const std::exception&) {
      std::lock_guard<std::mutex> lock(a.FLock);
      a.FError = FLabel + ": cannot be inflated";
    }
    a.FFilled.notify_one();
  }

  // Up to ACap bytes of the slot being read; the next slot once it is used up.
  size_t AheadStep(char* ADst, size_t ACap) {
    TAhead& a = *FAhead;
    if (FSlotAt == FSlotLen) {
      std::unique_lock<std::mutex> lock(a.FLock);
      if (FSlotLen > 0) {
        ++a.FEmptiedCount;
        FSlotLen = FSlotAt = 0;
        a.FEmptied.notify_one();
      }
      a.FFilled.wait(lock, [&] { return a.FFilledCount > a.FEmptiedCount || a.FEnded || !a.FError.empty(); });
      if (a.FFilledCount > a.FEmptiedCount) {
        FSlotLen = a.FLen[a.FEmptiedCount % kAheadSlots];
      } else if (!a.FError.empty()) {
        if (a.FOutOfMemory) throw std::bad_alloc();
        const std::string error = a.FError;
        lock.unlock();
        zeq::RaiseBrokenPackage(error);
      } else {
        FCrc = a.FCrc;
        return 0;
      }
    }
    const size_t n = std::min(ACap, FSlotLen - FSlotAt);
    std::memcpy(ADst, FAhead->FSlot[a.FEmptiedCount % kAheadSlots].get() + FSlotAt, n);
    FSlotAt += n;
    return n;
  }

  std::shared_ptr<zeq::ZipShared> FShared;  // keeps the archive open while the entry is read
  std::string FLabel;
  std::string FError;  // set once a check failed
  zip_stat_t FStat;
  std::unique_ptr<z_stream, InflateEnd> FZ;  // declared before FFile: ends first
  ZipFilePtr FFile;
  std::unique_ptr<unsigned char[]> FIn;
  std::unique_ptr<std::string> FWhole;  // the entry inflated in one call, checked
  size_t FWholeAt = 0;
  std::unique_ptr<TAhead> FAhead;  // the ring while an inflating thread runs
  size_t FSlotAt = 0;   // bytes of the slot being read that were given out
  size_t FSlotLen = 0;  // its length; 0 while no slot is held
  uint64_t FInLeft = 0;
  uint64_t FProduced = 0;
  uint32_t FCrc = 0;
  bool FDeflate = false;
  bool FRaw = false;
  bool FEnded = false;  // inflate reached the end of the deflate data
  bool FDone = false;   // every check passed
};

// An entry as a stream that inflates as it is read. Seeking back starts
// the entry again; seeking forward reads up to the position.
class TZipEntryStream final : public TZEQStream {
 public:
  TZipEntryStream(std::shared_ptr<zeq::ZipShared> AShared, int AIndex, std::string ALabel)
      : FShared(AShared), FIndex(AIndex), FLabel(ALabel),
        FReader(std::make_unique<EntryReader>(std::move(AShared), AIndex, std::move(ALabel))) {}

  size_t Read(void* ABuffer, size_t ACount) override {
    size_t n = FReader->Next(static_cast<char*>(ABuffer), ACount);
    FPosition += n;
    return n;
  }
  uint64_t Size() const override { return FReader->Claimed(); }
  uint64_t Position() const override { return FPosition; }
  void Seek(uint64_t APosition) override {
    if (APosition == FPosition) return;
    if (APosition < FPosition) {
      FReader = std::make_unique<EntryReader>(FShared, FIndex, FLabel);
      FPosition = 0;
    }
    char skip[16 * 1024];
    while (FPosition < APosition) {
      size_t n = FReader->Next(skip, size_t(std::min<uint64_t>(sizeof skip, APosition - FPosition)));
      if (n == 0) break;
      FPosition += n;
    }
    FPosition = APosition;  // past the end: the reader is done and reads nothing
  }

 private:
  std::shared_ptr<zeq::ZipShared> FShared;
  int FIndex;
  std::string FLabel;
  std::unique_ptr<EntryReader> FReader;
  uint64_t FPosition = 0;
};

}  // namespace

TZRBZipArchiveIntfRtl::TZRBZipArchiveIntfRtl() : TZRBZipArchiveIntfRtl(zeq::ZipLimits::Defaults()) {}

TZRBZipArchiveIntfRtl::TZRBZipArchiveIntfRtl(const zeq::ZipLimits& ALimits) : FLimits(ALimits) {}

TZRBZipArchiveIntfRtl::~TZRBZipArchiveIntfRtl() = default;

int TZRBZipArchiveIntfRtl::Count() const { return int(FNames.size()); }

uint64_t TZRBZipArchiveIntfRtl::TotalRead() const { return FShared ? FShared->FTotalRead : 0; }

void TZRBZipArchiveIntfRtl::Uncount(uint64_t ABytes) {
  if (FShared) FShared->FTotalRead -= std::min(ABytes, FShared->FTotalRead);
}

void TZRBZipArchiveIntfRtl::LoadFromStream(TZEQStream& AStream) {
  // A file is read in place; a memory stream is copied in one piece.
  if (auto* file = dynamic_cast<TZEQFileStream*>(&AStream)) {
    const uint64_t at = std::min(file->Position(), file->Size());
    const uint64_t len = file->Size() - at;
    file->Seek(file->Size());
    LoadFromFile(file->FileName(), at, len);
    return;
  }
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
  FFile.clear();
  FFileStart = 0;
  auto shared = std::make_shared<zeq::ZipShared>(FLimits);
  shared->FBytes = std::move(ABytes);
  shared->FArchiveSize = shared->FBytes.size();
  zip_error_t err;
  zip_error_init(&err);
  // The buffer source does not own the bytes; ZipShared keeps them past the handle.
  zip_source_t* src = zip_source_buffer_create(shared->FBytes.data(), shared->FBytes.size(), 0, &err);
  const bool memory = !src && zeq::OutOfMemory(&err);
  zip_error_fini(&err);
  if (memory) throw std::bad_alloc();
  if (!src) zeq::RaiseBrokenPackage("archive: cannot be read");
  OpenSource(std::move(shared), src);
}

void TZRBZipArchiveIntfRtl::LoadFromFile(const std::filesystem::path& AFileName, uint64_t AStart, uint64_t ALength) {
  Close();
  if (ALength > FLimits.FMaxArchiveSize) zeq::RaiseBrokenPackage("archive: size over limit");
  if (ALength == 0) zeq::RaiseBrokenPackage("archive: not a ZIP archive (empty)");
  auto shared = std::make_shared<zeq::ZipShared>(FLimits);
  shared->FArchiveSize = ALength;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_file_create(AFileName.c_str(), AStart, zip_int64_t(ALength), &err);
  const bool memory = !src && zeq::OutOfMemory(&err);
  zip_error_fini(&err);
  if (memory) throw std::bad_alloc();
  if (!src) zeq::RaiseBrokenPackage("archive: cannot be read");
  OpenSource(std::move(shared), src);
  // Read again by this name later, whatever the working folder is then.
  std::error_code ec;
  FFile = std::filesystem::absolute(AFileName, ec);
  if (ec) FFile = AFileName;
  FFileStart = AStart;
}

void TZRBZipArchiveIntfRtl::OpenSource(std::shared_ptr<zeq::ZipShared> AShared, zip_source* ASource) {
  zip_error_t err;
  zip_error_init(&err);
  zip_t* z = zip_open_from_source(ASource, ZIP_RDONLY, &err);
  // libzip reports some allocations that fail while it reads the central
  // directory as a fault of the archive ("Not a zip archive"): a second
  // open tells the two apart, as a sound archive then opens.
  for (int attempt = 0; !z && attempt < 2; ++attempt) {
    const bool memory = zeq::OutOfMemory(&err);
    if (memory || attempt == 1) {
      std::string why = memory ? std::string() : zip_error_strerror(&err);
      zip_source_free(ASource);
      zip_error_fini(&err);
      if (memory) throw std::bad_alloc();
      zeq::RaiseBrokenPackage("archive: not a ZIP archive (" + why + ")");
    }
    zip_error_fini(&err);
    zip_error_init(&err);
    z = zip_open_from_source(ASource, ZIP_RDONLY, &err);
  }
  zip_error_fini(&err);
  AShared->FZip.reset(z);
  FShared = std::move(AShared);
  zip_int64_t n = zip_get_num_entries(z, 0);
  if (n < 0) zeq::RaiseBrokenPackage("archive: bad entry count");
  if (uint64_t(n) > zeq::Limits::MaxPackageItems)
    zeq::RaiseBrokenPackage("archive: more than " + std::to_string(zeq::Limits::MaxPackageItems) + " entries");
  const zeq::TLoadPartScope named("archive directory");
  FNames.reserve(size_t(n));
  FIndex.reserve(size_t(n));
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    if (!raw) zeq::CheckZipMemory(zip_get_error(z));
    // The entry counts against the load's budget: libzip's records, the name
    // and its folded key (at most as long), before they are made.
    const size_t units = raw ? std::strlen(raw) : 0;
    zeq::ChargeLoad(zeq::Limits::ZipEntryBytes + 2 * zeq::TextHeapCost(units) + units);
    FNames.push_back(raw ? zeq::FromUtf8(raw) : std::u16string());
    // Equal part names make the package ambiguous: it is refused, not read
    // from one of them.
    if (!FIndex.emplace(zeq::FoldEntryName(FNames.back()), int(i)).second && !FNames.back().empty())
      zeq::RaiseBrokenPackage("archive: two entries named " + zeq::ToUtf8(FNames.back()));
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
  const int i = Require(AFilename);
  return std::make_unique<TZipEntryStream>(FShared, i, EntryLabel(FNames[size_t(i)]));
}

std::unique_ptr<TZEQMemoryStream> TZRBZipArchiveIntfRtl::ReadStream(std::u16string_view AFilename) {
  return std::make_unique<TZEQMemoryStream>(ReadBytes(AFilename));
}

void TZRBZipArchiveIntfRtl::CloseRead() {
  FShared.reset();
  FFile.clear();
  FFileStart = 0;
  FNames.clear();
  FIndex.clear();
}

void TZRBZipArchiveIntfRtl::Close() {
  CloseRead();
  if (!FWriting) return;
  AbandonEntry();
  std::unique_ptr<zeq::ZipWriting> w = std::move(FWriting);
  FWriteStream = nullptr;
  FCurrFilename.clear();
  if (w->Stray) throw zeq::Exception("ZIP archive: an abandoned entry's bytes could not be taken back");
  const uint64_t directory = w->Written;
  std::string cd;
  for (const zeq::ZipWriting::TEntry& e : w->Entries) {
    Put32(cd, 0x02014B50);
    Put16(cd, kMadeBy);
    PutEntryFields(cd, e);
    Put16(cd, 0);  // comment
    Put16(cd, 0);  // disk
    Put16(cd, 0);  // internal attributes
    Put32(cd, kUnixFileAttributes);
    Put32(cd, e.Offset);
    cd += e.Name;
  }
  if (directory + cd.size() + 22 > kMax32) throw zeq::Exception("ZIP archive: larger than 4 GiB (would need ZIP64)");
  const uint32_t directorySize = uint32_t(cd.size());
  Put32(cd, 0x06054B50);
  Put16(cd, 0);  // this disk
  Put16(cd, 0);  // disk of the directory
  Put16(cd, uint16_t(w->Entries.size()));
  Put16(cd, uint16_t(w->Entries.size()));
  Put32(cd, directorySize);
  Put32(cd, uint32_t(directory));
  Put16(cd, 0);  // comment
  w->Put(cd);
}

// ---- writing ----

void TZRBZipArchiveIntfRtl::SaveToStream(TZEQMemoryStream& AStream) {
  auto sink = std::make_unique<TMemorySink>(AStream);
  SaveToSink(*sink);
  FWriting->OwnSink = std::move(sink);
  FWriteStream = &AStream;
}

void TZRBZipArchiveIntfRtl::SaveToSink(TZEQByteSink& ASink) {
  Close();
  auto w = std::make_unique<zeq::ZipWriting>(kDeflateLevel);
  w->Sink = &ASink;
  FWriting = std::move(w);
}

namespace {

std::u16string JoinEntryName(std::u16string_view AFolderName, std::u16string_view AFilename) {
  std::u16string name(AFolderName);
  if (!name.empty()) name += u'/';
  name += AFilename;
  return name;
}

}  // namespace

std::unique_ptr<TZEQMemoryStream> TZRBZipArchiveIntfRtl::CreateStream(std::u16string_view AFilename) {
  FCurrFilename = AFilename;
  return std::make_unique<TZEQMemoryStream>();
}

std::unique_ptr<TZEQMemoryStream> TZRBZipArchiveIntfRtl::CreateStream(std::u16string_view AFolderName,
                                                                      std::u16string_view AFilename) {
  return CreateStream(JoinEntryName(AFolderName, AFilename));
}

void TZRBZipArchiveIntfRtl::CloseStream(std::unique_ptr<TZEQMemoryStream> AStream) {
  if (FCurrFilename.empty() || !AStream) return;
  const std::u16string name = std::exchange(FCurrFilename, std::u16string());
  AStream->Seek(0);
  AddEntry(name, AStream->Bytes());
}

void TZRBZipArchiveIntfRtl::Write(std::u16string_view AFilename, TZEQStream& ASource) {
  ASource.Seek(0);
  if (auto* mem = dynamic_cast<TZEQMemoryStream*>(&ASource)) {
    AddEntry(AFilename, mem->Bytes());
    return;
  }
  BeginEntry(AFilename);
  try {
    std::string piece(kChunk, '\0');
    while (const size_t n = ASource.Read(piece.data(), piece.size())) WriteEntry(std::string_view(piece.data(), n));
    EndEntry();
  } catch (...) {
    AbandonEntry();
    throw;
  }
}

void TZRBZipArchiveIntfRtl::Write(std::u16string_view AFolderName, std::u16string_view AFilename,
                                  TZEQStream& ASource) {
  Write(JoinEntryName(AFolderName, AFilename), ASource);
}

void TZRBZipArchiveIntfRtl::AddEntry(std::u16string_view AName, std::string_view ABytes) {
  BeginEntry(AName);
  try {
    WriteEntry(ABytes);
    EndEntry();
  } catch (...) {
    AbandonEntry();
    throw;
  }
}

void TZRBZipArchiveIntfRtl::BeginEntry(std::u16string_view AFolderName, std::u16string_view AFilename) {
  BeginEntry(JoinEntryName(AFolderName, AFilename));
}

namespace {

std::string LocalHeader(const zeq::ZipWriting::TEntry& AEntry) {
  std::string local;
  Put32(local, 0x04034B50);
  PutEntryFields(local, AEntry);
  local += AEntry.Name;
  return local;
}

}  // namespace

void TZRBZipArchiveIntfRtl::BeginEntry(std::u16string_view AName) {
  if (!FWriting) throw zeq::Exception("ZIP archive is not open for writing");
  zeq::ZipWriting& w = *FWriting;
  if (w.Open) throw zeq::Exception("ZIP entry " + w.Current.Name + ": not ended");
  std::string name = zeq::ToUtf8(AName);
  std::string label = "ZIP entry " + name;
  if (name.empty()) throw zeq::Exception("ZIP entry without a name");
  if (name.size() > 0xFFFF) throw zeq::Exception(label.substr(0, 64) + "...: name too long");
  if (w.Entries.size() >= 0xFFFF) throw zeq::Exception("ZIP archive: more than 65535 entries (would need ZIP64)");
  const uint64_t offset = w.Written;
  if (offset + 30 + name.size() > kMax32) throw zeq::Exception("ZIP archive: larger than 4 GiB (would need ZIP64)");
  // Two entries of one name make an archive no reader can trust.
  std::u16string folded = zeq::FoldEntryName(AName);
  if (w.Names.count(folded)) throw zeq::Exception(label + ": written twice");
  zeq::ZipWriting::TEntry e;
  e.Name = std::move(name);
  e.Offset = uint32_t(offset);
  e.Flags = std::any_of(e.Name.begin(), e.Name.end(), [](char c) { return uint8_t(c) >= 0x80; }) ? 0x0800 : 0;
  w.Names.insert(folded);
  w.CurrentFolded = std::move(folded);
  w.Current = std::move(e);
  w.Label = std::move(label);
  w.Open = true;
  w.Streaming = false;
  w.Held.clear();
  // The deflated bytes are held until the entry ends or they pass
  // kHeldEntry; then the local header (flagged: CRC and sizes follow the
  // data) and they go out, and the rest as it comes.
  w.Deflater.Begin([&w](std::string_view ABytes) {
    if (w.Current.Offset + 30 + w.Current.Name.size() + w.Deflater.PackedSize() + ABytes.size() + 16 > kMax32)
      throw zeq::Exception("ZIP archive: larger than 4 GiB (would need ZIP64)");
    if (w.Streaming) {
      w.Put(ABytes);
      return;
    }
    w.Held += ABytes;
    if (w.Held.size() <= kHeldEntry) return;
    w.Current.Flags |= kFlagDescriptor;
    w.Put(LocalHeader(w.Current));
    w.Put(w.Held);
    w.Held = std::string();
    w.Streaming = true;
  });
}

void TZRBZipArchiveIntfRtl::WriteEntry(std::string_view ABytes) {
  if (!FWriting || !FWriting->Open) throw zeq::Exception("ZIP entry is not open for writing");
  zeq::ZipWriting& w = *FWriting;
  const uint64_t size = w.Deflater.Size() + ABytes.size();
  if (size > FLimits.FMaxEntrySize) throw zeq::Exception(w.Label + ": uncompressed size over limit");
  if (size > FLimits.FMaxTotalSize - w.Total) throw zeq::Exception(w.Label + ": package uncompressed total over limit");
  // The sizes of a header are 32 bits; larger ones need ZIP64, which is not written.
  if (size > kMax32) throw zeq::Exception(w.Label + ": 4 GiB or more (would need ZIP64)");
  w.Deflater.Write(ABytes);
}

void TZRBZipArchiveIntfRtl::EndEntry() {
  if (!FWriting || !FWriting->Open) throw zeq::Exception("ZIP entry is not open for writing");
  zeq::ZipWriting& w = *FWriting;
  w.Deflater.Finish();
  zeq::ZipWriting::TEntry& e = w.Current;
  if (w.Deflater.Size() > kMax32 || w.Deflater.PackedSize() > kMax32)
    throw zeq::Exception(w.Label + ": 4 GiB or more (would need ZIP64)");
  e.Crc = w.Deflater.Crc();
  e.Size = uint32_t(w.Deflater.Size());
  e.CompSize = uint32_t(w.Deflater.PackedSize());
  if (w.Streaming) {
    std::string descriptor;
    Put32(descriptor, 0x08074B50);
    Put32(descriptor, e.Crc);
    Put32(descriptor, e.CompSize);
    Put32(descriptor, e.Size);
    w.Put(descriptor);
  } else {
    w.Put(LocalHeader(e));
    w.Put(w.Held);
    w.Held = std::string();
  }
  w.Total += e.Size;
  w.Entries.push_back(std::move(e));
  w.Current = {};
  w.CurrentFolded.clear();
  w.Open = false;
  w.Streaming = false;
}

void TZRBZipArchiveIntfRtl::AbandonEntry() {
  if (!FWriting || !FWriting->Open) return;
  zeq::ZipWriting& w = *FWriting;
  w.Deflater.Abandon();
  // The sink goes back to where the entry's local header began: a streaming
  // reader, which walks the local headers, would take what was written of it
  // for an entry (and fail in its cut data). Whatever went out counts, also
  // an entry cut in its first write or after its last.
  if (w.Written > w.Current.Offset) {
    if (w.Sink->Unwrite(w.Written - w.Current.Offset))
      w.Written = w.Current.Offset;
    else
      w.Stray = true;
  }
  w.Held = std::string();
  w.Names.erase(w.CurrentFolded);
  w.Current = {};
  w.CurrentFolded.clear();
  w.Open = false;
  w.Streaming = false;
}

std::string TZRBZipArchiveIntfRtl::Inflate(int AIndex) {
  std::string out;
  ReadInto(AIndex, 0, out);
  return out;
}

zeq::ZipEntryRecord TZRBZipArchiveIntfRtl::Record(std::u16string_view AFilename) const {
  zeq::ZipEntryRecord r;
  const int i = Find(AFilename);
  if (i < 0 || !FShared) return r;
  zip_stat_t st;
  zip_stat_init(&st);
  {
    std::lock_guard<std::mutex> lock(FShared->FLock);
    if (zip_stat_index(FShared->FZip.get(), zip_uint64_t(i), 0, &st) != 0) return r;
  }
  if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC)) return r;
  r.Index = i;
  r.Size = st.size;
  r.Crc = st.crc;
  return r;
}

void TZRBZipArchiveIntfRtl::ReadInto(int AIndex, uint64_t AFrom, std::string& ABytes, bool AStreamed) {
  const std::string label = EntryLabel(FNames.at(size_t(AIndex)));
  EntryReader reader(FShared, AIndex, label, AStreamed);
  const uint64_t from = std::min(AFrom, reader.Claimed());
  char skip[16 * 1024];
  for (uint64_t done = 0; done < from;) {
    const size_t n = reader.Next(skip, size_t(std::min<uint64_t>(sizeof skip, from - done)));
    if (n == 0) break;
    done += n;
  }
  // The claim is within the caps and what the compressed data can hold (the
  // reader checked both); an entry that compresses about as well as real
  // data gets its buffer once at its size, a larger claim grows the buffer
  // only as bytes arrive.
  const uint64_t want = reader.Claimed() - from;
  ABytes.clear();
  ABytes.resize(size_t(std::min(want, std::max<uint64_t>(1 << 20, 4 * reader.Compressed()))));
  size_t at = 0;
  for (;;) {
    if (at == ABytes.size()) {
      if (at >= want) break;
      ABytes.resize(size_t(std::min<uint64_t>(want, 2 * uint64_t(at))));
    }
    const size_t n = reader.Next(ABytes.data() + at, ABytes.size() - at);
    if (n == 0) break;
    at += n;
  }
  ABytes.resize(at);
  // The read past the claim runs the end checks, or finds more data than it said.
  char probe;
  if (reader.Next(&probe, 1) != 0) zeq::RaiseBrokenPackage(label + ": more data than its record says");
}

std::string TZRBZipArchiveIntfRtl::ReadHead(int AIndex, size_t ACount) {
  EntryReader reader(FShared, AIndex, EntryLabel(FNames.at(size_t(AIndex))), true);
  std::string head(size_t(std::min<uint64_t>(ACount, reader.Claimed())), '\0');
  size_t at = 0;
  while (at < head.size()) {
    const size_t n = reader.Next(head.data() + at, head.size() - at);
    if (n == 0) break;
    at += n;
  }
  head.resize(at);
  return head;
}

std::shared_ptr<zeq::ZipOrigin> TZRBZipArchiveIntfRtl::Origin() const {
  if (!FShared) throw zeq::Exception("Archive is not open");
  if (!FFile.empty()) return std::make_shared<zeq::ZipOrigin>(FFile, FFileStart, FLimits);
  auto same = std::make_unique<TZRBZipArchiveIntfRtl>(FLimits);
  same->FShared = FShared;
  same->FNames = FNames;
  same->FIndex = FIndex;
  return std::make_shared<zeq::ZipOrigin>(std::move(same));
}

namespace zeq {

ZipOrigin::ZipOrigin(std::unique_ptr<TZRBZipArchiveIntfRtl> AInMemory)
    : FLimits(AInMemory->Limits()), FArchive(std::move(AInMemory)) {}

ZipOrigin::ZipOrigin(std::filesystem::path AFile, uint64_t AStart, const ZipLimits& ALimits)
    : FFile(std::move(AFile)), FStart(AStart), FLimits(ALimits) {}

ZipOrigin::~ZipOrigin() = default;

TZRBZipArchiveIntfRtl& ZipOrigin::Archive() {
  if (FFile.empty()) return *FArchive;
  const std::string file = "file " + FFile.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FFile, ec)) RaiseBrokenPackage(file + ": removed since it was read");
  const uint64_t size = std::filesystem::file_size(FFile, ec);
  const auto time = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(FFile, ec);
  if (ec) RaiseBrokenPackage(file + ": cannot be read again (" + ec.message() + ")");
  // The file opened again is kept while it stays as it was.
  if (FArchive && size == FOpenedSize && time == FOpenedTime) return *FArchive;
  FArchive.reset();
  FCounted.clear();
  if (size <= FStart) RaiseBrokenPackage(file + ": changed since it was read (shorter)");
  auto archive = std::make_unique<TZRBZipArchiveIntfRtl>(FLimits);
  try {
    archive->LoadFromFile(FFile, FStart, size - FStart);
  } catch (const EBrokenPackage& e) {
    RaiseBrokenPackage(file + ": changed since it was read (" + e.Detail() + ")");
  }
  FArchive = std::move(archive);
  FOpenedSize = size;
  FOpenedTime = time;
  return *FArchive;
}

int ZipOrigin::Seen(TZRBZipArchiveIntfRtl& AArchive, std::u16string_view AName, const ZipEntryRecord& ASeen) {
  const ZipEntryRecord now = AArchive.Record(AName);
  const std::string where = FFile.empty() ? std::string() : " of file " + FFile.string();
  if (now.Index < 0) RaiseBrokenPackage(EntryLabel(std::u16string(AName)) + where + ": removed since it was read");
  if (now.Size != ASeen.Size || now.Crc != ASeen.Crc)
    RaiseBrokenPackage(EntryLabel(std::u16string(AName)) + where + ": changed since it was read (size or CRC)");
  // A picture whose bytes were freed reads them again: the package's
  // bytes count once, however often they are asked for.
  auto [counted, first] = FCounted.emplace(now.Index, 0);
  if (!first) AArchive.Uncount(counted->second);
  counted->second = now.Size;
  return now.Index;
}

void ZipOrigin::Read(std::u16string_view AName, const ZipEntryRecord& ASeen, uint64_t AFrom, std::string& ABytes) {
  std::lock_guard<std::mutex> lock(FLock);
  TZRBZipArchiveIntfRtl& archive = Archive();
  archive.ReadInto(Seen(archive, AName, ASeen), AFrom, ABytes, true);
}

std::unique_ptr<TZEQStream> ZipOrigin::Open(std::u16string_view AName, const ZipEntryRecord& ASeen, uint64_t AFrom) {
  std::lock_guard<std::mutex> lock(FLock);
  TZRBZipArchiveIntfRtl& archive = Archive();
  Seen(archive, AName, ASeen);
  // The stream keeps the archive it reads, should the file be opened again.
  std::unique_ptr<TZEQStream> stream = archive.OpenStream(AName);
  stream->Seek(AFrom);
  return stream;
}

}  // namespace zeq
