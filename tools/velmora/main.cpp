// velmora: a stand-in for the host add-on Velmora, for tests and demos. It sets up the registry
// store and a language file as an installed host add-on would, encrypts logs, and opens them
// with a password dialog and an editor window as the viewer expects of the host add-on.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "HostSetup.h"
#include "LogCommand.h"
#include "PleFormat.h"
#include "TEditorWindow.h"
#include "TPasswordDialog.h"
#include "WindowClass.h"
#include "common/TextCodec.h"
#include "host/uMisc.h"
#include "platform/FileIo.h"
#include "platform/PathNames.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

constexpr const char* Usage =
    "usage: velmora --setup\n"
    "       velmora --encrypt PLAIN OUT.ple   (the password is the first line of standard input)\n"
    "       velmora /LOG:PATH\n"
    "       velmora --help\n"
    "\n"
    "A stand-in for the host add-on Velmora, for tests and demos.\n"
    "  --setup    writes the host add-on's settings to the registry store and its language file\n"
    "  --encrypt  encrypts the file PLAIN into OUT.ple\n"
    "  /LOG:PATH  asks for the password of the encrypted log PATH, writes the decrypted log to "
    "the\n"
    "             temporary folder and shows it in an editor window\n";

// Exit codes.
constexpr int Done = 0;
constexpr int CancelledByUser = 1;
constexpr int Failed = 2;

fs::path OwnExecutable(const char* argv0) {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::absolute(argv0) : self;
}

int Setup(const char* argv0) {
  for (const std::string& line : RunSetup(OwnExecutable(argv0)))
    std::cout << line << '\n';
  return Done;
}

int Encrypt(const fs::path& plainPath, const fs::path& outPath) {
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) {
    std::cerr << "velmora: no password on the first line of standard input\n";
    return Failed;
  }
  std::string plain;
  if (!skribo::ReadWholeFile(plainPath, plain)) {
    std::cerr << "velmora: " << plainPath.string() << " does not exist\n";
    return Failed;
  }
  skribo::TAtomicFileWriter writer(outPath);
  writer.Write(EncryptLog(plain, password));
  writer.Commit();
  return Done;
}

int OpenLog(char** argv, const std::string& logPath) {
  // The viewer finds the host add-on's windows among the X11 windows, also in a Wayland session.
  qputenv("QT_QPA_PLATFORM", "xcb");
  static int qtArgc = 1;  // the log path is not for Qt's own option parsing
  QApplication app(qtArgc, argv);
  app.setQuitOnLastWindowClosed(false);

  const std::u16string path = skribo::DecodeUtf8(logPath);
  const std::u16string languageFile = skribo::GetHostLanguageFile();
  QString title = QString::fromStdU16String(skribo::GetHostDialogTitle(languageFile));
  if (title.isEmpty()) title = QStringLiteral("Velmora");
  const std::string decrypted = skribo::EncodeUtf8(skribo::GetDecryptedFileName(path));

  auto* dialog = new TPasswordDialog(logPath, decrypted, title);
  SetWindowClass(*dialog, "velmora", "#32770");
  std::unique_ptr<TEditorWindow> editor;
  // What the dialog says goes to standard error too, for whoever drives the stand-in by script.
  QObject::connect(dialog, &TPasswordDialog::Said, &app, [](const QString& message) {
    std::cerr << "velmora: " << message.toStdString() << std::endl;
  });
  QObject::connect(dialog, &TPasswordDialog::Cancelled, &app, [&] {
    // The dialog's window is destroyed, not only hidden, before the program ends.
    delete dialog;
    dialog = nullptr;
    app.exit(CancelledByUser);
  });
  QObject::connect(
      dialog, &TPasswordDialog::Decrypted, &app, [&](const QString& file, const QByteArray& plain) {
        // For the viewer's tests of an editor that never opens: the stand-in then stays, its
        // dialog hidden, until it is ended from outside.
        if (!qEnvironmentVariableIsEmpty("VELMORA_NO_EDITOR")) return;
        const std::u16string text = skribo::DecodeText(plain.toStdString());
        editor = std::make_unique<TEditorWindow>(
            QString::fromStdU16String(skribo::ExtractFileName(file.toStdU16String())),
            QString::fromStdU16String(text));
        SetWindowClass(*editor, "notepad", "Notepad");
        QObject::connect(editor.get(), &TEditorWindow::Closed, &app, [&] { app.exit(Done); });
        editor->show();
      });
  dialog->Start();
  const int status = app.exec();
  editor.reset();
  delete dialog;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
      std::cout << Usage;
      return Done;
    }
    if (args.size() == 1 && args[0] == "--setup") return Setup(argv[0]);
    if (args.size() == 3 && args[0] == "--encrypt") return Encrypt(args[1], args[2]);
    if (const auto logPath = LogPathOf(args)) return OpenLog(argv, *logPath);
    std::cerr << Usage;
    return Failed;
  } catch (const std::exception& e) {
    std::cerr << "velmora: " << e.what() << '\n';
    return Failed;
  }
}
