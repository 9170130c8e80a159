#pragma once
// Program settings: an INI file beside the program ("TxtTool.ini"), or the file named
// by the environment variable TXTTOOL_INI. No secret has a built-in value. Keys of the
// [General] section, one "Key=value" a line; the value is the text after "=" as typed
// (commas, semicolons and backslashes included), or the text inside double quotes.
#include <QString>

namespace txt {

struct TAppSettings {
  QString ConfigUrl;   // address of the start-up configuration
  QString DesKey;      // 10-character decryption key of the configuration
  QString StatusText;  // text of status panel 1
  QString StatusUrl;   // address a status-bar click opens
  QString CodePage = QStringLiteral("CP936");  // the ANSI code page (iconv name)
  int UpdateTimeoutMs = 30000;                  // time limit of the start-up request
};

// Folder of the program file, without a trailing separator.
QString ProgramDir();
// The INI file in use.
QString SettingsPath();
// Reads the settings; missing keys keep their defaults.
TAppSettings LoadAppSettings();

}  // namespace txt
