#include "import/zeqwordmill.h"

#include <algorithm>
#include <array>
#include <new>

#include "import/zeqdefaultstyles.h"
#include "package/zeqcompoundfile.h"
#include "import/zeqreaddoc.h"
#include "import/zeqreaddocx.h"
#include "base/zeqcore.h"

namespace {

constexpr const char* kUnknownType = "Do not know how to read this file.";

// On the name's own bytes: no conversion, so any bytes are a name.
std::string LowerExtension(const std::filesystem::path& AFileName) {
  std::string ext = AFileName.extension().native();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return ext;
}

bool StartsWithZipSignature(TZEQStream& AStream) {
  std::array<unsigned char, 4> head{};
  const uint64_t at = AStream.Position();
  const size_t n = AStream.Read(head.data(), head.size());
  AStream.Seek(at);
  return n == head.size() && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

// A compound file is no Word package: what it holds says what it is, in
// place of the package's "not a ZIP archive". Other files are left to the
// package reader.
void RefuseCompoundFile(TZEQStream& AStream) {
  std::string head(8, '\0');
  const uint64_t at = AStream.Position();
  head.resize(AStream.Read(head.data(), head.size()));
  AStream.Seek(at);
  if (!TZEQCompoundFile::IsCompoundFile(head)) return;
  bool encrypted = false, word = false;
  try {
    const TZEQCompoundFile storage(AStream);
    encrypted = storage.HasStream(u"EncryptedPackage");
    word = storage.HasStream(u"WordDocument");
  } catch (const zeq::Exception&) {
    // Not readable as a compound file either: the package reader says so.
  }
  AStream.Seek(at);
  if (encrypted) throw zeq::Exception("File is an encrypted Office document, not a Word package");
  if (word) throw zeq::Exception("File is a Word 97-2003 document, not a Word package");
}

// What an error names when memory runs out outside any part of a file of that type.
const char* WholeOf(TZEQFileType AType) {
  switch (AType) {
    case aftDOCX: return TZEQReadDOCX::kWhole;
    case aftDOC: return TZEQReadDOC::kWhole;
    case aftTXT: return "text";
    default: return "file";
  }
}

}  // namespace

TWordmill::TWordmill()
    : FErrors(std::make_unique<TZEQErrorManager>()),
      FEditor(std::make_unique<TZEQLogDocEditor>(aldtMain, nullptr, FErrors.get())) {
  // A new component holds one empty paragraph and the built-in styles.
  FEditor->Paras()->AppendPara();
  ReadDefaultStyles(*FEditor, zeq::kDefaultStylesXml);
}

// The editor goes before the error manager.
TWordmill::~TWordmill() { FEditor.reset(); }

const std::u16string& TWordmill::ComponentVersion() {
  static const std::u16string version = u"2.00.52";
  return version;
}

TZEQFileType TWordmill::FiletypeFromExt(const std::filesystem::path& AFileName) {
  const std::string ext = LowerExtension(AFileName);
  if (ext == ".docx") return aftDOCX;
  if (ext == ".rtf") return aftRTF;
  if (ext == ".html" || ext == ".htm") return aftHTML;
  if (ext == ".pdf") return aftPDF;
  if (ext == ".odt") return aftODT;
  if (ext == ".txt") return aftTXT;
  return aftDOC;
}

void TWordmill::LoadFromFile(const std::filesystem::path& AFileName) {
  if (AFileName.empty()) throw zeq::Exception("Filename is missing");
  TZEQFileType type = aftUnknown;
  try {
    // The name's bytes need not be UTF-8 (a GBK name from an archive):
    // decoded, never converted; made first, so nothing fails after the load.
    std::u16string name = zeq::FromUtf8(AFileName.native());
    type = FiletypeFromExt(AFileName);
    TZEQFileStream stream(AFileName);
    // A Word package under another name is still a Word package.
    if (type == aftDOC && LowerExtension(AFileName) != ".doc" && StartsWithZipSignature(stream)) type = aftDOCX;
    LoadFromStream(stream, type);
    FFileName = std::move(name);
  } catch (const std::bad_alloc&) {
    // Before the load began: the document is as it was.
    RaiseOutOfMemory(WholeOf(type));
  }
}

void TWordmill::LoadFromStream(TZEQStream& AStream, TZEQFileType AType) {
  Clear();
  FFileName.clear();
  // A load that fails leaves nothing of the document behind.
  try {
    switch (AType) {
      case aftDOCX: {
        RefuseCompoundFile(AStream);
        TZEQReadDOCX reader(*FEditor, FLimits);
        reader.Read(AStream);
        break;
      }
      case aftDOC: {
        TZEQReadDOC reader(*FEditor, FLimits);
        reader.LoadFromStream(AStream);
        break;
      }
      case aftTXT:
        ReadAnsiText(AStream);
        break;
      default:
        // No reader for the type: an error, never a silently empty text.
        throw zeq::Exception(kUnknownType);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory outside the readers' own handling (opening the
    // package, making a reader): said as such, never as a broken file.
    ClearDocument();
    RaiseOutOfMemory(WholeOf(AType));
  } catch (...) {
    // The reports stay: they may say what went wrong.
    ClearDocument();
    throw;
  }
}

void TWordmill::ReadAnsiText(TZEQStream& AStream) {
  // From the position until the stream ends, whatever its Size claims.
  std::string bytes;
  if (!zeq::ReadToEnd(AStream, zeq::Limits::MaxPartSize, bytes)) throw zeq::Exception("File is too large");
  FEditor->Clear();
  TZEQUpdateScope update(*FEditor);
  FEditor->SetFileTextAnsi(bytes);
}

void TWordmill::Clear() {
  FErrors->Clear();
  ClearDocument();
}

void TWordmill::ClearDocument() {
  FEditor->Clear();
  // The style sheet keeps its theme fonts through a clear; a document
  // without a theme must not show the last one's.
  FEditor->Styles()->MajorFont.clear();
  FEditor->Styles()->MinorFont.clear();
}
