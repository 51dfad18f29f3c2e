// Applying the options: always on top, the truncation check, the shell extension's registration.
#include "settings/ApplyPreferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/Registry.h"
#include "support/EnvironmentVariable.h"
#include "unit/host/SettingsSandbox.h"
#include "unit/settings/FakePreferencesUi.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;
using test::U;

// CR is the classes-root hive; every registration in these tests is written there and checked
// there.
constexpr auto CR = THive::ClassesRoot;
// The class identifier the extension is expected to be registered under; ClassKey is its key below
// CLSID.
const std::u16string Clsid = u"{34DA3EA6-FCDD-475E-BE2F-7D5CBD9D18B4}";
const std::u16string ClassKey = u"CLSID\\" + Clsid;
// A second handler identifier under the txtfile ProgID, which the tests expect to survive every
// Apply untouched.
const std::u16string OtherHandler = u"{11111111-2222-3333-4444-555555555555}";

// For example, HandlerKey(u"txtfile", Clsid) gives "txtfile\ShellEx\ContextMenuHandlers\" followed
// by the identifier.
std::u16string HandlerKey(std::u16string_view progId, std::u16string_view clsid) {
  return std::u16string(progId) + u"\\ShellEx\\ContextMenuHandlers\\" + std::u16string(clsid);
}

// Every key below path with its values, one per line, for comparing whole trees.
void DumpKey(TRegistry& reg, const std::u16string& path, std::string& out) {
  // A key that cannot be opened adds nothing, so a missing subtree dumps as an empty string rather
  // than failing.
  if (!reg.OpenKeyReadOnly(path)) return;
  out += EncodeUtf8(path) + "\n";
  // The children are listed while the key is open and visited only after CloseKey, so each
  // recursive call can open its own key on the same reg.
  std::vector<std::u16string> children = reg.GetKeyNames();
  for (const std::u16string& name : reg.GetValueNames())
    out += "  " + EncodeUtf8(name) + "=" + test::RegValueState(reg.Root(), path, name) + "\n";
  reg.CloseKey();
  // At the root the path is empty, so a child's path is just its name, such as ".txt", with no
  // leading backslash.
  for (const std::u16string& child : children)
    DumpKey(reg, path.empty() ? child : path + u"\\" + child, out);
}

// Starting from the empty root path gives a text snapshot of the whole hive, which TwiceIsOnce
// compares before and after a repeated Apply.
std::string Dump(THive hive) {
  TRegistry reg(hive);
  std::string out;
  DumpKey(reg, u"", out);
  return out;
}

// Each check uses a fresh TRegistry on the classes root, so no open key is kept between checks.
bool KeyExists(std::u16string_view path) {
  return TRegistry(CR).KeyExists(u"\\" + std::u16string(path));
}

class ApplyPreferencesTest : public ::testing::Test {
 protected:
  // The desktop definitions beside the program stand for the extension. Associating runs the
  // desktop's tools on the sandbox's data folder.
  void SetUp() override {
    // The InProcServer32 default value is expected to hold this file's path; when the file is
    // removed, or a folder takes its place, no registry writes happen at all.
    test::WriteBytes(Package, test::ReadBytes(fs::path(SKRIBO_SOURCE_DIR) / "res" / "desktop" /
                                              "com.quenbysoftware.Skribo.xml"));
    test::WriteBytes(Sandbox.Program / "com.quenbysoftware.Skribo.desktop",
                     "[Desktop Entry]\nType=Application\nName=Velmora Skribo\nExec=skribo %f\n");
  }

  // Only the two association flags change, so AlwaysOnTop keeps its default across calls.
  void Apply(bool txt, bool ple) {
    Options.AssociateTXT = txt;
    Options.AssociatePLE = ple;
    ApplyPreferences(Options, Paths, Ui);
  }

  // Members are initialised in declaration order, so Sandbox must come first: DataHome, Package
  // and Paths all use its folders.
  test::TSettingsSandbox Sandbox;
  // XDG_DATA_HOME points into the sandbox while the fixture lives, so associating writes only
  // there.
  test::TEnvironmentVariable DataHome{"XDG_DATA_HOME", (Sandbox.Dir.Path / "data").string()};
  fs::path Package = Sandbox.Program / "com.quenbysoftware.Skribo.xml";
  TProgramPaths Paths = TProgramPaths::ForExecutable(U(Sandbox.Program / "skribo"));
  TRecOptions Options = DefaultOptions();
  test::TFakePreferencesUi Ui;
};

