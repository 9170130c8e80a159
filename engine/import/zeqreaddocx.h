// The .docx reader: fills a document editor from a Word package: style
// sheet, numberings and theme fonts, notes, the body's paragraphs and tables
// with their properties, sections with their headers and footers, and the
// document properties.
//
// Reading plan (Read): the package opened and its parts parsed
// (TDocxManager); theme fonts; the image relationships of the document,
// header and footer parts as store pictures; picture bullets, numbering,
// style sheet; notes; the comments
// part's texts; the body, streamed block by block as each closes in the XML
// (a body table row by row, a body paragraph content item by content item),
// then its final section; ranges left open ended; document properties; the
// default paragraph style merged; runs joined; the settings' default tab
// stop and protection.
//   zeqreaddocx.cpp          load sequence, block level, shared conversions;
//   zeqreaddocxruns.cpp      paragraph content and runs: the plain text;
//                            complex fields as begin, separator and end marks
//                            with their form data, one that can be kept
//                            simple replaced by one simple-field or hyperlink
//                            run holding its result;
//   zeqreaddocxprops.cpp     paragraph and character properties;
//   zeqreaddocxtables.cpp    tables, rows, cells and their properties;
//   zeqreaddocxstyles.cpp    style sheet, numbering, theme fonts;
//   zeqreaddocxsections.cpp  sections, headers, footers and notes, each read
//                            into a sub-document of the editor;
//   zeqreaddocxmarkup.cpp    the body's range markup as marks, the comments
//                            part, the settings;
//   zeqreaddocxvml.cpp       VML shapes, shape types, groups and text boxes,
//                            with zeqvmlstyle for a shape's inline style;
//   zeqreaddocxdrawing.cpp   pictures of w:drawing over undecoded store
//                            pictures, resolved in the part being read.
// Reports go to the editor's error manager (the numbers below).
//
// Plain-text rules: tabs give U+0009, breaks CR LF; deleted and moved-away
// text gives nothing, whatever other change it also carries; field codes
// give nothing, field results do; hyperlinks, content controls, smart tags,
// custom XML, dir/bdo and ruby base text are read; paragraphs keep their
// logical order whatever their direction; the text of a VML text box goes to
// a text-box sub-document anchored in its paragraph, whose plain text
// follows the paragraph's, the boxes of one picture in document order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/zeqcore.h"
#include "import/zeqdocxmanager.h"
#include "import/zeqreadlimits.h"
#include "model/zeqlogeditor.h"
#include "base/zeqstream.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlstyles.h"

class TZEQCHPX;
class TZEQPAPX;
class TZEQTAPX;
class TZEQSEP;
class TZEQStyles;
class TZEQTableStyle;
class TZEQTableCellProps;
class TZEQNumbering;
class TZEQDocPropBorder;
class TZEQHyperlink;
class TZEQSimpleField;
class TZEQComplexField;
struct TZEQThemeColor;
class TZEQPicture;
class TZEQGraphicPicture;
class TZEQGrShapePath;
class TZEQShapeTypeValList;
class TCT_WordDrawing;
namespace qmtZEQDrawingCommon {
class TEG_ColorChoice;
class TCT_NonVisualDrawingProps;
}  // namespace qmtZEQDrawingCommon
namespace qmtZEQDrawing {
class TCT_DrwPicture;
}  // namespace qmtZEQDrawing
class TVMLReader;
class TCT_TextBox;
class TCT_TextBoxQmtList;
namespace qmtZEQVML {
class TCT_ShapeStd;
class TCT_Shapetype;
class TCT_Group;
}  // namespace qmtZEQVML

