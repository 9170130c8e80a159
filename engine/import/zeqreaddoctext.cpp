// The stories of the .doc reader: text chunks into paragraphs, runs and tables.
#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/zeqbytecursor.h"
#include "base/zeqcore.h"
#include "import/zeqreaddoc.h"
#include "model/zeqchp.h"
#include "model/zeqpap.h"

namespace {

// Code page 1252 for the bytes 0x80-0x9F; the five it leaves undefined keep their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char16_t Cp1252(uint8_t AByte) {
  return AByte >= 0x80 && AByte < 0xA0 ? kCp1252High[AByte - 0x80] : char16_t(AByte);
}

// Characters that need more than copying: controls and the two non-characters.
inline bool Plain(char16_t c) { return c >= 0x20 && c < 0xFFFE; }

enum TSegKind : uint8_t { skText, skTab, skLine, skPage, skColumn, skTextBox };

// How many of the ACount 16-bit characters at AFrom are plain, from the
// first: blocks of 32 tested whole, then eight at a time (vector compares
// where there are any), the last few one by one.
size_t PlainPrefix16(const char* AFrom, size_t ACount) {
  constexpr size_t kBlock = 32;
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__SSE2__)
    // Plain is 0x20 <= c < 0xFFFE: c - 0x20, wrapping, at most 0xFFDD, so
    // the saturating difference to 0xFFDD is zero in every plain lane.
    const __m128i low = _mm_set1_epi16(0x20), limit = _mm_set1_epi16(short(0xFFDD)), zero = _mm_setzero_si128();
    auto over = [&](size_t AAt) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AFrom + 2 * AAt));
      return _mm_subs_epu16(_mm_sub_epi16(v, low), limit);
    };
    for (; i + kBlock <= ACount; i += kBlock) {
      const __m128i bad = _mm_or_si128(_mm_or_si128(over(i), over(i + 8)), _mm_or_si128(over(i + 16), over(i + 24)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, zero)) != 0xFFFF) break;
    }
    // Eight at a time to the first that is not plain: two mask bits a lane.
    for (; i + 8 <= ACount; i += 8) {
      const unsigned bad = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(over(i), zero))) ^ 0xFFFFu;
      if (bad) return i + size_t(std::countr_zero(bad)) / 2;
    }
#else
    for (; i + kBlock <= ACount; i += kBlock) {
      uint16_t v[kBlock];
      std::memcpy(v, AFrom + 2 * i, sizeof v);
      unsigned bad = 0;
      for (size_t k = 0; k < kBlock; ++k) bad |= unsigned(uint16_t(v[k] - 0x20) >= 0xFFDE);
      if (bad) break;
    }
#endif
  }
  for (; i < ACount; ++i) {
    const char16_t c = char16_t(uint8_t(AFrom[2 * i]) | (uint8_t(AFrom[2 * i + 1]) << 8));
    if (!Plain(c)) break;
  }
  return i;
}

// How many of the ACount bytes at AFrom are plain 8-bit characters (0x20 and
// above), from the first: eight at a time as PlainPrefix16 does.
size_t PlainPrefix8(const char* AFrom, size_t ACount) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= ACount; i += 8) {
    uint64_t v;
    std::memcpy(&v, AFrom + i, 8);
    const uint64_t high = v & 0xE0E0E0E0E0E0E0E0u;  // zero below 0x20
    if ((high - kOnes) & ~high & kHighs) break;
  }
  while (i < ACount && uint8_t(AFrom[i]) >= 0x20) ++i;
  return i;
}

// The index of the first range starting after AFc (as std::upper_bound
// gives it), trying AHint, the last answer, and the one after it first:
// text is read forwards, so the answer rarely moves further.
template <class TRange>
size_t RangeAfter(const std::vector<TRange>& ARanges, uint64_t AFc, size_t& AHint) {
  const size_t n = ARanges.size();
  auto fits = [&](size_t AAt) {
    return AAt <= n && (AAt == 0 || ARanges[AAt - 1].FcStart <= AFc) && (AAt == n || ARanges[AAt].FcStart > AFc);
  };
  if (fits(AHint)) return AHint;
  if (fits(AHint + 1)) return ++AHint;
  auto it = std::upper_bound(ARanges.begin(), ARanges.end(), AFc,
                             [](uint64_t AValue, const TRange& R) { return AValue < R.FcStart; });
  return AHint = size_t(it - ARanges.begin());
}

