// The viewer's main window with its real log view under a virtual display: hotkeys from both
// routes, copy, scrolling, reload, links, drops, encrypted logs, search, a second instance, the
// temporary copies and the truncation question.
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include "MainWindowFixture.h"
#include "host/HostKeys.h"
#include "x11/TestDisplay.h"

// Each test function starts from the fixture's fresh program folder, builds its own window with
// Start(), and the fixture's cleanup drops the window and the folder afterwards.
class TMainWindowCommandsTest : public TMainWindowFixture {
  Q_OBJECT

 public slots:
  // Takes the addresses handed to the desktop during a test.
  void RecordOpenedUrl(const QUrl& url) { OpenedUrls << url; }

 private:
  // Filled by RecordOpenedUrl while the links test routes URL schemes here, and cleared before its
  // click, so a size of 1 means the click reached the desktop exactly once.
  QList<QUrl> OpenedUrls;

 private slots:
  // Every row of the hotkey table from the view and from the window, and the keys that must do
  // nothing.
  void hotkeys_data() {
    // The key and modifiers travel as int through the data table. The effect column names the one
    // outcome a row expects, or "nothing". Effects starting with "frm" name a modal dialog.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fromView");
    QTest::addColumn<QString>("effect");
    // One entry per key combination. Each entry yields two data rows below.
    struct TRow {
      const char* Name;
      Qt::Key Key;
      Qt::KeyboardModifiers Modifiers;
      const char* Effect;
    } rows[] = {
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "open dialog"},
        {"Ctrl+Shift+O", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "nothing"},
        {"Ctrl+Alt+O", Qt::Key_O, Qt::ControlModifier | Qt::AltModifier, "nothing"},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, "find dialog"},
        {"Ctrl+Shift+F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "nothing"},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, "frmPreferences"},
        {"Ctrl+Shift+P", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, "nothing"},
        {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, "frmAbout"},
        {"F1", Qt::Key_F1, Qt::NoModifier, "nothing"},
        {"F5", Qt::Key_F5, Qt::NoModifier, "reload"},
        {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier, "nothing"},
        {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, "nothing"},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "select all"},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, "select all"},
        {"Ctrl+Shift+A", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "nothing"},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, "close"},
        {"Shift+Alt+F4", Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, "close"},
        {"Ctrl+Alt+F4", Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier, "close"},
        {"F4", Qt::Key_F4, Qt::NoModifier, "nothing"},
        {"Ctrl+Alt+A", Qt::Key_A, Qt::AltModifier | Qt::ControlModifier, "on top"},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, "nothing"},
    };
    // Each combination is tried through the view's focus proxy and through the window itself, so
    // the 21 entries give 42 rows, such as "Ctrl+O view" and "Ctrl+O window".
    for (const TRow& row : rows)
      for (bool fromView : {true, false})
        QTest::newRow((std::string(row.Name) + (fromView ? " view" : " window")).c_str())
            << int(row.Key) << int(row.Modifiers) << fromView << QString::fromLatin1(row.Effect);
  }
  // Every key is checked against all six observable effects and the modal record. A key must
  // produce its own effect and none of the others, so a "nothing" row passes only when every flag
  // stays false and no modal was seen.
  void hotkeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fromView);
    QFETCH(QString, effect);
    // The log is copied into the test's own folder, so a reload reads the same file again.
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    // The spy is created after the first Open, so only a reload caused by the key is counted.
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    // The answerer is created before the key, so any modal the key raises is recorded rather than
    // left blocking the test.
    test::TModalAnswerer answerer;
    // The open dialog, when it comes, is cancelled.
    TOpenDialog::SetNextFileName(QString());
    // Keys from the view go to the web view's focus proxy. The other keys go straight to the main
    // window.
    QWidget* target = fromView ? ViewKeys() : static_cast<QWidget*>(Form.get());
    // A key sent to the view only counts once its focus proxy really holds focus, so the test
    // waits for that first.
    if (fromView) QTRY_VERIFY_WITH_TIMEOUT(ViewKeys() && ViewKeys()->hasFocus(), WaitMs);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Whatever the key left queued is handled before a call queued after it.
    bool flushed = false;
    QTimer::singleShot(0, this, [&] { flushed = true; });
    // The wait runs the event loop. Without it, the checks below would run before the key's queued
    // work.
    QTRY_VERIFY_WITH_TIMEOUT(flushed, WaitMs);

    // A dialog that ran consumes the pending name, so a missing name means the open dialog came.
    // The name is cleared either way.
    const bool openDialog = !TOpenDialog::HasNextFileName();
    TOpenDialog::ClearNextFileName();
    auto* search = Child<TfrmSearch>("frmSearch");
    // The search window may not exist at all, hence the null check before isVisible.
    const bool findDialog = search && search->isVisible();
    const bool closed = !Form->isVisible();
    // Exactly one LogOpened since the spy was made stands for a reload.
    const bool reloaded = opened.count() == 1;
    const bool onTop =
        Form->windowHandle() && Form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    // More than 100 selected characters counts as select-all. The page is only queried while the
    // window is still shown, because of the short circuit on closed.
    const bool selected =
        !closed &&
        Eval(View(), QStringLiteral("window.getSelection().toString().length")).toInt() > 100;
    // Each flag must be true for its own effect and false for every other row.
    QCOMPARE(openDialog, effect == u"open dialog"_s);
    QCOMPARE(findDialog, effect == u"find dialog"_s);
    QCOMPARE(closed, effect == u"close"_s);
    QCOMPARE(reloaded, effect == u"reload"_s);
    QCOMPARE(onTop, effect == u"on top"_s);
    QCOMPARE(selected, effect == u"select all"_s);
    // The preferences dialog and the about window are modal: the answerer cancels them.
    if (effect.startsWith(u"frm"_s)) {
      // The answerer's text for the modal must begin with the effect name, e.g. "frmAbout" for the
      // about window.
      QCOMPARE(answerer.Seen.size(), 1);
      QVERIFY2(answerer.Seen[0].startsWith(effect), qPrintable(answerer.Seen[0]));
    } else {
      QCOMPARE(answerer.Seen, QStringList());
    }
    if (effect == u"on top"_s) {
      // Staying on top must also be saved: the INI beside the executable must hold "1" under
      // AlwaysOnTop.
      TIniFile ini(U(Program / "skribo.ini"));
      QCOMPARE(ini.ReadString(u"preferences", u"AlwaysOnTop", u""), std::u16string(u"1"));
    }
  }

  // The clipboard is first set to "before", so only a real copy can make it contain the page's
  // first line.
  void copyPutsTheSelectionOnTheClipboard() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTRY_VERIFY_WITH_TIMEOUT(ViewKeys()->hasFocus(), WaitMs);
    Key(ViewKeys(), Qt::Key_A, Qt::ControlModifier);
    Key(ViewKeys(), Qt::Key_C, Qt::ControlModifier);
    // The first line of the page's visible text must later appear on the clipboard.
    const QString text =
        Eval(View(), QStringLiteral("document.body.innerText.trim().split('\\n')[0]")).toString();
    QVERIFY(!text.isEmpty());
    // The clipboard may change only after the copy's queued work, so the check is retried until
    // WaitMs.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(text), WaitMs);
  }

  void navigationKeysScrollTheView() {
    // 300 << 10 is 307200 bytes, which is enough text for End to scroll well past 1000 pixels.
    const fs::path log = BigLog(300 << 10);
    // OpenGoTo=0 leaves a freshly opened log at the top, so the first scrollY must be 0.
    WriteIni("[preferences]\r\nOpenGoTo=0\r\n");
    QVERIFY(Start());
    QVERIFY(Open(log));
    QTRY_VERIFY_WITH_TIMEOUT(ViewKeys()->hasFocus(), WaitMs);
    auto scrollY = [&] { return Eval(View(), QStringLiteral("window.scrollY")).toInt(); };
    QCOMPARE(scrollY(), 0);
    Key(ViewKeys(), Qt::Key_End, {});
    QTRY_VERIFY_WITH_TIMEOUT(scrollY() > 1000, WaitMs);
    Key(ViewKeys(), Qt::Key_Home, {});
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 0, WaitMs);
    Key(ViewKeys(), Qt::Key_PageDown, {});
    QTRY_VERIFY_WITH_TIMEOUT(scrollY() > 0, WaitMs);
  }

  void openGoToEndShowsTheLastLine() {
    const fs::path log = BigLog(300 << 10);
    WriteIni("[preferences]\r\nOpenGoTo=1\r\n");
    QVERIFY(Start());
    QVERIFY(Open(log));
    // With OpenGoTo=1, the viewport's bottom edge must come within 2 pixels of the document
    // height, which allows for rounding.
    QTRY_VERIFY_WITH_TIMEOUT(
        Eval(View(), QStringLiteral("window.scrollY + window.innerHeight >= "
                                    "document.documentElement.scrollHeight - 2"))
            .toBool(),
        WaitMs);
  }

  void reloadOnlyAfterACompletedLoad() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    const fs::path bad = CopyFixture("not-a-log.txt", "bad.txt");
    test::TModalAnswerer answerer;
    QVERIFY(Start());
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    // F5 with no log loaded must not emit LogOpened.
    Key(Form.get(), Qt::Key_F5, {});
    QCOMPARE(opened.count(), 0);
    // Open adds one LogOpened and the F5 reload adds a second, hence 2.
    QVERIFY(Open(log));
    QStringList texts;
    // Connected after the first Open, so texts only holds the status messages of the reload.
    connect(Form.get(), &TfrmMain::StatusTextChanged, this,
            [&](const QString& text) { texts << text; });
    Key(Form.get(), Qt::Key_F5, {});
    QCOMPARE(opened.count(), 2);
    QVERIFY(texts.last().startsWith(QStringLiteral("Log loaded in ")));
    QCOMPARE(Form->CurrentLogFileName(), QPath(log));
    // A failed load leaves F5 inert.
    Form->OpenLogFile(QPath(bad));
    // The invalid file is reported by exactly one modal.
    QCOMPARE(answerer.Seen.size(), 1);
    QVERIFY(answerer.Seen[0].contains(u"not a valid Velmora log file"_s));
    // LastLoadTime of -1 marks a load that did not complete, and F5 must then do nothing.
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
    const int before = opened.count();
    Key(Form.get(), Qt::Key_F5, {});
    QCOMPARE(opened.count(), before);
    // So does a log that has gone from disk since it loaded.
    QVERIFY(Open(log));
    fs::remove(log);
    Key(Form.get(), Qt::Key_F5, {});
    QCOMPARE(opened.count(), before + 1);
  }

  // Links in a log: web and mail addresses go to the desktop at once, the other kinds only when
  // the user says yes to a question (No by default) that shows the whole address, with its
  // bidirectional controls written out.
  void linksLeaveTheViewerOnlyAsTheirKindAllows_data() {
    QTest::addColumn<QString>("href");
    // An empty answer means the link is expected to open with no question.
    QTest::addColumn<QString>("answer");  // empty: no question expected
    // Whether the URL must reach the recorded handler.
    QTest::addColumn<bool>("opened");
    // Text the question must contain: the full address, with U+202E written out as "[U+202E]".
    QTest::addColumn<QString>("shown");
    QTest::newRow("web") << u"http://example.com/web"_s << QString() << true << QString();
    QTest::newRow("mail") << u"mailto:kim@example.com"_s << QString() << true << QString();
    QTest::newRow("local file, no")
        << u"file:///etc/passwd"_s << u"No"_s << false << u"file:///etc/passwd"_s;
    QTest::newRow("local file, yes")
        << u"file:///etc/passwd"_s << u"Yes"_s << true << u"file:///etc/passwd"_s;
    // Return presses the focused default button, which must be No, so nothing opens.
    QTest::newRow("chat, Enter takes the default")
        << u"irc://chat.example.net/room"_s << u"Return"_s << false
        << u"irc://chat.example.net/room"_s;
    QTest::newRow("right-to-left override")
        << u"file:///tmp/\u202Etxt.exe"_s << u"No"_s << false << u"file:///tmp/[U+202E]txt.exe"_s;
  }
  void linksLeaveTheViewerOnlyAsTheirKindAllows() {
    QFETCH(QString, href);
    QFETCH(QString, answer);
    QFETCH(bool, opened);
    QFETCH(QString, shown);
    // The log is built from the links fixture's header plus one line per link that the data rows
    // click.
    const fs::path log = Dir->Path / "links.txt";
    const std::string header = test::ReadBytes(Fixture("links.txt"));
    size_t headerEnd = 0;
    // The loop steps past five newlines, so headerEnd ends just after the fifth one.
    for (int i = 0; i < 5; ++i)
      headerEnd = header.find('\n', headerEnd) + 1;
    test::WriteBytes(log, header.substr(0, headerEnd) +
                              "[14:00:00] Ann: http://example.com/web\r\n"
                              "[14:00:01] Ann: file:///etc/passwd\r\n"
                              "[14:00:02] Ann: irc://chat.example.net/room\r\n"
                              "[14:00:03] Ann: file:///tmp/\xE2\x80\xAEtxt.exe\r\n"
                              "[14:00:04] Ann: mailto:kim@example.com\r\n");
    QVERIFY(Start());
    QVERIFY(Open(log));
    // What would go to the desktop is recorded here instead.
    const QStringList schemes = {u"http"_s, u"mailto"_s, u"file"_s, u"irc"_s};
    for (const QString& scheme : schemes)
      QDesktopServices::setUrlHandler(scheme, this, "RecordOpenedUrl");
    // The scope guard removes the handlers even when a check returns early.
    const auto restore = qScopeGuard([&] {
      for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    });
    OpenedUrls.clear();
    // "Return" presses Enter on the focused control to take the default. Other answers click the
    // button of that object name; Press rejects the dialog when no such button exists.
    test::TModalAnswerer answerer([&](QWidget* modal) {
      if (answer == u"Return"_s)
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
      else
        Press(modal, answer.toLatin1().constData());
    });
    // The href is passed as a JSON array, so quotes and the control character reach the script
    // intact. apply spreads the array into the single argument.
    const QString arguments = QString::fromUtf8(QJsonDocument(QJsonArray{href}).toJson());
    // Finds the link by its exact href, scrolls it into view and returns its centre in viewport
    // coordinates, or null when there is no such link.
    const QVariant centre = Eval(View(),
                                 uR"((function(href) {
      const link = Array.from(document.links).find(l => l.getAttribute('href') == href);
      if (!link) return null;
      link.scrollIntoView();
      const r = link.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }).apply(null, %1))"_s.arg(arguments));
    QVERIFY2(centre.toList().size() == 2, "the link is on the page");
    const QPoint at(qRound(centre.toList()[0].toDouble()), qRound(centre.toList()[1].toDouble()));
    // The click goes to the view's focus proxy at the link's centre, like a user's click.
    QTest::mouseClick(ViewKeys(), Qt::LeftButton, {}, at);
    if (answer.isEmpty()) {
      QTRY_COMPARE_WITH_TIMEOUT(OpenedUrls.size(), 1, WaitMs);
      QCOMPARE(answerer.Seen, QStringList());
    } else {
      // The question is answered inside the click's handling, which has ended once it is seen.
      QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, WaitMs);
      // The question shows the address with the control written out and never contains the raw
      // U+202E.
      QVERIFY2(answerer.Seen[0].contains(shown), qPrintable(answerer.Seen[0]));
      QVERIFY2(!answerer.Seen[0].contains(QChar(0x202E)), qPrintable(answerer.Seen[0]));
      QCOMPARE(OpenedUrls.size(), opened ? 1 : 0);
    }
    // The desktop must receive the href unchanged.
    if (opened) QCOMPARE(OpenedUrls[0], QUrl(href));
  }

  // b is on view first, so a switch to a proves the first dropped path was opened. b and c are
  // ignored.
  void dropOpensTheFirstPathOnly() {
    const fs::path a = CopyFixture("conversations.txt", "a.txt");
    const fs::path b = CopyFixture("links.txt", "b.txt");
    const fs::path c = CopyFixture("links.txt", "c.txt");
    fs::create_directories(Dir->Path / "logs");
    test::TModalAnswerer answerer;
    QVERIFY(Start());
    QVERIFY(Open(b));
    // A drag-enter is sent before each drop, as in a real drag, and both events carry the same
    // mime data.
    auto drop = [&](const QList<QUrl>& urls) {
      QMimeData data;
      data.setUrls(urls);
      const QPoint at(60, 20);
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(ViewKeys(), &enter);
      QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(ViewKeys(), &dropEvent);
    };
    drop({QUrl::fromLocalFile(QPath(a)), QUrl::fromLocalFile(QPath(b)),
          QUrl::fromLocalFile(QPath(c))});
    QCOMPARE(Form->CurrentLogFileName(), QPath(a));
    QVERIFY(Form->LoadState().LastLoadTime >= 0);
    QVERIFY(answerer.Seen.isEmpty());
    // A folder goes to the opening, which reports it as missing and keeps the log on view.
    const QString status = Status()->SimpleText();
    drop({QUrl::fromLocalFile(QPath(Dir->Path / "logs"))});
    QCOMPARE(answerer.Seen.size(), 1);
    QVERIFY(answerer.Seen[0].contains(u"The specified file does not exist."_s));
    QCOMPARE(Status()->SimpleText(), status);
    QVERIFY(View()->Page()->url().scheme() == QLatin1String(PageScheme) ||
            View()->Page()->url() != QUrl(QStringLiteral("about:blank")));
  }

  // A .PLE name with no host add-on registered gives one message and leaves the load state
  // untouched: empty status, no load in progress, LastLoadTime of -1.
  void encryptedLogWithoutTheHostAddOnSaysSo() {
    const fs::path log = CopyFixture("conversations.txt", "secret.PLE");
    test::TModalAnswerer answerer;
    QVERIFY(Start());
    Form->OpenLogFile(QPath(log));
    QCOMPARE(answerer.Seen.size(), 1);
    QVERIFY2(answerer.Seen[0].contains(u"Couldn't find Velmora executable."_s),
             qPrintable(answerer.Seen[0]));
    QCOMPARE(Status()->SimpleText(), QString());
    QVERIFY(!Form->LoadState().LoadInProgress);
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
  }

  // The host add-on is a script that ends at once; the test shows its password dialog itself.
  void closingWhileTheDialogWaitsEndsTheAttemptAndLeavesTheDialog() {
    // The stub add-on exits at once, and the language file supplies the dialog title that
    // spec.NetWmName repeats below.
    const fs::path bin = Dir->Path / "bin", languages = Dir->Path / "lang";
    fs::create_directories(bin);
    fs::create_directories(languages);
    test::WriteBytes(bin / "velmora", "#!/bin/sh\nexit 0\n");
    // 0755 makes the stub executable, so it can be started.
    fs::permissions(bin / "velmora", fs::perms(0755));
    test::WriteBytes(languages / "English.lng",
                     "[Dialog.BasicSkribo]\r\nTitle=Velmora - Password\r\nDecyptFileSuffix=d\r\n");
    {
      // The registry entries, written in their own scope, point at the stub's folder, its file
      // name and the language folder.
      TRegistry machine(THive::LocalMachine);
      QVERIFY(machine.OpenKey(HostKey, true));
      machine.WriteString(u"BinDir", U(bin));
      machine.WriteString(u"FileNameExe", u"velmora");
      machine.WriteString(u"LocalizationDir", U(languages));
      TRegistry user(THive::CurrentUser);
      QVERIFY(user.OpenKey(HostKey, true));
      user.WriteString(u"LanguageFile", u"English.lng");
    }
    test::TTestDisplay display;
    test::TWindowSpec spec;
    spec.NetWmName = "Velmora - Password";
    spec.ClassName = "#32770";
    xcb_window_t dialog = XCB_NONE;
    // The lower-case suffix must still take the encrypted path, which the stage check below
    // confirms through started.
    const fs::path log = CopyFixture("conversations.txt", "secret.ple");
    test::TModalAnswerer answerer;
    QVERIFY(Start());
    // The dialog shows once the host add-on was started (a dialog that is there before would be
    // an earlier attempt's, hidden or not), and the window closes a while later, while the dialog
    // still waits for its password.
    bool started = false;
    // Once the status shows the encrypted stage, the action maps a dialog window of the given
    // title and class. It also arms a close of the form 1000 ms later.
    QMetaObject::Connection stage = AtStage(u"Loading encrypted log"_s, started, [&] {
      dialog = display.Create(spec);
      display.Map(dialog);
      // The timer uses Form as its context, so it is dropped if the form goes first.
      QTimer::singleShot(1000, Form.get(), &QWidget::close);
    });
    // Returns only because the window closed: the dialog never goes away by itself.
    Form->OpenLogFile(QPath(log));
    disconnect(stage);
    // The attempt ends with no message, an empty status, no load time and no load in progress,
    // while the dialog stays mapped.
    QVERIFY(started);
    QVERIFY(!Form->isVisible());
    QVERIFY2(answerer.Seen.isEmpty(), qPrintable(answerer.Seen.join(u'\n')));
    QCOMPARE(Status()->SimpleText(), QString());
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
    QVERIFY(!Form->LoadState().LoadInProgress);
    QVERIFY(display.IsViewable(dialog));
  }

  void unreadableLogShowsAnErrorAndGoesOn() {
    const fs::path log = Dir->Path / "log.txt";
    test::WriteBytes(log, ".\r\n");
    // The file turns into a folder after the existence check, so reading it fails.
    test::TModalAnswerer answerer([&](QWidget* modal) { Press(modal, "OK"); });
    QVERIFY(Start());
    bool swapped = false;
    QMetaObject::Connection swap =
        connect(Form.get(), &TfrmMain::StatusTextChanged, this, [&](const QString& text) {
          // Only the first "Loading log" status swaps the file, and only once.
          if (swapped || !text.startsWith(QStringLiteral("Loading log"))) return;
          swapped = true;
          fs::remove(log);
          fs::create_directory(log);
        });
    Form->OpenLogFile(QPath(log));
    disconnect(swap);
    QVERIFY(swapped);
    QCOMPARE(answerer.Seen.size(), 1);
    // The failure must come as an error box, not as another kind of message.
    QVERIFY2(answerer.Seen[0].startsWith(QStringLiteral("ErrorBox")), qPrintable(answerer.Seen[0]));
    QVERIFY(Form->isVisible());
    QVERIFY(!Form->LoadState().LoadInProgress);
    // The status bar is back in simple mode with empty text, as if nothing had loaded.
    QVERIFY(Status()->SimplePanel());
    QCOMPARE(Status()->SimpleText(), QString());
  }

  void brokenRegistryAtStartUpIsShownAndTheWindowComesUp() {
    // Writes hive files under XDG_CONFIG_HOME that cannot be parsed; init removes that folder
    // again before the next test.
    BreakRegistryHives();
    test::TModalAnswerer answerer([&](QWidget* modal) { Press(modal, "OK"); });
    QVERIFY(Start());
    QVERIFY2(!answerer.Seen.isEmpty(), "the user is told");
    // Every message must name a .reg file.
    for (const QString& seen : answerer.Seen)
      QVERIFY2(seen.contains(QStringLiteral(".reg")), qPrintable(seen));
    QVERIFY(Form->isVisible());
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    // The window stays usable: a log still opens after the messages.
    QVERIFY(Open(log));
  }

  void hintsInTheStatusBar() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    // Enter and leave events are sent directly, so no pointer has to move under the virtual
    // display.
    auto enter = [](QWidget* w) {
      QEnterEvent event(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
      QApplication::sendEvent(w, &event);
    };
    auto leave = [](QWidget* w) {
      QEvent event(QEvent::Leave);
      QApplication::sendEvent(w, &event);
    };
    // With nothing shown, leaving gives back the empty text.
    enter(Child<QWidget>("btnOpen"));
    QCOMPARE(Status()->SimpleText(), QStringLiteral("Open log"));
    leave(Child<QWidget>("btnOpen"));
    QCOMPARE(Status()->SimpleText(), QString());
    QVERIFY(Open(log));
    // The load message that leaving each button must bring back.
    const QString loaded = Status()->SimpleText();
    QVERIFY(loaded.startsWith(QStringLiteral("Log loaded in ")));
    const std::pair<const char*, const char*> hints[] = {{"btnOpen", "Open log"},
                                                         {"btnSearch", "Search"},
                                                         {"btnOptions", "Options"},
                                                         {"btnAbout", "About"}};
    for (const auto& [name, hint] : hints) {
      enter(Child<QWidget>(name));
      QCOMPARE(Status()->SimpleText(), QString::fromLatin1(hint));
      leave(Child<QWidget>(name));
      QCOMPARE(Status()->SimpleText(), loaded);
    }
  }

  void searchFindsAndReportsMisses() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    // The second round checks that a closed search window is built again and works.
    for (int round = 0; round < 2; ++round) {  // closed and opened again
      Form->btnSearchClick();
      auto* search = Child<TfrmSearch>("frmSearch");
      QVERIFY(search && search->isVisible());
      // The search window must be non-modal and carry an icon.
      QVERIFY(!search->isModal());
      QVERIFY(!search->windowIcon().isNull());
      QSignalSpy done(search, &TfrmSearch::SearchDone);
      search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("Bob"));
      search->btnFindNextClick();
      QVERIFY(done.wait(LoadTimeoutMs));
      // SearchDone's first argument is true for a hit.
      QCOMPARE(done.last().at(0).toBool(), true);
      // Made after the hit, so only the miss's message is recorded.
      test::TModalAnswerer answerer;
      search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("no such words here"));
      search->btnFindNextClick();
      QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, LoadTimeoutMs);
      // The count of 2 covers the earlier hit and this miss.
      QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, LoadTimeoutMs);
      QCOMPARE(done.last().at(0).toBool(), false);
      QVERIFY(answerer.Seen[0].contains(u"Cannot find \"no such words here\"."_s));
      search->close();
      // Closing must destroy the search window, so the next round gets a new one.
      QTRY_VERIFY_WITH_TIMEOUT(!Child<TfrmSearch>("frmSearch"), WaitMs);
    }
  }

  void searchDuringALoad() {
    // The default of 6 << 20 is 6291456 bytes, so the load lasts long enough to search during it.
    const fs::path log = BigLog();
    QVERIFY(Start());
    bool searched = false;
    // While the status shows "(detecting format)", during the load, a search for a word not in the
    // log is started once.
    QMetaObject::Connection during =
        connect(Form.get(), &TfrmMain::StatusTextChanged, this, [&](const QString& text) {
          if (searched || !text.contains(QStringLiteral("(detecting format)"))) return;
          searched = true;
          Form->btnSearchClick();
          auto* search = Child<TfrmSearch>("frmSearch");
          search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("zzzz-not-there"));
          search->btnFindNextClick();
        });
    test::TModalAnswerer answerer;
    QVERIFY(Open(log));
    disconnect(during);
    QVERIFY(searched);
    auto* search = Child<TfrmSearch>("frmSearch");
    QVERIFY(search);
    QSignalSpy done(search, &TfrmSearch::SearchDone);
    // After the load, Find Next must become enabled again, and a search for "Subject" must then
    // report done.
    search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("Subject"));
    QTRY_VERIFY_WITH_TIMEOUT(search->findChild<QAbstractButton*>(u"btnFindNext"_s)->isEnabled(),
                             LoadTimeoutMs);
    search->btnFindNextClick();
    QVERIFY(done.wait(LoadTimeoutMs));
  }

  void shiftOpenStartsASecondInstance() {
    // The "program" records its arguments, so the test sees what a second instance would get.
    const fs::path record = Dir->Path / "args.txt";
    const fs::path exe = Program / "skribo";
    {
      // The stub writes each argument it gets on its own line into record.
      std::ofstream script(exe);
      script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
             << "'\n";
    }
    fs::permissions(exe, fs::perms::owner_all);
    // The quotes in the folder name and the space in the file name check that the path reaches the
    // second instance as one argument, byte for byte.
    fs::create_directories(Dir->Path / "my \"logs\"");
    const fs::path log = Dir->Path / "my \"logs\"" / "a b.txt";
    fs::copy_file(Fixture("conversations.txt"), log);
    QVERIFY(Start());
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    TOpenDialog::SetNextFileName(QPath(log));
    // A Shift-click on Open takes the chosen file. The name must be consumed, and the file must go
    // to a new process instead of this window.
    QTest::mouseClick(Child<QWidget>("btnOpen"), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(!TOpenDialog::HasNextFileName());
    // Up to 10000 ms for the child process to start and write its record.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(record) && fs::file_size(record) > 0, 10000);
    QCOMPARE(test::ReadBytes(record), log.string() + "\n");
    // Nothing was opened here: no LogOpened and no current file.
    QCOMPARE(opened.count(), 0);
    QCOMPARE(Form->CurrentLogFileName(), QString());
    // Without Shift the same choice opens here.
    TOpenDialog::SetNextFileName(QPath(log));
    QTest::mouseClick(Child<QWidget>("btnOpen"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, WaitMs);
    QCOMPARE(Form->CurrentLogFileName(), QPath(log));
  }

  void closingDeletesTheTemporaryCopies() {
    fs::create_directories(Program / "sub");
    // Only names ending exactly in .tmp, in any case, directly in the program folder are deleted:
    // a.tmp and B.TMP go, while a.tmpx, a.tmp.txt and sub/c.tmp stay.
    for (const char* name : {"a.tmp", "B.TMP", "a.tmpx", "a.tmp.txt", "sub/c.tmp"})
      test::WriteBytes(Program / name, "x");
    QVERIFY(Start());
    Form->close();
    for (const char* gone : {"a.tmp", "B.TMP"})
      QVERIFY(!fs::exists(Program / gone));
    for (const char* kept : {"a.tmpx", "a.tmp.txt", "sub/c.tmp"})
      QVERIFY(fs::exists(Program / kept));
  }

  void truncationQuestionAtStartUp_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<int>("switchAfter");
    // Yes switches LogNameShort from 1 to 0 and saves DontShowWarning as 0. No with the box ticked
    // keeps 1 and saves 2.
    QTest::newRow("yes") << "Yes" << false << 0;
    QTest::newRow("no, remembered") << "No" << true << 1;
  }
  void truncationQuestionAtStartUp() {
    QFETCH(QString, answer);
    QFETCH(bool, remember);
    QFETCH(int, switchAfter);
    const std::u16string prefs = u"Software\\Dravik\\Velmora2\\Ann\\Preferences";
    {
      TRegistry reg(THive::CurrentUser);
      QVERIFY(reg.OpenKey(prefs, true));
      // LogNameShort set to 1 before start-up is what brings up the question.
      reg.WriteInteger(u"LogNameShort", 1);
    }
    test::TModalAnswerer answerer([&](QWidget* modal) {
      // The box is ticked before the answer is pressed, so remembering is saved along with the
      // choice.
      if (remember) modal->findChild<QCheckBox*>(u"DontAskCheck"_s)->setChecked(true);
      Press(modal, answer.toLatin1().constData());
    });
    QVERIFY(Start());
    QCOMPARE(answerer.Seen.size(), 1);
    TRegistry reg(THive::CurrentUser);
    QVERIFY(reg.OpenKeyReadOnly(prefs));
    QCOMPARE(reg.ReadInteger(u"LogNameShort"), switchAfter);
    TIniFile ini(U(Program / "skribo.ini"));
    // The "absent" default makes a missing entry fail both expectations.
    QCOMPARE(ini.ReadString(u"preferences", u"DontShowWarning", u"absent"),
             remember ? std::u16string(u"2") : std::u16string(u"0"));
  }
};

// RunMainWindowTests points the XDG folders and TMPDIR at a fresh temporary folder, prepares the
// web engine, and runs this class under an application object given Qt's options as arguments.
int main(int argc, char** argv) {
  return RunMainWindowTests<TMainWindowCommandsTest>(argc, argv);
}

#include "MainWindowCommandsTest.moc"
