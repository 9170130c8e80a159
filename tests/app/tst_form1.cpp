// The main window driven offscreen: controls, file list, import by menu and drop, clear.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>
#include <QDialogButtonBox>
#include <QTranslator>
#include <QWindow>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cstdio>
#include <map>
#include <random>

#include "form1.h"
#include "form2.h"
#include "qttranslation.h"
#include "text/ansicodec.h"
#include "radiogroup.h"
#include "statusbar.h"
#include "wordmillvcl.h"

namespace {

// The window with its dialogs answered by the test.
class TTestForm1 : public TForm1 {
 public:
  // The answers are set before the action that asks for them. An empty openAnswer or folderAnswer
  // acts as a cancelled dialog.
  TTestForm1() : TForm1(nullptr, false) {}
  QStringList openAnswer;
  QString folderAnswer;
  QString lastOpenMask, lastFolderCaption;
  // Messages are collected here because a real modal box would hold the test until someone closed
  // it.
  QStringList errors;
  QList<QUrl> opened;

  QStringList OpenFilesDialog(const QString& mask) override {
    lastOpenMask = mask;
    return openAnswer;
  }
  QString BrowseFolder(const QString& caption) override {
    lastFolderCaption = caption;
    return folderAnswer;
  }
  // Not yet in force while TForm1's constructor runs, since virtual calls there reach TForm1's own
  // version. An error at start-up therefore opens a real box, which
  // unusableCodePageIsReportedOnceAndTheDefaultUsed has to close itself.
  void ShowErrorBox(const QString& message) override { errors << message; }
  void OpenWebUrl(const QUrl& url) override { opened << url; }
};

// Takes zero bytes as well, which a QByteArray made from a plain string literal would stop at, and
// spares the casts for values above 0x7F.
QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int x : bytes) b.append(static_cast<char>(x));
  return b;
}

// Returns a value, so QVERIFY cannot be used here; a failed write ends the whole run through
// qFatal. The file is closed on return and can be imported at once.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write fixture");
  return path;
}

// All five cells of a row as one list, so that one comparison covers number, name, encoding, count
// and state.
QStringList Row(const TForm1& w, int row) {
  QStringList cells;
  for (int c = 0; c < 5; ++c) cells << w.CellText(row, c);
  return cells;
}

// The blanks between the first word and the unit in lbl_split. Both the caption test and the split
// mode test expect exactly twenty.
const QString kSpaces = QString(20, QLatin1Char(' '));

}  // namespace

