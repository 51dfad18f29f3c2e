// The log view against the real Qt WebEngine under a virtual display.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/qt/LogMimeData.h"
#include "platform/qt/ResourceSchemeHandler.h"
#include "platform/qt/THtmlView.h"
#include "platform/qt/WebEngineSetup.h"
#include "resources/EmbeddedResources.h"
#include "support/ModalGuard.h"
#include "view/PageStore.h"
#include "view/ShownText.h"

using skribo::THtmlView;

namespace {

// Bounds each page load and each script evaluation in Eval.
constexpr int LoadTimeoutMs = 60000;
// Waits for the window system or the log view; long enough for a machine busy with other work.
constexpr int WaitMs = 20000;

std::u16string MakePage(std::u16string_view body) {
  // Lines are CRLF-separated; the meta element declares UTF-8, which pageArrivesWhole checks
  // through document.characterSet.
  return u"<html>\r\n<head>\r\n<meta http-equiv=\"content-type\" content=\"text/html; "
         u"charset=UTF-8\">\r\n</head>\r\n<body>\r\n" +
         std::u16string(body) + u"</body>\r\n</html>";
}

std::u16string Line(std::u16string_view text) {
  return u"<div class=\"Style4\"> " + std::u16string(text) + u" </div>\r\n";
}

std::u16string NumberedLines(int count) {
  std::u16string body;
  for (int i = 1; i <= count; ++i)
    body += Line(u"line " + QString::number(i).toStdU16String() + u" Zoë &amp; 😀");
  return body;
}

QVariant Eval(THtmlView& view, const QString& script) {
  QVariant result;
  bool done = false;
  // Runs in the application world, apart from the page's own scripts, so it works even though page
  // JavaScript is switched off.
  view.Page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  // qWaitFor keeps the event loop running until the callback arrives; on timeout the invalid
  // QVariant makes the caller's comparison fail.
  if (!QTest::qWaitFor([&] { return done; }, LoadTimeoutMs)) return QVariant();
  return result;
}

std::shared_ptr<skribo::TPageStore> StoreOf(const std::u16string& page) {
  auto store = std::make_shared<skribo::TPageStore>();
  // The whole page goes in as one UTF-8 chunk, and Finish marks the store complete before it is
  // shown.
  store->Append(QStringView(page).toUtf8().toStdString());
  store->Finish();
  return store;
}

QPoint CentreOf(THtmlView& view, const QString& id) {
  const QVariantList r =
      Eval(view, QStringLiteral("(() => { const r = document.getElementById('%1')"
                                ".getBoundingClientRect(); return [r.x + r.width / 2, "
                                "r.y + r.height / 2]; })()")
                     .arg(id))
          .toList();
  // Coordinates are in the view's viewport; (-1, -1) comes back whenever the script does not give
  // a two-element list, e.g. for an unknown id.
  return r.size() == 2 ? QPoint(r[0].toInt(), r[1].toInt()) : QPoint(-1, -1);
}

}  // namespace

class THtmlViewTest : public QObject {
  Q_OBJECT

 private:
  // init creates a fresh view before every test slot, and cleanup destroys it.
  std::unique_ptr<THtmlView> View;

  bool Load(const std::u16string& page) {
    // The spy is made before SetPage so a Completed sent during the call is still caught.
    QSignalSpy completed(View.get(), &THtmlView::Completed);
    View->SetPage(page);
    // If the view already reports complete right after SetPage, the completion could belong to the
    // previous document, so the load counts as failed.
    if (View->IsComplete()) return false;  // the ready state must cover the load
    return completed.wait(LoadTimeoutMs) && View->IsComplete() && View->LastLoadSucceeded();
  }
  // Input sent to the focus proxy reaches the page the way real key and mouse events do.
  QWidget* KeyWidget() const { return View->WebView()->focusProxy(); }

