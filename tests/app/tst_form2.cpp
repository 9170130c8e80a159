// The replacement-list window on the offscreen platform, with dict.txt in a
// temporary folder.
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "../text/fsizelimit.h"
#include "form2.h"
#include "testform1.h"

namespace {

// The rows of arr_rep as "find=repl" joined by ";".
QString Rows() {
  // A pair with two empty strings still shows as a bare "=", so empty rows can be told from no
  // rows at all.
  QStringList rows;
  for (const txt::TRepPair& p : arr_rep) rows << FromU16(p.find) + QLatin1Char('=') + FromU16(p.repl);
  return rows.join(QLatin1Char(';'));
}

QString Patterns() {
  // An empty list and a list holding one empty pattern both give "", so a test for no patterns has
  // to check arr_zz.size() instead.
  QStringList list;
  for (const std::u16string& p : arr_zz) list << FromU16(p);
  return list.join(QLatin1Char(';'));
}

const QByteArray kBom("\xEF\xBB\xBF");

}  // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// gets new windows, while the folder, arr_rep and arr_zz outlive them.
class TstForm2 : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir FDir;
  TTestForm1* FMain = nullptr;
  QString Dict() const { return FDir.filePath(QStringLiteral("dict.txt")); }
  void ClickOk() { QTest::mouseClick(Form2->btn1, Qt::LeftButton); }

 private slots:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    // Set before init() builds the first window, so that settings and list are looked up in the
    // temporary folder.
    qputenv("TXTTOOL_INI", FDir.filePath(QStringLiteral("TxtTool.ini")).toUtf8());
    qputenv("TXTTOOL_DICT", Dict().toUtf8());
  }

  void init() {
    QFile::remove(Dict());
    FMain = new TTestForm1;
    FMain->move(100, 80);
    FMain->show();
    Form2 = new TForm2;
    // Cleared after both windows are built, so a test starts with no rows whatever ran before.
    // arr_zz is not reset here; tests that depend on its old value set it themselves.
    arr_rep.clear();
  }

  void cleanup() {
    delete Form2;
    Form2 = nullptr;
    delete FMain;
    FMain = nullptr;
  }

  void controls() {
    QCOMPARE(Form2->windowTitle(), QStringLiteral("编辑替换列表"));
    QCOMPARE(Form2->size(), QSize(428, 331));
    QCOMPARE(Form2->btn1->text(), QStringLiteral("确定"));
    QCOMPARE(Form2->btn1->geometry(), QRect(0, 283, 428, 48));
    QCOMPARE(Form2->btn1->font().pixelSize(), 13);
    QCOMPARE(Form2->grp1->title(), QStringLiteral("字符串替换：原字符,替换字符"));
    QCOMPARE(Form2->grp1->geometry(), QRect(0, 6, 211, 278));
    QCOMPARE(Form2->GroupBox1->title(), QStringLiteral("正则匹配删除："));
    QCOMPARE(Form2->GroupBox1->geometry(), QRect(215, 6, 211, 278));
    QCOMPARE(Form2->mmo_rep->toPlainText(), QString());
    QCOMPARE(Form2->mmo_zz->toPlainText(), QStringLiteral("http[s]{0,1}://\\w+\\.\\w+\\.\\w+"));
  }

  void showCentresOverMainWindow() {
    Form2->show();
    const QRect main = FMain->frameGeometry();
    const QRect own = Form2->frameGeometry();
    // Integer division drops half pixels: a main window at left 100 and 21 pixels wider than this
    // one puts it at 110.
    QCOMPARE(own.left(), main.left() + (main.width() - own.width()) / 2);
    QCOMPARE(own.top(), main.top() + (main.height() - own.height()) / 2);
  }

  // The dict and savedAgain columns leave out the byte order mark, which save() puts in front when
  // comparing.
  void save_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("dict");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("shownAgain");
    QTest::addColumn<QByteArray>("savedAgain");
    QTest::newRow("pairs in order") << "a,b\n中,文" << QByteArray("a,b\r\n中,文\r\n") << "a=b;中=文" << "a,b\n中,文"
                                    << QByteArray("a,b\r\n中,文\r\n");
    QTest::newRow("empty line ends the list")
        << "a,b\n\nc,d" << QByteArray("a,b\r\n") << "a=b" << "a,b" << QByteArray("a,b\r\n");
    // The line a,b,c is written but gives no pair: shown again as a lone comma.
    QTest::newRow("a,b,c kept but no pair") << "a,b,c\nx," << QByteArray("a,b,c\r\nx,\r\n") << "x=;="
                                            << "x,\n," << QByteArray("x,\r\n,\r\n");
    // No rows come back from the file, so the second show leaves the memo as typed instead of
    // refilling it.
    QTest::newRow("first line empty") << "\na,b" << QByteArray() << "" << "\na,b" << QByteArray();
  }

  void save() {
    QFETCH(QString, memo);
    QFETCH(QByteArray, dict);
    QFETCH(QString, rows);
    QFETCH(QString, shownAgain);
    QFETCH(QByteArray, savedAgain);
    Form2->show();
    Form2->mmo_rep->setPlainText(memo);
    ClickOk();
    QVERIFY(FMain->Errors.isEmpty());
    QVERIFY(!Form2->isVisible());
    QCOMPARE(ReadAll(Dict()), kBom + dict);
    // For "a,b,c" and "x," the two lines give two rows, but the valid pair comes first and the
    // empty one last: "x=;=".
    QCOMPARE(Rows(), rows);
    // Showing again refills the memo from dict.txt when it gives rows.
    Form2->show();
    QCOMPARE(Form2->mmo_rep->toPlainText(), shownAgain);
    // This saves the refilled memo, not the typed one, so a line such as a,b,c is gone from the
    // file by now.
    ClickOk();
    QCOMPARE(ReadAll(Dict()), kBom + savedAgain);
  }

  void loadAtStartAndEveryLineEnd() {
    // Mixes "\n" and "\r\n" without a byte order mark; the empty line ends the list, so the last
    // pair is not loaded.
    QVERIFY(WriteAll(Dict(), "a,b\nx,y\r\n\r\nlost,pair"));
    QVERIFY(LoadRepList());
    QCOMPARE(Rows(), QStringLiteral("a=b;x=y"));
    QFile::remove(Dict());
    arr_rep.clear();
    QVERIFY(!LoadRepList());
    Form2->show();
    QCOMPARE(Form2->mmo_rep->toPlainText(), QString());
  }

  void patternsFromMemo() {
    Form2->show();
    Form2->mmo_zz->setPlainText(QStringLiteral("\\d+\n[a-z]\n\nignored"));
    ClickOk();
    QCOMPARE(Patterns(), QStringLiteral("\\d+;[a-z]"));
    Form2->show();
    Form2->mmo_zz->setPlainText(QStringLiteral("\n\\d+"));
    ClickOk();
    QCOMPARE(arr_zz.size(), size_t(0));
  }

  void closeSavesNothing() {
    QVERIFY(WriteAll(Dict(), "a,b\r\n"));
    arr_zz = {u"keep"};
    Form2->show();
    // Typed after show(), because showing refills this memo from dict.txt.
    Form2->mmo_rep->setPlainText(QStringLiteral("typed,text"));
    Form2->mmo_zz->setPlainText(QStringLiteral("typed"));
    Form2->close();
    QVERIFY(!Form2->isVisible());
    QCOMPARE(ReadAll(Dict()), QByteArray("a,b\r\n"));
    // These rows were loaded by show(), since init() had emptied arr_rep.
    QCOMPARE(Rows(), QStringLiteral("a=b"));
    QCOMPARE(Patterns(), QStringLiteral("keep"));
    Form2->show();
    QCOMPARE(Form2->mmo_rep->toPlainText(), QStringLiteral("a,b"));
    // Unlike the replacement memo, the pattern memo is not refilled on show, so it keeps text that
    // never reached arr_zz.
    QCOMPARE(Form2->mmo_zz->toPlainText(), QStringLiteral("typed"));
  }

  void invalidDictShowsErrorAndKeepsMemo() {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. The valid first line is
    // not loaded either.
    QVERIFY(WriteAll(Dict(), "a,b\r\n\xC3\x28,x\r\n"));
    Form2->mmo_rep->setPlainText(QStringLiteral("before"));
    Form2->show();
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY(FMain->Errors[0].contains(QStringLiteral("UTF-8")));
    QVERIFY(FMain->Errors[0].contains(Dict()));
    QCOMPARE(Form2->mmo_rep->toPlainText(), QStringLiteral("before"));
    QCOMPARE(arr_rep.size(), size_t(0));
  }

  void failedWriteKeepsOldFile() {
    QVERIFY(WriteAll(Dict(), kBom + "old,list\r\n"));
    arr_zz = {u"keep"};
    Form2->show();
    Form2->mmo_rep->setPlainText(QStringLiteral("a much longer new list,x"));
    Form2->mmo_zz->setPlainText(QStringLiteral("new"));
    {
      // The old file is 3 + 10 = 13 bytes and fits; the new one needs 3 + 26 = 29, so its write
      // fails.
      const TFileSizeLimit limit(16);  // writes past 16 bytes fail
      QVERIFY(limit.Ok());
      ClickOk();
    }
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY(FMain->Errors[0].contains(Dict()));
    QVERIFY(Form2->isVisible());
    QCOMPARE(ReadAll(Dict()), kBom + "old,list\r\n");
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
             QStringList());
    // After a failed write arr_rep already holds the typed rows, whereas arr_zz still has its old
    // patterns.
    QCOMPARE(Rows(), QStringLiteral("a much longer new list=x"));
    QCOMPARE(Patterns(), QStringLiteral("keep"));
  }
};

QTEST_MAIN(TstForm2)
#include "tst_form2.moc"
