#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/zeqstream.h"
#include "cfb_check.h"
#include "cfb_fixture.h"
#include "package/zeqcompoundfile.h"

namespace {

namespace fs = std::filesystem;

using cfbtest::Pattern;

using cfbcheck::Slurp;

uint32_t U32At(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

class CompoundWrite : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zeq_cfbw_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Streams of a storage tree, by path: what the writer was given.
struct TWant {
  std::string path;  // "Storage/Stream"
  std::string bytes;
};

// Reads every stream of AFile by path, through the directory tree.
void CollectStreams(const TZEQCompoundFile& AFile, uint32_t AStorage, const std::string& APrefix,
                    std::vector<TWant>& AOut) {
  for (uint32_t i : AFile.Children(AStorage)) {
    const TZEQCompoundFile::TEntry& e = AFile.Entries()[i];
    const std::string path = APrefix + zeq::ToUtf8(e.Name);
    if (e.Type == 1) {
      CollectStreams(AFile, i, path + "/", AOut);
    } else if (e.Type == 2) {
      const TZEQCompoundFile::TReader r = AFile.OpenEntry(i);
      std::string bytes(size_t(r.Size()), '\0');
      EXPECT_TRUE(r.ReadAt(0, bytes.data(), bytes.size()));
      AOut.push_back({path, bytes});
    }
  }
}

// Many names in each storage (so the trees have several levels), streams on
// both sides of the cutoff, a storage in a storage: read back by our reader
// and by olefile, the trees valid, and `file` names the kind.
TEST_P(CompoundWrite, TreeOfStoragesReadsBackInBothReaders) {
  const int version = GetParam();
  TZEQCompoundFileWriter w{uint16_t(version)};
  std::vector<TWant> want;
  for (int i = 0; i < 37; ++i) {
    const std::u16string name = zeq::Ascii(std::string(size_t(1 + i % 7), char('a' + i % 26)) + std::to_string(i));
    const std::string bytes = Pattern(size_t(i * 211 % 9000), uint32_t(i));
    w.Root().AddStream(name).WriteAt(0, bytes.data(), bytes.size());
    want.push_back({zeq::ToUtf8(name), bytes});
  }
  TZEQCompoundFileWriter::TNode& sub = w.Root().AddStorage(u"ObjectPool");
  sub.Clsid[3] = 0x42;
  sub.CreationTime = 0x01D2000000000001ull;
  TZEQCompoundFileWriter::TNode& inner = sub.AddStorage(u"_1234");
  for (int i = 0; i < 5; ++i) {
    const std::string bytes = Pattern(size_t(100 + i * 3000), uint32_t(100 + i));
    inner.AddStream(zeq::Ascii("\x01Ole" + std::to_string(i))).WriteAt(0, bytes.data(), bytes.size());
    want.push_back({"ObjectPool/_1234/\x01Ole" + std::to_string(i), bytes});
  }
  const fs::path file = dir / "tree.cfb";
  w.SaveToFile(file);
  EXPECT_EQ(fs::file_size(file) % (version == 4 ? 4096 : 512), 0u);

  TZEQFileStream stream(file);
  TZEQCompoundFile cf(stream);
  EXPECT_EQ(cf.MajorVersion(), version);
  EXPECT_EQ(cfbcheck::TreeFault(cf), "");
  std::vector<TWant> got;
  CollectStreams(cf, 0, "", got);
  ASSERT_EQ(got.size(), want.size());
  auto byPath = [](const TWant& A, const TWant& B) { return A.path < B.path; };
  std::sort(got.begin(), got.end(), byPath);
  std::sort(want.begin(), want.end(), byPath);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].path, want[i].path);
    EXPECT_TRUE(got[i].bytes == want[i].bytes) << got[i].path;
  }
  // The storage keeps its class id and time.
  const uint32_t pool = [&] {
    for (uint32_t i : cf.Children(0))
      if (cf.Entries()[i].Name == u"ObjectPool") return i;
    return 0u;
  }();
  EXPECT_EQ(cf.Entries()[pool].Clsid[3], 0x42);
  EXPECT_EQ(cf.Entries()[pool].CreationTime, 0x01D2000000000001ull);

  cfbcheck::TOleManifest ole(dir);
  for (const TWant& s : want) ole.Add(file, s.path, s.bytes);
  ole.Count(file, want.size());
  EXPECT_EQ(ole.Check(), "");
  const std::string kind = cfbcheck::FileKind(file);
  EXPECT_TRUE(cfbcheck::IsCompoundKind(kind)) << kind;

  // Taken over and written back with one stream changed: everything else,
  // nested storages and their class ids included, comes back as it was.
  TZEQCompoundFileWriter m(cf);
  m.Root().Find(u"a0")->WriteAt(5000, "tail", 4);
  ASSERT_TRUE(m.Root().Remove(u"bb1"));
  const std::string again = m.SaveToString();
  TZEQCompoundFile cf2(again);
  EXPECT_EQ(cfbcheck::TreeFault(cf2), "");
  std::vector<TWant> got2;
  CollectStreams(cf2, 0, "", got2);
  EXPECT_EQ(got2.size(), want.size() - 1);
  for (const TWant& s : got2) {
    if (s.path == "a0") {
      EXPECT_EQ(s.bytes, std::string(5000, '\0') + "tail");
      continue;
    }
    const auto it = std::find_if(want.begin(), want.end(), [&](const TWant& W) { return W.path == s.path; });
    ASSERT_NE(it, want.end()) << s.path;
    EXPECT_TRUE(it->bytes == s.bytes) << s.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, CompoundWrite, ::testing::Values(3, 4),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

// More than 109 FAT sectors: the rest are listed in DIFAT sectors.
TEST(CompoundWriter, DifatPastTheHeadersFatSectors) {
  TZEQCompoundFileWriter w(3);
  const std::string big = Pattern(9u << 20, 3);
  w.Root().AddStream(u"Big").WriteAt(0, big.data(), big.size());
  const std::string bytes = w.SaveToString();
  EXPECT_GT(U32At(bytes, 44), 109u);  // FAT sectors
  EXPECT_GE(U32At(bytes, 72), 1u);    // DIFAT sectors
  TZEQCompoundFile cf(bytes);
  EXPECT_TRUE(cf.ReadStream(u"Big") == big);
}

TEST(CompoundWriter, BadNamesAreRefused) {
  TZEQCompoundFileWriter w;
  w.Root().AddStream(u"Abc");
  for (const std::u16string& name : {std::u16string(), std::u16string(32, u'x'), std::u16string(u"a/b"),
                                     std::u16string(u"a:b"), std::u16string(u"a!"), std::u16string(u"ABC")}) {
    EXPECT_THROW(w.Root().AddStream(name), zeq::EStorageError) << zeq::ToUtf8(name);
  }
  EXPECT_NO_THROW(w.Root().AddStream(std::u16string(31, u'x')));
  EXPECT_THROW(TZEQCompoundFileWriter(5), zeq::EStorageError);
  EXPECT_THROW(w.Root().Find(u"abc")->AddStream(u"x"), zeq::EStorageError);
}

// Names are one name when the format's upper-casing (Unicode's simple
// mapping, a code unit at a time) or a reader's lower-casing (olefile's)
// makes them equal.
TEST(CompoundWriter, NamesCompareByUnicodeCase) {
  struct TCase {
    std::u16string First, Second;
    bool Same;
  };
  const TCase cases[] = {
      {u"é", u"É", true},
      {u"Ωmega", u"ωMEGA", true},
      {u"\u01C5", u"\u01C6", true},            // Dž titlecase, dž
      {u"ſ", u"s", true},                      // long s upper-cases to S
      {u"\u212A", u"k", true},                 // Kelvin sign: lower-cases to k
      {u"Straße", u"STRAẞE", true},            // capital sharp s lower-cases to ß
      {u"\U00010400", u"\U00010428", true},    // Deseret: lower-cased whole
      {u"İ", u"i\u0307", true},                // its full lower case
      {std::u16string(1, char16_t(0xD800)), u"\uFFFD", true},  // as a UTF-16 decoder reads it
      {u"İ", u"I", false},
      {u"Ê", u"é", false},
      {u"ab", u"ba", false},
  };
  for (const TCase& c : cases) {
    TZEQCompoundFileWriter w;
    TZEQCompoundFileWriter::TNode& first = w.Root().AddStream(c.First);
    if (c.Same) {
      EXPECT_THROW(w.Root().AddStream(c.Second), zeq::EStorageError) << zeq::ToUtf8(c.Second);
      EXPECT_EQ(w.Root().Find(c.Second), &first) << zeq::ToUtf8(c.Second);
    } else {
      EXPECT_NE(w.Root().Find(c.Second), &first) << zeq::ToUtf8(c.Second);
      EXPECT_NO_THROW(w.Root().AddStream(c.Second)) << zeq::ToUtf8(c.Second);
    }
  }
}

// Non-ASCII names of mixed case, more than a storage searches without its
// index: the tree ordered by Unicode upper case, and olefile reads them all.
TEST_P(CompoundWrite, NonAsciiNamesOfMixedCase) {
  const std::vector<std::u16string> names = {u"é", u"Ê", u"ÿ", u"Ÿx", u"İ", u"I", u"ω", u"Ωa", u"Äb",
                                             u"äc", u"Straße", u"\u01C5", u"Жук", u"жУК2", u"\U00010400",
                                             u"中文", u"k", u"Ωz", u"σ", u"ÀÉ"};
  TZEQCompoundFileWriter w{uint16_t(GetParam())};
  cfbcheck::TOleManifest ole(dir);
  const fs::path file = dir / "names.cfb";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string bytes = Pattern(10 + i, uint32_t(i));
    w.Root().AddStream(names[i]).WriteAt(0, bytes.data(), bytes.size());
    ole.Add(file, zeq::ToUtf8(names[i]), bytes);
  }
  // Each found under another case, and refused in it.
  EXPECT_EQ(w.Root().Find(u"ЖУ"), nullptr);
  EXPECT_EQ(w.Root().Find(u"ЖУК")->Name(), u"Жук");
  EXPECT_EQ(w.Root().Find(u"ΣΤ"), nullptr);
  EXPECT_EQ(w.Root().Find(u"ς")->Name(), u"σ");
  EXPECT_THROW(w.Root().AddStream(u"Àé"), zeq::EStorageError);
  EXPECT_THROW(w.Root().AddStream(u"àé"), zeq::EStorageError);
  w.SaveToFile(file);
  ole.Count(file, names.size());
  EXPECT_EQ(ole.Check(), "");
  TZEQFileStream stream(file);
  TZEQCompoundFile cf(stream);
  EXPECT_EQ(cfbcheck::TreeFault(cf), "");
  EXPECT_EQ(cf.StreamNames().size(), names.size());
}

