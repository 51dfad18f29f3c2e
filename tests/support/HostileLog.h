// Logs written as an attacker would write them: markup, quotes, entities, addresses glued to
// emoticon codes, names that are addresses or codes, bidirectional controls, NULs, lone
// surrogates, every encoding, and now and then a line of hundreds of thousands of characters.
#pragma once

#include <cstdint>
#include <string>

namespace skribo::test {

struct THostileLog {
  std::string Bytes;
  // The log holds a line long enough to make a literal, quadratic model too slow to compare.
  bool HasHugeLine = false;
};

// The same log for the same seed.
THostileLog GenerateHostileLog(uint32_t seed);

}  // namespace skribo::test
