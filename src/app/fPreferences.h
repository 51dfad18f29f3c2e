// The preferences dialog: two pages of controls over a working copy of the options, a live
// preview of the styles, and OK, which saves the copy and makes it the live options.
#pragma once

#include <map>
#include <memory>

#include <QDialog>

#include "prefs/PreferencesDialog.h"
#include "prefs/uPreferences.h"
#include "settings/PreferencesUi.h"
#include "settings/ProgramPaths.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace skribo {

class THtmlView;
class TFontComboBox;
class TRynColorComboBox;
class TRynNumberEdit;
class TRynPasswordEdit;
class TUpDownButtons;

class TfrmPreferences : public QDialog, public TErrorBox, private TPreferencesControls {
  Q_OBJECT

 public:
  // liveOptions is replaced by the working copy when the user presses OK.
  TfrmPreferences(QWidget* owner, TRecOptions& liveOptions, const TProgramPaths& paths);
  ~TfrmPreferences() override;

  const TRecOptions& WorkingOptions() const { return Logic.Working(); }
  THtmlView* Preview() const { return wbPreview; }

  // TErrorBox: SaveOptions reports through the dialog while it is open.
  void ShowError(const std::u16string& text) override;

  void btnRestoreDefaultsClick();
  void btnOKClick();
  void btnCancelClick();

 signals:
  // The preview has been handed a new document.
  void PreviewRebuilt();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void TntFormCreate();
  void TntFormShow();
  void BuildGeneralPage(QWidget* page);
  void BuildLogAppearancePage(QWidget* page);
  void BuildFooter(QWidget* footer);
  // Every editing control reports to ComponentClick through this, while the handlers are on.
  void Route(QObject* control, int tag);
  void ComponentClick(int tag);
  bool wbPreviewTranslateAccelerator(QKeyEvent& event);

  // TPreferencesControls
  bool Checked(int tag) const override;
  void SetChecked(int tag, bool checked) override;
  std::u16string Text(int tag) const override;
  void SetText(int tag, const std::u16string& text) override;
  int ItemIndex(int tag) const override;
  void SetItemIndex(int tag, int index) override;
  std::u16string FontName() const override;
  void SetFontName(const std::u16string& name) override;
  TColor ColorValue() const override;
  void SetColorValue(TColor color) override;
  void ShowShellIntegration(bool available) override;
  void ConnectHandlers(bool attach) override;
  void RefreshPreview(const TRecOptions& options) override;

  TRecOptions& LiveOptions;
  TProgramPaths ProgramPaths;
  TPreferencesLogic Logic;
  bool HandlersAttached = false;
  bool Shown = false;

  std::map<int, QCheckBox*> CheckBoxes;
  QTabWidget* pcPages = nullptr;
  QComboBox* cb8GoTo = nullptr;
  TRynPasswordEdit* ed6Pwd = nullptr;
  QRadioButton* rb1UseOriginalEnglish = nullptr;
  QRadioButton* rb2UseTranslation = nullptr;
  QListWidget* lbAvailTranslations = nullptr;
  QGroupBox* gbTxt = nullptr;
  QGroupBox* gbPle = nullptr;
  QLabel* imgShlInfo = nullptr;
  QLabel* imgShlWarning = nullptr;
  QLabel* lblShlInfo = nullptr;
  TRynNumberEdit* ed6RetruncateNames = nullptr;
  TUpDownButtons* ud7RetruncateNames = nullptr;
  QComboBox* cbElement = nullptr;
  TFontComboBox* fcb1Font = nullptr;
  TRynColorComboBox* ccb2Color = nullptr;
  TRynNumberEdit* ed3Size = nullptr;
  TUpDownButtons* ud4Size = nullptr;
  THtmlView* wbPreview = nullptr;
  QPushButton* btnRestoreDefaults = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace skribo
