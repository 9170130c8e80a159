// Unit1: the main window, its file list and the import (menu, drop); the heavy handlers
// live in form1_*.cpp. Controls sit at fixed positions and sizes. The file list's grid
// fills its panel exactly (474x428), no taller: a grid running below its panel would
// hide its last row and the lower arrow of its scroll bar.
#include "form1.h"

#include "model/zeqlogeditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include <dirent.h>

#include <exception>

#include "filechooser.h"
#include "form2.h"
#include "radiogroup.h"
#include "statusbar.h"
#include "text/ansicodec.h"
#include "text/appsettings.h"
#include "text/messages.h"
#include "text/txtencoding.h"
#include "wordmillvcl.h"

// Entry i belongs to grid row i + 1, since row 0 holds the headings. ImportOneFile fills an entry
// with the character count at 0, the encoding code at 1 and the path at 2, all as text.
std::vector<TFileEntry> arr_files;
// The grid row chosen, counted like the grid's rows; 0, the heading row, means that none is.
int sel_row = 0;
txt::TRepList arr_rep;
txt::TPatternList arr_zz;
TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

// Copies the UTF-16 units one by one, so the lone surrogates that stand for raw bytes in a path
// survive.
std::u16string ToU16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

QString FromU16(const std::u16string& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Turns a path kept by PathFromBytes back into its bytes: a lone unit from U+DC80 to U+DCFF
// becomes one byte, and the text between such units goes through encodeName. File calls need this
// form, as encodeName alone would not give such bytes back.
std::string ToPath(const QString& s) {
  std::string out;
  qsizetype start = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    // After a high surrogate the unit is half of an ordinary character. U+1F4C4 is D83D DCC4, and
    // its DCC4 must not become the byte C4.
    if (c < 0xDC80 || c > 0xDCFF || (i > 0 && QChar::isHighSurrogate(s[i - 1].unicode()))) continue;
    out += QFile::encodeName(s.mid(start, i - start)).toStdString();
    out += static_cast<char>(c - 0xDC00);
    start = i + 1;
  }
  return out + QFile::encodeName(s.mid(start)).toStdString();
}

// Decodes a name without losing bytes that are not UTF-8. Each of those becomes a lone low
// surrogate, which valid UTF-8 cannot produce, so ToPath can tell it from real text. The bytes 61
// FF 62 give a, U+DCFF, b.
QString PathFromBytes(const QByteArray& bytes) {
  QString out;
  std::string_view rest(bytes.constData(), static_cast<size_t>(bytes.size()));
  while (!rest.empty()) {
    const txt::TUtf8Scan scan = txt::ScanUtf8(rest);
    const size_t good = scan.ok ? rest.size() : static_cast<size_t>(scan.errorOffset);
    std::u16string text;
    txt::DecodeUtf8Strict(rest.substr(0, good), text);
    out += FromU16(text);
    // The rest was valid to its end, so there is no bad byte to read at this offset.
    if (good == rest.size()) break;
    out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(rest[good])));
    // At least the bad byte goes each time, so the loop ends even when no valid text comes before
    // it.
    rest.remove_prefix(good + 1);
  }
  return out;
}

// For the eye only: different raw bytes all become U+FFFD, so the result must not be used to open
// a file. Each unit is replaced by one unit, and the length stays the same.
QString PathForDisplay(const QString& path) {
  QString out = path;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const char16_t c = out[i].unicode();
    if (c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(out[i - 1].unicode())))
      out[i] = QChar(QChar::ReplacementCharacter);
  }
  return out;
}

