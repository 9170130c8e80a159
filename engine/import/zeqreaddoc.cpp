// Storage, file information block, font table, piece table and section ends
// of the .doc reader.
#include "import/zeqreaddoc.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "model/zeqchp.h"
#include "package/zeqcompoundfile.h"

namespace {

constexpr const char* kNotWord = "File is not a MS Word file";
constexpr const char* kInvalid = "Invalid DOC file";

[[noreturn]] void Invalid() { throw zeq::Exception(kInvalid); }

bool StartsWith(std::string_view ABytes, std::string_view APrefix) {
  return ABytes.size() >= APrefix.size() && ABytes.substr(0, APrefix.size()) == APrefix;
}

// What other formats look like when they are named .doc; AHead is at least
// the file's first 8 bytes, or all of a shorter file.
void CheckKind(std::string_view AHead) {
  if (StartsWith(AHead, "PK\x03\x04")) throw zeq::Exception("File is a ZIP package (such as .docx), not a .doc file");
  if (StartsWith(AHead, "{\\rtf")) throw zeq::Exception("File is an RTF document, not a .doc file");
  if (!TZEQCompoundFile::IsCompoundFile(AHead)) throw zeq::Exception(kNotWord);
}

// WordDocument is read through a window of this many bytes: large enough
// that reads are few, small enough to stay in the processor's cache.
constexpr uint64_t kWindow = 256u << 10;
// Bytes of property modifiers a load may walk: so many per byte of its
// streams, and a floor for small files with large tables.
constexpr uint64_t kModifierBytesPerByte = 64;
constexpr uint64_t kModifierBytesFloor = uint64_t(64) << 20;

}  // namespace

TZEQReadDOC::TZEQReadDOC(TZEQLogDocEditor& AEditor, const TReadLimits& ALimits)
    : FDoc(AEditor), FCounts(ALimits) {}

TZEQReadDOC::~TZEQReadDOC() = default;

void TZEQReadDOC::LoadFromStream(TZEQStream& AStream) {
  FDoc.Clear();
  const uint64_t at = AStream.Position();
  const uint64_t size = AStream.Size() > at ? AStream.Size() - at : 0;
  if (size > zeq::Limits::MaxCompoundFileSize) throw zeq::Exception("File is too large");
  char head[8];
  size_t got = 0;
  while (got < sizeof(head)) {
    const size_t n = AStream.Read(head + got, sizeof(head) - got);
    if (n == 0) break;
    got += n;
  }
  AStream.Seek(at);
  CheckKind(std::string_view(head, got));
  Load(AStream);
}

void TZEQReadDOC::LoadFromBytes(std::string_view ABytes) {
  FDoc.Clear();
  CheckKind(ABytes);
  Load(ABytes);
}

template <class TSource>
void TZEQReadDOC::Load(TSource& ASource) {
  struct TRelease {
    TZEQReadDOC& R;
    ~TRelease() {
      R.FWordDoc = {};
      R.FWindow.reset();
      R.FWindowAt = R.FWindowSize = 0;
      R.FTable = {};
      std::string().swap(R.FTableScratch);
      std::string().swap(R.FChpxPages);
      std::string().swap(R.FPapxPages);
      std::string().swap(R.FHugePapx);
      R.FParaMemo = {};
      R.FModifierBudget = 0;
      for (TPropsMemo& m : R.FPropsMemo) m = {};
      // Their views point into the buffers just freed.
      R.FChpx.clear();
      R.FPapx.clear();
      R.FPrc.clear();
      std::string().swap(R.FPrm0);
    }
  } release{*this};
  // What an earlier load through this reader left.
  FCounts.Reset();
  FFonts.clear();
  FUnknownSprm.clear();
  FUnknownSeen.clear();
  FPieces.clear();
  FTextBoxes.clear();
  FAnchors.clear();
  FSectionEnds.clear();
  FStyles.clear();
  FRunProps.clear();
  FRunPropsAny.clear();
  FRunCHPX.clear();
  FRunPropsIndex.clear();
  FPropsMemoNext = 0;
  TZEQUpdateScope update(FDoc);
  const TZEQCompoundFile storage(ASource);
  Read(storage);
}

