// Style sheet: ids and names, lookup without regard to case, defaults,
// typed getters, refused cycles and copying between sheets.
#include <gtest/gtest.h>

#include <string>

#include "base/zeqerrors.h"
#include "model/zeqstyles.h"

namespace {

// Each row is checked for equality and for length, and the two false rows show that spaces and
// accents still count: "Heading1" is not "Heading 1", and "a" is not "à".
TEST(FoldCase, OneRuleForEveryCaseInsensitiveName) {
  struct Case {
    std::u16string_view A, B;
    bool Same;
  };
  const Case cases[] = {
      {u"Normal", u"nORMAL", true},
      {u"\u00DCberschrift", u"\u00FCBERSCHRIFT", true},  // Ü / ü
      {u"\u03A3\u039F\u03A3", u"\u03C3\u03BF\u03C2", true},  // ΣΟΣ / σος (final sigma)
      {u"Stra\u017Fe", u"STRASE", true},                  // long s
      {u"\u041F\u0440\u0438\u043C\u0435\u0440", u"\u043F\u0420\u0418\u041C\u0415\u0420", true},
      {u"\u6807\u9898 1", u"\u6807\u9898 1", true},
      {u"Heading1", u"Heading 1", false},
      {u"a", u"\u00E0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zeq::SameTextFolded(c.A, c.B), c.Same) << zeq::ToUtf8(c.A);
    // Folding has to map one code unit to one code unit, so a fold that turned one letter into two
    // would fail here even if the comparison still held.
    EXPECT_EQ(zeq::FoldCase(c.A).size(), c.A.size());
  }
  // An unpaired surrogate is kept, not dropped.
  EXPECT_EQ(zeq::FoldCase(std::u16string(1, char16_t(0xD800)) + u"A"), std::u16string(1, char16_t(0xD800)) + u"a");
}

TEST(Styles, AddByNameExtendsTheIdWithOnes) {
  TZEQStyles s;
  EXPECT_EQ(s.AddPara(u"Normal")->Id(), u"Normal");
  EXPECT_EQ(s.AddPara(u"Normal")->Id(), u"Normal1");
  // The "1" is appended to the last id tried, with no counting up: "Normal" and "Normal1" are
  // taken, so the third id is "Normal11", not "Normal2". The name stays as given.
  TZEQParaStyle* third = s.AddPara(u"Normal");
  EXPECT_EQ(third->Id(), u"Normal11");
  EXPECT_EQ(third->Name, u"Normal");
  // The id test ignores case, so a character style "normal" moves on too.
  EXPECT_EQ(s.AddChar(u"normal")->Id(), u"normal111");
  EXPECT_EQ(s.Count(), 4);

  // A file repeating one name thousands of times gets distinct, short ids.
  TZEQStyles many;
  // Plain appending would give the last style an id with 2999 ones. The limit of 24 code units
  // therefore requires a shorter scheme once a name repeats often.
  for (int i = 0; i < 3000; ++i) {
    TZEQStyle* st = many.AddPara(u"X");
    ASSERT_LE(st->Id().size(), 24u);
    // Find returns the first style with an id, so getting this very style back proves that no
    // earlier one has the same id, in any case.
    ASSERT_EQ(many.Find(st->Id()), st);
  }
}

TEST(Styles, FindIgnoresCaseAndKeepsOrderAndFirstOfDuplicates) {
  TZEQStyles s;
  TZEQStyle* normal = s.AddPara(u"Normal", u"Normal");
  // An id passed explicitly is kept even when it repeats one in another case. Only the calls that
  // give a name alone extend it. The duplicate stays reachable by index, while Find keeps giving
  // the earlier style.
  TZEQStyle* dup = s.AddChar(u"NORMAL", u"Other");
  TZEQStyle* heading = s.AddPara(u"Heading1", u"heading 1");
  EXPECT_EQ(s.Find(u"normal"), normal);
  EXPECT_EQ(s.Find(u"HEADING1"), heading);
  EXPECT_EQ(s.Find(u"Heading 1"), nullptr);
  // Lookup by name also ignores case, but it needs the kind to match as well, so the same name
  // asked for as a character style finds nothing.
  EXPECT_EQ(s.FindByName(u"Heading 1", astPara), heading);
  EXPECT_EQ(s.FindByName(u"Heading 1", astCharRun), nullptr);
  ASSERT_EQ(s.Count(), 3);
  EXPECT_EQ(s.GetStyle(0), normal);
  EXPECT_EQ(s.GetStyle(1), dup);
  EXPECT_EQ(s.GetStyle(2), heading);
  // An index past the end raises, unlike a failed lookup by id or name, which returns null.
  EXPECT_THROW(s.GetStyle(3), zeq::Exception);
  const auto all = s.GetAllStyles();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].first, u"NORMAL");
}

