// Helpers of the paragraph model: a depth-first walker, a run cursor, the
// state of a search in one paragraph, paragraph frames and the note registry.
// None of them owns the paragraphs or runs it points to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/zeqcharrun.h"
#include "model/zeqlogparas.h"

// Reports every paragraph, run, table and cell of a list, depth first.
// Handlers must not add or remove items of the lists being walked.
class TZEQLogParasIterator {
 public:
  std::function<void(TZEQLogPara*)> OnPara;
  std::function<void(TZEQTable*)> OnTable;
  std::function<void(TZEQTableCell*)> OnCell;
  std::function<void(TZEQCharRun*)> OnCharRun;

  void Iterate(const TZEQLogParas* AParas) const;
};

// Appends, for each text box anchored in APara (its graphic runs and its
// floating objects, in anchor order), CR LF and the plain text of the box's
// paragraph list. Boxes inside
// boxes follow the same rule down to zeq::Limits::MaxTextBoxDepth; deeper
// ones give nothing.
void AppendTextBoxesPlainText(const TZEQLogPara& APara, std::u16string& AOut);

// A cursor over the runs of a flow, crossing paragraph and cell borders.
class TZEQCharRunIterator {
 public:
  // AParas: not owned; the walk begins at its first paragraph.
  explicit TZEQCharRunIterator(TZEQLogParas* AParas) : FParas(AParas) { BeginIterate(); }

  TZEQLogPara* Para() const { return FCurrPara; }
  TZEQCharRun* CharRun() const { return FCurrCharRun; }
  bool ParaChanged() const { return FParaChanged; }

  // Raises "Paragraph list is empty" when the list has no paragraph.
  void BeginIterate();
  void BeginIterate(TZEQLogPara* APara, TZEQCharRun* ACR) {
    FCurrPara = APara;
    FCurrCharRun = ACR;
  }
  // Both give whether a run is current; once false, the walk has ended and
  // further steps raise "Iteration has ended".
  bool IterateNext() { return Step(true); }
  bool IteratePrev() { return Step(false); }

 private:
  bool Step(bool AForward);
  TZEQLogParas* FParas;           // not owned
  TZEQLogPara* FCurrPara = nullptr;  // not owned
  TZEQCharRun* FCurrCharRun = nullptr;  // not owned
  bool FParaChanged = false;
};

enum TZEQFindTextOption : uint8_t { aftoMatchCase, aftoWholeWordsOnly, aftoWildcards };
using TZEQFindTextOptions = uint8_t;  // bit n: the option of ordinal n

// A running text search in one paragraph.
class ZEQLogParaFindData {
 public:
  // APara: not owned (the paragraph owns the search).
  explicit ZEQLogParaFindData(TZEQLogPara* APara) : FPara(APara) {}

  TZEQLogPara* Para() const { return FPara; }
  std::u16string FindText;
  std::u16string FindSrcText;
  int32_t FindCharPos = 0;  // 1-based start of the next search
  TZEQFindTextOptions FindOptions = 0;

  void BeginFind(std::u16string_view AText, int32_t ACharPos, TZEQFindTextOptions AOptions);
  // The next occurrence at or after FindCharPos (1-based, 0 when none).
  bool FindNext(int32_t& ACharPos);
  void EndFind() { FindSrcText.clear(); }
  // Re-reads the paragraph after its text changed.
  void InvalidateScrText();

 private:
  void CaseStep();
  TZEQLogPara* FPara;  // not owned
};

// Frame settings of a paragraph as the document gives them.
class TZEQParaFrame {
 public:
  static constexpr int32_t Unset = 2147483647;
  int32_t DropCap = 0;
  int32_t Lines = Unset;
  int32_t W = Unset;
  int32_t H = Unset;
  int32_t VSpace = Unset;
  int32_t HSpace = Unset;
  int32_t Wrap = 0;
  int32_t HAnchor = 0;
  int32_t VAnchor = 0;
  int32_t X = Unset;
  int32_t XAlign = 0;
  int32_t Y = Unset;
  int32_t YAlign = 0;
  int32_t HRule = 0;
  int32_t AnchorLock = 0;
};

