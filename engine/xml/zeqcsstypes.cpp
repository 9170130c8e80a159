/*
 * Holds the fixed name tables of the CSS reader as compile-time arrays and turns them, on first
 * use, into lookup structures that live until the program ends. A property name resolves to its
 * row number, and that number leads to a block of integers giving the kind of the property and
 * what it accepts; the queries on kind, sub-properties and accepted values all read that block.
 * Building the blocks needs the value-name hash, which is created on demand and depends on nothing
 * else. Array positions double as enum ordinals, so a new row must go into the array and the
 * matching enum at the same place. Colour keywords form a separate lookup that shares no state
 * with the properties.
 */
#include "xml/zeqcsstypes.h"

#include <array>
#include <memory>

#include "base/zeqcore.h"

namespace {

// Position = TZqCSSValue ordinal.
constexpr std::array<std::u16string_view, kCssValueCount> kValueNames = {
    u"inherit", u"100", u"200", u"300", u"400", u"500", u"600", u"700", u"800", u"900",
    u"absolute", u"always", u"armenian", u"auto", u"avoid", u"baseline", u"blink", u"block",
    u"bold", u"bolder", u"both", u"bottom", u"capitalize", u"caption", u"center", u"circle",
    u"collapse", u"crosshair", u"dashed", u"decimal", u"decimal-leading-zero", u"default",
    u"disc", u"dotted", u"double", u"e-resize", u"fixed", u"georgian", u"groove", u"help",
    u"hidden", u"hide", u"icon", u"inline", u"inline-block", u"inline-table", u"inset",
    u"inside", u"invert", u"italic", u"justify", u"large", u"larger", u"left", u"lighter",
    u"line-through", u"list-item", u"lowercase", u"lower-alpha", u"lower-greek",
    u"lower-latin", u"lower-roman", u"ltr", u"medium", u"menu", u"message-box", u"middle",
    u"move", u"ne-resize", u"none", u"no-repeat", u"normal", u"nowrap", u"n-resize",
    u"nw-resize", u"oblique", u"outset", u"outside", u"overline", u"pointer", u"pre",
    u"pre-line", u"pre-wrap", u"progress", u"relative", u"repeat", u"repeat-x", u"repeat-y",
    u"ridge", u"right", u"rtl", u"run-in", u"scroll", u"separate", u"se-resize", u"show",
    u"small", u"small-caps", u"small-caption", u"smaller", u"solid", u"square", u"s-resize",
    u"static", u"status-bar", u"sub", u"super", u"sw-resize", u"table", u"table-caption",
    u"table-cell", u"table-column", u"table-column-group", u"table-footer-group",
    u"table-header-group", u"table-row", u"table-row-group", u"text", u"text-bottom",
    u"text-top", u"thick", u"thin", u"top", u"underline", u"upper-alpha", u"uppercase",
    u"upper-latin", u"upper-roman", u"wait", u"visible", u"w-resize", u"x-large", u"x-small",
    u"xx-large", u"xx-small", u"color", u"margin", u"page", u"char", u"line",
    u"left-margin-area", u"top-margin-area", u"right-margin-area", u"bottom-margin-area",
    u"inner-margin-area", u"outer-margin-area", u"top-center", u"middle-center",
    u"bottom-center", u"top-baseline", u"bottom-baseline", u"top-center-baseline",
    u"bottom-center-baseline", u"initial", u"varstart", u"zero", u"length", u"percent",
    u"integer", u"float", u"shape", u"stringlist", u"url", u"urllist", u"string", u"browser",
    u"defaultva",};

// One property as written in the source table. InitCssPropNames splits Values into words and turns
// them into ordinals, so a misspelt word shows up when the tables are built, not when this is
// compiled.
struct TCssPropRow {
  // Kept in this spelling for Name(), while the search index holds a lower-cased copy. That is why
  // mixed-case rows such as "[border-ALL-color_1]" can still be found by the words of the
  // shorthand rows.
  std::u16string_view Name;
  // 'U' unknown, 'S' simple, 'M' shorthand, 'C' complex, '-' no block (unused)
  char Kind;
  // Accepted value names, or the sub-property names of a shorthand; some
  // rows name a class twice, as the table always had them.
  std::string_view Values;
};

// Row = TZqCSSProp ordinal.
constexpr std::array<TCssPropRow, kCssPropCount> kPropRows = {{
      {u"Undefined", 'U', "none"},
      {u"background", 'C', "inherit color"},
      {u"background-attachment", 'S', "inherit scroll fixed"},
      {u"background-color", 'S', "inherit color"},
      {u"background-image", 'S', "inherit url none"},
      {u"background-position", 'M', "_xdata_bkgpos_a _xdata_bkgpos_b"},
      {u"background-repeat", 'S', "inherit repeat repeat-x repeat-y no-repeat"},
      {u"border", 'M', "[border-ALL-width_1] [border-ALL-color_1] [border-ALL-style_1]"},
      {u"[border-ALL-color_1]", 'S', "inherit color"},
      {u"[border-ALL-color_2]", 'S', "inherit color"},
      {u"[border-ALL-color_3]", 'S', "inherit color"},
      {u"[border-ALL-color_4]", 'S', "inherit color"},
      {u"[border-ALL-style_1]", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"[border-ALL-style_2]", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"[border-ALL-style_3]", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"[border-ALL-style_4]", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"[border-ALL-width_1]", 'S', "inherit thin medium thick length"},
      {u"[border-ALL-width_2]", 'S', "inherit thin medium thick length"},
      {u"[border-ALL-width_3]", 'S', "inherit thin medium thick length"},
      {u"[border-ALL-width_4]", 'S', "inherit thin medium thick length"},
      {u"border-bottom", 'M', "border-bottom-width border-bottom-style border-bottom-color"},
      {u"border-bottom-color", 'S', "inherit color"},
      {u"border-bottom-style", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"border-bottom-width", 'S', "inherit thin medium thick length"},
      {u"border-color", 'M', "[border-ALL-color_1] [border-ALL-color_2] [border-ALL-color_3] [border-ALL-color_4]"},
      {u"border-collapse", 'S', "inherit collapse separate"},
      {u"border-left", 'M', "border-left-width border-left-style border-left-color"},
      {u"border-left-color", 'S', "inherit color"},
      {u"border-left-style", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"border-left-width", 'S', "inherit thin medium thick length"},
      {u"border-right", 'M', "border-right-width border-right-style border-right-color"},
      {u"border-right-color", 'S', "inherit color"},
      {u"border-right-style", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"border-right-width", 'S', "inherit thin medium thick length"},
      {u"border-spacing", 'C', "inherit length length"},
      {u"border-style", 'M', "[border-ALL-style_1] [border-ALL-style_2] [border-ALL-style_3] [border-ALL-style_4]"},
      {u"border-top", 'M', "border-top-width border-top-style border-top-color"},
      {u"border-top-color", 'S', "inherit color"},
      {u"border-top-style", 'S', "inherit none hidden dotted dashed solid double groove ridge inset outset"},
      {u"border-top-width", 'S', "inherit thin medium thick length"},
      {u"border-width", 'M', "[border-ALL-width_1] [border-ALL-width_2] [border-ALL-width_3] [border-ALL-width_4]"},
      {u"bottom", 'S', "inherit auto length length"},
      {u"caption-side", 'S', "inherit top bottom"},
      {u"clear", 'S', "inherit left right both none"},
      {u"clip", 'S', "inherit shape auto"},
      {u"color", 'S', "inherit color"},
      {u"column-count", '-', ""},
      {u"column-gap", '-', ""},
      {u"content", 'S', "inherit none normal string"},
      {u"counter-increment", '-', ""},
      {u"counter-reset", '-', ""},
      {u"cursor", 'S', "inherit urllist auto crosshair default e-resize help move n-resize ne-resize nw-resize pointer progress s-resize se-resize sw-resize text w-resize wait"},
      {u"direction", 'S', "inherit ltr rtl"},
      {u"display", 'S', "inherit none block inline inline-block inline-table list-item run-in table table-caption table-cell table-column table-column-group table-footer-group table-header-group table-row table-row-group"},
      {u"empty-cells", 'S', "inherit hide show"},
      {u"float", 'S', "inherit left right none"},
      {u"font", 'C', "none"},
      {u"font-family", 'S', "inherit string stringlist"},
      {u"font-size", 'S', "inherit xx-small x-small small medium large x-large xx-large smaller larger length percent"},
      {u"font-style", 'S', "inherit normal italic oblique"},
      {u"font-variant", 'S', "inherit normal small-caps"},
      {u"font-weight", 'S', "inherit normal bold bolder lighter 100 200 300 400 500 600 700 800 900"},
      {u"height", 'S', "inherit auto length length percent percent"},
      {u"left", 'S', "inherit auto length length percent percent"},
      {u"letter-spacing", 'S', "inherit normal length length"},
      {u"line-height", 'S', "inherit normal float length length percent percent"},
      {u"list-style", 'M', "list-style-type list-style-position list-style-image"},
      {u"list-style-image", 'S', "inherit none url"},
      {u"list-style-position", 'S', "inherit inside outside"},
      {u"list-style-type", 'S', "inherit none circle disc square armenian decimal decimal-leading-zero georgian lower-alpha lower-greek lower-latin lower-roman upper-alpha upper-latin upper-roman"},
      {u"margin", 'M', "margin-top margin-right margin-bottom margin-left"},
      {u"margin-bottom", 'S', "inherit auto length percent"},
      {u"margin-left", 'S', "inherit auto length percent"},
      {u"margin-right", 'S', "inherit auto length percent"},
      {u"margin-top", 'S', "inherit auto length percent"},
      {u"max-height", 'S', "inherit none length percent"},
      {u"max-width", 'S', "inherit none length percent"},
      {u"min-height", 'S', "inherit none length percent"},
      {u"min-width", 'S', "inherit none length percent"},
      {u"orphans", '-', ""},
      {u"outline", 'M', "outline-color outline-style outline-width"},
      {u"outline-color", 'S', "inherit invert color"},
      {u"outline-style", 'S', "inherit none dotted dashed solid double groove ridge inset outset"},
      {u"outline-width", 'S', "inherit thin medium thick length"},
      {u"overflow", 'S', "inherit visible hidden scroll auto"},
      {u"padding", 'M', "padding-top padding-right padding-bottom padding-left"},
      {u"padding-bottom", 'S', "inherit length percent"},
      {u"padding-left", 'S', "inherit length percent"},
      {u"padding-right", 'S', "inherit length percent"},
      {u"padding-top", 'S', "inherit length percent"},
      {u"page-break-after", 'S', "inherit auto always avoid left right"},
      {u"page-break-before", 'S', "inherit auto always avoid left right"},
      {u"page-break-inside", 'S', "inherit auto avoid"},
      {u"position", 'S', "inherit absolute fixed relative static initial"},
      {u"quotes", 'C', "inherit none string string string string"},
      {u"right", 'S', "inherit auto length length percent percent"},
      {u"table-layout", 'S', "inherit auto fixed"},
      {u"text-align", 'S', "inherit left right center justify"},
      {u"text-decoration", 'S', "inherit none underline overline line-through blink"},
      {u"text-indent", 'S', "inherit length percent"},
      {u"text-shadow", '-', ""},
      {u"text-transform", 'S', "inherit none capitalize uppercase lowercase"},
      {u"top", 'S', "inherit auto length length percent percent"},
      {u"unicode-bidi", '-', ""},
      {u"vertical-align", 'S', "inherit length length percent percent baseline sub super top text-top middle bottom text-bottom"},
      {u"visibility", 'S', "inherit visible hidden collapse"},
      {u"white-space", 'S', "inherit normal nowrap pre pre-line pre-wrap"},
      {u"widows", '-', ""},
      {u"width", 'S', "inherit auto length percent"},
      {u"word-spacing", 'S', "inherit normal length length"},
      {u"z-index", 'S', "inherit float"},
      // Word writes plain numbers here ("rotation:45").
      {u"rotation", 'S', "inherit string float"},
      {u"_xdata_font", 'S', "caption icon menu message-box small-caption status-bar"},
      {u"_xdata_bkgpos_a", 'S', "inherit left right center percent length"},
      {u"_xdata_bkgpos_b", 'S', "inherit top bottom center percent length"},
      {u"mso-position-horizontal", 'S', "absolute left center right"},
      {u"mso-position-horizontal-relative", 'S', "margin page text char left-margin-area right-margin-area inner-margin-area outer-margin-area"},
      {u"mso-position-vertical", 'S', "absolute top center bottom"},
      {u"mso-position-vertical-relative", 'S', "margin page text line top-margin-area bottom-margin-area"},
      {u"mso-left-percent", 'S', "float"},
      {u"mso-top-percent", 'S', "float"},
      {u"mso-width-percent", 'S', "float"},
      {u"mso-height-percent", 'S', "float"},
      {u"mso-width-relative", 'S', "margin page left-margin-area right-margin-area inner-margin-area outer-margin-area"},
      {u"mso-height-relative", 'S', "margin page top-margin-area bottom-margin-area inner-margin-area outer-margin-area"},
      {u"mso-wrap-style", 'S', "none square"},
      {u"v-text-anchor", 'S', "top middle bottom top-center middle-center bottom-center top-baseline bottom-baseline top-center-baseline bottom-center-baseline"},
      {u"-moz-column-count", '-', ""},
      {u"-moz-column-gap", '-', ""},
      {u"-webkit-column-count", '-', ""},
      {u"-webkit-column-gap", '-', ""},
      {u"none", '-', ""},}};

// A short table would be filled up silently: the last entries pin the length.
static_assert(kPropRows.back().Name == u"none" && kPropRows[kCssPropCount - 2].Name == u"-webkit-column-gap");
// A missing name would leave an empty view at the end, which the first test catches. The second
// pins a point further in, so a name lost before "color" is noticed even if another was added
// after it. Two neighbours swapped by mistake pass both tests, so compare the order with
// TZqCSSValue by hand.
static_assert(kValueNames.back() == u"defaultva" && kValueNames[zqcvCOLOR] == u"color");

// The Word rows are recognised by position alone, rows 115 to 126 with both ends included. They
// have to stay contiguous: an ordinary property inserted between them would lose its block
// whenever the tables are built without the Word rows.
constexpr int kFirstWordRow = zqcpMSO_POSITION_HORIZONTAL;
constexpr int kLastWordRow = zqcpV_TEXT_ANCHOR;

// A colour keyword and its value. Names must be entered in lower case, because FindCssColor
// lower-cases only the text it is asked for, not the names it stores.
struct TCssColor {
  std::u16string_view Name;
  // Red in the high byte and blue in the low one, with no alpha: "orange" is 0xFFA500, that is red
  // 255, green 165, blue 0.
  uint32_t Color;
};

// The CSS Color Module Level 3 keywords (both grey spellings) and "graytext".
constexpr std::array<TCssColor, 148> kColors = {{
      {u"aliceblue", 0xF0F8FF}, {u"antiquewhite", 0xFAEBD7}, {u"aqua", 0x00FFFF},
      {u"aquamarine", 0x7FFFD4}, {u"azure", 0xF0FFFF}, {u"beige", 0xF5F5DC},
      {u"bisque", 0xFFE4C4}, {u"black", 0x000000}, {u"blanchedalmond", 0xFFEBCD},
      {u"blue", 0x0000FF}, {u"blueviolet", 0x8A2BE2}, {u"brown", 0xA52A2A},
      {u"burlywood", 0xDEB887}, {u"cadetblue", 0x5F9EA0}, {u"chartreuse", 0x7FFF00},
      {u"chocolate", 0xD2691E}, {u"coral", 0xFF7F50}, {u"cornflowerblue", 0x6495ED},
      {u"cornsilk", 0xFFF8DC}, {u"crimson", 0xDC143C}, {u"cyan", 0x00FFFF},
      {u"darkblue", 0x00008B}, {u"darkcyan", 0x008B8B}, {u"darkgoldenrod", 0xB8860B},
      {u"darkgray", 0xA9A9A9}, {u"darkgreen", 0x006400}, {u"darkgrey", 0xA9A9A9},
      {u"darkkhaki", 0xBDB76B}, {u"darkmagenta", 0x8B008B}, {u"darkolivegreen", 0x556B2F},
      {u"darkorange", 0xFF8C00}, {u"darkorchid", 0x9932CC}, {u"darkred", 0x8B0000},
      {u"darksalmon", 0xE9967A}, {u"darkseagreen", 0x8FBC8F}, {u"darkslateblue", 0x483D8B},
      {u"darkslategray", 0x2F4F4F}, {u"darkslategrey", 0x2F4F4F}, {u"darkturquoise", 0x00CED1},
      {u"darkviolet", 0x9400D3}, {u"deeppink", 0xFF1493}, {u"deepskyblue", 0x00BFFF},
      {u"dimgray", 0x696969}, {u"dimgrey", 0x696969}, {u"dodgerblue", 0x1E90FF},
      {u"firebrick", 0xB22222}, {u"floralwhite", 0xFFFAF0}, {u"forestgreen", 0x228B22},
      {u"fuchsia", 0xFF00FF}, {u"gainsboro", 0xDCDCDC}, {u"ghostwhite", 0xF8F8FF},
      {u"gold", 0xFFD700}, {u"goldenrod", 0xDAA520}, {u"gray", 0x808080}, {u"grey", 0x808080},
      {u"green", 0x008000}, {u"greenyellow", 0xADFF2F}, {u"honeydew", 0xF0FFF0},
      {u"hotpink", 0xFF69B4}, {u"indianred", 0xCD5C5C}, {u"indigo", 0x4B0082},
      {u"ivory", 0xFFFFF0}, {u"khaki", 0xF0E68C}, {u"lavender", 0xE6E6FA},
      {u"lavenderblush", 0xFFF0F5}, {u"lawngreen", 0x7CFC00}, {u"lemonchiffon", 0xFFFACD},
      {u"lightblue", 0xADD8E6}, {u"lightcoral", 0xF08080}, {u"lightcyan", 0xE0FFFF},
      {u"lightgoldenrodyellow", 0xFAFAD2}, {u"lightgray", 0xD3D3D3}, {u"lightgreen", 0x90EE90},
      {u"lightgrey", 0xD3D3D3}, {u"lightpink", 0xFFB6C1}, {u"lightsalmon", 0xFFA07A},
      {u"lightseagreen", 0x20B2AA}, {u"lightskyblue", 0x87CEFA}, {u"lightslategray", 0x778899},
      {u"lightslategrey", 0x778899}, {u"lightsteelblue", 0xB0C4DE}, {u"lightyellow", 0xFFFFE0},
      {u"lime", 0x00FF00}, {u"limegreen", 0x32CD32}, {u"linen", 0xFAF0E6},
      {u"magenta", 0xFF00FF}, {u"maroon", 0x800000}, {u"mediumaquamarine", 0x66CDAA},
      {u"mediumblue", 0x0000CD}, {u"mediumorchid", 0xBA55D3}, {u"mediumpurple", 0x9370DB},
      {u"mediumseagreen", 0x3CB371}, {u"mediumslateblue", 0x7B68EE},
      {u"mediumspringgreen", 0x00FA9A}, {u"mediumturquoise", 0x48D1CC},
      {u"mediumvioletred", 0xC71585}, {u"midnightblue", 0x191970}, {u"mintcream", 0xF5FFFA},
      {u"mistyrose", 0xFFE4E1}, {u"moccasin", 0xFFE4B5}, {u"navajowhite", 0xFFDEAD},
      {u"navy", 0x000080}, {u"oldlace", 0xFDF5E6}, {u"olive", 0x808000},
      {u"olivedrab", 0x6B8E23}, {u"orange", 0xFFA500}, {u"orangered", 0xFF4500},
      {u"orchid", 0xDA70D6}, {u"palegoldenrod", 0xEEE8AA}, {u"palegreen", 0x98FB98},
      {u"paleturquoise", 0xAFEEEE}, {u"palevioletred", 0xDB7093}, {u"papayawhip", 0xFFEFD5},
      {u"peachpuff", 0xFFDAB9}, {u"peru", 0xCD853F}, {u"pink", 0xFFC0CB}, {u"plum", 0xDDA0DD},
      {u"powderblue", 0xB0E0E6}, {u"purple", 0x800080}, {u"red", 0xFF0000},
      {u"rosybrown", 0xBC8F8F}, {u"royalblue", 0x4169E1}, {u"saddlebrown", 0x8B4513},
      {u"salmon", 0xFA8072}, {u"sandybrown", 0xF4A460}, {u"seagreen", 0x2E8B57},
      {u"seashell", 0xFFF5EE}, {u"sienna", 0xA0522D}, {u"silver", 0xC0C0C0},
      {u"skyblue", 0x87CEEB}, {u"slateblue", 0x6A5ACD}, {u"slategray", 0x708090},
      {u"slategrey", 0x708090}, {u"snow", 0xFFFAFA}, {u"springgreen", 0x00FF7F},
      {u"steelblue", 0x4682B4}, {u"tan", 0xD2B48C}, {u"teal", 0x008080}, {u"thistle", 0xD8BFD8},
      {u"tomato", 0xFF6347}, {u"turquoise", 0x40E0D0}, {u"violet", 0xEE82EE},
      {u"wheat", 0xF5DEB3}, {u"white", 0xFFFFFF}, {u"whitesmoke", 0xF5F5F5},
      {u"yellow", 0xFFFF00}, {u"yellowgreen", 0x9ACD32}, {u"graytext", 0xA0A0A0},
}};
// The array size is given explicitly, so too many entries fail to compile by themselves, but too
// few would be padded with nameless entries of colour 0. Checking the last name rules that out; a
// colour added after "graytext" needs both the size and this test changed.
static_assert(kColors.back().Name == u"graytext");

// Maps the kind letter of a row to the enum stored in its block. InitCssPropNames skips '-' rows
// before calling this, so the default branch is reached only by a letter that has no case here.
TZqCSSPropType KindOf(char AKind) {
  switch (AKind) {
    case 'U': return zqcptUNKNOWN;
    case 'S': return zqcptSIMPLE;
    case 'M': return zqcptMULTI;
    case 'C': return zqcptCOMPLEX;
    default: return zqcptUNUSED;
  }
}

// Owns the single property table. The pointer is null until InitCssPropNames moves a finished
// table in, and it is returned by reference so that this assignment reaches the static itself.
std::unique_ptr<TZqCSSPropNames>& PropNamesInstance() {
  static std::unique_ptr<TZqCSSPropNames> names;
  return names;
}

}  // namespace

