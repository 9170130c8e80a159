// The desktop trash on a file's bytes, and the old file a written output replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testfiles.h"
#include "text/fileio.h"
#include "text/trash.h"
#include "text/txtencoding.h"

using namespace txt;
using namespace testfiles;
namespace fs = std::filesystem;

namespace {

// Every test of this binary trashes into a folder of its own, never the user's trash.
class TTrashHome : public ::testing::Environment {
 public:
  void SetUp() override {
    FData = fs::temp_directory_path() / ("txttest_trash_" + std::to_string(::getpid()));
    fs::create_directories(FData);
    ::setenv("XDG_DATA_HOME", FData.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(FData); }

 private:
  fs::path FData;
};
const auto* const kTrashHome = ::testing::AddGlobalTestEnvironment(new TTrashHome);

class Trash : public TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    SetEnv("XDG_DATA_HOME", Path("data"));
  }
  void TearDown() override {
    if (const char* saved = FSavedData.c_str(); !FSavedData.empty()) ::setenv("XDG_DATA_HOME", saved, 1);
    if (!FSavedHome.empty()) ::setenv("HOME", FSavedHome.c_str(), 1);
    TTempDirTest::TearDown();
  }
  void SetEnv(const char* name, const std::string& value) {
    std::string& saved = std::string(name) == "HOME" ? FSavedHome : FSavedData;
    if (saved.empty()) saved = std::getenv(name) ? std::getenv(name) : "";
    if (value.empty())
      ::unsetenv(name);
    else
      ::setenv(name, value.c_str(), 1);
  }
  std::string FSavedData, FSavedHome;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// Where the data folder is missing, the trash is made (0700, files/ and info/) and
// the file is in it with its .trashinfo; where none can be made, the file stays.
TEST_F(Trash, MadeWhereMissingElseTheFileStays) {
  struct TCase {
    const char* name;
    std::string xdg;   // XDG_DATA_HOME; empty: unset
    std::string home;  // HOME
    std::string trash;  // where the file goes; empty: it stays
  };
  const std::string dir = FDir.string();
  Spit(dir + "/blocker", "a file");
  fs::create_directories(dir + "/home");
  const TCase cases[] = {
      {"data folder missing", dir + "/no/such/data", "", dir + "/no/such/data/Trash"},
      {"home without .local/share", "", dir + "/home", dir + "/home/.local/share/Trash"},
      {"relative data folder is ignored", "rel", dir + "/home", dir + "/home/.local/share/Trash"},
      {"data folder under a file", dir + "/blocker/data", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnv("XDG_DATA_HOME", c.xdg);
    if (!c.home.empty()) SetEnv("HOME", c.home);
    const std::string file = dir + "/a \xB0\xA1.txt";
    Spit(file, "the user's own");
    std::string why;
    const bool moved = MoveToTrash(file, why);
    EXPECT_EQ(HomeTrashFolder(), c.trash.empty() ? dir + "/blocker/data/Trash" : c.trash);
    if (c.trash.empty()) {
      EXPECT_FALSE(moved);
      EXPECT_EQ(Slurp(file), "the user's own");
      EXPECT_NE(why.find("不是目录"), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(moved) << why;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Slurp(c.trash + "/files/a \xB0\xA1.txt"), "the user's own");
    const std::string info = Slurp(c.trash + "/info/a \xB0\xA1.txt.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + dir + "/a%20%B0%A1.txt\nDeletionDate=20")) << info;
    for (const char* sub : {"", "/files", "/info"}) EXPECT_EQ(ModeOf(c.trash + sub), 0700u) << sub;
  }
}

TEST_F(Trash, SecondFileOfTheNameIsNumbered) {
  for (const char* text : {"one", "two", "three"}) {
    Spit(Path("a.txt"), text);
    std::string why;
    ASSERT_TRUE(MoveToTrash(Path("a.txt"), why)) << why;
  }
  const std::string trash = HomeTrashFolder();
  EXPECT_EQ(Slurp(trash + "/files/a.txt"), "one");
  EXPECT_EQ(Slurp(trash + "/files/a.2.txt"), "two");
  EXPECT_EQ(Slurp(trash + "/files/a.3.txt"), "three");
  EXPECT_TRUE(fs::exists(trash + "/info/a.3.txt.trashinfo"));
  std::string why;
  EXPECT_FALSE(MoveToTrash(Path("a.txt"), why));  // gone: nothing to move
}

// An output that replaces a file: the same bytes leave it as it is, other bytes send
// it to the trash first; without a trash it is kept and the write fails naming it.
TEST_F(Trash, ReplacedOutputGoesToTheTrashUnlessTheSame) {
  const std::string target = Path("out.txt");
  const std::string trash = HomeTrashFolder();
  auto write = [&](const std::string& bytes) {
    TFileReplacer out(target, TOldTarget::kTrash);
    out.Write(bytes);
    out.Commit();
  };
  Spit(target, "same");
  const auto before = fs::last_write_time(target);
  write("same");
  EXPECT_EQ(fs::last_write_time(target), before);
  EXPECT_FALSE(fs::exists(trash + "/files/out.txt"));
  write("new text");
  EXPECT_EQ(Slurp(target), "new text");
  EXPECT_EQ(Slurp(trash + "/files/out.txt"), "same");

  Spit(Path("blocker"), "a file");
  SetEnv("XDG_DATA_HOME", Path("blocker") + "/data");
  try {
    write("newer");
    FAIL() << "no error";
  } catch (const TxtError& e) {
    EXPECT_NE(std::string(e.what()).find("“" + target + "”"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Slurp(target), "new text");
  EXPECT_EQ(FileCount(), 3);  // data, blocker, out.txt: no temporary file left beside it

  // A folder of the output's name stays where it is.
  fs::remove(target);
  fs::create_directory(target);
  SetEnv("XDG_DATA_HOME", Path("data"));
  EXPECT_THROW(write("text"), TxtError);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_FALSE(fs::exists(trash + "/files/out.2.txt"));
}

// A replaced file keeps its mode, whether it is overwritten or sent to the trash; a new
// one takes the process's default.
TEST_F(Trash, ReplacedFileKeepsItsMode) {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct {
    const char* name;
    mode_t mode;  // 0: no file there
    TOldTarget old;
    mode_t expected;
  } cases[] = {
      {"private", 0600, TOldTarget::kOverwrite, 0600},
      {"private, to trash", 0600, TOldTarget::kTrash, 0600},
      {"group-writable", 0664, TOldTarget::kOverwrite, 0664},
      {"executable", 0750, TOldTarget::kOverwrite, 0750},
      {"new", 0, TOldTarget::kOverwrite, 0666 & ~mask},
  };
  for (const auto& c : cases) {
    const std::string target = Path(std::string(c.name) + ".txt");
    if (c.mode) {
      Spit(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    }
    TFileReplacer out(target, c.old);
    out.Write("new");
    out.Commit();
    EXPECT_EQ(Slurp(target), "new") << c.name;
    EXPECT_EQ(ModeOf(target), c.expected) << c.name;
  }
}

// A target the process may not write is refused by either kind of replacement, as a
// plain write refuses it, and kept: the user's own read-only file, another user's file
// in a shared folder, with the sticky bit and without. Run as nobody where the tests
// run as root.
TEST_F(Trash, ReplacerRefusesATargetTheProcessMayNotWrite) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    mode_t folderMode;
    bool othersFile;  // owned by root, the writing process being nobody
    TOldTarget old;
  } cases[] = {
      {"own read-only", 0755, false, TOldTarget::kOverwrite},
      {"own read-only, to trash", 0755, false, TOldTarget::kTrash},
      {"other user's, sticky", 01777, true, TOldTarget::kOverwrite},
      {"other user's, sticky, to trash", 01777, true, TOldTarget::kTrash},
      {"other user's, shared", 0777, true, TOldTarget::kOverwrite},
  };
  for (const Case& c : cases) {
    if (c.othersFile && !root) continue;  // needs a second user
    const std::string folder = Path(c.name), target = folder + "/out.txt";
    fs::create_directories(folder);
    Spit(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), c.othersFile ? 0644 : 0444), 0);
    if (root && !c.othersFile) {
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const std::string expected = FileErrorText(TMsg::kWriteFile, target, EACCES);
    const pid_t child = ::fork();
    if (child == 0) {
      int code = 1;
      if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
      try {
        TFileReplacer out(target, c.old);
        out.Write("new");
        out.Commit();
      } catch (const TxtError& e) {
        code = e.what() == expected ? 0 : 2;
      } catch (...) {
      }
      ::_exit(code);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    EXPECT_EQ(Slurp(target), "old") << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.name;
  }
}

// A file on another file system than the home trash goes to that file system's own
// trash, its path recorded relative to the top folder.
TEST_F(Trash, OtherFileSystemHasItsOwnTrash) {
  struct stat shm {}, home {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(FDir.c_str(), &home) != 0 || shm.st_dev == home.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string top = "/dev/shm/.Trash-" + std::to_string(::getuid());
  if (fs::exists(top)) GTEST_SKIP() << top << " is there already";
  char tmpl[] = "/dev/shm/txttest_XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  const std::string dir = tmpl;
  Spit(dir + "/a.txt", "elsewhere");
  std::string why;
  const bool moved = MoveToTrash(dir + "/a.txt", why);
  const std::string kept = Slurp(top + "/files/a.txt");
  const std::string info = Slurp(top + "/info/a.txt.trashinfo");
  const mode_t mode = ModeOf(top);
  fs::remove_all(top);
  fs::remove_all(dir);
  ASSERT_TRUE(moved) << why;
  EXPECT_EQ(kept, "elsewhere");
  EXPECT_NE(info.find("\nPath=" + dir.substr(std::string("/dev/shm/").size()) + "/a.txt\n"), std::string::npos) << info;
  EXPECT_EQ(mode, 0700u);
}
