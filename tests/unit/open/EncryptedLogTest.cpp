// The decryption protocol against made-up windows and a clock that moves only when the protocol
// sleeps: the host add-on's part is a timeline of what it does after it was started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Misc.h"
#include "common/TextCodec.h"
#include "common/u_ResourceString.h"
#include "host/HostKeys.h"
#include "open/EncryptedLog.h"
#include "support/FakeWindowSystem.h"
#include "unit/host/SettingsSandbox.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;
using test::U;
using TCall = test::TFakeWindowSystem::TCall;
using TWindow = test::TFakeWindowSystem::TWindow;

// The handles are used as follows: kMain is the program's own window, kDialog the host add-on's
// password dialog, kEditor the editor that shows the decrypted file, and kOther a window of some
// other program.
constexpr TWindowHandle kMain = 1, kDialog = 10, kEditor = 11, kOther = 12;
// SetUp writes this into the language file as Title=. The busy test shows the protocol accepts a
// "#32770" window only with exactly this title; "Velmora - password" does not match.
const std::string kTitle = "Velmora - Password";
// This title holds the name Decrypted() gives, so an editor with this title is taken as showing
// the decrypted copy of alice.ple.
const std::string kEditorTitle = "alice {decrypted}.txt - Editor";
// The fake host add-on writes this as the decrypted file. ProcessLog reads the processed copy
// back, so comparing Shown with it proves the copy carries the decrypted text.
const std::string kPlainText = "plain text of the log\r\n";

// Events, paths and expectations are compared as UTF-8 std::string, so every UTF-16 text goes
// through here.
std::string S(std::u16string_view text) {
  return EncodeUtf8(text);
}

// The main window's side: records what the protocol asks, and runs the host add-on's timeline
// as fake time passes.
class TScriptedHost : public TEncryptedLogHost {
 public:
  // Each error becomes one event, so a test sees both which message came and that it came alone.
  void ShowError(const std::u16string& text) override { Events.push_back("error: " + S(text)); }
  // The file is read at the moment of the call, so Shown holds what the copy contained when it was
  // handed over. Shown stays empty if the log is never processed.
  void ProcessLog(const std::u16string& path) override {
    Events.push_back("process: " + S(path));
    Shown = test::ReadBytes(S(path));
  }
  // OnStart lets ActAsHost schedule the host add-on's timeline only once a start is asked for. A
  // start that the protocol never makes therefore schedules nothing.
  int StartProgram(const std::u16string& fileName, const std::u16string& parameters) override {
    Events.push_back("start: " + S(fileName) + " " + S(parameters));
    if (OnStart) OnStart();
    return StartResult;
  }
  TWindowHandle MainWindow() override { return kMain; }
  // Tests set Stop from the timeline to act as the main window closing; the protocol can only see
  // it between sleeps.
  bool StopRequested() override { return Stop; }
  std::u16string PlainCopyFolder() override { return CopyFolder; }
  // Fake time moves only in SleepAndProcessMessages, so every wait the protocol measures is a sum
  // of its own sleeps.
  uint32_t TickCount() override { return Now; }
  // Now and Slept both grow by ms. Actions then run in key order until the next one lies beyond
  // Slept; for example, an action at 400 runs in the first sleep that brings Slept to 400 or more.
  void SleepAndProcessMessages(uint32_t ms) override {
    Now += ms;
    Slept += ms;
    while (!Timeline.empty() && Timeline.begin()->first <= Slept) {
      // The action is copied out and erased before it runs, so it runs only once even if it
      // schedules further actions.
      auto action = Timeline.begin()->second;
      Timeline.erase(Timeline.begin());
      action();
    }
    // The watch loop has no limit of its own; a timeline that never ends it is a broken test.
    if (Slept > 3'600'000) throw std::runtime_error("the protocol never ended");
  }

  // Runs action once at least elapsed milliseconds of sleep have passed.
  void At(uint32_t elapsed, std::function<void()> action) {
    // A multimap lets several actions share one time, and actions with equal keys run in the order
    // they were added, e.g. Hide and File both at 1000.
    Timeline.emplace(elapsed, std::move(action));
  }

