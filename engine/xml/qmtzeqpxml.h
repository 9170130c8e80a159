// Event-driven XML reader over a byte stream (unit qmtZEQPXML).
//
// The reader pulls the stream in chunks into one window and walks it; a
// construct is reported only once it lies whole in the window, so the events
// do not depend on how the stream delivers its bytes. Names, text and
// attribute values are views into the window and are valid only inside the
// event that reports them. Within a load's budget (zeq::TLoadBudget) the
// window's room counts against it while the load runs, and the room a long
// construct took goes back once the construct is walked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqloadbudget.h"
#include "base/zeqstream.h"
#include "xml/qmtzeqpxmlutils.h"

namespace zeq {

// Name hashes of the dispatch tables. Each hashes a byte sequence (the
// prefix, ":" when there is a prefix, and the local name); characters are
// taken by their low byte. All arithmetic wraps at 32 bits.
template <class C>
constexpr uint32_t HashA(std::basic_string_view<C> s) {
  uint32_t h = 0;
  for (C c : s) h += uint8_t(c);
  return h;
}

template <class C>
constexpr uint32_t HashB(std::basic_string_view<C> s) {
  uint32_t h = 0, a = 63689;
  for (C c : s) {
    h = h * a + uint8_t(c);
    a *= 378551u;
  }
  return h;
}

template <class C>
constexpr uint32_t HashC(std::basic_string_view<C> s) {
  uint32_t h = 1315423911u;
  for (C c : s) h ^= (h << 5) + uint8_t(c) + (h >> 2);
  return h;
}

// Odd positions use not(((h << 11) + c) xor (h >> 5)), not the more common
// not((h << 11) + (c xor (h >> 5))).
template <class C>
constexpr uint32_t HashD(std::basic_string_view<C> s) {
  uint32_t h = 0xAAAAAAAAu;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = uint8_t(s[i]);
    if ((i & 1) == 0)
      h ^= (h << 7) ^ (c * (h >> 3));
    else
      h ^= ~(((h << 11) + c) ^ (h >> 5));
  }
  return h;
}

constexpr uint32_t HashA(std::string_view s) { return HashA<char>(s); }
constexpr uint32_t HashB(std::string_view s) { return HashB<char>(s); }
constexpr uint32_t HashC(std::string_view s) { return HashC<char>(s); }
constexpr uint32_t HashD(std::string_view s) { return HashD<char>(s); }
constexpr uint32_t HashA(std::u16string_view s) { return HashA<char16_t>(s); }
constexpr uint32_t HashB(std::u16string_view s) { return HashB<char16_t>(s); }
constexpr uint32_t HashC(std::u16string_view s) { return HashC<char16_t>(s); }
constexpr uint32_t HashD(std::u16string_view s) { return HashD<char16_t>(s); }

}  // namespace zeq

enum TZqBOM { zqbomNone, zqbomUTF8, zqbomUTF16BE, zqbomUTF16LE, zqbomUTF32BE, zqbomUTF32LE };

class TQmtReadXML {
 public:
  TQmtReadXML();
  virtual ~TQmtReadXML();
  TQmtReadXML(const TQmtReadXML&) = delete;
  TQmtReadXML& operator=(const TQmtReadXML&) = delete;

  // Clears the abort flag; subclasses extend it.
  virtual void Clear();
  // Walks the stream from its position to its end; returns the bytes read.
  virtual uint64_t LoadFromStream(TZEQStream& AStream);
  // Lenient reading: the XML reader is already lenient, so the same walk.
  virtual uint64_t LoadFromStreamHtml(TZEQStream& AStream);
  uint64_t LoadFromFile(const std::filesystem::path& AFilename);

  // Events. Declaration checks the declared encoding; the others are empty.
  virtual void Declaration();
  virtual void BeginTag() {}
  virtual void EndTag() {}
  virtual void Comment() {}

  // Ends the load after the current event; the reader reads nothing more
  // until Clear.
  void Abort() { FAborted = true; }
  bool Aborted() const { return FAborted; }
  // Forgets the current tag's prefix; HasNamespace keeps its value.
  void ClearNamespace() { FNamespace = std::string_view(); }

  // Current tag. Views are valid during the event only.
  std::string_view TagView() const { return FTag; }
  std::string_view NamespaceView() const { return FNamespace; }
  // Prefix, ":" and local name, or the local name alone without prefix.
  std::string_view QNameView() const;
  // The same decoded from UTF-8.
  std::u16string Tag() const;
  std::u16string Namespace() const;
  std::u16string QName() const;
  // The whole name as the document writes it, prefix included even after
  // ClearNamespace.
  std::string_view NameAsWritten() const { return FName; }
  bool HasNamespace() const { return FHasNamespace; }
  // The namespace a subclass resolved for the current tag through the
  // declarations in scope, as its own code; -1 when it resolves none.
  virtual int TagNamespaceCode() const { return -1; }
  // The local name has exactly the characters of S (compared by low byte).
  bool CmpTag(std::u16string_view S) const;
  // The text that follows the current start tag up to the next tag; comments
  // and processing instructions inside it are left out and CDATA sections
  // are taken as written. A self-closing tag has none.
  bool HasText() const { return FHasText; }
  std::u16string Text() const;
  // The same into AOut, which keeps its capacity.
  void TextTo(std::u16string& AOut) const;
  // The bytes of that text as written: no fewer than its UTF-16 units.
  size_t TextSize() const;
  // Value (UTF-8 decoded, references left as written) of the first attribute
  // of the current construct named Attr; declarations included. Empty when
  // there is none.
  std::u16string FindAttribute(std::u16string_view Attr) const;
  // Comment text during Comment.
  std::string_view CommentView() const { return FComment; }

