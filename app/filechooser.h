#pragma once
// The program's open and folder dialog. It lists a folder by its bytes, so a name that is
// not UTF-8 (GBK, as older Chinese systems and archives write them) is listed and chosen
// like any other: shown with U+FFFD for its bytes that are not UTF-8, given back under
// its own bytes (as PathFromBytes keeps them). Qt's own dialog lists such names not at all.
// The location box has the focus on opening, its text selected. Selecting in the list puts
// the selection's names there while the box has not the focus (several in double quotes).
// Return in the box and "打开"/"选择文件夹" take one road: what the box says when it holds
// something else than the listed folder or the names the selection put there, else the
// selection (kFiles: the selected files, else a selected folder is opened, else the listed
// one read again; kFolder: the selected folder, else the listed one). The box takes a path,
// a name or relative path in the listed folder, ~ and ~/… (the home folder), a file://
// address (its percent escapes give the path's bytes) or several names in double quotes
// ("a.txt" "b.txt", kFiles). A typed folder is opened in kFiles, chosen in kFolder. What
// cannot be taken is said in the note, the box's text selected: what is typed next replaces it.
// Keys as in desktop dialogs: Return in the list takes the selection; Backspace in the
// list or Alt+Up goes to the parent folder; letters typed in the list go to the first name
// starting with them.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TFileChooser : public QDialog {
  Q_OBJECT
 public:
  enum class TMode { kFiles, kFolder };
  // mask: "*.txt" lists the folders and the files whose names end so (any case); empty
  // lists every file. In kFolder mode only folders are listed.
  TFileChooser(QWidget* parent, const QString& title, TMode mode, const QString& mask = QString());

  // Lists folder (a path as PathFromBytes keeps it). False when it cannot be read.
  bool Open(const QString& folder);
  QString Folder() const { return FFolder; }
  // After exec: the chosen files (kFiles, in list order) or the one folder (kFolder).
  QStringList Chosen() const { return FChosen; }

  // The folder a dialog opens in: the one last chosen from, else the current folder.
  static QString StartFolder();

  QLineEdit* Location;
  QPushButton* Up;
  QLabel* Note;  // why a typed location was not taken; hidden when empty
  QListWidget* List;
  QPushButton* Ok;
  QPushButton* Cancel;

  // At most this many entries of one folder are listed.
  static constexpr int kMaxEntries = 100000;

  // The names typed into the location box: the texts inside double quotes, else the
  // whole text as one name. outside gets the text typed outside the quotes, its runs
  // joined by a space; empty when there is none.
  static QStringList TypedNames(const QString& typed, QString* outside = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GoUp();
  // Return in the location box and the Ok button.
  void Take();
  void TakeTyped(const QString& typed);
  void TakeSelection();
  // A typed name as a path (as PathFromBytes keeps it); empty when it names no local path.
  QString TypedPath(const QString& name) const;
  // Puts the selection's names into the location box.
  void SelectionChanged();
  void ItemActivated(QListWidgetItem* item);
  // Return in the list: the selection of several as "打开" takes it, else the current item.
  void ListReturn();
  // Letters typed in the list, added to those typed just before.
  void TypeAhead(const QString& text);
  void Finish(const QStringList& chosen);
  void ShowNote(const QString& text);

  TMode FMode;
  QString FMask;  // the name's end to match, lower-cased; empty: every file
  QString FFolder;
  QString FSelectionText;  // what SelectionChanged put into the box last
  QStringList FChosen;
  QString FTyped;             // letters typed in the list so far
  QElapsedTimer FTypedTimer;  // since the last of them
};