// Reports of the reader (the engine's own checks: their text is kept).
inline constexpr int32_t ZEQReadFieldCapWarning = 3610;    // a field begin over the cap, ignored
inline constexpr int32_t ZEQReadPartSkippedWarning = 3611;  // a damaged part other than the main document
inline constexpr int32_t ZEQReadPackageWarning = 3612;      // what the package layer reported
inline constexpr int32_t ZEQReadTextBoxDepthWarning = 3613;  // text boxes past the depth cap left out, once per load
inline constexpr int32_t ZEQReadVmlItemsWarning = 3614;  // VML shape types, handles, path commands, values, formulas past their caps left out, once per load

class TZEQReadDOCX {
 public:
  // What an error names when no part of the package is being read.
  static constexpr const char* kWhole = "package";
  explicit TZEQReadDOCX(TZEQLogDocEditor& AEditor);
  explicit TZEQReadDOCX(TZEQLogDocEditor& AEditor, const TReadLimits& ALimits) : TZEQReadDOCX(AEditor) {
    FCounts = TReadCounts(ALimits);
  }
  ~TZEQReadDOCX();
  TZEQReadDOCX(const TZEQReadDOCX&) = delete;
  TZEQReadDOCX& operator=(const TZEQReadDOCX&) = delete;
  // The style tests ask the numbering lookup directly.
  friend struct ReadStylesProbe;
  // The picture tests count the package's bytes read.
  friend struct ReadPicturesProbe;

  // Opens the package in AStream and reads it into the editor, between
  // BeginUpdate and EndUpdate (ended also when the read raises), within the
  // limits' budget (import/zeqreadlimits.h).
  void Read(TZEQStream& AStream);
  void LoadFromStream(TZEQStream& AStream) { Read(AStream); }
  // The budget of the last read (its peak and charges).
  const zeq::TLoadBudget& Budget() const { return FBudget; }
  // Appends the body of a parsed main document (and its final section) to
  // the editor.
  void ReadDocument(const TDocxDocument& ADocx);

  // Maps a parsed styles part into a style sheet (zeqreaddocxstyles.cpp).
  void ReadStyleSheet(TZEQStyles& AStyles, const TCT_Styles* ARoot);

  // Shared conversions (zeqreaddocx.cpp).
  // The 24-bit value of a hexadecimal colour; zeq::ColorNone for "auto",
  // another named value or an unset one.
  static uint32_t HexColorToRGB(const TST_HexColor& AColor);
  static TZEQThemeColor ReadThemedColor(const TST_HexColor& AColor, TST_ThemeColor AThemeColor,
                                        int32_t AThemeTint, int32_t AThemeShade);
  static void ReadBorder(const TCT_Border& ABorder, TZEQDocPropBorder& ADest);
  // The 0xRRGGBB value of a DrawingML colour with its lumMod and lumOff
  // (zeqreaddocxdrawing.cpp); 0xFFFFFF for a choice without a colour.
  static uint32_t ColorChoiceToRGB(const qmtZEQDrawingCommon::TEG_ColorChoice& AChoice);

 private:
  // Load sequence and block level (zeqreaddocx.cpp).
  void ReadPackage(TZEQStream& AStream);
  // The name of a part in errors: its name in the package, else AKind.
  static std::string PartName(const TOPCItem* APart, const char* AKind);
  void ReadBlockContents(const TCT_BlockContentQmtList* AList, TZEQLogParas& AParas);
  // One block item; AJoinNext carries a deleted paragraph mark to the next item.
  void ReadBlock(const TCT_BlockContent& ABlock, TZEQLogParas& AParas, bool& AJoinNext);
  // Streams the main document's body into the editor, then reads its final
  // section.
  void ReadBody();
  // A floating object whose side (agow_ParaLeft or agow_ParaRight) follows from
  // the page: decided once the document's final section is known.
  struct TPageWrap {
    double Left = 0, Width = 0;
    bool Client = false;  // against the client width (DrawingML), else the page width (VML)
  };
  void DeferPageWrap(const TZEQGraphicObj& AObj, TPageWrap AWrap) { FPageWraps[AObj.Id()] = AWrap; }
  // Decides the deferred sides by the document's page, for the objects of every
  // flow still alive (a freed one is simply not met).
  void ApplyPageWraps();
  void ReadDocProps();
  void MergeDefaultParaStyle();
  void CombineRuns();

