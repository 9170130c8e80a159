/*
 * Supplies an owning object list whose items know their own position, a list of integers, a list
 * of name and value pairs parsed from text, and helpers for strings, numbers, colours and stream
 * signatures. In the object list, edits go through Changed, which renumbers at once or, while
 * FUpdating is set, widens one dirty range that SetUpdating(false) settles. The parsers eat their
 * text from the front: a position finder returns a 1-based place or -1, SplitAt cuts there, and
 * the loop goes on until the rest is empty.
 */
#include "base/zequtils.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "base/zequnicode.gen.h"

namespace {

[[noreturn]] void RaiseIndexError(int32_t AIndex) {
  throw zeq::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
}

// Removes leading and trailing characters up to U+0020 (blanks and controls).
std::u16string_view TrimControls(std::u16string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] <= 0x20) ++b;
  while (e > b && S[e - 1] <= 0x20) --e;
  return S.substr(b, e - b);
}

// Cuts S at the 1-based position APos (when > 0).
void SplitAt(int32_t APos, std::u16string& S, std::u16string& AHead) {
  // The separator itself lands in neither part: "a,b" cut at 2 gives head "a" and rest "b".
  // Without a separator the whole text becomes the head and S is emptied, which is what ends the
  // callers' loops.
  if (APos > 0) {
    AHead = S.substr(0, size_t(APos) - 1);
    S.erase(0, size_t(APos));
  } else {
    AHead = std::move(S);
    S.clear();
  }
}

// Takes the next non-empty word outside quotes; "" when none is left.
std::u16string NextWord(std::u16string& S) {
  std::u16string word;
  while (!S.empty() && word.empty()) SplitAtCharOutsideQuotes(u' ', S, word);
  return word;
}

}  // namespace

// ---- TZEQIndexObjectList ------------------------------------------------------------

TZEQIndexObjectList::~TZEQIndexObjectList() {
  // Both flags go up before the items are freed: Changed then leaves item indexes alone and Clear
  // sends no notices, should either be called during the teardown. No lnDeleted is sent from here.
  FUpdating = true;
  FDestroying = true;
  FItems.clear();
}

void TZEQIndexObjectList::CheckIndex(int32_t AIndex, int32_t AMax) const {
  // AMax is inclusive. Insert passes Count() so that appending is allowed; the others pass Count()
  // - 1, which is -1 for an empty list and so refuses every index.
  if (AIndex < 0 || AIndex > AMax) RaiseIndexError(AIndex);
}

void TZEQIndexObjectList::RaiseIndexError(int32_t AIndex) { ::RaiseIndexError(AIndex); }

int32_t TZEQIndexObjectList::Add(std::unique_ptr<TZEQIndexObject> AObject) {
  // Insert at the end, without its shifting and renumbering.
  if (!AObject) throw zeq::Exception("Cannot add a nil object to a list");
  // Positions are int32_t: past this check the list ends up with at most the maximum count, so the
  // last index still fits.
  if (FItems.size() >= size_t(std::numeric_limits<int32_t>::max())) throw zeq::Exception("List capacity exceeded");
  TZEQIndexObject* item = AObject.get();
  if (FItems.capacity() == 0) FItems.reserve(3);
  FItems.push_back(std::move(AObject));
  // Set before the notice, so that whoever handles lnAdded finds the item at its place.
  item->FIndex = Count() - 1;
  Notify(item, lnAdded);
  return Count() - 1;
}

void TZEQIndexObjectList::Insert(int32_t AIndex, std::unique_ptr<TZEQIndexObject> AObject) {
  if (!AObject) throw zeq::Exception("Cannot add a nil object to a list");
  CheckIndex(AIndex, Count());
  if (FItems.size() >= size_t(std::numeric_limits<int32_t>::max())) throw zeq::Exception("List capacity exceeded");
  TZEQIndexObject* item = AObject.get();
  // The smallest heap block holds three pointers: most lists (a paragraph's
  // runs, a cell's paragraphs) stay within it.
  if (FItems.capacity() == 0) FItems.reserve(3);
  // Everything from AIndex on moves up by one, so an insert at 1 into three items renumbers 1 to
  // 3. While updating, that waits, and the new item's own index is not current until
  // SetUpdating(false).
  FItems.insert(FItems.begin() + AIndex, std::move(AObject));
  // An appended item gets its position at once, even while updating.
  if (AIndex == Count() - 1) item->FIndex = AIndex;
  else Changed(AIndex, Count());
  Notify(item, lnAdded);
}

