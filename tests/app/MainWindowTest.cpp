// The viewer's main window with its real log view under a virtual display: start-up, the command
// line, and loads with their status, progress, cancel and errors.
#include "MainWindowFixture.h"
#include "view/PageStore.h"

// Each private slot is one QtTest case; a slot ending in _data supplies rows for the slot of the
// same name without the suffix.
class TMainWindowTest : public TMainWindowFixture {
  Q_OBJECT

 private slots:
  // A fresh start shows no log and an empty single-panel status bar. After a resize, the header
  // follows the window's width and its parts keep their places.
  void startsEmptyWithTheHeaderInPlace() {
    QVERIFY(Start());
    QCOMPARE(Form->windowTitle(), QStringLiteral("Velmora Skribo"));
    QVERIFY(Status()->SimplePanel());
    QCOMPARE(Status()->SimpleText(), QString());
    QVERIFY(!Form->windowIcon().isNull());
    QCOMPARE(Child<QWidget>("pnlHeader")->height(), 40);
    Form->resize(567, 300);
    // The header's width follows the resize only after the window system has answered it.
    QTRY_COMPARE_WITH_TIMEOUT(Child<QWidget>("pnlHeader")->width(), 567, WaitMs);
    QCOMPARE(Child<QWidget>("imgTitle")->geometry(), QRect(0, 0, 265, 39));
    // The grey background starts where the title image ends: 265+301=566.
    QCOMPARE(Child<QWidget>("imgGrayBg")->geometry(), QRect(265, 0, 301, 39));
    QCOMPARE(Child<QWidget>("btnOpen")->geometry(), QRect(366, 0, 39, 39));
    QCOMPARE(Child<QWidget>("btnSearch")->geometry(), QRect(414, 0, 38, 39));
    QCOMPARE(Child<QWidget>("btnOptions")->geometry(), QRect(462, 0, 41, 39));
    // The buttons sit at the right of the header; the last one ends at 510+55=565.
    QCOMPARE(Child<QWidget>("btnAbout")->geometry(), QRect(510, 0, 55, 39));
    // Panel 0 takes everything but 205 pixels, which are left for the panel after it.
    QCOMPARE(Status()->PanelWidth(0), Status()->width() - 205);
    // -1 means no load has finished since start.
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
  }

  // Among the command-line arguments, a missing file and a folder are skipped, and the first
  // existing file opens; later files are not opened.
  void commandLineOpensTheFirstExistingFile() {
    const fs::path a = CopyFixture("conversations.txt", "a.txt");
    const fs::path b = CopyFixture("links.txt", "b.txt");
    fs::create_directories(Dir->Path / "folder.txt");
    // With no answer given, the answerer only records boxes; an empty record means none appeared.
    test::TModalAnswerer answerer;
    QVERIFY(Start(
        {QPath(Dir->Path / "missing.txt"), QPath(Dir->Path / "folder.txt"), QPath(a), QPath(b)}));
    QCOMPARE(Form->CurrentLogFileName(), QPath(a));
    QVERIFY(Form->LoadState().LastLoadTime >= 0);
    QVERIFY(Status()->SimpleText().startsWith(QStringLiteral("Log loaded in ")));
    QVERIFY(answerer.Seen.isEmpty());
  }

  void commandLineWithoutFilesOpensNothing() {
    test::TModalAnswerer answerer;
    // When no argument names an existing file, nothing is opened and no error box is shown.
    QVERIFY(Start({QPath(Dir->Path / "missing.txt"), QPath(Dir->Path)}));
    QCOMPARE(Form->CurrentLogFileName(), QString());
    QVERIFY(answerer.Seen.isEmpty());
    QCOMPARE(Status()->SimpleText(), QString());
  }

