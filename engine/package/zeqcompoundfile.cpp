/*
 * Reads and writes compound files, the container that holds storages and streams like a small file
 * system in one file. The reader loads the header, then the sector table, then the directory, each
 * step needing the one before; streams are afterwards found by name and followed through their
 * sector chains, from memory or from a stream. The writer keeps a tree of nodes, new or taken over
 * from a reader, whose stream data stays in the source until it is changed. Saving lays the whole
 * file out first and then writes it front to back without seeking.
 */
#include "package/zeqcompoundfile.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/zeqbytecursor.h"
#include "base/zeqhashedlist.h"
#include "base/zeqloadbudget.h"
#include "base/zequnicode.gen.h"

namespace {

// Ends a chain, in the FAT as well as in the mini FAT.
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
// Highest number a real sector can have; the values above it are markers and must not be used as a
// position.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFAu;
// Null link in the directory tree: no sibling or no child.
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kEntrySize = 128;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

[[noreturn]] void Broken(const std::string& ADetail) { throw zeq::EBrokenCompoundFile(ADetail); }

// Fills eight digits from the right, so a sector number has a fixed width in messages: 26 becomes
// "0000001A".
std::string Hex(uint32_t AValue) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, AValue >>= 4) s[size_t(i)] = digits[AValue & 15];
  return s;
}

// A code unit as the format compares names: upper-cased by the simple
// mapping, a surrogate left as it is.
char16_t NameUpper(char16_t AUnit) { return zeq::IsSurrogate(AUnit) ? AUnit : char16_t(zeq::SimpleUpper(AUnit)); }

// Lengths are compared first, then unit by unit, folding only where the raw units differ: "Book"
// equals "BOOK".
bool SameName(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i] != B[i] && NameUpper(A[i]) != NameUpper(B[i])) return false;
  return true;
}

}  // namespace

bool TZEQCompoundFile::IsCompoundFile(std::string_view ABytes) {
  return ABytes.size() >= sizeof(kSignature) && std::memcmp(ABytes.data(), kSignature, sizeof(kSignature)) == 0;
}

// Only a view of the bytes is kept, so the caller's buffer must outlive this object and the views
// handed out from it. The three reads must stay in this order, since chains need the FAT and the
// FAT needs the header.
TZEQCompoundFile::TZEQCompoundFile(std::string_view ABytes) : FBytes(ABytes), FSize(ABytes.size()) {
  if (FSize > zeq::Limits::MaxCompoundFileSize) Broken("file: size over limit");
  ReadHeader();
  ReadFat();
  ReadDirectory();
}

// The file begins at the stream's current position, not at zero, so it may be embedded in
// something larger. The stream is kept by pointer and must outlive this object.
TZEQCompoundFile::TZEQCompoundFile(TZEQStream& AStream) : FSource(&AStream), FBase(AStream.Position()) {
  FSize = AStream.Size() > FBase ? AStream.Size() - FBase : 0;
  if (FSize > zeq::Limits::MaxCompoundFileSize) Broken("file: size over limit");
  ReadHeader();
  ReadFat();
  ReadDirectory();
}

// Does no range check of its own: callers first make sure that AAt and ACount lie within FSize.
void TZEQCompoundFile::ReadAt(uint64_t AAt, char* ADest, size_t ACount) const {
  if (ACount == 0) return;
  if (!FSource) {
    std::memcpy(ADest, FBytes.data() + AAt, ACount);
    return;
  }
  // Seeks on each call, so other users of the stream may move its position between reads.
  FSource->Seek(FBase + AAt);
  size_t got = 0;
  // A stream may return fewer bytes than asked for; only a read of zero bytes counts as the end.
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
  // Offset 24 lies behind the signature and the 16 bytes after it, which are not looked at.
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
  // One check is enough for all the reads above, because the cursor keeps its failure state.
  if (!c.ok()) Broken("header: truncated");
  if (byteOrder != 0xFFFE) Broken("header: byte order mark is not FFFE");
  // Only two pairs are accepted: version 3 with 512-byte sectors and version 4 with 4096-byte
  // sectors. Later shifts and masks rely on that.
  if (!((FMajor == 3 && FSectorShift == 9) || (FMajor == 4 && FSectorShift == 12)))
    Broken("header: unknown version or sector size");
  if (miniShift != 6) Broken("header: mini sector size is not 64");
  if (FMiniCutoff != 4096) Broken("header: mini stream cutoff is not 4096");
  if (FMajor == 3 && numDirSectors != 0) Broken("header: version 3 counts directory sectors");
  FSectorSize = 1u << FSectorShift;
  // The header takes up one whole sector, so version 4 needs 4096 bytes here. It also keeps the
  // subtraction below from wrapping. Example: 1300 bytes in 512-byte sectors give (1300 - 512 +
  // 511) / 512 = 2 sectors, the second one short.
  if (FSize < FSectorSize) Broken("header: truncated");
  // Sector n starts at (n + 1) * sector size; a short last sector still counts.
  FSectorCount = (FSize - FSectorSize + FSectorSize - 1) / FSectorSize;
}

// Bytes of the sector that are really in the file, which is less than FSectorSize only for a short
// last one. In a file of 1300 bytes, sector 1 starts at 1024 and has 276 bytes. A number outside
// the file raises an error.
uint64_t TZEQCompoundFile::SectorLength(uint32_t ASector) const {
  const uint64_t at = (uint64_t(ASector) + 1) << FSectorShift;
  if (ASector >= FSectorCount || at >= FSize) Broken("sector " + Hex(ASector) + ": outside the file");
  return std::min<uint64_t>(FSectorSize, FSize - at);
}

// With bytes in memory the result is a view into them. With a stream it is a view of the single
// cached sector, which the next call for another sector overwrites, so use or copy it before
// calling again.
std::string_view TZEQCompoundFile::SectorBytes(uint32_t ASector) const {
  const uint64_t length = SectorLength(ASector);
  const uint64_t at = (uint64_t(ASector) + 1) << FSectorShift;
  if (!FSource) return FBytes.substr(size_t(at), size_t(length));
  if (FSectorAt != ASector) {
    // The cache is marked empty before it is touched: if the read throws, a half-filled buffer
    // must not be taken for sector ASector later.
    FSectorAt = UINT64_MAX;
    FSector.resize(size_t(length));
    ReadAt(at, FSector.data(), FSector.size());
    FSectorAt = ASector;
  }
  return FSector;
}

// Joins whole sectors in the given order. All of them are checked before AOut is sized and filled,
// and a short one is refused, since tables read this way must be complete.
void TZEQCompoundFile::ReadSectors(const std::vector<uint32_t>& ASectors, const char* AWhat, std::string& AOut) const {
  for (uint32_t s : ASectors)
    if (SectorLength(s) < FSectorSize) Broken(std::string(AWhat) + ": sector " + Hex(s) + " truncated");
  AOut.resize(ASectors.size() * size_t(FSectorSize));
  // Sectors in a row are read at once.
  zeq::ForEachRun(ASectors, [&](size_t AFirst, size_t ACount) {
    ReadAt((uint64_t(ASectors[AFirst]) + 1) << FSectorShift, AOut.data() + AFirst * FSectorSize, ACount * FSectorSize);
  });
}

