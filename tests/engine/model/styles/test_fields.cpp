// Fields, hyperlink targets and markup registries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zeqfields.h"

namespace {

// Builds fields from instruction text and files hyperlinks, bookmarks, comments, permissions and
// complex fields in their registries, then checks what each reports back. Apart from hyperlinks,
// the tests keep the registered objects in unique_ptr while the registry only points at them, so
// much of the checking is about lifetime. An object that dies first must drop out of its registry,
// and a registry that dies first must leave its objects usable. FakeSelection supplies the text
// and paragraph answers that complex fields and bookmarks ask for, so no document is needed.
TEST(Fields, InstructionTable) {
  struct Case {
    std::u16string_view Instr;
    TZEQSimpleFieldType Type;
    std::u16string_view Stored;  // InstrText
    std::u16string_view Name;
  };
  // Outer blanks and tabs go from the stored text while inner runs stay: "MERGEFIELD  City " keeps
  // its two inner spaces yet yields the name City. Keywords match in lower case too, and TOC and
  // HYPERLINK fall back to asftUnknown instead of failing.
  const Case cases[] = {
      {u"  date \\@ \"d MMMM yyyy\"", asftDate, u"date \\@ \"d MMMM yyyy\"", u""},
      {u" TOC \\o \"1-3\" \\h \\z \\u ", asftUnknown, u"TOC \\o \"1-3\" \\h \\z \\u", u""},
      {u"HYPERLINK \"http://a.b/c\" \\t \"_blank\"", asftUnknown, u"HYPERLINK \"http://a.b/c\" \\t \"_blank\"", u""},
      {u" MERGEFIELD \"First Name\" \\* MERGEFORMAT ", asftMergeField, u"MERGEFIELD \"First Name\" \\* MERGEFORMAT",
       u"First Name"},
      {u"MERGEFIELD  City ", asftMergeField, u"MERGEFIELD  City", u"City"},
      {u"MERGEFIELD", asftMergeField, u"MERGEFIELD", u""},
      {u"page \\* Arabic", asftPage, u"page \\* Arabic", u""},
      {u"\tNUMPAGES", asftNumpages, u"NUMPAGES", u""},
      {u"REF _Ref123 \\h", asftRef, u"REF _Ref123 \\h", u""},
      {u"", asftUnknown, u"", u""},
      {u"   ", asftUnknown, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Instr));
    std::unique_ptr<TZEQSimpleField> f = CreateFieldFromInstr(c.Instr);
    // Even an empty or blank instruction gives an object, which the checks below dereference.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Type_(), c.Type);
    EXPECT_EQ(f->InstrText(), c.Stored);
    EXPECT_EQ(f->Name, c.Name);
    EXPECT_EQ(dynamic_cast<TZEQFormulaField*>(f.get()), nullptr);
  }
  // The date picture reaches the parameters without its quotes.
  auto date = CreateFieldFromInstr(u"  date \\@ \"d MMMM yyyy\"");
  std::u16string picture;
  // Switches are looked up by their character alone, so \@ is found under @.
  ASSERT_TRUE(date->Params().Find(u"@", picture));
  EXPECT_EQ(picture, u"d mmmm yyyy");  // Find gives values lower-cased
  EXPECT_EQ(date->AsText().size(), 10u);  // yyyy-mm-dd
  // Unknown fields show their instruction.
  EXPECT_EQ(CreateFieldFromInstr(u" TOC \\o ")->AsText(), u"TOC \\o");
  // A reference has no resolved text here and shows its keyword in double angle brackets, while
  // PAGE gives an empty string.
  EXPECT_EQ(CreateFieldFromInstr(u"REF x")->AsText(), u"<<REF>>");
  EXPECT_EQ(CreateFieldFromInstr(u"PAGE")->AsText(), u"");
}

