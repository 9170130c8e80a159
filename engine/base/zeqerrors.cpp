/*
 * Turns numbered warnings and errors into full texts, counts them and keeps them in FText for
 * later retrieval by number range. The overloads taking a list of arguments fill a two-argument
 * format and pass the result to the single-text overload of the same name. That one raises its
 * counter, drops the entry if its level is not in FLevels, and otherwise builds the text from the
 * tables and hands it to Collect. Collect stores the entry and throws when the level is also in
 * FException, so a level absent from FLevels does not throw.
 */
#include "base/zeqerrors.h"

namespace {

struct TNumberedText {
  int32_t Number;
  std::u16string_view Before;
  std::u16string_view After;  // pieces around AText
  // When false, as for 4501 and 4503, the caller's text is left out of the result.
  bool UsesText;
};

// Error texts; a number not listed gives "Error <number>".
constexpr TNumberedText kErrors[] = {
    {4004, u"Missing quote in formula: ", u"", true},
    {4006, u"Error in formula: ", u"", true},
    {4100, u"Duplicate bookmark name \"", u"\"", true},
    {4500, u"", u"", true},
    {4501, u"Invalid report band comment. Start and end must be on the same table row.", u"", false},
    {4502, u"Band \"", u"\" is allready defined", true},
    {4503, u"All bands must be in the same table", u"", false},
};

// Warning texts between 3500 and 3522; outside that band "Warning <number>".
constexpr TNumberedText kWarnings[] = {
    {3500, u"Can not find Data Set \"", u"\"", true},
    {3502, u"Can not find Data Field \"", u"\"", true},
    {3504, u"Invalid value for boolean parameter \"", u"\"", true},
    {3505, u"Invalid value for integer parameter \"", u"\"", true},
    {3506, u"Invalid value for float parameter \"", u"\"", true},
    {3507, u"Invalid unit for parameter \"", u"\"", true},
    {3509, u"Can not find parent band \"", u"\"", true},
    {3510, u"Invalid field name \"", u"\"", true},
    {3512, u"Invalid color value \"", u"\"", true},
    {3513, u"Unknown field parameter \"", u"\"", true},
    {3514, u"Unknown field parameter value \"", u"\"", true},
    {3515, u"Missing condition in band \"", u"\"", true},
    {3517, u"Missing graphic source in \"", u"\"", true},
    {3520, u"Missing argument in formula \"", u"\"", true},
};

struct TNumberedFormat {
  int32_t Number;
  std::u16string_view Format;
};

// These numbers must stay out of kWarnings: Warning would otherwise wrap the already filled text a
// second time.
constexpr TNumberedFormat kWarningFormats[] = {
    {3501, u"Unknown Data Set \"%s\" in Field \"%s\""},
    {3503, u"Can not find Field \"%s\" in Data Set \"%s\""},
    {3508, u"Unknown parameter \"%s\" in band \"%s\""},
    {3511, u"Unknown band type \"%s\" in Band \"%s\""},
    {3516, u"Unknown name \"%s\" in Formula \"%s\""},
    {3518, u"Invalid parameter \"%s\" in band \"%s\""},
    {3519, u"Unknown band \"%s\" in formula \"%s\""},
    {3521, u"Invalid parameter field \"%s\" in band \"%s\""},
    {3522, u"Unknown barcode type \"%s\" in band \"%s\""},
};

// The filled text passes through the 4500 entry of kErrors unchanged, because both pieces there
// are empty.
constexpr std::u16string_view kError4500Format = u"Parent band \"%s\" can not have child band \"%s\"";

// Linear search; nullptr lets the caller choose its own fallback text.
template <size_t N>
const TNumberedText* FindText(const TNumberedText (&ATable)[N], int32_t ANumber) {
  for (const TNumberedText& t : ATable)
    if (t.Number == ANumber) return &t;
  return nullptr;
}

// For 4100 and the text Intro this gives: Duplicate bookmark name "Intro".
std::u16string Compose(const TNumberedText& AEntry, std::u16string_view AText) {
  std::u16string out(AEntry.Before);
  if (AEntry.UsesText) out += AText;
  out += AEntry.After;
  return out;
}

std::u16string Numbered(std::u16string_view AWord, int32_t ANumber) {
  return std::u16string(AWord) + zeq::FormatInt(ANumber);
}

}  // namespace

