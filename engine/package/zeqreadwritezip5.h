// ZIP archive interface of the package layer and its libzip adapter.
//
// Entry names compare through zeq::FoldEntryName; two entries of one name
// refuse the archive. Entries inflate as their stream is read, the caps
// counted as bytes arrive: a deflate entry up to 4 MiB inflates in one call
// with libdeflate, checked before its first byte is handed out; a larger one
// inflates ahead on a thread of its own into a ring of chunks, the thread
// stopped when the stream goes. Every libzip call on a shared handle holds
// the archive's lock. Failures raise zeq::EBrokenPackage, whose detail names
// the check and the entry.
//
// Writing (SaveToSink or SaveToStream ... Close) is our own small ZIP
// writer, appending only: an entry is deflated as its bytes are added, whole
// or in pieces (zeq::ZipDeflater, zeqzipdeflate.h: chunks deflated on worker
// threads for a large one). Its deflated bytes are held until it ends, then
// go out after a local header with its CRC and sizes; one whose deflated
// bytes pass 1 MiB goes out as it comes, after a local header flagged (bit 3)
// with them zero, and a data descriptor follows its data. The central
// directory follows at Close. Entries carry a fixed time (1980-01-01 00:00),
// so equal entries give equal archive bytes; "version made by" is Unix with
// a plain file's mode, and the name has the UTF-8 flag when it is not ASCII.
// An archive is kept readable by our reader: no ZIP64 (an archive of more
// than 65535 entries, an entry or archive of 4 GiB or more is refused with a
// message), an entry name written once (compared as the reader compares
// them), the reader's size caps applied to what is written. An abandoned
// entry leaves nothing when its bytes were still held or the target is a
// memory stream (cut back); bytes a sink took stay as a gap no directory
// record names.
//
// The local header signature PK\x03\x04 stands where the archive begins
// only when it has an entry: the first entry's local header is written
// there, and Close writes nothing before the directory (rewriting those four
// bytes there, as an archive with an entry already holds them, would change
// nothing); an archive without entries begins with its end record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqstream.h"

struct zip;
struct zip_source;
class TZEQByteSink;

namespace zeq {

// Caps applied while a package is read; defaults come from zeq::Limits.
struct ZipLimits {
  uint64_t FMaxEntrySize;    // uncompressed bytes of one entry
  uint64_t FMaxTotalSize;    // uncompressed bytes read from one archive, all entries together
  uint64_t FMaxArchiveSize;  // bytes of the archive itself
  static ZipLimits Defaults();
};

// The broken-package error: the engine's exception with its fixed text;
// Detail names the check and the part ("entry word/document.xml: CRC mismatch").
class EBrokenPackage : public Exception {
 public:
  static constexpr const char* Message = "Broken package";
  explicit EBrokenPackage(std::string ADetail) : Exception(Message), FDetail(std::move(ADetail)) {}
  const std::string& Detail() const { return FDetail; }

 private:
  std::string FDetail;
};

[[noreturn]] void RaiseBrokenPackage(const std::string& detail);

// The text that says what failed: the fixed message, and for a broken package
// its detail after ": " ("Broken package: entry word/document.xml: CRC mismatch"),
// and so for a storage error.
std::string ErrorText(const std::exception& AError);

// The open archive: its libzip handle and the bytes or file it reads from,
// shared by the archive and the entry streams it opened.
struct ZipShared;

// Entry names are compared in this form: %XX escapes decoded (when they
// spell UTF-8), "\" as "/", ASCII letters lower case.
std::u16string FoldEntryName(std::u16string_view name);

// An entry as the central directory gives it, no data read.
struct ZipEntryRecord {
  int Index = -1;  // -1: no such entry
  uint64_t Size = 0;
  uint32_t Crc = 0;
};

class ZipOrigin;
struct ZipWriting;

}  // namespace zeq

// The package container reaches its archive only through this interface.
// An archive is either read or written, never both.
class TZRBZipArchiveIntf {
 public:
  virtual ~TZRBZipArchiveIntf() = default;
  virtual int Count() const = 0;
  // Reads the archive from the stream's current position to its end.
  virtual void LoadFromStream(TZEQStream& AStream) = 0;
  // Index of the entry with that name, ignoring case; -1 when none.
  virtual int Find(std::u16string_view AFilename) const = 0;
  // The entry's uncompressed bytes as a stream positioned at 0 (caller owns it);
  // it may inflate as it is read and stay usable after the archive closes.
  virtual std::unique_ptr<TZEQStream> OpenStream(std::u16string_view AFilename) = 0;
  // The same as a memory stream.
  virtual std::unique_ptr<TZEQMemoryStream> ReadStream(std::u16string_view AFilename) = 0;
  // The entry's uncompressed bytes.
  virtual std::string ReadBytes(std::u16string_view AFilename) = 0;

