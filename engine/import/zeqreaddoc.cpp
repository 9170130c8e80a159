// Storage, file information block, font table, piece table and section ends
// of the .doc reader.
#include "import/zeqreaddoc.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "base/zeqreplacingfile.h"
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
  ReadWithinBudget(FBudget, FCounts.Limits(), [&] { ReadStream(AStream); }, kWhole);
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
  }, kWhole);
}

void TZEQReadDOC::LoadFromFile(const std::filesystem::path& AFileName) {
  ReadWithinBudget(FBudget, FCounts.Limits(), [&] {
    FDoc.Clear();
    Load([&] { FStreams.OpenRead(AFileName); }, true);
  }, kWhole);
}

template <class TSource>
void TZEQReadDOC::Load(TSource& ASource) {
  Load([&] { FStreams.OpenRead(ASource); }, false);
}

template <class TOpen>
void TZEQReadDOC::Load(TOpen&& AOpen, bool AKeepOpen) {
  struct TRelease {
    TZEQReadDOC& R;
    bool KeepOpen;
    ~TRelease() {
      // A file the reader opened itself stays open for the diagnostics; a
      // stream or buffer the caller holds is let go.
      if (!KeepOpen) R.FStreams.Close();
      R.FWindow.reset();
      R.FWindowAt = R.FWindowSize = 0;
      R.FTbl = {};
      std::string().swap(R.FTblBytes);
      std::string().swap(R.FChpxPages);
      std::string().swap(R.FPapxPages);
      std::string().swap(R.FHugePapx);
      R.FParaMemo = {};
      R.FModifierBudget = 0;
      for (TPropsMemo& m : R.FPropsMemo) m = {};
      // Their views point into the buffers just freed.
      R.FChpx.clear();
      R.FPapx.clear();
      std::vector<std::string_view>().swap(R.FPrc);
      std::string().swap(R.FPrm0);
    }
  } release{*this, AKeepOpen};
  // What an earlier load through this reader left.
  FStreams.Close();
  FCounts.Reset();
  FFIB = {};
  FFonts.Clear();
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
  try {
    AOpen();
  } catch (const zeq::EStorageError&) {
    // A compound file of another kind (a workbook named .doc) says what it
    // is not; one whose damaged directory cut WordDocument off, its damage.
    const TZEQCompoundFile* storage = FStreams.Storage();
    if (storage && storage->RootDamage().empty() && !storage->HasStream(u"WordDocument"))
      throw zeq::Exception(kNotWord);
    throw;
  }
  // Damage in what the reader never opens is said, not a reason to refuse the file.
  if (TZEQErrorManager* errors = FDoc.Errors())
    for (const std::string& d : FStreams.Storage()->Damage())
      errors->Warning(u"Compound file: " + zeq::FromUtf8(d) + u"; left out", ZEQReadDocStorageWarning);
  Read();
}

std::string_view TZEQReadDOC::WordBytes(uint64_t AOffset, uint64_t ALength, uint64_t AMin) {
  char* window = reinterpret_cast<char*>(FWindow.get());
  if (WindowHolds(AOffset, std::min(ALength, AMin)))
    return std::string_view(window + (AOffset - FWindowAt),
                            size_t(std::min(FWindowSize - (AOffset - FWindowAt), ALength)));
  // A fresh window from AOffset, no longer than asked: every byte read is
  // one the caller goes on to use, so the reads stay linear in the stream.
  static_assert(kWindow % 2 == 0);
  if (AOffset >= FStreams.Doc()->Length() || AMin > kWindow) return {};
  const uint64_t want = std::min({ALength, kWindow, FStreams.Doc()->Length() - AOffset});
  if (!FWindow) {
    FWindow = std::make_unique_for_overwrite<char16_t[]>(size_t(kWindow / 2));
    window = reinterpret_cast<char*>(FWindow.get());
  }
  FWindowSize = 0;
  if (!FStreams.Doc()->ReadAt(AOffset, window, size_t(want))) return {};
  FWindowAt = AOffset;
  FWindowSize = want;
  return std::string_view(window, size_t(want));
}

const char16_t* TZEQReadDOC::WindowChars(const char* AByte) const {
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  const size_t at = size_t(AByte - reinterpret_cast<const char*>(FWindow.get()));
  return at % 2 == 0 ? FWindow.get() + at / 2 : nullptr;
}

