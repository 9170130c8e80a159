// Field instructions, merge-field names, hyperlink lines, case folding and
// the style and bookmark lookups on arbitrary text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "model/zeqfields.h"
#include "base/zeqhashedlist.h"
#include "model/zeqstyles.h"

namespace {
void Check(bool ACondition) {
  if (!ACondition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = zeq::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

  std::unique_ptr<TZEQSimpleField> field = CreateFieldFromInstr(text);
  Check(field->InstrText().size() <= text.size());
  (void)field->AsText();
  if (auto* formula = dynamic_cast<TZEQFormulaField*>(field.get())) {
    Check(formula->Formula().size() <= text.size());
    Check(formula->Mask.size() <= text.size());
  }
  Check(MergeFieldName(text).size() <= text.size());

  TZEQComplexField complex;
  complex.SetInstrText(text);
  (void)complex.CanBeSimpleField();

  const std::u16string folded = zeq::FoldCase(text);
  Check(folded.size() == text.size());
  Check(zeq::FoldCase(folded) == folded);

  TZEQHyperlinks links;
  links.Add(std::vector<std::u16string>{text, text});
  Check(links.Count() == 2);
  Check(links.FindById(links.GetItems(0)->Id()) == links.GetItems(0));

  TZEQStyles styles;
  TZEQStyle* a = styles.AddPara(text);
  TZEQStyle* b = styles.AddPara(text);
  Check(a != b && styles.Find(folded) == a && styles.Find(b->Id()) == b);

  TZEQBookmarks marks;
  auto mark = marks.Add(text);
  Check(marks.Find(folded) == mark.get());
  mark.reset();
  Check(marks.Count() == 0);
  return 0;
}