// Collects the numbers of the FAT sectors, first from the header and then from the DIFAT chain,
// and reads those sectors as one table. Entry n of FFat then gives the sector that follows sector
// n in its chain.
void TZEQCompoundFile::ReadFat() {
  // Each FAT sector is a sector of the file, so there can be no more than it holds.
  if (FNumFatSectors > FSectorCount) Broken("header: more FAT sectors than the file holds");
  if (FNumDifatSectors > FSectorCount) Broken("header: more DIFAT sectors than the file holds");
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(FNumFatSectors);
  // The header has room for 109 numbers; a file with more FAT sectors continues in DIFAT sectors.
  for (uint32_t i = 0; i < 109 && fatSectors.size() < FNumFatSectors; ++i) fatSectors.push_back(FHeaderDifat[i]);
  // The last slot of a DIFAT sector links to the next one, so 512-byte sectors list 127 FAT
  // sectors each.
  const uint32_t perDifat = FSectorSize / 4 - 1;
  uint32_t difat = FFirstDifatSector;
  for (uint32_t n = 0; fatSectors.size() < FNumFatSectors; ++n) {
    // The count from the header also bounds the walk, so a DIFAT chain that runs in a circle still
    // ends.
    if (n >= FNumDifatSectors || difat > kMaxRegSect) Broken("DIFAT: chain ends before every FAT sector is listed");
    zeq::TZEQByteCursor c(SectorBytes(difat));
    for (uint32_t i = 0; i < perDifat && fatSectors.size() < FNumFatSectors; ++i) fatSectors.push_back(c.U32());
    // The loop above may stop early on the last sector, so the cursor is set to the link slot
    // explicitly.
    c.Seek(uint64_t(perDifat) * 4);
    difat = c.U32();
    if (!c.ok()) Broken("DIFAT: sector " + Hex(difat) + " truncated");
  }
  // Markers are refused here, before ReadSectors would turn them into file positions.
  for (uint32_t s : fatSectors)
    if (s > kMaxRegSect) Broken("DIFAT: FAT sector number " + Hex(s) + " is not a sector");
  std::string bytes;
  ReadSectors(fatSectors, "FAT", bytes);
  FFat.resize(bytes.size() / 4);
  zeq::TZEQByteCursor c(bytes);
  for (uint32_t& entry : FFat) entry = c.U32();
}

// Follows the FAT from AStart and returns the sectors in order; an AStart equal to the end marker
// gives an empty chain. Each number is checked before it is used as an index.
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

// The same walk through the mini FAT. Markers other than the end need no test of their own, as
// they fail the range check against the table size.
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

// Maps a stream of ASize bytes to pieces of the file. Example with 512-byte sectors: 1300 bytes in
// the chain 5, 6, 9 give one extent at 3072 of 1024 bytes and one at 5120 of 276 bytes, with
// stream offsets 0 and 1024.
std::vector<TZEQCompoundFile::TExtent> TZEQCompoundFile::Extents(uint32_t AStart, uint64_t ASize,
                                                                 const std::string& AWhat) const {
  std::vector<TExtent> out;
  // An empty stream returns before its start sector is looked at, so that field may hold anything.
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
    // The last extent is cut to what is left of ASize, so unused bytes at the end of its sector
    // are not included.
    const uint64_t want = std::min<uint64_t>(uint64_t(ACount) * FSectorSize, ASize - offset);
    if (!zeq::SpanFits(at, want, FSize)) Broken(AWhat + ": reaches past the end of the file");
    out.push_back({offset, at, want});
    offset += want;
  });
  return out;
}

// From memory the segments are views into the file and AScratch is untouched; from a stream the
// data is copied into AScratch and the result points there. AScratch must therefore live as long
// as the result.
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

