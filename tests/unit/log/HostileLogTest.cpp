// Thousands of hostile logs: whatever a chat partner types, the page stays well formed, and where
// the literal model is fast enough to follow, it is the model's page byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>

#include "log/uLogProcess.h"
#include "oracle/Oracle.h"
#include "support/FakePipelineHost.h"
#include "support/HostileLog.h"
#include "support/LogGenerator.h"
#include "support/PageCheck.h"
#include "support/PageRun.h"
#include "support/TestFiles.h"

namespace skribo {
namespace {

// Fewer under the sanitizers, where every log takes many times as long.
uint32_t SeedsPerShard() {
  const char* value = std::getenv("SKRIBO_HOSTILE_SEEDS_PER_SHARD");
  return value ? static_cast<uint32_t>(std::atoi(value)) : 400;
}

const std::u16string Pattern = u"%s is now known as %s";

class HostileLogs : public testing::TestWithParam<uint32_t> {};

TEST_P(HostileLogs, GiveWellFormedPages) {
  const uint32_t count = SeedsPerShard();
  const uint32_t first = GetParam() * count + 1;
  for (uint32_t seed = first; seed < first + count; ++seed) {
    const test::THostileLog log = test::GenerateHostileLog(seed);
    TRecOptions options = test::RandomOptions(seed);
    // Emoticons and links meet in most of the logs: that is where pages broke.
    if (seed % 5 != 0) options.ShowEmoticons = options.ConvertURLsToLinks = true;

    test::TFakePipelineHost host;
    TLogProcessor processor(host, options);
    processor.SetNameChangePattern(Pattern);
    processor.SetPieceUnits(1 + seed % 4096);
    const test::TPageRun run = test::ConvertBytes(processor, log.Bytes);
    const std::string page = run.Page();
    EXPECT_EQ(run.Converted, host.Warnings.empty()) << "seed " << seed;
    EXPECT_EQ(test::PieceProblem(run, options, 1 + seed % 4096), "") << "seed " << seed;
    if (run.Converted) {
      const std::string problem = test::CheckPageStructure(page);
      if (!problem.empty()) {
        const std::string kept = "/tmp/skribo-hostile-" + std::to_string(seed) + ".txt";
        test::WriteBytes(kept, log.Bytes);
        ADD_FAILURE() << "seed " << seed << " (log kept in " << kept << "): " << problem;
      }
    }
    // Streamed with every line written in parts, the page is the same.
    TLogProcessor streamer(host, options);
    streamer.SetNameChangePattern(Pattern);
    streamer.SetPieceUnits(1 + seed % 4096);
    streamer.SetChunkUnits(1 + seed % 700);
    streamer.SetLongLineUnits(seed % 2);
    const test::TPageRun streamed = test::StreamBytes(streamer, log.Bytes);
    EXPECT_EQ(test::PieceProblem(streamed, options, 1 + seed % 4096, true), "") << "seed " << seed;
    EXPECT_TRUE(streamed.Page() == page) << "seed " << seed << ", streamed";
    if (log.HasHugeLine || seed % 8 != 0) continue;
    oracle::TOracleInput input;
    input.FileBytes = log.Bytes;
    input.Options = options;
    input.NameChangePattern = Pattern;
    EXPECT_TRUE(page == oracle::OracleBuildPage(input)) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, HostileLogs, testing::Range(0u, 8u));

}  // namespace
}  // namespace skribo