  void pageHandedToTheViewIsTheConvertersPage() {
    const fs::path log = CopyFixture("emoticons.txt", "emoticons.txt");
    // The INI file written here is later passed to the converter with --ini, so both sides use the
    // same settings.
    WriteIni("[preferences]\r\nOpenGoTo=0\r\n");
    QVERIFY(Start());
    QByteArray handed;
    // Connected before the open so that the page handed over during the load is caught.
    connect(View(), &THtmlView::PageHandedOver, this,
            [&](const QByteArray& bytes) { handed = bytes; });
    QVERIFY(Open(log));
    // The converter runs on the same log to produce the page the view is expected to receive.
    const test::TProgramResult converted = test::RunProgram(
        SKRIBO_CONVERT_EXE,
        {"--ini", (Program / "skribo.ini").string(), "--exe-name", "skribo", log.string()});
    QCOMPARE(converted.ExitCode, 0);
    QVERIFY(!handed.isEmpty());
    // A small log's window is the whole page, and the page the view keeps is the converter's.
    QCOMPARE(handed, QByteArray::fromStdString(converted.Out));
    QVERIFY(View()->Log());
    // The view's log store must also give the converter's output when asked for all its blocks.
    QCOMPARE(View()->Log()->Document(0, View()->Log()->BlockCount()), converted.Out);
    // The images of the page resolve in the view.
    QTRY_COMPARE_WITH_TIMEOUT(
        Eval(View(), QStringLiteral("Array.from(document.images).every(i => i.naturalWidth == 19)"))
            .toBool(),
        true, LoadTimeoutMs);
  }

  void statusTextsAndProgressOfALoad() {
    // A small log is used, so the status texts are a fixed sequence.
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QStringList texts;
    connect(Form.get(), &TfrmMain::StatusTextChanged, this,
            [&](const QString& text) { texts << text; });
    QVERIFY(Open(log));
    // Eight stage texts and one final text, in that order.
    QCOMPARE(texts.size(), 9);
    const QStringList expected = {
        QStringLiteral("Loading log \"chat.txt\"..."),
        QStringLiteral("Processing log \"chat.txt\"..."),
        QStringLiteral("Processing log \"chat.txt\" (preprocessing)..."),
        QStringLiteral("Processing log \"chat.txt\" (detecting format)..."),
        QStringLiteral("Processing log \"chat.txt\" (applying format)..."),
        QStringLiteral("Processing log \"chat.txt\" (applying options - emoticons)..."),
        QStringLiteral("Processing log \"chat.txt\" (applying options - detecting links)..."),
        QStringLiteral("Processing log \"chat.txt\" (rendering)..."),
    };
    QCOMPARE(texts.mid(0, 8), expected);
    // The final text carries the same load time the form reports.
    QCOMPARE(texts.at(8), QStringLiteral("Log loaded in %1ms").arg(Form->LoadState().LastLoadTime));
    QVERIFY(Status()->SimplePanel());
    // After the load, the progress bar is hidden and the status bar is back to a single panel.
    QVERIFY(!Child<QProgressBar>("ProgressBar")->isVisible());
    QCOMPARE(Status()->SimpleText(), texts.at(8));
  }

  void progressBarFollowsPanelOneWhileResized() {
    // A large log keeps the load going long enough to resize during several stages.
    const fs::path log = BigLog();
    QVERIFY(Start());
    auto* bar = Child<QProgressBar>("ProgressBar");
    QList<bool> placed;
    int sizes[] = {640, 900, 500};
    int next = 0;
    // Runs within the load, at each stage text.
    connect(Form.get(), &TfrmMain::StatusTextChanged, this, [&](const QString& text) {
      // Texts containing "(" are the sub-stages; only the first three trigger a resize.
      if (!text.contains(QStringLiteral("(")) || next >= 3) return;
      const int width = sizes[next++];
      // The resizes go wide, then wider, then narrower than the start, so the bar must follow in
      // both directions.
      Form->resize(width, 320);
      // The window system answers a resize in its own time.
      const bool resized = QTest::qWaitFor([&] { return Form->width() == width; }, 10000);
      // In every stage, the bar must sit in panel 1 of the status bar, with panel 0 still 205
      // pixels short.
      placed << (resized && bar->isVisible() && bar->parentWidget() == Status() &&
                 bar->geometry() == Status()->PanelRect(1) &&
                 Status()->PanelWidth(0) == Status()->width() - 205 && !Status()->SimplePanel());
    });
    QVERIFY(Open(log));
    // All three resizes must have been checked and must have passed.
    QCOMPARE(placed, (QList<bool>{true, true, true}));
    QCOMPARE(Status()->PanelWidth(0), Status()->width() - 205);
  }