// Reads the directory entries, then the mini FAT and the mini stream's sectors, then turns the
// trees of siblings into plain child lists. The mini stream has to come after the entries because
// the root entry describes it.
void TZEQCompoundFile::ReadDirectory() {
  std::string scratch;
  const std::vector<uint32_t> dirChain = Chain(FFirstDirSector, "directory");
  if (dirChain.empty()) Broken("directory: empty");
  uint64_t dirSize = 0;
  if (!zeq::MulSize(dirChain.size(), FSectorSize, dirSize)) Broken("directory: too large");
  // The last directory sector may be cut short by the end of the file.
  uint64_t available = 0;
  // SectorLength also raises an error for a sector outside the file, so the sum covers only bytes
  // that exist.
  for (uint32_t s : dirChain) available += SectorLength(s);
  std::string_view dir = ChainSegments(FFirstDirSector, std::min(dirSize, available), "directory", scratch).Whole(scratch);
  // The division drops an incomplete entry at the end of a short last sector.
  const uint64_t count = dir.size() / kEntrySize;
  if (count > zeq::Limits::MaxCount) Broken("directory: too many entries");
  // Within a load the entries count against its budget before they are
  // made: each with its name's block, its place in a storage's children,
  // its bits of the walk and its bytes as read.
  zeq::ChargeLoad(size_t(count) *
                  (sizeof(TEntry) + zeq::HeapCost(33 * sizeof(char16_t)) + sizeof(uint32_t) + 1 + kEntrySize));
  FEntries.resize(size_t(count));
  FChildOrder.reserve(size_t(count));
  for (uint64_t i = 0; i < count; ++i) {
    zeq::TZEQByteCursor c(dir.substr(size_t(i * kEntrySize), kEntrySize));
    TEntry& e = FEntries[size_t(i)];
    // The name field is always 32 units wide on disk; all are read, and the name is cut to its
    // real length further down.
    std::u16string name(32, u'\0');
    for (char16_t& ch : name) ch = char16_t(c.U16());
    const uint16_t nameBytes = c.U16();
    e.Type = c.U8();
    e.Colour = c.U8();
    e.Left = c.U32();
    e.Right = c.U32();
    e.Child = c.U32();
    for (uint8_t& b : e.Clsid) b = c.U8();
    e.StateBits = c.U32();
    e.CreationTime = c.U64();
    e.ModifiedTime = c.U64();
    e.Start = c.U32();
    e.Size = c.U64();
    // Version 3 writers may leave garbage in the high half of the size.
    if (FMajor == 3) e.Size &= 0xFFFFFFFFu;
    // The stored length is in bytes and includes the closing zero: 22 bytes give 22 / 2 - 1 = 10
    // characters. A length outside 2 to 64 gives an empty name instead of an error.
    const size_t chars = nameBytes >= 2 && nameBytes <= 64 ? nameBytes / 2 - 1 : 0;
    name.resize(chars);
    e.Name = std::move(name);
  }
  // Entry 0 must be the root, as the code below starts its walk there and uses index 0 for it
  // throughout.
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
  // On the root entry, Start and Size do not describe a stream of its own but the mini stream, in
  // which the small streams are stored.
  FMiniStreamSize = root.Size;
  if (FMiniStreamSize > 0) {
    // Kept as a list, so that a mini sector can be located directly without following the chain
    // again.
    FMiniStreamSectors = Chain(root.Start, "mini stream");
    uint64_t room = 0;
    if (!zeq::MulSize(FMiniStreamSectors.size(), FSectorSize, room) || FMiniStreamSize > room)
      Broken("mini stream: size is longer than its sector chain");
  }

  // Each storage's children: an in-order walk of their tree, storage by
  // storage from the root; an entry met twice anywhere is a loop. An entry
  // with a bad link is left out with what hangs from that link, and the
  // damage is recorded; the root's tree is walked first, so no damage below
  // takes its entries. Damage in the root's tree is remembered apart: a
  // stream a reader opens by name that it cut off refuses the file
  // (RootDamage), the rest is left out as below.
  std::vector<bool> seen(FEntries.size(), false);
  // Differs from seen: an entry may have been reached and still be left out because of a bad link.
  // CutOff uses this to tell such entries apart.
  FPlaced.assign(FEntries.size(), false);
  seen[0] = true;
  // A work list that grows while it is processed: each storage placed in a child list is added and
  // has its own tree walked later.
  std::vector<uint32_t> storages{0};
  std::vector<uint32_t> stack;
  for (size_t k = 0; k < storages.size(); ++k) {
    const uint32_t storage = storages[k];
    const uint32_t first = uint32_t(FChildOrder.size());
    // The fault of a link to AAt; empty when it is sound.
    auto fault = [&](uint32_t AAt) -> std::string {
      if (AAt >= FEntries.size()) return "sibling " + Hex(AAt) + " outside the directory";
      if (seen[AAt]) return "tree loops at entry " + Hex(AAt);
      return {};
    };
    auto damaged = [&](uint32_t AFrom, const std::string& AFault) {
      // Only the first fault in the root's own tree is kept, whereas FDamage collects faults of
      // any storage up to its limit.
      if (storage == 0 && FRootDamage.empty()) FRootDamage = "directory: " + AFault;
      if (FDamage.size() < kMaxDamageNoted)
        FDamage.push_back("directory: storage " + zeq::ToUtf8(FEntries[storage].Name) + ": entry " +
                          zeq::ToUtf8(FEntries[AFrom].Name) + ": " + AFault);
    };
    uint32_t at = FEntries[storage].Child;
    if (at != kNoStream) {
      if (const std::string f = fault(at); !f.empty()) {
        // A bad Child link leaves the storage in place but without children.
        damaged(storage, f);
        at = kNoStream;
      }
    }
    // In-order walk with its own stack instead of recursion, so a tree that degenerates into a
    // long list cannot exhaust the call stack. The inner loop goes down the left links, then the
    // top entry is placed and its right subtree is next.
    while (at != kNoStream || !stack.empty()) {
      while (at != kNoStream) {
        // Marked when reached, not when placed, so a link back to an entry still on the stack is
        // already found to be a loop.
        seen[at] = true;
        stack.push_back(at);
        const uint32_t left = FEntries[at].Left;
        if (left == kNoStream) break;
        if (const std::string f = fault(left); !f.empty()) {
          // The entry is left out, and its right subtree with it.
          damaged(at, f);
          // Taken off the stack so that it is not placed; the walk goes on with its parent, if
          // there is one.
          stack.pop_back();
          at = kNoStream;
          break;
        }
        at = left;
      }
      if (stack.empty()) break;
      const uint32_t top = stack.back();
      stack.pop_back();
      // The right link is checked before the entry is placed, because a bad one leaves out the
      // entry too.
      at = FEntries[top].Right;
      if (at != kNoStream) {
        if (const std::string f = fault(at); !f.empty()) {
          damaged(top, f);
          at = kNoStream;
          continue;  // the entry is left out with its right subtree
        }
      }
      FChildOrder.push_back(top);
      FPlaced[top] = true;
      if (FEntries[top].Type == 1) storages.push_back(top);
    }
    // The storage's children lie next to each other in FChildOrder, so a start and a count
    // describe them. A storage without children gets a span of length 0.
    FChildSpans.push_back({storage, first, uint32_t(FChildOrder.size()) - first});
  }
  // Spans were made in the order of the walk, while Children searches them by storage index.
  std::sort(FChildSpans.begin(), FChildSpans.end(),
            [](const TChildSpan& A, const TChildSpan& B) { return A.Storage < B.Storage; });
}

// Returns an empty span for an index that is not a placed storage. The span points into
// FChildOrder and is valid as long as this object.
std::span<const uint32_t> TZEQCompoundFile::Children(uint32_t AStorage) const {
  auto it = std::lower_bound(FChildSpans.begin(), FChildSpans.end(), AStorage,
                             [](const TChildSpan& A, uint32_t AValue) { return A.Storage < AValue; });
  if (it == FChildSpans.end() || it->Storage != AStorage) return {};
  return std::span<const uint32_t>(FChildOrder).subspan(it->First, it->Count);
}

// Looks only at streams directly below the root. Streams in deeper storages are reached by entry
// index through OpenEntry.
const TZEQCompoundFile::TEntry* TZEQCompoundFile::Find(std::u16string_view AName) const {
  for (uint32_t i : Children(0))
    if (FEntries[i].Type == 2 && SameName(FEntries[i].Name, AName)) return &FEntries[i];
  return nullptr;
}

bool TZEQCompoundFile::HasStream(std::u16string_view AName) const { return Find(AName) != nullptr; }

// Tells whether a stream is listed in the directory but was lost through damage in the root's
// tree. The scan covers unplaced entries anywhere, since it is no longer known which storage they
// belonged to.
bool TZEQCompoundFile::CutOff(std::u16string_view AName) const {
  if (FRootDamage.empty() || HasStream(AName)) return false;
  for (size_t i = 1; i < FEntries.size(); ++i)
    if (FEntries[i].Type == 2 && !FPlaced[i] && SameName(FEntries[i].Name, AName)) return true;
  return false;
}

std::vector<std::u16string> TZEQCompoundFile::StreamNames() const {
  std::vector<std::u16string> names;
  for (uint32_t i : Children(0))
    if (FEntries[i].Type == 2) names.push_back(FEntries[i].Name);
  return names;
}

// Gets a stream's bytes, choosing by size: from the cutoff upwards through the FAT, below it
// through the mini FAT. A small stream is always gathered in AScratch, since its mini sectors may
// be scattered.
zeq::TZEQSegmentedBytes TZEQCompoundFile::StreamBytes(const TEntry& AEntry, std::string& AScratch) const {
  const std::string what = "stream " + zeq::ToUtf8(AEntry.Name);
  // Comes first, so that a false size cannot lead to a large allocation.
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
    // Two steps lead to the bytes. With 512-byte sectors, mini sector 9 is at 9 * 64 = 576 in the
    // mini stream, which is sector index 1 of its chain and offset 64 within that sector. A mini
    // sector cannot cross a sector border, because 64 divides both sector sizes.
    const uint32_t sector = FMiniStreamSectors[size_t(at >> FSectorShift)];
    std::string_view bytes = SectorBytes(sector);
    const uint64_t within = at & (FSectorSize - 1);
    if (!zeq::SpanFits(within, want, bytes.size())) Broken(what + ": reaches past the end of the file");
    AScratch.append(bytes.substr(size_t(within), size_t(want)));
  }
  return zeq::TZEQSegmentedBytes(AScratch);
}

