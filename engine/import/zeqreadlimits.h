// Caps on the items of one document load, shared by the .docx and .doc
// readers; defaults from zeq::Limits. Beyond one the load ends with
// "Document has too many ...".
//
// One budget bounds the memory of a load (zeq::TLoadBudget): the element
// objects, list room and texts of the parts being parsed by their real size,
// the model's items (and the package's entries, relationship items and
// content types, pictures, graphics, text boxes, hyperlink targets, styles,
// list levels) by the cost of each, within a factor of 2 of what it takes
// (runs count as many as their elements could make: marks up to 3 times),
// and their texts by their size (.doc run texts as they are read). The caps
// are that budget over an item's cost, so no count they admit takes a load
// past the budget alone, and all items together are held by the budget:
// past it the load ends with "Document is too large: " and the part being
// read. Peak memory of a load is the budget, the buffers of the part being
// read and the process's own. The costs and
// caps are in zeq::Limits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"

struct TReadLimits {
  uint64_t MaxLoadBytes = zeq::Limits::MaxLoadBytes;
  // For tests: the budget's charge of that number fails (TLoadBudget::FailAt).
  uint64_t FailAtCharge = 0;
  uint32_t MaxParagraphs = zeq::Limits::MaxParagraphs;
  uint32_t MaxRuns = zeq::Limits::MaxRuns;
  uint32_t MaxRows = zeq::Limits::MaxRows;
  uint32_t MaxCells = zeq::Limits::MaxCells;
  uint32_t MaxTables = zeq::Limits::MaxTables;
};

// The items a load has made, counted against its limits as each is made,
// and charged to the load's budget.
class TReadCounts {
 public:
  TReadCounts() = default;
  explicit TReadCounts(const TReadLimits& ALimits) : FLimits(ALimits) {}

  const TReadLimits& Limits() const { return FLimits; }
  void Reset() { FParas = FRuns = FRows = FCells = FTables = 0; }
  void Paragraph() { Count(FParas, FLimits.MaxParagraphs, "Document has too many paragraphs", 1, zeq::Limits::ParagraphBytes); }
  void Runs(uint32_t AItems = 1) { Count(FRuns, FLimits.MaxRuns, "Document has too many runs", AItems, zeq::Limits::RunBytes); }
  // A range (bookmark, comment, permission, move): its two marks count as runs.
  void Range() {
    Runs(2);
    zeq::ChargeLoad(zeq::Limits::RangeBytes);
  }
  void Row() { Count(FRows, FLimits.MaxRows, "Document has too many table rows", 1, zeq::Limits::RowBytes); }
  void Cell() { Count(FCells, FLimits.MaxCells, "Document has too many table cells", 1, zeq::Limits::CellBytes); }
  void Table() { Count(FTables, FLimits.MaxTables, "Document has too many tables", 1, zeq::Limits::TableBytes); }
  // A graphic object of a paragraph or run, without its texts and geometry.
  static void Graphic() { zeq::ChargeLoad(zeq::Limits::GraphicBytes); }
  // Text kept by the model (run texts, field instructions): two bytes a unit.
  static void Text(size_t AUnits) { zeq::ChargeLoad(AUnits * sizeof(char16_t)); }

 private:
  // Counts AItems more against AMax; raises AMessage beyond it.
  static void Count(uint32_t& ACount, uint32_t AMax, const char* AMessage, uint32_t AItems, uint32_t ABytes) {
    if (AItems > AMax - std::min(ACount, AMax)) throw zeq::Exception(AMessage);
    zeq::ChargeLoad(size_t(AItems) * ABytes);
    ACount += AItems;
  }

  TReadLimits FLimits;
  uint32_t FParas = 0, FRuns = 0, FRows = 0, FCells = 0, FTables = 0;
};

// Runs ARead with ABudget, reset to the limits' budget, as the thread's
// current one. A charge past it ends the read with "Document is too large: "
// and the part being read, memory running out anywhere with "Out of memory: "
// and the part: the engine's exception, made once the read's objects are
// freed. AWhole names what is read where no part is named (the package, the
// compound file).
template <class F>
void ReadWithinBudget(zeq::TLoadBudget& ABudget, const TReadLimits& ALimits, F&& ARead, const char* AWhole = nullptr) {
  ABudget.Reset(ALimits.MaxLoadBytes);
  ABudget.FailAt(ALimits.FailAtCharge);
  std::string message;
  {
    zeq::TLoadBudgetScope scope(ABudget);
    try {
      ARead();
      return;
    } catch (const zeq::ELoadBudget&) {
      message = "Document is too large";
    } catch (const std::bad_alloc&) {
      message = "Out of memory";
    }
  }
  const char* part = ABudget.Part()[0] ? ABudget.Part() : AWhole;
  if (part && part[0]) message = message + ": " + part;
  throw zeq::Exception(message);
}

// The error of a load that ran out of memory while AWhat was read.
[[noreturn]] inline void RaiseOutOfMemory(const char* AWhat) {
  throw zeq::Exception(std::string("Out of memory: ") + AWhat);
}
