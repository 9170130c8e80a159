// Records of the Word 97-2003 binary format that the .doc reader keeps: the
// file information block (TZEQDocFIB), the font table (TZEQDocFonts, read
// and written) and the diagnostic paragraph list (TZEQDocParas, each
// paragraph's runs a TZEQDocCharRuns). The reader fills no paragraph's
// model paragraph (Para): it makes those as it reads. Nor does it fill the
// CHPX and PAPX offsets (ChpxOffs, PapxOffs stay 0): a load keeps views of
// the pages' modifiers in their place.
//
// TZEQDocFIB holds every field of the block's first 900 bytes under the
// format's names, in the file's order, and its parts have the file's sizes;
// the fields are read one by one from the little-endian bytes (the record
// is not the bytes overlaid: FibRgFcLcb starts at byte 154 of the file, and
// in memory its 32-bit fields start at 156). cswNew, after the pairs, is
// not read.
//
// Font table entry in the file: a size byte S, then ffid (1), wWeight (2),
// chs (1), the alternate name's index (1), panose (10), fs (24), and S - 39
// bytes of the name as 16-bit characters, cut at its first zero character.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TZqMSWordStream;
class TZEQLogPara;

// lKey lies at byte 14, as in the file.
#pragma pack(push, 2)
struct TZEQDocFibBase {  // 32 bytes
  uint16_t wIdent = 0, nFib = 0, unused = 0, lid = 0, pnNext = 0, wFlags1 = 0, nFibBack = 0;
  uint32_t lKey = 0;
  uint8_t envr = 0, bFlags2 = 0;
  uint16_t reserved3 = 0, reserved4 = 0;
  uint32_t reserved5 = 0, reserved6 = 0;
};
#pragma pack(pop)

struct TZEQDocFibRgW {  // 28 bytes
  uint16_t reserved1 = 0, reserved2 = 0, reserved3 = 0, reserved4 = 0, reserved5 = 0, reserved6 = 0,
           reserved7 = 0, reserved8 = 0, reserved9 = 0, reserved10 = 0, reserved11 = 0, reserved12 = 0,
           reserved13 = 0, lidFE = 0;
};

struct TZEQDocFibRgLw {  // 88 bytes
  uint32_t cbMac = 0, reserved1 = 0, reserved2 = 0, ccpText = 0, ccpFtn = 0, ccpHdd = 0, reserved3 = 0,
           ccpAtn = 0, ccpEdn = 0, ccpTxbx = 0, ccpHdrTxbx = 0, reserved4 = 0, reserved5 = 0, reserved6 = 0,
           reserved7 = 0, reserved8 = 0, reserved9 = 0, reserved10 = 0, reserved11 = 0, reserved12 = 0,
           reserved13 = 0, reserved14 = 0;
};

// The 93 offset/length pairs of FibRgFcLcb97, in the file's order (X(name)
// gives fc<name> and lcb<name>; the 88th pair is two halves of a time).
#define ZEQ_FIB_RGFCLCB97(X, XTIME)                                                                         \
  X(StshfOrig) X(Stshf) X(PlcffndRef) X(PlcffndTxt) X(PlcfandRef) X(PlcfandTxt) X(PlcfSed) X(PlcPad)       \
  X(PlcfPhe) X(SttbfGlsy) X(PlcfGlsy) X(PlcfHdd) X(PlcfbteChpx) X(PlcfbtePapx) X(PlcfSea) X(Sttbfffn)      \
  X(PlcfFldMom) X(PlcfFldHdr) X(PlcfFldFtn) X(PlcfFldAtn) X(PlcfFldMcr) X(SttbfBkmk) X(PlcfBkf) X(PlcfBkl) \
  X(Cmds) X(Unused1) X(SttbfMcr) X(PrDrvr) X(PrEnvPort) X(PrEnvLand) X(Wss) X(Dop) X(SttbfAssoc) X(Clx)    \
  X(PlcfPgdFtn) X(AutosaveSource) X(GrpXstAtnOwners) X(SttbfAtnBkmk) X(Unused2) X(Unused3) X(PlcSpaMom)    \
  X(PlcSpaHdr) X(PlcfAtnBkf) X(PlcfAtnBkl) X(Pms) X(FormFldSttbs) X(PlcfendRef) X(PlcfendTxt)             \
  X(PlcfFldEdn) X(Unused4) X(DggInfo) X(SttbfRMark) X(SttbfCaption) X(SttbfAutoCaption) X(PlcfWkb)        \
  X(PlcfSpl) X(PlcftxbxTxt) X(PlcfFldTxbx) X(PlcfHdrtxbxTxt) X(PlcffldHdrTxbx) X(StwUser) X(SttbTtmbd)    \
  X(CookieData) X(PgdMotherOld) X(BkdMotherOld) X(PgdFtnOld) X(BkdFtnOld) X(PgdEdnOld) X(BkdEdnOld)       \
  X(SttbfIntlFld) X(RouteSlip) X(SttbSavedBy) X(SttbFnm) X(PlfLst) X(PlfLfo) X(PlcfTxbxBkd)               \
  X(PlcfTxbxHdrBkd) X(DocUndoWord9) X(RgbUse) X(Usp) X(Uskf) X(PlcupcRgbUse) X(PlcupcUsp)                 \
  X(SttbGlsyStyle) X(Plgosl) X(Plcocx) X(PlcfBteLvc) XTIME(dwLowDateTime, dwHighDateTime)                 \
  X(PlcfLvcPre10) X(PlcfAsumy) X(PlcfGram) X(SttbListNames) X(SttbfUssr)

