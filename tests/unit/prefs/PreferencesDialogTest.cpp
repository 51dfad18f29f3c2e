// The preferences dialog's rules on a fake set of controls that behaves as the real ones do: a
// check box and a number edit set in code raise their change while the handlers are attached.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "prefs/PreferencesDialog.h"

namespace skribo {
namespace {

// Holds each control's state in maps keyed by tag. Setters called by the logic raise a click only
// on a real change, and only while handlers are attached, so the tests also see how the logic
// reacts to its own writes.
class TFakeControls : public TPreferencesControls {
 public:
  TPreferencesLogic* Logic = nullptr;
  std::map<int, bool> Checks;
  std::map<int, std::u16string> Texts;
  // ItemIndex reads with at(), so only these two lists, and tags set later, exist; reading any
  // other list's index throws std::out_of_range.
  std::map<int, int> Indexes{{tagGoTo, 0}, {tagElement, 0}};
  std::u16string Font;
  TColor Color = 0;
  bool Attached = false;
  int ShellShown = -1;  // -1 not yet, 0 disabled with the warning, 1 enabled
  // Counts preview rebuilds, and Previewed keeps the options given to the last one.
  int Refreshes = 0;
  TRecOptions Previewed;

  bool Checked(int tag) const override {
    auto it = Checks.find(tag);
    return it != Checks.end() && it->second;
  }
  void SetChecked(int tag, bool checked) override {
    // A tag never set reads as clear, so setting it false raises nothing and setting it true
    // raises a click.
    const bool changed = Checked(tag) != checked;
    Checks[tag] = checked;
    if (changed) Raise(tag);
  }
  std::u16string Text(int tag) const override {
    auto it = Texts.find(tag);
    return it == Texts.end() ? u"" : it->second;
  }
  // As the number edit: a change to an integer other than 0 is raised.
  void SetText(int tag, const std::u16string& text) override {
    if (Text(tag) == text) return;
    Texts[tag] = text;
    // Empty text is stored without a click too, so writing "" or "0" from code never reaches
    // ComponentClick.
    if (text != u"" && text != u"0") Raise(tag);
  }
  int ItemIndex(int tag) const override { return Indexes.at(tag); }
  void SetItemIndex(int tag, int index) override { Indexes[tag] = index; }
  std::u16string FontName() const override { return Font; }
  void SetFontName(const std::u16string& name) override { Font = name; }
  TColor ColorValue() const override { return Color; }
  void SetColorValue(TColor color) override { Color = color; }
  void ShowShellIntegration(bool available) override { ShellShown = available ? 1 : 0; }
  void ConnectHandlers(bool attach) override { Attached = attach; }
  void RefreshPreview(const TRecOptions& options) override {
    ++Refreshes;
    Previewed = options;
  }

  // The user's change of a control.
  void UserSetsChecked(int tag, bool checked) {
    // Unlike the setters, these raise a click even when the value is unchanged, as a user's click
    // does.
    Checks[tag] = checked;
    Raise(tag);
  }
  void UserTypes(int tag, const std::u16string& text) {
    Texts[tag] = text;
    Raise(tag);
  }
  void UserPicks(int tag, int index) {
    Indexes[tag] = index;
    Raise(tag);
  }

 private:
  void Raise(int tag) {
    // Clicks made before Open sets Logic, or while handlers are detached, go nowhere.
    if (Attached && Logic) Logic->ComponentClick(tag);
  }
};

class PreferencesDialog : public ::testing::Test {
 protected:
  void Open(const TRecOptions& live, bool shellExtension = true) {
    // Each call replaces the logic but keeps the fake's maps from earlier calls. Logic is set
    // before Show, so clicks raised while Show fills the controls reach the new logic.
    Logic = std::make_unique<TPreferencesLogic>(Controls, shellExtension);
    Controls.Logic = Logic.get();
    Logic->Show(live);
  }
  const TRecOptions& Working() const { return Logic->Working(); }

