/*
 * Turns a message id and its arguments, or an errno value, into the Chinese text shown to the
 * user. Message texts sit in a table indexed directly by the enum value, and a compile-time check
 * keeps table and enum in step. Error numbers are searched for in a second table; one that is not
 * found goes back through the message table as kSystemError. Both tables are constant, so the
 * functions share no changing state.
 */
#include "text/messages.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace txt {

namespace {

// A new TMsg value needs its row at the same position here. The number after % picks the argument,
// not its place in the sentence: kCodePageSettingUnusable shows %2 before %1. Reasons such as
// kTrashNoHome and kIsAFolder have no closing full stop, as they are put inside another message.
constexpr std::array<std::pair<TMsg, const char*>, static_cast<size_t>(TMsg::kCount)> kMessages{{
    {TMsg::kOpenFile, "无法打开文件“%1”：%2。"},
    {TMsg::kReadFile, "无法读取文件“%1”：%2。"},
    {TMsg::kWriteFile, "无法写入文件“%1”：%2。"},
    {TMsg::kDeleteFile, "无法删除文件“%1”：%2。"},
    {TMsg::kCreateFile, "无法创建文件“%1”：%2。"},
    {TMsg::kReplaceFile, "无法替换文件“%1”：%2。"},
    {TMsg::kWritePiece, "无法写入分割文件“%1”：%2。"},
    {TMsg::kReadFolder, "无法读取文件夹“%1”：%2。"},
    {TMsg::kCreateFolder, "无法创建文件夹“%1”：%2。"},
    {TMsg::kFolderIsAFile, "无法创建文件夹“%1”：已有同名的文件。"},
    {TMsg::kPieceIsAFolder, "无法写入分割文件“%1”：已有同名的文件夹。"},
    {TMsg::kOldFileKept, "文件“%1”已存在，无法移到回收站，已保留原文件，新文件未写入：%2。"},
    {TMsg::kPieceKeptNoTrash, "文件“%1”无法移到回收站，已保留原文件，它的分割文件未写入：%2。"},
    {TMsg::kSplitRecordUnwritable, "无法分割“%1”：无法在文件夹“%2”中写入：%3。"},
    {TMsg::kSplitRecordUndeletable, "无法分割“%1”：无法清除文件夹“%2”中上次的分割记录：%3。"},
    {TMsg::kSplitRecordForeign,
     "无法分割“%1”：文件夹“%2”中的“%3”不是本程序的分割记录，请将它移走后再分割。"},
    {TMsg::kSplitCountNotANumber, "无法分割“%1”：字符数“%2”不是数字（导入时无法解码该文件）。"},
    {TMsg::kSplitUnknownMode, "未知的分割方式。"},
    {TMsg::kSplitSkippedSameName, "“%1”未分割：输出文件夹“%2”里是本次刚从“%3”分割出的文件。"},
    {TMsg::kConvertSkippedSameName, "“%1”未转换：副本“%2”是本次刚从“%3”转换出的文件。"},
    {TMsg::kFileTooLarge, "文件“%1”太大（超过1 GiB）。"},
    {TMsg::kLineTooLarge, "文件“%1”中有一行超过1 GiB。"},
    {TMsg::kNotUtf8, "文件“%1”不是有效的UTF-8文本。"},
    {TMsg::kNotUtf8AtByte, "文件“%1”不是有效的UTF-8文本（第%2个字节起）。"},
    {TMsg::kEncodingNotProcessed, "文件“%1”的编码%2不能处理。"},
    {TMsg::kChapterPatternInvalid, "章节分割正则表达式“%1”无效（位置%2）：%3"},
    {TMsg::kDeletionPatternInvalid, "删除用的正则表达式“%1”无效（位置%2）：%3"},
    {TMsg::kCodePageUnavailable, "代码页%1不可用。"},
    {TMsg::kCodePageConversion, "代码页转换失败：%1。"},
    {TMsg::kCodePageSettingUnusable, "设置文件“%2”中的代码页（CodePage）“%1”不可用，改用默认的%3。"},
    {TMsg::kWordLoadFailed, "无法读取Word文档“%1”：%2"},
    {TMsg::kConfigNotHex, "无法解密启动配置：收到的内容不是十六进制文本，或密钥不符。"},
    {TMsg::kConfigKeyDoesNotFit, "无法解密启动配置：设置文件“%1”中的密钥（DesKey）与它不符。"},
    {TMsg::kConfigEmpty, "启动配置是空的。"},
    {TMsg::kConfigNotJson, "启动配置不是有效的JSON：%1（第%2个字符）。"},
    {TMsg::kConfigNotAnObject, "启动配置不是JSON对象。"},
    {TMsg::kConfigFerrowNotAnObject, "启动配置中的“Ferrow”部分不是JSON对象。"},
    {TMsg::kTrashNoHome, "不知道主文件夹在哪里"},
    {TMsg::kTrashCannotMake, "无法建立回收站“%1”（%2）"},
    {TMsg::kTrashNoneOnFileSystem, "它所在的文件系统上无法建立回收站“%1”"},
    {TMsg::kTrashNoneOnFileSystemWhy, "它所在的文件系统上无法建立回收站“%1”（%2）"},
    {TMsg::kTrashEntryUnwritable, "无法写入它在回收站中的记录（%1）"},
    {TMsg::kTrashNameTaken, "回收站中同名的文件太多"},
    {TMsg::kIsAFolder, "这是一个文件夹"},
    {TMsg::kNotARegularFile, "这不是普通文件"},
    {TMsg::kSystemError, "系统错误%1（%2）"},
    {TMsg::kErrorTitle, "错误"},
    {TMsg::kChooserMissing, "“%1”不存在。"},
    {TMsg::kChooserInaccessible, "无法访问“%1”。"},
    {TMsg::kChooserNotAFolder, "“%1”不是文件夹。"},
    {TMsg::kChooserFolderAmongFiles, "“%1”是文件夹，不能和文件一起打开。"},
    {TMsg::kChooserCannotOpenFolder, "无法打开文件夹“%1”。"},
    {TMsg::kChooserNotLocal, "“%1”不是本机上的路径。"},
    {TMsg::kChooserOutsideQuotes, "双引号外的“%1”无法取用：几个名称请各用双引号括起。"},
    {TMsg::kChooserOneFolderOnly, "只能选择一个文件夹。"},
}};

// Compares each row's id with its index. If the rows of kReadFile and kWriteFile were swapped,
// index 1 would hold the value 2 and the result would be false. A forgotten row is caught too: the
// array is then filled up at the end with zero ids, which do not match their index.
constexpr bool InEnumOrder() {
  for (size_t i = 0; i < kMessages.size(); ++i)
    if (static_cast<size_t>(kMessages[i].first) != i) return false;
  return true;
}
// MsgText relies on this when it takes a row by index without looking at the id in it.
static_assert(InEnumOrder(), "one row per message, in the order of TMsg");

// The system's reasons as a Chinese desktop words them.
constexpr std::pair<int, const char*> kErrnoTexts[] = {
    {EPERM, "不允许的操作"},
    {ENOENT, "没有那个文件或目录"},
    {EIO, "输入/输出错误"},
    {ENXIO, "没有那个设备或地址"},
    {EBADF, "错误的文件描述符"},
    {EAGAIN, "资源暂时不可用"},
    {ENOMEM, "无法分配内存"},
    {EACCES, "权限不够"},
    {EBUSY, "设备或资源忙"},
    {EEXIST, "文件已存在"},
    {EXDEV, "无效的跨设备链接"},
    {ENODEV, "没有那个设备"},
    {ENOTDIR, "不是目录"},
    {EISDIR, "是一个目录"},
    {EINVAL, "无效的参数"},
    {ENFILE, "系统中打开的文件过多"},
    {EMFILE, "打开的文件过多"},
    {ETXTBSY, "文本文件忙"},
    {EFBIG, "文件过大"},
    {ENOSPC, "设备上没有空间"},
    {ESPIPE, "非法 seek 操作"},
    {EROFS, "只读文件系统"},
    {EMLINK, "过多的链接"},
    {ENAMETOOLONG, "文件名过长"},
    {ENOTEMPTY, "目录非空"},
    {ELOOP, "符号连接的层数过多"},
    {EOVERFLOW, "对已定义的数据类型来说值过大"},
    {ENOTSUP, "不支持的操作"},
    {EDQUOT, "超出磁盘限额"},
    {ESTALE, "过旧的文件控柄"},
    {EINTR, "被中断的系统调用"},
    {ETIMEDOUT, "连接超时"},
    {EILSEQ, "无效或不完整的多字节字符或宽字符"},
};

}  // namespace

