/*
 * Wires up the shared context of a document tree: the constructor stores the pointers it is handed
 * and builds two scratch property lists that live as long as the object.
 */
#include "model/zeqdocdata.h"

// AMasterCHP must outlive this object because FTempCHPX reads unset properties through it; with
// null that list falls back to the creation defaults.
TZEQRootData::TZEQRootData(TZEQTAP* AMasterTAP, TZEQPAP* AMasterPAP, TZEQCHP* AMasterCHP, TZEQSEP* AMasterSEP,
                           TZEQHyperlinks* AHyperlinks, TZEQNumberings* ANumberings, TZEQBookmarks* ABookmarks,
                           TZEQStyles* AStyles, TZEQPictures* APictures, TZEQShapeTypes* AShapeTypes,
                           TZEQErrorManager* AErrors)
    : FMasterTAP(AMasterTAP),
      FMasterPAP(AMasterPAP),
      FMasterCHP(AMasterCHP),
      FMasterSEP(AMasterSEP),
      FErrors(AErrors),
      FHyperlinks(AHyperlinks),
      FNumberings(ANumberings),
      FBookmarks(ABookmarks),
      FStyles(AStyles),
      FPictures(APictures),
      FShapeTypes(AShapeTypes),
      FTempCHPX(std::make_unique<TZEQCHPX>(AMasterCHP)),
      FTempPAPX(std::make_unique<TZEQPAPX>(AMasterPAP)) {}

// Frees the two scratch lists only.
TZEQRootData::~TZEQRootData() = default;
