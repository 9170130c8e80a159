// Program settings from the INI file named by TXTTOOL_INI.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "text/appsettings.h"

namespace {

struct TIniFile {
  std::string path;
  explicit TIniFile(const std::string& content) {
    char tmpl[] = "/tmp/txtini_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ::close(fd);
    path = tmpl;
    std::ofstream(path) << content;
    ::setenv("TXTTOOL_INI", path.c_str(), 1);
  }
  ~TIniFile() {
    ::unsetenv("TXTTOOL_INI");
    ::unlink(path.c_str());
  }
};

}  // namespace

TEST(AppSettings, ValuesAndDefaults) {
  struct {
    const char* name;
    const char* ini;
    const char* configUrl;
    const char* codePage;
    int timeout;
  } cases[] = {
      {"empty file: defaults, no secrets", "", "", "CP936", 30000},
      {"all set",
       "[General]\nConfigUrl=https://example.com/c.txt\nDesKey=0123456789\nCodePage=CP1252\n"
       "UpdateTimeoutMs=5000\nStatusText=hi\nStatusUrl=https://example.com\n",
       "https://example.com/c.txt", "CP1252", 5000},
      {"bad timeout and blank code page keep defaults", "[General]\nUpdateTimeoutMs=abc\nCodePage=\n", "",
       "CP936", 30000},
      {"negative timeout", "[General]\nUpdateTimeoutMs=-5\n", "", "CP936", 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIniFile ini(c.ini);
    EXPECT_EQ(txt::SettingsPath().toStdString(), ini.path);
    const txt::TAppSettings s = txt::LoadAppSettings();
    EXPECT_EQ(s.ConfigUrl.toStdString(), c.configUrl);
    EXPECT_EQ(s.CodePage.toStdString(), c.codePage);
    EXPECT_EQ(s.UpdateTimeoutMs, c.timeout);
    if (std::string(c.configUrl).empty()) {
      EXPECT_TRUE(s.DesKey.isEmpty());
      EXPECT_TRUE(s.StatusUrl.isEmpty());
    } else {
      EXPECT_EQ(s.DesKey, QStringLiteral("0123456789"));
      EXPECT_EQ(s.StatusText, QStringLiteral("hi"));
      EXPECT_EQ(s.StatusUrl, QStringLiteral("https://example.com"));
    }
  }
}

TEST(AppSettings, DefaultFileIsBesideTheProgram) {
  ::unsetenv("TXTTOOL_INI");
  EXPECT_EQ(txt::SettingsPath(), txt::ProgramDir() + QStringLiteral("/TxtTool.ini"));
  EXPECT_FALSE(txt::ProgramDir().isEmpty());
}
