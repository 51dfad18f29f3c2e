// Helpers of the controls test: solid test pictures, synthetic mouse events, a paint counter
// and an answerer for the message dialogs.
#pragma once

#include <functional>

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "controls/MyDialogs.h"
#include "support/ModalGuard.h"

namespace skribo::test {

inline const QColor Grey(190, 190, 190);
inline const QColor Red(255, 0, 0);
inline const QColor Green(0, 255, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor Yellow(255, 255, 0);
inline const QColor Magenta(255, 0, 255);
inline const QColor Teal(0, 128, 128);

// Format_RGB32 has no alpha channel, so every pixel holds exactly the opaque colour given; width
// or height 0 gives an empty image.
inline QImage Solid(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Left half black, right half red.
inline QImage HalfBlack(int width, int height) {
  // Starts all red and blackens columns [0, width / 2); for an odd width such as 5, columns 0 and
  // 1 are black and columns 2 to 4 red, so red gets the extra column.
  QImage image = Solid(width, height, Red);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x)
      image.setPixelColor(x, y, Qt::black);
  return image;
}

// sendEvent delivers the event at once, without going through the window system; the global
// position is mapped from the widget so a handler that reads it sees the same point.
inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                      Qt::MouseButtons held, QPoint pos) {
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}
inline void Press(QWidget* w, Qt::MouseButton b, QPoint pos = {5, 5}) {
  // The held buttons include the pressed one, as for a real press.
  SendMouse(w, QEvent::MouseButtonPress, b, b, pos);
}
inline void Release(QWidget* w, Qt::MouseButton b, QPoint pos = {5, 5}) {
  // After a release nothing is held, which is right only while one button is down at a time.
  SendMouse(w, QEvent::MouseButtonRelease, b, Qt::NoButton, pos);
}
inline void DoubleClick(QWidget* w, QPoint pos = {5, 5}) {
  SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, pos);
}
inline void Move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
  // A move names no causing button; pass held to make it a drag.
  SendMouse(w, QEvent::MouseMove, Qt::NoButton, held, pos);
}
inline void Enter(QWidget* w) {
  const QPointF at(2, 2);
  // Local, window and global positions all come from the one point (2, 2) inside the widget, so
  // they agree.
  QEnterEvent event(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
  QCoreApplication::sendEvent(w, &event);
}
inline void Leave(QWidget* w) {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(w, &event);
}

class TPaintCounter : public QObject {
 public:
  // The counter has no parent and is not owned by the watched widget; the caller keeps it alive.
  explicit TPaintCounter(QWidget* watched) { watched->installEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Count;
    // Counting never swallows the event: the base filter lets it through, so the widget still
    // paints.
    return QObject::eventFilter(watched, event);
  }
};

// Runs Action on each message dialog that comes up; a dialog the action leaves open is cancelled
// so that no test hangs, and counts as a failure. Other modal windows fail the test (TModalGuard).
class TDialogAnswerer {
 public:
  explicit TDialogAnswerer(std::function<void(TMessageForm&)> action) : Action(std::move(action)) {
    // The handler captures this, so the object must not move; copying is deleted for that reason,
    // and Push and Pop get the same address.
    Handler = [this](QWidget* modal) {
      auto* dialog = qobject_cast<TMessageForm*>(modal);
      // Returning false leaves any other modal window to the guard, which fails the test.
      if (dialog == nullptr) return false;
      ++Seen;
      // The action may close and delete the dialog; the QPointer turns null then, so the check
      // below never touches a destroyed dialog.
      QPointer<TMessageForm> answered(dialog);
      Action(*dialog);
      if (answered && answered->isVisible()) {
        LeftOpen = true;
        answered->done(skribo::mrNone);
      }
      return true;
    };
    TModalGuard::Instance().Push(&Handler);
  }
  ~TDialogAnswerer() { TModalGuard::Instance().Pop(&Handler); }
  TDialogAnswerer(const TDialogAnswerer&) = delete;
  TDialogAnswerer& operator=(const TDialogAnswerer&) = delete;

  int Seen = 0;
  bool LeftOpen = false;

 private:
  std::function<void(TMessageForm&)> Action;
  TModalGuard::THandler Handler;
};

}  // namespace skribo::test