  bool LoadLog(const std::shared_ptr<skribo::TPageStore>& store, bool atEnd = false) {
    QSignalSpy completed(View.get(), &THtmlView::Completed);
    View->SetLog(store, atEnd);
    return completed.wait(LoadTimeoutMs) && View->LastLoadSucceeded();
  }
  // What the document holds is blocks [first, first + n) of the log, each with its own text, in
  // order: nothing lost, doubled or out of place by the swapping. Gives first, or -1.
  int CheckedWindow(const skribo::TPageStore& store) {
    const QVariantList window =
        Eval(*View, QStringLiteral("[skriboLog.first, Array.from(document.body.children, "
                                   "d => d.textContent.replaceAll('\\u00a0', ' '))]"))
            .toList();
    if (window.size() != 2) return -1;
    const int first = window[0].toInt();
    const QVariantList texts = window[1].toList();
    // Rejects an empty window or one that runs past the log: with 20,000 blocks, first 19,500 and
    // 600 children give 20,100 > 20,000, so -1.
    if (texts.isEmpty() || first + texts.size() > int(store.BlockCount())) return -1;
    for (int i = 0; i < texts.size(); ++i) {
      std::string shown;
      // Child i is checked against block first + i alone, so a lost, doubled or swapped block
      // fails here.
      skribo::AppendShownText(store.BlockBytes(size_t(first + i), size_t(first + i + 1)), shown);
      if (texts[i].toString() != QString::fromStdString(shown)) return -1;
    }
    return first;
  }
  bool LastLineOnScreen() {
    // True only when the window reaches the log's last block and that block's bottom is inside the
    // viewport, with 1 px allowed for fractional layout.
    return Eval(*View, QStringLiteral("(() => { const b = document.body.lastElementChild;"
                                      " return skriboLog.first + document.body.children.length"
                                      " == skriboLog.total && b.getBoundingClientRect().bottom"
                                      " <= innerHeight + 1; })()"))
        .toBool();
  }