// Finds the real name behind a path that shows U+FFFD. Each such part is looked up in its folder,
// and the result becomes the folder for the next part, so several damaged names in one path can be
// resolved from left to right.
QString PathFromDialog(const QString& chosen) {
  // A file may really have U+FFFD in its name; when the path exists as it stands, it is taken as
  // it is.
  if (!chosen.contains(QChar::ReplacementCharacter) || QFileInfo::exists(chosen)) return chosen;
  const QStringList parts = chosen.split(QLatin1Char('/'));
  QString out;  // the path so far, ending in '/' before each name after the first
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) out += QLatin1Char('/');
    QString part = parts[i];
    if (part.contains(QChar::ReplacementCharacter)) {
      // The first part of a relative path has no folder before it and is looked up in the current
      // one.
      const std::string folder = out.isEmpty() ? std::string(".") : ToPath(out);
      QByteArray found;
      int matches = 0;
      if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
          if (QString::fromUtf8(e->d_name) == part && ++matches == 1) found = e->d_name;
        ::closedir(d);
      }
      // Only a single match is taken. With two names that look alike, or a folder that cannot be
      // read, the part stays as given rather than becoming a guess.
      if (matches == 1) part = PathFromBytes(found);
    }
    out += part;
  }
  return out;
}

QString PathForDisplay(const std::string& path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }

namespace {

// Together 442 pixels of the grid's 474.
const int kColWidths[] = {37, 185, 80, 80, 60};
const char16_t* const kHeadings[] = {u"#", u"TXT文件", u"编码", u"字符数", u"状态"};
// Counts the heading row, so 17 rows are left for files in an empty list.
constexpr int kStartRows = 18;
// The blank stretch in lbl_split over which edt_splitNum lies. The label's text must keep it
// whenever the unit behind it changes, or the words would run under the box.
const QString kSplitLabelGap = QString(20, QLatin1Char(' '));

// The family when installed, else the installed CJK family, else the default.
QString InstalledFamily(const QString& wanted) {
  const QStringList families = QFontDatabase::families();
  if (families.contains(wanted, Qt::CaseInsensitive)) return wanted;
  for (const char* cjk : {"Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC"})
    if (families.contains(QLatin1String(cjk), Qt::CaseInsensitive)) return QLatin1String(cjk);
  return QFont().family();
}

// Pixels rather than points, because the controls have fixed pixel sizes and the text has to fit
// them at any screen resolution.
QFont PixelFont(const QString& family, int px) {
  QFont f(InstalledFamily(family));
  f.setPixelSize(px);
  return f;
}

// A group box holding one panel at 2,15 that fills it.
QGroupBox* MakeBox(const QString& caption, QWidget* parent, int x, int y, int w, int h, QWidget** panel) {
  auto* box = new QGroupBox(caption, parent);
  box->setGeometry(x, y, w, h);
  *panel = new QWidget(box);
  (*panel)->setGeometry(2, 15, w - 4, h - 17);
  return box;
}

QGroupBox* MakeBox(const QString& caption, QWidget* parent, int x, int y, int w, int h) {
  auto* box = new QGroupBox(caption, parent);
  box->setGeometry(x, y, w, h);
  return box;
}

// Gives the widget back with its own type, so that it can be created, placed and stored in one
// expression.
template <class T>
T* Place(T* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
  return w;
}

}  // namespace

TForm1::TForm1(QWidget* parent, bool runUpdateCheck)
    // CustomizeWindowHint: the window manager is given these buttons only (no maximise).
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      WordmillVcl1(std::make_unique<TWordmillVcl>()),
      FRunUpdateCheck(runUpdateCheck) {
  // The first window becomes the shared one; a later one leaves the pointer alone.
  if (!Form1) Form1 = this;
  CreateControls();
  // Comes after CreateControls, since it connects the controls made there, and so the values they
  // start with run no handler.
  ConnectHandlers();
  RunHandler([this] { FormCreate(); });
}

TForm1::~TForm1() {
  // Only the window that Form1 names clears the shared lists, so destroying a second window does
  // not empty the first one's.
  if (Form1 == this) {
    Form1 = nullptr;
    arr_files.clear();
    arr_rep.clear();
    arr_zz.clear();
  }
}

