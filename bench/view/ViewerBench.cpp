// skribo_viewer_bench viewer LOG [--find-near-end | --steps] [--timeout SECONDS]: opens the log
// LOG in the viewer's main window the way the open command does and prints, as one line of
// name=value pairs like skribo_view_bench, the time from OpenLogFile until the page is shown
// (converting the log included), the processor time and memory of the program's processes (the
// viewer's own and its WebEngine helpers'), and optionally the time of a search through the find
// dialog for a text near the end of the log. --steps goes on with a search for a text near the
// start, End from the top until the last line is drawn, and Ctrl+A Ctrl+C with both formats
// taken from the clipboard (time and bytes); the peaks are taken after these. Message boxes are
// answered at once and their texts reported; a load that ends without its page is reported as
// failed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "ProcessTree.h"
#include "app/fMain.h"
#include "app/fSearch.h"
#include "platform/qt/THtmlView.h"
#include "platform/qt/WebEngineSetup.h"

namespace {

using skribo::MeasureProcessTree;
using skribo::TProcessFigures;

// The log's text, decoded the way its byte order mark (or the zero bytes of UTF-16 without one)
// says; the search only needs its words.
QString DecodeLog(const QByteArray& bytes) {
  auto encoding = QStringConverter::encodingForData(bytes);
  if (!encoding) {
    const bool utf16le = bytes.size() > 1 && bytes[0] != 0 && bytes[1] == 0;
    encoding = utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf8;
  }
  QStringDecoder decoder(*encoding);
  return decoder(bytes);
}

// Letters and single spaces only: such a run is shown as the very same text, whereas marks,
// addresses and smileys may be turned into links or images.
bool IsPlainWords(QStringView run) {
  for (qsizetype i = 0; i < run.size(); ++i) {
    const QChar c = run[i];
    if (c == u' ' ? i > 0 && run[i - 1] == u' ' : !c.isLetter()) return false;
  }
  return true;
}

// A text that occurs once in the log, on one of its last lines (or, fromStart, its first ones),
// so that a search from the other end has to go through nearly the whole page.
QString UniqueTextNear(const QString& log, bool fromStart) {
  qsizetype at = fromStart ? 0 : log.size();
  for (int line = 0; line < 2000 && (fromStart ? at < log.size() : at > 0); ++line) {
    qsizetype start = 0, end = 0;
    if (fromStart) {
      start = at;
      end = log.indexOf(u'\n', start);
      if (end < 0) end = log.size();
      at = end + 1;
    } else {
      end = at;
      start = log.lastIndexOf(u'\n', end - 1) + 1;
      at = start - 1;
    }
    const QStringView text = QStringView(log).mid(start, end - start);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
      if (i < text.size() && (text[i].isLetter() || text[i] == u' ')) continue;
      const QString candidate = text.mid(runStart, i - runStart).trimmed().toString();
      runStart = i + 1;
      if (candidate.size() < 12 || !IsPlainWords(candidate)) continue;
      if (log.indexOf(candidate) == log.lastIndexOf(candidate)) return candidate;
    }
  }
  return {};
}

