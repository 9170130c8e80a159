#include "xml/qmtzeqpxml.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/zeqcore.h"

namespace {

// Byte classes of the scanner.
enum : uint8_t {
  kSpace = 1 << 0,     // 9, 10, 13, 32: blanks between names and attributes
  kTagStop = 1 << 1,   // blanks, '>', '/' and 0: end of a tag's name
  kDeclStop = 1 << 2,  // the same and '?': end of a declaration's name
  kAttrStop = 1 << 3,  // blanks, '=', '>', '/', '"', '\'' and 0: end of an attribute name
  kQuote = 1 << 4,     // '"', '\'': open a value
  kColon = 1 << 5,     // ':': splits a prefix from a local name
};

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (uint8_t c : {9, 10, 13, 32}) t[c] |= kSpace | kTagStop | kDeclStop | kAttrStop;
  t[0] |= kTagStop | kDeclStop | kAttrStop;
  t['>'] |= kTagStop | kDeclStop | kAttrStop;
  t['/'] |= kTagStop | kDeclStop | kAttrStop;
  t['?'] |= kDeclStop;
  t[':'] |= kColon;
  t['='] |= kAttrStop;
  t['"'] |= kAttrStop | kQuote;
  t['\''] |= kAttrStop | kQuote;
  return t;
}
constexpr std::array<uint8_t, 256> kClass = MakeClasses();

inline bool Is(char c, uint8_t cls) { return (kClass[uint8_t(c)] & cls) != 0; }

constexpr std::string_view kComment = "<!--";
constexpr std::string_view kCData = "<![CDATA[";

// How the bytes at a "<" open a construct.
enum class TMark { Comment, CData, Other, Partial };

TMark Classify(const char* p, size_t avail) {
  if (avail > 1 && p[1] != '!') return TMark::Other;
  for (std::string_view lit : {kComment, kCData}) {
    size_t m = std::min(avail, lit.size());
    if (std::memcmp(p, lit.data(), m) == 0) {
      if (m < lit.size()) return TMark::Partial;
      return lit == kComment ? TMark::Comment : TMark::CData;
    }
  }
  return TMark::Other;
}

// Position of ALit in [from, n), or npos.
size_t FindLiteral(std::string_view buf, size_t from, std::string_view lit) {
  return from > buf.size() ? std::string::npos : buf.find(lit, from);
}

// First AByte in [p, p + n): a plain loop, as the runs searched here (tag
// tails, attribute values, text between tags) are mostly a few bytes long.
inline const char* FindByte(const char* p, size_t n, char AByte) {
  const char* end = p + n;
  for (; p < end; ++p)
    if (*p == AByte) return p;
  return nullptr;
}

bool AllBlank(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!Is(p[i], kSpace)) return false;
  return true;
}

[[noreturn]] void RaiseEncoding(std::string_view declared) {
  throw zeq::Exception("Unsupported encoding of xml: \"" + std::string(declared) + "\". Must be utf-8");
}

}  // namespace

// A tag as scanned, before its events.
struct TQmtReadXML::TTag {
  enum TKind { Start, End, Declaration } Kind = Start;
  std::string_view Name;
  size_t Colon = std::string_view::npos;  // last ":" in Name
  bool SelfClosing = false;
  size_t After = 0;  // position after the ">"
};

TQmtReadXML::TQmtReadXML()
    : FMaxSize(zeq::Limits::MaxPartSize), FMaxDepth(uint32_t(zeq::Limits::MaxElementDepth)) {
  FAttributes.resize(255);
}

TQmtReadXML::~TQmtReadXML() = default;

void TQmtReadXML::Clear() { FAborted = false; }

uint64_t TQmtReadXML::LoadFromStreamHtml(TZEQStream& AStream) { return LoadFromStream(AStream); }

uint64_t TQmtReadXML::LoadFromFile(const std::filesystem::path& AFilename) {
  TZEQFileStream stream(AFilename);
  return LoadFromStream(stream);
}

