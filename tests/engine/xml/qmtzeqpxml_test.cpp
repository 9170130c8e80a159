/*
 * Checks which events the XML reader sends for given bytes, and that the way the bytes arrive
 * makes no difference. ReadLog runs a recorder over a part and returns its events as one string;
 * ReadError returns the message of a failed load, or an empty string. A shared table of small
 * parts serves two tests: read as it is, and cut into pieces of every size. The later tests drive
 * readers directly to check limits, failing streams, start positions, aborting, the tag accessors
 * and the name hashes.
 */
#include "xml/qmtzeqpxml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "xmlrecorder.h"

using xmltest::ReadError;
using xmltest::ReadLog;
using xmltest::TPieceStream;
using xmltest::TRecorder;

namespace {

using namespace std::string_literals;

// Log is the event text: tags look as in markup but with bare attribute values, text stands in
// single quotes, and a processing instruction shows only its name. A self-closing tag logs a begin
// and an end.
struct LogCase {
  const char* Name;
  std::string Xml;
  std::string Log;
};

const std::vector<LogCase>& LogCases() {
  // Text counts only after a start tag; what follows an end tag or a self-closing tag is dropped.
  // Comments, CDATA and processing instructions do not split a text: in x<!--c-->y the whole xy is
  // reported first and the comment after it. A part that ends inside a text or comment still
  // reports what it has, but an unfinished tag is dropped.
  static const std::vector<LogCase> cases = {
      {"fewer than three bytes", "<a", ""},
      {"one-byte names", "<a>x</a>", "<a>'x'</a>"},
      {"prefix and attribute", "<w:p w:rsidR=\"00A1\">x</w:p>", "<w:p w:rsidR=00A1>'x'</w:p>"},
      {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<?xml?><a></a>"},
      {"utf-8 mark skipped", "\xEF\xBB\xBF<a/>", "<a></a>"},
      {"self-closing tag holds no text", "<a><b/>tail</a>", "<a><b></b></a>"},
      {"indentation after a self-closing tag", "<w:r>\n\t<w:t xml:space=\"preserve\"/>\n\t</w:r>",
       "<w:r>'\n\t'<w:t xml:space=preserve></w:t></w:r>"},
      {"slash in name", "<a><br/></a>", "<a><br></br></a>"},
      {"text after end tag not reported", "<a><b></b>gone</a>", "<a><b></b></a>"},
      {"blanks and line breaks kept", "<w:t> a \n b </w:t>", "<w:t>' a \n b '</w:t>"},
      {"blanks around equals", "<a x = \"1\"\ty\n=\n'2'/>", "<a x=1 y=2></a>"},
      {"unquoted value dropped", "<a x=1 y=\"2\"/>", "<a y=2></a>"},
      {"quoted value without name dropped", "<a =\"1\" \"2\" z=\"3\"/>", "<a z=3></a>"},
      {"markup inside quotes", "<a x=\"1>/2\"></a>", "<a x=1>/2></a>"},
      {"comment between tags", "<a><!-- c --><b/></a>", "<a><!-- c --><b></b></a>"},
      {"text after a comment kept", "<a>x<!--c-->y</a>", "<a>'xy'<!--c--></a>"},
      {"cdata is text", "<a><![CDATA[<b>&amp;</b>]]></a>", "<a>'<b>&amp;</b>'</a>"},
      {"cdata among text", "<a>1<![CDATA[2]]>3<!--x-->4</a>", "<a>'1234'<!--x--></a>"},
      {"processing instruction inside text", "<a>x<?pi <y>?>z<?q?></a>", "<a>'xz'<?pi?><?q?></a>"},
      {"unterminated processing instruction in text", "<a>x<?pi", "<a>'x'"},
      {"cdata after end tag skipped", "<a><b></b><![CDATA[x</a>]]><c/></a>", "<a><b></b><c></c></a>"},
      {"unterminated comment", "<a><!-- open", "<a><!-- open-->"},
      {"unterminated cdata", "<a><![CDATA[abc", "<a>'abc'"},
      {"unfinished tag dropped", "<a><b x=\"1", "<a>"},
      {"one-char name after prefixed tag", "<w:p><r/></w:p>", "<w:p><r></r></w:p>"},
      {"trailing blanks after root", "<a></a>\r\n \t\n\n", "<a></a>"},
      {"text after a self-closing root not reported", "<a/>x", "<a></a>"},
      {"empty names dropped", "<a><></ ></a>", "<a></a>"},
      {"utf-8 text and names", "<\xE4\xB8\xAD x=\"\xC3\xA9\">\xE4\xB8\xAD</\xE4\xB8\xAD>",
       "<\xE4\xB8\xAD x=\xC3\xA9>'\xE4\xB8\xAD'</\xE4\xB8\xAD>"},
      {"zero bytes in a tag", "<a\0b x=\"1\"\0/>"s, "<a x=1></a>"},
      {"zero byte ends a name", "<a x\0=\"1\" y=\"2\"/>"s, "<a y=2></a>"},
      {"malformed utf-8 text", "<a>\xFF</a>", "<a>'\xEF\xBF\xBD'</a>"},
  };
  return cases;
}

TEST(QmtReadXML, EventLogs) {
  for (const LogCase& c : LogCases()) {
    EXPECT_EQ(ReadLog(c.Xml), c.Log) << c.Name;
    // The same rows again through read calls, with no limit on how much each one delivers.
    EXPECT_EQ(ReadLog(c.Xml, SIZE_MAX), c.Log) << c.Name << " through reads";
  }
}

// Whatever the stream delivers per read and the reader asks for, the events
// are those of reading the part in place.
TEST(QmtReadXML, ChunkedReadingEqualsOneShot) {
  std::vector<std::string> parts;
  for (const LogCase& c : LogCases()) parts.push_back(c.Xml);
  // The comment ends in ---> and the CDATA section in ]]]]>, so a cut can fall where a dash or
  // bracket might belong to either the content or the end mark.
  parts.push_back(
      "<?xml version=\"1.0\"?>\r\n<w:document xmlns:w=\"u\"><w:body><w:p w:rsidR=\"1\">"
      "<w:r><w:t xml:space=\"preserve\">A &amp; B &#x4E2D;</w:t></w:r><!-- note --->"
      "<w:r><w:t>\xE4\xB8\xAD<![CDATA[]]]]></w:t></w:r></w:p></w:body></w:document>\n");
  for (const std::string& xml : parts) {
    std::string once = ReadLog(xml);
    // Step 1 puts every byte in its own read, and the last step is larger than the part, so it
    // arrives whole.
    for (size_t step = 1; step <= xml.size() + 1; ++step) {
      // The stream giving less than asked, the reader asking for little, and both at once are
      // separate ways to cut the input, and each must give the one-shot log.
      ASSERT_EQ(ReadLog(xml, step), once) << "delivered " << step << " at a time: " << xml;
      ASSERT_EQ(ReadLog(xml, SIZE_MAX, step), once) << "asked " << step << " at a time: " << xml;
      ASSERT_EQ(ReadLog(xml, step, step), once) << "both " << step << " at a time: " << xml;
    }
  }
}

TEST(QmtReadXML, ReferencesInText) {
  // A number that stands for no character stays as written: D800 is half of a pair, and 1114112 is
  // one past the last code point, 0x10FFFF. A bare ampersand is plain text and raises nothing.
  struct {
    std::string Xml, Text;
  } cases[] = {
      {"<t>&lt;&gt;&amp;&apos;&quot;</t>", "<>&'\""},
      {"<t>&#65;&#x42;&#X43;&#x1F600;</t>", "ABC\xF0\x9F\x98\x80"},
      {"<t>&copy;&nbsp;&LT;</t>", "&copy;&nbsp;&LT;"},          // unknown names stay as written
      {"<t>AT&T; x & y &#xD800; &#0; &#1114112;</t>", "AT&T; x & y &#xD800; &#0; &#1114112;"},
      {"<t>&amp;lt;</t>", "&lt;"},                               // decoded once
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLog(c.Xml), "<t>'" + c.Text + "'</t>") << c.Xml;

  // With decoding off, references reach the text event as they stand in the part.
  struct TNoEntities : TRecorder {
    TNoEntities() { SetDecodeEntities(false); }
  } r;
  TZEQMemoryStream s("<t>&amp;&#65;</t>");
  r.LoadFromStream(s);
  EXPECT_EQ(r.Log, "<t>'&amp;&#65;'</t>");
}

TEST(QmtReadXML, DeclarationCheck) {
  const std::string refused = "Unsupported encoding of xml: \"windows-1252\". Must be utf-8";
  // An empty Error means the part loads. ASCII passes because it is a subset of UTF-8. Only the
  // xml declaration counts, so the encoding in mso-application is ignored. The UTF-32 mark in the
  // last row begins with the UTF-16 one, FF FE, so the longer mark has to be recognized first.
  struct {
    std::string Xml, Error;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", ""},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", ""},
      {"<?xml version=\"1.0\" encoding=\"UTF8\"?><a/>", ""},
      {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a/>", ""},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "Unsupported encoding of xml: \"ISO-8859-1\". Must be utf-8"},
      {"<?xml version=\"1.0\"?><a/>", ""},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>", refused},
      {"<?xml encoding = 'windows-1252' ?><a/>", refused},
      {"<?mso-application progid=\"Word.Document\" encoding=\"x\"?><a/>", ""},
      {"\xFF\xFE\0\0<\0\0\0"s, "Unsupported encoding of xml: \"UTF-32\". Must be utf-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.Xml), c.Error) << c.Xml;
}

// Widens each character with a zero byte, after it for little endian and before it for big endian,
// so it suits ASCII input only.
std::string Utf16(const std::string& ascii, bool little, bool mark) {
  std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
  for (char c : ascii) {
    out += little ? c : '\0';
    out += little ? '\0' : c;
  }
  return out;
}

TEST(QmtReadXML, Utf16IsTranscoded) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a x=\"1\">t</a>";
  std::string want = "<?xml?><a x=1>'t'</a>";
  for (bool little : {true, false})
    for (bool mark : {true, false}) {
      // Without a mark, the byte order has to be found from the zero bytes around the first
      // characters.
      std::string bytes = Utf16(xml, little, mark);
      EXPECT_EQ(ReadLog(bytes), want) << little << mark;
      // One byte per read splits every 16-bit unit between two reads.
      EXPECT_EQ(ReadLog(bytes, 1), want) << little << mark;
    }
  // A pair split across reads, and a lone surrogate.
  std::string pair = "\xFF\xFE<\0t\0>\0\x3D\xD8\x00\xDE\x00\xDC<\0/\0t\0>\0"s;
  // D83D DE00 joins to U+1F600 although its four bytes arrive separately; the DC00 after it has no
  // partner and becomes U+FFFD.
  EXPECT_EQ(ReadLog(pair, 1), "<t>'\xF0\x9F\x98\x80\xEF\xBF\xBD'</t>");
  // UTF-16 is declared only where the part is UTF-16.
  EXPECT_NE(ReadError(xml), "");
}

TEST(QmtReadXML, Refusals) {
  // A DOCTYPE is refused outright, so the entity it declares is never expanded. Text after a
  // closed root raises an error here, whereas after a self-closing root the table above has it
  // ignored.
  struct {
    std::string Xml, Error;
  } cases[] = {
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "Syntax error in XML: DOCTYPE is not allowed"},
      {"<a></a>junk", "Syntax error in XML: can not find \"<\""},
      {"no markup at all", "Syntax error in XML: can not find \"<\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.Xml), c.Error) << c.Xml;
}

TEST(QmtReadXML, LimitsRaise) {
  // Depth of any size is read without recursion up to the cap.
  const size_t depth = 200000;
  std::string deep;
  for (size_t i = 0; i < depth; ++i) deep += "<a>";
  for (size_t i = 0; i < depth; ++i) deep += "</a>";
  TQmtReadXML r;
  // The cap is inclusive: 200000 open elements pass with this limit and fail with one less.
  r.SetMaxDepth(depth);
  TZEQMemoryStream s(deep);
  EXPECT_EQ(r.LoadFromStream(s), deep.size());
  TQmtReadXML capped;
  capped.SetMaxDepth(depth - 1);
  // The first load left the stream at its end.
  s.Seek(0);
  EXPECT_THROW(capped.LoadFromStream(s), zeq::Exception);
  // Self-closing tags do not nest.
  std::string flat;
  for (int i = 0; i < 100; ++i) flat += "<b/>";
  TQmtReadXML shallow;
  // The open a element uses up the whole limit, so the load would throw if a b tag counted as a
  // level.
  shallow.SetMaxDepth(1);
  TZEQMemoryStream f("<a>" + flat + "</a>");
  EXPECT_NO_THROW(shallow.LoadFromStream(f));

  // A stream claiming an absurd size sizes nothing.
  TQmtReadXML claimed;
  // The stream claims 2^60 bytes but holds 11. The result is the number actually read, so the
  // claim must not be used to allocate a buffer.
  TPieceStream liar("<a><b/></a>", SIZE_MAX, 0, uint64_t(1) << 60);
  EXPECT_EQ(claimed.LoadFromStream(liar), 11u);

  TQmtReadXML small;
  // The part has 17 bytes, seven over the limit.
  small.SetMaxSize(10);
  TZEQMemoryStream big("<a>0123456789</a>");
  EXPECT_THROW(small.LoadFromStream(big), zeq::Exception);
}

TEST(QmtReadXML, StreamFailures) {
  // A stream that raises part way: the error passes through, events so far stay.
  TRecorder r;
  r.SetChunkSize(4);
  TPieceStream failing("<a><b/><c/><d/></a>", SIZE_MAX, 3);
  EXPECT_THROW(r.LoadFromStream(failing), zeq::Exception);
  // Events go out while reading, so the start of a was already reported; no end event is made up
  // for it after the error.
  EXPECT_EQ(r.Log, "<a>");
  // A stream that ends short of its size inside a tag is truncated.
  TQmtReadXML t;
  // Ten bytes come where 100 were claimed, so this is an error. The same bytes in the table above
  // merely lose the unfinished tag.
  TPieceStream shorter("<a><b x=\"1", SIZE_MAX, 0, 100);
  try {
    t.LoadFromStream(shorter);
    ADD_FAILURE() << "no exception";
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Unexcpected end of file in XML");
  }
}

TEST(QmtReadXML, ReadsFromThePosition) {
  TRecorder r;
  TZEQMemoryStream m("<x><a/>");
  m.Seek(3);
  // The result counts from the starting position, 7 - 3 = 4, while Position stays absolute.
  EXPECT_EQ(r.LoadFromStream(m), 4u);
  EXPECT_EQ(m.Position(), 7u);
  TPieceStream p("<x><a/>", 2);
  p.Seek(3);
  EXPECT_EQ(r.LoadFromStream(p), 4u);
  EXPECT_EQ(r.Log, "<a></a><a></a>");
}

TEST(QmtReadXML, AbortStopsUntilClear) {
  TRecorder r;
  // Aborts at the first event, before b is seen.
  r.AbortAfter = 0;
  TZEQMemoryStream s("<a><b/></a>");
  r.LoadFromStream(s);
  EXPECT_EQ(r.Log, "<a>");
  s.Seek(0);
  // The abort outlives the load: the next one reads nothing and returns 0 until Clear is called.
  EXPECT_EQ(r.LoadFromStream(s), 0u);
  EXPECT_EQ(r.Log, "<a>");
  r.Clear();
  r.AbortAfter = -1;
  s.Seek(0);
  r.LoadFromStream(s);
  // Clear does not empty the recorder's log, hence the leading a from the aborted load.
  EXPECT_EQ(r.Log, "<a><a><b></b></a>");
}

// Accessors of the current tag, checked inside the event.
TEST(QmtReadXML, TagAccessors) {
  // The accessors describe the current tag, so they are collected inside BeginTag and compared
  // after the load.
  struct TProbe : TQmtReadXML {
    std::vector<std::string> Seen;
    void BeginTag() override {
      std::string s = std::string(NamespaceView()) + "|" + std::string(TagView()) + "|" +
                      std::to_string(QNameHashA()) + "|" + std::to_string(NameHashA(u"a:")) + "|" +
                      std::to_string(Row()) + "|" + QNameP() + "|";
      s += std::string(QNameT()) + "|" + (HasNamespace() ? "ns" : "");
      // Once the namespace is cleared, the qualified name and its hash cover p alone, and the hash
      // falls from 289 to 112. FindAttribute returns the value with its reference undecoded.
      if (CmpTag(u"p")) {
        ClearNamespace();
        s += "|" + zeq::ToUtf8(QName()) + "|" + std::to_string(QNameHashA()) + "|" + zeq::ToUtf8(FindAttribute(u"w:x"));
      }
      Seen.push_back(s);
    }
  } r;
  std::string longName(5000, 'n');
  TZEQMemoryStream s("<w:p w:x=\"&amp;\">\n<r/>\n<" + longName + "/></w:p>");
  r.LoadFromStream(s);
  ASSERT_EQ(r.Seen.size(), 3u);
  // HashA adds the character codes: 119 + 58 + 112 = 289 for w:p, and with a: in front of the
  // local name 97 + 58 + 112 = 267. The 0 is the row, counted in line breaks before the tag.
  EXPECT_EQ(r.Seen[0], "w|p|289|" + std::to_string(97 + 58 + 112) + "|0|w:p|p|ns|p|112|&amp;");
  EXPECT_EQ(r.Seen[1], "|r|114|" + std::to_string(97 + 58 + 114) + "|1|r|r|");
  EXPECT_EQ(r.Seen[2].substr(0, 2), "|n");
  // For the 5000-letter name, QNameP gives all of it but QNameT a single n.
  EXPECT_NE(r.Seen[2].find("|2|" + longName + "|n|"), std::string::npos);
}

// The hashes are compile-time functions of the names.
static_assert(zeq::HashA(std::string_view("w:p")) == 289);
static_assert(zeq::HashA(std::string_view("value")) == 541);
static_assert(zeq::HashB(std::string_view("p")) == 112);

// The values are fixed numbers, so a change to any of the four functions shows here. For a
// one-letter name A and B both equal its character code, and for the empty name they are 0 while C
// and D are not.
TEST(QmtReadXML, NameHashes) {
  struct {
    std::string_view Name;
    uint32_t A, B, C, D;
  } cases[] = {
      {"w:p", 289, 752718027u, 445699549u, 2639042885u},
      {"p", 112, 112u, 2935291998u, 2863311514u},
      {"value", 541, 2543345003u, 1652324200u, 2090149029u},
      {"w:rsidR", 693, 1030803935u, 3017918007u, 1117629579u},
      {"document", 863, 3269080813u, 3076684228u, 1707777815u},
      {"", 0, 0u, 1315423911u, 0xAAAAAAAAu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zeq::HashA(c.Name), c.A) << c.Name;
    EXPECT_EQ(zeq::HashB(c.Name), c.B) << c.Name;
    EXPECT_EQ(zeq::HashC(c.Name), c.C) << c.Name;
    EXPECT_EQ(zeq::HashD(c.Name), c.D) << c.Name;
    // Each ASCII byte becomes one UTF-16 unit; both widths must hash alike for a name to match in
    // either form.
    std::u16string wide(c.Name.begin(), c.Name.end());
    EXPECT_EQ(zeq::HashD(std::u16string_view(wide)), c.D) << c.Name;
  }
}

TEST(QmtReadXML, LoadFromFile) {
  std::filesystem::path path = xmltest::WriteTempFile("qmtzeqpxml_test_part.xml", "<a><b/></a>");
  TRecorder r;
  EXPECT_EQ(r.LoadFromFile(path), 11u);
  EXPECT_EQ(r.Log, "<a><b></b></a>");
  // Removing the file cleans up and also sets up the next check, where opening the missing path
  // must throw.
  std::filesystem::remove(path);
  EXPECT_THROW(r.LoadFromFile(path), zeq::Exception);
}

}  // namespace
