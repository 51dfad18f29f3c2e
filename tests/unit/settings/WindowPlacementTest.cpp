// A form's state, position and focused control in the INI file, per screen size.
#include "prefs/WindowPlacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;

// A form whose window keeps the placement record and logs what is set on it.
class TFakeForm : public TFormGeometry {
 public:
  bool IsMaximized() const override { return Maximized; }
  TRect NormalRect() const override { return Normal; }
  // Each setter appends to Log, so tests can check which were called and in what order. Getters
  // and SetActiveControl log nothing.
  void SetNormalRect(const TRect& rect) override {
    Normal = rect;
    Log.push_back("rect");
  }
  TPoint MaximizedPosition() const override { return MaxPosition; }
  void SetMaximizedPosition(const TPoint& position) override {
    MaxPosition = position;
    Log.push_back("max position");
  }
  void SetMaximized(bool maximized) override {
    Maximized = maximized;
    Log.push_back(maximized ? "maximized" : "normal");
  }
  TSize PrimaryScreenSize() const override { return Screen; }
  std::u16string ActiveControlName() const override { return Active; }
  // Not logged, so an empty Log shows that restoring the active control touched no geometry.
  void SetActiveControl(const std::u16string& name) override { Active = name; }

  bool Maximized = false;
  // These defaults stand for the placement the system chose; tests compare against them to show
  // that nothing was restored.
  TRect Normal{10, 20, 410, 320};
  TPoint MaxPosition{-1, -1};
  TSize Screen{1280, 1024};
  std::u16string Active;
  std::vector<std::string> Log;
};

// Bit flags: state and position are asked for together, while paActiveControl is asked for on its
// own.
constexpr unsigned StateAndPosition = paState | paPosition;

class WindowPlacementTest : public ::testing::Test {
 protected:
  std::u16string Ini() const { return DecodeUtf8(IniPath.string()); }
  std::u16string Read(std::u16string_view key) const {
    // Defaults to "absent", so a missing key can be told apart from an empty value.
    return TIniFile(IniPath).ReadString(u"position", key, u"absent");
  }
  void WriteIni(std::u16string_view text) const {
    // The file is written as UTF-16LE with a byte-order mark.
    test::WriteBytes(IniPath, EncodeUtf16LEWithBom(text));
  }

  test::TTempDir Dir;
  fs::path IniPath = Dir.Path / "skribo.ini";
};

TEST_F(WindowPlacementTest, SaveWritesTheKeysOfThisScreenSize) {
  TFakeForm form;
  form.Normal = {160, 120, 760, 520};
  // Keys are named after PrimaryScreenSize. WinPos1280x1024 holds left;top;right;bottom, and its
  // Max key holds the x;y of the maximised position. WinState is 0 because the form is not
  // maximised.
  SaveWindowPlacement(&form, Ini(), u"position", StateAndPosition);
  EXPECT_EQ(DecodeText(test::ReadBytes(IniPath)),
            u"[position]\r\nWinState=0\r\nWinPos1280x1024=160;120;760;520\r\n"
            u"WinPos1280x1024Max=-1;-1\r\n\r\n");

  // Another screen size adds its keys; the others stay where they were, untouched.
  form.Screen = {1024, 768};
  form.Maximized = true;
  form.Normal = {-8, -30, 500, 400};
  SaveWindowPlacement(&form, Ini(), u"position", StateAndPosition);
  // New keys follow the existing ones in the section.
  EXPECT_EQ(TIniFile(IniPath).ReadSection(u"position"),
            (std::vector<std::u16string>{u"WinState", u"WinPos1280x1024", u"WinPos1280x1024Max",
                                         u"WinPos1024x768", u"WinPos1024x768Max"}));
  // WinState carries no screen size, so the last save overwrites it.
  EXPECT_EQ(Read(u"WinState"), u"1");
  EXPECT_EQ(Read(u"WinPos1280x1024"), u"160;120;760;520");
  EXPECT_EQ(Read(u"WinPos1024x768"), u"-8;-30;500;400");
}

