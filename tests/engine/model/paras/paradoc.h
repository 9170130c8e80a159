// A bare document for paragraph-list tests: masters, root data and a body
// list whose owner walks the body like the document does.
#pragma once

#include <memory>
#include <string>

#include "model/zeqchp.h"
#include "model/zeqdocdata.h"
#include "model/zeqlogparas.h"
#include "model/zeqpap.h"
#include "model/zeqsep.h"
#include "model/zeqtap.h"

class TParaDoc final : public TZEQLogParaIterator {
 public:
  TParaDoc()
      : Root(&TAP, &PAP, &CHP, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        Body(std::make_unique<TZEQLogParas>(this, &Root)) {}
  ~TParaDoc() override { Body.reset(); }

  TZEQLogPara* FirstPara() const override { return Body->First(); }
  TZEQLogPara* LastPara() const override { return Body->Last(); }
  TZEQLogPara* NextPara(const TZEQLogPara* APara) const override { return Body->Next(APara); }
  TZEQLogPara* PrevPara(const TZEQLogPara* APara) const override { return Body->Prev(APara); }
  TZEQLogPara* NextParaDown(const TZEQLogPara* APara) const override { return Body->Next(APara); }
  TZEQLogPara* PrevParaUp(const TZEQLogPara* APara) const override { return Body->Prev(APara); }
  TZEQTableCell* NextCell() const override { return nullptr; }
  TZEQTableCell* PrevCell() const override { return nullptr; }
  TZEQTableCell* NextCellDown() const override { return nullptr; }
  TZEQTableCell* NextCellUp() const override { return nullptr; }
  TZEQTableCell* NextCellLeft() const override { return nullptr; }
  TZEQTableCell* NextCellRight() const override { return nullptr; }

  TZEQTAP TAP;
  TZEQPAP PAP;
  TZEQCHP CHP;
  TZEQRootData Root;
  std::unique_ptr<TZEQLogParas> Body;
};

// Appends a paragraph holding AText to AParas.
inline TZEQLogPara* AddText(TZEQLogParas& AParas, std::u16string_view AText) {
  TZEQLogPara* p = AParas._Add();
  p->AppendPlainText(AText);
  return p;
}

// A table of rows of cells, each cell one paragraph of the given text.
inline TZEQTable* AddGrid(TZEQLogParas& AParas, std::initializer_list<std::initializer_list<std::u16string_view>> ARows) {
  TZEQTable* t = AParas.AddTable();
  for (const auto& r : ARows) {
    TZEQTableRow* row = t->Add();
    for (std::u16string_view c : r) AddText(*row->Add()->Paras(), c);
  }
  return t;
}