  // Writing. A new memory stream to fill; CloseStream adds it as the entry
  // of that name: AFolderName, "/" and AFilename, the name alone when the
  // folder is empty.
  virtual std::unique_ptr<TZEQMemoryStream> CreateStream(std::u16string_view AFilename) = 0;
  virtual std::unique_ptr<TZEQMemoryStream> CreateStream(std::u16string_view AFolderName,
                                                         std::u16string_view AFilename) = 0;
  // Adds the stream under the name CreateStream remembered (when one is) and frees it.
  virtual void CloseStream(std::unique_ptr<TZEQMemoryStream> AStream) = 0;
  // Adds the source's bytes, from its start, as an entry.
  virtual void Write(std::u16string_view AFilename, TZEQStream& ASource) = 0;
  virtual void Write(std::u16string_view AFolderName, std::u16string_view AFilename, TZEQStream& ASource) = 0;
  // An entry written in pieces, one at a time: BeginEntry names it (as
  // CreateStream), WriteEntry adds bytes (deflated as they come), EndEntry
  // adds it; AbandonEntry drops what was written of it (nothing when no entry
  // is open), taking back what went to the target already (TZEQByteSink::
  // Unwrite; where the target cannot, Close raises rather than end the
  // archive). Any error of WriteEntry or EndEntry leaves the entry to be
  // abandoned.
  virtual void BeginEntry(std::u16string_view AFolderName, std::u16string_view AFilename) = 0;
  virtual void WriteEntry(std::string_view ABytes) = 0;
  virtual void EndEntry() = 0;
  virtual void AbandonEntry() = 0;
  // Opens the archive for writing into the stream from its position.
  virtual void SaveToStream(TZEQMemoryStream& AStream) = 0;
  // Opens the archive for writing into the sink (the caller's; it outlives
  // the writing). A failure of the sink raises its error.
  virtual void SaveToSink(TZEQByteSink& ASink) = 0;
  // Ends reading; ends writing with the central directory (an entry still
  // open is abandoned).
  virtual void Close() = 0;
};

// TZRBZipArchiveIntf over libzip. A file stream's archive is read from the
// file in place, any other stream's is held in memory. OpenStream inflates
// step by step as the stream is read; every entry is inflated under the caps
// of ZipLimits, counted as it is read, and its size and CRC are checked
// against the central directory when its end is reached.
class TZRBZipArchiveIntfRtl : public TZRBZipArchiveIntf {
 public:
  TZRBZipArchiveIntfRtl();
  explicit TZRBZipArchiveIntfRtl(const zeq::ZipLimits& ALimits);
  ~TZRBZipArchiveIntfRtl() override;

  int Count() const override;
  void LoadFromStream(TZEQStream& AStream) override;
  // Takes the archive bytes directly.
  void LoadFromBytes(std::string ABytes);
  // Reads ALength bytes of the file from AStart in place, through libzip's own handle.
  void LoadFromFile(const std::filesystem::path& AFileName, uint64_t AStart, uint64_t ALength);
  int Find(std::u16string_view AFilename) const override;
  std::unique_ptr<TZEQStream> OpenStream(std::u16string_view AFilename) override;
  std::unique_ptr<TZEQMemoryStream> ReadStream(std::u16string_view AFilename) override;
  std::string ReadBytes(std::u16string_view AFilename) override;
  std::unique_ptr<TZEQMemoryStream> CreateStream(std::u16string_view AFilename) override;
  std::unique_ptr<TZEQMemoryStream> CreateStream(std::u16string_view AFolderName,
                                                 std::u16string_view AFilename) override;
  void CloseStream(std::unique_ptr<TZEQMemoryStream> AStream) override;
  void Write(std::u16string_view AFilename, TZEQStream& ASource) override;
  void Write(std::u16string_view AFolderName, std::u16string_view AFilename, TZEQStream& ASource) override;
  void BeginEntry(std::u16string_view AFolderName, std::u16string_view AFilename) override;
  void WriteEntry(std::string_view ABytes) override;
  void EndEntry() override;
  void AbandonEntry() override;
  void SaveToStream(TZEQMemoryStream& AStream) override;
  void SaveToSink(TZEQByteSink& ASink) override;
  void Close() override;
  // The archive is open for writing.
  bool Writing() const { return FWriting != nullptr; }