TEST_F(WindowPlacementTest, RestoreBringsBackTheSavedPlacement) {
  TFakeForm closed;
  closed.Maximized = true;
  closed.Normal = {100, 50, 900, 650};
  closed.MaxPosition = {-4, -4};
  SaveWindowPlacement(&closed, Ini(), u"position", StateAndPosition);

  TFakeForm opened;
  // The fresh form has the same default screen size, 1280x1024, so the saved keys apply.
  RestoreWindowPlacement(&opened, Ini(), u"position", StateAndPosition);
  EXPECT_TRUE(opened.Maximized);
  EXPECT_EQ(opened.Normal, closed.Normal);
  EXPECT_EQ(opened.MaxPosition, closed.MaxPosition);
  // The rectangle first, so that un-maximising later returns to it.
  EXPECT_EQ(opened.Log, (std::vector<std::string>{"rect", "max position", "maximized"}));

  // At another screen size no stored position applies.
  TFakeForm elsewhere;
  // No WinPos1024x768 keys exist, so only the screen-independent WinState is applied, and the
  // rectangle keeps its default.
  elsewhere.Screen = {1024, 768};
  RestoreWindowPlacement(&elsewhere, Ini(), u"position", StateAndPosition);
  EXPECT_EQ(elsewhere.Normal, (TRect{10, 20, 410, 320}));
  EXPECT_EQ(elsewhere.Log, std::vector<std::string>{"maximized"});
}

// WinState means maximised when it is non-zero: "2", "1" and "0x1" give true, while "0", "0x0" and
// "yes" give false. A position needs exactly four numbers and the maximised position exactly two,
// with negatives allowed. Any other count, or a non-number, leaves the default.
TEST_F(WindowPlacementTest, StoredValuesAsRead) {
  struct TCase {
    std::u16string WinState, Position, Max;
    bool Maximized;
    TRect Normal;
    TPoint MaxPosition;
  } cases[] = {
      {u"yes", u"1;2;3;4", u"5;6", false, {1, 2, 3, 4}, {5, 6}},
      {u"0x0", u"-1;-2;3;4", u"-5;-6", false, {-1, -2, 3, 4}, {-5, -6}},
      {u"2", u"", u"", true, {10, 20, 410, 320}, {-1, -1}},
      {u"0x1", u"1;2;3", u"5", true, {10, 20, 410, 320}, {-1, -1}},
      {u"1", u"1;2;3;4;5", u"5;6;7", true, {10, 20, 410, 320}, {-1, -1}},
      {u"0", u"a;b;c;d", u"x;1", false, {10, 20, 410, 320}, {-1, -1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(EncodeUtf8(c.WinState + u" " + c.Position + u" " + c.Max));
    // The section and the Max key are written in other letter cases than Save uses, and they are
    // still found.
    WriteIni(u"[Position]\r\nWinState=" + c.WinState + u"\r\nWinPos1280x1024=" + c.Position +
             u"\r\nWINPOS1280X1024MAX=" + c.Max + u"\r\n");
    TFakeForm form;
    // Starting from the opposite state proves that SetMaximized was really called in each case.
    form.Maximized = !c.Maximized;
    RestoreWindowPlacement(&form, Ini(), u"position", StateAndPosition);
    EXPECT_EQ(form.Maximized, c.Maximized);
    EXPECT_EQ(form.Normal, c.Normal);
    EXPECT_EQ(form.MaxPosition, c.MaxPosition);
  }
}

TEST_F(WindowPlacementTest, AspectsAndActiveControl) {
  WriteIni(u"[preferences]\r\nLanguage=Deutsch\r\n");
  TFakeForm form;
  form.Active = u"wbLog";
  // Only the ActiveControl key is written. The existing preferences section stays first, and
  // position is added after it.
  SaveWindowPlacement(&form, Ini(), u"position", paActiveControl);
  const TIniFile ini(IniPath);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::u16string>{u"preferences", u"position"}));
  EXPECT_EQ(ini.ReadSection(u"position"), std::vector<std::u16string>{u"ActiveControl"});
  EXPECT_EQ(Read(u"ActiveControl"), u"wbLog");

  TFakeForm restored;
  RestoreWindowPlacement(&restored, Ini(), u"position", paActiveControl);
  EXPECT_EQ(restored.Active, u"wbLog");
  EXPECT_TRUE(restored.Log.empty());

  // Nothing asked for, no file or no section named: nothing happens.
  const std::string bytes = test::ReadBytes(IniPath);
  // Zero aspects, an empty section name, a null form and an empty file name each make Save do
  // nothing.
  SaveWindowPlacement(&form, Ini(), u"position", 0);
  SaveWindowPlacement(&form, Ini(), u"", StateAndPosition);
  SaveWindowPlacement(nullptr, Ini(), u"position", StateAndPosition);
  SaveWindowPlacement(&form, u"", u"position", StateAndPosition);
  RestoreWindowPlacement(&restored, Ini(), u"position", 0);
  RestoreWindowPlacement(&restored, u"", u"position", StateAndPosition);
  EXPECT_EQ(test::ReadBytes(IniPath), bytes);
  EXPECT_TRUE(restored.Log.empty());
}

