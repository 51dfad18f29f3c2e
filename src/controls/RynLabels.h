// A label that looks and behaves like a hyperlink: its colour and style change under the pointer,
// and a click opens its address.
#pragma once

#include <functional>

#include <QColor>
#include <QLabel>

namespace skribo {

// The font styles a link label switches between.
enum TLinkFontStyle : unsigned {
  lfsBold = 1,
  lfsItalic = 2,
  lfsUnderline = 4,
  lfsStrikeOut = 8,
};

class TRynLinkLabel : public QLabel {
  Q_OBJECT

 public:
  // Opens an address; the label's two ways are OpenInNewBrowserWindow and OpenWithShell.
  using TOpener = std::function<void(const QString& url)>;

  explicit TRynLinkLabel(QWidget* parent = nullptr);

  QColor LinkColor() const { return FLinkColor; }
  void SetLinkColor(const QColor& value);
  QColor LinkHoverColor() const { return FLinkHoverColor; }
  void SetLinkHoverColor(const QColor& value);
  unsigned LinkStyle() const { return FLinkStyle; }
  void SetLinkStyle(unsigned value);
  unsigned LinkHoverStyle() const { return FLinkHoverStyle; }
  void SetLinkHoverStyle(unsigned value);
  QString LinkURL() const { return FLinkURL; }
  void SetLinkURL(const QString& value) { FLinkURL = value; }
  // true: a new window of the default browser; false: the desktop's handler of the address.
  bool LinkUseNewBrowserWindow() const { return FLinkUseNewBrowserWindow; }
  void SetLinkUseNewBrowserWindow(bool value) { FLinkUseNewBrowserWindow = value; }
  bool UseWindowsHandCursor() const { return FUseWindowsHandCursor; }
  void SetUseWindowsHandCursor(bool value);

  bool IsHovered() const { return FHovered; }

  // The two ways of opening, replaceable so that a test sees what would be opened.
  void SetOpeners(TOpener inNewBrowserWindow, TOpener withShell);

 signals:
  void Click();
  void MouseEnter();
  void MouseLeave();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowAs(const QColor& color, unsigned style);
  void Clicked();

  QColor FLinkColor{0x21, 0x5D, 0xC6};
  QColor FLinkHoverColor{0x42, 0x8E, 0xFF};
  unsigned FLinkStyle = 0;
  unsigned FLinkHoverStyle = lfsUnderline;
  QString FLinkURL;
  bool FLinkUseNewBrowserWindow = false;
  bool FUseWindowsHandCursor = true;
  bool FHovered = false;
  bool FPressed = false;
  TOpener FOpenInNewWindow;
  TOpener FOpenWithShell;
};

}  // namespace skribo