void TForm1::CreateControls() {
  setWindowTitle(QStringLiteral("Txt分割/编码转换/Word转Txt"));
  setFont(PixelFont(QStringLiteral("Tahoma"), 11));
  setFixedSize(788, 466);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect r = screen->availableGeometry();
    move(r.center() - QPoint(788 / 2, 466 / 2));
  }

  GroupBox1 = MakeBox(QStringLiteral("文件分割"), this, 480, 2, 306, 367, &Panel1);
  grp1 = MakeBox(QStringLiteral("保存到"), Panel1, 9, 6, 282, 56);
  edt_save = Place(new QLineEdit(grp1), 11, 21, 240, 21);
  btn_save = Place(new QPushButton(QStringLiteral("..."), grp1), 248, 20, 25, 24);
  rgSplitType = new TRadioGroup(QStringLiteral("分割方式"),
                                {QStringLiteral("字符"), QStringLiteral("章节"), QStringLiteral("行")}, 3,
                                Panel1);
  rgSplitType->setGeometry(10, 64, 149, 53);
  rgSplitType->SetItemIndex(0);
  grp2 = MakeBox(QStringLiteral("分割设置"), Panel1, 165, 64, 126, 53);
  lbl_split = Place(new QLabel(QStringLiteral("每份") + kSplitLabelGap + QStringLiteral("字符"), grp2), 9, 25,
                    108, 13);
  // Created after lbl_split and so stacked above it, over the label's gap.
  edt_splitNum = Place(new QLineEdit(QStringLiteral("0"), grp2), 35, 21, 55, 21);
  edt_splitNum->setAlignment(Qt::AlignCenter);
  grp3 = MakeBox(QStringLiteral("章节分割正则表达式"), Panel1, 10, 122, 282, 89);
  cbb_reg = Place(new QComboBox(grp3), 14, 27, 254, 21);
  cbb_reg->setEditable(true);
  cbb_reg->addItem(QStringLiteral(
      "第[一二两三四五六七八九十○零百千0-9１２３４５６７８９０]{1,12}(章|节|節|集|回)"));
  cbb_reg->setCurrentIndex(0);
  cbb_reg->lineEdit()->setCursorPosition(0);  // the pattern is wider than the box: show its start
  // A pattern chosen from the list, too, is shown from its start.
  connect(cbb_reg, &QComboBox::activated, this, [this] { cbb_reg->lineEdit()->setCursorPosition(0); });
  lbl2 = Place(new QLabel(QStringLiteral("匹配内容：第XX章,节,節,集,回"), grp3), 15, 60, 160, 13);
  btn1 = Place(new QPushButton(QStringLiteral("测试"), grp3), 189, 53, 80, 28);
  grp4 = MakeBox(QStringLiteral("分割内容替换删除"), Panel1, 10, 215, 282, 86);
  btn3 = Place(new QPushButton(QStringLiteral("编辑替换列表"), grp4), 13, 22, 257, 28);
  chk_delRep = Place(new QCheckBox(QStringLiteral("启用替换"), grp4), 16, 59, 67, 17);
  chk_delnull = Place(new QCheckBox(QStringLiteral("删除空行"), grp4), 113, 59, 67, 17);
  chk_delRN = Place(new QCheckBox(QStringLiteral("删除\\r\\n"), grp4), 210, 59, 65, 17);
  Button2 = Place(new QPushButton(QStringLiteral("Word --> TXT"), Panel1), 9, 309, 135, 34);
  btn2 = Place(new QPushButton(QStringLiteral("分割"), Panel1), 159, 309, 135, 34);

  GroupBox2 = MakeBox(QStringLiteral("编码转换"), this, 479, 372, 307, 74, &Panel2);
  lbl3 = Place(new QLabel(QStringLiteral("目标编码："), Panel2), 12, 22, 60, 13);
  cbb_Bm = Place(new QComboBox(Panel2), 76, 18, 75, 21);
  cbb_Bm->setEditable(true);
  cbb_Bm->addItems({QStringLiteral("UTF8"), QStringLiteral("ANSI")});
  cbb_Bm->setCurrentIndex(0);
  Button1 = Place(new QPushButton(QStringLiteral("转换"), Panel2), 159, 10, 133, 34);

  // The box leaves its panel 478 - 4 by 445 - 17, which is the 474 by 428 the grid takes from pnl1
  // below.
  GroupBox3 = MakeBox(QStringLiteral("Txt文件列表（表格区域鼠标右键--导入,或者直接将txt文件拖放到软件界面）"), this, 2,
                      1, 478, 445, &pnl1);
  strgrid = Place(new QTableWidget(60, 5, pnl1), 0, 0, pnl1->width(), pnl1->height());
  strgrid->horizontalHeader()->hide();
  strgrid->verticalHeader()->hide();
  strgrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  strgrid->verticalHeader()->setDefaultSectionSize(25);
  strgrid->verticalHeader()->setMinimumSectionSize(25);
  strgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One row highlighted, the one the pattern test uses.
  strgrid->setSelectionMode(QAbstractItemView::SingleSelection);
  strgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  strgrid->setShowGrid(true);
  strgrid->setWordWrap(false);
  strgrid->setFont(PixelFont(QStringLiteral("微软雅黑"), 12));
  strgrid->setStyleSheet(QStringLiteral("QTableWidget { background: white; color: black; gridline-color: #F3F3F3; }"));
  strgrid->setContextMenuPolicy(Qt::CustomContextMenu);

  stat1 = new TStatusBar({482, 300}, this);
  stat1->setGeometry(0, 447, 788, 19);

  FStatusTimer = new QTimer(this);
  FStatusTimer->setSingleShot(true);
  connect(FStatusTimer, &QTimer::timeout, this, &TForm1::ReleaseStatus);

  pm_importTXT = new QMenu(this);
  // "&" would make a hot key; the captions carry none.
  MenuItem1 = pm_importTXT->addAction(QStringLiteral("导入  Txt  文件"));
  N17 = pm_importTXT->addAction(QStringLiteral("清空"));
}

