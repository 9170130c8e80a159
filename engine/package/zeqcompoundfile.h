// Compound files (OLE structured storage, MS-CFB) read from a byte buffer or
// through a stream: header, DIFAT, FAT, mini FAT and mini stream, directory;
// version 3 (512-byte) and 4 (4096-byte) sectors. Every chain is walked with
// a step limit and every sector checked against the FAT and the file's
// size, so a loop, an out-of-range sector or a stream longer than its chain
// raises EBrokenCompoundFile, never a hang or a read outside the file.
// Read within a load (zeq::TLoadBudget), the directory's entries count
// against its budget.
//
// Writing (TZEQCompoundFileWriter): a tree of storages and streams held in
// memory, or taken over from a file read (its streams' bytes read from it
// only when changed or saved), written out whole in one layout: header, FAT
// sectors, DIFAT sectors (past the header's 109 FAT sector numbers),
// directory, mini FAT, mini stream (streams under the 4096-byte cutoff),
// then each larger stream in sectors in a row. Each storage's children form
// a balanced binary tree ordered as the format compares names (shorter
// first, then code unit by code unit, each upper-cased by Unicode's simple
// mapping), coloured as a valid red-black tree. No walk of the tree
// recurses deeper than a storage's balanced tree of children, so a chain of
// storages however deep is built, saved and freed in little stack.
// SaveToFile goes through TZEQReplacingFile (base/zeqreplacingfile.h, with
// the storage error and the byte sinks): a failed save leaves whatever was
// there as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "base/zeqreplacingfile.h"
#include "base/zeqstream.h"

namespace zeq {

// The file read is no valid compound file; Detail names the check ("FAT:
// chain of stream WordDocument loops").
class EBrokenCompoundFile : public EStorageError {
 public:
  static constexpr const char* Message = "Broken compound file";
  explicit EBrokenCompoundFile(std::string ADetail) : EStorageError(Message, std::move(ADetail)) {}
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
  static constexpr uint32_t NoEntry = 0xFFFFFFFFu;
  // One directory entry as read.
  struct TEntry {
    std::u16string Name;
    uint8_t Type = 0;    // 1 storage, 2 stream, 5 root
    uint8_t Colour = 1;  // 0 red, 1 black
    uint32_t Left = 0, Right = 0, Child = 0;
    uint8_t Clsid[16] = {};
    uint32_t StateBits = 0;
    uint64_t CreationTime = 0, ModifiedTime = 0;
    uint32_t Start = 0;
    uint64_t Size = 0;
  };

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
  // Whether the root storage holds a stream of that name (case ignored as
  // the format compares names: each code unit upper-cased).
  bool HasStream(std::u16string_view AName) const;
  // The stream's bytes: a view into the buffer when its sectors lie in a
  // row, else assembled into AScratch (the view then points there). A
  // missing stream raises EBrokenCompoundFile.
  std::string_view Stream(std::u16string_view AName, std::string& AScratch) const;
  // Whether Stream gives that stream as a view into the buffer, copying
  // nothing (an empty stream too).
  bool InPlace(std::u16string_view AName) const;
  // The stream's bytes without copying a regular stream: one segment per
  // run of sectors in a row, views into the buffer. A small stream (mini
  // sectors), or any stream of a file read through a stream, is assembled
  // into AScratch, its one segment.
  zeq::TZEQSegmentedBytes Segments(std::u16string_view AName, std::string& AScratch) const;
  std::string ReadStream(std::u16string_view AName) const;
  // Names of the root storage's streams, in directory order.
  std::vector<std::u16string> StreamNames() const;

  // The directory: entry 0 is the root. Entries no storage reaches are
  // left out of Children.
  const std::vector<TEntry>& Entries() const { return FEntries; }
  // The entries of the storage AStorage (0: the root), in tree order; every
  // entry belongs to one storage at most (checked when read).
  std::span<const uint32_t> Children(uint32_t AStorage) const;
  // The stream entry AIndex for reading piece by piece.
  TReader OpenEntry(uint32_t AIndex) const;
  // Damage found in the directory, each damaged entry left out with what
  // hangs from its bad link, one text each ("directory: storage ObjectPool:
  // entry _1: sibling F8000007 outside the directory"), at most
  // kMaxDamageNoted of them; empty when the directory is sound.
  static constexpr size_t kMaxDamageNoted = 16;
  const std::vector<std::string>& Damage() const { return FDamage; }
  // The first damage in the root storage's own tree ("directory: sibling
  // F8000007 outside the directory"), empty when that tree is sound. A
  // stream the root does not reach while it is damaged may be one the
  // damage cut off: Open, Stream and the like raise this damage for it in
  // place of "not found".
  const std::string& RootDamage() const { return FRootDamage; }
  // Whether the root's damaged tree cut off a stream of that name: the
  // root reaches none, and the directory holds one that no storage reaches.
  bool CutOff(std::u16string_view AName) const;