// If the root's tree was damaged, a missing name is reported as that damage, because the stream
// may have been cut off and not simply be absent.
const TZEQCompoundFile::TEntry& TZEQCompoundFile::Named(std::u16string_view AName) const {
  const TEntry* e = Find(AName);
  if (!e) {
    if (!FRootDamage.empty()) Broken(FRootDamage);
    Broken("stream " + zeq::ToUtf8(AName) + ": not found");
  }
  return *e;
}

zeq::TZEQSegmentedBytes TZEQCompoundFile::Segments(std::u16string_view AName, std::string& AScratch) const {
  return StreamBytes(Named(AName), AScratch);
}

TZEQCompoundFile::TReader TZEQCompoundFile::Open(std::u16string_view AName) const {
  // Find returns a pointer into FEntries, so the difference to its start is the entry's index.
  return OpenEntry(uint32_t(&Named(AName) - FEntries.data()));
}

// The reader keeps a pointer to this file, so the file must neither be destroyed nor moved while
// the reader is in use.
TZEQCompoundFile::TReader TZEQCompoundFile::OpenEntry(uint32_t AIndex) const {
  if (AIndex >= FEntries.size() || FEntries[AIndex].Type != 2) Broken("entry " + Hex(AIndex) + ": not a stream");
  const TEntry& e = FEntries[AIndex];
  TReader r;
  r.FFile = this;
  r.FSize = e.Size;
  const std::string what = "stream " + zeq::ToUtf8(e.Name);
  if (e.Size > FSize) Broken(what + ": size is larger than the file");
  if (e.Size >= FMiniCutoff) {
    // For a large stream only the extents are worked out now; its data is read on demand.
    r.FExtents = Extents(e.Start, e.Size, what);
  } else {
    std::string scratch;
    const std::string_view bytes = StreamBytes(e, scratch).Whole(scratch);
    // Small streams are copied whole into the reader. When the bytes already lie in scratch, the
    // string is moved instead of copied.
    r.FSmall = bytes.data() == scratch.data() ? std::move(scratch) : std::string(bytes);
  }
  return r;
}

// Either reads all ACount bytes and returns true, or returns false for a range outside the stream
// without touching ADest.
bool TZEQCompoundFile::TReader::ReadAt(uint64_t AOffset, char* ADest, size_t ACount) const {
  if (!zeq::SpanFits(AOffset, ACount, FSize)) return false;
  if (ACount == 0) return true;
  // No extents means a small or empty stream, whose bytes are held in FSmall.
  if (FExtents.empty()) {
    std::memcpy(ADest, FSmall.data() + AOffset, ACount);
    return true;
  }
  // The extent holding AOffset, then the ones after it.
  auto it = std::upper_bound(FExtents.begin(), FExtents.end(), AOffset,
                             [](uint64_t AValue, const TExtent& E) { return AValue < E.Offset; });
  size_t done = 0;
  // The search finds the first extent that starts behind AOffset, so the one before it holds the
  // offset; the first extent starts at 0, so there is one. With extents at 0 and 1024, reading 100
  // bytes from 1000 takes 24 from the first and 76 from the second.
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

// Tells whether the stream can be used as one view into the caller's bytes without a copy. That
// needs a file in memory and a stream outside the mini stream whose sectors lie in a row; an empty
// stream counts as in place.
bool TZEQCompoundFile::InPlace(std::u16string_view AName) const {
  const TEntry& e = Named(AName);
  if (e.Size == 0) return true;
  if (FSource || e.Size < FMiniCutoff || e.Size > FSize) return false;
  return Extents(e.Start, e.Size, "stream " + zeq::ToUtf8(e.Name)).size() == 1;
}

std::string TZEQCompoundFile::ReadStream(std::u16string_view AName) const {
  std::string scratch;
  std::string_view v = Stream(AName, scratch);
  // When the data was gathered in scratch, that string is returned itself, which avoids a second
  // copy.
  if (v.data() == scratch.data()) return scratch;
  return std::string(v);
}

// ---- writing ---------------------------------------------------------------

namespace {

// Same value as kNoStream, but used for unused FAT, mini FAT and DIFAT slots.
constexpr uint32_t kFreeSect = 0xFFFFFFFFu;
// Marks the FAT's own sectors in the table, and the next constant those of the DIFAT. They belong
// to no chain.
constexpr uint32_t kFatSect = 0xFFFFFFFDu;
constexpr uint32_t kDifSect = 0xFFFFFFFCu;
constexpr uint32_t kMiniCutoff = 4096;

// Writes the low byte first whatever the byte order of the machine, as do the two wider versions
// below.
void Put16(char* AAt, uint16_t AValue) {
  AAt[0] = char(AValue & 0xFF);
  AAt[1] = char(AValue >> 8);
}
void Put32(char* AAt, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) AAt[i] = char((AValue >> (8 * i)) & 0xFF);
}
void Put64(char* AAt, uint64_t AValue) {
  Put32(AAt, uint32_t(AValue));
  Put32(AAt + 4, uint32_t(AValue >> 32));
}

// What no two names of one storage may share: the name folded (upper- then
// lower-cased, zeq::FoldCase), so it holds whatever the format's upper-casing
// makes equal and what a reader that looks names up by their lower case
// (olefile) does; for the latter "İ" stands for the "i" and combining dot of
// its full lower case, an unpaired surrogate for the U+FFFD a decoder reads.
std::u16string NameKey(std::u16string_view AName) {
  std::u16string s;
  s.reserve(AName.size() + 1);
  for (size_t i = 0; i < AName.size(); ++i) {
    const char16_t u = AName[i];
    if (u == 0x0130) {
      s += u"i\u0307";
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < AName.size() && AName[i + 1] >= 0xDC00 && AName[i + 1] <= 0xDFFF) {
      s += u;
      // A valid pair is taken as one step, so that only surrogates without a partner reach the
      // replacement below.
      s += AName[++i];
    } else {
      s += zeq::IsSurrogate(u) ? u'\uFFFD' : u;
    }
  }
  return zeq::FoldCase(s);
}

void CheckName(std::u16string_view AName) {
  // The name field has 32 units and one is needed for the closing zero.
  if (AName.empty() || AName.size() > 31) zeq::RaiseStorageError("name " + zeq::ToUtf8(AName) + ": not 1 to 31 characters");
  for (char16_t c : AName)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0)
      zeq::RaiseStorageError("name " + zeq::ToUtf8(AName) + ": holds a character names may not hold");
}

// Rounds up: 1300 bytes need (1300 + 511) / 512 = 3 sectors. Zero gives zero, so empty parts take
// no sectors.
uint64_t CeilDiv(uint64_t A, uint64_t B) { return (A + B - 1) / B; }

}  // namespace

TZEQCompoundFileWriter::TNode::TNode(std::u16string AName, uint8_t AType)
    : FName(std::move(AName)), FKey(NameKey(FName)), FType(AType) {}

