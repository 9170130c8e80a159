// Compound files built in memory for the tests: version 3 or 4 sectors,
// small streams in the mini stream, large ones in regular sectors (laid out
// in a row or interleaved), DIFAT sectors when the FAT needs them. The
// layout is returned so a test can break a chain on purpose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cfbtest {

// N bytes that look random, the same for the same seed.
inline std::string Pattern(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps at 32 bits, which is well defined, so the bytes are the same on
    // every platform. The top byte is used because the low bits of such a generator repeat after
    // short periods.
    seed = seed * 1664525u + 1013904223u;
    s[i] = char(seed >> 24);
  }
  return s;
}

struct Stream {
  // At most 31 code units: the directory entry has 64 bytes for the name with its terminator, and
  // Build does not check the length.
  std::u16string name;
  std::string data;
};

struct Layout {
  std::string bytes;
  uint32_t sectorSize = 512;
  // A snapshot taken by Build. SetFat changes only the file's bytes, so this keeps the unbroken
  // chains.
  std::vector<uint32_t> fat;                // the FAT as written
  std::vector<uint32_t> fatSectors;         // where the FAT sectors lie
  std::vector<std::vector<uint32_t>> chains;  // regular chain of each stream (empty for mini streams)
  uint32_t dirStart = 0;
  // Byte offset of FAT entry n in bytes.
  size_t FatEntryOffset(uint32_t n) const {
    const uint32_t per = sectorSize / 4;
    // The header takes up the first sector's space, hence the + 1. With 512-byte sectors, entry
    // 200 is number 72 of the second FAT sector, which is sector 1: (1 + 1) * 512 + 72 * 4 = 1312.
    return size_t(fatSectors[n / per] + 1) * sectorSize + (n % per) * 4;
  }
  void SetFat(uint32_t n, uint32_t value) {
    const size_t at = FatEntryOffset(n);
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
  }
};

// Little-endian whatever the host. The string must already be long enough, as nothing here grows
// it.
inline void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// Marks kept in the FAT in place of a next sector: end of chain, unused, and sectors that hold the
// FAT or the DIFAT themselves.
constexpr uint32_t kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu, kFatSect = 0xFFFFFFFDu, kDifSect = 0xFFFFFFFCu;

