/*
 * Feeds small XML documents through a reader and checks the attribute list it fills. Most tests
 * pass a lambda to WithAttributes, which runs it inside BeginTag while the document is still being
 * read, so the expectations execute once for each start tag. Others copy the list, or read it once
 * the stream is gone, to pin down who owns the strings. The last test covers the error reporter,
 * which needs no reader.
 */
#include "xml/qmtzeqpxmlutils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "xml/qmtzeqperrors.h"
#include "xml/qmtzeqpxml.h"
#include "xmlrecorder.h"

namespace {

// Runs AProbe on the attribute list of every start tag of AXml.
void WithAttributes(const std::string& AXml, const std::function<void(TQmtXMLAttributeList&)>& AProbe) {
  struct TProbe : TQmtReadXML {
    // Holds only the address of the caller's function, so it must be set before LoadFromStream,
    // whose first start tag calls through it.
    const std::function<void(TQmtXMLAttributeList&)>* Probe;
    void BeginTag() override { (*Probe)(Attributes()); }
  } r;
  r.Probe = &AProbe;
  TZEQMemoryStream s(AXml);
  r.LoadFromStream(s);
}

TEST(QmtXMLAttributeList, TypedGetters) {
  WithAttributes(
      "<a n1=\"unbounded\" n2=\"12abc\" n3=\" 42 \" n4=\"$FF\" n5=\"-5\" n6=\"2147483648\" n7=\"$FFFFFFFF\""
      " b1=\"TRUE\" b2=\"1\" b3=\"false\" s=\"  x y \" e=\"right\"/>",
      [](TQmtXMLAttributeList& l) {
        // The default -7 marks text that is refused: "12abc" has trailing letters and 2147483648
        // is one past the int32 maximum. "$FFFFFFFF" is accepted as a 32-bit pattern and so gives
        // -1, while "unbounded" stands for the maximum.
        struct {
          std::u16string_view Name;
          int32_t Want;
        } ints[] = {{u"n1", 2147483647}, {u"n2", -7}, {u"n3", 42}, {u"n4", 255}, {u"n5", -5},
                    {u"n6", -7},         {u"n7", -1}, {u"absent", -7}};
        for (const auto& c : ints) EXPECT_EQ(l.AsIntegerDef(c.Name, -7), c.Want) << zeq::ToUtf8(c.Name);
        EXPECT_TRUE(l.AsBoolDef(u"b1", false));
        EXPECT_FALSE(l.AsBoolDef(u"b2", false));  // only the words count
        // The same value with the opposite default: both calls return their default, which shows
        // that "1" is not parsed at all.
        EXPECT_TRUE(l.AsBoolDef(u"b2", true));
        EXPECT_FALSE(l.AsBoolDef(u"b3", true));
        EXPECT_TRUE(l.AsBoolDef(u"absent", true));
        EXPECT_EQ(l.AsString(u"s"), u"x y");
        // The tag has twelve attributes, so Count() - 2 is index 10, the attribute s. Access by
        // index keeps the blanks that AsString trims.
        EXPECT_EQ(l.GetValues(l.Count() - 2), u"  x y ");  // by index: as stored
        EXPECT_EQ(l.AsStringDef(u"absent", u"d"), u"d");
        // The result is the position in the given list; 9 lies outside it and can only be the
        // default.
        EXPECT_EQ(l.AsEnumDef(u"e", {u"left", u"right"}, 9), 1);
        EXPECT_EQ(l.AsEnumDef(u"e", {u"Left", u"Right"}, 9), 9);  // case-sensitive
        EXPECT_EQ(l.Find(u"S"), -1);
        // Starts non-empty to prove that a failed lookup clears the output instead of leaving it
        // untouched.
        std::u16string v = u"stale";
        EXPECT_FALSE(l.Find(u"absent", v));
        EXPECT_EQ(v, u"");
      });
}

TEST(QmtXMLAttributeList, ValueReferences) {
  WithAttributes("<a v1=\"a&#xA;b\" v2=\"a&#10;b\" v3=\"&lt;&amp;&quot;&apos;&gt;\" v4=\"&nbsp;&x\" v5=\"\xE4\xB8\xAD&#x4E2D;\"/>",
                 [](TQmtXMLAttributeList& l) {
                   EXPECT_EQ(l.GetValues(0), u"a\nb");
                   EXPECT_EQ(l.GetValues(1), u"a\nb");
                   EXPECT_EQ(l.GetValues(2), u"<&\"'>");
                   // An unknown entity, or an ampersand without a closing semicolon, is kept
                   // literally and raises no error.
                   EXPECT_EQ(l.GetValues(3), u"&nbsp;&x");
                   EXPECT_EQ(l.GetValues(4), u"\u4E2D\u4E2D");
                 });
}

TEST(QmtXMLAttributeList, ClearNamespaceAndHashes) {
  WithAttributes("<a w:val=\"1\" dpi=\"2\" :x=\"3\" r:embed=\"4\"/>", [](TQmtXMLAttributeList& l) {
    EXPECT_EQ(l.GetHashA(0), zeq::HashA(std::string_view("w:val")));
    l.ClearNamespace();
    // ":x" keeps its colon, because there is no prefix in front of it to remove.
    const char16_t* names[] = {u"val", u"dpi", u":x", u"embed"};
    const char* bytes[] = {"val", "dpi", ":x", "embed"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(l.GetAttributes(i), names[i]);
      EXPECT_EQ(l.GetHashA(i), zeq::HashA(std::string_view(bytes[i])));
      EXPECT_EQ(l.GetHashB(i), zeq::HashB(std::string_view(bytes[i])));
      EXPECT_EQ(l.FAttributes[size_t(i)].Attribute, bytes[i]);
    }
    // For "val" the hash equals the sum of its character codes, 118 + 97 + 108 = 323.
    EXPECT_EQ(l.GetHashA(0), 323u);
    EXPECT_EQ(l.AsString(u"val"), u"1");  // the sorted index follows the new names
  });
}

// Snatching reports the attributes nobody asked for, afresh for every tag.
TEST(QmtXMLAttributeList, SnatchingPerTag) {
  std::vector<std::vector<std::u16string>> unused;
  WithAttributes("<a x=\"1\" y=\"2\"><b x=\"1\" y=\"2\"/></a>", [&](TQmtXMLAttributeList& l) {
    l.BeginSnatch();
    l.AsString(u"x");
    // True only for the first tag, since an entry is added further down. The second tag never asks
    // for y, so y must be reported there.
    if (unused.empty()) l.AsString(u"y");
    // "1" is not in the list, so the lookup remembers it as the bad value; EnumError hands it out
    // once and is empty afterwards.
    l.AsEnumDef(u"x", {u"0"}, 0);
    std::u16string bad = l.EnumError();
    EXPECT_EQ(bad, u"1");
    EXPECT_EQ(l.EnumError(), u"");
    unused.emplace_back();
    l.EndSnatch(unused.back());
  });
  ASSERT_EQ(unused.size(), 2u);
  EXPECT_TRUE(unused[0].empty());
  EXPECT_EQ(unused[1], std::vector<std::u16string>{u"y"});
}

TEST(QmtXMLAttributeList, TextFormsAndCopies) {
  TQmtXMLAttributeList copy;
  // Of equal names the reader hands on the first only.
  WithAttributes("<a w:x=\"1\" wp:y=\"2\" z=\"3\" w:x=\"dup\"/>", [&](TQmtXMLAttributeList& l) {
    EXPECT_EQ(l.AsXmlText2(0), u"w:x=\"1\"");
    EXPECT_EQ(l.AsXmlText(), u"w:x=\"1\" wp:y=\"2\" z=\"3\"");
    EXPECT_EQ(l.AsString(u"w:x"), u"1");
    std::vector<std::u16string> lines;
    // The prefix is compared with the start of the whole name, not with the part before the colon,
    // so "w" also collects wp:y.
    l.CollectPrefixed(u"w", lines);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"w:x=1", u"wp:y=2"}));
    // Takes the first two of the three attributes, leaving z out.
    copy.Assign(l, 2);
  });
  // The copy owns its strings after the reader is gone.
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetAttributes(1), u"wp:y");
  EXPECT_EQ(copy.AsString(u"w:x"), u"1");
  copy.Add(u"extra", u" v ");  // after a lookup: the index follows
  EXPECT_EQ(copy.AsString(u"extra"), u"v");
  EXPECT_EQ(copy.GetHashA(2), zeq::HashA(std::string_view("extra")));
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(copy.Find(u"extra"), -1);
}

