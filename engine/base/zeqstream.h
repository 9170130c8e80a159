// Byte streams of the engine: an abstract read stream, a memory stream and a
// read-only file stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// A stream reads bytes from a current position. Read may deliver fewer bytes
// than asked for; 0 means the end. Size is what the stream claims to hold:
// readers never size a buffer from it alone.
class TZEQStream {
 public:
  virtual ~TZEQStream() = default;
  // Copies up to ACount bytes from the position into ABuffer, advances the
  // position by the count delivered and returns it.
  virtual size_t Read(void* ABuffer, size_t ACount) = 0;
  virtual uint64_t Size() const = 0;
  virtual uint64_t Position() const = 0;
  // Moves the position; a position beyond the end reads nothing.
  virtual void Seek(uint64_t APosition) = 0;
};

// Owns its bytes. Writing is for building a stream in memory.
class TZEQMemoryStream : public TZEQStream {
 public:
  TZEQMemoryStream() = default;
  explicit TZEQMemoryStream(std::string ABytes) : FBytes(std::move(ABytes)) {}

  size_t Read(void* ABuffer, size_t ACount) override;
  uint64_t Size() const override { return FBytes.size(); }
  uint64_t Position() const override { return FPosition; }
  void Seek(uint64_t APosition) override { FPosition = APosition; }

  // Writes at the position, growing the stream as needed.
  void Write(const void* ABuffer, size_t ACount);
  void Write(std::string_view ABytes) { Write(ABytes.data(), ABytes.size()); }
  // Replaces the content, freeing the old one; the position goes back to 0.
  void SetBytes(std::string ABytes);
  const std::string& Bytes() const { return FBytes; }
  // Hands the content over and leaves the stream empty.
  std::string TakeBytes();

 private:
  std::string FBytes;
  uint64_t FPosition = 0;
};

// A file opened read-only. Opening a missing or unreadable file raises the
// engine's exception naming the file and the system's reason:
// "Cannot open file "<name>": No such file or directory" (or "Is a
// directory", "Permission denied", "Not a regular file").
class TZEQFileStream : public TZEQStream {
 public:
  explicit TZEQFileStream(const std::filesystem::path& AFileName);
  ~TZEQFileStream() override;
  TZEQFileStream(const TZEQFileStream&) = delete;
  TZEQFileStream& operator=(const TZEQFileStream&) = delete;

  size_t Read(void* ABuffer, size_t ACount) override;
  uint64_t Size() const override { return FSize; }
  uint64_t Position() const override { return FPosition; }
  void Seek(uint64_t APosition) override;
  // The name the file was opened by.
  const std::filesystem::path& FileName() const { return FFileName; }

 private:
  std::filesystem::path FFileName;
  std::FILE* FFile = nullptr;
  uint64_t FSize = 0;
  uint64_t FPosition = 0;
};

namespace zeq {
// Reads AStream from its position until a Read gives 0, growing AOut as the
// bytes come (never sized from the stream's claim). False, with AOut empty,
// once the stream has given more than ACap bytes.
bool ReadToEnd(TZEQStream& AStream, uint64_t ACap, std::string& AOut);
}  // namespace zeq
