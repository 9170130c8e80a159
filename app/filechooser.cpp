/*
 * Lists one folder at a time and turns either the selected rows or the text in the box into chosen
 * paths. Open does every listing and changes FFolder, the box and the rows together, while the
 * rows carry their real paths as item data apart from the text shown. Take decides whether the box
 * or the selection counts and hands over to TakeTyped or TakeSelection. A successful choice ends
 * in Finish, after gLastFolder has been set for the next dialog; a folder that is only entered
 * goes back through Open and leaves the dialog running.
 */
#include "filechooser.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "form1.h"
#include "text/messages.h"

namespace {

constexpr int kPathRole = Qt::UserRole;       // the entry's path, as PathFromBytes keeps it
constexpr int kFolderRole = Qt::UserRole + 1;  // true for a folder

QString gLastFolder;  // the folder last chosen from, for the next dialog

// One directory entry while Open gathers and sorts. shown is for the eye, the mask and the order;
// name keeps the raw bytes, from which the row's path is built.
struct TEntry {
  QString shown;
  QByteArray name;
  bool folder;
};

QString JoinPath(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The folder holding path; empty for a path without a folder.
QString ParentFolder(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  // "/home/a/" has lost its last slash by now and gives "/home"; "/home" has its slash at 0 and
  // gives "/". The root gives itself, so going up from there lists it again.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString NoteText(txt::TMsg id, const QString& arg = QString()) {
  return QString::fromStdString(txt::MsgText(id, {arg.toStdString()}));
}

}  // namespace

TFileChooser::TFileChooser(QWidget* parent, const QString& title, TMode mode, const QString& mask)
    : QDialog(parent), FMode(mode) {
  setWindowTitle(title);
  // "*.txt" leaves ".txt" to compare with the end of a name. A mask without a leading star filters
  // nothing, and neither does "*.*", whose ".*" is cleared next.
  if (mask.startsWith(QLatin1Char('*'))) FMask = mask.mid(1).toLower();
  if (FMask == QLatin1String(".*")) FMask.clear();
  resize(560, 400);

  Location = new QLineEdit(this);
  Up = new QPushButton(QStringLiteral("上一级"), this);
  Note = new QLabel(this);
  Note->setTextFormat(Qt::PlainText);  // it names a path
  Note->hide();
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
  layout->addWidget(Note);
  layout->addWidget(List, 1);
  layout->addLayout(bottom);

  connect(Up, &QPushButton::clicked, this, &TFileChooser::GoUp);
  // Return in the box and in the list is handled in eventFilter: passed on, it would
  // press the default button as well.
  Location->installEventFilter(this);
  List->installEventFilter(this);
  connect(List, &QListWidget::itemActivated, this, &TFileChooser::ItemActivated);
  connect(List, &QListWidget::itemSelectionChanged, this, &TFileChooser::SelectionChanged);
  connect(Ok, &QPushButton::clicked, this, &TFileChooser::Take);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // An auto-default button becomes the default one when it gets the focus. With this off for all
  // three, Ok stays the default wherever the focus goes.
  Ok->setAutoDefault(false);
  Up->setAutoDefault(false);
  Cancel->setAutoDefault(false);

  // The remembered folder may be gone or unreadable by now; the root is the fallback.
  if (!Open(StartFolder())) Open(QDir::rootPath());
}

QString TFileChooser::StartFolder() { return gLastFolder.isEmpty() ? QDir::currentPath() : gLastFolder; }

bool TFileChooser::Open(const QString& folder) {
  const std::string bytes = ToPath(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(bytes.c_str()), ::closedir);
  // Nothing has been changed yet, so a folder that cannot be read leaves the old listing, FFolder
  // and the box as they were.
  if (!dir) return false;
  std::vector<TEntry> entries;
  const std::string prefix = bytes.ends_with('/') ? bytes : bytes + '/';
  while (const dirent* e = ::readdir(dir.get())) {
    if (e->d_name[0] == '.') continue;  // ".", ".." and hidden names, as desktop dialogs do
    // The limit counts the entries kept, not the names read, and applies in readdir order, before
    // the sort.
    if (entries.size() >= static_cast<size_t>(kMaxEntries)) break;
    const QByteArray name(e->d_name);
    struct stat st {};
    // stat follows links, so a link to a folder is listed as a folder. When stat fails, as for a
    // broken link, the entry counts as a file.
    const bool folder = ::stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!folder && FMode == TMode::kFolder) continue;
    const QString shown = PathForDisplay(PathFromBytes(name));
    if (!folder && !FMask.isEmpty() && !shown.toLower().endsWith(FMask)) continue;
    entries.push_back({shown, name, folder});
  }
  // Folders come first, then the locale's order. Names that differ only in bytes that are not
  // UTF-8 can look the same, so the raw bytes settle a tie and the order stays definite.
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    if (a.folder != b.folder) return a.folder;
    const int c = QString::localeAwareCompare(a.shown, b.shown);
    return c != 0 ? c < 0 : a.name < b.name;
  });

  // From here the new folder replaces the old. Clearing the list below may run SelectionChanged,
  // which finds nothing selected and leaves the box alone, so the folder's path stays in it.
  FFolder = folder;
  FSelectionText.clear();
  Location->setText(PathForDisplay(folder));
  if (focusWidget() == Location) Location->selectAll();  // the next path typed replaces it
  ShowNote(QString());
  List->clear();
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const TEntry& e : entries) {
    auto* item = new QListWidgetItem(e.folder ? folderIcon : fileIcon, e.shown, List);
    // Built from the bytes, not from the shown text: two rows that look alike still lead to two
    // different files.
    item->setData(kPathRole, JoinPath(folder, PathFromBytes(e.name)));
    item->setData(kFolderRole, e.folder);
  }
  return true;
}