// The last tag's attributes stay readable after the bytes they came from
// are gone (the stream freed, the window refilled).
TEST(QmtXMLAttributeList, OutlivesTheWindow) {
  // Declared outside the block so that the reader outlives the stream it read from.
  TQmtReadXML r;
  {
    TZEQMemoryStream s("<a w:x=\"&lt;1\" y=\"2\"/>");
    r.LoadFromStream(s);
  }
  TQmtXMLAttributeList& l = r.Attributes();
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.GetValues(0), u"<1");
  EXPECT_EQ(l.GetHashA(0), zeq::HashA(std::string_view("w:x")));
  l.ClearNamespace();
  EXPECT_EQ(l.GetAttributes(0), u"x");
  EXPECT_EQ(l.GetHashA(0), zeq::HashA(std::string_view("x")));

  struct TKeep : TQmtReadXML {
    std::vector<std::u16string> Values;
    void BeginTag() override {
      // The root tag r has no attributes, so index 0 would not exist there.
      if (Attributes().Count()) Values.push_back(Attributes().GetValues(0));
    }
  } k;
  // Chunks of 3 bytes are shorter than any v tag, so each tag spans several refills.
  k.SetChunkSize(3);
  std::string xml = "<r>";
  for (int i = 0; i < 50; ++i) xml += "<v a=\"" + std::to_string(i) + "\"/>";
  xml += "</r>";
  xmltest::TPieceStream s(xml, 5);
  k.LoadFromStream(s);
  ASSERT_EQ(k.Values.size(), 50u);
  EXPECT_EQ(k.Values[49], u"49");
  // The closing tag of r does not reset the list, so the last start tag's value is still there.
  EXPECT_EQ(k.Attributes().GetValues(0), u"49");
}