TEST(Styles, DefaultsPerKind) {
  TZEQStyles s;
  EXPECT_EQ(s.DefaultPara(), nullptr);
  // The table style comes first on purpose: the fallback for paragraphs has to skip it and take
  // P1, not simply the first style in the sheet.
  TZEQStyle* table = s.AddTable(u"T1", u"Table");
  TZEQStyle* p1 = s.AddPara(u"P1", u"One");
  TZEQStyle* p2 = s.AddPara(u"P2", u"Two");
  EXPECT_EQ(s.DefaultPara(), p1);  // none marked: the first of its kind
  EXPECT_EQ(s.DefaultChar(), nullptr);
  s.SetDefault(p2);
  EXPECT_EQ(s.DefaultPara(), p2);
  s.SetDefault(table);  // another kind leaves the paragraph default alone
  EXPECT_TRUE(p2->Default());
  EXPECT_EQ(s.DefaultTable(), table);
  // Marking P1 must also clear the mark on P2, so that a kind has one marked default at a time.
  s.SetDefault(p1);
  EXPECT_FALSE(p2->Default());
  EXPECT_EQ(s.DefaultPara(), p1);
}

TEST(Styles, TypedGettersNeverRaise) {
  TZEQStyles s;
  TZEQStyle* chr = s.AddChar(u"Heading1Char", u"Heading 1 Char");
  TZEQStyle* para = s.AddPara(u"Heading1", u"heading 1");
  // The id of another kind gives that style; the typed view checks.
  EXPECT_EQ(s.GetParas(u"Heading1Char"), chr);
  EXPECT_EQ(s.GetParas(u"Heading1Char")->AsPara(), nullptr);
  EXPECT_EQ(s.GetCharRuns(u"heading1"), para);
  EXPECT_EQ(s.GetTables(u"Heading1")->AsTable(), nullptr);
  EXPECT_EQ(s.GetNumbering(u"missing"), nullptr);
  // FindOfType and FindTableStyle do check the kind and return null on a mismatch, whereas the Get
  // calls above return whatever style has the id. Callers of those must go through AsPara or
  // AsTable before using the result.
  EXPECT_EQ(s.FindOfType(u"Heading1", astCharRun), nullptr);
  EXPECT_EQ(s.FindTableStyle(u"Heading1"), nullptr);
  EXPECT_EQ(s.FindOfType(u"heading1char", astCharRun), chr);
  // An ordinary document links a paragraph style to a character style.
  EXPECT_TRUE(para->AsPara()->SetLink(chr));
  EXPECT_EQ(para->AsPara()->Link(), chr);
}

TEST(Styles, CyclesAreRefusedAndReported) {
  TZEQErrorManager errors;
  TZEQStyles s;
  s.Errors = &errors;
  TZEQParaStyle* a = s.AddPara(u"A");
  TZEQParaStyle* b = s.AddPara(u"B");
  TZEQParaStyle* c = s.AddPara(u"C");

  EXPECT_FALSE(a->SetBasedOn(a));
  EXPECT_EQ(a->BasedOn(), nullptr);
  EXPECT_TRUE(b->SetBasedOn(a));
  EXPECT_TRUE(c->SetBasedOn(b));
  // C already reaches A through B, so the check has to follow the whole chain and not just compare
  // the two styles. A refused call returns false and leaves the old base, here null, in place.
  EXPECT_FALSE(a->SetBasedOn(c));  // A <- B <- C <- A
  EXPECT_EQ(a->BasedOn(), nullptr);

  EXPECT_FALSE(a->SetLink(a));
  EXPECT_TRUE(a->SetLink(b));
  // A links to B already, so a link back would close a loop of two. Links are held to the same
  // rule as bases.
  EXPECT_FALSE(b->SetLink(a));
  EXPECT_EQ(b->Link(), nullptr);
  // A Next naming the style itself is ordinary (Normal follows Normal).
  a->Next = a;

  // One warning for each refusal: A based on A, A based on C, A linked to A and B linked to A. The
  // accepted calls and the self-naming Next add none.
  EXPECT_EQ(errors.WarningCount(), 4);
  ASSERT_FALSE(errors.Text().empty());
  EXPECT_NE(errors.Text()[0].FText.find(u"\"A\""), std::u16string::npos);

}

TEST(Styles, StoringInAListMarksTheStyleUsed) {
  TZEQStyles s;
  TZEQCharStyle* st = s.AddChar(u"Strong");
  // Hidden is set by hand so that the change is visible: SetStyle on the run must clear it on the
  // style itself.
  st->Hidden = true;
  TZEQCHPX run(s.MasterCHP());
  run.SetStyle(st);
  EXPECT_FALSE(st->Hidden);
}

