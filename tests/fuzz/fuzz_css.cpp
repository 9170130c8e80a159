// Inline CSS: any style text parses without a crash, and every getter answers;
// the same text read as a style sheet, every selector dumped.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/zeqcore.h"
#include "xml/zeqcssparse.h"
#include "xml/zeqcsssheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  std::u16string text = zeq::FromUtf8(std::string_view(reinterpret_cast<const char*>(AData), ASize));
  std::vector<std::u16string> errors;
  TZqCSSParser parser;
  parser.SetErrorList(&errors);
  parser.ParseInline(text);
  const TZqCSSProperties& p = parser.CurrentSelector()->Props();
  volatile double sink = CssValueToPoints(p.Width()) + CssValueToPoints(p.Height()) +
                         CssValueToPoints(p.MarginLeft()) + CssValueToPoints(p.MarginTop()) + p.ZIndex() +
                         p.MsoRotation() + p.MsoWidthPercent() + p.Position() + p.VTextAnchor();
  (void)sink;
  std::vector<std::u16string> lines;
  p.DEBUG_Dump(0, lines);

  TZqCSS css;
  TZqCSSParser sheet(&css);
  sheet.SetErrorList(&errors);
  sheet.Parse(text);
  lines.clear();
  for (int32_t i = 0; i < css.Selectors().Count(); ++i) css.Selectors().Items(i)->DEBUG_Dump(lines);
  return 0;
}