TEST(Fields, FormulaWithAndWithoutBlankBeforeTheFormat) {
  struct Case {
    std::u16string_view Instr, Formula, Mask;
  };
  // The formula keeps its leading = and loses the blanks around it; the mask is what follows \#,
  // without quotes. So " =SUM(ABOVE)\# 0.0 " splits into "=SUM(ABOVE)" and "0.0", and a bare \# at
  // the end gives an empty mask.
  const Case cases[] = {
      {u"=SUM(ABOVE) \\# \"#,##0.00\"", u"=SUM(ABOVE)", u"#,##0.00"},
      {u"=SUM(ABOVE) \\#\"#,##0.00\"", u"=SUM(ABOVE)", u"#,##0.00"},
      {u" =SUM(ABOVE)\\# 0.0 ", u"=SUM(ABOVE)", u"0.0"},
      {u"=A1*2", u"=A1*2", u""},
      {u"=B2 \\#", u"=B2", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zeq::ToUtf8(c.Instr));
    auto f = CreateFieldFromInstr(c.Instr);
    auto* formula = dynamic_cast<TZEQFormulaField*>(f.get());
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->Type_(), asftFormula);
    EXPECT_EQ(formula->Formula(), c.Formula);
    EXPECT_EQ(formula->Mask, c.Mask);
  }
  TZEQFormulaField f(u"=1+1");
  const uint8_t tokens[] = {1, 2, 3};
  f.SetPtgs(tokens, 3);
  EXPECT_TRUE(f.IsCompiled());
  EXPECT_EQ(f.PtgsSz(), 3);
  // Tokens belong to one formula text. Were they kept here, the field would count as compiled with
  // the tokens of =1+1 while its text says =2.
  f.SetFormula(u"=2");
  EXPECT_FALSE(f.IsCompiled());
}

TEST(Fields, SimpleFieldAssignKeepsParametersAsTheyAre) {
  TZEQSimpleField a(u"PAGE \\* roman", asftPage);
  a.Locked = true;
  TZEQSimpleField b(u"DATE", asftDate);
  b.Assign(a);
  EXPECT_EQ(b.Type_(), asftPage);
  EXPECT_EQ(b.InstrText(), u"PAGE \\* roman");
  EXPECT_TRUE(b.Locked);
  // Assign copies the text with its \* switch but does not parse it, so the parameters of b stay
  // as they were, here none. SetInstrText below is what fills them.
  EXPECT_EQ(b.Params().Count(), 0);
  b.SetInstrText(u"PAGE \\* arabic");
  std::u16string v;
  EXPECT_TRUE(b.Params().Find(u"*", v));
  EXPECT_EQ(v, u"arabic");
  b.SetInstrText(u"PAGE");  // parsing anew forgets the old switches
  EXPECT_EQ(b.Params().Count(), 0);
}

TEST(Hyperlinks, LinesAnchorsAndLookups) {
  TZEQHyperlinks links;
  // Each line splits at its first semicolon into id and address, so the later semicolon in "a;b"
  // stays in the address. A line without one is all address and gets an empty id.
  links.Add(std::vector<std::u16string>{u"rId5;http://example.com/a;b", u"http://plain.example", u";empty-id"});
  ASSERT_EQ(links.Count(), 3);
  EXPECT_EQ(links.GetItems(0)->Id(), u"rId5");
  EXPECT_EQ(links.GetItems(0)->Address(), u"http://example.com/a;b");
  EXPECT_EQ(links.GetItems(1)->Id(), u"");
  EXPECT_EQ(links.GetItems(1)->Address(), u"http://plain.example");
  EXPECT_EQ(links.GetItems(0)->Type_(), ahtURL);
  EXPECT_EQ(links.FindById(u"rId5"), links.GetItems(0));
  EXPECT_EQ(links.FindById(u"RID5"), nullptr);
  EXPECT_EQ(links.FindByAddress(u"http://plain.example"), links.GetItems(1));

  TZEQHyperlink* anchor = links.AddUniqueBookmark(u"_Toc1");
  // Asking again for the same anchor returns the existing target, which is why the count rises
  // only from 3 to 4.
  EXPECT_EQ(links.AddUniqueBookmark(u"_Toc1"), anchor);
  EXPECT_EQ(anchor->Type_(), ahtBookmark);
  EXPECT_EQ(links.Count(), 4);
  EXPECT_EQ(links.Last(), anchor);

  // Lookups follow a target whose address or id changes.
  links.GetItems(1)->SetId(u"rId9");
  anchor->SetAddress(u"_Toc2");
  EXPECT_EQ(links.FindById(u"rId9"), links.GetItems(1));
  EXPECT_EQ(links.FindByAddress(u"_Toc1"), nullptr);
  // The search uses the current address. An index still holding _Toc1 would miss the anchor and
  // create a second target for _Toc2.
  EXPECT_EQ(links.AddUniqueBookmark(u"_Toc2"), anchor);
  EXPECT_THROW(links.GetItems(4), zeq::Exception);

  anchor->Use();
  anchor->Release();
  // One Release more than Use: the count stops at zero instead of reaching -1.
  anchor->Release();
  EXPECT_EQ(anchor->RefCount(), 0);
  links.Clear();
  EXPECT_EQ(links.FindById(u"rId5"), nullptr);
}

