// The Word-to-text batch of the main window on the offscreen platform.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "../engine/import/docx_fixture.h"
#include "statusbar.h"
#include "testform1.h"

namespace {

// Answers the folder question without a dialog, so a batch can run unattended. The test sets
// Folder beforehand, an empty one standing for a cancelled dialog, and Browsed counts how often
// the form asked.
class TWordForm : public TTestForm1 {
 public:
  QString BrowseFolder(const QString&) override {
    ++Browsed;
    return Folder;
  }
  QString Folder;
  int Browsed = 0;
};

// The size is passed on explicitly because a zip package contains zero bytes, at which a plain C
// string would end.
QByteArray Docx(const std::string& body) {
  const std::string z = docxtest::MakeDocx(body);
  return QByteArray(z.data(), qsizetype(z.size()));
}

// Makes one paragraph for each string, an empty string giving an empty paragraph. The text is not
// escaped, so it must not contain "<" or "&"; the preserve attribute keeps blanks at its edges.
QByteArray Paras(const QStringList& texts) {
  std::string body;
  for (const QString& t : texts)
    body += t.isEmpty() ? "<w:p/>" : "<w:p><w:r><w:t xml:space=\"preserve\">" + t.toStdString() + "</w:t></w:r></w:p>";
  return Docx(body);
}

}  // namespace

