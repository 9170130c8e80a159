// Section properties, document settings and document properties.
#include <gtest/gtest.h>

#include <cmath>

#include "model/zeqsep.h"

namespace {

// Checks section records, the document settings they refer to, and the document's descriptive
// properties. A section keeps its own values as optional ones: a read takes the own value, then
// the master section's, then 0. Web layout in the settings comes before all of these for page size
// and the four margins. Further tests cover columns, copying, range correction, protection and
// clearing for reuse.
TEST(SEP, UnsetValuesComeFromTheMaster) {
  TZEQDOP dop;
  TZEQSEP master(nullptr, &dop);
  master.SetMargLeft(70.866);
  master.SetPageWidth(612);
  master.SetMargHeader(30);
  TZEQSEP sep(&master, &dop);
  EXPECT_EQ(sep.MargLeft(), 70.866);
  EXPECT_EQ(sep.PageWidth(), 612.0);
  EXPECT_EQ(sep.MargHeader(), 0.0);  // set to 0 when created
  sep.SetMargLeft(0);
  EXPECT_EQ(sep.MargLeft(), 0.0);
  sep.SetMargTop(-10);  // a negative margin is a value, not "unset"
  master.SetMargTop(72);
  EXPECT_EQ(sep.MargTop(), -10.0);
  // The underscore getters answer the section's own value without the fallback: PageWidth() gave
  // the master's 612 above, yet nothing is stored here.
  EXPECT_EQ(sep._GetPageHeight(), std::nullopt);
  EXPECT_EQ(sep._GetPageWidth(), std::nullopt);
}

TEST(SEP, WithoutMasterReadsItsOwnValues) {
  TZEQSEP sep(nullptr, nullptr);
  EXPECT_EQ(sep.PageWidth(), 0.0);
  EXPECT_EQ(sep.MargLeft(), 0.0);
  EXPECT_EQ(sep.ClientWidth(), 0.0);
  sep.SetPageWidth(595);
  sep.SetMargLeft(-5);
  EXPECT_EQ(sep.PageWidth(), 595.0);
  EXPECT_EQ(sep.MargLeft(), -5.0);
  // Page width less both margins: 595 - (-5) - 0 = 600, so a negative margin widens the text area.
  EXPECT_EQ(sep.ClientWidth(), 600.0);
}

TEST(SEP, WebLayoutUsesTheScreenValues) {
  TZEQDOP dop;
  dop.WebLayout = true;
  dop.ScreenWidth = 800;
  dop.WebHeight = 600;
  TZEQSEP sep(nullptr, &dop);
  sep.SetPageWidth(595);
  sep.SetMargLeft(72);
  sep.SetMargHeader(20);
  EXPECT_EQ(sep.PageWidth(), 800.0);
  EXPECT_EQ(sep.PageHeight(), 600.0);
  for (double m : {sep.MargLeft(), sep.MargTop(), sep.MargRight(), sep.MargBottom()}) EXPECT_EQ(m, 18.0);
  EXPECT_EQ(sep.MargHeader(), 20.0);
  // 800 - 18 - 18 = 764, from the screen width and the fixed web margins, not from the stored 595
  // and 72.
  EXPECT_EQ(sep.ClientWidth(), 764.0);
  EXPECT_EQ(dop.InterpageSpace(), 0.0);
  dop.WebLayout = false;
  EXPECT_EQ(dop.InterpageSpace(), 20.0);
}

TEST(SEP, LandscapeExchangesOnlyWhenTheOrientationDiffers) {
  TZEQSEP sep(nullptr, nullptr);
  sep.SetPageWidth(595);
  sep.SetPageHeight(842);
  EXPECT_FALSE(sep.Landscape());
  sep.SetLandscape(true);
  EXPECT_EQ(sep.PageWidth(), 842.0);
  EXPECT_EQ(sep.PageHeight(), 595.0);
  // A repeated call must change nothing; a blind exchange would turn the page back to 595 wide.
  sep.SetLandscape(true);
  EXPECT_EQ(sep.PageWidth(), 842.0);
  sep.SetLandscape(false);
  EXPECT_EQ(sep.PageWidth(), 595.0);
}

TEST(SEP, ColumnsAndTheirOffsets) {
  TZEQSEP sep(nullptr, nullptr);
  sep.SetPageWidth(612);
  sep.SetMargLeft(72);
  sep.SetMargRight(72);
  // The text width is 612 - 72 - 72 = 468. Two gaps of 36 leave 396, so each column gets 132 and
  // starts 132 + 36 = 168 after the one before.
  sep.AddCols(3, 36);
  ASSERT_EQ(sep.Cols().Count(), 3);
  const double offs[] = {0, 168, 336};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sep.Cols().GetItems(i)->Width, 132.0);
    EXPECT_EQ(sep.Cols().GetItems(i)->XOffs, offs[i]);
  }
  EXPECT_EQ(sep.Cols().AverageColSpace(), 36.0);
  // A single column is stored as an empty list, so a count of 0 stands for ordinary full-width
  // text.
  sep.AddCols(1, 36);
  EXPECT_EQ(sep.Cols().Count(), 0);
  EXPECT_EQ(sep.Cols().AverageColSpace(), 0.0);
  sep.AddCols(1 << 30, 0);  // a hostile count is cut
  EXPECT_EQ(sep.Cols().Count(), MaxSectionCols);

  // Unequal columns: each offset follows the previous column.
  TZEQSEPCols cols;
  cols.Add(100, 10);
  cols.Add(50, 20);
  cols.Add(70, 0);
  EXPECT_EQ(cols.GetItems(1)->XOffs, 110.0);
  // 110 + 50 + 20 = 180: previous offset, previous width and the space after it.
  EXPECT_EQ(cols.GetItems(2)->XOffs, 180.0);
  TZEQSEPCols copy;
  copy.Assign(cols);
  EXPECT_TRUE(copy.Equal(cols));
  EXPECT_EQ(copy.GetItems(2)->XOffs, 180.0);
  EXPECT_EQ(copy.GetItems(7), nullptr);
}