// Names are indexed for every row, with or without a block, so an ignored property such as
// "orphans" gives its own ordinal and can be told from a name that is not known at all. Row 0
// serves as the "not found" answer, so asking for "undefined" gives the same result as a miss.
TZqCSSProp TZqCSSPropNames::Find(std::u16string_view AName) const {
  auto it = FIndex.find(zeq::LowerAscii(AName));
  return it == FIndex.end() ? zqcpUNDEFINED : TZqCSSProp(it->second);
}

// The block is laid out as count, kind, then the entries: "float" gives 4, zqcptSIMPLE, and the
// ordinals of inherit, left, right and none. Null means that the row is marked '-', that it is a
// Word row left out of the build, or that the ordinal lies outside the table. The pointer refers
// to storage owned by this object and must not be freed.
const std::vector<int32_t>* TZqCSSPropNames::Block(TZqCSSProp AProp) const {
  if (AProp >= FBlocks.size() || !FBlocks[AProp]) return nullptr;
  return &*FBlocks[AProp];
}

// A property without a block counts as unused. This covers the '-' rows and also the Word rows
// when the tables were built without them, so callers need no separate test for that build.
TZqCSSPropType TZqCSSPropNames::ValType(TZqCSSProp AProp) const {
  const std::vector<int32_t>* block = Block(AProp);
  return block ? TZqCSSPropType((*block)[1]) : zqcptUNUSED;
}

