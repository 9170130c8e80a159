#pragma once
// A status bar of fixed-width panels with centred texts; a click anywhere emits Click.
// A text wider than its panel is shown shortened in the middle ("…"), whole as the
// panel's tip.
#include <QWidget>
#include <vector>

class QLabel;

class TStatusBar : public QWidget {
  Q_OBJECT
 public:
  TStatusBar(const std::vector<int>& panelWidths, QWidget* parent);

  // The text as set, also where the panel shows it shortened.
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);
  QLabel* Panel(int panel) const { return FPanels.at(panel); }

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<QLabel*> FPanels;  // owned by this widget
  std::vector<QString> FTexts;
};
