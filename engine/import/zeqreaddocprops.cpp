// Property pages and property modifiers of the .doc reader.
//
// What the lists made hold:
// - A paragraph whose own modifiers hold any, applied or not, has a PAPX,
//   and a run whose own modifiers hold one the reader applies (ApplyChpx's
//   cases) has a CHPX, even when they set nothing: such a list is empty,
//   and the model counts an empty list as none wherever lists are compared
//   (runs merged, revisions told apart), so it changes no text and no merge.
//   A piece's modifiers make no PAPX of their own.
// - sprmCKul 0 is "no underline" (zqcuNone): it takes off the underline a
//   style gives; operands without a kind of their own change nothing.
// - A Brc's type byte is a border style of the binary format, numbered its
//   own way; the model's border style is ST_Border's, so the byte is mapped
//   (BorderStyleOf), not stored.
#include <algorithm>
#include <array>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "import/zeqdoctypes.h"
#include "import/zeqreaddoc.h"
#include "package/zeqcompoundfile.h"
#include "model/zeqchp.h"
#include "model/zeqdocprops.h"
#include "model/zeqlogparas.h"
#include "model/zeqpap.h"
#include "model/zeqtap.h"

namespace {

constexpr uint32_t kPage = 512;
constexpr uint16_t kNoStyle = 0x0FFF;

// The binary format's 16-colour index; 0 is the automatic colour.
constexpr std::array<uint32_t, 17> IcoColors = {
    zeq::ColorNone, 0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
    0x000080,       0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0};

int8_t UnderlineOf(uint8_t AKul) {
  switch (AKul) {
    case 0: return zqcuNone;
    case 1: return zqcuSingle;
    case 2: return zqcuWords;
    case 3: return zqcuDouble;
    case 4: return zqcuDotted;
    case 6: return zqcuThick;
    case 7: return zqcuDash;
    case 9: return zqcuDotDash;
    case 10: return zqcuDotDotDash;
    case 11: return zqcuWave;
    case 20: return zqcuDottedHeavy;
    case 23: return zqcuDashedHeavy;
    case 25: return zqcuDashDotHeavy;
    case 26: return zqcuDashDotDotHeavy;
    case 27: return zqcuWavyHeavy;
    case 39: return zqcuDashLong;
    case 43: return zqcuWavyDouble;
    case 55: return zqcuDashLongHeavy;
    default: return -1;
  }
}

// A COLORREF (red, green, blue, flag byte); the flag 0xFF is the automatic colour.
int64_t ColorRef(std::string_view AOperand) {
  zeq::TZEQByteCursor c(AOperand);
  const uint32_t r = c.U8(), g = c.U8(), b = c.U8(), flag = c.U8();
  if (!c.ok()) return -1;
  if (flag == 0xFF) return zeq::ColorNone;
  return int64_t((r << 16) | (g << 8) | b);
}

// Calls AVisit(sprm, operand) for each modifier of a grpprl. Every operand
// is sized by its sprm; a modifier cut short by the end stops the walk.
template <class TVisit>
void ForEachSprm(std::string_view AGrpprl, TVisit&& AVisit) {
  zeq::TZEQByteCursor c(AGrpprl);
  while (c.Remaining() >= 2) {
    const uint16_t sprm = c.U16();
    uint64_t size = 0;
    switch (sprm >> 13) {
      case 0:
      case 1: size = 1; break;
      case 2:
      case 4:
      case 5: size = 2; break;
      case 3: size = 4; break;
      case 7: size = 3; break;
      default:
        if (sprm == 0xD608) {
          // Table definitions: a 16-bit count, one more than the bytes after it.
          const uint16_t cb = c.U16();
          size = cb > 0 ? cb - 1u : 0u;
        } else if (sprm == 0xC615) {
          // Tab changes: a count byte, or 255 and the size follows from the tab counts.
          const uint8_t cb = c.U8();
          if (cb != 255) {
            size = cb;
          } else {
            const size_t at = c.Pos();
            const uint8_t del = c.U8();
            c.Skip(uint64_t(del) * 4);
            const uint8_t add = c.U8();
            c.Seek(at);
            size = 1 + uint64_t(del) * 4 + 1 + uint64_t(add) * 3;
          }
        } else {
          size = c.U8();
        }
        break;
    }
    std::string_view operand = c.Take(size);
    if (!c.ok()) return;
    AVisit(sprm, operand);
  }
}

// The model's style of a Brc border type: the line types in ST_Border's
// order around the types the binary format skips (4, and 5, a hairline,
// drawn single), the art types (0x40-0xE3) from stbApples on; 0xFF is no
// border given. Types the format does not define draw nothing.
TST_Border BorderStyleOf(uint8_t AType) {
  if (AType == 0) return stbNone;
  if (AType <= 3) return TST_Border(stbSingle + (AType - 1));
  if (AType == 5) return stbSingle;
  if (AType >= 6 && AType <= 0x1B) return TST_Border(stbDotted + (AType - 6));
  if (AType >= 0x40 && AType <= 0xE3) return TST_Border(stbApples + (AType - 0x40));
  if (AType == 0xFF) return stbNil;
  return stbNone;
}

// A Brc's 8 bytes: COLORREF, width, type, space (5 bits) and flags.
void ReadBorder(std::string_view ABrc, TZEQDocPropBorder& ADest) {
  const int64_t cv = ColorRef(ABrc.substr(0, 4));
  ADest.Color = cv >= 0 ? uint32_t(cv) : zeq::ColorNone;
  const uint8_t width = uint8_t(ABrc[4]), type = uint8_t(ABrc[5]);
  ADest.Style = BorderStyleOf(type);
  // Art borders count whole points; line borders eighths, at least two.
  if (type > 63)
    ADest.Width = width;
  else
    ADest.Width = width > 1 ? width / 8.0 : 0.25;
  ADest.Space = double((uint8_t(ABrc[6]) | (uint8_t(ABrc[7]) << 8)) & 0x1F);
}

uint8_t Byte(std::string_view AOperand) { return AOperand.empty() ? 0 : uint8_t(AOperand[0]); }
uint16_t Word(std::string_view AOperand) {
  zeq::TZEQByteCursor c(AOperand);
  return c.U16();
}

// A toggle's operand: 0 off, 1 on, 0x80 the style's value, 0x81 its opposite;
// anything else changes nothing.
void Toggle(int8_t& AValue, uint8_t AOperand, int8_t AStyleValue) {
  const bool style = AStyleValue == 1;
  switch (AOperand) {
    case 0: AValue = 0; break;
    case 1: AValue = 1; break;
    case 0x80: AValue = style ? 1 : 0; break;
    case 0x81: AValue = style ? 0 : 1; break;
    default: break;
  }
}

// Whether two grpprls (views into the load's buffers) hold the same
// modifiers: the same view, or the same bytes of one that is short. Long
// ones (a piece's, or one from the Data stream) are told apart by place
// only, so a memo never compares many bytes again and again.
inline bool SameModifiers(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  return A.data() == B.data() || (A.size() <= 256 && A == B);
}

}  // namespace

