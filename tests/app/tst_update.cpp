// The start-up update check against a configuration server on loopback.
#include <QApplication>
#include <QAbstractButton>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "form1.h"
#include "text/ansicodec.h"
#include "text/des.h"
#include "text/mpclass.h"

namespace {

// Encrypted() uses this key by default and both tests write it to the INI file as DesKey, so the
// two sides agree unless a row passes another key.
const QString kKey = QStringLiteral("Tk3y-0x9Zq");
// Compared in full, not in part, so a change of this wording in the program must be repeated here.
const QString kNoNetwork = QStringLiteral("无法访问网络获取配置信息,请检查网络!");

// Serves one canned answer to every request; in silent mode it accepts and never answers.
class TConfigServer : public QObject {
  Q_OBJECT
 public:
  QByteArray Answer;
  bool Silent = false;
  QStringList RequestLines;

  // listen() gets no port number, so the system picks a free one. If listening fails Port()
  // returns 0, which is why each test checks it first.
  explicit TConfigServer(QObject* parent = nullptr) : QObject(parent) {
    connect(&FServer, &QTcpServer::newConnection, this, &TConfigServer::Accept);
    FServer.listen(QHostAddress::LocalHost);
  }
  quint16 Port() const { return FServer.serverPort(); }

 private slots:
  void Accept() {
    while (QTcpSocket* s = FServer.nextPendingConnection()) {
      // The sockets live as long as this object and none is deleted on disconnect, so a pointer
      // used as a key in FBuffers is not reused for a later connection.
      s->setParent(this);
      connect(s, &QTcpSocket::readyRead, this, [this, s] {
        // A request can arrive in several pieces; they are collected per socket until the blank
        // line that ends the HTTP header.
        FBuffers[s] += s->readAll();
        const int end = FBuffers[s].indexOf("\r\n\r\n");
        if (end < 0) return;
        RequestLines << QString::fromLatin1(FBuffers[s].left(FBuffers[s].indexOf("\r\n")));
        // Emptied so that a further request on the same connection is recorded as its own line.
        // The tests count these lines to prove that there was just one request.
        FBuffers[s].clear();
        // The request line is already recorded here, so a silent server still shows that it was
        // asked; the connection stays open and the client has to time out.
        if (Silent) return;
        s->write(Answer);
        // Qt sends what write() has queued before it closes, so the answer is not cut off.
        s->disconnectFromHost();
      });
    }
  }

 private:
  QTcpServer FServer;
  QHash<QTcpSocket*, QByteArray> FBuffers;
};

// Each line in headers must bring its own CR LF, because the one added after it closes the header
// block. Http(302, {}, "Location: /x\r\n") gives Content-Length: 0, the Location line and then the
// blank line.
QByteArray Http(int status, const QByteArray& body, const QByteArray& headers = {}) {
  return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// The hex body for a configuration text, in the ANSI code page the program reads.
QByteArray Encrypted(const QString& json, const QString& key = kKey) {
  // Utf16ToAnsi takes no code page argument and relies on this global setting, so it is set before
  // each conversion.
  txt::SetAnsiCodePage("CP936");
  const std::string plain = txt::Utf16ToAnsi(json.toStdU16String());
  return QByteArray::fromStdString(txt::DesEncryptHex(plain, key.toStdString()));
}

// The values go into the JSON text as they are, without escaping, so a quote or backslash in an
// argument would break the document. The three-argument arg() replaces all places in one pass; a
// percent sign inside a value is left alone.
QString Config(const QString& ver, const QString& msg = QStringLiteral("m"),
               const QString& url = QStringLiteral("https://example.test/new")) {
  return QString::fromUtf8(R"({"Ferrow":{"ver":"%1","msg":"%2","downurl":"%3"}})").arg(ver, msg, url);
}

// Read from the program itself, so the rows for an equal version keep matching when the version
// number changes.
QString OwnVersion() { return QString::fromStdU16String(txt::GetFileVersionStr()); }

// A copy of what a message box showed, taken while it was open. The checks run only after the
// form's constructor has returned, when the box can no longer be asked.
struct TBox {
  QString Title, Text;
  QMessageBox::Icon Icon;
  QMessageBox::StandardButtons Buttons;
  int Width;
};

const QString kChecking = QStringLiteral("正在检查版本更新");

// The visible window that says the check is running, if any.
QWidget* CheckingWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == kChecking) return w;
  return nullptr;
}

