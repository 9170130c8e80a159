// Program settings from the INI file named by TXTTOOL_INI.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "text/appsettings.h"

namespace {

// Puts one INI file on disk and points TXTTOOL_INI at it while the object lives. The variable
// belongs to the whole process, so keep only one of these alive at a time: the first to go unsets
// it for the other as well.
struct TIniFile {
  std::string path;
  explicit TIniFile(const std::string& content) {
    char tmpl[] = "/tmp/txtini_XXXXXX";
    // mkstemp fills in the X's in tmpl itself, so path can be taken only after this call. The
    // content is written by name, so the descriptor is not needed.
    const int fd = ::mkstemp(tmpl);
    ::close(fd);
    path = tmpl;
    // The unnamed stream ends with this statement, which flushes and closes the file before a test
    // loads it.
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
    // The path differs in each case, so a path remembered from an earlier case would fail here.
    EXPECT_EQ(txt::SettingsPath().toStdString(), ini.path);
    const txt::TAppSettings s = txt::LoadAppSettings();
    EXPECT_EQ(s.ConfigUrl.toStdString(), c.configUrl);
    EXPECT_EQ(s.CodePage.toStdString(), c.codePage);
    EXPECT_EQ(s.UpdateTimeoutMs, c.timeout);
    // An empty configUrl marks the cases whose INI gives no key and no status address.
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

// A key, an address or a status text holds what was typed after "=", whatever
// characters it has; the quoted form QSettings writes reads the same.
TEST(AppSettings, ValuesAreTakenAsTyped) {
  // In the quoted case the file holds an escaped backslash and an escaped quote; they read as one
  // character each, and the blanks just inside the quotes are kept. In the last case a key above
  // any section header counts as [General], and the one under [Other] does not replace it.
  struct {
    const char* name;
    const char* ini;
    const char* key;
    const char* text;
  } cases[] = {
      {"comma", "[General]\nDesKey=ab,cd-1234\nStatusText=欢迎使用,作者\n", "ab,cd-1234", "欢迎使用,作者"},
      {"semicolon and hash", "[General]\nDesKey=k;ey#12345\nStatusText=a;b\n", "k;ey#12345", "a;b"},
      {"backslash", "[General]\nDesKey=k\\ey\\12345\nStatusText=C:\\x\n", "k\\ey\\12345", "C:\\x"},
      {"blanks around, CR LF, BOM", "\xEF\xBB\xBF[General]\r\nDesKey =  0123456789 \r\nStatusText=a b\r\n",
       "0123456789", "a b"},
      {"quoted as QSettings writes it", "[General]\nDesKey=\" ab,cd\\\\\\\"x \"\nStatusText=\"a,b\"\n",
       " ab,cd\\\"x ", "a,b"},
      {"other sections and comments ignored",
       "; DesKey=no\nDesKey=top\n[Other]\nDesKey=other\n[General]\n#StatusText=no\nStatusText=t\n", "top", "t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIniFile ini(c.ini);
    const txt::TAppSettings s = txt::LoadAppSettings();
    EXPECT_EQ(s.DesKey.toStdString(), c.key);
    EXPECT_EQ(s.StatusText.toStdString(), c.text);
  }
}

TEST(AppSettings, AddressWithCommaIsKept) {
  // QSettings splits an unquoted value at its commas into a list, so reading these addresses as
  // plain strings would lose them.
  TIniFile ini("[General]\nConfigUrl=https://example.com/c.json?a=1,2\nStatusUrl=https://example.com/x,y\n");
  const txt::TAppSettings s = txt::LoadAppSettings();
  EXPECT_EQ(s.ConfigUrl.toStdString(), "https://example.com/c.json?a=1,2");
  EXPECT_EQ(s.StatusUrl.toStdString(), "https://example.com/x,y");
}