  uint32_t QNameHashA() const { return zeq::HashA(QNameView()); }
  uint32_t QNameHashB() const { return zeq::HashB(QNameView()); }
  uint32_t QNameHashC() const { return zeq::HashC(QNameView()); }
  uint32_t QNameHashD() const { return zeq::HashD(QNameView()); }
  // Sum of the characters of NS and the bytes of the local name.
  uint32_t NameHashA(std::u16string_view NS) const;
  // Zero-terminated copies of the qualified name, and of the local name's
  // first byte; valid until the next call.
  const char* QNameP();
  const char* QNameT();
  bool QNameIsC() const { return !FTag.empty() && FTag[0] == 'c'; }
  bool QNameIsV() const { return !FTag.empty() && FTag[0] == 'v'; }

  // Line feeds before the current construct.
  int64_t Row() const;
  int Col() const { return 0; }

  TQmtXMLAttributeList& Attributes() { return FAttrList; }
  const TQmtXMLAttributeList& Attributes() const { return FAttrList; }

  bool PreserveSpaces() const { return FPreserveSpaces; }
  void SetPreserveSpaces(bool AValue) { FPreserveSpaces = AValue; }
  bool IncludeNamespace() const { return FIncludeNamespace; }
  void SetIncludeNamespace(bool AValue) { FIncludeNamespace = AValue; }
  bool HtmlRawMode() const { return FHtmlRawMode; }
  void SetHtmlRawMode(bool AValue) { FHtmlRawMode = AValue; }
  bool DecodeEntities() const { return FDecodeEnteties; }
  void SetDecodeEntities(bool AValue) { FDecodeEnteties = AValue; }
  bool DecodeUTF8() const { return FDecodeUTF8; }
  void SetDecodeUTF8(bool AValue) { FDecodeUTF8 = AValue; }
  TZqBOM BOM() const { return FBOM; }

  // Bytes asked of the stream per read (at least 1).
  void SetChunkSize(size_t AValue) { FChunkSize = AValue ? AValue : 1; }
  // Caps on the bytes of one part and on element nesting; the defaults come
  // from zeq::Limits. Going over either raises the engine's exception.
  void SetMaxSize(uint64_t AValue) { FMaxSize = AValue; }
  void SetMaxDepth(uint32_t AValue) { FMaxDepth = AValue; }

 private:
  enum class TStep { Done, NeedMore, End };
  struct TTag;
  struct TSegment {
    std::string_view Bytes;
    bool Raw;  // CDATA content: no references decoded
  };

  TStep ParseNext();
  TStep ParseMarkup(size_t p);
  TStep ScanTag(size_t p, TTag& tag);
  TStep ScanText(size_t from, size_t& next);
  void Report(const TTag& tag);
  void SetName(std::string_view AName, size_t AColon);
  void CountRows(size_t AUpTo) const;
  void Fill();
  // Charges the budget with the window's room as it grows, gives back what
  // it no longer takes.
  void ChargeWindow();
  void DetectEncoding();
  void AppendUtf16(const char* ABytes, size_t ACount, bool AFinal);

  TZEQStream* FStream = nullptr;  // not owned; set while a load runs
  bool FAborted = false;
  TZqBOM FBOM = zqbomNone;
  std::string_view FNamespace;
  bool FHasNamespace = false;
  std::string_view FTag;
  std::string_view FName;  // whole name of the current tag as written
  std::vector<TQmtXmlRange> FAttributes;  // attributes of the current construct
  size_t FAttrCount = 0;
  std::vector<TSegment> FText;
  bool FHasText = false;
  std::string_view FComment;
  mutable int64_t FRow = 0;  // line feeds before FRowPos, counted when asked
  std::string FNameBuf;  // QNameP / QNameT
  bool FPreserveSpaces = false;
  bool FIncludeNamespace = false;
  bool FHtmlRawMode = false;
  bool FDecodeEnteties = true;
  bool FDecodeUTF8 = true;
  TQmtXMLAttributeList FAttrList;

  // Window over the stream: FWin[FPos..] is not yet walked. FWin views FBuf,
  // or the bytes of a memory stream walked in place.
  std::string FBuf;
  std::string_view FWin;
  size_t FPos = 0;
  size_t FConstruct = 0;       // start of the construct being reported
  mutable size_t FRowPos = 0;  // line feeds counted up to here
  bool FEof = false;
  uint64_t FTotal = 0;   // bytes delivered by the stream
  uint64_t FClaimed = 0; // bytes the stream said it held from the start position
  uint32_t FDepth = 0;
  bool FEncodingKnown = false;
  int FUtf16 = 0;        // 0: bytes as read; 1: UTF-16LE, 2: UTF-16BE transcoded
  std::string FCarry;    // UTF-16 bytes not yet transcoded
  std::string FRaw;      // scratch of the transcoding reads
  size_t FChunkSize = 1 << 16;
  zeq::TLoadBudget* FBudget = nullptr;  // of the load running, null outside one
  size_t FCharged = 0;                  // the window's room charged to FBudget
  uint64_t FMaxSize;
  uint32_t FMaxDepth;
};