void TForm1::ConnectHandlers() {
  // Wraps a handler in RunHandler, because an exception must not travel through Qt's event loop.
  // Connect new handlers through this as well.
  auto guarded = [this](void (TForm1::*handler)()) {
    return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
  };
  connect(btn_save, &QPushButton::clicked, this, guarded(&TForm1::btn_saveClick));
  // A line edit has no signal for a double click, so eventFilter watches for it.
  edt_save->installEventFilter(this);
  connect(rgSplitType, &TRadioGroup::Click, this, guarded(&TForm1::rgSplitTypeClick));
  connect(btn1, &QPushButton::clicked, this, guarded(&TForm1::btn1Click));
  connect(btn2, &QPushButton::clicked, this, guarded(&TForm1::btn2Click));
  connect(btn3, &QPushButton::clicked, this, guarded(&TForm1::btn3Click));
  connect(Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
  connect(Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
  connect(stat1, &TStatusBar::Click, this, guarded(&TForm1::stat1Click));
  connect(MenuItem1, &QAction::triggered, this, guarded(&TForm1::MenuItem1Click));
  connect(N17, &QAction::triggered, this, guarded(&TForm1::N17Click));
  // A click that took the row's highlight away (Ctrl) chooses none: see below.
  connect(strgrid, &QTableWidget::cellClicked, this, [this](int row, int col) {
    if (strgrid->selectionModel()->isRowSelected(row, QModelIndex()))
      RunHandler([=, this] { strgridClickCell(row, col); });
  });
  // The keys move the highlight as a click does.
  connect(strgrid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
    // The flag keeps out the moves the program makes itself while it rebuilds the grid; row is -1
    // when the current cell is taken away.
    if (!FArrangingGrid && row >= 0) RunHandler([=, this] { strgridClickCell(row, col); });
  });
  // A click that leaves no row highlighted (Ctrl, or below the rows) leaves none chosen.
  connect(strgrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // While the grid is being arranged the highlight may vanish for a moment, and sel_row has to
    // outlast that for ShowSelectedRow to restore it.
    if (!FArrangingGrid && !strgrid->selectionModel()->hasSelection()) sel_row = 0;
  });
  // A right click selects the row it lands on, as a left click does, when the row holds a
  // file: the menu's import would otherwise make an empty row a file the user never
  // picked (the press on such a row is kept from the grid, see eventFilter).
  strgrid->viewport()->installEventFilter(this);
  connect(strgrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex at = strgrid->indexAt(pos);
    // The heading row and empty rows keep the present choice, but the menu still opens there.
    if (at.isValid() && RowHoldsFile(at.row())) {
      strgrid->setCurrentCell(at.row(), at.column());
      RunHandler([=, this] { strgridClickCell(at.row(), at.column()); });
    }
    pm_importTXT->popup(strgrid->viewport()->mapToGlobal(pos));
  });
}

