/*
 * Translates barcode kinds to names and back through one table indexed by the enum value.
 */
#include "model/zeqbarcode.h"

#include "base/zeqcore.h"

namespace {
// The order must be that of TZEQBarcodeType: BarcodeTypeFromName casts the index found.
constexpr std::u16string_view kNames[] = {
    u" Unknown ", u"2_5_interleaved", u"2_5_industrial", u"2_5_matrix", u"Code39",  u"Code39_Extended", u"Code128A",
    u"Code128B",  u"Code128C",        u"Code93",         u"Code93_Extended", u"MSI", u"PostNet",        u"Codebar",
    u"EAN8",      u"EAN13",           u"UPC_A",          u"UPC_E0",     u"UPC_E1",  u"UPC_Supp2",       u"UPC_Supp5",
    u"EAN128A",   u"EAN128B",         u"EAN128C",        u"QR"};
static_assert(std::size(kNames) == abctQR + 1);
}  // namespace

TZEQBarcodeType BarcodeTypeFromName(std::u16string_view AName) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (zeq::SameTextAscii(AName, kNames[i])) return TZEQBarcodeType(i);
  return abctUnknown;
}

std::u16string_view BarcodeTypeName(TZEQBarcodeType AType) {
  // A negative value becomes a huge size_t, so it too gets the first name.
  return size_t(AType) < std::size(kNames) ? kNames[AType] : kNames[0];
}
