// Watches for modal windows in a Qt Test program. A test that expects one says so with a
// TModalAnswer that handles it; a modal window nobody expects, or one left open after its answer,
// fails the running test at once, naming the window and its texts, and is closed, so that a test
// never hangs on a box.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace skribo::test {

// "objectName "title": the texts of its labels and buttons" for a window.
inline QString DescribeWindow(QWidget* window) {
  QStringList texts;
  for (QLabel* label : window->findChildren<QLabel*>())
    if (!label->text().isEmpty() && label->isVisibleTo(window)) texts << label->text();
  QStringList buttons;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (!button->text().isEmpty() && button->isVisibleTo(window)) buttons << button->text();
  return window->objectName() + QStringLiteral(" \"") + window->windowTitle() +
         QStringLiteral("\": ") + texts.join(u'|') + QStringLiteral(" [") + buttons.join(u'|') +
         u']';
}

class TModalGuard : public QObject {
 public:
  // Returns true when it took the window.
  using THandler = std::function<bool(QWidget*)>;

  // The guard of this program, polling from the first call on.
  static TModalGuard& Instance() {
    static TModalGuard* guard = new TModalGuard(qApp);
    return *guard;
  }

  void Push(const THandler* handler) { Handlers.push_back(handler); }
  void Pop(const THandler* handler) { std::erase(Handlers, handler); }

 private:
  explicit TModalGuard(QObject* parent) : QObject(parent) {
    connect(&Timer, &QTimer::timeout, this, [this] { Poll(); });
    Timer.start(10);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A window that hides has taken its answer, even when it is shown again later.
    if (watched == Answered && event->type() == QEvent::Hide) Answered = nullptr;
    return QObject::eventFilter(watched, event);
  }

  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (modal == Answered) {
      Fail(QStringLiteral("A modal window stayed open after its answer: "), modal);
      return;
    }
    for (auto it = Handlers.rbegin(); it != Handlers.rend(); ++it) {
      if ((**it)(modal)) {
        if (modal->isVisible()) {
          Answered = modal;
          modal->installEventFilter(this);
        }
        return;
      }
    }
    Fail(QStringLiteral("A modal window that the test does not expect: "), modal);
  }

  void Fail(const QString& why, QWidget* modal) {
    const QByteArray message = (why + DescribeWindow(modal)).toUtf8();
    Answered = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
  }

  QTimer Timer;
  std::vector<const THandler*> Handlers;
  QPointer<QWidget> Answered;
};

// Expects modal windows while it lives: each one met is recorded in Seen and handed to the
// handler, or cancelled when there is none. The handler must close the window (a button, done(),
// close()); a window still open afterwards fails the test.
class TModalAnswerer {
 public:
  using TAction = std::function<void(QWidget*)>;

  explicit TModalAnswerer(TAction action = {}) : Action(std::move(action)) {
    Handler = [this](QWidget* modal) {
      Seen << DescribeWindow(modal);
      if (Action) {
        Action(modal);
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      return true;
    };
    TModalGuard::Instance().Push(&Handler);
  }
  ~TModalAnswerer() { TModalGuard::Instance().Pop(&Handler); }
  TModalAnswerer(const TModalAnswerer&) = delete;
  TModalAnswerer& operator=(const TModalAnswerer&) = delete;

  // DescribeWindow of every modal window met, in order.
  QStringList Seen;

 private:
  TAction Action;
  TModalGuard::THandler Handler;
};

}  // namespace skribo::test
