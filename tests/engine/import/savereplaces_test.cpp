// Every writer of a file replaces its target whole: saved over an existing
// file under a file size limit or on a full file system, the save raises and
// the old bytes survive with nothing beside them; a save that succeeds keeps
// the target's mode and owner, replaces the file a symbolic link names, and
// gives a hard-linked target's name a new file while its other names keep
// the old bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../base/failing_disk.h"
#include "../package/package_fixture.h"
#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "docx_fixture.h"
#include "model/zeqcharrun.h"
#include "model/zeqgraphics.h"
#include "model/zeqvcl.h"
#include "package/qmtzeqparsecontenttype.h"
#include "package/qmtzeqparseopc.h"
#include "package/zeqcompoundfile.h"
#include "schema/wml/docxdocument.h"
#include "xml/qmtzeqpsimpledom.h"

namespace {

namespace fs = std::filesystem;
using faildisk::Names;
using faildisk::Put;
using faildisk::Slurp;

// Far shorter than what the writers put out, so a target that was overwritten, even in part, can't
// compare equal to it.
const std::string kOld = "the old bytes of the file\n";
// Each writer's output is well over this, so the limit cuts it.
constexpr size_t kLimit = 4096;

// A writer of files: Save writes its content as ATarget, Bytes gives that
// content as written to memory; a failed save raises zeq::Exception with a
// text beginning Message.
struct TWriter {
  // Goes into the test's name and the directory's name, so it has to be unique in the table and
  // made of letters and digits.
  const char* Name;
  // A plain function pointer, so the lambdas in the table can't capture anything and build their
  // content on each call.
  void (*Save)(const fs::path& ATarget);
  std::string (*Bytes)();
  const char* Message;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in failure messages;
// without it the struct would print as raw bytes.
void PrintTo(const TWriter& AWriter, std::ostream* AOut) { *AOut << AWriter.Name; }

// Each paragraph takes at least 44 characters, so 500 of them give over 22,000 bytes, well past
// kLimit.
std::string DocumentPart() {
  std::string body;
  for (int i = 0; i < 500; ++i) body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  return docxtest::DocumentXml(body);
}

template <class TDoc>
void LoadPart(TDoc& ADoc, const std::string& ABytes) {
  TZEQMemoryStream in(ABytes);
  ADoc.LoadFromStream(in);
}

// The expected bytes come from a load and a save rather than from ABytes itself, so it doesn't
// matter if the serializer words the XML differently from the input.
template <class TDoc>
std::string SavedPart(const std::string& ABytes) {
  TDoc doc;
  LoadPart(doc, ABytes);
  TZEQMemoryStream out;
  doc.SaveToStream(out);
  return out.Bytes();
}

// Takes the same path as SavedPart up to the last call, which is what makes the file comparable
// with the bytes in memory.
template <class TDoc>
void SavePartFile(const std::string& ABytes, const fs::path& ATarget) {
  TDoc doc;
  LoadPart(doc, ABytes);
  doc.SaveToFile(ATarget);
}

std::u16string DomText() {
  std::u16string s = u"<r>";
  for (int i = 0; i < 500; ++i) s += u"<c a=\"value " + zeq::FromUtf8(std::to_string(i)) + u"\"/>";
  return s + u"</r>";
}

std::string RelationshipPart() {
  std::vector<pkgtest::Rel> rels;
  for (int i = 0; i < 100; ++i) rels.push_back({"rId" + std::to_string(i), "image", "media/image" + std::to_string(i) + ".png"});
  return pkgtest::Rels(rels);
}

// An Override element has at least 68 characters here, so 100 of them make about 6,800 bytes; far
// fewer would fall below kLimit.
std::string ContentTypesPart() {
  std::string s = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  for (int i = 0; i < 100; ++i)
    s += "<Override PartName=\"/word/part" + std::to_string(i) + ".xml\" ContentType=\"application/xml\"/>";
  return pkgtest::Xml(s + "</Types>");
}

std::string BmpBytes() {
  const std::vector<uint32_t> pixels(64 * 64, 0xFF336699u);
  return zeq::EncodeBmp(pixels.data(), 64, 64);
}

// Opaque pixels with x * 4 in bits 8 to 15 and y * 4 in the low byte: x = 1, y = 2 gives
// 0xFF000408. At 64 by 64 the largest value is 252, so neither spills into its neighbour.
void FillBitmap(TZEQBitmapVcl& ABitmap) {
  ABitmap.SetPixSize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ABitmap.GetScanline(y)[x] = 0xFF000000u | uint32_t(x * 4 << 8 | y * 4);
}

// The bytes repeat every 251, a prime, so the 128 blocks of 512 bytes in the big stream all differ
// and a misplaced one would show. The five-byte stream is below the compound file format's
// 4096-byte cutoff for the mini stream, so both ways of storing a stream are used. Returns the
// caller's writer to allow chaining.
TZEQCompoundFileWriter& FillStorage(TZEQCompoundFileWriter& AWriter) {
  std::string data(64 * 1024, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 % 251);
  AWriter.Root().AddStream(u"WordDocument").WriteAt(0, data.data(), data.size());
  AWriter.Root().AddStream(u"1Table").WriteAt(0, "table", 5);
  return AWriter;
}

// Each row runs through all the SaveReplaces tests. Save and Bytes build their content separately
// and the results are compared byte for byte, so the content must come out the same every time: no
// clock, no random values.
const TWriter kWriters[] = {
    {"XmlPart", [](const fs::path& t) { SavePartFile<TDocxDocument>(DocumentPart(), t); },
     [] { return SavedPart<TDocxDocument>(DocumentPart()); }, "Can not write file "},
    {"SimpleDom",
     [](const fs::path& t) {
       TQmtSimpleDOM dom;
       dom.LoadFromString(DomText());
       dom.SaveToFile(t);
     },
     [] {
       TQmtSimpleDOM dom;
       dom.LoadFromString(DomText());
       TZEQMemoryStream s;
       dom.SaveToStream(s);
       return s.Bytes();
     },
     "Can not write file "},
    {"RelationshipPart", [](const fs::path& t) { SavePartFile<TQMTDocOPC>(RelationshipPart(), t); },
     [] { return SavedPart<TQMTDocOPC>(RelationshipPart()); }, "Can not write file "},
    {"ContentTypes", [](const fs::path& t) { SavePartFile<TQMTDocContentType>(ContentTypesPart(), t); },
     [] { return SavedPart<TQMTDocContentType>(ContentTypesPart()); }, "Can not write file "},
    {"Picture",
     [](const fs::path& t) {
       TZEQPictures store;
       TZEQMemoryStream in(BmpBytes());
       // The picture belongs to this block's store, so it is saved while the store still exists.
       // Bytes is BmpBytes itself: the file must hold the picture's bytes just as they were added.
       store.AddPicture(in, u"bmp")->SaveToFile(t, false);
     },
     BmpBytes, "Can not create file"},
    {"Bitmap",
     [](const fs::path& t) {
       TZEQBitmapVcl bitmap;
       FillBitmap(bitmap);
       bitmap.SaveToFile(t);
     },
     [] {
       TZEQBitmapVcl bitmap;
       FillBitmap(bitmap);
       TZEQMemoryStream s;
       // Must give the same bytes as SaveToFile does for a name without an extension, since none
       // of the tests' targets has one.
       bitmap.SaveToStream(s, aptUnknown);
       return s.Bytes();
     },
     "Can not create file"},
    {"PictureRun",
     [](const fs::path& t) {
       TZEQMemoryStream in(BmpBytes());
       TZEQCharRunPicture run(nullptr, &in, aptBMP);
       run.SavePictToFile(zeq::FromUtf8(t.string()));
     },
     BmpBytes, "Cannot write file"},
    {"CompoundFile",
     [](const fs::path& t) {
       TZEQCompoundFileWriter w;
       FillStorage(w).SaveToFile(t);
     },
     [] {
       TZEQCompoundFileWriter w;
       return FillStorage(w).SaveToString();
     },
     "Storage error"},
};

class SaveReplaces : public ::testing::TestWithParam<TWriter> {
 protected:
  void SetUp() override {
    // Process id, writer and test name together keep test processes that run at the same time out
    // of each other's directories.
    dir = fs::temp_directory_path() / ("zeq_savereplaces_" + std::to_string(::getpid()) + "_" + GetParam().Name + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // A parameterized test's name holds a slash, as in KeepsModeAndOwner/Bitmap, so the path is
    // two levels deep and needs create_directories.
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // 0 when the save raised the writer's error; else what went wrong (1 no
  // error, 2 another error, 3 another text).
  static int FailingSave(const fs::path& ATarget) {
    try {
      GetParam().Save(ATarget);
    } catch (const zeq::Exception& e) {
      // rfind from position 0 matches at the start only: "Storage error: x" gives 0, while "x:
      // Storage error" gives npos and so code 3.
      return std::string(e.what()).rfind(GetParam().Message, 0) == 0 ? 0 : 3;
    } catch (...) {
      return 2;
    }
    return 1;
  }

  fs::path dir;
};

TEST_P(SaveReplaces, FileSizeLimitKeepsTheOldFile) {
  const fs::path target = dir / "target";
  Put(target, kOld);
  // The outcome travels as a number because the save runs in a callback that returns int; the old
  // file is then compared after the limit's scope has ended.
  EXPECT_EQ(faildisk::UnderFileSizeLimit(kLimit, [&] { return FailingSave(target); }), 0);
  EXPECT_EQ(Slurp(target), kOld);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"target"});
}

TEST_P(SaveReplaces, FullDiskKeepsTheOldFile) {
  // The target's state is checked inside the callback, while the full file system is in use, and
  // the first failure decides the code. The filler file isn't made by this test, yet it has to be
  // in the expected names.
  const int code = faildisk::OnFullDisk(dir, "target", kOld, [&] {
    if (const int failed = FailingSave(dir / "target")) return failed;
    if (Slurp(dir / "target") != kOld) return 4;
    if (Names(dir) != std::vector<std::string>{"filler", "target"}) return 5;
    return 0;
  });
  if (code == faildisk::kNotPermitted) GTEST_SKIP() << "no file system may be mounted here";
  // 1-3 as FailingSave; 4 the old bytes lost; 5 a file left beside them.
  EXPECT_EQ(code, 0);
}

TEST_P(SaveReplaces, KeepsModeAndOwner) {
  const std::string bytes = GetParam().Bytes();
  // An output within the limit would never be cut, and FileSizeLimitKeepsTheOldFile would then end
  // with code 1.
  ASSERT_GT(bytes.size(), kLimit);
  const fs::path target = dir / "target";
  Put(target, kOld);
  // Under the common umask 022 a new file gets 0644, so 0640 afterwards shows that the mode was
  // carried over.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    // Only root may give a file away, hence the condition. User and group differ so that swapping
    // them would be noticed.
    ASSERT_EQ(::chown(target.c_str(), 65534, 65533), 0);
  }
  GetParam().Save(target);
  EXPECT_EQ(Slurp(target), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65533u);
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{"target"});

