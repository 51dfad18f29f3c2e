// The application object and its general error handling: an exception that no handler caught is
// shown to the user in an error box, and the program goes on.
#pragma once

#include <exception>
#include <string>

#include <QApplication>
#include <QStringList>

class QWidget;

namespace skribo {

// The command line Qt is given: the program name alone. Qt would take its own options (-reverse,
// -style X, -display X, ...) out of argv, and this program has no switches: every argument is a
// path, also one named like a Qt option. The platform settings come from the environment.
struct TQtCommandLine {
  explicit TQtCommandLine(int argc, char** argv);
  int QtArgc = 1;
  char* QtArgv[2] = {nullptr, nullptr};
  // Every argument after the program name, untouched.
  QStringList Arguments;
};

class TSkriboApplication : private TQtCommandLine, public QApplication {
 public:
  TSkriboApplication(int argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // The program's arguments after its name, all of them (Qt has seen none of them).
  const QStringList& ProgramArguments() const { return Arguments; }
};

// The box for an error that reached the general handling: its message, and its kind and message
// as details that can be copied. owner may be null (the active window is taken); an owner not
// shown yet is not taken, so that the box is centred on the screen.
void ShowExceptionBox(QWidget* owner, std::exception_ptr error);

// The kind of an error for people: its type name, demangled.
std::string ExceptionKindName(const std::exception& error);

// Runs step and shows what it throws; true when it ran through.
template <typename TStep>
bool RunGuarded(QWidget* owner, TStep&& step) {
  try {
    step();
    return true;
  } catch (...) {
    ShowExceptionBox(owner, std::current_exception());
    return false;
  }
}

}  // namespace skribo
