// The .doc reader: fills a document editor from a Word 97-2003 binary file
// (a compound file holding "WordDocument", "0Table" or "1Table").
//
// Reading plan:
//   zeqdocstream.cpp      storage (TZqMSWordStreams, TZqMSWordStream);
//   zeqdocrecords.cpp     the records kept: TZEQDocFIB, TZEQDocFonts, and the
//                         diagnostic paragraph list TZEQDocParas;
//   zeqreaddoc.cpp        the load, file information block (ReadFIB into
//                         TZEQDocFIB), font table (TZEQDocFonts::Read),
//                         piece table (ReadClx, ReadPcdt, BuildTextChunks into
//                         TZEQTextChunk; Prc entries kept), section ends, the
//                         diagnostics;
//   zeqreaddocprops.cpp   property pages (ReadChpxBinTable, ReadPapxBinTable,
//                         ReadChpxFkp, ReadPapxFkp) into sorted offset indexes,
//                         the style sheet's character modifiers, property
//                         modifiers (sprms) sized and applied (ApplyChpx,
//                         ApplyPapx) to runs, paragraphs and table rows' cells;
//   zeqdoctypes.cpp       the sprm name table that names the paragraph
//                         modifiers met and not applied (AddUnknownSprm);
//   zeqreaddoctextbox.cpp the text boxes: the text-box story's boxes linked to
//                         the main story's shape anchors;
//   zeqreaddoctext.cpp    the main story (ccpText) and each text box's text,
//                         text chunk by text chunk, into paragraphs, runs and
//                         tables.
// The file is never held whole, so no pass goes over the whole text: ReadText
// reads the main story through a window on WordDocument, cutting it at
// paragraph marks as it goes (the work of CreateDocParas), each paragraph
// made in the model as its mark is read (CreateParagraph, once per paragraph,
// is CreateParagraphs' work); TTextState holds the paragraph being read as
// its character runs (TTextState's segments, a buffer reused from one
// paragraph to the next and never searched), so there is no list of every
// paragraph (TZEQDocParas, whose runs are a TZEQDocCharRuns, is made only
// on request, by DEBUG_DocParas, and counts against a budget of its own
// as a load would) and no
// whole text to check against the runs (FText, CheckText). A run ends where its CHPX range ends: the range
// lookups (RangeAfter over FChpx and FPapx) find a run's and a paragraph's
// properties (FindCharRun, AddCharRuns), and the ranges hold views of their
// modifiers in the pages (TFkpRange::Grpprl) in place of page offsets
// (ChpxOffs, PapxOffs).
// Plain-text rules, as for .docx: field codes give nothing, field results do;
// 7 ends a cell (or row), 11 is a line break, 12 a page break (a section
// mark ends a paragraph), 13 ends a paragraph, 14 is a column break, 8
// anchors a drawn object (its text box follows the paragraph); other
// control characters and deleted text give nothing (a row whose mark is
// deleted gives no line when nothing of it is left). 8-bit pieces are code
// page 1252. Footnotes, headers and comments are other stories and are not
// read; text boxes are read into sub-documents of the editor.
//
// Memory: WordDocument is read through a
// 256 KiB window, the property pages the bin tables name into buffers of
// their own, the table stream whole; text runs keep the window's characters
// in place until their paragraph is made. Every paragraph mark (a row end's
// too) counts against the paragraph cap and each text segment against the
// run cap as it is made; the modifier bytes walked per load are capped at a
// multiple of the file's size. The load's budget holds the piece table,
// the table stream's copy, the property pages and their ranges and the
// section ends, each charged before it is made: a file whose tables alone
// pass it ends with "Document is too large: " and the table stream's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/zeqbytecursor.h"
#include "base/zeqstream.h"
#include "import/zeqdocrecords.h"
#include "import/zeqdocstream.h"
#include "import/zeqreadlimits.h"
#include "model/zeqlogeditor.h"
#include "package/zeqcompoundfile.h"

// Damage in the directory off the way to the streams read (embedded objects'
// storages, the root's other entries), left out (once per damaged entry).
inline constexpr int32_t ZEQReadDocStorageWarning = 3615;

