#pragma once
// Unit1: the main window: the file list, the split, conversion and Word-to-text panels.
#include <QMessageBox>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "text/replist.h"
#include "text/splitoutput.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QUrl;
class TForm2;
class TRadioGroup;
class TStatusBar;
class TWordmillVcl;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // Builds the controls and runs FormCreate. With runUpdateCheck false the start-up
  // check is skipped and FormCreate goes on as if it had let the program go on.
  explicit TForm1(QWidget* parent = nullptr, bool runUpdateCheck = true);
  ~TForm1() override;

  // Controls (owned by the window through their parents).
  QGroupBox* GroupBox1;
  QWidget* Panel1;
  QGroupBox* grp1;
  QLineEdit* edt_save;
  QPushButton* btn_save;
  TRadioGroup* rgSplitType;
  QGroupBox* grp2;
  QLabel* lbl_split;
  QLineEdit* edt_splitNum;
  QGroupBox* grp3;
  QComboBox* cbb_reg;
  QLabel* lbl2;
  QPushButton* btn1;
  QGroupBox* grp4;
  QPushButton* btn3;
  QCheckBox* chk_delRep;
  QCheckBox* chk_delnull;
  QCheckBox* chk_delRN;
  QPushButton* Button2;
  QPushButton* btn2;
  QGroupBox* GroupBox2;
  QWidget* Panel2;
  QLabel* lbl3;
  QComboBox* cbb_Bm;
  QPushButton* Button1;
  QGroupBox* GroupBox3;
  QWidget* pnl1;
  QTableWidget* strgrid;
  TStatusBar* stat1;
  QMenu* pm_importTXT;
  QAction* MenuItem1;
  QAction* N17;
  // The document component the Word batch loads into, made with the window (a failed
  // document stays in it until the next load).
  std::unique_ptr<TWordmillVcl> WordmillVcl1;

  // True when the start-up check ended the program: main leaves without the loop.
  bool TerminateRequested() const { return FTerminateRequested; }

  void ShowStatus(const QString& text);
  void SetRowState(int row, const QString& text);
  // Text of a grid cell; empty for a cell never set.
  QString CellText(int row, int col) const;
  void SetCellText(int row, int col, const QString& text);
  // The file-list set-up: row count, column widths and the heading row.
  void SetupFileList(int rowCount);

  // Imports the named files (menu and drop both end here). An empty list changes nothing.
  void ImportFiles(const QStringList& names);
  // Names of a drop that are kept: last three characters, upper-cased, are "TXT".
  static QStringList FilterDroppedNames(const QStringList& names);
  // The address a status-bar click opens: only http and https; invalid otherwise.
  static QUrl StatusUrlToOpen(const QString& setting);

  // One batch at a time (import, split, conversion, Word to text). Pending events run
  // during a batch, so a click may arrive in the middle of one: a second batch, and the
  // actions that change the file list (import, drop, clear), are then refused and the
  // status line says so (BusyText); a drop is refused to its source.
  class TBatch {
   public:
    explicit TBatch(TForm1& form);
    ~TBatch();
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;
    // False when another batch was running: the action is refused.
    bool Started() const { return FStarted; }

   private:
    TForm1& FForm;
    bool FStarted;
  };
  bool BatchRunning() const { return FBatchRunning; }

  // Runs a handler; an error it does not handle is shown in the error box.
  void RunHandler(const std::function<void()>& handler);

  // Dialogs, virtual so window tests can answer them.
  // The open dialog with multiple selection; no names when cancelled.
  virtual QStringList OpenFilesDialog(const QString& mask);
  // The folder dialog; empty when cancelled.
  virtual QString BrowseFolder(const QString& caption);
  // The application-level error box.
  virtual void ShowErrorBox(const QString& message);
  // Opens an address in the default browser.
  virtual void OpenWebUrl(const QUrl& url);
  // Asked before a piece is written where a file the program did not write, or a piece
  // of its own changed since (changedPiece), has its name: Yes moves that file to the
  // trash and writes the piece, No keeps it; YesToAll and NoToAll answer the same for
  // the rest of the batch.
  virtual QMessageBox::StandardButton AskReplaceFile(const QString& path, bool changedPiece);

  // The status text of an action refused while a batch runs.
  static QString BusyText();
  // The status text of a close refused while a batch runs.
  static QString CloseWaitText();
  // How long a refusal's text stays at least, unless the user acts before.
  static constexpr int kRefusalHoldMs = 2000;

 public slots:
  void FormCreate();
  void strgridClickCell(int row, int col);
  void rgSplitTypeClick();
  void btn_saveClick();
  void edt_saveDblClick();
  void btn3Click();
  void stat1Click();
  void N17Click();
  void MenuItem1Click();
  // The files dropped on the window: those FilterDroppedNames keeps are imported.
  void WmDropFiles(const QStringList& names);
  void Button1Click();  // form1_convert.cpp
  void btn1Click();     // form1_split.cpp
  void btn2Click();     // form1_split.cpp
  void Button2Click();  // form1_word.cpp

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The window stays open while a batch runs: it would go on writing unseen.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- window, file list, import (form1.cpp)
  void CreateControls();
  void ConnectHandlers();
  void ImportOneFile(int index, const QString& name);
  void ClearGrid();
  // The grid's highlight on row sel_row, none when it is not a row of the grid.
  void ShowSelectedRow();
  // Refuses an action while a batch runs, saying so in the status line: true when refused.
  bool RefusedForBatch(const QString& text = BusyText());
  // Shows a refusal's text and holds it (kRefusalHoldMs, or until the next press of a
  // key or mouse button in the window): status texts set meanwhile wait, the last shown then.
  void ShowRefusal(const QString& text);
  void ReleaseStatus();
  // Row r holds a file of the list.
  static bool RowHoldsFile(int row);

  bool FRunUpdateCheck;
  bool FTerminateRequested = false;
  bool FBatchRunning = false;
  bool FArrangingGrid = false;  // the grid's rows are set up: its current cell is not a click
  bool FStatusHeld = false;     // a refusal's text is on the status line
  bool FStatusPending = false;  // a text waits for it
  QString FPendingStatus;
  class QTimer* FStatusTimer = nullptr;

  // ---- start-up update check (form1_update.cpp)
  // True when the program goes on; false ends it.
  bool RunUpdateCheck();

  // ---- conversion (form1_convert.cpp)

  // ---- split and pattern test (form1_split.cpp)

  // ---- Word to text (form1_word.cpp)
};

