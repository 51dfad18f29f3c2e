// The stand-in's encrypted logs (.ple): a password-derived key (Argon2id) and an authenticated
// stream of chunks (libsodium's secretstream). The layout is described in README.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// How hard the password hash works. Stored in each file, so that a reader uses what the writer
// chose; a file asking for more than TKdfCost::Strongest() is refused as damaged.
struct TKdfCost {
  uint32_t Operations = 0;
  uint32_t MemoryKiB = 0;
  static TKdfCost Interactive();  // what --encrypt uses
  static TKdfCost Cheapest();     // for tests, where the password hash should not cost time
  static TKdfCost Strongest();
};

enum class TPleStatus { Ok, NotEncryptedLog, WrongPassword, Damaged };

struct TPleResult {
  TPleStatus Status = TPleStatus::Damaged;
  std::string Plain;  // only with Ok
};

// The whole encrypted file for plain under password. Throws std::runtime_error when libsodium
// cannot start or the key cannot be derived (out of memory).
std::string EncryptLog(std::string_view plain, std::string_view password,
                       TKdfCost cost = TKdfCost::Interactive());

// A file that does not start with the format's mark is NotEncryptedLog. A password that does not
// open the file's first (check) chunk is WrongPassword; any later chunk that fails, a file that
// ends before its final chunk or goes on after it is Damaged.
TPleResult DecryptLog(std::string_view file, std::string_view password);

// The file starts with the format's mark: worth asking for a password.
bool LooksLikeEncryptedLog(std::string_view file);

}  // namespace velmora
