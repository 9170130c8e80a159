// The styles part a new front component maps into its style sheet.
#pragma once

#include <string_view>

namespace zeq {

// 24 w:style elements: 10 paragraph, 10 character, 2 table styles and the
// numbering style "NoList" twice (numbering styles are not taken).
extern const std::string_view kDefaultStylesXml;

}  // namespace zeq
