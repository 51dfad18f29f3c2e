#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/LogSearch.h"
#include "view/PageStore.h"
#include "view/ShownText.h"

namespace skribo {
namespace {

const char* const Lines[] = {
    "[10:00] Ann: Hello Bob",
    "[10:01] Bob: hello &amp; h&eacute;llo",
    "[10:02] Ann: aaaa",
    "[10:03] Bob: HELLO <img src=\"res://skribo/GIF/1\"> bye",
    "[10:04] \xF0\x9F\x98\x80 Ann: hello",
};

std::string Page() {
  std::string page = "<html>\r\n<head>\r\n</head>\r\n<body>\r\n";
  for (const char* line : Lines)
    page += std::string("<div class=\"Style4\"> ") + line + " </div>\r\n";
  return page + "</body>\r\n</html>";
}

// Every match of needle in the store's text, found the slow way.
std::vector<uint64_t> AllMatches(const TPageStore& store, const std::string& needle,
                                 bool matchCase) {
  std::string text, wanted;
  store.ReadText(!matchCase, 0, static_cast<size_t>(store.TextSize()), text);
  if (matchCase)
    wanted = needle;
  else
    AppendFolded(needle, wanted);
  std::vector<uint64_t> all;
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
    all.push_back(at);
  return all;
}

class LogSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Store.Append(Page());
    Store.Finish();
  }
  TPageStore Store{64};  // kept in files, as a big log is
};

// Find and count against the slow way, for every start, both directions and chunks small enough
// to cut every match.
TEST_F(LogSearchTest, FindsAndCountsAsTheWholeTextDoes) {
  struct TNeedle {
    const char* Text;
    bool MatchCase;
  };
  for (const TNeedle& n :
       {TNeedle{"hello", false}, TNeedle{"hello", true}, TNeedle{"H\xC3\x89LLO", false},
        TNeedle{"aa", true}, TNeedle{"bob", false}, TNeedle{"nowhere", false}}) {
    const std::vector<uint64_t> all = AllMatches(Store, n.Text, n.MatchCase);
    for (uint64_t chunk : {uint64_t{1}, uint64_t{3}, uint64_t{7}, TLogSearch::DefaultChunkBytes}) {
      const TLogSearch search(Store, n.Text, n.MatchCase, chunk);
      EXPECT_EQ(search.CountAll(), all.size()) << n.Text;
      for (uint64_t from = 0; from <= Store.TextSize(); ++from) {
        uint64_t before = 0;
        while (before < all.size() && all[before] < from)
          ++before;
        ASSERT_EQ(search.CountBefore(from), before) << n.Text << " " << from << " " << chunk;
        for (bool backward : {false, true}) {
          const std::optional<TLogMatch> match = search.Find(from, backward);
          ASSERT_EQ(match.has_value(), !all.empty()) << n.Text;
          if (!match) continue;
          // The next one on that side, or the first one round the end.
          const uint64_t expected = backward ? (before > 0 ? all[before - 1] : all.back())
                                             : (before < all.size() ? all[before] : all.front());
          ASSERT_EQ(match->Position, expected) << n.Text << " " << from << " " << backward;
        }
      }
    }
  }
}

// Where a match lies in its block, in the units the view counts in.
TEST_F(LogSearchTest, MatchIsPlacedInItsBlock) {
  struct TCase {
    const char* Needle;
    uint64_t From;
    size_t Block, Offset16, Length16;
  };
  const TCase cases[] = {
      {"bob", 0, 0, 20, 3},
      {"h\xC3\xA9llo", 0, 1, 22, 5},          // after "&amp;" decoded to one character
      {"bye", 0, 3, 21, 3},                   // the image is no text
      {"ann", Store.TextStart(4), 4, 12, 3},  // after a character of two units
  };
  for (const TCase& c : cases) {
    const std::optional<TLogMatch> match = TLogSearch(Store, c.Needle, false).Find(c.From, false);
    ASSERT_TRUE(match) << c.Needle;
    EXPECT_EQ(match->Block, c.Block) << c.Needle;
    EXPECT_EQ(match->Offset16, c.Offset16) << c.Needle;
    EXPECT_EQ(match->Length16, c.Length16) << c.Needle;
  }
  EXPECT_FALSE(TLogSearch(Store, "", false).Find(0, false));
}

}  // namespace
}  // namespace skribo
