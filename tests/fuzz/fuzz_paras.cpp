// File text read into a paragraph list: any text rebuilds the list without a
// crash, and the flow's texts, copies and walks answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/zeqchp.h"
#include "base/zeqcore.h"
#include "model/zeqdocdata.h"
#include "model/zeqlogparas.h"
#include "model/zeqpap.h"
#include "model/zeqtap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TZEQTAP tap;
  TZEQPAP pap;
  TZEQCHP chp;
  TZEQRootData root(&tap, &pap, &chp, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::u16string text = zeq::FromUtf8(std::string_view(reinterpret_cast<const char*>(AData), ASize));
  TZEQLogParas paras(nullptr, &root);
  paras.SetFileText(text);
  // A table whose last cell holds the same text.
  TZEQTable* table = paras.AddTable(2, 2);
  if (table) table->GetCells(1, 1)->Paras()->SetFileText(text);
  volatile size_t sink = paras.PlainText().size() + paras.FileText().size();
  TZEQLogParas copy(nullptr, &root);
  copy.Assign(paras, true);
  sink = sink + copy.PlainText().size();
  for (TZEQLogPara* p = table ? table->FirstPara() : nullptr; p; p = p->Next()) sink = sink + p->Len();
  (void)sink;
  return 0;
}
