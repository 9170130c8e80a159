#pragma once
// Unit2: the replacement-list window and the dict.txt beside the program.
#include <QString>
#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

// dict.txt in the program folder, or the file named by the environment variable
// TXTTOOL_DICT.
QString DictFilePath();
// Reads dict.txt into arr_rep; false (arr_rep unchanged) when there is no dict.txt.
// Throws TxtError when it cannot be read or is not valid UTF-8.
bool LoadRepList();

class TForm2 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Controls (owned by the window through their parents).
  QPushButton* btn1;
  QGroupBox* grp1;
  QPlainTextEdit* mmo_rep;
  QGroupBox* GroupBox1;
  QPlainTextEdit* mmo_zz;

  // The OK step: arr_rep and dict.txt from mmo_rep, arr_zz from mmo_zz, then hide.
  // On a failed write the old dict.txt stays, the error is raised and the window
  // stays open.
  void SaveRepLists();

  // The application-level error box (the main window's when there is one); virtual so
  // window tests can read it.
  virtual void ShowErrorBox(const QString& message);

 public slots:
  void FormShow();
  void btn1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RunHandler(void (TForm2::*handler)());
};