TZEQCompoundFileWriter::TNode::~TNode() {
  // Down to a node without children, free it from its parent, go on from
  // there: each node's destructor then finds nothing below it.
  TNode* at = this;
  // Freeing a deep tree by nested destructors could exhaust the call stack; this loop uses the
  // parent pointers instead and needs no extra memory.
  for (;;) {
    if (!at->FChildren.empty()) {
      at = at->FChildren.back().get();
      continue;
    }
    if (at == this) break;
    at = at->FParent;
    at->FChildren.pop_back();
  }
}

namespace {
// Storages of up to this many children are searched, larger ones indexed.
constexpr size_t kIndexFrom = 8;
// The insert, erase and lookup code must share this hash, or entries would be searched for in the
// wrong place.
size_t KeyHash(std::u16string_view AKey) { return std::hash<std::u16string_view>{}(AKey); }
}  // namespace

// Adds a node to a hash table with linear probing. The caller must know that the key is not in the
// table yet, as no check is made here.
void TZEQCompoundFileWriter::TNode::IndexInsert(TNode* ANode, size_t AHash) {
  // The table stays at most half full, so each probe meets an empty slot and ends. A table of 32
  // takes 16 nodes; the 17th gives 34 > 32 and doubles it to 64. Sizes stay powers of two, which
  // the mask relies on.
  if ((FIndexed + 1) * 2 > FIndex.size()) {
    std::vector<TSlot> old(std::max<size_t>(32, FIndex.size() * 2));
    old.swap(FIndex);
    const size_t mask = FIndex.size() - 1;
    for (const TSlot& t : old)
      if (t.Node) {
        size_t i = t.Hash & mask;
        while (FIndex[i].Node) i = (i + 1) & mask;
        FIndex[i] = t;
      }
  }
  const size_t mask = FIndex.size() - 1;
  size_t i = AHash & mask;
  while (FIndex[i].Node) i = (i + 1) & mask;
  FIndex[i] = {AHash, ANode};
  ++FIndexed;
}

// The node must be in the index, since the search loop stops only when it finds it. Slots are
// closed up instead of being marked deleted, because a gap would cut off the entries probed past
// it.
void TZEQCompoundFileWriter::TNode::IndexErase(const TNode* ANode) {
  const size_t mask = FIndex.size() - 1;
  size_t i = KeyHash(ANode->FKey) & mask;
  while (FIndex[i].Node != ANode) i = (i + 1) & mask;
  // Later slots of the run move up where their probe allows.
  for (size_t j = i;;) {
    j = (j + 1) & mask;
    if (!FIndex[j].Node) break;
    const size_t home = FIndex[j].Hash & mask;
    // An entry stays when its home slot lies after the gap, going round the end of the table if
    // needed. With the gap at 5 and an entry at 7, home 6 stays, while home 5 moves into the gap,
    // as its probe would stop there.
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    FIndex[i] = FIndex[j];
    i = j;
  }
  FIndex[i] = {};
  --FIndexed;
}

TZEQCompoundFileWriter::TNode* TZEQCompoundFileWriter::TNode::Indexed(std::u16string_view AKey, size_t AHash) const {
  if (FIndex.empty()) return nullptr;
  const size_t mask = FIndex.size() - 1;
  // The stored hash is compared first, so most keys that do not match are skipped without
  // comparing strings.
  for (size_t i = AHash & mask; FIndex[i].Node; i = (i + 1) & mask)
    if (FIndex[i].Hash == AHash && FIndex[i].Node->FKey == AKey) return FIndex[i].Node;
  return nullptr;
}

// Small storages have no index and are searched in list order; once an index exists, it alone
// answers.
TZEQCompoundFileWriter::TNode* TZEQCompoundFileWriter::TNode::FindKey(std::u16string_view AKey) const {
  if (!FIndex.empty()) return Indexed(AKey, KeyHash(AKey));
  for (const std::unique_ptr<TNode>& c : FChildren)
    if (c->FKey == AKey) return c.get();
  return nullptr;
}

TZEQCompoundFileWriter::TNode* TZEQCompoundFileWriter::TNode::Find(std::u16string_view AName) const {
  return FindKey(NameKey(AName));
}

// Takes ownership and links the child in. Unlike Add it accepts a key that is already present, so
// that a file can be taken over as it is; such a child is counted in FRepeats and kept out of the
// index.
TZEQCompoundFileWriter::TNode& TZEQCompoundFileWriter::TNode::Adopt(std::unique_ptr<TNode> AChild) {
  TNode& c = *AChild;
  // Has to be found out before the child joins the list, or it would find itself.
  const bool repeated = FindKey(c.FKey) != nullptr;
  c.FParent = this;
  // The position in the parent's list, which lets Remove take the child out without searching for
  // it.
  c.FSlot = FChildren.size();
  FChildren.push_back(std::move(AChild));
  if (!FIndex.empty()) {
    if (!repeated) IndexInsert(&c, KeyHash(c.FKey));
  } else if (FChildren.size() > kIndexFrom) {
    // Past the searched size: every child goes in, the first of a key kept.
    for (const std::unique_ptr<TNode>& k : FChildren) {
      const size_t hash = KeyHash(k->FKey);
      if (!Indexed(k->FKey, hash)) IndexInsert(k.get(), hash);
    }
  }
  if (repeated) ++FRepeats;
  return c;
}

// All checks come before Adopt, so a refused name leaves the storage unchanged.
TZEQCompoundFileWriter::TNode& TZEQCompoundFileWriter::TNode::Add(std::u16string_view AName, uint8_t AType) {
  if (IsStream()) zeq::RaiseStorageError("stream " + zeq::ToUtf8(FName) + ": not a storage");
  CheckName(AName);
  std::unique_ptr<TNode> n = std::make_unique<TNode>(std::u16string(AName), AType);
  // Compares folded keys, so "Data" is refused where "DATA" already exists, and the message names
  // the one that is held.
  if (const TNode* held = FindKey(n->FKey))
    zeq::RaiseStorageError("storage " + zeq::ToUtf8(FName) + ": already holds " + zeq::ToUtf8(held->FName));
  if (FChildren.size() >= zeq::Limits::MaxCount) zeq::RaiseStorageError("storage " + zeq::ToUtf8(FName) + ": too many entries");
  return Adopt(std::move(n));
}

TZEQCompoundFileWriter::TNode& TZEQCompoundFileWriter::TNode::AddStream(std::u16string_view AName) {
  return Add(AName, 2);
}
TZEQCompoundFileWriter::TNode& TZEQCompoundFileWriter::TNode::AddStorage(std::u16string_view AName) {
  return Add(AName, 1);
}