std::unique_ptr<TZEQIndexObject> TZEQIndexObjectList::ExtractAt(int32_t AIndex) {
  CheckIndex(AIndex, Count() - 1);
  // The notice goes out while the item is still in the list at its index; if it raises, nothing
  // has been removed yet.
  Notify(FItems[size_t(AIndex)].get(), lnExtracted);
  std::unique_ptr<TZEQIndexObject> item = std::move(FItems[size_t(AIndex)]);
  FItems.erase(FItems.begin() + AIndex);
  item->FIndex = -1;
  Changed(AIndex, Count());
  return item;
}

std::unique_ptr<TZEQIndexObject> TZEQIndexObjectList::Extract(TZEQIndexObject* AObject) {
  // An object that is not in the list gives null here, where ExtractAt raises for a bad index.
  const int32_t i = IndexOf(AObject);
  return i < 0 ? nullptr : ExtractAt(i);
}

void TZEQIndexObjectList::Delete(int32_t AIndex) {
  CheckIndex(AIndex, Count() - 1);
  Notify(FItems[size_t(AIndex)].get(), lnDeleted);
  std::unique_ptr<TZEQIndexObject> item = std::move(FItems[size_t(AIndex)]);
  FItems.erase(FItems.begin() + AIndex);
  Changed(AIndex, Count());
  // Freed last: its destructor may look at the list, which is consistent now.
  item.reset();
}

// Deletes in one pass and renumbers once, where repeated Delete calls would shift the tail each
// time. APred is asked once per item, before any notice or move, so it sees the list unchanged.
// With A B C D and B and D chosen, first is 1, gone is {true, false, true}, C moves to slot 1, the
// list is cut to 2 and the result is 2.
int32_t TZEQIndexObjectList::DeleteIf(const std::function<bool(const TZEQIndexObject&)>& APred) {
  size_t first = 0;
  while (first < FItems.size() && !APred(*FItems[first])) ++first;
  if (first == FItems.size()) return 0;
  // Marks from the first item that goes on.
  std::vector<bool> gone(FItems.size() - first);
  gone[0] = true;
  for (size_t i = first + 1; i < FItems.size(); ++i) gone[i - first] = APred(*FItems[i]);
  // All notices go out before the first item moves, so each handler still finds the full list.
  for (size_t i = first; i < FItems.size(); ++i)
    if (gone[i - first]) Notify(FItems[i].get(), lnDeleted);
  std::vector<std::unique_ptr<TZEQIndexObject>> freed;
  size_t to = first;
  // The item at first goes, so the write slot stays behind i and no pointer is moved onto itself.
  // The slots from to onwards hold null pointers by the end, and the resize drops them.
  for (size_t i = first; i < FItems.size(); ++i) {
    if (gone[i - first]) freed.push_back(std::move(FItems[i]));
    else FItems[to++] = std::move(FItems[i]);
  }
  FItems.resize(to);
  Changed(int32_t(first), Count());
  // Freed last, as Delete does: a destructor may look at the list.
  for (auto& item : freed) item.reset();
  return int32_t(freed.size());
}

int32_t TZEQIndexObjectList::Remove(TZEQIndexObject* AObject) {
  const int32_t i = IndexOf(AObject);
  if (i >= 0) Delete(i);
  return i;
}

void TZEQIndexObjectList::Move(int32_t ACurIndex, int32_t ANewIndex) {
  CheckIndex(ACurIndex, Count() - 1);
  CheckIndex(ANewIndex, Count() - 1);
  if (ACurIndex == ANewIndex) return;
  auto b = FItems.begin();
  // The items between the two places shift by one to close the gap: moving 1 to 3 in A B C D E
  // rotates B C D into C D B, giving A C D B E, and slots 1 to 3 are renumbered.
  if (ACurIndex < ANewIndex) std::rotate(b + ACurIndex, b + ACurIndex + 1, b + ANewIndex + 1);
  else std::rotate(b + ANewIndex, b + ACurIndex, b + ACurIndex + 1);
  Changed(std::min(ACurIndex, ANewIndex), std::max(ACurIndex, ANewIndex) + 1);
}

