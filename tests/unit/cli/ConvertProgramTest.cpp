// The converter as a built program: its command line, exit codes, messages and output files.
#include <gtest/gtest.h>

#include <set>

#include "TestPaths.h"
#include "oracle/Oracle.h"
#include "resources/EmbeddedResources.h"
#include "support/PageCheck.h"
#include "support/RunProgram.h"
#include "unit/host/SettingsSandbox.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;

// Taken from the SKRIBO_FIXTURES_DIR macro; the emoticons log is shared by several tests because
// its page has image tags whose addresses carry the program name.
const std::string Fixtures = SKRIBO_FIXTURES_DIR;
const std::string Emoticons = Fixtures + "/emoticons.txt";

// Runs the built converter as a separate program with exactly these arguments; the result keeps
// the exit code, standard output and standard error apart, and the tests check all three.
test::TProgramResult Convert(const std::vector<std::string>& args) {
  return RunProgram(SKRIBO_CONVERT_EXE, args);
}

// Without --language-file the converter asks the registry store for Velmora's language file: the
// runs see an empty store of their own, never the user's.
class TEmptySettings : public ::testing::Environment {
 public:
  // A global environment, so the sandbox is made before the first test of the program and dropped
  // after the last; every Convert run in this file sees the same sandboxed store.
  void SetUp() override { Sandbox = std::make_unique<test::TSettingsSandbox>(); }
  void TearDown() override { Sandbox.reset(); }
  std::unique_ptr<test::TSettingsSandbox> Sandbox;
};
// Registering while statics are initialised is what makes the framework call SetUp before any
// test; the framework owns the object from here on, and the variable exists only to force the
// call.
[[maybe_unused]] ::testing::Environment* const EmptySettings =
    ::testing::AddGlobalTestEnvironment(new TEmptySettings);

TEST(ConvertProgram, WritesThePageToStandardOutputOrAFile) {
  const std::string golden = test::ReadBytes(std::string(SKRIBO_GOLDEN_DIR) + "/bold-short.html");
  const std::string ini = Fixtures + "/bold-short.ini", log = Fixtures + "/bold-short.txt";
  test::TProgramResult r = Convert({"--ini", ini, log});
  // Streaming the converter's error text means a failed run shows its own message.
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, golden);
  EXPECT_EQ(r.Err, "");  // standard error is no terminal here: no progress drawn

  test::TTempDir dir;
  const std::string out = (dir.Path / "page.html").string();
  // Filling the target first proves that -o replaces an existing file rather than appending to it
  // or refusing it.
  test::WriteBytes(out, "old page");
  r = Convert({log, "-o", out, "--ini", ini});  // options after the log too
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(test::ReadBytes(out), golden);
  // Exactly one entry in the folder: the page, with no extra file left beside it after the write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1);
}

