#include "txtsplit.h"

#include <QChar>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "text/ansicodec.h"
#include "text/fileio.h"
#include "text/textclean.h"
#include "text/txtencoding.h"

namespace txt {

namespace {

constexpr size_t kNone = std::u16string::npos;

bool IsBreakUnit(char16_t c, int mode) {
  if (mode == kBreakBar) return c == u'|';
  if (mode == kBreakSentenceSpace && c == u' ') return true;
  switch (c) {
    case u'\u3002': case u'\uFF0C': case u',': case u'?': case u'\uFF1F': case u';':
    case u'\uFF1B': case u':': case u'\uFF1A': case u'!': case u'\uFF01': case u'\u2026':
      return true;
    default:
      return false;
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

std::string EncodeForCode(std::u16string_view text, int code) {
  return code == kEncAnsi ? Utf16ToAnsi(text) : EncodeUtf8(text);
}

const std::array<char16_t, 65536>& UpperTable() {
  static const std::array<char16_t, 65536> table = [] {
    std::array<char16_t, 65536> t{};
    for (uint32_t c = 0; c < 65536; ++c) {
      const char32_t u = QChar::toUpper(c);
      t[c] = u <= 0xFFFF ? static_cast<char16_t>(u) : static_cast<char16_t>(c);
    }
    return t;
  }();
  return table;
}

// ---- the chapter split

// What is left of the text after groups were cut out of it, kept as the original text
// with a set of removed ranges. Positions are positions of the original text; their
// order is the order in the text that is left. Every title, and case-blind every form a
// group can begin with, has its occurrences in the original text listed once;
// occurrences that a cut creates across its seam are listed when the cut is made.
class TChapterText {
 public:
  TChapterText(const std::u16string& t, const std::vector<TTextSpan>& matches);

  int TitleOfMatch(size_t k) const { return FMatchTitle[k]; }
  // First occurrence of a title in the text that is left; kNone when there is none.
  size_t FirstTitle(int title);
  // The text left between two positions.
  void AppendLeft(size_t from, size_t to, std::u16string& out) const;
  // Removes the first occurrence of acc, compared without regard to case; the group's
  // first non-empty chunk began with title firstTitle (-1 when unknown).
  void CutFirstCaseBlind(const std::u16string& acc, int firstTitle);

 private:
  struct TForm {
    std::u16string exact;
    int id;  // index in FCaseForms
  };
  using TGapMap = std::map<size_t, size_t>;  // removed [first, second), merged, never adjacent

  // Walks the units that are left, from a position that is left.
  struct TWalker {
    const TGapMap* gaps;
    size_t pos;
    TGapMap::const_iterator next;
    TWalker(const TGapMap& g, size_t p) : gaps(&g), pos(p), next(g.upper_bound(p)) {}
    void Step() {
      ++pos;
      if (next != gaps->end() && pos == next->first) {
        pos = next->second;
        ++next;
      }
    }
  };

  bool IsLeft(size_t p) const;
  bool IsClean(size_t p, size_t len) const;
  bool ExactAt(size_t p, std::u16string_view x) const;
  bool UpperAt(size_t p, std::u16string_view upper) const;
  bool CaseBlindAccAt(size_t p, const std::u16string& acc) const;
  size_t FindCaseBlindAnchored(int form, const std::u16string& acc);
  size_t FindCaseBlindPlain(const std::u16string& acc) const;
  void Remove(size_t p, size_t count);
  void ListSeamOccurrences(size_t gapFirst, size_t gapLast);
  static void AddUnique(std::vector<size_t>& list, size_t p);

  const std::u16string& FText;
  const std::array<char16_t, 65536>& FUp;  // upper case of a unit
  size_t FSize;
  TGapMap FGaps;

  std::vector<std::u16string_view> FTitles;  // distinct match texts, views into FText
  std::vector<int> FMatchTitle;
  std::vector<std::vector<TForm>> FTitleForms;  // longest first
  std::vector<std::u16string> FCaseForms;       // upper-case forms

  std::unordered_map<std::u16string_view, int> FTitleIds;
  std::unordered_map<std::u16string_view, int> FFormIds;
  std::vector<size_t> FTitleLens, FFormLens;  // distinct lengths, ascending
  size_t FMaxLen = 0;

  std::vector<std::vector<size_t>> FTitleOcc, FFormOcc;    // in the original text, ascending
  std::vector<size_t> FTitleCur, FFormCur;                 // before these: all cut through
  std::vector<std::vector<size_t>> FTitleSeam, FFormSeam;  // across seams, unordered
};

TChapterText::TChapterText(const std::u16string& t, const std::vector<TTextSpan>& matches)
    : FText(t), FUp(UpperTable()), FSize(t.size()) {
  const auto& upper = FUp;

  FMatchTitle.reserve(matches.size());
  for (const TTextSpan& m : matches) {
    const std::u16string_view x(t.data() + m.start, m.length);
    auto [it, added] = FTitleIds.emplace(x, static_cast<int>(FTitles.size()));
    if (added) FTitles.push_back(x);
    FMatchTitle.push_back(it->second);
  }
  FTitleForms.resize(FTitles.size());
  std::unordered_map<std::u16string, int> formIds;
  for (size_t i = 0; i < FTitles.size(); ++i) {
    // A group begins with its title less some leading CR LF pairs, and collapsing blank
    // lines changes nothing before the first CR (a lone LF stays): the forms are those
    // beginnings.
    for (std::u16string_view rest = FTitles[i];; rest.remove_prefix(2)) {
      const std::u16string_view form = rest.substr(0, rest.find(u'\r'));
      if (!form.empty()) {
        std::u16string up(form.size(), u'\0');
        for (size_t j = 0; j < form.size(); ++j) up[j] = upper[form[j]];
        auto [f, added] = formIds.emplace(up, static_cast<int>(FCaseForms.size()));
        if (added) FCaseForms.push_back(std::move(up));
        FTitleForms[i].push_back({std::u16string(form), f->second});
      }
      if (!StartsWithCrLf(rest)) break;
    }
  }
  // Views into FCaseForms only once it no longer grows.
  for (size_t i = 0; i < FCaseForms.size(); ++i) FFormIds.emplace(FCaseForms[i], static_cast<int>(i));

  // Bit 1: the unit begins a title; bit 2: its upper case begins a form.
  std::vector<uint8_t> head(65536, 0);
  for (auto x : FTitles) {
    head[x[0]] |= 1;
    FTitleLens.push_back(x.size());
  }
  std::vector<uint8_t> formHead(65536, 0);
  for (const auto& f : FCaseForms) {
    formHead[f[0]] = 1;
    FFormLens.push_back(f.size());
  }
  for (uint32_t c = 0; c < 65536; ++c)
    if (formHead[upper[c]]) head[c] |= 2;
  for (auto* lens : {&FTitleLens, &FFormLens}) {
    std::sort(lens->begin(), lens->end());
    lens->erase(std::unique(lens->begin(), lens->end()), lens->end());
    if (!lens->empty()) FMaxLen = std::max(FMaxLen, lens->back());
  }
  FTitleOcc.resize(FTitles.size());
  FTitleCur.assign(FTitles.size(), 0);
  FTitleSeam.resize(FTitles.size());
  FFormOcc.resize(FCaseForms.size());
  FFormCur.assign(FCaseForms.size(), 0);
  FFormSeam.resize(FCaseForms.size());

  // One pass over the text: only positions whose unit begins some title are looked up.
  std::u16string up;
  for (size_t p = 0; p < FSize; ++p) {
    const uint8_t h = head[t[p]];
    if (h == 0) continue;
    if (h & 1) {
      for (size_t len : FTitleLens) {
        if (p + len > FSize) break;
        if (auto f = FTitleIds.find(std::u16string_view(t.data() + p, len)); f != FTitleIds.end())
          FTitleOcc[f->second].push_back(p);
      }
    }
    if (h & 2) {
      up.clear();
      for (size_t len : FFormLens) {
        if (p + len > FSize) break;
        while (up.size() < len) up.push_back(upper[t[p + up.size()]]);
        if (auto f = FFormIds.find(std::u16string_view(up.data(), len)); f != FFormIds.end())
          FFormOcc[f->second].push_back(p);
      }
    }
  }
}

bool TChapterText::IsLeft(size_t p) const {
  auto it = FGaps.upper_bound(p);
  if (it == FGaps.begin()) return true;
  return std::prev(it)->second <= p;
}

bool TChapterText::IsClean(size_t p, size_t len) const {
  auto it = FGaps.upper_bound(p);
  if (it != FGaps.end() && it->first < p + len) return false;
  if (it == FGaps.begin()) return true;
  return std::prev(it)->second <= p;
}

bool TChapterText::ExactAt(size_t p, std::u16string_view x) const {
  if (p >= FSize || !IsLeft(p)) return false;
  TWalker w(FGaps, p);
  for (size_t i = 0; i < x.size(); ++i) {
    if (w.pos >= FSize || FText[w.pos] != x[i]) return false;
    w.Step();
  }
  return true;
}

bool TChapterText::UpperAt(size_t p, std::u16string_view up) const {
  if (p >= FSize || !IsLeft(p)) return false;
  TWalker w(FGaps, p);
  for (size_t i = 0; i < up.size(); ++i) {
    if (w.pos >= FSize || FUp[FText[w.pos]] != up[i]) return false;
    w.Step();
  }
  return true;
}

bool TChapterText::CaseBlindAccAt(size_t p, const std::u16string& acc) const {
  size_t i = 0;
  for (auto it = FGaps.upper_bound(p); i < acc.size(); ++it) {
    // The run of units left from p up to the next gap.
    const size_t end = it == FGaps.end() ? FSize : it->first;
    const size_t take = std::min(end - p, acc.size() - i);
    const char16_t* a = acc.data() + i;
    const char16_t* b = FText.data() + p;
    for (size_t k = 0; k < take; ++k)
      if (a[k] != b[k] && FUp[a[k]] != FUp[b[k]]) return false;
    i += take;
    if (i == acc.size()) return true;
    if (it == FGaps.end()) return false;
    p = it->second;
  }
  return true;
}

size_t TChapterText::FirstTitle(int title) {
  const std::u16string_view x = FTitles[static_cast<size_t>(title)];
  const auto& occ = FTitleOcc[static_cast<size_t>(title)];
  size_t& cur = FTitleCur[static_cast<size_t>(title)];
  // An occurrence a cut went through never comes back as it was; one across the seam
  // of a later cut is listed with that cut.
  while (cur < occ.size() && !IsClean(occ[cur], x.size())) ++cur;
  size_t best = cur < occ.size() ? occ[cur] : kNone;
  auto& seam = FTitleSeam[static_cast<size_t>(title)];
  for (size_t i = 0; i < seam.size();) {
    if (ExactAt(seam[i], x)) {
      best = std::min(best, seam[i]);
      ++i;
    } else {
      seam[i] = seam.back();
      seam.pop_back();
    }
  }
  return best;
}

void TChapterText::AppendLeft(size_t from, size_t to, std::u16string& out) const {
  size_t p = from;
  for (auto it = FGaps.upper_bound(from); p < to; ++it) {
    const size_t end = (it == FGaps.end() || it->first > to) ? to : it->first;
    out.append(FText, p, end - p);
    if (it == FGaps.end() || it->first >= to) break;
    p = it->second;
  }
}

size_t TChapterText::FindCaseBlindAnchored(int form, const std::u16string& acc) {
  const std::u16string& up = FCaseForms[static_cast<size_t>(form)];
  const auto& occ = FFormOcc[static_cast<size_t>(form)];
  size_t& cur = FFormCur[static_cast<size_t>(form)];
  while (cur < occ.size() && !IsClean(occ[cur], up.size())) ++cur;
  auto& seam = FFormSeam[static_cast<size_t>(form)];
  for (size_t i = 0; i < seam.size();) {
    if (UpperAt(seam[i], up)) {
      ++i;
    } else {
      seam[i] = seam.back();
      seam.pop_back();
    }
  }
  std::sort(seam.begin(), seam.end());
  size_t i = cur, s = 0;
  for (;;) {
    while (i < occ.size() && !IsClean(occ[i], up.size())) ++i;
    const size_t a = i < occ.size() ? occ[i] : kNone;
    const size_t b = s < seam.size() ? seam[s] : kNone;
    if (a == kNone && b == kNone) return kNone;
    const size_t p = std::min(a, b);
    if (p == a) ++i;
    if (p == b) ++s;
    if (CaseBlindAccAt(p, acc)) return p;
  }
}

size_t TChapterText::FindCaseBlindPlain(const std::u16string& acc) const {
  // The runs left between the gaps are scanned for acc's first unit, and a candidate is
  // compared across the gaps; nothing is copied, and the search ends at the first find.
  const char16_t first = FUp[acc[0]];
  size_t p = 0;
  for (auto it = FGaps.begin();; ++it) {
    const size_t end = it == FGaps.end() ? FSize : it->first;
    for (; p < end; ++p)
      if (FUp[FText[p]] == first && CaseBlindAccAt(p, acc)) return p;
    if (it == FGaps.end()) return kNone;
    p = it->second;
  }
}

void TChapterText::AddUnique(std::vector<size_t>& list, size_t p) {
  if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}

void TChapterText::Remove(size_t p, size_t count) {
  // The position just past the count-th unit left from p.
  size_t last = p, rest = count;
  for (auto it = FGaps.upper_bound(p); rest > 0; ++it) {
    const size_t end = it == FGaps.end() ? FSize : it->first;
    const size_t take = std::min(end - last, rest);
    last += take;
    rest -= take;
    if (rest == 0 || it == FGaps.end()) break;
    last = it->second;
  }
  size_t first = p;
  auto it = FGaps.lower_bound(first);
  if (it != FGaps.begin() && std::prev(it)->second == first) {
    first = std::prev(it)->first;
    FGaps.erase(std::prev(it));
  }
  for (it = FGaps.lower_bound(p); it != FGaps.end() && it->first <= last;) {
    last = std::max(last, it->second);
    it = FGaps.erase(it);
  }
  FGaps.emplace(first, last);
  if (first > 0 && last < FSize) ListSeamOccurrences(first, last);
}

// Lists the titles and forms that run across the seam the gap [gapFirst, gapLast) makes.
void TChapterText::ListSeamOccurrences(size_t gapFirst, size_t gapLast) {
  const size_t reach = FMaxLen > 0 ? FMaxLen - 1 : 0;
  if (reach == 0) return;
  std::vector<size_t> where;
  for (size_t p = gapFirst; where.size() < reach && p > 0;) {
    auto it = FGaps.lower_bound(p);
    if (it != FGaps.begin() && std::prev(it)->second == p) {
      p = std::prev(it)->first;
      continue;
    }
    where.push_back(--p);
  }
  std::reverse(where.begin(), where.end());
  const size_t leftLen = where.size();
  for (TWalker w(FGaps, gapLast); w.pos < FSize && where.size() < leftLen + reach; w.Step())
    where.push_back(w.pos);
  std::u16string exact, up;
  for (size_t p : where) {
    exact.push_back(FText[p]);
    up.push_back(FUp[FText[p]]);
  }
  for (size_t i = 0; i < leftLen; ++i) {
    for (size_t len : FTitleLens) {
      if (i + len <= leftLen) continue;
      if (i + len > exact.size()) break;
      if (auto f = FTitleIds.find(std::u16string_view(exact).substr(i, len)); f != FTitleIds.end())
        AddUnique(FTitleSeam[static_cast<size_t>(f->second)], where[i]);
    }
    for (size_t len : FFormLens) {
      if (i + len <= leftLen) continue;
      if (i + len > up.size()) break;
      if (auto f = FFormIds.find(std::u16string_view(up).substr(i, len)); f != FFormIds.end())
        AddUnique(FFormSeam[static_cast<size_t>(f->second)], where[i]);
    }
  }
}

void TChapterText::CutFirstCaseBlind(const std::u16string& acc, int firstTitle) {
  if (acc.empty()) return;
  size_t p = kNone;
  bool anchored = false;
  if (firstTitle >= 0) {
    for (const TForm& form : FTitleForms[static_cast<size_t>(firstTitle)]) {
      if (acc.size() >= form.exact.size() && acc.compare(0, form.exact.size(), form.exact) == 0) {
        p = FindCaseBlindAnchored(form.id, acc);
        anchored = true;
        break;
      }
    }
  }
  // A group that begins with none of its title's forms (its chunk was shorter than the
  // title, or the title began with a CR left alone) is searched for directly.
  if (!anchored) p = FindCaseBlindPlain(acc);
  if (p != kNone) Remove(p, acc.size());
}

std::string TrimBlankBytes(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 0x20) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 0x20) --b;
  return s.substr(a, b - a);
}

}  // namespace

bool ParsePieceSize(std::u16string_view text, int64_t& n) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
    if (v > 2147483648LL) return false;
  }
  v = negative ? -v : v;
  if (v > 2147483647LL) return false;
  n = v;
  return true;
}