// A file that holds one name twice in two cases (another writer's, or a
// damaged one) is taken over; the save names the repeat, and once one of
// them is removed the other is found and saved.
TEST(CompoundWriter, RepeatedNameOfAFileTakenOver) {
  for (const int others : {0, 12}) {
    TZEQCompoundFileWriter w;
    w.Root().AddStream(u"éa").WriteAt(0, "one", 3);
    w.Root().AddStream(u"xa").WriteAt(0, "two", 3);
    for (int i = 0; i < others; ++i) w.Root().AddStream(u"o" + zeq::Ascii(std::to_string(i)));
    std::string bytes = w.SaveToString();
    const std::string xa("x\0a\0\0\0", 6);
    const size_t at = bytes.find(xa);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = char(0xC9);  // "Éa"
    const TZEQCompoundFile cf(bytes);
    TZEQCompoundFileWriter m(cf);
    ASSERT_NE(m.Root().Find(u"ÉA"), nullptr);
    try {
      m.SaveToString();
      ADD_FAILURE() << "saved a repeated name";
    } catch (const zeq::EStorageError& e) {
      EXPECT_NE(e.Detail().find("twice"), std::string::npos) << e.Detail();
    }
    const std::string first = m.Root().Find(u"ÉA")->Bytes();
    ASSERT_TRUE(m.Root().Remove(u"Éa"));
    ASSERT_NE(m.Root().Find(u"éA"), nullptr);
    EXPECT_NE(m.Root().Find(u"éA")->Bytes(), first);
    const TZEQCompoundFile again(m.SaveToString());
    EXPECT_EQ(again.StreamNames().size(), size_t(1 + others));
    EXPECT_EQ(cfbcheck::TreeFault(again), "");
    EXPECT_FALSE(m.Root().Remove(u"éa") && m.Root().Remove(u"ÉA"));
  }
}

