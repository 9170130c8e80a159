// Paragraphs, paragraph lists and tables: the items of one text flow. A list
// owns paragraphs and tables; a table owns rows, a row owns cells and a cell
// owns a list of its own, so the lists form a tree. Cells and the document
// are the owners ("iterators") of their lists and answer the walks across
// cells, rows and table borders.
//
// Teardown: a list frees its items from the end with no events; a table frees
// its rows, each row its cells, each cell its list. Nothing a destructor
// touches belongs to an owner that is already half gone.
//
// Walks: the flow's next and previous paragraph step over a table without
// rows, a row without cells and a cell a merge covers.
//
// Plain text (the text the Word-to-text batch writes): a list joins its
// items by CR LF, one more after a last paragraph whose pilcrow flag is set;
// a paragraph gives its runs' text, then for each text box it anchors (in
// graphic runs or floating), in anchor order, CR LF and the box's text (AppendTextBoxesPlainText, to
// zeq::Limits::MaxTextBoxDepth); a table its rows joined by CR LF, cells by
// a tab. A row a tracked change deleted with no text left gives nothing, a
// table of such rows not even a line. WritePlainText hands the same text to
// a sink in pieces.
//
// Memory: a paragraph's run list and properties and a cell's properties are
// made on first use (MadeRuns, MadePAPX look without making), a paragraph's
// rarely set members sit in one block made when first set, and the lists'
// events are zeq::TEventSlot. A paragraph's run list and a cell's paragraph
// list tell their owner directly, without handlers of their own.
//
// Copies: a paragraph's copy (Assign, Clone, the lists', cells' and tables'
// copies, paste) takes its floating graphics; each text box of them, and of
// the graphic runs copied with its text, gets a new sub-document of the main
// editor of the copy's flow (as a reader puts every box there, the boxes of
// cells, headers, notes and boxes too), holding a copy of the source box's
// text whenever the paragraph's text is copied, down to
// zeq::Limits::MaxTextBoxDepth boxes in boxes. A list outside an editor's
// flows takes the graphics without their boxes' text; one with no owner
// takes none. A paste adds each pasted paragraph's graphics to those of the
// paragraph it joins, the last pasted paragraph's too. A box that goes (its
// paragraph deleted or assigned again, its run deleted) takes its
// sub-document along, once the copy or deletion that freed it is done.
//
// Editing: zeqlogparaedit.cpp within one paragraph, zeqlogparasedit.cpp
// between positions of a flow (the items a deletion or a paste spans go or
// come in together; paragraphs joined keep the floating graphics of both,
// their boxes' sub-documents moved with them), zeqtablelayout.cpp tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zeqcharrun.h"
#include "model/zeqeventslot.h"
#include "model/zeqgraphictypes.h"
#include "model/zeqnumbering.h"
#include "model/zeqpap.h"
#include "model/zeqsep.h"
#include "model/zeqtap.h"
#include "base/zequtils.h"

class TZEQComment;
class TZEQBookmark;
class TZEQGraphicObj;
class TZEQGraphicPicture;
class TZEQGraphicShape;
class TZEQHyperlink;
class TZEQPicture;
class TZEQStream;
class TZEQLogPara;
class TZEQGraphicObj;
class TZEQGraphicObjList;
class TZEQLogDocEditor;
class TZEQLogParas;
class TZEQLogPos;
class TZEQLogSelection;
class TZEQParaFrame;
class ZEQLogParaFindData;
class TZEQRootData;
class TZEQTable;
class TZEQTableCell;
class TZEQTableRow;

enum TZEQLogParaType : uint8_t { alptPara, alptTable };

using TZEQLogParaEvent = std::function<void(TZEQLogPara* APara)>;
using TZEQLogParaChangeEvent =
    std::function<void(TZEQLogPara* APara, TZEQCharRun* ACharRun, TZEQCharRunChange AChange)>;

// ---- item base -------------------------------------------------------------------------

class TZEQLogParaItem : public TZEQIndexObject {
 public:
  // AParent: the owning list; not owned.
  explicit TZEQLogParaItem(TZEQLogParas* AParent) : FParas(AParent) {}

  TZEQLogParas* Paras() const { return FParas; }
  TZEQCHPX* TempCHPX() const;
  TZEQPAPX* TempPAPX() const;

  // The text a reader sees; never raises for content.
  virtual std::u16string PlainText() const;
  // PlainText appended to AOut (the flow builds one buffer with it).
  virtual void AppendPlainTextTo(std::u16string& AOut) const = 0;
  // A cheap upper estimate of PlainText's length, for reserving.
  virtual size_t PlainTextSizeHint() const = 0;
  virtual std::u16string FileText() const = 0;
  virtual TZEQLogParaType Type_() const = 0;
  // Appends a copy of the item to AParas.
  virtual void Clone(TZEQLogParas* AParas) const = 0;
  // Appends a copy of the part between the two positions (their character
  // positions in the item) to AParas.
  virtual void Clone(TZEQLogParas* AParas, const TZEQLogPos& ALogPos1, const TZEQLogPos& ALogPos2) const = 0;
  virtual void ClearRows() = 0;
  virtual void FormatAll(const TZEQCHPX* ACHPX) = 0;
  virtual void FormatRange(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2) = 0;
  virtual void FormatAllUncond(const TZEQCHPX* ACHPX) = 0;
  virtual int32_t EndOfParaPos() const = 0;
  virtual void CombineCharRuns() = 0;
  virtual double PixHeight() const = 0;
  virtual double PixWidth() const = 0;

 protected:
  friend class TZEQLogParas;
  TZEQLogParas* FParas;  // not owned: the list that owns this item
};

// ---- flow owner --------------------------------------------------------------------------

// The owner of a paragraph list: the document or a table cell.
class TZEQLogParaIterator : public TZEQIndexObject {
 public:
  virtual TZEQTableCell* Cell() const { return nullptr; }
  virtual TZEQLogPara* FirstPara() const = 0;
  virtual TZEQLogPara* LastPara() const = 0;
  virtual TZEQLogPara* NextPara(const TZEQLogPara* APara) const = 0;
  virtual TZEQLogPara* PrevPara(const TZEQLogPara* APara) const = 0;
  virtual TZEQLogPara* NextParaDown(const TZEQLogPara* APara) const = 0;
  virtual TZEQLogPara* PrevParaUp(const TZEQLogPara* APara) const = 0;
  virtual TZEQTableCell* NextCell() const = 0;
  virtual TZEQTableCell* PrevCell() const = 0;
  virtual TZEQTableCell* NextCellDown() const = 0;
  virtual TZEQTableCell* NextCellUp() const = 0;
  virtual TZEQTableCell* NextCellLeft() const = 0;
  virtual TZEQTableCell* NextCellRight() const = 0;
};

// ---- paragraph ---------------------------------------------------------------------------

// The paragraph properties a paragraph is laid out with, as SetupParaData
// builds them: one complete record.
struct TZEQParaData {
  TZEQPAP PAP;
};

class TZEQLogPara final : public TZEQLogParaItem {
 public:
  // Not added to AOwner: the list's adders do that. Fires OnDirtyPara.
  explicit TZEQLogPara(TZEQLogParas* AOwner);
  ~TZEQLogPara() override;

