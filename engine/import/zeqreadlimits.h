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
};

// Counts AItems more against AMax; raises AMessage beyond it.
inline void CountReadItem(uint32_t& ACount, uint32_t AMax, const char* AMessage, uint32_t AItems = 1) {
  if (AItems > AMax - std::min(ACount, AMax)) throw zeq::Exception(AMessage);
  ACount += AItems;
}
