// The split batch and the chapter-pattern test of the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <map>
#include <optional>
#include <string>

#include "form1.h"
#include "radiogroup.h"
#include "statusbar.h"
#include "text/messages.h"
#include "text/txtencoding.h"
#include "text/txtsplit.h"

namespace {

// The entry's encoding code; codes that do not parse are not processed.
int EntryCode(const TFileEntry& entry) {
  bool ok = false;
  const int code = FromU16(entry[1]).toInt(&ok);
  return ok ? code : txt::kEncUnreadable;
}

int64_t EntryCount(const TFileEntry& entry, int code) {
  int64_t count = 0;
  if (!txt::ParsePieceSize(entry[0], count) || count < 0) {
    // Not counted at import: reading the file again tells why (too large, unreadable,
    // not decodable).
    if (entry[0].empty()) txt::ReadTextByCode(ToPath(FromU16(entry[2])), code);
    throw txt::TxtError(txt::MsgText(txt::TMsg::kSplitCountNotANumber,
                                     {ToPath(FromU16(entry[2])), txt::EncodeUtf8(entry[0])}));
  }
  return count;
}

}  // namespace

// The status at the end of a split: how many pieces were not written, and of those how
// many because no trash could take the file in their place; short enough for its panel.
QString SplitFinishedText(const txt::TKeptFiles& kept) {
  QString text = QStringLiteral("文本分割任务完成.");
  if (kept.Total() == 0) return text;
  text += QStringLiteral("%1个分割文件未写入，同名文件已保留").arg(kept.Total());
  if (kept.noTrash > 0) text += QStringLiteral("（%1个无法移到回收站）").arg(kept.noTrash);
  return text + QStringLiteral("。");
}

QString KeptState(int64_t kept) { return QStringLiteral("保留%1").arg(kept); }

namespace {

}  // namespace

void TForm1::btn1Click() {
  if (sel_row < 0 || static_cast<size_t>(sel_row) > arr_files.size()) return;
  if (sel_row == 0) {
    ShowStatus(QStringLiteral("请先在左侧选择需要测试的txt文件后再试。"));
    return;
  }
  const TFileEntry entry = arr_files[static_cast<size_t>(sel_row) - 1];
  const int code = EntryCode(entry);
  if (code < 0 || code > txt::kEncAnsi) return;
  const int64_t n = txt::CountPatternMatches(ToPath(FromU16(entry[2])), code, ToU16(cbb_reg->currentText()));
  const QString row = QStringLiteral("%1").arg(sel_row, 3, 10, QLatin1Char('0'));
  if (n == 0)
    ShowStatus(row + QStringLiteral("：无匹配，请根据txt内容检查调整正则表达式后再试！"));
  else
    ShowStatus(row + QStringLiteral("：成功匹配章节数：【%1】").arg(n));
}

void TForm1::btn2Click() {
  const TBatch batch(*this);
  if (!batch.Started()) return;
  txt::TSplitSettings settings;
  if (!txt::ParsePieceSize(ToU16(edt_splitNum->text()), settings.n) || settings.n <= 0) {
    ShowStatus(QStringLiteral("分割长度不能为0，请检查后再试！"));
    return;
  }
  settings.mode = rgSplitType->ItemIndex();
  settings.pattern = ToU16(cbb_reg->currentText());
  settings.delRep = chk_delRep->isChecked();
  settings.delRN = chk_delRN->isChecked();
  settings.delNull = chk_delnull->isChecked();
  // The lists as they are now: the list window may save new ones while the batch runs.
  const txt::TRepList reps = arr_rep;
  const txt::TPatternList patterns = arr_zz;
  settings.reps = &reps;
  settings.patterns = &patterns;
  std::optional<bool> replaceAll;  // a "to all" answer holds for the rest of the batch
  settings.askReplace = [this, &replaceAll](const std::string& path, txt::TReplaceCase kind) {
    if (replaceAll) return *replaceAll;
    const QMessageBox::StandardButton answer =
        AskReplaceFile(PathForDisplay(path), kind == txt::TReplaceCase::kChangedPiece);
    if (answer == QMessageBox::YesToAll || answer == QMessageBox::NoToAll) replaceAll = answer == QMessageBox::YesToAll;
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
  };
  const std::string saveField = ToPath(edt_save->text());
  // The folders written in this run, with their sources: another source of the same
  // name would take the pieces of the first for its own and clear them away, so it is
  // not split.
  std::map<std::string, std::string> written;
  txt::TKeptFiles keptInAll;
  QString skipped;  // why the last source skipped for its name was not split
  // A row the batch does not reach, when it stops early, shows no state of an earlier run.
  for (size_t i = 0; i < arr_files.size(); ++i)
    if (const int code = EntryCode(arr_files[i]); code >= 0 && code <= txt::kEncAnsi)
      SetRowState(static_cast<int>(i) + 1, QString());

  for (size_t i = 0; i < arr_files.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    ShowStatus(QStringLiteral("开始处理%1...").arg(row, 3, 10, QLatin1Char(' ')));
    QCoreApplication::processEvents();
    if (i >= arr_files.size()) break;  // the list was replaced meanwhile
    const TFileEntry entry = arr_files[i];
    const int code = EntryCode(entry);
    if (code < 0 || code > txt::kEncAnsi) continue;
    SetRowState(row, QStringLiteral("run..."));
    const int64_t count = EntryCount(entry, code);
    const std::string path = ToPath(FromU16(entry[2]));
    const std::string folder = txt::SplitOutputFolder(saveField, path);
    if (const auto it = written.find(folder); it != written.end() && it->second != path) {
      // Splitting would clear away the pieces just written from the other source: this
      // row says why, the batch goes on.
      SetRowState(row, QStringLiteral("同名未分割"));
      skipped = QString::fromStdString(txt::MsgText(txt::TMsg::kSplitSkippedSameName, {path, folder, it->second}));
      ShowStatus(skipped);
      continue;
    }
    txt::TKeptFiles kept;
    const txt::TSplitOutcome outcome = txt::SplitTextFile(path, code, count, saveField, settings, &kept);
    if (outcome != txt::TSplitOutcome::kJump) written.emplace(folder, path);
    keptInAll.byAnswer += kept.byAnswer;
    keptInAll.noTrash += kept.noTrash;
    if (keptInAll.why.empty()) keptInAll.why = kept.why;
    if (outcome == txt::TSplitOutcome::kJump)
      SetRowState(row, QStringLiteral("jmp"));
    else if (kept.Total() > 0)
      SetRowState(row, KeptState(kept.Total()));  // pieces not written
    else
      SetRowState(row, QStringLiteral("done"));
  }
  ShowStatus(SplitFinishedText(keptInAll) + skipped);
  // Why the trash could not take a file: the first file and the reason.
  if (!keptInAll.why.empty()) {
    stat1->Panel(0)->setToolTip(PathForDisplay(keptInAll.why));
    ShowErrorBox(PathForDisplay(keptInAll.why));
  }
}