// The text an EQ field without a result shows through its \o (overstrike)
// form: the group's last argument, the base of a phonetic guide
// (EQ \* jc2 \o\ad(\s\up 9(ruby),base)) or the character of an enclosed one
// (EQ \o\ac(○,字)). "\," "\(" and "\)" stand for themselves. Nothing for
// other codes, or when the argument holds switches of its own.
std::u16string EqOverstrikeBase(std::u16string_view ACode) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  size_t i = ACode.find_first_not_of(u' ');
  if (i == std::u16string_view::npos || ACode.size() < i + 3 || lower(ACode[i]) != u'e' ||
      lower(ACode[i + 1]) != u'q' || (ACode[i + 2] != u' ' && ACode[i + 2] != u'\\'))
    return {};
  size_t o = std::u16string_view::npos;
  for (size_t k = i + 2; k + 2 < ACode.size(); ++k)
    if (ACode[k] == u'\\' && lower(ACode[k + 1]) == u'o' &&
        (ACode[k + 2] == u'\\' || ACode[k + 2] == u'(' || ACode[k + 2] == u' ')) {
      o = k;
      break;
    }
  const size_t open = o == std::u16string_view::npos ? o : ACode.find(u'(', o);
  if (open == std::u16string_view::npos) return {};
  std::u16string arg;
  bool switches = false;
  int depth = 1;
  for (size_t k = open + 1; k < ACode.size(); ++k) {
    const char16_t c = ACode[k];
    if (c == u'\\' && k + 1 < ACode.size() && (ACode[k + 1] == u',' || ACode[k + 1] == u'(' || ACode[k + 1] == u')')) {
      arg += ACode[++k];
      continue;
    }
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (--depth == 0) return switches ? std::u16string() : arg;
    } else if (c == u',' && depth == 1) {
      arg.clear();
      switches = false;
      continue;
    }
    if (c == u'\\') switches = true;
    arg += c;
  }
  return {};
}

}  // namespace

// A story being read: the paragraph being read as its character runs, the
// open fields and the open tables.
struct TZEQReadDOC::TTextState {
  // One character run (segment) of the paragraph being read: characters of
  // one set of properties, or a tab, a break or a text box. The characters count
  // against the load's budget as they come (each becomes a run's text).
  struct TSegment {
    TSegKind Kind = skText;
    uint32_t Props = 0;  // an index of FRunProps; of FTextBoxes for a text box
    // The characters: Text, or while Text is empty, View, characters of the
    // reader's window standing for them until it moves on.
    std::u16string Text;
    std::u16string_view View;

