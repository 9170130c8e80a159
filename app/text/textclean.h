#pragma once
// The line-end cleaning steps the split and the Word-to-text batch apply to a text.
#include <cstddef>
#include <string>
#include <string_view>

namespace txt {

bool StartsWithCrLf(std::u16string_view text);
// Removes one leading CR LF.
void DropLeadingCrLf(std::u16string& text);
// Removes every CR and every LF.
void RemoveLineEndUnits(std::u16string& text);
// Replaces every CR LF CR LF by CR LF until none is left, in one pass from `from`
// (the text before `from` must hold none).
void CollapseBlankLines(std::u16string& text, size_t from = 0);
// The same for a text that continues one already written: tail holds the last two
// units written before it (or fewer) and is updated to the last two after it.
void CollapseBlankLinesAfter(std::u16string& text, std::u16string& tail);

}  // namespace txt