// Writes the settings of a check against 127.0.0.1:port into a fresh INI file.
void WriteSettings(const QString& ini, quint16 port, int timeoutMs) {
  // QSettings writes the file at the latest when it is destroyed, so the settings are on disk when
  // this function returns and the form can read them.
  QSettings s(ini, QSettings::IniFormat);
  s.setValue(QStringLiteral("ConfigUrl"), QStringLiteral("http://127.0.0.1:%1/MyExeUpDate.json").arg(port));
  s.setValue(QStringLiteral("DesKey"), kKey);
  s.setValue(QStringLiteral("UpdateTimeoutMs"), timeoutMs);
}

// What check() expects of the form: ocRuns sets up the grid with no box; ocNoNetwork and ocUpdate
// show a box and ask for termination; ocErrorBox shows a critical box and does neither;
// ocRunsAfterErrorBox reports the code page and then sets up as usual.
enum TOutcome { ocRuns, ocNoNetwork, ocUpdate, ocErrorBox, ocRunsAfterErrorBox };

}  // namespace

// Needed to carry the enum in a test data column, and it must stand outside the namespace because
// the macro specialises a Qt template.
Q_DECLARE_METATYPE(TOutcome)

class TstUpdate : public QObject {
  Q_OBJECT
 public slots:
  // Stands in for the desktop's URL handlers.
  void OpenUrl(const QUrl& url) { FOpened << url.toString(); }