std::string_view TZEQReadDOC::WordBytes(uint64_t AOffset, uint64_t ALength, uint64_t AMin) {
  char* window = reinterpret_cast<char*>(FWindow.get());
  if (WindowHolds(AOffset, std::min(ALength, AMin)))
    return std::string_view(window + (AOffset - FWindowAt),
                            size_t(std::min(FWindowSize - (AOffset - FWindowAt), ALength)));
  // A fresh window from AOffset, no longer than asked: every byte read is
  // one the caller goes on to use, so the reads stay linear in the stream.
  static_assert(kWindow % 2 == 0);
  if (AOffset >= FWordDoc.Size() || AMin > kWindow) return {};
  const uint64_t want = std::min({ALength, kWindow, FWordDoc.Size() - AOffset});
  if (!FWindow) {
    FWindow = std::make_unique_for_overwrite<char16_t[]>(size_t(kWindow / 2));
    window = reinterpret_cast<char*>(FWindow.get());
  }
  FWindowSize = 0;
  if (!FWordDoc.ReadAt(AOffset, window, size_t(want))) return {};
  FWindowAt = AOffset;
  FWindowSize = want;
  return std::string_view(window, size_t(want));
}

const char16_t* TZEQReadDOC::WindowChars(const char* AByte) const {
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  const size_t at = size_t(AByte - reinterpret_cast<const char*>(FWindow.get()));
  return at % 2 == 0 ? FWindow.get() + at / 2 : nullptr;
}

void TZEQReadDOC::Read(const TZEQCompoundFile& AStorage) {
  if (!AStorage.HasStream(u"WordDocument")) throw zeq::Exception(kNotWord);
  FWordDoc = AStorage.Open(u"WordDocument");
  ReadFib();
  const char16_t* table = (FFlags & 0x0200) ? u"1Table" : u"0Table";
  if (!AStorage.HasStream(table)) throw zeq::Exception("Table stream is missing");
  FTable = AStorage.Stream(table, FTableScratch);
  FModifierBudget = kModifierBytesPerByte * (FWordDoc.Size() + FTable.size()) + kModifierBytesFloor;
  ReadFonts();
  ReadClx();
  ReadPrm0();
  ReadSections();
  ReadStyles();
  ReadBinTable(FBteChpx.Fc, FBteChpx.Lcb, false, FChpxPages, FChpx);
  ReadBinTable(FBtePapx.Fc, FBtePapx.Lcb, true, FPapxPages, FPapx);
  ReadHugePapx(AStorage);
  FModifierBudget += kModifierBytesPerByte * FHugePapx.size();
  ReadTextBoxes();
  ReadMainText();
  ReadTextBoxTexts();
}

void TZEQReadDOC::ReadFib() {
  // Everything read of the file information block lies in its first 1024
  // bytes (Word 97's pairs end at 898).
  const uint64_t head = std::min<uint64_t>(FWordDoc.Size(), 1024);
  zeq::TZEQByteCursor c(WordBytes(0, head, head));
  const uint16_t ident = c.U16();
  FNFib = c.U16();
  c.Skip(6);  // unused, lid, pnNext
  FFlags = c.U16();
  if (!c.ok()) throw zeq::Exception(kNotWord);
  // Word 97 and later write 193 and up; Word 6.0 and 95 wrote 101 to 105,
  // under the identifier 0xA5DC or (Word 95) 0xA5EC.
  if (FNFib < 0x00C1) throw zeq::Exception("File is a Word 6.0/95 document, which is not supported");
  if (ident != 0xA5EC) throw zeq::Exception(kNotWord);
  if (FFlags & 0x0100) throw zeq::Exception("Document is encrypted.");
  // A fast-saved ("complex") file is read through its piece table like any other.
  c.Seek(32);
  const uint16_t csw = c.U16();
  if (csw != 14) Invalid();
  c.Skip(uint64_t(csw) * 2);
  const uint16_t cslw = c.U16();
  if (cslw != 22) Invalid();
  const size_t rgLw = c.Pos();
  c.Skip(uint64_t(cslw) * 4);
  const uint16_t pairs = c.U16();
  const size_t rgFcLcb = c.Pos();
  if (!c.ok()) Invalid();
  c.Seek(rgLw + 12);
  FCcpText = c.U32();
  FCcpFtn = c.U32();
  FCcpHdd = c.U32();
  c.U32();  // reserved (once the macro story, always 0)
  FCcpAtn = c.U32();
  FCcpEdn = c.U32();
  FCcpTxbx = c.U32();
  auto pair = [&](uint32_t AIndex) {
    TFcLcb r;
    if (AIndex >= pairs) return r;
    c.Seek(rgFcLcb + size_t(AIndex) * 8);
    r.Fc = c.U32();
    r.Lcb = c.U32();
    if (!c.ok()) Invalid();
    return r;
  };
  FStshf = pair(1);
  FPlcfSed = pair(6);
  FBteChpx = pair(12);
  FBtePapx = pair(13);
  FSttbfFfn = pair(15);
  FClx = pair(33);
  FPlcSpaMom = pair(40);
  FPlcftxbxTxt = pair(56);
  if (!c.ok()) Invalid();
}

