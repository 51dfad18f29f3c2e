#include "app/FormGeometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace skribo {

namespace {

// How much of a restored title bar must stay on a screen for the user to grab it.
constexpr int TitleBarGrip = 40;

// The decoration the window system draws around the client area; none before the window is
// shown, and none without a window manager.
QMargins FrameMargins(const QWidget* form) {
  const QRect frame = form->frameGeometry(), client = form->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

QSize ClientSizeFor(const QWidget* form, const QSize& frame, const QMargins& margins) {
  return QSize(frame.width() - margins.left() - margins.right(),
               frame.height() - margins.top() - margins.bottom())
      .expandedTo(form->minimumSize());
}

// The frame of a restored window is known only once the window manager has put it around the
// window. Until then the client area has the frame's size; this gives it the size that makes the
// frame as large as it was saved, once, when the window shows that normal size with its frame
// (at once, or for a window restored maximised, when it returns from maximised).
class TFrameSizeKeeper : public QObject {
 public:
  TFrameSizeKeeper(QWidget* form, QSize frame)
      : QObject(form), Form(form), Frame(frame), Asked(form->size()) {
    form->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == Form && (type == QEvent::Move || type == QEvent::Resize) &&
        Form->windowState() == Qt::WindowNoState && Form->size() == Asked) {
      const QMargins margins = FrameMargins(Form);
      if (!margins.isNull()) {
        Form->removeEventFilter(this);
        Form->resize(ClientSizeFor(Form, Frame, margins));
        deleteLater();
      }
    }
    return false;
  }

 private:
  QWidget* Form;
  QSize Frame;
  QSize Asked;
};

}  // namespace

bool TQtFormGeometry::IsMaximized() const {
  return Form->isMaximized();
}

TRect TQtFormGeometry::NormalRect() const {
  // The rectangle the window returns to from maximised, as the placement record holds it: the
  // frame's. A maximised window's normal frame is taken to have the decoration it has now.
  const bool normal = !(Form->isMaximized() || Form->isMinimized() || Form->isFullScreen());
  const QRect r =
      normal ? Form->frameGeometry() : Form->normalGeometry().marginsAdded(FrameMargins(Form));
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TQtFormGeometry::SetNormalRect(const TRect& rect) {
  std::vector<TRect> workAreas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    workAreas.push_back({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
  }
  const TRect frame = KeepTitleBarReachable(rect, workAreas, TitleBarGrip);
  const auto Extent = [](int from, int to) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, 0, QWIDGETSIZE_MAX));
  };
  const QSize frameSize(Extent(frame.Left, frame.Right), Extent(frame.Top, frame.Bottom));
  const QMargins margins = FrameMargins(Form);
  Form->resize(ClientSizeFor(Form, frameSize, margins));
  // move() places the frame, wherever the window manager puts the client area in it.
  Form->move(frame.Left, frame.Top);
  if (margins.isNull()) new TFrameSizeKeeper(Form, frameSize);
}

void TQtFormGeometry::SetMaximized(bool maximized) {
  Form->setWindowState(maximized ? (Form->windowState() | Qt::WindowMaximized)
                                 : (Form->windowState() & ~Qt::WindowMaximized));
}

TSize TQtFormGeometry::PrimaryScreenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return {screen->size().width(), screen->size().height()};
}

std::u16string TQtFormGeometry::ActiveControlName() const {
  const QWidget* focus = Form->focusWidget();
  return focus ? focus->objectName().toStdU16String() : std::u16string();
}

void TQtFormGeometry::SetActiveControl(const std::u16string& name) {
  if (name.empty()) return;
  if (auto* control = Form->findChild<QWidget*>(QString::fromStdU16String(name)))
    if (control->focusPolicy() != Qt::NoFocus && control->isEnabled()) control->setFocus();
}

}  // namespace skribo