// Only a shorthand reports its entry count: "margin" gives 4, while "margin-top" gives 1 although
// it accepts four value classes, and so does the complex "border-spacing".
int32_t TZqCSSPropNames::ValCount(TZqCSSProp AProp) const {
  const std::vector<int32_t>* block = Block(AProp);
  // The && binds tighter than the ?:, so a null block goes straight to the 1 and is not
  // dereferenced.
  return block && (*block)[1] == zqcptMULTI ? (*block)[0] : 1;
}

// For "margin", index 1 reads block entry 3 and gives zqcpMARGIN_RIGHT. The kind is not checked
// here: in a simple or complex property the entries are value ordinals, and the cast would turn
// them into unrelated properties, so call this only when ValType gives zqcptMULTI.
TZqCSSProp TZqCSSPropNames::MultiValType(TZqCSSProp AProp, int32_t AIndex) const {
  const std::vector<int32_t>* block = Block(AProp);
  // An index past either end gives zqcpNONE rather than zqcpUNDEFINED, so a loop over the parts
  // can stop on it.
  if (!block || AIndex < 0 || AIndex >= (*block)[0]) return zqcpNONE;
  return TZqCSSProp((*block)[2 + AIndex]);
}

// Scans the entries one by one, so a class named twice in a row changes nothing. It is meant for
// simple and complex properties: the entries of a shorthand are property ordinals, and comparing
// them with a value ordinal tells nothing.
bool TZqCSSPropNames::WantThis(TZqCSSProp AProp, TZqCSSValue AValue) const {
  const std::vector<int32_t>* block = Block(AProp);
  if (!block) return false;
  // Starts at 2 because the count and the kind come first and could otherwise match a low value
  // ordinal by chance.
  for (size_t i = 2; i < block->size(); ++i) {
    int32_t v = (*block)[i];
    if (v == AValue) return true;
    // No row lists "zero" itself, so this test is the only way zqcvZERO is accepted. "margin-top"
    // takes it through length, whereas "z-index", which lists only inherit and float, refuses it.
    if (AValue == zqcvZERO && (v == zqcvLENGTH || v == zqcvPERCENT)) return true;
  }
  return false;
}