void TZEQReadDOC::ReadChpxBinTable() {
  ReadBinTable(FFIB.FibRgFcLcb.fcPlcfbteChpx, FFIB.FibRgFcLcb.lcbPlcfbteChpx, false, FChpxPages, FChpx);
}

void TZEQReadDOC::ReadPapxBinTable() {
  ReadBinTable(FFIB.FibRgFcLcb.fcPlcfbtePapx, FFIB.FibRgFcLcb.lcbPlcfbtePapx, true, FPapxPages, FPapx);
}

void TZEQReadDOC::ReadChpxFkp(std::string_view APage, std::vector<TFkpRange>& ARanges) {
  ReadFkp(APage, false, ARanges);
}

void TZEQReadDOC::ReadPapxFkp(std::string_view APage, std::vector<TFkpRange>& ARanges) {
  ReadFkp(APage, true, ARanges);
}

void TZEQReadDOC::ReadFkp(std::string_view APage, bool APapx, std::vector<TFkpRange>& ARanges) {
  // The page ends with its count of ranges: their count + 1 offsets, then
  // per range a byte (a CHPX) or 13 (a PAPX and 12 bytes of layout) whose
  // first gives the word offset of its modifiers in the page.
  const uint8_t crun = uint8_t(APage[kPage - 1]);
  const uint64_t entry = APapx ? 13 : 1;
  if ((uint64_t(crun) + 1) * 4 + crun * entry > kPage - 1) return;
  zeq::TZEQByteCursor c(APage);
  uint32_t fcs[256];
  for (uint32_t k = 0; k <= crun; ++k) fcs[k] = c.U32();
  for (uint32_t k = 0; k < crun; ++k) {
    c.Seek((uint64_t(crun) + 1) * 4 + k * entry);
    const uint32_t offset = uint32_t(c.U8()) * 2;
    TFkpRange range;
    range.FcStart = fcs[k];
    range.FcEnd = fcs[k + 1];
    if (range.FcEnd <= range.FcStart) continue;
    if (offset != 0 && offset < kPage - 1) {
      zeq::TZEQByteCursor p(APage);
      p.Seek(offset);
      if (!APapx) {
        const uint8_t cb = p.U8();
        range.Grpprl = p.Take(cb);
      } else {
        // PapxInFkp: cb words less one byte, or 0 and a count of words.
        uint32_t cb = p.U8();
        uint64_t size = cb != 0 ? cb * 2u - 1u : uint64_t(p.U8()) * 2u;
        if (size >= 2) {
          range.Istd = p.U16();
          range.Grpprl = p.Take(size - 2);
        }
      }
      if (!p.ok()) range.Grpprl = {};
    }
    ARanges.push_back(range);
  }
}

