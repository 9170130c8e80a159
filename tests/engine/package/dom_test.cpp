/*
 * Checks how XML text becomes a tree of nodes and goes back to bytes: a test loads a literal into
 * a TQmtSimpleDOM, finds nodes from Root() by slash-separated path, and compares their content,
 * attributes and links. Raw TQmtDOMNode pointers belong to the tree they came from, while Clone
 * and Detach hand out a unique_ptr that the test owns. The first two tests share one settings
 * text; the others carry their own. Expected errors are compared as text through Message.
 */
#include <gtest/gtest.h>

#include "base/zeqcore.h"
#include "package_checks.h"
#include "xml/qmtzeqpsimpledom.h"

namespace {

using pkgtest::Message;

// The odd spots feed assertions below: w:name has blanks and line breaks around raw, named and
// numeric characters, and w:attr has a line break inside a value, a number with a letter after it
// and a quoted pair of words.
const char16_t* kSettings =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    u"<w:settings xmlns:w=\"w\">\n"
    u"  <w:zoom w:percent=\"100\"/>\n"
    u"  <w:defaultTabStop w:val=\"720\"/>\n"
    u"  <w:name>  \r\n Caf\u00e9 \u4e2d &amp; &lt;x&gt; &#x4E2D;&#65; \n</w:name>\n"
    u"  <w:attr a=\"one\ttwo\r\nthree\" n=\"12x\" b=\"True\" t=\"t\" e=\"a &quot;b c&quot; d\"/>\n"
    u"  <w:item k=\"1\">first</w:item><w:item k=\"2\">second</w:item>\n"
    u"</w:settings>";

TEST(SimpleDOM, LoadsATreeAndFindsByPath) {
  TQmtSimpleDOM dom;
  dom.LoadFromString(kSettings);
  ASSERT_FALSE(dom.Empty());
  // The root is a made-up node above the document element, so paths start with w:settings.
  TQmtDOMNode* root = dom.Root();
  EXPECT_EQ(root->QName(), u"__ROOT__");
  TQmtDOMNode* tab = root->Find(u"w:settings/w:defaultTabStop");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->Attributes().FindValueInt(u"w:val"), 720);
  EXPECT_EQ(tab->Parent()->QName(), u"w:settings");
  // Trimmed content; references and UTF-8 decoded as in attribute values.
  EXPECT_EQ(root->GetContent(u"w:settings/w:name"), u"Caf\u00e9 \u4e2d & <x> \u4e2dA");
  TQmtDOMNode* attr = root->Find(u"w:settings/w:attr");
  // The tab vanishes from the value and the CR LF comes back as one space.
  EXPECT_EQ(attr->Attributes().FindValue(u"a"), u"onetwo three");
  EXPECT_EQ(root->Find(u"w:settings/w:Attr"), nullptr);  // names match as written
  // With true as the second argument a miss raises. The message holds only the unmatched rest of
  // the path: w:settings was found, so it is left out.
  EXPECT_EQ(Message([&] { root->Find(u"w:settings/w:missing/w:x", true); }),
            "XML error: Can not find expected node \"w:missing/w:x\"");
  TQmtDOMNodeList items = root->FindAll(u"w:settings/w:item");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->AsString(), u"second");
  EXPECT_EQ(items[0]->NextSibling(), items[1]);
  EXPECT_EQ(items[1]->PrevSibling(), items[0]);
  EXPECT_EQ(root->Find(u"w:settings")->FindChildWithAttrValue(u"k", u"2"), items[1]);

  TQmtSimpleDOM keep;
  keep.SetPreserveSpaces(true);
  keep.LoadFromString(u"<a><b>  x \n</b></a>");
  EXPECT_EQ(keep.Root()->GetContent(u"a/b"), u"  x \n");
  // A self-closing node holds no text, the blanks after it included.
  keep.LoadFromString(u"<a><c/>\n  y</a>");
  EXPECT_EQ(keep.Root()->GetContent(u"a/c"), u"");
}

