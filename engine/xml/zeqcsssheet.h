// Style sheets: the container of selectors a sheet parse fills, looked up by
// name, and the HTML element names a selector's element parts are found in.
//
// Compound selectors are cut at every run of combinator characters: blanks
// (space, tab, CR, LF) and ">", "+", "~". A run is one combinator, the last
// ">", "+" or "~" in it, or a descendant one when it holds only blanks: so
// "a > b", "a>b" and "a\t>\nb" name b as a child of a, "a   b" and "a\r\nb"
// as its descendant. Blanks inside a pseudo-class argument's parentheses do
// not cut ("li:nth-child(2n + 1)").
//
// The element names are the 91 elements of the HTML 4.01 index of elements
// (W3C, "Index of Elements") followed by eleven HTML5 sectioning and media
// elements (article, aside, audio, canvas, figcaption, figure, footer,
// header, nav, section, video): 102 names, lower case; a name's index is the
// Tag of the selector or combinator that names it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/zeqcssparse.h"

inline constexpr int32_t kCssElementCount = 102;
// Index of a lower-case element name, -1 when it is not an HTML element.
int32_t FindCssElement(std::u16string_view AName);
// The name of an element index; empty for one out of range.
std::u16string_view CssElementName(int32_t ATag);

// The selectors of a sheet, in the order they were first named; owned.
class TZqCSSSelectorList {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  TZqCSSSelector* Items(int32_t AIndex) const { return FItems.at(size_t(AIndex)).get(); }
  TZqCSSSelector* Add(std::unique_ptr<TZqCSSSelector> ASelector);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TZqCSSSelector>> FItems;
};

class TZqCSS {
 public:
  // A selector named AName sharing APropsOf's properties (a list of its own
  // when nil). A name already there gets it at the end of its Linked chain.
  TZqCSSSelector* AddSelector(std::u16string_view AName, TZqCSSSelector* APropsOf);
  // The first selector of the name (its Linked chain holds the others); nil when none.
  TZqCSSSelector* Find(std::u16string_view AName) const;
  const TZqCSSSelectorList& Selectors() const { return FSelectors; }
  void Clear();

 private:
  TZqCSSSelectorList FSelectors;
  std::unordered_map<std::u16string, TZqCSSSelector*> FByName;
};
