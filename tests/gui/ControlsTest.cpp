// The image button and the message dialogs against real widgets under a virtual display.
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ControlsTestSupport.h"
#include "controls/MyDialogs.h"
#include "controls/RynImgBtn.h"

using skribo::TMessageForm;
using skribo::TMsgDlgType;
using skribo::TRynImgBtn;
using TState = skribo::TRynImgBtn::TButtonState;
using namespace Qt::StringLiterals;

// Registering these types lets them serve as QTest data columns, so QFETCH and QCOMPARE can carry
// them.
Q_DECLARE_METATYPE(TState)
Q_DECLARE_METATYPE(skribo::TMsgDlgType)

using namespace skribo::test;
// Waits for the window system or the log view; long enough for a machine busy with other work.
constexpr int WaitMs = 20000;

// Each test slot gets a fresh host window from init, and cleanup destroys it. Anything parented to
// the host goes with it, including extra buttons. Colours are read back by grabbing the host, so
// each check sees what a real paint would show.
class TControlsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> Host;
  QWidget* Under = nullptr;  // a sibling lying under the buttons' place
  QWidget* Probe = nullptr;  // a sibling whose repaint flushes every pending paint
  TRynImgBtn* Btn = nullptr;

  // The button is parented to Host and placed at 10,10, inside the teal Under sibling. Any pixel
  // the button leaves unpainted therefore shows either teal or the host's grey, depending on what
  // the button fills.
  TRynImgBtn* MakeButton(bool lowColor = false) {
    auto* button = new TRynImgBtn(Host.get(), lowColor);
    button->move(10, 10);
    button->show();
    return button;
  }
  // The imageByState rows show what each image is for: red Img1 is the normal look, green Img2 the
  // hover look and blue Img3 the pressed look. The 10 x 10 yellow Img4 is the disabled image, and
  // being smaller it shows whether the button paints around it.
  void SetFourImages(TRynImgBtn& button) {
    button.SetImg1(Solid(20, 20, Red));
    button.SetImg2(Solid(20, 20, Green));
    button.SetImg3(Solid(20, 20, Blue));
    button.SetImg4(Solid(10, 10, Yellow));
  }
  // The colour a fresh paint of the host gives at a point of a button, with everything under it.
  QColor ColourAt(QWidget* button, QPoint pos) const {
    // mapTo turns button coordinates into host coordinates. Grabbing a 1 x 1 rectangle of the host
    // renders that spot afresh, with every sibling that overlaps it.
    return Host->grab(QRect(button->mapTo(Host.get(), pos), QSize(1, 1)))
        .toImage()
        .pixelColor(0, 0);
  }
  // Paint requests are queued and combined, so the probe's paint, asked for after the change, is
  // used as a marker. Once its counter rises, earlier requests are taken as painted. qWaitFor
  // returns false if that never happens within its default timeout.
  bool Flush(TPaintCounter& probeCounter) {
    const int before = probeCounter.Count;
    Probe->update();
    return QTest::qWaitFor([&] { return probeCounter.Count > before; });
  }

 private slots:
  void initTestCase() {
    TModalGuard::Instance();
    // The custom-type row of prepareSetsCaptionAndDefault expects this name as the caption when
    // none is given.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora Skribo"));
  }

  // The host is a grey 240 x 120 window. Teal Under covers 0..59 in both directions, so it lies
  // beneath the button, while Probe sits at 200,80 clear of everything. Colour checks are only
  // valid once the window is exposed, which the final wait ensures.
  void init() {
    Host = std::make_unique<QWidget>();
    Host->setAutoFillBackground(true);
    QPalette palette = Host->palette();
    palette.setColor(QPalette::Window, Grey);
    Host->setPalette(palette);
    Host->setGeometry(40, 40, 240, 120);
    Under = new QWidget(Host.get());
    Under->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, Teal);
    Under->setPalette(palette);
    Under->setGeometry(0, 0, 60, 60);
    Probe = new QWidget(Host.get());
    Probe->setGeometry(200, 80, 10, 10);
    Btn = MakeButton();
    Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(Host.get()));
  }
  void cleanup() { Host.reset(); }

  void imageByState_data() {
    QTest::addColumn<QString>("steps");  // e enter, p press, d disable, l lock, u unlock
    QTest::addColumn<QColor>("inner");   // inside the 10 x 10 disabled image
    QTest::addColumn<QColor>("outer");   // outside it
    QTest::addColumn<TState>("state");
    // Steps are applied in the order given. The inner point reads the 10 x 10 disabled image and
    // the outer point what surrounds it.
    QTest::newRow("normal") << "" << Red << Red << TState::Up;
    QTest::newRow("hover") << "e" << Green << Green << TState::Up;
    QTest::newRow("pressed") << "p" << Blue << Blue << TState::Down;
    QTest::newRow("hover then pressed") << "ep" << Blue << Blue << TState::Down;
    // A disabled button draws its yellow image in the top-left corner and fills the rest with the
    // host's grey, not the teal lying under it.
    QTest::newRow("disabled") << "d" << Yellow << Grey << TState::Disabled;
    QTest::newRow("locked") << "l" << Blue << Blue << TState::Down;
    QTest::newRow("unlocked while hovering") << "elu" << Red << Red << TState::Up;
    // Locking a disabled button reports Down, yet the disabled image stays in the corner with the
    // pressed image around it.
    QTest::newRow("disabled, then locked") << "dl" << Yellow << Blue << TState::Down;
    QTest::newRow("locked, then disabled") << "ld" << Yellow << Grey << TState::Disabled;
  }
  void imageByState() {
    QFETCH(QString, steps);
    QFETCH(QColor, inner);
    QFETCH(QColor, outer);
    QFETCH(TState, state);
    SetFourImages(*Btn);
    for (QChar step : steps) {
      if (step == u'e') Enter(Btn);
      if (step == u'p') Press(Btn, Qt::LeftButton);
      if (step == u'd') Btn->SetEnabled(false);
      if (step == u'l') Btn->SetLockPushed(true);
      if (step == u'u') Btn->SetLockPushed(false);
    }
    QCOMPARE(Btn->ButtonState(), state);
    // {5,5} lies inside the 10 x 10 disabled image and {15,15} outside it.
    QCOMPARE(ColourAt(Btn, {5, 5}), inner);
    QCOMPARE(ColourAt(Btn, {15, 15}), outer);
  }

  // Setting only Img1 copies it into Img2 and Img3 but leaves Img4 empty. With no disabled image,
  // a disabled button still shows Img1.
  void onlyImg1ShowsEverywhere() {
    Btn->SetImg1(Solid(20, 20, Red));
    QCOMPARE(Btn->Img2(), Btn->Img1());
    QCOMPARE(Btn->Img3(), Btn->Img1());
    QVERIFY(Btn->Img4().isNull());
    Enter(Btn);
    QCOMPARE(ColourAt(Btn, {15, 15}), Red);
    Press(Btn, Qt::LeftButton);
    QCOMPARE(ColourAt(Btn, {15, 15}), Red);
    Release(Btn, Qt::LeftButton);
    Btn->SetEnabled(false);
    QCOMPARE(ColourAt(Btn, {15, 15}), Red);
  }

  void imagesLaterThanImg1AreCompletedWhenPainted() {
    // Img2 and Img3 already hold pictures when Img1 arrives; emptying them later gets Img1 back.
    SetFourImages(*Btn);
    Btn->SetImg3(QImage());
    Press(Btn, Qt::LeftButton);
    QCOMPARE(ColourAt(Btn, {15, 15}), Red);
    QCOMPARE(Btn->Img3(), Btn->Img1());
  }

  void repaintsWhenNeeded_data() {
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("repaints");
    // A new hover image set while the pointer is outside is invisible, so no repaint is expected.
    // A new pressed or disabled image is expected to repaint even outside.
    QTest::newRow("Img2 outside") << false << 2 << false;
    QTest::newRow("Img2 while hovering") << true << 2 << true;
    QTest::newRow("Img3 outside") << false << 3 << true;
    QTest::newRow("Img4 outside") << false << 4 << true;
  }
  void repaintsWhenNeeded() {
    QFETCH(bool, hovering);
    QFETCH(int, image);
    QFETCH(bool, repaints);
    SetFourImages(*Btn);
    if (hovering) Enter(Btn);
    // Both counters are attached before the first flush, so paints left over from setting the
    // images are drained. Count is then zeroed so that only paints caused by the change are
    // counted.
    TPaintCounter probe(Probe);
    TPaintCounter button(Btn);
    QVERIFY(Flush(probe));
    button.Count = 0;
    const QImage white = Solid(20, 20, Qt::white);
    if (image == 2) Btn->SetImg2(white);
    if (image == 3) Btn->SetImg3(white);
    if (image == 4) Btn->SetImg4(white);
    QVERIFY(Flush(probe));
    QCOMPARE(button.Count > 0, repaints);
    if (!hovering && image == 2) {
      // The new hover image is there at the next enter.
      Enter(Btn);
      QCOMPARE(ColourAt(Btn, {5, 5}), QColor(Qt::white));
    }
  }

  // With auto size off, a new image leaves the size alone. Turning auto size on takes Img1's size
  // at once, and later Img1 changes resize the button again.
  void autoSize() {
    Btn->resize(60, 20);
    Btn->SetAutoSize(false);
    Btn->SetImg1(Solid(39, 39, Red));
    QCOMPARE(Btn->size(), QSize(60, 20));
    Btn->SetAutoSize(true);
    QCOMPARE(Btn->size(), QSize(39, 39));
    Btn->SetImg1(Solid(55, 39, Red));
    QCOMPARE(Btn->size(), QSize(55, 39));
  }

  void stretchAndIcon() {
    Btn->SetAutoSize(false);
    Btn->resize(21, 21);
    Btn->SetImg1(Solid(10, 10, Red));
    Btn->SetImgIcon(Solid(4, 4, Magenta));
    // (21 - 4) div 2 = 8: the icon covers 8 to 11.
    QCOMPARE(ColourAt(Btn, {8, 8}), Magenta);
    QCOMPARE(ColourAt(Btn, {11, 11}), Magenta);
    QCOMPARE(ColourAt(Btn, {7, 7}), Red);
    QCOMPARE(ColourAt(Btn, {12, 12}), Grey);  // the parent's colour, not what lies under
    // Stretched, the 10 x 10 image fills all 21 x 21, so 18,18 turns red. The icon keeps its
    // natural size in the centre, still covering 8..11.
    Btn->SetStretch(true);
    QCOMPARE(ColourAt(Btn, {18, 18}), Red);
    QCOMPARE(ColourAt(Btn, {9, 9}), Magenta);
  }

  void lowColour() {
    // The low-colour button is created after Btn at the same place. Being the later sibling, it is
    // drawn on top, so the grabs read it.
    auto* low = MakeButton(true);
    QVERIFY(low->IsLowColor());
    low->SetImgIcon(Solid(4, 4, Magenta));
    // Without Img1 the low-colour rule does not apply: the icon shows.
    low->resize(20, 20);
    QCOMPARE(ColourAt(low, {9, 9}), Magenta);
    low->SetImg1(Solid(20, 20, Red));
    // Once Img1 is set, a low-colour button shows the palette's Button colour at both the image
    // point and the icon point. The check that this colour is neither red nor magenta keeps those
    // comparisons meaningful.
    const QColor face = low->palette().color(QPalette::Button);
    QVERIFY(face != Red && face != Magenta);
    QCOMPARE(ColourAt(low, {2, 2}), face);
    QCOMPARE(ColourAt(low, {9, 9}), face);
  }

  void transparency_data() {
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QColor>("key");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QColor>("left");    // where the picture is black
    QTest::addColumn<QColor>("right");   // where it is red
    QTest::addColumn<QColor>("centre");  // where the icon would be
    // HalfBlack is black on the left half and red on the right, going by these columns. Opaque,
    // the 2 x 2 icon shows in the centre. In every transparent row the icon is absent: the centre
    // shows the picture or, where the key removes it, teal.
    QTest::newRow("opaque") << false << QColor(Qt::black) << false << QColor(Qt::black) << Red
                            << Magenta;
    QTest::newRow("black key") << true << QColor(Qt::black) << false << Teal << Red << Red;
    QTest::newRow("red key") << true << Red << false << QColor(Qt::black) << Teal << Teal;
    // An invalid key colour removes no pixels, but the button still counts as transparent, so the
    // icon is not drawn.
    QTest::newRow("no colour") << true << QColor() << false << QColor(Qt::black) << Red << Red;
    QTest::newRow("black key, stretched")
        << true << QColor(Qt::black) << true << Teal << Red << Red;
  }
  void transparency() {
    QFETCH(bool, transparent);
    QFETCH(QColor, key);
    QFETCH(bool, stretch);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QFETCH(QColor, centre);
    Btn->SetAutoSize(false);
    Btn->resize(20, 20);
    Btn->SetImg1(stretch ? HalfBlack(10, 10) : HalfBlack(20, 20));
    Btn->SetImgIcon(Solid(2, 2, Magenta));  // at 9 to 10
    Btn->SetStretch(stretch);
    // The key is set before transparency is switched on, so the first transparent paint already
    // uses it.
    Btn->SetTransparentColor(key);
    Btn->SetTransparent(transparent);
    QCOMPARE(ColourAt(Btn, {3, 15}), left);
    QCOMPARE(ColourAt(Btn, {16, 3}), right);
    QCOMPARE(ColourAt(Btn, {10, 10}), centre);
  }

  void transparentBackToOpaqueFillsWithParentColour() {
    Btn->SetAutoSize(false);
    Btn->resize(20, 20);
    Btn->SetImg1(HalfBlack(20, 20));
    Btn->SetTransparent(true);
    // The black half is the removed colour here, so the teal sibling under the button shows
    // through.
    QCOMPARE(ColourAt(Btn, {3, 3}), Teal);
    Btn->SetImg1(Solid(10, 10, Red));
    Btn->SetTransparent(false);
    // Back to opaque with a 10 x 10 image, the uncovered area is filled with the host's grey, not
    // with the teal that showed while transparent.
    QCOMPARE(ColourAt(Btn, {15, 15}), Grey);
  }

  void mouseEventsOfAnActiveButton() {
    SetFourImages(*Btn);
    QStringList log;
    connect(Btn, &TRynImgBtn::Click, this, [&] { log << u"click"_s; });
    connect(Btn, &TRynImgBtn::DblClick, this, [&] { log << u"dblclick"_s; });
    connect(Btn, &TRynImgBtn::MouseDown, this,
            [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
              log << QStringLiteral("down %1 %2,%3").arg(int(b)).arg(p.x()).arg(p.y());
            });
    connect(Btn, &TRynImgBtn::MouseUp, this, [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) {
      log << QStringLiteral("up %1").arg(int(b));
    });
    connect(Btn, &TRynImgBtn::MouseMove, this, [&] { log << u"move"_s; });
    connect(Btn, &TRynImgBtn::MouseEnter, this, [&] { log << u"enter"_s; });
    connect(Btn, &TRynImgBtn::MouseLeave, this, [&] { log << u"leave"_s; });

    Enter(Btn);
    Move(Btn, {6, 7});
    Press(Btn, Qt::LeftButton, {6, 7});
    Release(Btn, Qt::LeftButton, {6, 7});
    // The log records Qt::LeftButton as 1. Click is raised before MouseUp, and MouseDown carries
    // the position given to Press.
    QCOMPARE(log, QStringList({u"enter"_s, u"move"_s, u"down 1 6,7"_s, u"click"_s, u"up 1"_s}));
    log.clear();
    // The right button raises no mouse-down and no click.
    Press(Btn, Qt::RightButton);
    QCOMPARE(Btn->ButtonState(), TState::Up);
    Release(Btn, Qt::RightButton);
    QCOMPARE(log, QStringList({u"up 2"_s}));
    log.clear();
    Press(Btn, Qt::LeftButton);
    Release(Btn, Qt::LeftButton);
    DoubleClick(Btn);
    Release(Btn, Qt::LeftButton);
    // Press and Release without a position use 5,5. The double click raises DblClick and then a
    // MouseDown, but no second Click, and the final Release gives only MouseUp.
    QCOMPARE(log, QStringList({u"down 1 5,5"_s, u"click"_s, u"up 1"_s, u"dblclick"_s,
                               u"down 1 5,5"_s, u"up 1"_s}));
    log.clear();
    // Dragged out with the button held: the pointer leaves, and the release there is no click.
    Press(Btn, Qt::LeftButton);
    Move(Btn, {30, 30}, Qt::LeftButton);
    QVERIFY(!Btn->IsMouseInside());
    QCOMPARE(Btn->ButtonState(), TState::Down);
    QCOMPARE(ColourAt(Btn, {15, 15}), Blue);
    Release(Btn, Qt::LeftButton, {30, 30});
    QCOMPARE(Btn->ButtonState(), TState::Up);
    // Leaving with the button held raises MouseLeave and MouseMove. The pressed image stays while
    // the pointer is outside, and the release there raises neither Click nor MouseUp.
    QCOMPARE(log, QStringList({u"down 1 5,5"_s, u"leave"_s, u"move"_s}));
  }

  void inertWhileDisabledOrLocked_data() {
    QTest::addColumn<bool>("locked");
    QTest::newRow("disabled") << false;
    QTest::newRow("locked pushed") << true;
  }
  void inertWhileDisabledOrLocked() {
    QFETCH(bool, locked);
    SetFourImages(*Btn);
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    Btn->SetPopupMenu(&menu);
    Btn->SetDropDownMenu(&menu);
    if (locked)
      Btn->SetLockPushed(true);
    else
      Btn->SetEnabled(false);
    const TState state = Btn->ButtonState();
    int events = 0;
    // Every mouse signal, with or without arguments, adds to one counter, and the test expects it
    // to stay at 0 throughout.
    for (auto signal : {&TRynImgBtn::Click, &TRynImgBtn::DblClick, &TRynImgBtn::MouseEnter,
                        &TRynImgBtn::MouseLeave})
      connect(Btn, signal, this, [&] { ++events; });
    connect(Btn, &TRynImgBtn::MouseDown, this, [&] { ++events; });
    connect(Btn, &TRynImgBtn::MouseUp, this, [&] { ++events; });
    connect(Btn, &TRynImgBtn::MouseMove, this, [&] { ++events; });
    // A menu shown by mistake would block the release: close it and count it.
    int menusShown = 0;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
      if (QWidget* open = QApplication::activePopupWidget()) {
        ++menusShown;
        open->close();
      }
    });
    closer.start(10);

    Enter(Btn);
    QVERIFY(Btn->IsMouseInside());
    QVERIFY(Btn->IsHover());
    Move(Btn, {6, 6});
    // Neither button may change the state read just after disabling or locking. The right button
    // is included because it would open the popup menu.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
      Press(Btn, b);
      QCOMPARE(Btn->ButtonState(), state);
      Release(Btn, b);
    }
    DoubleClick(Btn);
    Release(Btn, Qt::LeftButton);
    Leave(Btn);
    QVERIFY(!Btn->IsMouseInside());
    QCOMPARE(events, 0);
    QCOMPARE(menusShown, 0);
    QCOMPARE(Btn->ButtonState(), state);
  }

  void realPointerEntersAndLeaves() {
    SetFourImages(*Btn);
    // The pointer is moved well away from the button first, and pending events are processed, so
    // that only the entry below reaches the spies.
    QCursor::setPos(Host->mapToGlobal(QPoint(150, 50)));
    QCoreApplication::processEvents();
    QSignalSpy entered(Btn, &TRynImgBtn::MouseEnter);
    QSignalSpy left(Btn, &TRynImgBtn::MouseLeave);
    QCursor::setPos(Btn->mapToGlobal(QPoint(5, 5)));
    // The real pointer moves through the window system, so the test polls until the button
    // notices, for up to WaitMs.
    QTRY_VERIFY_WITH_TIMEOUT(Btn->IsMouseInside(), WaitMs);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(ColourAt(Btn, {15, 15}), Green);
    QCursor::setPos(Host->mapToGlobal(QPoint(150, 50)));
    QTRY_VERIFY_WITH_TIMEOUT(!Btn->IsMouseInside(), WaitMs);
    QCOMPARE(left.count(), 1);
    QCOMPARE(ColourAt(Btn, {15, 15}), Red);
  }

  void menus_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");  // in the button
    QTest::addColumn<QPoint>("menuAt");
    // The left button opens the drop-down menu at the button's bottom-left, 20 being the height of
    // the 20 x 20 images. The right button opens the popup menu where the button was pressed.
    QTest::newRow("drop-down, left") << Qt::LeftButton << QPoint(7, 4) << QPoint(0, 20);
    QTest::newRow("popup, right") << Qt::RightButton << QPoint(7, 4) << QPoint(7, 4);
  }
  void menus() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    QFETCH(QPoint, menuAt);
    SetFourImages(*Btn);
    QMenu dropDown;
    dropDown.addAction(QStringLiteral("drop-down item"));
    QMenu popup;
    popup.addAction(QStringLiteral("popup item"));
    Btn->SetDropDownMenu(&dropDown);
    Btn->SetPopupMenu(&popup);
    QMenu* expected = button == Qt::LeftButton ? &dropDown : &popup;

    QPoint shownAt;
    TState stateWhileOpen = TState::Up;
    QWidget* shown = nullptr;
    QTimer closer;
    // While the menu is open, the timer records which popup is active, where it sits and the
    // button's state, and then closes it.
    connect(&closer, &QTimer::timeout, this, [&] {
      QWidget* open = QApplication::activePopupWidget();
      if (open == nullptr || !open->isVisible()) return;
      shown = open;
      shownAt = open->geometry().topLeft();
      stateWhileOpen = Btn->ButtonState();
      open->close();
    });
    closer.start(10);
    Enter(Btn);
    Press(Btn, button, at);
    Release(Btn, button, at);  // returns when the menu has closed
    closer.stop();
    QCOMPARE(shown, expected);
    QCOMPARE(shownAt, Btn->mapToGlobal(menuAt));
    // The button looks pressed while its menu is open. Afterwards it is up, with hover and inside
    // cleared, even though the pointer never left.
    QCOMPARE(stateWhileOpen, TState::Down);
    QCOMPARE(Btn->ButtonState(), TState::Up);
    QVERIFY(!Btn->IsHover());
    QVERIFY(!Btn->IsMouseInside());
  }

  void removedMenuClearsReferenceAndRepaints() {
    SetFourImages(*Btn);
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("item"));
    Btn->SetPopupMenu(menu);
    Btn->SetDropDownMenu(menu);
    TPaintCounter probe(Probe);
    TPaintCounter button(Btn);
    QVERIFY(Flush(probe));
    button.Count = 0;
    // Deleting a menu must clear both references held by the button and cause a repaint of it.
    delete menu;
    QVERIFY(Btn->PopupMenu() == nullptr);
    QVERIFY(Btn->DropDownMenu() == nullptr);
    QVERIFY(Flush(probe));
    QVERIFY(button.Count > 0);
  }

  void menuRemovedWhileOpen() {
    SetFourImages(*Btn);
    QPointer<QMenu> menu = new QMenu;
    menu->addAction(QStringLiteral("item"));
    Btn->SetPopupMenu(menu);
    QTimer remover;
    connect(&remover, &QTimer::timeout, this, [&] {
      // The QPointer becomes null when the menu is deleted, so the timer deletes it only once, and
      // only while it is shown.
      if (menu && menu->isVisible()) delete menu.data();
    });
    remover.start(10);
    Press(Btn, Qt::RightButton);
    Release(Btn, Qt::RightButton);
    QVERIFY(menu.isNull());
    QVERIFY(Btn->PopupMenu() == nullptr);
    QCOMPARE(Btn->ButtonState(), TState::Up);
    // The next right click has no menu to show.
    Press(Btn, Qt::RightButton);
    Release(Btn, Qt::RightButton);
    QCOMPARE(Btn->ButtonState(), TState::Up);
  }

  void dontAskSkipsTheDialog() {
    // With dontAsk already true, the call returns the given default, mrIgnore, without asking.
    // dontAsk stays true, and the answerer, which would answer No, is never reached.
    TDialogAnswerer answerer([](TMessageForm& d) { d.done(skribo::mrNo); });
    bool dontAsk = true;
    const int result = skribo::MessageDlgWithCheck(
        Host.get(), u"Caption", u"Question?", TMsgDlgType::mtWarning, skribo::mbYes | skribo::mbNo,
        skribo::mrIgnore, 0, dontAsk, u"Remember");
    QCOMPARE(result, int(skribo::mrIgnore));
    QVERIFY(dontAsk);
    QCoreApplication::processEvents();
    QCOMPARE(answerer.Seen, 0);
    QVERIFY(Host->findChildren<TMessageForm*>().isEmpty());
  }

  void checkBoxPlacedUnderTheContent() {
    QRect content, box, client;
    QString caption, message, boxText;
    bool boxStartsClear = false;
    QString focused;
    // Everything is read inside the answerer because the dialog exists only while it runs.
    // Clicking Yes ends the dialog.
    TDialogAnswerer answerer([&](TMessageForm& d) {
      auto* check = d.findChild<QCheckBox*>(QStringLiteral("DontAskCheck"));
      QVERIFY(check != nullptr);
      content = d.Content()->geometry();
      box = check->geometry();
      client = d.rect();
      caption = d.windowTitle();
      message = d.findChild<QLabel*>(QStringLiteral("Message"))->text();
      boxText = check->text();
      boxStartsClear = !check->isChecked();
      focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
      d.ButtonFor(skribo::mrYes)->click();
    });
    bool dontAsk = false;
    const int result = skribo::MessageDlgWithCheck(
        Host.get(), u"Velmora Skribo", u"First paragraph.\r\n\r\nSecond paragraph?",
        TMsgDlgType::mtWarning, skribo::mbYes | skribo::mbNo, skribo::mrYes, 0, dontAsk,
        u"Don't ask me this again, remember my answer");
    QCOMPARE(answerer.Seen, 1);
    QCOMPARE(result, int(skribo::mrYes));
    QVERIFY(!dontAsk);
    QCOMPARE(caption, QStringLiteral("Velmora Skribo"));
    // The \r\n line breaks of the message arrive as \n.
    QCOMPARE(message, QStringLiteral("First paragraph.\n\nSecond paragraph?"));
    QCOMPARE(boxText, QStringLiteral("Don't ask me this again, remember my answer"));
    QVERIFY(boxStartsClear);
    QCOMPARE(focused, QStringLiteral("Yes"));
    QCOMPARE(content.topLeft(), QPoint(0, 0));
    // The check box lies directly under the content, inset by 16 on each side, at a check box's
    // natural height. The dialog adds 8 below it.
    QCOMPARE(box.x(), 16);
    QCOMPARE(box.y(), content.height());
    QCOMPARE(box.width(), content.width() - 32);
    QCOMPARE(box.height(), QCheckBox(QStringLiteral("x")).sizeHint().height());
    QCOMPARE(client.width(), content.width());
    QCOMPARE(client.height(), content.height() + box.height() + 8);
  }

  void tickingTheBoxIsReturned_data() {
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("answer");
    QTest::newRow("ticked, No") << true << int(skribo::mrNo);
    QTest::newRow("ticked, Yes") << true << int(skribo::mrYes);
    QTest::newRow("clear, No") << false << int(skribo::mrNo);
  }
  void tickingTheBoxIsReturned() {
    QFETCH(bool, tick);
    QFETCH(int, answer);
    TDialogAnswerer answerer([&](TMessageForm& d) {
      auto* check = d.findChild<QCheckBox*>(u"DontAskCheck"_s);
      // The click at x 6, half-way down, lands on the box's indicator. The ticked state is
      // returned through dontAsk whichever answer is clicked.
      if (tick) QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
      QTest::mouseClick(d.ButtonFor(answer), Qt::LeftButton);
    });
    bool dontAsk = false;
    const int result = skribo::MessageDlgWithCheck(
        nullptr, u"", u"Question?", TMsgDlgType::mtConfirmation, skribo::mbYes | skribo::mbNo,
        skribo::mrYes, 0, dontAsk, u"Remember");
    QCOMPARE(result, answer);
    QCOMPARE(dontAsk, tick);
    QVERIFY(!answerer.LeftOpen);
  }

  void keysAnswer_data() {
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    using namespace skribo;
    const unsigned yesNo = mbYes | mbNo;
    // Return and Enter both give the default answer. Escape gives No when No is offered and Cancel
    // when Cancel is offered, and it gives OK when OK is the only button. With Abort, Retry and
    // Ignore, Escape gives Cancel even though no Cancel button exists.
    QTest::newRow("Enter, default Yes") << yesNo << int(mrYes) << int(Qt::Key_Return) << int(mrYes);
    QTest::newRow("Enter, default No") << yesNo << int(mrNo) << int(Qt::Key_Enter) << int(mrNo);
    QTest::newRow("Escape, Yes No") << yesNo << int(mrYes) << int(Qt::Key_Escape) << int(mrNo);
    QTest::newRow("Escape, OK Cancel")
        << unsigned(mbOK | mbCancel) << int(mrOk) << int(Qt::Key_Escape) << int(mrCancel);
    QTest::newRow("Escape, OK") << unsigned(mbOK) << int(mrOk) << int(Qt::Key_Escape) << int(mrOk);
    QTest::newRow("Escape, Abort Retry Ignore")
        << unsigned(mbAbort | mbRetry | mbIgnore) << int(mrRetry) << int(Qt::Key_Escape)
        << int(mrCancel);
  }
  void keysAnswer() {
    QFETCH(unsigned, buttons);
    QFETCH(int, defaultResult);
    QFETCH(int, key);
    QFETCH(int, expected);
    TDialogAnswerer answerer([&](TMessageForm& d) {
      // The dialog's own focus widget: the window system may not have made it active yet.
      QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
      QTest::keyClick(target, Qt::Key(key));
    });
    bool dontAsk = false;
    const int result =
        skribo::MessageDlgWithCheck(Host.get(), u"", u"Question?", TMsgDlgType::mtWarning, buttons,
                                    defaultResult, 0, dontAsk, u"Remember");
    QCOMPARE(result, expected);
    QVERIFY(!answerer.LeftOpen);
  }

  void closeBoxAnswersCancel() {
    // Closing the window counts as Cancel even though only Yes and No are offered.
    TDialogAnswerer answerer([](TMessageForm& d) { d.close(); });
    QCOMPARE(skribo::ShowMessageDlg(Host.get(), u"Velmora Skribo", u"Message", TMsgDlgType::mtError,
                                    skribo::mbYes | skribo::mbNo),
             int(skribo::mrCancel));
    QVERIFY(!answerer.LeftOpen);
  }

  void ownerClosedWhileAsking() {
    auto* owner = new QWidget;
    owner->show();
    // The owner is deleted while the dialog is shown. The call must still return, with mrCancel
    // and with dontAsk untouched.
    TDialogAnswerer answerer([&](TMessageForm&) { delete owner; });
    bool dontAsk = false;
    const int result = skribo::MessageDlgWithCheck(owner, u"", u"Question?", TMsgDlgType::mtWarning,
                                                   skribo::mbYes | skribo::mbNo, skribo::mrYes, 0,
                                                   dontAsk, u"Remember");
    QCOMPARE(answerer.Seen, 1);
    QCOMPARE(result, int(skribo::mrCancel));
    QVERIFY(!dontAsk);
  }

  void buttonRowInStandardOrder() {
    using namespace skribo;
    TMessageForm form(nullptr, u"All of them", TMsgDlgType::mtCustom,
                      mbIgnore | mbRetry | mbAbort | mbCancel | mbOK | mbNo | mbYes);
    QStringList names, captions;
    QList<int> results;
    int lastX = -1;
    // Buttons are listed with their result values and checked to run strictly left to right in the
    // order Yes, No, OK, Cancel, Abort, Retry, Ignore, whatever order the flags were given in.
    for (const auto& [button, result] : form.Buttons()) {
      names << button->objectName();
      captions << button->text();
      results << result;
      QVERIFY(button->x() > lastX);
      lastX = button->x();
    }
    QCOMPARE(names, QStringList({u"Yes"_s, u"No"_s, u"OK"_s, u"Cancel"_s, u"Abort"_s, u"Retry"_s,
                                 u"Ignore"_s}));
    QCOMPARE(captions, QStringList({u"&Yes"_s, u"&No"_s, u"OK"_s, u"Cancel"_s, u"&Abort"_s,
                                    u"&Retry"_s, u"&Ignore"_s}));
    QCOMPARE(results, QList<int>({6, 7, 1, 2, 3, 4, 5}));
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("Image")) == nullptr);  // custom: no icon
    // Without PrepareMessageDlg, OK is the default button.
    QCOMPARE(form.ButtonFor(mrOk)->isDefault(), true);
  }

  // Ctrl+C puts the whole box on the clipboard, as a user pastes it into a report.
  void ctrlCCopiesTheBox() {
    using namespace skribo;
    TMessageForm form(nullptr, u"Couldn't find it.\nSecond line", TMsgDlgType::mtError,
                      mbOK | mbCancel);
    PrepareMessageDlg(form, u"Velmora Skribo", 0, mrOk);
    QApplication::clipboard()->clear();
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    // The copied text puts the caption, the message and the button captions between dashed lines.
    // The & marks are dropped and each caption is followed by three spaces.
    QCOMPARE(QApplication::clipboard()->text(),
             u"---------------------------\nVelmora Skribo\n---------------------------\n"
             "Couldn't find it.\nSecond line\n---------------------------\n"
             "OK   Cancel   \n---------------------------\n"_s);
    QVERIFY(!form.isVisible() || form.result() == 0);  // copying answers nothing
  }

  void prepareSetsCaptionAndDefault_data() {
    QTest::addColumn<TMsgDlgType>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<QString>("defaultButton");  // empty: none
    // An empty caption takes the dialog type's name, or the application display name for custom
    // dialogs. A default answer that no shown button gives, such as Ignore or None here, leaves no
    // default button.
    QTest::newRow("warning") << TMsgDlgType::mtWarning << ""
                             << "Warning" << int(skribo::mrNo) << "No";
    QTest::newRow("error") << TMsgDlgType::mtError << ""
                           << "Error" << int(skribo::mrYes) << "Yes";
    QTest::newRow("information") << TMsgDlgType::mtInformation << ""
                                 << "Information" << int(skribo::mrOk) << "OK";
    QTest::newRow("confirmation") << TMsgDlgType::mtConfirmation << ""
                                  << "Confirm" << int(skribo::mrIgnore) << "";
    QTest::newRow("custom") << TMsgDlgType::mtCustom << ""
                            << "Velmora Skribo" << int(skribo::mrNone) << "";
    QTest::newRow("given caption") << TMsgDlgType::mtWarning << "Mine"
                                   << "Mine" << int(skribo::mrOk) << "OK";
  }
  void prepareSetsCaptionAndDefault() {
    QFETCH(TMsgDlgType, type);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QFETCH(int, defaultResult);
    QFETCH(QString, defaultButton);
    TMessageForm form(nullptr, u"Message", type, skribo::mbYes | skribo::mbNo | skribo::mbOK);
    skribo::PrepareMessageDlg(form, caption.toStdU16String(), 42, defaultResult);
    QCOMPARE(form.windowTitle(), expected);
    // The help context passed to PrepareMessageDlg is kept on the form.
    QCOMPARE(form.HelpContext(), 42);
    QStringList defaults;
    for (const auto& [button, result] : form.Buttons())
      if (button->isDefault()) defaults << button->objectName();
    QCOMPARE(defaults, defaultButton.isEmpty() ? QStringList() : QStringList{defaultButton});
    // The default button also takes the focus.
    if (!defaultButton.isEmpty()) QCOMPARE(form.focusWidget()->objectName(), defaultButton);
  }

  void messageBoxAnswersItsDefault() {
    QString title;
    TDialogAnswerer answerer([&](TMessageForm& d) {
      title = d.windowTitle();
      QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
      QTest::keyClick(target, Qt::Key_Return);
    });
    // With OK as the only button, Return answers OK, and the given caption is shown unchanged.
    QCOMPARE(skribo::ShowMessageDlg(Host.get(), u"Velmora Skribo", u"Not a log.",
                                    TMsgDlgType::mtWarning, skribo::mbOK),
             int(skribo::mrOk));
    QCOMPARE(title, QStringLiteral("Velmora Skribo"));
  }
};

// QTEST_MAIN builds the QApplication and runs every private slot in turn, with init and cleanup
// around each one and data rows where a _data slot exists.
QTEST_MAIN(TControlsTest)
#include "ControlsTest.moc"
