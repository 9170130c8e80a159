#include "package/zeqcompoundfile.h"

#include <algorithm>
#include <cstring>

#include "base/zeqbytecursor.h"

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kMaxRegSect = 0xFFFFFFFAu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kEntrySize = 128;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

[[noreturn]] void Broken(const std::string& ADetail) { throw zeq::EBrokenCompoundFile(ADetail); }

std::string Hex(uint32_t AValue) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, AValue >>= 4) s[size_t(i)] = digits[AValue & 15];
  return s;
}

bool SameName(std::u16string_view A, std::u16string_view B) { return zeq::SameTextAscii(A, B); }

}  // namespace

bool TZEQCompoundFile::IsCompoundFile(std::string_view ABytes) {
  return ABytes.size() >= sizeof(kSignature) && std::memcmp(ABytes.data(), kSignature, sizeof(kSignature)) == 0;
}

TZEQCompoundFile::TZEQCompoundFile(std::string_view ABytes) : FBytes(ABytes), FSize(ABytes.size()) {
  if (FSize > zeq::Limits::MaxCompoundFileSize) Broken("file: size over limit");
  ReadHeader();
  ReadFat();
  ReadDirectory();
}

TZEQCompoundFile::TZEQCompoundFile(TZEQStream& AStream) : FSource(&AStream), FBase(AStream.Position()) {
  FSize = AStream.Size() > FBase ? AStream.Size() - FBase : 0;
  if (FSize > zeq::Limits::MaxCompoundFileSize) Broken("file: size over limit");
  ReadHeader();
  ReadFat();
  ReadDirectory();
}

void TZEQCompoundFile::ReadAt(uint64_t AAt, char* ADest, size_t ACount) const {
  if (ACount == 0) return;
  if (!FSource) {
    std::memcpy(ADest, FBytes.data() + AAt, ACount);
    return;
  }
  FSource->Seek(FBase + AAt);
  size_t got = 0;
  while (got < ACount) {
    const size_t n = FSource->Read(ADest + got, ACount - got);
    if (n == 0) Broken("file: cut short while it is read");
    got += n;
  }
}

void TZEQCompoundFile::ReadHeader() {
  char header[512];
  if (FSize < 512) Broken("header: no compound-file signature");
  ReadAt(0, header, sizeof(header));
  const std::string_view bytes(header, sizeof(header));
  if (!IsCompoundFile(bytes)) Broken("header: no compound-file signature");
  zeq::TZEQByteCursor c(bytes);
  c.Seek(24);
  c.U16();  // minor version
  FMajor = c.U16();
  const uint16_t byteOrder = c.U16();
  FSectorShift = c.U16();
  const uint16_t miniShift = c.U16();
  c.Skip(6);
  const uint32_t numDirSectors = c.U32();
  FNumFatSectors = c.U32();
  FFirstDirSector = c.U32();
  c.U32();  // transaction signature
  FMiniCutoff = c.U32();
  FFirstMiniFatSector = c.U32();
  FNumMiniFatSectors = c.U32();
  FFirstDifatSector = c.U32();
  FNumDifatSectors = c.U32();
  for (uint32_t& s : FHeaderDifat) s = c.U32();
  if (!c.ok()) Broken("header: truncated");
  if (byteOrder != 0xFFFE) Broken("header: byte order mark is not FFFE");
  if (!((FMajor == 3 && FSectorShift == 9) || (FMajor == 4 && FSectorShift == 12)))
    Broken("header: unknown version or sector size");
  if (miniShift != 6) Broken("header: mini sector size is not 64");
  if (FMiniCutoff != 4096) Broken("header: mini stream cutoff is not 4096");
  if (FMajor == 3 && numDirSectors != 0) Broken("header: version 3 counts directory sectors");
  FSectorSize = 1u << FSectorShift;
  if (FSize < FSectorSize) Broken("header: truncated");
  // Sector n starts at (n + 1) * sector size; a short last sector still counts.
  FSectorCount = (FSize - FSectorSize + FSectorSize - 1) / FSectorSize;
}

uint64_t TZEQCompoundFile::SectorLength(uint32_t ASector) const {
  const uint64_t at = (uint64_t(ASector) + 1) << FSectorShift;
  if (ASector >= FSectorCount || at >= FSize) Broken("sector " + Hex(ASector) + ": outside the file");
  return std::min<uint64_t>(FSectorSize, FSize - at);
}

std::string_view TZEQCompoundFile::SectorBytes(uint32_t ASector) const {
  const uint64_t length = SectorLength(ASector);
  const uint64_t at = (uint64_t(ASector) + 1) << FSectorShift;
  if (!FSource) return FBytes.substr(size_t(at), size_t(length));
  if (FSectorAt != ASector) {
    FSectorAt = UINT64_MAX;
    FSector.resize(size_t(length));
    ReadAt(at, FSector.data(), FSector.size());
    FSectorAt = ASector;
  }
  return FSector;
}