// The text of a box: the message of the program's own message dialogs, else the dialog's title.
QString BoxText(QWidget* box) {
  if (auto* message = box->findChild<QLabel*>(QStringLiteral("Message")))
    return message->text().simplified();
  return box->windowTitle();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "viewer") {
    std::fprintf(stderr,
                 "usage: skribo_viewer_bench viewer LOG [--find-near-end | --steps] "
                 "[--timeout SECONDS]\n");
    return 1;
  }
  const QString logPath = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  bool find = false, steps = false;
  int timeoutSeconds = 1800;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--find-near-end") find = true;
    if (arg == "--steps") find = steps = true;
    if (arg == "--timeout" && i + 1 < argc) timeoutSeconds = std::atoi(argv[++i]);
  }
  skribo::PrepareWebEngine();
  QApplication app(argc, argv);

  qint64 logBytes = 0;
  QString findText, startText;
  {
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    logBytes = file.size();
    if (find) {
      const QString log = DecodeLog(file.readAll());
      findText = UniqueTextNear(log, false);
      if (steps) startText = UniqueTextNear(log, true);
    }
  }
  // The log's text read above is gone again; the figures below are the viewer's own.
  skribo::ResetOwnPeak();

  // The options file and the temporary log copies live beside the executable.
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "cannot make a scratch folder\n");
    return 1;
  }
  const skribo::TProgramPaths paths = skribo::TProgramPaths::ForExecutable(
      home.filePath(QStringLiteral("skribo")).toStdU16String());

  QElapsedTimer clock;
  double cpuBefore = 0, handOverMs = -1, shownMs = 0, cpuShown = 0, findMs = -1;
  double findStartMs = -1, endKeyMs = -1, copyMs = -1;
  qint64 pageBytes = 0, copyTextBytes = -1, copyHtmlBytes = -1;
  TProcessFigures atHandOver, atShown, beforeCopy, atEnd;
  bool wasShown = false, opening = false;
  QString findOutcome = QStringLiteral("-"), findStartOutcome = QStringLiteral("-");
  QString renderer = QStringLiteral("-");
  QStringList boxes;
  // The longest time the window handled no events during the load: a timer that should fire
  // every 10 ms notes the widest gap between its ticks.
  QTimer stallProbe;
  QElapsedTimer sinceTick;
  double longestStallMs = 0, longestStallEndMs = 0;
  QObject::connect(&stallProbe, &QTimer::timeout, [&] {
    const double gap = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
    if (opening && gap > longestStallMs) {
      longestStallMs = gap;
      longestStallEndMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    sinceTick.restart();
  });

  auto report = [&](const char* status) {
    QString boxText = boxes.join(QStringLiteral(" | "));
    boxText.replace(u'"', u'\'');
    if (atEnd.Processes == 0) atEnd = MeasureProcessTree();
    if (beforeCopy.Processes == 0) beforeCopy = atEnd;
    std::printf(
        "method=viewer bytes=%lld status=%s shown_ms=%.0f cpu_s=%.1f rss_mib=%.0f "
        "peak_sum_mib=%.0f processes=%d viewer_rss_mib=%.0f view_rss_mib=%.0f "
        "viewer_peak_mib=%.0f view_peak_sum_mib=%.0f viewer_copy_peak_mib=%.0f "
        "viewer_handover_peak_mib=%.0f find_ms=%.0f "
        "find=%s "
        "find_start_ms=%.0f find_start=%s end_key_ms=%.0f copy_ms=%.0f copy_text_bytes=%lld "
        "copy_html_bytes=%lld handover_ms=%.0f page_bytes=%lld renderer=%s "
        "longest_stall_ms=%.0f stall_end_ms=%.0f find_text=\"%s\" box=\"%s\"\n",
        static_cast<long long>(logBytes), status, shownMs, cpuShown - cpuBefore, atShown.RssMiB,
        atShown.PeakMiB, atShown.Processes, atShown.OwnRssMiB, atShown.RssMiB - atShown.OwnRssMiB,
        beforeCopy.OwnPeakMiB, atEnd.PeakMiB - atEnd.OwnPeakMiB, atEnd.OwnPeakMiB,
        atHandOver.OwnPeakMiB, findMs, qPrintable(findOutcome), findStartMs,
        qPrintable(findStartOutcome), endKeyMs, copyMs, static_cast<long long>(copyTextBytes),
        static_cast<long long>(copyHtmlBytes), handOverMs, static_cast<long long>(pageBytes),
        qPrintable(renderer), longestStallMs, longestStallEndMs, qPrintable(findText),
        qPrintable(boxText));
    std::fflush(stdout);
  };

  // Every box the load or the search puts up is noted and answered, so that nothing waits for a
  // person; a box counts against the run.
  QTimer boxCloser;
  QObject::connect(&boxCloser, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    boxes << BoxText(box);
    if (auto* dialog = qobject_cast<QDialog*>(box))
      dialog->reject();
    else
      box->close();
  });
  boxCloser.start(50);

  auto frmMain = std::make_unique<skribo::TfrmMain>(paths, QStringList());
  // The same view size as skribo_view_bench: 1000 x 700 below the header and above the status bar.
  auto* wbLog = frmMain->findChild<skribo::THtmlView*>(QStringLiteral("wbLog"));
  if (!wbLog) {
    std::fprintf(stderr, "the main window has no log view\n");
    return 1;
  }
  frmMain->resize(1000, 700 + frmMain->height() - wbLog->height());

  QObject::connect(wbLog, &skribo::THtmlView::PageHandedOver, [&](const QByteArray& utf8) {
    if (!opening) return;
    handOverMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    pageBytes = utf8.size();
    atHandOver = MeasureProcessTree();
  });
  QObject::connect(frmMain.get(), &skribo::TfrmMain::PageShown, [&] {
    if (!opening) return;
    wasShown = true;
    shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    atShown = MeasureProcessTree();
    cpuShown = atShown.CpuSeconds;
  });
  // A renderer that dies while the page loads makes the load fail with its box; one that dies
  // later may never answer a step, so the figures are reported right away.
  QObject::connect(wbLog->Page(), &QWebEnginePage::renderProcessTerminated,
                   [&](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     renderer =
                         QStringLiteral("ended-%1-%2").arg(static_cast<int>(status)).arg(exitCode);
                     if (!wasShown) return;
                     report("shown-then-renderer-ended");
                     std::_Exit(4);
                   });

  // The end of the run: a short delay lets a renderer that died be seen before the figures are
  // taken as good.
  auto finish = [&](bool good) {
    QTimer::singleShot(200, &app, [&, good] {
      report(good && renderer == u'-' ? "ok" : "failed");
      QApplication::exit(good ? 0 : 2);
    });
  };
  auto fail = [&](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    report("failed");
    QApplication::exit(2);
  };

  // One step of the find dialog for text: the time until it answers, and what it said.
  skribo::TfrmSearch* frmSearch = nullptr;
  auto searchStep = [&](const QString& text, double& ms, QString& outcome,
                        std::function<void()> then) {
    if (!frmSearch) {
      frmMain->btnSearchClick();
      frmSearch = frmMain->findChild<skribo::TfrmSearch*>(QStringLiteral("frmSearch"));
    }
    auto* edFind = frmSearch ? frmSearch->findChild<QLineEdit*>(QStringLiteral("edFind")) : nullptr;
    if (!edFind) {
      outcome = QStringLiteral("no-dialog");
      return fail("the find dialog is missing");
    }
    if (text.isEmpty()) {
      outcome = QStringLiteral("no-text");
      return fail("no text to search for");
    }
    edFind->setText(text);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        frmSearch, &skribo::TfrmSearch::SearchDone, [&, connection, then](bool found) {
          QObject::disconnect(*connection);
          ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
          const auto* label = frmSearch->findChild<QLabel*>(QStringLiteral("lblMatches"));
          outcome = !found ? QStringLiteral("not-found")
                           : QStringLiteral("found(%1)")
                                 .arg(label ? label->text().simplified() : QString())
                                 .replace(u' ', u'_');
          if (!found) return finish(false);
          QTimer::singleShot(0, &app, then);
        });
    clock.restart();
    frmSearch->btnFindNextClick();
  };

  // Keys go to the view's own widget, through the main window's key hook as typed keys do.
  auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target =
        wbLog->WebView()->focusProxy() ? wbLog->WebView()->focusProxy() : wbLog->WebView();
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &up);
  };
  // Runs condition in the view's script world until it is true, then then.
  std::function<void(QString, std::function<void()>)> waitFor;
  waitFor = [&](QString condition, std::function<void()> then) {
    wbLog->Page()->runJavaScript(condition, QWebEngineScript::ApplicationWorld,
                                 [&, condition, then](const QVariant& result) {
                                   if (result.toBool()) return then();
                                   QTimer::singleShot(
                                       5, &app, [&, condition, then] { waitFor(condition, then); });
                                 });
  };
  // From the top of the log, End until its last line is on screen and a frame has been drawn.
  auto endKeyStep = [&](std::function<void()> then) {
    press(Qt::Key_Home, Qt::NoModifier);
    waitFor(
        QStringLiteral("!!window.skriboLog && skriboLog.first === 0 && scrollY === 0"), [&, then] {
          clock.restart();
          press(Qt::Key_End, Qt::NoModifier);
          waitFor(QStringLiteral(
                      "(() => { const L = window.skriboLog, b = document.body.children;"
                      " if (!L || !b.length || L.first + b.length !== L.total) return false;"
                      " const r = b[b.length - 1].getBoundingClientRect();"
                      " if (r.bottom > innerHeight + 1 || r.bottom <= 0) return false;"
                      " if (window.skriboEndDrawn === undefined) { window.skriboEndDrawn = false;"
                      " requestAnimationFrame(() => requestAnimationFrame(() =>"
                      " { window.skriboEndDrawn = true; })); }"
                      " return window.skriboEndDrawn; })()"),
                  [&, then] {
                    endKeyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    then();
                  });
        });
  };
  // Ctrl+A Ctrl+C, then both formats taken from the clipboard as a paste would take them.
  auto copyStep = [&](std::function<void()> then) {
    beforeCopy = MeasureProcessTree();
    clock.restart();
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return fail("nothing on the clipboard");
    copyTextBytes = data->data(QStringLiteral("text/plain")).size();
    copyHtmlBytes = data->data(QStringLiteral("text/html")).size();
    copyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    atEnd = MeasureProcessTree();
    then();
  };

  auto start = [&] {
    cpuBefore = MeasureProcessTree().CpuSeconds;
    opening = true;
    sinceTick.start();
    stallProbe.start(10);
    clock.start();
    // The whole load runs inside this call; PageShown comes before it returns.
    frmMain->OpenLogFile(logPath);
    opening = false;
    stallProbe.stop();
    if (!wasShown) {
      shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      atShown = MeasureProcessTree();
      cpuShown = atShown.CpuSeconds;
      report("failed");
      return QApplication::exit(2);
    }
    if (!boxes.isEmpty() || renderer != u'-') {
      report("failed");
      return QApplication::exit(2);
    }
    if (!find) return finish(true);
    searchStep(findText, findMs, findOutcome, [&] {
      if (!steps) return finish(true);
      searchStep(startText, findStartMs, findStartOutcome,
                 [&] { endKeyStep([&] { copyStep([&] { finish(boxes.isEmpty()); }); }); });
    });
  };

  // Start once the empty view stands, so that start-up of WebEngine is not counted.
  QTimer wait;
  QObject::connect(&wait, &QTimer::timeout, [&] {
    if (!wbLog->IsComplete()) return;
    wait.stop();
    QTimer::singleShot(500, &app, start);
  });
  wait.start(20);

  QTimer::singleShot(timeoutSeconds * 1000, &app, [&] {
    if (shownMs == 0) shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    report("timeout");
    std::_Exit(3);
  });
  const int result = app.exec();
  boxCloser.stop();
  frmMain.reset();
  return result;
}