class TstWord : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir FDir;
  // Kept apart from FDir because init() wipes that one before each test.
  QTemporaryDir FData;
  TWordForm* FMain = nullptr;

  // With an empty name this gives the folder path with its closing slash, to which the tests with
  // byte names append.
  QString In(const QString& name) const { return FDir.filePath(QStringLiteral("in/") + name); }
  QString Out(const QString& name) const { return FDir.filePath(QStringLiteral("out/") + name); }
  // A failing QVERIFY leaves only this helper: the test is marked as failed, but its remaining
  // lines still run.
  void Write(const QString& name, const QByteArray& bytes) { QVERIFY(WriteAll(In(name), bytes)); }
  QString Status() const { return FMain->stat1->PanelText(0); }
  // The batch is finished when the click returns, so the tests look at files and status right
  // after it.
  void Run() { QTest::mouseClick(FMain->Button2, Qt::LeftButton); }

 private slots:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    // The variables are set once, before init() makes the first form, so no test touches the
    // user's own settings, dictionary or trash.
    qputenv("TXTTOOL_INI", FDir.filePath(QStringLiteral("TxtTool.ini")).toUtf8());
    qputenv("TXTTOOL_DICT", FDir.filePath(QStringLiteral("dict.txt")).toUtf8());
    qputenv("XDG_DATA_HOME", FData.path().toUtf8());  // the desktop trash of these tests
  }

  void init() {
    // This removes the temporary folder itself too; the two mkpath calls bring it back with empty
    // "in" and "out" folders.
    QDir(FDir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("in"))));
    QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("out"))));
    FMain = new TWordForm;
    FMain->Folder = FDir.filePath(QStringLiteral("in"));
    // The blanks around the path are deliberate: each test that keeps this value also proves that
    // they are trimmed.
    FMain->edt_save->setText(QStringLiteral("  ") + FDir.filePath(QStringLiteral("out/")) + QStringLiteral(" "));
    // The three options start switched off, so that a test turns on just what it examines,
    // whatever the form's defaults are.
    FMain->chk_delRep->setChecked(false);
    FMain->chk_delRN->setChecked(false);
    FMain->chk_delnull->setChecked(false);
    FMain->show();
  }

  void cleanup() {
    delete FMain;
    FMain = nullptr;
  }

  void cancelChangesNothing() {
    FMain->Folder.clear();
    // A marker text: if it is still there after the run, the cancelled batch did not touch the
    // status bar.
    FMain->ShowStatus(QStringLiteral("before"));
    Run();
    QCOMPARE(FMain->Browsed, 1);
    QCOMPARE(Status(), QStringLiteral("before"));
    QVERIFY(FMain->Errors.isEmpty());
  }

  // A missing output folder is made, parents too, as the split makes its own.
  void missingOutputFolderIsMade() {
    Write(QStringLiteral("a_first.docx"), Paras({QStringLiteral("one")}));
    FMain->edt_save->setText(Out(QStringLiteral("new/deeper/")));
    Run();
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(ReadAll(Out(QStringLiteral("new/deeper/a_first.docx.txt"))), QByteArray("one"));
    QCOMPARE(Status(), QStringLiteral("Word转txt任务完成！"));
  }

  void folderWithoutWordFiles() {
    // Three near misses: a Word extension that is not at the end, another file type, and a folder
    // with a document's name.
    Write(QStringLiteral("notes.docx.bak"), Paras({QStringLiteral("x")}));
    Write(QStringLiteral("a.txt"), "text");
    QVERIFY(QDir().mkpath(In(QStringLiteral("old.doc"))));  // a folder is not a document
    Run();
    QCOMPARE(Status(), QStringLiteral("没有找到word文件！"));
    QVERIFY(QDir(FDir.filePath(QStringLiteral("out"))).isEmpty());
    QVERIFY(FMain->Errors.isEmpty());
  }

  void cleaning_data() {
    QTest::addColumn<bool>("delRN");
    QTest::addColumn<bool>("delnull");
    QTest::addColumn<QByteArray>("expected");
    // The document: two empty paragraphs, "a", two empty, "b".
    QTest::newRow("none") << false << false << QByteArray("\r\na\r\n\r\n\r\nb");  // one leading CR LF removed
    // Joined, the paragraphs give two line ends before "a" and three between "a" and "b". Each run
    // shrinks to a single line end, and the one at the start stays.
    QTest::newRow("blank lines") << false << true << QByteArray("\r\na\r\nb");
    QTest::newRow("line ends") << true << false << QByteArray("ab");
    // Once all line ends are gone there is no blank line left to remove, so the result equals that
    // of the row above.
    QTest::newRow("both") << true << true << QByteArray("ab");
  }

  void cleaning() {
    QFETCH(bool, delRN);
    QFETCH(bool, delnull);
    QFETCH(QByteArray, expected);
    Write(QStringLiteral("r.docx"), Paras({"", "", "a", "", "", "b"}));
    FMain->chk_delRN->setChecked(delRN);
    FMain->chk_delnull->setChecked(delnull);
    Run();
    QCOMPARE(ReadAll(Out(QStringLiteral("r.docx.txt"))), expected);
    QCOMPARE(Status(), QStringLiteral("Word转txt任务完成！"));
  }

  void replacementListRunsFirst() {
    Write(QStringLiteral("r.docx"), Paras({"", "中文 x", "y"}));
    // With its leading line end removed, the text is "中文 x", a line end and "y". Replacing "x" by
    // a line end puts two in a row, which the blank line option then reduces to one. In the
    // opposite order both would remain.
    arr_rep = {{u"x", u"\r\n"}};
    arr_zz.clear();
    FMain->chk_delRep->setChecked(true);
    FMain->chk_delnull->setChecked(true);
    Run();
    // The lists are globals shared with the other tests, so this one is cleared before the
    // comparison, which returns from the test on failure.
    arr_rep.clear();
    QCOMPARE(ReadAll(Out(QStringLiteral("r.docx.txt"))), QByteArray("中文 \r\ny"));
  }

  // The files are taken in the order a, b, c, d. The third is broken, so two texts are written,
  // the status stays at 3/4 and the fourth is never reached.
  void batchEndsAtBrokenFile() {
    Write(QStringLiteral("a.docx"), Paras({QStringLiteral("first")}));
    // The upper-case extension must be recognised and kept in the output name; the tab element
    // becomes a tab character.
    Write(QStringLiteral("b.DOCX"), Docx("<w:p><w:r><w:t>x</w:t><w:tab/><w:t>y</w:t></w:r></w:p>"));
    Write(QStringLiteral("c.docx"), "PK\x03\x04 not really a package");
    Write(QStringLiteral("d.docx"), Paras({QStringLiteral("never")}));
    // An earlier output for the broken document must survive, so the document has to be read
    // before its output is touched.
    QVERIFY(WriteAll(Out(QStringLiteral("c.docx.txt")), "kept"));
    Run();
    QCOMPARE(ReadAll(Out(QStringLiteral("a.docx.txt"))), QByteArray("first"));
    QCOMPARE(ReadAll(Out(QStringLiteral("b.DOCX.txt"))), QByteArray("x\ty"));
    QCOMPARE(ReadAll(Out(QStringLiteral("c.docx.txt"))), QByteArray("kept"));
    QVERIFY(!QFile::exists(Out(QStringLiteral("d.docx.txt"))));
    QCOMPARE(FMain->Errors.size(), 1);
    // The file, the fixed message and the check that failed.
    QVERIFY2(FMain->Errors[0].startsWith(QStringLiteral("无法读取Word文档“") + In(QStringLiteral("c.docx")) +
                                              QStringLiteral("”：Broken package: archive: ")),
             qPrintable(FMain->Errors[0]));
    QCOMPARE(Status(), QStringLiteral("开始进行Word转txt[3/4]"));
  }

  void mixedDocAndDocxFolder() {
    QFile doc(QStringLiteral(ZEQ_TEST_DATA "/doc/chinese.doc"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QByteArray docBytes = doc.readAll();
    Write(QStringLiteral("a.doc"), docBytes);
    Write(QStringLiteral("b.docx"), Paras({QStringLiteral("second")}));
    // The same document under an upper-case extension, which must give the same text under its own
    // spelling of the name.
    Write(QStringLiteral("C.DOC"), docBytes);
    Run();
    const QByteArray chinese = QStringLiteral("中文文本的第一段。\r\nMixed 混合 text 文字 123\r\n"
                                              "第三段：标点符号，“引号”。").toUtf8();
    QCOMPARE(ReadAll(Out(QStringLiteral("a.doc.txt"))), chinese);
    QCOMPARE(ReadAll(Out(QStringLiteral("b.docx.txt"))), QByteArray("second"));
    QCOMPARE(ReadAll(Out(QStringLiteral("C.DOC.txt"))), chinese);
    QVERIFY(FMain->Errors.isEmpty());
    QCOMPARE(Status(), QStringLiteral("Word转txt任务完成！"));
  }

  void brokenDocIsReportedNotEmpty() {
    // Only the eight opening bytes of a compound file, with nothing behind them. The reader must
    // report this as an error and not write an empty text.
    Write(QStringLiteral("old.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    Run();
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY(FMain->Errors[0].startsWith(QStringLiteral("无法读取Word文档“") + In(QStringLiteral("old.doc")) +
                                        QStringLiteral("”：Broken compound file: ")));
    QVERIFY(!QFile::exists(Out(QStringLiteral("old.doc.txt"))));
    QCOMPARE(Status(), QStringLiteral("开始进行Word转txt[1/1]"));
  }

  // The owner file Word keeps beside an open document is no document: the batch
  // converts the document and does not end at the owner file.
  void ownerFileOfAnOpenDocumentIsSkipped() {
    Write(QStringLiteral("report.docx"), Paras({QStringLiteral("body")}));
    // These bytes are no zip package, so trying to convert them would end the batch with an error.
    Write(QStringLiteral("~$report.docx"), QByteArray(162, '\x05'));
    Run();
    QVERIFY2(FMain->Errors.isEmpty(), qPrintable(FMain->Errors.value(0)));
    QCOMPARE(ReadAll(Out(QStringLiteral("report.docx.txt"))), QByteArray("body"));
    QVERIFY(!QFile::exists(Out(QStringLiteral("~$report.docx.txt"))));
    QCOMPARE(Status(), QStringLiteral("Word转txt任务完成！"));
  }

  // Names that are not UTF-8 (GBK from a Windows archive): each document is read and
  // its text written under its own bytes with ".txt"; the error box shows U+FFFD.
  void byteNamedDocuments() {
    QFile doc(QStringLiteral(ZEQ_TEST_DATA "/doc/chinese.doc"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QByteArray in = QFile::encodeName(In(QString())), out = QFile::encodeName(Out(QString()));
    // Plain C file functions are used because a QString cannot carry these names unchanged. The
    // result of fclose() counts too, as buffered data may fail to be written only then.
    auto spit = [](const QByteArray& path, const QByteArray& bytes) {
      std::FILE* f = std::fopen(path.constData(), "wb");
      return f && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size()) &&
             std::fclose(f) == 0;
    };
    // A missing file gives a marker text instead of empty bytes, so it cannot be mistaken for an
    // empty output.
    auto slurp = [](const QByteArray& path) {
      QByteArray bytes;
      std::FILE* f = std::fopen(path.constData(), "rb");
      if (!f) return QByteArray("<missing>");
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, qsizetype(n));
      std::fclose(f);
      return bytes;
    };
    // QDir cannot remove names that are not UTF-8: these go by their bytes.
    const QByteArray made[] = {in + "\xB0\xA1.doc", in + "\xD6\xD0\xCE\xC4.docx", in + "\xD7\xD7.docx",
                               out + "\xB0\xA1.doc.txt", out + "\xD6\xD0\xCE\xC4.docx.txt"};
    // The guard also runs when a check returns early. Files left behind would defeat the clearing
    // in init() for the tests that follow.
    const auto removeMade = qScopeGuard([&made] {
      for (const QByteArray& path : made) std::remove(path.constData());
    });
    // By their bytes the names sort as B0, D6, D7. The broken document is therefore third, and
    // both good ones are converted before the batch stops at 3/3.
    QVERIFY(spit(in + "\xB0\xA1.doc", doc.readAll()));
    QVERIFY(spit(in + "\xD6\xD0\xCE\xC4.docx", Paras({QStringLiteral("hello")})));
    QVERIFY(spit(in + "\xD7\xD7.docx", "PK\x03\x04 not really a package"));  // listed last
    Run();
    QVERIFY2(slurp(out + "\xB0\xA1.doc.txt").startsWith(QStringLiteral("中文文本的第一段。").toUtf8()),
             slurp(out + "\xB0\xA1.doc.txt").constData());
    QCOMPARE(slurp(out + "\xD6\xD0\xCE\xC4.docx.txt"), QByteArray("hello"));
    QCOMPARE(FMain->Errors.size(), 1);
    // Each of the two undecodable bytes appears as its own U+FFFD in the message.
    QVERIFY2(FMain->Errors[0].startsWith(QStringLiteral("无法读取Word文档“") + In(QStringLiteral("\uFFFD\uFFFD.docx")) +
                                              QStringLiteral("”：Broken package")),
             qPrintable(FMain->Errors[0]));
    QCOMPARE(Status(), QStringLiteral("开始进行Word转txt[3/3]"));
  }

  // A folder the dialog shows with U+FFFD is listed under its own bytes.
  void byteNamedFolder() {
    const QByteArray folder = QFile::encodeName(In(QString())) + "\xB0\xA1";
    const QByteArray output = folder + "/a.docx.txt";
    // The files go first because rmdir() removes only an empty folder.
    const auto removeMade = qScopeGuard([&] {
      std::remove((folder + "/a.docx").constData());
      std::remove(output.constData());
      ::rmdir(folder.constData());
    });
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const QByteArray docx = Paras({QStringLiteral("inside")});
    std::FILE* f = std::fopen((folder + "/a.docx").constData(), "wb");
    QVERIFY(f && std::fwrite(docx.constData(), 1, size_t(docx.size()), f) == size_t(docx.size()) && std::fclose(f) == 0);
    // No folder has this name on disk. The form has to find the real one, whose two bytes are
    // displayed this way.
    FMain->Folder = In(QStringLiteral("\uFFFD\uFFFD"));
    // With no output folder set, the text is written beside the document, so the output path has
    // to keep the folder's raw bytes as well.
    FMain->edt_save->clear();
    Run();
    QVERIFY2(FMain->Errors.isEmpty(), qPrintable(FMain->Errors.value(0)));
    QCOMPARE(Status(), QStringLiteral("Word转txt任务完成！"));
    f = std::fopen(output.constData(), "rb");
    QVERIFY(f);
    char buf[16];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    QCOMPARE(QByteArray(buf, qsizetype(n)), QByteArray("inside"));
  }

  // An output already there: the same text is left as it is, another goes to the trash
  // first; where no trash can be had the batch stops at it and it is kept.
  void existingOutput_data() {
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("noTrash");
    QTest::newRow("the same text") << QByteArray("body") << false;
    QTest::newRow("another text") << QByteArray("the user's own") << false;
    QTest::newRow("another text, no trash") << QByteArray("the user's own") << true;
  }
  void existingOutput() {
    QFETCH(QByteArray, old);
    QFETCH(bool, noTrash);
    Write(QStringLiteral("a.docx"), Paras({QStringLiteral("body")}));
    Write(QStringLiteral("b.docx"), Paras({QStringLiteral("later")}));
    const QString dest = Out(QStringLiteral("a.docx.txt"));
    QVERIFY(WriteAll(dest, old));
    const QString data = FDir.filePath(QStringLiteral("data"));
    // A regular file stands where a parent folder would be needed, so no trash folder can be
    // created below it.
    QVERIFY(WriteAll(FDir.filePath(QStringLiteral("blocker")), "a file"));
    qputenv("XDG_DATA_HOME", noTrash ? FDir.filePath(QStringLiteral("blocker/data")).toUtf8() : data.toUtf8());
    Run();
    // Put back before the checks, because a failing one returns at once and would leave the
    // changed trash location to later tests.
    qputenv("XDG_DATA_HOME", FData.path().toUtf8());
    // Only an output with different text is moved, and only where a trash exists: "body" over
    // "body" gives false, "the user's own" gives true, and the same without a trash gives false.
    const bool trashed = !noTrash && old != "body";
    // The trash lies inside FDir, which init() empties for each row, so the file keeps its plain
    // name there and needs no number to avoid a clash.
    QCOMPARE(ReadAll(data + QStringLiteral("/Trash/files/a.docx.txt")), trashed ? old : QByteArray("<missing>"));
    QCOMPARE(QFile::exists(data + QStringLiteral("/Trash/info/a.docx.txt.trashinfo")), trashed);
    if (noTrash) {
      QCOMPARE(ReadAll(dest), old);
      QCOMPARE(FMain->Errors.size(), 1);
      QVERIFY2(FMain->Errors[0].contains(QStringLiteral("文件“") + dest + QStringLiteral("”已存在，无法移到回收站")), qPrintable(FMain->Errors[0]));
      // The batch ends at the first document, so the second one gets no output.
      QVERIFY(!QFile::exists(Out(QStringLiteral("b.docx.txt"))));
      return;
    }
    QVERIFY2(FMain->Errors.isEmpty(), qPrintable(FMain->Errors.value(0)));
    QCOMPARE(ReadAll(dest), QByteArray("body"));
    QCOMPARE(ReadAll(Out(QStringLiteral("b.docx.txt"))), QByteArray("later"));
  }

  void emptyOutputFieldWritesBesideDocuments() {
    // A field of blanks counts as empty, and the text then goes into the folder of the documents.
    FMain->edt_save->setText(QStringLiteral("   "));
    // The name has no dot: ending in "docx" is enough to be taken as a document, and ".txt" is
    // simply added to the whole name.
    Write(QStringLiteral("mydocx"), Paras({QStringLiteral("named oddly")}));
    Run();
    QCOMPARE(ReadAll(In(QStringLiteral("mydocx.txt"))), QByteArray("named oddly"));
  }
};

QTEST_MAIN(TstWord)
#include "tst_word.moc"
