// Caps on the items of one document load, shared by the .docx and .doc
// readers; defaults from zeq::Limits. Beyond one the load ends with
// "Document has too many ...".
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/zeqcore.h"

struct TReadLimits {
  uint32_t MaxParagraphs = zeq::Limits::MaxParagraphs;
  uint32_t MaxRuns = zeq::Limits::MaxRuns;
  uint32_t MaxRows = zeq::Limits::MaxRows;
  uint32_t MaxCells = zeq::Limits::MaxCells;
  uint32_t MaxTables = zeq::Limits::MaxTables;
};

// The items a load has made, counted against its limits as each is made.
class TReadCounts {
 public:
  TReadCounts() = default;
  explicit TReadCounts(const TReadLimits& ALimits) : FLimits(ALimits) {}

  void Reset() { FParas = FRuns = FRows = FCells = FTables = 0; }
  void Paragraph() { Count(FParas, FLimits.MaxParagraphs, "Document has too many paragraphs"); }
  void Runs(uint32_t AItems = 1) { Count(FRuns, FLimits.MaxRuns, "Document has too many runs", AItems); }
  void Row() { Count(FRows, FLimits.MaxRows, "Document has too many table rows"); }
  void Cell() { Count(FCells, FLimits.MaxCells, "Document has too many table cells"); }
  void Table() { Count(FTables, FLimits.MaxTables, "Document has too many tables"); }

 private:
  // Counts AItems more against AMax; raises AMessage beyond it.
  static void Count(uint32_t& ACount, uint32_t AMax, const char* AMessage, uint32_t AItems = 1) {
    if (AItems > AMax - std::min(ACount, AMax)) throw zeq::Exception(AMessage);
    ACount += AItems;
  }

  TReadLimits FLimits;
  uint32_t FParas = 0, FRuns = 0, FRows = 0, FCells = 0, FTables = 0;
};