bool IsBlankText(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0x20; });
}

void ForEachCharPiece(std::u16string_view s, int64_t n, int mode, const TPieceSink& sink) {
  if (n <= 0) return;
  const size_t size = s.size();
  const size_t w = static_cast<uint64_t>(n) > size ? size + 1 : static_cast<size_t>(n);
  size_t from = 0;
  while (from < size) {
    if (size - from <= w) {
      const std::u16string_view last = s.substr(from);
      if (!IsBlankText(last)) sink(last);
      return;
    }
    size_t len = w;
    if (!IsBreakUnit(s[from + w - 1], mode)) {
      size_t p = w - 1;
      while (p > 0 && !IsBreakUnit(s[from + p - 1], mode)) --p;
      if (p > 0) len = p;
      else if (w >= 2 && IsHighSurrogate(s[from + w - 1]) && IsLowSurrogate(s[from + w])) len = w - 1;
    }
    const std::u16string_view piece = s.substr(from, len);
    if (!IsBlankText(piece)) sink(piece);
    from += len;
  }
}

void SplitByChars(std::u16string_view s, int64_t n, std::vector<std::u16string>& list, int mode) {
  ForEachCharPiece(s, n, mode, [&list](std::u16string_view piece) { list.emplace_back(piece); });
}

char16_t UpperUnit(char16_t c) { return UpperTable()[c]; }