// Every handler's failure ends here as a message box, and the program goes on. What the handler
// did before it threw is not undone.
void TForm1::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromUtf8(e.what()));
  }
}

void TForm1::ShowErrorBox(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(txt::MsgText(txt::TMsg::kErrorTitle)), message,
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // messages name files: "<b>.txt" is shown as typed
  box.exec();
}

void TForm1::FormCreate() {
  const txt::TAppSettings settings = txt::LoadAppSettings();
  std::string codePage = settings.CodePage.toStdString();
  // Checked before SetAnsiCodePage, so that an unusable setting never gets into the conversions.
  if (!txt::IsUsableCodePage(codePage)) {
    // Reported here once; everything after goes on with the default.
    ShowErrorBox(QString::fromStdString(txt::MsgText(txt::TMsg::kCodePageSettingUnusable,
                                                     {codePage, ToPath(QDir::toNativeSeparators(txt::SettingsPath())),
                                                      txt::kDefaultCodePage})));
    codePage = txt::kDefaultCodePage;
  }
  txt::SetAnsiCodePage(codePage);
  // The engine's ANSI texts go through the same code page.
  zeq::SetAnsiCodec({[](std::u16string_view t) { return txt::Utf16ToAnsi(t); },
                     [](std::string_view b) { return txt::AnsiToUtf16(b); }});
  // Panel 1 carries the text from the settings; ShowStatus writes to panel 0 alone, so messages do
  // not overwrite it.
  stat1->SetPanelText(1, settings.StatusText);
  // (1) files dropped on the window are imported.
  setAcceptDrops(true);
  // (2) the start-up check; (3) only when it lets the program go on.
  if (FRunUpdateCheck && !RunUpdateCheck()) {
    // Only a request, left for the code that made the window. The file list and the replacement
    // list are not set up in this case.
    FTerminateRequested = true;
    return;
  }
  SetupFileList(kStartRows);
  sel_row = 0;
  // Matches http or https followed by three words joined by dots; an address with only two such
  // words is not matched.
  arr_zz = {u"http[s]{0,1}://\\w+\\.\\w+\\.\\w+"};
  LoadRepList();
}

// During a hold only the newest text is remembered, and ReleaseStatus shows it when the hold ends.
void TForm1::ShowStatus(const QString& text) {
  if (FStatusHeld) {
    FPendingStatus = text;
    FStatusPending = true;
    return;
  }
  stat1->SetPanelText(0, text);
}

// Shows why something was refused and keeps later messages, such as a running batch's progress,
// from wiping it out at once.
void TForm1::ShowRefusal(const QString& text) {
  // Ends an earlier hold first; otherwise ShowStatus would put this text aside as pending instead
  // of showing it.
  ReleaseStatus();
  ShowStatus(text);
  FStatusHeld = true;
  FStatusPending = false;
  FStatusTimer->start(kRefusalHoldMs);
  QCoreApplication::instance()->installEventFilter(this);  // the user's next press ends the hold
}

void TForm1::ReleaseStatus() {
  if (!FStatusHeld) return;
  // Cleared before ShowStatus is called below, which would otherwise store the pending text again.
  // With nothing pending the refusal stays until the next message.
  FStatusHeld = false;
  FStatusTimer->stop();
  QCoreApplication::instance()->removeEventFilter(this);
  if (FStatusPending) ShowStatus(FPendingStatus);
  FStatusPending = false;
}

// With three files, rows 1 to 3 hold one. The lower bound is tested first, as a negative row would
// turn into a huge number in the cast.
bool TForm1::RowHoldsFile(int row) { return row >= 1 && static_cast<size_t>(row) <= arr_files.size(); }