  // Entry name at an index (decoded from the archive's name encoding).
  const std::u16string& Name(int AIndex) const;
  // The directory record of the entry with that name (Index -1 when none).
  zeq::ZipEntryRecord Record(std::u16string_view AFilename) const;
  // The entry's bytes from AFrom to its end into ABytes, sized once from the
  // record (a claim far past its compressed size grows as bytes arrive);
  // AStreamed inflates straight into it rather than through the reader's
  // one-call path; size and CRC checked as for any entry.
  void ReadInto(int AIndex, uint64_t AFrom, std::string& ABytes, bool AStreamed = false);
  // Up to ACount leading bytes, inflating no more than they take.
  std::string ReadHead(int AIndex, size_t ACount);
  // What it takes to read this archive's entries again once it is closed.
  std::shared_ptr<zeq::ZipOrigin> Origin() const;
  // Uncompressed bytes inflated from this archive so far.
  uint64_t TotalRead() const;
  // Takes bytes off the count against the package total: for an entry read
  // again whose bytes were counted already.
  void Uncount(uint64_t ABytes);
  const zeq::ZipLimits& Limits() const { return FLimits; }

 private:
  // Index of the entry or the missing-file exception.
  int Require(std::u16string_view AFilename) const;
  std::string Inflate(int AIndex);

  // Opens the archive from a source libzip takes over.
  void OpenSource(std::shared_ptr<zeq::ZipShared> AShared, zip_source* ASource);
  // Deflates the bytes into the target as the entry AName.
  void AddEntry(std::u16string_view AName, std::string_view ABytes);
  void BeginEntry(std::u16string_view AName);
  // Ends reading.
  void CloseRead();

  zeq::ZipLimits FLimits;
  std::shared_ptr<zeq::ZipShared> FShared;  // nil while closed
  std::filesystem::path FFile;  // the file read in place; empty for an archive in memory
  uint64_t FFileStart = 0;
  std::vector<std::u16string> FNames;
  std::unordered_map<std::u16string, int> FIndex;  // folded name -> first entry of that name
  // Writing: the entry name CreateStream handed out a stream for (empty when
  // none), the target (the caller's; it outlives the writing) and what has
  // been written.
  std::u16string FCurrFilename;
  TZEQMemoryStream* FWriteStream = nullptr;
  std::unique_ptr<zeq::ZipWriting> FWriting;  // nil unless open for writing
};

namespace zeq {

// Where an archive was read from, to read its entries again after it was
// closed: the archive's bytes when it was held in memory; else its file, opened
// again by name when an entry is asked for (and again after the file
// changed). A read checks that the entry is still the one seen at load (same
// size and CRC); a removed or changed file or entry raises EBrokenPackage
// naming both, and no other bytes are read. Reads are serialised.
class ZipOrigin {
 public:
  // Shares an archive held in memory.
  explicit ZipOrigin(std::unique_ptr<TZRBZipArchiveIntfRtl> AInMemory);
  // A file read in place from AStart.
  ZipOrigin(std::filesystem::path AFile, uint64_t AStart, const ZipLimits& ALimits);
  ~ZipOrigin();

  // The entry named AName that had the record ASeen at load, from AFrom on.
  void Read(std::u16string_view AName, const ZipEntryRecord& ASeen, uint64_t AFrom, std::string& ABytes);
  // The same as a stream that inflates as it is read (its size and CRC
  // checked at its end), from AFrom on.
  std::unique_ptr<TZEQStream> Open(std::u16string_view AName, const ZipEntryRecord& ASeen, uint64_t AFrom);
  // The file read in place; empty for an archive in memory.
  const std::filesystem::path& File() const { return FFile; }

 private:
  TZRBZipArchiveIntfRtl& Archive();
  // The entry's index now, raising when it is not the one seen at load; an
  // entry read before is counted once against the package total.
  int Seen(TZRBZipArchiveIntfRtl& AArchive, std::u16string_view AName, const ZipEntryRecord& ASeen);

  std::filesystem::path FFile;
  uint64_t FStart = 0;
  ZipLimits FLimits;
  std::mutex FLock;
  std::unique_ptr<TZRBZipArchiveIntfRtl> FArchive;  // nil until a file is opened again
  std::unordered_map<int, uint64_t> FCounted;        // entries of FArchive read so far: bytes counted
  uint64_t FOpenedSize = 0;                          // the file's size and time when it was
  std::filesystem::file_time_type FOpenedTime{};
};

}  // namespace zeq