void TZEQReadDOC::ReadBinTable(uint32_t AFc, uint32_t ALcb, bool APapx, std::string& APages,
                               std::vector<TFkpRange>& ARanges) {
  // A property page that cannot be read costs the formatting, not the text.
  if (ALcb < 4 || !zeq::SpanFits(AFc, ALcb, FTbl.size())) return;
  const uint32_t n = (ALcb - 4) / 8;
  zeq::TZEQByteCursor bin(FTbl.substr(AFc, ALcb));
  bin.Skip(uint64_t(n + 1) * 4);
  // Each page is read once, however often the table names it, so the
  // pages and their ranges never outnumber what the stream can hold.
  std::vector<bool> seen(size_t(FStreams.Doc()->Length() / kPage), false);
  std::vector<uint32_t> order;  // the pages in the table's order
  for (uint32_t i = 0; i < n && bin.ok(); ++i) {
    const uint32_t pn = bin.U32() & 0x3FFFFF;
    const uint64_t at = uint64_t(pn) * kPage;
    if (!zeq::SpanFits(at, kPage, FStreams.Doc()->Length()) || seen[pn]) continue;
    seen[pn] = true;
    order.push_back(pn);
  }
  // The pages in stream order, those in a row read at once.
  std::vector<uint32_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // The pages and their ranges stay for the load: its budget holds them.
  zeq::ChargeLoad(zeq::HeapCost(sorted.size() * kPage));
  APages.resize(sorted.size() * kPage);
  const bool read = zeq::ForEachRun(sorted, [&](size_t AFirst, size_t ACount) {
    return FStreams.Doc()->ReadAt(uint64_t(sorted[AFirst]) * kPage, APages.data() + AFirst * kPage, ACount * kPage);
  });
  if (!read) return;
  // Each page ends with its count of ranges.
  size_t ranges = ARanges.size();
  for (size_t i = 0; i < sorted.size(); ++i) ranges += uint8_t(APages[i * kPage + kPage - 1]);
  zeq::ChargeLoad(zeq::HeapCost((ranges - ARanges.size()) * sizeof(TFkpRange)));
  ARanges.reserve(ranges);
  for (const uint32_t pn : order) {
    const size_t slot = size_t(std::lower_bound(sorted.begin(), sorted.end(), pn) - sorted.begin());
    const std::string_view page = std::string_view(APages).substr(slot * kPage, kPage);
    if (APapx)
      ReadPapxFkp(page, ARanges);
    else
      ReadChpxFkp(page, ARanges);
  }
  // Pages are mostly named in the order of the text: then the ranges are in order already.
  auto before = [](const TFkpRange& A, const TFkpRange& B) { return A.FcStart < B.FcStart; };
  if (!std::is_sorted(ARanges.begin(), ARanges.end(), before)) std::stable_sort(ARanges.begin(), ARanges.end(), before);
}

void TZEQReadDOC::ReadStyles() {
  // Only the style sheet's character modifiers are kept: they give the
  // toggles' style values and the properties runs take from their styles.
  if (FFIB.FibRgFcLcb.lcbStshf < 2 ||
      !zeq::SpanFits(FFIB.FibRgFcLcb.fcStshf, FFIB.FibRgFcLcb.lcbStshf, FTbl.size()))
    return;
  zeq::TZEQByteCursor c(FTbl.substr(FFIB.FibRgFcLcb.fcStshf, FFIB.FibRgFcLcb.lcbStshf));
  const uint16_t cbStshi = c.U16();
  zeq::TZEQByteCursor stshi(c.Take(cbStshi));
  const uint16_t count = stshi.U16();
  const uint16_t cbBase = stshi.U16();
  if (!c.ok() || !stshi.ok() || cbBase < 10) return;
  FStyles.resize(std::min<uint32_t>(count, 4096));
  for (TStyle& style : FStyles) {
    const uint16_t cbStd = c.U16();
    zeq::TZEQByteCursor std(c.Take(cbStd));
    if (!c.ok()) break;
    if (cbStd == 0) continue;
    std.U16();  // sti and flags
    const uint16_t kindBase = std.U16();
    const uint16_t upxNext = std.U16();
    style.Kind = uint8_t(kindBase & 0xF);
    style.Base = uint16_t(kindBase >> 4);
    const uint32_t cupx = upxNext & 0xF;
    std.Seek(cbBase);
    const uint16_t cch = std.U16();
    std.Skip((uint64_t(cch) + 1) * 2);
    // UPXs, each padded to an even length: a paragraph style's PAPX then
    // CHPX, a character style's CHPX.
    for (uint32_t u = 0; u < cupx && std.ok(); ++u) {
      if (std.Pos() % 2) std.Skip(1);
      const uint16_t cbUpx = std.U16();
      std::string_view upx = std.Take(cbUpx);
      if (!std.ok()) break;
      if ((style.Kind == 1 && u == 1) || (style.Kind == 2 && u == 0)) style.Chpx = upx;
    }
  }
}

const TZEQReadDOC::TRunProps& TZEQReadDOC::StyleProps(uint16_t AIstd, int ADepth) {
  static const TRunProps none;
  if (AIstd >= FStyles.size()) return none;
  TStyle& style = FStyles[AIstd];
  if (style.Resolved) return style.Props;
  // A based-on chain that loops or runs too deep ends where it repeats.
  if (style.Resolving || ADepth > 32) return none;
  style.Resolving = true;
  TRunProps props = style.Base != kNoStyle && style.Base != AIstd ? StyleProps(style.Base, ADepth + 1) : none;
  const TRunProps base = props;
  ApplyChpx(style.Chpx, props, &base);
  style.Props = props;
  style.Resolving = false;
  style.Resolved = true;
  return style.Props;
}

