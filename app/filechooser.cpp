#include "filechooser.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "form1.h"

namespace {

constexpr int kPathRole = Qt::UserRole;       // the entry's path, as PathFromBytes keeps it
constexpr int kFolderRole = Qt::UserRole + 1;  // true for a folder

QString gLastFolder;  // the folder last chosen from, for the next dialog

struct TEntry {
  QString shown;
  QByteArray name;
  bool folder;
};

QString JoinPath(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

TFileChooser::TFileChooser(QWidget* parent, const QString& title, TMode mode, const QString& mask)
    : QDialog(parent), FMode(mode) {
  setWindowTitle(title);
  if (mask.startsWith(QLatin1Char('*'))) FMask = mask.mid(1).toLower();
  if (FMask == QLatin1String(".*")) FMask.clear();
  resize(560, 400);

  Location = new QLineEdit(this);
  Up = new QPushButton(QStringLiteral("上一级"), this);
  List = new QListWidget(this);
  List->setSelectionMode(mode == TMode::kFiles ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
  Ok = new QPushButton(mode == TMode::kFiles ? QStringLiteral("打开") : QStringLiteral("选择文件夹"), this);
  Cancel = new QPushButton(QStringLiteral("取消"), this);
  Ok->setDefault(true);

  auto* top = new QHBoxLayout;
  top->addWidget(Location, 1);
  top->addWidget(Up);
  auto* bottom = new QHBoxLayout;
  if (!mask.isEmpty()) bottom->addWidget(new QLabel(mask + QStringLiteral("文件"), this));  // the filter
  bottom->addStretch(1);
  bottom->addWidget(Ok);
  bottom->addWidget(Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(List, 1);
  layout->addLayout(bottom);

  connect(Up, &QPushButton::clicked, this, &TFileChooser::GoUp);
  connect(Location, &QLineEdit::returnPressed, this, &TFileChooser::LocationEntered);
  connect(List, &QListWidget::itemActivated, this, &TFileChooser::ItemActivated);
  connect(Ok, &QPushButton::clicked, this, &TFileChooser::OkClicked);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Ok->setAutoDefault(false);
  Up->setAutoDefault(false);
  Cancel->setAutoDefault(false);

  if (!Open(StartFolder())) Open(QDir::rootPath());
}

QString TFileChooser::StartFolder() { return gLastFolder.isEmpty() ? QDir::currentPath() : gLastFolder; }

bool TFileChooser::Open(const QString& folder) {
  const std::string bytes = ToPath(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(bytes.c_str()), ::closedir);
  if (!dir) return false;
  std::vector<TEntry> entries;
  const std::string prefix = bytes.ends_with('/') ? bytes : bytes + '/';
  while (const dirent* e = ::readdir(dir.get())) {
    if (e->d_name[0] == '.') continue;  // ".", ".." and hidden names, as desktop dialogs do
    if (entries.size() >= static_cast<size_t>(kMaxEntries)) break;
    const QByteArray name(e->d_name);
    struct stat st {};
    const bool folder = ::stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!folder && FMode == TMode::kFolder) continue;
    const QString shown = PathForDisplay(PathFromBytes(name));
    if (!folder && !FMask.isEmpty() && !shown.toLower().endsWith(FMask)) continue;
    entries.push_back({shown, name, folder});
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    if (a.folder != b.folder) return a.folder;
    const int c = QString::localeAwareCompare(a.shown, b.shown);
    return c != 0 ? c < 0 : a.name < b.name;
  });

  FFolder = folder;
  Location->setText(PathForDisplay(folder));
  List->clear();
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const TEntry& e : entries) {
    auto* item = new QListWidgetItem(e.folder ? folderIcon : fileIcon, e.shown, List);
    item->setData(kPathRole, JoinPath(folder, PathFromBytes(e.name)));
    item->setData(kFolderRole, e.folder);
  }
  return true;
}

void TFileChooser::GoUp() {
  QString parent = FFolder;
  while (parent.size() > 1 && parent.endsWith(QLatin1Char('/'))) parent.chop(1);
  const qsizetype slash = parent.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return;
  Open(slash == 0 ? QStringLiteral("/") : parent.left(slash));
}

void TFileChooser::LocationEntered() {
  const QString typed = Location->text();
  if (typed == PathForDisplay(FFolder)) return OkClicked();
  const QString path = PathFromDialog(QDir::cleanPath(typed));
  struct stat st {};
  if (::stat(ToPath(path).c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    Open(path);
  } else if (FMode == TMode::kFiles) {
    gLastFolder = path.left(std::max<qsizetype>(1, path.lastIndexOf(QLatin1Char('/'))));
    Finish({path});
  }
}

void TFileChooser::ItemActivated(QListWidgetItem* item) {
  if (!item) return;
  if (item->data(kFolderRole).toBool()) {
    Open(item->data(kPathRole).toString());
  } else if (FMode == TMode::kFiles) {
    gLastFolder = FFolder;
    Finish({item->data(kPathRole).toString()});
  }
}

void TFileChooser::OkClicked() {
  QStringList files;
  QListWidgetItem* folder = nullptr;
  for (int i = 0; i < List->count(); ++i) {
    QListWidgetItem* item = List->item(i);
    if (!item->isSelected()) continue;
    if (item->data(kFolderRole).toBool())
      folder = folder ? folder : item;
    else
      files << item->data(kPathRole).toString();
  }
  if (FMode == TMode::kFolder) {
    gLastFolder = FFolder;
    return Finish({folder ? folder->data(kPathRole).toString() : FFolder});
  }
  if (!files.isEmpty()) {
    gLastFolder = FFolder;
    return Finish(files);
  }
  if (folder) Open(folder->data(kPathRole).toString());  // a folder alone is opened
}

void TFileChooser::Finish(const QStringList& chosen) {
  FChosen = chosen;
  accept();
}
