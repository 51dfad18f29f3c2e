// The log view's window onto a log's page: which blocks the document holds, the scroll bar that
// stands for the whole log, find over the whole text, and copying the whole log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include "view/LogSearch.h"
#include "view/PageStore.h"

class QScrollBar;
class QWebEnginePage;

namespace skribo {

class TLogWindow : public QObject {
  Q_OBJECT

 public:
  // found, the 1-based number of the match highlighted, the number of matches in the log
  using TFound = std::function<void(bool, int, int)>;

  TLogWindow(QWebEnginePage* page, QScrollBar* bar, QObject* parent);

  // Takes a new log and gives the document to load for it: the head, the first blocks (or the
  // last ones, atEnd) and the tail; the whole page when the log is small.
  QByteArray Start(std::shared_ptr<const TPageStore> store, bool atEnd);
  // No log any more: the view shows some other document.
  void Stop();
  bool Active() const { return Store != nullptr; }
  const std::shared_ptr<const TPageStore>& Log() const { return Store; }

  // The document of Start is loaded: its script is set up and the window follows the screen.
  void Loaded();
  // The first screen is drawn: the text for find is made from here on, a little at a time
  // whenever the window has nothing else to do.
  void Shown();
  // The screen moved or changed its size: the window grows or shrinks to follow.
  void Sync();
  void GoToTop();
  void GoToEnd();
  void Find(const QString& text, bool backward, bool matchCase, TFound done);
  void SelectAll();
  void Copy();
  // A click in the view ends a select all: the next copy takes what the mouse selects.
  void ForgetSelectAll() { AllSelected = false; }

 signals:
  // Blocks [first, last) of the log's page, as the document received them.
  void WindowHandedOver(qint64 first, qint64 last, const QByteArray& blocks);

 private:
  void Run(const QString& script, std::function<void(const QVariant&)> then = {});
  void OnState(const QVariantList& state);
  // Replaces the window with the blocks around line, then runs then in the script world.
  void ShowAround(size_t line, const QString& then);
  void GoToLine(size_t line, double fraction);
  void OnBarMoved(int value);
  void UpdateBar(size_t topLine, double fraction, size_t visible, bool fits);
  QString Hand(size_t first, size_t last);
  void Highlight(const TLogMatch& match, int number, int total, TFound done, bool placed);

  void MakeText();
  void AnswerMissed(TFound done);

  QWebEnginePage* Page;
  QScrollBar* Bar;
  QTimer TextTurns;
  bool TextFailed = false;
  // Finds asked for before the text was made wait for it, the window handling events meanwhile.
  struct TPendingFind {
    QString Text;
    bool Backward, MatchCase;
    TFound Done;
  };
  std::vector<TPendingFind> PendingFinds;
  std::shared_ptr<const TPageStore> Store;
  quint64 Serial = 0;  // tells the replies for this log from those of an earlier one
  bool Syncing = false, SyncAgain = false;
  bool Moving = false;
  std::optional<std::pair<size_t, double>> PendingMove;
  bool UpdatingBar = false;
  int Scale = 1;            // scroll bar steps per line
  size_t InitialFirst = 0;  // the first block of the document Start made
  size_t TopLine = 0, BottomLine = 0;
  bool AllSelected = false;
  // The current match and the search it came from.
  std::optional<TLogMatch> Match;
  std::string MatchNeedle;
  bool MatchCase = false;
  uint64_t MatchTotal = 0;
};

}  // namespace skribo
