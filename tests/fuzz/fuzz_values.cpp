// UTF-8 decoding, the locale-free number and value conversions and the field
// instruction parsers on arbitrary bytes, with round-trip checks.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/zeqcore.h"
#include "base/zeqerrors.h"
#include "base/zequnicode.gen.h"
#include "base/zequtils.h"
#include "xml/qmtzeqputils.h"

namespace {
void Check(bool ACondition) {
  if (!ACondition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = zeq::FromUtf8(bytes);
  Check(text.size() <= bytes.size());
  // Decoded text holds no unpaired surrogate, so encoding round-trips.
  const std::string utf8 = zeq::ToUtf8(text);
  Check(zeq::FromUtf8(utf8) == text);

  if (const auto f = zeq::ParseFloat(text)) {
    Check(std::isfinite(*f));
    const auto back = zeq::ParseFloat(zeq::FormatFloat(*f));
    Check(back && (*back == *f || (*f == 0 && *back == 0)));
    (void)zeq::FormatFixed(*f, int(size % 40));
    (void)FloatToXmlStr(*f);
  }
  if (const auto i = zeq::ParseInt64(text)) Check(zeq::ParseInt64(zeq::FormatInt(*i)) == i);
  (void)zeq::Round(double(size) / 3.0 - 1e18);

  bool b = false;
  if (TryXmlStrToBool(text, b)) Check(XmlStrToBool(text) == b);
  int32_t n = 0;
  if (TryXmlStrToInt(text, n)) Check(XmlStrToIntDef(text, n ^ 1) == n);
  (void)XmlStrToFloat(text);
  zeq::TDateTime dt = 0;
  if (XmlStrToDateTime(text, dt)) {
    zeq::TDateTime again = 0;
    Check(XmlStrToDateTime(DateTimeToXmlStr(dt), again));
  }
  (void)XmlStrToDateTimeLocale(text);
  (void)Base64Decode(bytes);
  std::u16string folded = text;
  FoldWhitespace(folded);
  Check(folded.size() <= text.size());

  TZEQParameterList params;
  params.AssignField(text);
  params.Assign(text);
  std::u16string v;
  (void)params.Find(u"*", v);
  TZEQIntegerList ints;
  ints.SetAsString(text);
  TZEQIntegerList copy;
  copy.SetAsString(ints.AsString());
  Check(copy.Items() == ints.Items());

  Check(zeq::SimpleUpperText(text).size() == text.size());
  Check(RemoveControlChars(text).size() <= text.size());
  for (char16_t c : text) (void)CharTypeOf(c);

  TZEQErrorManager errors;
  errors.Warning({text, text}, 3501);
  errors.Error(text, 4100);
  return 0;
}
