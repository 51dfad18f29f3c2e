// Long lines written in parts: the block and the page must be the ones the whole line gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/PageWriter.h"
#include "log/uLogProcess.h"
#include "support/FakePipelineHost.h"
#include "support/PageCheck.h"
#include "support/PageRun.h"

namespace skribo {
namespace {

std::u16string BlockOf(std::u16string_view text) {
  std::u16string out;
  WriteBlock([&](std::u16string_view p) { out.append(p); }, 11, text);
  return out;
}

// Every way of cutting a text in two or three parts (empty parts included) gives WriteBlock's
// block: the blank pairs must not depend on where a part ends.
TEST(LongLine, BlockInPartsIsTheWholeBlock) {
  const std::u16string_view texts[] = {
      u"",    u" ",    u"  ",    u"   ",       u"a",
      u" a",  u"a ",   u"a  ",   u"a   ",      u"  a  b   c ",
      u"a b", u"a  b", u"a   b", u"    a    ", u"<img src=\"x\"> "};
  for (std::u16string_view text : texts) {
    const std::u16string expected = BlockOf(text);
    for (size_t i = 0; i <= text.size(); ++i)
      for (size_t j = i; j <= text.size(); ++j) {
        std::u16string out;
        auto emit = [&](std::u16string_view p) { out.append(p); };
        TBlockParts<decltype(emit)> block(emit, 11);
        block.Write(text.substr(0, i));
        block.Write(text.substr(i, j - i));
        block.Write(text.substr(j));
        block.Finish();
        EXPECT_EQ(DecodeUtf8(EncodeUtf8(out)), expected)
            << EncodeUtf8(std::u16string(text)) << " cut at " << i << ", " << j;
      }
  }
}

std::string Log(const std::string& message) {
  const std::string border = "." + std::string(68, '-') + ".\r\n";
  return border + "|    Ann (ann@example.com)\r\n|    x@y.z (x@y.z)\r\n" + border +
         "[12:00:00] Ann: " + message + "\r\n[12:00:01] x@y.z: " + message + "\r\n";
}

// Lines where images, links, references, tags and blanks meet. Every line is written in parts
// (the limit is 0), and the page must be the one the stages give on whole lines; program names
// whose tags the link stage would not take whole keep to the stages.
TEST(LongLine, LinesInPartsGiveTheStagesPage) {
  const std::string messages[] = {
      "a:)www.x.y",
      "www.a.b:) www.a.b:)",
      "http://x/(a) :):)",
      "mailto:dana@x.com",
      "  :)  (a)   x@y.z:)  ",
      "&amp;:) \"&quot;;) (&amp;) &lt;:o)",
      "(8)(8) :-*-) 8o|-)",
      "a@b.c:) <b> &lt;a href=x",
      "\xC3\xA9:)\xF0\x9F\x98\x80 ftp.x.y/(h)",
      "",
      " ",
      "(brb)(BRB)(Brb) :D:P ;-)",
  };
  const std::u16string programs[] = {u"skribo", u"a b", u"a>b", u"x:)"};
  for (int flags = 0; flags < 8; ++flags) {
    TRecOptions options = DefaultOptions();
    options.ShowEmoticons = flags & 1;
    options.ConvertURLsToLinks = flags & 2;
    options.ShowContactNamesBold = flags & 4;
    for (const std::u16string& program : programs)
      for (const std::string& message : messages) {
        const std::string log = Log(message);
        const std::string what = "\"" + message + "\", options " + std::to_string(flags) +
                                 ", program " + EncodeUtf8(program);
        test::TFakePipelineHost host;
        TLogProcessor whole(host, options);
        whole.SetProgramFileName(program);
        const std::string expected = test::ConvertBytes(whole, log).Page();
        ASSERT_FALSE(expected.empty()) << what;

        TLogProcessor streamer(host, options);
        streamer.SetProgramFileName(program);
        streamer.SetLongLineUnits(0);
        streamer.SetPieceUnits(3);
        const test::TPageRun run = test::StreamBytes(streamer, log);
        EXPECT_EQ(test::PieceProblem(run, options, 3, true), "") << what;
        // The bodies only, for a short message: the style sheets are the same.
        const std::string page = run.Page();
        EXPECT_EQ(page.substr(std::min(page.size(), page.find("<body>"))),
                  expected.substr(expected.find("<body>")))
            << what;
      }
  }
}

}  // namespace
}  // namespace skribo