void TZEQReadDOC::Read() {
  ReadFIB();
  const bool use1Table = (FFIB.FibBase.wFlags1 & 0x0200) != 0;
  const char16_t* table = use1Table ? u"1Table" : u"0Table";
  if (!FStreams.Storage()->HasStream(table)) {
    // Cut off by damage in the root's tree, or not there.
    if (!FStreams.Storage()->RootDamage().empty()) throw zeq::EBrokenCompoundFile(FStreams.Storage()->RootDamage());
    throw zeq::Exception("Table stream is missing");
  }
  FStreams.OpenTable(use1Table);
  // What is read from here to the text comes from the table stream.
  const zeq::TLoadPartScope tableNamed(use1Table ? "1Table" : "0Table");
  // The table stream whole: in place when the file is a buffer and its
  // sectors lie in a row, else a copy the load's budget holds.
  if (!FStreams.Storage()->InPlace(table)) zeq::ChargeLoad(zeq::HeapCost(size_t(FStreams.Tbl()->Length())));
  FTbl = FStreams.Storage()->Stream(table, FTblBytes);
  FModifierBudget = kModifierBytesPerByte * (FStreams.Doc()->Length() + FTbl.size()) + kModifierBytesFloor;
  ReadFonts();
  ReadClx();
  ReadPrm0();
  ReadSections();
  ReadStyles();
  ReadChpxBinTable();
  ReadPapxBinTable();
  ReadHugePapx();
  FModifierBudget += kModifierBytesPerByte * FHugePapx.size();
  ReadTextBoxes();
  // The document's text and its items come from the WordDocument stream:
  // a load past its budget names it.
  const zeq::TLoadPartScope named("WordDocument");
  ReadText();
  ReadTextBoxTexts();
}

void TZEQReadDOC::ReadFIB() {
  // Everything read of the file information block lies in its first 1024
  // bytes (Word 97's pairs end at 898).
  const uint64_t head = std::min<uint64_t>(FStreams.Doc()->Length(), 1024);
  zeq::TZEQByteCursor c(WordBytes(0, head, head));
  TZEQDocFibBase& b = FFIB.FibBase;
  b.wIdent = c.U16();
  b.nFib = c.U16();
  b.unused = c.U16();
  b.lid = c.U16();
  b.pnNext = c.U16();
  b.wFlags1 = c.U16();
  if (!c.ok()) throw zeq::Exception(kNotWord);
  // Word 97 and later write 193 and up; Word 6.0 and 95 wrote 101 to 105,
  // under the identifier 0xA5DC or (Word 95) 0xA5EC.
  if (b.nFib < 0x00C1) throw zeq::Exception("File is a Word 6.0/95 document, which is not supported");
  if (b.wIdent != 0xA5EC) throw zeq::Exception(kNotWord);
  if (b.wFlags1 & 0x0100) throw zeq::Exception("Document is encrypted.");
  // A fast-saved ("complex") file is read through its piece table like any other.
  b.nFibBack = c.U16();
  b.lKey = c.U32();
  b.envr = c.U8();
  b.bFlags2 = c.U8();
  b.reserved3 = c.U16();
  b.reserved4 = c.U16();
  b.reserved5 = c.U32();
  b.reserved6 = c.U32();
  FFIB.csw = c.U16();
  if (FFIB.csw != 14) Invalid();
  TZEQDocFibRgW& w = FFIB.FibRgW;
  for (uint16_t* f : {&w.reserved1, &w.reserved2, &w.reserved3, &w.reserved4, &w.reserved5, &w.reserved6,
                      &w.reserved7, &w.reserved8, &w.reserved9, &w.reserved10, &w.reserved11, &w.reserved12,
                      &w.reserved13, &w.lidFE})
    *f = c.U16();
  FFIB.cslw = c.U16();
  if (FFIB.cslw != 22) Invalid();
  TZEQDocFibRgLw& l = FFIB.FibRgLw;
  for (uint32_t* f : {&l.cbMac, &l.reserved1, &l.reserved2, &l.ccpText, &l.ccpFtn, &l.ccpHdd, &l.reserved3,
                      &l.ccpAtn, &l.ccpEdn, &l.ccpTxbx, &l.ccpHdrTxbx, &l.reserved4, &l.reserved5, &l.reserved6,
                      &l.reserved7, &l.reserved8, &l.reserved9, &l.reserved10, &l.reserved11, &l.reserved12,
                      &l.reserved13, &l.reserved14})
    *f = c.U32();
  FFIB.cbRgFcLcb = c.U16();
  if (!c.ok()) Invalid();
  // The pairs the file gives, in order; those past its count stay 0, and
  // so do those past the end of a short stream after the last one read
  // (fcPlcftxbxTxt's, the 57th).
  constexpr uint32_t kPairsRead = 57;
  uint32_t index = 0;
  auto pair = [&](uint32_t& AFc, uint32_t& ALcb) {
    if (index++ >= FFIB.cbRgFcLcb) return;
    if (c.Remaining() < 8) {
      if (index <= kPairsRead) Invalid();
      return;
    }
    AFc = c.U32();
    ALcb = c.U32();
  };
  TZEQDocFibRgFcLcb& f = FFIB.FibRgFcLcb;
#define ZEQ_FIB_READ_PAIR(N) pair(f.fc##N, f.lcb##N);
#define ZEQ_FIB_READ_TIME(L, H) pair(f.L, f.H);
  ZEQ_FIB_RGFCLCB97(ZEQ_FIB_READ_PAIR, ZEQ_FIB_READ_TIME)
#undef ZEQ_FIB_READ_PAIR
#undef ZEQ_FIB_READ_TIME
}

