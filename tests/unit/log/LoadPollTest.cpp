// Within one long line of a stage the window still gets its turn, and a cancel stops the load
// there; the turns change neither the page nor the progress shown.
#include <gtest/gtest.h>

#include "log/uLogProcess.h"
#include "support/FakePipelineHost.h"
#include "support/LogGenerator.h"
#include "support/PageRun.h"

namespace skribo {
namespace {

using THost = test::TFakePipelineHost;
using TEvent = THost::TEvent;

std::string LogWithLine(const std::string& line) {
  const std::string border =
      ".--------------------------------------------------------------------.\r\n";
  return border + "|    Ann (ann@example.com)                                            |\r\n" +
         border + "[10:00:00] " + line + "\r\n";
}

std::string Repeat(const std::string& s, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i)
    out += s;
  return out;
}

// A progress report pumps and then steps the bar; two pumps in a row are turns given from
// within a step, and the cancel comes in the second of them.
TEST(LoadPoll, ACancelStopsTheLoadInsideOneLongLine) {
  const struct {
    const char16_t* Stage;
    std::string Line;
  } cases[] = {
      {u"(detecting format)", Repeat("nA", 60000) + "Ann"},
      {u"- emoticons)", "Ann: " + Repeat(":) ", 40000)},
      {u"detecting links)", "Ann: " + Repeat("www.a.b ", 20000)},
  };
  for (const auto& c : cases) {
    THost host;
    TLogProcessor processor(host, DefaultOptions());
    processor.SetPollInterval(0);
    bool cancelled = false;
    host.OnPump = [&](THost& h) {
      const std::vector<std::u16string> texts = h.StatusTexts();
      const size_t n = h.Events.size();
      if (!texts.empty() && texts.back().find(c.Stage) != std::u16string::npos && n >= 2 &&
          h.Events[n - 2].Kind == TEvent::Pump && !cancelled) {
        processor.State.CancelLoad = cancelled = true;
      }
    };
    const test::TPageRun run = test::ConvertBytes(processor, LogWithLine(c.Line));
    const std::string stage = EncodeUtf8(c.Stage);
    ASSERT_TRUE(cancelled) << stage;
    EXPECT_FALSE(run.Converted) << stage;
    EXPECT_TRUE(run.Pieces.empty()) << stage;
    EXPECT_NE(host.StatusTexts().back().find(c.Stage), std::u16string::npos) << stage;
    // Nothing stepped the bar after the cancel: a turn within the line saw it.
    ASSERT_GE(host.Events.size(), 2u);
    EXPECT_EQ(host.Events[host.Events.size() - 2].Kind, TEvent::Pump) << stage;
    EXPECT_EQ(host.Events.back().Kind, TEvent::Clear) << stage;
  }
}

std::vector<TEvent> WithoutPumps(const std::vector<TEvent>& events) {
  std::vector<TEvent> kept;
  for (const TEvent& e : events)
    if (e.Kind != TEvent::Pump) kept.push_back(e);
  return kept;
}

TEST(LoadPoll, TurnsChangeNeitherPageNorProgress) {
  test::TLogGenOptions gen;
  gen.TargetBytes = 300000;
  gen.LongLines = true;
  const std::string log = test::GenerateLog(7, gen);
  THost often, seldom;
  TLogProcessor polled(often, DefaultOptions()), plain(seldom, DefaultOptions());
  polled.SetPollInterval(0);
  plain.SetPollInterval(1000000);
  const test::TPageRun a = test::ConvertBytes(polled, log), b = test::ConvertBytes(plain, log);
  ASSERT_TRUE(a.Converted);
  EXPECT_EQ(a.Page(), b.Page());
  EXPECT_GT(often.Pumps, seldom.Pumps);
  const std::vector<TEvent> x = WithoutPumps(often.Events), y = WithoutPumps(seldom.Events);
  ASSERT_EQ(x.size(), y.size());
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i].Kind, y[i].Kind) << i;
    EXPECT_EQ(x[i].Value, y[i].Value) << i;
    EXPECT_EQ(x[i].Text, y[i].Text) << i;
  }
}

}  // namespace
}  // namespace skribo