class TZEQCHPX;
class TZEQLogPara;
class TZEQPAPX;
class TZEQTableRow;

class TZEQReadDOC {
 public:
  // What an error names when no part of the file is being read.
  static constexpr const char* kWhole = "compound file";
  explicit TZEQReadDOC(TZEQLogDocEditor& AEditor, const TReadLimits& ALimits = TReadLimits());
  ~TZEQReadDOC();
  TZEQReadDOC(const TZEQReadDOC&) = delete;
  TZEQReadDOC& operator=(const TZEQReadDOC&) = delete;

  // Clears the document, then reads it from the stream's position to its
  // end, between the editor's BeginUpdate and EndUpdate. Only what the
  // document needs is read, a window at a time: the whole file is never
  // held in memory. A
  // load past one of the limits' caps ends with "Document has too many ...",
  // one past the limits' budget with "Document is too large".
  void LoadFromStream(TZEQStream& AStream);
  // The file's bytes; the buffer is only read during the call.
  void LoadFromBytes(std::string_view ABytes);
  // The budget of the last load (its peak and charges).
  const zeq::TLoadBudget& Budget() const { return FBudget; }
  // The file of that name, opened by the streams' open steps ("Filename is
  // missing", "Can not open file: " + the name); it stays open until the
  // next load or the reader's end.
  void LoadFromFile(const std::filesystem::path& AFileName);

  // What the last load read of the file information block and the font table.
  const TZEQDocFIB& FIB() const { return FFIB; }
  const TZEQDocFonts& Fonts() const { return FFonts; }

  // Diagnostics, after LoadFromFile (whose file stays open): the pieces'
  // texts joined, as 16-bit characters without byte-order mark (an 8-bit
  // piece's bytes widened, no code page); and the pieces cut into
  // paragraphs at their paragraph marks, each paragraph one run (the
  // paragraph list of the format's description, which the reader itself
  // never builds). Raise the engine's exception when no file is open or
  // the output cannot be written.
  void DEBUG_SaveRawTextToFile(const std::filesystem::path& AFileName);
  void DEBUG_DocParas(TZEQDocParas& AParas);

  // One piece of the piece table: its characters CP..CpEnd, its descriptor
  // as stored (Flags, its first two bytes; fc, the file position word with
  // the 8-bit flag in bit 30; Prm) and what fc gives: where its text lies in
  // WordDocument and whether it is 8-bit.
  struct TZEQTextChunk {
    uint32_t CP = 0, CpEnd = 0;
    uint16_t Flags = 0;
    uint32_t fc = 0;
    uint32_t Offs = 0;  // byte offset of its text in WordDocument
    bool Compressed = false;
    uint16_t Prm = 0;
    uint32_t Prm0 = UINT32_MAX;  // offset in FPrm0 of the single modifier in Prm
  };
  // The pieces of the last load, in text order; none when its piece table
  // was refused.
  const std::vector<TZEQTextChunk>& TextChunks() const { return FTextChunks; }

  // A paragraph modifier the reader met and does not apply.
  struct TUnknownSprm {
    std::u16string Name;  // its name in SprmNames, else its code as four hex digits
    uint16_t Code = 0;
  };
  // The paragraph modifiers met and not applied, once per code, in the
  // order first met (at most zeq::Limits::MaxUnknownSprms of them).
  const std::vector<TUnknownSprm>& UnknownSprm() const { return FUnknownSprm; }