// Global state of the main window's unit, living for the whole run.
using TFileEntry = std::array<std::u16string, 3>;  // [0] count, [1] code, [2] full path
extern std::vector<TFileEntry> arr_files;
extern int sel_row;  // grid row last clicked; 0 none; entry sel_row - 1
extern txt::TRepList arr_rep;
extern txt::TPatternList arr_zz;
extern TForm1* Form1;
extern TForm2* Form2;

// The split's closing status line and the state of a row whose pieces were kept back.
QString SplitFinishedText(const txt::TKeptFiles& kept);
QString KeptState(int64_t kept);

// QString <-> std::u16string at the window edge.
std::u16string ToU16(const QString& s);
QString FromU16(const std::u16string& s);
// A path in the form the text library takes (the file-system encoding); U+DC80..U+DCFF
// give back the bytes PathFromBytes kept in them.
std::string ToPath(const QString& s);
// A local path from its bytes: bytes that are not UTF-8 are kept as U+DC80..U+DCFF.
QString PathFromBytes(const QByteArray& bytes);
// A path a dialog gave, whose names it decoded with U+FFFD for bytes that are not UTF-8:
// each such name is looked up in its folder and, where exactly one entry shows as it,
// replaced by that entry's bytes (as PathFromBytes keeps them). Other paths are kept.
QString PathFromDialog(const QString& chosen);
// A path (or name) as shown to the user: each byte kept by PathFromBytes is U+FFFD.
QString PathForDisplay(const QString& path);
// A path in the text library's form (bytes) as shown to the user: bytes that are not
// UTF-8 are U+FFFD.
QString PathForDisplay(const std::string& path);