std::string_view TZEQReadDOC::TableSpan(uint32_t AFc, uint32_t ALcb, const char* AWhat) const {
  if (!zeq::SpanFits(AFc, ALcb, FTbl.size()))
    throw zeq::Exception(std::string(AWhat) + " lies outside the table stream");
  return FTbl.substr(AFc, ALcb);
}

void TZEQReadDOC::ReadFonts() {
  // A broken font table costs the font names, not the text.
  if (FFIB.FibRgFcLcb.lcbSttbfffn != 0) FFonts.Read(FFIB.FibRgFcLcb.fcSttbfffn, FTbl, FFIB.FibRgFcLcb.lcbSttbfffn);
}

void TZEQReadDOC::ReadClx() {
  std::string_view clx = TableSpan(FFIB.FibRgFcLcb.fcClx, FFIB.FibRgFcLcb.lcbClx, "Piece table");
  // Prc entries (property modifiers of fast-saved pieces) come first: counted
  // and charged to the load's budget before their list is made (an entry of
  // 3 bytes takes a view of 16).
  size_t prcs = 0;
  for (zeq::TZEQByteCursor k(clx); k.ok() && k.Remaining() > 0 && k.U8() == 1; ++prcs) {
    const int16_t cb = k.I16();
    if (cb < 0) break;
    k.Take(uint16_t(cb));
  }
  if (prcs > 0) {
    zeq::ChargeLoad(zeq::HeapCost(prcs * sizeof(std::string_view)));
    FPrc.reserve(prcs);
  }
  zeq::TZEQByteCursor c(clx);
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
  // n + 1 character positions, then n 8-byte piece descriptors; the pieces
  // are kept only when the whole table is sound.
  zeq::TZEQByteCursor p(APlcPcd);
  const uint32_t n = uint32_t((APlcPcd.size() - 4) / 12);
  if (n > zeq::Limits::MaxCount) throw zeq::Exception("Invalid Pcdt");
  // The pieces count against the load's budget before they are made.
  zeq::ChargeLoad(zeq::HeapCost(size_t(n) * sizeof(TZEQTextChunk)));
  std::vector<TZEQTextChunk> chunks(n);
  uint32_t prev = p.U32();
  if (prev != 0) throw zeq::Exception("Invalid Pcdt");
  for (uint32_t i = 0; i < n; ++i) {
    chunks[i].CP = prev;
    prev = p.U32();
    if (prev < chunks[i].CP) throw zeq::Exception("Invalid Pcdt");
    chunks[i].CpEnd = prev;
  }
  for (TZEQTextChunk& c : chunks) {
    c.Flags = p.U16();  // fNoParaLast and reserved bits
    c.fc = p.U32();
    c.Prm = p.U16();
    c.Compressed = (c.fc & 0x40000000u) != 0;
    const uint32_t at = c.fc & 0x3FFFFFFFu;
    c.Offs = c.Compressed ? at / 2 : at;
  }
  if (!p.ok()) throw zeq::Exception("Invalid Pcdt");
  FTextChunks = std::move(chunks);
}

