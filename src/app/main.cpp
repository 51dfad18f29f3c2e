// The viewer's entry: the application object with its general error handling, the main window,
// the message loop.
#include <cstdio>
#include <cstring>

#include "app/Pictures.h"
#include "app/SkriboApplication.h"
#include "app/fMain.h"
#include "platform/qt/WebEngineSetup.h"
#include "version/Version.h"

int main(int argc, char** argv) {
  // The one switch, alone on the command line; it needs no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("skribo %s\n", skribo::SkriboVersion);
    return 0;
  }
  skribo::PrepareWebEngine();
  skribo::TSkriboApplication application(argc, argv);
  application.setWindowIcon(skribo::ApplicationIcon());
  int result = 0;
  {
    skribo::TfrmMain frmMain(skribo::TProgramPaths::OfRunningProgram(),
                             application.ProgramArguments());
    result = frmMain.isVisible() ? application.exec() : 0;
  }
  return result;
}
