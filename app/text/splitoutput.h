#pragma once
// The output folder of a split. The pieces written there are listed, with their size
// and a hash of their bytes, in the record file ".txttool-pieces" in the folder, so
// that a later split (also after a restart) deletes exactly those it wrote and that
// nobody changed since, before it writes a new piece. Any other file, also one named
// like a piece, or a piece changed since, is never removed without asking
// (TAskReplaceFile), and then goes to the desktop trash.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "text/fileio.h"

namespace txt {

// The record file's name in the output folder.
extern const char* const kPieceRecordName;

// What is in a piece's place: a file this program did not write, or a piece it wrote
// that was changed since.
enum class TReplaceCase { kNotOurs, kChangedPiece };

// Asked before a piece is written where another file has its name: true moves that file
// to the trash and writes the piece, false keeps the file and writes no piece there.
using TAskReplaceFile = std::function<bool(const std::string& path, TReplaceCase kind)>;

// The pieces not written because a file in their place was kept.
struct TKeptFiles {
  int64_t byAnswer = 0;  // the user answered to keep it
  int64_t noTrash = 0;   // it could not be moved to the trash
  std::string why;       // the first of those, naming the file and the reason
  int64_t Total() const { return byAnswer + noTrash; }
};

class TSplitOutput {
 public:
  // folder: the output folder with its trailing separator; sourcePath names the pieces.
  TSplitOutput(std::string folder, const std::string& sourcePath, TAskReplaceFile askReplace);

  // Deletes the recorded pieces that are unchanged (the changed ones are noted for the
  // question), then the record;
  // then the folder, when a record was in it and it is left empty. Throws TxtError when
  // the record is not one of this program's or a piece cannot be removed.
  void RemoveRecorded();
  // Creates the folder (and missing parents) and an empty record in it.
  void Start();
  // Writes piece `number` as head + bytes and records it. False when a file of that
  // name is kept (the user's answer, or no trash could take it; counted in Kept());
  // throws TxtError when it cannot be written.
  bool Write(int64_t number, std::string_view head, std::string_view bytes);
  const TKeptFiles& Kept() const { return FKept; }

  std::string RecordPath() const;

 private:
  std::string FFolder;
  std::string FSource;
  TAskReplaceFile FAskReplace;
  TFd FRecord;  // open from Start on
  std::set<int64_t> FChanged;  // recorded pieces found changed by RemoveRecorded
  TKeptFiles FKept;
};

// folder + the source's name without extension + "_" + number + ".txt".
std::string PieceFilePath(const std::string& folder, const std::string& sourcePath, int64_t number);

// The hash a record keeps of a piece's bytes.
uint64_t PieceHash(std::string_view head, std::string_view bytes);

}  // namespace txt