 private:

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
  // Each storage's children, in tree order, one storage after another;
  // FChildSpan[i]: where storage i's run starts and its length.
  std::vector<uint32_t> FChildOrder;
  struct TChildSpan {
    uint32_t Storage = 0, First = 0, Count = 0;
  };
  std::vector<TChildSpan> FChildSpans;  // sorted by Storage
  std::vector<std::string> FDamage;
  std::string FRootDamage;
  std::vector<bool> FPlaced;  // per entry: some storage holds it
};

// A compound file to write: version 3 or 4, a tree of storages and streams.
class TZEQCompoundFileWriter {
 public:
  class TNode;
  explicit TZEQCompoundFileWriter(uint16_t AMajorVersion = 3);
  // Every storage and stream of AFile, with their class ids, state bits and
  // times; a stream's bytes are read from AFile when it is first changed or
  // when it is saved, so AFile (and what it reads from) must outlive this
  // object. Raises EBrokenCompoundFile for a stream whose chain is broken,
  // and for damage in AFile's directory (the first of its Damage): what the
  // damage cut off would be lost from the file written.
  explicit TZEQCompoundFileWriter(const TZEQCompoundFile& AFile);
  ~TZEQCompoundFileWriter();
  TZEQCompoundFileWriter(const TZEQCompoundFileWriter&) = delete;
  TZEQCompoundFileWriter& operator=(const TZEQCompoundFileWriter&) = delete;

  uint16_t MajorVersion() const { return FMajor; }
  TNode& Root() { return *FRoot; }

  // The whole file into ASink. Raises EStorageError (a bad or repeated
  // name, a file over zeq::Limits::MaxCompoundFileSize, a failing sink).
  void Save(TZEQByteSink& ASink) const;
  std::string SaveToString() const;
  // Through TZEQReplacingFile: the target is replaced only by a whole file,
  // keeping its mode and owner.
  void SaveToFile(const std::filesystem::path& AFileName) const;

 private:
  uint16_t FMajor;
  std::unique_ptr<TNode> FRoot;
};

// A storage (the root included) or a stream of a writer.
class TZEQCompoundFileWriter::TNode {
 public:
  TNode(std::u16string AName, uint8_t AType);
  // Frees the children without recursion, however deep they go.
  ~TNode();
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;
  const std::u16string& Name() const { return FName; }
  uint8_t Type() const { return FType; }  // 1 storage, 2 stream, 5 root
  bool IsStream() const { return FType == 2; }

  // Storages: the child of that name, nil when none. Two names are one when
  // they are equal once upper-cased as the format says, or lower-cased as
  // other readers look names up (olefile): "é" is "É", the Kelvin sign "k".
  TNode* Find(std::u16string_view AName) const;
  // A new empty stream or storage; a name that is taken, empty, over 31
  // characters or holding / \ : ! raises EStorageError.
  TNode& AddStream(std::u16string_view AName);
  TNode& AddStorage(std::u16string_view AName);
  // Removes the child of that name; false when there is none.
  bool Remove(std::u16string_view AName);
  // In the order added; a removed child's place goes to the last one.
  const std::vector<std::unique_ptr<TNode>>& Children() const { return FChildren; }

  // Streams: their bytes, changed in place.
  uint64_t Size() const { return FLoaded ? FData.size() : FSource.Size(); }
  // False (ADest untouched) when [AOffset, AOffset + ACount) is not all in the stream.
  bool ReadAt(uint64_t AOffset, char* ADest, size_t ACount) const;
  // Writes at AOffset, growing the stream (zeros fill a gap); past
  // zeq::Limits::MaxCompoundFileSize raises EStorageError.
  void WriteAt(uint64_t AOffset, const char* AData, size_t ACount);
  // Grows with zeros or cuts the stream.
  void SetSize(uint64_t ASize);
  std::string Bytes() const;

  uint8_t Clsid[16] = {};
  uint32_t StateBits = 0;
  uint64_t CreationTime = 0, ModifiedTime = 0;  // storages only

 private:
  friend class TZEQCompoundFileWriter;
  TNode& Add(std::u16string_view AName, uint8_t AType);
  // Appends AChild, a repeated name (from a file taken over) counted.
  TNode& Adopt(std::unique_ptr<TNode> AChild);
  // The first child of that key, nil when none.
  TNode* FindKey(std::u16string_view AKey) const;
  void Load();
  std::u16string FName;
  std::u16string FKey;  // the name as Find compares it
  uint8_t FType;
  TNode* FParent = nullptr;
  size_t FSlot = 0;  // where it stands in FParent's FChildren
  std::vector<std::unique_ptr<TNode>> FChildren;
  // Storages of more than a few children: each key's first child in an
  // open-addressed table (linear probing, at most half full) with the key's
  // hash; empty for the others.
  struct TSlot {
    size_t Hash = 0;
    TNode* Node = nullptr;  // nil: free
  };
  std::vector<TSlot> FIndex;
  size_t FIndexed = 0;
  // The child the table holds for that key, nil when none.
  TNode* Indexed(std::u16string_view AKey, size_t AHash) const;
  void IndexInsert(TNode* ANode, size_t AHash);
  void IndexErase(const TNode* ANode);
  size_t FRepeats = 0;  // children whose key one before them has
  bool FLoaded = true;               // FData holds the bytes, else FSource does
  std::string FData;
  TZEQCompoundFile::TReader FSource;  // the stream in the file taken over
};
