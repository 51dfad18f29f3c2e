// The main window's size and place, the place of its boxes, the status texts that do not fit, and
// the find dialog kept clear of its match, under a virtual display.
#include "MainWindowFixture.h"

class TMainWindowLayoutTest : public TMainWindowFixture {
  Q_OBJECT

 private slots:
  // Sets a normal rectangle, closes, and reads the INI file; then starts again to check the
  // rectangle comes back, and repeats the round trip for the maximised state.
  void placementIsSavedAndRestored() {
    QVERIFY(Start());
    Form->setGeometry(40, 50, 600, 400);
    // The window system applies the new geometry in its own time, so the comparison is retried
    // until it holds or WaitMs runs out.
    QTRY_COMPARE_WITH_TIMEOUT(Form->geometry(), QRect(40, 50, 600, 400), WaitMs);
    // A null rectangle marks a window without a frame; the key then holds the client rectangle as
    // left;top;left+width;top+height, so 40,50 600x400 gives 40;50;640;450.
    const QRect frame = Form->frameGeometry() == Form->geometry() ? QRect() : Form->frameGeometry();
    Form->close();
    // Destroying the window here makes the next Start build a new one from the INI file that
    // closing wrote.
    Form.reset();
    TIniFile ini(U(Program / "skribo.ini"));
    // WinState 0 is what a normal, not maximised, window leaves behind.
    QCOMPARE(ini.ReadString(u"position", u"WinState", u""), std::u16string(u"0"));
    // The frame's rectangle, which is the client area's where no window manager draws a frame.
    QCOMPARE(ini.ReadString(u"position", PositionKey(), u""),
             frame.isNull() ? std::u16string(u"40;50;640;450") : Ltrb(frame));
    QVERIFY(Start());
    // Read back exactly as set, with no retry, because the placement is restored while the window
    // is built.
    QCOMPARE(Form->geometry(), QRect(40, 50, 600, 400));
    QVERIFY(!Form->isMaximized());
    Form->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(Form->isMaximized(), WaitMs);
    Form->close();
    Form.reset();
    QVERIFY(Start());
    // The maximised state alone is restored; the normal rectangle must survive under it.
    QVERIFY(Form->isMaximized());
    Form->showNormal();
    // Leaving maximised goes back to the rectangle saved before maximising, not to the design
    // size.
    QTRY_COMPARE_WITH_TIMEOUT(Form->geometry(), QRect(40, 50, 600, 400), WaitMs);
  }

  // One row starts with no INI file; the other keeps a position under WinPos1x1, which the row
  // assumes is not the key PositionKey() gives for the test display, so it is ignored.
  void startsAtTheDesignSizeWhereNoPositionIsKept_data() {
    QTest::addColumn<QString>("ini");
    QTest::newRow("first start") << QString();
    QTest::newRow("another screen size's position")
        << QStringLiteral("[position]\r\nWinState=0\r\nWinPos1x1=10;10;900;900\r\n");
  }
  void startsAtTheDesignSizeWhereNoPositionIsKept() {
    QFETCH(QString, ini);
    // The first-start row writes nothing, so no INI file exists.
    if (!ini.isEmpty()) WriteIni(ini.toStdString());
    QVERIFY(Start());
    // 467x220 is the design size; the header spans its full width at 40 pixels high.
    QCOMPARE(Form->size(), QSize(467, 220));
    QCOMPARE(Child<QWidget>("pnlHeader")->geometry(), QRect(0, 0, 467, 40));
  }