std::vector<TTextSpan> FindPatternMatches(std::u16string_view text, std::u16string_view pattern) {
  const QRegularExpression re(
      QString::fromUtf16(pattern.data(), static_cast<qsizetype>(pattern.size())));
  if (!re.isValid()) {
    throw TxtError(MsgText(TMsg::kChapterPatternInvalid,
                           {EncodeUtf8(pattern), std::to_string(re.patternErrorOffset()), re.errorString().toStdString()}));
  }
  const QString subject =
      QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
  std::vector<TTextSpan> out;
  for (auto it = re.globalMatch(subject); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength() > 0)
      out.push_back({static_cast<size_t>(m.capturedStart()), static_cast<size_t>(m.capturedLength())});
  }
  return out;
}

void SplitByChapters(const std::u16string& t, const std::vector<TTextSpan>& matches, int64_t n,
                     bool delNull, const TPieceSink& sink) {
  if (matches.empty() || n <= 0) return;
  TChapterText left(t, matches);
  const size_t count = matches.size();
  std::u16string acc;
  int64_t j = 0;
  int firstTitle = -1;
  size_t next = kNone;  // first occurrence of the next title, while nothing was cut
  bool nextKnown = false;
  for (size_t k = 0; k < count; ++k) {
    const size_t s = nextKnown ? next : left.FirstTitle(left.TitleOfMatch(k));
    const size_t e = k + 1 < count ? left.FirstTitle(left.TitleOfMatch(k + 1)) : t.size();
    next = e;
    nextKnown = k + 1 < count;
    size_t oldLen = acc.size();
    if (j < n) {
      if (s != kNone && e != kNone && e > s) {
        left.AppendLeft(s, e, acc);
        if (firstTitle < 0) firstTitle = left.TitleOfMatch(k);
      }
      ++j;
    }
    if (StartsWithCrLf(acc)) {
      acc.erase(0, 2);
      oldLen = oldLen >= 2 ? oldLen - 2 : 0;
    }
    if (delNull) CollapseBlankLines(acc, oldLen);
    if (j == n || k + 1 == count) {
      sink(acc);
      left.CutFirstCaseBlind(acc, firstTitle);
      acc.clear();
      j = 0;
      firstTitle = -1;
      nextKnown = false;
    }
  }
}