// Adds and removes across the size where a storage starts to index its
// children: every name present is found under another case, no other.
TEST(CompoundWriter, FindAndRemoveAsAStorageGrowsAndShrinks) {
  TZEQCompoundFileWriter w;
  std::vector<bool> present(300, false);
  auto name = [](size_t i, bool upper) { return zeq::Ascii((upper ? "N" : "n") + std::to_string(i)); };
  auto expectAll = [&] {
    for (size_t i = 0; i < present.size(); ++i) {
      TZEQCompoundFileWriter::TNode* n = w.Root().Find(name(i, true));
      EXPECT_EQ(n != nullptr, bool(present[i])) << i;
      if (n) EXPECT_EQ(n->Name(), name(i, false));
    }
  };
  for (size_t i = 0; i < present.size(); ++i) {
    w.Root().AddStream(name(i, false));
    present[i] = true;
    expectAll();
  }
  for (size_t i = 0; i < present.size(); i += 1 + i % 2) {
    EXPECT_TRUE(w.Root().Remove(name(i, true)));
    present[i] = false;
    expectAll();
  }
  for (size_t k = 0; k < present.size(); ++k)
    if (const size_t i = k * 7 % present.size(); present[i]) {
      EXPECT_TRUE(w.Root().Remove(name(i, true)));
      present[i] = false;
      expectAll();
    }
  EXPECT_TRUE(w.Root().Children().empty());
  EXPECT_FALSE(w.Root().Remove(u"n0"));
}

