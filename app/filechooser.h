#pragma once
// The program's open and folder dialog. It lists a folder by its bytes, so a name that is
// not UTF-8 (GBK, as older Chinese systems and archives write them) is listed and chosen
// like any other: shown with U+FFFD for its bytes that are not UTF-8, given back under
// its own bytes (as PathFromBytes keeps them). Qt's own dialog lists such names not at all.
#include <QDialog>
#include <QString>
#include <QStringList>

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
  QListWidget* List;
  QPushButton* Ok;
  QPushButton* Cancel;

  // At most this many entries of one folder are listed.
  static constexpr int kMaxEntries = 100000;

 private:
  void GoUp();
  void LocationEntered();
  void ItemActivated(QListWidgetItem* item);
  void OkClicked();
  void Finish(const QStringList& chosen);

  TMode FMode;
  QString FMask;  // the name's end to match, lower-cased; empty: every file
  QString FFolder;
  QStringList FChosen;
};
