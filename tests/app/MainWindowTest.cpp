// The viewer's main window with its real log view under a virtual display: start-up, commands
// and hotkeys from both routes, drops, loads with their status and progress, placement.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

#include "TestPaths.h"
#include "app/MatchClearance.h"
#include "app/OpenDialog.h"
#include "app/SkriboApplication.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "app/fSearch.h"
#include "common/TextCodec.h"
#include "controls/RynImgBtn.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/qt/THtmlView.h"
#include "platform/qt/WebEngineSetup.h"
#include "support/LogGenerator.h"
#include "support/ModalGuard.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"

using namespace skribo;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

constexpr int LoadTimeoutMs = 120000;
// Waits for the window system or the log view; long enough for a machine busy with other work.
constexpr int WaitMs = 20000;

// The arguments the test program gives its application object in place of its own: Qt's options,
// as a user might name logs.
const QStringList QtOptionsAsArguments = {QStringLiteral("-reverse"), QStringLiteral("-style"),
                                          QStringLiteral("windows")};

std::u16string U(const fs::path& p) {
  return DecodeUtf8(p.string());
}
QString QPath(const fs::path& p) {
  return QString::fromStdString(p.string());
}
fs::path Fixture(const char* name) {
  return fs::path(SKRIBO_FIXTURES_DIR) / name;
}

QVariant Eval(THtmlView* view, const QString& script) {
  QVariant result;
  bool done = false;
  view->Page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, LoadTimeoutMs)) return {};
  return result;
}

// Clicks the button of a message dialog or check dialog by its object name.
void Press(QWidget* dialog, const char* name) {
  if (auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name)))
    button->click();
  else if (auto* d = qobject_cast<QDialog*>(dialog))
    d->reject();
}

}  // namespace

class TMainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TTempDir> Dir;
  fs::path Program;  // the program's folder, with the INI file beside the executable
  std::unique_ptr<TfrmMain> Form;

  TProgramPaths Paths() const { return TProgramPaths::ForExecutable(U(Program / "skribo")); }

  TfrmMain* Start(const QStringList& arguments = {}) {
    Form = std::make_unique<TfrmMain>(Paths(), arguments);
    if (!QTest::qWaitForWindowExposed(Form.get())) return nullptr;
    // No window manager activates windows under the virtual display.
    Form->activateWindow();
    if (!QTest::qWaitForWindowActive(Form.get())) return nullptr;
    return Form.get();
  }

  template <typename T>
  T* Child(const char* name) const {
    return Form->findChild<T*>(QString::fromLatin1(name));
  }
  THtmlView* View() const { return Child<THtmlView>("wbLog"); }
  TStatusBar* Status() const { return Child<TStatusBar>("sbStatus"); }
  QWidget* ViewKeys() const { return View()->WebView()->focusProxy(); }

  fs::path CopyFixture(const char* name, const std::string& as) {
    fs::copy_file(Fixture(name), Dir->Path / as, fs::copy_options::overwrite_existing);
    return Dir->Path / as;
  }

  // A log big enough that its load takes a while.
  fs::path BigLog(size_t bytes = 6 << 20) {
    const fs::path path = Dir->Path / "big.txt";
    if (fs::exists(path)) return path;
    test::TLogGenOptions options;
    options.TargetBytes = bytes;
    options.RealisticOnly = true;
    options.Encoding = test::TLogEncoding::Utf16LE;
    test::WriteBytes(path, test::GenerateLog(7, options));
    return path;
  }

  bool Open(const fs::path& path) {
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    Form->OpenLogFile(QPath(path));
    return opened.count() == 1 && Form->LoadState().LastLoadTime >= 0;
  }

  // Runs action once, through the event queue as input arrives during a load, when the status
  // first shows a text holding stage; fired tells whether it did.
  QMetaObject::Connection AtStage(const QString& stage, bool& fired, std::function<void()> action) {
    return connect(Form.get(), &TfrmMain::StatusTextChanged, this,
                   [this, stage, &fired, action](const QString& text) {
                     if (fired || !text.contains(stage)) return;
                     fired = true;
                     QTimer::singleShot(0, Form.get(), action);
                   });
  }

  void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(target, key, modifiers);
  }

  void WriteIni(const std::string& lines) {
    std::ofstream(Program / "skribo.ini", std::ios::binary) << lines;
  }

  // Hive files the store cannot parse: the settings checks of the start-up meet them.
  static void BreakRegistryHives() {
    const fs::path hives = fs::path(std::getenv("XDG_CONFIG_HOME")) / "skribo" / "registry";
    fs::create_directories(hives);
    for (const char* hive : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"})
      test::WriteBytes(
          hives / (std::string(hive) + ".reg"),
          "Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(hive) + "\\Software\r\n");
  }

  // Qt places a box by a guess at its frame (10 pixels beside it, 40 above it, where no other
  // window shows one), so its centre may lie some way up and left of the true centre.
  static bool CentredNear(QPoint box, QPoint on) {
    return std::abs(box.x() - on.x()) <= 64 && std::abs(box.y() - on.y()) <= 64;
  }

  // The position key of the screen the tests run on.
  static std::u16string PositionKey() {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("WinPos%1x%2").arg(screen.width()).arg(screen.height()).toStdU16String();
  }
  static std::u16string Ltrb(const QRect& r) {
    return QStringLiteral("%1;%2;%3;%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height())
        .toStdU16String();
  }

 private slots:
  void init() {
    Dir = std::make_unique<test::TTempDir>();
    Program = Dir->Path / "program";
    fs::create_directories(Program);
    fs::remove_all(fs::path(std::getenv("XDG_CONFIG_HOME")) / "skribo");
  }

  void cleanup() {
    TOpenDialog::ClearNextFileName();
    Form.reset();
    Dir.reset();
  }

  void startsEmptyWithTheHeaderInPlace() {
    QVERIFY(Start());
    QCOMPARE(Form->windowTitle(), QStringLiteral("Velmora Skribo"));
    QVERIFY(Status()->SimplePanel());
    QCOMPARE(Status()->SimpleText(), QString());
    QVERIFY(!Form->windowIcon().isNull());
    QCOMPARE(Child<QWidget>("pnlHeader")->height(), 40);
    Form->resize(567, 300);
    QTRY_COMPARE_WITH_TIMEOUT(Child<QWidget>("pnlHeader")->width(), 567, WaitMs);
    QCOMPARE(Child<QWidget>("imgTitle")->geometry(), QRect(0, 0, 265, 39));
    QCOMPARE(Child<QWidget>("imgGrayBg")->geometry(), QRect(265, 0, 301, 39));
    QCOMPARE(Child<QWidget>("btnOpen")->geometry(), QRect(366, 0, 39, 39));
    QCOMPARE(Child<QWidget>("btnSearch")->geometry(), QRect(414, 0, 38, 39));
    QCOMPARE(Child<QWidget>("btnOptions")->geometry(), QRect(462, 0, 41, 39));
    QCOMPARE(Child<QWidget>("btnAbout")->geometry(), QRect(510, 0, 55, 39));
    QCOMPARE(Status()->PanelWidth(0), Status()->width() - 205);
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
  }

  void commandLineOpensTheFirstExistingFile() {
    const fs::path a = CopyFixture("conversations.txt", "a.txt");
    const fs::path b = CopyFixture("links.txt", "b.txt");
    fs::create_directories(Dir->Path / "folder.txt");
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
    QVERIFY(Start({QPath(Dir->Path / "missing.txt"), QPath(Dir->Path)}));
    QCOMPARE(Form->CurrentLogFileName(), QString());
    QVERIFY(answerer.Seen.isEmpty());
    QCOMPARE(Status()->SimpleText(), QString());
  }

  void pageHandedToTheViewIsTheConvertersPage() {
    const fs::path log = CopyFixture("emoticons.txt", "emoticons.txt");
    WriteIni("[preferences]\r\nOpenGoTo=0\r\n");
    QVERIFY(Start());
    QByteArray handed;
    connect(View(), &THtmlView::PageHandedOver, this,
            [&](const QByteArray& bytes) { handed = bytes; });
    QVERIFY(Open(log));
    const test::TProgramResult converted = test::RunProgram(
        SKRIBO_CONVERT_EXE,
        {"--ini", (Program / "skribo.ini").string(), "--exe-name", "skribo", log.string()});
    QCOMPARE(converted.ExitCode, 0);
    QVERIFY(!handed.isEmpty());
    QCOMPARE(handed, QByteArray::fromStdString(converted.Out));
    // The images of the page resolve in the view.
    QTRY_COMPARE_WITH_TIMEOUT(
        Eval(View(), QStringLiteral("Array.from(document.images).every(i => i.naturalWidth == 19)"))
            .toBool(),
        true, LoadTimeoutMs);
  }

  void statusTextsAndProgressOfALoad() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QStringList texts;
    connect(Form.get(), &TfrmMain::StatusTextChanged, this,
            [&](const QString& text) { texts << text; });
    QVERIFY(Open(log));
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
    QCOMPARE(texts.at(8), QStringLiteral("Log loaded in %1ms").arg(Form->LoadState().LastLoadTime));
    QVERIFY(Status()->SimplePanel());
    QVERIFY(!Child<QProgressBar>("ProgressBar")->isVisible());
    QCOMPARE(Status()->SimpleText(), texts.at(8));
  }

  void progressBarFollowsPanelOneWhileResized() {
    const fs::path log = BigLog();
    QVERIFY(Start());
    auto* bar = Child<QProgressBar>("ProgressBar");
    QList<bool> placed;
    int sizes[] = {640, 900, 500};
    int next = 0;
    connect(Form.get(), &TfrmMain::StatusTextChanged, this, [&](const QString& text) {
      if (!text.contains(QStringLiteral("(")) || next >= 3) return;
      const int width = sizes[next++];
      Form->resize(width, 320);
      // The window system answers a resize in its own time.
      const bool resized = QTest::qWaitFor([&] { return Form->width() == width; }, 10000);
      placed << (resized && bar->isVisible() && bar->parentWidget() == Status() &&
                 bar->geometry() == Status()->PanelRect(1) &&
                 Status()->PanelWidth(0) == Status()->width() - 205 && !Status()->SimplePanel());
    });
    QVERIFY(Open(log));
    QCOMPARE(placed, (QList<bool>{true, true, true}));
    QCOMPARE(Status()->PanelWidth(0), Status()->width() - 205);
  }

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
    QVERIFY(Open(small));
    bool pressed = false;
    QMetaObject::Connection watch =
        AtStage(stage, pressed, [this] { Key(Form.get(), Qt::Key_Escape, {}); });
    QStringList texts;
    connect(Form.get(), &TfrmMain::StatusTextChanged, this,
            [&](const QString& text) { texts << text; });
    QSignalSpy shown(Form.get(), &TfrmMain::PageShown);
    Form->OpenLogFile(QPath(log));
    disconnect(watch);
    QVERIFY(pressed);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
    QVERIFY(!Form->LoadState().LoadInProgress);
    QCOMPARE(texts.last(), QString());
    QCOMPARE(Status()->SimpleText(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(View()->IsComplete(), LoadTimeoutMs);
    QCOMPARE(View()->Page()->url(), QUrl(QStringLiteral("about:blank")));
    // The next load works as usual.
    QVERIFY(Open(small));
    QVERIFY(Status()->SimpleText().startsWith(QStringLiteral("Log loaded in ")));
  }

  // Logs dropped while another loads: the load is cancelled and the last of them opens.
  void secondOpenDuringALoadOpensAfterTheCancel() {
    const fs::path big = BigLog();
    const fs::path first = CopyFixture("links.txt", "first.txt");
    const fs::path last = CopyFixture("conversations.txt", "last.txt");
    QVERIFY(Start());
    bool dropped = false;
    QMetaObject::Connection watch = AtStage(u"(detecting format)"_s, dropped, [&] {
      Form->FileDropDrop({QPath(first)});
      Form->FileDropDrop({QPath(last)});
    });
    QList<QByteArray> handed;
    connect(View(), &THtmlView::PageHandedOver, this,
            [&](const QByteArray& bytes) { handed << bytes; });
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    QSignalSpy shown(Form.get(), &TfrmMain::PageShown);
    Form->OpenLogFile(QPath(big));
    disconnect(watch);
    QVERIFY(dropped);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(Form->CurrentLogFileName(), QPath(last));
    QVERIFY(Form->LoadState().LastLoadTime >= 0);
    QVERIFY(!Form->LoadState().LoadInProgress);
    QVERIFY(Status()->SimpleText().startsWith(QStringLiteral("Log loaded in ")));
    // Only the last log reached the view.
    QCOMPARE(handed.size(), 1);
    const test::TProgramResult converted = test::RunProgram(SKRIBO_CONVERT_EXE, {last.string()});
    QCOMPARE(converted.ExitCode, 0);
    QCOMPARE(handed[0], QByteArray::fromStdString(converted.Out));
  }

  // The window closed in the middle of a load: the load unwinds, nothing is shown, and the
  // window's closing work (placement, clean-up) is done.
  void closingDuringALoadEndsItCleanly_data() {
    QTest::addColumn<QString>("stage");
    QTest::newRow("detecting format") << QStringLiteral("(detecting format)");
    QTest::newRow("rendering") << QStringLiteral("(rendering)");
  }
  void closingDuringALoadEndsItCleanly() {
    QFETCH(QString, stage);
    const fs::path log = BigLog();
    test::WriteBytes(Program / "left.tmp", "x");
    QVERIFY(Start());
    bool closed = false;
    QMetaObject::Connection watch = AtStage(stage, closed, [this] { Form->close(); });
    QSignalSpy shown(Form.get(), &TfrmMain::PageShown);
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    Form->OpenLogFile(QPath(log));
    disconnect(watch);
    QVERIFY(closed);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(shown.count(), 0);
    QVERIFY(!Form->isVisible());
    QVERIFY(!Form->LoadState().LoadInProgress);
    QCOMPARE(Form->LoadState().LastLoadTime, -1);
    QVERIFY(!fs::exists(Program / "left.tmp"));
    TIniFile ini(U(Program / "skribo.ini"));
    QCOMPARE(ini.ReadString(u"position", u"WinState", u""), std::u16string(u"0"));
  }

  // An exception that escapes an event handler reaches the general error handling: a box with
  // its message, and the program goes on.
  void exceptionFromAnEventHandlerIsShownAndTheProgramGoesOn() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    class TFailingWidget : public QWidget {
     public:
      using QWidget::QWidget;

     protected:
      void keyPressEvent(QKeyEvent*) override {
        throw std::runtime_error("the key handler failed");
      }
    };
    auto* failing = new TFailingWidget(Form.get());
    test::TModalAnswerer answerer([&](QWidget* modal) { Press(modal, "OK"); });
    QCoreApplication::postEvent(failing,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, WaitMs);
    QVERIFY2(answerer.Seen[0].startsWith(QStringLiteral("ErrorBox")), qPrintable(answerer.Seen[0]));
    QVERIFY2(answerer.Seen[0].contains(QStringLiteral("the key handler failed")),
             qPrintable(answerer.Seen[0]));
    QVERIFY(Form->isVisible());
    QVERIFY(Open(log));
    QVERIFY(Status()->SimpleText().startsWith(QStringLiteral("Log loaded in ")));
  }

  void escapeWithoutALoadDoesNothing() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    Key(ViewKeys(), Qt::Key_Escape, {});
    Key(Form.get(), Qt::Key_Escape, {});
    QVERIFY(!Form->LoadState().CancelLoad);
    QVERIFY(View()->Page()->url() != QUrl(QStringLiteral("about:blank")));
  }

  // Every row of the hotkey table from the view and from the window, and the keys that must do
  // nothing.
  void hotkeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fromView");
    QTest::addColumn<QString>("effect");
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
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, "nothing"},
        {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, "nothing"},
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
    for (const TRow& row : rows)
      for (bool fromView : {true, false})
        QTest::newRow((std::string(row.Name) + (fromView ? " view" : " window")).c_str())
            << int(row.Key) << int(row.Modifiers) << fromView << QString::fromLatin1(row.Effect);
  }
  void hotkeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fromView);
    QFETCH(QString, effect);
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    test::TModalAnswerer answerer;
    // The open dialog, when it comes, is cancelled.
    TOpenDialog::SetNextFileName(QString());
    QWidget* target = fromView ? ViewKeys() : static_cast<QWidget*>(Form.get());
    if (fromView) QTRY_VERIFY_WITH_TIMEOUT(ViewKeys() && ViewKeys()->hasFocus(), WaitMs);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Whatever the key left queued is handled before a call queued after it.
    bool flushed = false;
    QTimer::singleShot(0, this, [&] { flushed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(flushed, WaitMs);

    const bool openDialog = !TOpenDialog::HasNextFileName();
    TOpenDialog::ClearNextFileName();
    auto* search = Child<TfrmSearch>("frmSearch");
    const bool findDialog = search && search->isVisible();
    const bool closed = !Form->isVisible();
    const bool reloaded = opened.count() == 1;
    const bool onTop =
        Form->windowHandle() && Form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    const bool selected =
        !closed &&
        Eval(View(), QStringLiteral("window.getSelection().toString().length")).toInt() > 100;
    QCOMPARE(openDialog, effect == u"open dialog"_s);
    QCOMPARE(findDialog, effect == u"find dialog"_s);
    QCOMPARE(closed, effect == u"close"_s);
    QCOMPARE(reloaded, effect == u"reload"_s);
    QCOMPARE(onTop, effect == u"on top"_s);
    QCOMPARE(selected, effect == u"select all"_s);
    QCOMPARE(answerer.Seen, QStringList());
    if (effect == u"on top"_s) {
      TIniFile ini(U(Program / "skribo.ini"));
      QCOMPARE(ini.ReadString(u"preferences", u"AlwaysOnTop", u""), std::u16string(u"1"));
    }
  }

  void copyPutsTheSelectionOnTheClipboard() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTRY_VERIFY_WITH_TIMEOUT(ViewKeys()->hasFocus(), WaitMs);
    Key(ViewKeys(), Qt::Key_A, Qt::ControlModifier);
    Key(ViewKeys(), Qt::Key_C, Qt::ControlModifier);
    const QString text =
        Eval(View(), QStringLiteral("document.body.innerText.trim().split('\\n')[0]")).toString();
    QVERIFY(!text.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(text), WaitMs);
  }

  void navigationKeysScrollTheView() {
    const fs::path log = BigLog(300 << 10);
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
    Key(Form.get(), Qt::Key_F5, {});
    QCOMPARE(opened.count(), 0);
    QVERIFY(Open(log));
    QStringList texts;
    connect(Form.get(), &TfrmMain::StatusTextChanged, this,
            [&](const QString& text) { texts << text; });
    Key(Form.get(), Qt::Key_F5, {});
    QCOMPARE(opened.count(), 2);
    QVERIFY(texts.last().startsWith(QStringLiteral("Log loaded in ")));
    QCOMPARE(Form->CurrentLogFileName(), QPath(log));
    // A failed load leaves F5 inert.
    Form->OpenLogFile(QPath(bad));
    QCOMPARE(answerer.Seen.size(), 1);
    QVERIFY(answerer.Seen[0].contains(u"not a valid Velmora log file"_s));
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

  void dropOpensTheFirstPathOnly() {
    const fs::path a = CopyFixture("conversations.txt", "a.txt");
    const fs::path b = CopyFixture("links.txt", "b.txt");
    const fs::path c = CopyFixture("links.txt", "c.txt");
    fs::create_directories(Dir->Path / "logs");
    test::TModalAnswerer answerer;
    QVERIFY(Start());
    QVERIFY(Open(b));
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

  void encryptedLogsAreReportedAsNotYetOpened() {
    const fs::path log = CopyFixture("conversations.txt", "secret.PLE");
    test::TModalAnswerer answerer;
    QVERIFY(Start());
    Form->OpenLogFile(QPath(log));
    QCOMPARE(answerer.Seen.size(), 1);
    QVERIFY(answerer.Seen[0].contains(u"Encrypted logs"_s));
    QCOMPARE(Status()->SimpleText(), QString());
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
          if (swapped || !text.startsWith(QStringLiteral("Loading log"))) return;
          swapped = true;
          fs::remove(log);
          fs::create_directory(log);
        });
    Form->OpenLogFile(QPath(log));
    disconnect(swap);
    QVERIFY(swapped);
    QCOMPARE(answerer.Seen.size(), 1);
    QVERIFY2(answerer.Seen[0].startsWith(QStringLiteral("ErrorBox")), qPrintable(answerer.Seen[0]));
    QVERIFY(Form->isVisible());
    QVERIFY(!Form->LoadState().LoadInProgress);
    QVERIFY(Status()->SimplePanel());
    QCOMPARE(Status()->SimpleText(), QString());
  }

  void brokenRegistryAtStartUpIsShownAndTheWindowComesUp() {
    BreakRegistryHives();
    test::TModalAnswerer answerer([&](QWidget* modal) { Press(modal, "OK"); });
    QVERIFY(Start());
    QVERIFY2(!answerer.Seen.isEmpty(), "the user is told");
    for (const QString& seen : answerer.Seen)
      QVERIFY2(seen.contains(QStringLiteral(".reg")), qPrintable(seen));
    QVERIFY(Form->isVisible());
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Open(log));
  }

  void hintsInTheStatusBar() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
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
    for (int round = 0; round < 2; ++round) {  // closed and opened again
      Form->btnSearchClick();
      auto* search = Child<TfrmSearch>("frmSearch");
      QVERIFY(search && search->isVisible());
      QVERIFY(!search->isModal());
      QVERIFY(!search->windowIcon().isNull());
      QSignalSpy done(search, &TfrmSearch::SearchDone);
      search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("Bob"));
      search->btnFindNextClick();
      QVERIFY(done.wait(LoadTimeoutMs));
      QCOMPARE(done.last().at(0).toBool(), true);
      test::TModalAnswerer answerer;
      search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("no such words here"));
      search->btnFindNextClick();
      QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, LoadTimeoutMs);
      QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, LoadTimeoutMs);
      QCOMPARE(done.last().at(0).toBool(), false);
      QVERIFY(answerer.Seen[0].contains(u"Cannot find \"no such words here\"."_s));
      search->close();
      QTRY_VERIFY_WITH_TIMEOUT(!Child<TfrmSearch>("frmSearch"), WaitMs);
    }
  }

  void searchDuringALoad() {
    const fs::path log = BigLog();
    QVERIFY(Start());
    bool searched = false;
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
      std::ofstream script(exe);
      script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
             << "'\n";
    }
    fs::permissions(exe, fs::perms::owner_all);
    fs::create_directories(Dir->Path / "my \"logs\"");
    const fs::path log = Dir->Path / "my \"logs\"" / "a b.txt";
    fs::copy_file(Fixture("conversations.txt"), log);
    QVERIFY(Start());
    QSignalSpy opened(Form.get(), &TfrmMain::LogOpened);
    TOpenDialog::SetNextFileName(QPath(log));
    QTest::mouseClick(Child<QWidget>("btnOpen"), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(!TOpenDialog::HasNextFileName());
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(record) && fs::file_size(record) > 0, 10000);
    QCOMPARE(test::ReadBytes(record), log.string() + "\n");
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
    for (const char* name : {"a.tmp", "B.TMP", "a.tmpx", "a.tmp.txt", "sub/c.tmp"})
      test::WriteBytes(Program / name, "x");
    QVERIFY(Start());
    Form->close();
    for (const char* gone : {"a.tmp", "B.TMP"})
      QVERIFY(!fs::exists(Program / gone));
    for (const char* kept : {"a.tmpx", "a.tmp.txt", "sub/c.tmp"})
      QVERIFY(fs::exists(Program / kept));
  }

  void placementIsSavedAndRestored() {
    QVERIFY(Start());
    Form->setGeometry(40, 50, 600, 400);
    QTRY_COMPARE_WITH_TIMEOUT(Form->geometry(), QRect(40, 50, 600, 400), WaitMs);
    const QRect frame = Form->frameGeometry() == Form->geometry() ? QRect() : Form->frameGeometry();
    Form->close();
    Form.reset();
    TIniFile ini(U(Program / "skribo.ini"));
    QCOMPARE(ini.ReadString(u"position", u"WinState", u""), std::u16string(u"0"));
    // The frame's rectangle, which is the client area's where no window manager draws a frame.
    QCOMPARE(ini.ReadString(u"position", PositionKey(), u""),
             frame.isNull() ? std::u16string(u"40;50;640;450") : Ltrb(frame));
    QVERIFY(Start());
    QCOMPARE(Form->geometry(), QRect(40, 50, 600, 400));
    QVERIFY(!Form->isMaximized());
    Form->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(Form->isMaximized(), WaitMs);
    Form->close();
    Form.reset();
    QVERIFY(Start());
    QVERIFY(Form->isMaximized());
    Form->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(Form->geometry(), QRect(40, 50, 600, 400), WaitMs);
  }

  void truncationQuestionAtStartUp_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<int>("switchAfter");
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
      reg.WriteInteger(u"LogNameShort", 1);
    }
    test::TModalAnswerer answerer([&](QWidget* modal) {
      if (remember) modal->findChild<QCheckBox*>(u"DontAskCheck"_s)->setChecked(true);
      Press(modal, answer.toLatin1().constData());
    });
    QVERIFY(Start());
    QCOMPARE(answerer.Seen.size(), 1);
    TRegistry reg(THive::CurrentUser);
    QVERIFY(reg.OpenKeyReadOnly(prefs));
    QCOMPARE(reg.ReadInteger(u"LogNameShort"), switchAfter);
    TIniFile ini(U(Program / "skribo.ini"));
    QCOMPARE(ini.ReadString(u"preferences", u"DontShowWarning", u"absent"),
             remember ? std::u16string(u"2") : std::u16string(u"0"));
  }

  void startsAtTheDesignSizeWhereNoPositionIsKept_data() {
    QTest::addColumn<QString>("ini");
    QTest::newRow("first start") << QString();
    QTest::newRow("another screen size's position")
        << QStringLiteral("[position]\r\nWinState=0\r\nWinPos1x1=10;10;900;900\r\n");
  }
  void startsAtTheDesignSizeWhereNoPositionIsKept() {
    QFETCH(QString, ini);
    if (!ini.isEmpty()) WriteIni(ini.toStdString());
    QVERIFY(Start());
    QCOMPARE(Form->size(), QSize(467, 220));
    QCOMPARE(Child<QWidget>("pnlHeader")->geometry(), QRect(0, 0, 467, 40));
  }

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
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().topLeft() == QPoint(0, 0));
    WriteIni("[position]\r\nWinState=0\r\n" +
             QString::fromStdU16String(PositionKey()).toStdString() + "=" + kept.toStdString() +
             "\r\n");
    QVERIFY(Start());
    // A window manager may keep more of a window on the screen than the program does.
    const auto placed = [&] {
      const QRect now = Form->frameGeometry();
      return now.size() == frame.size() && now.top() == frame.top() && now.left() >= frame.left() &&
             now.left() <= std::max(frame.left(), 0);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(placed(),
                              qPrintable(QStringLiteral("%1,%2 %3x%4")
                                             .arg(Form->frameGeometry().left())
                                             .arg(Form->frameGeometry().top())
                                             .arg(Form->frameGeometry().width())
                                             .arg(Form->frameGeometry().height())),
                              WaitMs);
    // Saved as it is now, frame included.
    const QRect now = Form->frameGeometry();
    Form->close();
    QCOMPARE(TIniFile(U(Program / "skribo.ini")).ReadString(u"position", PositionKey(), u""),
             Ltrb(now));
  }

  void qtOptionsOnTheCommandLineAreLogNames() {
    auto* app = static_cast<TSkriboApplication*>(QCoreApplication::instance());
    QCOMPARE(app->ProgramArguments(), QtOptionsAsArguments);
    QCOMPARE(QCoreApplication::arguments().size(), 1);
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QVERIFY2(QApplication::style()->name().compare(QStringLiteral("windows"), Qt::CaseInsensitive),
             qPrintable(QApplication::style()->name()));
    // A log named like an option, in the current folder, is opened.
    CopyFixture("conversations.txt", "-reverse");
    const QString folder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QPath(Dir->Path)));
    const bool started = Start(app->ProgramArguments());
    QDir::setCurrent(folder);
    QVERIFY(started);
    QCOMPARE(Form->CurrentLogFileName(), QStringLiteral("-reverse"));
    QVERIFY(Form->LoadState().LastLoadTime >= 0);
  }

  void boxesAreCentredOnTheWindowOrBeforeItOnTheScreen() {
    const std::u16string prefs = u"Software\\Dravik\\Velmora2\\Ann\\Preferences";
    {
      TRegistry reg(THive::CurrentUser);
      QVERIFY(reg.OpenKey(prefs, true));
      reg.WriteInteger(u"LogNameShort", 1);
    }
    QList<QPoint> centres;
    test::TModalAnswerer answerer([&](QWidget* modal) {
      centres << modal->frameGeometry().center();
      Press(modal, "No");  // and the question comes again with the next check
    });
    // At start-up the question comes before the window is shown.
    QVERIFY(Start());
    QCOMPARE(centres.size(), 1);
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2(CentredNear(centres[0], screen), qPrintable(QStringLiteral("%1,%2 for %3,%4")
                                                             .arg(centres[0].x())
                                                             .arg(centres[0].y())
                                                             .arg(screen.x())
                                                             .arg(screen.y())));
    // Later it is centred on the window, wherever that is.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint moved = area.center() + QPoint(0, area.height() / 5) - Form->rect().center();
    Form->move(moved);
    QTRY_COMPARE_WITH_TIMEOUT(Form->pos(), moved, WaitMs);
    Key(ViewKeys(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(centres.size(), 2, WaitMs);
    const QPoint window = Form->geometry().center();
    QVERIFY2(CentredNear(centres[1], window), qPrintable(QStringLiteral("%1,%2 for %3,%4")
                                                             .arg(centres[1].x())
                                                             .arg(centres[1].y())
                                                             .arg(window.x())
                                                             .arg(window.y())));
  }

  void registryErrorsAtStartUpAreCentredOnTheScreen() {
    BreakRegistryHives();
    QList<QPoint> centres;
    test::TModalAnswerer answerer([&](QWidget* modal) {
      centres << modal->frameGeometry().center();
      Press(modal, "OK");
    });
    QVERIFY(Start());
    QVERIFY(!centres.isEmpty());
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (int i = 0; i < centres.size(); ++i)
      QVERIFY2(CentredNear(centres[i], screen), qPrintable(answerer.Seen[i]));
  }

  void statusTextsGiveUpTheFileNameFirst_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room");  // the width: this text's
    // "whole", "name": the name shortened, "end": cut at the end
    QTest::addColumn<QString>("expected");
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
    const QFontMetrics metrics = TStatusBar().fontMetrics();
    const int width = metrics.horizontalAdvance(room);
    const QString shown = ElideStatusText(text, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    if (expected == QLatin1String("whole")) {
      QCOMPARE(shown, text);
    } else if (expected == QLatin1String("end")) {
      QCOMPARE(shown, metrics.elidedText(text, Qt::ElideRight, width));
    } else {
      const qsizetype open = text.indexOf(u'"'), close = text.lastIndexOf(u'"');
      QVERIFY2(shown.startsWith(text.left(open + 1)), qPrintable(shown));
      QVERIFY2(shown.endsWith(text.mid(close)), qPrintable(shown));
      QVERIFY2(shown.contains(u'…'), qPrintable(shown));
    }
  }

  void stageStaysReadableAtTheDesignSize() {
    const fs::path log = BigLog();
    const fs::path named = Dir->Path / "conversations with the whole team 2025-01-17.txt";
    fs::rename(log, named);
    QVERIFY(Start());
    QCOMPARE(Form->size(), QSize(467, 220));
    QString full, shown;
    QMetaObject::Connection watch =
        connect(Form.get(), &TfrmMain::StatusTextChanged, this, [&](const QString& text) {
          if (!text.contains(QStringLiteral("(detecting format)"))) return;
          full = Status()->PanelText(0);
          shown = Status()->ShownPanelText(0);
        });
    QVERIFY(Open(named));
    disconnect(watch);
    QCOMPARE(full,
             QStringLiteral("Processing log \"conversations with the whole team 2025-01-17.txt\" "
                            "(detecting format)..."));
    QVERIFY2(shown.startsWith(QStringLiteral("Processing log \"")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("\" (detecting format)...")), qPrintable(shown));
    QVERIFY2(shown.contains(u'…'), qPrintable(shown));
  }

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
    QCOMPARE(PlaceClearOf(frame, match, screen), expected);
  }

  void findDialogMovesOffTheMatchItHighlights() {
    const fs::path log = CopyFixture("conversations.txt", "chat.txt");
    QVERIFY(Start());
    QVERIFY(Open(log));
    Form->btnSearchClick();
    auto* search = Child<TfrmSearch>("frmSearch");
    QVERIFY(QTest::qWaitForWindowExposed(search));
    QSignalSpy done(search, &TfrmSearch::SearchDone);
    const QRect view(View()->mapToGlobal(QPoint(0, 0)), View()->size());
    // One match, and many (the script counts them as the view's find does, or gives no place).
    for (const char* text : {"shorter", "bob"}) {
      search->findChild<QLineEdit*>(u"edFind"_s)->setText(QString::fromLatin1(text));
      search->btnFindNextClick();
      QVERIFY(done.wait(LoadTimeoutMs));
      QVERIFY2(view.contains(search->LastMatch()), text);
      QVERIFY2(search->LastMatch().height() < 40, text);
    }
    search->findChild<QLineEdit*>(u"edFind"_s)->setText(QStringLiteral("shorter"));
    search->btnFindNextClick();
    QVERIFY(done.wait(LoadTimeoutMs));
    const QRect match = search->LastMatch();
    QVERIFY(!match.isEmpty());
    // Laid over the match, the dialog moves off it when the same (only) match is found again.
    search->move(match.center() - search->frameGeometry().center() +
                 search->frameGeometry().topLeft());
    QTRY_VERIFY_WITH_TIMEOUT(search->frameGeometry().intersects(match), WaitMs);
    search->btnFindNextClick();
    QVERIFY(done.wait(LoadTimeoutMs));
    QCOMPARE(search->LastMatch(), match);
    QTRY_VERIFY_WITH_TIMEOUT(!search->frameGeometry().intersects(match), WaitMs);
    QVERIFY(search->screen()->availableGeometry().contains(search->frameGeometry()));
  }
};

int main(int argc, char** argv) {
  // Nothing of the user's: configuration, caches and temporary files go to a fresh folder.
  std::string base = (fs::temp_directory_path() / "skribo-app-XXXXXX").string();
  if (!::mkdtemp(base.data())) return 1;
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    const fs::path folder = fs::path(base) / name;
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    ::setenv(name, folder.c_str(), 1);
  }
  PrepareWebEngine();
  int result = 0;
  {
    std::vector<QByteArray> options;
    options.reserve(QtOptionsAsArguments.size());
    std::vector<char*> appArgv{argv[0]};
    for (const QString& option : QtOptionsAsArguments)
      appArgv.push_back(options.emplace_back(option.toUtf8()).data());
    TSkriboApplication app(static_cast<int>(appArgv.size()), appArgv.data());
    test::TModalGuard::Instance();
    TMainWindowTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
  return result;
}

#include "MainWindowTest.moc"