// A chain of storages a million deep: built, saved, read, taken over and
// freed without recursion.
TEST(CompoundWriter, ChainOfStoragesAMillionDeep) {
  constexpr size_t kDepth = 1000000;
  std::string bytes;
  {
    TZEQCompoundFileWriter w;
    TZEQCompoundFileWriter::TNode* at = &w.Root();
    for (size_t i = 0; i < kDepth; ++i) at = &at->AddStorage(u"s");
    at->AddStream(u"x").WriteAt(0, "deep", 4);
    bytes = w.SaveToString();
  }
  const TZEQCompoundFile cf(bytes);
  EXPECT_GE(cf.Entries().size(), kDepth + 2);
  TZEQCompoundFileWriter m(cf);
  TZEQCompoundFileWriter::TNode* at = &m.Root();
  for (size_t i = 0; i < kDepth && at; ++i) at = at->Find(u"S");
  ASSERT_NE(at, nullptr);
  ASSERT_NE(at->Find(u"X"), nullptr);
  EXPECT_EQ(at->Find(u"X")->Bytes(), "deep");
  // A removed deep subtree is freed the same way.
  EXPECT_TRUE(m.Root().Remove(u"s"));
}

// A save that fails half way (the file size limit stands in for a full
// disk) raises and leaves the old file and nothing else in the folder.
TEST(CompoundWriter, FailedSaveLeavesTheOldFile) {
  const fs::path dir = fs::temp_directory_path() / ("zeq_cfbw_fail_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "doc.cfb";
  TZEQCompoundFileWriter small;
  small.Root().AddStream(u"S").WriteAt(0, "old", 3);
  small.SaveToFile(file);
  const std::string before = Slurp(file);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TZEQCompoundFileWriter w;
    const std::string big = Pattern(1u << 20, 4);
    w.Root().AddStream(u"S").WriteAt(0, big.data(), big.size());
    try {
      w.SaveToFile(file);
    } catch (const zeq::EStorageError& e) {
      ::_exit(e.Detail().find("write of") != std::string::npos ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Slurp(file), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