TEST(ConvertProgram, LanguageFileGivesTheNameChangeWording) {
  test::TProgramResult r =
      Convert({"--language-file", Fixtures + "/language.ini", Fixtures + "/name-change.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, test::ReadBytes(std::string(SKRIBO_GOLDEN_DIR) + "/name-change.html"));
}

// Three runs of the same log: with an empty store, with usable settings, and with a setting of the
// wrong type.
TEST(ConvertProgram, WithoutALanguageFileTheViewersOneIsUsed) {
  const std::string log = Fixtures + "/name-change.txt";
  const std::string golden = test::ReadBytes(std::string(SKRIBO_GOLDEN_DIR) + "/name-change.html");
  test::TProgramResult r = Convert({log});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out, golden);  // no wording, no name changes
  // Kept so the run with the unusable setting can be held to exactly this page.
  const std::string plain = r.Out;

  // The file name is read from the current user's hive and the folder from the local machine's, so
  // both must be set before the converter finds the fixture language file.
  const std::u16string host = u"Software\\Dravik\\Velmora2";
  test::SetRegString(THive::CurrentUser, host, u"LanguageFile", u"language.ini");
  test::SetRegString(THive::LocalMachine, host, u"LocalizationDir", test::U(Fixtures));
  r = Convert({log});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // Usable settings give no warning on standard error.
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, golden);

  // A setting that cannot be used: the page as without a language file, and a warning.
  test::SetRegInteger(THive::CurrentUser, host, u"LanguageFile", 1);
  // LanguageFile is now an integer, so it is the wrong type for a file name.
  r = Convert({log});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("skribo-convert: warning: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("LanguageFile"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, plain);
  // The sandbox lives for the whole program, so keys left here would change the pages of later
  // runs in other tests.
  TRegistry(THive::CurrentUser).DeleteKey(host);
  TRegistry(THive::LocalMachine).DeleteKey(host);
}

// Exit code 1 covers command-line and file-access errors, 2 a file that was read but is not a log;
// each message is matched as a substring of standard error.
TEST(ConvertProgram, BadCommandLinesAndFilesAreRefusedWithAMessage) {
  test::TTempDir dir;
  const std::string encrypted = (dir.Path / "secret.PLE").string();
  // A single byte of content is enough for this case to expect the encrypted-log refusal.
  test::WriteBytes(encrypted, ".");
  // Never created, so the open fails with the system's "No such file or directory" text quoted
  // after the path.
  const std::string missing = (dir.Path / "missing.txt").string();
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;
  } cases[] = {
      {{}, 1, "no log file given"},
      {{Emoticons, Emoticons}, 1, "more than one log file given"},
      {{"--bogus", Emoticons}, 1, "unknown option --bogus"},
      {{Emoticons, "-o"}, 1, "option -o needs a value"},
      {{"--exe-name", "a", "--exe-name", "b", Emoticons}, 1, "given more than once"},
      {{"--exe-name", "a/b", Emoticons}, 1, "--exe-name"},
      {{"--exe-name", "a\"b", Emoticons}, 1, "--exe-name"},
      {{"--exe-name", "a>b", Emoticons}, 1, "--exe-name"},
      {{missing}, 1, "cannot open log \"" + missing + "\": No such file or directory"},
      {{dir.Path.string()}, 1, "Is a directory"},
      {{"--ini", missing, Emoticons}, 1, "cannot open INI file"},
      {{"--language-file", missing, Emoticons}, 1, "cannot open language file"},
      {{encrypted}, 1, "encrypted logs are opened in the viewer"},
      {{Fixtures + "/not-a-log.txt"},
       2,
       "The specified file is not a valid Velmora log file or has a wrong format.\n"},
      {{Fixtures + "/empty.txt"}, 2, "not a valid Velmora log file"},
      {{"--standalone", Fixtures + "/not-a-log.txt"}, 2, "not a valid Velmora log file"},
  };
  // Standard output must stay empty too: a refused run writes no page.
  for (const TCase& c : cases) {
    test::TProgramResult r = Convert(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Message;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "") << c.Message;
  }
  // Help succeeds with exit code 0; rfind with position 0 is a starts-with test on the usage line.
  test::TProgramResult help = Convert({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out.rfind("Usage: skribo-convert [--ini FILE]", 0), 0u);
}

TEST(ConvertProgram, AFailedRunLeavesTheOutputAsItWas) {
  test::TTempDir dir;
  const std::string out = (dir.Path / "page.html").string();
  test::WriteBytes(out, "old page");
  // Exit code 2 means the input was rejected as not a log; the old page must still be byte for
  // byte the same.
  EXPECT_EQ(Convert({"-o", out, Fixtures + "/not-a-log.txt"}).ExitCode, 2);
  EXPECT_EQ(test::ReadBytes(out), "old page");

  // A folder where the page should go: refused, and no temporary file is left behind.
  fs::create_directory(dir.Path / "taken");
  // The -o target is an existing folder: refused with exit code 1, and the folder is left as a
  // folder.
  test::TProgramResult r = Convert({"-o", (dir.Path / "taken").string(), Emoticons});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("cannot write"), std::string::npos) << r.Err;
  EXPECT_TRUE(fs::is_directory(dir.Path / "taken"));
  // Two entries: page.html from the first part and the taken folder, with nothing else left
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 2);

  // A parent folder that does not exist is refused the same way.
  r = Convert({"-o", (dir.Path / "no-such-folder" / "page.html").string(), Emoticons});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("cannot write"), std::string::npos) << r.Err;
}

