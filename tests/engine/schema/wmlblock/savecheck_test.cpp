// A part's save checks the items of its group lists as it writes them
// (TQMTBaseObjectList::CheckGroups): the bytes are those of a check of the
// whole tree followed by its write, also for items built after the read that
// come after the first item holding anything.
#include <gtest/gtest.h>

#include <string>

#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"

namespace {

const std::string kXml =
    "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>";

TEST(SaveCheck, GroupItemsCheckedAsWritten) {
  TZEQMemoryStream in(kXml);
  TDocxDocument doc;
  doc.LoadFromStream(in);
  TCT_BlockContentQmtList& blocks = *doc.Document()->FBody->FBlockContents;
  blocks.Add();                                  // holds nothing
  blocks.Add()->Create_P();                      // a built empty paragraph: the first item that holds anything
  blocks.Add()->Create_P()->FRsidR = 0x1A;       // checked only when written
  blocks.Add()->Create_P()->FRsidP = 0x2B;
  blocks.Delete(0);
  blocks.Delete(0);  // the read paragraphs: the list starts with the built items

  TZEQMemoryStream saved;
  doc.SaveToStream(saved);

  // The same tree checked whole, then written.
  TZEQMemoryStream whole;
  doc.RootObject()->CheckAssigned();
  doc.Writer().SaveToStream(whole);
  doc.RootObject()->Write(doc.Writer());
  doc.Writer().Finish();

  EXPECT_EQ(saved.Bytes(), whole.Bytes());
  EXPECT_NE(saved.Bytes().find("<w:body><w:p/><w:p w:rsidR=\"0000001A\"/><w:p w:rsidP=\"0000002B\"/></w:body>"),
            std::string::npos)
      << saved.Bytes();
}

}  // namespace
