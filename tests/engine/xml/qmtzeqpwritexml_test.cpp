/*
 * Checks the exact bytes the XML writer produces, for streams and for files. A document starts
 * with SaveToStream or SaveToFile; attributes are then queued and go out with the next BeginTag or
 * SimpleTag, EndTag closes the innermost element, and Finish completes the output once nothing is
 * open. The same writer object serves several documents in turn. One test feeds the output back
 * through the reader to show that values survive the round trip.
 */
#include "xml/qmtzeqpwritexml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/zeqcore.h"
#include "xml/qmtzeqplists.h"
#include "xmlrecorder.h"

using xmltest::ReadLog;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// A small document: root attributes, namespace, nesting, empty elements, text.
void WriteSample(TQmtWriteXML& w) {
  // The prefix is put before element names without one, so p becomes w:p while v:shape stays.
  // Attribute names are left alone, as id shows.
  w.SetNamespace(u"w");
  w.SetAttributes(u"xmlns:w=\"urn:w\" xmlns:v=\"urn:v\"");
  w.BeginTag(u"document");
  // Added after document has begun, so it lands on the p element that follows.
  w.AddAttribute(u"w:rsidR", u"00A1B2");
  w.BeginTag(u"p");
  w.SimpleTag(u"b");
  w.AddAttribute(u"xml:space", u"preserve");
  w.BeginTag(u"t");
  w.AddText(u" a<b ");
  w.EndTag();
  w.AddAttribute(u"id", u"x");
  w.SimpleTag(u"v:shape");
  w.EndTag();
  w.EndTag();
}

const std::string kSample = kDecl +
    "<w:document xmlns:w=\"urn:w\" xmlns:v=\"urn:v\"><w:p w:rsidR=\"00A1B2\"><w:b/>"
    "<w:t xml:space=\"preserve\"> a&lt;b </w:t><v:shape id=\"x\"/></w:p></w:document>";

TEST(QmtWriteXML, LayoutAndNames) {
  TZEQMemoryStream s;
  TQmtWriteXML w;
  w.SaveToStream(s);
  WriteSample(w);
  EXPECT_EQ(w.Depth(), 0u);
  w.Finish();
  EXPECT_EQ(s.Bytes(), kSample);

  // The file target gives the same bytes.
  const auto path = std::filesystem::temp_directory_path() / "qmtwritexml_test.xml";
  // Reuses the writer that has just finished a stream, so nothing of the first document may leak
  // into the second.
  w.SaveToFile(path);
  WriteSample(w);
  w.Finish();
  std::ifstream f(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), kSample);
  std::filesystem::remove(path);
}

// The UTF-8 name calls (the generated classes') and the number calls write
// what the UTF-16 calls with the texts of IntToXmlStr / IntToXmlHex write.
TEST(QmtWriteXML, NarrowNamesAndNumbers) {
  TZEQMemoryStream s;
  TQmtWriteXML w;
  w.SaveToStream(s);
  w.SetNamespace(u"w");
  w.SetAttributes(u"xmlns:w=\"urn:w\" xmlns:v=\"urn:v\"");
  w.BeginTag("document");
  w.AddAttribute("w:rsidR", u"00A1B2");
  w.BeginTag("p");
  w.SimpleTag("b");
  w.AddAttribute("xml:space", u"preserve");
  w.BeginTag("t");
  w.AddText(u" a<b ");
  w.EndTag();
  w.AddAttribute("id", u"x");
  w.SimpleTag("v:shape");
  w.EndTag();
  w.EndTag();
  w.Finish();
  EXPECT_EQ(s.Bytes(), kSample);

  struct Case {
    int64_t Int;
    int32_t Hex;
    int Digits;
    const char* Text;
  };
  // Digits is a minimum width: -1 still takes eight digits where six are asked for. INT64_MIN has
  // no positive counterpart in 64 bits, so a conversion that negated first would go wrong on it.
  const Case cases[] = {
      {0, 0, 6, "<n i=\"0\" h=\"000000\"/>"},
      {-120, 0xAB, 6, "<n i=\"-120\" h=\"0000AB\"/>"},
      {INT64_MIN, -1, 6, "<n i=\"-9223372036854775808\" h=\"FFFFFFFF\"/>"},
      {2147483647, 0x12, 1, "<n i=\"2147483647\" h=\"12\"/>"},
  };
  for (const Case& c : cases) {
    TZEQMemoryStream m;
    w.SaveToStream(m);
    // The sample above set both on this same writer, and these rows expect a bare n element.
    w.SetNamespace(u"");
    w.SetAttributes(u"");
    w.AddIntAttribute("i", c.Int);
    w.AddHexAttribute("h", c.Hex, c.Digits);
    w.SimpleTag("n");
    w.Finish();
    EXPECT_EQ(m.Bytes(), kDecl + c.Text) << c.Text;
  }
}

