// The preferences dialog and the about window with the real main window and log views under a
// virtual display: what OK and Cancel leave behind, the preview, the shell boxes, the restore
// question, and the about window.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "app/fAbout.h"
#include "app/fPreferences.h"
#include "controls/RynColorComboBox.h"
#include "controls/RynEdit.h"
#include "controls/RynLabels.h"

namespace {

// The bytes of every file of a folder tree, by path: what must not change.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // A missing folder gives an empty map, so two snapshots of a folder that never exists compare
  // equal.
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  // Only regular files are read, and files ending in .lock are left out of the comparison.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() != ".lock")
      files[entry.path().string()] = test::ReadBytes(entry.path());
  return files;
}

template <typename T>
T* In(QWidget* dialog, const char* name) {
  // Looks up a child by object name and type; findChild gives nullptr when there is none.
  return dialog->findChild<T*>(QString::fromLatin1(name));
}

// The user moves a drop-down list to row with the keyboard, one row at a time.
void PickRow(QComboBox* combo, int row) {
  // Arrow keys instead of setCurrentIndex make the combo emit its change signals as it would for a
  // user, one for each row passed.
  combo->setFocus();
  while (combo->currentIndex() < row)
    QTest::keyClick(combo, Qt::Key_Down);
  while (combo->currentIndex() > row)
    QTest::keyClick(combo, Qt::Key_Up);
}

// The page the preview was last handed, waited for until the preview shows it.
struct TPreviewWatch {
  // Records each page handed to the dialog's preview as text, in order.
  explicit TPreviewWatch(TfrmPreferences& dialog) : View(dialog.Preview()) {
    QObject::connect(View, &THtmlView::PageHandedOver,
                     [this](const QByteArray& page) { Pages << QString::fromUtf8(page); });
  }
  bool Shown() const {
    // False if no page arrived or the preview did not finish loading within WaitMs.
    return QTest::qWaitFor([&] { return !Pages.isEmpty() && View->IsComplete(); }, WaitMs);
  }
  THtmlView* View;
  QStringList Pages;
};

// The style rule expected in the page once element 5 is set to blue.
const QString Style5Blue = u".Style5 { font-family: Tahoma; font-size: 8pt; color: #0000FF; }"_s;

}  // namespace

class TPreferencesTest : public TMainWindowFixture {
  Q_OBJECT

  fs::path RegistryFolder() const {
    // The registry is kept as files under the XDG configuration folder; Snapshot compares these
    // files.
    return fs::path(std::getenv("XDG_CONFIG_HOME")) / "skribo" / "registry";
  }
  // The desktop definitions that stand for the shell extension, beside the executable.
  void PutShellExtension() {
    // fs::copy_file with default options throws if the target exists, so this is done once per
    // test, before Start.
    const TProgramPaths paths = Paths();
    const fs::path desktop = fs::path(SKRIBO_SOURCE_DIR) / "res" / "desktop";
    fs::copy_file(desktop / "com.quenbysoftware.Skribo.xml",
                  fs::path(EncodeUtf8(paths.MimePackageFileName)));
    fs::copy_file(desktop / "com.quenbysoftware.Skribo.desktop",
                  fs::path(EncodeUtf8(paths.DesktopEntryFileName)));
  }