  // The owner of the list that holds the paragraph; nil outside a list.
  TZEQLogParaIterator* Iterator() const;
  // The run list, made on first use (holding the empty run AppendEmptyRun
  // left for it).
  TZEQCharRuns* Runs() const { return FCharRuns ? FCharRuns.get() : MakeRuns(); }
  // The run list when it has been made; nil while the paragraph holds no run
  // or only the empty run of AppendEmptyRun. Readers that only look use it.
  TZEQCharRuns* MadeRuns() const { return FCharRuns.get(); }
  // The paragraph properties, made on first use.
  TZEQPAPX* PAPX() const { return FPAPX ? FPAPX.get() : MakePAPX(); }
  // The properties when they have been made; nil while the paragraph holds none.
  TZEQPAPX* MadePAPX() const { return FPAPX.get(); }
  TZEQSEP* SEP() const { return FExtra ? FExtra->SEP.get() : nullptr; }
  // Takes ownership of AValue (nil frees the current one).
  void SetSEP(std::unique_ptr<TZEQSEP> AValue) {
    if (AValue || FExtra) Extra().SEP = std::move(AValue);
  }
  std::unique_ptr<TZEQSEP> ReleaseSEP() { return FExtra ? std::move(FExtra->SEP) : nullptr; }
  const std::u16string& NumbText() const { return FExtra ? FExtra->NumbText : NoName(); }
  void SetNumbText(std::u16string_view AValue) { Extra().NumbText = AValue; }
  const std::u16string& Name() const { return FExtra ? FExtra->Name : NoName(); }
  void SetName(std::u16string_view AValue) { Extra().Name = AValue; }
  bool Pilcrow() const { return FPilcrow; }
  void SetPilcrow(bool AValue) { FPilcrow = AValue; }
  TZEQRootData* RootData() const;
  TZEQTabStops* TabStops() const { return FPAPX ? FPAPX->TabStops() : nullptr; }

  // Lifecycle.
  void Clear();
  void ClearText();
  void ClearSEP() { SetSEP(nullptr); }
  // Frame settings; nil when the paragraph has none.
  TZEQParaFrame* Frame() const { return FExtra ? FExtra->Frame.get() : nullptr; }
  // Floating graphic objects anchored in the paragraph, owned by it; nil
  // until the first is added.
  TZEQGraphicObjList* Graphics() const { return FExtra ? FExtra->Graphics.get() : nullptr; }
  // Takes AObj over and makes this paragraph its owner.
  TZEQGraphicObj* AddGraphic(std::unique_ptr<TZEQGraphicObj> AObj);
  // A floating picture over APicture (of the document's store), wrapped on
  // the paragraph's left (ALeft) or right; nil for no picture.
  TZEQGraphicPicture* AddPicture(TZEQPicture* APicture, bool ALeft);
  // The file's picture added to the document's store first (the store's
  // "Can not find picture: " for a missing file); nil for a file of no
  // picture type.
  TZEQGraphicPicture* AddPicture(const std::u16string& AFileName, bool ALeft);
  // As on the left, then in front of the text.
  TZEQGraphicPicture* AddPicture(const std::u16string& AFileName);
  // A floating text-box shape over the document's text-box shape type, its
  // sub-document made first; "Document can not have sub docs" outside a
  // main editor's flows (in a header, note or box), and nothing is added.
  TZEQGraphicShape* AddTextBox();
  // AGraphic taken out of the graphics list, not freed: the caller owns it;
  // an emptied list is freed. Nil when the list does not hold it.
  std::unique_ptr<TZEQGraphicObj> SnatchGraphic(TZEQGraphicObj* AGraphic);
  // The frame, created with its defaults when absent.
  TZEQParaFrame* AddFrame();

  // Text readers.
  std::u16string PlainText() const override;
  void AppendPlainTextTo(std::u16string& AOut) const override;
  size_t PlainTextSizeHint() const override;
  std::u16string FileText() const override;
  std::u16string Text() const;
  // One paragraph, one text run holding AValue (not split at line ends).
  void SetPlainText(std::u16string_view AValue);
  std::u16string AsPlainText(int32_t ACharPos1, int32_t ACharPos2) const;
  std::u16string AsPlainTextLeft(int32_t ACharPos) const;
  std::u16string AsPlainTextRight(int32_t ACharPos) const;
  int32_t Count() const { return FCharRuns ? FCharRuns->Count() : int32_t(FEmptyRun); }
  TZEQCharRun* GetItems(int32_t AIndex) const { return Runs()->GetItems(AIndex); }
  TZEQCharRun* Items(int32_t AIndex) const { return GetItems(AIndex); }
  TZEQCharRun* CRFirst() const { return FCharRuns || FEmptyRun ? Runs()->First() : nullptr; }
  TZEQCharRun* CRLast() const { return FCharRuns || FEmptyRun ? Runs()->Last() : nullptr; }
  TZEQCHPX* LastCHPX() const;
  int32_t EndOfParaPos() const override;
  int32_t Len() const;
  int32_t TextLength() const { return FCharRuns ? FCharRuns->TextLength() : 0; }
  bool Empty() const;
  bool IsZeroLength() const;
  bool HasText() const;
  bool HasPageBreak() const;
  TZEQCHPX* CHPXAtPos(int32_t CP) const;
  char16_t CharAtPos(int32_t CP) const;
  char16_t GetChar(int32_t P) const;

  // Navigation through the iterator (nil without one).
  TZEQLogPara* First() const;
  TZEQLogPara* Last() const;
  TZEQLogPara* Next() const;
  TZEQLogPara* Prev() const;
  TZEQLogPara* NextRow() const;
  TZEQLogPara* PrevRow() const;
  TZEQLogPara* NextInParas() const;
  TZEQLogPara* PrevInParas() const;
  // The nearest preceding paragraph item of the same list; nil.
  TZEQLogPara* Prevpara() const;
  bool NextIsTable() const;
  TZEQTableCell* Cell() const;
  int32_t RootIndex() const;
  TZEQSEP* FindNextSEP() const;
  TZEQSEP* FindPrevSEP() const;
  TZEQCharRunFootnote* FindNextFootnoteRef(int32_t ACP, bool AEndnote) const;

  // Builders (appending at the end).
  void AppendPlainText(const TZEQCHPX* ACHPX, std::u16string_view AText);
  void AppendPlainText(std::u16string_view AText);
  void AppendTextUncond(const TZEQCHPX* ACHPX, std::u16string_view S);
  void AppendCharRun(std::unique_ptr<TZEQCharRun> ACR);
  // Appends an empty text run without properties (the run a reader gives a
  // paragraph without content). While it is the paragraph's only run it
  // takes no memory: it is made with the run list, when that is first used.
  void AppendEmptyRun();
  void Append(const TZEQLogPara& APara);
  // Takes every run of ARuns over (ARuns is left empty).
  void Append(TZEQCharRuns& ARuns);
  void AppendTab(int32_t ACount = 1);
  void AppendBreak(TZEQCharRunBreakType ABreakType);
  TZEQPAPX* AddPAPX() { return PAPX(); }
  // Frees the current SEP; adopts ASEP when given, else a new one over
  // AMasterSEP and the document settings with type AType.
  TZEQSEP* AddSEP(TZEQSEP* AMasterSEP, std::unique_ptr<TZEQSEP> ASEP, TZEQSEPType AType);
  void AddTabStops();
  void RemoveTabStops() {
    if (FPAPX) FPAPX->RemoveTabStops();
  }
  void DoInheritCHPX(TZEQCharRun* ACR) const;
  void CombineCharRuns() override {
    if (FCharRuns) FCharRuns->Combine2();
  }
  // Takes over the previous (else the next) paragraph's numbering when this
  // one has none.
  void CheckNumbering();
  // AParaData from, in this order: the master paragraph properties; in a
  // table cell the paragraph properties of the table's style, or without
  // them no space before or after; the paragraph's PAPX; the own PAPX of
  // its numbering level when it is numbered.
  void SetupParaData(TZEQParaData& AParaData) const;
  // Tab positions (points) up to APaperWidth: the paragraph's stops, else
  // multiples of the document's default tab width.
  void GetTabs(double APaperWidth, std::vector<double>& ATabs) const;
  // The tab stop a tab at pixel offset AWidth reaches (pixels: points x
  // PPIX / 72); APixelPos receives the stop's offset. The first tab of a
  // paragraph's first line with no stops of its own and a styled hanging and
  // left indent goes to the left indent (the list's TempTab), APixelPos
  // moved on by it. Otherwise the paragraph's stops (else its style's) from
  // the left indent on, then the default stops; where the default stops
  // cannot advance (no resolution or no default tab width), the last stop
  // taken. Adds an empty tab-stop list to a paragraph that has none.
  const TZEQTabStop& MapTab(double& APixelPos, bool AIsFirstTabAndFirstRow, double AWidth);

