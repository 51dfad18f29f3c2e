// A drop-down list of the sixteen basic colours and "More...", which opens the colour dialog. The
// chosen colour is kept both as a colour value and as an HTML text, in step whichever is set.
#pragma once

#include <QColorDialog>
#include <QComboBox>
#include <QPointer>

#include "prefs/uPreferences.h"

namespace skribo {

class TRynColorComboBox : public QComboBox {
  Q_OBJECT

 public:
  // The row that opens the colour dialog and holds the last colour outside the list.
  static constexpr int CustomRow = 16;
  static constexpr int RowCount = 17;

  explicit TRynColorComboBox(QWidget* parent = nullptr);
  ~TRynColorComboBox() override;

  // The step after the owner has set the properties: with a lasting dialog, the dialog is made
  // here. Runs by itself when the control is first shown.
  void Loaded();

  // false: one colour dialog lives as long as the control; true: one is made for each use. May be
  // changed only before Loaded(); afterwards a box says so and nothing changes.
  bool ColorDlgIsDynamic() const { return FColorDlgIsDynamic; }
  void SetColorDlgIsDynamic(bool value);
  QColorDialog::ColorDialogOptions ColorDlgOptions() const { return FColorDlgOptions; }
  void SetColorDlgOptions(QColorDialog::ColorDialogOptions value) { FColorDlgOptions = value; }

  TColor ColorValue() const { return FColorValue; }
  void SetColorValue(TColor color);
  // "#RRGGBB", upper case.
  QString HTMLcolor() const { return FHTMLcolor; }
  void SetHTMLcolor(const QString& text);

  // The colour dialog in use, while there is one (for tests and the owner's placement).
  QColorDialog* ColorDialog() const { return FColorDialog; }
  // The row's display name ("Black" ... "White", "More...").
  static QString RowName(int row);
  // The colour an item text names, resolved to RGB (system colours through the fixed table).
  static QColor ItemColor(const QString& itemText);

  QSize sizeHint() const override;

 signals:
  // The user chose a row; ColorValue still holds the previous colour.
  void Click();
  // After the user's choice was taken (also after a cancelled colour dialog).
  void Change();

 protected:
  void showEvent(QShowEvent* event) override;
  // The closed box shows the selected row as the list draws it: swatch and name.
  void paintEvent(QPaintEvent* event) override;

 private:
  void UserChose(int row);
  void CreateColorDialog();

  bool FLoaded = false;
  bool FColorDlgIsDynamic = false;
  QColorDialog::ColorDialogOptions FColorDlgOptions;
  TColor FColorValue = 0;
  QString FHTMLcolor = QStringLiteral("#000000");
  QPointer<QColorDialog> FColorDialog;
};

}  // namespace skribo
