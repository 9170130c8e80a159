#include "text/replist.h"

#include <QChar>
#include <QRegularExpression>
#include <QString>


#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "text/messages.h"
#include "text/txtencoding.h"

namespace txt {

namespace {

// Sequential removal of texts: text_i = text_{i-1} with every occurrence of s_i
// removed (left to right, non-overlapping). Instead of one pass over the text per
// s_i, all occurrences of all distinct texts are found in one Aho-Corasick pass;
// removed units are marked in a bit set. A removal can create new occurrences only
// across the gap it leaves, so after each step only the units around its new gaps
// are searched again. Every occurrence is kept with its first and last unit; it is
// still present while none of its units was removed.
// Trie edges below the root: (node << 16 | unit) -> child, open addressing. Keys are
// never 0 (nodes below the root are >= 1); 0 means no edge.
class TEdgeMap {
 public:
  uint32_t Find(uint64_t key) const {
    if (FKeys.empty()) return 0;
    for (size_t i = Slot(key);; i = (i + 1) & FMask) {
      if (FKeys[i] == key) return FValues[i];
      if (FKeys[i] == 0) return 0;
    }
  }
  void Insert(uint64_t key, uint32_t value) {
    if ((FCount + 1) * 2 > FKeys.size()) Grow();
    size_t i = Slot(key);
    while (FKeys[i] != 0) i = (i + 1) & FMask;
    FKeys[i] = key;
    FValues[i] = value;
    ++FCount;
  }

 private:
  size_t Slot(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & FMask; }
  void Grow() {
    std::vector<uint64_t> keys(std::max<size_t>(64, FKeys.size() * 2), 0);
    std::vector<uint32_t> values(keys.size(), 0);
    keys.swap(FKeys);
    values.swap(FValues);
    FMask = FKeys.size() - 1;
    FCount = 0;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i]) Insert(keys[i], values[i]);
  }

  std::vector<uint64_t> FKeys;
  std::vector<uint32_t> FValues;
  size_t FMask = 0, FCount = 0;
};

class TRemovalRun {
 public:
  TRemovalRun(std::u16string_view text, const std::vector<std::u16string_view>& texts,
              const std::vector<uint32_t>& order)
      : FText(text), FRemaining(texts.size(), 0) {
    for (uint32_t id : order) ++FRemaining[id];
    BuildAutomaton(texts);
    for (size_t len : FLength) FRemainingLengths.insert(len);
    const size_t words = (text.size() + 63) / 64;
    FDead.assign(words, 0);
    FTree.assign(words + 1, 0);
    FOccurrences.resize(texts.size());
    FNew.resize(texts.size());
    uint32_t state = 0;
    for (size_t j = 0; j < text.size(); ++j) {
      state = Step(state, text[j]);
      for (uint32_t v = FOut[state] ? state : FDictLink[state]; v; v = FDictLink[v]) {
        const uint32_t id = FOut[v] - 1;
        FOccurrences[id].push_back({j + 1 - FLength[id], j});
      }
    }
  }

  void Remove(uint32_t id) {
    const size_t len = FLength[id];
    if (--FRemaining[id] == 0) FRemainingLengths.erase(FRemainingLengths.find(len));
    std::vector<TOccurrence> found;
    for (const TOccurrence& o : FOccurrences[id])
      if (Present(o, len)) found.push_back(o);
    if (!FNew[id].empty()) {
      for (const TOccurrence& o : FNew[id])
        if (Present(o, len)) found.push_back(o);
      std::sort(found.begin(), found.end(),
                [](const TOccurrence& a, const TOccurrence& b) { return a.first < b.first; });
    }
    // Every occurrence not taken overlaps a taken one, so none is left afterwards.
    std::vector<TOccurrence>().swap(FOccurrences[id]);
    std::vector<TOccurrence>().swap(FNew[id]);

    std::vector<TOccurrence> taken;
    for (const TOccurrence& o : found)
      if (taken.empty() || o.first > taken.back().last) taken.push_back(o);
    for (const TOccurrence& o : taken) MarkDead(o.first, o.last);

    // Only texts still to come are searched for, so the window shrinks with them.
    FMaxLength = FRemainingLengths.empty() ? 0 : *FRemainingLengths.rbegin();
    if (FMaxLength < 2) return;
    size_t lastRight = SIZE_MAX;
    for (const TOccurrence& o : taken) {
      if (o.first == 0) continue;
      const size_t left = PrevAlive(o.first - 1);
      const size_t right = NextAlive(o.last + 1);
      if (left == SIZE_MAX || right >= FText.size() || right == lastRight) continue;
      lastRight = right;
      SearchGap(left, right);
    }
  }