  // Copies.
  void Assign(const TZEQLogPara& APara, bool AAssignText);
  void Clone(TZEQLogParas* AParas) const override;
  // Appends a copy of the runs between the two character positions.
  void Clone(TZEQLogParas* AParas, int32_t ACharPos1, int32_t ACharPos2) const;
  // The same between the positions' character positions.
  void Clone(TZEQLogParas* AParas, const TZEQLogPos& ALogPos1, const TZEQLogPos& ALogPos2) const override;
  // Copies of the runs of [ACharPos1, ACharPos2), each of its own kind, text
  // cut at the positions, handed to APut in order (parented to this run list)
  // with the run each was made from.
  void CopyRuns(int32_t ACharPos1, int32_t ACharPos2,
                const std::function<void(std::unique_ptr<TZEQCharRun>, const TZEQCharRun&)>& APut) const;

  // Remaining item slots.
  TZEQLogParaType Type_() const override { return alptPara; }
  void ClearRows() override {}
  void FormatAll(const TZEQCHPX* ACHPX) override;
  void FormatRange(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2) override;
  void FormatAllUncond(const TZEQCHPX* ACHPX) override;
  double PixHeight() const override { return FExtra ? FExtra->PixHeight : 0; }
  double PixWidth() const override { return FExtra ? FExtra->PixWidth : 0; }
  // Layout stores its measures here.
  void SetPixSize(double AWidth, double AHeight) {
    if (!FExtra && AWidth == 0 && AHeight == 0) return;
    Extra().PixWidth = AWidth;
    Extra().PixHeight = AHeight;
  }

  // ---- editing at a position ----
  // Positions are 1-based; a range [ACharPos1, ACharPos2) holds its first
  // position and not its last; 2147483647 (or any position at or past the
  // end) means the end. Atoms are never split, and a new run never takes
  // the place of an existing one.

  // A run boundary at ACP: the run on its right, or on its left.
  TZEQCharRun* MakeInsertionPoint(int32_t ACP, bool AReturnLeftPart);
  // Positions CP1..CP2 of CR in a run of their own (atoms are returned as they are).
  TZEQCharRun* SplitAndInsertCR(TZEQCharRun* CR, int32_t CP1, int32_t CP2);
  // A new empty text run at ACP, inheriting formatting.
  TZEQCharRun* InsertCharRun(int32_t ACP);
  // Puts ACR (reparented) at ACP.
  void InsertCharRun(int32_t ACP, std::unique_ptr<TZEQCharRun> ACR);
  // Takes every run of ARuns over, in order, at ACP (ARuns is left empty).
  void InsertCharRuns(int32_t ACP, TZEQCharRuns& ARuns);
  // Typing: S goes into the run at ACP (at a boundary, the text-like run on the left).
  void InsertText(std::u16string_view S, int32_t ACP, bool InCRLeft = false);
  void InsertPlainText(int32_t ACharPos, std::u16string_view AText);
  // Text as a file holds it: a tab gives a tab run, CR a paragraph break that
  // carries the rest of the paragraph on; every other character, LF and the
  // other control characters included, is text. A break refused under
  // protection ends the insertion there.
  void InsertFileText(int32_t ACharPos, std::u16string_view AText);
  // Copies of ASrcPara's runs in [ASrcCharPos1, ASrcCharPos2), each of its
  // own kind, put in at ADestCharPos (ASrcPara may be this paragraph).
  // False, and nothing changed, when this paragraph has no run.
  bool Insert(int32_t ADestCharPos, const TZEQLogPara& ASrcPara, int32_t ASrcCharPos1, int32_t ASrcCharPos2);
  // The same for a valid selection within one paragraph; false for any
  // other (a range across paragraphs is pasted by the list's Insert).
  bool Insert(int32_t ADestCharPos, const TZEQLogSelection& ASelection);
  // Text with leading formatting codes ("\B" and the like), each "\" starting a new run.
  void InsertFormattedText(const TZEQCHPX* ACHPX, int32_t ACharPos, std::u16string_view AText);
  void InsertFormattedText(int32_t ACharPos, std::u16string_view AText) { InsertFormattedText(nullptr, ACharPos, AText); }
  void AppendFormattedText(const TZEQCHPX* ACHPX, std::u16string_view AText);
  void AppendFormattedText(std::u16string_view AText) { AppendFormattedText(nullptr, AText); }
  // Removes [ACharPos1, ACharPos2); with ARevision the runs stay, marked by
  // clones of it (runs of a revision with id -1 go). Nothing under enforced
  // protection when a run of the range is read-only.
  void DeleteText(int32_t ACharPos1, int32_t ACharPos2, const TZEQRevisionData* ARevision = nullptr);
  void DeleteTextToEnd(int32_t ACharPos) { DeleteText(ACharPos, Len() + 1, nullptr); }
  TZEQCharRunBreak* InsertBreak(TZEQCharRunBreakType ABreakType, int32_t ACharPos);
  TZEQCharRunTab* InsertTab(int32_t ACharPos);
  TZEQCharRunFootnote* InsertFootnote(int32_t ACharPos);
  TZEQCharRunFootnote* InsertFootnoteRef(int32_t ACharPos);

  // Formatting; the range forms format [ACharPos1, ACharPos2) and an empty
  // range leaves an empty run with the formatting for text typed next.
  void FormatRangeUncond(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2);
  bool FormatWord(const TZEQCHPX* ACHPX, int32_t ACharPos);
  void ApplyRevision(const TZEQRevisionData& ARevision);
  void ApplyRevision(const TZEQRevisionData& ARevision, int32_t ACharPos1, int32_t ACharPos2);

  // Words, character classes and search.
  TZEQCharType CharTypeAtPos(int32_t CP) const;
  bool FindFirstCharOfCharType(TZEQCharType ACharType, int32_t& ACharPos) const;
  bool FindLastCharOfCharType(TZEQCharType ACharType, int32_t& ACharPos) const;
  bool FindNextWord(int32_t& CP) const;
  bool FindPrevWord(int32_t& CP) const;
  bool WordAtPos(int32_t CP, int32_t& P1, int32_t& P2) const;
  bool WordAtPos(int32_t CP, int32_t& P1, int32_t& P2, TZEQCharRun*& ACR1, TZEQCharRun*& ACR2) const;
  void BeginFindText(std::u16string_view AText, int32_t ACharPos, uint8_t AOptions);
  bool FindTextNext(int32_t& ACharPos);
  void EndFindText();

