// The main window's side of a load: the status display, the progress bar, handing the page to
// the log view and waiting for it.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include "app/StatusBar.h"
#include "app/fMain.h"
#include "common/u_ResourceString.h"
#include "host/uMisc.h"
#include "open/EncryptedLog.h"
#include "platform/Clock.h"
#include "platform/ProcessStart.h"
#include "platform/qt/THtmlView.h"
#include "platform/x11/X11WindowSystem.h"
#include "view/PageStore.h"

namespace skribo {

namespace {

// The view's processes can die on a page too big for them; the load then ends with this box.
constexpr std::u16string_view SViewFailed =
    u"The log view could not show this log. It may be too large for the memory available.";

}  // namespace

void TfrmMain::SetStatusText(const std::u16string& text) {
  StatusText = QString::fromStdU16String(text);
  if (sbStatus->SimplePanel())
    sbStatus->SetSimpleText(StatusText);
  else
    sbStatus->SetPanelText(0, StatusText);
  emit StatusTextChanged(StatusText);
}

void TfrmMain::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TfrmMain::StepProgress(int delta) {
  ProgressBar->setValue(std::min(ProgressBar->value() + delta, ProgressBar->maximum()));
}

void TfrmMain::SetProgressPosition(int position) {
  ProgressBar->setValue(position);
}

void TfrmMain::ClearView() {
  wbLog->Clear();
}

class TfrmMain::TEncryptedLogSession : public TEncryptedLogHost {
 public:
  explicit TEncryptedLogSession(TfrmMain& form) : Form(form) {}

  void ShowError(const std::u16string& text) override { Form.ShowError(text); }
  void ProcessLog(const std::u16string& path) override { Form.ProcessLog(path); }
  int StartProgram(const std::u16string& fileName, const std::u16string& parameters) override {
    return ExecuteFile(u"open", fileName, parameters, u"", SW_SHOWNORMAL);
  }
  TWindowHandle MainWindow() override { return static_cast<TWindowHandle>(Form.winId()); }
  // Escape and another log to open cancel this one as they cancel a load.
  bool StopRequested() override { return Form.Closing || Form.Processor.State.CancelLoad; }
  // A folder that cannot be prepared makes the copy fail, and that failure is reported.
  std::u16string PlainCopyFolder() override {
    Form.ProgramPaths.PrepareTempFolder();
    return Form.ProgramPaths.TempFolder;
  }
  uint32_t TickCount() override { return SteadyTickCount(); }
  // The window goes on handling events while it sleeps, not only between the sleeps.
  void SleepAndProcessMessages(uint32_t milliseconds) override {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
    Form.ProcessMessages();
  }

 private:
  static constexpr int SW_SHOWNORMAL = 1;
  TfrmMain& Form;
};

TWindowSystem& TfrmMain::Windows() {
  if (!WindowSystem) WindowSystem = CreateX11WindowSystem();
  return *WindowSystem;
}

void TfrmMain::OpenEncryptedLog(const std::u16string& path) {
  TLoadState& state = Processor.State;
  // The waits count as a load, so that Escape or another log cancels them.
  state.LoadInProgress = true;
  state.CancelLoad = false;
  struct TCleanup {
    TLoadState& State;
    ~TCleanup() {
      State.LoadInProgress = false;
      State.CancelLoad = false;
    }
  } cleanup{state};
  TEncryptedLogSession session(*this);
  skribo::OpenEncryptedLog(path, Windows(), session);
}

// Lets events run for up to milliseconds, returning early when the view reports its page.
void TfrmMain::WaitForView(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  QMetaObject::Connection done = connect(wbLog, &THtmlView::Completed, &loop, &QEventLoop::quit);
  loop.exec();
  disconnect(done);
}

void TfrmMain::ProcessLog(const std::u16string& path) {
  TLoadState& state = Processor.State;
  state.LoadInProgress = true;
  state.CancelLoad = false;
  state.LastLoadTime = -1;
  const uint32_t start = SteadyTickCount();
  // Whatever way the load ends, the window goes back to idle, also when the very first report
  // already sees a cancel.
  struct TCleanup {
    TfrmMain& Form;
    ~TCleanup() {
      Form.Processor.State.CancelLoad = false;
      Form.Processor.State.LoadInProgress = false;
      Form.ProgressBar->hide();
      Form.sbStatus->SetSimplePanel(true);
      Form.sbStatus->SetSimpleText(Form.StatusText);
    }
  } cleanup{*this};

  Processor.SetStatusText(std::u16string(SProcessingLog), path);
  if (!Processor.ReportProgress(0)) return;

  ProgressBar->setRange(0, 1000);
  ProgressBar->setValue(0);
  sbStatus->SetPanelText(0, StatusText);
  sbStatus->SetSimplePanel(false);
  PlaceProgressBar(ProgressBar, sbStatus, 1);
  ProgressBar->show();

  Processor.SetNameChangePattern(GetHostNameChangePattern(GetHostLanguageFile()));
  Processor.SetProgramFileName(ExtractFileName(ProgramPaths.ExeFileName));
  // The page arrives in pieces; the store keeps a big one out of memory. Events are handled
  // between the pieces so that taking in a big page does not hold the window still.
  auto store = std::make_shared<TPageStore>();
  if (!Processor.ConvertLogToPageUtf8(path, [this, &store](std::string_view piece) {
        store->Append(piece);
        ProcessMessages();
      }))
    return;
  store->Finish();
  // The conversion's chunks of lines and their stores came and went by the thousand; the
  // allocator keeps what they freed unless told to hand it back. Handing it back walks the whole
  // heap, so the window has its turn first.
#if defined(__GLIBC__)
  ProcessMessages();
  malloc_trim(0);
#endif

  Processor.SetStatusText(std::u16string(SProcessingLogRendering));
  if (!Processor.ReportProgress(0)) return;
  // The view takes a page once the document it has is complete (the blank page it starts with
  // may still be loading when a small log is ready).
  while (!wbLog->IsComplete() && !state.CancelLoad)
    WaitForView(10);
  if (state.CancelLoad) return ClearView();
  wbLog->SetLog(std::move(store), Options.OpenGoTo == 1);
  // Escape ends the wait at once; the report below then empties the view.
  while (!wbLog->IsComplete() && !state.CancelLoad)
    WaitForView(100);
  if (!Processor.ReportProgress(50)) return;
  if (!wbLog->LastLoadSucceeded()) {
    wbLog->Clear();
    ShowError(std::u16string(SViewFailed));
    return;
  }
  WaitForView(50);
  wbLog->TakeFocus();
  if (Options.OpenGoTo == 0)
    wbLog->ScrollToTop();
  else if (Options.OpenGoTo == 1)
    wbLog->ScrollToBottom();
  state.LastLoadTime = static_cast<int32_t>(SteadyTickCount() - start);
  emit PageShown();
}

}  // namespace skribo