// Each test drives a new window through its menu actions, mouse clicks or drop events and reads
// the result from the grid, the status panels and the globals arr_files, sel_row and arr_zz. Those
// globals outlive a window, so a test that cares about an earlier value sets it first. Dialogs are
// answered by TTestForm1, while settings come from FHome, where a test writes a file, uses it and
// removes it again before its checks.
class TstForm1 : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // No dict.txt and no settings of the machine reach the tests.
    QVERIFY(FHome.isValid());
    // The names are fixed once, but the files exist only while a test has written them.
    qputenv("TXTTOOL_DICT", FHome.filePath("dict.txt").toUtf8());
    qputenv("TXTTOOL_INI", FHome.filePath("TxtTool.ini").toUtf8());
  }
  void init() {
    FForm = new TTestForm1;
    FForm->show();
    // Visible rectangles and click positions are reliable only once the window has really been
    // shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(FForm));
  }
  void cleanup() {
    delete FForm;
    FForm = nullptr;
  }

  void startUpState() {
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Txt分割/编码转换/Word转Txt"));
    QCOMPARE(FForm->size(), QSize(788, 466));
    // Equal minimum and maximum mean that the window cannot be resized.
    QCOMPARE(FForm->minimumSize(), FForm->maximumSize());
    // The heading and 17 empty rows; clearing the list has to come back to this number.
    QCOMPARE(FForm->strgrid->rowCount(), 18);
    QCOMPARE(FForm->strgrid->columnCount(), 5);
    QVERIFY(FForm->strgrid->horizontalHeader()->isHidden());
    QVERIFY(FForm->strgrid->verticalHeader()->isHidden());
    const int widths[] = {37, 185, 80, 80, 60};
    for (int c = 0; c < 5; ++c) QCOMPARE(FForm->strgrid->columnWidth(c), widths[c]);
    QCOMPARE(FForm->strgrid->rowHeight(5), 25);
    QCOMPARE(Row(*FForm, 0), (QStringList{"#", "TXT文件", "编码", "字符数", "状态"}));
    QCOMPARE(FForm->strgrid->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(FForm->strgrid->selectionBehavior(), QAbstractItemView::SelectRows);
    // The lists and the selected row are globals, not members, so these values have to hold for a
    // newly made window.
    QCOMPARE(sel_row, 0);
    QCOMPARE(arr_zz, (txt::TPatternList{u"http[s]{0,1}://\\w+\\.\\w+\\.\\w+"}));
    QVERIFY(arr_files.empty());
    QVERIFY(FForm->acceptDrops());
    QCOMPARE(FForm->rgSplitType->ItemIndex(), 0);
    QCOMPARE(FForm->edt_splitNum->text(), QStringLiteral("0"));
    QCOMPARE(FForm->edt_splitNum->alignment(), Qt::AlignCenter);
    QVERIFY(FForm->cbb_reg->isEditable());
    QCOMPARE(FForm->cbb_reg->count(), 1);
    QCOMPARE(FForm->cbb_reg->currentText(),
             QStringLiteral("第[一二两三四五六七八九十○零百千0-9１２３４５６７８９０]{1,12}(章|节|節|集|回)"));
    QCOMPARE(FForm->cbb_Bm->currentText(), QStringLiteral("UTF8"));
    QCOMPARE(FForm->cbb_Bm->itemText(1), QStringLiteral("ANSI"));
    for (QCheckBox* box : {FForm->chk_delRep, FForm->chk_delnull, FForm->chk_delRN}) QVERIFY(!box->isChecked());
    // The order counts too: import first, then clear.
    QCOMPARE(FForm->pm_importTXT->actions(), (QList<QAction*>{FForm->MenuItem1, FForm->N17}));
    // The document component is made with the window.
    QVERIFY(FForm->WordmillVcl1 != nullptr);
    QCOMPARE(FForm->WordmillVcl1->ComponentVersion(), std::u16string(u"2.00.52"));
  }

  void settingsAndDictAtStartUp() {
    // The window made by init started without these files, so it is replaced by one that finds
    // them.
    delete FForm;
    Write(FHome, "TxtTool.ini", "[General]\nStatusText=\xE4\xBF\xA1\xE6\x81\xAF\n");
    // The literal is split after \xBF because the letter a would be read as another hex digit. The
    // lines give two entries, a replaced by b and c replaced by nothing.
    Write(FHome, "dict.txt", "\xEF\xBB\xBF" "a,b\r\nc,\r\n");
    FForm = new TTestForm1;
    // Removed as soon as the constructor has read them. A failing check returns at once and would
    // leave them to the tests that follow.
    QFile::remove(FHome.filePath("TxtTool.ini"));
    QFile::remove(FHome.filePath("dict.txt"));
    QCOMPARE(FForm->stat1->PanelText(1), QStringLiteral("信息"));
    QCOMPARE(arr_rep.size(), size_t{2});
    QCOMPARE(FromU16(arr_rep[1].find), QStringLiteral("c"));
    QVERIFY(FForm->errors.isEmpty());
  }

  void captionsAndPlaces_data() {
    // Qt Test builds this table before init has made the window, so the controls are named by text
    // and looked up later.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Positions are relative to each control's parent. The two menu actions have none and carry an
    // empty rectangle that is not compared.
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("GroupBox1") << "GroupBox1" << "文件分割" << QRect(480, 2, 306, 367);
    QTest::newRow("grp1") << "grp1" << "保存到" << QRect(9, 6, 282, 56);
    QTest::newRow("btn_save") << "btn_save" << "..." << QRect(248, 20, 25, 24);
    QTest::newRow("rgSplitType") << "rgSplitType" << "分割方式" << QRect(10, 64, 149, 53);
    QTest::newRow("lbl_split") << "lbl_split" << "每份" + kSpaces + "字符" << QRect(9, 25, 108, 13);
    QTest::newRow("grp3") << "grp3" << "章节分割正则表达式" << QRect(10, 122, 282, 89);
    QTest::newRow("lbl2") << "lbl2" << "匹配内容：第XX章,节,節,集,回" << QRect(15, 60, 160, 13);
    QTest::newRow("btn1") << "btn1" << "测试" << QRect(189, 53, 80, 28);
    QTest::newRow("btn3") << "btn3" << "编辑替换列表" << QRect(13, 22, 257, 28);
    QTest::newRow("chk_delRep") << "chk_delRep" << "启用替换" << QRect(16, 59, 67, 17);
    QTest::newRow("chk_delnull") << "chk_delnull" << "删除空行" << QRect(113, 59, 67, 17);
    QTest::newRow("chk_delRN") << "chk_delRN" << "删除\\r\\n" << QRect(210, 59, 65, 17);
    QTest::newRow("Button2") << "Button2" << "Word --> TXT" << QRect(9, 309, 135, 34);
    QTest::newRow("btn2") << "btn2" << "分割" << QRect(159, 309, 135, 34);
    QTest::newRow("GroupBox2") << "GroupBox2" << "编码转换" << QRect(479, 372, 307, 74);
    QTest::newRow("lbl3") << "lbl3" << "目标编码：" << QRect(12, 22, 60, 13);
    QTest::newRow("Button1") << "Button1" << "转换" << QRect(159, 10, 133, 34);
    QTest::newRow("GroupBox3") << "GroupBox3" << "Txt文件列表（表格区域鼠标右键--导入,或者直接将txt文件拖放到软件界面）"
                               << QRect(2, 1, 478, 445);
    QTest::newRow("stat1") << "stat1" << "" << QRect(0, 447, 788, 19);
    QTest::newRow("MenuItem1") << "MenuItem1" << "导入  Txt  文件" << QRect();
    QTest::newRow("N17") << "N17" << "清空" << QRect();
  }
  void captionsAndPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    const std::map<QString, QObject*> controls = {
        {"GroupBox1", FForm->GroupBox1}, {"grp1", FForm->grp1},         {"btn_save", FForm->btn_save},
        {"rgSplitType", FForm->rgSplitType}, {"lbl_split", FForm->lbl_split}, {"grp3", FForm->grp3},
        {"lbl2", FForm->lbl2},           {"btn1", FForm->btn1},         {"btn3", FForm->btn3},
        {"chk_delRep", FForm->chk_delRep}, {"chk_delnull", FForm->chk_delnull}, {"chk_delRN", FForm->chk_delRN},
        {"Button2", FForm->Button2},     {"btn2", FForm->btn2},         {"GroupBox2", FForm->GroupBox2},
        {"lbl3", FForm->lbl3},           {"Button1", FForm->Button1},   {"GroupBox3", FForm->GroupBox3},
        {"stat1", FForm->stat1},         {"MenuItem1", FForm->MenuItem1}, {"N17", FForm->N17}};
    // at throws for a name missing from the map, so a new row in the table needs its entry here.
    QObject* o = controls.at(name);
    // Stays empty for a control none of the casts below fits, which is what the stat1 row expects.
    QString text;
    if (auto* b = qobject_cast<QGroupBox*>(o)) text = b->title();
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(o)) text = l->text();
    else if (auto* a = qobject_cast<QAction*>(o)) text = a->text();
    QCOMPARE(text, caption);
    // Menu actions are not widgets and skip this check.
    if (auto* w = qobject_cast<QWidget*>(o)) QCOMPARE(w->geometry(), geometry);
  }

  void importEveryCode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("code");
    const QByteArray bom = Bytes({0xEF, 0xBB, 0xBF});
    // The expected count is the window's own and not the plain number of characters: these five
    // are shown as 3, and the three of the ansi row as 2.
    QTest::newRow("utf8") << QByteArray("ab \xE4\xB8\xAD\xE6\x96\x87") << "UTF8" << "3" << "" << 0;
    QTest::newRow("utf8 bom") << bom + "abcd" << "UTF8-BOM" << "4" << "" << 1;
    // The mark alone settles the encoding. FF cannot occur in UTF-8, so the count stays blank, yet
    // the row is not marked Err.
    QTest::newRow("bom invalid") << bom + Bytes({0xFF, 0x41}) << "UTF8-BOM" << "" << "" << 1;
    QTest::newRow("ansi") << Bytes({0xD6, 0xD0, 0xCE, 0xC4, 0x61}) << "ANSI" << "2" << "" << 2;
    // From here on the encoding is named but the file cannot be used: the count is 0 and the state
    // Err.
    QTest::newRow("utf16 le") << Bytes({0xFF, 0xFE, 0x41, 0x00}) << "UTF16-LE" << "0" << "Err" << 3;
    QTest::newRow("utf16 be") << Bytes({0xFE, 0xFF, 0x00, 0x41}) << "UTF16-BE" << "0" << "Err" << 4;
    QTest::newRow("utf32 be") << Bytes({0x00, 0x00, 0x00, 0x41}) << "UTF32-BE" << "0" << "Err" << 5;
    QTest::newRow("utf32 le") << Bytes({0x00, 0x00, 0xFE, 0xFF}) << "UTF32-LE" << "0" << "Err" << 6;
    // Too short to be recognised, while the three bytes of "abc" in other tests come out as UTF8.
    QTest::newRow("two bytes") << QByteArray("ab") << "Other" << "0" << "Err" << 9;
    QTest::newRow("empty") << QByteArray() << "Other" << "0" << "Err" << 9;
  }
  void importEveryCode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QString, count);
    QFETCH(QString, state);
    QFETCH(int, code);
    QTemporaryDir dir;
    // A plain file in front shows that the case under test neither disturbs the row above it nor
    // loses its own number, 002.
    const QString first = Write(dir, "first.txt", "hello");
    const QString path = Write(dir, "文件.txt", bytes);
    FForm->openAnswer = {first, path};
    FForm->MenuItem1->trigger();
    QCOMPARE(FForm->lastOpenMask, QStringLiteral("*.txt"));
    QCOMPARE(FForm->strgrid->rowCount(), 3);
    QCOMPARE(Row(*FForm, 1), (QStringList{"001", "first.txt", "UTF8", "5", ""}));
    QCOMPARE(Row(*FForm, 2), (QStringList{"002", "文件.txt", label, count, state}));
    QCOMPARE(arr_files.size(), size_t{2});
    // Each entry of arr_files keeps three texts: the count, the number of the encoding and the
    // full path. The grid shows the encoding by name and the file without its folder.
    QCOMPARE(FromU16(arr_files[1][0]), count);
    QCOMPARE(FromU16(arr_files[1][1]), QString::number(code));
    QCOMPARE(FromU16(arr_files[1][2]), path);
    QCOMPARE(FForm->stat1->PanelText(0), QStringLiteral("txt文件导入完成."));
    QVERIFY(FForm->errors.isEmpty());
  }

  void unreadableNamesGoOn() {
    QTemporaryDir dir;
    const QString good = Write(dir, "good.txt", "hello");
    // A missing file and a folder stand before the good one, so the import has to get past both.
    FForm->openAnswer = {dir.filePath("vanished.txt"), dir.path(), good};
    FForm->MenuItem1->trigger();
    QCOMPARE(Row(*FForm, 1), (QStringList{"001", "vanished.txt", "Other", "0", "Err"}));
    // The name cell is left out because it depends on the temporary folder.
    QCOMPARE(Row(*FForm, 2).mid(2), (QStringList{"Other", "0", "Err"}));
    QCOMPARE(Row(*FForm, 3), (QStringList{"003", "good.txt", "UTF8", "5", ""}));
    // The same number as for a file whose encoding is not recognised.
    QCOMPARE(FromU16(arr_files[0][1]), QStringLiteral("9"));
    QCOMPARE(FForm->stat1->PanelText(0), QStringLiteral("txt文件导入完成."));
  }

  void clearAndImportDuringImportAreIgnored() {
    // Pending events run before each file; a clear or a second import among them
    // must not mix into the list being filled.
    QTemporaryDir dir;
    const QStringList first = {Write(dir, "a.txt", "abc"), Write(dir, "b.txt", "abcd"), Write(dir, "c.txt", "abcde")};
    const QString other = Write(dir, "other.txt", "x");
    FForm->openAnswer = first;
    bool fired = false;
    // A zero timer fires at the next round of events. The import itself runs that round, so the
    // lambda is called in the middle of it.
    QTimer::singleShot(0, FForm, [&] {
      fired = true;
      QVERIFY(FForm->BatchRunning());
      FForm->N17->trigger();
      // The running import already has its list, so this answer could only reach a second import,
      // which must not start.
      FForm->openAnswer = {other};
      FForm->MenuItem1->trigger();
    });
    FForm->MenuItem1->trigger();
    // Without this the test would also pass if the import ran no events at all and the timer never
    // fired.
    QVERIFY(fired);
    QVERIFY(!FForm->BatchRunning());
    QCOMPARE(arr_files.size(), size_t{3});
    QCOMPARE(FForm->strgrid->rowCount(), 4);
    QCOMPARE(Row(*FForm, 3), (QStringList{"003", "c.txt", "UTF8", "5", ""}));
    // b.txt has four characters; another number here would mean that entries had been mixed or
    // shifted.
    QCOMPARE(FromU16(arr_files[1][0]), QStringLiteral("4"));
  }

  void cancelledDialogChangesNothing() {
    QTemporaryDir dir;
    FForm->openAnswer = {Write(dir, "a.txt", "abc")};
    FForm->MenuItem1->trigger();
    // An empty answer is a cancelled dialog, and the list from the first import has to stay.
    FForm->openAnswer.clear();
    FForm->MenuItem1->trigger();
    QCOMPARE(arr_files.size(), size_t{1});
    QCOMPARE(FForm->CellText(1, 1), QStringLiteral("a.txt"));
  }

  void secondImportReplacesListKeepsSelRow() {
    QTemporaryDir dir;
    FForm->openAnswer = {Write(dir, "a.txt", "abc"), Write(dir, "b.txt", "abc"), Write(dir, "c.txt", "abc")};
    FForm->MenuItem1->trigger();
    ClickRow(3);
    QCOMPARE(sel_row, 3);
    FForm->openAnswer = {Write(dir, "d.txt", "xyz")};
    FForm->MenuItem1->trigger();
    QCOMPARE(FForm->strgrid->rowCount(), 2);
    QCOMPARE(arr_files.size(), size_t{1});
    QCOMPARE(Row(*FForm, 1), (QStringList{"001", "d.txt", "UTF8", "3", ""}));
    // The selected row is not adjusted to the new list: 3 is kept although the grid now ends at
    // row 1. Code using sel_row has to check it against the list.
    QCOMPARE(sel_row, 3);
  }

  void clearList() {
    QTemporaryDir dir;
    FForm->openAnswer = {Write(dir, "a.txt", "abc")};
    FForm->MenuItem1->trigger();
    ClickRow(1);
    FForm->N17->trigger();
    // Clearing brings back the 18 rows of a new window with the heading in place, rather than
    // leaving the two rows of the import.
    QCOMPARE(FForm->strgrid->rowCount(), 18);
    QCOMPARE(Row(*FForm, 0), (QStringList{"#", "TXT文件", "编码", "字符数", "状态"}));
    QCOMPARE(Row(*FForm, 1), QStringList(5, QString()));
    QVERIFY(arr_files.empty());
    QCOMPARE(FForm->stat1->PanelText(0), QString());
    // As with a new import, clearing leaves the selected row alone.
    QCOMPARE(sel_row, 1);
  }

  void rowClicks_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("heading") << 0;
    QTest::newRow("first file") << 1;
    QTest::newRow("empty row below the files") << 7;
  }
  void rowClicks() {
    QFETCH(int, row);
    QTemporaryDir dir;
    FForm->openAnswer = {Write(dir, "a.txt", "abc"), Write(dir, "b.txt", "abc")};
    FForm->MenuItem1->trigger();
    FForm->N17->trigger();  // 18 rows again, so row 7 exists
    // A value no row has, so that the click on heading row 0 can be told from a click that did
    // nothing.
    sel_row = -1;
    ClickRow(row);
    QCOMPARE(sel_row, row);
  }

  void splitModeChangesOnlyTheLabel_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("unit");
    QTest::newRow("chapters") << 1 << "章节";
    QTest::newRow("lines") << 2 << "行";
    QTest::newRow("characters") << 0 << "字符";
  }
  void splitModeChangesOnlyTheLabel() {
    QFETCH(int, mode);
    QFETCH(QString, unit);
    FForm->edt_splitNum->setText(QStringLiteral("123"));
    // Item 0 is chosen at start and clicking it again would change nothing. Going to item 2 first
    // makes the label really change back to characters.
    if (mode == 0) QTest::mouseClick(FForm->rgSplitType->Item(2), Qt::LeftButton);
    QTest::mouseClick(FForm->rgSplitType->Item(mode), Qt::LeftButton);
    QCOMPARE(FForm->rgSplitType->ItemIndex(), mode);
    QCOMPARE(FForm->lbl_split->text(), QStringLiteral("每份") + kSpaces + unit);
    // Only the unit in the label follows the mode; the number typed before is kept.
    QCOMPARE(FForm->edt_splitNum->text(), QStringLiteral("123"));
  }

  void saveFolder_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("byDoubleClick");
    const QString sep = QDir::separator();
    QTest::newRow("folder gets a separator") << "/tmp/out" << "/tmp/out" + sep << false;
    // The answer already ends in a separator, so none is added.
    QTest::newRow("root unchanged") << "/" << "/" << false;
    QTest::newRow("already ends in one") << "/tmp/out/" << "/tmp/out/" << false;
    // An empty answer means cancelled, and the text already in the edit must survive.
    QTest::newRow("cancel keeps the text") << "" << "keep" << false;
    QTest::newRow("double click on the edit") << "/tmp/x" << "/tmp/x" + sep << true;
  }
  void saveFolder() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(bool, byDoubleClick);
    FForm->edt_save->setText(QStringLiteral("keep"));
    FForm->folderAnswer = answer;
    // The edit and the button lead to the same folder dialog; only the way in differs.
    if (byDoubleClick) QTest::mouseDClick(FForm->edt_save, Qt::LeftButton);
    else QTest::mouseClick(FForm->btn_save, Qt::LeftButton);
    QCOMPARE(FForm->lastFolderCaption, QStringLiteral("选择保存目录 "));
    QCOMPARE(FForm->edt_save->text(), expected);
  }

  // The filter looks at the last three letters in either case, and a dot is not needed: readmetxt
  // is kept, b.TXT.bak is not.
  void dropFilter_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("none kept") << QStringList{"a.doc", "b.TXT.bak"} << QStringList{};
    QTest::newRow("no dot needed") << QStringList{"notes.TXT", "readmetxt", "x.doc"}
                                   << QStringList{"notes.TXT", "readmetxt"};
    QTest::newRow("mixed case") << QStringList{"a.tXt", "b.txt"} << QStringList{"a.tXt", "b.txt"};
  }
  void dropFilter() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, kept);
    QTemporaryDir dir;
    // A list that is already there shows whether a drop with nothing to keep leaves it alone.
    FForm->openAnswer = {Write(dir, "before.txt", "abc")};
    FForm->MenuItem1->trigger();
    QList<QUrl> urls;
    QStringList keptPaths;
    for (const QString& n : names) {
      urls << QUrl::fromLocalFile(Write(dir, n, "hello"));
      // Collected in the order of the drop, which is also the order the list must have.
      if (kept.contains(n)) keptPaths << dir.filePath(n);
    }
    Drop(urls);
    if (kept.isEmpty()) {
      QCOMPARE(arr_files.size(), size_t{1});
      QCOMPARE(FForm->CellText(1, 1), QStringLiteral("before.txt"));
      // Both names are used here, so a table row that keeps nothing needs at least two.
      FForm->WmDropFiles({dir.filePath(names[0]), dir.filePath(names[1])});  // the drop's handler alone
      QCOMPARE(FromU16(arr_files.at(0)[2]), dir.filePath(QStringLiteral("before.txt")));
      return;
    }
    QCOMPARE(arr_files.size(), static_cast<size_t>(kept.size()));
    QCOMPARE(FForm->strgrid->rowCount(), kept.size() + 1);
    for (int i = 0; i < kept.size(); ++i) {
      QCOMPARE(FromU16(arr_files[i][2]), keptPaths[i]);
      // The row number is padded to three digits: i = 0 gives 001.
      QCOMPARE(Row(*FForm, i + 1), (QStringList{QString("%1").arg(i + 1, 3, 10, QChar('0')), kept[i], "UTF8", "5", ""}));
    }
    QCOMPARE(FForm->stat1->PanelText(0), QStringLiteral("txt文件导入完成."));
  }

  // A name whose bytes are not UTF-8 (a GBK name from an old archive) is read like any
  // other, under its own bytes.
  void dropNameThatIsNotUtf8() {
    QTemporaryDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + "/\xB0\xA1.txt";
    std::FILE* f = std::fopen(raw.constData(), "wb");
    QVERIFY(f && std::fputs("abc", f) >= 0 && std::fclose(f) == 0);
    // Each byte outside the plain set is written as a percent code, B0 A1 as %B0%A1, while the
    // slashes stay. The bytes thus reach the drop without being taken for UTF-8.
    Drop({QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"))});
    const QStringList row = Row(*FForm, 1);
    // Results are copied before the file is removed, and it is removed before the checks, because
    // QTemporaryDir could not delete this name. The test for empty keeps a failed import from
    // being indexed.
    const std::string path = arr_files.empty() ? std::string() : ToPath(FromU16(arr_files[0][2]));
    std::remove(raw.constData());
    QCOMPARE(row.mid(2), (QStringList{"UTF8", "3", ""}));
    QCOMPARE(path, raw.toStdString());
  }

  // The open dialog shows a name that is not UTF-8 with U+FFFD: the file is found by that
  // name in its folder and read under its own bytes, unless two names show alike.
  void dialogNameThatIsNotUtf8() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // Two different names that look the same once their bytes are shown as U+FFFD.
    const QByteArray one = folder + "/\xB0\xA1.txt", two = folder + "/\xB0\xA2.txt";
    auto spit = [](const QByteArray& path) {
      std::FILE* f = std::fopen(path.constData(), "wb");
      return f && std::fputs("abc", f) >= 0 && std::fclose(f) == 0;
    };
    QVERIFY(spit(one));
    // What the dialog would hand back for the first file: two replacement characters, one for each
    // byte that could not be read.
    FForm->openAnswer = {dir.path() + QStringLiteral("/\uFFFD\uFFFD.txt")};
    FForm->MenuItem1->trigger();
    QCOMPARE(Row(*FForm, 1), (QStringList{"001", QStringLiteral("\uFFFD\uFFFD.txt"), "UTF8", "3", ""}));
    // The entry must hold the real bytes and not the replacement characters, or the file could not
    // be opened again later.
    QCOMPARE(ToPath(FromU16(arr_files.at(0)[2])), one.toStdString());
    QVERIFY(spit(two));
    // The same answer now fits both files. Neither is picked, and the row becomes Err rather than
    // showing the wrong file.
    FForm->MenuItem1->trigger();
    std::remove(one.constData());
    std::remove(two.constData());
    QCOMPARE(Row(*FForm, 1).mid(2), (QStringList{"Other", "0", "Err"}));
  }

  // Any bytes come back from the path text; UTF-8 names read as their characters.
  void pathBytesRoundTrip() {
    // In turn: valid UTF-8, a GBK name, a sequence cut short, a stray continuation byte after a
    // four-byte character, an encoded surrogate, and an overlong form followed by a byte UTF-8
    // never uses.
    const QByteArray cases[] = {"/tmp/\xE4\xB8\xAD.txt", "/tmp/\xB0\xA1\xD6\xD0.txt", "a\xE4\xB8",
                                "\xF0\x9F\x98\x80\x80x", "\xED\xA0\x80", "\xC0\xAF\xFF"};
    // Goes through the UTF-16 string type as well, because that is how arr_files stores its paths.
    for (const QByteArray& bytes : cases) QCOMPARE(ToPath(FromU16(ToU16(PathFromBytes(bytes)))), bytes.toStdString());
    QCOMPARE(PathFromBytes("/tmp/\xE4\xB8\xAD.txt"), QStringLiteral("/tmp/中.txt"));
    // The fixed seed gives the same names in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
      // Lengths run from 0 to 11, so the empty name is covered too.
      QByteArray bytes(static_cast<int>(rng() % 12), '\0');
      // About half the bytes lie in 80 to FF, which gives many broken sequences; the rest lie in
      // 01 to 7F. Zero is left out because a file name cannot contain it.
      for (char& b : bytes) b = static_cast<char>(rng() % 2 ? 0x80 + rng() % 0x80 : 1 + rng() % 0x7F);
      QCOMPARE(ToPath(PathFromBytes(bytes)), bytes.toStdString());
    }
  }

  void statusUrl_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("opened");
    QTest::newRow("https") << "https://example.com/a?b=1" << "https://example.com/a?b=1";
    // Blanks around the address are cut off before it is looked at.
    QTest::newRow("http") << " http://example.com " << "http://example.com";
    // A blank inside the path is tolerated, so the scheme has to be checked on the parsed address,
    // as the "file, sloppy" row shows.
    QTest::newRow("blank in the path") << "https://example.com/新版 v2.zip" << "https://example.com/新版 v2.zip";
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("file, sloppy") << "file:///etc/a b" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("program") << "/usr/bin/xterm" << "";
    QTest::newRow("empty") << "" << "";
  }
  void statusUrl() {
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    const QUrl url = TForm1::StatusUrlToOpen(setting);
    // A refused setting comes back as an invalid QUrl, which the table writes as an empty string.
    QCOMPARE(url.isValid() ? url.toString() : QString(), opened);
  }

  void statusBarClick_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web address") << "https://example.com/x" << "https://example.com/x";
    QTest::newRow("local file refused") << "file:///etc/passwd" << "";
  }
  void statusBarClick() {
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    // Written after the window was made: the address is read at the click and not at start-up.
    Write(FHome, "TxtTool.ini", "[General]\nStatusUrl=" + setting.toUtf8() + "\n");
    QTest::mouseClick(FForm->stat1, Qt::LeftButton, {}, QPoint(600, 9));  // on panel 1
    QFile::remove(FHome.filePath("TxtTool.ini"));
    // For a refused address OpenWebUrl must not be called at all, not even with an empty one.
    QCOMPARE(FForm->opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
  }

  void editReplacementListShowsForm2_data() {
    QTest::addColumn<bool>("minimisedBefore");
    QTest::newRow("hidden") << false;
    QTest::newRow("minimised") << true;
  }
  void editReplacementListShowsForm2() {
    QFETCH(bool, minimisedBefore);
    TForm2 form2;
    if (minimisedBefore) {
      // A plain show would leave a minimised window minimised, so the button has to restore it
      // too.
      form2.showMinimized();
      QVERIFY(form2.isMinimized());
    }
    // The button works on the global Form2. It is lent a local window for the click and set to
    // null before the checks, which may return while the local is being destroyed.
    Form2 = &form2;
    QTest::mouseClick(FForm->btn3, Qt::LeftButton);
    Form2 = nullptr;
    QVERIFY(form2.isVisible());
    QVERIFY(!form2.isMinimized());
    // A modal window would block the main one for as long as the list is open.
    QVERIFY(!form2.isModal());
    QCOMPARE(form2.windowTitle(), QStringLiteral("编辑替换列表"));
  }

  void patternBoxShowsItsStart() {
    QLineEdit* edit = FForm->cbb_reg->lineEdit();
    QCOMPARE(edit->cursorPosition(), 0);
    // The premise of the next check: with a text that fits, nothing could be scrolled out of view.
    QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width());  // it does not fit
    // The cursor stands before the first character, so its rectangle shows where the text begins.
    // It has to lie in the left quarter of the box.
    QVERIFY2(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < edit->width() / 4, "the start is scrolled out of view");
    // Chosen again from the box's own list, after something else was typed.
    FForm->cbb_reg->setEditText(QStringLiteral("x"));
    FForm->cbb_reg->showPopup();
    QAbstractItemView* list = FForm->cbb_reg->view();
    // setEditText has left item 0 as the current one, so choosing it does not change the index and
    // no index signal comes. The cursor has to go back to the start all the same.
    list->setCurrentIndex(FForm->cbb_reg->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(edit->text(), FForm->cbb_reg->itemText(0));
    QCOMPARE(edit->cursorPosition(), 0);
  }

  // Form2 opens centred on the main window.
  void form2IsCentred() {
    TForm2 form2;
    Form2 = &form2;
    QTest::mouseClick(FForm->btn3, Qt::LeftButton);
    Form2 = nullptr;
    QVERIFY(QTest::qWaitForWindowExposed(&form2));
    // Compares the two centres in screen coordinates, so the position of the main window does not
    // matter.
    const QPoint offset = form2.geometry().center() - FForm->geometry().center();
    // The distance is |x| + |y|. One pixel is allowed because a centre is rounded when a side has
    // an even length.
    QVERIFY2(offset.manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
  }

  void windowsHaveAFixedBorder() {
    TForm2 form2;
    form2.show();
    // The native window asked for below exists only after showing.
    QVERIFY(QTest::qWaitForWindowExposed(&form2));
    for (QWidget* w : {static_cast<QWidget*>(FForm), static_cast<QWidget*>(&form2)}) {
      QCOMPARE(w->minimumSize(), w->maximumSize());
      QCOMPARE(w->size(), w->minimumSize());
      QCOMPARE(w->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
      QCOMPARE(w->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
      QVERIFY(w->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
      QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
      // Without it the window manager is not told which buttons the window has.
      QVERIFY(w->windowFlags().testFlag(Qt::CustomizeWindowHint));
      // What the window manager is told.
      QVERIFY(w->windowHandle());
      // The limits of the widget have to arrive at the native window, since the window manager
      // sees only that one.
      QCOMPARE(w->windowHandle()->minimumSize(), w->windowHandle()->maximumSize());
    }
  }

  void unusableCodePageIsReportedOnceAndTheDefaultUsed() {
    // The code page is read at start-up, so the window from init is replaced after the setting is
    // written.
    delete FForm;
    Write(FHome, "TxtTool.ini", "[General]\nCodePage=NO-SUCH-CP\n");
    // The window's own error box: the start-up runs in the constructor.
    QStringList boxes;
    // The box runs its own event loop inside the constructor. The timer goes on firing there,
    // notes the text and closes the box, without which the constructor would never return.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes << box->text();
        box->accept();
      }
    });
    watcher.start(10);
    FForm = new TTestForm1;
    watcher.stop();
    QFile::remove(FHome.filePath("TxtTool.ini"));
    // Exactly one box: the code page may be needed again later in the start-up, but the error is
    // reported once.
    QCOMPARE(boxes.size(), 1);
    // The message names both the setting that failed and the code page used in its place.
    QVERIFY2(boxes[0].contains("NO-SUCH-CP") && boxes[0].contains("CP936"), qPrintable(boxes[0]));
    QCOMPARE(txt::AnsiCodePage(), std::string("CP936"));
    QCOMPARE(Row(*FForm, 0), (QStringList{"#", "TXT文件", "编码", "字符数", "状态"}));  // set up as usual
    QTemporaryDir dir;
    // GBK text, which is only labelled ANSI and counted if the fallback code page really works.
    FForm->openAnswer = {Write(dir, "gbk.txt", "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4")};
    FForm->MenuItem1->trigger();
    QCOMPARE(Row(*FForm, 1), (QStringList{"001", "gbk.txt", "ANSI", "2", ""}));
    // The one message came during construction and went to the real box, so nothing was collected
    // here.
    QVERIFY(FForm->errors.isEmpty());
  }

  void qtDialogsSpeakChinese() {
    // Returns null where Qt's own translation files are not installed; the message below then says
    // what to do.
    QTranslator* translator = InstallQtTranslation(*qApp);
    QVERIFY2(translator, "Qt's zh_CN translation is not installed (scripts/install-deps.sh)");
    // Made after the translator is in place, because the buttons take their texts when they are
    // created.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QLatin1String("Look in:"));
    // The translator belongs to the caller. It is taken out before it is deleted, so the other
    // tests see Qt's own texts again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }

  // File names are the user's: one that looks like markup is shown as it is named.
  void errorBoxShowsTheMessageAsWritten() {
    const QString message = QStringLiteral("File \"/tmp/<b>x</b>.txt\" is not valid UTF-8.");
    QString shown;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The timer may fire before the box is up; the next tick tries again.
      if (!box) return;
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        if (QAccessibleInterface* shownText = QAccessible::queryAccessibleInterface(label))
          shown = shownText->text(QAccessible::Name);
      // Accepted even if the label was not found, or the box would stay open and the test would
      // hang. shown is then empty and the comparison fails.
      box->accept();
    });
    watcher.start(10);
    // The qualified name passes by the override in TTestForm1, which would only collect the
    // message.
    FForm->TForm1::ShowErrorBox(message);
    watcher.stop();
    // The accessible name is the text as displayed. A label that took the message for rich text
    // would give it back without the b tags.
    QCOMPARE(shown, message);
  }

  // Scrolled to the end, the last file's row and the scroll bar lie inside the grid's
  // panel, so both can be seen and clicked.
  void lastRowFitsThePanel_data() {
    QTest::addColumn<int>("files");
    // With the heading this fills the 18 rows of a new window; one file more goes past them, and
    // 400 need scrolling.
    QTest::newRow("17 files") << 17;
    QTest::newRow("18 files") << 18;
    QTest::newRow("400 files") << 400;
  }
  void lastRowFitsThePanel() {
    QFETCH(int, files);
    QTemporaryDir dir;
    QStringList names;
    for (int i = 1; i <= files; ++i) names << Write(dir, QStringLiteral("%1.txt").arg(i), "abc");
    FForm->ImportFiles(names);
    QCOMPARE(FForm->strgrid->rowCount(), files + 1);
    QTableWidget* grid = FForm->strgrid;
    QWidget* panel = FForm->pnl1;
    QVERIFY(FForm->GroupBox3->rect().contains(panel->geometry()));
    grid->scrollToBottom();
    // Pending layout and scrolling have to be finished before positions are measured.
    QCoreApplication::processEvents();
    for (int c = 0; c < 5; ++c) {
      // Row 0 is the heading, so the last file stands in the row whose number equals the number of
      // files.
      const QRect cell = grid->visualRect(grid->model()->index(files, c));
      QVERIFY(grid->viewport()->rect().contains(cell));
      // The viewport may itself stick out of the panel, so the cell is converted to panel
      // coordinates and checked a second time.
      const QRect inPanel(grid->viewport()->mapTo(panel, cell.topLeft()), cell.size());
      QVERIFY2(panel->rect().contains(inPanel),
               qPrintable(QStringLiteral("column %1 at %2,%3 %4x%5 in a panel of %6x%7")
                              .arg(c).arg(inPanel.x()).arg(inPanel.y()).arg(inPanel.width())
                              .arg(inPanel.height()).arg(panel->width()).arg(panel->height())));
    }
    QCOMPARE(FForm->CellText(files, 0), QStringLiteral("%1").arg(files, 3, 10, QLatin1Char('0')));
    const QScrollBar* bar = grid->verticalScrollBar();
    // A grid that needs no scrolling has no bar to check.
    if (bar->isVisible())
      QVERIFY(panel->rect().contains(QRect(bar->mapTo(panel, QPoint(0, 0)), bar->size())));
    // A real click at the place just measured shows that the last row can also be reached with the
    // mouse.
    ClickRow(files);
    QCOMPARE(sel_row, files);
  }

  void handlerErrorsGoToTheErrorBox() {
    // RunHandler turns an exception into a message for the error box, because exceptions must not
    // travel on into Qt's event loop.
    FForm->RunHandler([] { throw std::runtime_error("File \"x.txt\" is not valid UTF-8."); });
    QCOMPARE(FForm->errors, QStringList{QStringLiteral("File \"x.txt\" is not valid UTF-8.")});
  }

 private:
  void ClickRow(int row) {
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the table. The row has to exist and be scrolled into view.
    const QRect r = FForm->strgrid->visualRect(FForm->strgrid->model()->index(row, 1));
    // A failure here leaves only this helper; the calling test goes on, though it is still counted
    // as failed.
    QVERIFY(r.isValid());
    QTest::mouseClick(FForm->strgrid->viewport(), Qt::LeftButton, {}, r.center());
  }

  void Drop(const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at(100, 100);
    // A drag has to be accepted on entering before a drop may follow, so both events are sent in
    // their real order.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FForm, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A copy of the list, to prove that the drop event alone has not changed it.
    const std::vector<TFileEntry> before = arr_files;
    QCoreApplication::sendEvent(FForm, &drop);
    // The drop returns to the drag source at once; the files are read afterwards.
    QVERIFY(!FForm->BatchRunning());
    QVERIFY(arr_files == before);
    // Runs the import that was put off, so callers find the finished list. The mime data is still
    // alive during it.
    QCoreApplication::processEvents();
  }

  // Shared by all tests, unlike the folders made inside them, so files written here have to be
  // removed by the test that wrote them.
  QTemporaryDir FHome;
  TTestForm1* FForm = nullptr;
};

QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
