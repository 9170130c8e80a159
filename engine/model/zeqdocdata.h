// The shared context of one document tree: what every paragraph list,
// paragraph and run list of a main document and its sub-documents reaches
// without knowing its document.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "model/zeqchp.h"
#include "model/zeqpap.h"

class TZEQBookmarks;
class TZEQDOP;
class TZEQErrorManager;
class TZEQHyperlinks;
class TZEQNumberings;
class TZEQPictures;
class TZEQSEP;
class TZEQShapeTypes;
class TZEQStyles;
class TZEQTAP;

using TZEQNotifyEvent = std::function<void(void* ASender)>;

// Created by a main document after its registries and freed by it after its
// paragraph list; sub-documents share their main document's root data.
// Ownership: the root data owns only its two scratch lists. Everything else
// it points to is owned by the main document, which outlives it; the
// master section in particular belongs to the main document alone (its
// final section), and the root data never frees it.
class TZEQRootData {
 public:
  TZEQRootData(TZEQTAP* AMasterTAP, TZEQPAP* AMasterPAP, TZEQCHP* AMasterCHP, TZEQSEP* AMasterSEP,
               TZEQHyperlinks* AHyperlinks, TZEQNumberings* ANumberings, TZEQBookmarks* ABookmarks,
               TZEQStyles* AStyles, TZEQPictures* APictures, TZEQShapeTypes* AShapeTypes,
               TZEQErrorManager* AErrors);
  TZEQRootData(const TZEQRootData&) = delete;
  TZEQRootData& operator=(const TZEQRootData&) = delete;
  ~TZEQRootData();

  // Screen resolution used by layout; 0 until a painter sets it.
  int32_t PPIX = 0;
  int32_t PPIY = 0;
  // The document settings; nil until the document sets them. Not owned.
  TZEQDOP* DOP = nullptr;
  // When true, runs added at an edit or append point take over the
  // formatting of their neighbours.
  bool InheritCHPX = true;
  // Handed to every new paragraph's run list as its delete-CR event.
  TZEQNotifyEvent DeleteCREvent;

  TZEQTAP* MasterTAP() const { return FMasterTAP; }
  TZEQPAP* MasterPAP() const { return FMasterPAP; }
  TZEQCHP* MasterCHP() const { return FMasterCHP; }
  // Owned by the main document (see above).
  TZEQSEP* MasterSEP() const { return FMasterSEP; }
  // Scratch lists over the masters; owned.
  TZEQCHPX* TempCHPX() const { return FTempCHPX.get(); }
  TZEQPAPX* TempPAPX() const { return FTempPAPX.get(); }
  TZEQErrorManager* Errors() const { return FErrors; }
  TZEQHyperlinks* Hyperlinks() const { return FHyperlinks; }
  TZEQNumberings* Numberings() const { return FNumberings; }
  TZEQBookmarks* Bookmarks() const { return FBookmarks; }
  TZEQStyles* Styles() const { return FStyles; }
  TZEQPictures* Pictures() const { return FPictures; }
  TZEQShapeTypes* ShapeTypes() const { return FShapeTypes; }

 private:
  // Not owned: the main document's.
  TZEQTAP* FMasterTAP;
  TZEQPAP* FMasterPAP;
  TZEQCHP* FMasterCHP;
  TZEQSEP* FMasterSEP;
  TZEQErrorManager* FErrors;
  TZEQHyperlinks* FHyperlinks;
  TZEQNumberings* FNumberings;
  TZEQBookmarks* FBookmarks;
  TZEQStyles* FStyles;
  TZEQPictures* FPictures;
  TZEQShapeTypes* FShapeTypes;
  // Owned.
  std::unique_ptr<TZEQCHPX> FTempCHPX;
  std::unique_ptr<TZEQPAPX> FTempPAPX;
};