uint64_t TQmtReadXML::LoadFromStream(TZEQStream& AStream) {
  // The window and the state of one load are released however it ends.
  struct TLoad {
    TQmtReadXML& R;
    ~TLoad() {
      // The last tag's attributes outlive the window, but for long values
      // (their room goes with the load's budget) and for what cannot be
      // decoded now.
      try {
        R.FAttrList.Detach();
      } catch (...) {
        R.FAttrList.Drop();
      }
      R.FAttrList.ReleaseLong();
      R.FStream = nullptr;
      R.FBuf = std::string();
      R.FWin = std::string_view();
      R.FRaw = std::string();
      R.FCarry.clear();
      R.FText.clear();
      R.FTag = R.FNamespace = R.FName = R.FComment = std::string_view();
      R.FAttrCount = 0;
      R.FHasText = false;
      if (R.FBudget) R.FBudget->Credit(R.FCharged);
      R.FBudget = nullptr;
      R.FCharged = 0;
    }
  } load{*this};
  FBudget = zeq::TLoadBudget::Current();
  FCharged = 0;
  FStream = &AStream;
  FBuf.clear();
  FWin = std::string_view();
  FPos = FRowPos = FConstruct = 0;
  FRow = 0;
  FEof = false;
  FTotal = 0;
  uint64_t size = AStream.Size(), at = AStream.Position();
  FClaimed = size > at ? size - at : 0;
  FDepth = 0;
  FEncodingKnown = false;
  FUtf16 = 0;
  FCarry.clear();
  if (auto* memory = dynamic_cast<TZEQMemoryStream*>(&AStream); memory && !FAborted) {
    // A memory stream is walked in place, as one chunk.
    std::string_view bytes = memory->Bytes();
    bytes.remove_prefix(std::min<uint64_t>(at, bytes.size()));
    if (bytes.size() > FMaxSize) throw zeq::Exception("XML part over the size limit");
    FBuf.assign(bytes.substr(0, 4));
    FEof = bytes.size() < 4;
    DetectEncoding();
    if (!FUtf16) {
      FBuf.clear();
      FWin = bytes;
      FEof = true;
      FTotal = bytes.size();
      memory->Seek(at + bytes.size());
    } else {
      // UTF-16 goes through the transcoding reads.
      FBuf.clear();
      FEncodingKnown = false;
      FEof = false;
      FUtf16 = 0;
    }
  }
  while (!FAborted) {
    TStep s = ParseNext();
    if (s == TStep::End) break;
    if (s == TStep::NeedMore) Fill();
  }
  return FTotal;
}

// Reads more of the stream into the window. Bytes already walked are dropped
// first; at least as many bytes as the window still holds are asked for, so
// a construct that spans many reads is scanned a bounded number of times.
void TQmtReadXML::Fill() {
  FAttrList.Detach();
  CountRows(FPos);
  if (FPos > 0) {
    FBuf.erase(0, FPos);
    FRowPos -= FPos;
    FConstruct = 0;
    FPos = 0;
  }
  // The room a long construct took goes back once it is walked.
  if (FBuf.size() < FChunkSize) {
    if (FBuf.capacity() > 4 * FChunkSize) FBuf.shrink_to_fit();
    if (FRaw.capacity() > 4 * FChunkSize) FRaw = std::string();
  }
  size_t want = std::max(FChunkSize, FBuf.size());
  if (!FEncodingKnown) want = std::max<size_t>(want, 4);
  // Never more than one byte beyond the cap, which is enough to detect it.
  want = size_t(std::min<uint64_t>(want, FMaxSize - std::min(FMaxSize, FTotal) + 1));
  std::string& into = FUtf16 ? FRaw : FBuf;
  size_t base = FUtf16 ? 0 : FBuf.size();
  if (FBudget && base + want > into.capacity()) {
    // Charged before it is taken: the string grows to twice its room at least.
    const size_t grown = std::max(base + want, 2 * into.capacity());
    const size_t room = FBuf.capacity() + FRaw.capacity() + FCarry.capacity() - into.capacity() + grown;
    if (room > FCharged) {
      FBudget->Charge(room - FCharged);
      FCharged = room;
    }
  }
  into.resize(base + want);
  size_t got = 0;
  while (got < want) {
    size_t n = FStream->Read(into.data() + base + got, want - got);
    if (n == 0) {
      FEof = true;
      break;
    }
    got += std::min(n, want - got);
  }
  into.resize(base + got);
  FTotal += got;
  if (FTotal > FMaxSize) throw zeq::Exception("XML part over the size limit");
  if (!FEncodingKnown) DetectEncoding();
  else if (FUtf16) AppendUtf16(FRaw.data(), FRaw.size(), FEof);
  FWin = FBuf;
  ChargeWindow();
}

