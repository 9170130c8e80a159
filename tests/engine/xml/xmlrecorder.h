// Test helpers: a reader that writes its events as a log, and streams that
// deliver their bytes in small pieces or fail.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <string>
#include <utility>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "xml/qmtzeqpxml.h"

namespace xmltest {

// Delivers at most FStep bytes per read; with FFailAt > 0 the read of that
// number raises.
class TPieceStream : public TZEQStream {
 public:
  TPieceStream(std::string ABytes, size_t AStep, int AFailAt = 0, uint64_t AClaimedSize = 0)
      : FBytes(std::move(ABytes)), FStep(AStep), FFailAt(AFailAt),
        FClaimed(AClaimedSize ? AClaimedSize : FBytes.size()) {}
  size_t Read(void* ABuffer, size_t ACount) override {
    if (FFailAt > 0 && ++FReads == FFailAt) throw zeq::Exception("read failed");
    size_t n = std::min({ACount, FStep, FBytes.size() - std::min<size_t>(FPos, FBytes.size())});
    std::memcpy(ABuffer, FBytes.data() + FPos, n);
    FPos += n;
    return n;
  }
  uint64_t Size() const override { return FClaimed; }
  uint64_t Position() const override { return FPos; }
  void Seek(uint64_t APosition) override { FPos = size_t(APosition); }

 private:
  std::string FBytes;
  size_t FStep;
  int FFailAt;
  int FReads = 0;
  uint64_t FClaimed;
  size_t FPos = 0;
};

// Logs "<qname attr=value ...>'text'" for a start tag, "</qname>" for an end
// tag, "<?name?>" for a declaration and "<!--text-->" for a comment.
class TRecorder : public TQmtReadXML {
 public:
  std::string Log;
  int AbortAfter = -1;  // Abort in the BeginTag of that number (0-based)

  void Declaration() override {
    TQmtReadXML::Declaration();
    Log += "<?" + std::string(TagView()) + "?>";
  }
  void BeginTag() override {
    Log += "<" + std::string(QNameView());
    for (int i = 0; i < Attributes().Count(); ++i)
      Log += " " + zeq::ToUtf8(Attributes().GetAttributes(i)) + "=" + zeq::ToUtf8(Attributes().GetValues(i));
    Log += ">";
    if (HasText()) Log += "'" + zeq::ToUtf8(Text()) + "'";
    if (FBegins++ == AbortAfter) Abort();
  }
  void EndTag() override { Log += "</" + std::string(QNameView()) + ">"; }
  void Comment() override { Log += "<!--" + std::string(CommentView()) + "-->"; }

 private:
  int FBegins = 0;
};

// Event log of reading AXml through a stream that delivers AStep bytes per
// read, the reader asking for AChunk bytes at a time; AStep 0 reads a memory
// stream in place.
inline std::string ReadLog(const std::string& AXml, size_t AStep = 0, size_t AChunk = 1 << 16) {
  TRecorder r;
  r.SetChunkSize(AChunk);
  if (AStep == 0) {
    TZEQMemoryStream s(AXml);
    r.LoadFromStream(s);
  } else {
    TPieceStream s(AXml, AStep);
    r.LoadFromStream(s);
  }
  return r.Log;
}

// A file of that name in the temporary folder holding ABytes.
inline std::filesystem::path WriteTempFile(const char* AName, std::string_view ABytes) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / AName;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(ABytes.data(), 1, ABytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// The message of the exception reading AXml raises; empty when none.
inline std::string ReadError(const std::string& AXml) {
  try {
    ReadLog(AXml);
  } catch (const zeq::Exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace xmltest