// A selection that keeps its text in a string. The constructor argument answers SamePara, one of
// the conditions CanBeSimpleField depends on; IsRange is fixed to true, which a bookmark built on
// it passes on.
class FakeSelection : public TZEQFieldSelection {
 public:
  explicit FakeSelection(bool ASamePara) : FSame(ASamePara) {}
  std::u16string PlainText() const override { return FText; }
  void SetPlainText(std::u16string_view AValue) override { FText = std::u16string(AValue); }
  bool IsRange() const override { return true; }
  bool SamePara() const override { return FSame; }

 private:
  bool FSame;
  std::u16string FText = u"result";
};

// The field's selection under both names.
TEST(ComplexFields, Selction) {
  auto sel = std::make_unique<FakeSelection>(true);
  // Taken before the move, since sel is null afterwards while the field keeps the same object.
  FakeSelection* held = sel.get();
  TZEQComplexField f(std::move(sel));
  EXPECT_EQ(f.Selction(), held);
  EXPECT_EQ(f.Selction(), f.Selection());
  TZEQComplexField bare;
  EXPECT_EQ(bare.Selction(), nullptr);
}

// SetType_ decides which form data the field carries. The check box and text kinds also write
// their own instruction, a plain field drops the data, and asking for data of another kind throws.
TEST(ComplexFields, TypesFormDataAndInstructions) {
  TZEQComplexField f(std::make_unique<FakeSelection>(true));
  EXPECT_TRUE(f.Enabled);
  f.SetType_(acftFormCheckBox);
  EXPECT_EQ(f.InstrText(), u" FORMCHECKBOX ");
  f.AsCheckBox().Checked = true;
  // A check box has a state but no text, so AsText throws rather than returning an empty string.
  EXPECT_THROW(f.AsText(), zeq::Exception);
  EXPECT_FALSE(f.CanBeSimpleField());
  f.SetType_(acftField);
  EXPECT_FALSE(f.HasData());
  // Caught by hand because the message is checked too; FAIL covers the case where nothing is
  // thrown.
  try {
    f.AsCheckBox();
    FAIL();
  } catch (const zeq::Exception& e) {
    EXPECT_STREQ(e.what(), "Field is not check box");
  }
  f.SetType_(acftFormList);
  EXPECT_EQ(f.AsComboBox().Default_, -1);
  EXPECT_EQ(f.AsComboBox().Text(), u"");
  f.AsComboBox().Values = {u"a", u"b"};
  f.AsComboBox().Result = 1;
  EXPECT_EQ(f.AsComboBox().Text(), u"b");
  // With two values the valid results are 0 and 1, so 2 is one past the end and reads as empty
  // text instead of indexing beyond the list.
  f.AsComboBox().Result = 2;
  EXPECT_EQ(f.AsComboBox().Text(), u"");
  f.SetType_(acftFormText);
  EXPECT_EQ(f.InstrText(), u" FORMTEXT ");
  EXPECT_THROW(f.AsComboBox(), zeq::Exception);

  // A merge or hyperlink instruction sets kind and name, dropping form data.
  f.SetInstrText(u" MERGEFIELD \"Last Name\" \\* Upper");
  EXPECT_EQ(f.Type_(), acftMergeField);
  EXPECT_EQ(f.Name, u"Last Name");
  EXPECT_FALSE(f.HasData());
  // Unlike TZEQSimpleField, the complex field stores its instruction untrimmed, leading blank
  // included.
  EXPECT_EQ(f.InstrText(), u" MERGEFIELD \"Last Name\" \\* Upper");
  f.SetInstrText(u"HYPERLINK \"http://x.y\" \\o \"tip\"");
  EXPECT_EQ(f.Type_(), acftHyperlink);
  // A hyperlink's name is everything after the keyword, quotes and switches included, whereas a
  // merge field's name above lost both.
  EXPECT_EQ(f.Name, u"\"http://x.y\" \\o \"tip\"");
  f.SetInstrText(u"PAGE");
  EXPECT_EQ(f.Type_(), acftHyperlink);  // other words leave the kind
  EXPECT_EQ(f.PlainText(), u"result");
}