  // ---- fields, marks, links, graphics and numbering ----
  TZEQCharRunSimpleField* InsertField(const TZEQCHPX* ACHPX, int32_t ACP, std::u16string_view AText,
                                      std::u16string_view AInstr);
  TZEQCharRunSimpleField* AppendField(const TZEQCHPX* ACHPX, std::u16string_view AText, std::u16string_view AInstr);
  TZEQCharRunSimpleField* AppendField(std::u16string_view AText, std::u16string_view AInstr) {
    return AppendField(nullptr, AText, AInstr);
  }
  TZEQCharRun* AppendComplexField(std::u16string_view AText, std::u16string_view ACode);
  TZEQCharRun* BeginTOC(std::u16string_view AText, std::u16string_view ACode);
  TZEQCharRun* EndTOC();
  // Nil (error 4100 reported) when the document has a bookmark of that name.
  TZEQBookmark* InsertBookmark(int32_t ACharPos, std::u16string_view AName);
  TZEQBookmark* AppendBookmark(std::u16string_view AName) { return InsertBookmark(2147483647, AName); }
  void EndBookmark(TZEQBookmark* ABookmark);
  // The end mark at ACharPos of this paragraph (the start mark lies before it in the flow).
  void EndBookmark(TZEQBookmark* ABookmark, int32_t ACharPos);
  TZEQBookmark* InsertBookmark(int32_t ACharPos, std::u16string_view AName, std::u16string_view AText);
  TZEQBookmark* AppendBookmark(std::u16string_view AName, std::u16string_view AText) {
    return InsertBookmark(2147483647, AName, AText);
  }
  // Around [ACharPos1, ACharPos2).
  TZEQBookmark* InsertBookmark(int32_t ACharPos1, int32_t ACharPos2, std::u16string_view AName);
  TZEQComment* AppendComment(const TZEQCHPX* ACHPX, std::u16string_view AAuthor, std::u16string_view AText);
  TZEQComment* AppendComment(std::u16string_view AAuthor, std::u16string_view AText) {
    return AppendComment(nullptr, AAuthor, AText);
  }
  // One comment line per string (a string's own line breaks make more).
  TZEQComment* AppendComment(const TZEQCHPX* ACHPX, std::u16string_view AAuthor,
                             const std::vector<std::u16string>& AStrings);
  TZEQComment* AppendComment(std::u16string_view AAuthor, const std::vector<std::u16string>& AStrings) {
    return AppendComment(nullptr, AAuthor, AStrings);
  }
  void EndComment(TZEQComment* AComment);
  TZEQComplexField* AppendFormFieldText(const TZEQCHPX* ACHPX, std::u16string_view AName, int32_t AMaxLength,
                                        std::u16string_view ADefault);
  TZEQComplexField* AppendFormFieldComboBox(const TZEQCHPX* ACHPX, std::u16string_view AName,
                                            const std::vector<std::u16string>& AValues, int32_t ADefault);
  // AValues as a comma text: items apart by commas or blanks, a quoted item
  // ("a, b") taken whole with "" for a quote.
  TZEQComplexField* AppendFormFieldComboBox(const TZEQCHPX* ACHPX, std::u16string_view AName,
                                            std::u16string_view AValues, int32_t ADefault);
  TZEQComplexField* AppendFormFieldCheckBox(const TZEQCHPX* ACHPX, std::u16string_view AName, bool ADefault);
  TZEQComplexField* AppendFormFieldText(std::u16string_view AName, int32_t AMaxLength, std::u16string_view ADefault) {
    return AppendFormFieldText(nullptr, AName, AMaxLength, ADefault);
  }
  TZEQComplexField* AppendFormFieldComboBox(std::u16string_view AName, const std::vector<std::u16string>& AValues,
                                            int32_t ADefault) {
    return AppendFormFieldComboBox(nullptr, AName, AValues, ADefault);
  }
  TZEQComplexField* AppendFormFieldComboBox(std::u16string_view AName, std::u16string_view AValues,
                                            int32_t ADefault) {
    return AppendFormFieldComboBox(nullptr, AName, AValues, ADefault);
  }
  TZEQComplexField* AppendFormFieldCheckBox(std::u16string_view AName, bool ADefault) {
    return AppendFormFieldCheckBox(nullptr, AName, ADefault);
  }
  // Nil (and nothing inserted) when no run is found at ACharPos.
  TZEQComplexField* InsertFormFieldText(int32_t ACharPos, std::u16string_view AName, std::u16string_view ADefault,
                                        int32_t AMaxLength);
  TZEQComplexField* InsertFormFieldComboBox(int32_t ACharPos, std::u16string_view AName, int32_t ADefault,
                                            const std::vector<std::u16string>& AValues);
  TZEQComplexField* InsertFormFieldComboBox(int32_t ACharPos, std::u16string_view AName, int32_t ADefault,
                                            std::u16string_view AValues);
  TZEQComplexField* InsertFormFieldCheckBox(int32_t ACharPos, std::u16string_view AName, bool ADefault);
  TZEQCharRunHyperlink* InsertHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink, std::u16string_view AText,
                                        int32_t ACharPos);
  // The document's target of that address (added when absent).
  TZEQHyperlink* InsertHyperlink(const TZEQCHPX* ACHPX, std::u16string_view AAddress, std::u16string_view AText,
                                 int32_t ACharPos);
  TZEQCharRunHyperlink* AppendHyperlink(const TZEQCHPX* ACHPX, TZEQHyperlink* AHyperlink, std::u16string_view AText);
  // Always a new target: a URL target for an address with a scheme, else a bookmark target.
  TZEQHyperlink* AppendHyperlink(const TZEQCHPX* ACHPX, std::u16string_view AAddress, std::u16string_view AText);
  // The text runs of [ACharPos1, ACharPos2) become hyperlink runs of a new
  // target (URL or bookmark by the address) in the "Hyperlink" style.
  TZEQHyperlink* MakeHyperlink(std::u16string_view AAddress, int32_t ACharPos1, int32_t ACharPos2);
  TZEQGraphicObj* InsertGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic, int32_t ACharPos, bool AFullWidth = false);
  TZEQGraphicObj* AppendGraphic(std::unique_ptr<TZEQGraphicObj> AGraphic) {
    return InsertGraphic(std::move(AGraphic), 2147483647, false);
  }
  // APicture belongs to the document's picture store.
  TZEQGraphicPicture* InsertPicture(TZEQPicture* APicture, int32_t ACharPos);
  // The picture added to the document's store from the stream (by its
  // content for aptUnknown, else with the type's extension) or from the
  // file, then inserted; nil, and nothing inserted, when the store takes no
  // picture of it. A missing file raises "Can not find picture: ".
  TZEQGraphicPicture* InsertPicture(TZEQStream& AStream, TZEQPictureType APictType, int32_t ACharPos);
  TZEQGraphicPicture* InsertPicture(const std::u16string& AFileName, int32_t ACharPos);
  TZEQGraphicPicture* AppendPicture(TZEQPicture* APicture) { return InsertPicture(APicture, 2147483647); }
  TZEQGraphicPicture* AppendPicture(TZEQStream& AStream, TZEQPictureType APictType) {
    return InsertPicture(AStream, APictType, 2147483647);
  }
  TZEQGraphicPicture* AppendPicture(const std::u16string& AFileName) { return InsertPicture(AFileName, 2147483647); }
  TZEQGraphicObj* InsertHorizontalLine(int32_t ACharPos, TZEQGrObjHorizAlignmentType AAlign, double AHeight);
  // The same line in a full-width graphic run appended at the end.
  TZEQCharRunGraphic* _AppendHorizontalLine(TZEQGrObjHorizAlignmentType AAlign, double AHeight);
  TZEQGraphicObj* AppendHorizontalLine(TZEQGrObjHorizAlignmentType AAlign, double AHeight);
  // An inline shape over the document's text-box shape type holding a text
  // box whose text is a new sub-document of the flow's editor (one empty
  // paragraph). Raises "Document can not have sub docs" when the flow is not
  // a main editor's (a header, footer, note or text box, or no editor).
  TZEQGraphicShape* InsertTextBox(int32_t ACharPos);
  TZEQGraphicShape* AppendTextBox() { return InsertTextBox(2147483647); }
  void BeginBullet();
  void BeginNumbering(TZEQNumberingStyleType AListStyle);
  void BeginMultilevel(TZEQMultilevelListStyle AListStyle);
  void MakeNumbering(zeq::IPropNumbering* ANumbering);
  // A level outside 0..8 is ignored.
  void ChangeMultilevelLevel(int32_t ALevel);
  void EndBulletNumbering();
  void RemoveBulletNumbering();

 private:
  friend class TZEQLogParas;
  friend class TZEQCharRuns;
  void AppendRun(std::unique_ptr<TZEQCharRun> ACR);
  void FireDirty();
  void RunChanged(TZEQCharRun* ACR, TZEQCharRunChange AChange);
  // After a change of runs: the search re-reads the text, the list hears of it.
  void Edited();
  // Index at which a run put at ACP starts at ACP (a text-like run holding
  // ACP strictly inside is split first).
  int32_t BoundaryIndex(int32_t ACP);
  // The run placed at ACharPos by the common rule; returned.
  TZEQCharRun* PlaceRun(std::unique_ptr<TZEQCharRun> ARun, int32_t ACharPos, bool AInherit);
  void FormatRuns(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2, bool AUncond);
  bool BookmarkNameTaken(std::u16string_view AName) const;
  TZEQComplexField* FormFieldAppend(const TZEQCHPX* ACHPX, std::unique_ptr<TZEQComplexField> AField,
                                    std::u16string_view AResult, bool AInherit);
  TZEQComplexField* FormFieldInsert(int32_t ACP, std::unique_ptr<TZEQComplexField> AField,
                                    std::u16string_view AResult);
  void HyperlinkStyleStep(TZEQCharRun& ARun) const;
  // Steps of Assign: the properties (PAPX, tab stops, SEP, frame); the
  // floating graphics, which become copies of APara's (AKeepOwn: the copies
  // follow the paragraph's own); each copied text box gets a sub-document
  // of the main editor, holding a copy of its source box's text when
  // ACopyBoxText. Nothing without an iterator.
  void AssignProps(const TZEQLogPara& APara);
  void AssignGraphics(const TZEQLogPara& APara, bool ACopyBoxText, bool AKeepOwn = false);
  // ACopy, placed in this paragraph or about to be, a copy of ASource: when
  // both are graphic runs and the copy's graphic has a text box, the box gets
  // a sub-document of the main editor holding a copy of ASource's box text
  // (as a floating graphic's box does; nothing outside an editor).
  void CopyRunBox(const TZEQCharRun& ACopy, const TZEQCharRun& ASource);
  // CopyRunBox for each run of ACopies from AFrom on, copies in order of
  // ASource's runs.
  void CopyRunBoxes(const TZEQCharRuns& ACopies, int32_t AFrom, const TZEQCharRuns& ASource);
  // The copy's box (ACopy's, a copy of ASource or of nothing) gets its
  // sub-document of AEditor.
  void GiveCopiedBox(TZEQLogDocEditor& AEditor, TZEQGraphicObj& ACopy, const TZEQGraphicObj* ASource,
                     bool ACopyBoxText);
  // Steps of a join: APara's floating graphics move after this paragraph's
  // own, their boxes' sub-documents anchored here (nothing moves when the
  // room cannot be had); the boxes of the graphic runs from AFrom on, moved
  // here, are anchored here.
  void TakeGraphics(TZEQLogPara& APara);
  void AnchorRunBoxes(int32_t AFrom);
  void SetListParagraphStyle(bool AOn);

  TZEQCharRuns* MakeRuns() const;
  TZEQPAPX* MakePAPX() const;

  mutable std::unique_ptr<TZEQCharRuns> FCharRuns;  // nil until first used
  mutable std::unique_ptr<TZEQPAPX> FPAPX;  // nil until first used
  // What most paragraphs never hold, kept apart and made when first set
  // (members freed last first, as they are declared).
  struct TExtra {
    TExtra();
    ~TExtra();
    std::unique_ptr<TZEQSEP> SEP;
    std::unique_ptr<TZEQParaFrame> Frame;
    std::unique_ptr<TZEQGraphicObjList> Graphics;
    std::u16string NumbText;
    std::u16string Name;
    double PixWidth = 0;
    double PixHeight = 0;
    std::unique_ptr<ZEQLogParaFindData> FindData;  // a running search; nil
  };
  static const std::u16string& NoName();
  TExtra& Extra();
  std::unique_ptr<TExtra> FExtra;
  bool FPilcrow = false;
  mutable bool FEmptyRun = false;  // without a run list: holds one empty run
};