// Takes over the finished block of one property. FBlocks must already have its full size, since
// the index is not checked here.
void TZqCSSPropNames::AttachBlock(TZqCSSProp AProp, std::vector<int32_t> ABlock) {
  // A block is set once and not replaced; a second one for the same property means the build went
  // wrong, so it throws.
  if (FBlocks[AProp])
    throw zeq::Exception("CSS Prop " + std::to_string(int(AProp)) + " allready has values");
  FBlocks[AProp] = std::move(ABlock);
}

// The first call decides for the rest of the program: once the tables exist, a later call with
// another AWithWordRows changes nothing. Code that wants them without the Word rows must therefore
// call this with false before anything calls CssPropNames.
void InitCssPropNames(bool AWithWordRows) {
  std::unique_ptr<TZqCSSPropNames>& instance = PropNamesInstance();
  if (instance) return;
  // The table is built in a local and published by the last statement. If a row throws, the
  // instance stays null, no caller sees a half-built table, and the next call starts afresh.
  auto names = std::make_unique<TZqCSSPropNames>();
  names->FNames.reserve(kCssPropCount);
  // Resized, not just reserved, because AttachBlock assigns by index; entries that get no block
  // stay empty optionals.
  names->FBlocks.resize(kCssPropCount);
  // All names go in before the first block is made, because a shorthand may refer to rows further
  // down: "background-position" is row 5, but its parts are rows 113 and 114. Merging the two
  // loops would make such words unknown.
  for (int i = 0; i < kCssPropCount; ++i) {
    names->FNames.emplace_back(kPropRows[i].Name);
    // The key is lower-cased just as Find does with its argument; the two must stay alike. The row
    // number fits in uint8_t because there are 132 rows. Should a name occur twice, emplace keeps
    // the earlier row.
    names->FIndex.emplace(zeq::LowerAscii(kPropRows[i].Name), uint8_t(i));
  }
  const TKtStringHash& values = CssValueNames();
  for (int i = 0; i < kCssPropCount; ++i) {
    const TCssPropRow& row = kPropRows[i];
    if (row.Kind == '-') continue;
    // Only the block is withheld. The name was indexed above, so Find still recognises a Word
    // property and ValType then reports it as unused.
    if (!AWithWordRows && i >= kFirstWordRow && i <= kLastWordRow) continue;
    TZqCSSPropType kind = KindOf(row.Kind);
    // The first slot is a placeholder for the count, which is known only after the words have been
    // read.
    std::vector<int32_t> block{0, kind};
    std::string_view rest = row.Values;
    // Cuts the list at single blanks. With "inherit color" the first pass finds the blank at 7,
    // takes "inherit" and leaves "color"; the second finds none, takes all that is left and
    // empties the rest, which ends the loop. Use exactly one blank between words, as two in a row
    // would produce an empty word.
    while (!rest.empty()) {
      size_t cut = rest.find(' ');
      std::u16string word = zeq::Ascii(rest.substr(0, cut));
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
      int32_t id = 0;
      // The kind decides which names a word is looked up in: sub-properties for a shorthand, value
      // names for all other kinds. The distinction matters because words such as "color" and
      // "float" exist in both and have different ordinals.
      bool found = kind == zqcptMULTI ? (id = names->Find(word)) != zqcpUNDEFINED : values.Find(word, id);
      // A word that cannot be resolved stops the whole build instead of being dropped, since a
      // silently shorter block would make the property refuse valid values. The number in the
      // message is the row's TZqCSSProp ordinal.
      if (!found) throw zeq::Exception("CSS Prop " + std::to_string(i) + " has an unknown value");
      block.push_back(id);
    }
    // Leaves out the two header slots. "inherit length length" makes a block of 5 integers and a
    // count of 3, so repeated words are counted too.
    block[0] = int32_t(block.size() - 2);
    names->AttachBlock(TZqCSSProp(i), std::move(block));
  }
  instance = std::move(names);
}

