// Generated logs, options and name-change wordings: the page the product hands over in pieces
// must equal the literal model's page byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/TextCodec.h"
#include "host/uMisc.h"
#include "log/uLogProcess.h"
#include "oracle/Oracle.h"
#include "support/FakePipelineHost.h"
#include "support/LogGenerator.h"
#include "support/PageCheck.h"
#include "support/PageRun.h"
#include "support/TestFiles.h"

namespace skribo {
namespace {

int SeedCount() {
  const char* value = std::getenv("SKRIBO_RANDOM_SEEDS");
  return value ? std::atoi(value) : 400;
}

std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  size_t from = i > 200 ? i - 200 : 0;
  return "at byte " + std::to_string(i) + "\nproduct: " + a.substr(from, 400) +
         "\nmodel:   " + b.substr(from, 400);
}

// Small sizes put piece borders after every block of a small log.
const size_t PieceSizes[] = {TLogProcessor::PagePieceUnits, 1, 2, 3, 7, 4096};
// And chunk borders of a streamed conversion after every line, or every few lines.
const size_t ChunkSizes[] = {TLogProcessor::ChunkUnits, 1, 2, 5, 60, 700, 4096};

// The streamed page must be the one a whole conversion gives, cut by the same rule, also with
// every line written in parts by its emoticon and link stages together.
void ExpectStreamedPage(const std::string& log, const TRecOptions& options,
                        const std::u16string& pattern, const std::u16string& programName,
                        size_t pieceUnits, size_t chunkUnits, const std::string& expected,
                        const std::string& what) {
  test::TFakePipelineHost host;
  TLogProcessor processor(host, options);
  processor.SetNameChangePattern(pattern);
  processor.SetProgramFileName(programName);
  processor.SetPieceUnits(pieceUnits);
  processor.SetChunkUnits(chunkUnits);
  processor.SetLongLineUnits(0);
  const test::TPageRun run = test::StreamBytes(processor, log);
  const std::string where = what + ", chunks of " + std::to_string(chunkUnits);
  EXPECT_EQ(host.Warnings.empty(), !expected.empty()) << where;
  EXPECT_EQ(test::PieceProblem(run, options, pieceUnits, true), "") << where;
  if (run.Page() != expected)
    ADD_FAILURE() << where << " streamed: " << FirstDifference(run.Page(), expected);
}

TEST(RandomCompare, ProductPageEqualsTheLiteralModel) {
  test::TTempDir dir;
  const std::u16string names[] = {u"skribo", u"skribo", u"skribo", u"viewer", u"a:)", u"x&y;"};
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    test::TLogGenOptions gen;
    gen.TargetBytes = 2000 + static_cast<size_t>(seed % 7) * 4000;
    gen.LongLines = seed % 50 == 0;
    gen.NameChangePattern = test::RandomNameChangePattern(static_cast<uint32_t>(seed));
    if (std::getenv("SKRIBO_TRACE")) fprintf(stderr, "seed %d\n", seed);
    const std::string log = test::GenerateLog(static_cast<uint32_t>(seed), gen);
    const TRecOptions options = test::RandomOptions(static_cast<uint32_t>(seed));
    const std::u16string programName = names[seed % 6];

    const std::filesystem::path language = dir.Path / "language.ini";
    test::WriteBytes(language, EncodeUtf16LEWithBom(u"[Logging]\r\nNameChange=" +
                                                    gen.NameChangePattern + u"\r\n"));
    const std::u16string languageFile = DecodeUtf8(language.string());

    test::TFakePipelineHost host;
    TLogProcessor processor(host, options);
    processor.SetNameChangePattern(GetHostNameChangePattern(languageFile));
    processor.SetProgramFileName(programName);
    const size_t units = PieceSizes[static_cast<size_t>(seed) % std::size(PieceSizes)];
    processor.SetPieceUnits(units);
    const test::TPageRun run = test::ConvertBytes(processor, log);
    const std::string page = run.Page();

    oracle::TOracleInput input;
    input.FileBytes = log;
    input.Options = options;
    input.NameChangePattern = GetHostNameChangePattern(languageFile);
    input.ProgramFileName = programName;
    const std::string expected = oracle::OracleBuildPage(input);

    EXPECT_EQ(host.Warnings.empty(), !expected.empty()) << "seed " << seed;
    EXPECT_EQ(test::PieceProblem(run, options, units), "") << "seed " << seed;
    if (!page.empty()) {
      EXPECT_EQ(test::CheckPageStructure(page, {programName}), "") << "seed " << seed;
    }
    ExpectStreamedPage(log, options, GetHostNameChangePattern(languageFile), programName, units,
                       ChunkSizes[static_cast<size_t>(seed) % std::size(ChunkSizes)], expected,
                       "seed " + std::to_string(seed));
    if (page != expected) {
      const std::string kept = "/tmp/skribo-mismatch-" + std::to_string(seed) + ".txt";
      test::WriteBytes(kept, log);
      ADD_FAILURE() << "seed " << seed << " (log kept in " << kept << ") "
                    << FirstDifference(page, expected);
    }
  }
}