// ---- numbering calls ---------------------------------------------------------------------

namespace zeq {
// The numbering operations the list's numbering step needs; the document
// editor implements them. Without one the step only copies or removes
// numbering that is already there.
class ILogParaNumbering {
 public:
  virtual ~ILogParaNumbering() = default;
  virtual void BeginBullet(TZEQLogPara& APara, TZEQBulletListStyle AStyle) = 0;
  virtual void BeginMultilevel(TZEQLogPara& APara, TZEQMultilevelListStyle AStyle,
                               TZEQNumberingStyleType ANumberStyle) = 0;
  // The level ALevel of the list that ANumbering belongs to; nil.
  virtual IPropNumbering* LevelOf(IPropNumbering* ANumbering, int32_t ALevel) = 0;
};
// The paragraphs' own numbering operations: a bullet or numbered list of
// the document started on the paragraph, a level of the same list for a
// continuation (ANumbering itself when the level does not exist). Stateless;
// the editor installs it on its body.
ILogParaNumbering& ParaNumbering();
}  // namespace zeq

// ---- paragraph list ----------------------------------------------------------------------

class TZEQLogParas final : public TZEQIndexObjectList {
 public:
  // AIterator: the owner of the flow; ARootData: the document's shared
  // context; ACell: the owning cell or nil. None is owned; all outlive the list.
  TZEQLogParas(TZEQLogParaIterator* AIterator, TZEQRootData* ARootData, TZEQTableCell* ACell = nullptr);
  ~TZEQLogParas() override;

  TZEQLogParaIterator* Iterator() const { return FIterator; }
  TZEQTableCell* Cell() const { return FCell; }
  TZEQRootData* RootData() const { return FRootManager; }
  TZEQPAP* MasterPAP() const;
  bool InheritCHPX() const;
  void SetInheritCHPX(bool AValue);

  TZEQNumberingStyleType AutoNumbering = anstNone;
  int32_t NumberingLevel = 0;
  TZEQBulletListStyle BulletStyle = TZEQBulletListStyle{};
  // A cell's list without an OnDirtyPara handler tells the cell's row.
  zeq::TEventSlot<TZEQLogParaEvent> OnDirtyPara;
  zeq::TEventSlot<TZEQFloatResEvent> OnParentWidth;
  zeq::TEventSlot<TZEQLogParaChangeEvent> OnParaChange;
  // Not owned; nil until the editor sets it.
  zeq::ILogParaNumbering* Numbering = nullptr;

  void BeginUpdate() { SetUpdating(true); }
  void EndUpdate() { SetUpdating(false); }
  // Frees every item, the last first, with no section hand-over.
  void Clear();

  // Adders; each returns the new item.
  TZEQLogPara* _Add();
  TZEQLogPara* _Add(const TZEQPAPX* APAPX);
  TZEQLogPara* _Add(std::unique_ptr<TZEQLogPara> APara);
  TZEQLogPara* AppendPara();
  TZEQLogPara* AppendPara(const TZEQPAPX* APAPX);
  TZEQLogPara* AppendPara(std::u16string_view AText);
  void AppendStrings(const std::vector<std::u16string>& AStrings);
  TZEQLogPara* Insert(int32_t AIndex);
  TZEQLogPara* _Insert(int32_t AIndex, const TZEQLogPara* AInheritFrom, std::u16string_view AText);
  TZEQLogPara* _Insert(int32_t AIndex, TZEQCharRuns& ARuns);
  void Insert(int32_t AIndex, const TZEQLogParas& AParas);
  TZEQTable* AddTable();
  // Nil unless 1 <= ACols <= 63 and 1 <= ARows <= 32767.
  TZEQTable* AddTable(int32_t ACols, int32_t ARows);
  TZEQTable* InsertTable(int32_t AIndex);
  // A numbered paragraph at level ALevel (1-based) of ANumberings.
  TZEQLogPara* AddBullet(TZEQNumberings* ANumberings, const TZEQPAPX* APAPX, int32_t ALevel);