TEST_F(WindowPlacementTest, FailuresAreSwallowed) {
  // A folder where the INI file should be: saving says nothing and changes nothing.
  fs::create_directories(IniPath);
  TFakeForm form;
  EXPECT_NO_THROW(SaveWindowPlacement(&form, Ini(), u"position", StateAndPosition));
  EXPECT_TRUE(fs::is_directory(IniPath));
  EXPECT_NO_THROW(RestoreWindowPlacement(&form, Ini(), u"position", StateAndPosition));
  // The failed read restored nothing, not even the state.
  EXPECT_TRUE(form.Log.empty());
  fs::remove(IniPath);

  // The replacement cannot be written: the old file stays as it was.
  WriteIni(u"[position]\r\nWinState=1\r\n");
  const std::string bytes = test::ReadBytes(IniPath);
  // A folder at ReplacementTemporaryPath makes the replacement fail. The original file must not be
  // touched before the replacement exists.
  fs::create_directories(ReplacementTemporaryPath(IniPath));
  EXPECT_NO_THROW(SaveWindowPlacement(&form, Ini(), u"position", StateAndPosition));
  EXPECT_EQ(test::ReadBytes(IniPath), bytes);

  // No file: restoring leaves the placement as the system chose it, but for the state.
  TFakeForm fresh;
  // A missing file reads as WinState 0, so the form is set to normal and nothing else is called.
  RestoreWindowPlacement(&fresh, DecodeUtf8((Dir.Path / "none.ini").string()), u"position",
                         StateAndPosition);
  EXPECT_EQ(fresh.Log, std::vector<std::string>{"normal"});
  EXPECT_EQ(fresh.Normal, (TRect{10, 20, 410, 320}));
}

// The frame is shifted, keeping its size, until at least the grip width lies inside a screen area.
// Its top must also lie within the area and at least the grip above the area's bottom. A frame
// narrower than the grip comes in wholly. An empty area list leaves the frame alone.
TEST(KeepTitleBarReachableTest, MovesTheFrameUntilItsTitleBarCanBeGrabbed) {
  // For extreme numbers the size is not kept: the top goes to 0 while the bottom stays at Max.
  constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
  const std::vector<TRect> one{{0, 0, 1280, 1024}};
  // A second screen to the right, shorter than the first.
  const std::vector<TRect> two{{0, 0, 1280, 1024}, {1280, 0, 2304, 768}};
  struct TCase {
    const char* Name;
    std::vector<TRect> Areas;
    TRect Frame, Expected;
  } cases[] = {
      {"inside stays", one, {160, 120, 760, 520}, {160, 120, 760, 520}},
      {"at the top-left corner stays", one, {0, 0, 600, 400}, {0, 0, 600, 400}},
      {"mostly off to the left, a grip left, stays", one, {-560, 40, 40, 440}, {-560, 40, 40, 440}},
      {"above the screen", one, {100, -300, 700, 100}, {100, 0, 700, 400}},
      {"title bar too low to grab", one, {100, 1010, 700, 1410}, {100, 984, 700, 1384}},
      {"far off to the left", one, {-5000, 40, -4400, 440}, {-560, 40, 40, 440}},
      {"off to the right", one, {1270, 40, 1870, 440}, {1240, 40, 1840, 440}},
      {"narrower than the grip comes wholly in", one, {-30, 10, -10, 100}, {0, 10, 20, 100}},
      {"a minimised window's position", one, {-32000, -32000, -31840, -31973}, {-120, 0, 40, 27}},
      {"on the second screen stays", two, {1400, 700, 2000, 1100}, {1400, 700, 2000, 1100}},
      // Up onto the second screen is 172 pixels, left onto the first 160.
      {"the nearer screen is taken", two, {1400, 900, 2000, 1300}, {1240, 900, 1840, 1300}},
      {"below the shorter screen", two, {2000, 800, 2200, 900}, {2000, 728, 2200, 828}},
      {"no screens leave it", {}, {-5000, -5000, -4000, -4000}, {-5000, -5000, -4000, -4000}},
      {"extreme numbers neither overflow nor wrap", one, {Min, Min, Max, Max}, {Min, 0, Max, Max}},
  };
  for (const TCase& c : cases) {
    // The grip is 40 pixels. For example, {-5000,40,-4400,440} moves until its right edge is 40,
    // giving left -560, and a top of 1010 moves up to 1024 - 40 = 984.
    const TRect got = KeepTitleBarReachable(c.Frame, c.Areas, 40);
    EXPECT_EQ(got, c.Expected) << c.Name << ": " << got.Left << ";" << got.Top << ";" << got.Right
                               << ";" << got.Bottom;
  }
}

}  // namespace
}  // namespace skribo