// Texts, values and names longer than the writer's buffer go out in pieces;
// a pair of surrogates is never cut between two of them.
TEST(QmtWriteXML, LongTextsInPieces) {
  std::u16string text;
  // Every seventh round adds only the pair. Its 4 bytes against 13 for a full round keep shifting
  // the pairs, so they meet the ends of the pieces at different offsets.
  for (int i = 0; i < 40000; ++i) text += i % 7 ? u"a\U0001F600\u6C49&" : u"\U0001F600";
  std::string expected;
  // Builds the expected text one character at a time, taking both units of a pair together, so no
  // cut can fall inside one.
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t units = zeq::IsHighSurrogate(text[i]) ? 2 : 1;
    AppendXmlEscaped(expected, std::u16string_view(text).substr(i, units), false);
    i += units - 1;
  }
  std::string whole;
  AppendXmlEscaped(whole, text, false);
  EXPECT_EQ(whole, expected);

  const std::string name(200000, 'n');
  TZEQMemoryStream s;
  TQmtWriteXML w;
  w.SaveToStream(s);
  w.AddAttribute(std::u16string(name.begin(), name.end()), text);
  w.BeginTag(name);
  w.AddText(text);
  w.EndTag();
  w.Finish();
  std::string attribute;
  AppendXmlEscaped(attribute, text, true);
  EXPECT_EQ(s.Bytes(), kDecl + "<" + name + " " + name + "=\"" + attribute + "\">" + expected + "</" + name + ">");
}

TEST(QmtWriteXML, Escaping) {
  struct Case {
    const char* Name;
    std::u16string Text;
    std::string AsText, AsAttribute;
  };
  // Quotes, tabs and line feeds are escaped only in attributes, where a parser would end the value
  // or turn them into blanks. A carriage return is escaped in both, since parsers normalize line
  // ends. Characters XML does not allow, and halves of pairs, become U+FFFD.
  const Case cases[] = {
      {"markup", u"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'", "a&amp;b&lt;c&gt;d&quot;e'"},
      {"blanks", u"\t\n\r", "\t\n&#13;", "&#9;&#10;&#13;"},
      {"controls", u"a\x01\x1F" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"non-characters", u"\uFFFE\uFFFF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone surrogates", std::u16string(u"\xD800" "a\xDC00"), "\xEF\xBF\xBD" "a\xEF\xBF\xBD",
       "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
      {"non-ASCII", u"汉字", "\xE6\xB1\x89\xE5\xAD\x97", "\xE6\xB1\x89\xE5\xAD\x97"},
  };
  for (const Case& c : cases) {
    std::string text, attr;
    AppendXmlEscaped(text, c.Text, false);
    AppendXmlEscaped(attr, c.Text, true);
    EXPECT_EQ(text, c.AsText) << c.Name;
    EXPECT_EQ(attr, c.AsAttribute) << c.Name;
  }
}

// What the writer writes, the reader reads back as it was given.
TEST(QmtWriteXML, ReadBack) {
  const std::u16string value = u" <&\"'>\t\n\r 汉 ";
  TZEQMemoryStream s;
  TQmtWriteXML w;
  w.SaveToStream(s);
  w.AddAttribute(u"v", value);
  w.BeginTag(u"a");
  w.AddText(value);
  w.SimpleTag(u"b");
  w.EndTag();
  w.Finish();
  EXPECT_EQ(ReadLog(s.Bytes()),
            "<?xml?><a v=" + zeq::ToUtf8(value) + ">'" + zeq::ToUtf8(value) + "'<b></b></a>");
}

TEST(QmtWriteXML, StreamsAsItGoes) {
  TZEQMemoryStream s;
  TQmtWriteXML w;
  w.SaveToStream(s);
  w.BeginTag(u"root");
  // Each round writes 22 bytes, 4,400,000 in all, many times what the buffer of 524,288 bytes can
  // hold.
  for (int i = 0; i < 200000; ++i) {
    w.AddAttribute(u"n", u"0123456789");
    w.SimpleTag(u"item");
  }
  // Most of the document (4 MB) has reached the stream before it is
  // finished: no more than the buffer (512 KB) waits.
  EXPECT_GT(s.Size() + 512 * 1024, w.BytesWritten());
  EXPECT_GT(s.Size(), 0u);
  w.EndTag();
  w.Finish();
  EXPECT_EQ(s.Size(), w.BytesWritten());
  EXPECT_EQ(s.Bytes().compare(s.Bytes().size() - 7, 7, "</root>"), 0);
}

TEST(QmtWriteXML, Errors) {
  TZEQMemoryStream s;
  TQmtWriteXML w;
  w.SaveToStream(s);
  EXPECT_THROW(w.EndTag(), zeq::Exception);
  w.BeginTag(u"a");
  w.BeginTag(u"b");
  try {
    // Both a and b are still open, which is the 2 in the message.
    w.Finish();
    FAIL();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "XML writer: 2 elements not ended");
  }
  // The writer is usable again after a failed document.
  w.SaveToStream(s);
  // Starting a document again has dropped the two open elements; otherwise the next Finish would
  // count them and throw.
  w.SimpleTag(u"c");
  w.Finish();
  EXPECT_THROW(w.SaveToFile("/nonexistent-folder/x.xml"), zeq::Exception);
}

// A string list writes its delimited text as one element, or each item as one.
TEST(QmtWriteXML, StringListElements) {
  TStringQmtList list;
  list.Add(u"a b");
  list.Add(u"c<");
  TZEQMemoryStream s;
  TQmtWriteXML w;
  w.SaveToStream(s);
  w.BeginTag(u"r");
  // Write joins the items first, so "a b" gets quotes because it contains the delimiter.
  // WriteElements needs none. Markup is escaped in both.
  list.Write(w, u"all");
  list.WriteElements(w, u"one");
  w.EndTag();
  w.Finish();
  EXPECT_EQ(s.Bytes(), kDecl + "<r><all>\"a b\" c&lt;</all><one>a b</one><one>c&lt;</one></r>");
}

}  // namespace