inline Layout Build(const std::vector<Stream>& streams, int version = 3, bool interleave = false) {
  Layout L;
  const uint32_t ss = version == 4 ? 4096 : 512;
  L.sectorSize = ss;
  const uint32_t per = ss / 4;
  // Mini stream: streams under 4096 bytes, in 64-byte mini sectors.
  std::string mini;
  std::vector<uint32_t> miniFat;
  std::vector<uint32_t> starts(streams.size(), kEnd);
  for (size_t i = 0; i < streams.size(); ++i) {
    const std::string& d = streams[i].data;
    // A stream of exactly 4096 bytes is a regular one. An empty stream gets no sector at all and
    // keeps kEnd as its start.
    if (d.size() >= 4096 || d.empty()) continue;
    const uint32_t first = uint32_t(mini.size() / 64);
    const uint32_t n = uint32_t((d.size() + 63) / 64);
    // For a first stream of 300 bytes n is 5, and the entries are 1, 2, 3, 4, kEnd.
    for (uint32_t k = 0; k < n; ++k) miniFat.push_back(k + 1 < n ? first + k + 1 : kEnd);
    starts[i] = first;
    mini += d;
    // Padding to a full mini sector keeps the next stream's first number exact: 300 bytes become
    // 320, so it starts at mini sector 5.
    mini.resize((mini.size() + 63) / 64 * 64, '\0');
  }
  auto sectors = [&](size_t bytes) { return uint32_t((bytes + ss - 1) / ss); };
  const uint32_t dirSectors = sectors((streams.size() + 1) * 128);
  const uint32_t miniFatSectors = sectors(miniFat.size() * 4);
  const uint32_t miniSectors = sectors(mini.size());
  uint32_t bigSectors = 0;
  for (const Stream& s : streams)
    if (s.data.size() >= 4096) bigSectors += sectors(s.data.size());
  const uint32_t payload = dirSectors + miniFatSectors + miniSectors + bigSectors;
  // FAT and DIFAT sectors count themselves.
  uint32_t fatN = 1, difN = 0;
  // Repeats until the counts fit themselves. In version 3 a payload of 128 sectors gives 129 with
  // one FAT sector, which needs two; with two the total is 130, which still needs two, and the
  // loop ends.
  for (;;) {
    const uint32_t total = payload + fatN + difN;
    const uint32_t needFat = (total + per - 1) / per;
    // The header lists 109 FAT sectors. Each DIFAT sector lists per - 1 more, since its last entry
    // points to the next one; so 110 FAT sectors need one DIFAT sector.
    const uint32_t needDif = needFat > 109 ? (needFat - 109 + per - 2) / (per - 1) : 0;
    if (needFat == fatN && needDif == difN) break;
    fatN = needFat;
    difN = needDif;
  }
  const uint32_t total = payload + fatN + difN;
  std::vector<uint32_t> fat(size_t(fatN) * per, kFree);
  uint32_t next = 0;
  // Hands out sector numbers in a row, so the order of these calls is the order of the parts in
  // the file, with the FAT at sector 0.
  auto take = [&](uint32_t n) {
    std::vector<uint32_t> v;
    for (uint32_t k = 0; k < n; ++k) v.push_back(next++);
    return v;
  };
  auto link = [&](const std::vector<uint32_t>& chain) {
    for (size_t k = 0; k < chain.size(); ++k) fat[chain[k]] = k + 1 < chain.size() ? chain[k + 1] : kEnd;
  };
  L.fatSectors = take(fatN);
  for (uint32_t s : L.fatSectors) fat[s] = kFatSect;
  const std::vector<uint32_t> difSectors = take(difN);
  for (uint32_t s : difSectors) fat[s] = kDifSect;
  const std::vector<uint32_t> dirChain = take(dirSectors);
  link(dirChain);
  const std::vector<uint32_t> miniFatChain = take(miniFatSectors);
  link(miniFatChain);
  const std::vector<uint32_t> miniChain = take(miniSectors);
  link(miniChain);
  L.chains.assign(streams.size(), {});
  std::vector<size_t> big;
  for (size_t i = 0; i < streams.size(); ++i)
    if (streams[i].data.size() >= 4096) big.push_back(i);
  if (interleave) {
    // Sector by sector in turn, so no large stream lies in a row.
    bool more = true;
    // Streams of 3 and 2 sectors get places 0, 2, 4 and 1, 3. It takes at least two large streams
    // to split one up.
    while (more) {
      more = false;
      for (size_t i : big)
        if (L.chains[i].size() < sectors(streams[i].data.size())) {
          L.chains[i].push_back(next++);
          more = true;
        }
    }
  } else {
    for (size_t i : big) L.chains[i] = take(sectors(streams[i].data.size()));
  }
  for (size_t i : big) {
    link(L.chains[i]);
    starts[i] = L.chains[i][0];
  }
  L.fat = fat;

  // One sector more than the total, for the header. The zeros also serve as padding wherever a
  // part ends inside a sector.
  L.bytes.assign(size_t(total + 1) * ss, '\0');
  std::string& b = L.bytes;
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) b[size_t(i)] = char(sig[i]);
  Put16(b, 24, 0x3E);
  Put16(b, 26, uint16_t(version));
  Put16(b, 28, 0xFFFE);
  // Sector sizes are stored as powers of two: 12 for 4096, 9 for 512, and below it 6 for the
  // 64-byte mini sectors.
  Put16(b, 30, version == 4 ? 12 : 9);
  Put16(b, 32, 6);
  Put32(b, 40, version == 4 ? dirSectors : 0);
  Put32(b, 44, fatN);
  Put32(b, 48, dirChain[0]);
  Put32(b, 56, 4096);
  Put32(b, 60, miniFatChain.empty() ? kEnd : miniFatChain[0]);
  Put32(b, 64, miniFatSectors);
  Put32(b, 68, difSectors.empty() ? kEnd : difSectors[0]);
  Put32(b, 72, difN);
  for (uint32_t i = 0; i < 109; ++i) Put32(b, 76 + i * 4, i < fatN ? L.fatSectors[i] : kFree);
  auto at = [&](uint32_t sector) { return size_t(sector + 1) * ss; };
  // DIFAT sectors: the FAT sectors after the first 109, then the next DIFAT sector.
  for (uint32_t d = 0; d < difN; ++d) {
    for (uint32_t k = 0; k < per - 1; ++k) {
      // With 512-byte sectors the first DIFAT sector lists FAT sectors 109 to 235 and the second
      // goes on at 236.
      const uint32_t idx = 109 + d * (per - 1) + k;
      Put32(b, at(difSectors[d]) + k * 4, idx < fatN ? L.fatSectors[idx] : kFree);
    }
    Put32(b, at(difSectors[d]) + (per - 1) * 4, d + 1 < difN ? difSectors[d + 1] : kEnd);
  }
  for (uint32_t n = 0; n < fat.size(); ++n) Put32(b, at(L.fatSectors[n / per]) + (n % per) * 4, fat[n]);
  auto writeChain = [&](const std::vector<uint32_t>& chain, const std::string& data) {
    for (size_t k = 0; k < chain.size(); ++k) {
      const size_t from = k * ss;
      // The last sector may be partly filled: 20000 bytes take 40 sectors of 512, and the last
      // gets 32 bytes. The chain must not be longer than the data needs, or the subtraction would
      // wrap.
      const size_t n = std::min<size_t>(ss, data.size() - from);
      b.replace(at(chain[k]), n, data, from, n);
    }
  };
  std::string mf;
  for (uint32_t v : miniFat) {
    mf.resize(mf.size() + 4);
    Put32(mf, mf.size() - 4, v);
  }
  writeChain(miniFatChain, mf);
  writeChain(miniChain, mini);
  for (size_t i : big) writeChain(L.chains[i], streams[i].data);
  // Directory: the root, then each stream as the right sibling of the one before.
  std::string dir(size_t(dirSectors) * ss, '\0');
  auto entry = [&](size_t idx, std::u16string_view name, uint8_t type, uint32_t child, uint32_t right,
                   uint32_t start, uint64_t size) {
    const size_t o = idx * 128;
    for (size_t k = 0; k < name.size(); ++k) Put16(dir, o + k * 2, uint16_t(name[k]));
    // The length is in bytes and includes the terminator, so "Root Entry" gives 22.
    Put16(dir, o + 64, uint16_t((name.size() + 1) * 2));
    dir[o + 66] = char(type);
    dir[o + 67] = 1;
    Put32(dir, o + 68, kFree);
    Put32(dir, o + 72, right);
    Put32(dir, o + 76, child);
    Put32(dir, o + 116, start);
    Put32(dir, o + 120, uint32_t(size));
    Put32(dir, o + 124, uint32_t(size >> 32));
  };
  for (size_t k = streams.size() + 1; k < dir.size() / 128; ++k) {
    Put32(dir, k * 128 + 68, kFree);
    Put32(dir, k * 128 + 72, kFree);
    Put32(dir, k * 128 + 76, kFree);
  }
  // The root entry's start and size describe the mini stream, which holds all the small streams,
  // and its child is the first stream's entry.
  entry(0, u"Root Entry", 5, streams.empty() ? kFree : 1, kFree, miniChain.empty() ? kEnd : miniChain[0], mini.size());
  for (size_t i = 0; i < streams.size(); ++i)
    entry(i + 1, streams[i].name, 2, kFree, i + 1 < streams.size() ? uint32_t(i + 2) : kFree, starts[i],
          streams[i].data.size());
  // The directory is written through its own chain like any stream, once the start of each stream
  // is known.
  writeChain(dirChain, dir);
  L.dirStart = dirChain[0];
  return L;
}

}  // namespace cfbtest