void TZEQIndexObjectList::Exchange(int32_t AIndex1, int32_t AIndex2) {
  CheckIndex(AIndex1, Count() - 1);
  CheckIndex(AIndex2, Count() - 1);
  std::swap(FItems[size_t(AIndex1)], FItems[size_t(AIndex2)]);
  Changed(AIndex1, AIndex1 + 1);
  Changed(AIndex2, AIndex2 + 1);
}

void TZEQIndexObjectList::Clear() {
  if (!FDestroying)
    for (auto& item : FItems) Notify(item.get(), lnDeleted);
  FItems.clear();
  // Nothing is left to renumber; a kept range would be applied to items added later.
  FDirtyFrom = FDirtyTo = 0;
}

int32_t TZEQIndexObjectList::IndexOf(const TZEQIndexObject* AObject) const {
  if (!AObject) return -1;
  // The item's own index is a hint that counts when that slot really holds it, which makes the
  // lookup constant time and rejects items of other lists. AObject must be alive, since its FIndex
  // is read. While updating, indexes may be stale, so a miss falls back to a full scan.
  const int32_t i = AObject->FIndex;
  if (i >= 0 && i < Count() && FItems[size_t(i)].get() == AObject) return i;
  if (!FUpdating) return -1;  // indexes are current: a mismatch means "not here"
  for (size_t k = 0; k < FItems.size(); ++k)
    if (FItems[k].get() == AObject) return int32_t(k);
  return -1;
}

void TZEQIndexObjectList::SetUpdating(bool AValue) {
  // The flag does not nest: one false ends the update however many times true was set before.
  FUpdating = AValue;
  if (!AValue && FDirtyTo > FDirtyFrom) {
    // The recorded end may be the "to the end" maximum or lie past a list that has shrunk, so it
    // is cut to Count(): a range from 2 to the maximum over five items renumbers 2, 3 and 4.
    const int32_t from = FDirtyFrom, to = std::min(FDirtyTo, Count());
    FDirtyFrom = FDirtyTo = 0;
    if (to > from) Renumber(from, to);
  }
}

void TZEQIndexObjectList::Notify(TZEQIndexObject*, TZEQListNotification) {}

void TZEQIndexObjectList::Renumber(int32_t AFrom, int32_t ATo) {
  for (int32_t i = std::max(AFrom, 0); i < ATo && i < Count(); ++i) FItems[size_t(i)]->FIndex = i;
}

// The range is half-open, and empty when the last item was removed. Ranges recorded while updating
// merge into one span: exchanging 1 and 6 in a list of ten records 1 to 2, then 6 to 7, and keeps
// 1 to 7. Renumbering the untouched items between costs time but changes nothing.
void TZEQIndexObjectList::Changed(int32_t AFrom, int32_t ATo) {
  if (!FUpdating) {
    if (ATo > AFrom) Renumber(AFrom, ATo);
    return;
  }
  // Later removals shift items below the recorded end: renumber to the end
  // of the list then, which covers every shifted item.
  if (FDirtyTo <= FDirtyFrom) {
    FDirtyFrom = AFrom;
    FDirtyTo = ATo;
  } else {
    FDirtyFrom = std::min(FDirtyFrom, AFrom);
    FDirtyTo = std::max(FDirtyTo, ATo);
  }
  if (ATo >= Count()) FDirtyTo = std::numeric_limits<int32_t>::max();
}

// ---- TZEQIntegerList ---------------------------------------------------------------------

int32_t TZEQIntegerList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  return FItems[size_t(AIndex)];
}

void TZEQIntegerList::SetItems(int32_t AIndex, int32_t AValue) {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  FItems[size_t(AIndex)] = AValue;
}