    std::u16string_view Chars() const { return View.empty() ? std::u16string_view(Text) : View; }
    // Copies a View into Text.
    void Keep() {
      if (View.empty()) return;
      Text.assign(View);
      View = {};
    }
    void Append(char16_t AChar) {
      TReadCounts::Text(1);
      Keep();
      Text += AChar;
    }
    void Append(std::u16string_view AChars) {
      TReadCounts::Text(AChars.size());
      Keep();
      Text.append(AChars);
    }
    // AChars, in the window: a View while they follow the View there.
    void AppendWindow(std::u16string_view AChars) {
      TReadCounts::Text(AChars.size());
      if (Text.empty() && (View.empty() || View.data() + View.size() == AChars.data())) {
        View = std::u16string_view(View.empty() ? AChars.data() : View.data(), View.size() + AChars.size());
        return;
      }
      Keep();
      Text.append(AChars);
    }
  };
  // Segments of the paragraph being read: the first Count are in use; the
  // others keep their buffers for the next paragraph. Only the last is
  // ever looked up (by Text), so none is searched for by its offset.
  std::vector<TSegment> CharRuns;
  size_t Count = 0;
  // Segments before this one hold no characters of the window: only the
  // last segment takes more characters.
  size_t Kept = 0;
  // Open fields, innermost last: true while in the field's code; InCode
  // while any is, counted so that no mark walks the open fields.
  std::vector<bool> FieldInCode;
  size_t InCodeCount = 0;
  bool InCode = false;
  // The code of the innermost open field (at depth CodeDepth, 0 for none)
  // while it has no result and no field inside: an EQ field shows text made
  // from it. Longer codes than kMaxEqCode are not kept.
  static constexpr size_t kMaxEqCode = 1024;
  std::u16string Code;
  size_t CodeDepth = 0;
  struct TOpen {
    TZEQTable* Table = nullptr;  // not owned: items of the document's lists
    TZEQTableRow* Row = nullptr;
    TZEQTableCell* Cell = nullptr;
  };
  // The open tables, innermost last, with their open row and cell; owns nothing.
  using TZEQTableStack = std::vector<TOpen>;
  TZEQTableStack Tables;
  uint32_t Props = 0;  // properties of the characters being read
  size_t ChpxHint = 0, PapxHint = 0;  // the last answers of the range lookups
  // The load's counts: each segment becomes a run, so segments are
  // counted as they are made, before a paragraph holds many.
  TReadCounts* Counts = nullptr;  // not owned: the reader's
  TZEQLogParas* Body = nullptr;   // not owned: the list the story fills
  bool Anchors = false;           // shape anchors place text boxes

  void BeginField() {
    FieldInCode.push_back(true);
    ++InCodeCount;
    InCode = true;
    Code.clear();
    CodeDepth = FieldInCode.size();
  }
  void SeparateField() {
    if (!FieldInCode.empty() && FieldInCode.back()) {
      FieldInCode.back() = false;
      --InCodeCount;
    }
    InCode = InCodeCount > 0;
    CodeDepth = 0;
  }
  // A character of a field's code.
  void CodeChar(char16_t AChar) {
    if (CodeDepth == 0 || CodeDepth != FieldInCode.size()) return;
    if (Code.size() < kMaxEqCode) Code += AChar;
    else CodeDepth = 0;
  }
  // The text the field shows from its code, when it ends without a result.
  std::u16string EndField() {
    std::u16string shown;
    if (!FieldInCode.empty()) {
      if (CodeDepth == FieldInCode.size()) shown = EqOverstrikeBase(Code);
      if (FieldInCode.back()) --InCodeCount;
      FieldInCode.pop_back();
    }
    InCode = InCodeCount > 0;
    CodeDepth = 0;
    return InCode ? std::u16string() : shown;
  }
  // The paragraph's segments are done with.
  void Clear() {
    Count = 0;
    Kept = 0;
  }
  TSegment& Push(TSegKind AKind) {
    Counts->Runs();
    if (Count == CharRuns.size()) CharRuns.emplace_back();
    TSegment& seg = CharRuns[Count++];
    seg.Kind = AKind;
    seg.Props = Props;
    seg.Text.clear();
    seg.View = {};
    return seg;
  }
  TSegment& Text() {
    if (Count == 0 || CharRuns[Count - 1].Kind != skText || CharRuns[Count - 1].Props != Props) return Push(skText);
    return CharRuns[Count - 1];
  }
  void Add(TSegKind AKind) {
    if (!InCode) Push(AKind);
  }
  // Before the window moves: every segment's characters copied out of it.
  void KeepAll() {
    for (size_t i = Kept; i < Count; ++i) CharRuns[i].Keep();
    Kept = Count ? Count - 1 : 0;
  }
};

void TZEQReadDOC::ReadText() {
  // Pieces never share bytes: text longer than the stream means pieces
  // that overlap, and reading them would not be linear in the file. The
  // text read lies below the main story's end, or the last text box's.
  const uint32_t last =
      FTextBoxes.empty() ? FFIB.FibRgLw.ccpText : std::max(FFIB.FibRgLw.ccpText, FTextBoxes.back().CpEnd);
  uint64_t total = 0;
  for (const TZEQTextChunk& chunk : FTextChunks) {
    if (chunk.CP >= last) break;
    const uint32_t end = std::min(chunk.CpEnd, last);
    total += uint64_t(end - chunk.CP) * (chunk.Compressed ? 1 : 2);
    if (total > FStreams.Doc()->Length()) throw zeq::Exception("Text lies outside the WordDocument stream");
  }
  ReadStory(0, FFIB.FibRgLw.ccpText, *FDoc.Paras(), true);
}