void TQmtReadXML::ChargeWindow() {
  if (!FBudget) return;
  const size_t room = FBuf.capacity() + FRaw.capacity() + FCarry.capacity();
  if (room > FCharged) {
    FBudget->Charge(room - FCharged);
  } else {
    FBudget->Credit(FCharged - room);
  }
  FCharged = room;
}

// Looks at the first bytes once: UTF-8 (with or without its mark) is read as
// it stands, UTF-16 is transcoded to UTF-8 as it arrives, UTF-32 is refused.
void TQmtReadXML::DetectEncoding() {
  if (FBuf.size() < 4 && !FEof) return;
  FEncodingKnown = true;
  auto starts = [&](std::string_view mark) { return FBuf.compare(0, mark.size(), mark) == 0; };
  using namespace std::string_view_literals;
  if (starts("\xEF\xBB\xBF"sv)) {
    FBOM = zqbomUTF8;
  } else if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv)) {
    FBOM = starts("\xFF\xFE"sv) ? zqbomUTF32LE : zqbomUTF32BE;
    RaiseEncoding("UTF-32");
  } else if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv) || starts("<\0"sv) || starts("\0<"sv)) {
    bool little = starts("\xFF\xFE"sv) || starts("<\0"sv);
    bool mark = FBuf[0] != '<' && FBuf[0] != '\0';
    FBOM = mark ? (little ? zqbomUTF16LE : zqbomUTF16BE) : zqbomNone;
    FUtf16 = little ? 1 : 2;
    std::string raw = std::move(FBuf);
    FBuf.clear();
    AppendUtf16(raw.data() + (mark ? 2 : 0), raw.size() - (mark ? 2 : 0), FEof);
  } else {
    FBOM = zqbomNone;
  }
}

void TQmtReadXML::AppendUtf16(const char* ABytes, size_t ACount, bool AFinal) {
  FCarry.append(ABytes, ACount);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(FCarry.data());
  size_t n = FCarry.size(), i = 0;
  auto unit = [&](size_t k) -> uint32_t {
    return FUtf16 == 1 ? uint32_t(p[k] | (p[k + 1] << 8)) : uint32_t((p[k] << 8) | p[k + 1]);
  };
  auto put = [&](uint32_t cp) { zeq::AppendUtf8(cp, FBuf); };
  while (i + 2 <= n) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 4 > n) break;  // wait for the low half
      uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 4;
        continue;
      }
      put(0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(u);
    }
    i += 2;
  }
  FCarry.erase(0, i);
  if (AFinal && !FCarry.empty()) {
    put(0xFFFD);
    FCarry.clear();
  }
}

void TQmtReadXML::CountRows(size_t AUpTo) const {
  if (AUpTo > FRowPos) {
    // Line breaks are rare in a part: memchr skips the bytes between them fast.
    const char* p = FWin.data() + FRowPos;
    const char* const end = FWin.data() + AUpTo;
    while (const void* nl = std::memchr(p, '\n', size_t(end - p))) {
      ++FRow;
      p = static_cast<const char*>(nl) + 1;
    }
    FRowPos = AUpTo;
  }
}

int64_t TQmtReadXML::Row() const {
  CountRows(FConstruct);
  return FRow;
}

// One construct: its events are called only when it lies whole in the
// window (or the stream has ended).
TQmtReadXML::TStep TQmtReadXML::ParseNext() {
  if (!FEncodingKnown && !FEof) return TStep::NeedMore;
  size_t n = FWin.size();
  if (n - FPos < 3) return FEof ? TStep::End : TStep::NeedMore;
  const char* b = FWin.data();
  const char* hit = b[FPos] == '<' ? b + FPos : static_cast<const char*>(std::memchr(b + FPos, '<', n - FPos));
  if (!hit) {
    if (!FEof) return TStep::NeedMore;
    // Blanks after the root end the part quietly.
    if (AllBlank(b + FPos, n - FPos)) return TStep::End;
    throw zeq::Exception("Syntax error in XML: can not find \"<\"");
  }
  size_t p = size_t(hit - b);
  FPos = p;
  if (n - p < 3) return FEof ? TStep::End : TStep::NeedMore;
  return ParseMarkup(p);
}

