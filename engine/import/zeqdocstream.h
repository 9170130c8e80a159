// The streams of a Word 97-2003 binary file: TZqMSWordStreams opens the
// compound file and hands out "WordDocument" (Doc), the table stream (Tbl)
// and "Data"; TZqMSWordStream wraps one of them with the small reads and
// writes the .doc code needs.
//
// Modes. Read: the storage is read through a stream (a file it opens, or
// one the caller holds), a stream's bytes a span at a time (ReadAt, the
// reader's windowed reads) and never held whole. Write (OpenWrite) and
// modify (OpenModify): the storage is a TZEQCompoundFileWriter; a stream's
// bytes are read into memory when it is first changed, and Close writes the
// whole file under a new name beside the target and renames it into place,
// so a write that fails half way leaves the file as it was. Changes that
// are not closed (an exception on the way, the destructor) are dropped.
// The file modified is a new one (TZEQReplacingFile): it keeps the mode,
// the owner where the process may (else it is the modifier's), a symbolic
// link stays and its file is replaced; other hard links keep the old bytes.
// Sharing: OpenRead takes a shared lock on the file, OpenModify an
// exclusive one (flock, so it holds against this program's other opens).
//
// Errors: "Filename is missing" and "Can not open file: " + the name are
// raised as the engine's exception by the open steps; every other failing
// storage or stream call raises zeq::EStorageError with the reason (a broken
// file its EBrokenCompoundFile). A short Read at the end of a stream is not
// an error; ReadWord, ReadChar and ReadStr that reach past the end are.
// Damage in the directory: reading, it is left out unless it cut off
// WordDocument, the table stream or Data (then the stream's open raises it);
// OpenModify refuses any, since the file written would lose what it cut
// off. Memory that runs out in OpenModify or in the Close that writes raises
// "Out of memory: compound file".
//
// Positions and counts: WrittenBytes and FAnchorPos are 32-bit as the file
// format's offsets are; WrittenBytes wraps around, never overflows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/zeqstream.h"
#include "package/zeqcompoundfile.h"

class TZqMSWordStream {
 public:
  // Over a stream read from a storage (read-only).
  TZqMSWordStream(std::u16string AName, TZEQCompoundFile::TReader AReader);
  // Over a stream of a storage being written; ANode outlives this object.
  TZqMSWordStream(std::u16string AName, TZEQCompoundFileWriter::TNode& ANode);
  ~TZqMSWordStream() { Close(); }
  TZqMSWordStream(const TZqMSWordStream&) = delete;
  TZqMSWordStream& operator=(const TZqMSWordStream&) = delete;

  const std::u16string& Name() const { return FName; }
  bool Writable() const { return FNode != nullptr; }
  // Releases the stream; every later call but Close raises.
  void Close();

  // AOrigin: 0 from the start, 1 from the position, 2 from the end; a
  // position before the start raises. Returns the new position.
  uint64_t Seek(int32_t AOffset, int AOrigin);
  uint64_t Pos() const;
  // Moves to the end and returns that position.
  uint64_t Size();
  // The stream's length, the position left alone.
  uint64_t Length() const;
  // Up to ACount bytes from the position; the count read.
  size_t Read(void* ABuffer, size_t ACount);
  uint16_t ReadWord();
  // One byte widened to a character, or one 16-bit character.
  char16_t ReadChar(bool AIsByte);
  // ALen < 0: a 16-bit count first, else ALen characters; that many 16-bit
  // characters, then (when the count is not 0) the two bytes of their
  // terminator are skipped.
  std::u16string ReadStr(int32_t ALen);
  // ALen characters: when ACompressed ALen bytes, each the character of its
  // value (0-255, no code page), else ALen 16-bit characters.
  std::u16string ReadStr(bool ACompressed, uint32_t ALen);
  // The bytes AFcStart..AFcEnd as above: that many 8-bit characters when
  // compressed, else half as many 16-bit ones.
  std::u16string ReadStr(bool ACompressed, uint32_t AFcStart, uint32_t AFcEnd);
  // [AOffset, AOffset + ACount) into ADest, the position left alone; false
  // (ADest untouched) when it does not all lie in the stream.
  bool ReadAt(uint64_t AOffset, char* ADest, size_t ACount) const;
  // The whole stream into AOut.
  void ReadAll(std::string& AOut) const;