std::string SplitOutputFolder(const std::string& saveField, const std::string& sourcePath) {
  std::string prefix = TrimBlankBytes(saveField);
  if (prefix.empty()) prefix = FolderOfPath(sourcePath);
  return prefix + BaseNameOfPath(sourcePath) + "/";
}

namespace {

constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF");

// Groups of n lines, each followed by CR LF; a group is written when the next line
// arrives (before it is cleaned), so the last group is written by Finish.
template <class Char>
class TLineGroups {
 public:
  using TWrite = std::function<void(int64_t number, std::basic_string_view<Char> piece)>;
  TLineGroups(int64_t n, bool delNull, TWrite write) : FN(n), FDelNull(delNull), FWrite(std::move(write)) {}

  // A line arrives; clean turns it into the line kept.
  template <class Clean>
  void Add(std::basic_string_view<Char> line, Clean&& clean) {
    if (FJ == FN) {
      FWrite(FK++, FPiece);
      FPiece.clear();
      FJ = 0;
    }
    const std::basic_string_view<Char> kept = clean(line);
    if (FDelNull && kept.empty()) return;
    FPiece.append(kept);
    FPiece.push_back(Char('\r'));
    FPiece.push_back(Char('\n'));
    ++FJ;
  }
  // False when no group was written before the end (the file is "jmp"). When groups were
  // written and only skipped blank lines followed the last one, nothing more is written.
  bool Finish() {
    if (FK == 0) return false;
    if (FJ > 0) FWrite(FK, FPiece);
    return true;
  }