TQmtReadXML::TStep TQmtReadXML::ParseMarkup(size_t p) {
  size_t n = FWin.size();
  const char* b = FWin.data();
  if (b[p + 1] == '!') {
    switch (Classify(b + p, n - p)) {
      case TMark::Partial:
        if (!FEof) return TStep::NeedMore;
        FPos = n;
        return TStep::End;
      case TMark::Comment: {
        size_t close = FindLiteral(FWin, p + kComment.size(), "-->");
        if (close == std::string::npos && !FEof) return TStep::NeedMore;
        size_t end = close == std::string::npos ? n : close;
        FConstruct = p;
        FComment = std::string_view(b + p + kComment.size(), end - p - kComment.size());
        FPos = close == std::string::npos ? n : close + 3;
        Comment();
        FComment = std::string_view();
        return TStep::Done;
      }
      case TMark::CData: {
        // Its content is text of the start tag before it, if any; no event.
        size_t close = FindLiteral(FWin, p + kCData.size(), "]]>");
        if (close == std::string::npos && !FEof) return TStep::NeedMore;
        FPos = close == std::string::npos ? n : close + 3;
        return TStep::Done;
      }
      case TMark::Other:
        // A document type declaration could define entities; packages carry none.
        throw zeq::Exception("Syntax error in XML: DOCTYPE is not allowed");
    }
  }
  TTag tag;
  TStep s = ScanTag(p, tag);
  if (s != TStep::Done) return s;
  size_t next = tag.After;
  if (tag.Kind == TTag::Start) {
    s = ScanText(tag.After, next);
    if (s != TStep::Done) return s;
  }
  FConstruct = p;
  FPos = next;
  if (!tag.Name.empty()) Report(tag);
  return TStep::Done;
}

// Scans a tag from its "<" to its ">", recording attributes.
TQmtReadXML::TStep TQmtReadXML::ScanTag(size_t p, TTag& tag) {
  size_t n = FWin.size();
  const char* b = FWin.data();
  // The window ends where a string's bytes end, so b[n] is a zero byte: the
  // loops below stop at it without testing the position on every byte.
  // At the end of the stream an unfinished tag is dropped without an event,
  // unless the stream ended short of the size it claimed.
  auto unfinishedStep = [&] {
    if (!FEof) return TStep::NeedMore;
    if (FTotal < FClaimed) throw zeq::Exception("Unexcpected end of file in XML");
    return TStep::End;
  };
  FAttrCount = 0;
  size_t i = p + 1;
  uint8_t nameStop = kTagStop;
  if (b[i] == '/') {
    tag.Kind = TTag::End;
    ++i;
  } else if (b[i] == '?') {
    tag.Kind = TTag::Declaration;
    nameStop = kDeclStop;
    ++i;
  }
  while (Is(b[i], kSpace)) ++i;
  size_t nameStart = i, colon = std::string_view::npos;
  while (true) {
    while (!Is(b[i], nameStop | kColon)) ++i;
    if (b[i] != ':') break;
    colon = i++;
  }
  if (i >= n) return unfinishedStep();
  tag.Name = std::string_view(b + nameStart, i - nameStart);
  if (colon != std::string_view::npos) tag.Colon = colon - nameStart;
  if (tag.Kind == TTag::End) {
    const char* gt = FindByte(b + i, n - i, '>');
    if (!gt) return unfinishedStep();
    tag.After = size_t(gt - b) + 1;
    return TStep::Done;
  }
  while (true) {
    while (Is(b[i], kSpace)) ++i;
    if (i >= n) return unfinishedStep();
    char c = b[i];
    if (c == '>') break;
    if (c == '/') {
      tag.SelfClosing = true;
      ++i;
      continue;
    }
    if (c == '?' || c == '\0') {
      ++i;
      continue;
    }
    if (Is(c, kQuote)) {
      // A value without a name is passed over.
      const char* q = FindByte(b + i + 1, n - i - 1, c);
      if (!q) return unfinishedStep();
      i = size_t(q - b) + 1;
      continue;
    }
    size_t attrStart = i;
    while (!Is(b[i], kAttrStop)) ++i;
    size_t attrEnd = i;
    while (Is(b[i], kSpace)) ++i;
    if (i >= n) return unfinishedStep();
    if (b[i] != '=') continue;  // a name without a value is passed over
    ++i;
    while (Is(b[i], kSpace)) ++i;
    if (i >= n) return unfinishedStep();
    char quote = b[i];
    if (!Is(quote, kQuote)) continue;  // unquoted values are not recorded
    const char* q = FindByte(b + i + 1, n - i - 1, quote);
    if (!q) return unfinishedStep();
    size_t close = size_t(q - b);
    if (attrEnd > attrStart) {  // a value without a name is passed over
      if (FAttrCount == FAttributes.size()) FAttributes.resize(FAttributes.size() + 255);
      TQmtXmlRange& a = FAttributes[FAttrCount++];
      a.Name = std::string_view(b + attrStart, attrEnd - attrStart);
      a.Value = std::string_view(b + i + 1, close - i - 1);
    }
    i = close + 1;
  }
  tag.After = i + 1;
  return TStep::Done;
}