  // The counting writes: WrittenBytes grows by the bytes written.
  void Write(const void* ABuffer, size_t ACount);
  void WriteByte(uint8_t AValue);
  void WriteWord(uint16_t AValue);
  void WriteLw(uint32_t AValue);
  // 16-bit characters, without terminator; WrittenBytes unchanged.
  void WriteChar(char16_t AChar);
  void WriteStr(std::u16string_view AText);
  // ACount zero bytes through Write.
  void Pad(uint32_t ACount);
  // Grows with zeros or cuts the stream; the position stays.
  void SetSize(uint64_t ASize);

  void DropAnchor() { FAnchorPos = uint32_t(Pos()); }
  // Pos - FAnchorPos: negative after a move back before the anchor.
  int64_t AnchorSize() const { return int64_t(Pos()) - int64_t(FAnchorPos); }
  uint32_t AnchorPos() const { return FAnchorPos; }
  uint32_t WrittenBytes() const { return FWrittenBytes; }

 private:
  void CheckOpen() const;
  // Writes without counting.
  void Put(const void* ABuffer, size_t ACount);
  // Exactly ACount bytes from the position, or raises.
  void ReadExact(void* ABuffer, size_t ACount, const char* AWhat);
  [[noreturn]] void Fail(const std::string& AWhat) const;

  std::u16string FName;
  TZEQCompoundFile::TReader FReader;
  TZEQCompoundFileWriter::TNode* FNode = nullptr;  // the writer's node, while open for writing
  bool FOpen = true;
  uint64_t FPos = 0;
  uint32_t FWrittenBytes = 0;
  uint32_t FAnchorPos = 0;
};

class TZqMSWordStreams {
 public:
  TZqMSWordStreams();
  // Close without writing: changes not closed are dropped.
  ~TZqMSWordStreams();
  TZqMSWordStreams(const TZqMSWordStreams&) = delete;
  TZqMSWordStreams& operator=(const TZqMSWordStreams&) = delete;

  // The open steps: an empty name raises "Filename is missing", a file that
  // is missing or no compound file "Can not open file: " + the name; then
  // the storage, "WordDocument" as Doc (EStorageError when missing) and
  // "Data" when there is one.
  void OpenRead(const std::filesystem::path& AFileName);
  void OpenModify(const std::filesystem::path& AFileName);
  // A new compound file (replacing the file of that name when Close writes
  // it) with the empty streams "WordDocument" (Doc) and "0Table" (Tbl).
  void OpenWrite(const std::filesystem::path& AFileName, uint16_t AMajorVersion = 3);
  // The read steps over a storage the caller holds: from AStream's position
  // to its end (AStream outlives the open), or in ABytes (which outlive it).
  void OpenRead(TZEQStream& AStream);
  void OpenRead(std::string_view ABytes);
  // "1Table" or "0Table" as Tbl: read-write when modifying.
  void OpenTable(bool AUse1Table);
  // In write and modify mode writes the file first (raising when that
  // fails; the streams are closed all the same), then closes the streams
  // and releases the storage.
  void Close();

  TZqMSWordStream* Doc() const { return FDocStream.get(); }
  TZqMSWordStream* Tbl() const { return FTblStream.get(); }
  TZqMSWordStream* Data() const { return FDataStream.get(); }
  bool Modify() const { return FModify; }
  // The storage read (read and modify mode), nil when none is open.
  const TZEQCompoundFile* Storage() const { return FStorage.get(); }

 private:
  void Open(const std::filesystem::path& AFileName, bool AModify);
  void OpenStreams();
  std::unique_ptr<TZqMSWordStream> OpenStream(std::u16string_view AName, bool AWritable);
  void Release() noexcept;

  bool FModify = false;
  std::filesystem::path FFileName;  // the file written by Close (write and modify mode)
  int FLock = -1;                   // the file's lock, while open
  std::unique_ptr<TZEQFileStream> FFile;
  std::unique_ptr<TZEQCompoundFile> FStorage;
  std::unique_ptr<TZEQCompoundFileWriter> FWriter;  // write and modify mode
  std::unique_ptr<TZqMSWordStream> FDocStream, FTblStream, FDataStream;
};