 private:
  int64_t FN, FJ = 0, FK = 0;
  bool FDelNull;
  TWrite FWrite;
  std::basic_string<Char> FPiece;
};

// Calls line for each line of text: a line ends at CR, LF or CR LF; a final line end
// adds no empty line.
template <class Char, class Line>
void ForEachLine(std::basic_string_view<Char> text, Line&& line) {
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    size_t end = i;
    while (end < size && text[end] != Char('\r') && text[end] != Char('\n')) ++end;
    line(text.substr(i, end - i));
    i = end < size && text[end] == Char('\r') && end + 1 < size && text[end + 1] == Char('\n') ? end + 2 : end + 1;
  }
}

// The lines of a UTF-8 file, read in blocks and cut on the bytes (CR and LF never occur
// inside a multi-byte sequence); each block of whole lines is checked as strict UTF-8.
template <class Line>
void ForEachUtf8FileLine(const std::string& path, Line&& line) {
  const TFd fd = OpenForReading(path);
  constexpr size_t kBlock = 1 << 20;
  constexpr size_t kMaxLineBytes = size_t(1) << 30;  // as for a whole-text read
  size_t cap = 2 * kBlock;
  std::unique_ptr<char[]> buf(new char[cap]);
  size_t have = 0;      // bytes in buf
  size_t done = 0;      // bytes of buf already given as lines
  size_t known = 0;     // buf[0, known) holds no line end but perhaps a last CR
  uint64_t offset = 0;  // file offset of buf[0]
  bool first = true, eof = false;
  while (!eof) {
    if (have > kMaxLineBytes) throw TxtError(MsgText(TMsg::kLineTooLarge, {path}));
    if (have + kBlock > cap) {  // one long line
      cap = 2 * (have + kBlock);
      std::unique_ptr<char[]> bigger(new char[cap]);
      std::memcpy(bigger.get(), buf.get(), have);
      buf = std::move(bigger);
    }
    const size_t r = ReadSome(fd, buf.get() + have, kBlock, path);
    eof = r == 0;
    have += r;
    if (first && (have >= 3 || eof)) {
      first = false;
      if (std::string_view(buf.get(), have).substr(0, 3) == kUtf8Mark) done = 3;
    }
    if (first) continue;
    // Whole lines: up to the last line end that is known to be complete.
    size_t cut = have;
    if (!eof) {
      cut = done;
      const size_t low = std::max(done, known > 0 ? known - 1 : 0);
      for (size_t i = have; i > low; --i) {
        const char c = buf[i - 1];
        if (c == '\n' || (c == '\r' && i < have)) {
          cut = i;
          break;
        }
      }
    }
    const std::string_view block(buf.get() + done, cut - done);
    if (const TUtf8Scan scan = ScanUtf8(block); !scan.ok)
      throw NotUtf8Error(path, offset + done + scan.errorOffset);
    ForEachLine<char>(block, line);
    // Keep the unfinished line at the front of the buffer.
    std::memmove(buf.get(), buf.get() + cut, have - cut);
    offset += cut;
    have -= cut;
    known = have;
    done = 0;
  }
}

}  // namespace

