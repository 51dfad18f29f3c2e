// Encrypting and decrypting the stand-in's .ple files with libsodium.
#include "PleFormat.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velmora {

namespace {

// Every file opens with these 8 bytes; LooksLikeEncryptedLog compares only them.
constexpr std::string_view Mark{"VLMRPLE\x01", 8};
constexpr size_t SaltBytes = crypto_pwhash_SALTBYTES;
constexpr size_t StreamHeaderBytes = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// Everything before the first chunk: the mark, the operations and memory words, the salt and the
// stream header. With libsodium's 16-byte salt and 24-byte stream header that is 8 + 4 + 4 + 16 +
// 24 = 56 bytes.
constexpr size_t HeaderBytes = Mark.size() + 4 + 4 + SaltBytes + StreamHeaderBytes;
// Each chunk's ciphertext is its plain bytes plus ChunkOverhead (17), so a full chunk takes 65553
// bytes. DecryptLog reads at most ChunkBytes + ChunkOverhead per chunk, so both sides must use the
// same value.
constexpr size_t ChunkBytes = 64 * 1024;  // plain bytes per chunk
constexpr size_t ChunkOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;

using TKey = std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES>;

void StartSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// Least significant byte first: 2 is written as 02 00 00 00.
void PutUint32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Undoes PutUint32 by starting at the highest byte, at + 3, and shifting the lower ones in, so 02
// 00 00 00 gives 2. The caller must have checked that at + 4 is within in.
uint32_t GetUint32(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// MemoryKiB is widened to size_t before the multiplication by 1024. Returns false when
// crypto_pwhash fails, which both callers report as out of memory.
bool DeriveKey(TKey& key, std::string_view password, const unsigned char* salt, TKdfCost cost) {
  return crypto_pwhash(key.data(), key.size(), password.data(), password.size(), salt,
                       cost.Operations, size_t{cost.MemoryKiB} * 1024,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// Wipes the key whichever way the scope ends.
struct TKeyWiper {
  // A reference, so the destructor zeroes the caller's key array. It is declared after the key, so
  // it is destroyed first.
  TKey& Key;
  ~TKeyWiper() { sodium_memzero(Key.data(), Key.size()); }
};

}  // namespace

// The library's limits are in bytes. Dividing by 1024 gives the KiB stored in the file, and
// DeriveKey multiplies them back.
TKdfCost TKdfCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE,
          static_cast<uint32_t>(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)};
}

TKdfCost TKdfCost::Cheapest() {
  return {crypto_pwhash_OPSLIMIT_MIN, static_cast<uint32_t>(crypto_pwhash_MEMLIMIT_MIN / 1024)};
}

TKdfCost TKdfCost::Strongest() {
  return {crypto_pwhash_OPSLIMIT_SENSITIVE,
          static_cast<uint32_t>(crypto_pwhash_MEMLIMIT_SENSITIVE / 1024)};
}

// substr clamps to the length, so a file shorter than 8 bytes compares unequal instead of
// throwing.
bool LooksLikeEncryptedLog(std::string_view file) {
  return file.substr(0, Mark.size()) == Mark;
}

// Each call draws a fresh random salt, so encrypting the same text twice gives different files.
std::string EncryptLog(std::string_view plain, std::string_view password, TKdfCost cost) {
  StartSodium();
  std::string out(Mark);
  PutUint32(out, cost.Operations);
  PutUint32(out, cost.MemoryKiB);
  std::array<unsigned char, SaltBytes> salt;
  randombytes_buf(salt.data(), salt.size());
  out.append(reinterpret_cast<const char*>(salt.data()), salt.size());

  TKey key;
  TKeyWiper wiper{key};
  if (!DeriveKey(key, password, salt.data(), cost))
    throw std::runtime_error("the key cannot be derived from the password (out of memory)");
  crypto_secretstream_xchacha20poly1305_state state;
  std::array<unsigned char, StreamHeaderBytes> header;
  crypto_secretstream_xchacha20poly1305_init_push(&state, header.data(), key.data());
  out.append(reinterpret_cast<const char*>(header.data()), header.size());

  // The header so far is bound to the stream as the check chunk's additional data, so that a
  // changed cost or salt is noticed even where it would derive the same key.
  const std::string associated = out;
  // Encrypts piece straight into out, appending exactly piece.size() + ChunkOverhead bytes.
  auto push = [&](std::string_view piece, unsigned char tag, std::string_view ad) {
    const size_t at = out.size();
    out.resize(at + piece.size() + ChunkOverhead);
    crypto_secretstream_xchacha20poly1305_push(
        &state, reinterpret_cast<unsigned char*>(out.data() + at), nullptr, Bytes(piece),
        piece.size(), Bytes(ad), ad.size(), tag);
  };
  // An empty first chunk tells a wrong password from a damaged file.
  push({}, crypto_secretstream_xchacha20poly1305_TAG_MESSAGE, associated);
  size_t done = 0;
  // The strict > leaves the last 1 to ChunkBytes bytes, or none, for the final chunk. 150000 bytes
  // give two full chunks and a final one of 18928; empty plain gives only a 17-byte final chunk.
  while (plain.size() - done > ChunkBytes) {
    push(plain.substr(done, ChunkBytes), crypto_secretstream_xchacha20poly1305_TAG_MESSAGE, {});
    done += ChunkBytes;
  }
  push(plain.substr(done), crypto_secretstream_xchacha20poly1305_TAG_FINAL, {});
  return out;
}

// The order is: mark, size, cost range, key, stream header, check chunk, data chunks, and then
// nothing after the final one.
TPleResult DecryptLog(std::string_view file, std::string_view password) {
  if (!LooksLikeEncryptedLog(file)) return {TPleStatus::NotEncryptedLog, {}};
  // The smallest readable file is the header plus an empty check chunk. Anything shorter would
  // make the later reads run past the end.
  if (file.size() < HeaderBytes + ChunkOverhead) return {TPleStatus::Damaged, {}};
  StartSodium();
  const TKdfCost cost{GetUint32(file, Mark.size()), GetUint32(file, Mark.size() + 4)};
  const TKdfCost least = TKdfCost::Cheapest(), most = TKdfCost::Strongest();
  // The cost is read from the file before any hashing. Bounding it keeps a file from demanding
  // more memory or time than Strongest.
  if (cost.Operations < least.Operations || cost.Operations > most.Operations ||
      cost.MemoryKiB < least.MemoryKiB || cost.MemoryKiB > most.MemoryKiB)
    return {TPleStatus::Damaged, {}};

  // The salt follows the mark and the two cost words.
  const auto* salt = Bytes(file.substr(Mark.size() + 8, SaltBytes));
  TKey key;
  TKeyWiper wiper{key};
  if (!DeriveKey(key, password, salt, cost))
    throw std::runtime_error("the key cannot be derived from the password (out of memory)");
  crypto_secretstream_xchacha20poly1305_state state;
  if (crypto_secretstream_xchacha20poly1305_init_pull(
          &state, Bytes(file.substr(HeaderBytes - StreamHeaderBytes)), key.data()) != 0)
    return {TPleStatus::Damaged, {}};

  size_t at = HeaderBytes;
  unsigned char tag = 0;
  // Decrypts cipherBytes at the offset at onto the end of plain and moves at past them.
  // cipherBytes must be at least ChunkOverhead, or the resize would wrap around.
  auto pull = [&](size_t cipherBytes, std::string& plain, std::string_view ad) {
    const size_t start = plain.size();
    plain.resize(start + cipherBytes - ChunkOverhead);
    const bool ok =
        crypto_secretstream_xchacha20poly1305_pull(
            &state, reinterpret_cast<unsigned char*>(plain.data() + start), nullptr, &tag,
            Bytes(file.substr(at, cipherBytes)), cipherBytes, Bytes(ad), ad.size()) == 0;
    at += cipherBytes;
    return ok;
  };
  std::string plain;
  // The check chunk holds no plain bytes, so its ciphertext is exactly ChunkOverhead. Its
  // additional data is the whole header, matching what EncryptLog bound. Any failure here,
  // including a header altered after writing, is reported as WrongPassword.
  if (!pull(ChunkOverhead, plain, file.substr(0, HeaderBytes)) ||
      tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
    sodium_memzero(plain.data(), plain.size());
    return {TPleStatus::WrongPassword, {}};
  }
  // After the check chunk, a 150000-byte log leaves 65553, 65553 and 18945 bytes. Each read takes
  // a full chunk or whatever remains.
  while (tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
    const size_t left = file.size() - at;
    // Fewer than ChunkOverhead bytes left means the file ends before its final chunk. Text already
    // decrypted is wiped before it is dropped.
    if (left < ChunkOverhead || !pull(std::min(left, ChunkBytes + ChunkOverhead), plain, {})) {
      sodium_memzero(plain.data(), plain.size());
      return {TPleStatus::Damaged, {}};
    }
  }
  // Bytes after the final chunk make the file Damaged.
  if (at != file.size()) {
    sodium_memzero(plain.data(), plain.size());
    return {TPleStatus::Damaged, {}};
  }
  return {TPleStatus::Ok, std::move(plain)};
}

}  // namespace velmora