void TZEQCompoundFile::ReadSectors(const std::vector<uint32_t>& ASectors, const char* AWhat, std::string& AOut) const {
  for (uint32_t s : ASectors)
    if (SectorLength(s) < FSectorSize) Broken(std::string(AWhat) + ": sector " + Hex(s) + " truncated");
  AOut.resize(ASectors.size() * size_t(FSectorSize));
  // Sectors in a row are read at once.
  zeq::ForEachRun(ASectors, [&](size_t AFirst, size_t ACount) {
    ReadAt((uint64_t(ASectors[AFirst]) + 1) << FSectorShift, AOut.data() + AFirst * FSectorSize, ACount * FSectorSize);
  });
}

void TZEQCompoundFile::ReadFat() {
  // Each FAT sector is a sector of the file, so there can be no more than it holds.
  if (FNumFatSectors > FSectorCount) Broken("header: more FAT sectors than the file holds");
  if (FNumDifatSectors > FSectorCount) Broken("header: more DIFAT sectors than the file holds");
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(FNumFatSectors);
  for (uint32_t i = 0; i < 109 && fatSectors.size() < FNumFatSectors; ++i) fatSectors.push_back(FHeaderDifat[i]);
  const uint32_t perDifat = FSectorSize / 4 - 1;
  uint32_t difat = FFirstDifatSector;
  for (uint32_t n = 0; fatSectors.size() < FNumFatSectors; ++n) {
    if (n >= FNumDifatSectors || difat > kMaxRegSect) Broken("DIFAT: chain ends before every FAT sector is listed");
    zeq::TZEQByteCursor c(SectorBytes(difat));
    for (uint32_t i = 0; i < perDifat && fatSectors.size() < FNumFatSectors; ++i) fatSectors.push_back(c.U32());
    c.Seek(uint64_t(perDifat) * 4);
    difat = c.U32();
    if (!c.ok()) Broken("DIFAT: sector " + Hex(difat) + " truncated");
  }
  for (uint32_t s : fatSectors)
    if (s > kMaxRegSect) Broken("DIFAT: FAT sector number " + Hex(s) + " is not a sector");
  std::string bytes;
  ReadSectors(fatSectors, "FAT", bytes);
  FFat.resize(bytes.size() / 4);
  zeq::TZEQByteCursor c(bytes);
  for (uint32_t& entry : FFat) entry = c.U32();
}

std::vector<uint32_t> TZEQCompoundFile::Chain(uint32_t AStart, const std::string& AWhat) const {
  std::vector<uint32_t> chain;
  uint32_t s = AStart;
  while (s != kEndOfChain) {
    // A chain longer than the FAT has entries must visit one twice.
    if (chain.size() >= FFat.size()) Broken("FAT: chain of " + AWhat + " loops");
    if (s > kMaxRegSect || s >= FFat.size() || s >= FSectorCount)
      Broken("FAT: chain of " + AWhat + " reaches sector " + Hex(s) + " outside the file");
    chain.push_back(s);
    s = FFat[s];
  }
  return chain;
}

std::vector<uint32_t> TZEQCompoundFile::MiniChain(uint32_t AStart, const std::string& AWhat) const {
  std::vector<uint32_t> chain;
  uint32_t s = AStart;
  while (s != kEndOfChain) {
    if (chain.size() >= FMiniFat.size()) Broken("mini FAT: chain of " + AWhat + " loops");
    if (s >= FMiniFat.size()) Broken("mini FAT: chain of " + AWhat + " reaches mini sector " + Hex(s) + " outside the mini FAT");
    chain.push_back(s);
    s = FMiniFat[s];
  }
  return chain;
}

std::vector<TZEQCompoundFile::TExtent> TZEQCompoundFile::Extents(uint32_t AStart, uint64_t ASize,
                                                                 const std::string& AWhat) const {
  std::vector<TExtent> out;
  if (ASize == 0) return out;
  const std::vector<uint32_t> chain = Chain(AStart, AWhat);
  uint64_t room = 0;
  if (!zeq::MulSize(chain.size(), FSectorSize, room) || ASize > room)
    Broken(AWhat + ": size is longer than its sector chain");
  // ASize fits the chain, so the sectors it uses are a prefix of it.
  const size_t used = size_t((ASize + FSectorSize - 1) / FSectorSize);
  // Sectors that lie in a row make one extent.
  uint64_t offset = 0;
  zeq::ForEachRun(std::span(chain).first(used), [&](size_t AFirst, size_t ACount) {
    const uint64_t at = (uint64_t(chain[AFirst]) + 1) << FSectorShift;
    const uint64_t want = std::min<uint64_t>(uint64_t(ACount) * FSectorSize, ASize - offset);
    if (!zeq::SpanFits(at, want, FSize)) Broken(AWhat + ": reaches past the end of the file");
    out.push_back({offset, at, want});
    offset += want;
  });
  return out;
}