 private slots:
  void initTestCase() {
    // The loopback server is reached directly, whatever proxy the environment names.
    for (const char* var : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      qunsetenv(var);
    // With these handlers no browser or file manager starts during the tests. "file" is included
    // so that a local address opened by mistake would appear in FOpened. The handler is called by
    // name, so OpenUrl must remain a slot.
    for (const char* scheme : {"http", "https", "file", "ftp", "mailto"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenUrl");
  }
  void cleanupTestCase() {
    // The handlers refer to this object, so they are taken back before it is destroyed.
    for (const char* scheme : {"http", "https", "file", "ftp", "mailto"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }

  void check_data();
  void check();
  void waitingWindowWhileTheRequestRuns();

 private:
  // Cleared by check() just before each form is made, so it holds the addresses of one start only.
  QStringList FOpened;
};

void TstUpdate::check_data() {
  QTest::addColumn<QString>("server");  // serve, silent, refused, file, none
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<TOutcome>("outcome");
  QTest::addColumn<QString>("text");    // box text; for the error box a part of it
  QTest::addColumn<QString>("opened");  // address handed to the desktop, if any
  QTest::addColumn<QMessageBox::StandardButton>("press");
  QTest::addColumn<QString>("codePage");  // the CodePage setting; empty: none

  const auto ok = QMessageBox::Ok;
  const QString url = QStringLiteral("https://example.test/new");
  // A good configuration, also sent with the 404 and 500 rows and saved for the file row: there
  // the status or the kind of address must decide, not the content.
  const QByteArray own = Encrypted(Config(OwnVersion()));

  QTest::newRow("matching version") << "serve" << Http(200, own) << ocRuns << "" << "" << ok << QString();
  QTest::newRow("lower-case hex") << "serve" << Http(200, own.toLower()) << ocRuns << "" << "" << ok << QString();
  QTest::newRow("extra members")
      << "serve"
      << Http(200, Encrypted(QString::fromUtf8(R"({"Other":{"ver":"0"},"Ferrow":{"ver":"%1","x":[1]},"z":null})")
                                 .arg(OwnVersion())))
      << ocRuns << "" << "" << ok << QString();

  // The message in UTF-8, not the code page: the key fits and the version matches.
  QTest::newRow("message not in the code page")
      << "serve"
      << Http(200, QByteArray::fromStdString(txt::DesEncryptHex(
                       Config(OwnVersion(), QStringLiteral("请更新")).toUtf8().toStdString(), kKey.toStdString())))
      << ocRuns << "" << "" << ok << QString();

  // The text before the first zero byte is the configuration.
  QTest::newRow("junk after a zero byte")
      << "serve"
      << Http(200, QByteArray::fromStdString(txt::DesEncryptHex(
                       Config(OwnVersion()).toStdString() + std::string("\0junk\x01", 6), kKey.toStdString())))
      << ocRuns << "" << "" << ok << QString();
  // The literal is split because a hex escape takes every hex digit that follows; in one piece the
  // "b" would become part of the escape.
  QTest::newRow("DEL in the message")
      << "serve" << Http(200, Encrypted(Config(OwnVersion(), QStringLiteral("a\x7F" "b")))) << ocRuns << "" << ""
      << ok << QString();

  // Each "||" in the message becomes a line break in the box, so "a||b||c" is shown as three
  // lines.
  QTest::newRow("different version")
      << "serve" << Http(200, Encrypted(Config(QStringLiteral("0.0.0.1"), QStringLiteral("a||b||c"))))
      << ocUpdate << "a\r\nb\r\nc" << url << ok << QString();
  // Versions are compared as exact text: one trailing blank is enough to make them differ.
  QTest::newRow("blank-padded version")
      << "serve" << Http(200, Encrypted(Config(OwnVersion() + u' ', QStringLiteral("请更新||新版本"))))
      << ocUpdate << "请更新\r\n新版本" << url << ok << QString();
  QTest::newRow("two-number version")
      << "serve" << Http(200, Encrypted(Config(OwnVersion().section(u'.', 0, 1))))
      << ocUpdate << "m" << url << ok << QString();
  // Values that are not strings are accepted: the boolean message is shown as the word "true", and
  // the numeric version simply differs from the program's own.
  QTest::newRow("number version")
      << "serve" << Http(200, Encrypted(QString::fromUtf8(R"({"Ferrow":{"ver":1.0,"msg":true,"downurl":"http://h.test/"}})")))
      << ocUpdate << "true" << "http://h.test/" << ok << QString();
  // If the later "ver" counted, the version would match and no box would appear. There is no
  // downurl either, so nothing may be opened.
  QTest::newRow("first duplicate counts")
      << "serve"
      << Http(200, Encrypted(QString::fromUtf8(R"({"Ferrow":{"ver":"0","msg":"first","msg":"second","ver":"%1"}})")
                                 .arg(OwnVersion())))
      << ocUpdate << "first" << "" << ok << QString();
  // Member names are case-sensitive. A missing section is treated as a differing version with an
  // empty message, not as an error.
  QTest::newRow("missing Ferrow")
      << "serve" << Http(200, Encrypted(QString::fromUtf8(R"({"ferrow":{"ver":"%1"}})").arg(OwnVersion())))
      << ocUpdate << "" << "" << ok << QString();
  // The update box still appears and the program still ends; only the opening of the address is
  // left out.
  QTest::newRow("file downurl not opened")
      << "serve" << Http(200, Encrypted(Config(QStringLiteral("9"), QStringLiteral("m"), QStringLiteral("file:///etc/passwd"))))
      << ocUpdate << "m" << "" << ok << QString();
  QTest::newRow("local path downurl not opened")
      << "serve" << Http(200, Encrypted(Config(QStringLiteral("9"), QStringLiteral("m"), QStringLiteral("/usr/bin/xterm"))))
      << ocUpdate << "m" << "" << ok << QString();

  QTest::newRow("404") << "serve" << Http(404, own) << ocNoNetwork << kNoNetwork << "" << ok << QString();
  // Cancel leads to the same end as OK: the form asks for termination.
  QTest::newRow("500, cancel") << "serve" << Http(500, own) << ocNoNetwork << kNoNetwork << ""
                               << QMessageBox::Cancel << QString();
  // Following the redirect would send a second request, which the count of request lines in
  // check() would show.
  QTest::newRow("302 not followed")
      << "serve" << Http(302, {}, "Location: /MyExeUpDate.json\r\n") << ocNoNetwork << kNoNetwork << "" << ok << QString();
  // No body at all counts as no network, while a body that decrypts to blanks is reported as an
  // empty configuration further down.
  QTest::newRow("empty body") << "serve" << Http(200, {}) << ocNoNetwork << kNoNetwork << "" << ok << QString();
  // 2 << 20 is 2,097,152 bytes. "A" is a valid hex digit, so the size must be the reason for the
  // refusal; a body that is not hex would bring the error box instead.
  QTest::newRow("oversized body") << "serve" << Http(200, QByteArray(2 << 20, 'A')) << ocNoNetwork
                                  << kNoNetwork << "" << ok << QString();
  QTest::newRow("connection refused") << "refused" << QByteArray() << ocNoNetwork << kNoNetwork << "" << ok << QString();
  QTest::newRow("never answers") << "silent" << QByteArray() << ocNoNetwork << kNoNetwork << "" << ok << QString();
  QTest::newRow("file address") << "file" << own << ocNoNetwork << kNoNetwork << "" << ok << QString();
  QTest::newRow("no address set") << "none" << QByteArray() << ocNoNetwork << kNoNetwork << "" << ok << QString();

  QTest::newRow("unusable code page") << "serve" << Http(200, own) << ocRunsAfterErrorBox << "NO-SUCH-CP" << "" << ok
                                      << "NO-SUCH-CP";
  // Two boxes are expected here: the code page error first, then the update notice.
  QTest::newRow("unusable code page, other version")
      << "serve" << Http(200, Encrypted(Config(QStringLiteral("0.0.0.1")))) << ocUpdate << "m" << url << ok
      << "NO-SUCH-CP";

  // Two characters are put in front, so the length stays even and only the digits themselves are
  // wrong.
  QTest::newRow("non-hex body") << "serve" << Http(200, "zz" + own) << ocErrorBox << "收到的内容不是十六进制文本" << "" << ok << QString();
  QTest::newRow("wrong key") << "serve" << Http(200, Encrypted(Config(OwnVersion()), QStringLiteral("Xk3y-0x9Zq")))
                             << ocErrorBox << "中的密钥（DesKey）与它不符" << "" << ok << QString();
  QTest::newRow("blank configuration") << "serve" << Http(200, Encrypted(QStringLiteral(" \r\n")))
                                       << ocErrorBox << "启动配置是空的。" << "" << ok << QString();
  QTest::newRow("invalid JSON")
      << "serve" << Http(200, Encrypted(QString::fromUtf8(R"({"Ferrow":{"ver":)"))) << ocErrorBox
      << "启动配置不是有效的JSON" << "" << ok << QString();
  QTest::newRow("top level array")
      << "serve" << Http(200, Encrypted(QStringLiteral("[1]"))) << ocErrorBox << "启动配置不是JSON对象。" << "" << ok << QString();
  QTest::newRow("Ferrow not an object")
      << "serve" << Http(200, Encrypted(QString::fromUtf8(R"({"Ferrow":"1"})"))) << ocErrorBox
      << "“Ferrow”部分不是JSON对象" << "" << ok << QString();
}

// The whole check runs inside the TForm1 constructor. While it waits, the event loop of this same
// thread serves the TConfigServer and fires the watcher timer that answers the boxes, so
// everything must be prepared before the form is made and is compared after it.
void TstUpdate::check() {
  QFETCH(QString, server);
  QFETCH(QByteArray, answer);
  QFETCH(TOutcome, outcome);
  QFETCH(QString, text);
  QFETCH(QString, opened);
  QFETCH(QMessageBox::StandardButton, press);
  QFETCH(QString, codePage);

  TConfigServer config;
  QVERIFY(config.Port() != 0);
  config.Answer = answer;
  config.Silent = server == QLatin1String("silent");
  quint16 port = config.Port();
  // The probe finds a free port and gives it up at the end of this block. Nothing listens there
  // afterwards, so the connection is refused.
  if (server == QLatin1String("refused")) {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }

  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("TxtTool.ini"));
  {
    QSettings s(ini, QSettings::IniFormat);
    QString address = QStringLiteral("http://127.0.0.1:%1/MyExeUpDate.json").arg(port);
    if (server == QLatin1String("file")) {
      // A readable local copy of a good configuration is still no configuration.
      QFile local(dir.filePath(QStringLiteral("MyExeUpDate.json")));
      QVERIFY(local.open(QIODevice::WriteOnly));
      local.write(answer);
      address = QUrl::fromLocalFile(local.fileName()).toString();
    }
    if (server != QLatin1String("none")) s.setValue(QStringLiteral("ConfigUrl"), address);
    s.setValue(QStringLiteral("DesKey"), kKey);
    // Short, so that the row whose server never answers ends quickly.
    s.setValue(QStringLiteral("UpdateTimeoutMs"), 400);
    if (!codePage.isEmpty()) s.setValue(QStringLiteral("CodePage"), codePage);
  }
  // Set before the form is constructed, since the constructor already needs the settings.
  qputenv("TXTTOOL_INI", ini.toLocal8Bit());

  // Answers each message box as it opens and records it.
  QList<TBox> boxes;
  QTimer watcher;
  connect(&watcher, &QTimer::timeout, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    boxes << TBox{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->width()};
    // A box without the wanted button is closed by its first one. An unanswered box would keep the
    // constructor from returning, and the test would hang instead of failing.
    QAbstractButton* button = box->button(press);
    (button ? button : box->buttons().value(0))->click();
  });
  watcher.start(10);

  FOpened.clear();
  TForm1 form;
  watcher.stop();
  qunsetenv("TXTTOOL_INI");
  QVERIFY(!CheckingWindow());  // closed when the check ends

  // The filled grid, 18 rows with the first label in place, is the sign that the constructor went
  // on past the check.
  const bool setUp = form.strgrid->rowCount() == 18 && form.CellText(0, 1) == QStringLiteral("TXT文件");
  QCOMPARE(form.TerminateRequested(), outcome == ocNoNetwork || outcome == ocUpdate);
  QCOMPARE(setUp, outcome == ocRuns || outcome == ocRunsAfterErrorBox);
  QCOMPARE(FOpened, opened.isEmpty() ? QStringList() : QStringList{opened});
  if (server == QLatin1String("serve") || server == QLatin1String("silent")) {
    QCOMPARE(config.RequestLines.size(), 1);
    QVERIFY(config.RequestLines[0].startsWith(QLatin1String("GET /MyExeUpDate.json HTTP/1.1")));
  }

  if (outcome == ocRuns) {
    QCOMPARE(boxes.size(), 0);
    return;
  }
  // An unusable code page is reported first, once; the check then runs as usual.
  if (!codePage.isEmpty()) {
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(boxes[0].Icon, QMessageBox::Critical);
    QVERIFY2(boxes[0].Text.contains(codePage) && boxes[0].Text.contains(QLatin1String("CP936")),
             qPrintable(boxes[0].Text));
    QCOMPARE(QString::fromStdString(txt::AnsiCodePage()), QStringLiteral("CP936"));
    // With the code page box removed, the rest of the list can be checked like that of any other
    // row.
    boxes.removeFirst();
    if (outcome == ocRunsAfterErrorBox) {
      QCOMPARE(boxes.size(), 0);
      return;
    }
  }
  QCOMPARE(boxes.size(), 1);
  const TBox& box = boxes[0];
  switch (outcome) {
    case ocNoNetwork:
      QCOMPARE(box.Title, QStringLiteral("提示"));
      QCOMPARE(box.Text, text);
      QCOMPARE(box.Icon, QMessageBox::Question);
      QCOMPARE(box.Buttons, QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case ocUpdate:
      QCOMPARE(box.Title, QStringLiteral("版本更新"));
      QCOMPARE(box.Text, text);
      // Room for the title beside the window manager's buttons, also for a one-letter text.
      QVERIFY2(box.Width >= QFontMetrics(QApplication::font()).horizontalAdvance(box.Title) + 150,
               qPrintable(QString::number(box.Width)));
      QCOMPARE(box.Icon, QMessageBox::Warning);
      // Wrapped because QCOMPARE needs the same type on both sides, and a single button is an enum
      // value, not a set of flags.
      QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
      break;
    // Only ocErrorBox comes here; the two outcomes in which the program runs on have returned
    // above.
    default:
      QCOMPARE(box.Icon, QMessageBox::Critical);
      QVERIFY2(box.Text.contains(text), qPrintable(box.Text));
      break;
  }
}

// A server that accepts and never answers: the waiting window shows at once, alone, with
// its text and no control; it is gone before the no-network box, and the main window is
// never shown.
void TstUpdate::waitingWindowWhileTheRequestRuns() {
  TConfigServer config;
  QVERIFY(config.Port() != 0);
  config.Silent = true;
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("TxtTool.ini"));
  // The timeout of 1500 ms lies well above the 1000 ms limit checked below, so a window seen
  // within the limit was seen while the request was still pending.
  WriteSettings(ini, config.Port(), 1500);
  qputenv("TXTTOOL_INI", ini.toLocal8Bit());

  // -1 means that the window has not been seen; the watcher fills in the time, the labels and the
  // button count at the first sight only.
  qint64 seenAfterMs = -1;
  QStringList texts;
  int controls = -1;
  bool mainShown = false, checkingWithBox = false;
  QList<QString> boxes;
  QElapsedTimer clock;
  QTimer watcher;
  connect(&watcher, &QTimer::timeout, this, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TForm1*>(w) && w->isVisible()) mainShown = true;
    if (QWidget* checking = CheckingWindow(); checking && seenAfterMs < 0) {
      seenAfterMs = clock.elapsed();
      for (const QLabel* label : checking->findChildren<QLabel*>()) texts << label->text();
      controls = int(checking->findChildren<QAbstractButton*>().size());
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // Once true it stays true, so a single moment with both windows visible fails the test.
    checkingWithBox = checkingWithBox || CheckingWindow();
    boxes << box->text();
    box->button(QMessageBox::Ok)->click();
  });
  watcher.start(10);
  clock.start();
  TForm1 form;
  watcher.stop();
  qunsetenv("TXTTOOL_INI");

  QVERIFY2(seenAfterMs >= 0 && seenAfterMs < 1000, qPrintable(QString::number(seenAfterMs)));
  QCOMPARE(texts, QStringList{QStringLiteral("正在检查版本更新，请稍候……")});
  QCOMPARE(controls, 0);
  QVERIFY(!checkingWithBox);
  QCOMPARE(boxes, QStringList{kNoNetwork});
  QVERIFY(form.TerminateRequested());
  QVERIFY(!mainShown);
  QVERIFY(!form.isVisible());
  QVERIFY(!CheckingWindow());
}

// Supplies main() with the QApplication the widgets need. The moc file is included below because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TstUpdate)
#include "tst_update.moc"
