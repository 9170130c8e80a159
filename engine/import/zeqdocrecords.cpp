#include "import/zeqdocrecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "base/zeqreplacingfile.h"
#include "import/zeqdocstream.h"

void TZEQDocFont::SetDefault() {
  static constexpr uint8_t kArialPanose[10] = {0x02, 0x0B, 0x06, 0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04};
  // Arial's signature: Unicode ranges 0x20007A87 0x80000000 0x00000008 0,
  // code pages 0x000001FF 0, little-endian.
  static constexpr uint8_t kArialSignature[24] = {0x87, 0x7A, 0x00, 0x20, 0x00, 0x00, 0x00, 0x80,
                                                  0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                  0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  Fffid = 46;
  FwWeight = 400;
  Fchs = 0;
  std::memcpy(Fpanose, kArialPanose, sizeof(Fpanose));
  std::memcpy(Ffs, kArialSignature, sizeof(Ffs));
  FxszFfn = u"Arial";
  FxszAlt.clear();
}

TZEQDocFont& TZEQDocFonts::Add() { return FItems.emplace_back(); }

TZEQDocFont& TZEQDocFonts::AddDefault() {
  TZEQDocFont& f = Add();
  f.SetDefault();
  return f;
}

void TZEQDocFonts::Read(uint32_t AOffset, std::string_view ATable, uint32_t ALength) {
  if (!zeq::SpanFits(AOffset, ALength, ATable.size())) return;
  zeq::TZEQByteCursor c(ATable.substr(AOffset, ALength));
  const uint16_t count = c.U16();
  c.U16();  // cbExtra
  for (uint32_t i = 0; i < count && c.ok() && c.Remaining() > 0; ++i) {
    const uint8_t size = c.U8();
    const std::string_view bytes = c.Take(std::min<uint64_t>(size, c.Remaining()));
    // The fields an entry cut short does not hold stay 0.
    uint8_t raw[39] = {};
    std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof(raw)));
    TZEQDocFont& f = Add();
    f.Fffid = raw[0];
    f.FwWeight = uint16_t(raw[1] | (raw[2] << 8));
    f.Fchs = raw[3];
    // raw[4]: the alternate name's index
    std::memcpy(f.Fpanose, raw + 5, sizeof(f.Fpanose));
    std::memcpy(f.Ffs, raw + 15, sizeof(f.Ffs));
    for (size_t k = sizeof(raw); k + 1 < bytes.size(); k += 2) {
      const char16_t ch = char16_t(uint8_t(bytes[k]) | (uint8_t(bytes[k + 1]) << 8));
      if (ch == 0) break;
      f.FxszFfn += ch;
    }
    if (size > bytes.size()) break;
  }
}

void TZEQDocFonts::Write(TZqMSWordStream& AStream) {
  if (FItems.empty()) AddDefault();
  if (FItems.size() > 0xFFFF) throw zeq::Exception("Font table has too many entries");
  for (const TZEQDocFont& f : FItems)
    if (f.FxszFfn.size() > (255 - 39) / 2) throw zeq::Exception("Font name is too long");
  AStream.WriteWord(uint16_t(FItems.size()));
  AStream.WriteWord(0);
  for (const TZEQDocFont& f : FItems) {
    AStream.WriteByte(uint8_t(f.FxszFfn.size() * 2 + 39));
    AStream.WriteByte(f.Fffid);
    AStream.WriteWord(f.FwWeight);
    AStream.WriteByte(f.Fchs);
    AStream.WriteByte(0);
    AStream.Write(f.Fpanose, sizeof(f.Fpanose));
    AStream.Write(f.Ffs, sizeof(f.Ffs));
    AStream.WriteStr(f.FxszFfn);
  }
}

TZEQDocCharRun& TZEQDocCharRuns::Add(uint32_t AOffs, uint32_t AOffs2, bool ACompressed, std::u16string_view AText) {
  if (AOffs2 < AOffs || (!FItems.empty() && AOffs < FItems.back().Offs2))
    throw zeq::Exception("Character run out of stream order");
  // A run costs as much as one of the model's, its characters besides.
  zeq::ChargeLoad(zeq::Limits::RunBytes + zeq::TextHeapCost(AText.size()));
  TZEQDocCharRun& r = FItems.emplace_back();
  r.Offs = AOffs;
  r.Offs2 = AOffs2;
  r.Compressed = ACompressed;
  r.Text.assign(AText);
  return r;
}

TZEQDocCharRun* TZEQDocCharRuns::Find1(uint32_t AOffs) {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), AOffs,
                             [](const TZEQDocCharRun& R, uint32_t AValue) { return R.Offs < AValue; });
  return it != FItems.end() && it->Offs == AOffs ? &*it : nullptr;
}

TZEQDocCharRun* TZEQDocCharRuns::Find2(uint32_t AOffs) {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), AOffs,
                             [](const TZEQDocCharRun& R, uint32_t AValue) { return R.Offs2 < AValue; });
  return it != FItems.end() && it->Offs2 == AOffs ? &*it : nullptr;
}

std::u16string TZEQDocCharRuns::Text() const {
  std::u16string text;
  for (const TZEQDocCharRun& r : FItems) text += r.Text;
  return text;
}

void TZEQDocCharRuns::Dump(std::vector<std::string>& ALines) const {
  char line[64];
  for (const TZEQDocCharRun& r : FItems) {
    std::snprintf(line, sizeof(line), "  %.8u - %.8u", r.Offs, r.Offs2);
    ALines.push_back(std::string(line) + (r.Compressed ? " [C]" : ""));
  }
}

TZEQDocPara& TZEQDocParas::Add() {
  zeq::ChargeLoad(zeq::Limits::ParagraphBytes);
  FItems.push_back(std::make_unique<TZEQDocPara>());
  FItems.back()->FIndex = uint32_t(FItems.size() - 1);
  return *FItems.back();
}

TZEQDocPara* TZEQDocParas::Find(uint32_t AOffs) const {
  auto it = std::upper_bound(FItems.begin(), FItems.end(), AOffs,
                             [](uint32_t AValue, const std::unique_ptr<TZEQDocPara>& P) { return AValue < P->Offs(); });
  if (it == FItems.begin()) return nullptr;
  TZEQDocPara* p = (--it)->get();
  return AOffs < p->Offs2() ? p : nullptr;
}

TZEQDocCharRun* TZEQDocParas::FindCharRun(uint32_t AOffs1, uint32_t) const {
  TZEQDocPara* p = Find(AOffs1);
  return p ? p->CharRuns().Find1(AOffs1) : nullptr;
}

std::u16string TZEQDocParas::Text() const {
  std::u16string text;
  for (const std::unique_ptr<TZEQDocPara>& p : FItems) text += p->CRText();
  return text;
}

void TZEQDocParas::Dump(const std::filesystem::path& AFileName) const {
  std::vector<std::string> lines;
  char line[64];
  for (const std::unique_ptr<TZEQDocPara>& p : FItems) {
    std::snprintf(line, sizeof(line), "%.8u - %.8u", p->Offs(), p->Offs2());
    std::string text = line;
    if (p->Splitted() || p->Compressed())
      text += std::string(" [") + (p->Splitted() ? "S" : "") + (p->Compressed() ? "C" : "") + "]";
    lines.push_back(std::move(text));
    p->CharRuns().Dump(lines);
  }
  try {
    TZEQReplacingFile out(AFileName);
    for (const std::string& l : lines) {
      out.Write(l);
      out.Write("\n");
    }
    out.Commit();
  } catch (const zeq::EStorageError&) {
    throw zeq::Exception("Can not write file: " + AFileName.native());
  }
}