  // The ordered record of every call the protocol made to the host; tests compare it as a whole.
  std::vector<std::string> Events;
  std::optional<std::string> Shown;
  std::function<void()> OnStart;
  // 42 is above 32, so by default the start counts as a success; see
  // ShellResultsUpToThirtyTwoAreFailures.
  int StartResult = 42;
  bool Stop = false;
  // SetUp points this at the sandbox's program folder with a trailing slash, which is where Copy()
  // expects the copy.
  std::u16string CopyFolder;
  uint32_t Now = 0xFFFFF000u;  // close to the wrap, which no wait may notice
  uint32_t Slept = 0;
  std::multimap<uint32_t, std::function<void()>> Timeline;
};

// Each test starts from a fresh settings sandbox; table tests call Reset between rows, because a
// row may delete registry keys or files.
class EncryptedLogTest : public ::testing::Test {
 protected:
  // SetUp builds everything the protocol checks before a start: the executable found through
  // BinDir and FileNameExe, the language file found through LocalizationDir and LanguageFile, and
  // an encrypted log. The main window is the only window and is in front.
  void SetUp() override {
    Bin = Sandbox.Dir.Path / "bin";
    Languages = Sandbox.Dir.Path / "lang";
    fs::create_directories(Bin);
    fs::create_directories(Languages);
    // The executable only has to exist as a file; StartProgram just records the start.
    test::WriteBytes(Bin / "velmora", "#!/bin/sh\n");
    // The suffix line gives the "{decrypted}" part of the names that Decrypted(), Copy() and
    // kEditorTitle use.
    WriteLanguageFile("Title=" + kTitle + "\r\nDecyptFileSuffix=decrypted\r\n");
    test::SetRegString(THive::LocalMachine, HostKey, u"BinDir", U(Bin));
    test::SetRegString(THive::LocalMachine, HostKey, u"FileNameExe", u"velmora");
    test::SetRegString(THive::LocalMachine, HostKey, u"LocalizationDir", U(Languages));
    test::SetRegString(THive::CurrentUser, HostKey, u"LanguageFile", u"English.lng");
    Log = Sandbox.Dir.Path / "logs" / "alice.ple";
    fs::create_directories(Log.parent_path());
    test::WriteBytes(Log, "encrypted");
    Host.CopyFolder = U(Sandbox.Program) + u"/";
    Windows.Windows = {{kMain, "Velmora Skribo", "skribo", 1}};
    Windows.Foreground = kMain;
  }

  // A fresh start for the next row of a table.
  void Reset() {
    // A decrypted file or copy from the previous row would otherwise be found early and change
    // that row's timeline.
    fs::remove(Decrypted());
    fs::remove_all(Copy());
    Host = TScriptedHost();
    Windows = test::TFakeWindowSystem();
    // Running SetUp again rewrites the registry keys and files that a row's Arrange removed.
    SetUp();
  }

  // The whole file is replaced, so a row that writes only some keys leaves the others missing.
  void WriteLanguageFile(const std::string& dialogSection) {
    test::WriteBytes(Languages / "English.lng", "[Dialog.BasicSkribo]\r\n" + dialogSection);
  }