void TZEQIntegerList::SetMinSize(int32_t ASize, int32_t AValue) {
  // Grows only: existing values stay, and a smaller or negative ASize does nothing.
  if (ASize > Count()) FItems.resize(size_t(ASize), AValue);
}

std::u16string TZEQIntegerList::AsString() const {
  std::u16string out;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) out.push_back(u',');
    out += zeq::FormatInt(FItems[i]);
  }
  return out;
}

// Empty pieces and unreadable ones differ: "1,,x" gives 1, ZEQMissingInteger and 0. A trailing
// comma adds no entry, since the rest is empty after it.
void TZEQIntegerList::SetAsString(std::u16string_view AValue) {
  FItems.clear();
  std::u16string rest(AValue), piece;
  while (!rest.empty()) {
    SplitAtChar(u',', rest, piece);
    if (piece.empty()) FItems.push_back(ZEQMissingInteger);
    else FItems.push_back(zeq::ParseInt32(zeq::TrimBlanks(std::u16string_view(piece))).value_or(0));
  }
}

// ---- TZEQParameterList -------------------------------------------------------------------

TZEQParameter* TZEQParameterList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  return FItems[size_t(AIndex)].get();
}

// Duplicate names are kept side by side. Each entry is allocated on its own, so the returned
// pointer survives later growth of the list.
TZEQParameter* TZEQParameterList::Add(std::u16string_view AParam, std::u16string_view AValue) {
  auto p = std::make_unique<TZEQParameter>();
  p->FParam = AParam;
  p->FValue = AValue;
  StripQuotes(p->FValue);
  FItems.push_back(std::move(p));
  return FItems.back().get();
}

// Entries are appended to what the list holds. From DATE \@ "d MMM yyyy" \h x the type DATE is
// dropped, \@ takes the quoted text as one value under the name "@", \h is dropped, and x is added
// without a name.
void TZEQParameterList::AssignField(std::u16string_view AText) {
  std::u16string rest(AText), word;
  SplitAtChar(u' ', rest, word);  // the field type
  while (!rest.empty()) {
    SplitAtCharOutsideQuotes(u' ', rest, word);
    if (word.empty()) continue;
    if (word.size() >= 2 && word[0] == u'\\') {
      if (word[1] == u'@' || word[1] == u'*') {
        // Blanks before the value are skipped: Word pads switches freely.
        const std::u16string value = NextWord(rest);
        Add(std::u16string_view(word).substr(1), value);
      }
      // Other switches are skipped without their argument, so in \o "1-3" the 1-3 is added as an
      // unnamed entry.
      continue;
    }
    Add(u"", word);
  }
}

void TZEQParameterList::Assign(std::u16string_view AText) {
  std::u16string text(TrimControls(AText));
  StripQuotes(text);
  while (!text.empty()) {
    std::u16string marker;
    // The marker is chosen afresh each round, and FParamStart2 wins wherever it occurs in the
    // remaining text, even behind an earlier FParamStart1. Text in front of the chosen marker is
    // lost.
    if (!FParamStart2.empty() && text.find(FParamStart2) != std::u16string::npos) marker = FParamStart2;
    else if (!FParamStart1.empty() && text.find(FParamStart1) != std::u16string::npos) marker = FParamStart1;
    else break;
    // With the marker "-" and the separator "=", "x -a=1 -b=2" gives start 3 and next 7: the entry
    // is "a=1 " and the text left is "-b=2". The rest begins with the marker again, and start lies
    // beyond it, so each round shortens the text.
    const size_t start = text.find(marker) + marker.size();
    const size_t next = text.find(marker, start);
    std::u16string entry;
    if (next == std::u16string::npos) {
      entry = text.substr(start);
      text.clear();
    } else {
      entry = text.substr(start, next - start);
      text = std::u16string(TrimControls(std::u16string_view(text).substr(next)));
    }
    const size_t sep = FValueSep.empty() ? std::u16string::npos : entry.find(FValueSep);
    // An entry without a separator, or starting with one, is passed over. The first separator
    // counts: "a=b=c" has the value "b=c".
    if (sep == std::u16string::npos || sep == 0) continue;
    const std::u16string_view e(entry);
    Add(TrimControls(e.substr(0, sep)), TrimControls(e.substr(sep + FValueSep.size())));
  }
}

