#include "log/LineStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/FileIo.h"

namespace skribo {

namespace {

// A line is its length, then its units. A length below Long takes one unit; a longer one is
// Long and then the length in four units.
constexpr char16_t Long = 0xFFFF;

void AppendUnits(std::string& bytes, const char16_t* units, size_t count) {
  bytes.append(reinterpret_cast<const char*>(units), count * sizeof(char16_t));
}

void Serialize(const TLines& lines, std::string& bytes) {
  size_t size = 0;
  for (const std::u16string& line : lines)
    size += (line.size() + (line.size() < Long ? 1 : 5)) * sizeof(char16_t);
  bytes.clear();
  bytes.reserve(size);
  for (const std::u16string& line : lines) {
    if (line.size() < Long) {
      const char16_t length = static_cast<char16_t>(line.size());
      AppendUnits(bytes, &length, 1);
    } else {
      const uint64_t length = line.size();
      char16_t units[5] = {Long};
      std::memcpy(units + 1, &length, sizeof length);
      AppendUnits(bytes, units, 5);
    }
    AppendUnits(bytes, line.data(), line.size());
  }
}

TLines Deserialize(std::string_view bytes) {
  TLines lines;
  size_t at = 0;
  const auto take = [&](void* to, size_t size) {
    if (bytes.size() - at < size) throw std::logic_error("a stored chunk of lines is cut short");
    std::memcpy(to, bytes.data() + at, size);
    at += size;
  };
  while (at < bytes.size()) {
    char16_t first;
    take(&first, sizeof first);
    uint64_t length = first;
    if (first == Long) take(&length, sizeof length);
    std::u16string& line = lines.emplace_back();
    line.resize(static_cast<size_t>(length));
    take(line.data(), line.size() * sizeof(char16_t));
  }
  return lines;
}

[[noreturn]] void RaiseErrno(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

TLineStore::~TLineStore() {
  if (Fd >= 0) ::close(Fd);
}

void TLineStore::Put(const TLines& lines) {
  TChunk& chunk = Stored.emplace_back();
  Serialize(lines, Buffer);
  chunk.Size = Buffer.size();
  if (chunk.Size <= Budget.Left) {
    Budget.Left -= chunk.Size;
    chunk.Bytes.swap(Buffer);
    return;
  }
  if (Fd < 0) Fd = OpenPrivateTemporaryFile("cannot make a temporary file for the log's lines");
  chunk.InFile = true;
  chunk.Offset = FileEnd;
  if (const int error = WriteAllAt(Fd, Buffer, FileEnd))
    RaiseErrno(error, "cannot write the log's lines to their temporary file");
  FileEnd += chunk.Size;
}

TLines TLineStore::Take(size_t k) {
  TChunk& chunk = Stored.at(k);
  if (!chunk.InFile) {
    TLines lines = Deserialize(chunk.Bytes);
    std::string().swap(chunk.Bytes);
    Budget.Left += chunk.Size;
    return lines;
  }
  Buffer.resize(chunk.Size);
  if (const int error = ReadAllAt(Fd, Buffer.data(), chunk.Size, chunk.Offset))
    RaiseErrno(error, "cannot read the log's lines from their temporary file");
  // The room is given back where the file system can; elsewhere the file just keeps it.
  ::fallocate(Fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(chunk.Offset),
              static_cast<off_t>(chunk.Size));
  return Deserialize(Buffer);
}

}  // namespace skribo