void TZEQReadDOC::ReadStory(uint32_t ACpStart, uint32_t ACpEnd, TZEQLogParas& AParas, bool AAnchors) {
  TTextState state;
  state.Counts = &FCounts;
  state.Body = &AParas;
  state.Anchors = AAnchors && !FAnchors.empty();
  // The pieces are in text order (the piece table is checked so).
  auto it = std::upper_bound(FTextChunks.begin(), FTextChunks.end(), ACpStart,
                             [](uint32_t AValue, const TZEQTextChunk& P) { return AValue < P.CpEnd; });
  for (; it != FTextChunks.end() && it->CP < ACpEnd; ++it) {
    const uint32_t from = std::max(it->CP, ACpStart), to = std::min(it->CpEnd, ACpEnd);
    if (to > from) ReadPieceText(state, *it, from, to);
  }
  // Text after the last paragraph mark still makes a paragraph.
  if (state.Count > 0) CreateParagraph(state, TParaProps(), false);
}

void TZEQReadDOC::ReadPieceText(TTextState& S, const TZEQTextChunk& AChunk, uint32_t ACpStart, uint32_t ACpEnd) {
  const uint32_t width = AChunk.Compressed ? 1 : 2;
  uint64_t bytes = 0;
  if (!zeq::MulSize(ACpEnd - AChunk.CP, width, bytes) || !zeq::SpanFits(AChunk.Offs, bytes, FStreams.Doc()->Length()))
    throw zeq::Exception("Text lies outside the WordDocument stream");
  uint64_t fc = AChunk.Offs + uint64_t(ACpStart - AChunk.CP) * width;
  const uint64_t fcEnd = AChunk.Offs + bytes;
  while (fc < fcEnd) {
    // The bytes from fc in the window, at least one whole character.
    if (!WindowHolds(fc, width)) S.KeepAll();
    const std::string_view chunk = WordBytes(fc, fcEnd - fc, width);
    if (chunk.size() < width) throw zeq::Exception("Text lies outside the WordDocument stream");
    const uint64_t chunkEnd = fc + chunk.size() / width * width;
    // The byte at stream offset AAt, for fc <= AAt < chunkEnd.
    auto byteAt = [&chunk, origin = fc](uint64_t AAt) { return uint8_t(chunk[size_t(AAt - origin)]); };
    // The character properties at fc: the last CHPX range starting at or
    // before it, when it reaches fc; else none up to the next range.
    const size_t after = RangeAfter(FChpx, fc, S.ChpxHint);
    const TFkpRange* range = nullptr;
    uint64_t segEnd = fcEnd;
    if (after > 0 && fc < FChpx[after - 1].FcEnd) {
      range = &FChpx[after - 1];
      segEnd = std::min<uint64_t>(fcEnd, range->FcEnd);
    } else if (after < FChpx.size()) {
      segEnd = std::min<uint64_t>(fcEnd, FChpx[after].FcStart);
    }
    // Whole characters only, within the chunk.
    segEnd = std::min({fcEnd, chunkEnd, fc + (segEnd - fc + width - 1) / width * width});
    // The paragraph's style decides what the run's toggles are relative to.
    const size_t p = RangeAfter(FPapx, fc, S.PapxHint);
    const uint16_t istd = p > 0 && fc < FPapx[p - 1].FcEnd ? FPapx[p - 1].Istd : 0;
    S.Props = RunPropsIndex(range, AChunk, istd);
    const TRunProps& props = FRunProps[S.Props];
    const bool deleted = props.Deleted == 1;
    // A symbol run holds 0x28 in place of its character, with fSpec or
    // without (as Word writes it): its characters are looked at one by one.
    const bool special = props.Special == 1 || props.Symbol >= 0;

    // Characters up to segEnd, or up to the first paragraph end, after
    // which the properties are looked up again.
    uint64_t at = fc;
    while (at < segEnd) {
      if (width == 1 && !S.InCode && !deleted && !special) {
        // A stretch of ordinary 8-bit characters decoded at once.
        const size_t n = PlainPrefix8(chunk.data() + (at - fc), size_t(segEnd - at));
        if (n > 0) {
          TReadCounts::Text(n);
          TTextState::TSegment& seg = S.Text();
          seg.Keep();
          std::u16string& text = seg.Text;
          const size_t old = text.size();
          text.resize(old + n);
          const char* from = chunk.data() + (at - fc);
          for (size_t k = 0; k < n; ++k) text[old + k] = Cp1252(uint8_t(from[k]));
          at += n;
          continue;
        }
      }
      if (width == 2 && !S.InCode && !deleted && !special) {
        // The common case: a stretch of ordinary 16-bit characters copied at once.
        const uint64_t stop = at + 2 * PlainPrefix16(chunk.data() + (at - fc), size_t((segEnd - at) / 2));
        if (stop > at) {
          TTextState::TSegment& seg = S.Text();
          const size_t n = size_t((stop - at) / 2);
          const char16_t* chars = WindowChars(chunk.data() + (at - fc));
          if (chars) {
            seg.AppendWindow(std::u16string_view(chars, n));
          } else {
            TReadCounts::Text(n);
            seg.Keep();
            std::u16string& text = seg.Text;
            const size_t old = text.size();
            text.resize(old + n);
            for (size_t k = 0; k < n; ++k) text[old + k] = char16_t(byteAt(at + 2 * k) | (byteAt(at + 2 * k + 1) << 8));
          }
          at = stop;
          continue;
        }
      }
      const char16_t c = width == 1 ? Cp1252(byteAt(at)) : char16_t(byteAt(at) | (byteAt(at + 1) << 8));
      const uint64_t charFc = at;
      at += width;
      if (Plain(c)) {
        if (S.InCode) {
          if (!deleted) S.CodeChar(c);
          continue;
        }
        if (deleted) continue;
        if (c == 0x28 && props.Symbol >= 0) {
          S.Text().Append(char16_t(props.Symbol));
          continue;
        }
        S.Text().Append(c);
        continue;
      }
      switch (c) {
        case 0x0D:
          // A deleted paragraph mark joins the paragraph to the next one.
          if (deleted) continue;
          EndParagraph(S, c, uint32_t(charFc), AChunk);
          segEnd = at;
          break;
        case 0x07:
          EndParagraph(S, c, uint32_t(charFc), AChunk, deleted);
          segEnd = at;
          break;
        case 0x0C: {
          const uint32_t cp = AChunk.CP + uint32_t((charFc - AChunk.Offs) / width);
          if (std::binary_search(FSectionEnds.begin(), FSectionEnds.end(), cp + 1)) {
            // A section mark ends its paragraph; the section break is no text.
            EndParagraph(S, c, uint32_t(charFc), AChunk);
            segEnd = at;
          } else if (!deleted) {
            S.Add(skPage);
          }
          break;
        }
        case 0x0B:
          if (!deleted) S.Add(skLine);
          break;
        case 0x0E:
          if (!deleted) S.Add(skColumn);
          break;
        case 0x09:
          if (!deleted) S.Add(skTab);
          break;
        case 0x1E:
          if (!deleted && !S.InCode) S.Text().Append(u'\u2011');
          break;
        case 0x13: S.BeginField(); break;
        case 0x14: S.SeparateField(); break;
        case 0x08:
          // A drawn object: the text boxes anchored here follow their paragraph.
          if (S.Anchors && !S.InCode) {
            const uint32_t cp = AChunk.CP + uint32_t((charFc - AChunk.Offs) / width);
            auto a = std::lower_bound(FAnchors.begin(), FAnchors.end(), cp,
                                      [](const TShapeAnchor& A, uint32_t AValue) { return A.Cp < AValue; });
            for (; a != FAnchors.end() && a->Cp == cp; ++a) {
              TTextBox& box = FTextBoxes[a->Box];
              if (box.Met) continue;
              box.Met = true;
              // A deleted drawing takes its text box with it.
              box.Dropped = deleted;
              if (!deleted && FTextBoxRuns < kMaxTextBoxDocs) {
                S.Push(skTextBox).Props = a->Box;
                ++FTextBoxRuns;
              }
            }
          }
          break;
        case 0x15: {
          const std::u16string shown = S.EndField();
          if (!shown.empty() && !deleted) S.Text().Append(shown);
          break;
        }
        default:
          // Pictures, note and comment marks, optional hyphens and other controls.
          break;
      }
    }
    fc = segEnd;
  }
}

