/*
 * Gives the .doc code positioned, little-endian reads and writes on the streams of a compound
 * file, and opens, locks, saves and releases that file around them. A stream object has one of two
 * backings: a writer's node when FNode is set, else a reader, and Length and ReadAt choose by that
 * pointer. Sequential reads end in Read and writes in Put, and both move FPos. The storage object
 * builds file, storage, writer and streams on one another in that order, so Release drops them in
 * reverse. Each open step begins with Close, which first saves what an earlier writer still holds.
 */
#include "import/zeqdocstream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/zeqcore.h"

TZqMSWordStream::TZqMSWordStream(std::u16string AName, TZEQCompoundFile::TReader AReader)
    : FName(std::move(AName)), FReader(std::move(AReader)) {}

TZqMSWordStream::TZqMSWordStream(std::u16string AName, TZEQCompoundFileWriter::TNode& ANode)
    : FName(std::move(AName)), FNode(&ANode) {}

// Does not return, so the tests in the methods below need no else after it.
void TZqMSWordStream::Fail(const std::string& AWhat) const {
  zeq::RaiseStorageError("stream " + zeq::ToUtf8(FName) + ": " + AWhat);
}

void TZqMSWordStream::CheckOpen() const {
  if (!FOpen) Fail("closed");
}

// Lets go of the node or reader without saving: bytes already changed stay in the writer's node
// until the storage's Close writes the file.
void TZqMSWordStream::Close() {
  FOpen = false;
  FNode = nullptr;
  FReader = {};
}

uint64_t TZqMSWordStream::Length() const {
  CheckOpen();
  return FNode ? FNode->Size() : FReader.Size();
}

uint64_t TZqMSWordStream::Pos() const {
  CheckOpen();
  return FPos;
}

uint64_t TZqMSWordStream::Seek(int32_t AOffset, int AOrigin) {
  CheckOpen();
  int64_t from = 0;
  // Signed 64-bit arithmetic lets a negative offset be tested before it becomes a position. In a
  // stream of 100 bytes, offset -10 from the end gives 90, while -101 gives -1 and raises. A
  // position past the end is accepted; Read then returns 0.
  if (AOrigin == 1) from = int64_t(FPos);
  else if (AOrigin == 2) from = int64_t(Length());
  else if (AOrigin != 0) Fail("seek origin " + std::to_string(AOrigin) + " is not 0, 1 or 2");
  const int64_t to = from + AOffset;
  if (to < 0) Fail("seek before the start");
  FPos = uint64_t(to);
  return FPos;
}

uint64_t TZqMSWordStream::Size() {
  FPos = Length();
  return FPos;
}

bool TZqMSWordStream::ReadAt(uint64_t AOffset, char* ADest, size_t ACount) const {
  CheckOpen();
  return FNode ? FNode->ReadAt(AOffset, ADest, ACount) : FReader.ReadAt(AOffset, ADest, ACount);
}

void TZqMSWordStream::ReadAll(std::string& AOut) const {
  AOut.resize(size_t(Length()));
  if (!ReadAt(0, AOut.data(), AOut.size())) Fail("cannot be read");
}

size_t TZqMSWordStream::Read(void* ABuffer, size_t ACount) {
  const uint64_t length = Length();
  // The first test keeps length - FPos from wrapping when the position lies past the end. With
  // length 10 and position 8 a request for 4 gives 2; at position 12 it gives 0.
  const size_t n = FPos >= length ? 0 : size_t(std::min<uint64_t>(ACount, length - FPos));
  if (n && !ReadAt(FPos, static_cast<char*>(ABuffer), n)) Fail("cannot be read");
  FPos += n;
  return n;
}

void TZqMSWordStream::ReadExact(void* ABuffer, size_t ACount, const char* AWhat) {
  // Tested before Read, so a value cut off by the end raises with the position unmoved instead of
  // coming back half filled.
  if (!zeq::SpanFits(FPos, ACount, Length())) Fail(std::string(AWhat) + " reaches past the end");
  Read(ABuffer, ACount);
}

