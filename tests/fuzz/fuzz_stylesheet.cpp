// Fuzz target: one input read as the styles part and as the numbering part
// of a package whose paragraphs name styles and numberings. The load either
// raises the engine's exception or ends; afterwards every basedOn and link
// chain must end (no cycle got in) and the paragraphs' styled lookups run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../engine/import/docx_fixture.h"
#include "import/zeqwordmill.h"
#include "base/zeqcore.h"
#include "model/zeqstyles.h"

namespace {

const std::string kBody =
    "<w:p><w:pPr><w:pStyle w:val=\"A\"/><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
    "<w:r><w:rPr><w:rStyle w:val=\"B\"/></w:rPr><w:t>x</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:p>";

void CheckChains(const TZEQStyles& AStyles) {
  const int32_t n = AStyles.Count();
  for (int32_t i = 0; i < n; ++i) {
    TZEQStyle* style = AStyles.GetStyle(i);
    int32_t steps = 0;
    for (const TZEQStyle* s = style; s; s = s->BasedOn())
      if (++steps > n) __builtin_trap();
    steps = 0;
    for (TZEQStyle* s = style; s && s->AsPara(); s = s->AsPara()->Link())
      if (++steps > n) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string xml(reinterpret_cast<const char*>(AData), ASize);
  std::string package;
  try {
    package = docxtest::MakeDocxWith(kBody, {{"rId5", "styles", "styles.xml", xml},
                                             {"rId6", "numbering", "numbering.xml", xml}});
  } catch (const std::exception&) {
    return 0;
  }
  TWordmill mill;
  TZEQMemoryStream stream(package);
  try {
    mill.LoadFromStream(stream, aftDOCX);
  } catch (const zeq::Exception&) {
  }
  CheckChains(*mill.Editor().Styles());
  const TZEQLogParas& paras = *mill.Editor().Paras();
  for (int32_t i = 0; i < paras.Count(); ++i)
    if (const TZEQLogPara* p = paras.GetParas(i)) (void)p->PAPX()->StyledSpaceBefore();
  return 0;
}