// The text after a start tag: up to the next "<" that opens no comment,
// CDATA section or processing instruction. Comments and processing
// instructions are left out of it, CDATA content is taken as written.
TQmtReadXML::TStep TQmtReadXML::ScanText(size_t from, size_t& next) {
  size_t n = FWin.size();
  const char* b = FWin.data();
  FText.clear();
  size_t k = from;
  next = std::string::npos;
  while (true) {
    const char* hit = k < n && b[k] == '<' ? b + k : static_cast<const char*>(std::memchr(b + k, '<', n - k));
    if (!hit) {
      if (!FEof) return TStep::NeedMore;
      if (k < n) FText.push_back({std::string_view(b + k, n - k), false});
      break;
    }
    size_t q = size_t(hit - b);
    if (q > k) FText.push_back({std::string_view(b + k, q - k), false});
    if (next == std::string::npos) next = q;
    if (q + 1 < n && b[q + 1] == '?') {
      // A processing instruction is no character data: the text goes on after it.
      size_t end = FindLiteral(FWin, q + 2, "?>");
      if (end == std::string::npos) {
        if (!FEof) return TStep::NeedMore;
        break;
      }
      k = end + 2;
      continue;
    }
    if (q + 1 < n && b[q + 1] != '!') break;
    TMark mark = Classify(b + q, n - q);
    if (mark == TMark::Partial) {
      if (!FEof) return TStep::NeedMore;
      break;
    }
    if (mark == TMark::Other) break;
    std::string_view close = mark == TMark::Comment ? "-->" : "]]>";
    size_t open = mark == TMark::Comment ? kComment.size() : kCData.size();
    size_t end = FindLiteral(FWin, q + open, close);
    if (end == std::string::npos) {
      if (!FEof) return TStep::NeedMore;
      if (mark == TMark::CData && n > q + open) FText.push_back({std::string_view(b + q + open, n - q - open), true});
      break;
    }
    if (mark == TMark::CData && end > q + open)
      FText.push_back({std::string_view(b + q + open, end - q - open), true});
    k = end + close.size();
  }
  if (next == std::string::npos) next = n;
  return TStep::Done;
}

void TQmtReadXML::SetName(std::string_view AName, size_t colon) {
  FName = AName;
  FHasNamespace = colon != std::string_view::npos;
  if (FHasNamespace) {
    FNamespace = AName.substr(0, colon);
    FTag = AName.substr(colon + 1);
  } else {
    FNamespace = std::string_view();
    FTag = AName;
  }
}

void TQmtReadXML::Report(const TTag& tag) {
  SetName(tag.Name, tag.Colon);
  switch (tag.Kind) {
    case TTag::Declaration:
      Declaration();
      break;
    case TTag::End:
      if (FDepth > 0) --FDepth;
      FHasText = false;
      EndTag();
      break;
    case TTag::Start: {
      if (!tag.SelfClosing) {
        if (FDepth >= FMaxDepth) throw zeq::Exception("XML nesting over the depth limit");
        ++FDepth;
      }
      // A self-closing tag holds no text: what follows it is its parent's
      // (the indentation of a pretty-printed part, say).
      FHasText = !tag.SelfClosing && !FText.empty();
      FAttrList.Add(FAttributes.data(), FAttrCount);
      BeginTag();
      if (tag.SelfClosing) {
        SetName(tag.Name, tag.Colon);
        EndTag();
      }
      FText.clear();
      FHasText = false;
      break;
    }
  }
}

