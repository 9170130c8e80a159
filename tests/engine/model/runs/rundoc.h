// A document context for run-list tests: the registries and masters a run
// list reaches through its root data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/zeqcharrun.h"
#include "model/zeqdocdata.h"
#include "base/zeqerrors.h"
#include "model/zeqfields.h"
#include "model/zeqgraphics.h"
#include "model/zeqgraphictypes.h"
#include "model/zeqnumbering.h"
#include "model/zeqsep.h"
#include "model/zeqstyles.h"

namespace runtest {

struct Doc {
  TZEQStyles Styles;
  TZEQNumberings Numberings;
  TZEQHyperlinks Links;
  TZEQBookmarks Bookmarks;
  TZEQPictures Pictures;
  TZEQShapeTypes ShapeTypes;
  TZEQErrorManager Errors;
  TZEQDOP DOP;
  TZEQSEP SEP{nullptr, &DOP};
  TZEQRootData Root{Styles.MasterTAP(), Styles.MasterPAP(), Styles.MasterCHP(), &SEP, &Links, &Numberings,
                    &Bookmarks, &Styles, &Pictures, &ShapeTypes, &Errors};
  Doc() { Root.DOP = &DOP; }
  void Protect(bool AOn) { DOP.Protection().Enforcement = AOn; }
};

// The stored texts of the runs, one entry per run.
inline std::vector<std::u16string> RawTexts(const TZEQCharRuns& ARuns) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < ARuns.Count(); ++i) out.push_back(ARuns.GetItems(i)->RawText());
  return out;
}

inline std::u16string PlainText(const TZEQCharRuns& ARuns) {
  std::u16string out;
  for (int32_t i = 0; i < ARuns.Count(); ++i) out += ARuns.GetItems(i)->PlainText();
  return out;
}

// Checks every run's index and start position against the run lengths.
inline bool PositionsConsistent(const TZEQCharRuns& ARuns) {
  int32_t p = 1;
  for (int32_t i = 0; i < ARuns.Count(); ++i) {
    const TZEQCharRun* r = ARuns.GetItems(i);
    if (r->Index() != i || r->StartPos() != p) return false;
    p += r->Len();
  }
  return true;
}

}  // namespace runtest