  // The units not removed, into out (which must not be the text).
  void Result(std::u16string& out) const {
    out.clear();
    out.reserve(FText.size());
    const size_t n = FText.size();
    for (size_t w = 0; w * 64 < n; ++w) {
      const size_t base = w * 64;
      const size_t end = std::min(n, base + 64);
      const uint64_t dead = FDead[w];
      if (dead == 0) {
        out.append(FText.substr(base, end - base));
        continue;
      }
      for (size_t i = base; i < end; ++i)
        if (!(dead >> (i - base) & 1)) out.push_back(FText[i]);
    }
  }

 private:
  struct TOccurrence {
    size_t first;  // first and last unit, indexes into the original text
    size_t last;
  };

  static uint64_t EdgeKey(uint32_t node, char16_t c) { return uint64_t(node) << 16 | c; }

  void BuildAutomaton(const std::vector<std::u16string_view>& texts) {
    FRootNext.assign(0x10000, 0);
    FHeld.assign(0x10000, 0);
    FFail.assign(1, 0);
    FDepth.assign(1, 0);
    FOut.assign(1, 0);
    FDictLink.assign(1, 0);
    FChildren.assign(1, {});
    auto child = [&](uint32_t node, char16_t c) -> uint32_t {
      if (node == 0) return FRootNext[c];
      return FEdges.Find(EdgeKey(node, c));
    };
    for (uint32_t id = 0; id < texts.size(); ++id) {
      uint32_t node = 0;
      for (char16_t c : texts[id]) {
        FHeld[c] = 1;
        uint32_t next = child(node, c);
        if (!next) {
          next = uint32_t(FFail.size());
          FFail.push_back(0);
          FDepth.push_back(FDepth[node] + 1);
          FOut.push_back(0);
          FDictLink.push_back(0);
          FChildren.emplace_back();
          FChildren[node].push_back({c, next});
          if (node == 0)
            FRootNext[c] = next;
          else
            FEdges.Insert(EdgeKey(node, c), next);
        }
        node = next;
      }
      FOut[node] = id + 1;
      FLength.push_back(texts[id].size());
    }
    // Breadth first: the failure link of a child is the longest proper suffix that is
    // also a path of the trie.
    std::vector<uint32_t> queue;
    for (auto [c, v] : FChildren[0]) queue.push_back(v);
    for (size_t q = 0; q < queue.size(); ++q) {
      const uint32_t u = queue[q];
      for (auto [c, v] : FChildren[u]) {
        uint32_t f = FFail[u];
        while (f && !child(f, c)) f = FFail[f];
        const uint32_t target = child(f, c);
        FFail[v] = target == v ? 0 : target;
        FDictLink[v] = FOut[FFail[v]] ? FFail[v] : FDictLink[FFail[v]];
        queue.push_back(v);
      }
    }
    FChildren.clear();
    FChildren.shrink_to_fit();
  }

  uint32_t Step(uint32_t state, char16_t c) const {
    for (;;) {
      if (state == 0) return FRootNext[c];
      if (const uint32_t next = FEdges.Find(EdgeKey(state, c))) return next;
      state = FFail[state];
    }
  }

  bool Alive(size_t i) const { return !(FDead[i / 64] >> (i % 64) & 1); }

  // Removed units in [0, end).
  size_t DeadBefore(size_t end) const {
    size_t count = 0;
    for (size_t w = end / 64; w > 0; w -= w & (~w + 1)) count += FTree[w];
    if (end % 64) count += std::popcount(FDead[end / 64] & ((uint64_t(1) << (end % 64)) - 1));
    return count;
  }

  void MarkDead(size_t first, size_t last) {
    for (size_t w = first / 64; w <= last / 64; ++w) {
      uint64_t mask = ~uint64_t(0);
      if (w == first / 64) mask &= ~uint64_t(0) << (first % 64);
      if (w == last / 64 && last % 64 != 63) mask &= (uint64_t(1) << (last % 64 + 1)) - 1;
      const uint64_t added = mask & ~FDead[w];
      if (!added) continue;
      FDead[w] |= added;
      for (size_t i = w + 1; i < FTree.size(); i += i & (~i + 1)) FTree[i] += std::popcount(added);
    }
  }

