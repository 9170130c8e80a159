// A re-split on a nearly full file system: the program's own old pieces are deleted
// before the new ones are written, so their space is there again; nothing goes to a
// trash. Runs on a small tmpfs mounted in a mount namespace of its own (skipped where
// the system allows none).
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "form1.h"
#include "radiogroup.h"
#include "statusbar.h"
#include "testform1.h"

namespace {

std::string gMount;  // the small tmpfs; empty when none could be had

bool WriteProc(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// Before any thread starts: a mount namespace (in a user namespace where root's is not
// allowed) and a tmpfs of `kib` KiB in it.
void MountSmallTmpfs(int kib) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return;
    WriteProc("/proc/self/setgroups", "deny");
    if (!WriteProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
  char dir[] = "/tmp/tst_fullspace.XXXXXX";
  if (!::mkdtemp(dir)) return;
  if (::mount("tmpfs", dir, "tmpfs", 0, ("size=" + std::to_string(kib) + "k").c_str()) != 0) {
    ::rmdir(dir);
    return;
  }
  gMount = dir;
}

uint64_t FreeBytes(const QString& dir) {
  struct statvfs st {};
  return ::statvfs(QFile::encodeName(dir).constData(), &st) == 0 ? uint64_t(st.f_bavail) * st.f_frsize : 0;
}

QByteArray Md5(const QString& path) {
  return QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Md5).toHex();
}

}  // namespace

class TstFullSpace : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir FDir;   // the source and the desktop trash, on another file system
  QString FOut;         // the output folder, on the small tmpfs
  TTestForm1* FMain = nullptr;

  void Split(int size) {
    QTest::mouseClick(FMain->rgSplitType->Item(0), Qt::LeftButton);
    FMain->edt_splitNum->setText(QString::number(size));
    QTest::mouseClick(FMain->btn2, Qt::LeftButton);
  }
  QStringList Pieces() const { return QDir(FOut + QStringLiteral("a")).entryList({"a_*.txt"}, QDir::Files, QDir::Name); }

 private slots:
  void initTestCase() {
    if (gMount.empty()) QSKIP("no mount namespace for a small tmpfs");
    QVERIFY(FDir.isValid());
    qputenv("TXTTOOL_INI", FDir.filePath(QStringLiteral("TxtTool.ini")).toUtf8());
    qputenv("TXTTOOL_DICT", FDir.filePath(QStringLiteral("dict.txt")).toUtf8());
    qputenv("XDG_DATA_HOME", FDir.filePath(QStringLiteral("data")).toUtf8());
    FOut = QString::fromStdString(gMount) + QLatin1Char('/');
    FMain = new TTestForm1;
    FMain->show();
  }
  void cleanupTestCase() {
    delete FMain;
    if (!gMount.empty()) {
      ::umount2(gMount.c_str(), MNT_DETACH);
      ::rmdir(gMount.c_str());
    }
  }

  // 8 pieces of 16 KiB: the second split fits only in the space of the first's pieces.
  void resplitReusesTheSpaceOfItsOwnPieces() {
    const QString source = FDir.filePath(QStringLiteral("a.txt"));
    QVERIFY(WriteAll(source, QByteArray(8 * 16384, 'x')));
    FMain->ImportFiles({source});
    FMain->edt_save->setText(FOut);
    Split(16384);
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(FMain->CellText(1, 4), QStringLiteral("done"));
    QCOMPARE(Pieces().size(), 8);

    // The user's file takes all but 48 KiB of what is left.
    const QString filler = FOut + QStringLiteral("filler.bin");
    const uint64_t free = FreeBytes(FOut);
    QVERIFY(free > 64 * 1024);
    QVERIFY(WriteAll(filler, QByteArray(qsizetype(free - 48 * 1024), 'f')));
    QVERIFY(FreeBytes(FOut) < 8 * 16384);
    const QByteArray sourceMd5 = Md5(source), fillerMd5 = Md5(filler);

    Split(16384);
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(FMain->CellText(1, 4), QStringLiteral("done"));
    QCOMPARE(Pieces().size(), 8);
    for (const QString& piece : Pieces()) QCOMPARE(ReadAll(FOut + QStringLiteral("a/") + piece).size(), 16384);
    // Nothing in a trash: neither the tmpfs's own nor the home trash.
    QCOMPARE(QDir(FOut).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"a", "filler.bin"}));
    QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("data/Trash"))));
    QCOMPARE(Md5(source), sourceMd5);
    QCOMPARE(Md5(filler), fillerMd5);

    // More than there is room for: the error names the piece and the reason in Chinese;
    // the user's files are as they were.
    QVERIFY(WriteAll(source, QByteArray(12 * 16384, 'y')));
    FMain->ImportFiles({source});
    Split(16384);
    QCOMPARE(FMain->Errors.size(), 1);
    QVERIFY2(FMain->Errors[0].startsWith(QStringLiteral("无法写入分割文件“") + FOut + QStringLiteral("a/a_")) &&
                 FMain->Errors[0].endsWith(QStringLiteral(".txt”：设备上没有空间。")),
             qPrintable(FMain->Errors[0]));
    QCOMPARE(Md5(filler), fillerMd5);
  }
};

int main(int argc, char** argv) {
  MountSmallTmpfs(256);
  QApplication app(argc, argv);
  TstFullSpace test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "tst_fullspace.moc"
