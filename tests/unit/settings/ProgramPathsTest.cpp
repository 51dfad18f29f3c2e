// The program's two modes: what decides between them and where each keeps its files.
#include "settings/ProgramPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "open/uOpenFile.h"
#include "settings/OptionsPersistence.h"
#include "support/EnvironmentVariable.h"
#include "unit/host/SettingsSandbox.h"
#include "unit/settings/FakePreferencesUi.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;
using test::U;

// Names come from a non-recursive listing and are sorted, so a comparison with an expected vector
// does not depend on the order in which the directory yields them.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a sandbox with an empty usr/bin folder for the executable. XDG_RUNTIME_DIR and
// XDG_CACHE_HOME point at folders inside the sandbox, so installed-mode paths land there too.
class ProgramPathsTest : public ::testing::Test {
 protected:
  // The constructor body runs after every member initialiser, so Bin already holds its sandbox
  // path here.
  ProgramPathsTest() { fs::create_directories(Bin); }

  // Declared first because the path members below are built from Sandbox.Dir.Path, and members
  // initialise in declaration order.
  test::TSettingsSandbox Sandbox;
  fs::path Bin = Sandbox.Dir.Path / "usr" / "bin";
  fs::path Runtime = Sandbox.Dir.Path / "runtime";
  fs::path Cache = Sandbox.Dir.Path / "cache";
  test::TEnvironmentVariable RuntimeVariable{"XDG_RUNTIME_DIR", Runtime.string()};
  test::TEnvironmentVariable CacheVariable{"XDG_CACHE_HOME", Cache.string()};
};

TEST(ProgramPaths, PortableKeepsEverythingBesideTheExecutable) {
  // Without a mode the portable layout is used: a final extension is replaced by .ini, as with
  // Skribo.exe, and a name with none gets .ini appended.
  EXPECT_EQ(TProgramPaths::ForExecutable(u"/opt/sk/skribo").IniFileName, u"/opt/sk/skribo.ini");
  EXPECT_EQ(TProgramPaths::ForExecutable(u"/opt/sk/Skribo.exe").IniFileName, u"/opt/sk/Skribo.ini");
  // The dot in the folder name is not taken for an extension; only the file name changes.
  EXPECT_EQ(TProgramPaths::ForExecutable(u"/opt/s.k/skribo").IniFileName, u"/opt/s.k/skribo.ini");
  const TProgramPaths paths = TProgramPaths::ForExecutable(u"/opt/sk/skribo");
  // The temp folder is the executable's own folder, with a trailing slash so file names can be
  // appended directly.
  EXPECT_EQ(paths.TempFolder, u"/opt/sk/");
  EXPECT_EQ(paths.MimePackageFileName, u"/opt/sk/com.quenbysoftware.Skribo.xml");
  EXPECT_EQ(paths.DesktopEntryFileName, u"/opt/sk/com.quenbysoftware.Skribo.desktop");
  const TProgramPaths running = TProgramPaths::OfRunningProgram();
  // equivalent compares the files themselves, so the /proc/self/exe link resolves to the running
  // test binary.
  EXPECT_TRUE(fs::equivalent(EncodeUtf8(running.ExeFileName), "/proc/self/exe"));
}

TEST_F(ProgramPathsTest, TheMarkerAloneDecidesTheMode) {
  const std::u16string exe = U(Bin / "skribo");
  // Root may write beside the executable; that makes no portable copy.
  EXPECT_EQ(TProgramPaths::ModeOf(exe), TProgramMode::Installed);
  fs::create_directories(Bin / "skribo.portable");  // a folder is no marker
  EXPECT_EQ(TProgramPaths::ModeOf(exe), TProgramMode::Installed);
  fs::remove(Bin / "skribo.portable");
  // An empty regular file is enough; its contents play no part.
  test::WriteBytes(Bin / "skribo.portable", "");
  EXPECT_EQ(TProgramPaths::ModeOf(exe), TProgramMode::Portable);
  // Locate follows ModeOf, so with the marker present the INI file sits beside the executable.
  EXPECT_EQ(TProgramPaths::Locate(exe).IniFileName, U(Bin / "skribo.ini"));
}

TEST_F(ProgramPathsTest, InstalledUsesTheUsersFolders) {
  const TProgramPaths paths = TProgramPaths::Locate(U(Bin / "skribo"));
  EXPECT_EQ(paths.Mode, TProgramMode::Installed);
  // The INI file goes to a skribo folder under the sandbox's config folder.
  EXPECT_EQ(paths.IniFileName, U(Sandbox.Config / "skribo" / "skribo.ini"));
  EXPECT_EQ(paths.TempFolder, U(Runtime / "skribo") + u"/");
  // The share folder is the sibling of the executable's folder: usr/bin gives usr/share.
  const std::u16string share = U(Sandbox.Dir.Path / "usr" / "share");
  EXPECT_EQ(paths.MimePackageFileName, share + u"/mime/packages/com.quenbysoftware.Skribo.xml");
  EXPECT_EQ(paths.DesktopEntryFileName, share + u"/applications/com.quenbysoftware.Skribo.desktop");

  // No value, an empty value and a relative path each fall back to a decrypted folder under
  // XDG_CACHE_HOME. The cast gives the braced list a single element type, const char*.
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    test::TEnvironmentVariable variable(
        "XDG_RUNTIME_DIR", runtime ? std::optional<std::string>(runtime) : std::nullopt);
    EXPECT_EQ(TProgramPaths::Locate(U(Bin / "skribo")).TempFolder,
              U(Cache / "skribo" / "decrypted") + u"/");
  }
}