TEST(SimpleDOM, AttributeGetters) {
  TQmtSimpleDOM dom;
  dom.LoadFromString(kSettings);
  const TQmtDOMAttributes& a = dom.Root()->Find(u"w:settings/w:attr")->Attributes();
  // The value 12x is not read as 12: without a default the result is 0, with one it is the
  // default.
  EXPECT_EQ(a.FindValueInt(u"n"), 0);
  EXPECT_EQ(a.FindValueIntDef(u"n", 7), 7);  // unparsable: the default
  EXPECT_EQ(a.FindValueIntDef(u"absent", 9), 9);
  EXPECT_EQ(a.FindValueInt(u"n", 5), 5);
  // plain is the result without a default, def the result with a default of true. "True" is
  // accepted in that case, while a lone t or other text is no boolean and gives the default, as an
  // absent name does.
  struct BoolCase {
    const char16_t* name;
    bool plain, def;
  } bools[] = {{u"b", true, true}, {u"t", false, true}, {u"a", false, true}, {u"absent", false, true}};
  for (const BoolCase& c : bools) {
    EXPECT_EQ(a.FindValueBool(c.name), c.plain) << zeq::ToUtf8(c.name);
    EXPECT_EQ(a.FindValueBoolDef(c.name, true), c.def) << zeq::ToUtf8(c.name);
  }
  // Unescaped, the value is a "b c" d. The quoted run counts as one item, so b c and d match but b
  // alone does not.
  EXPECT_TRUE(a.EqualValue(u"e", u"", u"b c"));
  EXPECT_TRUE(a.EqualValue(u"e", u"x", u"") == false);
  EXPECT_TRUE(a.EqualValue(u"e", u"", u"d"));
  EXPECT_FALSE(a.EqualValue(u"e", u"", u"b"));

  TQmtDOMAttributes parsed;
  // Unquoted and single-quoted values are taken; z, with nothing after its equals sign, and bare,
  // without one, are dropped. AsText writes double quotes and a blank after each pair.
  parsed.Assign(u"  x=1 y='two' z= w=\"3\" bare ");
  EXPECT_EQ(parsed.AsText(), u"x=\"1\" y=\"two\" w=\"3\" ");
}

TEST(SimpleDOM, EditingKeepsParentsTrue) {
  TQmtSimpleDOM dom;
  dom.LoadFromString(u"<r><a x=\"1\"><b>t</b><c/></a></r>");
  TQmtDOMNode* r = dom.Root()->Find(u"r");
  TQmtDOMNode* a = r->Find(u"a");

  std::unique_ptr<TQmtDOMNode> copy = a->Clone();
  EXPECT_EQ(copy->Parent(), nullptr);
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->GetItems(0)->Parent(), copy.get());
  EXPECT_EQ(copy->GetItems(0)->Content(), u"t");
  EXPECT_EQ(copy->Attributes().FindValue(u"x"), u"1");

  // Detach passes b to the caller and leaves only c in a. Insert then gives it to r, after a, and
  // sets its parent again.
  std::unique_ptr<TQmtDOMNode> b = a->Detach(0);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(b->FindIndex(), -1);
  EXPECT_EQ(a->Count(), 1);
  r->Insert(std::move(b));
  EXPECT_EQ(r->GetItems(1)->Parent(), r);

  // CheckChild returns the existing d or makes one, while AddChild adds another, hence two
  // deleted. Of zz and b only b exists, so it goes and a remains.
  TQmtDOMNode* made = r->CheckChild(u"d");
  EXPECT_EQ(r->CheckChild(u"d"), made);
  EXPECT_EQ(made->Parent(), r);
  r->AddChild(u"d");
  EXPECT_EQ(r->DeleteChildAll(u"d"), 2);
  EXPECT_TRUE(r->DeleteChildFirst(std::vector<std::u16string>{u"zz", u"b"}));
  EXPECT_EQ(r->Count(), 1);
}