uint16_t TZqMSWordStream::ReadWord() {
  unsigned char b[2];
  ReadExact(b, 2, "ReadWord");
  // Low byte first whatever the host's byte order: the bytes 34 12 (hex) give 0x1234.
  return uint16_t(b[0] | (b[1] << 8));
}

char16_t TZqMSWordStream::ReadChar(bool AIsByte) {
  if (!AIsByte) return char16_t(ReadWord());
  unsigned char b = 0;
  ReadExact(&b, 1, "ReadChar");
  return char16_t(b);
}

// With ALen -1 and a stored count of 3, this consumes 2 + 6 + 2 = 10 bytes; with a stored count of
// 0, just the 2 of the count. The terminator has to be present, but its value is not checked.
std::u16string TZqMSWordStream::ReadStr(int32_t ALen) {
  const uint32_t count = ALen < 0 ? ReadWord() : uint32_t(ALen);
  std::u16string text = ReadStr(false, count);
  if (count != 0) {
    char terminator[2];
    ReadExact(terminator, 2, "ReadStr");
  }
  return text;
}

std::u16string TZqMSWordStream::ReadStr(bool ACompressed, uint32_t ALen) {
  // Widened before doubling: a length of 0x80000000 would wrap to 0 bytes in 32 bits and pass the
  // test below.
  const uint64_t bytes = ACompressed ? uint64_t(ALen) : uint64_t(ALen) * 2;
  // The text lies in the stream before anything is made for it.
  if (!zeq::SpanFits(FPos, bytes, Length())) Fail("ReadStr reaches past the end");
  std::string raw(size_t(bytes), '\0');
  Read(raw.data(), raw.size());
  std::u16string text(ALen, u'\0');
  // The uint8_t casts stop bytes above 127 from being sign-extended where char is signed: E9 (hex)
  // has to become 0x00E9, not 0xFFE9.
  for (uint32_t i = 0; i < ALen; ++i)
    text[i] = ACompressed ? char16_t(uint8_t(raw[i])) : char16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
  return text;
}

// The two offsets give a length only; reading starts at the current position, so the caller seeks
// to AFcStart first. A range 0x400 to 0x40A is 10 characters compressed or 5 otherwise. The last
// byte of an odd 16-bit range is left unread.
std::u16string TZqMSWordStream::ReadStr(bool ACompressed, uint32_t AFcStart, uint32_t AFcEnd) {
  if (AFcEnd < AFcStart) Fail("ReadStr range ends before it starts");
  const uint32_t bytes = AFcEnd - AFcStart;
  return ReadStr(ACompressed, ACompressed ? bytes : bytes / 2);
}

void TZqMSWordStream::Put(const void* ABuffer, size_t ACount) {
  CheckOpen();
  if (!FNode) Fail("not open for writing");
  // The position moves only after WriteAt returns, so a write that raises leaves it, and the count
  // in Write, unchanged.
  FNode->WriteAt(FPos, static_cast<const char*>(ABuffer), ACount);
  FPos += ACount;
}

void TZqMSWordStream::Write(const void* ABuffer, size_t ACount) {
  Put(ABuffer, ACount);
  FWrittenBytes += uint32_t(ACount);
}

void TZqMSWordStream::WriteByte(uint8_t AValue) { Write(&AValue, 1); }

void TZqMSWordStream::WriteWord(uint16_t AValue) {
  const unsigned char b[2] = {uint8_t(AValue), uint8_t(AValue >> 8)};
  Write(b, 2);
}

void TZqMSWordStream::WriteLw(uint32_t AValue) {
  // Low byte first, as the reads expect: 0x11223344 is stored as 44 33 22 11 (hex).
  const unsigned char b[4] = {uint8_t(AValue), uint8_t(AValue >> 8), uint8_t(AValue >> 16), uint8_t(AValue >> 24)};
  Write(b, 4);
}

void TZqMSWordStream::WriteChar(char16_t AChar) {
  const unsigned char b[2] = {uint8_t(AChar), uint8_t(AChar >> 8)};
  Put(b, 2);
}

void TZqMSWordStream::WriteStr(std::u16string_view AText) {
  std::string bytes(AText.size() * 2, '\0');
  for (size_t i = 0; i < AText.size(); ++i) {
    bytes[2 * i] = char(AText[i] & 0xFF);
    bytes[2 * i + 1] = char(AText[i] >> 8);
  }
  Put(bytes.data(), bytes.size());
}