TEST_F(ProgramPathsTest, TheDefinitionsCountOnlyWhenBothAreThere) {
  // Both modes obey the same rule. Files written during the portable pass stay in Bin during the
  // installed pass, which does not look there.
  for (TProgramMode mode : {TProgramMode::Portable, TProgramMode::Installed}) {
    const TProgramPaths paths = TProgramPaths::ForExecutable(U(Bin / "skribo"), mode);
    // The result is the MIME package's name only while both it and the desktop entry exist;
    // otherwise it is empty.
    EXPECT_EQ(paths.ShellExtensionFileName(), u"");
    // Installed mode's usr/share subfolders do not exist yet and must be made before writing.
    fs::create_directories(fs::path(EncodeUtf8(paths.MimePackageFileName)).parent_path());
    fs::create_directories(fs::path(EncodeUtf8(paths.DesktopEntryFileName)).parent_path());
    test::WriteBytes(EncodeUtf8(paths.MimePackageFileName), "<mime-info/>");
    EXPECT_EQ(paths.ShellExtensionFileName(), u"");
    test::WriteBytes(EncodeUtf8(paths.DesktopEntryFileName), "[Desktop Entry]\n");
    EXPECT_EQ(paths.ShellExtensionFileName(), paths.MimePackageFileName);
    // An old extension beside the executable means nothing any more.
    fs::remove(EncodeUtf8(paths.DesktopEntryFileName));
    test::WriteBytes(Bin / "SkriboExt.dll", "MZ");
    EXPECT_EQ(paths.ShellExtensionFileName(), u"");
  }
}

TEST_F(ProgramPathsTest, TheInstalledTempFolderIsTheUsersOwn) {
  const TProgramPaths paths = TProgramPaths::Locate(U(Bin / "skribo"));
  const fs::path folder = Runtime / "skribo";
  // Empty text means success; refusal returns non-empty text.
  EXPECT_EQ(paths.PrepareTempFolder(), u"");
  struct stat st {};
  // lstat does not follow links, so the mode read is that of the folder entry itself.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  // The 07777 mask drops the file-type bits and keeps the permission, setuid, setgid and sticky
  // bits; 0700 is owner-only.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A folder left open to others is closed again.
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(paths.PrepareTempFolder(), u"");
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A link planted in its place, or a file, is refused.
  fs::remove(folder);
  fs::create_directories(Sandbox.Dir.Path / "elsewhere");
  // The link points at a real folder, so a check that followed links would accept it; the refusal
  // shows that it does not.
  fs::create_directory_symlink(Sandbox.Dir.Path / "elsewhere", folder);
  EXPECT_NE(paths.PrepareTempFolder(), u"");
  fs::remove(folder);
  test::WriteBytes(folder, "");
  EXPECT_NE(paths.PrepareTempFolder(), u"");
  // The portable copy's folder is the executable's, which is left as it is.
  const TProgramPaths portable = TProgramPaths::ForExecutable(U(Bin / "skribo"));
  ::chmod(Bin.c_str(), 0755);
  // Bin was set to 0755 first, so any change to owner-only would show at the next check.
  EXPECT_EQ(portable.PrepareTempFolder(), u"");
  ASSERT_EQ(::lstat(Bin.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// The program's writers all follow the paths: an installed copy, run as root as the tests are,
// leaves its bin folder as it found it.
TEST_F(ProgramPathsTest, AnInstalledCopyWritesNothingBesideItsExecutable) {
  // Bin holds only this file beforehand, so the final listing must be exactly this one name.
  test::WriteBytes(Bin / "skribo", "");
  const TProgramPaths paths = TProgramPaths::Locate(U(Bin / "skribo"));
  test::TFakePreferencesUi ui;
  TRecOptions options = DefaultOptions();
  // Loading and saving both go through paths, and the fake UI collects any errors instead of
  // showing them.
  LoadOptions(paths, options, ui);
  options.AlwaysOnTop = true;
  SaveOptions(paths.IniFileName, options, ui);
  EXPECT_TRUE(ui.Errors.empty());
  ASSERT_EQ(paths.PrepareTempFolder(), u"");
  // A file named like a decrypted temp file gives CleanTempFiles something to delete.
  test::WriteBytes(EncodeUtf8(paths.TempFolder) + "alice {decrypted}.tmp", "plain");
  CleanTempFiles(paths.TempFolder);

  // Nothing was written beside the executable: the INI file went to config, and the temp folder
  // was emptied.
  EXPECT_EQ(FilesIn(Bin), std::vector<std::string>{"skribo"});
  EXPECT_TRUE(fs::exists(Sandbox.Config / "skribo" / "skribo.ini"));
  EXPECT_TRUE(fs::is_empty(Runtime / "skribo"));
}

}  // namespace
}  // namespace skribo
