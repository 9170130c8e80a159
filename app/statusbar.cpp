#include "statusbar.h"

#include <QLabel>
#include <QMouseEvent>

TStatusBar::TStatusBar(const std::vector<int>& panelWidths, QWidget* parent) : QWidget(parent) {
  int x = 0;
  for (int w : panelWidths) {
    auto* panel = new QLabel(this);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(x, 0, w, 19);
    // Clicks go to the bar itself.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPanels.push_back(panel);
    x += w;
  }
}

QString TStatusBar::PanelText(int panel) const { return FPanels.at(panel)->text(); }

void TStatusBar::SetPanelText(int panel, const QString& text) { FPanels.at(panel)->setText(text); }

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}
