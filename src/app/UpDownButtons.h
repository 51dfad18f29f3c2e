// A pair of arrow buttons bound to an edit: each press steps the edit's number within a range,
// without wrapping around, and then reports a click.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace skribo {

class TUpDownButtons : public QWidget {
  Q_OBJECT

 public:
  TUpDownButtons(QWidget* parent, QLineEdit* associate, int min, int max);

 signals:
  void Click();

 private:
  void Step(int delta);

  QLineEdit* Associate;
  int Min, Max;
  QToolButton* Up;
  QToolButton* Down;
};

}  // namespace skribo
