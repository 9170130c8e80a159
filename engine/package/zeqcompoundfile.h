// Compound files (OLE structured storage, MS-CFB) read from a byte buffer or
// through a stream: header, DIFAT, FAT, mini FAT and mini stream, directory;
// version 3 (512-byte) and 4 (4096-byte) sectors. Reading side only. Every
// chain is walked with a step limit and every sector checked against the FAT
// and the file's size, so a loop, an out-of-range sector or a stream longer
// than its chain raises EBrokenCompoundFile, never a hang or a read outside
// the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "base/zeqstream.h"

namespace zeq {

// The broken-compound-file error: the engine's exception with its fixed
// text; Detail names the check ("FAT: chain of stream WordDocument loops").
class EBrokenCompoundFile : public Exception {
 public:
  static constexpr const char* Message = "Broken compound file";
  explicit EBrokenCompoundFile(std::string ADetail) : Exception(Message), FDetail(std::move(ADetail)) {}
  const std::string& Detail() const { return FDetail; }

 private:
  std::string FDetail;
};

// Calls AVisit(AFirst, ACount) for each run of ANumbers in a row (each one
// more than the one before, without wrapping), in order: the run is
// ANumbers[AFirst] .. ANumbers[AFirst + ACount - 1]. So sectors or pages in
// a row are read at once. An AVisit that returns bool stops the walk with
// false; ForEachRun then answers false.
template <class TVisit>
bool ForEachRun(std::span<const uint32_t> ANumbers, TVisit&& AVisit) {
  for (size_t i = 0; i < ANumbers.size();) {
    size_t j = i + 1;
    while (j < ANumbers.size() && ANumbers[j - 1] != UINT32_MAX && ANumbers[j] == ANumbers[j - 1] + 1) ++j;
    if constexpr (std::is_void_v<std::invoke_result_t<TVisit&, size_t, size_t>>) {
      AVisit(i, j - i);
    } else {
      if (!AVisit(i, j - i)) return false;
    }
    i = j;
  }
  return true;
}

}  // namespace zeq

class TZEQCompoundFile {
 public:
  // Parses header, FAT, mini FAT and directory of ABytes, which are not
  // copied and must outlive this object. Raises EBrokenCompoundFile.
  explicit TZEQCompoundFile(std::string_view ABytes);
  // Reads AStream from its position to its end, sector runs as they are
  // asked for, never the whole file at once. AStream must outlive this
  // object; a read that comes short raises EBrokenCompoundFile.
  explicit TZEQCompoundFile(TZEQStream& AStream);

  // A stream of the file read piece by piece: any span of it is copied out
  // on request, so a large stream needs no buffer of its size. The compound
  // file must outlive it.
  class TReader {
   public:
    TReader() = default;
    uint64_t Size() const { return FSize; }
    // Copies [AOffset, AOffset + ACount) of the stream into ADest; false
    // (ADest untouched) when not all of it lies in the stream.
    bool ReadAt(uint64_t AOffset, char* ADest, size_t ACount) const;

   private:
    friend class TZEQCompoundFile;
    struct TExtent {
      uint64_t Offset = 0;  // in the stream
      uint64_t At = 0;      // in the file
      uint64_t Length = 0;
    };
    const TZEQCompoundFile* FFile = nullptr;
    std::vector<TExtent> FExtents;  // a regular stream's runs of sectors, in order
    std::string FSmall;             // a small stream's bytes
    uint64_t FSize = 0;
  };
  // The stream of that name for reading piece by piece; a missing stream
  // raises EBrokenCompoundFile.
  TReader Open(std::u16string_view AName) const;

  // The compound-file signature at the start of ABytes.
  static bool IsCompoundFile(std::string_view ABytes);

