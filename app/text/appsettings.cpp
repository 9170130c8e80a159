#include "text/appsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace txt {

namespace {

// The quoted form QSettings writes: the quotes removed, its backslash escapes read.
QString Unquote(QStringView quoted) {
  QString out;
  for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
    QChar c = quoted[i];
    if (c == u'\\' && i + 2 < quoted.size()) {
      c = quoted[++i];
      if (c == u't') c = u'\t';
      else if (c == u'n') c = u'\n';
      else if (c == u'r') c = u'\r';
      else if (c == u'0') c = QChar(0);
    }
    out += c;
  }
  return out;
}

// The keys of the [General] section (and of lines before any section). A value is the
// text after the first "=" without the blanks around it, taken as typed: commas,
// semicolons, "#" and backslashes are part of it (a key or an address may hold them).
// A value in double quotes is read without them, with QSettings' backslash escapes.
QHash<QString, QString> ReadGeneralSection(const QString& path) {
  QHash<QString, QString> values;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return values;
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  bool general = true;
  for (const QString& rawLine : QString::fromUtf8(bytes).split(u'\n')) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      general = line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!general || eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    values.insert(key, quoted ? Unquote(value) : value);
  }
  return values;
}

}  // namespace

QString ProgramDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Without an application object (library tests): the running executable.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString SettingsPath() {
  const QString env = qEnvironmentVariable("TXTTOOL_INI");
  if (!env.isEmpty()) return env;
  return ProgramDir() + QDir::separator() + QStringLiteral("TxtTool.ini");
}

TAppSettings LoadAppSettings() {
  TAppSettings s;
  const QHash<QString, QString> ini = ReadGeneralSection(SettingsPath());
  s.ConfigUrl = ini.value(QStringLiteral("ConfigUrl"), s.ConfigUrl);
  s.DesKey = ini.value(QStringLiteral("DesKey"), s.DesKey);
  s.StatusText = ini.value(QStringLiteral("StatusText"), s.StatusText);
  s.StatusUrl = ini.value(QStringLiteral("StatusUrl"), s.StatusUrl);
  const QString cp = ini.value(QStringLiteral("CodePage")).trimmed();
  if (!cp.isEmpty()) s.CodePage = cp;
  bool ok = false;
  const int timeout = ini.value(QStringLiteral("UpdateTimeoutMs")).toInt(&ok);
  if (ok && timeout > 0) s.UpdateTimeoutMs = timeout;
  return s;
}

}  // namespace txt