  // The host add-on as it behaves when all goes well; a test changes the times it needs.
  struct THostTimes {
    // By default the dialog appears at 400, the password is taken at 1000 (dialog hidden and file
    // written), and the editor opens at 1200, which is when "all goes well" ends.
    std::optional<uint32_t> DialogAt = 400, HideAt = 1000, CancelAt, FileAt = 1000, EditorAt = 1200;
    // Each setter returns *this through the comma operator so calls chain; std::nullopt means the
    // step never happens.
    THostTimes& Dialog(std::optional<uint32_t> at) { return DialogAt = at, *this; }
    THostTimes& Hide(std::optional<uint32_t> at) { return HideAt = at, *this; }
    THostTimes& Cancel(std::optional<uint32_t> at) { return CancelAt = at, *this; }
    THostTimes& File(std::optional<uint32_t> at) { return FileAt = at, *this; }
    THostTimes& Editor(std::optional<uint32_t> at) { return EditorAt = at, *this; }
  };
  // times is captured by value because OnStart runs later, inside Open.
  void ActAsHost(THostTimes times) {
    Host.OnStart = [this, times] {
      if (times.DialogAt)
        Host.At(*times.DialogAt, [this] {
          // The window list is in stacking order with the first window on top: the dialog goes
          // last and the editor goes first.
          Windows.Windows.push_back({kDialog, kTitle, "#32770"});
        });
      if (times.HideAt)
        Host.At(*times.HideAt, [this] {
          // A hidden dialog stays listed; the busy test shows that a hidden dialog still makes the
          // host count as busy. The pointer is null if the dialog was removed by a cancel.
          if (TWindow* dialog = Window(kDialog)) dialog->Visible = false;
        });
      if (times.CancelAt) Host.At(*times.CancelAt, [this] { Remove(kDialog); });
      if (times.FileAt)
        Host.At(*times.FileAt, [this] { test::WriteBytes(Decrypted(), kPlainText); });
      if (times.EditorAt)
        Host.At(*times.EditorAt, [this] {
          Windows.Windows.insert(Windows.Windows.begin(), {kEditor, kEditorTitle, "Notepad"});
        });
    };
  }

  // Returns null when no window has the handle.
  TWindow* Window(TWindowHandle handle) {
    for (TWindow& w : Windows.Windows)
      if (w.Handle == handle) return &w;
    return nullptr;
  }
  void Remove(TWindowHandle handle) {
    std::erase_if(Windows.Windows, [handle](const TWindow& w) { return w.Handle == handle; });
  }

  // The decrypted file is expected in the sandbox's temporary folder, and the copy beside the
  // program with a .tmp ending.
  fs::path Decrypted() const { return Sandbox.Temp / "alice {decrypted}.txt"; }
  fs::path Copy() const { return Sandbox.Program / "alice {decrypted}.tmp"; }
  // The start event the protocol must record: the executable's full path, then /LOG: and the log's
  // path.
  std::string Start() const {
    return "start: " + (Bin / "velmora").string() + " /LOG:" + Log.string();
  }
  std::string Processed() const { return "process: " + Copy().string(); }

  // Runs the whole protocol synchronously; because time is fake, it returns as soon as the
  // protocol ends.
  void Open() { OpenEncryptedLog(U(Log), Windows, Host); }

  test::TSettingsSandbox Sandbox;
  fs::path Bin, Languages, Log;
  test::TFakeWindowSystem Windows;
  TScriptedHost Host;
};

// Each row breaks one precondition; the protocol must report that one error, record no start, and
// touch no window.
TEST_F(EncryptedLogTest, ChecksComeInTheirOrderAndStartNothing) {
  const std::string exe = "error: " + S(SHostExeNotFound);
  const std::string dir = "error: " + S(SHostDirNotFound);
  const std::string lang = "error: " + S(SHostLanguageFileNotFound);
  struct TCase {
    const char* Name;
    std::function<void()> Arrange;
    std::string Expected;
  } cases[] = {
      {"no executable in the registry", [] { TRegistry(THive::LocalMachine).DeleteKey(HostKey); },
       exe},
      {"the executable's file is gone", [&] { fs::remove(Bin / "velmora"); }, exe},
      {"the executable's path is a folder",
       [&] { test::SetRegString(THive::LocalMachine, HostKey, u"FileNameExe", u""); }, exe},
      {"executable first, before a missing title",
       [&] {
         // Both the executable and the title are missing here, and only the executable's error is
         // expected, so the executable is checked first.
         fs::remove(Bin / "velmora");
         WriteLanguageFile("");
       },
       exe},
      {"the language file is missing", [&] { fs::remove(Languages / "English.lng"); }, dir},
      {"no language file in the registry", [] { TRegistry(THive::CurrentUser).DeleteKey(HostKey); },
       dir},
      {"the language file has no title", [&] { WriteLanguageFile("DecyptFileSuffix=d\r\n"); },
       lang},
      {"an empty title", [&] { WriteLanguageFile("Title=\r\n"); }, lang},
      {"no display", [&] { Windows.Reason = "No X display: DISPLAY is not set."; },
       "error: " + S(ReplaceText(SNoWindowSystem, u"%s", u"No X display: DISPLAY is not set.", 0))},
  };
  for (const TCase& c : cases) {
    Reset();
    c.Arrange();
    Open();
    // A single event means that no start was recorded.
    EXPECT_EQ(Host.Events, std::vector<std::string>{c.Expected}) << c.Name;
    EXPECT_EQ(Windows.Calls, std::vector<TCall>{}) << c.Name;
  }
}

