#include "text/txtconvert.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "text/ansicodec.h"
#include "text/txtencoding.h"

namespace txt {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr size_t kReadBlock = size_t(1) << 22;
// A line longer than this is cut at a byte that cannot lie inside a character.
constexpr size_t kLongLine = size_t(1) << 24;

std::string Reason(int err) { return std::strerror(err); }

class TInputFile {
 public:
  explicit TInputFile(const std::string& path) : FPath(path) {
    FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0) Fail("open", errno);
  }
  ~TInputFile() {
    if (FFd >= 0) ::close(FFd);
  }
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  // Appends up to one block; false at the end of the file.
  bool ReadBlock(std::string& buf) {
    const size_t old = buf.size();
    buf.resize(old + kReadBlock);
    for (;;) {
      const ssize_t got = ::read(FFd, buf.data() + old, kReadBlock);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        buf.resize(old);
        Fail("read", errno);
      }
      buf.resize(old + size_t(got));
      return got > 0;
    }
  }

 private:
  [[noreturn]] void Fail(const char* verb, int err) {
    throw TxtError(std::string("Cannot ") + verb + " file \"" + FPath + "\". " + Reason(err));
  }

  std::string FPath;
  int FFd = -1;
};

// Where the text read so far may be cut so that no line end and no character is
// split: after the last LF, or after the last CR whose next byte is known; 0 when
// the buffer must grow first. from is where the search starts (bytes before it hold
// no line end).
size_t CutPoint(const std::string& buf, size_t from, TTextEncoding enc) {
  for (size_t i = buf.size(); i > from; --i) {
    const char c = buf[i - 1];
    if (c == '\n' || (c == '\r' && i < buf.size())) return i;
  }
  if (buf.size() < kLongLine) return 0;
  // UTF-8: before a byte that starts a character. ANSI code pages: after a byte below
  // 0x30, which never lies inside a double-byte (or GB18030 four-byte) character.
  for (size_t i = buf.size() - 1; i > 0 && buf.size() - i < 64; --i) {
    const auto b = static_cast<unsigned char>(buf[i]);
    if (enc == TTextEncoding::Utf8 && (b & 0xC0) != 0x80) return i;
    const auto prev = static_cast<unsigned char>(buf[i - 1]);
    if (enc == TTextEncoding::Ansi && prev < 0x30 && prev != '\r') return i;
  }
  return 0;
}

// Appends bytes with every CR, LF and CR LF written as CR LF. A CR at the end stands
// alone (the cut points never split CR LF).
void AppendCrLf(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 16 + 2);
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    out.append(bytes.substr(start, i - start));
    out += "\r\n";
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  out.append(bytes.substr(start));
}

}  // namespace

TFileReplacer::TFileReplacer(std::string target) : FTarget(std::move(target)) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOfPath(FTarget);
  for (int attempt = 0; FFd < 0; ++attempt) {
    FTempPath = folder + ".txttool-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++) + ".tmp";
    FFd = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FFd < 0 && (errno != EEXIST || attempt == 100)) {
      const int err = errno;
      FTempPath.clear();
      Fail("create", err);
    }
  }
}

TFileReplacer::~TFileReplacer() { Discard(); }

void TFileReplacer::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
  FTempPath.clear();
}

void TFileReplacer::Fail(const char* verb, int err) {
  Discard();
  throw TxtError(std::string("Cannot ") + verb + " file \"" + FTarget + "\". " + Reason(err));
}

void TFileReplacer::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(FFd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Fail("write", put < 0 ? errno : EIO);
    bytes.remove_prefix(size_t(put));
  }
}

void TFileReplacer::Commit(bool syncData) {
  if (syncData && ::fdatasync(FFd) != 0) Fail("write", errno);
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) Fail("write", errno);
  if (::rename(FTempPath.c_str(), FTarget.c_str()) != 0) Fail("replace", errno);
  FTempPath.clear();
}

void ConvertTxtEncoding(const std::string& source, const std::string& dest,
                        TTextEncoding from, TTextEncoding to) {
  TInputFile in(source);
  TFileReplacer out(dest);
  if (to == TTextEncoding::Utf8) out.Write(kUtf8Bom);

  std::string buf, lines, encoded;
  std::u16string wide;
  bool atStart = true, more = true;
  char lastByte = '\n';  // an empty text gets no line end
  size_t searched = 0;
  while (more || !buf.empty()) {
    if (more) more = in.ReadBlock(buf);
    if (atStart && (buf.size() >= kUtf8Bom.size() || !more)) {
      if (from == TTextEncoding::Utf8 && std::string_view(buf).starts_with(kUtf8Bom))
        buf.erase(0, kUtf8Bom.size());
      atStart = false;
    }
    if (atStart) continue;
    size_t cut = more ? CutPoint(buf, searched, from) : buf.size();
    if (cut == 0) {
      searched = buf.empty() ? 0 : buf.size() - 1;
      continue;
    }
    lines.clear();
    AppendCrLf(std::string_view(buf).substr(0, cut), lines);
    lastByte = buf[cut - 1];
    buf.erase(0, cut);
    searched = 0;

    if (from == TTextEncoding::Utf8) {
      wide.clear();
      if (!DecodeUtf8Strict(lines, wide))
        throw TxtError("File \"" + source + "\" is not valid UTF-8.");
    } else {
      wide = AnsiToUtf16(lines);
    }
    encoded = to == TTextEncoding::Utf8 ? EncodeUtf8(wide) : Utf16ToAnsi(wide);
    out.Write(encoded);
  }
  // The last line gets its line end (CR LF in every ASCII-based encoding).
  if (lastByte != '\r' && lastByte != '\n') out.Write("\r\n");
  out.Commit();
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string ConvertedFileName(const std::string& folder, const std::string& source,
                              TTextEncoding to) {
  return folder + BaseNameOfPath(source) + (to == TTextEncoding::Ansi ? "_ansi.txt" : "_utf8.txt");
}

}  // namespace txt