zeq::TZEQSegmentedBytes TZEQCompoundFile::ChainSegments(uint32_t AStart, uint64_t ASize, const std::string& AWhat,
                                                        std::string& AScratch) const {
  const std::vector<TExtent> extents = Extents(AStart, ASize, AWhat);
  zeq::TZEQSegmentedBytes out;
  if (!FSource) {
    for (const TExtent& e : extents) out.Append(FBytes.substr(size_t(e.At), size_t(e.Length)));
    return out;
  }
  AScratch.resize(size_t(ASize));
  for (const TExtent& e : extents) ReadAt(e.At, AScratch.data() + e.Offset, size_t(e.Length));
  return zeq::TZEQSegmentedBytes(AScratch);
}

void TZEQCompoundFile::ReadDirectory() {
  std::string scratch;
  const std::vector<uint32_t> dirChain = Chain(FFirstDirSector, "directory");
  if (dirChain.empty()) Broken("directory: empty");
  uint64_t dirSize = 0;
  if (!zeq::MulSize(dirChain.size(), FSectorSize, dirSize)) Broken("directory: too large");
  // The last directory sector may be cut short by the end of the file.
  uint64_t available = 0;
  for (uint32_t s : dirChain) available += SectorLength(s);
  std::string_view dir = ChainSegments(FFirstDirSector, std::min(dirSize, available), "directory", scratch).Whole(scratch);
  const uint64_t count = dir.size() / kEntrySize;
  if (count > zeq::Limits::MaxCount) Broken("directory: too many entries");
  FEntries.resize(size_t(count));
  for (uint64_t i = 0; i < count; ++i) {
    zeq::TZEQByteCursor c(dir.substr(size_t(i * kEntrySize), kEntrySize));
    TEntry& e = FEntries[size_t(i)];
    std::u16string name(32, u'\0');
    for (char16_t& ch : name) ch = char16_t(c.U16());
    const uint16_t nameBytes = c.U16();
    e.Type = c.U8();
    c.U8();  // colour
    e.Left = c.U32();
    e.Right = c.U32();
    e.Child = c.U32();
    c.Skip(16 + 4 + 8 + 8);  // CLSID, state bits, times
    e.Start = c.U32();
    e.Size = c.U64();
    // Version 3 writers may leave garbage in the high half of the size.
    if (FMajor == 3) e.Size &= 0xFFFFFFFFu;
    const size_t chars = nameBytes >= 2 && nameBytes <= 64 ? nameBytes / 2 - 1 : 0;
    name.resize(chars);
    e.Name = std::move(name);
  }
  if (FEntries.empty() || FEntries[0].Type != 5) Broken("directory: first entry is not the root");

  // The mini FAT and the mini stream.
  if (FNumMiniFatSectors > 0 && FFirstMiniFatSector != kEndOfChain) {
    const std::vector<uint32_t> mf = Chain(FFirstMiniFatSector, "mini FAT");
    std::string bytes;
    ReadSectors(mf, "mini FAT", bytes);
    FMiniFat.resize(bytes.size() / 4);
    zeq::TZEQByteCursor c(bytes);
    for (uint32_t& entry : FMiniFat) entry = c.U32();
  }
  const TEntry& root = FEntries[0];
  FMiniStreamSize = root.Size;
  if (FMiniStreamSize > 0) {
    FMiniStreamSectors = Chain(root.Start, "mini stream");
    uint64_t room = 0;
    if (!zeq::MulSize(FMiniStreamSectors.size(), FSectorSize, room) || FMiniStreamSize > room)
      Broken("mini stream: size is longer than its sector chain");
  }

  // The root's children: an in-order walk of their tree, each entry at most once.
  std::vector<bool> seen(FEntries.size(), false);
  std::vector<uint32_t> stack;
  uint32_t at = root.Child;
  seen[0] = true;
  while (at != kNoStream || !stack.empty()) {
    while (at != kNoStream) {
      if (at >= FEntries.size()) Broken("directory: sibling " + Hex(at) + " outside the directory");
      if (seen[at]) Broken("directory: tree loops at entry " + Hex(at));
      seen[at] = true;
      stack.push_back(at);
      at = FEntries[at].Left;
    }
    const uint32_t top = stack.back();
    stack.pop_back();
    FRootChildren.push_back(top);
    at = FEntries[top].Right;
  }
}

const TZEQCompoundFile::TEntry* TZEQCompoundFile::Find(std::u16string_view AName) const {
  for (uint32_t i : FRootChildren)
    if (FEntries[i].Type == 2 && SameName(FEntries[i].Name, AName)) return &FEntries[i];
  return nullptr;
}

