#include "text/splitoutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "text/trash.h"
#include "text/txtencoding.h"

namespace txt {

const char* const kPieceRecordName = ".txttool-pieces";

namespace {

constexpr std::string_view kRecordHeader = "TxtTool pieces 1\n";

// A 64-bit hash of a byte stream, eight bytes a step; the same for any cut of the stream.
class TStreamHash {
 public:
  void Add(std::string_view s) {
    FLength += s.size();
    size_t i = 0;
    while (FTailLength > 0 && i < s.size()) Push(static_cast<unsigned char>(s[i++]));
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      Mix(w);
    }
    while (i < s.size()) Push(static_cast<unsigned char>(s[i++]));
  }
  uint64_t Value() const {
    uint64_t h = FHash;
    if (FTailLength > 0) h = Step(h, FTail);
    h = Step(h, FLength);
    return h ^ (h >> 31);
  }

 private:
  static uint64_t Step(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
  }
  void Mix(uint64_t w) { FHash = Step(FHash, w); }
  void Push(unsigned char b) {
    FTail |= uint64_t{b} << (8 * FTailLength);
    if (++FTailLength == 8) {
      Mix(FTail);
      FTail = 0;
      FTailLength = 0;
    }
  }

  uint64_t FHash = 0x9E3779B97F4A7C15ull;
  uint64_t FTail = 0;
  unsigned FTailLength = 0;
  uint64_t FLength = 0;
};

struct TRecordEntry {
  int64_t number = 0;
  uint64_t size = 0;
  uint64_t hash = 0;
};

template <class T>
bool ParseField(std::string_view& line, T& value, int base) {
  const size_t end = std::min(line.find(' '), line.size());
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + end, value, base);
  if (ec != std::errc() || ptr != line.data() + end || end == 0) return false;
  line.remove_prefix(end < line.size() ? end + 1 : end);
  return true;
}

// The entries of a record: "number size hash" a line after the header. A line that does
// not parse (a write cut short) names nothing. False when the header is not ours.
bool ParseRecord(std::string_view bytes, std::vector<TRecordEntry>& entries) {
  if (!bytes.starts_with(kRecordHeader)) return false;
  bytes.remove_prefix(kRecordHeader.size());
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) break;
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    TRecordEntry e;
    if (ParseField(line, e.number, 10) && ParseField(line, e.size, 10) && ParseField(line, e.hash, 16) &&
        line.empty())
      entries.push_back(e);
  }
  return true;
}

// True when path is a regular file of that size whose bytes have that hash.
bool IsUnchanged(const std::string& path, uint64_t size, uint64_t hash) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != size)
    return false;
  const TFd fd = OpenRegular(path);
  if (!fd.IsOpen()) return false;
  constexpr size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> buf(new char[kBlock]);
  TStreamHash h;
  for (;;) {
    const ssize_t r = ReadFull(fd.Get(), buf.get(), kBlock);
    if (r < 0) return false;
    h.Add(std::string_view(buf.get(), static_cast<size_t>(r)));
    if (static_cast<size_t>(r) < kBlock) break;
  }
  return h.Value() == hash;
}

// An unchanged piece of ours is deleted, never trashed: its bytes are the program's, and
// on a full disk the space it held is wanted for the new pieces (a trash on the same file
// system would keep it taken).
void RemoveOwnPiece(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw TxtError(FileErrorText(TMsg::kDeleteFile, path, errno));
}

[[noreturn]] void NotARecord(const std::string& source, const std::string& folder) {
  throw TxtError(MsgText(TMsg::kSplitRecordForeign, {source, folder, kPieceRecordName}));
}

}  // namespace

uint64_t PieceHash(std::string_view head, std::string_view bytes) {
  TStreamHash h;
  h.Add(head);
  h.Add(bytes);
  return h.Value();
}

std::string PieceFilePath(const std::string& folder, const std::string& sourcePath, int64_t number) {
  return folder + BaseNameOfPath(sourcePath) + "_" + std::to_string(number) + ".txt";
}

TSplitOutput::TSplitOutput(std::string folder, const std::string& sourcePath, TAskReplaceFile askReplace)
    : FFolder(std::move(folder)), FSource(sourcePath), FAskReplace(std::move(askReplace)) {}

std::string TSplitOutput::RecordPath() const { return FFolder + kPieceRecordName; }