TEST(ComplexFields, CanBeSimpleField) {
  // Each case starts from a selection within one paragraph and the instruction PAGE, then spoils
  // one condition: the paragraph, the leading blank, the empty instruction or the help text.
  auto make = [](bool ASamePara, std::u16string_view AInstr) {
    auto f = std::make_unique<TZEQComplexField>(std::make_unique<FakeSelection>(ASamePara));
    f->SetInstrText(AInstr);
    return f;
  };
  EXPECT_TRUE(make(true, u"PAGE")->CanBeSimpleField());
  EXPECT_FALSE(make(false, u"PAGE")->CanBeSimpleField());
  EXPECT_FALSE(make(true, u" PAGE")->CanBeSimpleField());
  EXPECT_FALSE(make(true, u"")->CanBeSimpleField());
  auto f = make(true, u"PAGE");
  f->HelpText = u"help";
  EXPECT_FALSE(f->CanBeSimpleField());
  TZEQComplexField bare;
  bare.SetInstrText(u"PAGE");
  EXPECT_FALSE(bare.CanBeSimpleField());  // no selection
  EXPECT_EQ(bare.PlainText(), u"");
  // SetSelection hands the previous selection back to the caller, null here because the field had
  // none.
  auto old = bare.SetSelection(std::make_unique<FakeSelection>(true));
  EXPECT_EQ(old, nullptr);
  EXPECT_TRUE(bare.CanBeSimpleField());
}

TEST(ComplexFields, IndexByNameForgetsDestroyedFields) {
  TZEQComplexFields index;
  auto a = std::make_unique<TZEQComplexField>();
  a->Name = u"Check1";
  auto b = std::make_unique<TZEQComplexField>();
  b->Name = u"CHECK1";
  index.Add(a.get());
  index.Add(b.get());
  // Names match without regard to case, and of two equal names the one added first is found.
  EXPECT_EQ(index.GetFields(u"check1"), a.get());
  a.reset();
  EXPECT_EQ(index.Count(), 1);
  EXPECT_EQ(index.GetFields(u"check1"), b.get());
  {
    TZEQComplexFields other;
    // A field sits in one index at a time, so adding it here takes it out of the first.
    other.Add(b.get());  // moves over
    EXPECT_EQ(index.Count(), 0);
  }
  b.reset();  // its index is gone: nothing to leave
}

TEST(Bookmarks, FindIgnoresCaseAndEachLeavesExactlyOnce) {
  TZEQBookmarks marks;
  std::unique_ptr<TZEQBookmark> first = marks.Add(u"Intro");
  std::unique_ptr<TZEQBookmark> dup = marks.Add(u"INTRO");  // duplicates are the caller's to report
  std::unique_ptr<TZEQBookmark> other = marks.Add(u"_Toc7", std::make_unique<FakeSelection>(true));
  EXPECT_EQ(first->Owner(), &marks);
  EXPECT_EQ(first->FirstCol, -1);
  EXPECT_EQ(marks.Find(u"intro"), first.get());
  EXPECT_EQ(marks.GetBookmarks(u"_TOC7"), other.get());
  EXPECT_EQ(other->PlainText(), u"result");
  EXPECT_TRUE(other->IsRange());
  ASSERT_EQ(marks.Count(), 3);

  // Reindex writes each bookmark's position into TempId; _Toc7 was added third and gets 2.
  marks.Reindex();
  EXPECT_EQ(other->TempId, 2);
  const auto list = marks.CopyToList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].first, u"INTRO");
  EXPECT_EQ(list[1].second, dup.get());

  // Freeing the first of two equal names leaves the other findable.
  first.reset();
  EXPECT_EQ(marks.Find(u"Intro"), dup.get());
  EXPECT_EQ(marks.Count(), 2);
  // Delete takes the entry out; the mark that owns the bookmark frees it.
  EXPECT_TRUE(marks.Delete(u"intro"));
  // The other bookmark of this name was destroyed above, so after one Delete none is left to
  // match.
  EXPECT_FALSE(marks.Delete(u"intro"));
  EXPECT_EQ(dup->Owner(), nullptr);
  dup.reset();
  EXPECT_EQ(marks.Count(), 1);
  EXPECT_EQ(marks.GetItems(0), other.get());
  // An index past the end gives null here, while permissions and hyperlinks throw.
  EXPECT_EQ(marks.GetItems(1), nullptr);

  // A renamed bookmark still leaves by identity.
  other->Name = u"renamed";
  // The entry was filed under _Toc7. Removing it by the current name would miss it and leave a
  // dangling pointer behind.
  other.reset();
  EXPECT_EQ(marks.Count(), 0);
}