TEST(Styles, CopyingATableStyleCopiesParagraphAndTableProperties) {
  TZEQStyles src;
  TZEQTableStyle* t = src.AddTable(u"Grid");
  t->PAPX()->SetSpaceAfter(3);
  t->TAPX()->SetIndent(7);
  t->CHPX()->SetBold(true);
  // Character, conditional and cell properties are filled in as well, so that the checks below can
  // tell a property that is not copied from one that was never set.
  t->AddProps()->Add(atsptFirstRow)->AddCHPX(src.MasterCHP())->SetItalic(true);
  t->AddCellProps()->SetMargLeft(2);

  TZEQStyles dst;
  auto* copy = dst.AddIfNotHas(t)->AsTable();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Id(), u"Grid");
  EXPECT_EQ(copy->Styles(), &dst);
  EXPECT_EQ(copy->PAPX()->SpaceAfter(), 3.0);
  EXPECT_EQ(copy->TAPX()->Indent(), 7.0);
  // The copied properties must hang on the destination's master. A pointer to the source's master
  // would dangle once that sheet is destroyed.
  EXPECT_EQ(copy->PAPX()->PAP(), dst.MasterPAP());
  EXPECT_FALSE(copy->CHPX()->Assigned(zqciBold));
  EXPECT_EQ(copy->Props(), nullptr);
  EXPECT_EQ(copy->CellProps(), nullptr);
  EXPECT_EQ(dst.AddIfNotHas(t), copy);  // the id is there now
}

TEST(Styles, AppendSkipsStylesOfTheSameNameAndKind) {
  TZEQStyles src;
  // The spacing of 24 is a marker: if Append overwrote or merged the matching "heading 1" in the
  // destination, it would show up there.
  src.AddPara(u"Heading1", u"Heading 1")->AsPara()->PAPX()->SetSpaceBefore(24);
  src.AddChar(u"Heading1Char", u"Heading 1");
  src.AddPara(u"Quote", u"Quote");

  TZEQStyles dst;
  TZEQStyle* mine = dst.AddPara(u"MyHeading", u"heading 1");
  dst.AddPara(u"Quote", u"Block");  // takes the id "Quote"
  dst.MajorFont = u"Cambria";
  dst.Append(src);
  // Two styles were there and two arrive: the character style "Heading 1", whose kind differs from
  // the paragraph style of that name, and "Quote". The paragraph "Heading 1" is skipped.
  ASSERT_EQ(dst.Count(), 4);
  EXPECT_EQ(dst.FindByName(u"Heading 1", astPara), mine);
  EXPECT_FALSE(mine->AsPara()->PAPX()->Has(zqpiSpaceBefore));
  EXPECT_EQ(dst.FindByName(u"Heading 1", astCharRun)->Id(), u"Heading1Char");
  // The copy of "Quote" cannot keep its id; it gets one from its name.
  TZEQStyle* quote = dst.FindByName(u"Quote", astPara);
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->Id(), u"Quote1");
  EXPECT_EQ(dst.MajorFont, u"Cambria");
}

TEST(Styles, AssignResolvesReferencesIntoTheCopy) {
  TZEQStyles src;
  TZEQParaStyle* body = src.AddPara(u"Body");
  TZEQParaStyle* normal = src.AddPara(u"Normal");
  TZEQCharStyle* link = src.AddChar(u"BodyChar");
  ASSERT_TRUE(body->SetBasedOn(normal));  // based on a style listed after it
  body->Next = body;
  ASSERT_TRUE(body->SetLink(link));
  // Body is based on Normal and Normal's Next is Body, so the references form a loop across two
  // fields. The copy must end all the same and create each style once.
  normal->Next = body;
  body->CHPX()->SetStyle(link);
  src.SetDefault(normal);
  src.MasterCHP()->Size = 11;
  // The masters can refer to styles too, and such a reference has to be moved to the new sheet
  // like those between styles.
  src.MasterTAP()->Style = src.AddTable(u"Grid");
  src.MinorFont = u"Calibri";

  TZEQStyles dst;
  // Assign replaces the old contents, so this style must be gone; otherwise the counts below would
  // differ.
  dst.AddPara(u"Stale");
  dst.Assign(src);
  ASSERT_EQ(dst.Count(), src.Count());
  for (int32_t i = 0; i < dst.Count(); ++i) {
    EXPECT_EQ(dst.GetStyle(i)->Id(), src.GetStyle(i)->Id());
    EXPECT_EQ(dst.GetStyle(i)->Styles(), &dst);
  }
  auto* b = dst.Find(u"Body")->AsPara();
  auto* n = dst.Find(u"Normal")->AsPara();
  EXPECT_EQ(b->BasedOn(), n);
  EXPECT_EQ(b->Next, b);
  EXPECT_EQ(b->Link(), dst.Find(u"BodyChar"));
  EXPECT_EQ(n->Next, b);
  EXPECT_EQ(b->CHPX()->Style(), dst.Find(u"BodyChar"));
  EXPECT_EQ(dst.DefaultPara(), n);
  EXPECT_EQ(dst.MasterCHP()->Size, 11.0);
  EXPECT_EQ(dst.MasterTAP()->Style, dst.Find(u"Grid"));
  EXPECT_EQ(dst.MinorFont, u"Calibri");
}

