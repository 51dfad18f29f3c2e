// Finding windows by title and class, and waiting with a poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "open/WaitUntil.h"
#include "open/WindowSearch.h"
#include "support/FakeWindowSystem.h"

namespace skribo {
namespace {

using TWindow = test::TFakeWindowSystem::TWindow;

TEST(WindowSearchTest, MatchesByTitleClassCaseAndProcess) {
  test::TFakeWindowSystem windows;
  // Windows-1252 bytes: "\xC4rger" is "Ärger", "\x8A" is "Š".
  windows.Windows = {
      {1, "Velmora - Password", "Edit", 100, true},
      {2, "Velmora - Password", "#32770", 200, false},  // hidden, found all the same
      {3,
       "\xC4rger \x8A"
       "aldo",
       "Notepad", 300, true},
      {4, "x (1) {decrypted}.txt - Editor", "notepad", 400, true},
  };
  struct TCase {
    const char* Name;
    std::u16string Title;
    // Chooses between the two search functions in the loop below.
    const char16_t* ClassName;  // null: by title only
    // Exact compares the whole title; otherwise the search text only has to occur somewhere in the
    // title.
    bool CaseSensitive, Exact;
    // Zero matches windows of any process; any other value keeps only that process's windows.
    uint32_t Pid;
    TWindowHandle Expected;
  } cases[] = {
      {"topmost first", u"Velmora - Password", nullptr, true, true, 0, 1},
      {"class narrows it, hidden included", u"Velmora - Password", u"#32770", true, true, 0, 2},
      {"exact needs the whole title", u"Velmora", nullptr, true, true, 0, kNoWindow},
      {"part of the title", u"Password", u"#327", true, false, 0, 2},
      {"process filter", u"Velmora - Password", nullptr, true, true, 200, 2},
      {"process that has no such window", u"Velmora", nullptr, true, false, 300, kNoWindow},
      {"case counts when asked", u"velmora - password", nullptr, true, true, 0, kNoWindow},
      {"case ignored", u"velmora - PASSWORD", u"#32770", false, true, 0, 2},
      {"code-page letters in another case", u"\u00E4RGER \u0161ALDO", nullptr, false, true, 0, 3},
      {"class in another case only without case", u"{DECRYPTED}.TXT", u"Notepad", false, false, 0,
       4},
      {"class case counts when asked", u"{decrypted}.txt", u"Notepad", true, false, 0, kNoWindow},
      {"a character the code page lacks is '?'", u"\u0100rger", nullptr, false, false, 0,
       kNoWindow},
  };
  // Each case names itself in the failure message, so one failing case does not hide the others.
  for (const TCase& c : cases) {
    const TWindowHandle found =
        c.ClassName ? FindWindowByTitleAndClass(windows, c.Title, c.ClassName, c.CaseSensitive,
                                                c.Exact, c.Pid)
                    : FindWindowByTitle(windows, c.Title, c.CaseSensitive, c.Exact, c.Pid);
    EXPECT_EQ(found, c.Expected) << c.Name;
  }
  EXPECT_EQ(GetWindowClassName(windows, 2), "#32770");
  // An unknown handle gives empty text rather than an error.
  EXPECT_EQ(GetWindowClassName(windows, 99), "");
}

TEST(WindowSearchTest, TextsBecomeCodePageBytes) {
  // Each character the code page lacks becomes one '?', the surrogate pair included: five UTF-16
  // code units in, four bytes out.
  EXPECT_EQ(ToWindowText(u"\u20ACx\u0100\U0001F600"), "\x80x??");
  // The micro sign has no lower case within the code page and stays.
  EXPECT_EQ(LowerWindowText("AZ\xC0\xDE\xD7\x8A\x8C\x8E\x9F\xB5?"),
            "az\xE0\xFE\xD7\x9A\x9C\x9E\xFF\xB5?");
}

// A clock that only moves when slept on, recording the sleeps.
class TFakeClock : public TWaitClock {
 public:
  // Time starts at the given tick and changes only in SleepAndProcessMessages, so every case is
  // exact and takes no real time.
  explicit TFakeClock(uint32_t now) : Now(now) {}
  uint32_t TickCount() override { return Now; }
  void SleepAndProcessMessages(uint32_t ms) override {
    Now += ms;
    Sleeps.push_back(ms);
  }
  uint32_t Now;
  std::vector<uint32_t> Sleeps;
};

// Every case polls every 200 ms with a limit of 1000 ms.
TEST(WaitUntilTest, PollsUntilTheConditionHoldsOrTheTimeRunsOut) {
  struct TCase {
    const char* Name;
    uint32_t Start;
    uint32_t HoldsFrom;  // elapsed milliseconds from which the condition holds
    bool ExpectedGaveUp;
    size_t ExpectedSleeps;
  } cases[] = {
      {"holds at once: no sleep", 0, 0, false, 0},
      {"holds after three polls", 0, 500, false, 3},
      {"holds at the very limit", 0, 1000, false, 5},
      {"never holds: gives up once past the limit", 0, 1001, true, 6},
      {"across the wrap of the tick count", 0xFFFFFF00u, 600, false, 3},
      {"times out across the wrap", 0xFFFFFF00u, 5000, true, 6},
  };
  for (const TCase& c : cases) {
    TFakeClock clock(c.Start);
    int tests = 0;
    const bool gaveUp = WaitUntil(
        [&] {
          ++tests;
          // The unsigned subtraction keeps elapsed time small across the wrap of the tick count.
          return static_cast<uint32_t>(clock.Now - c.Start) >= c.HoldsFrom;
        },
        200, 1000, clock);
    EXPECT_EQ(gaveUp, c.ExpectedGaveUp) << c.Name;
    EXPECT_EQ(clock.Sleeps, std::vector<uint32_t>(c.ExpectedSleeps, 200)) << c.Name;
    // One more test than sleeps when the condition held, because the successful test ends the
    // wait; equal counts when giving up.
    EXPECT_EQ(tests, static_cast<int>(c.ExpectedSleeps) + (c.ExpectedGaveUp ? 0 : 1)) << c.Name;
  }
}

TEST(WaitUntilTest, StopsAfterTheSleepInWhichItWasAsked) {
  TFakeClock clock(0);
  int tests = 0;
  // The fifth argument is asked after each sleep: tests at 0 and 200 fail, the sleep to 400 makes
  // it true, and WaitUntil returns true with no third test.
  EXPECT_TRUE(WaitUntil([&] { return ++tests, false; }, 200, 10000, clock,
                        [&] { return clock.Now >= 400; }));
  EXPECT_EQ(clock.Now, 400u);
  EXPECT_EQ(tests, 2);
}

}  // namespace
}  // namespace skribo
