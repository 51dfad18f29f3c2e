// Reading a whole file, and replacing one so that it is always either the old file or the whole
// new one. The INI files, the registry store and the converter's output go through here.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/StoreError.h"

namespace skribo {

// A file operation that failed. what() says which step failed and why, without the file's name,
// for the caller's own message; FileName() is the file the operation was on.
class TFileIoError : public TStoreError {
 public:
  TFileIoError(const std::string& reason, int errorCode, std::filesystem::path fileName)
      : TStoreError(reason, errorCode), FileName_(std::move(fileName)) {}

  const std::filesystem::path& FileName() const noexcept { return FileName_; }
  const char* KindName() const noexcept override { return "TFileIoError"; }

 private:
  std::filesystem::path FileName_;
};

// Replaces bytes with the whole regular file at path; false, with bytes empty, when nothing is
// there. Throws TFileIoError for something there that cannot be read: a folder (EISDIR), any
// other file that is not a regular one (EINVAL), a failed read. status, when given, receives the
// status of the file that was read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                   struct stat* status = nullptr);

// Writes all of bytes to fd; 0, or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes);

// The same at offset, without moving the file's position; a write that takes nothing fails with
// ENOSPC.
int WriteAllAt(int fd, std::string_view bytes, uint64_t offset);
// Reads size bytes at offset into to; 0, or the errno of the failed read (EIO where the file ends
// before).
int ReadAllAt(int fd, char* to, size_t size, uint64_t offset);

// The folder for temporary files: TMPDIR, else /tmp.
std::string TemporaryFolder();

// A file in TemporaryFolder() that nobody else can open: made with mode 0600 and unlinked at
// once, so that it goes with the process whatever way the process ends. Throws std::system_error
// with what ("cannot make a temporary file for ...") when it cannot be made.
int OpenPrivateTemporaryFile(const char* what);

// The temporary file that replaces target: beside it, and named for this process, so that two
// running instances never share one.
std::filesystem::path ReplacementTemporaryPath(const std::filesystem::path& target);

// Writes a new file beside its target in pieces and renames it over the target on Commit(): a
// temporary file, flushed to disk before the rename, and the folder flushed after it. A writer
// that ends without Commit(), or whose step failed, removes its temporary file. Writing through a
// symbolic link replaces the file it points at; a replaced file keeps its permissions. Every
// step throws TFileIoError naming the target.
class TAtomicFileWriter {
 public:
  explicit TAtomicFileWriter(std::filesystem::path target);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& step, int errorCode);

  std::filesystem::path Target;
  std::filesystem::path Temp;
  int Fd = -1;
};

// The whole new file at once through a TAtomicFileWriter.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace skribo
