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
  ReadWithinBudget(FBudget, FCounts.Limits(), [&] { ReadStream(AStream); });
}

void TZEQReadDOC::ReadStream(TZEQStream& AStream) {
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
  ReadWithinBudget(FBudget, FCounts.Limits(), [&] {
    FDoc.Clear();
    CheckKind(ABytes);
    Load(ABytes);
  });
}

template <class TSource>
void TZEQReadDOC::Load(TSource& ASource) {
  struct TRelease {
    TZEQReadDOC& R;
    ~TRelease() {
      R.FStreams.Doc = {};
      R.FWindow.reset();
      R.FWindowAt = R.FWindowSize = 0;
      R.FStreams.Tbl = {};
      std::string().swap(R.FStreams.TblScratch);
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
  FFIB = {};
  FFonts.clear();
  FUnknownSprm.clear();
  FUnknownSeen.clear();
  FTextChunks.clear();
  FTextBoxes.clear();
  FAnchors.clear();
  FTextBoxRuns = 0;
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
  if (AOffset >= FStreams.Doc.Size() || AMin > kWindow) return {};
  const uint64_t want = std::min({ALength, kWindow, FStreams.Doc.Size() - AOffset});
  if (!FWindow) {
    FWindow = std::make_unique_for_overwrite<char16_t[]>(size_t(kWindow / 2));
    window = reinterpret_cast<char*>(FWindow.get());
  }
  FWindowSize = 0;
  if (!FStreams.Doc.ReadAt(AOffset, window, size_t(want))) return {};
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
  FStreams.Doc = AStorage.Open(u"WordDocument");
  ReadFIB();
  const char16_t* table = (FFIB.FibBase.wFlags1 & 0x0200) ? u"1Table" : u"0Table";
  if (!AStorage.HasStream(table)) throw zeq::Exception("Table stream is missing");
  FStreams.Tbl = AStorage.Stream(table, FStreams.TblScratch);
  FModifierBudget = kModifierBytesPerByte * (FStreams.Doc.Size() + FStreams.Tbl.size()) + kModifierBytesFloor;
  ReadFonts();
  ReadClx();
  ReadPrm0();
  ReadSections();
  ReadStyles();
  ReadChpxBinTable();
  ReadPapxBinTable();
  ReadHugePapx(AStorage);
  FModifierBudget += kModifierBytesPerByte * FHugePapx.size();
  ReadTextBoxes();
  ReadText();
  ReadTextBoxTexts();
}

void TZEQReadDOC::ReadFIB() {
  // Everything read of the file information block lies in its first 1024
  // bytes (Word 97's pairs end at 898).
  const uint64_t head = std::min<uint64_t>(FStreams.Doc.Size(), 1024);
  zeq::TZEQByteCursor c(WordBytes(0, head, head));
  FFIB.FibBase.wIdent = c.U16();
  FFIB.FibBase.nFib = c.U16();
  c.Skip(6);  // unused, lid, pnNext
  FFIB.FibBase.wFlags1 = c.U16();
  if (!c.ok()) throw zeq::Exception(kNotWord);
  // Word 97 and later write 193 and up; Word 6.0 and 95 wrote 101 to 105,
  // under the identifier 0xA5DC or (Word 95) 0xA5EC.
  if (FFIB.FibBase.nFib < 0x00C1) throw zeq::Exception("File is a Word 6.0/95 document, which is not supported");
  if (FFIB.FibBase.wIdent != 0xA5EC) throw zeq::Exception(kNotWord);
  if (FFIB.FibBase.wFlags1 & 0x0100) throw zeq::Exception("Document is encrypted.");
  // A fast-saved ("complex") file is read through its piece table like any other.
  c.Seek(32);
  const uint16_t csw = c.U16();
  if (csw != 14) Invalid();
  c.Skip(26);  // reserved1 to reserved13
  FFIB.FibRgW.lidFE = c.U16();
  const uint16_t cslw = c.U16();
  if (cslw != 22) Invalid();
  const size_t rgLw = c.Pos();
  c.Skip(uint64_t(cslw) * 4);
  const uint16_t pairs = c.U16();
  const size_t rgFcLcb = c.Pos();
  if (!c.ok()) Invalid();
  c.Seek(rgLw + 12);
  FFIB.FibRgLw.ccpText = c.U32();
  FFIB.FibRgLw.ccpFtn = c.U32();
  FFIB.FibRgLw.ccpHdd = c.U32();
  c.U32();  // reserved (once the macro story, always 0)
  FFIB.FibRgLw.ccpAtn = c.U32();
  FFIB.FibRgLw.ccpEdn = c.U32();
  FFIB.FibRgLw.ccpTxbx = c.U32();
  // A pair by its index in FibRgFcLcb97; one past the count the file gives stays 0.
  auto pair = [&](uint32_t AIndex, uint32_t& AFc, uint32_t& ALcb) {
    if (AIndex >= pairs) return;
    c.Seek(rgFcLcb + size_t(AIndex) * 8);
    AFc = c.U32();
    ALcb = c.U32();
    if (!c.ok()) Invalid();
  };
  TZEQDocFibRgFcLcb& f = FFIB.FibRgFcLcb;
  pair(1, f.fcStshf, f.lcbStshf);
  pair(6, f.fcPlcfSed, f.lcbPlcfSed);
  pair(12, f.fcPlcfbteChpx, f.lcbPlcfbteChpx);
  pair(13, f.fcPlcfbtePapx, f.lcbPlcfbtePapx);
  pair(15, f.fcSttbfffn, f.lcbSttbfffn);
  pair(33, f.fcClx, f.lcbClx);
  pair(40, f.fcPlcSpaMom, f.lcbPlcSpaMom);
  pair(50, f.fcDggInfo, f.lcbDggInfo);
  pair(56, f.fcPlcftxbxTxt, f.lcbPlcftxbxTxt);
  if (!c.ok()) Invalid();
}

std::string_view TZEQReadDOC::TableSpan(uint32_t AFc, uint32_t ALcb, const char* AWhat) const {
  if (!zeq::SpanFits(AFc, ALcb, FStreams.Tbl.size()))
    throw zeq::Exception(std::string(AWhat) + " lies outside the table stream");
  return FStreams.Tbl.substr(AFc, ALcb);
}

void TZEQReadDOC::ReadFonts() {
  if (FFIB.FibRgFcLcb.lcbSttbfffn == 0) return;
  // A broken font table costs the font names, not the text.
  if (!zeq::SpanFits(FFIB.FibRgFcLcb.fcSttbfffn, FFIB.FibRgFcLcb.lcbSttbfffn, FStreams.Tbl.size())) return;
  zeq::TZEQByteCursor c(FStreams.Tbl.substr(FFIB.FibRgFcLcb.fcSttbfffn, FFIB.FibRgFcLcb.lcbSttbfffn));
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
    FFonts.push_back({std::move(name)});
  }
}

void TZEQReadDOC::ReadClx() {
  std::string_view clx = TableSpan(FFIB.FibRgFcLcb.fcClx, FFIB.FibRgFcLcb.lcbClx, "Piece table");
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
    ReadPcdt(c);
    return;
  }
  throw zeq::Exception("Invalid Pcdt");
}

