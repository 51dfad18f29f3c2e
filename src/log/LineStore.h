// The lines of a log between two stages of a load, so that a big log is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "log/uLogProcess.h"

namespace skribo {

// What the stores of one load may hold in memory together; the rest goes to their files.
struct TStoreBudget {
  size_t Left;
};

// Chunks of lines put in order and taken back once each, in the same order. A chunk is held in
// memory while the budget allows, otherwise in a private temporary file, whose room it gives
// back once taken. Throws std::system_error when the file cannot be made, written or read.
class TLineStore {
 public:
  explicit TLineStore(TStoreBudget& budget) : Budget(budget) {}
  ~TLineStore();
  TLineStore(const TLineStore&) = delete;
  TLineStore& operator=(const TLineStore&) = delete;

  void Put(const TLines& lines);
  size_t Chunks() const { return Stored.size(); }
  // Chunk k, which must not have been taken before.
  TLines Take(size_t k);
  bool InFile() const { return Fd >= 0; }

 private:
  struct TChunk {
    std::string Bytes;  // while held in memory
    uint64_t Offset = 0;
    size_t Size = 0;
    bool InFile = false;
  };

  TStoreBudget& Budget;
  std::vector<TChunk> Stored;
  std::string Buffer;  // a chunk's bytes as they are made, or as they come back from the file
  int Fd = -1;
  uint64_t FileEnd = 0;
};

}  // namespace skribo
