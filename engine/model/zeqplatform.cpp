/*
 * Finds the default paper size and turns it into a page size for a new document. An installed
 * service answers first, otherwise libpaper does, with the system paper tried before its default.
 * Sizes travel in millimetres and become points only in ZEQDefaultPageSize.
 */
#include "model/zeqplatform.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <paper.h>

namespace {
TZEQPaperSizeService& InstalledService() {
  // Built on first use, so it is ready even during static initialisation.
  static TZEQPaperSizeService service;
  return service;
}
}  // namespace

void ZEQSetPaperSizeService(TZEQPaperSizeService AService) { InstalledService() = std::move(AService); }

bool ZEQGetPaperSize(double& AWidthMM, double& AHeightMM) {
  const TZEQPaperSizeService& service = InstalledService();
  return service ? service(AWidthMM, AHeightMM) : ZEQLibPaperSize(AWidthMM, AHeightMM);
}

bool ZEQPaperSizeByName(const char* AName, double& AWidthMM, double& AHeightMM) {
  if (!AName || !*AName) return false;
  const struct paper* info = paperinfo(AName);
  if (!info) return false;
  double w = paperpswidth(info), h = paperpsheight(info);
  // Written as negated tests so that NaN fails too.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
  AWidthMM = w / 72 * 25.4;
  AHeightMM = h / 72 * 25.4;
  return true;
}

bool ZEQLibPaperSize(double& AWidthMM, double& AHeightMM) {
  paperinit();
  // The name is allocated with malloc, so free releases it.
  std::unique_ptr<char, decltype(&free)> name(systempapername(), &free);
  bool ok = ZEQPaperSizeByName(name.get(), AWidthMM, AHeightMM) ||
            ZEQPaperSizeByName(defaultpapername(), AWidthMM, AHeightMM);
  paperdone();
  return ok;
}

void ZEQDefaultPageSize(double& AWidthPt, double& AHeightPt) {
  double w = 0, h = 0;
  ZEQGetPaperSize(w, h);
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
    w = 210;
    h = 297;
  }
  // 210 mm gives about 595.3 points.
  AWidthPt = w / 25.4 * 72;
  AHeightPt = h / 25.4 * 72;
}