TEST(SimpleDOM, SavesAsUtf8AndReadsBack) {
  TQmtSimpleDOM dom;
  dom.LoadFromString(u"<r a=\"\u4e2d &amp; &quot;\"><t>Caf\u00e9 &lt;&amp;&gt;</t><e/></r>");
  std::u16string saved = dom.SaveToString();
  TQmtSimpleDOM again;
  again.LoadFromString(saved);
  EXPECT_EQ(again.Root()->Find(u"r")->Attributes().FindValue(u"a"), u"\u4e2d & \"");
  EXPECT_EQ(again.Root()->GetContent(u"r/t"), u"Caf\u00e9 <&>");
  EXPECT_NE(again.Root()->Find(u"r/e"), nullptr);
}

// The saved bytes: the document element only, attributes in order, a node
// with children without its own content (the text before its first child),
// a childless one with it.
TEST(SimpleDOM, SavedBytes) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  struct Case {
    std::u16string in;
    std::string saved;
  } cases[] = {
      {u"<r b=\"2\" a=\"1\"/>", "<r b=\"2\" a=\"1\"/>"},
      {u"<r>text<c/></r>", "<r><c/></r>"},
      {u"<r><e/>tail<f x=\"1\"/>\n</r>", "<r><e/><f x=\"1\"/></r>"},
      {u"<w:r xmlns:w=\"u\"><w:t>a &lt; b</w:t><w:e x=\"&quot;\"/></w:r>",
       "<w:r xmlns:w=\"u\"><w:t>a &lt; b</w:t><w:e x=\"&quot;\"/></w:r>"},
      {u"<a><b>x<c>y</c></b></a><stray/>", "<a><b><c>y</c></b></a>"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    TQmtSimpleDOM dom;
    // The empty case is never loaded: a fresh tree saves as the declaration alone.
    if (!c.in.empty()) dom.LoadFromString(c.in);
    TZEQMemoryStream s;
    dom.SaveToStream(s);
    EXPECT_EQ(s.Bytes(), decl + c.saved) << zeq::ToUtf8(c.in);
    // A second save of a saved tree gives the same bytes.
    TQmtSimpleDOM again;
    if (!c.saved.empty()) again.LoadFromString(zeq::FromUtf8(c.saved));
    EXPECT_EQ(zeq::ToUtf8(again.SaveToString()), decl + c.saved) << zeq::ToUtf8(c.in);
  }
  TQmtSimpleDOM dom;
  EXPECT_EQ(Message([&] { dom.SaveToFile("/nonexistent-folder/x.xml"); }),
            "Can not write file /nonexistent-folder/x.xml");
}

TEST(SimpleDOM, LoadFromBufferTakesThePrintableRun) {
  const char bytes[] = "<a>\r\n<b x=\"1\"/></a>\x01<c/>";
  TQmtSimpleDOM dom;
  // The 0x01 byte ends the run: 3 bytes of start tag, 2 of line break, 10 of b and 4 of end tag
  // make 19, so c is not parsed.
  EXPECT_EQ(dom.LoadFromBuffer(bytes, sizeof bytes - 1), 19u);
  EXPECT_NE(dom.Root()->Find(u"a/b"), nullptr);
  EXPECT_EQ(dom.Root()->Count(), 1);
  // Three bytes hold just the start tag; a node still open at the end of the input stays in the
  // tree.
  EXPECT_EQ(dom.LoadFromBuffer(bytes, 3), 3u);
  EXPECT_EQ(dom.Root()->GetItems(0)->QName(), u"a");
}

TEST(SimpleDOM, DeepTreesAreFreedAndClonedWithoutRecursion) {
  // At 200000 levels, a clone or destructor that called itself for each child would risk running
  // out of stack.
  auto root = std::make_unique<TQmtDOMNode>(nullptr);
  TQmtDOMNode* at = root.get();
  for (int i = 0; i < 200000; ++i) at = at->AddChild(u"n");
  std::unique_ptr<TQmtDOMNode> copy = root->Clone();
  EXPECT_EQ(copy->Count(), 1);
  copy.reset();
  root.reset();

  TQmtSimpleDOM dom;
  dom.LoadFromString(u"<a></a></a></a><b/>");  // stray end tags never pop the root
  EXPECT_EQ(dom.Root()->Count(), 2);
}

}  // namespace
