// The colour combo box, the edits and the link label against real widgets under a virtual display.
#include <memory>

#include <QAbstractItemView>
#include <QColorDialog>
#include <QPainter>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

#include "ControlsTestSupport.h"
#include "controls/RynColorComboBox.h"
#include "controls/RynEdit.h"
#include "controls/RynLabels.h"

using namespace skribo;
using namespace skribo::test;

namespace {

// TColor keeps red in its low byte and blue in its high byte, the reverse of the "#RRGGBB" order
// HTMLcolor reports: RedValue 0x0000FF reads back as "#FF0000".
constexpr TColor RedValue = 0x0000FF, BlueValue = 0xFF0000, WhiteValue = 0xFFFFFF;
// Not one of the combo's listed colours; the system-colour test expects it to be stored as a fixed
// RGB instead.
constexpr TColor BtnFace = 0x8000000F;

// Records the combo's colour at every Click and Change, in order.
struct TComboRecorder {
  // Both lambdas capture combo by reference, so the recorder must not outlive the combo. The
  // colour is read when each signal fires, which shows whether Click still sees the old colour and
  // Change already sees the new one.
  explicit TComboRecorder(TRynColorComboBox& combo) {
    QObject::connect(&combo, &TRynColorComboBox::Click,
                     [&] { Events << QStringLiteral("click:%1").arg(combo.HTMLcolor()); });
    QObject::connect(&combo, &TRynColorComboBox::Change,
                     [&] { Events << QStringLiteral("change:%1").arg(combo.HTMLcolor()); });
  }
  QStringList Events;
};

}  // namespace