// A log whose body fills several pieces of the real size, with every kind of content the
// generator makes: the joined pieces must still be the model's page.
TEST(RandomCompare, LogOfSeveralPiecesEqualsTheLiteralModel) {
  test::TLogGenOptions gen;
  gen.TargetBytes = 1400 * 1024;
  gen.Encoding = test::TLogEncoding::Utf16LE;
  const std::string log = test::GenerateLog(8128, gen);
  const TRecOptions options = test::RandomOptions(8128);
  test::TTempDir dir;
  const std::filesystem::path language = dir.Path / "language.ini";
  test::WriteBytes(language, EncodeUtf16LEWithBom(u"[Logging]\r\nNameChange=" +
                                                  gen.NameChangePattern + u"\r\n"));

  test::TFakePipelineHost host;
  const std::u16string pattern = GetHostNameChangePattern(DecodeUtf8(language.string()));
  TLogProcessor processor(host, options);
  processor.SetNameChangePattern(pattern);
  const test::TPageRun run = test::ConvertBytes(processor, log);
  ASSERT_TRUE(run.Converted);
  EXPECT_EQ(test::PieceProblem(run, options, TLogProcessor::PagePieceUnits), "");
  EXPECT_GE(run.Pieces.size(), 4u);  // three pieces of body at least, and the tail

  oracle::TOracleInput input;
  input.FileBytes = log;
  input.Options = options;
  input.NameChangePattern = pattern;
  const std::string page = run.Page();
  const std::string expected = oracle::OracleBuildPage(input);
  if (page != expected) ADD_FAILURE() << FirstDifference(page, expected);
}

}  // namespace
}  // namespace skribo

namespace skribo {
namespace {

std::string Border() {
  return "." + std::string(68, '-') + ".\r\n";
}

// Inputs no real log has: each must convert as the model says, without crashing or hanging.
std::string HostileLog(size_t run) {
  std::string log = Border();
  for (int k = 0; k < 400; ++k)
    log += "|    P" + std::to_string(k) + " (p@x)\r\n";
  log += "|    " + std::string(300, '(') + "\r\n|    ...\r\n|\r\n" + Border();
  for (int k = 399; k >= 0; k -= 7)
    log += "[1] P" + std::to_string(k) + ": hi P1 :)\r\n";
  log += "[00:00:00] A: ";
  for (size_t i = 0; i < run / 11; ++i)
    log += "(a)www.x.y ";
  for (char c : std::string("(&@ :"))
    log += "\r\n* " + std::string(run, c);
  return log + "\r\n";
}

TEST(RandomCompare, HostileInputsConvertLikeTheModel) {
  const std::string inputs[] = {
      HostileLog(20000),
      std::string(4096, '\0'),
      "\xEF\xBB\xBF.\xC3\x28\xE2\x82\xF0\x9F\x98\r\n\xFF\xFE\xED\xA0\x80 :)",
      std::string("\xFE\xFF\x00.\xD8\x00\x00:\x00)\x00", 11),
  };
  for (const std::string& log : inputs) {
    oracle::TOracleInput input;
    input.FileBytes = log;
    const std::string expected = oracle::OracleBuildPage(input);
    for (size_t units : {size_t{1}, TLogProcessor::PagePieceUnits}) {
      test::TFakePipelineHost host;
      TLogProcessor processor(host, DefaultOptions());
      processor.SetPieceUnits(units);
      const test::TPageRun run = test::ConvertBytes(processor, log);
      EXPECT_EQ(test::PieceProblem(run, DefaultOptions(), units), "") << log.size();
      EXPECT_EQ(run.Page(), expected) << log.size() << ", pieces of " << units;
      for (size_t chunk : {size_t{1}, TLogProcessor::ChunkUnits})
        ExpectStreamedPage(log, DefaultOptions(), u"", u"skribo", units, chunk, expected,
                           "hostile log of " + std::to_string(log.size()) + " bytes");
    }
  }
}

// Lines of a megabyte are too slow for the model's literal passes; the product takes them in
// stride and keeps every line.
TEST(RandomCompare, MegabyteLinesConvert) {
  const std::string log = HostileLog(1 << 20);
  test::TFakePipelineHost host;
  TLogProcessor processor(host, DefaultOptions());
  const test::TPageRun run = test::ConvertBytes(processor, log);
  EXPECT_EQ(test::PieceProblem(run, DefaultOptions(), TLogProcessor::PagePieceUnits), "");
  const std::string page = run.Page();
  size_t blocks = 0;
  for (size_t p = page.find("<div class="); p != std::string::npos;
       p = page.find("<div class=", p + 1))
    ++blocks;
  EXPECT_EQ(blocks, 2u + 400 + 3 + 58 + 1 + 5);
  EXPECT_NE(page.find("&amp;&amp;&amp;"), std::string::npos);

  // Streamed, the long lines are cut into several pieces, never inside a tag; only the long lines
  // are written in parts.
  TLogProcessor streamer(host, DefaultOptions());
  const test::TPageRun streamed = test::StreamBytes(streamer, log);
  EXPECT_EQ(test::PieceProblem(streamed, DefaultOptions(), TLogProcessor::PagePieceUnits, true),
            "");
  EXPECT_GT(streamed.Pieces.size(), run.Pieces.size());
  EXPECT_TRUE(streamed.Page() == page);
}

}  // namespace
}  // namespace skribo
