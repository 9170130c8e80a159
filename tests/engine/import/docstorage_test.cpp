// Damage in a .doc file's directory: below the root storage (an embedded
// object's storage) it is left out and said once, the text reads; in the
// root's tree, which leads to the streams the reader opens, it refuses the
// file.
#include <gtest/gtest.h>

#include <string>

#include "base/zeqerrors.h"
#include "base/zeqstream.h"
#include "doc_fixture.h"
#include "import/zeqreaddoc.h"
#include "import/zeqwordmill.h"
#include "model/zeqlogparas.h"
#include "package/zeqreadwritezip5.h"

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

}  // namespace