  // Paragraphs, paragraph content and runs (zeqreaddocxruns.cpp).
  // With ACounted, the paragraph was counted when its streamed content began.
  void ReadParagraph(const TCT_P& AP, TZEQLogPara& APara, bool ACounted = false);
  void ReadParaContent(const TEG_PContentList* AList, TZEQLogPara& APara);
  void ReadPContent(const TEG_PContent& AContent, TZEQLogPara& APara);
  // A content item of a body paragraph that streams its content: the first
  // one makes the model paragraph (or joins the one before, AJoinNext).
  void ReadStreamedContent(const TCT_P& AP, const TEG_PContent& AContent, TZEQLogParas& AParas, bool AJoinNext);
  void ReadContentRun(const TEG_ContentRunContent& AContent, TZEQLogPara& APara);
  void ReadRunLevel(const TEG_RunLevelElts& AElts, TZEQLogPara& APara);
  // The runs of the group's w:ins, w:del, w:moveFrom and w:moveTo, each
  // change in document order with the changes nested in it.
  void ReadTrackChangeLists(const TEG_RunLevelElts& AElts, TZEQLogPara& APara);
  void ReadTrackChanges(const TCT_RunTrackChangeQmtList* AList, TZEQLogPara& APara);
  void ReadTrackChange(const TCT_RunTrackChange& AChange, TZEQLogPara& APara);
  void ReadRuns(const TCT_RQmtList* AList, TZEQLogPara& APara);
  // Inside a w:del or w:moveFrom: its runs are removed by their revision.
  bool InRemovingChange() const;
  void ReadOrdered(const qmtZEQCommon::TQMTBase* AObject, TZEQLogPara& APara);
  void ReadRun(const TCT_R& ARun, TZEQLogPara& APara);
  void ReadRuby(const TCT_Ruby& ARuby, TZEQLogPara& APara);
  // The text of a w:hyperlink with a target becomes hyperlink runs, that of
  // a w:fldSimple result runs of its field, nested content (content
  // controls, smart tags, changes ...) included; tabs, breaks and note marks
  // keep their own kinds. Content that makes no run gives one empty run.
  void ReadHyperlink(const TCT_Hyperlink& ALink, TZEQLogPara& APara);
  void ReadSimpleField(const TCT_SimpleField& AField, TZEQLogPara& APara);
  struct TFieldTarget;
  void ReadFieldContent(TFieldTarget& ATarget, const TEG_PContentList* AList, TZEQLogPara& APara);
  // Appends a run of the open target with AText, a copy of ACHPX and the
  // track change; the first run made for a field owns it.
  TZEQCharRun* AddFieldRun(TZEQLogPara& APara, const TZEQCHPX* ACHPX, std::u16string_view AText);
  bool InFieldCode() const { return FFields.CodeCount > 0; }
  // Text runs: control characters dropped, nothing inside a field's code.
  void Emit(std::u16string_view AText, const TZEQCHPX* ACHPX, TZEQLogPara& APara);
  // Gives a run made from a w:r a copy of its properties (nil: none) and the
  // revision of the track change being read.
  void GiveRunProps(TZEQCharRun& ARun, const TZEQCHPX* ACHPX);
  void ApplyRunTrackChange(TZEQCharRun& ARun);
  // The properties a w:r's rPr sets, with its format change; nil when none.
  std::unique_ptr<TZEQCHPX> ReadRunCHPX(const TCT_R& ARun);
  // Properties, format change, frame and section break of a paragraph.
  void ReadParaProps(const TCT_PPr& APPr, TZEQLogPara& APara);
  // One empty text run for a paragraph without runs; a leading page break
  // goes to the end of the paragraph before.
  static void CheckParaRuns(TZEQLogPara& APara);