  // Character properties a run takes; unset ones are left alone.
  struct TRunProps {
    int8_t Bold = -1, Italic = -1, Strike = -1, Caps = -1, SmallCaps = -1, Hidden = -1, Outline = -1,
           Shadow = -1;
    int8_t Underline = -1;   // TZEQChpUnderline
    int64_t Color = -1;      // 0xRRGGBB or zeq::ColorNone
    int32_t HalfPoints = -1;
    int32_t Font = -1, FontEastAsia = -1;
    int32_t CharStyle = -1;  // istd of sprmCIstd
    int8_t Special = -1;     // fSpec: the character is an object, not text
    int8_t Deleted = -1;     // removed by a tracked change
    int32_t Symbol = -1;     // the character of sprmCSymbol
    // The run's own modifiers hold one the reader applies: the run gets a
    // CHPX even when they set nothing.
    bool Own = false;
  };
  // Paragraph properties, with the table marks.
  struct TParaProps {
    uint16_t Istd = 0;
    bool InTable = false, Ttp = false, InnerCell = false, InnerTtp = false;
    int32_t Itap = -1;
    int8_t Align = -1;  // TZEQPapTextAlign
    int32_t Left = INT32_MIN, Right = INT32_MIN, First = INT32_MIN;  // twips
    int32_t Before = -1, After = -1;                                   // twips
    int64_t Shade = -1;
    // Paragraph borders (Brc: colour, width, type, space): each side's 8
    // operand bytes, top, left, bottom, right; empty for none (views like Grpprl).
    std::string_view Brc[4];
    // The paragraph's own modifiers: at a row end, the row's table
    // properties (a view into the property pages, good during the load).
    std::string_view Grpprl;
    // Its own modifiers hold at least one, applied or not: the paragraph
    // gets a PAPX even when they set nothing.
    bool Own = false;
  };

 private:
  // A stretch of WordDocument bytes with its property modifiers (a view
  // into WordDocument).
  struct TFkpRange {
    uint32_t FcStart = 0, FcEnd = 0;
    std::string_view Grpprl;
    uint16_t Istd = 0;
  };
  struct TStyle {
    uint16_t Base = 0x0FFF;
    uint8_t Kind = 0;  // 1 paragraph, 2 character
    std::string_view Chpx;
    bool Resolved = false, Resolving = false;
    TRunProps Props;
  };

  // zeqreaddoc.cpp
  // Opens the compound file over ASource (bytes or a stream) and reads it.
  template <class TSource>
  void Load(TSource& ASource);
  void ReadStream(TZEQStream& AStream);
  // AOpen opens FStreams; AKeepOpen: they stay open after the load.
  template <class TOpen>
  void Load(TOpen&& AOpen, bool AKeepOpen);
  void Read();
  // WordDocument's bytes from AOffset, at most ALength of them, through the
  // window: at least min(AMin, ALength) bytes while the stream holds them.
  // The view is good until the next call.
  std::string_view WordBytes(uint64_t AOffset, uint64_t ALength, uint64_t AMin);
  // Whether WordBytes(AOffset, ALength, ANeed) with ALength >= ANeed answers
  // from the window as it is, without moving it.
  bool WindowHolds(uint64_t AOffset, uint64_t ANeed) const {
    return AOffset >= FWindowAt && AOffset - FWindowAt < FWindowSize && FWindowSize - (AOffset - FWindowAt) >= ANeed;
  }
  // The 16-bit characters at AByte, a byte of the window, read in place:
  // nil when they do not lie there as this machine stores them.
  const char16_t* WindowChars(const char* AByte) const;
  void ReadFIB();
  void ReadFonts();
  void ReadClx();
  // The piece table after the clx's Prc entries; AClx stands at its lcb.
  void ReadPcdt(zeq::TZEQByteCursor& AClx);
  // FTextChunks from the PlcPcd (checked to hold whole descriptors).
  void BuildTextChunks(std::string_view APlcPcd);
  void ReadSections();
  // The table stream's bytes fc..fc+lcb, or raises naming AWhat.
  std::string_view TableSpan(uint32_t AFc, uint32_t ALcb, const char* AWhat) const;