bool TZEQParameterList::Find(std::u16string_view AParam, std::u16string& AValue) const {
  AValue.clear();
  const std::u16string key = zeq::SimpleLowerText(AParam);
  for (const auto& p : FItems) {
    if (zeq::SimpleLowerText(p->FParam) == key) {
      // The value comes back in lower case too; a caller that needs the original spelling must
      // take it from the entry. The first match wins.
      AValue = zeq::SimpleLowerText(p->FValue);
      return true;
    }
  }
  return false;
}

// Looks at each "*" entry, since a field may carry several \* switches and Find would stop at the
// first.
bool TZEQParameterList::FindAsteriks(std::u16string_view AValue) const {
  const std::u16string key = zeq::SimpleLowerText(AValue);
  for (const auto& p : FItems)
    if (p->FParam == u"*" && zeq::SimpleLowerText(p->FValue) == key) return true;
  return false;
}

// ---- free functions ------------------------------------------------------------------------

TZEQCharType CharTypeOf(char16_t C) {
  if (IsWhitespaceChar(C)) return actWhitespace;
  // Tabs, line breaks, U+0085 and the soft hyphen have the general categories Cc and Cf, which the
  // switch below would turn into actAny.
  if ((C >= 0x09 && C <= 0x0D) || C == 0x20 || C == 0x85 || C == 0xA0 || C == 0xAD) return actPunctuation;
  using zeq::TUnicodeCategory;
  switch (zeq::GeneralCategory(C)) {
    case TUnicodeCategory::Pc:
    case TUnicodeCategory::Pd:
    case TUnicodeCategory::Ps:
    case TUnicodeCategory::Pe:
    case TUnicodeCategory::Pi:
    case TUnicodeCategory::Pf:
    case TUnicodeCategory::Po:
    case TUnicodeCategory::Zs:
    case TUnicodeCategory::Zl:
    case TUnicodeCategory::Zp:
      return actPunctuation;
    default:
      return actAny;
  }
}

int32_t PosOfChar(char16_t C, std::u16string_view S) {
  const size_t p = S.find(C);
  // 1-based, with -1 and not 0 for "not found"; SplitAt's test for a position above 0 relies on
  // this.
  return p == std::u16string_view::npos ? -1 : int32_t(p + 1);
}

int32_t LastPosOfChar(char16_t C, std::u16string_view S) {
  const size_t p = S.rfind(C);
  return p == std::u16string_view::npos ? -1 : int32_t(p + 1);
}

int32_t PosOfAnyChar(std::u16string_view ASet, std::u16string_view S, char16_t& AFound) {
  const size_t p = S.find_first_of(ASet);
  // AFound keeps its old value when nothing matches, so a caller that reads it afterwards must set
  // it first.
  if (p == std::u16string_view::npos) return -1;
  AFound = S[p];
  return int32_t(p + 1);
}

int32_t PosOfCharOutsideQuotes(char16_t C, std::u16string_view S) {
  // The quote that opened a stretch is the only one that closes it, so an
  // apostrophe inside a double-quoted value ("it's") stays text.
  char16_t open = 0;
  // For a blank in "a b" c, quotes included, the result is 6, not 3. A quote that is never closed
  // hides the rest of the text, and SplitAt then takes all of it as the head.
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (c == u'"' || c == u'\'') {
      if (!open) open = c;
      else if (open == c) open = 0;
    }
    if (!open && c == C) return int32_t(i + 1);
  }
  return -1;
}

bool StartsWithStr(std::u16string_view APrefix, std::u16string_view S) { return zeq::StartsWith(S, APrefix); }

bool StartsWithText(std::u16string_view APrefix, std::u16string_view S) {
  return APrefix.size() <= S.size() &&
         zeq::SimpleLowerText(APrefix) == zeq::SimpleLowerText(S.substr(0, APrefix.size()));
}

void SplitAtChar(char16_t C, std::u16string& S, std::u16string& AHead) { SplitAt(PosOfChar(C, S), S, AHead); }