// Each %s takes the next argument, or nothing once they run out; surplus arguments are ignored. %%
// gives one percent sign, and any other % is copied as it stands, also at the very end. Inserted
// arguments are not scanned again, so a %s inside a name stays literal.
std::u16string zeq::FillFormat(std::u16string_view AFormat, std::initializer_list<std::u16string_view> AArgs) {
  std::u16string out;
  auto arg = AArgs.begin();
  for (size_t i = 0; i < AFormat.size(); ++i) {
    if (AFormat[i] == u'%' && i + 1 < AFormat.size()) {
      if (AFormat[i + 1] == u's') {
        if (arg != AArgs.end()) out += *arg++;
        // Steps over the second character of the pair, which would otherwise be copied as text.
        ++i;
        continue;
      }
      if (AFormat[i + 1] == u'%') {
        out.push_back(u'%');
        ++i;
        continue;
      }
    }
    out.push_back(AFormat[i]);
  }
  return out;
}

void TZEQErrorManager::Clear() {
  FText.clear();
  FMsgCount = FHintCount = FWarnCount = FErrorCount = FFatalCount = 0;
}

void TZEQErrorManager::Collect(TZEQErrorLevel ALevel, std::u16string AText, int32_t ANumber) {
  if (AText.empty()) return;
  // Stored before the throw, so the entry is still in FText when the exception is caught. AText is
  // copied, not moved, because the throw reads it again.
  FText.push_back(TZEQErrorEntry{AText, ANumber});
  if (FException.Contains(ALevel)) throw ZEQException(zeq::ToUtf8(AText));
}

void TZEQErrorManager::Message(std::u16string_view AText) {
  if (FLevels.Contains(aelMessage)) Collect(aelMessage, std::u16string(AText), 1000);
}

void TZEQErrorManager::Warning(std::u16string_view AText, int32_t AErrorNo) {
  // Counted before the level test, so the total includes warnings that are not stored.
  ++FWarnCount;
  if (!FLevels.Contains(aelWarning)) return;
  std::u16string text;
  // Numbers in the own-text range are tested first and keep the caller's text, even where the 3500
  // to 3522 test would replace it by a number. Inside that band, a number missing from kWarnings,
  // such as 3501, also keeps its text, which is how filled formats arrive here.
  if (AErrorNo >= OwnTextFirst && AErrorNo <= OwnTextLast) text = AText;
  else if (AErrorNo < 3500 || AErrorNo > 3522) text = Numbered(u"Warning ", AErrorNo);
  else if (const TNumberedText* t = FindText(kWarnings, AErrorNo)) text = Compose(*t, AText);
  else text = AText;
  Collect(aelWarning, std::move(text), AErrorNo);
}

void TZEQErrorManager::Warning(std::initializer_list<std::u16string_view> AArgs, int32_t AErrorNo) {
  for (const TNumberedFormat& f : kWarningFormats)
    if (f.Number == AErrorNo) return Warning(zeq::FillFormat(f.Format, AArgs), AErrorNo);
}

void TZEQErrorManager::Error(std::u16string_view AText, int32_t AErrorNo) {
  ++FErrorCount;
  if (!FLevels.Contains(aelError)) return;
  const TNumberedText* t = FindText(kErrors, AErrorNo);
  Collect(aelError, t ? Compose(*t, AText) : Numbered(u"Error ", AErrorNo), AErrorNo);
}

void TZEQErrorManager::Error(std::initializer_list<std::u16string_view> AArgs, int32_t AErrorNo) {
  if (AErrorNo == 4500) Error(zeq::FillFormat(kError4500Format, AArgs), 4500);
}

// Appends in the order collected, both bounds included, without clearing AList. Entries from
// Message carry the number 1000.
void TZEQErrorManager::GetBand(std::vector<std::u16string>& AList, int32_t AFrom, int32_t ATo) const {
  for (const TZEQErrorEntry& e : FText)
    if (e.FNumber >= AFrom && e.FNumber <= ATo) AList.push_back(e.FText);
}
