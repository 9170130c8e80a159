#pragma once
// The replacement list and the deletion patterns applied to a text.
#include <string>
#include <string_view>
#include <vector>

#include <QRegularExpression>

#include "text/dictfile.h"

namespace txt {

using TPatternList = std::vector<std::u16string>;

// Replaces every occurrence of find in text by repl, left to right, non-overlapping;
// replaced text is not searched again. An empty find replaces nothing.
void ReplaceAllText(std::u16string& text, std::u16string_view find, std::u16string_view repl);
// Removes, for each text of removals in order, every occurrence of it from text (as
// ReplaceAllText with an empty replacement, one after the other), in time linear in
// the text for the usual case of few occurrences.
void RemoveEachInOrder(std::u16string& text, const std::vector<std::u16string>& removals);
// Applies the pairs in order, then the deletion patterns: for each pattern all its
// non-empty matches are found first, then every occurrence of each match's text is
// removed, match by match. Throws TxtError for an invalid pattern.
std::u16string ApplyRepList(const std::u16string& text, const TRepList& reps,
                            const TPatternList& patterns);

// ApplyRepList with the patterns compiled once, for callers that apply the same lists
// to many texts (the line split). The lists must outlive the applier.
class TRepApplier {
 public:
  // Throws TxtError for an invalid pattern.
  TRepApplier(const TRepList& reps, const TPatternList& patterns);
  ~TRepApplier();
  TRepApplier(const TRepApplier&) = delete;
  TRepApplier& operator=(const TRepApplier&) = delete;
  std::u16string Apply(const std::u16string& text) const;

 private:
  const TRepList& FReps;
  std::vector<QRegularExpression> FPatterns;
};

}  // namespace txt
