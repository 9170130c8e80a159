// WordprocessingML block level (unit qmtZEQDOCX): the generated classes of
// wmlblock.gen.h with the names the readers use, and the attribute mends the
// property holders apply before their children read their attributes.
// Schema types and groups held by other classes: TCT_ShortHexNumber (the
// w:tblLook val) is TCT_TblLook, which also reads the later editions' flags;
// TCT_Jc of a table (w:jc in w:tblPr) is TCT_JcTable, with the table's own
// values; TEG_CellMarkupElements is the cellIns, cellDel and cellMerge
// children of TCT_TcPr; TEG_ParaRPrTrackChanges the ins, del, moveFrom and
// moveTo children of TCT_ParaRPr. A table's row items (TCT_RowContent) keep
// the range markup between rows, and the run-level elements directly under
// the table (w:permEnd), in their run-level group: AddEG_RangeMarkupElements
// of an item gives that group's range markup, TCT_Tbl::AddEG_RunLevelElts the
// group of a new item.
//
// Write side: a builder's child is written whatever it holds (xaBuilt); a
// block item's paragraph always is (TCT_BlockContent::CheckAssigned).
#pragma once

#include <string_view>

#include "schema/wml/wmlblock.gen.h"
#include "schema/wml/wmlrun.gen.h"

// The ordered block items of a body, note, comment, cell or content control.
using TCT_BlockContents = TCT_BlockContentQmtList;
// Footnotes and endnotes of a notes part; comments of a comments part.
using TCT_Footnotes = TCT_FootnoteQmtList;
using TCT_Comments = TCT_CommentQmtList;

namespace qmtZEQDOCX {

// Rewrites the attributes of the current tag (given by its local name) where
// later editions write what the element classes read in another form:
//   jc, tab: val "start"/"end" -> "left"/"right";
//   ind: start, end, startChars, endChars -> left, right, leftChars, rightChars;
//   tblW, tblInd, tblCellSpacing, wBefore, wAfter, tcW and the cell margins:
//   w "N%" -> N x 50 (fiftieths of a percent), w with a unit (mm, cm, in, pt,
//   pc, pi) -> twips.
// Values that do not convert stay as written (the reader reports them).
void MendBlockAttributes(TQmtReadXML& AReader);

// The "w" value of a width in the units of its type: "N%" gives N x 50, a
// length with a unit gives twips, plain digits stay; false when it is none of
// these or out of range.
bool MendWidthValue(std::u16string_view AText, std::u16string& AValue);

}  // namespace qmtZEQDOCX
