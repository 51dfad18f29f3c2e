// Chunks of lines kept between two stages of a load, in memory or in a temporary file.
#include <gtest/gtest.h>

#include <system_error>

#include "log/LineStore.h"
#include "support/EnvironmentVariable.h"
#include "support/TestFiles.h"

namespace skribo {
namespace {

TLines OddLines() {
  std::u16string all;
  for (char32_t c = 0; c <= 0xFFFF; ++c)
    all.push_back(static_cast<char16_t>(c));
  return {u"", u"a", std::u16string(0xFFFE, u'x'), std::u16string(0xFFFF, u'y'), all, u"\uFFFF"};
}

// Lines come back as they were put, from memory while the budget lasts and from the file after,
// and the memory a taken chunk held goes back to the budget.
TEST(LineStore, GivesBackEveryChunkWhereverItWasHeld) {
  const TLines chunks[] = {{u"first", u"", u"line"}, OddLines(), {u"last"}};
  TStoreBudget budget{100};
  TLineStore store(budget);
  for (const TLines& chunk : chunks)
    store.Put(chunk);
  EXPECT_TRUE(store.InFile());  // the second chunk went beyond the budget, the third fits again
  EXPECT_EQ(budget.Left, 100u - 2 * (1 + 5 + 1 + 1 + 4) - 2 * (1 + 4));
  ASSERT_EQ(store.Chunks(), 3u);
  for (size_t k = 0; k < 3; ++k)
    EXPECT_EQ(store.Take(k), chunks[k]) << k;
  EXPECT_EQ(budget.Left, 100u);
}

// Without a folder for the temporary file the store says so; nothing is lost silently.
TEST(LineStore, AFileThatCannotBeMadeRaisesAnError) {
  test::TTempDir dir;
  test::WriteBytes(dir.Path / "not-a-folder", "x");
  const test::TEnvironmentVariable tmpdir("TMPDIR", (dir.Path / "not-a-folder").string());
  TStoreBudget budget{0};
  TLineStore store(budget);
  EXPECT_THROW(store.Put({u"line"}), std::system_error);
}

}  // namespace
}  // namespace skribo
