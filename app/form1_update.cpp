// The start-up update check: fetch the configuration, decrypt it, compare versions. The
// main window is not shown yet: while the request runs, a small window says so.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QEventLoop>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "form1.h"
#include "text/messages.h"
#include "text/ansicodec.h"
#include "text/appsettings.h"
#include "text/des.h"
#include "text/mpclass.h"
#include "text/txtencoding.h"
#include "text/updateconfig.h"

namespace {

// Wide enough for the title and the window manager's buttons beside it.
int UpdateBoxMinWidth(const QMessageBox& box) {
  return QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + 200;
}

// The configuration is a few hundred bytes; a body past this is not one.
constexpr qint64 kMaxConfigBody = 1 << 20;

// The body of a GET of url, or empty on any failure: an invalid address, a network
// error, a redirect (not followed), a status other than 2xx, no complete answer within
// timeoutMs, or a body over kMaxConfigBody.
QByteArray FetchConfigBody(const QUrl& url, int timeoutMs) {
  if (!url.isValid()) return {};

  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = manager.get(request);
  bool failed = false;

  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    failed = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
    if (received > kMaxConfigBody || total > kMaxConfigBody) {
      failed = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(timeoutMs);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  timer.stop();

  QByteArray body;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (!failed && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
    body = reply->readAll();
    if (body.size() > kMaxConfigBody) body.clear();
  }
  delete reply;
  return body;
}

// The window shown while the request runs: a title and one line of text, no buttons
// (it closes when the request ends).
std::unique_ptr<QWidget> ShowCheckingWindow() {
  auto window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window->setWindowTitle(QStringLiteral("正在检查版本更新"));
  window->setAttribute(Qt::WA_QuitOnClose, false);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(24, 16, 24, 16);
  layout->addWidget(new QLabel(QStringLiteral("正在检查版本更新，请稍候……"), window.get()));
  window->setFixedSize(window->sizeHint().expandedTo(
      QSize(QFontMetrics(window->font()).horizontalAdvance(window->windowTitle()) + 160, 0)));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
  window->show();
  return window;
}

}  // namespace

bool TForm1::RunUpdateCheck() {
  const txt::TAppSettings settings = txt::LoadAppSettings();
  // Only a web address is fetched (file: and other schemes are no configuration).
  QByteArray body;
  {
    const std::unique_ptr<QWidget> checking = ShowCheckingWindow();
    body = FetchConfigBody(StatusUrlToOpen(settings.ConfigUrl), settings.UpdateTimeoutMs);
  }
  if (body.isEmpty()) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QStringLiteral("无法访问网络获取配置信息,请检查网络!"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.exec();
    return false;
  }

  // Only ASCII bytes can be hex digits, so the raw body decrypts as its ANSI form would.
  const std::string key = txt::Utf16ToAnsi(ToU16(settings.DesKey));
  const std::string_view hex(body.constData(), static_cast<size_t>(body.size()));
  const std::string plain = txt::DesDecryptHex(hex, key);
  if (plain.empty())
    throw txt::TxtError(txt::MsgText(txt::TMsg::kConfigNotHex));
  // The text before the first zero byte is the configuration, whatever follows it.
  // Not JSON, not an object, or "Ferrow" not an object: raised to FormCreate's error box,
  // naming the key when the answer does not decrypt to text under it. Bytes the code
  // page does not hold are read as "?" (a message written in another encoding).
  txt::TUpdateConfig config;
  try {
    config = txt::ReadUpdateConfig(txt::AnsiToUtf16(plain));
  } catch (const txt::TxtError&) {
    if (txt::DesDecryptsToText(hex, key)) throw;
    throw txt::TxtError(
        txt::MsgText(txt::TMsg::kConfigKeyDoesNotFit, {ToPath(QDir::toNativeSeparators(txt::SettingsPath()))}));
  }

  if (config.ver == txt::GetFileVersionStr()) return true;

  QString msg = FromU16(config.msg);
  msg.replace(QStringLiteral("||"), QStringLiteral("\r\n"));
  QMessageBox box(QMessageBox::Warning, QStringLiteral("版本更新"), msg, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // the text comes from the network
  // A short text would make the box narrower than its title.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(UpdateBoxMinWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  box.exec();
  // Only a web address is opened; anything else is dropped without a word.
  const QUrl download = StatusUrlToOpen(FromU16(config.downurl));
  if (download.isValid()) QDesktopServices::openUrl(download);
  return false;
}
