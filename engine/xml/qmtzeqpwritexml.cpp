#include "xml/qmtzeqpwritexml.h"

#include "base/zeqcore.h"
#include "xml/qmtzeqpxmlutils.h"

namespace {

constexpr size_t kFlushSize = 64 * 1024;
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

}  // namespace

void AppendXmlEscaped(std::string& AOut, std::u16string_view AText, bool AAttribute) {
  AOut.reserve(AOut.size() + AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    char32_t c = AText[i];
    switch (c) {
      case '&': AOut += "&amp;"; continue;
      case '<': AOut += "&lt;"; continue;
      case '>': AOut += "&gt;"; continue;
      case '\r': AOut += "&#13;"; continue;
      case '"':
        AOut += AAttribute ? "&quot;" : "\"";
        continue;
      case '\t':
        AOut += AAttribute ? "&#9;" : "\t";
        continue;
      case '\n':
        AOut += AAttribute ? "&#10;" : "\n";
        continue;
      default: break;
    }
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || zeq::IsLowSurrogate(char16_t(c))) {
      c = zeq::ReplacementChar;
    } else if (zeq::IsHighSurrogate(char16_t(c))) {
      if (i + 1 < AText.size() && zeq::IsLowSurrogate(AText[i + 1])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(AText[i + 1]) - 0xDC00);
        ++i;
      } else {
        c = zeq::ReplacementChar;
      }
    }
    zeq::AppendUtf8(uint32_t(c), AOut);
  }
}

TQmtWriteXML::~TQmtWriteXML() {
  if (FFile) std::fclose(FFile);
}

void TQmtWriteXML::SetNamespace(std::u16string_view APrefix) { FNamespace = APrefix; }

void TQmtWriteXML::SetAttributes(std::u16string_view AText) { FRootAttributes = AText; }

void TQmtWriteXML::Reset() {
  if (FFile) std::fclose(FFile);
  FFile = nullptr;
  FStream = nullptr;
  FFileFailed = false;
  FBuffer.clear();
  FAttributes.clear();
  FOpen.clear();
  FRootWritten = false;
  FFlushed = 0;
}

void TQmtWriteXML::Start() {
  FBuffer.reserve(kFlushSize + 4096);
  FBuffer += kDeclaration;
}

void TQmtWriteXML::SaveToStream(TZEQMemoryStream& AStream) {
  Reset();
  FStream = &AStream;
  Start();
}

void TQmtWriteXML::SaveToFile(const std::filesystem::path& AFilename) {
  Reset();
  FFileName = AFilename;
  FFile = std::fopen(AFilename.c_str(), "wb");
  if (!FFile) throw zeq::Exception("Can not write file " + AFilename.string());
  Start();
}

void TQmtWriteXML::Flush() {
  if (FBuffer.empty()) return;
  if (FStream) {
    FStream->Write(FBuffer);
  } else if (FFile && !FFileFailed) {
    FFileFailed = std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile) != FBuffer.size();
  }
  FFlushed += FBuffer.size();
  FBuffer.clear();
}

void TQmtWriteXML::Finish() {
  if (!FOpen.empty()) {
    const size_t open = FOpen.size();
    Reset();
    throw zeq::Exception("XML writer: " + std::to_string(open) + " elements not ended");
  }
  Flush();
  if (FFile) {
    bool failed = FFileFailed || std::fflush(FFile) != 0;
    failed = std::fclose(FFile) != 0 || failed;
    FFile = nullptr;
    if (failed) {
      const std::filesystem::path name = FFileName;
      Reset();
      throw zeq::Exception("Can not write file " + name.string());
    }
  }
  FStream = nullptr;
}

void TQmtWriteXML::AddAttribute(std::u16string_view AName, std::u16string_view AValue) {
  if (AName.empty()) return;
  FAttributes += ' ';
  zeq::AppendUtf8(FAttributes, AName);
  FAttributes += "=\"";
  AppendXmlEscaped(FAttributes, AValue, true);
  FAttributes += '"';
}

void TQmtWriteXML::AppendName(std::u16string_view AName) {
  if (!FNamespace.empty() && AName.find(u':') == std::u16string_view::npos) {
    zeq::AppendUtf8(FBuffer, FNamespace);
    FBuffer += ':';
  }
  zeq::AppendUtf8(FBuffer, AName);
}

void TQmtWriteXML::OpenTag(std::u16string_view AName) {
  FBuffer += '<';
  const size_t at = FBuffer.size();
  AppendName(AName);
  if (FOpen.capacity() == 0) FOpen.reserve(64);
  FOpen.emplace_back(FBuffer, at, FBuffer.size() - at);
  if (!FRootWritten) {
    FRootWritten = true;
    if (!FRootAttributes.empty()) {
      FBuffer += ' ';
      zeq::AppendUtf8(FBuffer, FRootAttributes);
    }
  }
  FBuffer += FAttributes;
  FAttributes.clear();
}

void TQmtWriteXML::BeginTag(std::u16string_view AName) {
  OpenTag(AName);
  FBuffer += '>';
  if (FBuffer.size() >= kFlushSize) Flush();
}

void TQmtWriteXML::SimpleTag(std::u16string_view AName) {
  OpenTag(AName);
  FOpen.pop_back();
  FBuffer += "/>";
  if (FBuffer.size() >= kFlushSize) Flush();
}

void TQmtWriteXML::EndTag() {
  if (FOpen.empty()) throw zeq::Exception("XML writer: end tag without start tag");
  FBuffer += "</";
  FBuffer += FOpen.back();
  FBuffer += '>';
  FOpen.pop_back();
  if (FBuffer.size() >= kFlushSize) Flush();
}

void TQmtWriteXML::AddText(std::u16string_view AText) {
  AppendXmlEscaped(FBuffer, AText, false);
  if (FBuffer.size() >= kFlushSize) Flush();
}
