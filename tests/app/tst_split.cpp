// The split batch and the chapter-pattern test of the main window on the offscreen platform.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include "form1.h"
#include "radiogroup.h"
#include "statusbar.h"
#include "testform1.h"

namespace {

const QString kBadSize = QStringLiteral("分割长度不能为0，请检查后再试！");
// Also the opening of longer closing lines: tests append the kept-file counts to it or check it
// with startsWith.
const QString kFinished = QStringLiteral("文本分割任务完成.");

}  // namespace

using TFiles = QMap<QString, QByteArray>;  // name -> bytes; "<missing>" for none

class TstSplit : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir FDir;
  QTemporaryDir FData;  // the desktop trash's data folder
  TTestForm1* FMain = nullptr;

  QString Path(const QString& name) const { return FDir.filePath(name); }
  QString Write(const QString& name, const QByteArray& bytes) {
    return WriteAll(Path(name), bytes) ? Path(name) : QString();
  }
  static QByteArray Read(const QString& path) { return ReadAll(path); }
  // File i of arr_files sits on grid row i + 1, since row 0 is not a file row. Column 4 holds the
  // state; an empty string means the batch has not marked the row.
  QStringList States() const {
    QStringList s;
    for (size_t i = 0; i < arr_files.size(); ++i) s << FMain->CellText(int(i) + 1, 4);
    return s;
  }
  QString Status() const { return FMain->stat1->PanelText(0); }
  // Goes through a real click and then checks that it took. A failed check here marks the test as
  // failed but returns only from this helper.
  void SetMode(int mode) {
    QTest::mouseClick(FMain->rgSplitType->Item(mode), Qt::LeftButton);
    QCOMPARE(FMain->rgSplitType->ItemIndex(), mode);
  }
  // Types the keys instead of setting the text, so whatever the field does with input applies to
  // the bad sizes as well.
  void SetSize(const QString& n) {
    FMain->edt_splitNum->clear();
    QTest::keyClicks(FMain->edt_splitNum, n);
  }
  void SetPattern(const QString& pattern) { FMain->cbb_reg->setEditText(pattern); }
  // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
  // coordinates. The last check ties the click to sel_row, which the pattern test goes by.
  void ClickRow(int row) {
    const QRect r = FMain->strgrid->visualRect(FMain->strgrid->model()->index(row, 1));
    QVERIFY(r.isValid());
    QTest::mouseClick(FMain->strgrid->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(sel_row, row);
  }
  void Split() { QTest::mouseClick(FMain->btn2, Qt::LeftButton); }
  void Test() { QTest::mouseClick(FMain->btn1, Qt::LeftButton); }

 private slots:
  // The environment has to be in place before init() makes the first window, so that settings,
  // dictionary and trash all stay in temporary folders.
  void initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("TXTTOOL_INI", Path(QStringLiteral("TxtTool.ini")).toUtf8());
    qputenv("TXTTOOL_DICT", Path(QStringLiteral("dict.txt")).toUtf8());
    QVERIFY(FData.isValid());
    qputenv("XDG_DATA_HOME", FData.path().toUtf8());
  }

  void init() {
    FMain = new TTestForm1;
    FMain->show();
  }

  // sel_row lives outside the window and would carry over to the next row. The window goes before
  // the folders are emptied, so nothing it may write on its way out is left behind. The folders
  // are made again because the QTemporaryDir objects last for the whole run.
  void cleanup() {
    delete FMain;
    FMain = nullptr;
    sel_row = 0;
    for (const QTemporaryDir* d : {&FDir, &FData}) {
      QDir(d->path()).removeRecursively();
      QDir().mkpath(d->path());
    }
  }

  // Sorted by name, so that comparisons do not hang on directory order. A trash that was never
  // made gives an empty list.
  QStringList Trashed() const {
    return QDir(FData.filePath(QStringLiteral("Trash/files"))).entryList(QDir::Files, QDir::Name);
  }

  void badPieceSizeTouchesNothing_data() {
    QTest::addColumn<QString>("size");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-5");
  }
  // An old piece lies where a split would write. Afterwards the row has no state, the piece has
  // its bytes and no error box was shown: the size is turned down in the status line before any
  // file is handled.
  void badPieceSizeTouchesNothing() {
    QFETCH(QString, size);
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "第1章x第2章y")});
    QDir().mkpath(Path(QStringLiteral("a")));
    Write(QStringLiteral("a/a_1.txt"), "old");
    SetSize(size);
    Split();
    QCOMPARE(Status(), kBadSize);
    QCOMPARE(States(), QStringList{QString()});
    QCOMPARE(Read(Path(QStringLiteral("a/a_1.txt"))), QByteArray("old"));
    QVERIFY(FMain->Errors.isEmpty());
  }

  void eachModeMarksItsRows_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QByteArray>("bytes");
    // Rows: a.txt (4 chapters, 8 lines), b.txt (short), c.bin (UTF-16, refused).
    QTest::newRow("characters") << 0 << QStringLiteral("6") << QStringList{"done", "jmp", "Err"}
                                << QStringLiteral("a/a_0.txt") << QByteArray("序\n第1章\n");
    // Chapter pieces count from 1, so at two chapters each a_2.txt holds the third and fourth.
    QTest::newRow("chapters") << 1 << QStringLiteral("2") << QStringList{"done", "jmp", "Err"}
                              << QStringLiteral("a/a_2.txt") << QByteArray("第3章\nc\n第4章\nd");
    QTest::newRow("lines") << 2 << QStringLiteral("4") << QStringList{"done", "jmp", "Err"}
                           << QStringLiteral("a/a_1.txt") << QByteArray("\xEF\xBB\xBF" "b\r\n第3章\r\nc\r\n第4章\r\n");
  }
  void eachModeMarksItsRows() {
    QFETCH(int, mode);
    QFETCH(QString, size);
    QFETCH(QStringList, states);
    QFETCH(QString, piece);
    QFETCH(QByteArray, bytes);
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "序\n第1章\na\n第2章\nb\n第3章\nc\n第4章\nd"),
                        Write(QStringLiteral("b.txt"), "ab\n"), Write(QStringLiteral("c.txt"), "\xFF\xFEx\x00")});
    SetMode(mode);
    SetSize(size);
    Split();
    // A refused file shows only as Err on its row: no message, and the batch still reaches its
    // closing text.
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(States(), states);
    QCOMPARE(Status(), kFinished);
    QCOMPARE(Read(Path(piece)), bytes);
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("b"))));  // jmp leaves no folder
  }

  void outputFieldIsTheFolderPrefix() {
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "abcdef")});
    QDir().mkpath(Path(QStringLiteral("out")));
    // Blanks around the path are dropped, while the closing slash stays part of it. The piece
    // folder a/ is then made under out/, and "abcdef" at 3 gives "abc" and "def".
    FMain->edt_save->setText(QStringLiteral("  ") + Path(QStringLiteral("out/")) + QStringLiteral(" "));
    SetSize(QStringLiteral("3"));
    Split();
    QCOMPARE(Read(Path(QStringLiteral("out/a/a_1.txt"))), QByteArray("def"));
    QCOMPARE(States(), QStringList{"done"});
  }

  // Two sources of one name into one output folder: the second would clear the first's
  // pieces away, so its row says why and the batch goes on; after a source that jumped,
  // and for the same file listed twice, the folder is split again.
  void sameNameFromTwoFoldersIsSkippedOnItsRow() {
    for (const char* dir : {"zero", "one", "two", "three", "out"}) QDir().mkpath(Path(QLatin1String(dir)));
    // Three characters against a size of 4, so this source is jumped and leaves out/x free for the
    // next one.
    const QString small = Write(QStringLiteral("zero/x.txt"), "ab\n");
    const QString one = Write(QStringLiteral("one/x.txt"), "abcdefgh");
    const QString two = Write(QStringLiteral("two/x.txt"), "uvwxyz");
    const QString other = Write(QStringLiteral("three/y.txt"), "klmnop");
    FMain->ImportFiles({small, one, one, two, other});
    FMain->edt_save->setText(Path(QStringLiteral("out/")));
    SetSize(QStringLiteral("4"));
    Split();
    QCOMPARE(FMain->Errors, QStringList());
    // Row 3 is the same file as row 2 and may split into the folder again. Row 4 is another x.txt
    // and may not. Row 5 shows that the batch went on.
    QCOMPARE(States(), (QStringList{"jmp", "done", "done", QStringLiteral("同名未分割"), "done"}));
    // The tail of "abcdefgh". Had two/x.txt been split here, this piece would read "yz".
    QCOMPARE(Read(Path(QStringLiteral("out/x/x_1.txt"))), QByteArray("efgh"));
    QCOMPARE(Read(Path(QStringLiteral("out/y/y_1.txt"))), QByteArray("op"));
    QCOMPARE(Trashed(), QStringList());  // the file listed twice: its own fresh pieces are deleted, not trashed
    QVERIFY2(Status().startsWith(kFinished) && Status().contains(two) && Status().contains(one) &&
                 Status().contains(QStringLiteral("未分割")),
             qPrintable(Status()));
  }

  // The probe timer has no delay, so it fires whenever the batch lets events through, and it
  // records each new status text. That shows both the padded numbers and what a click in the
  // middle of the batch does.
  void statusPaddedWithSpacesAndSecondClickIgnored() {
    QStringList names;
    for (int i = 1; i <= 12; ++i) names << Write(QStringLiteral("f%1.txt").arg(i), i == 12 ? "abc" : "x");
    FMain->ImportFiles(names);
    SetSize(QStringLiteral("1"));
    QStringList seen;
    bool clickedAgain = false;
    QString afterSecondClick;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
      if (seen.isEmpty() || seen.back() != Status()) seen << Status();
      // Clicks once, and only at the last file, because the refusal's text then holds the status
      // line and would hide the numbers still to come.
      if (!clickedAgain && Status() == QStringLiteral("开始处理 12...")) {  // a second click is ignored
        clickedAgain = true;
        QTest::mouseClick(FMain->btn2, Qt::LeftButton);
        afterSecondClick = Status();
      }
    });
    probe.start(0);
    Split();
    probe.stop();
    QVERIFY2(seen.contains(QStringLiteral("开始处理  1...")), qPrintable(seen.join('|')));
    QVERIFY2(seen.contains(QStringLiteral("开始处理 12...")), qPrintable(seen.join('|')));
    QCOMPARE(afterSecondClick, TForm1::BusyText());  // refused, and says so
    QCOMPARE(Status(), TForm1::BusyText());         // past the batch's end, for a while
    // The finished text is not lost, only held back until the refusal has been up for its time.
    // Twice that time leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(Status(), kFinished, 2 * TForm1::kRefusalHoldMs);
  }

  // The pattern "第(" lacks its closing bracket. The first row that needs it stops the batch, so
  // there is one message, not one per file.
  void errorsEndTheBatchOnTheirRow() {
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "第1章x第2章y"), Write(QStringLiteral("b.txt"), "第1章x")});
    SetMode(1);
    SetSize(QStringLiteral("1"));
    SetPattern(QStringLiteral("第("));
    Split();
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY2(FMain->Errors[0].contains(QStringLiteral("第(")), qPrintable(FMain->Errors[0]));
    // The stopped row keeps "run..." and the next was never begun.
    QCOMPARE(States(), (QStringList{"run...", QString()}));
    // Two blanks before the 1 with only two files, as with twelve in the test above: the padding
    // does not follow the length of the list.
    QCOMPARE(Status(), QStringLiteral("开始处理  1..."));
  }

  void undecodableEntryEndsTheBatch() {
    // Marked UTF-8 but not valid: imported with an empty count.
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "\xEF\xBB\xBF\xFF"), Write(QStringLiteral("b.txt"), "abc")});
    // Column 3 is the count. Empty means that the import could not read the text, yet the file is
    // still listed.
    QCOMPARE(FMain->CellText(1, 3), QString());
    SetSize(QStringLiteral("1"));
    Split();
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY2(FMain->Errors[0].contains(QStringLiteral("不是有效的UTF-8文本")), qPrintable(FMain->Errors[0]));
    // Unlike the refused UTF-16 file, which is marked Err and passed over, this one stops the
    // batch, so b.txt gets no state and no folder.
    QCOMPARE(States(), (QStringList{"run...", QString()}));
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("b"))));
  }

  void tooLargeEntrySaysSo() {
    // A sparse file of more than 1 GiB: imported without a count.
    const QString big = Write(QStringLiteral("big.txt"), "abc");
    // 2^30 + 1 = 1073741825 bytes, one more than 1 GiB. Resizing grows the file without writing
    // the data, so it stays quick.
    QVERIFY(QFile(big).resize((qint64(1) << 30) + 1));
    FMain->ImportFiles({big});
    QCOMPARE(FMain->CellText(1, 3), QString());
    SetSize(QStringLiteral("1"));
    Split();
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY2(FMain->Errors[0].contains(QStringLiteral("太大（超过1 GiB）")), qPrintable(FMain->Errors[0]));
    // The size is turned down before the piece folder is made.
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("big"))));
  }

  // Chapters, one or two a piece, of a.txt into a/; files of the user's in a/ between a
  // first split (firstN, 0 for none) and a second one.
  void onlyRecordedPiecesGo_data() {
    using B = QMessageBox;
    QTest::addColumn<int>("firstN");
    QTest::addColumn<QStringList>("userFiles");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("secondN");
    QTest::addColumn<TFiles>("files");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QList<bool>>("changed");  // for each question: a piece of ours changed since
    QTest::addColumn<QStringList>("trashed");
    QTest::addColumn<int>("kept");  // pieces not written
    // none_ is an empty list, for no question asked; none below is what reading a missing file
    // gives.
    const QList<bool> none_, notOurs{false}, changed{true};
    const QByteArray c1 = "第1章a", c2 = "第2章b", c3 = "第3章c", mine = "mine", none = "<missing>";
    const QStringList no;
    // a_7.txt fits the naming but is neither recorded nor in the way of pieces 1 to 3, so it stays
    // and no question comes up.
    QTest::newRow("user file named like a piece")
        << 0 << QStringList{"a_7.txt"} << B::No << 1
        << TFiles{{"a_1.txt", c1}, {"a_2.txt", c2}, {"a_3.txt", c3}, {"a_7.txt", mine}} << no << none_ << no << 0;
    // The refused piece is left out while those on either side of it are still written.
    QTest::newRow("user file in a piece's place, kept")
        << 0 << QStringList{"a_2.txt"} << B::No << 1 << TFiles{{"a_1.txt", c1}, {"a_2.txt", mine}, {"a_3.txt", c3}}
        << QStringList{"a_2.txt"} << notOurs << no << 1;
    QTest::newRow("user file in a piece's place, replaced")
        << 0 << QStringList{"a_2.txt"} << B::Yes << 1 << TFiles{{"a_1.txt", c1}, {"a_2.txt", c2}, {"a_3.txt", c3}}
        << QStringList{"a_2.txt"} << notOurs << QStringList{"a_2.txt"} << 0;
    // Two places are taken but only a_1.txt is asked about; the answer covers a_3.txt too, hence
    // two pieces kept.
    QTest::newRow("no to all") << 0 << QStringList{"a_1.txt", "a_3.txt"} << B::NoToAll << 1
                               << TFiles{{"a_1.txt", mine}, {"a_2.txt", c2}, {"a_3.txt", mine}}
                               << QStringList{"a_1.txt"} << notOurs << no << 2;
    QTest::newRow("yes to all") << 0 << QStringList{"a_1.txt", "a_3.txt"} << B::YesToAll << 1
                                << TFiles{{"a_1.txt", c1}, {"a_2.txt", c2}, {"a_3.txt", c3}}
                                << QStringList{"a_1.txt"} << notOurs << QStringList{"a_1.txt", "a_3.txt"} << 0;
    // The first split gives three pieces, the second two. a_3.txt is on record and unchanged, so
    // it is removed outright, without a question and without the trash.
    QTest::newRow("re-split with fewer pieces")
        << 1 << no << B::No << 2 << TFiles{{"a_1.txt", c1 + c2}, {"a_2.txt", c3}, {"a_3.txt", none}} << no << none_
        << no << 0;
    // The same second split, but a_3.txt has been overwritten. Its bytes no longer match what was
    // split, so it counts as the user's and stays.
    QTest::newRow("recorded piece changed since")
        << 1 << QStringList{"a_3.txt"} << B::No << 2
        << TFiles{{"a_1.txt", c1 + c2}, {"a_2.txt", c3}, {"a_3.txt", mine}} << no << none_ << no << 0;
    // Here the altered file stands where a new piece belongs, so it has to be asked about, and the
    // question says that it was once a piece.
    QTest::newRow("recorded piece changed since, in a piece's place")
        << 1 << QStringList{"a_2.txt"} << B::No << 1 << TFiles{{"a_1.txt", c1}, {"a_2.txt", mine}, {"a_3.txt", c3}}
        << QStringList{"a_2.txt"} << changed << no << 1;
  }
  void onlyRecordedPiecesGo() {
    QFETCH(int, firstN);
    QFETCH(QStringList, userFiles);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, secondN);
    QFETCH(TFiles, files);
    QFETCH(QStringList, asked);
    QFETCH(QList<bool>, changed);
    QFETCH(QStringList, trashed);
    QFETCH(int, kept);
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "第1章a第2章b第3章c")});
    SetMode(1);
    if (firstN > 0) {
      SetSize(QString::number(firstN));
      Split();
      QCOMPARE(States(), QStringList{"done"});
    }
    QDir().mkpath(Path(QStringLiteral("a")));
    // Runs after the first split, so a name that is already a piece gets overwritten; this is how
    // the "changed since" rows come about.
    for (const QString& name : userFiles) QVERIFY(WriteAll(Path(QStringLiteral("a/") + name), "mine"));
    FMain->ReplaceAnswer = answer;
    SetSize(QString::number(secondN));
    Split();
    QCOMPARE(FMain->Errors, QStringList());
    // A piece not written is said on its row and in the status line.
    QCOMPARE(States(), QStringList{kept ? QStringLiteral("保留%1").arg(kept) : QStringLiteral("done")});
    QCOMPARE(Status(), kept ? kFinished + QStringLiteral("%1个分割文件未写入，同名文件已保留。").arg(kept) : kFinished);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
      QCOMPARE(Read(Path(QStringLiteral("a/") + it.key())), it.value());
    QStringList askedNames;
    for (const QString& p : FMain->Asked) askedNames << QFileInfo(p).fileName();
    QCOMPARE(askedNames, asked);
    QCOMPARE(FMain->AskedChanged, changed);
    QCOMPARE(Trashed(), trashed);
    // Without a first split no piece can have been there, so whatever reached the trash must hold
    // the user's bytes.
    if (firstN == 0)  // what went to the trash is the user's
      for (const QString& name : trashed) QCOMPARE(Read(FData.filePath(QStringLiteral("Trash/files/") + name)), QByteArray("mine"));
  }

  // While a batch walks the list, the actions that change it, and closing the window, are
  // refused (a drop to its source) and the status line says so.
  void listActionsWaitForTheBatch_data() {
    QTest::addColumn<QString>("batch");
    QTest::newRow("split") << QStringLiteral("split");
    QTest::newRow("conversion") << QStringLiteral("conversion");
  }
  void listActionsWaitForTheBatch() {
    QFETCH(QString, batch);
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "abc"), Write(QStringLiteral("b.txt"), "abcd")});
    const QString other = Write(QStringLiteral("other.txt"), "x");
    SetSize(QStringLiteral("1"));
    bool probed = false, enterRefused = false, dropRefused = false, closeRefused = false;
    QString after;
    // Declared outside the timer's function because the drag events only point to it and do not
    // own it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(other)});
    // A drag that enters before the batch starts (Qt hands a drop only to the widget
    // that accepted the drag's entry) and is dropped during it.
    QDragEnterEvent early(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FMain, &early);
    QVERIFY(early.isAccepted());
    // Fires from within the batch, when that lets events through. Closing comes last on purpose:
    // each refusal writes the status line, and the text read afterwards is compared with the one
    // for closing.
    QTimer::singleShot(0, FMain, [&] {
      probed = true;
      QVERIFY(FMain->BatchRunning());
      FMain->N17->trigger();
      FMain->MenuItem1->trigger();
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(FMain, &drop);
      // IgnoreAction tells the drag's source that nothing was taken, so a source offering a move
      // would not delete its file.
      dropRefused = !drop.isAccepted() && drop.dropAction() == Qt::IgnoreAction;
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(FMain, &enter);
      enterRefused = !enter.isAccepted();
      // close() gives false when the window turns the request down; the visibility check makes
      // sure that it did not hide either.
      closeRefused = !FMain->close() && FMain->isVisible();
      after = Status();
    });
    QTest::mouseClick(batch == QLatin1String("split") ? FMain->btn2 : FMain->Button1, Qt::LeftButton);
    QVERIFY(probed);
    QVERIFY(enterRefused);
    QVERIFY(dropRefused);
    QVERIFY(closeRefused);
    QCOMPARE(after, TForm1::CloseWaitText());  // the last refusal's text
    QCOMPARE(Status(), TForm1::CloseWaitText());  // held past the batch's later texts
    QTRY_COMPARE_WITH_TIMEOUT(Status(), batch == QLatin1String("split") ? kFinished : QStringLiteral("编码转换任务完成."),
                              2 * TForm1::kRefusalHoldMs);
    // The refused actions left nothing behind: no open dialog, the same two files in the same
    // order, and both carried through to the end.
    QCOMPARE(FMain->OpenCalls, 0);
    QCOMPARE(arr_files.size(), size_t{2});
    QCOMPARE(FMain->CellText(2, 1), QStringLiteral("b.txt"));
    QCOMPARE(States(), (QStringList{"done", "done"}));
    QCOMPARE(FMain->Errors, QStringList());
    QVERIFY(!FMain->BatchRunning());
    // Once it has ended, they act again.
    FMain->N17->trigger();
    QVERIFY(arr_files.empty());
  }

  // A yes to the question moves the user's file to the trash, made where it is missing;
  // where none can be had the file stays byte for byte and its piece is not written.
  void userFileWithoutATrash_data() {
    QTest::addColumn<QString>("dataHome");  // XDG_DATA_HOME, under the data folder; empty: unset
    QTest::addColumn<QString>("home");      // HOME, under the data folder
    QTest::addColumn<QString>("trash");     // the trash it goes to; empty: it stays
    // Neither no/, such/ nor data/ exists yet; the whole chain is made along with the trash.
    QTest::newRow("data folder missing") << "no/such/data" << QString() << "no/such/data/Trash";
    // With XDG_DATA_HOME unset, the desktop standard falls back to .local/share under HOME.
    QTest::newRow("home without .local/share") << QString() << "home" << "home/.local/share/Trash";
    QTest::newRow("data folder under a file") << "blocker/data" << QString() << QString();
    // Root is not held back by permission bits, so the row would not fail as it expects and is
    // left out.
    if (::geteuid() != 0) QTest::newRow("data folder unwritable") << "readonly/data" << QString() << QString();
  }
  void userFileWithoutATrash() {
    QFETCH(QString, dataHome);
    QFETCH(QString, home);
    QFETCH(QString, trash);
    // HOME belongs to the whole process, so the old value is kept and put back below.
    const QByteArray savedHome = qgetenv("HOME");
    QVERIFY(WriteAll(FData.filePath(QStringLiteral("blocker")), "a file"));
    QVERIFY(QDir().mkpath(FData.filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(FData.filePath(QStringLiteral("readonly"))));
    QFile::setPermissions(FData.filePath(QStringLiteral("readonly")), QFile::ReadOwner | QFile::ExeOwner);
    if (dataHome.isEmpty())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", FData.filePath(dataHome).toUtf8());
    if (!home.isEmpty()) qputenv("HOME", FData.filePath(home).toUtf8());
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "第1章a第2章b")});
    QDir().mkpath(Path(QStringLiteral("a")));
    QVERIFY(WriteAll(Path(QStringLiteral("a/a_2.txt")), "mine"));
    FMain->ReplaceAnswer = QMessageBox::Yes;
    SetMode(1);
    SetSize(QStringLiteral("1"));
    Split();
    // Put back right after the split and before any check, because a failing check leaves the
    // function at once. The later tests need both variables, and cleanup() has to be able to empty
    // the folder.
    qputenv("XDG_DATA_HOME", FData.path().toUtf8());
    qputenv("HOME", savedHome);
    QFile::setPermissions(FData.filePath(QStringLiteral("readonly")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Written in every case: trouble with a_2.txt costs only its own piece.
    QCOMPARE(Read(Path(QStringLiteral("a/a_1.txt"))), QByteArray("第1章a"));
    if (trash.isEmpty()) {
      QCOMPARE(Read(Path(QStringLiteral("a/a_2.txt"))), QByteArray("mine"));
      QCOMPARE(States(), QStringList{"保留1"});
      QCOMPARE(Status(), kFinished + QStringLiteral("1个分割文件未写入，同名文件已保留（1个无法移到回收站）。"));
      // Why, in a box once the batch is over: the file and the reason.
      const QString why = FMain->stat1->Panel(0)->toolTip();
      // The box and the status line's tip carry the same text, and there is just one box.
      QCOMPARE(FMain->Errors, QStringList{why});
      QVERIFY2(why.startsWith(QStringLiteral("文件“") + Path(QStringLiteral("a/a_2.txt")) +
                              QStringLiteral("”无法移到回收站，已保留原文件，它的分割文件未写入：")) &&
                   why.contains(QStringLiteral("Trash")),
               qPrintable(why));
      return;
    }
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(Read(Path(QStringLiteral("a/a_2.txt"))), QByteArray("第2章b"));
    QCOMPARE(Read(FData.filePath(trash + QStringLiteral("/files/a_2.txt"))), QByteArray("mine"));
    // The trash standard keeps the old place in an info file beside the moved one. It escapes
    // special characters in Path, so this plain comparison needs a temporary path without them.
    const QByteArray info = Read(FData.filePath(trash + QStringLiteral("/info/a_2.txt.trashinfo")));
    QVERIFY2(info.startsWith("[Trash Info]\nPath=" + QFile::encodeName(Path(QStringLiteral("a/a_2.txt"))) + "\n"),
             info.constData());
    QCOMPARE(States(), QStringList{"done"});
    QCOMPARE(Status(), kFinished);
    QCOMPARE(FMain->stat1->Panel(0)->toolTip(), QString());
  }

  // A right click, like a left click or the keys, selects the row it lands on: the
  // highlighted row is the one the pattern test counts.
  void highlightedRowIsTheTestedOne() {
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "第1章a第2章b"), Write(QStringLiteral("b.txt"), "nothing"),
                        Write(QStringLiteral("c.txt"), "第1章c")});
    // Asks the grid's selection and not sel_row, so what the user sees and what the program uses
    // are checked apart.
    auto highlighted = [this] {
      QList<int> rows;
      for (const QModelIndex& i : FMain->strgrid->selectionModel()->selectedRows()) rows << i.row();
      return rows;
    };
    ClickRow(1);
    const QRect r = FMain->strgrid->visualRect(FMain->strgrid->model()->index(2, 1));
    QTest::mouseClick(FMain->strgrid->viewport(), Qt::RightButton, {}, r.center());
    // A simulated right click brings no context menu event of its own, so one is sent by hand at
    // the same spot.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, r.center(), FMain->strgrid->viewport()->mapToGlobal(r.center()));
    QCoreApplication::sendEvent(FMain->strgrid->viewport(), &menu);
    QTRY_VERIFY(FMain->pm_importTXT->isVisible());
    FMain->pm_importTXT->hide();
    QCOMPARE(highlighted(), QList<int>{2});
    Test();
    QCOMPARE(Status(), QStringLiteral("002：无匹配，请根据txt内容检查调整正则表达式后再试！"));
    FMain->strgrid->setFocus();
    QTest::keyClick(FMain->strgrid, Qt::Key_Down);
    QCOMPARE(highlighted(), QList<int>{3});
    Test();
    QCOMPARE(Status(), QStringLiteral("003：成功匹配章节数：【1】"));
    // A new list keeps the row, and so does its highlight.
    FMain->ImportFiles({Write(QStringLiteral("d.txt"), "第1章d第2章d")});
    QCOMPARE(highlighted(), QList<int>{});  // row 3 is past the list's two rows
    // Emptying the list brings row 3 back into the grid. sel_row was never changed, so the
    // highlight returns with it.
    FMain->N17->trigger();
    QCOMPARE(sel_row, 3);
    QCOMPARE(highlighted(), QList<int>{3});
    // A click that takes the highlight away leaves no row chosen.
    const QRect third = FMain->strgrid->visualRect(FMain->strgrid->model()->index(3, 1));
    // A click with Ctrl on a selected row takes the selection away. sel_row then falls to 0, the
    // value that the pattern test treats as no row chosen.
    QTest::mouseClick(FMain->strgrid->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    QCOMPARE(highlighted(), QList<int>{});
    QCOMPARE(sel_row, 0);
  }

  // A right click on a row that holds no file (to reach the menu's import) chooses none
  // of the rows the import then fills: the chosen row stays the one picked before.
  void rightClickOnAnEmptyRowChoosesNothing() {
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "第1章a"), Write(QStringLiteral("b.txt"), "nothing")});
    ClickRow(1);
    // Row 5 lies below the two files, and row 0 is above the first.
    for (int row : {5, 0}) {
      const QRect r = FMain->strgrid->visualRect(FMain->strgrid->model()->index(row, 1));
      QTest::mouseClick(FMain->strgrid->viewport(), Qt::RightButton, {}, r.center());
      QContextMenuEvent menu(QContextMenuEvent::Mouse, r.center(), FMain->strgrid->viewport()->mapToGlobal(r.center()));
      QCoreApplication::sendEvent(FMain->strgrid->viewport(), &menu);
      QTRY_VERIFY(FMain->pm_importTXT->isVisible());  // the menu still opens
      FMain->pm_importTXT->hide();
      QCOMPARE(sel_row, 1);
      QCOMPARE(FMain->strgrid->currentRow(), 1);
    }
    QStringList names;
    for (int i = 0; i < 6; ++i) names << Write(QStringLiteral("n%1.txt").arg(i), i == 0 ? "第1章n" : "none");
    // Six files now fill rows 1 to 6, so row 5 holds one. Only the first has a chapter, so a count
    // of 1 on row 001 proves that the choice did not move.
    FMain->ImportFiles(names);
    Test();
    QCOMPARE(Status(), QStringLiteral("001：成功匹配章节数：【1】"));
  }

  // A batch that stops at a row leaves the rows after it empty, not "done" from before.
  void rowsAStoppedBatchDidNotReachReadEmpty_data() {
    QTest::addColumn<bool>("split");
    QTest::newRow("split") << true;
    QTest::newRow("conversion") << false;
  }
  void rowsAStoppedBatchDidNotReachReadEmpty() {
    QFETCH(bool, split);
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "abc"), Write(QStringLiteral("b.txt"), "abcd"),
                        Write(QStringLiteral("c.txt"), "abcde"), Write(QStringLiteral("d.bin"), "\xFF\xFEx\x00")});
    // Both actions are set up in either row; run() clicks just the one under test.
    SetSize(QStringLiteral("1"));
    FMain->cbb_Bm->setCurrentIndex(1);  // to ANSI
    auto run = [&] { QTest::mouseClick(split ? FMain->btn2 : FMain->Button1, Qt::LeftButton); };
    run();
    QCOMPARE(States(), (QStringList{"done", "done", "done", "Err"}));
    // The first two bytes of a three-byte character, with the rest cut off. The file was fine when
    // imported, so only the second run meets the error.
    QVERIFY(WriteAll(Path(QStringLiteral("b.txt")), "\xE4\xB8"));  // no longer UTF-8
    run();
    QCOMPARE(FMain->Errors.size(), 1);
    // c.txt was done in the first run and is now empty, as the second never got to it. d.bin still
    // reads Err although the batch stopped before it.
    QCOMPARE(States(), (QStringList{"done", split ? "run..." : "convert..", "", "Err"}));
  }

  // The closing status line fits its panel, also with large counts.
  void finishedTextFitsItsPanel() {
    const QLabel* panel = FMain->stat1->Panel(0);
    txt::TKeptFiles kept;
    // Six digits in each count make the closing line about as wide as it will need to be.
    kept.byAnswer = 999999;
    kept.noTrash = 999999;
    const QString text = SplitFinishedText(kept);
    QVERIFY2(panel->fontMetrics().horizontalAdvance(text) <= panel->contentsRect().width(),
             qPrintable(text + QStringLiteral(" %1").arg(panel->fontMetrics().horizontalAdvance(text))));
    // A longer one, naming files, is shortened to its panel and whole in its tip.
    const QString names = QStringLiteral("“%1”未分割").arg(QString(300, QLatin1Char('x')));
    // PanelText gives the full text, while the label's own text is what fits. The cut falls in the
    // middle, so the opening quote and the closing "未分割" both survive.
    FMain->ShowStatus(names);
    QCOMPARE(FMain->stat1->PanelText(0), names);
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    QVERIFY(panel->text().startsWith(QStringLiteral("“xx")) && panel->text().endsWith(QStringLiteral("x”未分割")));
    QCOMPARE(panel->toolTip(), names);
    // The same limit for the state column, where a row shows its number of kept pieces.
    QVERIFY(FMain->fontMetrics().horizontalAdvance(KeptState(999999)) <= FMain->strgrid->columnWidth(4));
  }

  void patternTestMessages_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("errors");
    const QString before = QStringLiteral("before");
    QTest::newRow("no row chosen") << 0 << QString() << QStringLiteral("请先在左侧选择需要测试的txt文件后再试。") << 0;
    // Three headings: 第一章, 第2回 and 第三节. The default pattern takes Chinese and Arabic numerals and
    // all three heading words, and the byte order mark does not hide the first.
    QTest::newRow("default pattern")
        << 1 << QString() << QStringLiteral("001：成功匹配章节数：【3】") << 0;
    QTest::newRow("no match") << 2 << QString()
                              << QStringLiteral("002：无匹配，请根据txt内容检查调整正则表达式后再试！") << 0;
    // For a refused file and for a row without one, the test does nothing: the status keeps its
    // old text and no message comes.
    QTest::newRow("refused file") << 3 << QString() << before << 0;
    QTest::newRow("row below the list") << 5 << QString() << before << 0;
    // The null pattern of the other rows leaves the default in place; "[" is a broken one and
    // gives a message but no status text.
    QTest::newRow("invalid pattern") << 1 << QStringLiteral("[") << before << 1;
  }
  void patternTestMessages() {
    QFETCH(int, row);
    QFETCH(QString, pattern);
    QFETCH(QString, status);
    QFETCH(int, errors);
    FMain->ImportFiles({Write(QStringLiteral("a.txt"), "\xEF\xBB\xBF第一章\n第2回\n第三节"),
                        Write(QStringLiteral("b.txt"), "nothing"), Write(QStringLiteral("c.txt"), "\xFE\xFF\x00x")});
    FMain->SetupFileList(6);  // rows below the list can be clicked
    if (row > 0) ClickRow(row);
    if (!pattern.isNull()) SetPattern(pattern);
    // Set after the click and the pattern, so any other text found later can only come from
    // Test().
    FMain->ShowStatus(QStringLiteral("before"));
    Test();
    QCOMPARE(Status(), status);
    QCOMPARE(FMain->Errors.size(), errors);
  }
};

QTEST_MAIN(TstSplit)
#include "tst_split.moc"
