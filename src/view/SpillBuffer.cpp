#include "view/SpillBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace skribo {

namespace {

// Writes go out in pieces of this size once the bytes live in the file.
constexpr size_t WriteBatch = 1 << 20;

[[noreturn]] void RaiseErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A file nobody else can open: made with mode 0600 in TMPDIR and unlinked at once, so that it
// goes with the process whatever way the process ends.
int OpenPrivateFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/skribo-page-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) RaiseErrno("cannot make a temporary file for the log's page");
  ::unlink(path.c_str());
  return fd;
}

}  // namespace

TSpillBuffer::TSpillBuffer(size_t memoryLimit) : Limit(memoryLimit) {}

TSpillBuffer::~TSpillBuffer() {
  if (Fd >= 0) ::close(Fd);
}

void TSpillBuffer::Append(std::string_view bytes) {
  Pending.append(bytes);
  if (Fd < 0 && Pending.size() > Limit) MoveToFile();
  if (Fd >= 0 && Pending.size() >= WriteBatch) WritePending();
}

void TSpillBuffer::MoveToFile() {
  Fd = OpenPrivateFile();
  WritePending();
  std::string().swap(Pending);
}

void TSpillBuffer::WritePending() {
  const char* data = Pending.data();
  size_t left = Pending.size();
  while (left > 0) {
    const ssize_t written = ::pwrite(Fd, data, left, static_cast<off_t>(Stored));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) RaiseErrno("cannot write the log's page to its temporary file");
    data += written;
    left -= static_cast<size_t>(written);
    Stored += static_cast<uint64_t>(written);
  }
  Pending.clear();
}

void TSpillBuffer::Read(uint64_t offset, size_t length, std::string& out) const {
  if (Fd < 0) {
    out.append(Pending, static_cast<size_t>(offset), length);
    return;
  }
  const size_t base = out.size();
  const uint64_t fromFile = offset < Stored ? std::min<uint64_t>(length, Stored - offset) : 0;
  out.resize(base + static_cast<size_t>(fromFile));
  size_t done = 0;
  while (done < fromFile) {
    const ssize_t got = ::pread(Fd, out.data() + base + done, static_cast<size_t>(fromFile) - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) RaiseErrno("cannot read the log's page from its temporary file");
    done += static_cast<size_t>(got);
  }
  if (fromFile < length)
    out.append(Pending, static_cast<size_t>(offset + fromFile - Stored),
               length - static_cast<size_t>(fromFile));
}

}  // namespace skribo