  // Kept values are left;top;right;bottom; frame is where the window should end up. Width and
  // height come from the kept value, the top is pulled down to 0, and a far-left window keeps 40
  // pixels on screen: -5000 with width 600 gives -560, since -560+600=40, and -32000 with width
  // 500 gives -460.
  void keptPositionsLeaveTheTitleBarWithinReach_data() {
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QRect>("frame");
    // The screen's work area starts at 0,0; 40 pixels of the title bar stay on it.
    QTest::newRow("top-left corner") << "0;0;600;400" << QRect(0, 0, 600, 400);
    QTest::newRow("above the screen") << "100;-300;700;100" << QRect(100, 0, 600, 400);
    QTest::newRow("far off to the left") << "-5000;40;-4400;440" << QRect(-560, 40, 600, 400);
    QTest::newRow("minimised on Windows")
        << "-32000;-32000;-31500;-31700" << QRect(-460, 0, 500, 300);
  }
  void keptPositionsLeaveTheTitleBarWithinReach() {
    QFETCH(QString, kept);
    QFETCH(QRect, frame);
    // Every expected frame in the data assumes the work area starts at the origin.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().topLeft() == QPoint(0, 0));
    // The kept value goes under the key the program reads for this display, so it is not ignored
    // as in the design-size test.
    WriteIni("[position]\r\nWinState=0\r\n" +
             QString::fromStdU16String(PositionKey()).toStdString() + "=" + kept.toStdString() +
             "\r\n");
    QVERIFY(Start());
    // A window manager may keep more of a window on the screen than the program does.
    const auto placed = [&] {
      // Size and top must match exactly; the left edge may lie anywhere from the expected value up
      // to 0. For -560 any left in -560..0 passes; for 100 only 100 does.
      const QRect now = Form->frameGeometry();
      // std::max keeps the range from being empty when the expected left is positive.
      return now.size() == frame.size() && now.top() == frame.top() && now.left() >= frame.left() &&
             now.left() <= std::max(frame.left(), 0);
    };
    // On failure the message shows the frame actually reached.
    QTRY_VERIFY2_WITH_TIMEOUT(placed(),
                              qPrintable(QStringLiteral("%1,%2 %3x%4")
                                             .arg(Form->frameGeometry().left())
                                             .arg(Form->frameGeometry().top())
                                             .arg(Form->frameGeometry().width())
                                             .arg(Form->frameGeometry().height())),
                              WaitMs);
    // Saved as it is now, frame included.
    const QRect now = Form->frameGeometry();
    // Closing writes the placement; the key is read at once without destroying the window, and
    // must hold the frame as it now is.
    Form->close();
    QCOMPARE(TIniFile(U(Program / "skribo.ini")).ReadString(u"position", PositionKey(), u""),
             Ltrb(now));
  }

  // Qt options such as -reverse, passed as program arguments, must reach the program as plain
  // arguments and not be applied by Qt.
  void qtOptionsOnTheCommandLineAreLogNames() {
    auto* app = static_cast<TSkriboApplication*>(QCoreApplication::instance());
    // The program keeps its own copy of the arguments, which must equal the fixture's list
    // unchanged.
    QCOMPARE(app->ProgramArguments(), QtOptionsAsArguments);
    // QCoreApplication sees only the program name, so no option is left for Qt to act on.
    QCOMPARE(QCoreApplication::arguments().size(), 1);
    // Left-to-right layout and a style not named windows show that options setting these were not
    // applied.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    // compare returns non-zero when the names differ, so this passes only for a style other than
    // windows.
    QVERIFY2(QApplication::style()->name().compare(QStringLiteral("windows"), Qt::CaseInsensitive),
             qPrintable(QApplication::style()->name()));
    // A log named like an option, in the current folder, is opened.
    CopyFixture("conversations.txt", "-reverse");
    const QString folder = QDir::currentPath();
    // The name on the command line is relative, so it resolves against the current folder while
    // the program starts.
    QVERIFY(QDir::setCurrent(QPath(Dir->Path)));
    const bool started = Start(app->ProgramArguments());
    // The folder is restored before QVERIFY, which returns from the test at once on failure and
    // would otherwise leave the current folder changed.
    QDir::setCurrent(folder);
    QVERIFY(started);
    QCOMPARE(Form->CurrentLogFileName(), QStringLiteral("-reverse"));
    // LastLoadTime is -1 until a load completes, so a value of 0 or more shows that the log was
    // loaded.
    QVERIFY(Form->LoadState().LastLoadTime >= 0);
  }

