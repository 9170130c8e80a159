#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <map>
#include <string>

#include "form1.h"
#include "text/messages.h"
#include "text/txtconvert.h"
#include "text/txtencoding.h"

void TForm1::Button1Click() {
  const TBatch batch(*this);
  if (!batch.Started()) return;

  // The output folder exactly as typed; empty: the folder of the first entry converted.
  std::string folder = ToPath(edt_save->text());
  bool haveFolder = !folder.empty();
  // ANSI only when the item "ANSI" is selected, not for text typed into the box.
  const bool toAnsi = cbb_Bm->currentIndex() == 1 && cbb_Bm->currentText() == cbb_Bm->itemText(1);
  const auto to = toAnsi ? txt::TTextEncoding::Ansi : txt::TTextEncoding::Utf8;
  // The copies written in this run, with their sources: another source of the same
  // name would overwrite one of them, and both rows would say "done"; it is not converted.
  std::map<std::string, std::string> written;
  QString skipped;  // why the last source skipped for its name was not converted
  // False when the copy's name is taken by another source's copy of this run.
  auto convert = [&](const std::string& path, txt::TTextEncoding from) {
    const std::string dest = txt::ConvertedFileName(folder, path, to);
    const auto [it, fresh] = written.emplace(dest, path);
    if (!fresh && it->second != path) {
      skipped = QString::fromStdString(txt::MsgText(txt::TMsg::kConvertSkippedSameName, {path, dest, it->second}));
      return false;
    }
    txt::ConvertTxtEncoding(path, dest, from, to);
    return true;
  };

  // A row the batch does not reach, when it stops early, shows no state of an earlier run.
  for (size_t i = 0; i < arr_files.size(); ++i)
    if (CellText(static_cast<int>(i) + 1, 4) != QLatin1String("Err")) SetRowState(static_cast<int>(i) + 1, QString());

  for (size_t i = 0; i < arr_files.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    if (CellText(row, 4) == QLatin1String("Err")) continue;
    const std::string path = ToPath(FromU16(arr_files[i][2]));
    const int code = FromU16(arr_files[i][1]).toInt();
    if (!haveFolder) {
      folder = txt::FolderOfPath(path);
      haveFolder = true;
    }
    SetRowState(row, QStringLiteral("convert.."));
    QCoreApplication::processEvents();
    bool converted = true;
    if (toAnsi && (code == txt::kEncUtf8 || code == txt::kEncUtf8Bom))
      converted = convert(path, txt::TTextEncoding::Utf8);
    else if (!toAnsi && code == txt::kEncAnsi)
      converted = convert(path, txt::TTextEncoding::Ansi);
    if (!converted) {
      // This row says why; the batch goes on.
      SetRowState(row, QStringLiteral("同名未转换"));
      ShowStatus(skipped);
      continue;
    }
    SetRowState(row, QStringLiteral("done"));
  }
  ShowStatus(QStringLiteral("编码转换任务完成.") + skipped);
}