  // Paragraph and character properties (zeqreaddocxprops.cpp).
  void ReadPPr(const TCT_PPrBase& APPr, TZEQPAPX& APAPX);
  // The base properties, then the paragraph mark's run properties.
  void ReadPPr(const TCT_PPr& APPr, TZEQPAPX& APAPX);
  void ReadRPr(const TEG_RPrBase& ARPr, TZEQCHPX& ACHPX);

  // DrawingML pictures (zeqreaddocxdrawing.cpp). Every picture of a
  // w:drawing becomes one graphic object: inline ones, and anchored ones
  // that wrap in line, as graphic runs, the others as floating graphics of
  // the paragraph. A drawing adds nothing to the plain text.
  struct TDrawingFrame;
  void ReadDrawing(const TCT_WordDrawing& ADrawing, TZEQLogPara& APara);
  void ReadDrawingPicture(const TDrawingFrame& AFrame, const qmtZEQDrawing::TCT_DrwPicture& APic, TZEQLogPara& APara);
  void ReadPictureLook(const qmtZEQDrawing::TCT_DrwPicture& APic, TZEQGraphicPicture& AGraphic);
  void ReadPictureLink(const qmtZEQDrawingCommon::TCT_NonVisualDrawingProps* AProps, TZEQGraphicPicture& AGraphic);
  // The store's picture of an image relationship of the part being read,
  // added on first use with its bytes left in the package; nil when the id
  // names no image inside the package (reported).
  TZEQPicture* FindPictureByRId(std::u16string_view ARId);
  // A new picture of AStore for the image relationship ARel, named after the
  // part, with its id and target; nil (reported) when the part gives none.
  TZEQPicture* AddPartPicture(const TOPCItem& ARel, TZEQPictures& AStore);
  // Every image relationship of the main document part, then of each header
  // and each footer part, in relationship order, as a store picture (one per
  // image part).
  void ReadPartPictures();

  // Tables (zeqreaddocxtables.cpp).
  void ReadTable(const TCT_Tbl& ATbl, TZEQLogParas& AParas);
  // A new table in AParas with the table properties of ATbl.
  TZEQTable* BeginTable(const TCT_Tbl& ATbl, TZEQLogParas& AParas);
  // A row of a body table that streams its rows: the first one begins the
  // model table; EndStreamedTable reads the rows not handed over yet.
  void ReadStreamedRow(const TCT_Tbl& ATbl, const TCT_RowContent& ARow, TZEQLogParas& AParas);
  void EndStreamedTable(const TCT_Tbl& ATbl);
  void ReadRows(const TCT_RowContentQmtList* AList, TZEQTable& ATable);
  void ReadRow(const TCT_RowContent& ARow, TZEQTable& ATable);
  void ReadCells(const TEG_ContentCellContentQmtList* AList, TZEQTableRow& ARow);
  void ReadCell(const TCT_Tc& ATc, TZEQTableCell& ACell);
  void ReadTblPr(const TCT_TblPrBase& ATblPr, TZEQTAPX& ATAPX);
  void ReadCellProps(const TCT_TcPr& ATcPr, TZEQTableCellProps& AProps);

  // Styles, numbering and theme fonts (zeqreaddocxstyles.cpp).
  void ReadTblStyleParts(const TCT_TblStylePrQmtList& AList, TZEQTableStyle& AStyle);
  void ReadNumberingDefs();
  // The numbering part's image relationships as the numberings' picture
  // bullets, each with its relationship id.
  void ReadPictBullets();
  // The numbering level a paragraph's numId and ilvl refer to; nil.
  TZEQNumbering* FindNumbering(int32_t ANumId, int32_t ALevel) const;
  void ReadThemeFonts();