  // zeqreaddocprops.cpp
  // The bin tables' pages into FChpxPages and FPapxPages, their ranges into
  // FChpx and FPapx (views into the pages).
  void ReadChpxBinTable();
  void ReadPapxBinTable();
  void ReadBinTable(uint32_t AFc, uint32_t ALcb, bool APapx, std::string& APages, std::vector<TFkpRange>& ARanges);
  // One 512-byte page's ranges.
  static void ReadChpxFkp(std::string_view APage, std::vector<TFkpRange>& ARanges);
  static void ReadPapxFkp(std::string_view APage, std::vector<TFkpRange>& ARanges);
  static void ReadFkp(std::string_view APage, bool APapx, std::vector<TFkpRange>& ARanges);
  // Paragraph ranges whose page holds only sprmPHugePapx get the modifiers
  // it points to in the Data stream.
  void ReadHugePapx();
  void ReadStyles();
  const TRunProps& StyleProps(uint16_t AIstd, int ADepth = 0);
  // Applies a grpprl's character modifiers over AProps; ABase gives the
  // toggles' style values.
  void ApplyChpx(std::string_view AGrpprl, TRunProps& AProps, const TRunProps* ABase);
  // ARecord: modifiers it does not apply go to FUnknownSprm.
  void ApplyPapx(std::string_view AGrpprl, TParaProps& AProps, bool ARecord);
  void AddUnknownSprm(uint16_t ACode);
  // The properties of the run that starts at AFc; ARange is the index
  // lookup's result (nil: no CHPX).
  uint32_t RunPropsIndex(const TFkpRange* ARange, const TZEQTextChunk& AChunk, uint16_t AParaIstd);
  // The same by the character modifiers of the run and of its piece.
  uint32_t RunPropsIndexOf(std::string_view AGrpprl, std::string_view AChunkGrpprl, uint16_t AParaIstd);
  // The paragraph properties at AFc; AAfter is the index of the first PAPX
  // range starting after it.
  TParaProps ParaPropsAt(size_t AAfter, uint32_t AFc, const TZEQTextChunk& AChunk);
  void GiveRunProps(const TRunProps& AProps, TZEQCHPX& ACHPX) const;
  // The character properties of FRunProps[AIndex] as a list runs copy,
  // made once; nil when they set nothing and come from no modifier of the
  // run's own (empty when they do: the run gets a CHPX that sets nothing).
  const TZEQCHPX* RunCHPX(uint32_t AIndex);
  void GiveParaProps(const TParaProps& AProps, TZEQLogPara& APara) const;
  // The cell widths and merges of a row's table properties (sprmTDefTable,
  // sprmTVertMerge) to the row's cells.
  void GiveRowCells(std::string_view AGrpprl, TZEQTableRow& ARow) const;
  // The piece's modifiers (a Prc entry, or the single one its Prm holds); empty for none.
  std::string_view PieceGrpprl(const TZEQTextChunk& AChunk) const;
  // The pieces' single modifiers (Prm without fComplex) as grpprls.
  void ReadPrm0();

  // zeqreaddoctextbox.cpp
  // The text boxes of the text-box story (PlcftxbxTxt) and the main story's
  // shape anchors (PlcSpaMom) linked to them by shape identifier.
  void ReadTextBoxes();
  // Boxes whose anchor was not met go after the body's last paragraph; then
  // each box's text is read into its sub-document.
  void ReadTextBoxTexts();
  // The top-level group of each shape in a group of the main document's
  // drawing, by shape identifier.
  void ReadShapeGroups(std::unordered_map<uint32_t, uint32_t>& AGroupOf) const;
  // A rectangle holding the sub-document of text box ABox, a graphic run of APara.
  void PlaceTextBox(uint32_t ABox, TZEQLogPara& APara);

  // zeqreaddoctext.cpp
  // The main story, checked first to be no longer than the stream.
  void ReadText();
  struct TTextState;
  // The characters ACpStart..ACpEnd into AParas; AAnchors: shape anchors
  // there place text boxes.
  void ReadStory(uint32_t ACpStart, uint32_t ACpEnd, TZEQLogParas& AParas, bool AAnchors);
  void ReadPieceText(TTextState& AState, const TZEQTextChunk& AChunk, uint32_t ACpStart, uint32_t ACpEnd);
  // ADeleted: the mark is deleted by a tracked change.
  void EndParagraph(TTextState& AState, char16_t AMark, uint32_t AFc, const TZEQTextChunk& AChunk,
                    bool ADeleted = false);
  void CreateParagraph(TTextState& AState, const TParaProps& AProps, bool ACellMark, bool ADeleted = false);