void TZEQReadDOC::ApplyChpx(std::string_view AGrpprl, TRunProps& AProps, const TRunProps* ABase) {
  static const TRunProps none;
  const TRunProps& base = ABase ? *ABase : none;
  // Every character modifier of spra 0 (0x0800-0x09FF) takes a toggle; of
  // those the ones below change what the reader keeps. The insertion mark
  // (0x0801) keeps its text, as every other toggle not named here does.
  ForEachSprm(AGrpprl, [&](uint16_t ASprm, std::string_view AOp) {
    switch (ASprm) {
      case 0x0800: Toggle(AProps.Deleted, Byte(AOp), base.Deleted); break;  // sprmCFRMarkDel
      case 0x0835: Toggle(AProps.Bold, Byte(AOp), base.Bold); break;
      case 0x0836: Toggle(AProps.Italic, Byte(AOp), base.Italic); break;
      case 0x0837: Toggle(AProps.Strike, Byte(AOp), base.Strike); break;
      case 0x0838: Toggle(AProps.Outline, Byte(AOp), base.Outline); break;
      case 0x0839: Toggle(AProps.Shadow, Byte(AOp), base.Shadow); break;
      case 0x083A: Toggle(AProps.SmallCaps, Byte(AOp), base.SmallCaps); break;
      case 0x083B: Toggle(AProps.Caps, Byte(AOp), base.Caps); break;
      case 0x083C: Toggle(AProps.Hidden, Byte(AOp), base.Hidden); break;
      case 0x0855: Toggle(AProps.Special, Byte(AOp), base.Special); break;  // sprmCFSpec
      case 0x2A3E: {                                               // sprmCKul
        const int8_t u = UnderlineOf(Byte(AOp));
        if (u >= 0) AProps.Underline = u;
        break;
      }
      case 0x2A42: {                                               // sprmCIco: above 16 is no colour of the index
        const uint8_t ico = Byte(AOp);
        if (ico < IcoColors.size()) AProps.Color = IcoColors[ico];
        break;
      }
      case 0x6870: {                                               // sprmCCv
        const int64_t cv = ColorRef(AOp);
        if (cv >= 0) AProps.Color = cv;
        break;
      }
      case 0x4A43: AProps.HalfPoints = Word(AOp); break;           // sprmCHps
      case 0x4A4F: AProps.Font = Word(AOp); break;                 // sprmCRgFtc0
      case 0x4A50: AProps.FontEastAsia = Word(AOp); break;         // sprmCRgFtc1
      case 0x4A30: AProps.CharStyle = Word(AOp); break;            // sprmCIstd
      case 0x6A09: {                                               // sprmCSymbol: font, character
        // The character code as Word writes it (Symbol's mu 0xF06D), in its font, as w:sym gives it.
        zeq::TZEQByteCursor c(AOp);
        const uint16_t ftc = c.U16();
        const uint16_t ch = c.U16();
        if (c.ok() && ch != 0) {
          AProps.Symbol = ch;
          AProps.Font = ftc;
        }
        break;
      }
      default: return;  // not applied
    }
    AProps.Own = true;
  });
}

void TZEQReadDOC::ApplyPapx(std::string_view AGrpprl, TParaProps& AProps, bool ARecord) {
  ForEachSprm(AGrpprl, [&](uint16_t ASprm, std::string_view AOp) {
    // A piece's modifiers are mostly character ones: only the paragraph's own make its PAPX.
    if (ARecord) AProps.Own = true;
    switch (ASprm) {
      case 0x2416: AProps.InTable = Byte(AOp) != 0; break;         // sprmPFInTable
      case 0x2417: AProps.Ttp = Byte(AOp) != 0; break;             // sprmPFTtp
      case 0x6649: {                                               // sprmPItap
        zeq::TZEQByteCursor c(AOp);
        AProps.Itap = int32_t(std::min<uint32_t>(c.U32(), zeq::Limits::MaxTableDepth));
        break;
      }
      case 0x664A: {                                               // sprmPDtap
        zeq::TZEQByteCursor c(AOp);
        const int32_t d = c.I32();
        const int32_t now = AProps.Itap < 0 ? 0 : AProps.Itap;
        AProps.Itap = std::clamp<int64_t>(int64_t(now) + d, 0, zeq::Limits::MaxTableDepth);
        break;
      }
      case 0x244B: AProps.InnerCell = Byte(AOp) != 0; break;       // sprmPFInnerTableCell
      case 0x244C: AProps.InnerTtp = Byte(AOp) != 0; break;        // sprmPFInnerTtp
      case 0x2403:                                                  // sprmPJc80
      case 0x2461: {                                                // sprmPJc
        const uint8_t jc = Byte(AOp);
        if (jc == 0) AProps.Align = zqptaLeft;
        else if (jc == 1) AProps.Align = zqptaCenter;
        else if (jc == 2) AProps.Align = zqptaRight;
        else if (jc <= 5) AProps.Align = zqptaJustify;
        break;
      }
      case 0x840E:
      case 0x845D: AProps.Right = int16_t(Word(AOp)); break;       // sprmPDxaRight(80)
      case 0x840F:
      case 0x845E: AProps.Left = int16_t(Word(AOp)); break;        // sprmPDxaLeft(80)
      case 0x8411:
      case 0x8460: AProps.First = int16_t(Word(AOp)); break;       // sprmPDxaLeft1(80)
      case 0xA413: AProps.Before = Word(AOp); break;               // sprmPDyaBefore
      case 0xA414: AProps.After = Word(AOp); break;                // sprmPDyaAfter
      case 0x442D: {                                               // sprmPShd80: background index in bits 5-9
        const uint32_t ico = (Word(AOp) >> 5) & 0x1F;
        if (ico < IcoColors.size()) AProps.Shade = IcoColors[ico];
        break;
      }
      case 0xC64D:                                                  // sprmPShd: foreground, background, pattern
        if (AOp.size() >= 8) {
          const int64_t cv = ColorRef(AOp.substr(4, 4));
          if (cv >= 0) AProps.Shade = cv;
        }
        break;
      case 0xC64E:                                                  // sprmPBrcTop
      case 0xC64F:                                                  // sprmPBrcLeft
      case 0xC650:                                                  // sprmPBrcBottom
      case 0xC651: {                                                // sprmPBrcRight
        if (AOp.size() >= 8) AProps.Brc[ASprm - 0xC64Eu] = AOp.substr(0, 8);
        break;
      }
      case 0x6412:                                                  // sprmPDyaLine
      case 0x6425:                                                  // sprmPBrcLeft80
      case 0xD608:                                                  // sprmTDefTable: GiveRowCells
      case 0xD62B:                                                  // sprmTVertMerge: GiveRowCells
        break;
      default:
        if (ARecord) AddUnknownSprm(ASprm);
        break;
    }
  });
}

