// Reading whole files and replacing them atomically; the INI tests cover the failures of a save.
#include "platform/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/TestFiles.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;

// Counts only the direct entries of the folder, so a temporary file left beside the target shows
// up as an extra entry.
size_t EntryCount(const fs::path& folder) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileIoTest, ReadsRegularFilesOnly) {
  test::TTempDir dir;
  std::string bytes = "left over";
  // A missing file returns false rather than throwing, and the output is emptied of what it held
  // before.
  EXPECT_FALSE(ReadWholeFile(dir.Path / "missing", bytes));
  EXPECT_EQ(bytes, "");
  // A missing parent folder is treated the same as a missing file.
  EXPECT_FALSE(ReadWholeFile(dir.Path / "missing" / "below", bytes));

  test::WriteBytes(dir.Path / "f", std::string("a\0b", 3));
  // Optional out parameter, filled with the status of the file that was read.
  struct stat status {};
  ASSERT_TRUE(ReadWholeFile(dir.Path / "f", bytes, &status));
  EXPECT_EQ(bytes, std::string("a\0b", 3));
  EXPECT_EQ(status.st_size, 3);

  // A folder, and a FIFO that would otherwise wait for a writer forever.
  ASSERT_EQ(::mkfifo((dir.Path / "fifo").c_str(), 0600), 0);
  // An empty name appends only a separator, naming the folder itself; the FIFO is refused with
  // EINVAL instead of blocking on open or read.
  for (const auto& [name, error] : {std::pair{"", EISDIR}, std::pair{"fifo", EINVAL}}) {
    try {
      ReadWholeFile(dir.Path / name, bytes);
      ADD_FAILURE() << "read " << name;
    } catch (const TFileIoError& e) {
      EXPECT_EQ(e.ErrorCode(), error) << e.what();
      // The error keeps the path exactly as it was given.
      EXPECT_EQ(e.FileName(), dir.Path / name);
    }
  }
}

TEST(FileIoTest, TheTargetChangesOnlyOnCommit) {
  test::TTempDir dir;
  const fs::path target = dir.Path / "page.html";
  test::WriteBytes(target, "old");
  {
    // The bytes go to a temporary file in the target's folder, which is why two entries exist
    // while the target still holds "old".
    TAtomicFileWriter writer(target);
    writer.Write("new ");
    EXPECT_EQ(test::ReadBytes(target), "old");
    EXPECT_EQ(EntryCount(dir.Path), 2u);  // the target and the temporary file
  }
  // Destroying the writer without Commit discards the temporary file and leaves the target as it
  // was.
  EXPECT_EQ(test::ReadBytes(target), "old");
  EXPECT_EQ(EntryCount(dir.Path), 1u);

  TAtomicFileWriter writer(target);
  writer.Write("new ");
  writer.Write("page");
  // Commit puts all written bytes in place at once; the writer then refuses any further Write.
  writer.Commit();
  EXPECT_EQ(test::ReadBytes(target), "new page");
  EXPECT_EQ(EntryCount(dir.Path), 1u);
  EXPECT_THROW(writer.Write("more"), std::logic_error);
}

TEST(FileIoTest, AFailedReplaceNamesTheStepAndLeavesNothingBehind) {
  test::TTempDir dir;
  fs::create_directories(dir.Path / "taken" / "inside");
  try {
    // The target is a folder with something inside, so the final replace step fails.
    ReplaceFileAtomically(dir.Path / "taken", "page");
    ADD_FAILURE() << "replaced a folder";
  } catch (const TFileIoError& e) {
    EXPECT_EQ(e.ErrorCode(), EISDIR);
    EXPECT_EQ(e.FileName(), dir.Path / "taken");
    EXPECT_NE(std::string(e.what()).find("replacing it with the temporary file"), std::string::npos)
        << e.what();
  }
  // The folder and its contents survive, and the temporary file is removed, leaving one entry.
  EXPECT_TRUE(fs::is_directory(dir.Path / "taken" / "inside"));
  EXPECT_EQ(EntryCount(dir.Path), 1u);
}

}  // namespace
}  // namespace skribo