bool TZEQCompoundFile::HasStream(std::u16string_view AName) const { return Find(AName) != nullptr; }

std::vector<std::u16string> TZEQCompoundFile::StreamNames() const {
  std::vector<std::u16string> names;
  for (uint32_t i : FRootChildren)
    if (FEntries[i].Type == 2) names.push_back(FEntries[i].Name);
  return names;
}

zeq::TZEQSegmentedBytes TZEQCompoundFile::StreamBytes(const TEntry& AEntry, std::string& AScratch) const {
  const std::string what = "stream " + zeq::ToUtf8(AEntry.Name);
  if (AEntry.Size > FSize) Broken(what + ": size is larger than the file");
  if (AEntry.Size >= FMiniCutoff) return ChainSegments(AEntry.Start, AEntry.Size, what, AScratch);
  if (AEntry.Size == 0) return {};
  // A small stream lives in mini sectors of the mini stream.
  const std::vector<uint32_t> chain = MiniChain(AEntry.Start, what);
  if (AEntry.Size > uint64_t(chain.size()) * kMiniSectorSize)
    Broken(what + ": size is longer than its mini sector chain");
  AScratch.clear();
  AScratch.reserve(size_t(AEntry.Size));
  for (uint32_t m : chain) {
    if (AScratch.size() >= AEntry.Size) break;
    const uint64_t at = uint64_t(m) * kMiniSectorSize;
    const uint64_t want = std::min<uint64_t>(kMiniSectorSize, AEntry.Size - AScratch.size());
    if (!zeq::SpanFits(at, want, FMiniStreamSize)) Broken(what + ": mini sector " + Hex(m) + " outside the mini stream");
    const uint32_t sector = FMiniStreamSectors[size_t(at >> FSectorShift)];
    std::string_view bytes = SectorBytes(sector);
    const uint64_t within = at & (FSectorSize - 1);
    if (!zeq::SpanFits(within, want, bytes.size())) Broken(what + ": reaches past the end of the file");
    AScratch.append(bytes.substr(size_t(within), size_t(want)));
  }
  return zeq::TZEQSegmentedBytes(AScratch);
}

const TZEQCompoundFile::TEntry& TZEQCompoundFile::Named(std::u16string_view AName) const {
  const TEntry* e = Find(AName);
  if (!e) Broken("stream " + zeq::ToUtf8(AName) + ": not found");
  return *e;
}

zeq::TZEQSegmentedBytes TZEQCompoundFile::Segments(std::u16string_view AName, std::string& AScratch) const {
  return StreamBytes(Named(AName), AScratch);
}

TZEQCompoundFile::TReader TZEQCompoundFile::Open(std::u16string_view AName) const {
  const TEntry& e = Named(AName);
  TReader r;
  r.FFile = this;
  r.FSize = e.Size;
  const std::string what = "stream " + zeq::ToUtf8(e.Name);
  if (e.Size > FSize) Broken(what + ": size is larger than the file");
  if (e.Size >= FMiniCutoff) {
    r.FExtents = Extents(e.Start, e.Size, what);
  } else {
    std::string scratch;
    const std::string_view bytes = StreamBytes(e, scratch).Whole(scratch);
    r.FSmall = bytes.data() == scratch.data() ? std::move(scratch) : std::string(bytes);
  }
  return r;
}

bool TZEQCompoundFile::TReader::ReadAt(uint64_t AOffset, char* ADest, size_t ACount) const {
  if (!zeq::SpanFits(AOffset, ACount, FSize)) return false;
  if (ACount == 0) return true;
  if (FExtents.empty()) {
    std::memcpy(ADest, FSmall.data() + AOffset, ACount);
    return true;
  }
  // The extent holding AOffset, then the ones after it.
  auto it = std::upper_bound(FExtents.begin(), FExtents.end(), AOffset,
                             [](uint64_t AValue, const TExtent& E) { return AValue < E.Offset; });
  size_t done = 0;
  for (--it; done < ACount; ++it) {
    const uint64_t within = AOffset + done - it->Offset;
    const size_t n = size_t(std::min<uint64_t>(it->Length - within, ACount - done));
    FFile->ReadAt(it->At + within, ADest + done, n);
    done += n;
  }
  return true;
}

std::string_view TZEQCompoundFile::Stream(std::u16string_view AName, std::string& AScratch) const {
  // A mini stream's one segment is already AScratch; several segments are
  // views into the file, so copying them into AScratch is safe.
  return StreamBytes(Named(AName), AScratch).Whole(AScratch);
}

std::string TZEQCompoundFile::ReadStream(std::u16string_view AName) const {
  std::string scratch;
  std::string_view v = Stream(AName, scratch);
  if (v.data() == scratch.data()) return scratch;
  return std::string(v);
}