void TForm1::SetRowState(int row, const QString& text) { SetCellText(row, 4, text); }

QString TForm1::CellText(int row, int col) const {
  const QTableWidgetItem* item = strgrid->item(row, col);
  // A cell has no item until something has been written to it, and then reads as empty.
  return item ? item->text() : QString();
}

void TForm1::SetCellText(int row, int col, const QString& text) {
  // Cells outside the grid are ignored without an error.
  if (row < 0 || row >= strgrid->rowCount() || col < 0 || col >= strgrid->columnCount()) return;
  QTableWidgetItem* item = strgrid->item(row, col);
  if (!item) {
    item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    // The grid owns the item from here on and deletes it when the contents are cleared.
    strgrid->setItem(row, col, item);
  }
  item->setText(text);
}

void TForm1::ClearGrid() {
  const QScopedValueRollback<bool> arranging(FArrangingGrid, true);
  // This takes the headings in row 0 as well, so SetupFileList has to follow to write them again.
  strgrid->clearContents();
}

// Sets the number of rows, the heading row included, and restores widths, headings and highlight.
// The cells of the file rows are not emptied; ClearGrid does that beforehand.
void TForm1::SetupFileList(int rowCount) {
  const QScopedValueRollback<bool> arranging(FArrangingGrid, true);
  strgrid->setRowCount(rowCount);
  for (int c = 0; c < 5; ++c) {
    strgrid->setColumnWidth(c, kColWidths[c]);
    SetCellText(0, c, QString::fromUtf16(kHeadings[c]));
  }
  ShowSelectedRow();
}

void TForm1::ShowSelectedRow() {
  // The rollback restores the value it found. Called from SetupFileList the flag therefore stays
  // true until that method is done as well.
  const QScopedValueRollback<bool> arranging(FArrangingGrid, true);
  if (sel_row > 0 && sel_row < strgrid->rowCount()) {
    // The current column is -1 when there is no current cell; column 0 is taken then, since the
    // whole row is highlighted anyway.
    strgrid->setCurrentCell(sel_row, qMax(0, strgrid->currentColumn()));
  } else {
    strgrid->setCurrentIndex(QModelIndex());
    strgrid->clearSelection();
  }
}

// A click on the heading row stores 0 and so chooses no file.
void TForm1::strgridClickCell(int row, int col) { sel_row = row; }

void TForm1::rgSplitTypeClick() {
  static const char16_t* const kUnits[] = {u"字符", u"章节", u"行"};
  const int mode = rgSplitType->ItemIndex();
  // Without a chosen button the index lies outside kUnits, and the label keeps its last unit.
  if (mode < 0 || mode > 2) return;
  lbl_split->setText(QStringLiteral("每份") + kSplitLabelGap + QString::fromUtf16(kUnits[mode]));
}

QString TForm1::BrowseFolder(const QString& caption) {
  TFileChooser dialog(this, caption.isEmpty() ? QStringLiteral("选择文件夹") : caption, TFileChooser::TMode::kFolder);
  // Cancelling gives an empty string, which callers take as no choice.
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen().value(0) : QString();
}

void TForm1::btn_saveClick() {
  QString dir = PathFromDialog(BrowseFolder(QStringLiteral("选择保存目录 ")));
  // After a cancel the folder entered before stays.
  if (dir.isEmpty()) return;
  dir = QDir::toNativeSeparators(dir);
  // "/home/a" becomes "/home/a/", while the root already ends in a separator and gets no second
  // one.
  if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
  edt_save->setText(dir);
}