void SplitAtAnyChar(std::u16string_view ASet, std::u16string& S, char16_t& AFound, std::u16string& AHead) {
  SplitAt(PosOfAnyChar(ASet, S, AFound), S, AHead);
}

void SplitAtCharOutsideQuotes(char16_t C, std::u16string& S, std::u16string& AHead) {
  SplitAt(PosOfCharOutsideQuotes(C, S), S, AHead);
}

void StripQuotes(std::u16string& S) {
  // Takes off one pair only, and both ends must be the same quote. The length check keeps a lone
  // quote character, which is its own front and back, from being removed.
  if (S.size() >= 2 && S.front() == S.back() && (S.front() == u'"' || S.front() == u'\'')) {
    S.pop_back();
    S.erase(0, 1);
  }
}

std::u16string RemoveControlChars(std::u16string_view S) {
  std::u16string out;
  out.reserve(S.size());
  for (char16_t c : S) {
    switch (c) {
      // Tab (0x09), line feed (0x0A) and 0x0B are not in this set and stay in the text.
      case 0x07: case 0x0C: case 0x0D: case 0x0E: case 0x13: case 0x14: case 0x15:
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

int32_t BinStrToInt(std::u16string_view S) {
  // The limit also keeps the shift below 32, past which it would be undefined. The leftmost
  // character is the highest bit, so "101" gives 5, and 32 characters starting with 1 give a
  // negative number. Characters other than 1 count as 0.
  if (S.empty() || S.size() > 32) return 0;
  uint32_t v = 0;
  for (size_t i = 0; i < S.size(); ++i)
    if (S[i] == u'1') v |= uint32_t(1) << (S.size() - 1 - i);
  return int32_t(v);
}

int32_t StrArrayIndex(std::u16string_view S, std::span<const std::u16string_view> A) {
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i] == S) return int32_t(i);
  // No match gives the same 0 as a match on the first entry, so that entry doubles as the default.
  return 0;
}

int32_t StrArrayIndex(std::u16string_view S, std::initializer_list<std::u16string_view> A) {
  return StrArrayIndex(S, std::span<const std::u16string_view>(A.begin(), A.size()));
}

int32_t CharCodeSum(std::u16string_view S) {
  uint32_t sum = 0;
  for (char16_t c : S) sum += c;
  return int32_t(sum);
}

double StrToFloatDot(std::u16string_view S, double ADefault) {
  return zeq::ParseFloat(zeq::TrimBlanks(S)).value_or(ADefault);
}

uint8_t MaxOfThreeBytes(int32_t A, int32_t B, int32_t C) {
  // Just the low byte of each argument is compared: 256 counts as 0 and -1 as 255.
  return std::max({uint8_t(A & 0xFF), uint8_t(B & 0xFF), uint8_t(C & 0xFF)});
}

uint8_t MinOfThreeBytes(int32_t A, int32_t B, int32_t C) {
  return std::min({uint8_t(A & 0xFF), uint8_t(B & 0xFF), uint8_t(C & 0xFF)});
}

void OrderIntPair(int32_t& A, int32_t& B) {
  if (B < A) std::swap(A, B);
}

void ExchangeDoubles(double& A, double& B) { std::swap(A, B); }

int64_t MulDivTrunc(int32_t A, int32_t B, int32_t C) {
  if (C == 0) throw zeq::Exception("Division by zero");
  // Multiplied unsigned because signed overflow is undefined; the product keeps its low 32 bits,
  // so 65536 times 65536 gives 0. The 64-bit division then lets the lowest int32_t be divided by
  // -1.
  const int32_t product = int32_t(uint32_t(A) * uint32_t(B));
  return int64_t(product) / int64_t(C);  // C++ division truncates toward zero
}

double EmuToPoints(int32_t V) {
  // An input of 914400 comes out as 72 points, up to rounding.
  return double(static_cast<long double>(V) / 360000.0L * 28.346456692913385827L);
}

void RGBToHSL(uint32_t AColor, TZEQHSL& AHSL) {
  // Red sits in the lowest byte, then green, then blue; HSLToRGB packs its result the same way.
  const int32_t r = int32_t(AColor & 0xFF), g = int32_t((AColor >> 8) & 0xFF), b = int32_t((AColor >> 16) & 0xFF);
  const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const int32_t sum = mx + mn;
  const int32_t l = sum / 2;
  int32_t h = 0, s = 0;
  if (mx != mn) {
    const int32_t d = mx - mn;
    // The divisor cannot be 0 here: unequal channels give a sum from 1 to 509. Full saturation
    // computes as 256 and is cut to 255 to fit the byte.
    s = std::min((d * 256) / (l < 128 ? sum : 512 - sum), 255);
    int32_t hh;
    if (mx == r) hh = ((g - b) * 256) / d;
    else if (mx == g) hh = ((b - r) * 256) / d + 512;
    else hh = ((r - g) * 256) / d + 1024;
    // The hue circle has 256 steps, with red at 0, green at 512 / 6 = 85 and blue at 1024 / 6 =
    // 170. Magenta gives hh = -256, then -42, which the mask wraps to 214.
    h = int32_t(uint32_t(hh / 6) & 0xFF);
  }
  AHSL.H = uint8_t(h);
  AHSL.L = uint8_t(l);
  AHSL.S = uint8_t(s);
}

uint32_t HSLToRGB(const TZEQHSL& AHSL) {
  const int32_t h = AHSL.H, l = AHSL.L, s = AHSL.S;
  if (s == 0) return uint32_t(l) | (uint32_t(l) << 8) | (uint32_t(l) << 16);
  // m2 is the highest channel level, m1 the lowest and d the slope between them. Integer steps
  // make the round trip inexact: pure red becomes H 0, L 127, S 255, which gives m2 253 and m1 1,
  // so it returns as 253, 1, 1.
  const int32_t m2 = l < 128 ? (l * (s + 256)) >> 8 : l + s - ((l * s) >> 8);
  const int32_t m1 = 2 * l - m2;
  const int32_t d = 6 * (m2 - m1);
  auto channel = [&](int32_t hue) -> uint32_t {
    if (hue < 0) hue += 256;
    if (hue > 256) hue -= 256;
    int32_t v;
    if (hue < 43) v = m1 + ((d * hue) >> 8);
    else if (hue < 128) v = m2;
    else if (hue < 171) v = m1 + (((170 - hue) * d) >> 8);
    else v = m1;
    // Rounding can leave the byte range: L 255 with S 255 makes m2 256, which would spill into the
    // next channel.
    return uint32_t(std::clamp(v, 0, 255));
  };
  return channel(h + 85) | (channel(h) << 8) | (channel(h - 85) << 16);
}

TZEQPictureType PictureTypeFromExt(std::u16string_view AExt) {
  if (AExt.empty()) return aptUnknown;
  std::u16string ext = zeq::LowerAscii(AExt);
  // The dot is optional and ASCII case does not matter, so "JPEG" finds ".jpeg". The empty text
  // was turned away above, which makes ext[0] valid.
  if (ext[0] != u'.') ext.insert(ext.begin(), u'.');
  struct Entry {
    std::u16string_view Ext;
    TZEQPictureType Type;
  };
  static constexpr Entry kTypes[] = {{u".bmp", aptBMP}, {u".jpg", aptJPG},  {u".jpeg", aptJPG}, {u".wmf", aptWMF},
                                     {u".emf", aptEMF}, {u".gif", aptGIF},  {u".png", aptPNG},   {u".tif", aptTIF},
                                     {u".tiff", aptTIF}};
  for (const Entry& e : kTypes)
    if (e.Ext == ext) return e.Type;
  return aptUnknown;
}

// Reads one byte at a time because a Read may deliver fewer bytes than asked for. An empty ABytes
// never matches. The stream is left at 0 whatever its position was before, so a caller in the
// middle of a stream must save its place.
bool StreamStartsWith(TZEQStream& AStream, std::string_view ABytes) {
  AStream.Seek(0);
  bool match = !ABytes.empty();
  for (char expected : ABytes) {
    char got = 0;
    if (AStream.Read(&got, 1) != 1 || got != expected) {
      match = false;
      break;
    }
  }
  AStream.Seek(0);
  return match;
}