  TZEQLogDocEditor& FDoc;
  // The items of a load against their caps: every paragraph mark (a row
  // end's too: it may open tables), run, table row and cell made.
  TReadCounts FCounts;
  zeq::TLoadBudget FBudget;  // of the load under way, or of the last one
  // The file's streams during a load: WordDocument (Doc), read a window
  // at a time, and the table stream (0Table or 1Table) read whole into FTbl.
  // The Data stream is read only for the paragraph modifiers kept there.
  TZqMSWordStreams FStreams;
  std::string_view FTbl;
  std::string FTblBytes;  // the table stream's bytes when they are not in place
  std::unique_ptr<char16_t[]> FWindow;  // filled byte by byte
  uint64_t FWindowAt = 0, FWindowSize = 0;
  std::string FChpxPages, FPapxPages;  // the property pages the bin tables name
  std::string FHugePapx;  // paragraph modifiers read from the Data stream

  TZEQDocFIB FFIB;
  TZEQDocFonts FFonts;
  std::vector<TUnknownSprm> FUnknownSprm;
  std::vector<uint64_t> FUnknownSeen;  // a bit per code in FUnknownSprm; sized when first needed
  std::vector<std::string_view> FPrc;  // grpprls of the clx's Prc entries
  std::string FPrm0;  // the pieces' single modifiers, three bytes each, distinct
  std::vector<TZEQTextChunk> FTextChunks;
  // A text box: its text's characters (the whole text's positions), the
  // shape identifier of the first shape of its chain, and once placed, the
  // sub-document that takes its text (owned by the editor).
  struct TTextBox {
    uint32_t CpStart = 0, CpEnd = 0;
    uint32_t Lid = 0;
    TZEQLogDocEditor* Doc = nullptr;
    bool Met = false;      // its anchor was read
    bool Dropped = false;  // its anchor was deleted by a tracked change
  };
  std::vector<TTextBox> FTextBoxes;  // in the story's order
  // Main-story positions of the shapes whose box is FTextBoxes[Box], sorted.
  struct TShapeAnchor {
    uint32_t Cp = 0, Box = 0;
  };
  std::vector<TShapeAnchor> FAnchors;
  // Text boxes placed at their anchors in this load: each sub-document costs
  // far more than its bytes in the file, so boxes past this many share the
  // one after the body.
  static constexpr uint32_t kMaxTextBoxDocs = 4096;
  uint32_t FTextBoxRuns = 0;
  std::vector<uint32_t> FSectionEnds;  // CPs, sorted
  std::vector<TFkpRange> FChpx, FPapx;  // sorted by FcStart
  std::vector<TStyle> FStyles;
  // Distinct run properties met, by CHPX bytes and paragraph style.
  std::vector<TRunProps> FRunProps;
  std::vector<bool> FRunPropsAny;  // per FRunProps entry: it sets a model property, or is Own
  std::vector<std::unique_ptr<TZEQCHPX>> FRunCHPX;  // per FRunProps entry, made when first used
  std::unordered_map<std::string, uint32_t> FRunPropsIndex;
  // The last few lookups of RunPropsIndex (views into the property pages).
  struct TPropsMemo {
    std::string_view Grpprl, Piece;
    uint16_t Istd = 0;
    uint32_t Index = 0;
    bool Set = false;
  };
  TPropsMemo FPropsMemo[4];
  size_t FPropsMemoNext = 0;
  // The last answer of ParaPropsAt: paragraphs in a row mostly share their
  // range (a crafted one can cover very many) and their piece.
  struct TParaMemo {
    bool InRange = false;
    std::string_view Grpprl, Piece;  // the range's and the piece's modifiers applied
    TParaProps Props;
    bool Set = false;
  };
  TParaMemo FParaMemo;
  // Bytes of modifiers the reader may still walk in this load (a multiple
  // of the file's streams): what a crafted file names over and over is
  // walked only so often.
  uint64_t FModifierBudget = 0;
  // Takes ABytes from FModifierBudget; false, taking nothing, when it has not that many.
  bool ChargeModifiers(uint64_t ABytes);
};
