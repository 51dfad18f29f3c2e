/*
 * Wraps POSIX calls for whole-file reads, for loops that read or write until done, for private
 * temporary files, and for replacing a file through a temporary sibling renamed over it.
 * ReadWholeFile and TAtomicFileWriter report failure as TFileIoError, while the low-level helpers
 * return errno values. A TAtomicFileWriter owns its descriptor and temporary path from
 * construction until Commit or destruction. It clears Temp once the file is no longer its own to
 * remove.
 */
#include "platform/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace skribo {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) {
  return "\"" + p.string() + "\"";
}

[[noreturn]] void ThrowReadError(const fs::path& path, int errorCode, const char* reason) {
  throw TFileIoError(reason, errorCode, path);
}

// Appends everything left to read from fd to bytes; 0, or the errno of the failed read.
int ReadToEnd(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A partial read just appends and reads again. EINTR retries, and any other failure returns
    // its errno at once.
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return 0;
    } else if (errno != EINTR) {
      return errno;
    }
  }
}

}  // namespace

bool ReadWholeFile(const fs::path& path, std::string& bytes, struct stat* status) {
  bytes.clear();
  // O_NONBLOCK keeps a FIFO at this path from hanging the program before it is turned away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    // A missing file, or a path running through something that is not a folder, counts as nothing
    // there rather than as an error.
    if (e == ENOENT || e == ENOTDIR) return false;
    ThrowReadError(path, e, std::strerror(e));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    ThrowReadError(path, e, std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // ThrowReadError never returns, so the folder case never falls through to the EINVAL throw.
    if (S_ISDIR(st.st_mode)) ThrowReadError(path, EISDIR, std::strerror(EISDIR));
    // A device or a FIFO would never end or never start.
    ThrowReadError(path, EINVAL, "it is not a regular file");
  }
  if (status) *status = st;
  // st_size only sizes the buffer. The loop reads until end of file, so a file that changes size
  // meanwhile is still read to its end.
  bytes.reserve(static_cast<size_t>(st.st_size));
  const int e = ReadToEnd(fd, bytes);
  ::close(fd);
  if (e != 0) ThrowReadError(path, e, std::strerror(e));
  return true;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take only part of the bytes; the rest is written on the next turn.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int WriteAllAt(int fd, std::string_view bytes, uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Mapping a zero-byte pwrite to ENOSPC keeps the loop from spinning.
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

int ReadAllAt(int fd, char* to, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, to, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // pread returning 0 means the file ended first. For example, asking 10 bytes at offset 95 of a
    // 100-byte file gets 5, then 0, giving EIO.
    if (n == 0) return EIO;
    to += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir && *dir ? dir : "/tmp";
}

int OpenPrivateTemporaryFile(const char* what) {
  std::string path = TemporaryFolder() + "/skribo-XXXXXX";
  // mkostemp rewrites the XXXXXX in the buffer itself, hence data(). It creates the file
  // exclusively with mode 0600.
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), what);
  ::unlink(path.c_str());
  return fd;
}

fs::path ReplacementTemporaryPath(const fs::path& target) {
  fs::path temp = target;
  // Example: target /a/b.ini in process 1234 gives /a/b.ini.1234.new.
  temp += "." + std::to_string(::getpid()) + ".new";
  return temp;
}

TAtomicFileWriter::TAtomicFileWriter(fs::path target) : Target(std::move(target)) {
  std::error_code ec;
  // A symbolic link is swapped for the path it resolves to, so the rename replaces the linked file
  // and not the link. If resolving fails, the link path stays.
  if (fs::is_symlink(Target, ec)) {
    fs::path resolved = fs::weakly_canonical(Target, ec);
    if (!ec) Target = std::move(resolved);
  }
  Temp = ReplacementTemporaryPath(Target);
  // O_TRUNC reuses a temporary left by an earlier process with the same pid. O_NOFOLLOW makes the
  // open fail when the temporary path is itself a symbolic link.
  Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (Fd < 0) {
    const int e = errno;
    // Nothing was created, so nothing is removed: the path may be someone else's.
    Temp.clear();
    throw TFileIoError("creating the temporary file " + Quoted(ReplacementTemporaryPath(Target)) +
                           " failed: " + std::strerror(e),
                       e, Target);
  }
  struct stat st {};
  // Copies an existing regular target's permission bits. Without one, the mode stays 0666 less the
  // umask.
  if (::stat(Target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(Fd, st.st_mode & 07777);
}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (Fd >= 0) ::close(Fd);
  // Temp is empty after Commit or Fail, so neither a committed file nor an already removed one is
  // unlinked here.
  if (!Temp.empty()) ::unlink(Temp.c_str());
}

void TAtomicFileWriter::Fail(const std::string& step, int errorCode) {
  if (Fd >= 0) ::close(Fd);
  // Set to -1 before the throw, so the destructor does not close the descriptor again.
  Fd = -1;
  ::unlink(Temp.c_str());
  const std::string temp = Quoted(Temp);
  // Cleared so the destructor does not unlink a second time.
  Temp.clear();
  throw TFileIoError(step + " " + temp + " failed: " + std::strerror(errorCode), errorCode, Target);
}

void TAtomicFileWriter::Write(std::string_view bytes) {
  if (Fd < 0) throw std::logic_error("This file is no longer open for writing");
  if (const int e = WriteAll(Fd, bytes); e != 0) Fail("writing the temporary file", e);
}

void TAtomicFileWriter::Commit() {
  if (Fd < 0) throw std::logic_error("This file is no longer open for writing");
  // Flushed before the rename, so the target's name never points at data not yet on disk.
  if (::fsync(Fd) != 0) Fail("flushing the temporary file", errno);
  // Fd is taken out before close, so that Fail on a failed close does not close it twice.
  const int fd = std::exchange(Fd, -1);
  if (::close(fd) != 0) Fail("closing the temporary file", errno);
  if (::rename(Temp.c_str(), Target.c_str()) != 0)
    Fail("replacing it with the temporary file", errno);
  // After the rename the temporary name no longer exists. Clearing Temp keeps the destructor from
  // unlinking anything.
  Temp.clear();
  // Make the rename itself durable; a failure here leaves a whole file either way.
  const fs::path folder = Target.parent_path();
  const int dirFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void ReplaceFileAtomically(const fs::path& target, std::string_view bytes) {
  TAtomicFileWriter writer(target);
  writer.Write(bytes);
  writer.Commit();
}

}  // namespace skribo
