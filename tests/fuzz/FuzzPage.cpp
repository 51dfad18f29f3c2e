// Fuzzes the whole path from file bytes to page, and checks every page against the literal model
// and against the structure a page may have.
// The first byte picks the rendering options; the rest is the log file. The page is joined from
// the pieces the product hands over, once at their real size and once at a small size that puts
// piece borders after nearly every line, and streamed as the converter does it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "log/uLogProcess.h"
#include "oracle/Oracle.h"
#include "support/FakePipelineHost.h"
#include "support/PageCheck.h"
#include "support/PageRun.h"

namespace {

const std::u16string Pattern = u"%s is now known as %s";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skribo;
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  TRecOptions options = DefaultOptions();
  options.ShowEmoticons = flags & 1;
  options.ConvertURLsToLinks = flags & 2;
  options.ShowContactNamesBold = flags & 4;
  options.DontShowTimestamp = flags & 8;
  options.ReTruncateLongContactNames = flags & 16;
  options.ReTruncateLongContactNamesChars = static_cast<int8_t>(1 + (flags >> 5) * 3);

  oracle::TOracleInput input;
  input.FileBytes = bytes;
  input.Options = options;
  input.NameChangePattern = Pattern;
  const std::string expected = oracle::OracleBuildPage(input);
  if (!expected.empty()) {
    const std::string problem = test::CheckPageStructure(expected);
    if (!problem.empty()) {
      std::fprintf(stderr, "the page is not well formed: %s\n", problem.c_str());
      std::abort();
    }
  }

  for (size_t units : {TLogProcessor::PagePieceUnits, 1 + size % 61}) {
    test::TFakePipelineHost host;
    TLogProcessor processor(host, options);
    processor.SetNameChangePattern(Pattern);
    processor.SetPieceUnits(units);
    const test::TPageRun run = test::ConvertBytes(processor, bytes);
    const std::string problem = test::PieceProblem(run, options, units);
    if (!problem.empty()) {
      std::fprintf(stderr, "pieces of %zu: %s\n", units, problem.c_str());
      std::abort();
    }
    if (run.Page() != expected) {
      std::fprintf(stderr, "pieces of %zu: the page differs from the literal model's page\n",
                   units);
      std::abort();
    }

    // The converter's streamed run, with chunk borders after most lines and the emoticon and link
    // stages run as the lines are written.
    test::TFakePipelineHost streamHost;
    TLogProcessor streamer(streamHost, options);
    streamer.SetNameChangePattern(Pattern);
    streamer.SetPieceUnits(units);
    streamer.SetChunkUnits(1 + size % 13);
    streamer.SetLongLineUnits(size % 2);  // every line (or every line but empty ones) in parts
    const test::TPageRun streamed = test::StreamBytes(streamer, bytes);
    const std::string streamProblem = test::PieceProblem(streamed, options, units, true);
    if (!streamProblem.empty() || streamed.Page() != expected) {
      std::fprintf(stderr, "streamed, pieces of %zu: %s\n", units,
                   streamProblem.empty() ? "the page differs from the literal model's page"
                                         : streamProblem.c_str());
      std::abort();
    }
  }
  return 0;
}
