#pragma once
// The program's own messages, in one table: Chinese texts with %1, %2... for the names
// and reasons put in. A message names the file the user chose (a source, an output
// folder, a document), never a file the program keeps for itself; a system error comes
// as its Chinese reason (ErrnoText). The engine's fixed English texts follow a Chinese
// lead-in naming the document (kWordLoadFailed). Texts the windows show as given
// ("分割长度不能为0..." and the like) are not here.
#include <initializer_list>
#include <string>
#include <string_view>

namespace txt {

enum class TMsg {
  // File operations: %1 the file, %2 the reason.
  kOpenFile,
  kReadFile,
  kWriteFile,
  kDeleteFile,
  kCreateFile,
  kReplaceFile,
  kWritePiece,
  kReadFolder,
  kCreateFolder,         // %1 the folder, %2 the reason
  kFolderIsAFile,        // %1 the folder
  kPieceIsAFolder,       // %1 the piece
  kOldFileKept,          // %1 the old file, %2 why no trash took it
  kPieceKeptNoTrash,     // %1 the file kept in a piece's place, %2 why no trash took it
  // Splitting: %1 the source, %2 the output folder, %3 the reason.
  kSplitRecordUnwritable,
  kSplitRecordUndeletable,
  kSplitRecordForeign,   // %1 the source, %2 the output folder, %3 the record's name
  kSplitCountNotANumber,  // %1 the source, %2 the count
  kSplitUnknownMode,
  // A source not taken because another one of the batch just wrote its output: %1 the
  // source, %2 the output folder or copy, %3 the other source.
  kSplitSkippedSameName,
  kConvertSkippedSameName,
  // Texts: %1 the file.
  kFileTooLarge,
  kLineTooLarge,
  kNotUtf8,               // %1 the file
  kNotUtf8AtByte,         // %1 the file, %2 the first bad byte's position, from 1
  kEncodingNotProcessed,  // %1 the file, %2 the encoding's label
  kChapterPatternInvalid,   // %1 the pattern, %2 the offset, %3 the reason
  kDeletionPatternInvalid,  // likewise
  // Code page.
  kCodePageUnavailable,     // %1 the code page
  kCodePageConversion,      // %1 the reason
  kCodePageSettingUnusable,  // %1 the setting, %2 the settings file, %3 the default
  // Word to text: %1 the document, %2 the engine's text.
  kWordLoadFailed,
  // Start-up check.
  kConfigNotHex,
  kConfigKeyDoesNotFit,  // %1 the settings file
  kConfigEmpty,
  kConfigNotJson,  // %1 what is wrong, %2 the character's position
  kConfigNotAnObject,
  kConfigFerrowNotAnObject,
  // Trash reasons (put into kOldFileKept and kPieceKeptNoTrash).
  kTrashNoHome,
  kTrashCannotMake,        // %1 the trash, %2 the reason
  kTrashNoneOnFileSystem,  // %1 the trash tried
  kTrashNoneOnFileSystemWhy,  // %1 the trash tried, %2 the reason
  kTrashEntryUnwritable,   // %1 the reason
  kTrashNameTaken,
  // Reasons of OpenRegular.
  kIsAFolder,
  kNotARegularFile,
  // A system error without a text of its own: %1 the number, %2 the system's text.
  kSystemError,
  // Titles of the program's boxes.
  kErrorTitle,
  // Notes of the open and folder dialog on a typed location: %1 the path as resolved.
  kChooserMissing,
  kChooserInaccessible,
  kChooserNotAFolder,
  kChooserFolderAmongFiles,
  kChooserCannotOpenFolder,
  kChooserNotLocal,        // %1 the address typed
  kChooserOutsideQuotes,   // %1 the text typed outside the double quotes
  kChooserOneFolderOnly,
  kCount
};

// The message with %1, %2... replaced by args in turn, in UTF-8.
std::string MsgText(TMsg id, std::initializer_list<std::string_view> args = {});

// The Chinese text of a system error number (errno).
std::string ErrnoText(int err);

}  // namespace txt
