/*
 * Keeps appended bytes in Pending until they pass the limit, then moves them all to a private
 * temporary file. From then on it buffers only the unwritten tail, writing it at offset Stored
 * once it reaches WriteBatch. Read serves a range from memory, or from the file and then the tail.
 */
#include "view/SpillBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/FileIo.h"

namespace skribo {

namespace {

// Writes go out in pieces of this size once the bytes live in the file.
constexpr size_t WriteBatch = 1 << 20;

[[noreturn]] void RaiseErrno(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

TSpillBuffer::TSpillBuffer(size_t memoryLimit) : Limit(memoryLimit) {}

TSpillBuffer::~TSpillBuffer() {
  if (Fd >= 0) ::close(Fd);
}

void TSpillBuffer::Append(std::string_view bytes) {
  Pending.append(bytes);
  // The move happens once; after it Fd stays open until the destructor.
  if (Fd < 0 && Pending.size() > Limit) MoveToFile();
  if (Fd >= 0 && Pending.size() >= WriteBatch) WritePending();
}

void TSpillBuffer::MoveToFile() {
  Fd = OpenPrivateTemporaryFile("cannot make a temporary file for the log's page");
  WritePending();
  // Swapping with an empty string gives the memory back, which clear would keep.
  std::string().swap(Pending);
}

void TSpillBuffer::WritePending() {
  if (const int error = WriteAllAt(Fd, Pending, Stored))
    RaiseErrno(error, "cannot write the log's page to its temporary file");
  Stored += Pending.size();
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
  // Example: with Stored 100 and 20 bytes pending, Read(90, 20) takes 10 bytes from the file and
  // 10 from the start of Pending.
  if (const int error = ReadAllAt(Fd, out.data() + base, static_cast<size_t>(fromFile), offset))
    RaiseErrno(error, "cannot read the log's page from its temporary file");
  if (fromFile < length)
    out.append(Pending, static_cast<size_t>(offset + fromFile - Stored),
               length - static_cast<size_t>(fromFile));
}

}  // namespace skribo