// Program names that hold emoticon codes or references make the image tags take part in the
// replacement; the page must still be the one the ordered passes give.
TEST(ConvertProgram, ProgramNameGoesIntoTheImageAddresses) {
  // Some names hold emoticon-like text or an entity reference; each page must equal the model's
  // page for the same log bytes, default options and name.
  for (const std::string name : {"viewer", "a:)b", "(a)", "x&amp;y", "semi;)", "8-)"}) {
    test::TProgramResult r = Convert({"--exe-name", name, Emoticons});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    oracle::TOracleInput input;
    input.FileBytes = test::ReadBytes(Emoticons);
    input.Options = DefaultOptions();
    // Widening each byte to char16_t matches the name only because every name here is ASCII.
    input.ProgramFileName = std::u16string(name.begin(), name.end());
    EXPECT_EQ(r.Out, oracle::OracleBuildPage(input)) << name;
    // The name shows up verbatim in the address: "x&amp;y" stays as written.
    EXPECT_NE(r.Out.find("<img src=\"res://" + name + "/GIF/"), std::string::npos) << name;
  }
}

// Standard base64 decoding: each character adds 6 bits to value, and once 8 bits are pending the
// top 8 are emitted. Trace of "TWE=": T (19) gives 6 bits and no output; W (22) makes value 1238
// with 12 bits, so bits drops to 4 and 1238>>4 is 77, 'M'; E (4) makes value 79236 with 10 bits,
// so bits drops to 2 and the low byte of 79236>>2 is 97, 'a'; '=' then stops the loop with "Ma".
std::string DecodeBase64(std::string_view text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    // Padding ends the data, and the bits still pending are dropped.
    if (c == '=') break;
    // Older bits shift off the top of the unsigned value, which is a defined wrap; only the lowest
    // bits+8 are ever read.
    value = value << 6 | static_cast<unsigned>(alphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(value >> bits & 0xFF));
    }
  }
  return out;
}

// Each image the page shows is in its style sheet once, as the content of the image tags with
// its number; taking the rules out gives the plain page.
TEST(ConvertProgram, StandalonePagesCarryEachImageOnce) {
  for (const std::string name : {"skribo", "a:)b"}) {
    test::TProgramResult plain = Convert({"--exe-name", name, Emoticons});
    test::TProgramResult standalone = Convert({"--standalone", "--exe-name", name, Emoticons});
    ASSERT_EQ(standalone.ExitCode, 0) << standalone.Err;
    // The structure check gets the program name as text so it can expect that name in the page.
    EXPECT_EQ(test::CheckPageStructure(standalone.Out, {DecodeUtf8(name)}), "") << name;

    // stoi reads the digits after the address and stops at the first non-digit, so each number
    // shown in the plain page is collected once.
    std::set<int> shown;
    const std::string address = "src=\"res://" + name + "/GIF/";
    for (size_t p = plain.Out.find(address); p != std::string::npos;
         p = plain.Out.find(address, p + 1))
      shown.insert(std::stoi(plain.Out.substr(p + address.size())));
    // More than 20 distinct images, so the comparison below covers a real spread of pictures.
    EXPECT_GT(shown.size(), 20u);

    const std::string rule = "img[src$=\"/GIF/", data = "{ content: url(data:image/gif;base64,";
    // Found in the standalone page before any erasing; every rule must start before it, that is,
    // inside the style sheet.
    const size_t sheetEnd = standalone.Out.find("</style>");
    std::string rest = standalone.Out;
    std::set<int> ruled;
    // Each pass takes the first rule that is left, checks that its data decodes to that image's
    // GIF, records the number, and erases the rule; the loop ends once no rule remains.
    for (size_t p; (p = rest.find(rule)) != std::string::npos;) {
      EXPECT_LT(p, sheetEnd);
      const int image = std::stoi(rest.substr(p + rule.size()));
      const size_t from = rest.find(data, p) + data.size(), end = rest.find(");", from);
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(DecodeBase64(std::string_view(rest).substr(from, end - from)), EmoticonGif(image));
      EXPECT_TRUE(ruled.insert(image).second) << image << " twice";
      // Erases from the rule's start through the CRLF that follows its closing ");", so the whole
      // line goes.
      rest.erase(p, rest.find("\r\n", end) + 2 - p);
    }
    // The rules and the shown images are the same set: every image shown has a rule, and there is
    // no rule for an image that is not shown.
    EXPECT_EQ(ruled, shown) << name;
    // With every rule taken out, the standalone page is the plain page byte for byte.
    EXPECT_EQ(rest, plain.Out) << name;
  }
}

}  // namespace
}  // namespace skribo