 private slots:
  void init() {
    View = std::make_unique<THtmlView>();
    View->resize(500, 400);
    View->show();
    QVERIFY(QTest::qWaitForWindowExposed(View.get()));
    // Keyboard tests need the window active, not only exposed.
    View->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(View.get()));
    // The view's first, empty document must finish before a test loads, or Load would refuse the
    // load because the view is already complete.
    QTRY_VERIFY_WITH_TIMEOUT(View->IsComplete(), LoadTimeoutMs);
  }
  void cleanup() { View.reset(); }

  void pageArrivesWhole_data() {
    QTest::addColumn<int>("lines");
    // 40,000 lines make a page of about 3 MB, past the 2 MB that setHtml would take.
    for (int lines : {3, 40000})
      QTest::addRow("%d lines", lines) << lines;
  }
  void pageArrivesWhole() {
    QFETCH(int, lines);
    QVERIFY(Load(MakePage(NumberedLines(lines))));
    const QVariantList texts =
        Eval(*View, QStringLiteral("Array.from(document.querySelectorAll('div'), "
                                   "d => d.textContent)"))
            .toList();
    QCOMPARE(texts.size(), lines);
    // Checks the first, middle and last lines; for 40,000 lines that is indices 0, 20000 and
    // 39999, with &amp; read back as &.
    for (int i : {0, lines / 2, lines - 1})
      QCOMPARE(texts[i].toString(), QStringLiteral(" line %1 Zoë & 😀 ").arg(i + 1));
    QCOMPARE(Eval(*View, QStringLiteral("document.characterSet")).toString(),
             QStringLiteral("UTF-8"));
    // Scripts of the page itself stay off.
    QCOMPARE(View->Page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled), false);
  }

  void pageScriptsDoNotRun() {
    QVERIFY(
        Load(MakePage(u"<div id=\"d\">before</div><script>document.getElementById('d')"
                      u".textContent = 'after';</script>\r\n")));
    // The page's script would have written "after"; "before" shows it never ran.
    QCOMPARE(Eval(*View, QStringLiteral("document.getElementById('d').textContent")).toString(),
             QStringLiteral("before"));
  }

  void emoticonImagesLoad() {
    QVERIFY(
        Load(MakePage(Line(u"<img src=\"res://skribo/GIF/1\"><img src=\"res://Skribo.exe/GIF/79\">"
                           u"<img src=\"res://skribo/GIF/80\">"))));
    // Both program names give the 19-pixel image; number 80 is past the images and loads nothing,
    // so its width is 0.
    QCOMPARE(
        Eval(*View, QStringLiteral("Array.from(document.images, i => i.naturalWidth)")).toList(),
        (QVariantList{19, 19, 0}));
  }

  void remoteLoadsBlocked() {
    // A web server on the loopback address that would hand out the image to anyone who asks.
    QTcpServer server;
    // No port is given, so the system picks a free one, read back through serverPort.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        ++connections;
        const std::string_view gif = skribo::EmoticonGif(1);
        // The server answers with a real GIF, so a width of 0 can only mean the request was
        // blocked, and zero connections show it never left the view.
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                      QByteArray::number(qsizetype(gif.size())) + "\r\n\r\n");
        socket->write(gif.data(), qsizetype(gif.size()));
        socket->disconnectFromHost();
      }
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1/x.gif").arg(server.serverPort());
    QVERIFY(Load(MakePage(Line(u"<img src=\"" + address.toStdU16String() + u"\">"))));
    QCOMPARE(Eval(*View, QStringLiteral("document.images[0].naturalWidth")).toInt(), 0);
    QCOMPARE(connections, 0);
  }

  void emoticonAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("number");
    QTest::addRow("program name") << "res://skribo/GIF/1" << 1;
    QTest::addRow("other program name") << "res://Skribo.exe/GIF/79" << 79;
    QTest::addRow("type in lower case") << "res://skribo/gif/5" << 5;
    // Number 0 means the address names no image: out of range, not plain digits, with a query, or
    // of a type other than GIF in any case.
    QTest::addRow("past the last image") << "res://skribo/GIF/80" << 0;
    QTest::addRow("zero") << "res://skribo/GIF/0" << 0;
    QTest::addRow("no number") << "res://skribo/GIF/" << 0;
    QTest::addRow("sign") << "res://skribo/GIF/+5" << 0;
    QTest::addRow("query") << "res://skribo/GIF/5?x" << 0;
    QTest::addRow("other type") << "res://skribo/PNG/5" << 0;
  }
  void emoticonAddresses() {
    QFETCH(QString, url);
    QFETCH(int, number);
    QCOMPARE(skribo::EmoticonNumberOfUrl(url), number);
  }

  void scrollsToEitherEnd() {
    QVERIFY(Load(MakePage(NumberedLines(3000))));
    const QString atBottom = QStringLiteral(
        "window.scrollY > 0 && window.scrollY + window.innerHeight >= "
        "document.documentElement.scrollHeight - 1");
    View->ScrollToBottom();
    QTRY_VERIFY_WITH_TIMEOUT(Eval(*View, atBottom).toBool(), WaitMs);
    View->ScrollToTop();
    QTRY_COMPARE_WITH_TIMEOUT(Eval(*View, QStringLiteral("window.scrollY")).toInt(), 0, WaitMs);
  }

  void findReportsMatches() {
    QVERIFY(Load(MakePage(Line(u"alpha Beta") + Line(u"alpha gamma") + Line(u"alpha"))));
    struct TCase {
      const char* Text;
      bool MatchCase;
      int Matches;
    };
    for (const TCase& c :
         {TCase{"alpha", false, 3}, TCase{"beta", false, 1}, TCase{"beta", true, 0},
          TCase{"Beta", true, 1}, TCase{"delta", false, 0}}) {
      THtmlView::TFindResult result;
      bool done = false;
      View->FindText(QString::fromLatin1(c.Text), false, c.MatchCase,
                     [&](const THtmlView::TFindResult& r) {
                       result = r;
                       done = true;
                     });
      QTRY_VERIFY2(done, c.Text);
      QCOMPARE(result.Found, c.Matches > 0);
      QCOMPARE(result.Matches, c.Matches);
    }
    // Find next goes on from the current match, in either direction.
    QList<int> active;
    // After the last search above was for "delta", a new text starts at its first match: forward
    // gives 1, 2, 3, and backward from 3 gives 2.
    for (bool backward : {false, false, false, true}) {
      bool done = false;
      View->FindText(QStringLiteral("alpha"), backward, false,
                     [&](const THtmlView::TFindResult& r) {
                       active << r.ActiveMatch;
                       done = true;
                     });
      QTRY_VERIFY_WITH_TIMEOUT(done, WaitMs);
    }
    QCOMPARE(active, (QList<int>{1, 2, 3, 2}));
  }

  void noContextMenu() {
    QVERIFY(Load(MakePage(Line(u"text"))));
    QCOMPARE(View->WebView()->contextMenuPolicy(), Qt::NoContextMenu);
    // The page's context-menu events, counted in the view's own script world.
    QCOMPARE(Eval(*View, QStringLiteral("window.menus = 0; document.addEventListener('contextmenu',"
                                        " () => { ++window.menus; }); window.menus"))
                 .toInt(),
             0);
    // Control: with a custom policy the right click does reach the menu request.
    View->WebView()->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy requested(View->WebView(), &QWidget::customContextMenuRequested);
    QTest::mouseClick(KeyWidget(), Qt::RightButton, {}, QPoint(50, 10));
    QVERIFY(requested.wait(10000));
    View->WebView()->setContextMenuPolicy(Qt::NoContextMenu);
    QTest::mouseClick(KeyWidget(), Qt::RightButton, {}, QPoint(50, 10));
    // The renderer asks for its menu while it handles the event, before it answers a script
    // run after it; so once a script has seen the second event, its menu request has come back.
    QTRY_COMPARE_WITH_TIMEOUT(Eval(*View, QStringLiteral("window.menus")).toInt(), 2, 10000);
    for (QWidget* w : QApplication::topLevelWidgets())
      QVERIFY(!(qobject_cast<QMenu*>(w) && w->isVisible()));
    // The single request is the control's; the second click, under NoContextMenu, asked for none.
    QCOMPARE(requested.count(), 1);
  }

  void linkClickStaysOnPage_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QUrl>("target");
    QTest::addRow("new window") << QStringLiteral("blank")
                                << QUrl(QStringLiteral("http://example.invalid/one"));
    QTest::addRow("same window") << QStringLiteral("plain")
                                 << QUrl(QStringLiteral("http://example.invalid/two"));
    QTest::addRow("mail") << QStringLiteral("mail")
                          << QUrl(QStringLiteral("mailto:someone@example.invalid"));
  }
  void linkClickStaysOnPage() {
    QFETCH(QString, id);
    QFETCH(QUrl, target);
    QList<QUrl> opened;
    // Every link, whatever its target or scheme, goes to the handler; the unchanged URL and the
    // three anchors still present show the page did not navigate.
    View->SetLinkHandler([&](const QUrl& url) { opened << url; });
    QVERIFY(Load(MakePage(
        Line(u"<a id=\"blank\" href=\"http://example.invalid/one\" target=\"_blank\">one</a>") +
        Line(u"<a id=\"plain\" href=\"http://example.invalid/two\">two</a>") +
        Line(u"<a id=\"mail\" href=\"mailto:someone@example.invalid\">mail</a>"))));
    const QUrl page = View->Page()->url();
    QTest::mouseClick(KeyWidget(), Qt::LeftButton, {}, CentreOf(*View, id));
    QTRY_COMPARE_WITH_TIMEOUT(opened, (QList<QUrl>{target}), WaitMs);
    QCOMPARE(View->Page()->url(), page);
    QCOMPARE(Eval(*View, QStringLiteral("document.querySelectorAll('a').length")).toInt(), 3);
  }

  void keyHookAndEditing() {
    QVERIFY(Load(MakePage(NumberedLines(3000))));
    QList<int> seen;
    View->SetKeyHook([&](QKeyEvent& key) {
      if (key.type() == QEvent::KeyPress) seen << key.key();
      // Returning true consumes the key: Ctrl+A is consumed and End passes through to the page.
      return key.key() != Qt::Key_End;
    });
    View->TakeFocus();
    QTRY_VERIFY_WITH_TIMEOUT(KeyWidget()->hasFocus(), WaitMs);
    QTest::keyClick(KeyWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(KeyWidget(), Qt::Key_End);
    // keyClick with a modifier presses Control first, so the hook sees Key_Control before Key_A.
    QCOMPARE(seen, (QList<int>{Qt::Key_Control, Qt::Key_A, Qt::Key_End}));
    // End went through and scrolled; the consumed Ctrl+A selected nothing.
    QTRY_VERIFY_WITH_TIMEOUT(Eval(*View, QStringLiteral("window.scrollY")).toInt() > 0, WaitMs);
    QCOMPARE(Eval(*View, QStringLiteral("getSelection().toString()")).toString(), QString());
    View->SelectAll();
    QTRY_VERIFY_WITH_TIMEOUT(View->Page()->selectedText().contains(QStringLiteral("line 3000")),
                             WaitMs);
    // Clearing first means the text found below can only have come from Copy.
    QApplication::clipboard()->clear();
    View->Copy();
    QTRY_VERIFY_WITH_TIMEOUT(
        QApplication::clipboard()->text().contains(QStringLiteral("line 1 Zoë")), WaitMs);
  }

  void dropReportsFilesAndStays() {
    QVERIFY(Load(MakePage(Line(u"text"))));
    const QUrl page = View->Page()->url();
    QSignalSpy dropped(View.get(), &THtmlView::FilesDropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))});
    const QPointF at(50, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(KeyWidget(), &enter);
    // The drop is only delivered after the drag enter is accepted.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(KeyWidget(), &drop);
    QCOMPARE(dropped.count(), 1);
    // FilesDropped carries local paths, with the space in "a b.txt" kept as it is, not
    // percent-encoded.
    QCOMPARE(dropped[0][0].toStringList(),
             (QStringList{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.txt")}));
    // One script round trip gives a navigation started by the drop time to show in the page URL
    // before it is compared.
    Eval(*View, QStringLiteral("0"));
    QCOMPARE(View->Page()->url(), page);
  }

  // A log of 20,000 lines: the document holds a window of it, whatever way the user moves, and
  // the scroll bar beside it follows the whole log.
  void logViewHoldsAWindowThatFollowsTheScreen() {
    const auto store = StoreOf(MakePage(NumberedLines(20000)));
    QVERIFY(LoadLog(store));
    auto* bar = View->findChild<QScrollBar*>(QStringLiteral("LogBar"));
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->maximum() > 0, WaitMs);
    QCOMPARE(CheckedWindow(*store), 0);
    // 20,000 lines but fewer than 2,000 elements: the document holds only a window of the log.
    QVERIFY(Eval(*View, QStringLiteral("document.body.children.length")).toInt() < 2000);
    View->TakeFocus();
    QTRY_VERIFY_WITH_TIMEOUT(KeyWidget()->hasFocus(), WaitMs);
    // End must bring the log's last line on screen and move the bar to its maximum, though the
    // first window began at block 0.
    QTest::keyClick(KeyWidget(), Qt::Key_End);
    QTRY_VERIFY_WITH_TIMEOUT(LastLineOnScreen(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), WaitMs);
    // At the window's top, blocks come in above without moving what is on screen.
    const QString topText = QStringLiteral(
        "(() => { const b = Array.from(document.body.children).find(d => "
        "d.getBoundingClientRect().bottom > 0); return [b.textContent, "
        "b.getBoundingClientRect().top]; })()");
    const int endFirst = CheckedWindow(*store);
    // Near the end of the log the window must start beyond block 10,000.
    QVERIFY(endFirst > 10000);
    // Scrolling to the window's top makes earlier blocks come in; the first line still visible and
    // its top are recorded first.
    const QVariant before = Eval(*View, QStringLiteral("scrollTo(0, 0); ") + topText);
    QTRY_VERIFY_WITH_TIMEOUT(Eval(*View, QStringLiteral("skriboLog.first")).toInt() < endFirst,
                             WaitMs);
    // The line that was at the top is still there, to within the rounding of a scroll offset.
    const QVariant after = Eval(
        *View,
        QStringLiteral("Array.from(document.body.children).find(d => d.textContent == "
                       "%1).getBoundingClientRect().top")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{before.toList().value(0).toString()})
                                       .toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1)));
    // The recorded line must still exist and sit within 1 px of where it was.
    QVERIFY2(
        after.isValid() && std::abs(after.toDouble() - before.toList().value(1).toDouble()) <= 1,
        qPrintable(after.toString()));
    QVERIFY(CheckedWindow(*store) >= 0);
    // The scroll bar dragged to the middle shows the middle of the log.
    bar->setValue(bar->maximum() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(
        Eval(*View, topText).toList().value(0).toString().contains(QStringLiteral("line 99")),
        WaitMs);
    QVERIFY(CheckedWindow(*store) > 9000);
    // Home must bring back both the bar and the page scroll to 0 and the window to block 0.
    QTest::keyClick(KeyWidget(), Qt::Key_Home);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Eval(*View, QStringLiteral("scrollY")).toInt(), 0, WaitMs);
    QCOMPARE(CheckedWindow(*store), 0);
  }

  void smallLogIsOneWindowWithoutTheBar() {
    const auto store = StoreOf(MakePage(NumberedLines(5)));
    // atEnd is true, but with 5 blocks the one window holds the whole log from block 0.
    QVERIFY(LoadLog(store, true));
    QCOMPARE(CheckedWindow(*store), 0);
    QCOMPARE(Eval(*View, QStringLiteral("document.body.children.length")).toInt(), 5);
    QVERIFY(!View->findChild<QScrollBar*>(QStringLiteral("LogBar"))->isVisible());
  }

  void findCoversTheWholeLog() {
    const auto store = StoreOf(MakePage(NumberedLines(20000)));
    QVERIFY(LoadLog(store));
    struct TStep {
      const char* Text;
      bool Backward, MatchCase;
      int Active, Matches;  // Matches 0: not found
    };
    // "line 1999" is in lines 1999 and 19990 to 19999. A new text starts at the match shown, the
    // same text goes on from it, round either end of the log.
    const TStep steps[] = {
        {"LINE 19999 ", false, false, 1, 1}, {"line 1999", false, false, 11, 11},
        {"line 1999", false, false, 1, 11},  {"line 1999", true, false, 11, 11},
        {"line 1999", true, false, 10, 11},  {"Zoë & 😀", true, false, 19997, 20000},
        {"LINE 5", true, true, 0, 0},
    };
    for (const TStep& step : steps) {
      THtmlView::TFindResult result;
      bool done = false;
      const QString text = QString::fromUtf8(step.Text);
      View->FindText(text, step.Backward, step.MatchCase, [&](const THtmlView::TFindResult& r) {
        result = r;
        done = true;
      });
      QTRY_VERIFY_WITH_TIMEOUT(done, WaitMs);
      QCOMPARE(result.Found, step.Matches > 0);
      QCOMPARE(result.Matches, step.Matches);
      QCOMPARE(result.ActiveMatch, step.Active);
      if (!result.Found) continue;
      // The selection is lower-cased because steps without MatchCase give a text in another case
      // than the page.
      QTRY_COMPARE_WITH_TIMEOUT(
          Eval(*View, QStringLiteral("getSelection().toString()")).toString().toLower(),
          text.toLower(), WaitMs);
      // The match is on screen.
      QVERIFY(Eval(*View, QStringLiteral("(() => { const r = getSelection().getRangeAt(0)"
                                         ".getBoundingClientRect(); return r.top >= 0 && "
                                         "r.bottom <= innerHeight; })()"))
                  .toBool());
      // However far find moved the window, it must still hold consecutive, correct blocks.
      QVERIFY(CheckedWindow(*store) >= 0);
    }
  }

  // The text for find is made after the first screen, in turns; a find that comes first waits
  // for it while the window goes on handling events, then answers as any other.
  void findBeforeTheTextIsMadeKeepsTheWindowResponsive() {
    // 200,000 lines make the text slow enough to build that it is not ready when the first find
    // arrives.
    const auto store = StoreOf(MakePage(NumberedLines(200000)));
    QVERIFY(LoadLog(store));
    QVERIFY(!store->HasText());
    // Events the window handles while the text is still being made.
    int ticksWhileMaking = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (!store->HasText()) ++ticksWhileMaking;
    });
    // An interval of 0 fires each time the event loop is free, so a tick while the text is not
    // ready shows the window kept handling events.
    probe.start(0);
    // Kept apart from this function's frame: an answer may come after a failed check ended it.
    const auto answer = std::make_shared<std::optional<THtmlView::TFindResult>>();
    View->FindText(QStringLiteral("line 199999 "), false, false,
                   [answer](const THtmlView::TFindResult& r) { *answer = r; });
    // The text is still not ready right after FindText: the call does not build it before
    // returning.
    QVERIFY(!store->HasText());
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), WaitMs);
    QVERIFY(ticksWhileMaking > 0);
    QVERIFY(store->HasText());
    QCOMPARE((*answer)->Found, true);
    QCOMPARE((*answer)->Matches, 1);
    QTRY_COMPARE_WITH_TIMEOUT(Eval(*View, QStringLiteral("getSelection().toString()")).toString(),
                              QStringLiteral("line 199999 "), WaitMs);
  }

  void selectAllCopiesTheWholeLog() {
    const auto store = StoreOf(MakePage(NumberedLines(20000)));
    QVERIFY(LoadLog(store));
    QApplication::clipboard()->clear();
    View->SelectAll();
    View->Copy();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->mimeData()->hasText(), WaitMs);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    // The split gives exactly 20,000 pieces, so the text has one line per block and no trailing
    // newline, though the document held only a window.
    QCOMPARE(lines.size(), 20000);
    QCOMPARE(lines.first(), QStringLiteral("line 1 Zoë & 😀"));
    QCOMPARE(lines.last(), QStringLiteral("line 20000 Zoë & 😀"));
    const QString html = QApplication::clipboard()->mimeData()->html();
    QVERIFY(html.startsWith(QStringLiteral("<html>")));
    // The HTML keeps the entity as &amp;, while the plain text above has &.
    QVERIFY(html.contains(QStringLiteral("> line 20000 Zoë &amp; 😀 </div>")));
    // A selection made after it copies only itself. The click reaches the page on its own
    // way; the selection is made once the page has seen it, or the click would undo it.
    Eval(*View, QStringLiteral("window.skriboClicks = 0; "
                               "addEventListener('click', () => ++window.skriboClicks)"));
    QTest::mouseClick(KeyWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(Eval(*View, QStringLiteral("window.skriboClicks")).toInt() > 0,
                             WaitMs);
    Eval(*View, QStringLiteral("getSelection().selectAllChildren(document.body.children[1])"));
    View->Copy();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text().trimmed(),
                              QStringLiteral("line 2 Zoë & 😀"), WaitMs);
  }

  // The clipboard's formats come out alike whichever type a paste asks for; past the limit only
  // the text is offered. Batches of blocks must join without a lost or doubled line.
  void copiedLogHasBothFormatsUpToItsLimit() {
    const auto store = StoreOf(MakePage(NumberedLines(9000)));
    const QByteArray page = QByteArray::fromStdString(store->Document(0, store->BlockCount()));
    // The second argument is a size limit: exactly the page's size keeps both formats, one byte
    // less (below) drops the HTML.
    const skribo::TLogMimeData both(store, page.size());
    QCOMPARE(both.formats(),
             QStringList({QStringLiteral("text/plain"), QStringLiteral("text/html")}));
    QCOMPARE(both.data(QStringLiteral("text/html")), page);
    QCOMPARE(both.html(), QString::fromUtf8(page));
    const QString text = both.text();
    QCOMPARE(both.data(QStringLiteral("text/plain")), text.toUtf8());
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), 9000);
    // Indices on either side of 4096 and 8192 check that block batches join with no line lost or
    // doubled.
    for (int i : {0, 4095, 4096, 8191, 8192, 8999})
      QCOMPARE(lines[i], QStringLiteral("line %1 Zoë & 😀").arg(i + 1));
    const skribo::TLogMimeData textOnly(store, page.size() - 1);
    QCOMPARE(textOnly.formats(), QStringList{QStringLiteral("text/plain")});
    QVERIFY(!textOnly.hasHtml());
    QVERIFY(textOnly.html().isEmpty());
    QCOMPARE(textOnly.text(), text);
  }

  void clearAbandonsLoad() {
    // init has already finished the first empty document, so only completions after this spy
    // count.
    QSignalSpy completed(View.get(), &THtmlView::Completed);
    View->SetPage(MakePage(NumberedLines(40000)));
    // Clear comes before the large page can finish, so the view goes back to incomplete until
    // about:blank is done.
    View->Clear();
    QVERIFY(!View->IsComplete());
    QTRY_VERIFY_WITH_TIMEOUT(View->IsComplete(), LoadTimeoutMs);
    QCOMPARE(Eval(*View, QStringLiteral("document.querySelectorAll('div').length")).toInt(), 0);
    QCOMPARE(View->Page()->url(), QUrl(QStringLiteral("about:blank")));
    QVERIFY(Load(MakePage(Line(u"next"))));
    QCOMPARE(Eval(*View, QStringLiteral("document.body.textContent.trim()")).toString(),
             QStringLiteral("next"));
    // One report per finished document: the abandoned page never reported.
    QCOMPARE(completed.count(), 2);
  }
};

int main(int argc, char** argv) {
  // Nothing of the user's: configuration, caches and temporary files go to a fresh folder.
  std::string base = (std::filesystem::temp_directory_path() / "skribo-gui-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in base in place, so base holds the new folder's name afterwards.
  if (!::mkdtemp(base.data())) return 1;
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    const std::filesystem::path folder = std::filesystem::path(base) / name;
    std::filesystem::create_directory(folder);
    // Each folder is readable only by its owner, which the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ::setenv(name, folder.c_str(), 1);
  }
  // Called before the QApplication exists.
  skribo::PrepareWebEngine();
  int result = 0;
  {
    // The block ends the application before its folders are removed.
    QApplication app(argc, argv);
    // The modal guard is created once the application exists and before any test runs.
    skribo::test::TModalGuard::Instance();
    THtmlViewTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  std::error_code ignored;
  // The error_code form means a failure to remove the folder does not throw and cannot change the
  // test result.
  std::filesystem::remove_all(base, ignored);
  return result;
}

#include "HtmlViewTest.moc"
