#include "form2.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("编辑替换列表"));
  setFixedSize(428, 331);
}