  uint16_t MajorVersion() const { return FMajor; }
  uint32_t SectorSize() const { return FSectorSize; }
  // Whether the root storage holds a stream of that name (case ignored for
  // ASCII letters, as the format compares names).
  bool HasStream(std::u16string_view AName) const;
  // The stream's bytes: a view into the buffer when its sectors lie in a
  // row, else assembled into AScratch (the view then points there). A
  // missing stream raises EBrokenCompoundFile.
  std::string_view Stream(std::u16string_view AName, std::string& AScratch) const;
  // The stream's bytes without copying a regular stream: one segment per
  // run of sectors in a row, views into the buffer. A small stream (mini
  // sectors), or any stream of a file read through a stream, is assembled
  // into AScratch, its one segment.
  zeq::TZEQSegmentedBytes Segments(std::u16string_view AName, std::string& AScratch) const;
  std::string ReadStream(std::u16string_view AName) const;
  // Names of the root storage's streams, in directory order.
  std::vector<std::u16string> StreamNames() const;

 private:
  struct TEntry {
    std::u16string Name;
    uint8_t Type = 0;  // 1 storage, 2 stream, 5 root
    uint32_t Left = 0, Right = 0, Child = 0;
    uint32_t Start = 0;
    uint64_t Size = 0;
  };

  void ReadHeader();
  void ReadFat();
  void ReadDirectory();
  // The sectors of the regular chain from AStart, checked; AWhat names it in errors.
  std::vector<uint32_t> Chain(uint32_t AStart, const std::string& AWhat) const;
  std::vector<uint32_t> MiniChain(uint32_t AStart, const std::string& AWhat) const;
  using TExtent = TReader::TExtent;
  // Runs of sectors in a row holding ASize bytes of a regular chain, checked.
  std::vector<TExtent> Extents(uint32_t AStart, uint64_t ASize, const std::string& AWhat) const;
  // Bytes of a regular chain, ASize of them: views into the buffer, or read into AScratch.
  zeq::TZEQSegmentedBytes ChainSegments(uint32_t AStart, uint64_t ASize, const std::string& AWhat,
                                        std::string& AScratch) const;
  // The stream's bytes, its size checked against the file.
  zeq::TZEQSegmentedBytes StreamBytes(const TEntry& AEntry, std::string& AScratch) const;
  // The bytes of the sector that lie in the file, checked; a view valid
  // until the next call.
  std::string_view SectorBytes(uint32_t ASector) const;
  // How many of the sector's bytes lie in the file; raises when none do.
  uint64_t SectorLength(uint32_t ASector) const;
  // Every sector of ASectors, whole, one after another into AOut.
  void ReadSectors(const std::vector<uint32_t>& ASectors, const char* AWhat, std::string& AOut) const;
  // File bytes [AAt, AAt + ACount) into ADest, which the caller checked lie in the file.
  void ReadAt(uint64_t AAt, char* ADest, size_t ACount) const;
  const TEntry* Find(std::u16string_view AName) const;
  // The stream entry of that name; a missing one raises.
  const TEntry& Named(std::u16string_view AName) const;

  std::string_view FBytes;          // the file, when read from a buffer
  TZEQStream* FSource = nullptr;    // else the stream it is read through
  uint64_t FBase = 0;               // where the file starts in FSource
  uint64_t FSize = 0;               // bytes of the file
  mutable std::string FSector;      // the last sector read through FSource
  mutable uint64_t FSectorAt = UINT64_MAX;
  uint16_t FMajor = 0;
  uint32_t FSectorShift = 9;
  uint32_t FSectorSize = 512;
  uint32_t FMiniCutoff = 4096;
  uint32_t FNumFatSectors = 0;
  uint32_t FFirstDirSector = 0;
  uint32_t FFirstMiniFatSector = 0;
  uint32_t FNumMiniFatSectors = 0;
  uint32_t FFirstDifatSector = 0;
  uint32_t FNumDifatSectors = 0;
  uint32_t FHeaderDifat[109] = {};
  uint64_t FSectorCount = 0;  // sectors the buffer holds, a partial last one included
  std::vector<uint32_t> FFat;
  std::vector<uint32_t> FMiniFat;
  std::vector<uint32_t> FMiniStreamSectors;  // the root entry's chain
  uint64_t FMiniStreamSize = 0;
  std::vector<TEntry> FEntries;
  std::vector<uint32_t> FRootChildren;  // entry indexes of the root's children, in tree order
};
