#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <memory>
#include <stdexcept>

#include "form1.h"
#include "model/zeqlogparas.h"
#include "package/zeqreadwritezip5.h"
#include "text/messages.h"
#include "text/mpclass.h"
#include "text/txtencoding.h"
#include "text/wordtext.h"
#include "wordmillvcl.h"

void TForm1::Button2Click() {
  const TBatch batch(*this);
  if (!batch.Started()) return;

  const QString chosen = PathFromDialog(BrowseFolder(QString()));
  if (chosen.isEmpty()) return;
  const std::string folder = txt::WithTrailingSeparator(ToPath(QDir::toNativeSeparators(chosen)));
  std::string outputFolder = ToPath(edt_save->text().trimmed());
  if (outputFolder.empty()) outputFolder = folder;

  std::vector<std::string> listed, documents;
  txt::ListFolderFiles(folder, listed);
  for (const std::string& name : listed)
    if (txt::IsWordDocumentName(name)) documents.push_back(name);
  if (documents.empty()) {
    ShowStatus(QStringLiteral("没有找到word文件！"));
    return;
  }

  const QString n = QString::number(documents.size());
  ShowStatus(QStringLiteral("开始进行Word转txt[0/") + n + QStringLiteral("]"));
  // Patterns are compiled once per batch; an invalid one ends the batch here.
  // The lists as they are now: the list window may save new ones while the batch runs.
  const txt::TRepList reps = arr_rep;
  const txt::TPatternList patterns = arr_zz;
  std::unique_ptr<txt::TRepApplier> applier;
  if (chk_delRep->isChecked()) applier = std::make_unique<txt::TRepApplier>(reps, patterns);
  const txt::TWordTextOptions options{applier.get(), chk_delRN->isChecked(), chk_delnull->isChecked()};

  // The output folder is made where it is missing, as the split makes its own.
  const std::string outputDir = txt::FolderOfPath(txt::WordTextFileName(outputFolder, documents.front()));
  if (!outputDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(txt::WithoutTrailingSeparator(outputDir), ec);
    if (ec) throw txt::TxtError(txt::FileErrorText(txt::TMsg::kCreateFolder, outputDir, ec.value()));
  }

  for (size_t i = 0; i < documents.size(); ++i) {
    QCoreApplication::processEvents();
    ShowStatus(QStringLiteral("开始进行Word转txt[") + QString::number(i + 1) + QStringLiteral("/") + n +
               QStringLiteral("]"));
    // The batch ends at a file that does not load; the box names it and what failed.
    try {
      WordmillVcl1->LoadFromFile(std::filesystem::path(documents[i]));
    } catch (const std::exception& e) {
      throw txt::TxtError(txt::MsgText(txt::TMsg::kWordLoadFailed, {documents[i], zeq::ErrorText(e)}));
    }
    // Written piece by piece: the whole text is not held once more. The
    // engine's error of the text's walk (memory that ran out) is named as a
    // load's is.
    txt::TWordTextWriter writer(txt::WordTextFileName(outputFolder, documents[i]), options);
    try {
      WordmillVcl1->Editor().Paras()->WritePlainText([&writer](std::u16string_view piece) { writer.Add(piece); });
    } catch (const zeq::Exception& e) {
      throw txt::TxtError(txt::MsgText(txt::TMsg::kWordLoadFailed, {documents[i], zeq::ErrorText(e)}));
    }
    writer.Commit();
    WordmillVcl1->Clear();
  }
  ShowStatus(QStringLiteral("Word转txt任务完成！"));
}
