/*
 * Starts Qt with the program name alone, so every argument stays a path, names the application,
 * and turns exceptions escaping event handlers into an error box instead of ending the program.
 * ShowExceptionBox writes to stderr, then shows a box owned by the given, modal or active window.
 */
#include "app/SkriboApplication.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <QMessageBox>
#include <QPointer>

#include "common/u_ResourceString.h"
#include "controls/MyDialogs.h"

namespace skribo {

namespace {

QString Q(std::u16string_view s) {
  return QString::fromUtf16(s.data(), s.size());
}

char DefaultProgramName[] = "skribo";

}  // namespace

TQtCommandLine::TQtCommandLine(int argc, char** argv) {
  // Without argv[0] the fixed name is used; the second slot stays null as the argv terminator.
  QtArgv[0] = argc > 0 && argv && argv[0] ? argv[0] : DefaultProgramName;
  // Qt 6 reads argv as UTF-8 on Linux, so these are the strings QApplication would have made.
  for (int i = 1; i < argc && argv; ++i)
    Arguments << QString::fromLocal8Bit(argv[i]);
}

TSkriboApplication::TSkriboApplication(int argc, char** argv)
    : TQtCommandLine(argc, argv), QApplication(QtArgc, QtArgv) {
  setApplicationName(Q(ApplicationTitle));
  setApplicationDisplayName(Q(ApplicationTitle));
  setQuitOnLastWindowClosed(true);
}

bool TSkriboApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowExceptionBox(nullptr, std::current_exception());
    // Reporting the event as handled lets event delivery go on once the box is closed.
    return true;
  }
}

std::string ExceptionKindName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // When demangling fails the mangled name is shown; the unique_ptr frees the buffer
  // __cxa_demangle allocates.
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

void ShowExceptionBox(QWidget* owner, std::exception_ptr error) {
  QString message, kind;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
    kind = QString::fromStdString(ExceptionKindName(e));
  } catch (...) {
    message = QStringLiteral("An unknown error occurred.");
    kind = QStringLiteral("unknown");
  }
  // An exception with an empty what() is shown by its kind name.
  if (message.isEmpty()) message = kind;
  // Also on the terminal, for a user who started the program there and for reports.
  std::fprintf(stderr, "skribo: %s (%s)\n", message.toLocal8Bit().constData(),
               kind.toLocal8Bit().constData());
  owner = BoxOwner(owner);
  if (!owner) owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, Q(ApplicationTitle), message, QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setDetailedText(QStringLiteral("%1\n%2").arg(kind, message));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}

}  // namespace skribo
