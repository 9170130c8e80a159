// XML writer of the element classes' write side (unit qmtZEQPWriteXML).
//
// The writer streams: tags go into a fixed buffer that is handed to the
// target (a memory stream or a file replaced whole) whenever it fills, so a document is never
// held whole as text. The layout is fixed: the declaration
// <?xml version="1.0" encoding="UTF-8" standalone="yes"?> and CR LF, then the
// elements with no indentation and no blanks between them; the root element
// (the first tag written) carries the attribute text given to SetAttributes.
//
// Use: SaveToStream or SaveToFile names the target and writes the
// declaration; AddAttribute (AddIntAttribute, AddHexAttribute for numbers)
// collects the attributes of the next tag; BeginTag / EndTag and SimpleTag (an
// empty element) write the elements, AddText the character data of the open
// element; Finish closes the document (every open element must have been
// ended) and hands the last bytes over.
//
// Names come as UTF-16 or, from the generated classes, as UTF-8 literals
// (std::string_view): both write the same bytes, the second without a
// conversion. A name without ":" gets the prefix of SetNamespace ("w" gives
// "w:p"); a qualified name ("v:shape", "xml:space") is written as given.
// Names are the code's own and are not checked. The names of the open
// elements wait in one store (FOpenNames, their ends in FOpenEnds) for their
// end tags. Texts and attribute values are escaped in one place
// (EscapeUnits): "&" "<" ">" always, '"' and tab, LF, CR in attribute values
// (so attribute normalisation keeps them), CR in text; code points XML 1.0
// does not allow (controls other than tab, LF, CR; U+FFFE, U+FFFF; unpaired
// surrogates) become U+FFFD, so a saved part is always well-formed.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/zeqreplacingfile.h"
#include "base/zeqstream.h"

// Appends AText as UTF-8 to AOut, escaped for an attribute value (AAttribute)
// or for character data.
void AppendXmlEscaped(std::string& AOut, std::u16string_view AText, bool AAttribute);

class TQmtWriteXML {
 public:
  TQmtWriteXML();
  ~TQmtWriteXML();
  TQmtWriteXML(const TQmtWriteXML&) = delete;
  TQmtWriteXML& operator=(const TQmtWriteXML&) = delete;

  // The prefix put before element names without one; empty for none.
  void SetNamespace(std::u16string_view APrefix);
  const std::u16string& Namespace() const { return FNamespace; }
  // The root element's attributes as text (name="value" pairs separated by
  // blanks, already escaped), written into the first start tag.
  void SetAttributes(std::u16string_view AText);

  // Starts a document written into AStream at its position / into the file;
  // a document still open is abandoned. The file replaces its target only
  // when Finish has written it whole (TZEQReplacingFile): a save that fails
  // or is abandoned leaves the target as it was and nothing beside it.
  void SaveToStream(TZEQMemoryStream& AStream);
  void SaveToFile(const std::filesystem::path& AFilename);
  // Ends the document: raises "XML writer: N elements not ended" when tags
  // are still open. A failing file raises "Can not write file <name>" here
  // or at the write that fails.
  void Finish();
  // Drops the document begun: a file being written is removed.
  void Abandon() { Reset(); }

  // An attribute of the next BeginTag or SimpleTag; an empty name is skipped.
  void AddAttribute(std::u16string_view AName, std::u16string_view AValue);
  void AddAttribute(std::string_view AName, std::u16string_view AValue);
  // The same with the value in decimal / in upper-case hexadecimal of its
  // 32-bit pattern with at least ADigits digits (IntToXmlStr, IntToXmlHex).
  void AddIntAttribute(std::string_view AName, int64_t AValue);
  void AddHexAttribute(std::string_view AName, int32_t AValue, int ADigits = 6);
  // Adds to ANames the name of each attribute waiting for the next tag.
  void PendingAttributeNames(std::unordered_set<std::string>& ANames) const;
  void BeginTag(std::u16string_view AName);
  void BeginTag(std::string_view AName);
  // Ends the element the last open BeginTag started; raises "XML writer: end
  // tag without start tag" when none is open.
  void EndTag();
  void SimpleTag(std::u16string_view AName);
  void SimpleTag(std::string_view AName);
  // Character data of the open element.
  void AddText(std::u16string_view AText);

  // Elements begun and not yet ended.
  size_t Depth() const { return FOpenEnds.size(); }
  // Bytes handed to the target and waiting in the buffer.
  uint64_t BytesWritten() const { return FFlushed + FLength; }

 private:
  void Start();
  // FBuffer with room for ABytes (at most kBufferSize) after FLength.
  char* Room(size_t ABytes) {
    if (FLength + ABytes > kBufferSize) Flush();
    return FBuffer.get() + FLength;
  }
  void Put(char AChar) { *Room(1) = AChar, ++FLength; }
  void Put(std::string_view ABytes) {
    if (FLength + ABytes.size() <= kBufferSize) {
      std::memcpy(FBuffer.get() + FLength, ABytes.data(), ABytes.size());
      FLength += ABytes.size();
    } else {
      PutPieces(ABytes);
    }
  }
  void PutPieces(std::string_view ABytes);
  void PutEscaped(std::u16string_view AText, bool AAttribute);
  void PutAttributeName(std::string_view AName);
  // Writes "<", the qualified name and the pending attributes; the name is
  // kept in FOpenNames for the end tag when AKeep.
  void OpenTag(std::string_view AName, bool AKeep);
  void FlushIfFull() {
    if (FLength >= kFlushSize) Flush();
  }
  void Flush();
  void Reset();
  // Drops the file and raises "Can not write file <name>".
  [[noreturn]] void FileFailed();
  // AName as UTF-8, in FScratch.
  std::string_view Narrow(std::u16string_view AName);

  static constexpr size_t kBufferSize = 512 * 1024;
  static constexpr size_t kFlushSize = 256 * 1024;

  std::u16string FNamespace;
  std::string FNamespace8;            // FNamespace as UTF-8
  std::string FRootAttributes;        // as UTF-8
  std::unique_ptr<char[]> FBuffer;    // kBufferSize bytes, FLength of them used
  size_t FLength = 0;
  std::string FAttributes;            // pending attributes, written out
  std::string FOpenNames;             // qualified names of the open elements, one after the other
  std::vector<uint32_t> FOpenEnds;    // where each of them ends in FOpenNames
  std::string FScratch;
  bool FRootWritten = false;
  TZEQMemoryStream* FStream = nullptr;  // the caller's, for the document's length
  std::unique_ptr<TZEQReplacingFile> FFile;
  std::filesystem::path FFileName;
  uint64_t FFlushed = 0;
};