TSplitOutcome SplitTextFile(const std::string& path, int code, int64_t count,
                            const std::string& saveField, const TSplitSettings& settings, TKeptFiles* kept) {
  if (settings.mode < kSplitChars || settings.mode > kSplitLines) throw TxtError(MsgText(TMsg::kSplitUnknownMode));
  const std::string folder = SplitOutputFolder(saveField, path);
  const bool rep = settings.delRep && settings.reps && settings.patterns;
  const bool utf8 = code == kEncUtf8 || code == kEncUtf8Bom;
  // Lines of a UTF-8 file without replacements are cut on its bytes as they are read.
  const bool byteLines = settings.mode == kSplitLines && utf8 && !rep;
  // Otherwise everything that can fail on the input is done before the folder is touched.
  std::u16string t;
  std::vector<TTextSpan> matches;
  if (!byteLines) t = ReadTextByCode(path, code);
  if (settings.mode != kSplitLines) {
    if (rep) t = ApplyRepList(t, *settings.reps, *settings.patterns);
    if (settings.delRN) RemoveLineEndUnits(t);
    if (settings.mode == kSplitChapters) matches = FindPatternMatches(t, settings.pattern);
  } else if (utf8 && !t.empty() && t[0] == u'\uFEFF') {
    t.erase(0, 1);
  }

  TSplitOutput output(folder, path, settings.askReplace);
  output.RemoveRecorded();
  output.Start();
  auto writeBytes = [&](int64_t number, std::string_view head, std::string_view bytes) {
    output.Write(number, head, bytes);
  };
  auto write = [&](int64_t number, std::u16string_view text, bool mark) {
    writeBytes(number, mark ? kUtf8Mark : std::string_view(), EncodeForCode(text, code));
  };
  auto jump = [&] {
    output.RemoveRecorded();
    return TSplitOutcome::kJump;
  };
  auto done = [&] {
    if (kept) *kept = output.Kept();
    return TSplitOutcome::kDone;
  };
  const int64_t n = settings.n;

  if (settings.mode == kSplitChars) {
    if (count < n) return jump();
    int64_t number = 0;
    std::u16string piece;
    ForEachCharPiece(t, n, kBreakSentence, [&](std::u16string_view view) {
      const bool clean = !StartsWithCrLf(view) && !(settings.delNull && view.find(u"\r\n\r\n") != view.npos);
      if (clean) return write(number++, view, false);
      piece.assign(view);
      DropLeadingCrLf(piece);
      if (settings.delNull) CollapseBlankLines(piece);
      write(number++, piece, false);
    });
    return done();
  }

  if (settings.mode == kSplitChapters) {
    if (static_cast<int64_t>(matches.size()) < n) return jump();
    int64_t number = 0;
    SplitByChapters(t, matches, n, settings.delNull,
                    [&](std::u16string_view piece) { write(++number, piece, false); });
    return done();
  }

  // Lines: each line of a piece is followed by CR LF; UTF-8 pieces carry the mark.
  if (byteLines) {
    // Lines hold no CR or LF, so removing them changes nothing here.
    TLineGroups<char> groups(n, settings.delNull,
                             [&](int64_t k, std::string_view piece) { writeBytes(k, kUtf8Mark, piece); });
    ForEachUtf8FileLine(path, [&](std::string_view line) { groups.Add(line, [](std::string_view l) { return l; }); });
    return groups.Finish() ? done() : jump();
  }
  TLineGroups<char16_t> groups(n, settings.delNull,
                               [&](int64_t k, std::u16string_view piece) { write(k, piece, utf8); });
  std::u16string line;
  std::optional<TRepApplier> applier;
  if (rep) applier.emplace(*settings.reps, *settings.patterns);
  ForEachLine<char16_t>(t, [&](std::u16string_view raw) {
    groups.Add(raw, [&](std::u16string_view l) -> std::u16string_view {
      if (!rep && !settings.delRN) return l;
      line.assign(l);
      if (rep) line = applier->Apply(line);
      if (settings.delRN) RemoveLineEndUnits(line);
      return line;
    });
  });
  return groups.Finish() ? done() : jump();
}

int64_t CountPatternMatches(const std::string& path, int code, std::u16string_view pattern) {
  const std::u16string t = ReadTextByCode(path, code);
  return static_cast<int64_t>(FindPatternMatches(t, pattern).size());
}

}  // namespace txt
