// Attribute list of the tag the XML reader is reporting (unit qmtZEQPXMLUtils).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A byte range of the reader's window.
using TQmtXMLString = std::string_view;

// One attribute. The reader fills the two ranges (valid during its event
// only); the attribute list fills the decoded name and value, which live
// until the list is refilled or cleared.
struct TQmtXmlAttribute {
  TQmtXMLString Attribute;  // name as written, prefix included
  TQmtXMLString Value;      // bytes between the quotes
  std::u16string sAttr;     // name, UTF-8 decoded
  std::u16string sVal;      // value, references and UTF-8 decoded
  int Flag = 0;             // 1 once looked up while snatching
  uint64_t Generation = 0;  // the list's fill this record belongs to
};
using TQmtXmlAttributeArray = std::vector<TQmtXmlAttribute>;

// What the reader records of one attribute: its name and value bytes.
struct TQmtXmlRange {
  std::string_view Name;
  std::string_view Value;
};

namespace zeq {

// Appends ABytes to AOut with character references resolved: the five
// named entities and &#N; / &#xH; become their characters (as UTF-8); any
// other reference, and an "&" that starts none, stays as written.
void AppendDecodedReferences(std::string_view ABytes, std::string& AOut);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(uint32_t ACodePoint, std::string& AOut);

// A name's bytes UTF-8 decoded; AOut keeps its capacity for ASCII names.
void DecodeXmlName(std::string_view ABytes, std::u16string& AOut);

// References resolved, then UTF-8 decoded (malformed sequences give U+FFFD).
void DecodeXmlValue(std::string_view ABytes, std::u16string& AOut, std::string& AScratch);

}  // namespace zeq

// A tag of many attributes is hostile or close to it: the records past the
// first kManyAttributes that the reader hands over count against the load's
// budget while the list holds them (their slots, twice over as the lists
// grow, and their decoded names and values), and go whole, with their
// charge, when the list is cleared. Records appended one by one count so
// only in a list told to (SetCountAppended); a kept list's owner counts
// them itself.
class TQmtXMLAttributeList {
 public:
  TQmtXMLAttributeList() = default;
  ~TQmtXMLAttributeList();
  TQmtXMLAttributeList(const TQmtXMLAttributeList&) = delete;
  TQmtXMLAttributeList& operator=(const TQmtXMLAttributeList&) = delete;

  // The reader's hand-over: the first ACount ranges replace the list. Every
  // attribute starts unused. A record is filled from its range and decoded
  // once, when first asked for; the ranges must stay valid until then or
  // until Detach.
  void Add(const TQmtXmlRange* ARanges, size_t ACount);
  // The same from the ranges of records.
  void Add(const TQmtXmlAttribute* ARecords, size_t ACount);
  // Decodes what is left and forgets the ranges; the reader calls it before
  // the bytes they point into go away.
  void Detach();
  // Appends one decoded attribute.
  void Add(std::u16string_view AName, std::u16string_view AValue);
  // Appends the decoded names and values of the first ACount records (which
  // must be filled), or of the first ACount attributes of a list.
  void Assign(const TQmtXmlAttribute* ARecords, size_t ACount);
  void Assign(const TQmtXMLAttributeList& ASource, int ACount);
  // Forgets the records; the room of long values goes (ReleaseLong).
  void Clear() noexcept;
  // The same, and the ranges not yet decoded: nothing is decoded (the end
  // of a load, however it ends).
  void Drop() noexcept;
  // Frees the room long values were decoded into and gives back its charge
  // to the load's budget (a value of kLongValue bytes or more counts while
  // its record holds it). The values read so far are gone; of a tag of more
  // than kManyAttributes attributes, the attributes.
  void ReleaseLong() noexcept;
  static constexpr size_t kLongValue = size_t(1) << 15;
  static constexpr size_t kManyAttributes = 256;
  void SetCountAppended(bool AValue) { FCountAppended = AValue; }
  int Count() const { return int(FCount); }

