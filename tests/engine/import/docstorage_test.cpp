// Damage in a .doc file's directory: off the way to the streams the reader
// opens (an embedded object's storage, the root's summary and object
// streams) it is left out and said once, the text reads; where it cuts off
// WordDocument, the table stream or Data it refuses the file. A file whose
// directory is damaged is never modified: the file written would lose what
// the damage cut off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/zeqerrors.h"
#include "base/zeqstream.h"
#include "../package/cfb_check.h"
#include "doc_fixture.h"
#include "import/zeqdocstream.h"
#include "import/zeqreaddoc.h"
#include "import/zeqwordmill.h"
#include "model/zeqlogparas.h"
#include "package/zeqreadwritezip5.h"
#include "testfolder.h"

namespace {

constexpr uint32_t kFarAway = 0xF8000007u;
constexpr size_t kLeft = 68, kRight = 72, kChild = 76;

// A small .doc with an embedded object's storage ObjectPool/_1234.
std::string WithObject() {
  return doctest::WithStorages(doctest::Build(doctest::Simple(u"Text beside an object\r")), {u"ObjectPool", u"_1234"},
                               {u"\x01Ole", u"\x03ObjInfo", u"\x01" u"CompObj"});
}

struct TLoaded {
  std::u16string Text;
  std::vector<std::u16string> Reports;
  std::string Error;
};

TLoaded Load(const std::string& ABytes) {
  TWordmill mill;
  TLoaded r;
  TZEQMemoryStream in(ABytes);
  try {
    mill.LoadFromStream(in, aftDOC);
    r.Text = mill.Editor().Paras()->PlainText();
  } catch (const std::exception& e) {
    r.Error = zeq::ErrorText(e);
  }
  for (const TZEQErrorEntry& e : mill.Errors().Text()) r.Reports.push_back(e.FText);
  return r;
}

TEST(DocStorage, DamageBelowTheRootIsLeftOutAndSaidOnce) {
  const std::string sound = WithObject();
  const TLoaded want = Load(sound);
  ASSERT_EQ(want.Error, "");
  ASSERT_EQ(want.Text, u"Text beside an object");
  EXPECT_TRUE(want.Reports.empty());
  const struct {
    std::u16string Entry;
    size_t Field;
    uint32_t Value;
    std::u16string Report;
  } cases[] = {
      {u"\x03ObjInfo", kLeft, kFarAway,
       u"Compound file: directory: storage _1234: entry \x03ObjInfo: sibling F8000007 outside the directory; left out"},
      {u"\x03ObjInfo", kRight, kFarAway,
       u"Compound file: directory: storage _1234: entry \x03ObjInfo: sibling F8000007 outside the directory; left out"},
      // Back to an entry of the root's tree: a loop.
      {u"\x01" u"CompObj", kRight, 1,
       u"Compound file: directory: storage _1234: entry \x01" u"CompObj: tree loops at entry 00000001; left out"},
      {u"_1234", kChild, kFarAway,
       u"Compound file: directory: storage _1234: entry _1234: sibling F8000007 outside the directory; left out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Report));
    std::string bytes = sound;
    ASSERT_TRUE(doctest::SetEntryField(bytes, c.Entry, c.Field, c.Value));
    const TLoaded got = Load(bytes);
    EXPECT_EQ(got.Error, "");
    EXPECT_EQ(got.Text, want.Text);
    ASSERT_EQ(got.Reports.size(), 1u);
    EXPECT_EQ(got.Reports[0], c.Report);
  }
}

// The same damage in the table stream's entry, or in the root storage's
// tree on the way to it, still refuses the file.
TEST(DocStorage, DamageOnTheWayToAStreamReadRefusesTheFile) {
  const struct {
    std::u16string Entry;
    size_t Field;
    uint32_t Value;
    const char* Error;
  } cases[] = {
      {u"1Table", kLeft, kFarAway, "Broken compound file: directory: sibling F8000007 outside the directory"},
      {u"1Table", kRight, kFarAway, "Broken compound file: directory: sibling F8000007 outside the directory"},
      {u"WordDocument", kRight, 1, "Broken compound file: directory: tree loops at entry 00000001"},
      {u"Root Entry", kChild, kFarAway, "Broken compound file: directory: sibling F8000007 outside the directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Entry));
    std::string bytes = WithObject();
    ASSERT_TRUE(doctest::SetEntryField(bytes, c.Entry, c.Field, c.Value));
    EXPECT_EQ(Load(bytes).Error, c.Error);
  }
}

// A .doc whose root holds, beside its own streams (Data when AData), the
// summary streams, an object's \x01CompObj and ObjectPool with two embedded
// objects' storages. The root's tree (the writer's balanced one), with Data:
// ObjectPool over 1Table (Data, \x01CompObj) and \x05SummaryInformation
// (WordDocument, \x05DocumentSummaryInformation); without: WordDocument over
// \x01CompObj (1Table, ObjectPool) and \x05DocumentSummaryInformation
// (\x05SummaryInformation).
std::string WithObjects(bool AData = true) {
  doctest::Doc d = doctest::Simple(u"Text beside two objects\r");
  if (AData) d.data = "data";
  const std::string plain = doctest::Build(d);
  const TZEQCompoundFile file(plain);
  TZEQCompoundFileWriter writer(file);
  TZEQCompoundFileWriter::TNode& root = writer.Root();
  for (const char16_t* name : {u"\x01" u"CompObj", u"\x05SummaryInformation", u"\x05" u"DocumentSummaryInformation"})
    root.AddStream(name).WriteAt(0, "summary", 7);
  TZEQCompoundFileWriter::TNode& pool = root.AddStorage(u"ObjectPool");
  for (const char16_t* object : {u"_1", u"_2"}) {
    TZEQCompoundFileWriter::TNode& s = pool.AddStorage(object);
    for (const char16_t* name : {u"\x01Ole", u"\x03ObjInfo", u"\x01" u"CompObj"}) s.AddStream(name).WriteAt(0, "object", 6);
  }
  return writer.SaveToString();
}

constexpr const char* kCutOff = "Broken compound file: directory: sibling F8000007 outside the directory";

// Damage in the root storage's own tree: left out and said where the way to
// WordDocument, 1Table and Data stays whole (so catdoc reads such files),
// refused where it does not.
TEST(DocStorage, DamageInTheRootsTreeRefusesOnlyWhereItCutsOffAStreamRead) {
  const std::u16string text = u"Text beside two objects";
  const struct {
    bool Data;
    std::u16string Entry;
    size_t Field;
    uint32_t Value;
    const char* Error;       // empty: the text reads
    std::u16string Report;   // the one report of a load that reads
  } cases[] = {
      {true, u"\x05" u"DocumentSummaryInformation", kLeft, kFarAway, "",
       u"Compound file: directory: storage Root Entry: entry \x05" u"DocumentSummaryInformation: sibling F8000007 "
       u"outside the directory; left out"},
      {true, u"\x01" u"CompObj", kLeft, kFarAway, "",
       u"Compound file: directory: storage Root Entry: entry \x01" u"CompObj: sibling F8000007 outside the directory; "
       u"left out"},
      // Back to Data, met before: a loop.
      {true, u"\x01" u"CompObj", kRight, 1, "",
       u"Compound file: directory: storage Root Entry: entry \x01" u"CompObj: tree loops at entry 00000001; left out"},
      // Both summary streams go; WordDocument, on its left, stays.
      {true, u"\x05SummaryInformation", kRight, kFarAway, "",
       u"Compound file: directory: storage Root Entry: entry \x05SummaryInformation: sibling F8000007 outside the "
       u"directory; left out"},
      // ObjectPool goes with \x01CompObj; a file without Data lacks nothing.
      {false, u"\x01" u"CompObj", kRight, kFarAway, "",
       u"Compound file: directory: storage Root Entry: entry \x01" u"CompObj: sibling F8000007 outside the directory; "
       u"left out"},
      // Cut off: Data and 1Table, Data alone, WordDocument, everything.
      {true, u"1Table", kLeft, kFarAway, kCutOff, u""},
      {true, u"Data", kRight, kFarAway, kCutOff, u""},
      {true, u"\x05SummaryInformation", kLeft, kFarAway, kCutOff, u""},
      {true, u"ObjectPool", kLeft, kFarAway, kCutOff, u""},
      {false, u"\x01" u"CompObj", kLeft, kFarAway, kCutOff, u""},
      {true, u"Root Entry", kChild, kFarAway, kCutOff, u""},
  };
  for (const bool data : {true, false}) {
    const TLoaded sound = Load(WithObjects(data));
    ASSERT_EQ(sound.Error, "");
    ASSERT_EQ(sound.Text, text);
    ASSERT_TRUE(sound.Reports.empty());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Entry) + (c.Data ? "" : ", no Data") + " at " + std::to_string(c.Field));
    std::string bytes = WithObjects(c.Data);
    ASSERT_TRUE(doctest::SetEntryField(bytes, c.Entry, c.Field, c.Value));
    const TLoaded got = Load(bytes);
    EXPECT_EQ(got.Error, c.Error);
    if (c.Error[0]) continue;
    EXPECT_EQ(got.Text, text);
    EXPECT_EQ(got.Reports, std::vector<std::u16string>{c.Report});
  }
}

class DocStorageModify : public TTestFolder {
 protected:
  DocStorageModify() : TTestFolder("zeq_docstorage_" + std::to_string(::getpid()) + "_") {}
};

// Every storage and stream of the file as olefile lists them, one path a line.
std::string OleEntries(const std::filesystem::path& AFile) {
  const std::string py = cfbcheck::OlePython();
  if (py.empty()) return "python3-olefile is not installed (scripts/install-deps.sh installs it)";
  return cfbcheck::Run(py +
                       " -c 'import sys, olefile\n"
                       "o = olefile.OleFileIO(sys.argv[1])\n"
                       "for e in sorted(o.listdir(streams=True, storages=True)): print(repr(\"/\".join(e)))' '" +
                       AFile.string() + "'");
}

// A file modified keeps every entry it had, by olefile's reading; one whose
// directory is damaged anywhere is refused, naming the damage, and left as
// it was.
TEST_F(DocStorageModify, ADamagedDirectoryIsNotModified) {
  const struct {
    std::u16string Entry;  // empty: the sound file
    size_t Field;
    uint32_t Value;
    const char* Error;
  } cases[] = {
      {u"", 0, 0, ""},
      // Both embedded objects hang from _2.
      {u"_2", kLeft, kFarAway,
       "Broken compound file: directory: storage ObjectPool: entry _2: sibling F8000007 outside the directory"},
      {u"_1", kChild, kFarAway,
       "Broken compound file: directory: storage _1: entry _1: sibling F8000007 outside the directory"},
      // In the root's tree, off the way to the streams read.
      {u"\x05" u"DocumentSummaryInformation", kLeft, kFarAway,
       "Broken compound file: directory: storage Root Entry: entry \x05" "DocumentSummaryInformation: sibling "
       "F8000007 outside the directory"},
  };
  const std::string sound = WithObjects();
  const std::filesystem::path soundFile = dir / "sound.doc";
  {
    std::ofstream(soundFile, std::ios::binary).write(sound.data(), std::streamsize(sound.size()));
  }
  const std::string entries = OleEntries(soundFile);
  ASSERT_NE(entries.find("ObjectPool/_2/\\x03ObjInfo"), std::string::npos) << entries;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Entry));
    std::string bytes = sound;
    if (!c.Entry.empty()) {
      ASSERT_TRUE(doctest::SetEntryField(bytes, c.Entry, c.Field, c.Value));
    }
    const std::filesystem::path file = dir / ("case" + std::to_string(n++) + ".doc");
    {
      std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::string before = OleEntries(file);
    std::string error;
    try {
      TZqMSWordStreams streams;
      streams.OpenModify(file);
      streams.Doc()->Seek(1024, 0);
      streams.Doc()->WriteWord(u'X');
      streams.Close();
    } catch (const std::exception& e) {
      error = zeq::ErrorText(e);
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(OleEntries(file), before);
    if (c.Error[0]) {
      EXPECT_EQ(cfbcheck::Slurp(file), bytes);
    }
  }
}

}  // namespace