void TFileChooser::GoUp() {
  const QString parent = ParentFolder(FFolder);
  if (!parent.isEmpty()) Open(parent);
}

QStringList TFileChooser::TypedNames(const QString& typed, QString* outside) {
  if (outside) outside->clear();
  // Without a quote the spaces belong to the name, so my file.txt is one name and needs no quotes.
  if (!typed.contains(QLatin1Char('"'))) return typed.isEmpty() ? QStringList() : QStringList{typed};
  QStringList names, stray;
  for (qsizetype at = 0;;) {
    const qsizetype open = typed.indexOf(QLatin1Char('"'), at);
    // Collects what lies between the quoted names. For "a.txt" x "b.txt" the runs are empty, x and
    // empty; the empty ones are dropped after the loop and outside becomes x.
    stray << typed.mid(at, open < 0 ? -1 : open - at).trimmed();
    if (open < 0) break;
    const qsizetype close = typed.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) {  // an unclosed quote: the rest is the name
      if (open + 1 < typed.size()) names << typed.mid(open + 1);
      break;
    }
    if (close > open + 1) names << typed.mid(open + 1, close - open - 1);
    at = close + 1;
  }
  stray.removeAll(QString());
  if (outside) *outside = stray.join(QLatin1Char(' '));
  return names;
}

QString TFileChooser::TypedPath(const QString& name) const {
  QString path;
  if (name.startsWith(QLatin1String("file:/"), Qt::CaseInsensitive)) {
    // What a file manager copies: the path's bytes percent-encoded.
    const QUrl url(name, QUrl::TolerantMode);
    // A host other than localhost means another machine, so the empty result makes TakeTyped say
    // that the path is not local.
    if (!url.isValid() || (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))) return QString();
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing. %C4%E3 becomes the bytes
    // C4 E3, which PathFromBytes keeps although they are not UTF-8.
    path = PathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    if (!path.startsWith(QLatin1Char('/'))) return QString();
  } else if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/"))) {
    // HOME is read as bytes for the same reason as names are. "~/a" becomes the home folder plus
    // "/a"; "~a" does not come here and is a name in the listed folder.
    const QByteArray home = qgetenv("HOME");
    path = (home.isEmpty() ? QDir::homePath() : PathFromBytes(home)) + name.mid(1);
  } else {
    // A name or a relative path is taken in the listed folder.
    path = name.startsWith(QLatin1Char('/')) ? name : JoinPath(FFolder, name);
  }
  // cleanPath resolves ".." in the text alone, "/a/b/../c" to "/a/c". PathFromDialog then looks up
  // names typed or copied with U+FFFD in them.
  return PathFromDialog(QDir::cleanPath(path));
}