  // Range markup, comments and settings (zeqreaddocxmarkup.cpp). Bookmark,
  // comment, permission and move ranges of each flow (body, header, footer,
  // note, text box) become linked runs with their markup objects; an end
  // right after its start keeps an empty range. A start waits for the next
  // content of its flow, so one that ends its paragraph begins the next.
  void ReadRangeMarkup(const TEG_RunLevelElts& AElts, TZEQLogPara& APara);
  // Range markup between paragraphs or rows: its ends close in the last
  // paragraph read, its starts wait for the next one.
  void ReadBlockMarkup(const TEG_RunLevelElts& AElts);
  // A paragraph begins: the starts waiting for it are placed.
  void BeginBodyPara(TZEQLogPara& APara);
  bool ReadsRanges() const { return FRangesActive; }
  void ReadRangeEnds(const TEG_RangeMarkupElements& AGroup, TZEQLogPara* APara);
  void QueueRangeStarts(const TEG_RangeMarkupElements& AGroup);
  void PlacePendingStarts(TZEQLogPara& APara);
  // Permission starts and ends of a content item.
  void ReadPerms(const TEG_RunLevelElts& AElts, TZEQLogPara* APara);
  // A permission start, waiting for the next content like the others.
  void ReadPermStart(const TCT_PermStart& AStart);
  // Closes permission AId in APara (nil: no paragraph read yet). A range
  // over table columns makes their cells and runs writable once its row
  // has been read.
  void ReadPermEnd(const std::u16string& AId, TZEQLogPara* APara);
  // A table row has been read: column permissions ended in it open their
  // cells.
  void EndRowPerms(const TZEQTableRow& ARow);
  // Reads the comments part's texts, before the body.
  void ReadCommentsPart();
  void ReadCommentTexts(const TCT_Comments& AComments);
  // Ranges still open at the end of a flow end in its last paragraph.
  void EndOpenRanges(TZEQLogParas& AParas);
  // The default tab stop and the document protection of the settings part.
  void ReadSettingsProps();
  // VML pictures, shapes and text boxes (zeqreaddocxvml.cpp). Every object
  // becomes a graphic run of APara; a text box a text-box sub-document of
  // the main editor, read like body content.
  void ReadVmlPicture(const TVMLReader* AReader, const TCT_TextBoxQmtList* ABoxes, TZEQLogPara& APara);
  void ReadVmlGroup(const qmtZEQVML::TCT_Group& AGroup, std::unordered_set<const TCT_TextBox*>& AUsed,
                    TZEQLogPara& APara);
  // The object made for one shape (nil when it makes none), with the text
  // box T when given.
  TZEQGraphicObj* ReadVmlShape(const qmtZEQVML::TCT_ShapeStd& S, const qmtZEQVML::TCT_Shapetype* Y,
                               const TCT_TextBox* T, TZEQLogPara& APara);
  std::unique_ptr<TZEQGraphicObj> MakeVmlGraphic(const qmtZEQVML::TCT_ShapeStd& S, const qmtZEQVML::TCT_Shapetype* Y);
  TZEQShapeType* ReadVmlShapeType(const qmtZEQVML::TCT_Shapetype& AType);
  // A path or value list text into its list within the load's caps on
  // VML items; the items one more list may hold; counts a list's items.
  void ReadVmlPath(std::u16string_view AText, TZEQGrShapePath& APath);
  void ReadVmlValues(std::u16string_view AText, TZEQShapeTypeValList& AList);
  uint32_t VmlItemsLeft() const;
  // The first values of a comma-separated list that the caps leave room
  // for; AWhole tells whether that is all of AText.
  std::u16string_view VmlValuesLeft(std::u16string_view AText, bool& AWhole) const;
  void CountVmlItems(int32_t AKept, bool AWhole);
  // Counts one item (a shape type) when the load's budget has room.
  bool TakeVmlItem();
  void PlaceVmlGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic, TZEQLogPara& APara);
  // AShape: the shape holding T, nil for a box standing alone.
  void ReadVmlTextBox(const TCT_TextBox& T, const qmtZEQVML::TCT_ShapeStd* AShape, TZEQGrTextBox& ABox,
                      TZEQLogPara& APara);
  // T continues a chain of linked boxes whose text an earlier box gave.
  bool ContinuesChain(const TCT_TextBox& T, const qmtZEQVML::TCT_ShapeStd* AShape);
  // A text box whose shape makes no object (AShape, nil when none holds
  // it): a rectangle with it.
  void ReadVmlBoxAlone(const TCT_TextBox& T, const qmtZEQVML::TCT_ShapeStd* AShape, TZEQLogPara& APara);

  // Sections, headers, footers and notes (zeqreaddocxsections.cpp).
  void ReadSectPr(const TCT_SectPr& ASectPr, TZEQSEP& ASEP);
  void ReadHeaderFooter(bool AHeader, const TCT_HdrFtrRef& ARef);
  static bool BodyHasContent(const TCT_Body& ABody);
  void ReadNotesParts();
  void ReadNotes(const TCT_Footnotes& ANotes, TZEQLogDocEditor& ADoc, bool AEndnotes, TZEQFootnotesList& AList);
  // A note reference or note mark of a run's inner content: appends its run
  // to APara and gives it; nil when the content holds none.
  TZEQCharRun* ReadNoteMark(const TEG_RunInnerContent& AContent, TZEQLogPara& APara);
  // Reads a header, footer or note body into ADoc's paragraph list, with
  // ADoc as the current document and fresh field, table and change state.
  void ReadSubDocument(TZEQLogDocEditor& ADoc, const TCT_BlockContentQmtList* AList);

  TZEQLogDocEditor& FDoc;       // the main document being filled
  TZEQLogDocEditor* FCurrDoc;   // not owned: the document whose content is read
  std::unique_ptr<TDocxManager> FManager;
  // Open complex fields, innermost last. CodeCount counts those in their
  // code part and FormTexts the text form fields, so a text asks in O(1). At
  // most zeq::Limits::MaxOpenFields: a begin beyond is reported and ignored,
  // and so are the separate and end that would close it (Ignored counts them).
  struct TOpenField {
    TZEQCharRunLinked* Begin = nullptr;  // not owned: the begin mark, a run of the flow being read
    std::u16string Instr;                // the instruction texts read so far, in order
    bool InCode = true;
    bool FormText = false;
  };
  struct TFieldState {
    std::vector<TOpenField> Open;
    uint32_t CodeCount = 0;
    uint32_t FormTexts = 0;
    uint32_t Ignored = 0;
  };
  TFieldState FFields;
  // A field character of a w:r with properties ACHPX (nil: none): begin,
  // separator and end marks chained in the paragraphs they stand in. A
  // closed field that can be kept simple becomes one simple-field or
  // hyperlink run holding its result text.
  void ReadFldChar(const TCT_FldChar& AFldChar, const TZEQCHPX* ACHPX, TZEQLogPara& APara);
  // The one run replacing the field from ABegin to AEnd (both in APara);
  // nil when the field stays complex.
  TZEQCharRun* SimplifyField(TZEQCharRunLinked& ABegin, TZEQCharRunLinked& AEnd, TZEQLogPara& APara);
  // Form-field data of a begin; true for a text form field.
  bool ReadFormData(const TCT_FFData& AData, TZEQComplexField& AField);
  // Gives the field its instruction read so far.
  void CommitInstr(TOpenField& AField);
  // Gives every field left open at the end of a flow its instruction.
  void CommitOpenFields();
  // Runs inside an open text form field are writable.
  bool InFormField() const { return FFields.FormTexts > 0; }
  // A report of this load to the editor's error manager (when it has one).
  void Report(std::u16string_view AText, int32_t ANumber);
  TReadCounts FCounts;
  zeq::TLoadBudget FBudget;  // of the load under way, or of the last one
  // Tables open around the one being read.
  uint32_t FTableDepth = 0;
  // Text boxes open around the one being read; whether one past the cap
  // was reported.
  uint32_t FTextBoxDepth = 0;
  bool FTextBoxDepthReported = false;
  // VML shape types, handles, path commands, values and formulas kept by
  // this load: at most
  // zeq::Limits::MaxPathCommands of one list, zeq::Limits::MaxGeometryItems
  // of all; whether more were reported.
  uint32_t FVmlItems = 0;
  bool FVmlItemsReported = false;
  // Linked text boxes: the shape ids that earlier boxes name as the next
  // box of their chain, and the last box read that continues none (not
  // owned: a sub-document of FDoc) with its text, taken once when a
  // continuation first asks for it.
  std::unordered_set<std::u16string> FNextBoxIds;
  const TZEQLogDocEditor* FChainDoc = nullptr;
  const TZEQLogDocEditor* FChainTextOf = nullptr;
  std::u16string FChainText;
  // The body table whose rows are streamed, until its block item is read;
  // not owned: the element in the part being parsed, and its model table.
  const TCT_Tbl* FStreamedTbl = nullptr;
  TZEQTable* FStreamedTable = nullptr;
  // The same for the body paragraph whose content is streamed.
  const TCT_P* FStreamedP = nullptr;
  TZEQLogPara* FStreamedPara = nullptr;
  // Not owned: the w:ins, w:del, w:moveFrom or w:moveTo whose runs are read.
  const TCT_RunTrackChange* FCurrRunTrackChange = nullptr;
  // Properties of the last w:r read; a run split off it takes them.
  std::unique_ptr<TZEQCHPX> FLastRunCHPX;
  // What the runs of an open w:hyperlink or w:fldSimple are made for.
  struct TFieldTarget {
    TZEQHyperlink* Hyperlink = nullptr;      // not owned: the document's hyperlink list
    std::shared_ptr<TZEQSimpleField> Field;  // shared by the field's runs
    bool Owned = false;                      // a run owns Field already
  };
  // Not owned: the innermost open target, a local of ReadFieldContent's
  // caller; nil outside one.
  TFieldTarget* FFieldTarget = nullptr;
  // While set, ReadHeaderFooter leaves alone a header or footer
  // sub-document that an earlier section of this load already filled (the
  // final section is then read after the body).
  bool FKeepFilledHdrFtr = false;
  // Not owned: header and footer sub-documents filled in this load.
  std::vector<const TZEQLogDocEditor*> FFilledHdrFtr;
  // Not owned: each filled header or footer sub-document with the part name
  // it was filled from, so a repeated reference does not read the part again.
  std::vector<std::pair<const TZEQLogDocEditor*, std::u16string>> FHdrFtrParts;
  // Deferred sides of floating objects, by object id (DeferPageWrap).
  std::unordered_map<int32_t, TPageWrap> FPageWraps;
  // Not owned: the note registries' entries by file id (the first of an id).
  std::unordered_map<int32_t, TZEQFootnoteItem*> FFootnoteIds;
  std::unordered_map<int32_t, TZEQFootnoteItem*> FEndnoteIds;
  // Tests reach the section and note steps directly.
  friend struct ReadSectionsProbe;
  // Not owned: the package item whose relationships the ids of the part
  // being read resolve against (main document, header, footer or notes).
  const TOPCItem* FCurrPart = nullptr;
  // Makes a part current for its lifetime.
  struct TPartScope {
    TPartScope(TZEQReadDOCX& AReader, const TOPCItem* APart) : Reader(AReader), Was(AReader.FCurrPart) {
      AReader.FCurrPart = APart;
    }
    ~TPartScope() { Reader.FCurrPart = Was; }
    TZEQReadDOCX& Reader;
    const TOPCItem* Was;
  };
  // Not owned: the store's picture of each image part loaded in this load
  // (nil for one that could not be read), by part name.
  std::unordered_map<std::u16string, TZEQPicture*> FPicturesByPart;
  // Open ranges of the flow being read by file id; a header, footer, note or
  // text box is a flow of its own, read with fresh ranges.
  // The marks are not owned: runs of the flow, which a load never deletes
  // while they are open.
  struct TCommentText {
    std::u16string Author, Initials;
    zeq::TDateTime Date = 0;
    std::vector<std::u16string> Lines;
    // Given to the comment its first range start made: a comment is placed
    // once per load, so its text is never copied per start.
    bool Placed = false;
  };
  // A permission over table columns: the cells ACol1..ACol2 of the row
  // become writable at its end.
  struct TZEQCellPermData {
    TZEQTableRow* Row = nullptr;  // not owned: a row of the flow being read
    int32_t Col1 = 0, Col2 = 0;
  };
  struct TOpenRanges {
    std::unordered_map<int32_t, TZEQCharRunLinked*> Bookmarks;
    std::unordered_map<int32_t, TZEQCharRunLinked*> Comments;
    std::unordered_map<std::u16string, TZEQCharRunLinked*> Permissions;
    std::unordered_map<std::u16string, TZEQCellPermData> CellPerms;
    // Column ranges of ended permissions by row: a row's cells open when the
    // row has been read, those of a row read before at the end of the flow.
    std::unordered_map<const TZEQTableRow*, std::vector<std::pair<int32_t, int32_t>>> EndedCells;
    std::unordered_map<int32_t, TZEQCharRunLinked*> Moves;
    // A range start waiting for the next content; Ended when its end came
    // before it was placed (an empty range there).
    enum TStartKind : uint8_t { skBookmark, skComment, skMoveFrom, skMoveTo, skPermission };
    struct TStart {
      TStartKind Kind = skBookmark;
      int32_t Id = 0;
      // Name: a bookmark's or move's name, a permission's id; Author: a
      // move's author, a permission's editor.
      std::u16string Name, Author;
      zeq::TDateTime Date = 0;
      int32_t ColFirst = -1, ColLast = -1;
      int32_t EditGroup = -1;
      bool Ended = false;
    };
    // Starts waiting, in document order, and the index of the last one of
    // each kind and id (permissions by their id text).
    std::vector<TStart> Pending;
    std::unordered_map<uint64_t, size_t> PendingIds;
    std::unordered_map<std::u16string, size_t> PendingPerms;
    // Not owned: the paragraph read last; ends between paragraphs and rows
    // close there.
    TZEQLogPara* LastPara = nullptr;
  };
  TOpenRanges FRanges;
  // The comments part's texts by comment id, for the ranges of every flow.
  std::unordered_map<int32_t, TCommentText> FCommentTexts;
  bool FRangesActive = true;  // off while comment texts are read
  void PlaceStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara);
  // The start mark of each kind of range, appended to APara; nil when none
  // is made (a duplicate id or name, a comment the comments part lacks).
  TZEQCharRunLinked* ReadBookmarkStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara);
  TZEQCharRunLinked* ReadCommentRangeStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara);
  TZEQCharRunLinked* ReadMoveRangeStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara);
  // A permission over table columns gives no mark: it waits for its end.
  TZEQCharRunLinked* PlacePermStart(const TOpenRanges::TStart& AStart, TZEQLogPara& APara);
  // Runs made inside an open text form field or permission are writable.
  bool Writable() const { return InFormField() || !FRanges.Permissions.empty(); }
  // numId of each w:num (the first of its id) to its abstractNumId, -1 when
  // it names none; filled by ReadNumberingDefs for FindNumbering.
  std::unordered_map<int32_t, int32_t> FNumAbstract;
};

// A VML colour: one of the 16 HTML names or "#" with six (or three, each
// doubled) hexadecimal digits, read up to the first blank (Word adds
// " [index]"); 0xRRGGBB. Nothing for any other text.
std::optional<uint32_t> ParseVmlColor(std::u16string_view AText);

// Maps a styles part text into AEditor's style sheet (zeqreaddocxstyles.cpp).
void ReadDefaultStyles(TZEQLogDocEditor& AEditor, std::string_view AStylesXml);
