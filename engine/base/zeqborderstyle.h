// Border styles (WordprocessingML ST_Border): the element classes read a
// border's val attribute into it and the document model stores its borders'
// style in it. Stored in 8 bits. The enumerators and their values are
// generated from the schema layer's data (tools/gen/wml.tsv, TST_Border).
#pragma once

#include <string_view>

#include "base/zeqborderstyle.gen.h"

// The schema value of a style ("nil", "thinThickSmallGap", ...).
std::u16string_view TST_BorderValue(TST_Border AValue);
// The style of a schema value (case-sensitive); stbNil when it names none.
TST_Border TST_BorderFromValue(std::u16string_view AValue);
// Display name: the enumerator without "stb" ("Nil", "Single", ...).
std::u16string_view TST_BorderDisplayName(TST_Border AValue);