std::string_view TZEQReadDOC::TableSpan(uint32_t AFc, uint32_t ALcb, const char* AWhat) const {
  if (!zeq::SpanFits(AFc, ALcb, FTable.size()))
    throw zeq::Exception(std::string(AWhat) + " lies outside the table stream");
  return FTable.substr(AFc, ALcb);
}

void TZEQReadDOC::ReadFonts() {
  if (FSttbfFfn.Lcb == 0) return;
  // A broken font table costs the font names, not the text.
  if (!zeq::SpanFits(FSttbfFfn.Fc, FSttbfFfn.Lcb, FTable.size())) return;
  zeq::TZEQByteCursor c(FTable.substr(FSttbfFfn.Fc, FSttbfFfn.Lcb));
  const uint16_t count = c.U16();
  c.U16();  // cbExtra
  for (uint32_t i = 0; i < count && c.ok(); ++i) {
    const uint8_t size = c.U8();
    zeq::TZEQByteCursor e(c.Take(size));
    if (!c.ok()) break;
    e.Skip(39);  // ffid, weight, chs, alternate index, panose, signature
    std::u16string name;
    while (e.ok() && e.Remaining() >= 2) {
      const char16_t ch = char16_t(e.U16());
      if (ch == 0) break;
      name += ch;
    }
    FFonts.push_back(std::move(name));
  }
}

void TZEQReadDOC::ReadClx() {
  std::string_view clx = TableSpan(FClx.Fc, FClx.Lcb, "Piece table");
  zeq::TZEQByteCursor c(clx);
  // Prc entries (property modifiers of fast-saved pieces) come first.
  while (c.ok() && c.Remaining() > 0) {
    const uint8_t clxt = c.U8();
    if (clxt == 1) {
      const int16_t cb = c.I16();
      if (cb < 0) throw zeq::Exception("Invalid Pcdt");
      FPrc.push_back(c.Take(uint16_t(cb)));
      if (!c.ok()) throw zeq::Exception("Invalid Pcdt");
      continue;
    }
    if (clxt != 2) throw zeq::Exception("Invalid Pcdt");
    const uint32_t lcb = c.U32();
    zeq::TZEQByteCursor p(c.Take(lcb));
    if (!c.ok() || lcb < 4 || (lcb - 4) % 12 != 0) throw zeq::Exception("Invalid Pcdt");
    const uint32_t n = (lcb - 4) / 12;
    if (n > zeq::Limits::MaxCount) throw zeq::Exception("Invalid Pcdt");
    FPieces.resize(n);
    uint32_t prev = p.U32();
    if (prev != 0) throw zeq::Exception("Invalid Pcdt");
    for (uint32_t i = 0; i < n; ++i) {
      FPieces[i].CpStart = prev;
      prev = p.U32();
      if (prev < FPieces[i].CpStart) throw zeq::Exception("Invalid Pcdt");
      FPieces[i].CpEnd = prev;
    }
    for (uint32_t i = 0; i < n; ++i) {
      p.U16();  // fNoParaLast and reserved bits
      const uint32_t fc = p.U32();
      FPieces[i].Prm = p.U16();
      FPieces[i].Compressed = (fc & 0x40000000u) != 0;
      const uint32_t at = fc & 0x3FFFFFFFu;
      FPieces[i].Fc = FPieces[i].Compressed ? at / 2 : at;
    }
    if (!p.ok()) throw zeq::Exception("Invalid Pcdt");
    return;
  }
  throw zeq::Exception("Invalid Pcdt");
}

void TZEQReadDOC::ReadSections() {
  // PlcfSed: n + 1 character positions, then n 12-byte section descriptors.
  if (FPlcfSed.Lcb < 4 || !zeq::SpanFits(FPlcfSed.Fc, FPlcfSed.Lcb, FTable.size())) return;
  const uint32_t n = (FPlcfSed.Lcb - 4) / 16;
  zeq::TZEQByteCursor c(FTable.substr(FPlcfSed.Fc, FPlcfSed.Lcb));
  c.U32();
  for (uint32_t i = 0; i < n; ++i) FSectionEnds.push_back(c.U32());
  std::sort(FSectionEnds.begin(), FSectionEnds.end());
}
