// The stand-in's encrypted-log format: what it gives back, and how it tells a wrong password, a
// damaged file and a file of another kind apart.
#include <gtest/gtest.h>

#include <string>

#include "PleFormat.h"
#include "TestPaths.h"
#include "support/TestFiles.h"

namespace velmora {
namespace {

// 64 KiB; the sizes tested sit just under, on and just over this boundary.
constexpr size_t Chunk = 64 * 1024;

// The content is deterministic and includes zero bytes, so a failure reproduces.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

std::string Encrypt(const std::string& plain, const std::string& password = "secret") {
  // The cheapest key-derivation cost keeps each test fast.
  return EncryptLog(plain, password, TKdfCost::Cheapest());
}

TEST(PleFormatTest, RoundTripsAcrossChunkBoundaries) {
  for (size_t size : {size_t{0}, size_t{1}, Chunk - 1, Chunk, Chunk + 1, 3 * Chunk + 5}) {
    SCOPED_TRACE(size);
    const std::string plain = Bytes(size);
    const std::string file = Encrypt(plain);
    EXPECT_TRUE(LooksLikeEncryptedLog(file));
    const TPleResult result = DecryptLog(file, "secret");
    ASSERT_EQ(result.Status, TPleStatus::Ok);
    EXPECT_EQ(result.Plain, plain);
  }
}

TEST(PleFormatTest, EachFileHasItsOwnSaltAndStream) {
  // Two runs on the same text and password give different files.
  EXPECT_NE(Encrypt("same text"), Encrypt("same text"));
}

TEST(PleFormatTest, AWrongPasswordIsToldApart) {
  const std::string file = Encrypt("hello", "right");
  // Near misses are all wrong: another word, the empty password, a trailing blank and another
  // letter case.
  for (const char* password : {"wrong", "", "right ", "Right"}) {
    SCOPED_TRACE(password);
    const TPleResult result = DecryptLog(file, password);
    EXPECT_EQ(result.Status, TPleStatus::WrongPassword);
    EXPECT_TRUE(result.Plain.empty());
  }
  EXPECT_EQ(DecryptLog(file, "right").Status, TPleStatus::Ok);
}

TEST(PleFormatTest, OtherFilesAreNotEncryptedLogs) {
  for (const std::string& file : {std::string(), std::string("[Session] plain log\r\n"),
                                  std::string("VLMRPLE"), std::string("VLMRPLE\x02rest", 12)}) {
    EXPECT_FALSE(LooksLikeEncryptedLog(file));
    EXPECT_EQ(DecryptLog(file, "secret").Status, TPleStatus::NotEncryptedLog);
  }
}

TEST(PleFormatTest, DamageIsNoticed) {
  const std::string plain = Bytes(Chunk + 100);  // two data chunks after the check chunk
  const std::string file = Encrypt(plain);
  // The header takes 56 bytes. The check chunk carries no plain text and takes 17 bytes.
  const size_t header = 8 + 8 + 16 + 24, check = 17;
  // The final chunk carries the last 100 plain bytes plus 17, so it starts 117 bytes before the
  // end.
  const size_t lastChunk = file.size() - (100 + 17);
  auto flipped = [&](size_t at) {
    std::string f = file;
    f[at] = static_cast<char>(f[at] ^ 0x01);
    return f;
  };
  // Bytes 12 to 15 hold the memory cost in KiB, least significant byte first.
  auto withCost = [&](uint32_t memoryKiB) {
    std::string f = file;
    for (int i = 0; i < 4; ++i)
      f[12 + i] = static_cast<char>((memoryKiB >> (8 * i)) & 0xFF);
    return f;
  };
  const struct {
    const char* Name;
    std::string File;
    TPleStatus Expected;
  } cases[] = {
      {"only the header", file.substr(0, header), TPleStatus::Damaged},
      {"the final chunk missing", file.substr(0, lastChunk), TPleStatus::Damaged},
      {"the last byte missing", file.substr(0, file.size() - 1), TPleStatus::Damaged},
      {"a byte more", file + 'x', TPleStatus::Damaged},
      {"a byte changed in a data chunk", flipped(header + check + 10), TPleStatus::Damaged},
      {"a byte changed in the final chunk", flipped(file.size() - 1), TPleStatus::Damaged},
      {"a cost beyond the strongest", withCost(0xFFFFFFFF), TPleStatus::Damaged},
      {"a cost below the cheapest", withCost(1), TPleStatus::Damaged},
      // These change the key or the check chunk's associated data: no password fits any more.
      {"another valid cost", withCost(TKdfCost::Cheapest().MemoryKiB * 2),
       TPleStatus::WrongPassword},
      {"a byte changed in the salt", flipped(16), TPleStatus::WrongPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPleResult result = DecryptLog(c.File, "secret");
    EXPECT_EQ(result.Status, c.Expected);
    // No failing case gives back any plain text.
    EXPECT_TRUE(result.Plain.empty());
  }
}

// The README gives the sample's password; the sample must still be the plain sample encrypted.
TEST(PleFormatTest, TheEncryptedSampleOpensWithItsPassword) {
  // The sample pair is read from the source folder's res directory.
  const std::string source = SKRIBO_SOURCE_DIR;
  const TPleResult result =
      DecryptLog(skribo::test::ReadBytes(source + "/res/sample.ple"), "velmora");
  ASSERT_EQ(result.Status, TPleStatus::Ok);
  EXPECT_EQ(result.Plain, skribo::test::ReadBytes(source + "/res/sample.txt"));
}

}  // namespace
}  // namespace velmora