class TZEQFootnotesList;

// One note of a notes flow: its mark paragraph and the paragraphs of its
// text. A note's text may hold tables; it runs from StartPara to the last
// item before the next note's mark.
class TZEQFootnoteItem : public TZEQFootnoteBaseItem {
 public:
  TZEQLogPara* FNotePara() const { return FFNotePara; }
  // Sets StartPara and EndPara to AValue too.
  void SetFNotePara(TZEQLogPara* AValue);
  TZEQLogPara* StartPara() const { return FStartPara; }
  // The last paragraph of the note's text.
  TZEQLogPara* EndPara() const { return FEndPara; }
  // The last item (paragraph or table) of the note's text.
  TZEQLogParaItem* EndItem() const { return FEndItem; }
  TZEQFootnotesList* Owner() const { return FOwner; }

  // Finds the note's limits in its flow; needs FNotePara.
  void CalcLimits();
  // The items from StartPara to EndItem, joined without separators.
  std::u16string PlainText() const override;
  void SetPlainText(std::u16string_view) override {}
  double Height() const;

 private:
  friend class TZEQFootnotesList;
  bool Endnote() const;
  TZEQLogPara* FFNotePara = nullptr;   // not owned: the notes flow's
  TZEQLogPara* FStartPara = nullptr;   // not owned
  TZEQLogPara* FEndPara = nullptr;     // not owned
  TZEQLogParaItem* FEndItem = nullptr;  // not owned
  TZEQFootnotesList* FOwner = nullptr;  // not owned: the list that owns this
};

// The notes of one flow (footnotes or endnotes); owns its entries.
class TZEQFootnotesList {
 public:
  // AEndnotes: the notes are bounded by endnote marks, else by footnote marks.
  explicit TZEQFootnotesList(bool AEndnotes = false) : FEndnotes(AEndnotes) {}
  TZEQFootnotesList(const TZEQFootnotesList&) = delete;
  TZEQFootnotesList& operator=(const TZEQFootnotesList&) = delete;

  bool Endnotes() const { return FEndnotes; }
  TZEQFootnoteItem* LastAdded() const { return FLastAdded; }
  int32_t Count() const { return int32_t(FItems.size()); }

  TZEQFootnoteItem* Add();
  // A new entry with that file id over its mark paragraph (nil: none yet).
  TZEQFootnoteItem* Add(int32_t AFileId, TZEQLogPara* APara);
  void Add(std::unique_ptr<TZEQFootnoteItem> AFootnote);
  TZEQFootnoteItem* Insert(int32_t AIndex);
  TZEQFootnoteItem* FindByFileId(int32_t AFileId) const;
  // Raise the list index error on a bad index (so on an empty list).
  TZEQFootnoteItem* GetItems(int32_t AIndex) const;
  TZEQFootnoteItem* First() const { return GetItems(0); }
  TZEQFootnoteItem* Last() const { return GetItems(Count() - 1); }
  TZEQLogPara* FirstPara() const { return First()->StartPara(); }
  TZEQLogPara* LastPara() const { return Last()->EndPara(); }
  void Reindex();
  void Clear();

 private:
  friend class TZEQFootnoteItem;
  // Whether an item of AParas before AIndex holds a note mark; remembers
  // how far the flow was scanned, so repeated calls stay linear in total.
  bool MarkBefore(const TZEQLogParas* AParas, int32_t AIndex);

  bool FEndnotes;
  std::vector<std::unique_ptr<TZEQFootnoteItem>> FItems;
  TZEQFootnoteItem* FLastAdded = nullptr;  // not owned
  // Scan memo of MarkBefore: the flow, the items scanned and the first
  // mark found (-1 none yet).
  const TZEQLogParas* FScanParas = nullptr;
  int32_t FScanned = 0;
  int32_t FFirstMark = -1;
};
