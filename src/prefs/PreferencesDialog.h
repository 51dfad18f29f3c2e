// What the preferences dialog does with its working copy of the options, apart from its widgets:
// filling the controls, taking each change of a control into the copy, and restoring a page's
// defaults. The form reaches its controls through TPreferencesControls, by their tags.
#pragma once

#include <string>

#include "prefs/uPreferences.h"

namespace skribo {

// The tags of the editing controls.
enum TPreferencesTag : int {
  tagAlwaysOnTop = 1,
  tagDisableTruncate = 2,
  tagDontShowWarning = 3,
  tagRememberPassword = 4,
  tagPassword = 5,
  tagGoTo = 6,
  tagUseOriginalEnglish = 7,
  tagUseTranslation = 8,
  tagTranslations = 9,
  tagTxtContextMenu = 10,
  tagTxtAsDefault = 11,
  tagPleContextMenu = 12,
  tagPleAsDefault = 13,
  tagShowEmoticons = 14,
  tagDontShowTimestamp = 15,
  tagShowNamesBold = 16,
  tagConvertUrls = 17,
  tagRetruncate = 18,
  tagRetruncateChars = 19,
  tagRetruncateUpDown = 20,
  tagElement = 21,
  tagFont = 22,
  tagColor = 23,
  tagSize = 24,
  tagSizeUpDown = 25,
  tagBold = 26,
  tagItalic = 27,
  tagUnderline = 28,
};

enum class TPreferencesPage { General, LogAppearance };

class TPreferencesControls {
 public:
  virtual ~TPreferencesControls() = default;
  // Check boxes.
  virtual bool Checked(int tag) const = 0;
  virtual void SetChecked(int tag, bool checked) = 0;
  // The edits (tags 5, 19 and 24).
  virtual std::u16string Text(int tag) const = 0;
  virtual void SetText(int tag, const std::u16string& text) = 0;
  // The drop-down lists (tags 6 and 21).
  virtual int ItemIndex(int tag) const = 0;
  virtual void SetItemIndex(int tag, int index) = 0;
  virtual std::u16string FontName() const = 0;
  virtual void SetFontName(const std::u16string& name) = 0;
  virtual TColor ColorValue() const = 0;
  virtual void SetColorValue(TColor color) = 0;
  // Enables the shell-integration boxes with the information text, or disables them with the
  // warning text.
  virtual void ShowShellIntegration(bool available) = 0;
  // Routes the controls' changes to ComponentClick, or to nothing.
  virtual void ConnectHandlers(bool attach) = 0;
  virtual void RefreshPreview(const TRecOptions& options) = 0;
};

class TPreferencesLogic {
 public:
  // shellExtensionPresent: the result of the same test that applying the options makes.
  TPreferencesLogic(TPreferencesControls& controls, bool shellExtensionPresent);

  // The dialog is shown: the live options become the working copy and fill the controls.
  void Show(const TRecOptions& live);
  void LoadControls();
  // A control changed; tag says which.
  void ComponentClick(int tag);
  // After the user agreed: the page's fields from the defaults, then the controls again.
  void RestoreDefaults(TPreferencesPage page);

  const TRecOptions& Working() const { return Options; }
  // The style element that tags 22 to 28 edit.
  int SelectedElement() const;

 private:
  void ShowElementStyle();
  // The number in an edit, corrected in place into 1..99; fallback when it holds none.
  int TakeNumber(int tag, int fallback);
  uint8_t StyleFromBoxes() const;

  TPreferencesControls& Controls;
  bool ShellExtensionPresent;
  TRecOptions Options;
};

}  // namespace skribo