TEST_F(ApplyPreferencesTest, RegistersForTheFlaggedTypes) {
  // ".txt" already names a ProgID; ".ple" the system has never seen.
  test::SetRegString(CR, u".txt", u"", u"Notes.Text");
  // With both flags set there must be a class key, an in-process server pointing at the package
  // with apartment threading, and a handler under each type's ProgID.
  Apply(true, true);
  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_EQ(test::RegValueState(CR, ClassKey, u""),
            "sz:Velmora Skribo context menu shell extension");
  EXPECT_EQ(test::RegValueState(CR, ClassKey + u"\\InProcServer32", u""), "sz:" + Package.string());
  EXPECT_EQ(test::RegValueState(CR, ClassKey + u"\\InProcServer32", u"ThreadingModel"),
            "sz:Apartment");
  EXPECT_TRUE(KeyExists(ClassKey + u"\\ShellEx\\MayChangeDefaultMenu"));
  // ".ple" had no ProgID, so the program assigns its own.
  EXPECT_EQ(test::RegValueState(CR, u".ple", u""), "sz:Velmora.Encrypted");
  EXPECT_TRUE(KeyExists(HandlerKey(u"Velmora.Encrypted", Clsid)));
  // An existing ProgID is kept, and the handler goes under it rather than under txtfile.
  EXPECT_EQ(test::RegValueState(CR, u".txt", u""), "sz:Notes.Text");
  EXPECT_TRUE(KeyExists(HandlerKey(u"Notes.Text", Clsid)));
  EXPECT_FALSE(KeyExists(HandlerKey(u"txtfile", Clsid)));

  // One flag only: the other type is neither created nor given a handler.
  Apply(false, true);
  EXPECT_TRUE(KeyExists(HandlerKey(u"Velmora.Encrypted", Clsid)));
  // Clearing the TXT flag removes the whole ShellEx key under Notes.Text, not just the handler
  // below it.
  EXPECT_FALSE(KeyExists(u"Notes.Text\\ShellEx"));
  TRegistry(CR).DeleteKey(u".txt");
  // With ".txt" deleted, the type gets txtfile as its ProgID and the handler goes there.
  Apply(true, false);
  EXPECT_EQ(test::RegValueState(CR, u".txt", u""), "sz:txtfile");
  EXPECT_TRUE(KeyExists(HandlerKey(u"txtfile", Clsid)));
  EXPECT_FALSE(KeyExists(u"Velmora.Encrypted\\ShellEx"));
}

TEST_F(ApplyPreferencesTest, BothFlagsClearRemoveOnlyOurKeys) {
  test::SetRegString(CR, HandlerKey(u"txtfile", OtherHandler), u"", u"another program");
  test::CreateRegKey(CR, u"Velmora.Encrypted\\shell\\open");
  Apply(true, true);
  // A value does not keep a key alive.
  test::SetRegString(CR, u"Velmora.Encrypted\\ShellEx", u"note", u"x");

  // Clearing both flags removes the class key and the program's handler keys, but leaves the CLSID
  // parent, the other handler and the shell\open key.
  Apply(false, false);
  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_FALSE(KeyExists(ClassKey));
  EXPECT_TRUE(KeyExists(u"CLSID"));
  EXPECT_FALSE(KeyExists(HandlerKey(u"txtfile", Clsid)));
  EXPECT_EQ(test::RegValueState(CR, HandlerKey(u"txtfile", OtherHandler), u""),
            "sz:another program");
  EXPECT_FALSE(KeyExists(u"Velmora.Encrypted\\ShellEx"));
  EXPECT_TRUE(KeyExists(u"Velmora.Encrypted\\shell\\open"));
  // The ProgIDs the program set stay as the types' defaults.
  EXPECT_EQ(test::RegValueState(CR, u".ple", u""), "sz:Velmora.Encrypted");
  EXPECT_EQ(test::RegValueState(CR, u".txt", u""), "sz:txtfile");
}