TEST(Styles, CopyOfAListStyleAcrossSheetsLandsInTheDestination) {
  TZEQStyles src;
  TZEQParaStyle* st = src.AddPara(u"Caption");
  st->PAPX()->SetSpaceAfter(2);
  TZEQPAPX from(src.MasterPAP());
  from.SetStyle(st);

  TZEQStyles dst;
  TZEQPAPX to(dst.MasterPAP());
  // The destination has no "Caption" yet, so assigning the properties must first copy that style
  // into it. Keeping the source's pointer would tie this list to another sheet.
  to.Assign(&from, &dst, &src);
  ASSERT_NE(to.Style(), nullptr);
  EXPECT_EQ(to.Style(), dst.Find(u"Caption"));
  EXPECT_EQ(dst.Find(u"Caption")->AsPara()->PAPX()->SpaceAfter(), 2.0);
}

TEST(Styles, LongReferenceChainsCopyWithoutDeepRecursion) {
  TZEQStyles src;
  constexpr int kCount = 5000;
  TZEQParaStyle* prev = nullptr;
  for (int i = 0; i < kCount; ++i) {
    TZEQParaStyle* st = src.AddPara(u"S" + zeq::FormatInt(i));
    // Copying S0 needs S1, which needs S2, and so on. One nested call per link would go 5000
    // levels deep, so the copy has to work through them without recursion of that depth.
    if (prev) prev->Next = st;  // each style names the one after it
    prev = st;
  }
  TZEQStyles dst;
  dst.Assign(src);
  ASSERT_EQ(dst.Count(), kCount);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(dst.GetStyle(i)->Id(), u"S" + zeq::FormatInt(i));
    if (i + 1 < kCount) {
      ASSERT_EQ(dst.GetStyle(i)->AsPara()->Next, dst.GetStyle(i + 1));
    }
  }
  // One style copied alone brings the whole chain along, in order.
  TZEQStyles one;
  one.AddIfNotHas(src.GetStyle(0));
  ASSERT_EQ(one.Count(), kCount);
  // S4998 is the last style with a Next, so this checks the far end of the chain.
  EXPECT_EQ(one.GetStyle(kCount - 2)->AsPara()->Next, one.GetStyle(kCount - 1));
}

TEST(Styles, ClearFreesStylesAndResetsMasters) {
  TZEQStyles s;
  s.AddPara(u"Normal");
  // The table master points at a style that Clear frees. It has to be reset to null, or it would
  // be left dangling.
  s.MasterTAP()->Style = s.AddTable(u"Grid");
  s.MasterPAP()->SpaceAfter = 0;
  s.MasterCHP()->Bold = true;
  s.MajorFont = u"Cambria";
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Find(u"Normal"), nullptr);
  EXPECT_EQ(s.MasterTAP()->Style, nullptr);
  // The space after was set to 0 above, so 8 shows that Clear restores the master's default
  // instead of leaving or zeroing it. The theme font is not part of that reset.
  EXPECT_EQ(s.MasterPAP()->SpaceAfter, 8.0);
  EXPECT_FALSE(s.MasterCHP()->Bold);
  EXPECT_EQ(s.MajorFont, u"Cambria");
}

TEST(Styles, CreateSameGivesAnEmptyStyleOfTheSameKind) {
  TZEQStyles s;
  for (TZEQStyleType t : {astPara, astCharRun, astTable, astNumbering}) {
    TZEQStyle* st = s.Add(t, u"id" + zeq::FormatInt(t), u"n");
    auto same = st->CreateSame();
    EXPECT_EQ(same->Type_(), t);
    EXPECT_EQ(same->Styles(), &s);
    // The original has an id and a name, but the new style starts without an id; it takes over the
    // kind and the sheet.
    EXPECT_TRUE(same->Id().empty());
  }
}

}  // namespace
