// Root data: what it hands out and what it owns.
#include <gtest/gtest.h>

#include "model/zeqdocdata.h"
#include "base/zeqerrors.h"
#include "model/zeqfields.h"
#include "model/zeqnumbering.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

namespace {

TEST(RootData, HandsOutTheDocumentsObjectsAndOwnsOnlyItsScratchLists) {
  TZEQStyles styles;
  TZEQNumberings numberings;
  TZEQHyperlinks links;
  TZEQBookmarks marks;
  TZEQErrorManager errors;
  TZEQDOP dop;
  TZEQSEP sep(nullptr, &dop);
  {
    TZEQRootData root(styles.MasterTAP(), styles.MasterPAP(), styles.MasterCHP(), &sep, &links, &numberings,
                      &marks, &styles, nullptr, nullptr, &errors);
    EXPECT_EQ(root.MasterTAP(), styles.MasterTAP());
    EXPECT_EQ(root.MasterPAP(), styles.MasterPAP());
    EXPECT_EQ(root.MasterCHP(), styles.MasterCHP());
    EXPECT_EQ(root.MasterSEP(), &sep);
    EXPECT_EQ(root.Styles(), &styles);
    EXPECT_EQ(root.Numberings(), &numberings);
    EXPECT_EQ(root.Hyperlinks(), &links);
    EXPECT_EQ(root.Bookmarks(), &marks);
    EXPECT_EQ(root.Errors(), &errors);
    EXPECT_EQ(root.Pictures(), nullptr);
    EXPECT_EQ(root.DOP, nullptr);
    EXPECT_TRUE(root.InheritCHPX);
    EXPECT_EQ(root.PPIX, 0);
    EXPECT_FALSE(root.DeleteCREvent);
    ASSERT_NE(root.TempCHPX(), nullptr);
    EXPECT_EQ(root.TempCHPX()->CHP(), styles.MasterCHP());
    EXPECT_EQ(root.TempPAPX()->PAP(), styles.MasterPAP());
    // The scratch lists read the masters the style sheet keeps.
    styles.MasterCHP()->Size = 14;
    EXPECT_EQ(root.TempCHPX()->Size(), 14.0);
    root.DOP = &dop;
  }
  // Freeing the root data left everything it pointed to alone.
  EXPECT_EQ(styles.MasterCHP()->Size, 14.0);
  EXPECT_EQ(sep.MasterSEP(), nullptr);
}

}  // namespace