  // Typed access.
  TZEQLogParaItem* GetItems(int32_t AIndex) const {
    return static_cast<TZEQLogParaItem*>(TZEQIndexObjectList::GetItems(AIndex));
  }
  TZEQLogParaItem* Items(int32_t AIndex) const { return GetItems(AIndex); }
  // Raise "Para item is not para" / "Para item is not table" on the other kind.
  TZEQLogPara* GetParas(int32_t AIndex) const;
  TZEQTable* GetTables(int32_t AIndex) const;
  TZEQLogParaItem* _First() const { return GetItems(0); }
  TZEQLogParaItem* _Last() const { return GetItems(Count() - 1); }
  // First / last paragraph, descending into tables; nil when there is none.
  TZEQLogPara* First() const;
  TZEQLogPara* Last() const;
  TZEQLogPara* Next(const TZEQLogParaItem* APara) const;
  TZEQLogPara* Prev(int32_t AIndex) const;
  TZEQLogPara* Prev(const TZEQLogParaItem* APara) const { return Prev(APara->Index()); }
  TZEQLogPara* ParaAtIndex(int32_t AIndex) const;
  // First / last paragraph through the first (last) cell's list of a table
  // (its rows' cells taken in order); nil when there is none.
  TZEQLogPara* _FirstPara() const;
  TZEQLogPara* _LastPara() const;
  // Position 1 of the first paragraph / the end-of-paragraph position of
  // the last one; cleared positions for a list without paragraphs.
  TZEQLogPos FirstPos() const;
  TZEQLogPos LastPos() const;
  // The scratch stop of MapTab; made on first use.
  TZEQTabStop& TempTab();
  bool Empty() const { return Count() == 0; }
  int32_t Level() const;
  TZEQLogParas* RootParas() const;
  // The main editor whose text boxes hold the text of this flow's boxes (of
  // a header's, a note's or a box's flow too); nil outside an editor.
  TZEQLogDocEditor* MainEditor() const;

  // Text of the flow.
  std::u16string PlainText() const;
  void AppendPlainTextTo(std::u16string& AOut) const;
  // PlainText handed to ASink in pieces of about AChunk units (whole items),
  // so the whole text is never held at once. Memory that runs out on the
  // way (in ASink too) raises "Out of memory: plain text".
  void WritePlainText(const std::function<void(std::u16string_view)>& ASink, size_t AChunk = 1 << 16) const;
  size_t PlainTextSizeHint() const;
  std::u16string FileText() const;
  void GetStrings(std::vector<std::u16string>& AStrings) const;
  bool HasText() const;
  int32_t TextLength() const;
  void SetPlainText(std::u16string_view AValue);
  void SetFileText(std::u16string_view AValue);
  void SetStrings(const std::vector<std::u16string>& AStrings);
  void SetEmpty();
  void SetEmptyKeepStyles();

  // Whole-flow operations.
  void CombineCharRuns();
  void CombineCharRuns(int32_t AIndex1, int32_t AIndex2);
  void ClearRows();
  void ClearMisspelled();
  // Clears the selection flags of every table cell, nested ones too.
  void ClearSelectedTables();
  void CompactCHPXPAPX();
  // Every run of the flow, nested tables too, gets a copy of ARevision.
  void ApplyRevision(const TZEQRevisionData& ARevision);
  void Validate();
  void MakeDirty(const TZEQLogPara* APara1, const TZEQLogPara* APara2);
  // APara changed: OnDirtyPara, else the owning cell's row is told.
  void NotifyDirty(TZEQLogPara* APara) const;
  bool FindMarker(int32_t AStartIndex, int32_t AId, TZEQLogPara*& APara, TZEQCharRun*& ACharRun) const;
  // The first graphic run holding AGraphic, tables descended into: ALP :=
  // (its paragraph, its start position). False, ALP untouched, when none.
  bool FindGraphic(const TZEQGraphicObj* AGraphic, TZEQLogPos& ALP) const;
  double PixHeight() const;
  double PixWidth() const;
  // The widest laid-out item: the paragraphs' row widths and the tables'
  // widths, as layout stored them.
  double PaginatedPixWidth() const;
  // The first watermark among the graphics of the list's paragraphs (a
  // watermark stands in a header's paragraphs, not in table cells); nil.
  TZEQGraphicShape* FindWatermark() const;
  double SpaceBefore() const;
  double SpaceAfter() const;

  // Copies and transfer.
  void Assign(const TZEQLogParas& AParas, bool AAssignText);
  void Append(const TZEQLogParas& AParas);
  void Clone(TZEQLogParas* AParas, const TZEQLogPara* APara1, int32_t ACharPos1, const TZEQLogPara* APara2,
             int32_t ACharPos2) const;
  // The same between two positions of this list's paragraphs.
  void Clone(TZEQLogParas* AParas, const TZEQLogPos& ALogPos1, const TZEQLogPos& ALogPos2) const;
  void SnatchParas(TZEQLogParas& AParas);

  // Every paragraph of the flow, tables descended into, in reading order.
  void ForEachPara(const std::function<void(TZEQLogPara&)>& AVisit) const;

  // ---- editing across paragraphs ----
  // Each works in the lists of the positions' own paragraphs; a range
  // between two positions is walked with the flow's next paragraph, so it
  // crosses into and out of tables. Reversed positions are taken in order;
  // positions of different flows change nothing.

  // Removes [AFirstPos, ALastPos); across paragraphs of one list the two
  // remaining parts are joined (without ARevision), runs moved so that
  // marks, fields and note references stay whole.
  void DeleteText(const TZEQLogPos& AFirstPos, const TZEQLogPos& ALastPos, const TZEQRevisionData* ARevision = nullptr);
  // The same, telling where the range's start and end stand afterwards (one
  // place once the parts are joined; the start moves on when its paragraph went).
  void DeleteText(const TZEQLogPos& AFirstPos, const TZEQLogPos& ALastPos, const TZEQRevisionData* ARevision,
                  TZEQLogPos& AStart, TZEQLogPos& AEnd);
  // Between the selection's two positions (the selections of its list are
  // not adjusted: TZEQLogSelection::Delete does that).
  void DeleteText(const TZEQLogSelection& ASelection, const TZEQRevisionData* ARevision = nullptr);
  // The paragraph break at APos; the paragraph that begins at the break.
  TZEQLogPara* SplitAtPos(const TZEQLogPos& APos);
  // A copy of ATable (with its text) before APos's paragraph, split at APos first.
  TZEQTable* Insert(const TZEQLogPos& ALogPos, const TZEQTable& ATable);
  // Pastes a copied flow at ALogPos: every item but the last is inserted
  // whole, a last paragraph's runs go in at the position, a last table once.
  void Insert(const TZEQLogPos& ALogPos, const TZEQLogParas& AParas);
  void InsertPageBreak(const TZEQLogPos& APos);
  // At the end of the paragraph or in an empty list: after it; at its
  // beginning: before it; elsewhere nil.
  TZEQTable* InsertTableAtPos(const TZEQLogPos& APos);
  // Joins paragraph Index + 1 to paragraph Index: its runs move, and its
  // floating graphics follow the first's, their boxes anchored there.
  void MergeNext(int32_t Index);
  void FormatAll(const TZEQCHPX* ACHPX);
  void FormatRange(const TZEQCHPX* ACHPX, const TZEQLogPos& APos1, const TZEQLogPos& APos2);
  void FormatRangeUncond(const TZEQCHPX* ACHPX, const TZEQLogPos& APos1, const TZEQLogPos& APos2);
  void ToggleFormat(TZEQChpId Id, const TZEQLogPos& APos1, const TZEQLogPos& APos2);
  // Merges APAPX into every paragraph from APara1 to APara2 in flow order.
  void ApplyParaFormat(const TZEQPAPX* APAPX, TZEQLogPara* APara1, TZEQLogPara* APara2);
  TZEQLogPara* AddTOCItem(std::u16string_view AStyle, std::u16string_view AText);
  // Nil when ATOCPara holds no " PAGEREF" instruction.
  TZEQLogPara* AddTOCReference(TZEQLogPara* ATOCPara, std::u16string_view AStyle, std::u16string_view AText);