void TForm1::edt_saveDblClick() { btn_saveClick(); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // During a hold this filter sees the events of the whole program, including objects that are no
  // widgets, so the type is checked before the cast. Presses in other windows do not count. The
  // press itself is not swallowed and still does its work.
  if (FStatusHeld && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) &&
      watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
    ReleaseStatus();
  if (watched == strgrid->viewport() && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    const QModelIndex at = strgrid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (!at.isValid() || !RowHoldsFile(at.row())) return true;
  }
  if (watched == edt_save && event->type() == QEvent::MouseButtonDblClick) {
    RunHandler([this] { edt_saveDblClick(); });
    // Consumed, so the line edit does not also select the word under the pointer.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::btn3Click() {
  if (!Form2) return;
  // A minimised window is brought back: showing it again would leave it an icon.
  Form2->setWindowState(Form2->windowState() & ~Qt::WindowMinimized);
  Form2->show();
  Form2->raise();
  Form2->activateWindow();
}

// Lets through only web addresses that have a host. A file address, or one typed without http or
// https, gives an empty QUrl, and the click on the status bar then does nothing.
QUrl TForm1::StatusUrlToOpen(const QString& setting) {
  const QUrl url(setting.trimmed(), QUrl::TolerantMode);  // a browser takes "a b.zip" too
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return QUrl();
  return url;
}

void TForm1::OpenWebUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

void TForm1::stat1Click() {
  // Loaded again at each click rather than kept from FormCreate.
  const QUrl url = StatusUrlToOpen(txt::LoadAppSettings().StatusUrl);
  if (url.isValid()) OpenWebUrl(url);
}

// Holds FBatchRunning for one long task and releases it when the scope ends, also by an exception.
// FStarted is worked out before the body sets the flag, so a second guard during a running task
// knows that it came too late. Callers must ask Started and stop when it is false.
TForm1::TBatch::TBatch(TForm1& form) : FForm(form), FStarted(!form.FBatchRunning) {
  if (!FStarted) FForm.ShowRefusal(BusyText());
  FForm.FBatchRunning = true;
}

QString TForm1::BusyText() { return QStringLiteral("正在处理中，请等当前任务完成后再试。"); }

QString TForm1::CloseWaitText() { return QStringLiteral("正在处理中，当前任务完成后才能关闭窗口。"); }

// Needed because a batch lets events through while it runs, so a menu or a drop can arrive in the
// middle of it. On true the caller has to return at once, as the refusal is already on show.
bool TForm1::RefusedForBatch(const QString& text) {
  if (!FBatchRunning) return false;
  ShowRefusal(text);
  return true;
}

TForm1::TBatch::~TBatch() {
  // A guard that was refused must not end the task of the one that holds the flag.
  if (FStarted) FForm.FBatchRunning = false;
}

void TForm1::N17Click() {
  if (RefusedForBatch()) return;  // the batch walks arr_files
  ClearGrid();
  SetupFileList(kStartRows);
  arr_files.clear();
  ShowStatus(QString());
}

QStringList TForm1::OpenFilesDialog(const QString& mask) {
  TFileChooser dialog(this, QStringLiteral("导入") + mask + QStringLiteral("文件"), TFileChooser::TMode::kFiles, mask);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : QStringList();
}

void TForm1::MenuItem1Click() {
  if (RefusedForBatch()) return;
  QStringList names = OpenFilesDialog(QStringLiteral("*.txt"));
  // Paths without U+FFFD pass unchanged. After a cancel names is empty, and ImportFiles then
  // leaves the present list alone.
  for (QString& name : names) name = PathFromDialog(name);
  ImportFiles(names);
}

QMessageBox::StandardButton TForm1::AskReplaceFile(const QString& path, bool changedPiece) {
  const QString found = changedPiece ? QStringLiteral("“%1”是本程序写的分割文件，写入后已被修改。")
                                     : QStringLiteral("“%1”已存在，不是本程序写的分割文件。");
  const QString text = found.arg(QDir::toNativeSeparators(path)) +
                       QStringLiteral("\n要把它移到回收站，再写入新的分割文件吗？");
  QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text,
                  QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll, this);
  // Return alone must not move a file away, so the button that keeps it is the default.
  box.setDefaultButton(QMessageBox::No);
  box.setTextFormat(Qt::PlainText);  // the text names a file
  return QMessageBox::StandardButton(box.exec());
}

QStringList TForm1::FilterDroppedNames(const QStringList& names) {
  QStringList kept;
  for (const QString& name : names)
    if (name.right(3).toUpper() == QLatin1String("TXT")) kept << name;
  return kept;
}

