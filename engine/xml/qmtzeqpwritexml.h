// XML writer of the element classes' write side (unit qmtZEQPWriteXML).
//
// The writer streams: tags go into a small buffer that is handed to the
// target (a memory stream or a file) whenever it fills, so a document is never
// held whole as text. The layout is fixed: the declaration
// <?xml version="1.0" encoding="UTF-8" standalone="yes"?> and CR LF, then the
// elements with no indentation and no blanks between them; the root element
// (the first tag written) carries the attribute text given to SetAttributes.
//
// Use: SaveToStream or SaveToFile names the target and writes the
// declaration; AddAttribute collects the attributes of the next tag; BeginTag
// / EndTag and SimpleTag (an empty element) write the elements, AddText the
// character data of the open element; Finish closes the document (every open
// element must have been ended) and hands the last bytes over.
//
// A name without ":" gets the prefix of SetNamespace ("w" gives "w:p"); a
// qualified name ("v:shape", "xml:space") is written as given. Names are the
// code's own and are not checked. Texts and attribute values are escaped in
// one place (AppendXmlEscaped): "&" "<" ">" always, '"' and tab, LF, CR in
// attribute values (so attribute normalisation keeps them), CR in text; code
// points XML 1.0 does not allow (controls other than tab, LF, CR; U+FFFE,
// U+FFFF; unpaired surrogates) become U+FFFD, so a saved part is always
// well-formed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqstream.h"

// Appends AText as UTF-8 to AOut, escaped for an attribute value (AAttribute)
// or for character data.
void AppendXmlEscaped(std::string& AOut, std::u16string_view AText, bool AAttribute);

class TQmtWriteXML {
 public:
  TQmtWriteXML() = default;
  ~TQmtWriteXML();
  TQmtWriteXML(const TQmtWriteXML&) = delete;
  TQmtWriteXML& operator=(const TQmtWriteXML&) = delete;

  // The prefix put before element names without one; empty for none.
  void SetNamespace(std::u16string_view APrefix);
  const std::u16string& Namespace() const { return FNamespace; }
  // The root element's attributes as text (name="value" pairs separated by
  // blanks, already escaped), written into the first start tag.
  void SetAttributes(std::u16string_view AText);

  // Starts a document written into AStream at its position / into the file
  // (created or truncated); a document still open is abandoned.
  void SaveToStream(TZEQMemoryStream& AStream);
  void SaveToFile(const std::filesystem::path& AFilename);
  // Ends the document: raises "XML writer: N elements not ended" when tags
  // are still open, "Can not write file <name>" when the file fails.
  void Finish();

  // An attribute of the next BeginTag or SimpleTag; an empty name is skipped.
  void AddAttribute(std::u16string_view AName, std::u16string_view AValue);
  void BeginTag(std::u16string_view AName);
  // Ends the element the last open BeginTag started; raises "XML writer: end
  // tag without start tag" when none is open.
  void EndTag();
  void SimpleTag(std::u16string_view AName);
  // Character data of the open element.
  void AddText(std::u16string_view AText);

  // Elements begun and not yet ended.
  size_t Depth() const { return FOpen.size(); }
  // Bytes handed to the target and waiting in the buffer.
  uint64_t BytesWritten() const { return FFlushed + FBuffer.size(); }

 private:
  void Start();
  void AppendName(std::u16string_view AName);
  void OpenTag(std::u16string_view AName);
  void Flush();
  void Reset();

  std::u16string FNamespace;
  std::u16string FRootAttributes;
  std::string FBuffer;
  std::string FAttributes;            // pending attributes, written out
  std::vector<std::string> FOpen;     // qualified names of the open elements, UTF-8
  bool FRootWritten = false;
  TZEQMemoryStream* FStream = nullptr;  // the caller's, for the document's length
  std::FILE* FFile = nullptr;
  std::filesystem::path FFileName;
  bool FFileFailed = false;
  uint64_t FFlushed = 0;
};