void TZqMSWordStream::Pad(uint32_t ACount) {
  // At most 64 KiB of zeros are held, however large ACount is: 150000 goes out as 65536, 65536 and
  // 18928 bytes.
  const std::string zeros(std::min<uint32_t>(ACount, 1u << 16), '\0');
  for (uint32_t left = ACount; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, uint32_t(zeros.size()));
    Write(zeros.data(), n);
    left -= n;
  }
}

void TZqMSWordStream::SetSize(uint64_t ASize) {
  CheckOpen();
  if (!FNode) Fail("not open for writing");
  // After a cut the position can lie past the end: at position 80 in a stream cut to 50 bytes,
  // Read returns 0 until a Seek back.
  FNode->SetSize(ASize);
}

// ---- the storage ------------------------------------------------------------

namespace {

std::string NameOf(const std::filesystem::path& AFileName) { return AFileName.native(); }

// What an error names when memory runs out opening or writing the file.
constexpr const char* kWhole = "compound file";

[[noreturn]] void CannotOpen(const std::filesystem::path& AFileName) {
  throw zeq::Exception("Can not open file: " + NameOf(AFileName));
}

}  // namespace

TZqMSWordStreams::TZqMSWordStreams() = default;

TZqMSWordStreams::~TZqMSWordStreams() { Release(); }

// The lock's descriptor is closed after the objects that read the file, so the lock covers their
// whole life. Clearing FLock and FFileName makes a second call harmless.
void TZqMSWordStreams::Release() noexcept {
  FDocStream.reset();
  FTblStream.reset();
  FDataStream.reset();
  FWriter.reset();
  FStorage.reset();
  FFile.reset();
  if (FLock >= 0) ::close(FLock);
  FLock = -1;
  FFileName.clear();
}

std::unique_ptr<TZqMSWordStream> TZqMSWordStreams::OpenStream(std::u16string_view AName, bool AWritable) {
  if (FWriter) {
    TZEQCompoundFileWriter::TNode* node = FWriter->Root().Find(AName);
    if (!node || !node->IsStream()) zeq::RaiseStorageError("stream " + zeq::ToUtf8(AName) + ": not found");
    // A writable stream sits on the writer's node, so its changes are part of what Close saves; a
    // read-only one goes on to FStorage.
    if (AWritable) return std::make_unique<TZqMSWordStream>(node->Name(), *node);
  }
  if (!FStorage) zeq::RaiseStorageError("stream " + zeq::ToUtf8(AName) + ": no storage is open");
  // A stream the root's damaged tree may have cut off raises that damage (Open).
  if (!FStorage->HasStream(AName) && FStorage->RootDamage().empty())
    zeq::RaiseStorageError("stream " + zeq::ToUtf8(AName) + ": not found");
  return std::make_unique<TZqMSWordStream>(std::u16string(AName), FStorage->Open(AName));
}

void TZqMSWordStreams::OpenStreams() {
  FDocStream = OpenStream(u"WordDocument", FModify);
  // Without a Data stream the file opens, unless damage cut it off.
  if (FStorage && FStorage->CutOff(u"Data")) throw zeq::EBrokenCompoundFile(FStorage->RootDamage());
  try {
    FDataStream = OpenStream(u"Data", FModify);
  } catch (const zeq::EStorageError&) {
    // A file without a readable Data stream opens all the same.
  }
}