// When a host dialog exists before the start, the protocol reports busy and raises whichever host
// window the user needs instead of starting.
TEST_F(EncryptedLogTest, BusyHostBringsItsWaitingWindowForward) {
  const std::string busy = "error: " + S(SHostBusy);
  struct TCase {
    const char* Name;
    std::vector<TWindow> HostWindows;  // above the main window
    std::vector<TCall> Expected;
  } cases[] = {
      {"the dialog waits", {{kDialog, kTitle, "#32770"}}, {{TCall::BringToForeground, kDialog}}},
      {"the dialog waits minimised",
       {{kDialog, kTitle, "#32770", 0, true, true}},
       {{TCall::Restore, kDialog}, {TCall::BringToForeground, kDialog}}},
      {"the dialog is hidden and the editor shows the log",
       {{kDialog, kTitle, "#32770", 0, false}, {kEditor, kEditorTitle, "Notepad"}},
       {{TCall::BringToForeground, kEditor}}},
      {"the editor minimised",
       {{kDialog, kTitle, "#32770", 0, false},
        {kEditor, "ALICE {DECRYPTED}.TXT", "Notepad", 0, true, true}},
       {{TCall::Restore, kEditor}, {TCall::BringToForeground, kEditor}}},
      {"hidden dialog, the title only on another program's window",
       {{kDialog, kTitle, "#32770", 0, false}, {kOther, kEditorTitle, "Nautilus"}},
       {}},
      {"hidden dialog and no editor", {{kDialog, kTitle, "#32770", 0, false}}, {}},
  };
  // No Reset is done here, so the window list, calls and events are cleared by hand for each row.
  for (const TCase& c : cases) {
    Windows.Windows = c.HostWindows;
    Windows.Windows.push_back({kMain, "Velmora Skribo", "skribo", 1});
    Windows.Calls.clear();
    Host.Events.clear();
    Open();
    EXPECT_EQ(Host.Events, std::vector<std::string>{busy}) << c.Name;
    EXPECT_EQ(Windows.Calls, c.Expected) << c.Name;
  }
  // Another program's dialog of the same class, or one titled otherwise, is not the host's.
  Windows.Windows = {{kOther, kTitle, "#32771"}, {kDialog, "Velmora - password", "#32770"}};
  Windows.Calls.clear();
  Host.Events.clear();
  // Neither window counts as the host's dialog, so the protocol starts. A result of 2 makes the
  // start fail at once, which ends the run without a timeline.
  Host.StartResult = 2;
  Open();
  EXPECT_EQ(Host.Events, (std::vector<std::string>{Start(), "error: " + S(SHostExecFailed)}));
}

TEST_F(EncryptedLogTest, ShellResultsUpToThirtyTwoAreFailures) {
  for (int result : {0, 2, 31, 32, 33}) {
    Reset();
    Host.StartResult = result;
    // No dialog ever appears, so a successful start leads to the silent wait seen in
    // StatesAfterTheStart and adds no event.
    ActAsHost(THostTimes().Dialog(std::nullopt));
    Open();
    // Results 0, 2, 31 and 32 must fail and 33 must succeed, which pins the border at 32.
    if (result <= 32)
      EXPECT_EQ(Host.Events, (std::vector<std::string>{Start(), "error: " + S(SHostExecFailed)}))
          << result;
    else
      EXPECT_EQ(Host.Events, std::vector<std::string>{Start()}) << result;
  }
}