// During a batch a drag is refused to its source, which shows that nothing is taken.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  if (RefusedForBatch())
    event->ignore();
  else
    event->acceptProposedAction();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The batch is still on the stack inside this window's methods, so the window stays open until
  // it has finished.
  if (RefusedForBatch(CloseWaitText()))
    event->ignore();
  else
    QWidget::closeEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  // A batch may start while a drag is already over the window. Moves come in quick succession, so
  // no message is shown for them.
  if (FBatchRunning) event->ignore();
}

void TForm1::dropEvent(QDropEvent* event) {
  if (RefusedForBatch()) {
    // Tells the source that nothing was taken.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return;
  }
  QStringList names;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) {
      // The name's bytes, also where they are not UTF-8 (toLocalFile would lose them).
      const QString path = url.host().isEmpty()
                               ? PathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()))
                               : url.toLocalFile();
      // A URL that names a host went through toLocalFile, which keeps the host in the path; the
      // others keep their exact bytes.
      names << QDir::toNativeSeparators(path);
    }
  event->acceptProposedAction();
  // With no text file among the names nothing is queued, and the present list stays.
  if (FilterDroppedNames(names).isEmpty()) return;
  // Imported once the drop is delivered: the drag source waits until this returns.
  QMetaObject::invokeMethod(
      this, [this, names] { RunHandler([this, names] { WmDropFiles(names); }); }, Qt::QueuedConnection);
}

// The queued call carries all dropped names, so they are filtered here once more before the
// import.
void TForm1::WmDropFiles(const QStringList& names) { ImportFiles(FilterDroppedNames(names)); }

void TForm1::ImportFiles(const QStringList& names) {
  if (names.isEmpty()) return;
  // Checked here too, because a batch may have begun between a drop and its queued import. The
  // guard comes before the list is touched, so a refusal loses nothing.
  const TBatch batch(*this);
  if (!batch.Started()) return;
  ClearGrid();
  // One row more than there are files, for the headings: three files need four rows.
  SetupFileList(static_cast<int>(names.size()) + 1);
  // Replaces the old list and gets its full size at once, so ImportOneFile finds its entry by
  // index. Entries not reached yet are empty while events run in between.
  arr_files.assign(static_cast<size_t>(names.size()), TFileEntry{});
  for (int i = 0; i < names.size(); ++i) {
    // Keeps the window alive during a long import. Handlers may run here, and FBatchRunning is
    // what stops them from changing arr_files under the loop.
    QCoreApplication::processEvents();
    ImportOneFile(i, names[i]);
  }
  ShowStatus(QStringLiteral("txt文件导入完成."));
}

void TForm1::ImportOneFile(int index, const QString& name) {
  const int row = index + 1;
  const txt::TTextFileInfo info = txt::InspectTextFile(ToPath(name));
  // Padded to at least three digits: 7 becomes 007, and 1000 stays whole.
  SetCellText(row, 0, QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0')));
  SetCellText(row, 1, PathForDisplay(QFileInfo(name).fileName()));
  SetCellText(row, 2, FromU16(txt::EncodingLabel(info.code)));
  TFileEntry& entry = arr_files.at(static_cast<size_t>(index));
  // The path keeps its lone surrogates, so ToPath can turn the entry back into the file's exact
  // bytes later; column 1 shows only the readable file name.
  entry[2] = ToU16(name);
  entry[1] = ToU16(QString::number(info.code));
  // A code outside 0 to kEncAnsi names no encoding to work with. The file keeps its row and its
  // entry, marked Err with a count of 0, so the rows after it still match their entries.
  if (info.code > txt::kEncAnsi || info.code < 0) {
    entry[0] = std::u16string(1, u'0');
    SetCellText(row, 3, QStringLiteral("0"));
    SetRowState(row, QStringLiteral("Err"));
  } else {
    // A file that was not counted gets an empty count, which is different from the 0 of an empty
    // or failed one.
    entry[0] = info.counted ? ToU16(QString::number(info.count)) : std::u16string();
    SetCellText(row, 3, FromU16(entry[0]));
    SetRowState(row, QString());
  }
}