// Removes one child together with everything below it and returns false if the name is not there.
// Pointers to the removed nodes are invalid afterwards.
bool TZEQCompoundFileWriter::TNode::Remove(std::u16string_view AName) {
  const std::u16string key = NameKey(AName);
  TNode* gone = FindKey(key);
  if (!gone) return false;
  // A file taken over may hold the key twice: the next child of it takes
  // its place in the index.
  TNode* next = nullptr;
  if (FRepeats > 0)
    for (const std::unique_ptr<TNode>& c : FChildren)
      if (c.get() != gone && c->FKey == key) {
        next = c.get();
        break;
      }
  if (next) --FRepeats;
  if (!FIndex.empty()) {
    // The node's key is needed to find its slot, so this comes while the node still exists.
    IndexErase(gone);
    if (next) IndexInsert(next, KeyHash(next->FKey));
  }
  const size_t slot = gone->FSlot;
  std::unique_ptr<TNode> taken = std::move(FChildren[slot]);
  if (slot + 1 < FChildren.size()) {
    // The last child fills the gap, so nothing else has to shift. The order of the list changes,
    // which does no harm because Save sorts the children anyway.
    FChildren[slot] = std::move(FChildren.back());
    FChildren[slot]->FSlot = slot;
  }
  FChildren.pop_back();
  // Searched again from now on: the index goes once it is not needed.
  if (FChildren.size() <= kIndexFrom) {
    FIndex = {};
    FIndexed = 0;
  }
  return true;
}

// Reads from the source file as long as the stream is unchanged, and from FData once it was
// loaded. Returns false when the range does not fit.
bool TZEQCompoundFileWriter::TNode::ReadAt(uint64_t AOffset, char* ADest, size_t ACount) const {
  if (!FLoaded) return FSource.ReadAt(AOffset, ADest, ACount);
  if (!zeq::SpanFits(AOffset, ACount, FData.size())) return false;
  if (ACount) std::memcpy(ADest, FData.data() + AOffset, ACount);
  return true;
}

void TZEQCompoundFileWriter::TNode::Load() {
  if (FLoaded) return;
  // Read into a local string first, so that a failed read leaves the node as it was.
  std::string bytes(size_t(FSource.Size()), '\0');
  if (!FSource.ReadAt(0, bytes.data(), bytes.size())) Broken("stream " + zeq::ToUtf8(FName) + ": cannot be read");
  FData = std::move(bytes);
  // From here on the node no longer depends on the file it came from.
  FSource = {};
  FLoaded = true;
}

// Cuts the stream or extends it with zero bytes. The limit is checked before Load, so a refused
// size does not pull the data into memory.
void TZEQCompoundFileWriter::TNode::SetSize(uint64_t ASize) {
  if (!IsStream()) zeq::RaiseStorageError("storage " + zeq::ToUtf8(FName) + ": not a stream");
  if (ASize > zeq::Limits::MaxCompoundFileSize) zeq::RaiseStorageError("stream " + zeq::ToUtf8(FName) + ": size over limit");
  Load();
  FData.resize(size_t(ASize), '\0');
}

void TZEQCompoundFileWriter::TNode::WriteAt(uint64_t AOffset, const char* AData, size_t ACount) {
  if (!IsStream()) zeq::RaiseStorageError("storage " + zeq::ToUtf8(FName) + ": not a stream");
  if (!zeq::SpanFits(AOffset, ACount, zeq::Limits::MaxCompoundFileSize))
    zeq::RaiseStorageError("stream " + zeq::ToUtf8(FName) + ": size over limit");
  Load();
  // Writing past the end fills the gap with zeros: 4 bytes written at offset 10 of a 6-byte stream
  // make it 14 bytes long, with 6 to 9 zero.
  if (AOffset + ACount > FData.size()) FData.resize(size_t(AOffset + ACount), '\0');
  if (ACount) std::memcpy(FData.data() + AOffset, AData, ACount);
}

// Returns a copy and does not load the node, so an unchanged stream stays in its source.
std::string TZEQCompoundFileWriter::TNode::Bytes() const {
  if (FLoaded) return FData;
  std::string bytes(size_t(FSource.Size()), '\0');
  if (!FSource.ReadAt(0, bytes.data(), bytes.size())) Broken("stream " + zeq::ToUtf8(FName) + ": cannot be read");
  return bytes;
}

TZEQCompoundFileWriter::TZEQCompoundFileWriter(uint16_t AMajorVersion)
    : FMajor(AMajorVersion), FRoot(std::make_unique<TNode>(u"Root Entry", 5)) {
  if (FMajor != 3 && FMajor != 4) zeq::RaiseStorageError("version " + std::to_string(FMajor) + ": not 3 or 4");
}

// Takes over the tree of an opened file but not the data of its streams. AFile, and whatever it
// reads from, must therefore outlive this writer or at least the last read from a stream that has
// not been loaded.
TZEQCompoundFileWriter::TZEQCompoundFileWriter(const TZEQCompoundFile& AFile)
    : TZEQCompoundFileWriter(AFile.MajorVersion()) {
  // Entries left out by the reader would be missing from the saved file, so a damaged file is
  // refused.
  if (!AFile.Damage().empty()) Broken(AFile.Damage().front());
  const std::vector<TZEQCompoundFile::TEntry>& entries = AFile.Entries();
  std::memcpy(FRoot->Clsid, entries[0].Clsid, 16);
  FRoot->StateBits = entries[0].StateBits;
  FRoot->ModifiedTime = entries[0].ModifiedTime;
  // Storage by storage; the reader saw each entry once, so this ends.
  std::vector<std::pair<uint32_t, TNode*>> work{{0, FRoot.get()}};
  // A work list instead of recursion, so the depth of the storages does not matter.
  while (!work.empty()) {
    const auto [index, node] = work.back();
    work.pop_back();
    for (uint32_t child : AFile.Children(index)) {
      const TZEQCompoundFile::TEntry& e = entries[child];
      if (e.Type != 1 && e.Type != 2) continue;
      // A name the format does not allow, or one met twice, cannot be written back.
      std::unique_ptr<TNode> n = std::make_unique<TNode>(e.Name, e.Type);
      std::memcpy(n->Clsid, e.Clsid, 16);
      n->StateBits = e.StateBits;
      if (e.Type == 1) {
        n->CreationTime = e.CreationTime;
        n->ModifiedTime = e.ModifiedTime;
        // The plain pointer stays valid when the node is moved into its parent below, since only
        // the ownership changes hands.
        work.push_back({child, n.get()});
      } else {
        n->FSource = AFile.OpenEntry(child);
        n->FLoaded = false;
      }
      node->Adopt(std::move(n));
    }
  }
}

TZEQCompoundFileWriter::~TZEQCompoundFileWriter() = default;

