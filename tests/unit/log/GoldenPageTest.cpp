// Each fixture log shows one behaviour; its page is compared byte for byte with a reviewed golden
// page, from the product's path and from the literal model alike. The product's page is the one
// the viewer and the converter get, joined from its pieces, whatever the size of the pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TestPaths.h"
#include "common/TextCodec.h"
#include "host/uMisc.h"
#include "log/uLogProcess.h"
#include "oracle/Oracle.h"
#include "platform/IniFile.h"
#include "prefs/OptionsIni.h"
#include "support/FakePipelineHost.h"
#include "support/PageCheck.h"
#include "support/PageRun.h"
#include "support/TestFiles.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;

struct TGoldenCase {
  std::string Name;
  fs::path Log, Golden, Ini, Language;  // Ini and Language may be empty
};

// Test names and failures show the case's name rather than its bytes.
void PrintTo(const TGoldenCase& c, std::ostream* os) {
  *os << c.Name;
}

struct TReviewedCase {
  const char* Log;
  const char* Golden;
  const char* Ini = nullptr;
  const char* Language = nullptr;
};

const TReviewedCase ReviewedCases[] = {
    {"encoding-utf8.txt", "encodings.html"},
    {"encoding-utf16le.txt", "encodings.html"},
    {"encoding-utf16be.txt", "encodings.html"},
    {"encoding-ansi.txt", "encodings.html"},
    {"continuation.txt", "continuation.html"},
    {"conversations.txt", "conversations.html"},
    {"ann-anna.txt", "ann-anna.html"},
    {"name-change.txt", "name-change.html", nullptr, "language.ini"},
    {"name-change.txt", "name-change-no-language.html"},
    {"name-change-brackets.txt", "name-change-brackets.html", nullptr, "language-brackets.ini"},
    {"bold-short.txt", "bold-short.html", "bold-short.ini"},
    {"hidden-timestamps.txt", "hidden-timestamps.html", "hidden-timestamps.ini"},
    {"emoticons.txt", "emoticons.html"},
    {"links.txt", "links.html"},
    {"entities.txt", "entities.html"},
    {"many-participants.txt", "many-participants.html"},
    {"participant-lines.txt", "participant-lines.html"},
    {"line-breaks.txt", "line-breaks.html"},
    {"style-options.txt", "style-options.html", "style-options.ini"},
};

std::string TestName(std::string name) {
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

std::vector<TGoldenCase> GoldenCases() {
  const fs::path fixtures = SKRIBO_FIXTURES_DIR;
  std::vector<TGoldenCase> cases;
  for (const TReviewedCase& r : ReviewedCases) {
    TGoldenCase c;
    c.Name = TestName(fs::path(r.Golden).stem().string() + "_" + std::to_string(cases.size()));
    c.Log = fixtures / r.Log;
    c.Golden = fs::path(SKRIBO_GOLDEN_DIR) / r.Golden;
    if (r.Ini) c.Ini = fixtures / r.Ini;
    if (r.Language) c.Language = fixtures / r.Language;
    cases.push_back(c);
  }
  return cases;
}

// Each log of the hostile folder with the page beside it (NAME.txt, NAME.html) and, when it needs
// other options, NAME.ini.
std::vector<TGoldenCase> HostileCases() {
  const fs::path folder = fs::path(SKRIBO_FIXTURES_DIR) / "hostile";
  std::vector<TGoldenCase> cases;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (e.path().extension() != ".txt") continue;
    TGoldenCase c;
    c.Name = TestName(e.path().stem().string());
    c.Log = e.path();
    c.Golden = fs::path(e.path()).replace_extension(".html");
    if (fs::exists(fs::path(e.path()).replace_extension(".ini")))
      c.Ini = fs::path(e.path()).replace_extension(".ini");
    cases.push_back(c);
  }
  std::sort(cases.begin(), cases.end(),
            [](const TGoldenCase& a, const TGoldenCase& b) { return a.Name < b.Name; });
  return cases;
}

TRecOptions OptionsFor(const TGoldenCase& c) {
  if (c.Ini.empty()) return DefaultOptions();
  TRecOptions options;  // a fresh record, as the program starts with
  ReadOptionsFromIni(TIniFile(c.Ini), options);
  return options;
}

std::u16string LanguageFileFor(const TGoldenCase& c) {
  return c.Language.empty() ? u"" : DecodeUtf8(c.Language.string());
}

class GoldenPage : public testing::TestWithParam<TGoldenCase> {};

TEST_P(GoldenPage, ProductAndModelGiveTheReviewedPage) {
  const TGoldenCase& c = GetParam();
  const fs::path& log = c.Log;
  const fs::path& golden = c.Golden;
  const TRecOptions options = OptionsFor(c);

  const std::u16string logPath = DecodeUtf8(log.string());
  const std::u16string pattern = GetHostNameChangePattern(LanguageFileFor(c));

  oracle::TOracleInput input;
  input.FileBytes = test::ReadBytes(log);
  input.Options = options;
  input.NameChangePattern = pattern;
  const std::string modelPage = oracle::OracleBuildPage(input);

  // The real size first: an update writes the page the product shows, the others must match it.
  const size_t pieceSizes[] = {TLogProcessor::PagePieceUnits, 1, 2, 3, 7, 4096};
  for (size_t units : pieceSizes) {
    test::TFakePipelineHost host;
    TLogProcessor processor(host, options);
    processor.SetNameChangePattern(pattern);
    processor.SetPieceUnits(units);
    const test::TPageRun run = test::ConvertFile(processor, logPath);
    ASSERT_TRUE(host.Warnings.empty());
    EXPECT_EQ(test::PieceProblem(run, options, units), "") << c.Log << ", pieces of " << units;
    const std::string page = run.Page();
    if (std::getenv("SKRIBO_UPDATE_GOLDEN") && units == TLogProcessor::PagePieceUnits)
      test::WriteBytes(golden, page);
    const std::string expected = test::ReadBytes(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    EXPECT_EQ(page, expected) << c.Log << ", pieces of " << units;
  }
  // The converter's way, with every line written in parts by its emoticon and link stages.
  for (size_t units : pieceSizes) {
    test::TFakePipelineHost host;
    TLogProcessor streamer(host, options);
    streamer.SetNameChangePattern(pattern);
    streamer.SetPieceUnits(units);
    streamer.SetChunkUnits(units);
    streamer.SetLongLineUnits(units % 2);
    const test::TPageRun run = test::StreamBytes(streamer, input.FileBytes);
    EXPECT_EQ(test::PieceProblem(run, options, units, true), "") << c.Log << ", streamed";
    EXPECT_EQ(run.Page(), test::ReadBytes(golden)) << c.Log << ", streamed in pieces of " << units;
  }
  EXPECT_EQ(modelPage, test::ReadBytes(golden)) << c.Log;
  EXPECT_EQ(test::CheckPageStructure(modelPage), "") << c.Log;
}

std::string CaseName(const testing::TestParamInfo<TGoldenCase>& info) {
  return info.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenPage, testing::ValuesIn(GoldenCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Hostile, GoldenPage, testing::ValuesIn(HostileCases()), CaseName);

}  // namespace
}  // namespace skribo