  // A new target gets the mode any new file gets.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // The umask can only be read by setting it, so the two calls above put it back before this save
  // creates its file.
  GetParam().Save(dir / "new");
  ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
  // With a umask of 022 this expects 0644.
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(Slurp(dir / "new"), bytes);
}

TEST_P(SaveReplaces, SymbolicLinkKeepsTheLink) {
  Put(dir / "real", kOld);
  // The link's text is relative, so it has to be resolved against the link's own directory, not
  // the working directory.
  fs::create_symlink("real", dir / "link");
  GetParam().Save(dir / "link");
  // Renaming a finished file onto the link's own path would leave a regular file here and the old
  // bytes in "real".
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(fs::read_symlink(dir / "link"), "real");
  EXPECT_EQ(Slurp(dir / "real"), GetParam().Bytes());
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"link", "real"}));
}

TEST_P(SaveReplaces, HardLinkKeepsTheOldFile) {
  Put(dir / "a", kOld);
  fs::create_hard_link(dir / "a", dir / "b");
  struct stat before {}, a {}, b {};
  ASSERT_EQ(::stat((dir / "a").c_str(), &before), 0);
  GetParam().Save(dir / "a");
  EXPECT_EQ(Slurp(dir / "a"), GetParam().Bytes());
  EXPECT_EQ(Slurp(dir / "b"), kOld);
  ASSERT_EQ(::stat((dir / "a").c_str(), &a), 0);
  ASSERT_EQ(::stat((dir / "b").c_str(), &b), 0);
  // A new inode proves that the name was given another file; writing into the old one would have
  // changed "b" as well.
  EXPECT_NE(a.st_ino, before.st_ino);
  EXPECT_EQ(b.st_ino, before.st_ino);
  // The old file had two names; once "a" has moved to the new file, "b" is the only one left.
  EXPECT_EQ(b.st_nlink, 1u);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveReplaces, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<TWriter>& AInfo) { return std::string(AInfo.param.Name); });

// A part document that cannot be saved (no root) touches no file.
TEST(SaveReplacesPart, PartWithoutARootLeavesNoFile) {
  const fs::path dir = fs::temp_directory_path() / ("zeq_savereplaces_noroot_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Put(dir / "old.xml", kOld);
  // One name exists and the other doesn't: the failed save must neither harm the first nor create
  // the second.
  for (const char* name : {"old.xml", "new.xml"}) {
    qmtZEQDOCX::TDocxPart part;
    try {
      part.SaveToFile(dir / name);
      // Reached only when SaveToFile returns without raising.
      ADD_FAILURE() << name;
    } catch (const zeq::Exception& e) {
      EXPECT_STREQ(e.what(), "Part document without a root");
    }
  }
  EXPECT_EQ(Slurp(dir / "old.xml"), kOld);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"old.xml"});
  fs::remove_all(dir);
}

}  // namespace