struct TZEQDocFibRgFcLcb {  // 744 bytes
#define ZEQ_FIB_PAIR_FIELD(N) uint32_t fc##N = 0, lcb##N = 0;
#define ZEQ_FIB_TIME_FIELD(L, H) uint32_t L = 0, H = 0;
  ZEQ_FIB_RGFCLCB97(ZEQ_FIB_PAIR_FIELD, ZEQ_FIB_TIME_FIELD)
#undef ZEQ_FIB_PAIR_FIELD
#undef ZEQ_FIB_TIME_FIELD
};

struct TZEQDocFIB {
  TZEQDocFibBase FibBase;
  uint16_t csw = 0;
  TZEQDocFibRgW FibRgW;
  uint16_t cslw = 0;
  TZEQDocFibRgLw FibRgLw;
  uint16_t cbRgFcLcb = 0;
  TZEQDocFibRgFcLcb FibRgFcLcb;
  uint16_t cswNew = 0;  // not read
};

static_assert(sizeof(TZEQDocFibBase) == 32);
static_assert(sizeof(TZEQDocFibRgW) == 28);
static_assert(sizeof(TZEQDocFibRgLw) == 88);
static_assert(sizeof(TZEQDocFibRgFcLcb) == 744);

// One font table entry.
struct TZEQDocFont {
  uint8_t Fffid = 0;
  uint16_t FwWeight = 0;
  uint8_t Fchs = 0;     // character set
  uint8_t Fpanose[10] = {};
  uint8_t Ffs[24] = {};  // the font signature
  std::u16string FxszFfn;
  std::u16string FxszAlt;  // not filled by the reader
  const std::u16string& Name() const { return FxszFfn; }
  uint16_t Weight() const { return FwWeight; }
  // The preset entry: Arial, ffid 46, weight 400, character set 0, Arial's panose and signature.
  void SetDefault();
};

// The font table, in the file's order: a font number is an index into it.
class TZEQDocFonts {
 public:
  // The table of ALength bytes at AOffset of the table stream ATable: a
  // 16-bit count, a 16-bit word skipped, the entries. A table that does not
  // lie in the stream gives none; one cut short keeps the entries before
  // the cut (an entry shorter than its fields keeps the fields it holds).
  void Read(uint32_t AOffset, std::string_view ATable, uint32_t ALength);
  // The same layout at the stream's position; an empty table first gets
  // the preset entry. A name over 108 characters (its entry would not fit
  // its size byte) or over 65535 entries raise the engine's exception.
  void Write(TZqMSWordStream& AStream);
  TZEQDocFont& AddDefault();
  TZEQDocFont& Add();
  size_t Count() const { return FItems.size(); }
  const TZEQDocFont& GetItems(size_t AIndex) const { return FItems[AIndex]; }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TZEQDocFont> FItems;
};

