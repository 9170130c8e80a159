/*
 * Parses the style text once into a CSS selector, then copies what the reader needs into a plain
 * TZEQVmlStyle, so no parser object outlives the call. Lengths and percentages travel with a
 * presence flag, while keywords go through one mapping function that folds absence into the key
 * itself.
 */
#include "import/zeqvmlstyle.h"

#include "xml/zeqcssparse.h"

namespace {

// Presence is tested before the keyword is looked at, so vkNone means the property was not
// written, and vkOther that it was written with a keyword that has no case here.
TZEQVmlStyle::TKey KeyOf(const TZqCSSProperties& AProps, TZqCSSProp AProp) {
  if (!AProps.Find(AProp)) return TZEQVmlStyle::vkNone;
  switch (AProps.Keyword(AProp)) {
    case zqcvABSOLUTE: return TZEQVmlStyle::vkAbsolute;
    case zqcvCENTER: return TZEQVmlStyle::vkCenter;
    case zqcvLEFT: return TZEQVmlStyle::vkLeft;
    case zqcvRIGHT: return TZEQVmlStyle::vkRight;
    case zqcvINSIDE: return TZEQVmlStyle::vkInside;
    case zqcvOUTSIDE: return TZEQVmlStyle::vkOutside;
    case zqcvTEXT: return TZEQVmlStyle::vkText;
    case zqcvChar: return TZEQVmlStyle::vkChar;
    case zqcvMargin: return TZEQVmlStyle::vkMargin;
    case zqcvPage: return TZEQVmlStyle::vkPage;
    case zqcvLine: return TZEQVmlStyle::vkLine;
    case zqcvLeftMarginArea: return TZEQVmlStyle::vkLeftMarginArea;
    case zqcvRightMarginArea: return TZEQVmlStyle::vkRightMarginArea;
    case zqcvTopMarginArea: return TZEQVmlStyle::vkTopMarginArea;
    case zqcvBottomMarginArea: return TZEQVmlStyle::vkBottomMarginArea;
    case zqcvInnerMarginArea: return TZEQVmlStyle::vkInnerMarginArea;
    case zqcvOuterMarginArea: return TZEQVmlStyle::vkOuterMarginArea;
    case zqcvTOP: return TZEQVmlStyle::vkTop;
    case zqcvBOTTOM: return TZEQVmlStyle::vkBottom;
    case zqcvMIDDLE: return TZEQVmlStyle::vkMiddle;
    case zqcvSQUARE: return TZEQVmlStyle::vkSquare;
    default: return TZEQVmlStyle::vkOther;
  }
}

}  // namespace

TZEQVmlStyle ParseVmlStyle(std::u16string_view AText) {
  TZEQVmlStyle s;
  std::unique_ptr<TZqCSSSelector> sel = ParseInlineStyle(AText);
  // The selector owns the parsed properties, so sel has to stay alive until the last read through
  // c.
  const TZqCSSProperties& c = sel->Props();
  // The flag tells a written zero from a missing property: "width:0" gives HasWidth true and Width
  // 0, no width gives false and the same 0.
  if ((s.HasWidth = c.Find(zqcpWIDTH) != nullptr)) s.Width = CssValueToPoints(c.Width());
  if ((s.HasHeight = c.Find(zqcpHEIGHT) != nullptr)) s.Height = CssValueToPoints(c.Height());
  // Left and Top come from the margins; the CSS properties left and top are not looked at.
  if ((s.HasLeft = c.Find(zqcpMARGIN_LEFT) != nullptr)) s.Left = CssValueToPoints(c.MarginLeft());
  if ((s.HasTop = c.Find(zqcpMARGIN_TOP) != nullptr)) s.Top = CssValueToPoints(c.MarginTop());
  // Only presence is kept here, not which position keyword was written.
  s.HasPosition = c.Find(zqcpPOSITION) != nullptr;
  s.HPos = KeyOf(c, zqcpMSO_POSITION_HORIZONTAL);
  s.HRel = KeyOf(c, zqcpMSO_POSITION_HORIZONTAL_RELATIVE);
  s.VPos = KeyOf(c, zqcpMSO_POSITION_VERTICAL);
  s.VRel = KeyOf(c, zqcpMSO_POSITION_VERTICAL_RELATIVE);
  s.WidthRel = KeyOf(c, zqcpMSO_WIDTH_RELATIVE);
  s.HeightRel = KeyOf(c, zqcpMSO_HEIGHT_RELATIVE);
  s.WrapStyle = KeyOf(c, zqcpMSO_WRAP_STYLE);
  s.TextAnchor = KeyOf(c, zqcpV_TEXT_ANCHOR);
  if ((s.HasLeftPercent = c.Find(zqcpMSO_LEFT_PERCENT) != nullptr)) s.LeftPercent = c.MsoLeftPercent();
  if ((s.HasTopPercent = c.Find(zqcpMSO_TOP_PERCENT) != nullptr)) s.TopPercent = c.MsoTopPercent();
  if ((s.HasWidthPercent = c.Find(zqcpMSO_WIDTH_PERCENT) != nullptr)) s.WidthPercent = c.MsoWidthPercent();
  if ((s.HasHeightPercent = c.Find(zqcpMSO_HEIGHT_PERCENT) != nullptr)) s.HeightPercent = c.MsoHeightPercent();
  // These two have no flag: when absent, they take whatever the parser reports, in place of the
  // struct's own zero.
  s.ZIndex = c.ZIndex();
  s.Rotation = c.MsoRotation();
  return s;
}
