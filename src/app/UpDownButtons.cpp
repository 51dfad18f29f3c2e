/*
 * Builds two stacked arrow buttons that change the number in an associated line edit. Both buttons
 * feed Step, which reads the edit's text, moves the number by one within Min..Max and then emits
 * Click. Neither the widget nor its buttons take focus, so typing stays in the edit.
 */
#include "app/UpDownButtons.h"

#include <algorithm>

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace skribo {

TUpDownButtons::TUpDownButtons(QWidget* parent, QLineEdit* associate, int min, int max)
    : QWidget(parent), Associate(associate), Min(min), Max(max) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Up = new QToolButton(this);
  Up->setObjectName(QStringLiteral("Up"));
  Up->setArrowType(Qt::UpArrow);
  Down = new QToolButton(this);
  Down->setObjectName(QStringLiteral("Down"));
  Down->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {Up, Down}) {
    // Auto-repeat turns a held button into a stream of clicks, each one a separate Step.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(16, 11);
    layout->addWidget(button);
  }
  connect(Up, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
  // The keyboard reaches the buttons through their edit.
  setFocusPolicy(Qt::NoFocus);
}

void TUpDownButtons::Step(int delta) {
  bool ok = false;
  int value = Associate->text().toInt(&ok);
  // Text that is not a number, including an empty edit, resets to Min instead of stepping.
  // Otherwise clamp holds the ends: with Max 10 and text "10", Up leaves 10.
  value = ok ? std::clamp(value + delta, Min, Max) : Min;
  const QString text = QString::number(value);
  // The edit is written only when the text differs, as it does not at a range end. Click still
  // follows every press.
  if (text != Associate->text()) Associate->setText(text);
  emit Click();
}

}  // namespace skribo
