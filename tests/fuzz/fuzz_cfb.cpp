// Bytes in: open them as a compound file and read every stream of its root.
// Then the writer: a valid file taken over, changed at random as the bytes
// say and saved, must read back with the changes; and a stream set the
// bytes describe, written, must read back equal.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/zeqstream.h"
#include "package/zeqcompoundfile.h"

namespace {

// The input as a script: bytes taken in turn, 0 once they run out.
struct TScript {
  std::string_view Bytes;
  size_t At = 0;
  uint8_t U8() { return At < Bytes.size() ? uint8_t(Bytes[At++]) : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
};

std::string Filler(size_t ASize, uint32_t ASeed) {
  std::string s(ASize, '\0');
  for (char& c : s) c = char((ASeed = ASeed * 1664525u + 1013904223u) >> 24);
  return s;
}

// Reads ABytes back; every root stream must hold what AWant says, and
// there must be no other.
void ExpectStreams(const std::string& ABytes, const std::map<std::u16string, std::string>& AWant) {
  const TZEQCompoundFile cf(ABytes);  // a writer's file that does not open traps through the exception
  if (cf.StreamNames().size() != AWant.size()) __builtin_trap();
  for (const auto& [name, bytes] : AWant)
    if (cf.ReadStream(name) != bytes) __builtin_trap();
}

// A lower-cased key, as names compare.
std::u16string Key(std::u16string_view AName) { return zeq::LowerAscii(AName); }

void ModifyAtRandom(const TZEQCompoundFile& AFile, TScript& AScript) {
  std::unique_ptr<TZEQCompoundFileWriter> w;
  std::map<std::u16string, std::string> want;
  try {
    w = std::make_unique<TZEQCompoundFileWriter>(AFile);
    for (const std::u16string& name : AFile.StreamNames()) want[Key(name)] = AFile.ReadStream(name);
  } catch (const zeq::EStorageError&) {
    return;  // a stream of it does not read
  }
  std::map<std::u16string, std::u16string> names;  // key -> the name as written
  for (const auto& c : w->Root().Children()) {
    if (w->Root().Find(c->Name()) != c.get()) return;  // a name the file repeats, in any case
    if (c->IsStream()) names[Key(c->Name())] = c->Name();
  }
  if (names.size() != want.size()) return;
  for (int op = AScript.U8() % 6; op > 0; --op) {
    const uint8_t kind = AScript.U8() % 4;
    if (names.empty() || kind == 3) {
      const std::u16string name = u"s" + zeq::Ascii(std::to_string(AScript.U8()));
      if (w->Root().Find(name)) continue;
      w->Root().AddStream(name);
      names[Key(name)] = name;
      want[Key(name)].clear();
      continue;
    }
    auto it = names.begin();
    std::advance(it, AScript.U8() % names.size());
    TZEQCompoundFileWriter::TNode* node = w->Root().Find(it->second);
    std::string& bytes = want[it->first];
    if (kind == 0) {
      const uint64_t at = AScript.U16() % (bytes.size() + 5000);
      const std::string data = Filler(AScript.U16() % 9000, AScript.U8());
      node->WriteAt(at, data.data(), data.size());
      if (bytes.size() < at + data.size()) bytes.resize(size_t(at + data.size()), '\0');
      bytes.replace(size_t(at), data.size(), data);
    } else if (kind == 1) {
      const uint64_t size = (uint64_t(AScript.U16()) << (AScript.U8() % 4)) % 300000;
      node->SetSize(size);
      bytes.resize(size_t(size), '\0');
    } else {
      w->Root().Remove(it->second);
      want.erase(it->first);
      names.erase(it);
    }
  }
  std::string saved;
  try {
    saved = w->SaveToString();
  } catch (const zeq::EStorageError&) {
    return;  // a name the format does not allow, refused: nothing written
  }
  std::map<std::u16string, std::string> byName;
  for (const auto& [key, bytes] : want) byName[names.count(key) ? names[key] : key] = bytes;
  ExpectStreams(saved, byName);
}

void WriteAtRandom(TScript& AScript) {
  TZEQCompoundFileWriter w(AScript.U8() % 2 ? 4 : 3);
  std::map<std::u16string, std::string> want;
  for (int n = AScript.U8() % 12; n > 0; --n) {
    std::u16string name;
    for (int k = 1 + AScript.U8() % 40; k > 0; --k) name += char16_t(AScript.U8() % 3 ? u'a' + AScript.U8() % 26 : AScript.U16());
    // Sizes on both sides of the cutoff and of sector ends.
    static constexpr uint32_t kScale[] = {1, 7, 64, 511};
    const size_t size = size_t(AScript.U8()) * kScale[AScript.U8() % 4];
    try {
      w.Root().AddStream(name).SetSize(0);
    } catch (const zeq::EStorageError&) {
      continue;  // a bad or repeated name
    }
    const std::string bytes = Filler(size, AScript.U8());
    w.Root().Find(name)->WriteAt(0, bytes.data(), bytes.size());
    want[name] = bytes;
  }
  if (AScript.U8() % 2 && !w.Root().Find(u"Sub")) w.Root().AddStorage(u"Sub").AddStream(u"Inner").WriteAt(0, "inner", 5);
  ExpectStreams(w.SaveToString(), want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string_view bytes(reinterpret_cast<const char*>(AData), ASize);
  try {
    TZEQCompoundFile cf(bytes);
    std::string scratch;
    for (const std::u16string& name : cf.StreamNames()) {
      try {
        const std::string_view s = cf.Stream(name, scratch);
        // Every byte handed out must lie in the buffer or the scratch copy.
        volatile char sum = 0;
        for (char c : s) sum = char(sum + c);
        // The same bytes segment by segment, and a span across the middle.
        const zeq::TZEQSegmentedBytes seg = cf.Segments(name, scratch);
        for (uint64_t at = 0; at < seg.Size();) {
          const std::string_view v = seg.ViewAt(at, seg.Size() - at);
          if (v.empty()) __builtin_trap();
          for (char c : v) sum = char(sum + c);
          at += v.size();
        }
        std::string spanScratch;
        const std::string_view mid = seg.Span(seg.Size() / 3, seg.Size() / 2, spanScratch);
        if (mid.size() != seg.Size() / 2) __builtin_trap();
      } catch (const zeq::EBrokenCompoundFile&) {
      }
    }
  } catch (const zeq::EBrokenCompoundFile&) {
  }
  // Through a stream: the same bytes as from the buffer, whole and in spans,
  // and refused exactly where the buffer is.
  auto opened = [](auto AMake) -> std::unique_ptr<TZEQCompoundFile> {
    try {
      return AMake();
    } catch (const zeq::EBrokenCompoundFile&) {
      return nullptr;
    }
  };
  TZEQMemoryStream source{std::string(bytes)};
  const auto cf = opened([&] { return std::make_unique<TZEQCompoundFile>(source); });
  const auto direct = opened([&] { return std::make_unique<TZEQCompoundFile>(bytes); });
  if (!cf != !direct) __builtin_trap();
  TScript writeScript{bytes};
  WriteAtRandom(writeScript);
  if (!cf) return 0;
  for (const std::u16string& name : cf->StreamNames()) {
    std::string whole, other;
    bool streamed = true, buffered = true;
    try {
      whole = cf->ReadStream(name);
    } catch (const zeq::EBrokenCompoundFile&) {
      streamed = false;
    }
    try {
      other = direct->ReadStream(name);
    } catch (const zeq::EBrokenCompoundFile&) {
      buffered = false;
    }
    if (streamed != buffered || whole != other) __builtin_trap();
    if (!streamed) continue;
    const TZEQCompoundFile::TReader r = cf->Open(name);
    if (r.Size() != whole.size()) __builtin_trap();
    std::string part(whole.size() / 2, '\0');
    if (!r.ReadAt(whole.size() / 3, part.data(), part.size())) __builtin_trap();
    if (part != whole.substr(whole.size() / 3, part.size())) __builtin_trap();
    if (r.ReadAt(whole.size(), part.data(), 1)) __builtin_trap();
  }
  // The script is the input's last bytes, so a file's own bytes stay as they were.
  TScript script{bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 64))};
  ModifyAtRandom(*direct, script);
  return 0;
}
