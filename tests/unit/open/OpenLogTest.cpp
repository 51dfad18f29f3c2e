// Opening a log: the status texts around a load, the temporary copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "open/uOpenFile.h"
#include "support/TestFiles.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;

// Converts a path to the UTF-16 text OpenLog takes, going through its narrow string read as UTF-8.
std::u16string U(const fs::path& p) {
  return Utf8ToUtf16(p.string());
}

// Records what OpenLog asks of the window; ProcessLog succeeds with a given time or fails.
class TRecordingHost : public TOpenLogHost {
 public:
  // Binds to the fixture's counter, so the time OpenLog resets and the time a fake load stores are
  // one variable, as they would be in the window.
  explicit TRecordingHost(int32_t& lastLoadTime) : LastLoadTime(lastLoadTime) {}
  void ShowError(const std::u16string& text) override { Calls.push_back(u"error: " + text); }
  void SetStatusText(const std::u16string& text) override { Calls.push_back(u"status: " + text); }
  void ProcessLog(const std::u16string& path) override {
    // Holds only if OpenLog sets the time to -1 before it calls ProcessLog; the fixture starts the
    // counter at 1234, so a missing reset fails here.
    EXPECT_EQ(LastLoadTime, -1) << "a load starts with the time reset";
    Calls.push_back(u"process: " + path);
    // Stands in for a load storing its duration; a ResultTime of -1 makes the load look failed or
    // cancelled.
    LastLoadTime = ResultTime;
  }
  void OpenEncryptedLog(const std::u16string& path) override {
    Calls.push_back(u"encrypted: " + path);
    LastLoadTime = ResultTime;
  }
  int32_t& LastLoadTime;
  int32_t ResultTime = -1;
  // Each call becomes one prefixed text, so a test compares the whole order of calls in one
  // expectation.
  std::vector<std::u16string> Calls;
};

class OpenLogTest : public ::testing::Test {
 protected:
  // Creates any parent folders first, so names with a folder part such as "a.b/log" can be made.
  std::u16string Make(const std::string& name) {
    fs::create_directories((Dir.Path / name).parent_path());
    test::WriteBytes(Dir.Path / name, ".\r\n");
    return U(Dir.Path / name);
  }
  test::TTempDir Dir;
  // A non-zero start, so that the reset to -1 before a load can be seen.
  int32_t LastLoadTime = 1234;
  TRecordingHost Host{LastLoadTime};
};

TEST_F(OpenLogTest, PlainLogShowsLoadingThenTheTime) {
  // The folder name has a dot but the file name has none: the status names only "log" and the
  // plain ProcessLog path is taken.
  const std::u16string path = Make("a.b/log");
  // Zero still counts as success and is shown as "0ms"; only -1 clears the status.
  Host.ResultTime = 0;
  OpenLog(path, LastLoadTime, Host);
  EXPECT_EQ(Host.Calls,
            (std::vector<std::u16string>{u"status: Loading log \"log\"...", u"process: " + path,
                                         u"status: Log loaded in 0ms"}));
}

TEST_F(OpenLogTest, EncryptedByExtensionInAnyCase) {
  // Both spellings take the encrypted path, so the extension is compared without regard to case.
  for (const char* name : {"LOG.PLE", "Log.Ple"}) {
    Host.Calls.clear();
    const std::u16string path = Make(name);
    Host.ResultTime = 75;
    OpenLog(path, LastLoadTime, Host);
    EXPECT_EQ(Host.Calls, (std::vector<std::u16string>{
                              u"status: Loading encrypted log \"" + Utf8ToUtf16(name) + u"\"...",
                              u"encrypted: " + path, u"status: Log loaded in 75ms"}));
  }
}

TEST_F(OpenLogTest, FailedOrCancelledLoadClearsTheStatus) {
  // ".ple" is not the last extension here, so the plain ProcessLog path is used.
  const std::u16string path = Make("log.ple.txt");
  Host.ResultTime = -1;
  OpenLog(path, LastLoadTime, Host);
  ASSERT_EQ(Host.Calls.size(), 3u);
  EXPECT_EQ(Host.Calls[1], u"process: " + path);
  // After a failed load the status is set to empty text instead of a time.
  EXPECT_EQ(Host.Calls[2], u"status: ");
  EXPECT_EQ(LastLoadTime, -1);
}

TEST_F(OpenLogTest, MissingFileOrFolderOnlyShowsTheError) {
  // A folder named like a file, so the existence check must reject folders as well as missing
  // paths.
  fs::create_directories(Dir.Path / "folder.txt");
  for (const std::u16string& path :
       {U(Dir.Path / "missing.txt"), U(Dir.Path / "folder.txt"), std::u16string()}) {
    Host.Calls.clear();
    // Set before each path, so the reset to -1 is seen for every case and not only for the first.
    LastLoadTime = 40;
    OpenLog(path, LastLoadTime, Host);
    EXPECT_EQ(Host.Calls,
              (std::vector<std::u16string>{u"error: The specified file does not exist."}));
    EXPECT_EQ(LastLoadTime, -1) << "a reload must stay inert after a missing file";
  }
}

TEST(CleanTempFilesTest, DeletesOnlyTmpFilesDirectlyInTheFolder) {
  test::TTempDir dir;
  const fs::path& d = dir.Path;
  fs::create_directories(d / "sub");
  fs::create_directories(d / "folder.tmp");
  for (const char* name : {"a.tmp", "B.TMP", "c.Tmp", "a.tmpx", "a.tmp.txt", "tmp", "sub/c.tmp"})
    test::WriteBytes(d / name, "x");
  // A .tmp link into "sub": it is gone afterwards while its target "sub/c.tmp" stays, and the
  // iterator below does not follow links.
  fs::create_symlink(d / "sub/c.tmp", d / "link.tmp");
  // The folder is given with a trailing separator.
  CleanTempFiles(U(d) + u"/");
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(d))
    left.push_back(fs::relative(entry.path(), d).string());
  std::sort(left.begin(), left.end());
  // Kept: names whose last extension is not tmp, the folder named .tmp, and the file one level
  // down.
  EXPECT_EQ(left, (std::vector<std::string>{"a.tmp.txt", "a.tmpx", "folder.tmp", "sub", "sub/c.tmp",
                                            "tmp"}));
}

}  // namespace
}  // namespace skribo
