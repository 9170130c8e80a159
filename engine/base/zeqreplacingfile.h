// Whole-file replacement, the one way the engine and its tools write a file,
// and the byte sinks writers write into.
//
// TZEQReplacingFile writes a new file under a name of its own in the
// target's folder (so the rename never crosses a file system) and renames it
// over the target in Commit, once every byte is written and synced; the
// folder is synced after the rename. Until then the target is untouched.
// Any failure (making the new file, a write, the sync, the close, the
// rename) and the destructor of an uncommitted file remove the new file:
// the target keeps its bytes and nothing is left beside it.
//
// What the replacement keeps: an existing target's permission bits (whatever
// the process's file creation mask) and, where the process may (fchown: a
// process without the privilege keeps at most the group, and only one it is
// in), its owner and group; a new target gets the mode any new file gets.
// A target that is a symbolic link keeps the link: the file it names is
// replaced (a link to nothing is refused). A target with other hard links:
// the target's name gets the new file (a new inode), the other names keep
// the old file and its old bytes. A target that is no regular file (a
// folder, a device, a pipe) is refused, and so is one the process may not
// write (a plain write would say "Permission denied"; the rename would not
// ask). Extended attributes and ACLs are not carried over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/zeqcore.h"

namespace zeq {

// A storage call that failed: the one error of the storage layer, the
// engine's exception with its fixed text; Detail gives the reason ("stream
// 1Table: not found", "write of /x/a.doc: No space left on device").
class EStorageError : public Exception {
 public:
  static constexpr const char* Message = "Storage error";
  explicit EStorageError(std::string ADetail) : EStorageError(Message, std::move(ADetail)) {}
  const std::string& Detail() const { return FDetail; }

 protected:
  EStorageError(const char* AMessage, std::string ADetail) : Exception(AMessage), FDetail(std::move(ADetail)) {}

 private:
  std::string FDetail;
};

[[noreturn]] void RaiseStorageError(const std::string& ADetail);

}  // namespace zeq

// Takes bytes as they are written; a failing sink raises EStorageError.
class TZEQByteSink {
 public:
  virtual ~TZEQByteSink() = default;
  virtual void Write(const char* AData, size_t ACount) = 0;
  // Takes back the last ACount bytes written, so that the next write follows
  // what came before them; false, the bytes kept, where the sink cannot.
  virtual bool Unwrite(uint64_t ACount) { return false; }
};

class TZEQStringSink : public TZEQByteSink {
 public:
  void Write(const char* AData, size_t ACount) override { FBytes.append(AData, ACount); }
  bool Unwrite(uint64_t ACount) override {
    if (ACount > FBytes.size()) return false;
    FBytes.resize(FBytes.size() - size_t(ACount));
    return true;
  }
  std::string& Bytes() { return FBytes; }

 private:
  std::string FBytes;
};

// Raises zeq::EStorageError naming the target: "file <target>: <reason>"
// when the new file cannot be made; "write of", "sync of", "rename of
// <target>: <reason>" when a later step fails.
class TZEQReplacingFile : public TZEQByteSink {
 public:
  // Makes the new file, with the target's mode and owner when it exists.
  explicit TZEQReplacingFile(const std::filesystem::path& ATarget);
  ~TZEQReplacingFile() override;
  TZEQReplacingFile(const TZEQReplacingFile&) = delete;
  TZEQReplacingFile& operator=(const TZEQReplacingFile&) = delete;
  void Write(const char* AData, size_t ACount) override;
  void Write(std::string_view ABytes) { Write(ABytes.data(), ABytes.size()); }
  // Drops the bytes from the buffer or cuts the new file back.
  bool Unwrite(uint64_t ACount) override;
  // Writes out what is buffered, syncs, closes and renames over the target.
  void Commit();
  // The name the bytes are written under until Commit; empty once the file
  // is committed or removed.
  const std::filesystem::path& TempName() const { return FTemp; }

 private:
  [[noreturn]] void Fail(const std::string& AStep, int AErrno);
  void WriteOut(const char* AData, size_t ACount);
  void Discard() noexcept;
  std::filesystem::path FTarget, FTemp;
  int FFd = -1;
  uint64_t FOut = 0;  // bytes written to the new file
  std::string FBuffer;
};

namespace zeq {

// ABytes as the whole of ATarget, through TZEQReplacingFile.
void ReplaceFile(const std::filesystem::path& ATarget, std::string_view ABytes);

}  // namespace zeq