void TFileChooser::Take() {
  const QString typed = Location->text();
  // Text the dialog itself put into the box goes by the rows, whose stored paths are exact; the
  // shown text may hold U+FFFD and fit several files.
  if (typed.trimmed().isEmpty() || typed == PathForDisplay(FFolder) ||
      (!FSelectionText.isEmpty() && typed == FSelectionText))
    return TakeSelection();
  TakeTyped(typed);
}

void TFileChooser::TakeTyped(const QString& typed) {
  QString outside;
  const QStringList names = TypedNames(typed, &outside);
  if (!outside.isEmpty()) return ShowNote(NoteText(txt::TMsg::kChooserOutsideQuotes, outside));
  if (names.isEmpty()) return TakeSelection();
  if (names.size() > 1 && FMode == TMode::kFolder) return ShowNote(NoteText(txt::TMsg::kChooserOneFolderOnly));
  QStringList files;
  // All or nothing: the first name that cannot be taken ends the loop with a note, and files is
  // used only when every name has passed.
  for (const QString& name : names) {
    const QString path = TypedPath(name);
    if (path.isEmpty()) return ShowNote(NoteText(txt::TMsg::kChooserNotLocal, name));
    const QString shown = PathForDisplay(path);
    struct stat st {};
    if (::stat(ToPath(path).c_str(), &st) != 0)
      return ShowNote(NoteText(errno == ENOENT || errno == ENOTDIR ? txt::TMsg::kChooserMissing
                                                                   : txt::TMsg::kChooserInaccessible,
                               shown));
    if (S_ISDIR(st.st_mode)) {
      if (FMode == TMode::kFolder) {
        // The parent is remembered, so the next dialog shows the chosen folder among its
        // neighbours.
        gLastFolder = ParentFolder(path);
        return Finish({path});
      }
      if (names.size() > 1) return ShowNote(NoteText(txt::TMsg::kChooserFolderAmongFiles, shown));
      if (!Open(path)) ShowNote(NoteText(txt::TMsg::kChooserCannotOpenFolder, shown));
      return;
    }
    if (FMode == TMode::kFolder) return ShowNote(NoteText(txt::TMsg::kChooserNotAFolder, shown));
    files << path;
  }
  // files has at least one entry here, since names was not empty and each round either returned or
  // added a path. Typed files may lie in several folders; the first one's is remembered.
  gLastFolder = ParentFolder(files.front());
  Finish(files);
}

void TFileChooser::SelectionChanged() {
  QStringList names;
  QString folder;  // the first selected, taken when no file is
  for (int i = 0; i < List->count(); ++i) {
    const QListWidgetItem* item = List->item(i);
    if (!item->isSelected()) continue;
    if (item->data(kFolderRole).toBool()) {
      if (folder.isEmpty()) folder = item->text();
    } else if (FMode == TMode::kFiles) {
      names << item->text();
    }
  }
  if (names.isEmpty() && !folder.isEmpty()) names << folder;
  // Nothing selected: what the box shows is the user's to take.
  if (names.isEmpty()) FSelectionText.clear();
  if (names.isEmpty() || Location->hasFocus()) return;  // what is being typed stays
  // The quotes let TypedNames split the names again once the user edits the text. A single name
  // goes in bare.
  if (names.size() > 1)
    for (QString& name : names) name = QLatin1Char('"') + name + QLatin1Char('"');
  FSelectionText = names.join(QLatin1Char(' '));
  Location->setText(FSelectionText);
}

