// Reading a log file into lines, and the small text tests the walk over the lines relies on.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/EntityTable.h"
#include "common/Misc.h"
#include "common/TextCodec.h"
#include "common/UnitScan.h"
#include "common/WorkPoll.h"
#include "log/LogLineReader.h"
#include "log/uLogProcess.h"
#include "platform/MappedRanges.h"

namespace skribo {

namespace {

[[noreturn]] void RaiseOpenError(const std::u16string& path, int error) {
  throw TFileOpenError("Cannot open file \"" + EncodeUtf8(path) + "\". " + std::strerror(error));
}

}  // namespace

TFileBytes& TFileBytes::operator=(TFileBytes&& other) noexcept {
  std::swap(Data, other.Data);
  std::swap(Size, other.Size);
  std::swap(Mapped, other.Mapped);
  return *this;
}

void TFileBytes::Release(size_t bytes) {
  if (!Mapped) return;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t whole = std::min(bytes, Size) / page * page;
  if (whole > 0) ::madvise(Data, whole, MADV_DONTNEED);
}

TFileBytes::~TFileBytes() {
  if (Mapped) {
    UnguardMappedRange(Data);
    ::munmap(Data, Size);
  } else {
    delete[] Data;
  }
}

TFileBytes ReadLogFile(const std::u16string& path, bool populate) {
  const std::string name = EncodeUtf8(path);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseOpenError(path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno ? errno : EINVAL;
    ::close(fd);
    RaiseOpenError(path, error);
  }
  TFileBytes file;
  // A mapping costs no copy. Its pages come in at once rather than one fault at a time, unless
  // the reader gives them back as it goes: then the system reads ahead of it.
  if (st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                       MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
    if (map != MAP_FAILED) {
      if (!populate) ::madvise(map, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
      ::close(fd);
      file.Data = static_cast<char*>(map);
      file.Size = static_cast<size_t>(st.st_size);
      file.Mapped = true;
      // A log cut short by another program meanwhile then ends where it was cut (the first NUL
      // ends the text), rather than ending this program.
      GuardMappedRange(map, file.Size);
      return file;
    }
  }
  // Files that cannot be mapped are read; one that grows meanwhile is read to its new end.
  size_t capacity = static_cast<size_t>(st.st_size) + 1;
  file.Data = new char[capacity];
  while (true) {
    if (file.Size == capacity) {
      char* larger = new char[capacity * 2];
      std::memcpy(larger, file.Data, file.Size);
      delete[] file.Data;
      file.Data = larger;
      capacity *= 2;
    }
    ssize_t n = ::read(fd, file.Data + file.Size, capacity - file.Size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      RaiseOpenError(path, error);
    }
    if (n == 0) break;
    file.Size += static_cast<size_t>(n);
  }
  ::close(fd);
  return file;
}

TLines SplitLogBytes(std::string_view bytes) {
  TLogLineReader reader(bytes);
  TLines lines;
  for (std::u16string line; reader.Next(line);)
    lines.push_back(std::move(line));
  return lines;
}

// Only a blank makes a continuation line; the joined part loses controls and blanks at its ends.
bool IsContinuationLine(std::u16string_view line) {
  return !line.empty() && line.front() == u' ';
}

void AppendContinuationLine(std::u16string& line, std::u16string_view continuation) {
  line.append(u" ").append(TrimControls(continuation));
}

namespace {

// Whether the entity table has a reference for c, for a unit or eight of them.
const auto IsEncodedUnit = [](auto c) {
  return ((c >= 160) & (c <= 255)) | (c == u'&') | (c == u'"') | (c == u'<') | (c == u'>');
};

void AppendEncodedEntities(std::u16string& out, std::u16string_view text) {
  size_t from = 0;
  for (size_t i = 0; (i = FindUnit(text, i, IsEncodedUnit)) != std::u16string_view::npos; ++i) {
    out.append(text.substr(from, i - from)).append(EntityReferenceOf(text[i]));
    from = i + 1;
  }
  out.append(text.substr(from));
}

}  // namespace

// One sweep gives what the table's replace passes give: references never overlap, and only
// "&" could start a new one, which is encoded first and decoded last.
std::u16string EncodeEntities(std::u16string_view text) {
  size_t size = text.size();
  for (size_t i = 0; (i = FindUnit(text, i, IsEncodedUnit)) != std::u16string_view::npos; ++i)
    size += EntityReferenceOf(text[i]).size() - 1;
  std::u16string out;
  out.reserve(size);
  AppendEncodedEntities(out, text);
  return out;
}

bool HoldsEncodedUnit(std::u16string_view text) {
  return FindUnit(text, 0, IsEncodedUnit) != std::u16string_view::npos;
}

std::u16string DecodeEntities(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t i = text.find(u'&'); i != std::u16string_view::npos; i = text.find(u'&', i)) {
    int e = MatchEntityAt(text, i);
    if (e < 0) {
      ++i;
      continue;
    }
    out.append(text.substr(from, i - from)).push_back(EntityTable[e].Char);
    i += EntityTable[e].Reference.size();
    from = i;
  }
  out.append(text.substr(from));
  return out;
}

size_t ParticipantNameEnd(std::u16string_view line) {
  size_t p = LastPos(u"(", line);
  return p == 0 ? line.size() : p - 1;
}

bool HasTimestamp(std::u16string_view line) {
  return !line.empty() && line.front() == u'[' && line.find(u']') != std::u16string_view::npos;
}

}  // namespace skribo