void TZEQReadDOC::EndParagraph(TTextState& S, char16_t AMark, uint32_t AFc, const TZEQTextChunk& AChunk,
                               bool ADeleted) {
  CreateParagraph(S, ParaPropsAt(RangeAfter(FPapx, AFc, S.PapxHint), AFc, AChunk), AMark == 0x07, ADeleted);
}

void TZEQReadDOC::CreateParagraph(TTextState& S, const TParaProps& AProps, bool ACellMark, bool ADeleted) {
  FCounts.Paragraph();
  const size_t depth = AProps.InTable ? size_t(std::max<int32_t>(1, AProps.Itap)) : 0;
  while (S.Tables.size() > depth) S.Tables.pop_back();
  auto cell = [this](TTextState::TOpen& AOpen) {
    if (!AOpen.Row) {
      FCounts.Row();
      AOpen.Row = AOpen.Table->Add();
    }
    if (!AOpen.Cell) {
      FCounts.Cell();
      AOpen.Cell = AOpen.Row->Add();
    }
    return AOpen.Cell;
  };
  while (S.Tables.size() < depth) {
    TZEQLogParas* list = S.Tables.empty() ? S.Body : cell(S.Tables.back())->Paras();
    FCounts.Table();
    S.Tables.push_back({list->AddTable(), nullptr, nullptr});
  }
  const bool rowEnd = depth == 1 ? AProps.Ttp : depth > 1 && AProps.InnerTtp;
  if (rowEnd) {
    // The row mark's paragraph holds the row's properties, not text.
    TZEQTableRow* row = S.Tables.back().Row;
    if (row && ChargeModifiers(AProps.Grpprl.size())) GiveRowCells(AProps.Grpprl, *row);
    // A deleted row mark deletes the row: with no text left in it, it gives no line.
    if (row && ADeleted) row->Deleted = true;
    S.Tables.back().Row = nullptr;
    S.Tables.back().Cell = nullptr;
    S.Clear();
    return;
  }
  TZEQLogParas* list = depth == 0 ? S.Body : cell(S.Tables.back())->Paras();
  // A paragraph of its own: the model's AppendPara would take over the
  // last paragraph's properties.
  TZEQLogPara* para = list->_Add();
  GiveParaProps(AProps, *para);
  TZEQCharRuns& runs = *para->Runs();
  for (size_t i = 0; i < S.Count; ++i) {
    const TTextState::TSegment& seg = S.CharRuns[i];
    switch (seg.Kind) {
      case skText: {
        if (seg.Chars().empty()) break;
        const TZEQCHPX* chpx = RunCHPX(seg.Props);
        TZEQCharRun* run = runs.Add(seg.Chars(), chpx);
        // The model copies no list that sets nothing; the run's own modifiers still give it one.
        if (chpx && chpx->Count() == 0) {
          zeq::ChargeLoad(zeq::Limits::PropListBytes);
          run->AddCHPX();
        }
        break;
      }
      case skTab: runs.AddTab(); break;
      case skLine: runs.AddBreak(acrbtLineBreak); break;
      case skPage: runs.AddBreak(acrbtPageBreak); break;
      case skColumn: runs.AddBreak(acrbtColumn); break;
      case skTextBox: PlaceTextBox(seg.Props, *para); break;
    }
  }
  if (runs.Count() == 0) runs.Add();
  S.Clear();
  const bool cellEnd = depth == 1 ? ACellMark : depth > 1 && AProps.InnerCell;
  if (cellEnd) S.Tables.back().Cell = nullptr;
}
