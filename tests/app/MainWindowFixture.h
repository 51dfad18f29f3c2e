// What the main window tests share: a program folder of their own for each test, the window
// started and its controls found by name, logs to open, and the test program's main().
#pragma once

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

inline std::u16string U(const fs::path& p) {
  return DecodeUtf8(p.string());
}
inline QString QPath(const fs::path& p) {
  return QString::fromStdString(p.string());
}
inline fs::path Fixture(const char* name) {
  return fs::path(SKRIBO_FIXTURES_DIR) / name;
}

inline QVariant Eval(THtmlView* view, const QString& script) {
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
inline void Press(QWidget* dialog, const char* name) {
  if (auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name)))
    button->click();
  else if (auto* d = qobject_cast<QDialog*>(dialog))
    d->reject();
}

}  // namespace

class TMainWindowFixture : public QObject {
  Q_OBJECT

 protected:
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

  // Qt Test calls these around every test function of a derived test class.
 protected slots:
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
};

// The test program's main(): runs the tests of TTest on an application object that was given
// Qt's own options as arguments, with nothing of the user's in reach.
template <typename TTest>
int RunMainWindowTests(int argc, char** argv) {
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
    TTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
  return result;
}
