#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <memory>

#include "form1.h"
#include "import/zeqwordmill.h"
#include "text/wordtext.h"

void TForm1::Button2Click() {
  const TBatch batch(*this);
  if (!batch.Started()) return;

  const QString chosen = BrowseFolder(QString());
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
  std::unique_ptr<txt::TRepApplier> applier;
  if (chk_delRep->isChecked()) applier = std::make_unique<txt::TRepApplier>(arr_rep, arr_zz);
  const txt::TWordTextOptions options{applier.get(), chk_delRN->isChecked(), chk_delnull->isChecked()};

  if (!WordmillVcl1) WordmillVcl1 = std::make_shared<TWordmill>();
  for (size_t i = 0; i < documents.size(); ++i) {
    QCoreApplication::processEvents();
    ShowStatus(QStringLiteral("开始进行Word转txt[") + QString::number(i + 1) + QStringLiteral("/") + n +
               QStringLiteral("]"));
    WordmillVcl1->LoadFromFile(std::filesystem::path(documents[i]));
    const std::u16string text = txt::CleanWordText(WordmillVcl1->Editor().PlainText(), options);
    txt::WriteUtf8TextFile(txt::WordTextFileName(outputFolder, documents[i]), text);
    WordmillVcl1->Clear();
  }
  ShowStatus(QStringLiteral("Word转txt任务完成！"));
}
