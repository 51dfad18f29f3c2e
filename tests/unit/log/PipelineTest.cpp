// Stage texts, progress positions and cancellation of a load, seen through a recording window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "TestPaths.h"
#include "common/TextCodec.h"
#include "log/uLogProcess.h"
#include "support/EnvironmentVariable.h"
#include "support/FakePipelineHost.h"
#include "support/PageRun.h"
#include "support/TestFiles.h"

namespace skribo {
namespace {

using THost = test::TFakePipelineHost;
using TEvent = THost::TEvent;

const std::u16string Log = DecodeUtf8(std::string(SKRIBO_FIXTURES_DIR) + "/emoticons.txt");

std::u16string Stage(const char16_t* suffix) {
  return std::u16string(u"Processing log \"emoticons.txt\"") + suffix + u"...";
}

struct TRun {
  THost Host;
  std::string Page;
};

void Convert(TRun& run, const TRecOptions& options, const std::u16string& path = Log) {
  TLogProcessor processor(run.Host, options);
  run.Page = test::ConvertFile(processor, path).Page();
}

// The bar position at the moment each stage text appeared, and where it ended.
std::vector<std::pair<std::u16string, int>> StageStarts(const THost& host) {
  std::vector<std::pair<std::u16string, int>> starts;
  for (const TEvent& e : host.Events)
    if (e.Kind == TEvent::Status) starts.emplace_back(e.Text, e.Value);
  return starts;
}

// A log of many lines with emoticons, links and characters to encode, under the fixture's name
// so that the stage texts read the same; the stages share its lines out between two threads.
std::u16string WriteManyLineLog(const test::TTempDir& dir) {
  std::string log = ".--------------------------------------------------------------------.\r\n";
  for (int i = 0; i < 20000; ++i)
    log += "[12:00:00] Ann: line " + std::to_string(i) + " :) <b>&amp; \xC3\xA9 www.example.com/" +
           std::to_string(i % 97) + " ;-)\r\n";
  test::WriteBytes(dir.Path / "emoticons.txt", log);
  return DecodeUtf8((dir.Path / "emoticons.txt").string());
}

// The threads of this process, from the system's own count.
int ThreadCount() {
  const std::string status = test::ReadBytes("/proc/self/status");
  const size_t at = status.find("Threads:");
  return at == std::string::npos ? -1 : std::stoi(status.substr(at + 8));
}

TEST(Pipeline, StagesAnnounceThemselvesAndFillTheirSlices) {
  test::TTempDir dir;
  for (const std::u16string& path : {Log, WriteManyLineLog(dir)}) {
    SCOPED_TRACE(EncodeUtf8(path));
    TRun run;
    Convert(run, DefaultOptions(), path);
    EXPECT_FALSE(run.Page.empty());
    const std::vector<std::pair<std::u16string, int>> expected = {
        {Stage(u" (preprocessing)"), 0},
        {Stage(u" (detecting format)"), 100},
        {Stage(u" (applying format)"), 400},
        {Stage(u" (applying options - emoticons)"), 450},
        {Stage(u" (applying options - detecting links)"), 850},
    };
    EXPECT_EQ(StageStarts(run.Host), expected);
    EXPECT_EQ(run.Host.Bar, 950);
    EXPECT_EQ(run.Host.Clears, 0);

    // 79 rows of 200/39 add up to 405 units, one step each: the bar overshoots to 855 before
    // it is set to 850.
    int beforeSet = 0, emoticonSteps = 0;
    bool inEmoticons = false;
    for (size_t i = 1; i < run.Host.Events.size(); ++i) {
      const TEvent& e = run.Host.Events[i];
      if (e.Kind == TEvent::Status) inEmoticons = e.Text.find(u"emoticons)") != e.Text.npos;
      if (inEmoticons && e.Kind == TEvent::Step && e.Value > 450) ++emoticonSteps;
      if (e.Kind == TEvent::Position && e.Value == 850) beforeSet = run.Host.Events[i - 1].Value;
    }
    EXPECT_EQ(beforeSet, 855);
    EXPECT_EQ(emoticonSteps, 79);

    // The stages leave each line as the streamed conversion, a chunk at a time, does.
    TLogProcessor streamer(run.Host, DefaultOptions());
    EXPECT_EQ(run.Page, test::StreamBytes(streamer, test::ReadBytes(EncodeUtf8(path))).Page());
  }
}

TEST(Pipeline, DetectionPumpsAtMostOncePerUnit) {
  test::TTempDir dir;
  std::string log = ".--------------------------------------------------------------------.\r\n";
  for (int i = 0; i < 5000; ++i)
    log += "[00:00:00] Nobody: line\r\n";
  test::WriteBytes(dir.Path / "big.txt", log);
  TRun run;
  TRecOptions options = DefaultOptions();
  options.ShowEmoticons = options.ConvertURLsToLinks = false;
  Convert(run, options, DecodeUtf8((dir.Path / "big.txt").string()));
  int pumps = 0, last = 0;
  bool inDetection = false;
  for (const TEvent& e : run.Host.Events) {
    if (e.Kind == TEvent::Status)
      inDetection = e.Text.find(u"detecting format") != std::u16string::npos;
    if (inDetection && e.Kind == TEvent::Pump) ++pumps;
    if (inDetection && e.Kind == TEvent::Step) last = e.Value;
  }
  EXPECT_LE(pumps, 301);
  EXPECT_GE(pumps, 299);
  EXPECT_GE(last, 399);  // the share of 300 was spread over the lines
}

TEST(Pipeline, StagesThatAreOffOnlyMoveTheBar) {
  TRecOptions options = DefaultOptions();
  options.ShowEmoticons = false;
  options.ConvertURLsToLinks = false;
  TRun run;
  Convert(run, options);
  std::vector<int> positions;
  for (const TEvent& e : run.Host.Events)
    if (e.Kind == TEvent::Position) positions.push_back(e.Value);
  EXPECT_EQ(positions, (std::vector<int>{400, 850, 950}));
  EXPECT_EQ(StageStarts(run.Host).back().first, Stage(u" (applying format)"));
  EXPECT_NE(run.Page.find(":-)"), std::string::npos);
  EXPECT_EQ(run.Page.find("<img"), std::string::npos);
}

// A cancel requested while a stage pumps messages stops the load at its next progress report;
// the later stages still announce themselves until their first report sees the flag.
TEST(Pipeline, CancelUnwindsEveryStage) {
  struct TCase {
    const char16_t* CancelIn;
    std::vector<const char16_t*> Stages;
  } cases[] = {
      {u"(preprocessing)", {u" (preprocessing)", u" (detecting format)", u" (applying format)"}},
      {u"(detecting format)", {u" (preprocessing)", u" (detecting format)", u" (applying format)"}},
      {u"(applying format)", {u" (preprocessing)", u" (detecting format)", u" (applying format)"}},
      {u"- emoticons)",
       {u" (preprocessing)", u" (detecting format)", u" (applying format)",
        u" (applying options - emoticons)"}},
      {u"detecting links)",
       {u" (preprocessing)", u" (detecting format)", u" (applying format)",
        u" (applying options - emoticons)", u" (applying options - detecting links)"}},
  };
  for (const TCase& c : cases) {
    THost host;
    TLogProcessor processor(host, DefaultOptions());
    host.OnPump = [&](THost& h) {
      const std::vector<std::u16string> texts = h.StatusTexts();
      if (!texts.empty() && texts.back().find(c.CancelIn) != std::u16string::npos)
        processor.State.CancelLoad = true;
    };
    const test::TPageRun run = test::ConvertFile(processor, Log);
    EXPECT_FALSE(run.Converted);
    EXPECT_TRUE(run.Pieces.empty());
    std::vector<std::u16string> expected;
    for (const char16_t* s : c.Stages)
      expected.push_back(Stage(s));
    EXPECT_EQ(host.StatusTexts(), expected);
    EXPECT_GE(host.Clears, 1);
    EXPECT_TRUE(host.Warnings.empty());
  }
}

// A cancel seen while both threads share a stage's lines stops the load there: the second thread
// is gone when the load returns, and nothing was handed over.
TEST(Pipeline, ACancelWithinASharedStageLeavesNoThreadAndNoPage) {
  test::TTempDir dir;
  const std::u16string path = WriteManyLineLog(dir);
  const int threads = ThreadCount();
  for (const char16_t* stage : {u"emoticons)", u"detecting links)"}) {
    SCOPED_TRACE(EncodeUtf8(stage));
    THost host;
    TLogProcessor processor(host, DefaultOptions());
    processor.SetPollInterval(0);
    int pumpsInStage = 0;
    host.OnPump = [&](THost& h) {
      const std::vector<std::u16string> texts = h.StatusTexts();
      if (!texts.empty() && texts.back().find(stage) != std::u16string::npos && ++pumpsInStage == 3)
        processor.State.CancelLoad = true;
    };
    const test::TPageRun run = test::ConvertFile(processor, path);
    EXPECT_FALSE(run.Converted);
    EXPECT_TRUE(run.Pieces.empty());
    EXPECT_EQ(pumpsInStage, 3);  // the stage went no further than the pump after the cancel
    EXPECT_GE(host.Clears, 1);
    EXPECT_NE(host.StatusTexts().back().find(stage), std::u16string::npos);
    EXPECT_EQ(ThreadCount(), threads);
  }
}

// What a load shows of its progress: the stage texts and every move of the bar, without the pumps
// in between, which follow the clock.
std::vector<std::pair<int, int>> BarMoves(const THost& host) {
  std::vector<std::pair<int, int>> moves;
  for (const TEvent& e : host.Events)
    if (e.Kind == TEvent::Status || e.Kind == TEvent::Step || e.Kind == TEvent::Position)
      moves.emplace_back(e.Kind, e.Value);
  return moves;
}

// Between the stages the lines go a chunk at a time, held in memory or in a temporary file: the
// page, the stage texts and every step of the bar are the same whatever the chunks and wherever
// they are held.
TEST(Pipeline, TheChunksOfAStagedLoadChangeNothingShown) {
  test::TTempDir dir;
  const std::u16string path = WriteManyLineLog(dir);
  for (bool links : {true, false}) {
    TRecOptions options = DefaultOptions();
    options.ConvertURLsToLinks = links;
    TRun whole;
    Convert(whole, options, path);
    const struct {
      size_t Units, Budget;
    } cases[] = {{1000, TLogProcessor::StoreBudgetBytes}, {1000, 0}, {1, 0}, {1 << 20, 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "links " << links << ", chunks of " << c.Units
                                      << " units, budget " << c.Budget);
      THost host;
      TLogProcessor processor(host, options);
      processor.SetStageChunkUnits(c.Units);
      processor.SetStoreBudget(c.Budget);
      const test::TPageRun run = test::ConvertFile(processor, path);
      EXPECT_TRUE(run.Converted);
      EXPECT_EQ(run.Page(), whole.Page);
      EXPECT_EQ(BarMoves(host), BarMoves(whole.Host));
    }
  }
}

// The page goes out while the links are found: a cancel seen then stops it before its end, with a
// false result and the view emptied. A store that cannot keep the lines raises an error before
// anything goes out.
TEST(Pipeline, AStagedLoadStopsWhileItsPageGoesOut) {
  test::TTempDir dir;
  const std::u16string path = WriteManyLineLog(dir);
  THost host;
  TLogProcessor processor(host, DefaultOptions());
  processor.SetStageChunkUnits(1000);
  processor.SetPieceUnits(1);
  size_t pieces = 0;
  const bool converted = processor.ConvertLogToPageUtf8(path, [&](std::string_view) {
    if (++pieces == 3) processor.State.CancelLoad = true;
  });
  EXPECT_FALSE(converted);
  EXPECT_GE(pieces, 3u);
  EXPECT_LT(pieces, 200u);  // of about 20,000 lines, each a piece
  EXPECT_EQ(host.Clears, 1);

  test::WriteBytes(dir.Path / "not-a-folder", "x");
  const test::TEnvironmentVariable tmpdir("TMPDIR", (dir.Path / "not-a-folder").string());
  TLogProcessor failing(host, DefaultOptions());
  failing.SetStoreBudget(0);
  pieces = 0;
  EXPECT_THROW(failing.ConvertLogToPageUtf8(path, [&](std::string_view) { ++pieces; }),
               std::system_error);
  EXPECT_EQ(pieces, 0u);
}

// A log of lines that are all 70 characters long, so that the share of the file read is known
// from the number of lines: a header box and messages.
std::string EvenLog(size_t messages) {
  const std::string border = "." + std::string(68, '-') + ".";
  auto boxLine = [](std::string text) { return text + std::string(69 - text.size(), ' ') + "|"; };
  std::string log = border + "\r\n" + boxLine("| Participants:") + "\r\n" +
                    boxLine("|    Ann (ann@example.com)") + "\r\n" + border + "\r\n";
  for (size_t k = 0; k < messages; ++k) {
    std::string line = "[12:00:00] Ann: line " + std::to_string(k) + " :) see www.example.com";
    log += line + std::string(70 - line.size(), '.') + "\r\n";
  }
  return log;
}

// Streams log seven lines a chunk, every block handed over as soon as it is written, noting at
// every pump how many pieces were handed over; cancels at pump cancelAt.
test::TPageRun StreamEvenLog(const std::string& log, THost& host, std::vector<size_t>& pieces,
                             size_t cancelAt = SIZE_MAX) {
  TLogProcessor processor(host, DefaultOptions());
  processor.SetChunkUnits(71 * 7);
  processor.SetPieceUnits(1);
  test::TPageRun run;
  host.OnPump = [&](THost&) {
    if (pieces.size() == cancelAt) processor.State.CancelLoad = true;
    pieces.push_back(run.Pieces.size());
  };
  run.Converted = processor.StreamLogBytesToPageUtf8(
      log, [&](std::string_view piece) { run.Pieces.emplace_back(piece); });
  return run;
}

// Streamed, the bar follows the share of the file read once each chunk's blocks are handed over:
// every step comes after the blocks of its chunk and before any of the next, and a cancel seen at
// any pump stops the load with nothing handed over after it.
TEST(Pipeline, AStreamedLoadReportsEachChunkAfterItsBlocks) {
  const std::string log = EvenLog(400);
  const size_t lineBytes = 72, lines = log.size() / lineBytes;
  THost host;
  std::vector<size_t> piecesAtPumps;
  const test::TPageRun whole = StreamEvenLog(log, host, piecesAtPumps);
  ASSERT_TRUE(whole.Converted);
  std::vector<size_t> blocksAtPumps;
  for (size_t pieces : piecesAtPumps) {
    const std::string page =
        test::TPageRun{
            true,
            {whole.Pieces.begin(), whole.Pieces.begin() + static_cast<std::ptrdiff_t>(pieces)}}
            .Page();
    size_t blocks = 0;
    for (size_t p = page.find("<div class="); p != std::string::npos;
         p = page.find("<div class=", p + 1))
      ++blocks;
    blocksAtPumps.push_back(blocks);
  }
  std::vector<int> bars;
  for (const TEvent& e : host.Events)
    if (e.Kind == TEvent::Step) bars.push_back(e.Value);
  // The first pump comes with the status text, before any block; then one per chunk.
  ASSERT_EQ(blocksAtPumps.size(), 1 + (lines + 6) / 7);
  ASSERT_EQ(bars.size(), blocksAtPumps.size());
  EXPECT_EQ(blocksAtPumps.front(), 0u);
  EXPECT_EQ(bars.front(), 0);
  for (size_t k = 1; k < bars.size(); ++k) {
    EXPECT_EQ(blocksAtPumps[k], std::min(7 * k, lines)) << k;
    // Read so far: the chunk's lines and the one after it, which may start the next chunk.
    const size_t read = std::min((blocksAtPumps[k] + 1) * lineBytes, log.size());
    EXPECT_EQ(bars[k], static_cast<int>(read * 1000 / log.size())) << k;
  }

  for (size_t cancelAt : {size_t{0}, size_t{1}, size_t{5}, piecesAtPumps.size() - 1}) {
    THost cancelled;
    std::vector<size_t> pieces;
    const test::TPageRun run = StreamEvenLog(log, cancelled, pieces, cancelAt);
    EXPECT_FALSE(run.Converted) << cancelAt;
    EXPECT_EQ(cancelled.Clears, 1) << cancelAt;
    ASSERT_EQ(pieces.size(), cancelAt + 1);
    EXPECT_EQ(run.Pieces.size(), pieces[cancelAt]) << cancelAt;
    EXPECT_EQ(whole.Page().compare(0, run.Page().size(), run.Page()), 0) << cancelAt;
  }
}

TEST(Pipeline, FilesThatAreNotLogsGiveTheWarningAndNoStages) {
  test::TTempDir dir;
  const std::pair<const char*, std::string> files[] = {
      {"empty.txt", ""},
      {"blank-first.txt", "\r\n.---"},
      {"space-first.txt", " .---"},
      {"nul-first.txt", std::string("\0.", 2)},
      {"bom-only.txt", "\xFF\xFE"},
      {"odd.txt", std::string("\xFF\xFE.", 3)},
  };
  for (const auto& [name, bytes] : files) {
    test::WriteBytes(dir.Path / name, bytes);
    TRun run;
    Convert(run, DefaultOptions(), DecodeUtf8((dir.Path / name).string()));
    EXPECT_EQ(run.Page, "") << name;
    EXPECT_EQ(run.Host.Warnings,
              std::vector<std::u16string>{
                  u"The specified file is not a valid Velmora log file or has a wrong format."})
        << name;
    EXPECT_TRUE(run.Host.StatusTexts().empty()) << name;
  }
  // A byte-order mark before the full stop still makes a log.
  test::WriteBytes(dir.Path / "bom.txt", "\xEF\xBB\xBF.");
  TRun run;
  Convert(run, DefaultOptions(), DecodeUtf8((dir.Path / "bom.txt").string()));
  EXPECT_EQ(run.Page, EncodeUtf8(BuildStyleSheet(DefaultOptions())) +
                          "<div class=\"Style1\"> . </div>\r\n</body>\r\n</html>");
}

// The status texts name the log a conversion was given, whatever the load before it named.
TEST(Pipeline, TheConversionNamesTheLogItWasGiven) {
  THost host;
  TLogProcessor processor(host, DefaultOptions());
  processor.State.CurrentLogPath = u"/elsewhere/older.txt";
  const test::TPageRun fromFile = test::ConvertFile(processor, Log);
  EXPECT_TRUE(fromFile.Converted);
  EXPECT_EQ(processor.State.CurrentLogPath, Log);
  for (const std::u16string& text : host.StatusTexts())
    EXPECT_EQ(text.rfind(u"Processing log \"emoticons.txt\"", 0), 0u) << EncodeUtf8(text);

  // Bytes come from no file: the texts name none rather than the previous log.
  const test::TPageRun run = test::ConvertBytes(processor, test::ReadBytes(EncodeUtf8(Log)));
  EXPECT_EQ(run.Page(), fromFile.Page());
  EXPECT_EQ(processor.State.CurrentLogPath, u"");
  EXPECT_EQ(host.StatusTexts().back(),
            u"Processing log \"\" (applying options - detecting links)...");
}

// A log written to between the two reads of a load (once to count its lines, once to take them)
// gives the page of what the second read found: nothing is sized by the first read's count.
TEST(Pipeline, ALogChangedBetweenItsTwoReadsGivesThePageOfTheSecondRead) {
  std::string bytes = EvenLog(300), changed = bytes;
  for (size_t at = 0; (at = changed.find(" see ", at)) != std::string::npos; at += 5)
    changed.replace(at, 5, "\r\nSee");  // every message becomes two lines, the file its size
  ASSERT_EQ(changed.size(), bytes.size());
  THost host;
  TLogProcessor processor(host, DefaultOptions());
  processor.SetStageChunkUnits(1000);
  host.OnPump = [&](THost& h) {
    if (h.StatusTexts().back().find(u"(detecting format)") != std::u16string::npos)
      std::copy(changed.begin(), changed.end(), bytes.begin());
  };
  const test::TPageRun run = test::ConvertBytes(processor, bytes);
  THost quiet;
  TLogProcessor reference(quiet, DefaultOptions());
  EXPECT_TRUE(run.Converted);
  EXPECT_EQ(run.Page(), test::ConvertBytes(reference, changed).Page());
}

// A log file cut short by another program while it is mapped reads as ending where it was cut
// (the rest of its pages as zeros, and the first NUL ends a log's text), also in the middle of a
// load, rather than ending the program with a bus error.
TEST(Pipeline, ALogCutShortWhileItLoadsEndsWhereItWasCut) {
  test::TTempDir dir;
  const std::string log = EvenLog(3000);  // about 50 pages
  const std::filesystem::path path = dir.Path / "emoticons.txt";
  test::WriteBytes(path, log);
  {
    const TFileBytes file = ReadLogFile(DecodeUtf8(path.string()), false);
    std::filesystem::resize_file(path, 100);
    const std::string_view bytes = file.View();
    ASSERT_EQ(bytes.size(), log.size());
    EXPECT_EQ(bytes.substr(0, 100), std::string_view(log).substr(0, 100));
    EXPECT_EQ(bytes.find_first_not_of('\0', 100), std::string_view::npos);
  }

  test::WriteBytes(path, log);
  const size_t kept = 3 * 4096 + 10;
  THost host;
  TLogProcessor processor(host, DefaultOptions());
  host.OnPump = [&](THost& h) {
    if (h.StatusTexts().back().find(u"(detecting format)") != std::u16string::npos &&
        std::filesystem::file_size(path) != kept)
      std::filesystem::resize_file(path, kept);
  };
  const test::TPageRun run = test::ConvertFile(processor, DecodeUtf8(path.string()));
  THost quiet;
  TLogProcessor reference(quiet, DefaultOptions());
  EXPECT_TRUE(run.Converted);
  EXPECT_EQ(run.Page(), test::ConvertBytes(reference, log.substr(0, kept)).Page());
}

TEST(Pipeline, UnreadableFilesRaiseAnOpenError) {
  test::TTempDir dir;
  for (const std::filesystem::path& path : {dir.Path / "missing.txt", dir.Path}) {
    TRun run;
    EXPECT_THROW(Convert(run, DefaultOptions(), DecodeUtf8(path.string())), TFileOpenError);
  }
}

}  // namespace
}  // namespace skribo