// Every way through the protocol once the host add-on was started, by when the host add-on
// does what (milliseconds of the protocol's sleeping after the start).
TEST_F(EncryptedLogTest, StatesAfterTheStart) {
  const std::string process = Processed();
  const std::vector<TCall> closeEditor = {{TCall::PostClose, kEditor}};
  struct TCase {
    const char* Name;
    THostTimes Times;
    // Optional time at which the timeline sets Stop.
    std::optional<uint32_t> StopAt;           // the main window closes
    std::vector<std::string> ExpectedEvents;  // after the start
    std::vector<TCall> ExpectedCalls;
    // The total time slept shows where the protocol gave up: 10200 when the dialog never comes,
    // 1000 + 10200 when the file is still missing 10 s after the hide at 1000, and 1000 + 5200
    // when the editor is still missing after the copy.
    uint32_t ExpectedSlept;
  } cases[] = {
      {"all goes well", THostTimes(), {}, {process}, closeEditor, 1200},
      {"dialog at the last poll",
       THostTimes().Dialog(10000).Hide(10100).File(10100).Editor(10100),
       {},
       {process},
       closeEditor,
       10100},
      {"dialog never shows: silent after 10 s",
       THostTimes().Dialog(std::nullopt),
       {},
       {},
       {},
       10200},
      {"cancelled: ends within a watch pass",
       THostTimes().Hide(std::nullopt).Cancel(5050),
       {},
       {},
       {},
       5100},
      {"decrypted file late",
       THostTimes().File(9000).Editor(9000),
       {},
       {process},
       closeEditor,
       9000},
      {"decrypted file never written: silent after 10 s",
       THostTimes().File(std::nullopt).Editor(std::nullopt),
       {},
       {},
       {},
       1000 + 10200},
      {"editor never opens: the copy after 5 s, nothing closed",
       THostTimes().Editor(std::nullopt),
       {},
       {process},
       {},
       1000 + 5200},
      {"closing while the dialog is awaited", THostTimes().Dialog(std::nullopt), 600, {}, {}, 600},
      {"closing while the dialog waits for the password",
       THostTimes().Hide(std::nullopt),
       3000,
       {},
       {},
       3000},
      {"closing while the file is awaited", THostTimes().File(std::nullopt), 3000, {}, {}, 3000},
      {"closing while the editor is awaited",
       THostTimes().Editor(std::nullopt),
       3000,
       {},
       {},
       3000},
  };
  for (const TCase& c : cases) {
    Reset();
    // With the main window not in front, no dialog is pulled forward, so only the editor's close
    // can appear among the calls.
    Windows.Foreground = kOther;  // the user works in another program meanwhile
    ActAsHost(c.Times);
    if (c.StopAt) Host.At(*c.StopAt, [this] { Host.Stop = true; });
    Open();
    std::vector<std::string> expected{Start()};
    expected.insert(expected.end(), c.ExpectedEvents.begin(), c.ExpectedEvents.end());
    EXPECT_EQ(Host.Events, expected) << c.Name;
    EXPECT_EQ(Windows.Calls, c.ExpectedCalls) << c.Name;
    EXPECT_EQ(Host.Slept, c.ExpectedSlept) << c.Name;
    // Shown is checked only for rows that expect the copy to be processed.
    if (!c.ExpectedEvents.empty()) {
      EXPECT_EQ(Host.Shown, kPlainText) << c.Name;
    }
  }
}

TEST_F(EncryptedLogTest, DialogIsPulledForwardOnlyWhileTheMainWindowIsInFront) {
  ActAsHost({});
  // At the passes of 500, 800 and 900 the main window is in front, and at 600 and 700 it is not,
  // which gives the three BringToForeground calls expected below.
  Host.At(600, [this] { Windows.Foreground = kOther; });
  Host.At(800, [this] { Windows.Foreground = kMain; });
  Open();
  // Watch passes at 500 to 900; the dialog is hidden at 1000.
  EXPECT_EQ(Windows.Calls, (std::vector<TCall>{{TCall::BringToForeground, kDialog},
                                               {TCall::BringToForeground, kDialog},
                                               {TCall::BringToForeground, kDialog},
                                               {TCall::PostClose, kEditor}}));
}