  // Index-based access in document order; 0 <= AIndex < Count().
  const std::u16string& GetAttributes(int AIndex) const { return Record(AIndex).sAttr; }
  const std::u16string& GetValues(int AIndex) const { return Record(AIndex).sVal; }
  // The name's bytes as written (less a prefix ClearNamespace dropped) while
  // the reader's event lasts; a null view for a name only held decoded.
  std::string_view RawName(int AIndex) const { return NameBytes(AIndex); }
  uint32_t GetHashA(int AIndex) const;
  uint32_t GetHashB(int AIndex) const;
  uint32_t GetHashC(int AIndex) const;
  uint32_t GetHashD(int AIndex) const;

  // Position in the name-sorted index of the attribute with exactly that
  // name, -1 when there is none. Marks it used while snatching.
  int Find(std::u16string_view AName);
  // True and the trimmed value when present; false and empty otherwise.
  bool Find(std::u16string_view AName, std::u16string& AValue);
  std::u16string AsString(std::u16string_view AName);
  std::u16string AsStringDef(std::u16string_view AName, std::u16string_view ADefault);
  // "true" / "false" in any case; anything else gives the default.
  bool AsBoolDef(std::u16string_view AName, bool ADefault);
  // Decimal, or hexadecimal after "$", 32-bit; "unbounded" gives 2147483647.
  int32_t AsIntegerDef(std::u16string_view AName, int32_t ADefault);
  // Index of the first text equal to the value (case-sensitive), else the default.
  int AsEnumDef(std::u16string_view AName, std::span<const std::u16string_view> ATexts, int ADefault);
  int AsEnumDef(std::u16string_view AName, std::initializer_list<std::u16string_view> ATexts, int ADefault) {
    return AsEnumDef(AName, std::span<const std::u16string_view>(ATexts.begin(), ATexts.size()), ADefault);
  }
  // The last value AsEnumDef did not match while snatching; cleared by reading.
  std::u16string EnumError();

  // Drops the prefix (up to the first ":" after the first character) from
  // every name.
  void ClearNamespace();
  // Adds name=value of every attribute whose prefix begins with APrefix.
  void CollectPrefixed(std::u16string_view APrefix, std::vector<std::u16string>& AList);
  void BeginSnatch() { FSnatching = true; }
  // Ends snatching; AList receives the names of the attributes never looked up.
  void EndSnatch(std::vector<std::u16string>& AList);
  // name="value", unescaped.
  std::u16string AsXmlText2(int AIndex) const;
  std::u16string AsXmlText() const;

  // Records; only the first Count() are valid, and one is current once an
  // accessor above has read it (or after Detach).
  TQmtXmlAttributeArray FAttributes;

 private:
  const TQmtXmlAttribute& Record(int AIndex) const {
    const TQmtXmlAttribute& r = FAttributes[size_t(AIndex)];
    if (r.Generation != FGeneration) Fill(const_cast<TQmtXmlAttribute&>(r), size_t(AIndex));
    return r;
  }
  TQmtXmlAttribute& Record(int AIndex) { return const_cast<TQmtXmlAttribute&>(std::as_const(*this).Record(AIndex)); }
  // The name bytes a hash covers: the range while the record is not filled.
  std::string_view NameBytes(int AIndex) const;
  void Fill(TQmtXmlAttribute& ARecord, size_t AIndex) const;
  void DecodeAll();
  TQmtXmlAttribute* Lookup(std::u16string_view AName, int* APosition);
  TQmtXmlAttribute& Append();

  std::vector<TQmtXmlRange> FRanges;  // the hand-over not yet filled into records
  uint64_t FGeneration = 1;           // records of another generation are stale
  std::vector<uint32_t> FSortList;    // record indexes sorted by name
  bool FSorted = false;
  size_t FCount = 0;
  bool FSnatching = false;
  std::u16string FBadEnumValue;
  mutable std::string FScratch;
  mutable size_t FLongHeld = 0;  // bytes charged for long values' room
  mutable size_t FManyHeld = 0;  // bytes charged for the records past kManyAttributes
  bool FCountAppended = false;
  void ChargeMany(size_t ABytes) const;
};
