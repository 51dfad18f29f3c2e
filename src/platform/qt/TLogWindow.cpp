#include "platform/qt/TLogWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScrollBar>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "platform/qt/LogMimeData.h"
#include "platform/qt/LogWindowScript.h"

namespace skribo {

namespace {

constexpr quint32 ViewWorld = QWebEngineScript::ApplicationWorld;
// Up to this many blocks the first document is the whole page; a bigger log starts with a
// window of FirstBlocks at its top or its end.
constexpr size_t WholeLogBlocks = 2000;
constexpr size_t FirstBlocks = 300;
// The window grows by ChunkBlocks while less than ReachScreens of it lies beyond the screen on
// a side, and past MostBlocks drops what lies more than KeepScreens off the screen.
constexpr size_t ChunkBlocks = 150;
constexpr double ReachScreens = 2;
constexpr int KeepScreens = 4;
constexpr size_t MostBlocks = 3000;
// A jump puts the window from this many blocks before the target to AfterBlocks after it.
constexpr size_t BeforeBlocks = 100;
constexpr size_t AfterBlocks = 250;
// Each turn of making the text for find takes this many blocks (a few milliseconds' work).
constexpr size_t TextBlocksPerTurn = 4096;
// Lines of the scroll bar are cut into at most this many steps.
constexpr int MostSteps = 64;

QString JsArguments(const QJsonArray& arguments) {
  return QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
}

}  // namespace

TLogWindow::TLogWindow(QWebEnginePage* page, QScrollBar* bar, QObject* parent)
    : QObject(parent), Page(page), Bar(bar) {
  connect(Bar, &QScrollBar::valueChanged, this, &TLogWindow::OnBarMoved);
  Bar->hide();
  TextTurns.setInterval(0);
  connect(&TextTurns, &QTimer::timeout, this, &TLogWindow::MakeText);
}

QByteArray TLogWindow::Start(std::shared_ptr<const TPageStore> store, bool atEnd) {
  Stop();
  Store = std::move(store);
  const size_t total = Store->BlockCount();
  Scale = static_cast<int>(std::clamp<size_t>(INT_MAX / (total + 1), 1, MostSteps));
  size_t first = 0, last = total;
  if (total > WholeLogBlocks) {
    first = atEnd ? total - FirstBlocks : 0;
    last = first + FirstBlocks;
  }
  TopLine = BottomLine = first;
  const std::string blocks = Store->BlockBytes(first, last);
  emit WindowHandedOver(qint64(first), qint64(last),
                        QByteArray(blocks.data(), qsizetype(blocks.size())));
  InitialFirst = first;
  return QByteArray::fromStdString(Store->Head() + blocks + Store->Tail());
}

void TLogWindow::Stop() {
  ++Serial;
  TextTurns.stop();
  TextFailed = false;
  // The log they were asked of is gone: they find nothing, as a find without a log does.
  for (TPendingFind& find : std::exchange(PendingFinds, {}))
    AnswerMissed(std::move(find.Done));
  Store.reset();
  Syncing = SyncAgain = Moving = false;
  PendingMove.reset();
  Match.reset();
  AllSelected = false;
  Bar->hide();
}

void TLogWindow::Run(const QString& script, std::function<void(const QVariant&)> then) {
  QPointer<TLogWindow> self(this);
  const quint64 serial = Serial;
  Page->runJavaScript(script, ViewWorld, [self, serial, then](const QVariant& result) {
    if (self && serial == self->Serial && then) then(result);
  });
}

void TLogWindow::Loaded() {
  if (!Active()) return;
  Run(LogWindowScript(qint64(InitialFirst), qint64(Store->BlockCount())));
  Sync();
}

void TLogWindow::Shown() {
  if (Active()) TextTurns.start();
}

void TLogWindow::MakeText() {
  try {
    if (Active() && !Store->ExtendText(TextBlocksPerTurn)) return;
  } catch (const std::exception&) {
    // A temporary file that cannot be written: a find makes the rest at once and reports it.
    TextFailed = true;
  }
  TextTurns.stop();
  for (TPendingFind& find : std::exchange(PendingFinds, {}))
    Find(find.Text, find.Backward, find.MatchCase, std::move(find.Done));
}

void TLogWindow::Sync() {
  if (!Active()) return;
  if (Syncing) {
    SyncAgain = true;
    return;
  }
  Syncing = true;
  Run(QStringLiteral("skriboLog.state(%1, %2)").arg(KeepScreens).arg(MostBlocks),
      [this](const QVariant& state) { OnState(state.toList()); });
}

void TLogWindow::OnState(const QVariantList& s) {
  const auto done = [this] {
    Syncing = false;
    if (std::exchange(SyncAgain, false)) Sync();
  };
  if (s.size() != 8) return done();
  const size_t first = s[0].toULongLong(), count = s[1].toULongLong();
  const double above = s[5].toDouble(), below = s[6].toDouble(), screen = s[7].toDouble();
  const size_t total = Store->BlockCount();
  TopLine = s[2].toULongLong();
  BottomLine = s[4].toULongLong();
  UpdateBar(TopLine, s[3].toDouble(), BottomLine - TopLine + 1,
            first == 0 && count == total && above <= 0 && below <= 0);
  const auto again = [this](const QVariant&) {
    Syncing = false;
    Sync();
  };
  if (count > 0 && first > 0 && above < ReachScreens * screen) {
    const size_t from = first > ChunkBlocks ? first - ChunkBlocks : 0;
    Run(QStringLiteral("skriboLog.prepend(%1, %2, %3)")
            .arg(Hand(from, first))
            .arg(first - from)
            .arg(first),
        again);
    return;
  }
  if (count > 0 && first + count < total && below < ReachScreens * screen) {
    const size_t to = std::min(total, first + count + ChunkBlocks);
    Run(QStringLiteral("skriboLog.append(%1, %2)").arg(Hand(first + count, to)).arg(first + count),
        again);
    return;
  }
  done();
}

QString TLogWindow::Hand(size_t first, size_t last) {
  const std::string blocks = Store->BlockBytes(first, last);
  const QByteArray bytes(blocks.data(), qsizetype(blocks.size()));
  emit WindowHandedOver(qint64(first), qint64(last), bytes);
  const QString arguments = JsArguments(QJsonArray{QString::fromUtf8(bytes)});
  return arguments.mid(1, arguments.size() - 2);  // the string alone, without the brackets
}

void TLogWindow::UpdateBar(size_t topLine, double fraction, size_t visible, bool fits) {
  const size_t total = Store->BlockCount();
  UpdatingBar = true;
  const size_t steps = total > visible ? total - visible : 0;
  Bar->setRange(0, int(steps) * Scale);
  Bar->setPageStep(std::max<int>(1, int(visible) * Scale));
  Bar->setSingleStep(Scale);
  Bar->setValue(int(topLine) * Scale + int(std::lround(fraction * Scale)));
  Bar->setVisible(!fits);
  UpdatingBar = false;
}

void TLogWindow::OnBarMoved(int value) {
  if (UpdatingBar || !Active()) return;
  GoToLine(size_t(value / Scale), double(value % Scale) / Scale);
}

void TLogWindow::ShowAround(size_t line, const QString& then) {
  const size_t total = Store->BlockCount();
  const size_t first = line > BeforeBlocks ? line - BeforeBlocks : 0;
  const size_t last = std::min(total, line + AfterBlocks);
  Run(QStringLiteral("skriboLog.replace(%1, %2); %3").arg(first).arg(Hand(first, last), then),
      [this](const QVariant&) { Sync(); });
}

// Moves are taken one at a time; while one is under way only the latest of those asked for
// waits, so dragging the scroll bar never queues up.
void TLogWindow::GoToLine(size_t line, double fraction) {
  if (Moving) {
    PendingMove = {line, fraction};
    return;
  }
  Moving = true;
  const QString go = QStringLiteral("skriboLog.go(%1, %2)").arg(line).arg(fraction);
  Run(go, [this, line, go](const QVariant& present) {
    if (!present.toBool()) ShowAround(line, go);
    Moving = false;
    if (PendingMove) {
      const auto [next, part] = *std::exchange(PendingMove, std::nullopt);
      GoToLine(next, part);
    } else {
      Sync();
    }
  });
}

void TLogWindow::GoToTop() {
  if (!Active()) return;
  Run(QStringLiteral("skriboLog.first === 0 ? (scrollTo(0, 0), true) : false"),
      [this](const QVariant& done) {
        if (!done.toBool()) return ShowAround(0, QStringLiteral("scrollTo(0, 0)"));
        Sync();
      });
}

void TLogWindow::GoToEnd() {
  if (!Active()) return;
  Run(QStringLiteral("skriboLog.end()"), [this](const QVariant& done) {
    if (done.toBool()) return Sync();
    const size_t total = Store->BlockCount();
    const size_t first = total > FirstBlocks ? total - FirstBlocks : 0;
    Run(QStringLiteral("skriboLog.replace(%1, %2); skriboLog.end()")
            .arg(first)
            .arg(Hand(first, total)),
        [this](const QVariant&) { Sync(); });
  });
}

// The answer always comes after Find has returned, as a find in the page itself answers.
void TLogWindow::Find(const QString& text, bool backward, bool matchCase, TFound done) {
  AllSelected = false;
  if (!Active() || text.isEmpty()) {
    Match.reset();
    Run(QStringLiteral("getSelection().removeAllRanges()"));
    return AnswerMissed(std::move(done));
  }
  if (!Store->HasText() && !TextFailed) {
    PendingFinds.push_back({text, backward, matchCase, std::move(done)});
    TextTurns.start();
    return;
  }
  const std::string needle = text.toStdString();
  const TLogSearch search(*Store, needle, matchCase);
  const bool sameSearch = Match && needle == MatchNeedle && matchCase == MatchCase;
  // From the match shown, when it is still on screen; else from the top of the screen.
  uint64_t from = Store->TextStart(TopLine);
  if (Match && Match->Block >= TopLine && Match->Block <= BottomLine)
    from = Match->Position + (sameSearch && !backward ? 1 : 0);
  const std::optional<TLogMatch> match = search.Find(from, backward);
  if (!sameSearch) MatchTotal = match ? search.CountAll() : 0;
  Match = match;
  MatchNeedle = needle;
  MatchCase = matchCase;
  if (!match) return AnswerMissed(std::move(done));
  const int number = int(std::min<uint64_t>(search.CountBefore(match->Position) + 1, INT_MAX));
  Highlight(*match, number, int(std::min<uint64_t>(MatchTotal, INT_MAX)), std::move(done), false);
}

void TLogWindow::AnswerMissed(TFound done) {
  QMetaObject::invokeMethod(
      this,
      [done = std::move(done)] {
        if (done) done(false, 0, 0);
      },
      Qt::QueuedConnection);
}

void TLogWindow::Highlight(const TLogMatch& match, int number, int total, TFound done,
                           bool placed) {
  const QString highlight = QStringLiteral("skriboLog.highlight(%1, %2, %3, %4)")
                                .arg(match.Block)
                                .arg(match.Offset16)
                                .arg(match.Length16)
                                .arg(total);
  const auto answered = [this, match, number, total, done, placed](const QVariant& answer) {
    const QVariantList r = answer.toList();
    if (r.size() != 7 && !placed) {
      const size_t line = match.Block;
      const size_t first = line > BeforeBlocks ? line - BeforeBlocks : 0;
      const size_t last = std::min(Store->BlockCount(), line + AfterBlocks);
      Run(QStringLiteral("skriboLog.replace(%1, %2); 0").arg(first).arg(Hand(first, last)),
          [this, match, number, total, done](const QVariant&) {
            Highlight(match, number, total, done, true);
          });
      return;
    }
    if (r.size() == 7) {
      TopLine = r[5].toULongLong();
      BottomLine = r[6].toULongLong();
    }
    if (done) done(true, number, total);
    Sync();
  };
  Run(highlight, answered);
}

void TLogWindow::SelectAll() {
  AllSelected = Active();
  Page->triggerAction(QWebEnginePage::SelectAll);
}

void TLogWindow::Copy() {
  if (AllSelected && Active()) {
    QGuiApplication::clipboard()->setMimeData(new TLogMimeData(Store));
    return;
  }
  Page->triggerAction(QWebEnginePage::Copy);
}

}  // namespace skribo