void TZEQReadDOC::AddUnknownSprm(uint16_t ACode) {
  if (FUnknownSeen.empty()) FUnknownSeen.resize(65536 / 64);
  uint64_t& word = FUnknownSeen[ACode / 64];
  const uint64_t bit = uint64_t(1) << (ACode % 64);
  if (word & bit) return;
  if (FUnknownSprm.size() >= zeq::Limits::MaxUnknownSprms) return;
  word |= bit;
  std::u16string name(SprmName(ACode));
  if (name.empty()) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(ACode >> shift) & 0xF];
  }
  FUnknownSprm.push_back({std::move(name), ACode});
}

namespace {
// The modifiers a Prm without fComplex names by its 7-bit index; all take a
// one-byte operand. Zero for an index without one.
constexpr uint16_t Prm0Sprm(uint32_t AIsprm) {
  switch (AIsprm) {
    case 0x04: return 0x2602;  // sprmPIncLvl
    case 0x05: return 0x2403;  // sprmPJc80
    case 0x07: return 0x2405;  // sprmPFKeep
    case 0x08: return 0x2406;  // sprmPFKeepFollow
    case 0x09: return 0x2407;  // sprmPFPageBreakBefore
    case 0x0C: return 0x260A;  // sprmPIlvl
    case 0x0E: return 0x240C;  // sprmPFNoLineNumb
    case 0x18: return 0x2416;  // sprmPFInTable
    case 0x19: return 0x2417;  // sprmPFTtp
    case 0x41: return 0x0800;  // sprmCFRMarkDel
    case 0x42: return 0x0801;  // sprmCFRMarkIns
    case 0x43: return 0x0802;  // sprmCFFldVanish
    case 0x55: return 0x0835;  // sprmCFBold
    case 0x56: return 0x0836;  // sprmCFItalic
    case 0x57: return 0x0837;  // sprmCFStrike
    case 0x58: return 0x0838;  // sprmCFOutline
    case 0x59: return 0x0839;  // sprmCFShadow
    case 0x5A: return 0x083A;  // sprmCFSmallCaps
    case 0x5B: return 0x083B;  // sprmCFCaps
    case 0x5C: return 0x083C;  // sprmCFVanish
    case 0x5E: return 0x2A3E;  // sprmCKul
    default: return 0;
  }
}
}  // namespace

void TZEQReadDOC::ReadPrm0() {
  // Each distinct single modifier once, as a grpprl of three bytes in FPrm0;
  // the list of them, a word per piece that has one, held within the budget.
  auto single = [](const TZEQTextChunk& APiece) { return !(APiece.Prm & 1) && Prm0Sprm((APiece.Prm >> 1) & 0x7F) != 0; };
  const size_t count = size_t(std::count_if(FTextChunks.begin(), FTextChunks.end(), single));
  if (count == 0) return;
  const size_t cost = zeq::HeapCost(count * sizeof(uint16_t));
  zeq::ChargeLoad(cost);
  struct TGiveBack {
    size_t Bytes;
    ~TGiveBack() { zeq::CreditLoad(Bytes); }
  } giveBack{cost};
  std::vector<uint16_t> prms;
  prms.reserve(count);
  for (const TZEQTextChunk& piece : FTextChunks)
    if (single(piece)) prms.push_back(piece.Prm);
  std::sort(prms.begin(), prms.end());
  prms.erase(std::unique(prms.begin(), prms.end()), prms.end());
  FPrm0.reserve(prms.size() * 3);
  for (const uint16_t prm : prms) {
    const uint16_t sprm = Prm0Sprm((prm >> 1) & 0x7F);
    FPrm0 += char(sprm & 0xFF);
    FPrm0 += char(sprm >> 8);
    FPrm0 += char(prm >> 8);
  }
  for (TZEQTextChunk& piece : FTextChunks) {
    if (piece.Prm & 1) continue;
    auto it = std::lower_bound(prms.begin(), prms.end(), piece.Prm);
    if (it != prms.end() && *it == piece.Prm) piece.Prm0 = uint32_t(3 * (it - prms.begin()));
  }
}

std::string_view TZEQReadDOC::PieceGrpprl(const TZEQTextChunk& AChunk) const {
  // Prm with fComplex: an index into the clx's Prc entries; without, the
  // single modifier ReadPrm0 made a grpprl of.
  if (!(AChunk.Prm & 1))
    return AChunk.Prm0 < FPrm0.size() ? std::string_view(FPrm0).substr(AChunk.Prm0, 3) : std::string_view();
  const uint32_t index = AChunk.Prm >> 1;
  return index < FPrc.size() ? FPrc[index] : std::string_view();
}