void TSplitOutput::RemoveRecorded() {
  namespace fs = std::filesystem;
  FRecord.Close();
  FChanged.clear();
  const std::string record = RecordPath();
  struct stat st {};
  if (::lstat(record.c_str(), &st) != 0) return;  // nothing was written here
  if (!S_ISREG(st.st_mode)) NotARecord(FSource, FFolder);
  std::vector<TRecordEntry> entries;
  if (!ParseRecord(ReadFileBytes(record), entries)) NotARecord(FSource, FFolder);
  for (const TRecordEntry& e : entries) {
    const std::string piece = PieceFilePath(FFolder, FSource, e.number);
    if (IsUnchanged(piece, e.size, e.hash))
      RemoveOwnPiece(piece);
    else
      FChanged.insert(e.number);
  }
  if (::unlink(record.c_str()) != 0 && errno != ENOENT)
    throw TxtError(MsgText(TMsg::kSplitRecordUndeletable, {FSource, FFolder, ErrnoText(errno)}));
  // The folder goes only when nothing is left in it; an empty base name means it is the
  // source's own folder, which stays.
  std::error_code ec;
  const fs::path dir(WithoutTrailingSeparator(FFolder));
  if (!BaseNameOfPath(FSource).empty() && !fs::is_symlink(fs::symlink_status(dir, ec)) && fs::is_empty(dir, ec) &&
      !ec)
    fs::remove(dir, ec);
}

void TSplitOutput::Start() {
  namespace fs = std::filesystem;
  const std::string dir = WithoutTrailingSeparator(FFolder);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw TxtError(ec ? FileErrorText(TMsg::kCreateFolder, FFolder, ec.value()) : MsgText(TMsg::kFolderIsAFile, {FFolder}));
  const std::string record = RecordPath();
  FRecord = TFd(::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!FRecord.IsOpen() && errno == EEXIST) NotARecord(FSource, FFolder);
  if (!FRecord.IsOpen()) throw TxtError(MsgText(TMsg::kSplitRecordUnwritable, {FSource, FFolder, ErrnoText(errno)}));
  if (const int err = WriteFull(FRecord.Get(), kRecordHeader))
    throw TxtError(MsgText(TMsg::kSplitRecordUnwritable, {FSource, FFolder, ErrnoText(err)}));
}

bool TSplitOutput::Write(int64_t number, std::string_view head, std::string_view bytes) {
  const std::string path = PieceFilePath(FFolder, FSource, number);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // Not a piece of ours, or one changed since: the record's unchanged pieces were
    // removed before.
    const TReplaceCase kind = FChanged.count(number) ? TReplaceCase::kChangedPiece : TReplaceCase::kNotOurs;
    if (!FAskReplace || !FAskReplace(path, kind)) {
      ++FKept.byAnswer;
      return false;
    }
    if (S_ISDIR(st.st_mode)) throw TxtError(MsgText(TMsg::kPieceIsAFolder, {path}));
    std::string why;
    if (!MoveToTrash(path, why)) {
      if (FKept.noTrash++ == 0) FKept.why = MsgText(TMsg::kPieceKeptNoTrash, {path, why});
      return false;
    }
  }
  TFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!fd.IsOpen()) throw TxtError(FileErrorText(TMsg::kWritePiece, path, errno));
  int err = 0;
  for (std::string_view part : {head, bytes})
    if (!err) err = WriteFull(fd.Get(), part);
  if (!err) err = fd.Close();
  // A piece cut short is not left behind: a later split would take it for the user's.
  if (err) {
    ::unlink(path.c_str());
    throw TxtError(FileErrorText(TMsg::kWritePiece, path, err));
  }
  const std::string line = std::to_string(number) + ' ' + std::to_string(head.size() + bytes.size()) + ' ' +
                           [&] {
                             char hex[17];
                             const auto r = std::to_chars(hex, hex + 16, PieceHash(head, bytes), 16);
                             return std::string(hex, r.ptr);
                           }() +
                           '\n';
  if (const int e = WriteFull(FRecord.Get(), line)) {
    ::unlink(path.c_str());  // a piece off the record would be taken for the user's
    throw TxtError(MsgText(TMsg::kSplitRecordUnwritable, {FSource, FFolder, ErrnoText(e)}));
  }
  return true;
}

}  // namespace txt
