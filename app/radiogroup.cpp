/*
 * Makes one radio button per caption and places them in a grid that is recomputed on every resize.
 */
#include "radiogroup.h"

#include <QRadioButton>

// A column count below 1 becomes 1, because LayoutItems divides by it.
TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(title, parent), FColumns(columns < 1 ? 1 : columns) {
  for (const QString& caption : items) {
    auto* button = new QRadioButton(caption, this);
    connect(button, &QRadioButton::clicked, this, &TRadioGroup::Click);
    FItems.push_back(button);
  }
  LayoutItems();
}

int TRadioGroup::ItemIndex() const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

// An index out of range, -1 included, leaves the checked item as it is.
void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < Count()) FItems[index]->setChecked(true);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  LayoutItems();
}

// Items fill the area under the caption column by column, rows of equal height.
void TRadioGroup::LayoutItems() {
  if (FItems.empty()) return;
  const int top = 15, left = 8, bottom = 4;
  // Rounded up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows, so item 3 starts column 1 at
  // row 0.
  const int rows = (Count() + FColumns - 1) / FColumns;
  const int colWidth = (width() - left) / FColumns;
  const int rowHeight = (height() - top - bottom) / rows;
  for (int i = 0; i < Count(); ++i) {
    const int col = i / rows, row = i % rows;
    FItems[i]->setGeometry(left + col * colWidth, top + row * rowHeight, colWidth, rowHeight);
  }
}
