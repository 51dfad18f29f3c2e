// The "/LOG:" parameter and the decrypted log's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LogCommand.h"
#include "platform/FileIo.h"
#include "support/TestFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The "/LOG:" prefix is matched in any letter case, and the arguments after it are joined with
// single blanks. An empty path, a missing colon or another parameter give no path.
TEST(LogCommandTest, LogPathFromTheParameterString) {
  const struct {
    std::vector<std::string_view> Args;
    std::optional<std::string> Expected;
  } cases[] = {
      {{"/LOG:/home/ann/a.ple"}, "/home/ann/a.ple"},
      {{"/log:/home/ann/a.ple"}, "/home/ann/a.ple"},
      // A path with blanks arrives split; the host add-on sees the whole string.
      {{"/LOG:/home/ann/my", "old", "log.ple"}, "/home/ann/my old log.ple"},
      {{"/LOG:"}, std::nullopt},
      {{"/LOG"}, std::nullopt},
      {{"/LOGX/a.ple"}, std::nullopt},
      {{"--setup"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.empty() ? std::string("(none)") : std::string(c.Args[0]));
    EXPECT_EQ(LogPathOf(c.Args), c.Expected);
  }
}

// stat follows links, and the mask keeps the permission and special bits. A failed stat is
// reported and yields 0 from the zeroed struct.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(LogCommandTest, DecryptedLogIsPrivateAlsoWhenItReplacesAnOpenOne) {
  skribo::test::TTempDir dir;
  const fs::path file = dir.Path / "alice {decrypted}.txt";
  // A new file is created readable and writable by its owner only.
  WriteDecryptedLog(file, "first");
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(skribo::test::ReadBytes(file), "first");

  // owner_all plus group and others read is 0744.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  WriteDecryptedLog(file, "second");
  // Replacing a file that was open to others still leaves it owner-only.
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(skribo::test::ReadBytes(file), "second");
  // A single entry in the folder shows that no temporary file is left beside the log.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1);
}

TEST(LogCommandTest, AFolderInTheWayIsAnErrorAndStays) {
  skribo::test::TTempDir dir;
  const fs::path file = dir.Path / "alice {decrypted}.txt";
  fs::create_directory(file);
  // The folder is neither removed nor replaced, and nothing else appears beside it.
  EXPECT_THROW(WriteDecryptedLog(file, "plain"), skribo::TFileIoError);
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace velmora
