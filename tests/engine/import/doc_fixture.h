// Word 97-2003 binary files built in memory for the tests and the benchmark:
// a file information block, text pieces (8-bit or 16-bit), CHPX and PAPX
// property pages, the piece table with optional Prc entries, a font table,
// a style sheet's character modifiers, section ends, text boxes and shape
// anchors, in a compound file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../package/cfb_fixture.h"
#include "package/zeqcompoundfile.h"

namespace doctest {

struct Piece {
  std::u16string text;
  bool compressed = false;
  uint16_t prm = 0;
  uint16_t flags = 0;  // the descriptor's first two bytes (fNoParaLast and the rest)
};
// Properties over a range of character positions (the end exclusive).
struct Props {
  uint32_t cpStart = 0, cpEnd = 0;
  std::string grpprl;
  uint16_t istd = 0;  // paragraphs only
};
struct Style {
  uint8_t kind = 1;  // 1 paragraph, 2 character
  uint16_t base = 0x0FFF;
  std::string chpx;
};
struct Doc {
  std::vector<Piece> pieces;
  int64_t ccpText = -1;  // -1: every character
  std::vector<std::string> prc;
  std::vector<Props> chpx, papx;
  std::vector<std::u16string> fonts;
  std::vector<Style> styles;
  std::vector<uint32_t> sectionEnds;
  uint16_t wIdent = 0xA5EC;
  uint16_t nFib = 0x00C1;
  uint16_t flags = 0x0200;  // the 1Table flag
  uint16_t csw = 14, cslw = 22;
  bool withTable = true;
  int version = 3;
  bool piecesReversed = false;  // store the pieces' texts in reverse order
  // A 64 KiB "Data" stream whose sectors alternate with WordDocument's, so
  // WordDocument lies in many runs of sectors.
  bool interleaved = false;
  // The first bytes of a "Data" stream (one is written when this is not empty).
  std::string data;
  // Stories after the main one: the notes' length, then the text-box
  // story's, whose PlcftxbxTxt entries (positions in that story, the shape
  // identifier of each box's first shape) are given with a closing position;
  // the last entry is the spare one Word writes.
  uint32_t ccpFtn = 0, ccpTxbx = 0;
  struct Txbx {
    uint32_t cp = 0, lid = 0;
    bool reusable = false;
  };
  std::vector<Txbx> txbx;
  // Shapes anchored in the main story (PlcSpaMom): position and identifier.
  struct Shape {
    uint32_t cp = 0, spid = 0;
  };
  std::vector<Shape> shapes;
  // The drawing data (DggInfo), as OfficeArt records OfficeArt() builds.
  std::string dggInfo;
};

inline void Add16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void Add32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
inline std::string Sprm(uint16_t sprm, std::string operand) {
  std::string s;
  Add16(s, sprm);
  return s + operand;
}
inline std::string B(uint8_t v) { return std::string(1, char(v)); }
inline std::string W(uint16_t v) {
  std::string s;
  Add16(s, v);
  return s;
}
inline std::string L(uint32_t v) {
  std::string s;
  Add32(s, v);
  return s;
}

// An OfficeArt record: version (0xF a container), type, then the body.
inline std::string OfficeArt(uint16_t AType, const std::string& ABody, bool AContainer = true) {
  std::string r;
  Add16(r, AContainer ? 0x000F : 0x0002);
  Add16(r, AType);
  Add32(r, uint32_t(ABody.size()));
  return r + ABody;
}
// A shape container holding its FSP with the shape identifier ASpid.
inline std::string OfficeArtShape(uint32_t ASpid) {
  std::string fsp;
  Add32(fsp, ASpid);
  Add32(fsp, 0);
  return OfficeArt(0xF004, OfficeArt(0xF00A, fsp, false));
}

struct FcRange {
  uint32_t start, end;
  std::string grpprl;
  uint16_t istd;
};

// Packs ranges into 512-byte pages from page APage on; gives the pages and
// fills ABin with the bin table.
inline std::string Pages(const std::vector<FcRange>& ARanges, bool APapx, uint32_t APage, std::string& ABin) {
  std::string out;
  std::vector<uint32_t> firsts, pns;
  uint32_t last = 0;
  size_t i = 0;
  while (i < ARanges.size()) {
    std::string page(512, '\0');
    std::vector<const FcRange*> in;
    size_t top = 511;  // properties grow down from here
    std::vector<uint8_t> offsets;
    const size_t entry = APapx ? 13 : 1;
    while (i < ARanges.size()) {
      const FcRange& r = ARanges[i];
      std::string prop;
      if (!APapx) {
        prop = B(uint8_t(r.grpprl.size())) + r.grpprl;
      } else {
        const size_t len = 2 + r.grpprl.size();
        prop = len % 2 ? B(uint8_t((len + 1) / 2)) : B(0) + B(uint8_t(len / 2));
        prop += W(r.istd) + r.grpprl;
      }
      size_t at = (top - prop.size()) & ~size_t(1);
      const size_t head = (in.size() + 2) * 4 + (in.size() + 1) * entry;
      if (at < head || at > top) break;
      page.replace(at, prop.size(), prop);
      top = at;
      in.push_back(&r);
      offsets.push_back(uint8_t(at / 2));
      ++i;
    }
    const size_t n = in.size();
    std::string head;
    for (const FcRange* r : in) Add32(head, r->start);
    Add32(head, in.back()->end);
    for (size_t k = 0; k < n; ++k) {
      head += char(offsets[k]);
      if (APapx) head += std::string(12, '\0');
    }
    page.replace(0, head.size(), head);
    page[511] = char(n);
    firsts.push_back(in.front()->start);
    last = in.back()->end;
    pns.push_back(APage + uint32_t(out.size() / 512));
    out += page;
  }
  ABin.clear();
  for (uint32_t f : firsts) Add32(ABin, f);
  if (!firsts.empty()) Add32(ABin, last);
  for (uint32_t p : pns) Add32(ABin, p);
  return out;
}

// The compound file of ADoc.
inline std::string Build(const Doc& D) {
  // Text pieces after a 1024-byte file information block.
  std::string wd(1024, '\0');
  std::vector<uint32_t> fcs(D.pieces.size());
  std::vector<uint32_t> cps{0};
  for (const Piece& p : D.pieces) cps.push_back(cps.back() + uint32_t(p.text.size()));
  std::vector<size_t> order(D.pieces.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = D.piecesReversed ? order.size() - 1 - k : k;
  for (size_t k : order) {
    const Piece& p = D.pieces[k];
    fcs[k] = uint32_t(wd.size());
    for (char16_t c : p.text) {
      if (p.compressed)
        wd += char(c);
      else
        Add16(wd, c);
    }
  }
  wd.resize((wd.size() + 511) / 512 * 512, '\0');
  // cp ranges to fc ranges, split at piece ends.
  auto toFc = [&](const std::vector<Props>& AList) {
    std::vector<FcRange> out;
    for (const Props& pr : AList)
      for (size_t k = 0; k < D.pieces.size(); ++k) {
        const uint32_t a = std::max(pr.cpStart, cps[k]), b = std::min(pr.cpEnd, cps[k + 1]);
        if (a >= b) continue;
        const uint32_t w = D.pieces[k].compressed ? 1 : 2;
        out.push_back({fcs[k] + (a - cps[k]) * w, fcs[k] + (b - cps[k]) * w, pr.grpprl, pr.istd});
      }
    std::sort(out.begin(), out.end(), [](const FcRange& A, const FcRange& B) { return A.start < B.start; });
    return out;
  };
  std::string binChpx, binPapx;
  const std::vector<FcRange> chpx = toFc(D.chpx), papx = toFc(D.papx);
  if (!chpx.empty()) wd += Pages(chpx, false, uint32_t(wd.size() / 512), binChpx);
  if (!papx.empty()) wd += Pages(papx, true, uint32_t(wd.size() / 512), binPapx);

  // Table stream.
  std::string tbl;
  struct Pair {
    uint32_t fc = 0, lcb = 0;
  };
  auto put = [&](const std::string& s) {
    Pair p{uint32_t(tbl.size()), uint32_t(s.size())};
    tbl += s;
    return p;
  };
  std::string stsh;
  if (!D.styles.empty()) {
    std::string stshi;
    Add16(stshi, uint16_t(D.styles.size()));
    Add16(stshi, 10);
    stshi += std::string(14, '\0');
    Add16(stsh, uint16_t(stshi.size()));
    stsh += stshi;
    for (const Style& s : D.styles) {
      std::string std;
      Add16(std, 0);
      Add16(std, uint16_t(s.kind | (s.base << 4)));
      Add16(std, uint16_t((s.kind == 1 ? 2 : 1) | (0 << 4)));
      Add16(std, 0);
      Add16(std, 0);
      Add16(std, 1);  // name "S"
      Add16(std, 'S');
      Add16(std, 0);
      auto upx = [&](const std::string& u) {
        if (std.size() % 2) std += '\0';
        Add16(std, uint16_t(u.size()));
        std += u;
      };
      if (s.kind == 1) upx(W(0));
      upx(s.chpx);
      if (std.size() % 2) std += '\0';
      Add16(stsh, uint16_t(std.size()));
      stsh += std;
    }
  }
  const Pair pStsh = put(stsh);
  std::string ffn;
  if (!D.fonts.empty()) {
    Add16(ffn, uint16_t(D.fonts.size()));
    Add16(ffn, 0);
    for (const std::u16string& f : D.fonts) {
      std::string e(39, '\0');
      for (char16_t c : f) Add16(e, c);
      Add16(e, 0);
      ffn += char(e.size());
      ffn += e;
    }
  }
  const Pair pFfn = put(ffn);
  std::string sed;
  if (!D.sectionEnds.empty()) {
    Add32(sed, 0);
    for (uint32_t cp : D.sectionEnds) Add32(sed, cp);
    sed += std::string(12 * D.sectionEnds.size(), '\0');
  }
  const Pair pSed = put(sed);
  const Pair pChpx = put(binChpx);
  const Pair pPapx = put(binPapx);
  std::string clx;
  for (const std::string& g : D.prc) {
    clx += '\x01';
    Add16(clx, uint16_t(g.size()));
    clx += g;
  }
  clx += '\x02';
  Add32(clx, uint32_t(4 + 12 * D.pieces.size()));
  for (uint32_t cp : cps) Add32(clx, cp);
  for (size_t k = 0; k < D.pieces.size(); ++k) {
    Add16(clx, D.pieces[k].flags);
    Add32(clx, D.pieces[k].compressed ? (fcs[k] * 2) | 0x40000000u : fcs[k]);
    Add16(clx, D.pieces[k].prm);
  }
  const Pair pClx = put(clx);
  std::string plcTxbx;
  if (!D.txbx.empty()) {
    for (const Doc::Txbx& t : D.txbx) Add32(plcTxbx, t.cp);
    Add32(plcTxbx, D.ccpTxbx);
    for (const Doc::Txbx& t : D.txbx) {
      Add32(plcTxbx, 1);  // cTxbx
      Add32(plcTxbx, 0);
      Add16(plcTxbx, t.reusable ? 1 : 0);
      Add32(plcTxbx, 0);
      Add32(plcTxbx, t.lid);
      Add32(plcTxbx, 0);
    }
  }
  const Pair pTxbx = put(plcTxbx);
  std::string plcSpa;
  if (!D.shapes.empty()) {
    for (const Doc::Shape& sh : D.shapes) Add32(plcSpa, sh.cp);
    Add32(plcSpa, uint32_t(D.ccpText >= 0 ? D.ccpText : cps.back()));
    for (const Doc::Shape& sh : D.shapes) {
      Add32(plcSpa, sh.spid);
      plcSpa += std::string(22, '\0');
    }
  }
  const Pair pSpa = put(plcSpa);
  const Pair pDgg = put(D.dggInfo);
  tbl.resize(std::max<size_t>(tbl.size(), 8), '\0');

  // File information block.
  std::string fib;
  Add16(fib, D.wIdent);
  Add16(fib, D.nFib);
  Add16(fib, 0);
  Add16(fib, 0x0409);
  Add16(fib, 0);
  Add16(fib, D.flags);
  Add16(fib, 0xBF);
  Add32(fib, 0);
  fib += std::string(14, '\0');
  Add16(fib, D.csw);
  fib += std::string(size_t(D.csw) * 2, '\0');
  Add16(fib, D.cslw);
  std::string lw(size_t(D.cslw) * 4, '\0');
  auto setLw = [&](size_t i, uint32_t v) {
    for (int b = 0; b < 4; ++b)
      if (i * 4 + size_t(b) < lw.size()) lw[i * 4 + size_t(b)] = char((v >> (8 * b)) & 0xFF);
  };
  setLw(0, uint32_t(wd.size()));
  setLw(3, uint32_t(D.ccpText >= 0 ? D.ccpText : cps.back()));
  setLw(4, D.ccpFtn);
  setLw(9, D.ccpTxbx);
  fib += lw;
  Add16(fib, 93);
  std::string pairs(93 * 8, '\0');
  auto setPair = [&](size_t i, Pair p) {
    std::string v = L(p.fc) + L(p.lcb);
    pairs.replace(i * 8, 8, v);
  };
  setPair(1, pStsh);
  setPair(6, pSed);
  setPair(12, pChpx);
  setPair(13, pPapx);
  setPair(15, pFfn);
  setPair(33, pClx);
  setPair(40, pSpa);
  setPair(50, pDgg);
  setPair(56, pTxbx);
  fib += pairs;
  Add16(fib, 0);
  wd.replace(0, fib.size(), fib);

  std::vector<cfbtest::Stream> streams{{u"WordDocument", wd}};
  if (D.withTable) streams.push_back({(D.flags & 0x0200) ? u"1Table" : u"0Table", tbl});
  if (D.interleaved || !D.data.empty()) {
    std::string data = D.data;
    if (D.interleaved && data.size() < 65536) data.resize(65536, '\x5A');
    streams.push_back({u"Data", data});
  }
  return cfbtest::Build(streams, D.version, D.interleaved).bytes;
}

// The file ABytes with storages added under its root, as an embedded object
// has them: APath's storages (each in the one before), the last holding a
// small stream of each name in AStreams.
inline std::string WithStorages(const std::string& ABytes, const std::vector<std::u16string>& APath,
                                const std::vector<std::u16string>& AStreams) {
  const TZEQCompoundFile file(ABytes);
  TZEQCompoundFileWriter writer(file);
  TZEQCompoundFileWriter::TNode* at = &writer.Root();
  for (const std::u16string& name : APath) at = &at->AddStorage(name);
  for (const std::u16string& name : AStreams) at->AddStream(name).WriteAt(0, "object", 6);
  return writer.SaveToString();
}

// Sets the 32-bit field at AOffset (68 left sibling, 72 right, 76 child) of
// the directory entry named AName; false when there is no such entry.
inline bool SetEntryField(std::string& ABytes, std::u16string_view AName, size_t AOffset, uint32_t AValue) {
  std::string name;
  for (char16_t c : AName) Add16(name, c);
  Add16(name, 0);
  // Entries lie at multiples of 128 bytes past the header.
  for (size_t at = 512; at + 128 <= ABytes.size(); at += 128) {
    const uint16_t bytes = uint16_t(uint8_t(ABytes[at + 64]) | uint8_t(ABytes[at + 65]) << 8);
    if (bytes != name.size() || ABytes.compare(at, name.size(), name) != 0) continue;
    for (int i = 0; i < 4; ++i) ABytes[at + AOffset + size_t(i)] = char((AValue >> (8 * i)) & 0xFF);
    return true;
  }
  return false;
}

// One 16-bit piece of AText with a paragraph property run per paragraph
// (each ending at a 13 or 7) carrying AParaGrpprl.
inline Doc Simple(const std::u16string& AText, bool ACompressed = false) {
  Doc d;
  d.pieces.push_back({AText, ACompressed, 0});
  return d;
}

}  // namespace doctest