uint32_t TZEQReadDOC::RunPropsIndex(const TFkpRange* ARange, const TZEQTextChunk& AChunk, uint16_t AParaIstd) {
  std::string_view grpprl = ARange ? ARange->Grpprl : std::string_view();
  std::string_view piece = PieceGrpprl(AChunk);
  // Runs take turns among a few sets of modifiers: the last answers first.
  for (const TPropsMemo& m : FPropsMemo)
    if (m.Set && m.Istd == AParaIstd && SameModifiers(m.Grpprl, grpprl) && SameModifiers(m.Piece, piece))
      return m.Index;
  // Past the file's allowance of modifier bytes a run keeps its style's properties only.
  if (!ChargeModifiers(uint64_t(grpprl.size()) + piece.size())) grpprl = piece = {};
  TPropsMemo& memo = FPropsMemo[FPropsMemoNext];
  FPropsMemoNext = (FPropsMemoNext + 1) % std::size(FPropsMemo);
  memo = {grpprl, piece, AParaIstd, 0, true};
  memo.Index = RunPropsIndexOf(grpprl, piece, AParaIstd);
  return memo.Index;
}

uint32_t TZEQReadDOC::RunPropsIndexOf(std::string_view AGrpprl, std::string_view AChunkGrpprl, uint16_t AParaIstd) {
  // The run's modifiers after their length, so no two pairs make one key.
  std::string key;
  key.reserve(AGrpprl.size() + AChunkGrpprl.size() + 4);
  key.push_back(char(AParaIstd & 0xFF));
  key.push_back(char(AParaIstd >> 8));
  key.push_back(char(AGrpprl.size() & 0xFF));
  key.push_back(char(AGrpprl.size() >> 8));
  key.append(AGrpprl);
  key.append(AChunkGrpprl);
  auto it = FRunPropsIndex.find(key);
  if (it != FRunPropsIndex.end()) return it->second;
  // The paragraph style's character properties, then the run's character
  // style, then the run's own modifiers.
  TRunProps props = StyleProps(AParaIstd);
  TRunProps direct;
  ApplyChpx(AGrpprl, direct, &props);
  ApplyChpx(AChunkGrpprl, direct, &props);
  if (direct.CharStyle >= 0) {
    const TRunProps& cs = StyleProps(uint16_t(direct.CharStyle));
    auto over = [](auto& ADest, auto ASrc, auto AUnset) {
      if (ASrc != AUnset) ADest = ASrc;
    };
    over(props.Bold, cs.Bold, int8_t(-1));
    over(props.Italic, cs.Italic, int8_t(-1));
    over(props.Strike, cs.Strike, int8_t(-1));
    over(props.Caps, cs.Caps, int8_t(-1));
    over(props.SmallCaps, cs.SmallCaps, int8_t(-1));
    over(props.Hidden, cs.Hidden, int8_t(-1));
    over(props.Underline, cs.Underline, int8_t(-1));
    over(props.Color, cs.Color, int64_t(-1));
    over(props.HalfPoints, cs.HalfPoints, int32_t(-1));
    over(props.Font, cs.Font, int32_t(-1));
    over(props.FontEastAsia, cs.FontEastAsia, int32_t(-1));
    over(props.Deleted, cs.Deleted, int8_t(-1));
    over(props.Special, cs.Special, int8_t(-1));
    // Toggles relative to the style read again over the character style.
    direct = TRunProps();
    ApplyChpx(AGrpprl, direct, &props);
    ApplyChpx(AChunkGrpprl, direct, &props);
  }
  // The symbol belongs to the run alone; deletion and fSpec are toggles
  // like the others, over the style's value.
  props.Symbol = direct.Symbol;
  props.CharStyle = direct.CharStyle;
  props.Own = direct.Own;
  auto over = [](auto& ADest, auto ASrc, auto AUnset) {
    if (ASrc != AUnset) ADest = ASrc;
  };
  over(props.Bold, direct.Bold, int8_t(-1));
  over(props.Italic, direct.Italic, int8_t(-1));
  over(props.Strike, direct.Strike, int8_t(-1));
  over(props.Outline, direct.Outline, int8_t(-1));
  over(props.Shadow, direct.Shadow, int8_t(-1));
  over(props.Caps, direct.Caps, int8_t(-1));
  over(props.SmallCaps, direct.SmallCaps, int8_t(-1));
  over(props.Hidden, direct.Hidden, int8_t(-1));
  over(props.Underline, direct.Underline, int8_t(-1));
  over(props.Color, direct.Color, int64_t(-1));
  over(props.HalfPoints, direct.HalfPoints, int32_t(-1));
  over(props.Font, direct.Font, int32_t(-1));
  over(props.FontEastAsia, direct.FontEastAsia, int32_t(-1));
  over(props.Deleted, direct.Deleted, int8_t(-1));
  over(props.Special, direct.Special, int8_t(-1));
  const uint32_t index = uint32_t(FRunProps.size());
  const TRunProps unset;
  FRunPropsAny.push_back(props.Bold != unset.Bold || props.Italic != unset.Italic || props.Strike != unset.Strike ||
                         props.Caps != unset.Caps || props.SmallCaps != unset.SmallCaps ||
                         props.Hidden != unset.Hidden || props.Outline != unset.Outline ||
                         props.Shadow != unset.Shadow || props.Underline != unset.Underline ||
                         props.Color != unset.Color || props.HalfPoints != unset.HalfPoints ||
                         props.Font != unset.Font || props.FontEastAsia != unset.FontEastAsia || props.Own);
  FRunProps.push_back(props);
  FRunPropsIndex.emplace(std::move(key), index);
  return index;
}