// Each test gets a fresh, active Host window from init, and every control is made as its child, so
// cleanup frees the controls along with the host.
class TInputControlsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> Host;

  // Parenting to Host hands ownership to it, so tests keep raw pointers and never delete them;
  // showing the control lets it receive real input events.
  template <typename T>
  T* Make() {
    auto* control = new T(Host.get());
    control->move(10, 10);
    control->show();
    return control;
  }

  // The user picks row by the keyboard, as the closed list takes arrow keys.
  static void Pick(TRynColorComboBox& combo, int row) {
    combo.setFocus();
    // Each arrow key moves one row, so going from row 9 to row 12 passes through rows 10 and 11
    // and makes a user choice at every step.
    while (combo.currentIndex() < row)
      QTest::keyClick(&combo, Qt::Key_Down);
    while (combo.currentIndex() > row)
      QTest::keyClick(&combo, Qt::Key_Up);
  }
  // The user opens the list and takes a row from it (White cannot be passed on the way to
  // "More..." with the arrow keys: it selects the custom row itself).
  static void PickFromList(TRynColorComboBox& combo, int row) {
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    // QTRY_VERIFY polls until the popup is visible, since the list may appear after showPopup
    // returns; Return then accepts the row made current, as a user would.
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(combo.model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
  }

 private slots:
  void initTestCase() { TModalGuard::Instance(); }
  void init() {
    Host = std::make_unique<QWidget>();
    Host->resize(300, 200);
    Host->show();
    Host->activateWindow();
    // Waiting for activation lets key clicks reach the focused control; without it the keyboard
    // tests could see no input.
    QVERIFY(QTest::qWaitForWindowActive(Host.get()));
  }
  void cleanup() { Host.reset(); }

  void colourComboStartsWithItsTable() {
    auto* combo = Make<TRynColorComboBox>();
    // 17 rows: the listed colours at rows 0 to 15 and custom row 16, whose item text starts as
    // "clWhite" while RowName gives it the label "More...".
    QCOMPARE(combo->count(), 17);
    QCOMPARE(combo->itemText(0), u"clBlack"_qs);
    QCOMPARE(combo->itemText(9), u"clRed"_qs);
    QCOMPARE(combo->itemText(15), u"clWhite"_qs);
    QCOMPARE(combo->itemText(16), u"clWhite"_qs);
    QCOMPARE(TRynColorComboBox::RowName(16), u"More..."_qs);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->ColorValue(), TColor(0));
    QCOMPARE(combo->HTMLcolor(), u"#000000"_qs);
    QCOMPARE(combo->width(), 120);
  }

  // Each row first sets start with SetColorValue and then html with SetHTMLcolor. It then gives
  // what both getters, the selected row and the custom row's text must be.
  void colourComboSettersKeepBothInStep_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<TColor>("start");
    QTest::addColumn<QString>("wantHtml");
    QTest::addColumn<TColor>("wantValue");
    QTest::addColumn<int>("wantRow");
    QTest::addColumn<QString>("wantItem16");
    // A colour outside the table lands on custom row 16, whose text becomes "$" and the eight hex
    // digits of the stored TColor. For example, "#ff8000" is stored as 0x0080FF, shown as
    // "$000080FF" and read back upper-cased.
    QTest::newRow("lower case orange")
        << u"#ff8000"_qs << TColor(0) << u"#FF8000"_qs << TColor(0x0080FF) << 16 << u"$000080FF"_qs;
    QTest::newRow("violet") << u"#8000FF"_qs << TColor(0) << u"#8000FF"_qs << TColor(0xFF0080) << 16
                            << u"$00FF0080"_qs;
    QTest::newRow("listed colour")
        << u"#000080"_qs << TColor(0) << u"#000080"_qs << TColor(0x800000) << 4 << u"clWhite"_qs;
    // An empty string resets to black at row 0 even from red, while a non-hexadecimal one leaves
    // red at row 9 untouched.
    QTest::newRow("empty is black")
        << QString() << RedValue << u"#000000"_qs << TColor(0) << 0 << u"clWhite"_qs;
    QTest::newRow("not hexadecimal")
        << u"#GG0000"_qs << RedValue << u"#FF0000"_qs << RedValue << 9 << u"clWhite"_qs;
  }
  void colourComboSettersKeepBothInStep() {
    QFETCH(QString, html);
    QFETCH(TColor, start);
    auto* combo = Make<TRynColorComboBox>();
    QSignalSpy changes(combo, &TRynColorComboBox::Change);
    combo->SetColorValue(start);
    combo->SetHTMLcolor(html);
    QTEST(combo->HTMLcolor(), "wantHtml");
    QTEST(combo->ColorValue(), "wantValue");
    QTEST(combo->currentIndex(), "wantRow");
    QTEST(combo->itemText(16), "wantItem16");
    QCOMPARE(changes.count(), 0);  // code is not the user
  }

  void colourComboStoresSystemColoursAsTheirRgb() {
    auto* combo = Make<TRynColorComboBox>();
    combo->SetColorValue(BtnFace);
    // The stored value is the RGB that the system colour resolves to, not the system colour
    // itself, so HTMLcolor reverses those bytes to "#D4D0C8".
    QCOMPARE(combo->ColorValue(), TColor(0xC8D0D4));
    QCOMPARE(combo->HTMLcolor(), u"#D4D0C8"_qs);
  }

  void colourComboUserChoiceClicksBeforeItChanges() {
    auto* combo = Make<TRynColorComboBox>();
    Pick(*combo, 9);
    QCOMPARE(combo->ColorValue(), RedValue);
    QCOMPARE(combo->HTMLcolor(), u"#FF0000"_qs);
    // Attached after the first Pick, so the move to red is not recorded.
    TComboRecorder recorder(*combo);
    Pick(*combo, 12);  // one row at a time, through Lime and Yellow, to Blue
    QCOMPARE(combo->ColorValue(), BlueValue);
    // Only the ends are checked: the first event is a Click that still sees the starting red, and
    // the last is a Change that already sees blue.
    QCOMPARE(recorder.Events.first(), u"click:#FF0000"_qs);
    QCOMPARE(recorder.Events.last(), u"change:#0000FF"_qs);
  }

  void colourComboWhiteTakesTheCustomRowUntilItIsReplaced() {
    auto* combo = Make<TRynColorComboBox>();
    // With no custom colour chosen yet, white selects custom row 16, whose text still reads
    // clWhite.
    combo->SetColorValue(WhiteValue);
    QCOMPARE(combo->currentIndex(), 16);
    combo->SetHTMLcolor(u"#8000FF"_qs);
    // Once row 16 holds violet, white falls back to listed row 15, and the custom row keeps
    // "$00FF0080".
    combo->SetColorValue(WhiteValue);
    QCOMPARE(combo->currentIndex(), 15);
    QCOMPARE(combo->itemText(16), u"$00FF0080"_qs);
  }

  void colourComboMoreOpensTheDialog() {
    auto* combo = Make<TRynColorComboBox>();
    combo->SetColorValue(RedValue);
    TComboRecorder recorder(*combo);
    {
      // The answerer handles the modal opened by picking "More..."; the block confines it to that
      // one pick.
      TModalAnswerer answer([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
      });
      PickFromList(*combo, 16);
      // Waits until exactly one modal has been handled, since the dialog opens only after Return.
      QTRY_COMPARE(answer.Seen.size(), 1);
    }
    // Dialog colour 0x12, 0x34, 0x56 is stored as TColor 0x563412 and read back as "#123456".
    QCOMPARE(combo->ColorValue(), TColor(0x563412));
    QCOMPARE(combo->HTMLcolor(), u"#123456"_qs);
    QCOMPARE(combo->currentIndex(), 16);
    QCOMPARE(recorder.Events, QStringList({u"click:#FF0000"_qs, u"change:#123456"_qs}));

    // Cancelled: the colour stays, Change is still raised, and the list shows the custom row.
    combo->SetColorValue(BlueValue);
    recorder.Events.clear();
    {
      TModalAnswerer cancel;
      PickFromList(*combo, 16);
      QTRY_COMPARE(cancel.Seen.size(), 1);
    }
    QCOMPARE(combo->ColorValue(), BlueValue);
    QCOMPARE(combo->currentIndex(), 16);
    // Both events carry blue: Click comes before the dialog, and Change comes after it even though
    // the colour did not change.
    QCOMPARE(recorder.Events, QStringList({u"click:#0000FF"_qs, u"change:#0000FF"_qs}));
  }

  void colourComboDialogKindIsFixedOnceLoaded() {
    auto* lasting = Make<TRynColorComboBox>();
    QVERIFY(lasting->ColorDialog() != nullptr);  // made when loaded
    {
      TModalAnswerer answer;
      // Switching at run time is refused with a message, which the answerer catches as the one
      // modal it saw, and the flag stays false.
      lasting->SetColorDlgIsDynamic(true);
      QCOMPARE(answer.Seen.size(), 1);
      QVERIFY(answer.Seen.first().contains(u"Can't modify ColorDlgIsDynamic on runtime"_qs));
    }
    QVERIFY(!lasting->ColorDlgIsDynamic());

    auto* dynamic = new TRynColorComboBox(Host.get());
    // Set before show, so the switch is accepted and no dialog exists until "More..." is picked.
    dynamic->SetColorDlgIsDynamic(true);
    dynamic->show();
    QVERIFY(dynamic->ColorDialog() == nullptr);
    dynamic->SetHTMLcolor(u"#8000FF"_qs);
    // 0x00FF00 is a listed colour, so row 16 still holds the violet set just before.
    dynamic->SetColorValue(0x00FF00);
    {
      TModalAnswerer answer([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog);
        // Preset from the row just chosen, which holds the last custom colour, with white
        // custom colours.
        QCOMPARE(dialog->currentColor(), QColor(0x80, 0x00, 0xFF));
        QCOMPARE(QColorDialog::customColor(0), QColor(Qt::white));
        dialog->reject();
      });
      PickFromList(*dynamic, 16);
      QTRY_COMPARE(answer.Seen.size(), 1);
    }
    // Polled rather than checked once, so the dialog may be released some time after it closes.
    QTRY_VERIFY(dynamic->ColorDialog() == nullptr);  // freed after its use
  }

  void colourComboDrawsSwatchAndName() {
    auto* combo = Make<TRynColorComboBox>();
    combo->SetHTMLcolor(u"#8000FF"_qs);
    QImage image(120, 18, QImage::Format_RGB32);
    // The gray fill marks any pixel the delegate leaves unpainted, so the white checks prove it
    // paints the Base background across the row.
    image.fill(Qt::gray);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette = combo->palette();
    option.palette.setColor(QPalette::Base, Qt::white);
    QPainter painter(&image);
    combo->itemDelegate()->paint(&painter, option, combo->model()->index(16, 0));
    painter.end();
    // All samples lie on y 9, the middle of the 18-pixel-high image.
    QCOMPARE(image.pixelColor(10, 9), QColor(0x80, 0x00, 0xFF));  // the swatch
    QCOMPARE(image.pixelColor(4, 9), QColor(Qt::black));          // its frame
    QCOMPARE(image.pixelColor(26, 9), QColor(Qt::white));         // the gap before the name
    QCOMPARE(image.pixelColor(2, 9), QColor(Qt::white));          // the row's background
  }

  void numberEditTypingRules() {
    auto* edit = Make<TRynNumberEdit>();
    edit->setFocus();
    QSignalSpy changes(edit, &TRynNumberEdit::Change);
    QSignalSpy beeps(edit, &TRynNumberEdit::Beeped);
    // Each accepted digit raises Change, giving two, and the refused letter makes no beep.
    QTest::keyClicks(edit, u"1x2"_qs);  // the letter is refused as it is typed
    QCOMPARE(edit->text(), u"12"_qs);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(beeps.count(), 0);

    edit->clear();  // not an integer: beeps, and nothing is left to keep
    QCOMPARE(beeps.count(), 1);
    changes.clear();
    // After the clear, typing "0" must raise no Change.
    QTest::keyClicks(edit, u"0"_qs);
    QCOMPARE(changes.count(), 0);

    edit->setText(u"7"_qs);
    changes.clear();
    beeps.clear();
    QTest::keyClick(edit, Qt::Key_End);
    // Removing the only digit empties the edit with one beep and no Change.
    QTest::keyClick(edit, Qt::Key_Backspace);  // deleting the last digit
    QCOMPARE(edit->text(), QString());
    QCOMPARE(beeps.count(), 1);
    QCOMPARE(changes.count(), 0);
  }

  void numberEditRepairsWhatIsPasted_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("changes");
    // Each row inserts the whole text at once, as a paste would. A number beyond 32 bits is kept
    // as it stands, but it beeps and raises no Change.
    QTest::newRow("letters inside") << u"1a2"_qs << u"12"_qs << 1 << 1;
    QTest::newRow("negative") << u"-5"_qs << u"-5"_qs << 0 << 1;
    QTest::newRow("beyond 32 bits") << u"99999999999"_qs << u"99999999999"_qs << 1 << 0;
    QTest::newRow("only letters") << u"ab"_qs << QString() << 2 << 0;
  }
  void numberEditRepairsWhatIsPasted() {
    QFETCH(QString, pasted);
    auto* edit = Make<TRynNumberEdit>();
    QSignalSpy changes(edit, &TRynNumberEdit::Change);
    QSignalSpy beeps(edit, &TRynNumberEdit::Beeped);
    edit->insert(pasted);
    QTEST(edit->text(), "kept");
    QTEST(static_cast<int>(beeps.count()), "beeps");
    QTEST(static_cast<int>(changes.count()), "changes");
    // After the repair, the cursor sits at the end of whatever text was kept.
    QCOMPARE(edit->cursorPosition(), static_cast<int>(edit->text().size()));
  }

  void passwordEditMasksAndTakesItsFace() {
    auto* edit = new TRynPasswordEdit(Host.get());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QFont given(u"Liberation Mono"_qs);
    edit->setFont(given);
    // Neither face given here is one the edit takes, so the font set before stays.
    edit->Loaded({u"Liberation Sans"_qs, u"DejaVu Sans"_qs});
    QCOMPARE(edit->font().family(), given.family());
    // With both faces present, Tahoma wins; without it, MS Sans Serif is used.
    edit->Loaded({u"Arial"_qs, u"MS Sans Serif"_qs, u"Tahoma"_qs});
    QCOMPARE(edit->font().family(), u"Tahoma"_qs);
    edit->Loaded({u"Arial"_qs, u"MS Sans Serif"_qs});
    QCOMPARE(edit->font().family(), u"MS Sans Serif"_qs);
  }

  void customEditReportsThePointer() {
    auto* edit = Make<TRynCustomEdit>();
    QSignalSpy enters(edit, &TRynCustomEdit::MouseEnter);
    QSignalSpy leaves(edit, &TRynCustomEdit::MouseLeave);
    // Each entry is counted, so two entries and one leave give counts of 2 and 1.
    Enter(edit);
    Leave(edit);
    Enter(edit);
    QCOMPARE(enters.count(), 2);
    QCOMPARE(leaves.count(), 1);
  }

  void linkLabelColoursFollowThePointer() {
    auto* label = Make<TRynLinkLabel>();
    label->setText(u"example.com"_qs);
    const QColor link(0x21, 0x5D, 0xC6), hover(0x42, 0x8E, 0xFF);
    QCOMPARE(label->palette().color(QPalette::WindowText), link);
    QVERIFY(!label->font().underline());
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy enters(label, &TRynLinkLabel::MouseEnter);
    // Hovering switches to the hover colour and underlines the text; leaving restores both.
    Enter(label);
    QCOMPARE(label->palette().color(QPalette::WindowText), hover);
    QVERIFY(label->font().underline());
    Leave(label);
    QCOMPARE(label->palette().color(QPalette::WindowText), link);
    QVERIFY(!label->font().underline());
    QCOMPARE(enters.count(), 1);
    // With the Windows hand cursor off, the label shows the plain arrow.
    label->SetUseWindowsHandCursor(false);
    QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
  }

  void linkLabelClickRaisesClickBeforeOpening_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QStringList>("want");
    // A new-window link goes to the browser opener and any other link to the shell opener; with no
    // address, only Click is raised.
    QTest::newRow("web site in a new window")
        << u"https://skribo.example.org/"_qs << true
        << QStringList{u"click"_qs, u"browser:https://skribo.example.org/"_qs};
    QTest::newRow("mail through the desktop")
        << u"mailto:team@example.org"_qs << false
        << QStringList{u"click"_qs, u"shell:mailto:team@example.org"_qs};
    QTest::newRow("no address") << QString() << true << QStringList{u"click"_qs};
  }
  void linkLabelClickRaisesClickBeforeOpening() {
    QFETCH(QString, url);
    QFETCH(bool, newWindow);
    auto* label = Make<TRynLinkLabel>();
    label->setText(u"link"_qs);
    label->resize(80, 20);
    label->SetLinkURL(url);
    label->SetLinkUseNewBrowserWindow(newWindow);
    QStringList events;
    // Replacing both openers with recorders keeps the test from launching any program and records
    // which path was taken.
    label->SetOpeners([&](const QString& u) { events << u"browser:"_qs + u; },
                      [&](const QString& u) { events << u"shell:"_qs + u; });
    connect(label, &TRynLinkLabel::Click, this, [&] { events << u"click"_qs; });
    // The point (5, 5) lies inside the label, which was resized to 80 by 20.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The order is checked too: Click must come before the opener runs.
    QTEST(events, "want");
  }
};

QTEST_MAIN(TInputControlsTest)
#include "InputControlsTest.moc"