  // Stages at which Escape cancels the load.
  void escapeDuringALoadEmptiesTheView_data() {
    QTest::addColumn<QString>("stage");
    QTest::newRow("detecting format") << QStringLiteral("(detecting format)");
    QTest::newRow("emoticons") << QStringLiteral("(applying options - emoticons)");
    QTest::newRow("rendering") << QStringLiteral("(rendering)");
  }
  void escapeDuringALoadEmptiesTheView() {
    QFETCH(QString, stage);
    const fs::path small = CopyFixture("conversations.txt", "small.txt");
    const fs::path log = BigLog();
    QVERIFY(Start());
    // A small log is shown first, so emptying the view can be told apart from never having shown a
    // page.
    QVERIFY(Open(small));
    bool pressed = false;
    // Escape is pressed once the status text reaches the stage from the data row.
    QMetaObject::Connection watch =
        AtStage(stage, pressed, [this] { Key(Form.get(), Qt::Key_Escape, {}); });
    QStringList texts;
    connect(Form.get(), &TfrmMain::StatusTextChanged, this,
            [&](const QString& text) { texts << text; });
    QSignalSpy shown(Form.get(), &TfrmMain::PageShown);
    // The checks that follow assume OpenLogFile returns only after the load has ended or been
    // cancelled.
    Form->OpenLogFile(QPath(log));
    disconnect(watch);
    // The stage was reached, so Escape was actually sent during the load.
    QVERIFY(pressed);
    QCOMPARE(shown.count(), 0);
    // A cancelled load leaves no load time and no load in progress.
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
    QVERIFY(!Form->LoadState().LoadInProgress);
    // The last status text is empty; the cancel leaves no message.
    QCOMPARE(texts.last(), QString());
    QCOMPARE(Status()->SimpleText(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(View()->IsComplete(), LoadTimeoutMs);
    // The earlier page is replaced with a blank one, not kept.
    QCOMPARE(View()->Page()->url(), QUrl(QStringLiteral("about:blank")));
    // The next load works as usual.
    QVERIFY(Open(small));
    QVERIFY(Status()->SimpleText().startsWith(QStringLiteral("Log loaded in ")));
  }

  // Logs dropped while another loads: the load is cancelled and the last of them opens.
  void secondOpenDuringALoadOpensAfterTheCancel() {
    // Both logs are dropped inside the detecting-format stage of a large load.
    const fs::path big = BigLog();
    const fs::path first = CopyFixture("links.txt", "first.txt");
    const fs::path last = CopyFixture("conversations.txt", "last.txt");
    QVERIFY(Start());
    bool dropped = false;
    QMetaObject::Connection watch = AtStage(u"(detecting format)"_s, dropped, [&] {
      Form->FileDropDrop({QPath(first)});
      Form->FileDropDrop({QPath(last)});
    });
    // Every page handed to the view is recorded, in order.
    QList<QByteArray> handed;
    connect(View(), &THtmlView::PageHandedOver, this,
            [&](const QByteArray& bytes) { handed << bytes; });
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    QSignalSpy shown(Form.get(), &TfrmMain::PageShown);
    Form->OpenLogFile(QPath(big));
    disconnect(watch);
    QVERIFY(dropped);
    // Across the cancelled load and the two drops, one LogOpened and one PageShown are emitted.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(shown.count(), 1);
    // The second drop, not the first, is the one that opens.
    QCOMPARE(Form->CurrentLogFileName(), QPath(last));
    QVERIFY(Form->LoadState().LastLoadTime >= 0);
    QVERIFY(!Form->LoadState().LoadInProgress);
    QVERIFY(Status()->SimpleText().startsWith(QStringLiteral("Log loaded in ")));
    // Only the last log reached the view.
    QCOMPARE(handed.size(), 1);
    // The converter output for the last log is the page expected in the view.
    const test::TProgramResult converted = test::RunProgram(SKRIBO_CONVERT_EXE, {last.string()});
    QCOMPARE(converted.ExitCode, 0);
    QCOMPARE(handed[0], QByteArray::fromStdString(converted.Out));
  }

  // The window closed in the middle of a load: the load unwinds, nothing is shown, and the
  // window's closing work (placement, clean-up) is done.
  void closingDuringALoadEndsItCleanly_data() {
    // Stages at which the window is closed during a load.
    QTest::addColumn<QString>("stage");
    QTest::newRow("detecting format") << QStringLiteral("(detecting format)");
    QTest::newRow("rendering") << QStringLiteral("(rendering)");
  }
  void closingDuringALoadEndsItCleanly() {
    QFETCH(QString, stage);
    const fs::path log = BigLog();
    // A file placed in the program folder; the closing work must remove it.
    test::WriteBytes(Program / "left.tmp", "x");
    QVERIFY(Start());
    bool closed = false;
    // Closing the window from inside the stage handler unwinds the running load.
    QMetaObject::Connection watch = AtStage(stage, closed, [this] { Form->close(); });
    QSignalSpy shown(Form.get(), &TfrmMain::PageShown);
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    Form->OpenLogFile(QPath(log));
    disconnect(watch);
    QVERIFY(closed);
    // The load had started, but no page was shown.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(shown.count(), 0);
    QVERIFY(!Form->isVisible());
    QVERIFY(!Form->LoadState().LoadInProgress);
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
    // The file written before start was removed during closing.
    QVERIFY(!fs::exists(Program / "left.tmp"));
    TIniFile ini(U(Program / "skribo.ini"));
    // The placement was still saved on this close.
    QCOMPARE(ini.ReadString(u"position", u"WinState", u""), std::u16string(u"0"));
  }

  // An exception that escapes an event handler reaches the general error handling: a box with
  // its message, and the program goes on.
  void exceptionFromAnEventHandlerIsShownAndTheProgramGoesOn() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    // A widget whose key handler always throws.
    class TFailingWidget : public QWidget {
     public:
      using QWidget::QWidget;

     protected:
      void keyPressEvent(QKeyEvent*) override {
        throw std::runtime_error("the key handler failed");
      }
    };
    // Made a child of the form, so it is destroyed along with it.
    auto* failing = new TFailingWidget(Form.get());
    test::TModalAnswerer answerer([&](QWidget* modal) { Press(modal, "OK"); });
    // Posting, rather than sending, delivers the key through the event loop, so the exception
    // leaves an event handler and not this test's call.
    QCoreApplication::postEvent(failing,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier));
    // Exactly one box, recorded and answered OK.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, WaitMs);
    QVERIFY2(answerer.Seen[0].startsWith(QStringLiteral("ErrorBox")), qPrintable(answerer.Seen[0]));
    // The box shows the exception's message.
    QVERIFY2(answerer.Seen[0].contains(QStringLiteral("the key handler failed")),
             qPrintable(answerer.Seen[0]));
    QVERIFY(Form->isVisible());
    // After the error, the window stays open and loads a log as usual.
    QVERIFY(Open(log));
    QVERIFY(Status()->SimpleText().startsWith(QStringLiteral("Log loaded in ")));
  }

  void escapeWithoutALoadDoesNothing() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    // Escape goes to the view's key target and to the form; with no load running, neither has an
    // effect.
    Key(ViewKeys(), Qt::Key_Escape, {});
    Key(Form.get(), Qt::Key_Escape, {});
    // No cancel is requested when nothing is loading.
    QVERIFY(!Form->LoadState().CancelLoad);
    // The shown page remains; only a cancelled load blanks the view.
    QVERIFY(View()->Page()->url() != QUrl(QStringLiteral("about:blank")));
  }
};

int main(int argc, char** argv) {
  // Runs this class through the fixture's runner and returns its result as the exit status.
  return RunMainWindowTests<TMainWindowTest>(argc, argv);
}

#include "MainWindowTest.moc"