// Copies the text in one pass and puts in arguments as it meets their placeholders. The views in
// args need to last only for the call, so temporaries may be passed.
std::string MsgText(TMsg id, std::initializer_list<std::string_view> args) {
  const size_t index = static_cast<size_t>(id);
  // An id outside the table, such as kCount, gives an empty message instead of a read past the
  // end.
  const std::string_view text = index < kMessages.size() ? kMessages[index].second : "";
  std::string out;
  out.reserve(text.size() + 64);
  for (size_t i = 0; i < text.size(); ++i) {
    // For "%1" n is 0, for "%2" it is 1. A character below '1' gives a negative difference that
    // wraps to a huge size_t, and a % at the very end gets args.size(); both fail the test below
    // and the % is copied as it is. Only one digit is read, so %9 is the highest placeholder.
    const size_t n = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : args.size();
    if (text[i] == '%' && n < args.size()) {
      // The argument goes straight to out and is not scanned again, so a file name containing "%2"
      // stays as it is. A placeholder without an argument also stays: with two arguments "%3" is
      // copied literally.
      out += args.begin()[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A number without a Chinese text still gives a usable reason, made of the number and the system's
// own wording.
std::string ErrnoText(int err) {
  for (const auto& [number, text] : kErrnoTexts)
    if (number == err) return text;
  return MsgText(TMsg::kSystemError, {std::to_string(err), std::strerror(err)});
}

}  // namespace txt