void TZEQReadDOC::ReadPcdt(zeq::TZEQByteCursor& AClx) {
  const uint32_t lcb = AClx.U32();
  const std::string_view plcPcd = AClx.Take(lcb);
  if (!AClx.ok() || lcb < 4 || (lcb - 4) % 12 != 0) throw zeq::Exception("Invalid Pcdt");
  BuildTextChunks(plcPcd);
}

void TZEQReadDOC::BuildTextChunks(std::string_view APlcPcd) {
  // n + 1 character positions, then n 8-byte piece descriptors.
  zeq::TZEQByteCursor p(APlcPcd);
  const uint32_t n = uint32_t((APlcPcd.size() - 4) / 12);
  if (n > zeq::Limits::MaxCount) throw zeq::Exception("Invalid Pcdt");
  FTextChunks.resize(n);
  uint32_t prev = p.U32();
  if (prev != 0) throw zeq::Exception("Invalid Pcdt");
  for (uint32_t i = 0; i < n; ++i) {
    FTextChunks[i].CP = prev;
    prev = p.U32();
    if (prev < FTextChunks[i].CP) throw zeq::Exception("Invalid Pcdt");
    FTextChunks[i].CpEnd = prev;
  }
  for (uint32_t i = 0; i < n; ++i) {
    p.U16();  // fNoParaLast and reserved bits
    const uint32_t fc = p.U32();
    FTextChunks[i].Prm = p.U16();
    FTextChunks[i].Compressed = (fc & 0x40000000u) != 0;
    const uint32_t at = fc & 0x3FFFFFFFu;
    FTextChunks[i].Offs = FTextChunks[i].Compressed ? at / 2 : at;
  }
  if (!p.ok()) throw zeq::Exception("Invalid Pcdt");
}

void TZEQReadDOC::ReadSections() {
  // PlcfSed: n + 1 character positions, then n 12-byte section descriptors.
  if (FFIB.FibRgFcLcb.lcbPlcfSed < 4 ||
      !zeq::SpanFits(FFIB.FibRgFcLcb.fcPlcfSed, FFIB.FibRgFcLcb.lcbPlcfSed, FStreams.Tbl.size()))
    return;
  const uint32_t n = (FFIB.FibRgFcLcb.lcbPlcfSed - 4) / 16;
  zeq::TZEQByteCursor c(FStreams.Tbl.substr(FFIB.FibRgFcLcb.fcPlcfSed, FFIB.FibRgFcLcb.lcbPlcfSed));
  c.U32();
  for (uint32_t i = 0; i < n; ++i) FSectionEnds.push_back(c.U32());
  std::sort(FSectionEnds.begin(), FSectionEnds.end());
}
