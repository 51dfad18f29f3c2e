/*
 * Keeps a working copy of the options in step with the dialog's controls. Show copies the live
 * options in, and LoadControls writes every control from the copy with the handlers detached.
 * ComponentClick then takes one control's new value into the copy by its tag and refreshes the
 * preview for log-appearance changes. RestoreDefaults resets one page's fields and loads the
 * controls again, and callers read the result through Working().
 */
#include "prefs/PreferencesDialog.h"

#include "prefs/OptionValues.h"

namespace skribo {

namespace {

// Bounds that TakeNumber keeps the retruncate count and the font size within.
constexpr int MinNumber = 1, MaxNumber = 99;

// What the shell-integration boxes edit, by tag.
bool& AssociationFlag(TRecOptions& o, int tag) {
  switch (tag) {
    case tagTxtContextMenu:
      return o.AssociateTXT;
    case tagTxtAsDefault:
      return o.AssociateTXTAsDefault;
    case tagPleContextMenu:
      return o.AssociatePLE;
    default:
      return o.AssociatePLEAsDefault;
  }
}

// What the log-appearance boxes edit, by tag (14 to 17).
bool& LogFlag(TRecOptions& o, int tag) {
  switch (tag) {
    case tagShowEmoticons:
      return o.ShowEmoticons;
    case tagDontShowTimestamp:
      return o.DontShowTimestamp;
    case tagShowNamesBold:
      return o.ShowContactNamesBold;
    default:
      return o.ConvertURLsToLinks;
  }
}

}  // namespace

TPreferencesLogic::TPreferencesLogic(TPreferencesControls& controls, bool shellExtensionPresent)
    : Controls(controls), ShellExtensionPresent(shellExtensionPresent) {}

void TPreferencesLogic::Show(const TRecOptions& live) {
  Options = live;
  LoadControls();
}

int TPreferencesLogic::SelectedElement() const {
  const int element = Controls.ItemIndex(tagElement);
  // An index outside the style table, such as -1 when the list has no selection, falls back to
  // element 0, so Styles is indexed in range.
  return element >= 0 && element < StyleCount ? element : 0;
}

void TPreferencesLogic::LoadControls() {
  // The handlers stay detached while the controls are filled. Otherwise each SetChecked or SetText
  // would run ComponentClick and write half-loaded control state back into Options.
  Controls.ConnectHandlers(false);
  Controls.SetChecked(tagAlwaysOnTop, Options.AlwaysOnTop);
  Controls.SetChecked(tagDisableTruncate, Options.DisableVelmoraLongContactNames);
  // Both non-zero values mean the box is checked; ComponentClick chooses between 1 and 2 from
  // DisableVelmoraLongContactNames.
  Controls.SetChecked(tagDontShowWarning,
                      Options.DontShowWarning == 1 || Options.DontShowWarning == 2);
  // The password edit is always shown empty, and the box is checked only when a password is
  // stored.
  Controls.SetChecked(tagRememberPassword, Options.RememberPassword && !Options.Password.empty());
  Controls.SetText(tagPassword, u"");
  Controls.SetItemIndex(tagGoTo, Options.OpenGoTo);
  for (int tag = tagShowEmoticons; tag <= tagConvertUrls; ++tag)
    Controls.SetChecked(tag, LogFlag(Options, tag));
  Controls.SetChecked(tagRetruncate, Options.ReTruncateLongContactNames);
  Controls.SetText(tagRetruncateChars, FormatInteger(Options.ReTruncateLongContactNamesChars));
  // Without the extension the boxes show clear, but the flags stay as loaded and are saved so.
  Controls.ShowShellIntegration(ShellExtensionPresent);
  for (int tag = tagTxtContextMenu; tag <= tagPleAsDefault; ++tag)
    Controls.SetChecked(tag, ShellExtensionPresent && AssociationFlag(Options, tag));
  ShowElementStyle();
  Controls.RefreshPreview(Options);
  Controls.ConnectHandlers(true);
}

void TPreferencesLogic::ShowElementStyle() {
  const TRecStyle& style = Options.Styles[static_cast<size_t>(SelectedElement())];
  Controls.SetFontName(style.FontName);
  Controls.SetColorValue(style.FontColor);
  Controls.SetText(tagSize, FormatInteger(style.FontSize));
  Controls.SetChecked(tagBold, style.FontStyle & fsBold);
  Controls.SetChecked(tagItalic, style.FontStyle & fsItalic);
  Controls.SetChecked(tagUnderline, style.FontStyle & fsUnderline);
}

// Worked cases: "abc" is replaced by the fallback, which is returned. "0" becomes "1" and returns
// 1. "150" passes the first check, is read again as 150, and becomes "99". The last read returns
// whatever the edit now holds.
int TPreferencesLogic::TakeNumber(int tag, int fallback) {
  auto number = ParseInteger(Controls.Text(tag));
  if (!number) {
    Controls.SetText(tag, FormatInteger(fallback));
    return fallback;
  }
  // Setting the text raises the edit's change again; that call finds the corrected text.
  if (*number < MinNumber) Controls.SetText(tag, FormatInteger(MinNumber));
  number = ParseInteger(Controls.Text(tag));
  if (number && *number > MaxNumber) Controls.SetText(tag, FormatInteger(MaxNumber));
  return ParseInteger(Controls.Text(tag)).value_or(fallback);
}

uint8_t TPreferencesLogic::StyleFromBoxes() const {
  uint8_t style = 0;
  if (Controls.Checked(tagBold)) style |= fsBold;
  if (Controls.Checked(tagItalic)) style |= fsItalic;
  if (Controls.Checked(tagUnderline)) style |= fsUnderline;
  return style;
}

void TPreferencesLogic::ComponentClick(int tag) {
  // Taken before the switch, so the font, colour, size and style cases edit the element the list
  // selects at this moment.
  TRecStyle& style = Options.Styles[static_cast<size_t>(SelectedElement())];
  switch (tag) {
    case tagAlwaysOnTop:
      Options.AlwaysOnTop = Controls.Checked(tag);
      break;
    case tagDisableTruncate:
      Options.DisableVelmoraLongContactNames = Controls.Checked(tag);
      // Changing the truncation box also recomputes DontShowWarning, whose value depends on it. An
      // unchecked warning box gives 0; a checked one gives 1 with truncation disabled and 2
      // otherwise.
      [[fallthrough]];
    case tagDontShowWarning:
      Options.DontShowWarning = !Controls.Checked(tagDontShowWarning)    ? 0
                                : Options.DisableVelmoraLongContactNames ? 1
                                                                         : 2;
      break;
    case tagRememberPassword:
    case tagPassword:
      Options.RememberPassword =
          Controls.Checked(tagRememberPassword) && !Controls.Text(tagPassword).empty();
      // A change to either control drops the stored password from the copy. RememberPassword holds
      // only while the box is checked and the edit has text.
      Options.Password.clear();
      break;
    case tagGoTo: {
      const int index = Controls.ItemIndex(tag);
      // Other indices, such as -1 with no selection, leave OpenGoTo unchanged.
      if (index == 0 || index == 1) Options.OpenGoTo = static_cast<uint8_t>(index);
      break;
    }
    case tagTxtContextMenu:
    case tagTxtAsDefault:
    case tagPleContextMenu:
    case tagPleAsDefault:
      AssociationFlag(Options, tag) = Controls.Checked(tag);
      break;
    case tagShowEmoticons:
    case tagDontShowTimestamp:
    case tagShowNamesBold:
    case tagConvertUrls:
      LogFlag(Options, tag) = Controls.Checked(tag);
      break;
    case tagRetruncate:
    case tagRetruncateChars:
    case tagRetruncateUpDown:
      // The three retruncate controls share one branch, so the flag and the count are both read
      // again whichever control changed. Within TakeNumber's 1..99, the count fits int8_t.
      Options.ReTruncateLongContactNames = Controls.Checked(tagRetruncate);
      Options.ReTruncateLongContactNamesChars = static_cast<int8_t>(
          TakeNumber(tagRetruncateChars, DefaultOptions().ReTruncateLongContactNamesChars));
      break;
    case tagElement:
      // Detached so that loading the newly selected element's font, colour and boxes does not run
      // the tagFont to tagUnderline cases and write those values back.
      Controls.ConnectHandlers(false);
      ShowElementStyle();
      Controls.ConnectHandlers(true);
      break;
    case tagFont:
      style.FontName = Controls.FontName();
      break;
    case tagColor:
      style.FontColor = Controls.ColorValue();
      break;
    case tagSize:
    case tagSizeUpDown:
      style.FontSize = TakeNumber(
          tagSize, DefaultOptions().Styles[static_cast<size_t>(SelectedElement())].FontSize);
      break;
    case tagBold:
    case tagItalic:
    case tagUnderline:
      style.FontStyle = StyleFromBoxes();
      break;
    default:
      break;
  }
  // Tags 14 to 20 and 22 to 28 change what the preview shows. The general page's tags and the
  // element list (21) leave it as it is.
  if ((tag >= tagShowEmoticons && tag <= tagRetruncateUpDown) ||
      (tag >= tagFont && tag <= tagUnderline))
    Controls.RefreshPreview(Options);
}

void TPreferencesLogic::RestoreDefaults(TPreferencesPage page) {
  const TRecOptions& d = DefaultOptions();
  // General covers the fields of tags 1 to 13 plus Language. Any other page resets the
  // log-appearance fields, including every element's style.
  if (page == TPreferencesPage::General) {
    Options.AlwaysOnTop = d.AlwaysOnTop;
    Options.DisableVelmoraLongContactNames = d.DisableVelmoraLongContactNames;
    Options.DontShowWarning = d.DontShowWarning;
    Options.RememberPassword = d.RememberPassword;
    Options.Password = d.Password;
    Options.OpenGoTo = d.OpenGoTo;
    Options.Language = d.Language;
    Options.AssociateTXT = d.AssociateTXT;
    Options.AssociateTXTAsDefault = d.AssociateTXTAsDefault;
    Options.AssociatePLE = d.AssociatePLE;
    Options.AssociatePLEAsDefault = d.AssociatePLEAsDefault;
  } else {
    Options.ShowEmoticons = d.ShowEmoticons;
    Options.DontShowTimestamp = d.DontShowTimestamp;
    Options.ShowContactNamesBold = d.ShowContactNamesBold;
    Options.ConvertURLsToLinks = d.ConvertURLsToLinks;
    Options.ReTruncateLongContactNames = d.ReTruncateLongContactNames;
    Options.ReTruncateLongContactNamesChars = d.ReTruncateLongContactNamesChars;
    Options.Styles = d.Styles;
  }
  // Reloading with the handlers detached shows the reset values without re-entering
  // ComponentClick.
  LoadControls();
}

}  // namespace skribo
