// Elements kept as the document writes them: subtrees the classes do not
// model (a chart's c:chart, a Word shape's cNvSpPr, spPr and bodyPr, the
// content of an extension, the mc:Choice the dispatcher skips), recorded
// from the reader's events and written back whole, in their order.
//
// A record holds, per element, its name as written (prefix included), its
// attributes as written (namespace declarations and prefixes included) and
// the text that follows its start tag; a text of blanks alone is kept only
// under xml:space="preserve" (indentation is no content), and text after an
// end tag is not kept (the reader gives none). A prefix the element uses
// that an element outside the record declared, other than the part's root
// and the prefixes the part's root always declares (RootAttributesText), is
// declared again on the element that uses it, so the written copy stands on
// its own.
//
// An element whose name, or an attribute whose name, would not read back as
// the same name (a lenient read of broken markup: a quote, blank or '=' in
// it, an empty name) is not kept: the element with its subtree, the attribute
// alone. So a second save gives the first one's bytes.
//
// The record is one flat text (per element: a start mark, the name, the
// attributes, the text; an end mark), written back by one loop without
// recursion; its room counts against the load's budget as it grows and is
// given back with the record, as are the prefixes it declared again. A start
// tag's scratch (its name and text decoded, the lookups of its prefixes)
// counts while the tag is recorded and is freed after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class TQmtReadXML;
class TQmtWriteXML;

namespace qmtZEQDrawingCommon {

// Where a prefix in scope was declared, for the record's declarations.
class TKeptScope {
 public:
  virtual ~TKeptScope() = default;
  // The namespace URI of APrefix when an element below the part's root
  // declared it, or the root did with a namespace its save does not keep
  // (a standard prefix bound elsewhere); null otherwise.
  virtual const std::u16string* InheritedUri(std::string_view APrefix, size_t& ADepth) const = 0;
  // Elements open, the current one included.
  virtual size_t OpenDepth() const = 0;
};

class TKeptXml {
 public:
  TKeptXml() = default;
  ~TKeptXml();
  TKeptXml(const TKeptXml&) = delete;
  TKeptXml& operator=(const TKeptXml&) = delete;

  // Records the reader's current start tag, its attributes and its text;
  // a reader that is a TKeptScope tells the declarations made outside.
  void Start(const TQmtReadXML& AReader);
  // Records the end of the element last started.
  void End();
  bool Empty() const { return FData.empty(); }
  // Elements started and not yet ended.
  uint32_t Open() const { return FOpen; }
  void Clear();
  // Writes the record; elements it leaves open are ended.
  void Write(TQmtWriteXML& AWriter) const;
  // The name of the first element recorded, as written.
  std::u16string_view FirstName() const;
  // The record as XML text, for the canonical dump.
  std::u16string AsText() const;
  // Whether a name written as it stands reads back as itself: not empty, no
  // markup or blank in it, at most one colon and not at either end.
  static bool NameReadsBack(std::u16string_view AName);

 private:
  void Put(std::u16string_view AText);
  void PutString(std::u16string_view AText);
  void PutDeclaration(std::u16string_view APrefix);
  void Release() noexcept;
  // FDeclared's room for AItems, as charged.
  static size_t DeclaredRoom(size_t AItems);

  std::u16string FData;
  size_t FCharged = 0;
  uint32_t FOpen = 0;
  uint32_t FSkipped = 0;  // elements open below one that is not kept
  // Depth, in the reader, of the record's first element; and the prefixes the
  // record declared again, each with the level (FOpen) of the element that
  // did, innermost last, and the same looked up by prefix.
  size_t FBaseDepth = 0;
  std::vector<std::pair<std::u16string, uint32_t>> FDeclared;
  std::unordered_set<std::u16string> FDeclaredNames;
};

}  // namespace qmtZEQDrawingCommon