TEST(Bookmarks, RegistryGoneFirstFreesNothing) {
  // Declared outside the block so that the registries die first and the objects outlive them.
  std::unique_ptr<TZEQBookmark> kept;
  std::unique_ptr<TZEQPermission> perm;
  auto comment = std::make_unique<TZEQComment>();
  {
    TZEQBookmarks marks;
    TZEQPermissions perms;
    TZEQComments comments;
    kept = marks.Add(u"a");
    perm = perms.Add(u"p1");
    comments.Add(comment.get());
    // Adding the same comment twice keeps a single entry; a second one would survive the comment's
    // removal.
    comments.Add(comment.get());
    EXPECT_EQ(comments.Count(), 1);
  }
  EXPECT_EQ(kept->Owner(), nullptr);
  EXPECT_EQ(perm->Owner(), nullptr);
  EXPECT_EQ(kept->Name, u"a");
}

TEST(Markup, CommentsAndPermissionsLeaveTheirRegistries) {
  TZEQComments comments;
  auto c1 = std::make_unique<TZEQComment>();
  auto c2 = std::make_unique<TZEQComment>();
  c1->Author = u"Li";
  c1->Text = {u"line 1", u"line 2"};
  EXPECT_GT(c1->DateTime, 40000.0);  // now, not 1899
  comments.Add(c1.get());
  comments.Add(c2.get());
  c1.reset();
  ASSERT_EQ(comments.Count(), 1);
  EXPECT_EQ(comments.GetItems(0), c2.get());
  // Clear must also detach the comment, because its destructor runs next and would otherwise look
  // for an entry that is gone.
  comments.Clear();
  c2.reset();

  TZEQPermissions perms;
  auto p1 = perms.Add(u"1");
  auto p2 = perms.Add(u"2");
  p2->EditGroup = apegEveryone;
  EXPECT_EQ(p1->FirstCol, -1);
  p1.reset();
  ASSERT_EQ(perms.Count(), 1);
  EXPECT_EQ(perms.GetItems(0)->Id, u"2");
  EXPECT_THROW(perms.GetItems(1), zeq::Exception);
}

// Objects leave their registry in any order, first created first: the
// ones left keep their order and positions, however the leaving goes.
TEST(Markup, RegistriesKeepTheirOrderAsObjectsLeaveInAnyOrder) {
  TZEQPermissions perms;
  std::vector<std::unique_ptr<TZEQPermission>> owned;
  // Ids repeat every ten objects, so the test compares pointers, not ids, to tell which ones are
  // left.
  for (int i = 0; i < 100; ++i) owned.push_back(perms.Add(std::u16string(1, char16_t(u'0' + i % 10)) + u"#"));
  auto ids = [&] {
    std::vector<TZEQPermission*> items;
    for (int i = 0; i < perms.Count(); ++i) items.push_back(perms.GetItems(i));
    return items;
  };
  std::vector<TZEQPermission*> expected;
  for (int i = 0; i < 100; ++i) expected.push_back(owned[size_t(i)].get());
  // The first ones in creation order, then the last, then every third.
  for (int i : {0, 1, 2, 99, 98, 50, 3}) {
    std::erase(expected, owned[size_t(i)].get());
    owned[size_t(i)].reset();
    EXPECT_EQ(perms.Count(), int(expected.size()));
  }
  EXPECT_EQ(ids(), expected);
  // Indexes 0 to 3, 98 and 99 are already gone, and 50 is not on the path 4, 7, 10 up to 97, so
  // none is freed twice. These 32 removals leave 100 - 7 - 32 = 61 objects.
  for (size_t i = 4; i < 98; i += 3) {
    std::erase(expected, owned[i].get());
    owned[i].reset();
  }
  EXPECT_EQ(ids(), expected);
  EXPECT_THROW(perms.GetItems(perms.Count()), zeq::Exception);
  // A comment that moves leaves its first registry's order intact.
  TZEQComments a, b;
  auto c1 = std::make_unique<TZEQComment>(), c2 = std::make_unique<TZEQComment>(), c3 = std::make_unique<TZEQComment>();
  a.Add(c1.get());
  a.Add(c2.get());
  a.Add(c3.get());
  // Moving the middle comment closes the gap, so c3 slides from position 2 to 1. When it returns
  // below it goes to the end, not to its old place.
  b.Add(c2.get());
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.GetItems(0), c1.get());
  EXPECT_EQ(a.GetItems(1), c3.get());
  a.Add(c2.get());
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(a.GetItems(2), c2.get());
  c1.reset();
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  c2.reset();  // left by Clear: nothing to take out
  c3.reset();
}

}  // namespace
