#pragma once
// A titled box of radio buttons laid out in columns; ItemIndex is the checked one.
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent);

  int ItemIndex() const;  // -1 when none is checked
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const { return FItems.at(index); }
  int Count() const { return static_cast<int>(FItems.size()); }

 signals:
  // A click on an item (not emitted by SetItemIndex).
  void Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutItems();

  std::vector<QRadioButton*> FItems;  // owned by this box
  int FColumns;
};
