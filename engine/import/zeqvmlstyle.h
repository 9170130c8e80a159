// The inline style of a VML shape, as the .docx reader reads it: sizes in
// points and the Word positioning keywords. Kept apart from the CSS parser's
// own types, whose names collide with the model's.
#pragma once

#include <cstdint>
#include <string_view>

struct TZEQVmlStyle {
  enum TKey : uint8_t {
    vkNone,  // absent
    vkOther, vkAbsolute, vkCenter, vkLeft, vkRight, vkInside, vkOutside, vkText, vkChar, vkMargin, vkPage,
    vkLine, vkLeftMarginArea, vkRightMarginArea, vkTopMarginArea, vkBottomMarginArea, vkInnerMarginArea,
    vkOuterMarginArea, vkTop, vkBottom, vkMiddle, vkSquare,
  };
  bool HasWidth = false, HasHeight = false, HasLeft = false, HasTop = false;
  double Width = 0, Height = 0, Left = 0, Top = 0;  // points
  bool HasPosition = false;
  TKey HPos = vkNone, HRel = vkNone, VPos = vkNone, VRel = vkNone;
  TKey WidthRel = vkNone, HeightRel = vkNone, WrapStyle = vkNone, TextAnchor = vkNone;
  bool HasLeftPercent = false, HasTopPercent = false, HasWidthPercent = false, HasHeightPercent = false;
  double LeftPercent = 0, TopPercent = 0, WidthPercent = 0, HeightPercent = 0;
  int32_t ZIndex = 0;
  double Rotation = 0;  // degrees, as written
};

TZEQVmlStyle ParseVmlStyle(std::u16string_view AText);