TEST_F(ApplyPreferencesTest, TwiceIsOnce) {
  test::SetRegString(CR, HandlerKey(u"txtfile", OtherHandler), u"", u"another program");
  // The steps go from both flags set, to one, to none, so each step also starts from the previous
  // step's registrations.
  for (auto [txt, ple] : {std::pair{true, true}, {true, false}, {false, false}}) {
    Apply(txt, ple);
    const std::string once = Dump(CR);
    // The hive file's bytes are compared too, so a second Apply must not even rewrite identical
    // contents.
    const std::string bytes = test::ReadBytes(Sandbox.HiveFile(CR));
    Apply(txt, ple);
    EXPECT_EQ(Dump(CR), once);
    EXPECT_EQ(test::ReadBytes(Sandbox.HiveFile(CR)), bytes);
  }
}

TEST_F(ApplyPreferencesTest, WithoutTheExtensionTheRegistryIsLeftAlone) {
  Apply(true, true);
  const std::string bytes = test::ReadBytes(Sandbox.HiveFile(CR));
  // Once the package is gone, neither removing nor registering changes the hive file.
  fs::remove(Package);
  Apply(false, false);
  Apply(true, true);
  EXPECT_EQ(test::ReadBytes(Sandbox.HiveFile(CR)), bytes);
  // A folder of that name is no package either.
  fs::create_directories(Package);
  Apply(false, false);
  EXPECT_EQ(test::ReadBytes(Sandbox.HiveFile(CR)), bytes);
  EXPECT_EQ(Ui.TopmostCalls.size(), 4u);  // the window is still placed every time
}

TEST_F(ApplyPreferencesTest, TopmostStateFirstOnEveryRun) {
  for (bool onTop : {false, false, true, false}) {
    Options.AlwaysOnTop = onTop;
    ApplyPreferences(Options, Paths, Ui);
    // A repeated false still produces its own call, so there are four calls in all.
    EXPECT_EQ(Ui.TopmostCalls.back(), onTop);
  }
  EXPECT_EQ(Ui.TopmostCalls.size(), 4u);
}

TEST_F(ApplyPreferencesTest, RunsTheTruncationCheckAndShowsWhatItCouldNotDo) {
  // A DWORD LogNameShort of 1 under the current user's preferences key gives the truncation check
  // something to act on.
  test::SetRegInteger(THive::CurrentUser, u"Software\\Dravik\\Velmora2\\anna\\Preferences",
                      u"LogNameShort", 1);
  fs::create_directories(EncodeUtf8(Paths.IniFileName));  // the answer cannot be stored
  // The dialog answers No with its check box ticked.
  Ui.Dialog.Answer = {mrNo, true};
  ApplyPreferences(Options, Paths, Ui);
  // The window is placed first, then the question is asked, and then the failure to store the
  // answer is reported.
  EXPECT_EQ(Ui.Calls, (std::vector<std::string>{"normal", "ask", "error"}));
  // DontShowWarning becomes 2 in the record even though the answer could not be saved.
  EXPECT_EQ(Options.DontShowWarning, 2);
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_NE(Ui.Errors[0].find(u"could not remember your answer"), std::u16string::npos);
}

TEST_F(ApplyPreferencesTest, ARefusedRegistrationIsShownAndTheRestGoesOn) {
  // BreakHive returns the broken hive's bytes, which are used below to confirm the file was not
  // rewritten.
  const std::string broken = Sandbox.BreakHive(CR);
  // The refusal must not escape ApplyPreferences: one error naming the hive's file is shown, and
  // the window is still placed.
  EXPECT_NO_THROW(Apply(true, false));
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_NE(Ui.Errors[0].find(u"could not register its context menu"), std::u16string::npos);
  EXPECT_NE(Ui.Errors[0].find(u"HKEY_CLASSES_ROOT.reg"), std::u16string::npos)
      << EncodeUtf8(Ui.Errors[0]);
  EXPECT_EQ(Ui.TopmostCalls, std::vector<bool>{false});
  EXPECT_EQ(test::ReadBytes(Sandbox.HiveFile(CR)), broken);
  // Nothing to register: nothing to report either, the failed clean-up is quiet.
  Ui.Errors.clear();
  Apply(false, false);
  EXPECT_TRUE(Ui.Errors.empty());
}

}  // namespace
}  // namespace skribo
