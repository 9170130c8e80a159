// The conversion batch of the main window on the offscreen platform.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "statusbar.h"
#include "testform1.h"

namespace {

// Expected at the start of each UTF-8 copy and dropped again on the way to ANSI.
const QByteArray kBom("\xEF\xBB\xBF");
// 中文 in UTF-8 and in GBK.
const QByteArray kUtf8Zw("\xE4\xB8\xAD\xE6\x96\x87");
// Two bytes per character, four in all. byteNamedSourceGivesByteNamedCopy passes that 4 to fwrite
// by hand and has to follow a change here.
const QByteArray kGbkZw("\xD6\xD0\xCE\xC4");

}  // namespace

// Each test writes sources under FDir, lists them with ImportFiles, picks folder and target,
// clicks Button1 and then compares the state column, the copies on disk, Errors and the status
// panel. Qt Test runs initTestCase once, then init and cleanup around every data row, so each row
// gets a new window and empty folders.
class TstConvert : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir FDir;
  // Kept apart from FDir, so trashed files and the blocker file do not mix with the sources and
  // copies.
  QTemporaryDir FData;
  TTestForm1* FMain = nullptr;

  QString Path(const QString& name) const { return FDir.filePath(name); }
  // Makes missing parent folders too. A failed write gives an empty path instead of stopping the
  // test, so it shows up only in the checks that follow.
  QString Write(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(Path(name)).path());
    return WriteAll(Path(name), bytes) ? Path(name) : QString();
  }
  // Row 0 is the heading, so entry i of arr_files is read from row i + 1. A row the batch has not
  // reached gives an empty string.
  QStringList States() const {
    QStringList s;
    for (size_t i = 0; i < arr_files.size(); ++i) s << FMain->CellText(int(i) + 1, 4);
    return s;
  }
  // The click is delivered synchronously: the batch has ended when this returns, and the checks
  // can follow at once.
  void Convert() { QTest::mouseClick(FMain->Button1, Qt::LeftButton); }

 private slots:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    // The environment is set here because init builds the first window right after, and the window
    // looks for these files as it starts.
    qputenv("TXTTOOL_INI", Path(QStringLiteral("TxtTool.ini")).toUtf8());
    qputenv("TXTTOOL_DICT", Path(QStringLiteral("dict.txt")).toUtf8());
    qputenv("XDG_DATA_HOME", FData.path().toUtf8());  // the desktop trash of these tests
  }

  void init() {
    FMain = new TTestForm1;
    FMain->show();
  }

  void cleanup() {
    // The window goes before the folders it works in.
    delete FMain;
    FMain = nullptr;
    // The folders are emptied and made again under the same paths, because the environment
    // variables set in initTestCase go on naming them. removeRecursively takes the folder itself
    // away as well, hence mkpath.
    for (const QTemporaryDir* d : {&FDir, &FData}) {
      QDir(d->path()).removeRecursively();
      QDir().mkpath(d->path());
    }
  }

  // target is the index in cbb_Bm: 0 is UTF8, 1 is ANSI. Every expected output ends in CR LF, also
  // where the input has no line end after its last line.
  void convert_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("outName");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("utf8 bom to ansi drops the mark")
        << 1 << kBom + kUtf8Zw + "\r\nb" << "in_ansi.txt" << kGbkZw + "\r\nb\r\n";
    QTest::newRow("utf8 LF to ansi") << 1 << QByteArray("a\nb\n") << "in_ansi.txt" << QByteArray("a\r\nb\r\n");
    // One question mark for each character, not for each byte or UTF-16 unit: F0 9F 98 80 is a
    // surrogate pair in UTF-16 yet gives one, and ED 95 9C gives the other.
    QTest::newRow("unrepresentable to ?")
        << 1 << QByteArray("x\xF0\x9F\x98\x80y\xED\x95\x9C\n") << "in_ansi.txt" << QByteArray("x?y?\r\n");
    // A lone CR counts as a line end, so "\rz" becomes CR LF, z, CR LF.
    QTest::newRow("ansi to utf8 adds the mark") << 0 << kGbkZw + "\rz" << "in_utf8.txt" << kBom + kUtf8Zw + "\r\nz\r\n";
  }

  void convert() {
    QFETCH(int, target);
    QFETCH(QByteArray, input);
    QFETCH(QString, outName);
    QFETCH(QByteArray, output);
    const QString src = Write(QStringLiteral("src/in.txt"), input);
    QDir().mkpath(Path(QStringLiteral("out")));
    FMain->ImportFiles({src});
    // The text is put before the file name as it stands, so it has to bring its own separator.
    FMain->edt_save->setText(Path(QStringLiteral("out")) + QLatin1Char('/'));
    FMain->cbb_Bm->setCurrentIndex(target);
    Convert();
    QVERIFY2(FMain->Errors.isEmpty(), qPrintable(FMain->Errors.join('\n')));
    QCOMPARE(States(), QStringList{QStringLiteral("done")});
    QCOMPARE(ReadAll(Path(QStringLiteral("out/") + outName)), output);
    // The source must come through the batch byte for byte.
    QCOMPARE(ReadAll(src), input);
    QCOMPARE(FMain->stat1->PanelText(0), QStringLiteral("编码转换任务完成."));
  }

  // Only UTF-8 to ANSI and ANSI to UTF-8 write; every processed row ends "done".
  void otherCombinationsWriteNothing() {
    // The target is left at the UTF8 it starts with, so a is in the target encoding already and b
    // only differs by its mark.
    const QString a = Write(QStringLiteral("a.txt"), "plain\n");
    const QString b = Write(QStringLiteral("b.txt"), kBom + "bom\n");
    const QString c = Write(QStringLiteral("c.txt"), "x");  // too short: Err
    FMain->ImportFiles({a, b, c});
    Convert();
    QCOMPARE(States(), (QStringList{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("Err")}));
    // The three sources alone; any copy beside them would raise the count.
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files).size(), 3);
    // Text typed into the box means UTF-8, also after "ANSI" was selected.
    const QString g = Write(QStringLiteral("g.txt"), kGbkZw);
    FMain->ImportFiles({a, g});
    FMain->cbb_Bm->setCurrentIndex(1);
    // setEditText leaves the current index at 1. A batch going by the index would write
    // a_ansi.txt, so the two checks below show that the text decides.
    FMain->cbb_Bm->setEditText(QStringLiteral("GBK"));
    Convert();
    QVERIFY(QFile::exists(Path(QStringLiteral("g_utf8.txt"))));
    QVERIFY(!QFile::exists(Path(QStringLiteral("a_ansi.txt"))));
  }

  // With edt_save left empty the copies go to the folder of the first row that is not Err.
  // short.txt has only two bytes and is passed over, so two/ is taken from first.txt and
  // second.txt is written there too, away from its own folder.
  void emptyFolderUsesFirstFileNotErr() {
    const QString err = Write(QStringLiteral("one/short.txt"), "ab");
    const QString first = Write(QStringLiteral("two/first.txt"), kGbkZw);
    const QString second = Write(QStringLiteral("one/second.txt"), kGbkZw);
    FMain->ImportFiles({err, first, second});
    Convert();
    QCOMPARE(States(), (QStringList{QStringLiteral("Err"), QStringLiteral("done"), QStringLiteral("done")}));
    QVERIFY(QFile::exists(Path(QStringLiteral("two/first_utf8.txt"))));
    QVERIFY(QFile::exists(Path(QStringLiteral("two/second_utf8.txt"))));
    QVERIFY(!QFile::exists(Path(QStringLiteral("one/second_utf8.txt"))));
  }

  void folderTypedAsSpacesIsUsedAsTyped() {
    const QString src = Write(QStringLiteral("in.txt"), kGbkZw);
    FMain->ImportFiles({src});
    const QString cwd = QDir::currentPath();
    // Two blanks make a relative prefix, which gives "  in_utf8.txt" in the current folder. The
    // old folder is restored before the check, since a failing QCOMPARE returns at once.
    QDir::setCurrent(FDir.path());
    FMain->edt_save->setText(QStringLiteral("  "));
    Convert();
    QDir::setCurrent(cwd);
    QCOMPARE(ReadAll(Path(QStringLiteral("  in_utf8.txt"))), kBom + kUtf8Zw + "\r\n");
  }

  // An error ends the batch in the error box: the row keeps "convert..", the copies
  // already written stay, later rows are not touched.
  void errorEndsBatch_data() {
    QTest::addColumn<bool>("removeSource");
    QTest::newRow("invalid utf-8 after the mark") << false;
    QTest::newRow("source disappeared") << true;
  }

  void errorEndsBatch() {
    QFETCH(bool, removeSource);
    const QString good = Write(QStringLiteral("good.txt"), "fine\n");
    // C3 opens a two-byte sequence but 28 cannot continue it. The mark and the "ok" line before it
    // are valid, so the error comes in the middle of the text.
    const QString bad = Write(QStringLiteral("bad.txt"), kBom + "ok\n\xC3\x28\n");
    const QString later = Write(QStringLiteral("later.txt"), "later\n");
    FMain->ImportFiles({good, bad, later});
    // Removed only after the import, so the row is listed as a normal one and fails during the
    // conversion.
    if (removeSource) QFile::remove(bad);
    FMain->cbb_Bm->setCurrentIndex(1);
    Convert();
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY2(FMain->Errors[0].contains(bad), qPrintable(FMain->Errors[0]));
    QCOMPARE(States(), (QStringList{QStringLiteral("done"), QStringLiteral("convert.."), QString()}));
    QCOMPARE(ReadAll(Path(QStringLiteral("good_ansi.txt"))), QByteArray("fine\r\n"));
    // Nothing is left of the failed copy, not even the valid part of its text.
    QVERIFY(!QFile::exists(Path(QStringLiteral("bad_ansi.txt"))));
    QVERIFY(!QFile::exists(Path(QStringLiteral("later_ansi.txt"))));
    QVERIFY(FMain->stat1->PanelText(0) != QStringLiteral("编码转换任务完成."));
  }

  // A copy already there: the same bytes are left as they are, other bytes go to the
  // trash first; where no trash can be had the batch stops at it and it is kept.
  void existingCopy_data() {
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QString>("dataHome");  // XDG_DATA_HOME under the trash folder
    QTest::addColumn<bool>("trashed");
    // Exactly what converting kGbkZw gives, so the first row finds its result already there.
    const QByteArray copy = kBom + kUtf8Zw + "\r\n";
    QTest::newRow("the same text") << copy << QString() << false;
    QTest::newRow("another text") << QByteArray("the user's own") << QString() << true;
    // blocker is a plain file, so no folder can be made below it and the trash has no place to go.
    QTest::newRow("another text, no trash") << QByteArray("the user's own") << "blocker/data" << false;
  }
  void existingCopy() {
    QFETCH(QByteArray, old);
    QFETCH(QString, dataHome);
    QFETCH(bool, trashed);
    const QString src = Write(QStringLiteral("a.txt"), kGbkZw);
    const QString later = Write(QStringLiteral("later.txt"), kGbkZw);
    const QString dest = Write(QStringLiteral("a_utf8.txt"), old);
    {
      // An old time stamp tells a file left alone from one written again with the same bytes.
      // ReadWrite does not truncate, and the block closes the file before the batch.
      QFile touch(dest);
      QVERIFY(touch.open(QIODevice::ReadWrite) &&
              touch.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
    }
    QVERIFY(WriteAll(FData.filePath(QStringLiteral("blocker")), "a file"));
    if (!dataHome.isEmpty()) qputenv("XDG_DATA_HOME", FData.filePath(dataHome).toUtf8());
    FMain->ImportFiles({src, later});
    Convert();
    // Restored before the first check, which may leave the function.
    qputenv("XDG_DATA_HOME", FData.path().toUtf8());
    const QString trash = FData.filePath(QStringLiteral("Trash/files/a_utf8.txt"));
    // ReadAll answers "<missing>" for a file that is not there.
    QCOMPARE(ReadAll(trash), trashed ? old : QByteArray("<missing>"));
    QCOMPARE(QFile::exists(FData.filePath(QStringLiteral("Trash/info/a_utf8.txt.trashinfo"))), trashed);
    if (!dataHome.isEmpty()) {
      QCOMPARE(ReadAll(dest), old);
      QCOMPARE(FMain->Errors.size(), 1);
      QVERIFY2(FMain->Errors[0].contains(QStringLiteral("文件“") + dest + QStringLiteral("”已存在，无法移到回收站")), qPrintable(FMain->Errors[0]));
      QCOMPARE(States(), (QStringList{QStringLiteral("convert.."), QString()}));
      return;
    }
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(ReadAll(dest), kBom + kUtf8Zw + "\r\n");
    // Left as it was: not even written again.
    QCOMPARE(QFileInfo(dest).lastModified() == QDateTime::fromSecsSinceEpoch(1000000000), !trashed);
    QCOMPARE(States(), (QStringList{QStringLiteral("done"), QStringLiteral("done")}));
  }

  // A source whose name is not UTF-8 is shown with U+FFFD and its copy keeps its bytes.
  void byteNamedSourceGivesByteNamedCopy() {
    // B0 is a continuation byte with no lead byte before it, so the name is not valid UTF-8. The C
    // functions take the bytes unchanged.
    const QByteArray raw = QFile::encodeName(FDir.path()) + "/\xB0\xA1.txt";
    const QByteArray copy = QFile::encodeName(FDir.path()) + "/\xB0\xA1_utf8.txt";
    // QDir cannot remove names that are not UTF-8: these go by their bytes.
    const auto removeMade = qScopeGuard([&] {
      std::remove(raw.constData());
      std::remove(copy.constData());
    });
    std::FILE* f = std::fopen(raw.constData(), "wb");
    QVERIFY(f && std::fwrite(kGbkZw.constData(), 1, 4, f) == 4 && std::fclose(f) == 0);
    FMain->ImportFiles({PathFromBytes(raw)});
    QCOMPARE(FMain->CellText(1, 1), QStringLiteral("\uFFFD\uFFFD.txt"));
    Convert();
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(States(), QStringList{QStringLiteral("done")});
    f = std::fopen(copy.constData(), "rb");
    QVERIFY(f);
    // The expected copy has 3 + 6 + 2 = 11 bytes; the larger buffer lets surplus output show as a
    // difference.
    char buf[32];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    QCOMPARE(QByteArray(buf, qsizetype(n)), kBom + kUtf8Zw + "\r\n");
  }

  // Two sources of one name into one folder: the second would overwrite the first's
  // copy, so its row says why and the batch goes on; the same file listed twice
  // converts again.
  void sameNameFromTwoFoldersIsSkippedOnItsRow() {
    const QString one = Write(QStringLiteral("one/x.txt"), "first\n");
    const QString again = one;
    const QString two = Write(QStringLiteral("two/x.txt"), "second\n");
    const QString other = Write(QStringLiteral("two/y.txt"), "third\n");
    QDir().mkpath(Path(QStringLiteral("out")));
    FMain->ImportFiles({one, again, two, other});
    FMain->edt_save->setText(Path(QStringLiteral("out")) + QLatin1Char('/'));
    FMain->cbb_Bm->setCurrentIndex(1);
    Convert();
    QCOMPARE(FMain->Errors, QStringList());
    // Row 2 repeats the path of row 1 and is converted again; row 3 is another file that would
    // also become x_ansi.txt and is held back.
    QCOMPARE(States(), (QStringList{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("同名未转换"),
                                    QStringLiteral("done")}));
    QCOMPARE(ReadAll(Path(QStringLiteral("out/x_ansi.txt"))), QByteArray("first\r\n"));
    QCOMPARE(ReadAll(Path(QStringLiteral("out/y_ansi.txt"))), QByteArray("third\r\n"));
    // The closing message stays in front, followed by text naming both the skipped source and the
    // one whose copy took the name.
    const QString status = FMain->stat1->PanelText(0);
    QVERIFY2(status.startsWith(QStringLiteral("编码转换任务完成.")) && status.contains(two) && status.contains(one),
             qPrintable(status));
  }
};

QTEST_MAIN(TstConvert)
#include "tst_convert.moc"