 protected:
  void Notify(TZEQIndexObject* AItem, TZEQListNotification AAction) override;

 private:
  friend class TZEQLogPara;
  std::unique_ptr<TZEQLogPara> NewPara();
  std::unique_ptr<TZEQLogPara> MakePara(int32_t AIndex);
  void NumberingStep(TZEQLogPara& APara, const TZEQLogPara* ANeighbour);
  void HandOverSEP(TZEQLogPara& APara);

  friend class TZEQTableCell;
  TZEQLogParaIterator* FIterator;  // not owned
  TZEQTableCell* FCell;            // not owned
  TZEQRootData* FRootManager;      // not owned
  std::unique_ptr<TZEQTabStop> FTempTab;
  bool FClearing = false;
  bool FTellsRow = false;  // the owning cell's row hears of changes
};

// ---- tables ------------------------------------------------------------------------------

enum TZEQTableCellFlag : uint8_t { atcfSelected, atcfMerged, atcfMergedRoot, atcfMergedLast };
enum TZEQMouseCellHit : uint8_t { amchNone, amchInside, amchLeftEdge, amchTopEdge, amchRightEdge, amchBottomEdge };
using TZEQTableCellFlags = uint8_t;  // bit n: the flag of ordinal n
// The vertical alignment enumeration is the property layer's.
using TZEQTableCellAlignVert = TZEQCellVertAlign;

// Rows of a table; keeps every row's Index current.
class TZEQTableRows final : public TZEQIndexObjectList {
 public:
  explicit TZEQTableRows(TZEQTable* ATable) : FTable(ATable) {}
  TZEQTable* Table() const { return FTable; }
  TZEQTableRow* Add();
  TZEQTableRow* Add(std::unique_ptr<TZEQTableRow> ARow);
  TZEQTableRow* Insert(int32_t AIndex);
  TZEQTableRow* GetItems(int32_t AIndex) const;
  TZEQTableRow* Last() const;
  void Assign(const TZEQTableRows& ARows, bool AAssignText);
  void Assign(const TZEQTableRows& ARows, int32_t ARow1, int32_t ARow2, bool AAssignText);
  void ClearContent();

 private:
  TZEQTable* FTable;  // not owned: the owner
};

class TZEQTable final : public TZEQLogParaItem {
 public:
  // Not added to AParent; raises the nesting count of every enclosing table.
  explicit TZEQTable(TZEQLogParas* AParent);
  ~TZEQTable() override;

  TZEQTAPX* TAPX() const { return FTAPX.get(); }
  TZEQTableRows* Rows() const { return FRows.get(); }
  int32_t NestedCount() const { return FNestedCount; }
  double YPos = 0;
  bool AnySelected = false;
  std::u16string Name;
  void* ReportData = nullptr;  // not owned, not used by the model
  TZEQFloatResEvent ParentWidth;
  double MaxWidth = 0;

  TZEQTableRow* Add();
  TZEQTableRow* Insert(int32_t AIndex);
  // A copy of the last row; raises "Empty table" without rows.
  TZEQTableRow* Append();
  // ACols in 1..63 cells, each given one empty paragraph.
  TZEQTableRow* AddRow(int32_t ACols);
  void AddRows(int32_t ACols, int32_t ARows);
  void SetDimension(int32_t ACols, int32_t ARows);
  int32_t Count() const { return FRows->Count(); }
  TZEQTableRow* GetRows(int32_t AIndex) const { return FRows->GetItems(AIndex); }
  TZEQTableCell* GetCells(int32_t ACol, int32_t ARow) const;
  TZEQTableRow* LastRow() const { return FRows->Last(); }
  TZEQTableCell* FirstCell() const;
  TZEQTableCell* LastCell() const;
  TZEQLogPara* FirstPara() const;
  TZEQLogPara* LastPara() const;
  TZEQLogPara* LastRowCell0LastPara() const;
  int32_t MaxCells() const;
  bool Empty() const;
  int32_t Level() const;
  const TZEQTable* IsTableInParas(const TZEQLogParas* AParas) const;
  void Assign(const TZEQTable& ATable, bool AAssignText);
  void Assign(const TZEQTable& ATable, int32_t ARow1, int32_t ARow2, bool AAssignText);
  void MakeDirty(TZEQLogPara* APara) const;
  void SetWithinTable(int32_t& ACol, int32_t& ARow) const;
  void ApplyRevision(const TZEQRevisionData& ARevision);

  // ---- layout and structural editing (measures in points) ----
  // The width the table's own setting gives: auto from the rows, points,
  // percent of the enclosing cell or of the available width (400 without one).
  double CalculatedWidth() const;
  // The available width of a top-level table: the ParentWidth callback, else 400.
  double AvailableWidth() const;
  double PixWidth2() const;
  // The widest laid-out flow of the cells at min(ACol, last) of every row
  // (their lists' PixWidth: the widths layout stored); 0 without rows.
  double ColPaginatedPixWidth(int32_t ACol) const;
  double GetColWidth(int32_t /*ACol*/) const { return 0; }
  void SetColWidth(int32_t ACol, double Value);
  void SetColDeltaWidth(int32_t Index, double AX, double Value);
  void SetWidth(double AWidth);
  void SetWidthPercent(double APercent);
  void SetHeightPercent(double APercent);
  void AutoSizeColumns();
  TZEQTableRow* Hit(double AY, int32_t AFirst, int32_t ALast) const;
  TZEQLogParas* Hit(double AX, double AY, int32_t AFirst, int32_t ALast) const;
  void Select(bool ASelect);
  void Select(int32_t ARow1, int32_t ARow2);
  void Select(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void Select(int32_t ACol);
  void MergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void InsertCol(TZEQTableCell* ACell, bool ALeft);
  void DeleteCol(int32_t ACol, int32_t ARow, bool AKeepSize);
  void DeleteCol(TZEQTableCell* ACell, bool AKeepSize);
  TZEQTableRow* InsertRow(TZEQTableCell* ACell, bool AAbove);
  void DeleteRow(int32_t ARow);
  void DeleteRow(TZEQTableCell* ACell);
  void SetEmpty(TZEQTableCell* ACell1, TZEQTableCell* ACell2);

  // Item slots.
  void AppendPlainTextTo(std::u16string& AOut) const override;
  size_t PlainTextSizeHint() const override;
  std::u16string FileText() const override;
  TZEQLogParaType Type_() const override { return alptTable; }
  void Clone(TZEQLogParas* AParas) const override;
  // Raises "Not implemented": a table is copied whole or by rows.
  void Clone(TZEQLogParas* AParas, const TZEQLogPos& ALogPos1, const TZEQLogPos& ALogPos2) const override;
  void ClearRows() override {}
  void FormatAll(const TZEQCHPX* ACHPX) override;
  // Raises "Can not do this with a table".
  void FormatRange(const TZEQCHPX* ACHPX, int32_t ACharPos1, int32_t ACharPos2) override;
  void FormatAllUncond(const TZEQCHPX* ACHPX) override;
  // Raises "Error Message": a table has no end-of-paragraph position.
  int32_t EndOfParaPos() const override;
  void CombineCharRuns() override;
  double PixHeight() const override;
  double PixWidth() const override;

 private:
  void ForEachCellList(const std::function<void(TZEQLogParas&)>& AVisit) const;
  void AddNesting(int32_t ADelta) const;

  std::unique_ptr<TZEQTAPX> FTAPX;
  std::unique_ptr<TZEQTableRows> FRows;
  int32_t FNestedCount = 0;
};

class TZEQTableRow final : public TZEQIndexObject, public TZEQIndexObjectList {
 public:
  explicit TZEQTableRow(TZEQTable* ATable) : FTable(ATable) {}
  ~TZEQTableRow() override;

