/*
 * Paints a status bar either as one simple text or as a row of panels, the last stretching to the
 * right edge. PanelRect lays the panels out for painting, for eliding and for PlaceProgressBar.
 * ElideStatusText fits a text to its rectangle, shortening a quoted name in the middle first. Text
 * setters repaint only when their text is the one shown.
 */
#include "app/StatusBar.h"

#include <QPainter>
#include <QStyleOption>

namespace skribo {

namespace {
constexpr int PanelGap = 2;  // between two panels, as the classic status bar leaves it
constexpr int TextMargin = 4;
}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  SetPanelCount(2);
}

void TStatusBar::SetSimplePanel(bool simple) {
  if (Simple == simple) return;
  Simple = simple;
  update();
}

void TStatusBar::SetSimpleText(const QString& text) {
  Simple_Text = text;
  if (Simple) update();
}

void TStatusBar::SetPanelCount(int count) {
  Panels.resize(count);
  update();
}

void TStatusBar::SetPanelWidth(int index, int width) {
  // index must be below PanelCount; it is not checked here.
  Panels[index].Width = width;
  update();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  Panels[index].Text = text;
  if (!Simple) update();
}

QRect TStatusBar::PanelRect(int index) const {
  if (index < 0 || index >= PanelCount()) return {};
  // Widths 100 and 50 on a 400-pixel bar give panel 0 x 0 to 99 and panel 1, as the last, x 102 to
  // 399; rows run from 2 to height - 2.
  const int top = 2, bottom = height() - 1;
  int left = 0;
  for (int i = 0; i < index; ++i)
    left += Panels[i].Width + PanelGap;
  int right = index == PanelCount() - 1 ? width() : left + Panels[index].Width;
  // A last panel starting past the right edge gets zero width rather than a negative one.
  if (right < left) right = left;
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

namespace {

QRect SimpleTextRect(const QRect& bar) {
  return bar.adjusted(TextMargin, 1, -TextMargin, 0);
}

QRect PanelTextRect(const QRect& panel) {
  return panel.adjusted(TextMargin, 0, -TextMargin, 0);
}

}  // namespace

QString TStatusBar::ShownSimpleText() const {
  return ElideStatusText(Simple_Text, fontMetrics(), SimpleTextRect(rect()).width());
}

QString TStatusBar::ShownPanelText(int index) const {
  return ElideStatusText(Panels.at(index).Text, fontMetrics(),
                         PanelTextRect(PanelRect(index)).width());
}

QSize TStatusBar::sizeHint() const {
  return QSize(200, fontMetrics().height() + 8);
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, 0, width(), 0);
  painter.setPen(palette().color(QPalette::WindowText));
  const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
  if (Simple) {
    painter.drawText(SimpleTextRect(rect()), flags, ShownSimpleText());
    return;
  }
  for (int i = 0; i < PanelCount(); ++i) {
    const QRect r = PanelRect(i);
    if (i > 0) {
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawLine(r.left() - 1, r.top() + 1, r.left() - 1, r.bottom() - 1);
      painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.drawText(PanelTextRect(r), flags, ShownPanelText(i));
  }
}

QString ElideStatusText(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const qsizetype open = text.indexOf(u'"'), close = text.lastIndexOf(u'"');
  // At least one character must lie between the quotes; otherwise, or when nothing fits, the whole
  // text is elided at the right.
  if (open >= 0 && close > open + 1) {
    const QString before = text.left(open + 1), after = text.mid(close);
    const QString name = text.mid(open + 1, close - open - 1);
    // Widths do not quite add up across the joins (kerning); the room shrinks until it fits.
    for (int room = width - metrics.horizontalAdvance(before + after); room > 0;) {
      const QString elided = metrics.elidedText(name, Qt::ElideMiddle, room);
      if (elided.isEmpty()) break;  // not even room for the ellipsis
      const QString shortened = before + elided + after;
      const int over = metrics.horizontalAdvance(shortened) - width;
      if (over <= 0) return shortened;
      // over is positive here, so room shrinks by at least one pixel per round and the loop ends
      // by 0.
      room -= over;
    }
  }
  return metrics.elidedText(text, Qt::ElideRight, width);
}

void PlaceProgressBar(QWidget* bar, TStatusBar* statusBar, int panelIndex) {
  const QRect r = statusBar->PanelRect(panelIndex);
  if (bar->parentWidget() != statusBar) bar->setParent(statusBar);
  // QRect's right and bottom are inclusive, hence the + 1 in width and height.
  bar->setGeometry(r.left(), r.top(), r.right() + 1 - r.left(), r.bottom() + 1 - r.top());
}

}  // namespace skribo
