#pragma once
// The program's open and folder dialog. It lists a folder by its bytes, so a name that is
// not UTF-8 (GBK, as older Chinese systems and archives write them) is listed and chosen
// like any other: shown with U+FFFD for its bytes that are not UTF-8, given back under
// its own bytes (as PathFromBytes keeps them). Qt's own dialog lists such names not at all.
// Keys as in desktop dialogs: the location box has the focus on opening, its text selected;
// it takes a path, a name in the listed folder, or several names in double quotes
// ("a.txt" "b.txt", kFiles); Return in the list takes the selection as "打开" does;
// Backspace in the list or Alt+Up goes to the parent folder; letters typed in the list go
// to the first name starting with them.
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
  // whole text as one name.
  static QStringList TypedNames(const QString& typed);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GoUp();
  void LocationEntered();
  void ItemActivated(QListWidgetItem* item);
  // Return in the list: the selection of several as "打开" takes it, else the current item.
  void ListReturn();
  // Letters typed in the list, added to those typed just before.
  void TypeAhead(const QString& text);
  void OkClicked();
  void Finish(const QStringList& chosen);
  void ShowNote(const QString& text);

  TMode FMode;
  QString FMask;  // the name's end to match, lower-cased; empty: every file
  QString FFolder;
  QStringList FChosen;
  QString FTyped;             // letters typed in the list so far
  QElapsedTimer FTypedTimer;  // since the last of them
};