void TFileChooser::ItemActivated(QListWidgetItem* item) {
  if (!item) return;
  // Activating one row of a larger selection takes the whole selection, not just that row.
  if (FMode == TMode::kFiles && List->selectedItems().size() > 1) return TakeSelection();
  // A folder is entered in both modes. In kFolder it is therefore chosen with the Ok button or by
  // typing, not by activating it.
  if (item->data(kFolderRole).toBool()) {
    Open(item->data(kPathRole).toString());
  } else if (FMode == TMode::kFiles) {
    gLastFolder = FFolder;
    Finish({item->data(kPathRole).toString()});
  }
}

void TFileChooser::ListReturn() {
  if (QListWidgetItem* current = List->currentItem())
    ItemActivated(current);
  else
    TakeSelection();
}

void TFileChooser::TypeAhead(const QString& text) {
  // Letters that follow each other within the keyboard interval add up, "a" then "b" searching for
  // "ab"; after a pause the search starts anew.
  if (!FTypedTimer.isValid() || FTypedTimer.elapsed() > QApplication::keyboardInputInterval()) FTyped.clear();
  FTyped += text;
  FTypedTimer.start();
  for (int i = 0; i < List->count(); ++i) {
    QListWidgetItem* item = List->item(i);
    if (item->text().startsWith(FTyped, Qt::CaseInsensitive)) {
      // This also selects the row, so SelectionChanged puts its name into the box.
      List->setCurrentItem(item);
      List->scrollToItem(item);
      return;
    }
  }
}

void TFileChooser::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Location->setFocus(Qt::OtherFocusReason);
  Location->selectAll();
}

bool TFileChooser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != List && watched != Location))
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Keys on the number pad carry this modifier; without masking it, Enter there would not count as
  // a plain Return.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
  if (key->key() == Qt::Key_Up && mods == Qt::AltModifier) {
    GoUp();
    return true;
  }
  if (watched == Location) {
    if (!enter) return false;
    Take();
    return true;
  }
  if (enter) {
    ListReturn();
    return true;
  }
  // Only for the list: in the box Backspace has to delete a character, and that case has returned
  // above.
  if (key->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
    GoUp();
    return true;
  }
  const QString text = key->text();
  // Shift is allowed for capitals. Shortcuts with Ctrl or Alt and keys without a printable
  // character, such as the arrows, stay with the list.
  if ((mods & ~Qt::ShiftModifier) != Qt::NoModifier || text.isEmpty() || !text.at(0).isPrint()) return false;
  // A space starts no name: it keeps its meaning in the list unless letters came just before.
  const bool going = !FTyped.isEmpty() && FTypedTimer.isValid() &&
                     FTypedTimer.elapsed() <= QApplication::keyboardInputInterval();
  if (text == QLatin1String(" ") && !going) return false;
  TypeAhead(text);
  return true;
}

void TFileChooser::TakeSelection() {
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
  // The listed folder is remembered here, so choosing it without a selection opens the next dialog
  // inside it.
  if (FMode == TMode::kFolder) {
    gLastFolder = FFolder;
    return Finish({folder ? folder->data(kPathRole).toString() : FFolder});
  }
  if (!files.isEmpty()) {
    gLastFolder = FFolder;
    return Finish(files);
  }
  // A folder alone is opened; with nothing selected the listed one is read again.
  Open(folder ? folder->data(kPathRole).toString() : FFolder);
}

void TFileChooser::Finish(const QStringList& chosen) {
  // Stored before accept ends exec, so the caller can read Chosen as soon as exec returns.
  FChosen = chosen;
  accept();
}

void TFileChooser::ShowNote(const QString& text) {
  Note->setText(text);
  Note->setVisible(!text.isEmpty());
  // Open clears the note through here; returning now keeps the focus in the list while the user
  // walks through folders.
  if (text.isEmpty()) return;
  Location->setFocus(Qt::OtherFocusReason);
  Location->selectAll();  // what is typed next replaces it
}