TEST(SEP, ClearAssignEqualAndClone) {
  TZEQDOP dop;
  TZEQSEP master(nullptr, &dop);
  TZEQSEP a(&master, &dop);
  a.Type_ = astNextPage;
  a.SetPageCode(9);
  a.SetPageWidth(500);
  a.SetMargFooter(11);
  a.SetGutter(5);
  a.TitlePg = true;
  a.SetMargWeb(3);
  a.AddCols(2, 10);
  // The clone refers to the same master and settings objects, so both must outlive it as well.
  auto b = a.Clone();
  EXPECT_EQ(b->MasterSEP(), &master);
  EXPECT_EQ(b->DOP(), &dop);
  EXPECT_EQ(b->PageCode(), 9);
  EXPECT_EQ(b->MargFooter(), 11.0);
  EXPECT_EQ(b->Cols().Count(), 2);
  EXPECT_FALSE(b->TitlePg);    // not copied
  EXPECT_EQ(b->MargWeb(), 18.0);
  EXPECT_FALSE(a.Equal(*b));   // the gutter differs
  b->SetGutter(5);
  // TitlePg and MargWeb still differ at this point, so Equal ignores them. The gutter is compared
  // but not copied, which is why a new clone was unequal.
  EXPECT_TRUE(a.Equal(*b));

  a.Clear();  // back to the values of a new record
  TZEQSEP fresh(&master, &dop);
  EXPECT_TRUE(a.Equal(fresh));
  EXPECT_EQ(a.Type_, astUndefined);
  EXPECT_FALSE(a.TitlePg);
  EXPECT_EQ(a.MargWeb(), 18.0);
  EXPECT_EQ(a.Cols().Count(), 0);
}

TEST(SEP, CheckValuesBringsOwnValuesIntoRange) {
  TZEQSEP cleared(nullptr, nullptr);
  cleared.CheckValues();
  EXPECT_EQ(cleared.PageWidth(), 100.0);
  EXPECT_EQ(cleared.PageHeight(), 100.0);
  for (double m : {cleared.MargLeft(), cleared.MargTop(), cleared.MargRight(), cleared.MargBottom()})
    EXPECT_EQ(m, 0.0);

  TZEQSEP sep(nullptr, nullptr);
  sep.SetPageWidth(1e9);
  // NaN fails every ordered comparison, so a plain range test can let it through. Here it becomes
  // the lower limit, 100 for a page side and 0 for a margin.
  sep.SetPageHeight(std::nan(""));
  sep.SetMargLeft(200000);
  sep.SetMargTop(-3);
  sep.SetMargBottom(std::nan(""));
  sep.SetMargHeader(70);
  sep.CheckValues();
  EXPECT_EQ(sep.PageWidth(), 300000.0);
  EXPECT_EQ(sep.PageHeight(), 100.0);
  // Half of the corrected width of 300000. The header's 50 below is likewise half of the corrected
  // height of 100.
  EXPECT_EQ(sep.MargLeft(), 150000.0);
  EXPECT_EQ(sep.MargTop(), 0.0);
  EXPECT_EQ(sep.MargBottom(), 0.0);
  EXPECT_EQ(sep.MargHeader(), 50.0);
}