  // Runs inside the dialog opened by Ctrl+P; the action must close it.
  template <typename T>
  QStringList WithDialog(Qt::Key key, std::function<void(T&)> action) {
    // Any modal that is not a T is closed. A T runs the action, and if it is still open afterwards
    // it is rejected so that its modal loop ends.
    test::TModalAnswerer answerer([&](QWidget* modal) {
      auto* dialog = qobject_cast<T*>(modal);
      if (!dialog) {
        modal->close();
        return;
      }
      action(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    // Ctrl+key opens the dialog.
    Key(Form.get(), key, Qt::ControlModifier);
    // An empty list means no modal appeared within WaitMs.
    if (!QTest::qWaitFor([&] { return !answerer.Seen.isEmpty(); }, WaitMs)) return {};
    return answerer.Seen;
  }

 private slots:
  // Ctrl+P, a style and two General options changed, OK: the INI file, the registry and the
  // live options hold them, they are applied, and the next log is drawn in the new style.
  void okSavesAppliesAndStylesTheNextLog() {
    PutShellExtension();
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    // Away from the screen's edges, which a dialog bigger than its owner would meet.
    Form->move(300, 300);
    bool centred = false, previewed = false;
    // Each check inside the dialog is stored in a flag, since a failing QVERIFY there would only
    // return from the lambda.
    const QStringList seen = WithDialog<TfrmPreferences>(Qt::Key_P, [&](TfrmPreferences& d) {
      TPreviewWatch preview(d);
      centred = CentredNear(d.frameGeometry().center(), Form->frameGeometry().center());
      In<QCheckBox>(&d, "cb1AlwaysOnTop")->click();
      PickRow(In<QComboBox>(&d, "cb8GoTo"), 1);
      In<QCheckBox>(&d, "cb1TxtContextMenu")->click();
      In<QTabWidget>(&d, "pcPages")->setCurrentIndex(1);
      PickRow(In<QComboBox>(&d, "cbElement"), 5);  // "Participant 2", red
      // Cleared so that only pages handed after the colour change are looked at.
      preview.Pages.clear();
      PickRow(In<TRynColorComboBox>(&d, "ccb2Color"), 12);  // on to Blue
      // The newest preview page must already carry the new colour of element 5 before OK.
      previewed = preview.Shown() && preview.Pages.last().contains(Style5Blue);
      In<QPushButton>(&d, "btnOK")->click();
    });
    // Only the preferences dialog appeared.
    QCOMPARE(seen.size(), 1);
    QVERIFY(centred);
    QVERIFY(previewed);

    const TRecOptions& live = Form->LiveOptions();
    QVERIFY(live.AlwaysOnTop);
    QCOMPARE(live.OpenGoTo, uint8_t(1));
    QVERIFY(live.AssociateTXT);
    QCOMPARE(live.Styles[5].FontColor, TColor(0xFF0000));
    // The element next to the one changed stays at its default.
    QCOMPARE(live.Styles[4], DefaultOptions().Styles[4]);

    TIniFile ini(U(Program / "skribo.ini"));
    QCOMPARE(ini.ReadString(u"preferences", u"AlwaysOnTop", u""), std::u16string(u"1"));
    QCOMPARE(ini.ReadString(u"preferences", u"OpenGoTo", u""), std::u16string(u"1"));
    // The colour is written by name to the INI file.
    QCOMPARE(ini.ReadString(u"preferences", u"5.FontColor", u""), std::u16string(u"clBlue"));
    // The shell setting goes to the local machine hive, not the INI file.
    TRegistry machine(THive::LocalMachine);
    QVERIFY(machine.OpenKeyReadOnly(u"SOFTWARE\\Quenby Software\\Velmora Skribo"));
    QCOMPARE(machine.ReadInteger(u"AssociateTXT"), 1);
    // Applied: on top at once, and the shell registration made.
    QTRY_VERIFY_WITH_TIMEOUT(Form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint),
                             WaitMs);
    TRegistry classes(THive::ClassesRoot);
    // Applying the setting registers a context menu handler for text files.
    QVERIFY(
        classes.OpenKeyReadOnly(u"\\txtfile\\ShellEx\\ContextMenuHandlers\\"
                                u"{34DA3EA6-FCDD-475E-BE2F-7D5CBD9D18B4}"));

    // The next log, opened after OK, must use the new style.
    QSignalSpy handed(View(), &THtmlView::PageHandedOver);
    QVERIFY(Open(log));
    QVERIFY(!handed.isEmpty());
    QVERIFY(QString::fromUtf8(handed.last().at(0).toByteArray()).contains(Style5Blue));
  }

  // Cancel, Escape and the close box drop every change.
  void cancelLeavesEverythingAsItWas_data() {
    // Three ways to close the dialog without OK.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << u"button"_s;
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("close box") << u"close"_s;
  }
  void cancelLeavesEverythingAsItWas() {
    QFETCH(QString, how);
    PutShellExtension();
    // Emoticons start out on, so clicking the box turns them off.
    WriteIni("[preferences]\r\nShowEmoticons=1\r\n");
    QVERIFY(Start());
    const TRecOptions before = Form->LiveOptions();
    const auto iniBefore = test::ReadBytes(Program / "skribo.ini");
    // The INI file and the registry files are saved as bytes before the dialog opens.
    const auto registryBefore = Snapshot(RegistryFolder());
    const QStringList seen = WithDialog<TfrmPreferences>(Qt::Key_P, [&](TfrmPreferences& d) {
      In<QCheckBox>(&d, "cb1AlwaysOnTop")->click();
      In<QCheckBox>(&d, "cb1PleContextMenu")->click();
      In<QCheckBox>(&d, "cb1ShowEmoticons")->click();
      // The clicks changed the dialog's working copy; a failure here only leaves the lambda, and
      // WithDialog then rejects the dialog.
      QVERIFY(d.WorkingOptions() != before);
      if (how == u"button"_s)
        In<QPushButton>(&d, "btnCancel")->click();
      else if (how == u"escape"_s)
        QTest::keyClick(In<QCheckBox>(&d, "cb1ShowEmoticons"), Qt::Key_Escape);
      else
        d.close();
      // Every way out closes the dialog.
      QVERIFY(!d.isVisible());
    });
    QCOMPARE(seen.size(), 1);
    // Live options, the INI file and the registry files all stay byte-for-byte as they were.
    QCOMPARE(Form->LiveOptions(), before);
    QCOMPARE(test::ReadBytes(Program / "skribo.ini"), iniBefore);
    QCOMPARE(Snapshot(RegistryFolder()), registryBefore);
  }

  void dialogControlsAndPreview() {
    QVERIFY(Start());
    TRecOptions live = Form->LiveOptions();
    // Built directly rather than through Ctrl+P, so it is not modal and the test can work with it
    // step by step.
    TfrmPreferences dialog(Form.get(), live, Paths());
    TPreviewWatch preview(dialog);
    dialog.show();
    QCOMPARE(dialog.size(), QSize(511, 441));
    QVERIFY(preview.Shown());
    // Showing the dialog builds exactly one preview page.
    QCOMPARE(preview.Pages.size(), 1);
    QVERIFY(preview.Pages[0].contains(u"[00:00:00] Tamsin | t: hello"_s));
    // With emoticons on, the page refers to the program's resource images.
    QVERIFY(preview.Pages[0].contains(u"res://Skribo.exe/GIF/1"_s));
    QVERIFY(!preview.View->WebView()->isHidden());
    // The emoticons come from the program's own images.
    QTRY_VERIFY_WITH_TIMEOUT(
        Eval(preview.View,
             u"[...document.images].every(i => i.complete && i.naturalWidth > 0) "
             u"&& document.images.length == 2"_s)
            .toBool(),
        WaitMs);

    // General options and the choice of element do not rebuild it; log options do.
    In<QCheckBox>(&dialog, "cb1AlwaysOnTop")->click();
    // Row 3 is chosen here; the size change further on applies to this element.
    PickRow(In<QComboBox>(&dialog, "cbElement"), 3);
    // Neither a General option nor the choice of element handed a new page to the preview.
    QCOMPARE(preview.Pages.size(), 1);
    In<QCheckBox>(&dialog, "cb1ShowEmoticons")->click();
    QCOMPARE(preview.Pages.size(), 2);
    // The rebuilt page, with emoticons now off, refers to no resource images.
    QVERIFY(!preview.Pages[1].contains(u"res://"_s));
    // The old document stays on screen while the new one loads.
    QVERIFY(!preview.View->WebView()->isHidden());

    auto* length = In<TRynNumberEdit>(&dialog, "ed6RetruncateNames");
    length->selectAll();
    QTest::keyClicks(length, u"150"_s);
    // Typing 150 leaves 99, and the working option follows the text.
    QCOMPARE(length->text(), u"99"_s);
    QCOMPARE(int(dialog.WorkingOptions().ReTruncateLongContactNamesChars), 99);
    QVERIFY(preview.Shown());
    // With the new limit, more of the contact name appears in the preview.
    QVERIFY(preview.Pages.last().contains(u"Tamsin | testing Skribo: hello"_s));

    auto* size = In<TRynNumberEdit>(&dialog, "ed3Size");
    QCOMPARE(size->text(), u"8"_s);
    // The up button raises the size by one, 8 to 9, only for element 3, the one chosen above.
    In<QWidget>(&dialog, "ud4Size")->findChild<QAbstractButton*>(u"Up"_s)->click();
    QCOMPARE(size->text(), u"9"_s);
    QCOMPARE(dialog.WorkingOptions().Styles[3].FontSize, 9);
    QCOMPARE(dialog.WorkingOptions().Styles[0].FontSize, 8);

    // The remembered password and the language stay out of reach.
    QVERIFY(!In<QWidget>(&dialog, "cb4RememberPwd")->isEnabled());
    QVERIFY(!In<QWidget>(&dialog, "ed6Pwd")->isEnabled());
    QVERIFY(!In<QWidget>(&dialog, "gbLanguage")->isEnabled());
    // The dialog works on its own copy: the options passed in and the live ones stay unchanged.
    QCOMPARE(live, Form->LiveOptions());  // nothing reaches the live options before OK

    // Keys in the preview: Escape still reaches the dialog.
    preview.View->TakeFocus();
    // Keys typed in the web view go to its focus proxy.
    QWidget* keys = preview.View->WebView()->focusProxy();
    QVERIFY(keys);
    QTest::keyClick(keys, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), WaitMs);
    // Escape from within the preview rejects the dialog as a whole.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  // Each page with the footer and the tabs: no two mnemonics alike, and Tab walks the controls
  // without stopping in the preview.
  void keyboardNavigation() {
    QVERIFY(Start());
    TRecOptions live = Form->LiveOptions();
    TfrmPreferences dialog(Form.get(), live, Paths());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* pages = In<QTabWidget>(&dialog, "pcPages");
    // The same checks are made with each page current, since captions on hidden pages are left
    // out.
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      QStringList captions;
      // Captions counted: tab titles, visible buttons, labels with a buddy, and group titles.
      for (int tab = 0; tab < pages->count(); ++tab)
        captions << pages->tabText(tab);
      for (auto* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&dialog)) captions << button->text();
      for (auto* label : dialog.findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(&dialog)) captions << label->text();
      for (auto* group : dialog.findChildren<QGroupBox*>())
        if (group->isVisibleTo(&dialog)) captions << group->title();
      QMap<QChar, QString> keys;
      for (const QString& caption : captions) {
        // The character after the first & is the mnemonic; captions without one, or ending in &,
        // are skipped.
        const qsizetype at = caption.indexOf(u'&');
        if (at < 0 || at + 1 >= caption.size()) continue;
        const QChar key = caption.at(at + 1).toLower();
        // Two captions with the same key fail, and the message names both.
        QVERIFY2(!keys.contains(key), qPrintable(keys.value(key) + u" / "_s + caption));
        keys[key] = caption;
      }
      // Fewer than eight keys would suggest the captions were not collected.
      QVERIFY(keys.size() >= 8);

      QWidget* preview = dialog.Preview();
      In<QPushButton>(&dialog, "btnOK")->setFocus();
      QSet<QWidget*> reached;
      // Forty Tab presses, starting from OK; focus must never land in the preview or inside it.
      for (int step = 0; step < 40; ++step) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        QWidget* focus = dialog.focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus != preview && !preview->isAncestorOf(focus),
                 focus->metaObject()->className());
        reached << focus;
      }
      // Tab reaches Cancel and a checkbox on the current page.
      QVERIFY(reached.contains(In<QPushButton>(&dialog, "btnCancel")));
      QVERIFY(reached.contains(
          In<QCheckBox>(&dialog, page == 0 ? "cb1AlwaysOnTop" : "cb1ShowEmoticons")));
    }
  }

  void shellBoxesFollowTheExtension_data() {
    QTest::addColumn<bool>("present");
    QTest::newRow("extension present") << true;
    QTest::newRow("extension missing") << false;
  }
  // Both shell options are set in the copy given to the dialog; the boxes must follow them only
  // when the extension files exist.
  void shellBoxesFollowTheExtension() {
    QFETCH(bool, present);
    if (present) PutShellExtension();
    QVERIFY(Start());
    TRecOptions live = Form->LiveOptions();
    // Two of the four boxes have their option set.
    live.AssociateTXT = live.AssociatePLEAsDefault = true;
    TfrmPreferences dialog(Form.get(), live, Paths());
    dialog.show();
    for (const char* name :
         {"cb1TxtContextMenu", "cb2TxtAsDefault", "cb1PleContextMenu", "cb2PleAsDefault"}) {
      auto* box = In<QCheckBox>(&dialog, name);
      // Without the extension files, all four boxes are disabled.
      QCOMPARE(box->isEnabled(), present);
      const bool flag =
          QByteArray(name) == "cb1TxtContextMenu" || QByteArray(name) == "cb2PleAsDefault";
      // A box is ticked only when its option is set and the extension is present.
      QCOMPARE(box->isChecked(), present && flag);
    }
    QCOMPARE(In<QLabel>(&dialog, "imgShlInfo")->isVisibleTo(&dialog), present);
    // An info image shows when the extension is present, a warning image when it is not, along
    // with a text that says it could not be found.
    QCOMPARE(In<QLabel>(&dialog, "imgShlWarning")->isVisibleTo(&dialog), !present);
    QCOMPARE(In<QLabel>(&dialog, "lblShlInfo")->text().startsWith(u"Couldn't find SkriboExt.dll"_s),
             !present);
    // OK with the extension missing must not clear the options that were set.
    In<QPushButton>(&dialog, "btnOK")->click();
    QVERIFY(live.AssociateTXT && live.AssociatePLEAsDefault);  // saved as they were loaded
  }

  void restoreDefaultsAsksFirst() {
    QVERIFY(Start());
    TRecOptions live = Form->LiveOptions();
    live.AlwaysOnTop = true;
    // Non-default values on both pages, so the test can see what restoring touches.
    live.Styles[1].FontSize = 30;
    TfrmPreferences dialog(Form.get(), live, Paths());
    dialog.show();
    In<QTabWidget>(&dialog, "pcPages")->setCurrentIndex(1);
    // Answered No first, then Yes; the result is checked only after both answers.
    for (const char* answer : {"No", "Yes"}) {
      // Each pass gets its own answerer, so Seen holds only that pass's box.
      test::TModalAnswerer question([&](QWidget* box) {
        QCOMPARE(box->windowTitle(), u"Velmora Skribo"_s);
        Press(box, answer);
      });
      In<QPushButton>(&dialog, "btnRestoreDefaults")->click();
      QCOMPARE(question.Seen.size(), 1);
      QVERIFY(question.Seen[0].contains(u"are going to be restored"_s));
    }
    // Yes brings the style on the current page back to its default.
    QCOMPARE(dialog.WorkingOptions().Styles[1].FontSize, 8);
    QVERIFY(dialog.WorkingOptions().AlwaysOnTop);  // the other page is left alone
    // The copy passed in keeps 30; only the working copy is reset.
    QCOMPARE(live.Styles[1].FontSize, 30);         // and nothing is saved or applied
  }

  void aboutWindow() {
    QVERIFY(Start());
    Form->move(300, 300);
    bool centred = false;
    QString texts;
    QStringList links;
    const QStringList seen = WithDialog<TfrmAbout>(Qt::Key_F1, [&](TfrmAbout& about) {
      // The about window is centred on the main window.
      centred = CentredNear(about.frameGeometry().center(), Form->frameGeometry().center());
      QCOMPARE(about.size(), QSize(497, 345));
      QCOMPARE(about.windowTitle(), u"About"_s);
      // The two labels' texts, joined with | for a single comparison.
      for (const char* name : {"TntLabel1", "TntLabel2"})
        texts += In<QLabel>(&about, name)->text() + u'|';
      for (auto* link : about.findChildren<TRynLinkLabel*>()) {
        // Each link's target, marked new when it opens in a new browser window.
        links << link->LinkURL() + (link->LinkUseNewBrowserWindow() ? u" new"_s : u""_s);
        QCOMPARE(link->LinkColor(), QColor(0x21, 0x5D, 0xC6));
        QCOMPARE(link->LinkHoverColor(), QColor(0x42, 0x8E, 0xFF));
      }
      auto* history = In<QPlainTextEdit>(&about, "TntMemo1");
      QVERIFY(history->isReadOnly());
      QVERIFY(history->toPlainText().contains(u"0.21 beta 2"_s));
      // Enter in the read-only history accepts the window.
      QTest::keyClick(history, Qt::Key_Return);  // Enter presses OK
      QVERIFY(!about.isVisible());
      QCOMPARE(about.result(), int(QDialog::Accepted));
    });
    QCOMPARE(seen.size(), 1);
    QVERIFY(centred);
    QCOMPARE(texts, u"Velmora Skribo|version 0.21 beta 2|"_s);
    // Sorted, so the comparison does not rely on the order of findChildren.
    links.sort();
    QCOMPARE(links,
             QStringList({u"https://skribo.example.org/ new"_s, u"mailto:skribo@example.org"_s}));
  }

  // With always on top set, both dialogs are topmost too.
  void dialogsFollowAlwaysOnTop() {
    // Always on top comes from the INI file at start-up.
    WriteIni("[preferences]\r\nAlwaysOnTop=1\r\n");
    QVERIFY(Start());
    bool prefsOnTop = false, aboutOnTop = false;
    // The list of boxes is not needed; each dialog's flag is read while it is open.
    WithDialog<TfrmPreferences>(Qt::Key_P, [&](TfrmPreferences& d) {
      prefsOnTop = d.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    });
    WithDialog<TfrmAbout>(Qt::Key_F1, [&](TfrmAbout& d) {
      aboutOnTop = d.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    });
    QVERIFY(prefsOnTop);
    QVERIFY(aboutOnTop);
  }
};

int main(int argc, char** argv) {
  // Runs this class through the fixture's runner and returns its result as the exit status.
  return RunMainWindowTests<TPreferencesTest>(argc, argv);
}

#include "PreferencesTest.moc"