void TQmtReadXML::Declaration() {
  if (!CmpTag(u"xml")) return;
  for (size_t i = 0; i < FAttrCount; ++i) {
    if (FAttributes[i].Name != "encoding") continue;
    std::string_view declared = FAttributes[i].Value;
    std::string lower(declared);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    // "utf8" is a common misspelling, and ASCII a subset of UTF-8.
    bool ok = lower == "utf-8" || lower == "utf8" || lower == "us-ascii" ||
              (FUtf16 && (lower == "utf-16" || lower == "utf-16le" || lower == "utf-16be"));
    if (!ok) RaiseEncoding(declared);
    return;
  }
}

std::u16string TQmtReadXML::Tag() const {
  std::u16string s;
  zeq::DecodeXmlName(FTag, s);
  return s;
}

std::u16string TQmtReadXML::Namespace() const {
  std::u16string s;
  zeq::DecodeXmlName(FNamespace, s);
  return s;
}

std::u16string TQmtReadXML::QName() const {
  std::u16string s;
  zeq::DecodeXmlName(QNameView(), s);
  return s;
}

std::string_view TQmtReadXML::QNameView() const {
  if (FNamespace.empty()) return FTag;
  // The prefix, ":" and local name lie side by side in the window.
  return std::string_view(FNamespace.data(), size_t(FTag.data() + FTag.size() - FNamespace.data()));
}

bool TQmtReadXML::CmpTag(std::u16string_view S) const {
  if (S.size() != FTag.size()) return false;
  for (size_t i = 0; i < S.size(); ++i)
    if (uint8_t(FTag[i]) != uint8_t(S[i])) return false;
  return true;
}

std::u16string TQmtReadXML::Text() const {
  std::u16string s;
  TextTo(s);
  return s;
}

namespace {

// Bytes as UTF-16 units: decoded as UTF-8, or widened byte by byte when not
// decoding. AOut keeps its buffer.
void DecodeText(std::string_view ABytes, bool AUtf8, std::u16string& AOut) {
  AOut.clear();
  if (AUtf8) {
    zeq::AppendUtf16(AOut, ABytes);
    return;
  }
  AOut.resize(ABytes.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(ABytes.data());
  for (size_t k = 0; k < ABytes.size(); ++k) AOut[k] = char16_t(p[k]);
}

}  // namespace

void TQmtReadXML::TextTo(std::u16string& AOut) const {
  AOut.clear();
  if (!FHasText) return;
  if (FText.size() == 1 && (!FDecodeEnteties || FText[0].Raw || !std::memchr(FText[0].Bytes.data(), '&', FText[0].Bytes.size()))) {
    // If no conversion is needed, decode the window's bytes directly.
    DecodeText(FText[0].Bytes, FDecodeUTF8, AOut);
    return;
  }
  // A long text's bytes count while they stand beside what they decode to,
  // charged before they are taken (references never decode longer).
  const size_t total = TextSize();
  const size_t held = total >= FChunkSize ? total : 0;
  if (held) zeq::ChargeLoad(held);
  struct TGiveBack {
    size_t Bytes;
    ~TGiveBack() { zeq::CreditLoad(Bytes); }
  } back{held};
  std::string bytes;
  bytes.reserve(total);
  for (const TSegment& s : FText) {
    if (FDecodeUTF8 && FDecodeEnteties && !s.Raw)
      zeq::AppendDecodedReferences(s.Bytes, bytes);
    else
      bytes.append(s.Bytes);
  }
  DecodeText(bytes, FDecodeUTF8, AOut);
}

size_t TQmtReadXML::TextSize() const {
  size_t n = 0;
  if (FHasText)
    for (const TSegment& s : FText) n += s.Bytes.size();
  return n;
}

std::u16string TQmtReadXML::FindAttribute(std::u16string_view Attr) const {
  for (size_t i = 0; i < FAttrCount; ++i) {
    std::string_view name = FAttributes[i].Name;
    if (name.size() != Attr.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) same = uint8_t(name[k]) == Attr[k];
    if (same) return zeq::FromUtf8(FAttributes[i].Value);
  }
  return {};
}

uint32_t TQmtReadXML::NameHashA(std::u16string_view NS) const {
  uint32_t h = 0;
  for (char16_t c : NS) h += c;
  return h + zeq::HashA(FTag);
}

const char* TQmtReadXML::QNameP() {
  FNameBuf.assign(QNameView());
  return FNameBuf.c_str();
}

const char* TQmtReadXML::QNameT() {
  FNameBuf.clear();
  if (!FTag.empty()) FNameBuf += FTag[0];
  return FNameBuf.c_str();
}