TEST(QmtPErrors, Messages) {
  TQmtPErrors e;
  int calls = 0;
  e.SetOnError([&](TQmtPErrors& sender) {
    ++calls;
    EXPECT_EQ(&sender, &e);
  });
  struct {
    TQmtErrorMsg Msg;
    std::u16string_view Name;
    int Row;
    std::u16string_view Text;
  } cases[] = {
      {xemUnknownElement, u"w:foo", 0, u"Row 0: Unknown Element \"w:foo\""},
      {xemUnknownAttribute, u"w:val", 12, u"Row 12: Unknown Attribute \"w:val\""},
      {xemUnknownElement, u"%s%d%n", 0, u"Row 0: Unknown Element \"%s%d%n\""},
  };
  for (const auto& c : cases) {
    e.Error(c.Msg, c.Name, c.Row);
    EXPECT_EQ(e.LastErrorText(), c.Text);
  }
  EXPECT_EQ(calls, 3);
  // Reporting errors sets the text and calls the event but leaves Count at zero.
  EXPECT_EQ(e.Count(), 0);
  TQmtPErrors silent;
  silent.Error(xemUnknownElement, u"x", 0);  // no event set
  EXPECT_EQ(silent.LastErrorText(), u"Row 0: Unknown Element \"x\"");
}

}  // namespace