// A character run of a diagnostic paragraph: where its bytes lie in
// WordDocument (Offs up to Offs2), its characters, the offset of its CHPX
// (0: no character properties) and whether its bytes are 8-bit.
struct TZEQDocCharRun {
  uint32_t Offs = 0, Offs2 = 0;
  bool Compressed = false;
  std::u16string Text;
  uint32_t ChpxOffs = 0;
};

// The runs of a diagnostic paragraph, in stream order: each starts at or
// after the end of the one before, so both searches go by halves. Each run
// and its characters count against the load budget in use as they are kept.
class TZEQDocCharRuns {
 public:
  // A run after the last; raises the engine's exception when it would start
  // before the last one ends or end before it starts.
  TZEQDocCharRun& Add(uint32_t AOffs, uint32_t AOffs2, bool ACompressed, std::u16string_view AText);
  size_t Count() const { return FItems.size(); }
  TZEQDocCharRun& operator[](size_t AIndex) { return FItems[AIndex]; }
  const TZEQDocCharRun& operator[](size_t AIndex) const { return FItems[AIndex]; }
  // The run starting (Find1) or ending (Find2) at AOffs; nil when none.
  TZEQDocCharRun* Find1(uint32_t AOffs);
  TZEQDocCharRun* Find2(uint32_t AOffs);
  // The runs' texts joined.
  std::u16string Text() const;
  void Check() const {}
  // One line per run, "  %.8d - %.8d" of Offs and Offs2 with " [C]" when
  // 8-bit, appended to ALines.
  void Dump(std::vector<std::string>& ALines) const;

 private:
  std::vector<TZEQDocCharRun> FItems;
};

enum TZEQDocParaFlag : uint8_t { adpfSplitted = 1, adpfCompressed = 2 };

// One paragraph of the text as stored: the byte range of its characters in
// WordDocument.
class TZEQDocPara {
 public:
  uint32_t Index() const { return FIndex; }
  uint32_t Offs() const { return FOffs; }
  // Offs plus the text's length in bytes.
  uint32_t Offs2() const { return FOffs + uint32_t(FText.size()) * (Compressed() ? 1 : 2); }
  uint32_t XLen() const { return FXLen; }
  bool Splitted() const { return (FFlags & adpfSplitted) != 0; }
  bool Compressed() const { return (FFlags & adpfCompressed) != 0; }
  const std::u16string& Text() const { return FText; }
  TZEQDocCharRuns& CharRuns() { return FCharRuns; }
  const TZEQDocCharRuns& CharRuns() const { return FCharRuns; }
  // Its runs' texts joined.
  std::u16string CRText() const { return FCharRuns.Text(); }
  // A model paragraph for it: the reader sets none (it makes the model's
  // paragraphs as it reads, not from this list).
  TZEQLogPara* Para() const { return FPara; }

  uint32_t FIndex = 0;
  uint32_t FOffs = 0;
  uint32_t FXLen = 0;
  uint8_t FFlags = 0;
  std::u16string FText;
  TZEQDocCharRuns FCharRuns;
  uint32_t FPapxOffs = 0;
  TZEQLogPara* FPara = nullptr;  // not owned
};

class TZEQDocParas {
 public:
  TZEQDocPara& Add();
  size_t Count() const { return FItems.size(); }
  const TZEQDocPara& operator[](size_t AIndex) const { return *FItems[AIndex]; }
  TZEQDocPara& operator[](size_t AIndex) { return *FItems[AIndex]; }
  // The paragraph with Offs <= AOffs < Offs2 (the list is in stream order
  // within each piece; searched by halves), nil when none.
  TZEQDocPara* Find(uint32_t AOffs) const;
  // The run starting at AOffs1 of the paragraph holding it (Find1 of its
  // runs); AOffs2 is not used.
  TZEQDocCharRun* FindCharRun(uint32_t AOffs1, uint32_t AOffs2) const;
  // The runs' texts of every paragraph, joined.
  std::u16string Text() const;
  void Check() const {}
  // One line per paragraph, "%.8d - %.8d" of Offs and Offs2 with " [S]",
  // " [C]" or " [SC]" for its flags, then one line per run ("  %.8d -
  // %.8d", " [C]" when 8-bit), into AFileName. Raises the engine's
  // exception when the file cannot be written.
  void Dump(const std::filesystem::path& AFileName) const;

 private:
  std::vector<std::unique_ptr<TZEQDocPara>> FItems;
};