// Works in two phases: it first orders the directory and assigns all sectors, then writes header,
// FAT, DIFAT, directory, mini FAT, mini stream and large streams in that sequence. Sector numbers
// are fixed before the first byte goes out, so the sink never has to seek.
void TZEQCompoundFileWriter::Save(TZEQByteSink& ASink) const {
  const uint32_t ss = FMajor == 4 ? 4096 : 512;
  const uint32_t per = ss / 4;
  // Entries in directory order: the root, then storage by storage.
  struct TDirEntry {
    const TNode* Node = nullptr;
    uint32_t Left = kNoStream, Right = kNoStream, Child = kNoStream;
    bool Red = false;
    uint32_t Start = kEndOfChain;
    uint64_t Size = 0;
  };
  std::vector<TDirEntry> dir{{FRoot.get()}};
  // A storage's children by name as the format orders them: each name
  // upper-cased once, then by length and code unit.
  struct TSortName {
    std::u16string Upper;
    const TNode* Node;
    bool operator<(const TSortName& B) const {
      return Upper.size() != B.Upper.size() ? Upper.size() < B.Upper.size() : Upper < B.Upper;
    }
  };
  std::vector<TSortName> kids;
  // dir grows inside this loop, storage by storage. The loop therefore goes by index, since a
  // reference to an element of dir would not survive push_back.
  for (size_t k = 0; k < dir.size(); ++k) {
    const TNode& node = *dir[k].Node;
    if (node.IsStream()) continue;
    if (node.FRepeats > 0) {
      // Two names of one key, from a file taken over: the later one is named.
      std::unordered_map<std::u16string_view, const TNode*> seen;
      for (const std::unique_ptr<TNode>& c : node.FChildren)
        if (!seen.try_emplace(c->FKey, c.get()).second)
          zeq::RaiseStorageError("storage " + zeq::ToUtf8(node.FName) + ": holds " + zeq::ToUtf8(c->FName) + " twice");
    }
    kids.clear();
    for (const std::unique_ptr<TNode>& c : node.FChildren) {
      // Names from Add were checked already, but names taken over from a file were not.
      CheckName(c->FName);
      TSortName& n = kids.emplace_back(TSortName{c->FName, c.get()});
      for (char16_t& u : n.Upper) u = NameUpper(u);
    }
    std::sort(kids.begin(), kids.end());
    // Distinct keys make distinct upper-cased names, so the order is strict.
    if (dir.size() + kids.size() > zeq::Limits::MaxCount) zeq::RaiseStorageError("directory: too many entries");
    // The children are appended in sorted order, so the child at sorted position m has directory
    // index base + m. The tree below is built on that.
    const uint32_t base = uint32_t(dir.size());
    for (const TSortName& c : kids) dir.push_back({c.Node});
    // A balanced tree: the middle name at the top, each half below it. Its
    // null links all lie on the last two levels, so with the deepest level
    // red every path has the same number of black entries.
    uint32_t deepest = 0;
    while ((uint64_t(2) << deepest) <= kids.size()) ++deepest;
    // Example with 5 children: deepest is 2 and position 2 becomes the top, with 1 and 4 below it
    // and 0 and 3 on the last level. Only 0 and 3 are red.
    struct TBuild {
      std::vector<TDirEntry>& Dir;
      uint32_t Base, Deepest;
      uint32_t Make(size_t ALo, size_t AHi, uint32_t ADepth) {
        if (ALo >= AHi) return kNoStream;
        const size_t mid = ALo + (AHi - ALo) / 2;
        const uint32_t id = Base + uint32_t(mid);
        const uint32_t left = Make(ALo, mid, ADepth + 1);
        const uint32_t right = Make(mid + 1, AHi, ADepth + 1);
        Dir[id].Left = left;
        Dir[id].Right = right;
        // The test for depth above 0 keeps a single child, which is at the top and on the deepest
        // level at once, black.
        Dir[id].Red = ADepth == Deepest && ADepth > 0;
        return id;
      }
    } build{dir, base, deepest};
    dir[k].Child = build.Make(0, kids.size(), 0);
  }

  // Mini sectors for the small streams, sectors for the others.
  uint64_t miniSectors = 0, bigSectors = 0;
  for (TDirEntry& e : dir) {
    if (!e.Node->IsStream()) continue;
    e.Size = e.Node->Size();
    if (e.Size > zeq::Limits::MaxCompoundFileSize)
      zeq::RaiseStorageError("stream " + zeq::ToUtf8(e.Node->FName) + ": size over limit");
    if (e.Size == 0) continue;
    if (e.Size < kMiniCutoff) {
      // Mini sectors are numbered from 0 within the mini stream, so their start is known now.
      // Large streams must wait until the sizes of the tables before them are known.
      e.Start = uint32_t(miniSectors);
      miniSectors += CeilDiv(e.Size, kMiniSectorSize);
    } else {
      bigSectors += CeilDiv(e.Size, ss);
    }
  }
  const uint64_t dirSectors = CeilDiv(dir.size() * kEntrySize, ss);
  const uint64_t miniFatSectors = CeilDiv(miniSectors * 4, ss);
  const uint64_t miniStreamSectors = CeilDiv(miniSectors * kMiniSectorSize, ss);
  const uint64_t payload = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
  if (payload > zeq::Limits::MaxCompoundFileSize / ss) zeq::RaiseStorageError("file: size over limit");
  // The FAT and DIFAT sectors count themselves.
  uint64_t fatN = 1, difN = 0;
  // Adding FAT sectors makes the FAT itself longer, so the count is repeated until it is stable.
  // Example with 128 entries per sector: a payload of 128 needs 129 entries and so 2 FAT sectors,
  // and the next round with 130 still needs 2.
  for (;;) {
    const uint64_t needFat = CeilDiv(payload + fatN + difN, per);
    // The header lists the first 109 FAT sectors; each DIFAT sector lists per - 1 more, its last
    // slot being the link.
    const uint64_t needDif = needFat > 109 ? CeilDiv(needFat - 109, per - 1) : 0;
    if (needFat == fatN && needDif == difN) break;
    fatN = needFat;
    difN = needDif;
  }
  const uint64_t total = payload + fatN + difN;
  uint64_t fileSize = 0;
  // The extra sector is the header, which has no number in the FAT.
  if (!zeq::MulSize(total + 1, ss, fileSize) || fileSize > zeq::Limits::MaxCompoundFileSize)
    zeq::RaiseStorageError("file: size over limit");

  std::vector<uint32_t> fat(size_t(fatN * per), kFreeSect);
  uint32_t next = 0;
  // Reserves the next ACount sectors and returns the first, or the end marker for none. With AMark
  // 0 they are linked to a chain: 3 sectors from number 4 get the entries 5, 6 and end of chain.
  // Otherwise each one gets the mark.
  auto take = [&](uint64_t ACount, uint32_t AMark) {
    const uint32_t first = next;
    for (uint64_t k = 0; k < ACount; ++k, ++next) fat[next] = AMark ? AMark : (k + 1 < ACount ? next + 1 : kEndOfChain);
    return ACount ? first : kEndOfChain;
  };
  // The order of these calls sets the sector numbers, so it has to match the order in which the
  // parts are written below.
  const uint32_t fatFirst = take(fatN, kFatSect);
  const uint32_t difFirst = take(difN, kDifSect);
  const uint32_t dirFirst = take(dirSectors, 0);
  const uint32_t miniFatFirst = take(miniFatSectors, 0);
  const uint32_t miniStreamFirst = take(miniStreamSectors, 0);
  for (TDirEntry& e : dir)
    if (e.Node->IsStream() && e.Size >= kMiniCutoff) e.Start = take(CeilDiv(e.Size, ss), 0);
  dir[0].Start = miniStreamFirst;
  // Counted in whole mini sectors, so the padding of the last small stream is included.
  dir[0].Size = miniSectors * kMiniSectorSize;

  std::string sector(ss, '\0');
  auto emit = [&] {
    ASink.Write(sector.data(), sector.size());
    // Cleared after each write, so the next user starts from zeros and no old data gets into
    // unused bytes. The padding at the end of the large streams relies on this too.
    std::fill(sector.begin(), sector.end(), '\0');
  };
  // Header.
  {
    // A full sector long: in version 4 the rest of the 4096 bytes stays zero.
    std::string head(ss, '\0');
    std::memcpy(head.data(), kSignature, sizeof(kSignature));
    Put16(&head[24], 0x003E);
    Put16(&head[26], FMajor);
    Put16(&head[28], 0xFFFE);
    Put16(&head[30], FMajor == 4 ? 12 : 9);
    Put16(&head[32], 6);
    // Version 3 does not count its directory sectors, and ReadHeader refuses a file of that
    // version that does.
    Put32(&head[40], FMajor == 4 ? uint32_t(dirSectors) : 0);
    Put32(&head[44], uint32_t(fatN));
    Put32(&head[48], dirFirst);
    Put32(&head[56], kMiniCutoff);
    Put32(&head[60], miniFatFirst);
    Put32(&head[64], uint32_t(miniFatSectors));
    Put32(&head[68], difFirst);
    Put32(&head[72], uint32_t(difN));
    // The FAT sectors were reserved first and in a row, so their numbers are simply counted up
    // from fatFirst.
    for (uint32_t i = 0; i < 109; ++i) Put32(&head[76 + i * 4], i < fatN ? fatFirst + i : kFreeSect);
    ASink.Write(head.data(), head.size());
  }
  for (uint64_t n = 0; n < fatN; ++n) {
    for (uint32_t i = 0; i < per; ++i) Put32(&sector[i * 4], fat[size_t(n * per + i)]);
    emit();
  }
  // DIFAT: the FAT sectors after the header's 109, then the next DIFAT sector.
  for (uint64_t d = 0; d < difN; ++d) {
    for (uint32_t i = 0; i + 1 < per; ++i) {
      // With 128 slots per sector, DIFAT sector 1 starts at FAT sector 109 + 127 = 236.
      const uint64_t idx = 109 + d * (per - 1) + i;
      Put32(&sector[i * 4], idx < fatN ? fatFirst + uint32_t(idx) : kFreeSect);
    }
    Put32(&sector[(per - 1) * 4], d + 1 < difN ? difFirst + uint32_t(d) + 1 : kEndOfChain);
    emit();
  }
  // Directory, a sector at a time; the entries that fill its last sector are free.
  const size_t perSector = ss / kEntrySize;
  for (size_t i = 0; i < dirSectors * perSector; ++i) {
    char* o = &sector[(i % perSector) * kEntrySize];
    if (i >= dir.size()) {
      // A free entry is all zeros apart from its three links, where zero would point to the root.
      Put32(o + 68, kNoStream);
      Put32(o + 72, kNoStream);
      Put32(o + 76, kNoStream);
    } else {
      const TDirEntry& e = dir[i];
      const TNode& node = *e.Node;
      for (size_t k = 0; k < node.FName.size(); ++k) Put16(o + k * 2, node.FName[k]);
      // Length in bytes with the closing zero, the counterpart of the calculation in
      // ReadDirectory; the zero itself is already in the cleared buffer.
      Put16(o + 64, uint16_t((node.FName.size() + 1) * 2));
      o[66] = char(node.FType);
      o[67] = e.Red ? 0 : 1;
      Put32(o + 68, e.Left);
      Put32(o + 72, e.Right);
      Put32(o + 76, node.IsStream() ? kNoStream : e.Child);
      std::memcpy(o + 80, node.Clsid, 16);
      Put32(o + 96, node.StateBits);
      // Streams carry no times; the root no creation time.
      if (node.FType == 1) Put64(o + 100, node.CreationTime);
      if (!node.IsStream()) Put64(o + 108, node.ModifiedTime);
      // Start and size are meaningful for streams and for the root, where they describe the mini
      // stream; other storages store zero.
      Put32(o + 116, node.IsStream() || i == 0 ? e.Start : 0);
      Put64(o + 120, node.IsStream() || i == 0 ? e.Size : 0);
    }
    if ((i + 1) % perSector == 0) emit();
  }
  // Mini FAT, then the mini stream.
  {
    std::string bytes(size_t(miniFatSectors * ss), '\0');
    // Slots beyond the last mini sector in use stay marked as free.
    for (uint64_t m = 0; m < miniFatSectors * per; ++m) Put32(&bytes[size_t(m * 4)], kFreeSect);
    for (const TDirEntry& e : dir) {
      if (!e.Node->IsStream() || e.Size == 0 || e.Size >= kMiniCutoff) continue;
      const uint64_t n = CeilDiv(e.Size, kMiniSectorSize);
      for (uint64_t k = 0; k < n; ++k) Put32(&bytes[size_t((e.Start + k) * 4)], k + 1 < n ? e.Start + uint32_t(k) + 1 : kEndOfChain);
    }
    ASink.Write(bytes.data(), bytes.size());
    std::string mini(size_t(miniStreamSectors * ss), '\0');
    for (const TDirEntry& e : dir) {
      if (!e.Node->IsStream() || e.Size == 0 || e.Size >= kMiniCutoff) continue;
      // Read straight to its place in a buffer of zeros, so the rest of its last mini sector is
      // already padded.
      if (!e.Node->ReadAt(0, &mini[size_t(e.Start) * kMiniSectorSize], size_t(e.Size)))
        Broken("stream " + zeq::ToUtf8(e.Node->FName) + ": cannot be read");
    }
    ASink.Write(mini.data(), mini.size());
  }
  // The larger streams, a piece at a time.
  std::string chunk;
  for (const TDirEntry& e : dir) {
    if (!e.Node->IsStream() || e.Size < kMiniCutoff) continue;
    // The piece size is a multiple of both sector sizes and limits the memory used for a large
    // stream to 1 MiB.
    constexpr uint64_t kChunk = 1u << 20;
    for (uint64_t at = 0; at < e.Size; at += kChunk) {
      const uint64_t n = std::min(kChunk, e.Size - at);
      chunk.resize(size_t(n));
      if (!e.Node->ReadAt(at, chunk.data(), chunk.size()))
        Broken("stream " + zeq::ToUtf8(e.Node->FName) + ": cannot be read");
      ASink.Write(chunk.data(), chunk.size());
    }
    const uint64_t tail = e.Size % ss;
    // Fills the last sector with zeros, so the next stream starts at the sector reserved for it:
    // 5000 bytes in 512-byte sectors leave a tail of 392 and need 120 more.
    if (tail) ASink.Write(sector.data(), size_t(ss - tail));
  }
}

std::string TZEQCompoundFileWriter::SaveToString() const {
  TZEQStringSink sink;
  Save(sink);
  return std::move(sink.Bytes());
}

void TZEQCompoundFileWriter::SaveToFile(const std::filesystem::path& AFileName) const {
  TZEQReplacingFile file(AFileName);
  Save(file);
  // Reached only when Save has finished; if it throws, the new content is not committed.
  file.Commit();
}