const TZEQCHPX* TZEQReadDOC::RunCHPX(uint32_t AIndex) {
  if (!FRunPropsAny[AIndex]) return nullptr;
  if (FRunCHPX.size() <= AIndex) FRunCHPX.resize(FRunProps.size());
  std::unique_ptr<TZEQCHPX>& chpx = FRunCHPX[AIndex];
  if (!chpx) {
    chpx = std::make_unique<TZEQCHPX>(FDoc.MasterCHP());
    GiveRunProps(FRunProps[AIndex], *chpx);
  }
  return chpx.get();
}

bool TZEQReadDOC::ChargeModifiers(uint64_t ABytes) {
  if (ABytes > FModifierBudget) return false;
  FModifierBudget -= ABytes;
  return true;
}

TZEQReadDOC::TParaProps TZEQReadDOC::ParaPropsAt(size_t AAfter, uint32_t AFc, const TZEQTextChunk& AChunk) {
  // The last range starting at or before AFc, if it reaches AFc.
  const TFkpRange* range = AAfter > 0 && AFc < FPapx[AAfter - 1].FcEnd ? &FPapx[AAfter - 1] : nullptr;
  const std::string_view grpprl = range ? range->Grpprl : std::string_view();
  const std::string_view piece = PieceGrpprl(AChunk);
  // Paragraphs in a row mostly share their modifiers (ranges of one page
  // name the same bytes; a crafted file may name one large set from every
  // range): the same modifiers give the same properties, but for the style.
  if (!FParaMemo.Set || FParaMemo.InRange != bool(range) || !SameModifiers(FParaMemo.Grpprl, grpprl) ||
      !SameModifiers(FParaMemo.Piece, piece)) {
    TParaProps props;
    // A file that has made the reader walk more modifiers than its size
    // allows keeps its text, not its paragraph properties.
    if (ChargeModifiers(uint64_t(grpprl.size()) + piece.size())) {
      ApplyPapx(grpprl, props, true);
      // A piece's modifiers are mostly character ones: only a paragraph's own are recorded.
      ApplyPapx(piece, props, false);
    }
    FParaMemo = {bool(range), grpprl, piece, props, true};
  }
  TParaProps props = FParaMemo.Props;
  props.Istd = range ? range->Istd : 0;
  props.Grpprl = grpprl;
  return props;
}

namespace {
// The Data stream offset of a paragraph's modifiers when its page holds
// only sprmPHugePapx for them (the format allows no other modifier beside it).
bool HugePapxOffset(std::string_view AGrpprl, uint32_t& AOffset) {
  zeq::TZEQByteCursor c(AGrpprl);
  if (AGrpprl.size() < 6 || c.U16() != 0x6646) return false;
  AOffset = c.U32();
  return c.ok();
}
}  // namespace

void TZEQReadDOC::ReadHugePapx() {
  std::vector<uint32_t> offsets;
  uint32_t offset = 0;
  for (const TFkpRange& r : FPapx)
    if (HugePapxOffset(r.Grpprl, offset)) offsets.push_back(offset);
  if (offsets.empty()) return;
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  // Each place is read once: a 16-bit count, then that many bytes of
  // modifiers. Places that overlap may not claim more than the stream
  // holds in all; those past that, and those that do not fit, give none.
  struct TSpan {
    uint32_t Offset = 0;
    size_t At = 0, Size = 0;
  };
  std::vector<TSpan> spans;
  // A Data stream that cannot be read costs these paragraphs their
  // properties, not the text.
  try {
    if (const TZqMSWordStream* stream = FStreams.Data()) {
      const TZqMSWordStream& data = *stream;
      uint64_t budget = data.Length();
      for (const uint32_t at : offsets) {
        char head[2];
        if (!zeq::SpanFits(at, 2, data.Length()) || !data.ReadAt(at, head, 2)) continue;
        const int16_t cb = int16_t(uint8_t(head[0]) | (uint8_t(head[1]) << 8));
        if (cb <= 0 || cb > 0x3FA2 || !zeq::SpanFits(uint64_t(at) + 2, uint64_t(cb), data.Length()) ||
            uint64_t(cb) > budget)
          continue;
        budget -= uint64_t(cb);
        const size_t size = FHugePapx.size();
        FHugePapx.resize(size + size_t(cb));
        if (!data.ReadAt(uint64_t(at) + 2, FHugePapx.data() + size, size_t(cb))) {
          FHugePapx.resize(size);
          continue;
        }
        spans.push_back({at, size, size_t(cb)});
      }
    }
  } catch (const zeq::EStorageError&) {
  }
  // The views are taken once the buffer has stopped growing.
  for (TFkpRange& r : FPapx) {
    if (!HugePapxOffset(r.Grpprl, offset)) continue;
    auto it = std::lower_bound(spans.begin(), spans.end(), offset,
                               [](const TSpan& S, uint32_t AValue) { return S.Offset < AValue; });
    r.Grpprl = it != spans.end() && it->Offset == offset ? std::string_view(FHugePapx).substr(it->At, it->Size)
                                                         : std::string_view();
  }
}

