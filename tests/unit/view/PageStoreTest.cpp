#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <system_error>

#include "TestPaths.h"
#include "common/TextCodec.h"
#include "log/uLogProcess.h"
#include "support/FakePipelineHost.h"
#include "support/LogGenerator.h"
#include "support/PageRun.h"
#include "support/TestFiles.h"
#include "view/PageStore.h"
#include "view/ShownText.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;

// Puts the page back together from the store: its head, windows of random sizes one after
// another, its tail.
std::string Reassembled(const TPageStore& store, uint32_t seed) {
  std::mt19937 random(seed);
  std::string page = store.Head();
  for (size_t first = 0; first < store.BlockCount();) {
    const size_t last = std::min(store.BlockCount(), first + 1 + random() % 300);
    page += store.BlockBytes(first, last);
    first = last;
  }
  return page + store.Tail();
}

void Feed(TPageStore& store, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces)
    store.Append(piece);
  store.Finish();
}

size_t CountBlocks(std::string_view page) {
  size_t count = 0;
  for (size_t at = page.find("\n<div class=\"Style"); at != std::string_view::npos;
       at = page.find("\n<div class=\"Style", at + 1))
    ++count;
  return count;
}

// The reviewed pages, handed over whole and cut at every few bytes (inside lines, tags and
// entities), into a store that keeps them in memory and into one that keeps them in a file.
TEST(PageStore, WindowsOfTheReviewedPagesMakeThePage) {
  size_t checked = 0;
  for (const auto& entry : fs::directory_iterator(SKRIBO_GOLDEN_DIR)) {
    const std::string page = test::ReadBytes(entry.path());
    for (size_t cut : {page.size(), size_t{1}, size_t{7}, size_t{100}}) {
      std::vector<std::string> pieces;
      for (size_t at = 0; at < page.size(); at += cut)
        pieces.push_back(page.substr(at, cut));
      for (size_t limit : {TPageStore::DefaultMemoryLimit, size_t{64}}) {
        TPageStore store(limit);
        Feed(store, pieces);
        EXPECT_EQ(Reassembled(store, static_cast<uint32_t>(cut)), page) << entry.path();
        EXPECT_EQ(store.BlockCount(), CountBlocks(page)) << entry.path();
        EXPECT_EQ(store.PageSize(), page.size());
        EXPECT_TRUE(store.Head().ends_with("<body>\r\n"));
        EXPECT_EQ(store.Tail(), "</body>\r\n</html>");
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 10u);
}

// A generated log of a few hundred kilobytes, converted in many pieces, kept in files.
TEST(PageStore, WindowsOfAGeneratedLogMakeTheConvertersPage) {
  test::TLogGenOptions options;
  options.TargetBytes = 400 << 10;
  options.RealisticOnly = true;
  test::TFakePipelineHost host;
  TLogProcessor processor(host, DefaultOptions());
  processor.SetPieceUnits(4096);
  const test::TPageRun run = test::ConvertBytes(processor, test::GenerateLog(11, options));
  ASSERT_TRUE(run.Converted);
  ASSERT_GT(run.Pieces.size(), 20u);
  TPageStore store(64 << 10);
  Feed(store, run.Pieces);
  const std::string page = run.Page();
  EXPECT_EQ(Reassembled(store, 3), page);
  EXPECT_EQ(store.Document(0, store.BlockCount()), page);
  EXPECT_GT(store.BlockCount(), 1000u);
  // Each block's text lies where the index says.
  for (size_t block : {size_t{0}, store.BlockCount() / 2, store.BlockCount() - 1}) {
    std::string expected, text;
    AppendShownText(store.BlockBytes(block, block + 1), expected);
    const uint64_t start = store.TextStart(block);
    store.ReadText(false, start, static_cast<size_t>(store.TextStart(block + 1) - start), text);
    EXPECT_EQ(text, expected + '\n');
    EXPECT_EQ(store.BlockAtText(start), block);
    EXPECT_EQ(store.BlockAtText(store.TextStart(block + 1) - 1), block);
  }
}

// The text made a few blocks at a time, across the batches the blocks are read back in, is the
// text made at once; a find that comes first makes what is missing.
TEST(PageStore, TextMadeInTurnsIsTheWholeText) {
  std::string page = "<html>\r\n<body>\r\n";
  for (int i = 0; i < 9000; ++i)
    page += "<div class=\"Style" + std::to_string(i % 7) + "\"> Line&nbsp;" + std::to_string(i) +
            " &amp; <b>ÄÖ</b> </div>\r\n";
  page += "</body>\r\n</html>";
  const auto textOf = [](const TPageStore& store, bool folded) {
    std::string text;
    store.ReadText(folded, 0, static_cast<size_t>(store.TextSize()), text);
    return text;
  };
  TPageStore atOnce(1 << 10), inTurns(1 << 10), partly;
  Feed(atOnce, {page});
  Feed(inTurns, {page});
  Feed(partly, {page});
  size_t turns = 0;
  for (size_t step : {size_t{1}, size_t{7}, size_t{5000}, size_t{0}, size_t{3991}}) {
    EXPECT_FALSE(inTurns.ExtendText(step));
    ++turns;
  }
  EXPECT_TRUE(inTurns.ExtendText(1));
  EXPECT_TRUE(inTurns.ExtendText(100));
  EXPECT_EQ(turns, 5u);
  EXPECT_FALSE(partly.ExtendText(4097));
  for (bool folded : {false, true}) {
    EXPECT_EQ(textOf(inTurns, folded), textOf(atOnce, folded));
    EXPECT_EQ(textOf(partly, folded), textOf(atOnce, folded));
  }
  EXPECT_EQ(inTurns.TextStart(4096), atOnce.TextStart(4096));
  const std::string expected = " Line 4096 & ÄÖ \n";
  EXPECT_EQ(textOf(atOnce, false).substr(atOnce.TextStart(4096), expected.size()), expected);
}

TEST(PageStore, PageWithoutBodyStaysWhole) {
  TPageStore store;
  store.Append("<html>\r\n<head>\r\n</head>\r\n</html>");
  store.Finish();
  EXPECT_EQ(store.BlockCount(), 0u);
  EXPECT_EQ(store.Document(0, 0), "<html>\r\n<head>\r\n</head>\r\n</html>");
}

// A temporary folder that is a file: the store cannot keep a big page and says so.
TEST(PageStore, TemporaryFileThatCannotBeMadeIsReported) {
  const fs::path base = fs::temp_directory_path() / "not-a-folder";
  test::WriteBytes(base, "x");
  const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", base.c_str(), 1);
  TPageStore store(16);
  store.Append("<html>\r\n<body>\r\n");
  EXPECT_THROW(store.Append("<div class=\"Style4\"> a long enough line </div>\r\n"),
               std::system_error);
  ::setenv("TMPDIR", saved.c_str(), 1);
  fs::remove(base);
}

struct TShownCase {
  const char* Block;
  const char* Shown;
  const char* Copied;
};

TEST(ShownText, TagsOutEntitiesDecodedNoBreakSpacesBlank) {
  const TShownCase cases[] = {
      {"<div class=\"Style4\"> [10:00] Ann: hi </div>\r\n", " [10:00] Ann: hi ", "[10:00] Ann: hi"},
      {"<div class=\"Style4\">&nbsp;&nbsp;two&nbsp;&nbsp;blanks&nbsp;&nbsp;</div>\r\n",
       "  two  blanks  ", "  two  blanks  "},
      {"<div class=\"Style4\"> &lt;b&gt; &amp;amp; &quot;q&quot; &eacute;&yuml; </div>\r\n",
       " <b> &amp; \"q\" \xC3\xA9\xC3\xBF ", "<b> &amp; \"q\" \xC3\xA9\xC3\xBF"},
      {"<div class=\"Style4\"> a <img src=\"res://skribo/GIF/1\"> <a href=\"http://x/\">x</a> "
       "</div>\r\n",
       " a  x ", "a  x"},
      {"<div class=\"Style4\"> AT&T &bogus; &amp </div>\r\n", " AT&T &bogus; &amp ",
       "AT&T &bogus; &amp"},
      {"<div class=\"Style0\">&nbsp;&nbsp;</div>\r\n", "  ", "  "},
  };
  for (const TShownCase& c : cases) {
    std::string shown, copied;
    AppendShownText(c.Block, shown);
    AppendCopiedText(c.Block, copied);
    EXPECT_EQ(shown, c.Shown) << c.Block;
    EXPECT_EQ(copied, c.Copied) << c.Block;
  }
}

TEST(ShownText, FoldingKeepsEveryPosition) {
  const std::string text = "AbC \xC3\x89t\xC3\xA9 \xCE\xA3\xCF\x82 \xE2\x84\xAA \xF0\x90\x90\x80 Z";
  std::string folded;
  AppendFolded(text, folded);
  // É→é, Σ→σ, ς→σ; the Kelvin sign would fold to one byte and stays; Deseret folds in four.
  EXPECT_EQ(folded, "abc \xC3\xA9t\xC3\xA9 \xCF\x83\xCF\x83 \xE2\x84\xAA \xF0\x90\x90\xA8 z");
  EXPECT_EQ(Utf16Length(text), 17u);
}

}  // namespace
}  // namespace skribo
