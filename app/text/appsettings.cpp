#include "text/appsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace txt {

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
  QSettings ini(SettingsPath(), QSettings::IniFormat);
  s.ConfigUrl = ini.value(QStringLiteral("ConfigUrl"), s.ConfigUrl).toString();
  s.DesKey = ini.value(QStringLiteral("DesKey"), s.DesKey).toString();
  s.StatusText = ini.value(QStringLiteral("StatusText"), s.StatusText).toString();
  s.StatusUrl = ini.value(QStringLiteral("StatusUrl"), s.StatusUrl).toString();
  const QString cp = ini.value(QStringLiteral("CodePage")).toString().trimmed();
  if (!cp.isEmpty()) s.CodePage = cp;
  bool ok = false;
  const int timeout = ini.value(QStringLiteral("UpdateTimeoutMs")).toInt(&ok);
  if (ok && timeout > 0) s.UpdateTimeoutMs = timeout;
  return s;
}

}  // namespace txt