void TZqMSWordStreams::Open(const std::filesystem::path& AFileName, bool AModify) {
  // Saves and releases the previous file first; if that save raises, the new open does not begin.
  Close();
  FModify = AModify;
  if (AFileName.empty()) throw zeq::Exception("Filename is missing");
  // The open steps' test: an existing regular file that starts as a compound file does.
  {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(AFileName, ec)) CannotOpen(AFileName);
    // Read without a stdio buffer: the test allocates nothing, so memory
    // that runs out is never taken for a file that cannot be opened.
    char head[8];
    const int f = ::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0) CannotOpen(AFileName);
    const ssize_t n = ::read(f, head, sizeof(head));
    ::close(f);
    // The test for n < 0 comes first, since a failed read cast to size_t would give a huge length.
    // A file shorter than 8 bytes is judged by the bytes it has.
    if (n < 0 || !TZEQCompoundFile::IsCompoundFile(std::string_view(head, size_t(n)))) CannotOpen(AFileName);
  }
  try {
    // Opening read-write to modify makes a file without write permission fail here, not after the
    // edits. LOCK_NB reports a held lock at once instead of waiting, and the lock lasts while this
    // descriptor is open.
    FLock = ::open(AFileName.c_str(), (AModify ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (FLock < 0) zeq::RaiseStorageError("file " + NameOf(AFileName) + ": " + std::strerror(errno));
    if (::flock(FLock, (AModify ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
      zeq::RaiseStorageError("file " + NameOf(AFileName) + ": " +
                             (errno == EWOULDBLOCK ? std::string("in use") : std::strerror(errno)));
    try {
      FFile = std::make_unique<TZEQFileStream>(AFileName);
    } catch (const zeq::Exception& e) {
      zeq::RaiseStorageError(e.what());
    }
    FStorage = std::make_unique<TZEQCompoundFile>(*FFile);
    if (AModify) {
      FWriter = std::make_unique<TZEQCompoundFileWriter>(*FStorage);
      // Close saves only with both a writer and a name, so setting the name here is what lets a
      // modified file be written.
      FFileName = AFileName;
    }
    OpenStreams();
  } catch (...) {
    // Release, not Close: Close would save a file whose open has failed.
    Release();
    throw;
  }
}

void TZqMSWordStreams::OpenRead(const std::filesystem::path& AFileName) { Open(AFileName, false); }

void TZqMSWordStreams::OpenModify(const std::filesystem::path& AFileName) {
  // No load's budget is in force here: memory that runs out is said as the readers say it.
  try {
    Open(AFileName, true);
  } catch (const std::bad_alloc&) {
    throw zeq::Exception("Out of memory: " + std::string(kWhole));
  }
}

void TZqMSWordStreams::OpenRead(TZEQStream& AStream) {
  Close();
  FModify = false;
  FStorage = std::make_unique<TZEQCompoundFile>(AStream);
  OpenStreams();
}

void TZqMSWordStreams::OpenRead(std::string_view ABytes) {
  Close();
  FModify = false;
  FStorage = std::make_unique<TZEQCompoundFile>(ABytes);
  OpenStreams();
}

void TZqMSWordStreams::OpenWrite(const std::filesystem::path& AFileName, uint16_t AMajorVersion) {
  Close();
  FModify = false;
  if (AFileName.empty()) throw zeq::Exception("Filename is missing");
  // Nothing is written to disk until Close. The streams are made directly over the new nodes, with
  // no FStorage behind them, and Data stays null.
  FWriter = std::make_unique<TZEQCompoundFileWriter>(AMajorVersion);
  TZEQCompoundFileWriter::TNode& doc = FWriter->Root().AddStream(u"WordDocument");
  TZEQCompoundFileWriter::TNode& tbl = FWriter->Root().AddStream(u"0Table");
  FDocStream = std::make_unique<TZqMSWordStream>(doc.Name(), doc);
  FTblStream = std::make_unique<TZqMSWordStream>(tbl.Name(), tbl);
  FFileName = AFileName;
}

void TZqMSWordStreams::OpenTable(bool AUse1Table) {
  // Dropped first, so if the new table cannot be opened Tbl is null rather than still the other
  // table.
  FTblStream.reset();
  FTblStream = OpenStream(AUse1Table ? u"1Table" : u"0Table", FModify);
}

void TZqMSWordStreams::Close() {
  // Its destructor runs on each way out, the early return and a failed save included, and after
  // SaveToFile, so the lock is held while the file is written.
  struct TRelease {
    TZqMSWordStreams& S;
    ~TRelease() { S.Release(); }
  } release{*this};
  if (!FWriter || FFileName.empty()) return;
  try {
    FWriter->SaveToFile(FFileName);
  } catch (const std::bad_alloc&) {
    throw zeq::Exception("Out of memory: " + std::string(kWhole));
  }
}
