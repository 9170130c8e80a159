// Platform services of the model: the default paper size for new documents.
// Nothing here opens an address or runs a program.
#pragma once

#include <functional>

// Gives the default paper's width and height in millimetres; false (values
// untouched) when there is none.
using TZEQPaperSizeService = std::function<bool(double& AWidthMM, double& AHeightMM)>;

// Installs the service; an empty one restores the built-in (libpaper) one.
void ZEQSetPaperSizeService(TZEQPaperSizeService AService);
bool ZEQGetPaperSize(double& AWidthMM, double& AHeightMM);

// The built-in service: the system's paper (PAPERSIZE, the file PAPERCONF names,
// /etc/papersize)
// else libpaper's default name, looked up in libpaper's table.
bool ZEQLibPaperSize(double& AWidthMM, double& AHeightMM);
// One name of libpaper's table ("a4", "letter", case ignored).
bool ZEQPaperSizeByName(const char* AName, double& AWidthMM, double& AHeightMM);

// Page size of a new document in points: the service asked with two zeros,
// 210 x 297 mm when either value is not above 0.
void ZEQDefaultPageSize(double& AWidthPt, double& AHeightPt);
