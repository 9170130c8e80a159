// TZEQReplacingFile: targets it refuses, the steps that fail after the new
// file is made, what a process without privileges keeps and may not replace,
// and bytes written in pieces of every size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/zeqreplacingfile.h"
#include "failing_disk.h"

namespace {

namespace fs = std::filesystem;
using faildisk::Names;
using faildisk::Put;
using faildisk::Slurp;

class ReplacingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zeq_replacing_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The detail of the storage error AStep raises, or "" when it raises none.
  static std::string Detail(const std::function<void()>& AStep) {
    try {
      AStep();
    } catch (const zeq::EStorageError& e) {
      EXPECT_STREQ(e.what(), "Storage error");
      return e.Detail();
    }
    return "";
  }

  fs::path dir;
};

TEST_F(ReplacingFile, RefusedTargetsLeaveNothing) {
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("nowhere", dir / "dangling");
  const std::vector<std::string> before = Names(dir);
  struct Case {
    fs::path target;
    std::string detail;
  } cases[] = {
      {dir / "missing" / "x", "file " + (dir / "missing" / "x").string() + ": No such file or directory"},
      {dir / "folder", "file " + (dir / "folder").string() + ": Is a directory"},
      {dir / "pipe", "file " + (dir / "pipe").string() + ": not a regular file"},
      {dir / "dangling", "file " + (dir / "dangling").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Detail([&] { TZEQReplacingFile file(c.target); }), c.detail);
    EXPECT_EQ(Names(dir), before) << c.target;
  }
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(ReplacingFile, UncommittedOrFailedFilesAreRemoved) {
  const fs::path target = dir / "t";
  Put(target, "old");
  {
    TZEQReplacingFile file(target);
    file.Write("new bytes");
    EXPECT_TRUE(fs::exists(file.TempName()));
    EXPECT_EQ(file.TempName().parent_path(), dir);
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{"t"});
  EXPECT_EQ(Slurp(target), "old");

  // The rename fails: a folder took the target's place meanwhile.
  const fs::path later = dir / "later";
  TZEQReplacingFile file(later);
  file.Write("x");
  fs::create_directories(later / "inside");
  EXPECT_EQ(Detail([&] { file.Commit(); }).rfind("rename of " + later.string() + ": ", 0), 0u);
  EXPECT_TRUE(file.TempName().empty());
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"later", "t"}));
  EXPECT_TRUE(fs::exists(later / "inside"));
  EXPECT_EQ(Detail([&] { file.Write("y"); }), "write of " + later.string() + ": file is closed");
  EXPECT_EQ(Detail([&] { file.Commit(); }), "write of " + later.string() + ": file is closed");
}

TEST_F(ReplacingFile, PiecesOfEverySizeArriveInOrder) {
  std::string expected;
  const fs::path target = dir / "t";
  TZEQReplacingFile file(target);
  for (size_t size : {size_t(0), size_t(10), size_t(3) << 20, size_t(5), (size_t(1) << 20) - 3, size_t(7), size_t(1) << 20}) {
    std::string piece(size, '\0');
    for (size_t i = 0; i < size; ++i) piece[i] = char('a' + (expected.size() + i) % 26);
    file.Write(piece);
    expected += piece;
  }
  file.Commit();
  EXPECT_EQ(Slurp(target), expected);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"t"});
}

// The owner is set before the mode, which a change of owner would clear the
// set-user and set-group bits of.
TEST_F(ReplacingFile, KeepsOwnerAndSpecialBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file another owner";
  const fs::path target = dir / "t";
  Put(target, "old");
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(target.c_str(), 06750), 0);
  zeq::ReplaceFile(target, "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 06750u);
  EXPECT_EQ(Slurp(target), "new");
}

// A process that may not give the file the target's owner, but may write the
// target, saves all the same, with the target's mode.
TEST_F(ReplacingFile, AnUnprivilegedProcessKeepsTheMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user to save as";
  const fs::path target = dir / "t";
  Put(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0606), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const int code = faildisk::InChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 10;
    zeq::ReplaceFile(target, "new");
    return 0;
  });
  EXPECT_EQ(code, 0);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0606u);
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"t"});
}

// A file the process may not write is refused before anything is written,
// as a plain write refuses it: the user's own read-only file and another
// user's file in a shared folder, which the rename would replace, and
// another user's file in a shared folder with the sticky bit. Run as nobody
// where the tests run as root.
TEST_F(ReplacingFile, RefusesATargetTheProcessMayNotWrite) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    mode_t folderMode;
    bool othersFile;  // owned by root, the saving process being nobody
  } cases[] = {
      {"read-only own file", 0755, false},
      {"other user's file, sticky folder", 01777, true},
      {"other user's file, shared folder", 0777, true},
  };
  for (const Case& c : cases) {
    if (c.othersFile && !root) continue;  // needs a second user
    const fs::path folder = dir / c.name, target = folder / "t";
    fs::create_directories(folder);
    Put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), c.othersFile ? 0644 : 0444), 0);
    if (root && !c.othersFile) {
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const std::string expected = "file " + target.string() + ": Permission denied";
    const int code = faildisk::InChild([&] {
      if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
      return Detail([&] { zeq::ReplaceFile(target, "new"); }) == expected ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << c.name;
    EXPECT_EQ(Slurp(target), "old") << c.name;
    EXPECT_EQ(Names(folder), std::vector<std::string>{"t"}) << c.name;
  }
}

}  // namespace
