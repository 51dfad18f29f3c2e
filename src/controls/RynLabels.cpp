/*
 * Implements a label that behaves like a hyperlink: it shows one colour and font style at rest and
 * another under the pointer, and it follows its URL on a left click or on Space or Enter.
 * FHovered, set by enterEvent and leaveEvent, decides which pair ShowAs applies, so each setter
 * repaints only when its own pair is the one showing. Clicked emits Click and then hands the URL
 * to one of two replaceable openers, by default the platform's OpenInNewBrowserWindow and
 * OpenWithShell.
 */
#include "controls/RynLabels.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ShellOpen.h"

namespace skribo {

TRynLinkLabel::TRynLinkLabel(QWidget* parent) : QLabel(parent) {
  FOpenInNewWindow = [](const QString& url) { OpenInNewBrowserWindow(url.toStdU16String()); };
  FOpenWithShell = [](const QString& url) { OpenWithShell(url.toStdU16String()); };
  SetUseWindowsHandCursor(true);
  // FHovered starts false, so the resting look applies from construction on.
  ShowAs(FLinkColor, FLinkStyle);
}

void TRynLinkLabel::SetOpeners(TOpener inNewBrowserWindow, TOpener withShell) {
  FOpenInNewWindow = std::move(inNewBrowserWindow);
  FOpenWithShell = std::move(withShell);
}

void TRynLinkLabel::ShowAs(const QColor& color, unsigned style) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
  QFont f = font();
  // style is a set of TLinkFontStyle bits, e.g. 5 = lfsBold | lfsUnderline gives bold and
  // underlined; each call sets all four flags, so a bit left out switches that flag off.
  f.setBold(style & lfsBold);
  f.setItalic(style & lfsItalic);
  f.setUnderline(style & lfsUnderline);
  f.setStrikeOut(style & lfsStrikeOut);
  setFont(f);
}

void TRynLinkLabel::SetLinkColor(const QColor& value) {
  FLinkColor = value;
  // While the pointer is over the label, the new resting colour is only stored; leaveEvent applies
  // it.
  if (!FHovered) ShowAs(FLinkColor, FLinkStyle);
}

void TRynLinkLabel::SetLinkHoverColor(const QColor& value) {
  FLinkHoverColor = value;
  if (FHovered) ShowAs(FLinkHoverColor, FLinkHoverStyle);
}

void TRynLinkLabel::SetLinkStyle(unsigned value) {
  FLinkStyle = value;
  if (!FHovered) ShowAs(FLinkColor, FLinkStyle);
}

void TRynLinkLabel::SetLinkHoverStyle(unsigned value) {
  FLinkHoverStyle = value;
  if (FHovered) ShowAs(FLinkHoverColor, FLinkHoverStyle);
}

void TRynLinkLabel::SetUseWindowsHandCursor(bool value) {
  FUseWindowsHandCursor = value;
  if (value)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void TRynLinkLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  FHovered = true;
  ShowAs(FLinkHoverColor, FLinkHoverStyle);
  emit MouseEnter();
}

void TRynLinkLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  FHovered = false;
  ShowAs(FLinkColor, FLinkStyle);
  emit MouseLeave();
}

void TRynLinkLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FPressed = true;
  QLabel::mousePressEvent(event);
}

void TRynLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A press that began elsewhere, another button, or a release dragged off the label is no click;
  // FPressed is cleared on every release.
  const bool click =
      FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  FPressed = false;
  QLabel::mouseReleaseEvent(event);
  // The URL opens only after QLabel has handled the release.
  if (click) Clicked();
}

// With the keyboard focus (Tab), Enter and Space follow the link as a click does.
void TRynLinkLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    Clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

void TRynLinkLabel::Clicked() {
  // Click is raised even when no URL is set.
  emit Click();
  if (FLinkURL.isEmpty()) return;
  if (FLinkUseNewBrowserWindow) {
    // An empty opener, as SetOpeners may pass, opens nothing.
    if (FOpenInNewWindow) FOpenInNewWindow(FLinkURL);
  } else if (FOpenWithShell) {
    FOpenWithShell(FLinkURL);
  }
}

}  // namespace skribo