void TZEQReadDOC::GiveRunProps(const TRunProps& P, TZEQCHPX& C) const {
  if (P.Bold >= 0) C.SetBold(P.Bold == 1);
  if (P.Italic >= 0) C.SetItalic(P.Italic == 1);
  if (P.Strike >= 0) C.SetStrikeThrough(P.Strike == 1);
  if (P.Outline >= 0) C.SetOutline(P.Outline == 1);
  if (P.Shadow >= 0) C.SetShadow(P.Shadow == 1);
  if (P.Caps >= 0) C.SetAllCaps(P.Caps == 1);
  if (P.SmallCaps >= 0) C.SetSmallCaps(P.SmallCaps == 1);
  if (P.Hidden >= 0) C.SetHidden(P.Hidden == 1);
  if (P.Underline >= 0) C.SetUnderline(TZEQChpUnderline(P.Underline));
  if (P.Color >= 0) C.SetColor(uint32_t(P.Color));
  if (P.HalfPoints > 0) C.SetSize(P.HalfPoints / 2.0);
  // A font number outside the font table names no font.
  if (P.Font >= 0 && size_t(P.Font) < FFonts.Count()) C.SetFontName(FFonts.GetItems(size_t(P.Font)).Name());
  if (P.FontEastAsia >= 0 && size_t(P.FontEastAsia) < FFonts.Count())
    C.SetEastAsia(FFonts.GetItems(size_t(P.FontEastAsia)).Name());
}

void TZEQReadDOC::GiveParaProps(const TParaProps& P, TZEQLogPara& APara) const {
  // A paragraph whose own modifiers are none holds no list.
  auto papx = [&APara]() -> TZEQPAPX& { return *APara.PAPX(); };
  if (P.Own) papx();
  if (P.Align >= 0) papx().SetAlignment(TZEQPapTextAlign(P.Align));
  if (P.Left != INT32_MIN) papx().SetIndentLeft(P.Left / 20.0);
  if (P.Right != INT32_MIN) papx().SetIndentRight(P.Right / 20.0);
  if (P.First != INT32_MIN) {
    if (P.First >= 0)
      papx().SetIndentFirstLine(P.First / 20.0);
    else
      papx().SetIndentHanging(-P.First / 20.0);
  }
  if (P.Before >= 0) papx().SetSpaceBefore(P.Before / 20.0);
  if (P.After >= 0) papx().SetSpaceAfter(P.After / 20.0);
  if (P.Shade >= 0) papx().SetColor(uint32_t(P.Shade));
  if (!P.Brc[0].empty()) ReadBorder(P.Brc[0], *papx().AddBorderTop());
  if (!P.Brc[1].empty()) ReadBorder(P.Brc[1], *papx().AddBorderLeft());
  if (!P.Brc[2].empty()) ReadBorder(P.Brc[2], *papx().AddBorderBottom());
  if (!P.Brc[3].empty()) ReadBorder(P.Brc[3], *papx().AddBorderRight());
}

void TZEQReadDOC::GiveRowCells(std::string_view AGrpprl, TZEQTableRow& ARow) const {
  // Per cell of the definition (at most 255): its width in twips (-1: not
  // given) and its merges (TC80 flags: horizontal in bits 0-1, 1 first and
  // 2 or 3 merged into it; vertical in bits 5-6, 3 first and 1 merged).
  struct TCellDef {
    int32_t Width = -1;
    uint8_t Horz = 0, Vert = 0;
  };
  std::array<TCellDef, 256> defs{};
  size_t count = 0;
  ForEachSprm(AGrpprl, [&](uint16_t ASprm, std::string_view AOp) {
    if (ASprm == 0xD608) {
      // Cell count, count + 1 boundaries, then up to count 20-byte TC80s.
      zeq::TZEQByteCursor c(AOp);
      const uint8_t itcMac = c.U8();
      std::array<int16_t, 256> centers{};
      for (uint32_t k = 0; k <= itcMac; ++k) centers[k] = c.I16();
      if (!c.ok()) return;
      count = std::max<size_t>(count, itcMac);
      for (uint32_t k = 0; k < itcMac; ++k) defs[k].Width = std::max(0, int32_t(centers[k + 1]) - centers[k]);
      for (uint32_t k = 0; k < itcMac && c.Remaining() >= 20; ++k) {
        const uint16_t grf = c.U16();
        c.Skip(18);  // width and four borders
        defs[k].Horz = uint8_t(grf & 3);
        defs[k].Vert = uint8_t((grf >> 5) & 3);
      }
    } else if (ASprm == 0xD62B && AOp.size() >= 2) {
      // One cell's vertical merge: its index and the flag as in a TC80.
      const uint8_t itc = uint8_t(AOp[0]);
      defs[itc].Vert = uint8_t(AOp[1]) & 3;
      count = std::max<size_t>(count, size_t(itc) + 1);
    }
  });
  const size_t n = std::min<size_t>(count, size_t(std::max(0, ARow.Count())));
  for (size_t k = 0; k < n; ++k) {
    if (defs[k].Width < 0) continue;
    TZEQTableCellProps& props = *ARow.GetCells(int32_t(k))->Props();
    props.Width = defs[k].Width / 20.0;
    props.WidthType = atwtPoints;
  }
  // A horizontal merge keeps its cells, as a .docx hMerge does: the ones
  // after the first are placeholders of the merge.
  for (size_t k = 0; k < n; ++k)
    if (defs[k].Horz >= 2 && k > 0) ARow.GetCells(int32_t(k))->SetMerged(true);
  // Vertical merges: a merged cell becomes the merge's last in place of the
  // cell above it.
  for (size_t k = 0; k < n; ++k) {
    TZEQTableCell& cell = *ARow.GetCells(int32_t(k));
    if (defs[k].Vert == 3) cell.SetMergedRoot(true);
    else if (defs[k].Vert == 1) cell.ContinueVerticalMerge();
  }
}