  void boxesAreCentredOnTheWindowOrBeforeItOnTheScreen() {
    // A preferences value written before start-up makes the program ask a question at start, and
    // again on each later check.
    const std::u16string prefs = u"Software\\Dravik\\Velmora2\\Ann\\Preferences";
    {
      // The braces end the registry object before Start reads the value.
      TRegistry reg(THive::CurrentUser);
      QVERIFY(reg.OpenKey(prefs, true));
      reg.WriteInteger(u"LogNameShort", 1);
    }
    QList<QPoint> centres;
    // Every modal box records its frame centre and is answered No.
    test::TModalAnswerer answerer([&](QWidget* modal) {
      centres << modal->frameGeometry().center();
      Press(modal, "No");  // and the question comes again with the next check
    });
    // At start-up the question comes before the window is shown.
    QVERIFY(Start());
    // Exactly one box appears during start-up.
    QCOMPARE(centres.size(), 1);
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    // With no window shown yet, the box is centred on the work area.
    QVERIFY2(CentredNear(centres[0], screen), qPrintable(QStringLiteral("%1,%2 for %3,%4")
                                                             .arg(centres[0].x())
                                                             .arg(centres[0].y())
                                                             .arg(screen.x())
                                                             .arg(screen.y())));
    // Later it is centred on the window, wherever that is.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the window's centre one fifth of the work area's height below the area's centre; for an
    // area 1000 high that is 200 pixels lower, so a box centred on the screen would fail the next
    // check.
    const QPoint moved = area.center() + QPoint(0, area.height() / 5) - Form->rect().center();
    Form->move(moved);
    QTRY_COMPARE_WITH_TIMEOUT(Form->pos(), moved, WaitMs);
    // Ctrl+Alt+A on the view's key target starts the check that asks the question again.
    Key(ViewKeys(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(centres.size(), 2, WaitMs);
    // The second box must be centred on the moved window, not on the screen.
    const QPoint window = Form->geometry().center();
    QVERIFY2(CentredNear(centres[1], window), qPrintable(QStringLiteral("%1,%2 for %3,%4")
                                                             .arg(centres[1].x())
                                                             .arg(centres[1].y())
                                                             .arg(window.x())
                                                             .arg(window.y())));
  }

  void registryErrorsAtStartUpAreCentredOnTheScreen() {
    // Start-up with the registry broken brings up one or more error boxes; each is answered OK.
    BreakRegistryHives();
    QList<QPoint> centres;
    test::TModalAnswerer answerer([&](QWidget* modal) {
      centres << modal->frameGeometry().center();
      Press(modal, "OK");
    });
    QVERIFY(Start());
    // At least one box must have appeared.
    QVERIFY(!centres.isEmpty());
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Each box is checked on its own; a failure names the box from the answerer's record.
    for (int i = 0; i < centres.size(); ++i)
      QVERIFY2(CentredNear(centres[i], screen), qPrintable(answerer.Seen[i]));
  }

  // room is not used as text: its width is the space allowed. whole means the text fits, name
  // means only the quoted file name is shortened, and end means plain right elision. A text with
  // no quotes, or an empty name between them, falls back to end.
  void statusTextsGiveUpTheFileNameFirst_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room");  // the width: this text's
    // "whole", "name": the name shortened, "end": cut at the end
    QTest::addColumn<QString>("expected");
    // The file name sits between double quotes, which mark the part that may be shortened.
    const QString stage = QStringLiteral("Processing log \"%1\" (detecting format)...");
    const QString name = QStringLiteral("conversations with the whole team 2025-01-17.txt");
    QTest::newRow("fits") << stage.arg(name) << stage.arg(name) << "whole";
    QTest::newRow("long name") << stage.arg(name) << stage.arg(QStringLiteral("conv…txt"))
                               << "name";
    QTest::newRow("only the ellipsis left of the name")
        << stage.arg(name) << stage.arg(QStringLiteral("…")) << "name";
    QTest::newRow("no room for the stage")
        << stage.arg(name) << QStringLiteral("Processing log") << "end";
    QTest::newRow("no quotes") << QStringLiteral("Log loaded in 123456789ms and some more words")
                               << QStringLiteral("Log loaded in") << "end";
    QTest::newRow("empty name") << stage.arg(QString()) << QStringLiteral("Processing log \"\" (")
                                << "end";
  }
  void statusTextsGiveUpTheFileNameFirst() {
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(QString, expected);
    // Measured with the font of a newly made status bar, so the widths match what the panel draws.
    const QFontMetrics metrics = TStatusBar().fontMetrics();
    const int width = metrics.horizontalAdvance(room);
    const QString shown = ElideStatusText(text, metrics, width);
    // Whatever the mode, the result must fit the given width.
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    if (expected == QLatin1String("whole")) {
      QCOMPARE(shown, text);
    } else if (expected == QLatin1String("end")) {
      // Cutting at the end must give exactly what Qt's own right elision gives.
      QCOMPARE(shown, metrics.elidedText(text, Qt::ElideRight, width));
    } else {
      // The first and last double quotes bound the name. In "Processing log \"…\" …" the opening
      // quote is at index 15, so everything up to and including it must be kept.
      const qsizetype open = text.indexOf(u'"'), close = text.lastIndexOf(u'"');
      QVERIFY2(shown.startsWith(text.left(open + 1)), qPrintable(shown));
      // Everything from the closing quote to the end, the stage included, must be kept unchanged.
      QVERIFY2(shown.endsWith(text.mid(close)), qPrintable(shown));
      QVERIFY2(shown.contains(u'…'), qPrintable(shown));
    }
  }

  void stageStaysReadableAtTheDesignSize() {
    // A large log keeps the load long enough for the detecting-format stage to be seen on screen.
    const fs::path log = BigLog();
    const fs::path named = Dir->Path / "conversations with the whole team 2025-01-17.txt";
    // The long name is what makes the stage text too wide for the design-size window.
    fs::rename(log, named);
    QVERIFY(Start());
    QCOMPARE(Form->size(), QSize(467, 220));
    QString full, shown;
    QMetaObject::Connection watch =
        connect(Form.get(), &TfrmMain::StatusTextChanged, this, [&](const QString& text) {
          // Only the detecting-format stage is captured; the other status texts pass through
          // untouched.
          if (!text.contains(QStringLiteral("(detecting format)"))) return;
          // Panel 0 keeps the full text, while the shown text is what fits the panel.
          full = Status()->PanelText(0);
          shown = Status()->ShownPanelText(0);
        });
    QVERIFY(Open(named));
    // Disconnected before the locals the lambda captures go out of scope.
    disconnect(watch);
    QCOMPARE(full,
             QStringLiteral("Processing log \"conversations with the whole team 2025-01-17.txt\" "
                            "(detecting format)..."));
    QVERIFY2(shown.startsWith(QStringLiteral("Processing log \"")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("\" (detecting format)...")), qPrintable(shown));
    QVERIFY2(shown.contains(u'…'), qPrintable(shown));
  }

  // The rows imply an 8-pixel gap between the dialog and the match. Above a match at 500 the top
  // is 500-150-8=342; below a match ending at 506 it is 506+8=514. The nearer side is chosen when
  // both fit; when neither fits, the side with more room is used and the dialog is kept on screen.
  void findDialogPlaceClearOfTheMatch_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("match");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 1024);
    QTest::newRow("clear of the match stays")
        << screen << QRect(800, 600, 420, 150) << QRect(100, 100, 60, 16) << QPoint(800, 600);
    QTest::newRow("above is nearer")
        << screen << QRect(100, 380, 420, 150) << QRect(150, 500, 60, 16) << QPoint(100, 342);
    QTest::newRow("below is nearer")
        << screen << QRect(100, 480, 420, 150) << QRect(150, 490, 60, 16) << QPoint(100, 514);
    QTest::newRow("no room above")
        << screen << QRect(100, 50, 420, 150) << QRect(150, 100, 60, 16) << QPoint(100, 124);
    QTest::newRow("no room below")
        << screen << QRect(100, 900, 420, 150) << QRect(150, 950, 60, 16) << QPoint(100, 792);
    QTest::newRow("room on neither side: the roomier, on the screen")
        << QRect(0, 0, 800, 300) << QRect(0, 0, 420, 150) << QRect(10, 140, 60, 16)
        << QPoint(0, 150);
    QTest::newRow("left edge brought onto the screen")
        << screen << QRect(-50, 380, 420, 150) << QRect(100, 500, 60, 16) << QPoint(0, 342);
  }
  void findDialogPlaceClearOfTheMatch() {
    QFETCH(QRect, screen);
    QFETCH(QRect, frame);
    QFETCH(QRect, match);
    QFETCH(QPoint, expected);
    // The placement function is called directly, with no window involved.
    QCOMPARE(PlaceClearOf(frame, match, screen), expected);
  }

  void findDialogMovesOffTheMatchItHighlights() {
    // The fixture log holds one match for shorter and several for bob.
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    Form->btnSearchClick();
    auto* search = Child<TfrmSearch>("frmSearch");
    QVERIFY(QTest::qWaitForWindowExposed(search));
    QSignalSpy done(search, &TfrmSearch::SearchDone);
    // The view's rectangle in global coordinates, so it can be compared with LastMatch.
    const QRect view(View()->mapToGlobal(QPoint(0, 0)), View()->size());
    // One match, and many (the script counts them as the view's find does, or gives no place).
    for (const char* text : {"shorter", "bob"}) {
      search->findChild<QLineEdit*>(u"edFind"_s)->setText(QString::fromLatin1(text));
      search->btnFindNextClick();
      // Each search emits SearchDone once; the spy waits for it.
      QVERIFY(done.wait(LoadTimeoutMs));
      const QRect found = search->LastMatch();
      // The match rectangle must lie inside the visible view.
      QVERIFY2(view.contains(found),
               qPrintable(QStringLiteral("%1: match at %2,%3 %4x%5 in a view at %6,%7 %8x%9")
                              .arg(QString::fromLatin1(text))
                              .arg(found.x())
                              .arg(found.y())
                              .arg(found.width())
                              .arg(found.height())
                              .arg(view.x())
                              .arg(view.y())
                              .arg(view.width())
                              .arg(view.height())));
      // A match less than 40 pixels high covers a line of text, not a large part of the view.
      QVERIFY2(search->LastMatch().height() < 40, text);
    }
    search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("shorter"));
    search->btnFindNextClick();
    QVERIFY(done.wait(LoadTimeoutMs));
    const QRect match = search->LastMatch();
    // An empty rectangle would mean no place was reported for the match.
    QVERIFY(!match.isEmpty());
    // Laid over the match, the dialog moves off it when the same (only) match is found again.
    search->move(match.center() - search->frameGeometry().center() +
                 search->frameGeometry().topLeft());
    // The move is applied asynchronously, so the overlap is awaited before searching again.
    QTRY_VERIFY_WITH_TIMEOUT(search->frameGeometry().intersects(match), WaitMs);
    search->btnFindNextClick();
    QVERIFY(done.wait(LoadTimeoutMs));
    // With a single match, finding again returns the same rectangle.
    QCOMPARE(search->LastMatch(), match);
    // Finding the match again must move the dialog clear of it.
    QTRY_VERIFY_WITH_TIMEOUT(!search->frameGeometry().intersects(match), WaitMs);
    // The new place must also leave the whole frame inside the work area.
    QVERIFY(search->screen()->availableGeometry().contains(search->frameGeometry()));
  }
};

int main(int argc, char** argv) {
  // Runs this class through the fixture's runner and returns its result as the exit status.
  return RunMainWindowTests<TMainWindowLayoutTest>(argc, argv);
}

#include "MainWindowLayoutTest.moc"