  TFakeControls Controls;
  std::unique_ptr<TPreferencesLogic> Logic;
};

TEST_F(PreferencesDialog, ShowingFillsTheControlsAndChangesNothing) {
  // Non-default values make each control prove it was filled from live. Show must leave Working
  // equal to live, attach handlers and build the preview exactly once.
  TRecOptions live = DefaultOptions();
  live.AlwaysOnTop = true;
  live.DontShowWarning = 2;
  live.OpenGoTo = 1;
  live.ReTruncateLongContactNamesChars = 12;
  live.AssociatePLE = true;
  Open(live);
  EXPECT_EQ(Working(), live);
  EXPECT_TRUE(Controls.Attached);
  EXPECT_TRUE(Controls.Checked(tagAlwaysOnTop));
  EXPECT_TRUE(Controls.Checked(tagDontShowWarning));
  EXPECT_TRUE(Controls.Checked(tagPleContextMenu));
  EXPECT_FALSE(Controls.Checked(tagTxtContextMenu));
  EXPECT_EQ(Controls.ItemIndex(tagGoTo), 1);
  EXPECT_EQ(Controls.Text(tagRetruncateChars), u"12");
  // Element 0, the log header.
  EXPECT_EQ(Controls.Font, u"Courier New");
  EXPECT_EQ(Controls.Color, TColor(0x008000));
  EXPECT_EQ(Controls.Text(tagSize), u"8");
  EXPECT_TRUE(Controls.Checked(tagBold));
  EXPECT_FALSE(Controls.Checked(tagItalic));
  EXPECT_EQ(Controls.ShellShown, 1);
  EXPECT_EQ(Controls.Refreshes, 1);
  EXPECT_EQ(Controls.Previewed, live);
}

TEST_F(PreferencesDialog, LengthEditIsCorrectedIntoItsRange) {
  struct TCase {
    const char16_t* Typed;
    bool ByBox;  // the change comes from ticking or clearing the box, not from the edit
    const char16_t* Shown;
    int Stored;
  };
  // Worked rows: typed 150 shows and stores 99, -4 gives 1 and 42 is kept. By the box, 0 gives 1,
  // empty gives 10 and 100 gives 99.
  const TCase cases[] = {
      {u"150", false, u"99", 99}, {u"0", true, u"1", 1},     {u"", true, u"10", 10},
      {u"-4", false, u"1", 1},    {u"42", false, u"42", 42}, {u"100", true, u"99", 99},
  };
  for (const TCase& c : cases) {
    Open(DefaultOptions());
    // The edit's text goes straight into the map and raises nothing. Clearing the box then makes
    // the logic read and correct the edit, which covers "" and "0", the values the number edit
    // would not raise.
    if (c.ByBox) {
      Controls.Texts[tagRetruncateChars] = c.Typed;
      Controls.UserSetsChecked(tagRetruncate, false);
      EXPECT_FALSE(Working().ReTruncateLongContactNames);
    } else {
      Controls.UserTypes(tagRetruncateChars, c.Typed);
    }
    EXPECT_EQ(Controls.Text(tagRetruncateChars), c.Shown);
    EXPECT_EQ(Working().ReTruncateLongContactNamesChars, c.Stored);
  }
}

TEST_F(PreferencesDialog, EmptySizeTakesTheElementsDefaultForThatElementOnly) {
  TRecOptions live = DefaultOptions();
  for (TRecStyle& s : live.Styles)
    s.FontSize = 12;
  Open(live);
  Controls.UserPicks(tagElement, 6);  // "Participant 3"
  EXPECT_EQ(Controls.Text(tagSize), u"12");
  // Element 6's default size is 8, so emptying its edit shows and stores 8 while the other
  // elements keep 12. The later 250 is above the 99 limit and is written back as 99.
  Controls.UserTypes(tagSize, u"");
  EXPECT_EQ(Controls.Text(tagSize), u"8");
  for (int n = 0; n < StyleCount; ++n)
    EXPECT_EQ(Working().Styles[n].FontSize, n == 6 ? 8 : 12) << n;
  Controls.UserTypes(tagSize, u"250");
  EXPECT_EQ(Controls.Text(tagSize), u"99");
  EXPECT_EQ(Working().Styles[6].FontSize, 99);
}

TEST_F(PreferencesDialog, SwitchingElementShowsItsStyleAndEditsOnlyIt) {
  Open(DefaultOptions());
  const int refreshes = Controls.Refreshes;
  Controls.UserPicks(tagElement, 5);  // "Participant 2": red Tahoma, no style
  // Loading element 5 clears the bold box through SetChecked, which raises a click while attached.
  // Element 0 must come through unchanged, and picking an element must not rebuild the preview.
  EXPECT_EQ(Controls.Refreshes, refreshes);
  EXPECT_EQ(Controls.Font, u"Tahoma");
  EXPECT_EQ(Controls.Color, TColor(0x0000FF));
  EXPECT_FALSE(Controls.Checked(tagBold));  // element 0 was bold; nothing was written back
  EXPECT_EQ(Working().Styles[0], DefaultOptions().Styles[0]);

  // The fake's colour and font are set first and the pick is raised after, as the dialog would do
  // after a choice. Each change goes to element 5 and reaches the preview at once.
  Controls.Color = 0xFF0000;
  Controls.UserPicks(tagColor, 0);
  Controls.UserSetsChecked(tagItalic, true);
  Controls.Font = u"Liberation Serif";
  Controls.UserPicks(tagFont, 0);
  TRecOptions want = DefaultOptions();
  want.Styles[5].FontColor = 0xFF0000;
  want.Styles[5].FontStyle = fsItalic;
  want.Styles[5].FontName = u"Liberation Serif";
  EXPECT_EQ(Working(), want);
  EXPECT_EQ(Controls.Previewed, want);  // every change shown at once
}

TEST_F(PreferencesDialog, OnlyLogAppearanceTagsRebuildThePreview) {
  Open(DefaultOptions());
  // Assumes the tags from tagAlwaysOnTop to tagUnderline are consecutive integers. Each is clicked
  // with no change of value and must rebuild the preview only within the two listed ranges.
  for (int tag = tagAlwaysOnTop; tag <= tagUnderline; ++tag) {
    const int before = Controls.Refreshes;
    Logic->ComponentClick(tag);
    const bool rebuilds = (tag >= 14 && tag <= 20) || (tag >= 22 && tag <= 28);
    EXPECT_EQ(Controls.Refreshes > before, rebuilds) << "tag " << tag;
  }
}

TEST_F(PreferencesDialog, MissingShellExtensionShowsClearBoxesAndKeepsTheFlags) {
  TRecOptions live = DefaultOptions();
  live.AssociateTXT = live.AssociatePLEAsDefault = true;
  Open(live, false);
  EXPECT_EQ(Controls.ShellShown, 0);
  for (int tag = tagTxtContextMenu; tag <= tagPleAsDefault; ++tag)
    EXPECT_FALSE(Controls.Checked(tag)) << tag;
  EXPECT_TRUE(Working().AssociateTXT);
  EXPECT_TRUE(Working().AssociatePLEAsDefault);
  EXPECT_EQ(Working(), live);
}

TEST_F(PreferencesDialog, DontShowWarningFollowsTheTruncationBox) {
  TRecOptions live = DefaultOptions();
  live.DisableVelmoraLongContactNames = true;
  Open(live);
  // Trace: with its box ticked, DontShowWarning is 1 while the disable-truncation box is ticked
  // and 2 while it is clear. With its box clear it stays 0, whatever the other box does.
  Controls.UserSetsChecked(tagDontShowWarning, true);
  EXPECT_EQ(Working().DontShowWarning, 1);
  Controls.UserSetsChecked(tagDisableTruncate, false);
  EXPECT_EQ(Working().DontShowWarning, 2);
  EXPECT_FALSE(Working().DisableVelmoraLongContactNames);
  Controls.UserSetsChecked(tagDisableTruncate, true);
  EXPECT_EQ(Working().DontShowWarning, 1);
  Controls.UserSetsChecked(tagDontShowWarning, false);
  EXPECT_EQ(Working().DontShowWarning, 0);
  Controls.UserSetsChecked(tagDisableTruncate, false);
  EXPECT_EQ(Working().DontShowWarning, 0);
}

TEST_F(PreferencesDialog, RememberedPasswordIsNeverKept) {
  TRecOptions live = DefaultOptions();
  live.RememberPassword = true;  // no password with it: the box shows clear
  Open(live);
  EXPECT_FALSE(Controls.Checked(tagRememberPassword));
  // Ticking the box alone keeps the flag false. Only a typed password sets it, and the password
  // itself is not stored in Working.
  Controls.UserSetsChecked(tagRememberPassword, true);
  EXPECT_FALSE(Working().RememberPassword);
  Controls.UserTypes(tagPassword, u"secret");
  EXPECT_TRUE(Working().RememberPassword);
  EXPECT_EQ(Working().Password, u"");
}

TEST_F(PreferencesDialog, GoToTakesOnlyItsTwoItems) {
  Open(DefaultOptions());
  Controls.UserPicks(tagGoTo, 1);
  EXPECT_EQ(Working().OpenGoTo, 1);
  // Index -1, meaning no item, is ignored and the earlier choice of 1 stays.
  Controls.UserPicks(tagGoTo, -1);
  EXPECT_EQ(Working().OpenGoTo, 1);
  Controls.UserPicks(tagGoTo, 0);
  EXPECT_EQ(Working().OpenGoTo, 0);
}

TEST_F(PreferencesDialog, RestoringAPageLeavesTheOtherOne) {
  TRecOptions live = DefaultOptions();
  live.AlwaysOnTop = live.AssociateTXT = true;
  live.Language = u"Esperanto";
  live.ShowEmoticons = false;
  live.Styles[3].FontSize = 20;
  Open(live);

  // RestoreDefaults resets one page only. LogAppearance brings back ShowEmoticons and every style.
  // General brings back AlwaysOnTop, AssociateTXT and Language. The other page stays as live.
  Logic->RestoreDefaults(TPreferencesPage::LogAppearance);
  TRecOptions want = live;
  want.ShowEmoticons = true;
  want.Styles = DefaultOptions().Styles;
  EXPECT_EQ(Working(), want);
  EXPECT_TRUE(Controls.Checked(tagShowEmoticons));

  live.ShowEmoticons = false;
  // Open builds a fresh logic, so the second restore starts from live again.
  Open(live);
  Logic->RestoreDefaults(TPreferencesPage::General);
  want = live;
  want.AlwaysOnTop = want.AssociateTXT = false;
  want.Language = DefaultOptions().Language;
  EXPECT_EQ(Working(), want);
  EXPECT_FALSE(Controls.Checked(tagAlwaysOnTop));
}

}  // namespace
}  // namespace skribo