TEST(SEP, HeaderAndFooterHeights) {
  TZEQSEP master(nullptr, nullptr);
  master.SetMargTop(72);
  TZEQSEP sep(&master, nullptr);
  sep.SetMargHeader(30);
  sep.SetMargBottom(60);
  sep.SetMargFooter(20);
  // Top margin less header distance: the master's 72 minus the own 30.
  EXPECT_EQ(sep.HeightHeader(), 42.0);
  EXPECT_EQ(sep.HeightFooter(), 40.0);
  sep.ZeroMargs();
  // ZeroMargs stores zeros as own values; merely unsetting the margin would bring back the
  // master's 72.
  EXPECT_EQ(sep.MargTop(), 0.0);
  EXPECT_EQ(sep.MargLeft(), 0.0);
}

TEST(DOP, ClearResetsEverythingAndTabWidthKeepsPositives) {
  TZEQDOP dop;
  EXPECT_EQ(dop.Color, 0xFFFFFFu);
  EXPECT_EQ(dop.TabWidth(), 65.2);
  EXPECT_EQ(dop.DefTab().Alignment, atsaLeft);
  EXPECT_EQ(dop.DefTab().Parent, nullptr);
  dop.SetTabWidth(0);
  dop.SetTabWidth(-4);
  EXPECT_EQ(dop.TabWidth(), 65.2);
  dop.SetTabWidth(36);
  EXPECT_EQ(dop.TabWidth(), 36.0);

  dop.IsPrinting = dop.DefaultHdrsFtrs = dop.TrackRevisions = dop.EvenHeaders = dop.WebLayout = true;
  dop.HyperlinkMode = adhsmAlways;
  dop.ScreenWidth = dop.WebHeight = 5;
  dop.DefTab().Position = 9;
  dop.Protection().Protect(adpeReadOnly);
  dop.Clear();
  EXPECT_FALSE(dop.IsPrinting || dop.DefaultHdrsFtrs || dop.TrackRevisions || dop.EvenHeaders || dop.WebLayout);
  EXPECT_EQ(dop.HyperlinkMode, adhsmCtrl);
  EXPECT_EQ(dop.ScreenWidth, 0.0);
  EXPECT_EQ(dop.WebHeight, 0.0);
  EXPECT_EQ(dop.DefTab().Position, 0.0);
  EXPECT_EQ(dop.TabWidth(), 65.2);
  EXPECT_EQ(dop.Protection().Editing, adpeNone);
}

TEST(DOP, Protection) {
  TZEQDOPProtection p;
  p.Hash = u"h";
  p.CryptSpinCount = 100000;
  p.Enforcement = true;
  p.Protect(adpeComments);
  EXPECT_EQ(p.Editing, adpeComments);
  // Choosing a protection mode discards the earlier hash, spin count and enforcement, so old
  // password data does not carry over to the new mode.
  EXPECT_FALSE(p.Enforcement);
  EXPECT_EQ(p.Hash, u"");
  EXPECT_EQ(p.CryptSpinCount, 0);
  EXPECT_FALSE(p.FormEnabled());
  p.SetFormEnabled(true);
  EXPECT_EQ(p.Editing, adpeForms);
  EXPECT_TRUE(p.FormEnabled());
  p.SetFormEnabled(false);
  EXPECT_FALSE(p.FormEnabled());
  p.Protect(adpeReadOnly);
  p.SetFormEnabled(false);  // other protection is left alone
  EXPECT_EQ(p.Editing, adpeReadOnly);
}

TEST(DocumentProperties, ClearEmptiesTextsAndStampsTheTime) {
  TZEQDocumentProperties d;
  d.Title = d.Author = d.Application = d.AppVersion = d.Filename = u"x";
  d.LastPrinted = 5;
  const double before = zeq::NowDateTime();
  d.Clear();
  const double after = zeq::NowDateTime();
  EXPECT_EQ(d.Title, u"");
  EXPECT_EQ(d.Author, u"");
  EXPECT_EQ(d.AppVersion, u"");  // nothing carries over to the next document
  EXPECT_EQ(d.Filename, u"");
  EXPECT_EQ(d.LastPrinted, 0.0);
  EXPECT_GE(d.Created, before);
  EXPECT_LE(d.Created, after);
  // Exact equality needs one clock value for both fields; two readings could differ.
  EXPECT_EQ(d.Created, d.LastModified);
  EXPECT_GT(d.Created, 45000.0);  // after 2023 in days since 1899-12-30
}

}  // namespace