  using TZEQIndexObject::Index;
  TZEQTable* Table() const { return FTable; }
  double Height() const { return FHeight > AHeight ? FHeight : AHeight; }
  void SetHeight(double AValue) { FHeight = AValue; }
  double StoredHeight() const { return FHeight; }
  double AHeight = 0;
  double MHeight = 0;
  float PixY1 = 0;
  float PixY2 = 0;
  bool ReportData = false;
  uint16_t CnfStyle = 0;
  bool Permission = false;
  // Deleted by a tracked change: without text left in it, the row gives no
  // plain text.
  bool Deleted = false;
  TZEQTableRowProps* Props() const { return FProps.get(); }
  TZEQTableRowProps* AddProps();

  TZEQTableCell* Add();
  TZEQTableCell* Insert(int32_t ACol);
  // Clamps an index beyond the end to the last cell.
  TZEQTableCell* GetCells(int32_t AIndex) const;
  int32_t CellN(int32_t ACol) const { return ACol < Count() ? ACol : Count() - 1; }
  TZEQTableCell* Last() const;
  // The first (last) cell no merge covers; nil when the row has none.
  TZEQTableCell* FirstUnmergedCell() const;
  TZEQTableCell* LastUnmergedCell() const;
  TZEQLogPara* FirstPara() const;
  TZEQLogPara* LastPara() const;
  bool IsTop() const { return Index() == 0; }
  bool IsBottom() const;
  bool IsMergedChild(int32_t AIndex) const;
  TZEQTableRow* PrevRow() const;
  TZEQTableRow* NextRow() const;
  bool HasText() const;
  bool Selected() const;
  // Sum of the cells' widths.
  double Width() const;
  float PixHeight() const { return PixY2 - PixY1; }
  double TopBorderMaxSize(bool AIsInside) const;
  double BottomBorderMaxSize(bool AIsInside) const;
  // The first cell whose running width reaches AWidth; the last; nil without cells.
  TZEQTableCell* HitWidth(double AWidth) const;
  TZEQMouseCellHit Hit(double AX, double AY, TZEQTableCell*& ACell) const;
  // Cells ACol1..ACol2 become one, their content in order, widths and spans summed.
  void MergeCells(int32_t ACol1, int32_t ACol2);
  void MakeDirty(TZEQLogPara* APara) const { FTable->MakeDirty(APara); }
  void Assign(const TZEQTableRow& ARow, bool AAssignText);
  void AssignWidthHeight(const TZEQTableRow& ARow);
  // A copy of the row's shape (empty cells), in no table list.
  std::unique_ptr<TZEQTableRow> Clone() const;
  void ClearContent();

 private:
  TZEQTable* FTable;  // not owned: the owner
  double FHeight = 0;
  std::unique_ptr<TZEQTableRowProps> FProps;
};

class TZEQTableCell final : public TZEQLogParaIterator {
 public:
  // Not added to ARow.
  explicit TZEQTableCell(TZEQTableRow* ARow);
  ~TZEQTableCell() override;

  TZEQLogParas* Paras() const { return FParas.get(); }
  TZEQTableRow* Row() const { return FRow; }
  TZEQTable* Table() const { return FRow->Table(); }
  TZEQTableCellFlags Flags = 0;
  TZEQTableCellAlignVert AlignVert = atcavTop;
  // Made on first use: most cells of a large table never set one.
  TZEQTableCellProps* Props() const { return FProps ? FProps.get() : MakeProps(); }
  uint16_t CnfStyle = 0;
  int32_t GridSpan() const { return FGridSpan; }
  // 1 or less is stored as 0.
  void SetGridSpan(int32_t AValue) { FGridSpan = AValue <= 1 ? 0 : AValue; }
  float PixX1 = 0;
  float PixX2 = 0;
  bool ReadOnly = true;
  int32_t PermId = 0;

  bool Selected() const { return Flag(atcfSelected); }
  void SetSelected(bool AValue) { SetFlag(atcfSelected, AValue); }
  bool Merged() const { return Flag(atcfMerged); }
  void SetMerged(bool AValue) { SetFlag(atcfMerged, AValue); }
  bool MergedRoot() const { return Flag(atcfMergedRoot); }
  void SetMergedRoot(bool AValue) { SetFlag(atcfMergedRoot, AValue); }
  bool MergedLast() const { return Flag(atcfMergedLast); }
  void SetMergedLast(bool AValue) { SetFlag(atcfMergedLast, AValue); }
  // A cell that continues a vertical merge: merged, and the merge's last
  // cell in place of the cell above it (the previous row's cell at this
  // index, clamped to that row's last).
  void ContinueVerticalMerge();

  void AddProps() {}
  // Leaves one empty paragraph.
  void ClearContent();
  void Assign(const TZEQTableCell& ACell, bool AAssignText);
  // A new cell for ARow (not added) with one empty paragraph in this cell's
  // last formatting.
  std::unique_ptr<TZEQTableCell> Clone(TZEQTableRow* ARow) const;
  // Raises "Cell is not in the same table" for a cell of another table.
  int32_t Compare(const TZEQTableCell& ACell) const;
  bool IsLeft() const { return Index() == 0; }
  bool IsRight() const;
  TZEQLogParaItem* RootPara() const;
  TZEQTableCell* ParentCell() const;
  TZEQTableCell* ParentCell(int32_t ALevel) const;
  TZEQTableCell* ParentCell(int32_t ALevel, const TZEQTable*& ATable) const;
  bool LastParaIsAutoHidden() const;
  int32_t CalcRowSpan() const;

  // Layout.
  double Width() const;
  void SetWidth(double Value);
  double PercentWidth() const;
  void SetPercentWidth(double Value);
  double ClientWidth() const;
  double TextWidth() const { return ClientWidth(); }
  double Left() const;
  double Height() const;
  uint32_t FillColor() const { return FProps ? FProps->FillColor : zeq::ColorNone; }
  void SetFillColor(uint32_t AValue) { Props()->FillColor = AValue; }
  // The border that applies to that side (own, row, table); nil.
  TZEQDocPropBorder* BorderLeft() const;
  TZEQDocPropBorder* BorderTop() const;
  TZEQDocPropBorder* BorderRight() const;
  TZEQDocPropBorder* BorderBottom() const;
  double TopHalfBorderHeight() const;
  double BottomHalfBorderHeight() const;
  int32_t CalcGridSpan() const;

  // Iterator slots. An empty cell has no first or last paragraph.
  TZEQTableCell* Cell() const override { return const_cast<TZEQTableCell*>(this); }
  TZEQLogPara* FirstPara() const override;
  TZEQLogPara* LastPara() const override;
  TZEQLogPara* NextPara(const TZEQLogPara* APara) const override;
  TZEQLogPara* PrevPara(const TZEQLogPara* APara) const override;
  TZEQLogPara* NextParaDown(const TZEQLogPara* APara) const override;
  TZEQLogPara* PrevParaUp(const TZEQLogPara* APara) const override;
  TZEQTableCell* NextCell() const override;
  TZEQTableCell* PrevCell() const override;
  TZEQTableCell* NextCellDown() const override;
  TZEQTableCell* NextCellUp() const override;
  TZEQTableCell* NextCellLeft() const override;
  TZEQTableCell* NextCellRight() const override;

 private:
  bool Flag(TZEQTableCellFlag AFlag) const { return Flags & (1u << AFlag); }
  void SetFlag(TZEQTableCellFlag AFlag, bool AValue) {
    Flags = AValue ? TZEQTableCellFlags(Flags | (1u << AFlag)) : TZEQTableCellFlags(Flags & ~(1u << AFlag));
  }
  // The paragraph after AItem of this cell's list in reading order.
  TZEQLogPara* NextAfter(const TZEQLogParaItem* AItem, bool ADown) const;
  TZEQTableCellProps* MakeProps() const;

  std::unique_ptr<TZEQLogParas> FParas;
  TZEQTableRow* FRow;  // not owned: the owner
  mutable std::unique_ptr<TZEQTableCellProps> FProps;  // nil until first used
  int32_t FGridSpan = 0;
};