  // An occurrence is still present when none of its units was removed: its span then
  // holds exactly its own units alive.
  bool Present(const TOccurrence& o, size_t len) const {
    if (!Alive(o.first) || !Alive(o.last)) return false;
    return (o.last - o.first + 1) - (DeadBefore(o.last + 1) - DeadBefore(o.first)) == len;
  }

  // First alive unit at or after i, or the text size.
  size_t NextAlive(size_t i) const {
    const size_t n = FText.size();
    if (i >= n) return n;
    size_t w = i / 64;
    uint64_t alive = ~FDead[w] & (~uint64_t(0) << (i % 64));
    while (!alive) {
      if (++w == FDead.size()) return n;
      alive = ~FDead[w];
    }
    return std::min(n, w * 64 + std::countr_zero(alive));
  }

  // Last alive unit at or before i, or SIZE_MAX.
  size_t PrevAlive(size_t i) const {
    size_t w = i / 64;
    uint64_t alive = ~FDead[w];
    if (i % 64 != 63) alive &= (uint64_t(1) << (i % 64 + 1)) - 1;
    while (!alive) {
      if (w-- == 0) return SIZE_MAX;
      alive = ~FDead[w];
    }
    return w * 64 + 63 - std::countl_zero(alive);
  }

  // Records the occurrences that hold both left and right, the alive units on either
  // side of a gap, for the texts still to be removed.
  void SearchGap(size_t left, size_t right) {
    // Left of the gap back to a unit no text holds: the automaton is at the root
    // after it.
    std::vector<size_t>& units = FUnits;
    units.clear();
    for (size_t i = left; units.size() + 1 < FMaxLength && FHeld[FText[i]];) {
      units.push_back(i);
      if (i == 0 || (i = PrevAlive(i - 1)) == SIZE_MAX) break;
    }
    if (units.empty()) return;
    std::reverse(units.begin(), units.end());
    const size_t leftAt = units.size() - 1;
    uint32_t state = 0;
    for (size_t u : units) state = Step(state, FText[u]);
    // Right of the gap only while the match under way began at or before left: the
    // state is the longest suffix that is a trie path.
    for (size_t i = right, j = leftAt + 1;
         i < FText.size() && j - leftAt < FMaxLength && FDepth[state] >= j - leftAt; ++j) {
      units.push_back(i);
      state = Step(state, FText[i]);
      for (uint32_t v = FOut[state] ? state : FDictLink[state]; v; v = FDictLink[v]) {
        const uint32_t id = FOut[v] - 1;
        if (FRemaining[id] == 0 || j + 1 < FLength[id]) continue;
        const size_t start = j + 1 - FLength[id];
        if (start <= leftAt) FNew[id].push_back({units[start], units[j]});
      }
      i = NextAlive(i + 1);
    }
  }


  std::u16string_view FText;
  std::vector<uint32_t> FRemaining;  // steps still to come, per text
  std::vector<size_t> FLength;
  std::multiset<size_t> FRemainingLengths;  // of the texts with steps to come
  size_t FMaxLength = 0;                    // the longest of them
  // Automaton: node 0 is the root; FOut holds the text id + 1 ending at a node.
  std::vector<uint32_t> FRootNext;
  std::vector<uint8_t> FHeld;  // units that occur in some text
  TEdgeMap FEdges;
  std::vector<std::vector<std::pair<char16_t, uint32_t>>> FChildren;
  std::vector<uint32_t> FFail, FOut, FDictLink, FDepth;
  std::vector<size_t> FUnits;  // the alive units around a gap
  // Removed units, and a Fenwick tree over the removed count of each 64-unit word.
  std::vector<uint64_t> FDead;
  std::vector<uint32_t> FTree;
  std::vector<std::vector<TOccurrence>> FOccurrences;  // in the original text, sorted
  std::vector<std::vector<TOccurrence>> FNew;          // formed across gaps
};

// Replaces into out; false (out undefined) when find does not occur. Fresh memory is
// costly for texts of many megabytes, so callers swap text and out and reuse both.
bool ReplaceInto(const std::u16string& text, std::u16string_view find, std::u16string_view repl,
                 std::u16string& out) {
  if (find.empty()) return false;
  size_t pos = text.find(find);
  if (pos == std::u16string::npos) return false;
  size_t size = text.size();
  if (repl.size() > find.size()) {
    // Sized once: growing while appending would copy and touch fresh memory again.
    for (size_t p = pos; p != std::u16string::npos; p = text.find(find, p + find.size()))
      size += repl.size() - find.size();
  }
  out.clear();
  out.reserve(size);
  size_t last = 0;
  for (; pos != std::u16string::npos; pos = text.find(find, last)) {
    out.append(text.data() + last, pos - last);
    out.append(repl);
    last = pos + find.size();
  }
  out.append(text.data() + last, text.size() - last);
  return true;
}

