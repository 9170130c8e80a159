/*
 * Sets labels side by side and keeps each full text in FTexts, at the same index as its label in
 * FPanels, since the label may hold only a shortened form.
 */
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
    FTexts.emplace_back();
    x += w;
  }
}

QString TStatusBar::PanelText(int panel) const { return FTexts.at(panel); }

void TStatusBar::SetPanelText(int panel, const QString& text) {
  QLabel* label = FPanels.at(panel);
  FTexts.at(panel) = text;
  const int room = label->contentsRect().width() - 2 * label->margin() - 4;
  const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
  label->setText(shown);
  // The tip is emptied when the text fits, or the tip of an earlier, longer text would stay.
  label->setToolTip(shown == text ? QString() : text);
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A press that is dragged off the bar before the release does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}