// A window is taken as the editor only if its class is exactly "Notepad"; its title has to hold
// the decrypted file's name, with case ignored.
TEST_F(EncryptedLogTest, EditorIsTheFirstNotepadWindowWithTheSuffixInAnyCase) {
  struct TCase {
    const char* Name;
    std::vector<TWindow> Windows;
    std::vector<TCall> Expected;
  } cases[] = {
      {"title in another case",
       {{kEditor, "ALICE {Decrypted}.TXT - Editor", "Notepad"}},
       {{TCall::PostClose, kEditor}}},
      {"another program's window above it",
       {{kOther, "/tmp/alice {decrypted}.txt", "Nautilus"}, {kEditor, kEditorTitle, "Notepad"}},
       {{TCall::PostClose, kEditor}}},
      {"only another class: nothing closed", {{kOther, kEditorTitle, "Nautilus"}}, {}},
      {"class in another case is another class", {{kOther, kEditorTitle, "notepad"}}, {}},
  };
  for (const TCase& c : cases) {
    Reset();
    Windows.Foreground = kOther;
    ActAsHost(THostTimes().Editor(std::nullopt));
    // c is captured by reference, which holds because the row outlives Open.
    Host.At(1200, [this, &c] {
      Windows.Windows.insert(Windows.Windows.begin(), c.Windows.begin(), c.Windows.end());
    });
    Open();
    EXPECT_EQ(Windows.Calls, c.Expected) << c.Name;
    EXPECT_EQ(Host.Events, (std::vector<std::string>{Start(), Processed()})) << c.Name;
    // A closed editor ends the run at 1200; without one, the protocol waits 5200 after the copy
    // made at 1000.
    EXPECT_EQ(Host.Slept, c.Expected.empty() ? 1000u + 5200u : 1200u) << c.Name;
  }
}

TEST_F(EncryptedLogTest, CopyReplacesAnEarlierOneAndIsTheOwnersOnly) {
  test::WriteBytes(Copy(), "the log opened before");
  // Giving the old copy wider permissions shows that the new copy's 0600 mode is set by the
  // protocol and not kept from the earlier file.
  fs::permissions(Copy(), fs::perms(0644));
  ActAsHost({});
  Open();
  ASSERT_EQ(Host.Events, (std::vector<std::string>{Start(), Processed()}));
  EXPECT_EQ(Host.Shown, kPlainText);
  struct stat status {};
  ASSERT_EQ(::stat(Copy().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  // The decrypted file is the host add-on's to remove, and only the copy is beside the program.
  EXPECT_EQ(test::ReadBytes(Decrypted()), kPlainText);
  // Only the copy is left in the program folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Sandbox.Program), fs::directory_iterator()), 1);
}

TEST_F(EncryptedLogTest, CopyThatCannotBeMadeIsReportedAndNothingIsShown) {
  // A non-empty folder in the copy's place keeps the copy from being written.
  fs::create_directories(Copy() / "in the way");
  Windows.Foreground = kOther;
  ActAsHost({});
  Open();
  ASSERT_EQ(Host.Events.size(), 2u);
  EXPECT_EQ(Host.Events[0], Start());
  // rfind with position 0 tests for a prefix; after the fixed text and the path, the reason for
  // the failure follows.
  EXPECT_EQ(Host.Events[1].rfind(
                "error: The decrypted log could not be copied to \"" + Copy().string() + "\": ", 0),
            0u)
      << Host.Events[1];
  // ProcessLog was never called, so no log is shown.
  EXPECT_FALSE(Host.Shown);
  // With kOther in front and no copy made, no dialog is pulled forward and no editor is closed.
  EXPECT_EQ(Windows.Calls, std::vector<TCall>{});
  EXPECT_EQ(std::distance(fs::directory_iterator(Sandbox.Program), fs::directory_iterator()), 1)
      << "no half-made copy is left";
}

}  // namespace
}  // namespace skribo
