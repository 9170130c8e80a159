/*
 * Carries out the engine's streams over a string held in memory and over a stdio file, plus a
 * capped read of a whole stream. Both streams keep FPosition themselves and let it lie past the
 * end, where Read gives 0. The file stream bounds reads by the size measured when it was opened,
 * so bytes appended later are not seen.
 */
#include "base/zeqstream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/zeqcore.h"

size_t TZEQMemoryStream::Read(void* ABuffer, size_t ACount) {
  if (FPosition >= FBytes.size()) return 0;
  size_t n = std::min<uint64_t>(ACount, FBytes.size() - FPosition);
  std::memcpy(ABuffer, FBytes.data() + FPosition, n);
  FPosition += n;
  return n;
}

void TZEQMemoryStream::Write(const void* ABuffer, size_t ACount) {
  if (ACount == 0) return;
  // Writing after a Seek past the end fills the gap with zero bytes: 3 bytes held, position 5, 2
  // bytes written leaves 7 bytes.
  if (FPosition > FBytes.size()) FBytes.resize(FPosition);
  size_t at = size_t(FPosition);
  if (at + ACount > FBytes.size()) FBytes.resize(at + ACount);
  std::memcpy(FBytes.data() + at, ABuffer, ACount);
  FPosition += ACount;
}

void TZEQMemoryStream::SetBytes(std::string ABytes) {
  // Swapped, not moved: moving an empty string in would keep the old buffer.
  FBytes.swap(ABytes);
  FPosition = 0;
}

bool zeq::ReadToEnd(TZEQStream& AStream, uint64_t ACap, std::string& AOut) {
  AOut.clear();
  char piece[65536];
  while (const size_t n = AStream.Read(piece, sizeof piece)) {
    // AOut never holds more than ACap bytes, so the subtraction cannot wrap, as a sum could with a
    // huge ACap. Exactly ACap bytes still pass.
    if (n > ACap - AOut.size()) {
      AOut.clear();
      AOut.shrink_to_fit();
      return false;
    }
    AOut.append(piece, n);
  }
  return true;
}

std::string TZEQMemoryStream::TakeBytes() {
  std::string out = std::move(FBytes);
  // A moved-from string has unspecified content, hence the clear.
  FBytes.clear();
  FPosition = 0;
  return out;
}

TZEQFileStream::TZEQFileStream(const std::filesystem::path& AFileName) : FFileName(AFileName) {
  // The reason goes with the name: missing, a folder, no permission.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(AFileName, ec);
  int error = ec ? ec.value() : 0;
  if (!error && std::filesystem::is_directory(status)) error = EISDIR;
  else if (!error && !std::filesystem::is_regular_file(status)) error = EINVAL;
  if (!error) {
    errno = 0;
    FFile = std::fopen(AFileName.c_str(), "rb");
    if (!FFile) error = errno ? errno : EIO;
  }
  // No memory for the file's buffer is no fault of the file.
  if (!FFile && error == ENOMEM) throw std::bad_alloc();
  if (!FFile) {
    const std::string why = error == EINVAL ? "Not a regular file" : std::strerror(error);
    throw zeq::Exception("Cannot open file \"" + AFileName.string() + "\": " + why);
  }
  if (::fseeko(FFile, 0, SEEK_END) == 0) {
    off_t end = ::ftello(FFile);
    if (end > 0) FSize = uint64_t(end);
  }
  ::fseeko(FFile, 0, SEEK_SET);
}

TZEQFileStream::~TZEQFileStream() {
  if (FFile) std::fclose(FFile);
}

size_t TZEQFileStream::Read(void* ABuffer, size_t ACount) {
  if (ACount == 0 || FPosition >= FSize) return 0;
  size_t n = std::fread(ABuffer, 1, std::min<uint64_t>(ACount, FSize - FPosition), FFile);
  FPosition += n;
  return n;
}

void TZEQFileStream::Seek(uint64_t APosition) {
  // When the file cannot seek, the position becomes FSize, so the next Read gives 0 instead of
  // bytes from the wrong place.
  FPosition = APosition;
  // A position at or past the end reads nothing; the file is left where it is.
  if (APosition < FSize && ::fseeko(FFile, off_t(APosition), SEEK_SET) != 0) FPosition = FSize;
}
