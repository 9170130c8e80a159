// The program's own messages as the window shows them, one row each: Chinese, naming the
// file the user chose (never the split's hidden record), the system's reason in
// Chinese, the engine's English text after a Chinese lead-in. Every file the user had is
// there afterwards with the same bytes (md5).
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <map>

#include "../text/fsizelimit.h"
#include "form1.h"
#include "radiogroup.h"
#include "testform1.h"
#include "text/messages.h"
#include "text/txtencoding.h"

namespace {

// Stands in for the main window with the folder question answered in advance. Folder stays null
// until a test sets it, so a row that clicks Button2 has to fill it first.
class TMessageForm : public TTestForm1 {
 public:
  QString BrowseFolder(const QString&) override { return Folder; }
  QString Folder;
};

}  // namespace

class TstMessages : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir FDir;
  TMessageForm* FMain = nullptr;

  QString Path(const QString& name) const { return FDir.filePath(QStringLiteral("w/") + name); }
  // Makes the parent folders first, so a nested name such as "in/c.docx" works in the freshly
  // emptied w/. A failed write gives back a null string.
  QString Write(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(Path(name)).path());
    return WriteAll(Path(name), bytes) ? Path(name) : QString();
  }
  // Every file under the work folder with the md5 of its bytes.
  std::map<QString, QByteArray> Sums() const {
    // Keyed by full path. QDir::Hidden is needed because names with a leading dot, such as the
    // planted ".txttool-pieces", would otherwise drop out of the comparison.
    std::map<QString, QByteArray> sums;
    QDirIterator it(FDir.filePath(QStringLiteral("w")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      sums[file] = QCryptographicHash::hash(ReadAll(file), QCryptographicHash::Md5).toHex();
    }
    return sums;
  }
  void Split(int mode, int size) {
    QTest::mouseClick(FMain->rgSplitType->Item(mode), Qt::LeftButton);
    FMain->edt_splitNum->setText(QString::number(size));
    QTest::mouseClick(FMain->btn2, Qt::LeftButton);
  }

 private slots:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("TXTTOOL_INI", FDir.filePath(QStringLiteral("TxtTool.ini")).toUtf8());
    qputenv("TXTTOOL_DICT", FDir.filePath(QStringLiteral("dict.txt")).toUtf8());
  }
  void init() {
    // Each row starts from an empty w/. XDG_DATA_HOME is set again here because the two trash rows
    // point it into w/blocker and nothing else puts it back.
    QDir(FDir.filePath(QStringLiteral("w"))).removeRecursively();
    QDir().mkpath(FDir.filePath(QStringLiteral("w")));
    qputenv("XDG_DATA_HOME", FDir.filePath(QStringLiteral("data")).toUtf8());
    FMain = new TMessageForm;
    FMain->show();
  }
  void cleanup() {
    delete FMain;
    FMain = nullptr;
  }

  void messages_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");  // %1: the work folder
    QTest::newRow("record cannot be written")
        << "record" << "无法分割“%1a.txt”：无法在文件夹“%1a/”中写入：文件过大。";
    QTest::newRow("record of another kind")
        << "foreign" << "无法分割“%1a.txt”：文件夹“%1a/”中的“.txttool-pieces”不是本程序的分割记录，请将它移走后再分割。";
    QTest::newRow("folder taken by a file") << "folder" << "无法创建文件夹“%1a/”：不是目录。";
    QTest::newRow("piece taken by a folder") << "piece" << "无法写入分割文件“%1a/a_0.txt”：已有同名的文件夹。";
    // The count is from one and includes the byte order mark: EF BB BF are bytes 1 to 3, so the
    // stray FF is byte 4.
    QTest::newRow("not UTF-8") << "utf8" << "文件“%1a.txt”不是有效的UTF-8文本（第4个字节起）。";
    QTest::newRow("chapter pattern")
        << "chapter" << "章节分割正则表达式“第[”无效（位置2）：missing terminating ] for character class";
    QTest::newRow("deletion pattern")
        << "deletion" << "删除用的正则表达式“(”无效（位置1）：missing closing parenthesis";
    QTest::newRow("no trash for a user's file in a piece's place")
        << "splitTrash"
        << "文件“%1a/a_0.txt”无法移到回收站，已保留原文件，它的分割文件未写入：无法建立回收站“%1blocker/data/Trash”（不是目录）。";
    QTest::newRow("no trash for an old copy")
        << "convertTrash"
        << "文件“%1a_ansi.txt”已存在，无法移到回收站，已保留原文件，新文件未写入：无法建立回收站“%1blocker/data/Trash”（不是目录）。";
    QTest::newRow("document does not load")
        << "word" << "无法读取Word文档“%1in/c.docx”：Broken package: archive: not a ZIP archive (Not a zip archive)";
    QTest::newRow("output folder cannot be made") << "wordFolder" << "无法创建文件夹“%1blocked/”：不是目录。";
  }
  void messages() {
    QFETCH(QString, what);
    QFETCH(QString, text);
    // Eight characters, so a split at 4 gives two pieces, a_0.txt and a_1.txt. The "piece" and
    // "splitTrash" rows therefore block the first one.
    const QString source = Write(QStringLiteral("a.txt"), what == "utf8" ? "\xEF\xBB\xBF\xFF" : "第1章a第2章b");
    FMain->ImportFiles({source});
    // With the output field empty, the expected paths lie beside the source, in w/.
    FMain->edt_save->clear();
    const QString data = FDir.filePath(QStringLiteral("w/blocker/data"));
    if (what == "foreign") Write(QStringLiteral("a/.txttool-pieces"), "junk");
    if (what == "folder") Write(QStringLiteral("a"), "a file of the user's");
    if (what == "piece") {
      // A folder sits where the piece belongs. The answer is yes, yet the row still expects an
      // error, so consent does not replace a folder.
      QDir().mkpath(Path(QStringLiteral("a/a_0.txt")));
      FMain->ReplaceAnswer = QMessageBox::Yes;
    }
    if (what == "chapter") FMain->cbb_reg->setEditText(QStringLiteral("第["));
    if (what == "deletion") {
      arr_zz = {u"("};
      FMain->chk_delRep->setChecked(true);
    }
    if (what.endsWith(QLatin1String("Trash"))) {
      // A plain file named blocker means that no data/Trash can be made beneath it. That leaves
      // the user's file nowhere to go, although the answer is yes.
      Write(QStringLiteral("blocker"), "a file where the trash's folder would be");
      qputenv("XDG_DATA_HOME", data.toUtf8());
      Write(what == "splitTrash" ? QStringLiteral("a/a_0.txt") : QStringLiteral("a_ansi.txt"), "the user's own");
      FMain->ReplaceAnswer = QMessageBox::Yes;
    }
    if (what == "word" || what == "wordFolder") {
      Write(QStringLiteral("in/c.docx"), "not a zip");
      if (what == "wordFolder") {
        Write(QStringLiteral("blocked"), "a file where the output folder would be");
        // Empties the document written above, since this row expects the output folder's error
        // alone and nothing about loading.
        Write(QStringLiteral("in/c.docx"), QByteArray());
        FMain->edt_save->setText(Path(QStringLiteral("blocked/")));
      }
      FMain->Folder = Path(QStringLiteral("in"));
    }
    // Taken after all the planting and before the click, so the planted files are checked as well
    // as the source.
    const auto before = Sums();

    if (what == "record") {
      // Comes after the fixtures and their sums, because a limit already in force could stop
      // Write() itself. The source is only read from here on.
      const TFileSizeLimit limit(0);
      QVERIFY(limit.Ok());
      Split(0, 4);
    } else if (what == "convertTrash") {
      FMain->cbb_Bm->setCurrentIndex(1);
      QTest::mouseClick(FMain->Button1, Qt::LeftButton);
    } else if (what.startsWith(QLatin1String("word"))) {
      QTest::mouseClick(FMain->Button2, Qt::LeftButton);
    } else {
      // The chapter pattern matters only in mode 1; the other rows split by characters.
      Split(what == "chapter" ? 1 : 0, 4);
    }
    // Compares the whole list, so a second message fails too. arg() fills every %1 in the text
    // with the work folder and its closing slash.
    QCOMPARE(FMain->Errors, QStringList{text.arg(FDir.filePath(QStringLiteral("w/")))});
    // The search is case sensitive, so the ".txttool-pieces" in the foreign row's text does not
    // trip it.
    QVERIFY(!FMain->Errors[0].contains(QLatin1String("TxtTool")));
    // Looks only at files that were there before; new pieces or records do not count against the
    // row.
    for (const auto& [file, sum] : before) {
      QVERIFY2(QFileInfo::exists(file), qPrintable(file));
      QCOMPARE(QCryptographicHash::hash(ReadAll(file), QCryptographicHash::Md5).toHex(), sum);
    }
  }

  // The error box's title is Chinese, not the program's file name.
  void errorBoxTitle() {
    // A plain TForm1, so that a real message box opens instead of the text landing in the test
    // form's Errors.
    TForm1 form(nullptr, false);
    QString title, shown;
    // Must be queued before RunHandler, which does not return while the box is open. The timer
    // fires inside the box's own event loop, reads it and closes it.
    QTimer::singleShot(0, this, [&] {
      QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      title = box->windowTitle();
      shown = box->text();
      box->accept();
    });
    form.RunHandler([] { throw txt::TxtError(txt::MsgText(txt::TMsg::kFileTooLarge, {"/x/a.txt"})); });
    QCOMPARE(title, QStringLiteral("错误"));
    QCOMPARE(shown, QStringLiteral("文件“/x/a.txt”太大（超过1 GiB）。"));
  }
};

QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
