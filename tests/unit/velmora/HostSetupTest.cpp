// --setup: the viewer's own lookups find the installation it writes, and a second run leaves
// everything as the first one did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "HostSetup.h"
#include "host/uMisc.h"
#include "platform/Registry.h"
#include "unit/host/SettingsSandbox.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using skribo::test::U;

// XDG_DATA_HOME is pointed at a data folder in the sandbox for each test. Afterwards the old value
// is restored if one was set; otherwise the variable is unset.
class HostSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Data = Sandbox.Dir.Path / "data";
    const char* old = std::getenv("XDG_DATA_HOME");
    // Kept only when set, so TearDown can tell an unset variable from an empty one.
    if (old) OldData = old;
    ::setenv("XDG_DATA_HOME", Data.c_str(), 1);
    Exe = Sandbox.Program / "velmora";
  }
  void TearDown() override {
    if (OldData)
      ::setenv("XDG_DATA_HOME", OldData->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

  // Every file the setup may touch, by path.
  std::map<fs::path, std::string> Snapshot() const {
    // Folders are recorded as "/", so one created or removed also changes the snapshot. Data must
    // exist, so this is called only after RunSetup.
    std::map<fs::path, std::string> files;
    for (const fs::path& root : {Sandbox.Config, Data})
      for (const auto& entry : fs::recursive_directory_iterator(root))
        files[entry.path()] = entry.is_regular_file() ? skribo::test::ReadBytes(entry.path()) : "/";
    return files;
  }

  skribo::test::TSettingsSandbox Sandbox;
  fs::path Data, Exe;
  std::optional<std::string> OldData;
};

TEST_F(HostSetupTest, TheViewersLookupsFindTheInstallation) {
  const auto report = RunSetup(Exe);
  EXPECT_FALSE(report.empty());

  // These lookups are the viewer's own, so they prove that setup wrote what they read.
  EXPECT_EQ(skribo::GetHostExecutable(), U(Exe));
  const std::u16string languageFile = skribo::GetHostLanguageFile();
  ASSERT_FALSE(languageFile.empty());
  EXPECT_EQ(skribo::GetHostDialogTitle(languageFile), u"Velmora - Password");
  EXPECT_EQ(skribo::GetHostDecryptSuffix(languageFile), u"decrypted");
  EXPECT_EQ(skribo::GetHostNameChangePattern(languageFile), u"%s is now known as %s");
  const std::u16string logs = skribo::GetHostLogDirectory();
  EXPECT_EQ(logs, U(Data / "velmora" / "Logs"));
  EXPECT_TRUE(fs::is_directory(Data / "velmora" / "Logs"));
  // The decrypted name is the log's base name with the suffix in braces and a .txt extension,
  // inside the sandbox's temp folder.
  EXPECT_EQ(skribo::GetDecryptedFileName(u"/home/ann/alice.ple"),
            U(Sandbox.Temp) + u"/alice {decrypted}.txt");
}

TEST_F(HostSetupTest, RunAgainItRestoresWhatTheFirstRunWrote) {
  RunSetup(Exe);
  // A second run must leave every file and folder exactly as the first did.
  const auto first = Snapshot();
  RunSetup(Exe);
  EXPECT_EQ(Snapshot(), first);

  // Changed in between: the second run puts back what the first wrote.
  skribo::test::SetRegString(skribo::THive::CurrentUser, u"Software\\Dravik\\Velmora2",
                             u"LanguageFile", u"Deutsch.ini");
  // A registry value and the language file have both changed before the third run.
  skribo::test::WriteBytes(Data / "velmora" / "Language" / "English.ini", "[Dialog.BasicSkribo]");
  RunSetup(Exe);
  EXPECT_EQ(Snapshot(), first);
}

TEST_F(HostSetupTest, AnUnreadableStoreIsReportedAndLeftAsItIs) {
  const std::string broken = Sandbox.BreakHive(skribo::THive::LocalMachine);
  EXPECT_THROW(RunSetup(Exe), skribo::TRegistryError);
  // The failed run must not have rewritten the damaged store.
  EXPECT_EQ(skribo::test::ReadBytes(Sandbox.HiveFile(skribo::THive::LocalMachine)), broken);
}

}  // namespace
}  // namespace velmora