void TZEQReadDOC::ReadSections() {
  // PlcfSed: n + 1 character positions, then n 12-byte section descriptors.
  if (FFIB.FibRgFcLcb.lcbPlcfSed < 4 ||
      !zeq::SpanFits(FFIB.FibRgFcLcb.fcPlcfSed, FFIB.FibRgFcLcb.lcbPlcfSed, FTbl.size()))
    return;
  const uint32_t n = (FFIB.FibRgFcLcb.lcbPlcfSed - 4) / 16;
  zeq::TZEQByteCursor c(FTbl.substr(FFIB.FibRgFcLcb.fcPlcfSed, FFIB.FibRgFcLcb.lcbPlcfSed));
  c.U32();
  zeq::ChargeLoad(zeq::HeapCost(size_t(n) * sizeof(uint32_t)));
  FSectionEnds.reserve(n);
  for (uint32_t i = 0; i < n; ++i) FSectionEnds.push_back(c.U32());
  std::sort(FSectionEnds.begin(), FSectionEnds.end());
}

namespace {

// A piece's characters, read through ADoc; a piece whose text does not lie
// in the stream raises before anything is read.
std::u16string PieceText(TZqMSWordStream& ADoc, uint32_t AOffs, uint32_t ACount, bool ACompressed) {
  if (!zeq::SpanFits(AOffs, uint64_t(ACount) * (ACompressed ? 1 : 2), ADoc.Length()))
    throw zeq::Exception("Text lies outside the WordDocument stream");
  ADoc.Seek(int32_t(AOffs), 0);
  return ADoc.ReadStr(ACompressed, ACount);
}

TZqMSWordStream& OpenDoc(const TZqMSWordStreams& AStreams) {
  if (!AStreams.Doc()) throw zeq::Exception("No file is open");
  return *AStreams.Doc();
}

}  // namespace

void TZEQReadDOC::DEBUG_SaveRawTextToFile(const std::filesystem::path& AFileName) {
  TZqMSWordStream& doc = OpenDoc(FStreams);
  try {
    TZEQReplacingFile out(AFileName);
    std::string bytes;
    for (const TZEQTextChunk& c : FTextChunks) {
      const std::u16string text = PieceText(doc, c.Offs, c.CpEnd - c.CP, c.Compressed);
      bytes.resize(text.size() * 2);
      for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i] & 0xFF);
        bytes[2 * i + 1] = char(text[i] >> 8);
      }
      out.Write(bytes);
    }
    out.Commit();
  } catch (const zeq::EStorageError&) {
    throw zeq::Exception("Can not write file: " + AFileName.native());
  }
}

void TZEQReadDOC::DEBUG_DocParas(TZEQDocParas& AParas) {
  TZqMSWordStream& doc = OpenDoc(FStreams);
  // What the list keeps counts against a budget of a load's size: its
  // paragraphs, runs and their characters, as a load's would.
  zeq::TLoadBudget budget;
  ReadWithinBudget(budget, FCounts.Limits(), [&] {
    for (size_t i = 0; i < FTextChunks.size(); ++i) {
      const TZEQTextChunk& c = FTextChunks[i];
      const uint32_t width = c.Compressed ? 1 : 2;
      const uint8_t compressed = c.Compressed ? adpfCompressed : 0;
      TReadCounts::Text(c.CpEnd - c.CP);
      const std::u16string text = PieceText(doc, c.Offs, c.CpEnd - c.CP, c.Compressed);
      // The characters between this piece's text and the next piece's.
      uint32_t gap = 0;
      if (i + 1 < FTextChunks.size() && FTextChunks[i + 1].Offs > c.Offs) {
        const uint32_t span = (FTextChunks[i + 1].Offs - c.Offs) / width;
        if (span > text.size()) gap = span - uint32_t(text.size());
      }
      // Cut after each paragraph mark that is not the piece's last character.
      TZEQDocPara* p = nullptr;
      for (size_t from = 0; p == nullptr || from < text.size();) {
        size_t mark = text.find(u'\r', from);
        const size_t end = mark == std::u16string::npos || mark + 1 >= text.size() ? text.size() : mark + 1;
        p = &AParas.Add();
        p->FFlags = uint8_t((from > 0 ? adpfSplitted : 0) | compressed);
        p->FOffs = c.Offs + uint32_t(from) * width;
        p->FText = text.substr(from, end - from);
        // Each paragraph is one run of its own text.
        p->CharRuns().Add(p->Offs(), p->Offs2(), p->Compressed(), p->Text());
        from = end;
      }
      p->FXLen = gap;
    }
  });
}
