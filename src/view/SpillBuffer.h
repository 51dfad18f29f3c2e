// Bytes that grow by appending and are read back by range: held in memory up to a limit, then
// in a private temporary file, so that a page far larger than its log never sits in the RAM.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skribo {

class TSpillBuffer {
 public:
  explicit TSpillBuffer(size_t memoryLimit);
  ~TSpillBuffer();
  TSpillBuffer(const TSpillBuffer&) = delete;
  TSpillBuffer& operator=(const TSpillBuffer&) = delete;

  // Raises std::system_error when the temporary file cannot be made or written.
  void Append(std::string_view bytes);
  uint64_t Size() const { return Stored + Pending.size(); }
  bool InFile() const { return Fd >= 0; }
  // Appends the bytes [offset, offset + length) to out; the range must lie within Size().
  void Read(uint64_t offset, size_t length, std::string& out) const;

 private:
  void MoveToFile();
  void WritePending();

  size_t Limit;
  int Fd = -1;
  uint64_t Stored = 0;  // bytes in the file (or, before it, none)
  std::string Pending;  // in memory: everything before the move, then the unwritten tail
};

}  // namespace skribo