// Usable at any time without prior setup; after the first call, the build step costs only a null
// test. The reference stays valid because the instance is not replaced once set.
const TZqCSSPropNames& CssPropNames() {
  InitCssPropNames(true);
  return *PropNamesInstance();
}

// Built by the lambda when first called, and only once. Class names such as "length" or "percent"
// share this hash with real keywords such as "bold", because the property rows use both; a hit
// therefore does not say which of the two a word is.
const TKtStringHash& CssValueNames() {
  static const std::unique_ptr<TKtStringHash> hash = [] {
    auto h = std::make_unique<TKtStringHash>(231u, false);
    for (int i = 0; i < kCssValueCount; ++i) h->Add(kValueNames[i], i);
    return h;
  }();
  return *hash;
}

// The table holds views, but callers get a reference to a string, so a static copy of all names is
// made on the first call and the reference outlives the call.
const std::u16string& CssValueName(TZqCSSValue AValue) {
  static const std::vector<std::u16string> names(kValueNames.begin(), kValueNames.end());
  // An ordinal outside the table falls back to entry 0, which is "inherit", so the caller gets a
  // valid string but no sign of the error.
  return names[AValue < names.size() ? AValue : 0];
}

// The keyword is lower-cased before the search, so "LightGrey" gives 0xD3D3D3. On a miss AColor
// keeps the value it had, so a caller may preset a default, but must look at the result to know
// whether it was replaced.
bool FindCssColor(std::u16string_view AName, uint32_t& AColor) {
  // The map is filled from kColors on the first call and reused afterwards. Both grey spellings
  // are entries of their own, so no spelling rule is needed here.
  static const std::unordered_map<std::u16string, uint32_t> colors = [] {
    std::unordered_map<std::u16string, uint32_t> m;
    for (const TCssColor& c : kColors) m.emplace(c.Name, c.Color);
    return m;
  }();
  auto it = colors.find(zeq::LowerAscii(AName));
  if (it == colors.end()) return false;
  AColor = it->second;
  return true;
}