// Removes the texts of order (ids into texts, which are distinct and non-empty); out
// is a buffer to reuse.
void RemoveInOrder(std::u16string& text, const std::vector<std::u16string_view>& texts,
                   const std::vector<uint32_t>& order, std::u16string& out) {
  if (order.empty() || text.empty()) return;
  if (order.size() == 1) {
    if (ReplaceInto(text, texts[order[0]], {}, out)) text.swap(out);
    return;
  }
  TRemovalRun run(text, texts, order);
  for (uint32_t id : order) run.Remove(id);
  run.Result(out);
  text.swap(out);
}

// Distinct non-empty texts in first-seen order, and the order as their ids.
class TTextIds {
 public:
  void Add(std::u16string_view s) {
    if (s.empty()) return;
    auto [it, added] = FIds.emplace(s, uint32_t(FTexts.size()));
    if (added) FTexts.push_back(s);
    FOrder.push_back(it->second);
  }
  void RemoveFrom(std::u16string& text, std::u16string& buffer) {
    RemoveInOrder(text, FTexts, FOrder, buffer);
  }

 private:
  std::unordered_map<std::u16string_view, uint32_t> FIds;
  std::vector<std::u16string_view> FTexts;
  std::vector<uint32_t> FOrder;
};

}  // namespace

void ReplaceAllText(std::u16string& text, std::u16string_view find, std::u16string_view repl) {
  std::u16string out;
  if (ReplaceInto(text, find, repl, out)) text.swap(out);
}

void RemoveEachInOrder(std::u16string& text, const std::vector<std::u16string>& removals) {
  TTextIds ids;
  for (const std::u16string& s : removals) ids.Add(s);
  std::u16string buffer;
  ids.RemoveFrom(text, buffer);
}

TRepApplier::TRepApplier(const TRepList& reps, const TPatternList& patterns) : FReps(reps) {
  FPatterns.reserve(patterns.size());
  for (const std::u16string& pattern : patterns) {
    QRegularExpression re(QString::fromStdU16String(pattern));
    if (!re.isValid()) {
      throw TxtError(MsgText(TMsg::kDeletionPatternInvalid, {EncodeUtf8(pattern), std::to_string(re.patternErrorOffset()),
                                                             re.errorString().toStdString()}));
    }
    FPatterns.push_back(std::move(re));
  }
}

TRepApplier::~TRepApplier() = default;

namespace {

// The text with each surrogate that is not part of a pair as U+FFFD (the same
// length, so offsets agree) into out; false, out untouched, when there is none.
bool ReplaceLoneSurrogates(std::u16string_view text, std::u16string& out) {
  bool found = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
      ++i;
    } else if (QChar::isSurrogate(c)) {
      if (!found) out.assign(text);
      found = true;
      out[i] = u'\uFFFD';
    }
  }
  return found;
}

}  // namespace

std::u16string TRepApplier::Apply(const std::u16string& text) const {
  std::u16string t = text, buffer, valid;
  for (const TRepPair& p : FReps)
    if (ReplaceInto(t, p.find, p.repl, buffer)) t.swap(buffer);
  for (const QRegularExpression& re : FPatterns) {
    TTextIds ids;
    // The matcher finds nothing at all in a text with a lone surrogate, so it reads
    // a copy with U+FFFD there; the matches are taken from the text itself.
    const std::u16string& matched = ReplaceLoneSurrogates(t, valid) ? valid : t;
    const QString subject =
        QString::fromRawData(reinterpret_cast<const QChar*>(matched.data()), qsizetype(matched.size()));
    for (auto it = re.globalMatch(subject); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      ids.Add(std::u16string_view(t).substr(size_t(m.capturedStart()), size_t(m.capturedLength())));
    }
    ids.RemoveFrom(t, buffer);  // the views into t are read before t changes
  }
  return t;
}

std::u16string ApplyRepList(const std::u16string& text, const TRepList& reps,
                            const TPatternList& patterns) {
  return TRepApplier(reps, patterns).Apply(text);
}

}  // namespace txt
